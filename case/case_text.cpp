/*
 * Small text routines with which the case reader cuts, classifies and converts case lines. They
 * take views and give back new strings, positions or flags, so the caller's line is left
 * unchanged. Blank handling differs: some routines treat a tab as a blank, others see only the
 * space character. The number readers set their output only on success, and the logging helpers
 * write to the log, the error one also raising the shared error count.
 */
#include <charconv>
#include <cmath>
#include "case/case_text.h"

#include <climits>

#include "case/case_document.h"
#include "engine/base/fortran_format.h"
#include "engine/base/text_routines.h"

namespace solvarion::casetext {

std::string LeftAdjust(std::string_view text) {
  auto p = text.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : std::string(text.substr(p));
}

std::string Trimmed(std::string_view text) {
  auto n = text.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string() : std::string(text.substr(0, n + 1));
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

std::string Shown(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string();
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Counts N characters that are neither blank nor tab and returns the offset just after the last of
// them: "SA VE x" with 4 gives 5, the blank before "x". With fewer than N it returns the text's
// size, which substr still accepts.
std::size_t AfterShown(std::string_view text, std::size_t n) {
  std::size_t at = 0;
  for (; at < text.size() && n > 0; ++at)
    if (text[at] != ' ' && text[at] != '\t') --n;
  return at;
}

bool IsDisabledPlotExpression(std::string_view text) { return Upper(Left(text, 3)) == "!PE"; }

bool IsDisabledReaction(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  const std::string_view t = text.substr(start);
  if (t.size() < 5 || t[0] != '!' || Upper(t.substr(1, 2)) != "RE") return false;
  const std::size_t colon = t.find(':');
  // At least one character must stand between "RE" and the colon: in "!RE1:" the colon is at 4.
  if (colon == std::string_view::npos || colon < 4) return false;
  bool digit = false;
  for (std::size_t i = 3; i < colon; ++i) {
    if (t[i] >= '0' && t[i] <= '9') digit = true;
    else if (t[i] != ' ') return false;
  }
  return digit;
}

std::string Upper(std::string_view text) { return CAPS_COPY(text); }

std::string Left(std::string_view text, std::size_t n) { return std::string(text.substr(0, std::min(n, text.size()))); }

// FROM and TO count from 1 and both ends are included: "ABCDE" with 2 and 3 gives "BC". Bounds
// outside the text are pulled in, and a reversed range gives an empty string.
std::string Sub(std::string_view text, int from, int to) {
  if (from < 1) from = 1;
  if (to > static_cast<int>(text.size())) to = static_cast<int>(text.size());
  if (to < from) return std::string();
  return std::string(text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)));
}

int Index(std::string_view text, std::string_view what) {
  auto p = text.find(what);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::string LineNumber6(int n) { return Fmt("(I6.0)", {n}); }

namespace {
// The first value of a list-directed record.
std::string_view FirstValue(std::string_view text) {
  auto b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  text = text.substr(b);
  // A comma ends the value, so "2,5" yields "2".
  auto e = text.find_first_of(" ,/");
  return e == std::string_view::npos ? text : text.substr(0, e);
}
bool HasDigit(std::string_view t) { return t.find_first_of("0123456789") != std::string_view::npos; }
}  // namespace

bool ListReal(std::string_view text, double& value) {
  auto v = FirstValue(text);
  if (v.empty() || !HasDigit(v)) return false;
  double x = 0.0;
  if (!ReadFortranReal(v, x)) return false;
  value = x;
  return true;
}

bool ListInt(std::string_view text, int& value) {
  auto v = FirstValue(text);
  if (v.empty() || !HasDigit(v)) return false;
  long long x = 0;
  // The range is tested on the wide integer, before the cast could change the value.
  if (!ReadFortranInt(v, x) || x > INT_MAX || x < INT_MIN) return false;
  value = static_cast<int>(x);
  return true;
}

// The shortest text that reads back to the same double, in the reader's
// spelling: a typed 2E-4 is written 2E-04, not 2.0000000000000001E-04.
std::string RealText(double value) {
  if (!std::isfinite(value)) return LeftAdjust(Trimmed(Fmt("(ES23.16)", {value})));
  char text[40];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  // to_chars writes no terminating null, so the end comes from its returned pointer.
  std::string s(text, written.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

void LogError(std::string_view text) {
  LogLine(text);
  ++InputErrorCount;
}

void LogCaret(std::size_t at) {
  const std::string caret = std::string(at, ' ') + "^";
  // Pieces of 99 characters: for offset 150 the log gets 99 blanks, then 51 blanks and the caret.
  for (std::size_t from = 0; from < caret.size(); from += 99) LogLine(caret.substr(from, 99));
}

}  // namespace solvarion::casetext
