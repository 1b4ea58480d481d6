// The one reader of a number from user text and the one splitter of a row
// of numbers.
#include "engine/base/number_text.h"

#include <algorithm>

#include "engine/base/fortran_format.h"

namespace solvarion {

namespace {

bool Gap(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Stripped(std::string_view text) {
  while (!text.empty() && Gap(text.front())) text.remove_prefix(1);
  while (!text.empty() && Gap(text.back())) text.remove_suffix(1);
  return text;
}

// FIELD with its one decimal comma written as a point; a field of several
// commas, or of a comma and a point, stays as written.
std::string DecimalPoint(std::string field) {
  const auto commas = std::count(field.begin(), field.end(), ',');
  if (commas == 1 && field.find('.') == std::string::npos) field[field.find(',')] = '.';
  return field;
}

}  // namespace

bool ReadNumberText(std::string_view text, double& value) {
  text = Stripped(text);
  if (text.empty() || text.find_first_of(" \t") != std::string_view::npos) return false;
  const std::string number = DecimalPoint(std::string(text));
  if (number.find(',') != std::string::npos) return false;
  // A mantissa with a digit, then nothing but an exponent (E, D or a sign):
  // the engine's reader reads a lone sign or point as 0 and knows a Q
  // exponent, which no user means.
  std::size_t i = number[0] == '+' || number[0] == '-' ? 1 : 0;
  const std::size_t mantissa = i;
  while (i < number.size() && (number[i] == '.' || (number[i] >= '0' && number[i] <= '9'))) ++i;
  if (std::string_view(number).substr(mantissa, i - mantissa).find_first_of("0123456789") == std::string_view::npos)
    return false;
  if (i < number.size() && std::string_view("EeDd+-").find(number[i]) == std::string_view::npos) return false;
  double x = 0.0;
  if (!ReadFortranReal(number, x)) return false;
  value = x;
  return true;
}

bool BlankRow(std::string_view row) { return row.find_first_not_of(" \t\r;,") == std::string_view::npos; }

std::vector<std::string> SplitNumberRow(std::string_view row) {
  std::vector<std::string> words;
  std::string word;
  for (char c : row) {
    if (Gap(c) || c == ';') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);

  std::vector<std::string> fields;
  // One word, no ";" or TAB: the row's separator is the comma.
  if (words.size() == 1 && row.find_first_of(";\t") == std::string_view::npos) {
    std::string field;
    for (char c : words.front()) {
      if (c != ',') {
        field += c;
      } else if (!field.empty()) {
        fields.push_back(field);
        field.clear();
      }
    }
    if (!field.empty()) fields.push_back(field);
    return fields;
  }
  for (const std::string& w : words) {
    // Commas at the edges of a field separate it from its neighbours.
    const std::size_t first = w.find_first_not_of(',');
    if (first == std::string::npos) continue;
    const std::size_t last = w.find_last_not_of(',');
    fields.push_back(DecimalPoint(w.substr(first, last - first + 1)));
  }
  return fields;
}

bool ReadNumberRow(std::string_view row, int n, std::vector<double>& values) {
  values.clear();
  const std::vector<std::string> fields = SplitNumberRow(row);
  if (n < 0 || fields.size() < static_cast<std::size_t>(n)) return false;
  for (int k = 0; k < n; ++k) {
    double x = 0.0;
    if (!ReadNumberText(fields[static_cast<std::size_t>(k)], x)) return false;
    values.push_back(x);
  }
  return true;
}

std::string NormalisedNumberRow(std::string_view row) {
  std::string out;
  for (const std::string& f : SplitNumberRow(row)) out += (out.empty() ? "" : " ") + f;
  return out;
}

}  // namespace solvarion
