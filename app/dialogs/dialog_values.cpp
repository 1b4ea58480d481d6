// Numbers to and from field texts through the dialog layer's text access.
#include "app/dialogs/dialog_values.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/text_routines.h"

namespace solvarion::ui {
namespace {

std::string Head(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }

std::string LeftAdjustTrim(const std::string& s) {
  std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return Trim(s.substr(a));
}

std::string WithoutBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// Formats X with FORMAT into a text of WIDTH characters; false when the
// format is not valid or its record does not fit.
bool FormatInto(std::string_view format, double x, std::size_t width, std::string& out) {
  try {
    std::string text = Fmt(format, {x});
    if (text.size() > width || text.find('\n') != std::string::npos) return false;
    out = text + std::string(width - text.size(), ' ');
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// One value of a free-format list: sign, digits with at most one point, and
// an exponent (E/D with optional sign, or a bare sign); digits of an
// exponent may be missing.
bool ParseFreeValue(std::string_view v, double& out, bool integer) {
  std::size_t i = 0;
  std::string number;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) number += v[i++];
  int digits = 0, points = 0;
  while (i < v.size() && (std::isdigit(static_cast<unsigned char>(v[i])) || v[i] == '.')) {
    if (v[i] == '.') ++points;
    else ++digits;
    number += v[i++];
  }
  if (digits == 0 || points > 1) return false;
  if (integer && points > 0) return false;
  if (i < v.size()) {
    if (integer) return false;
    char c = v[i];
    std::string exponent;
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
      if (i < v.size() && (v[i] == '+' || v[i] == '-')) exponent += v[i++];
    } else if (c == '+' || c == '-') {
      exponent += v[i++];
    } else {
      return false;
    }
    std::string expDigits;
    while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) expDigits += v[i++];
    if (i != v.size()) return false;
    number += "e" + exponent + (expDigits.empty() ? "0" : expDigits);
  }
  try {
    out = std::stod(number);
  } catch (const std::out_of_range&) {
    return false;
  } catch (const std::invalid_argument&) {
    return false;
  }
  return true;
}

// Reads the first value of a free-format list. Empty first value: KEEP.
enum class FreeRead { Value, Keep, Fail };
FreeRead ReadFirst(std::string_view text, double& value, bool integer) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return FreeRead::Fail;
  std::size_t end = text.find_first_of(" ,/", i);
  std::string_view v = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
  if (v.empty()) return FreeRead::Keep;
  // A repeat prefix "n*": the value after the star counts.
  if (std::size_t star = v.find('*'); star != std::string_view::npos) {
    std::string_view count = v.substr(0, star);
    if (count.empty()) return FreeRead::Fail;
    for (char c : count)
      if (!std::isdigit(static_cast<unsigned char>(c))) return FreeRead::Fail;
    v = v.substr(star + 1);
    if (v.empty()) return FreeRead::Keep;
  }
  return ParseFreeValue(v, value, integer) ? FreeRead::Value : FreeRead::Fail;
}

}  // namespace

bool ReadFreeReal(std::string_view text, double& value) {
  double v = 0;
  switch (ReadFirst(text, v, false)) {
    case FreeRead::Value: value = v; return true;
    case FreeRead::Keep: return true;
    default: return false;
  }
}

bool ReadFreeInt(std::string_view text, int& value) {
  double v = 0;
  switch (ReadFirst(text, v, true)) {
    case FreeRead::Value:
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
      value = static_cast<int>(v);
      return true;
    case FreeRead::Keep: return true;
    default: return false;
  }
}

bool DLGSETIVALUE(DialogObject& dialog, int id, int value) {
  return DLGPUTTEXT(dialog, id, std::to_string(value));
}

bool DLGGETIVALUE(DialogObject& dialog, int id, int& value) {
  std::string text;
  if (!DLGREADTEXT(dialog, id, text)) return false;
  std::string field = WithoutBlanks(Head(text, 10));
  if (field.empty()) {
    value = 0;
    return true;
  }
  std::size_t i = (field[0] == '+' || field[0] == '-') ? 1 : 0;
  if (i == field.size()) return false;
  for (std::size_t j = i; j < field.size(); ++j)
    if (!std::isdigit(static_cast<unsigned char>(field[j]))) return false;
  long long v = std::stoll(field);
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  value = static_cast<int>(v);
  return true;
}

void FIX_DOT_ZERO(std::string& text) {
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return;  // only fractions are tidied
  for (;;) {
    std::size_t z = text.find("0 ");
    if (z == std::string::npos || z <= point) return;
    text.erase(z, 1);
    text += ' ';
  }
}

bool DLGSETREAL(DialogObject& dialog, int id, std::string_view format, float value) {
  std::string text;
  const bool ok = FormatInto(format, static_cast<double>(value), 20, text);
  if (ok) FIX_DOT_ZERO(text);
  else text = "*";
  const bool put = DLGPUTTEXT(dialog, id, LeftAdjustTrim(text));
  return ok && put;
}

bool DLGSETREAL8(DialogObject& dialog, int id, std::string_view format, double value) {
  std::string text;
  const bool ok = FormatInto(format, value, 24, text);
  if (!ok) text = "*";
  const bool put = DLGPUTTEXT(dialog, id, LeftAdjustTrim(text));
  return ok && put;
}

bool DLGGETREAL(DialogObject& dialog, int id, float& value) {
  std::string text;
  if (!DLGREADTEXT(dialog, id, text)) return false;
  std::string field = WithoutBlanks(Head(text, 10));
  if (field.empty()) {
    value = 0.0f;
    return true;
  }
  double v = 0;
  if (!ReadFortranReal(field, v)) return false;
  value = static_cast<float>(v);
  return true;
}

bool DLGGETREAL8(DialogObject& dialog, int id, double& value) {
  std::string text;
  if (!DLGREADTEXT(dialog, id, text)) return false;
  std::string upper = CAPS_COPY(Head(text, 30));
  if (Trim(upper).empty() || upper.find_first_not_of(' ') == std::string::npos)
    return DLGPUTTEXT(dialog, id, "0.0");
  if (upper[0] == 'T') {
    value = -1.0;
    return false;
  }
  return ReadFreeReal(upper, value);
}

}  // namespace solvarion::ui
