// Numbers to and from field texts through the dialog layer's text access.
#include "app/dialogs/dialog_values.h"

#include <QFontMetrics>
#include <QWidget>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/table_real.h"
#include "engine/base/number_text.h"
#include "engine/base/text_routines.h"

namespace solvarion::ui {
namespace {

// Converts between numeric variables and the texts of dialog fields, which are named by control
// id. On the way out, FormatInto turns a real into a blank-padded text that is stripped of outer
// blanks and put in the field; a value that cannot be formatted shows as "*" and makes the setter
// return false. On the way in, the getters deal with blank fields themselves and pass other texts
// to ReadFreeInt or ReadFreeReal. Nothing is kept between calls.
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

// Formats X with FORMAT into a text of WIDTH characters, with the exponent
// letter of a three-digit exponent when LETTER; false when the format is not
// valid or its record does not fit.
bool FormatInto(std::string_view format, double x, std::size_t width, std::string& out, bool letter = false) {
  try {
    std::string text = letter ? RealWithExponentLetter(format, x) : Fmt(format, {x});
    // A line feed means the format produced more than one record, which a field of one line cannot
    // take. OUT is left as it was on this and every other failure.
    if (text.size() > width || text.find('\n') != std::string::npos) return false;
    out = text + std::string(width - text.size(), ' ');
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// A typed value becomes a "KEY=value" line of the case, whose reader takes
// no comma: a decimal comma is refused here, not read as another number.
bool ReadFreeReal(std::string_view text, double& value) {
  return text.find(',') == std::string_view::npos && ReadNumberText(text, value);
}

bool ReadFreeInt(std::string_view text, int& value) {
  const std::string t = LeftAdjustTrim(std::string(text));
  long long v = 0;
  // Outer blanks are gone by now, so a blank still found lies inside the text: "12 3" is refused,
  // not read as 12 or 123.
  if (t.empty() || t.find(' ') != std::string::npos || !ReadFortranInt(t, v)) return false;
  // Checked while still a long long, since the cast below would silently change a number too large
  // for an int.
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  value = static_cast<int>(v);
  return true;
}

bool DLGSETIVALUE(DialogObject& dialog, int id, int value) {
  return DLGPUTTEXT(dialog, id, std::to_string(value));
}

bool DLGGETIVALUE(DialogObject& dialog, int id, int& value) {
  std::string text;
  if (!DLGREADTEXT(dialog, id, text)) return false;
  // The whole text: a count is never read from its first characters.
  const std::string& field = text;
  // The copy without blanks only tests for emptiness. A blank field counts as 0 here, although
  // ReadFreeInt would refuse it.
  if (WithoutBlanks(field).empty()) {
    value = 0;
    return true;
  }
  return ReadFreeInt(field, value);
}

void FIX_DOT_ZERO(std::string& text) {
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return;  // only fractions are tidied
  for (;;) {
    // A zero counts as trailing only when a blank follows it, which FormatInto's padding provides
    // for texts shorter than its width. "2.00  " becomes "2.0   ", then "2.    "; the blank added
    // each time keeps the length, and zeros before the point stay.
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

bool DLGSETREAL8E(DialogObject& dialog, int id, std::string_view format, double value) {
  std::string text;
  const bool ok = FormatInto(format, value, 24, text, true);
  if (!ok) text = "*";
  const bool put = DLGPUTTEXT(dialog, id, LeftAdjustTrim(text));
  return ok && put;
}

bool DLGSETREAL8FIT(DialogObject& dialog, int id, std::string_view format, double value) {
  std::string text;
  bool ok = FormatInto(format, value, 24, text, true);
  text = ok ? LeftAdjustTrim(text) : "*";
  const QWidget* field = dialog.widget(id);
  const int room = field ? field->contentsRect().width() : 0;
  auto fits = [&](const std::string& t) {
    // Without a widget ROOM is 0, so every text fits and FIELD is not dereferenced.
    return room <= 0 || QFontMetrics(field->font()).horizontalAdvance(QString::fromLatin1(t.c_str())) <= room;
  };
  // Stops at the first text that fits; if even one decimal is too wide, the shortest text found is
  // put anyway.
  for (int decimals = 14; ok && !fits(text) && decimals >= 1; --decimals) {
    std::string shorter;
    // The 8 extra places hold a sign, the leading digit, the point and a five-character exponent
    // such as E-100. Only a shorter text is taken: "1.00000E-100" gives way first to
    // "1.0000E-100", with four decimals.
    if (FormatInto("(ES" + std::to_string(decimals + 8) + "." + std::to_string(decimals) + ")", value, 24, shorter, true) &&
        LeftAdjustTrim(shorter).size() < text.size())
      text = LeftAdjustTrim(shorter);
  }
  const bool put = DLGPUTTEXT(dialog, id, text);
  return ok && put;
}

bool DLGGETREAL(DialogObject& dialog, int id, float& value) {
  std::string text;
  if (!DLGREADTEXT(dialog, id, text)) return false;
  std::string field = WithoutBlanks(text);
  if (field.empty()) {
    value = 0.0f;
    return true;
  }
  double v = 0;
  // Reads the text as typed, because the copy without blanks would join "1 2" into 12.
  if (!ReadFreeReal(text, v)) return false;
  value = static_cast<float>(v);
  return true;
}

bool DLGGETREAL8(DialogObject& dialog, int id, double& value) {
  std::string text;
  if (!DLGREADTEXT(dialog, id, text)) return false;
  std::string upper = CAPS_COPY(text);
  if (Trim(upper).empty() || upper.find_first_not_of(' ') == std::string::npos)
    return DLGPUTTEXT(dialog, id, "0.0");
  // The text is in capitals here, so a small "t" counts too; VALUE becomes -1.0 although the
  // result is false.
  if (upper[0] == 'T') {
    value = -1.0;
    return false;
  }
  return ReadFreeReal(upper, value);
}

}  // namespace solvarion::ui
