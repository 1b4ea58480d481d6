// Checks of numeric fields while they are typed.
#include "app/dialogs/field_checks.h"

#include "app/dialogs/dialog_values.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

// Judges the text of a numeric field as it stands in the dialog, warning about what cannot become
// a number and letting half-typed ones through. CHECK_VALUE_P turns away a leading minus and hands
// the rest to CHECK_VALUE, which lets empty and sign-only texts go before it picks a rule by
// template and control id. Several of those rules end in CHECK_REAL. After a refusal a rule may
// refresh through CaseWindow() or write EditedSymbolValue back, so that variable must hold the
// right value before its field is checked.
double EditedSymbolValue = 0.0;

namespace {

constexpr std::size_t FieldLength = 40;

// The field's text: first 40 characters, left-adjusted, trailing blanks off.
std::string FieldText(DialogObject& dialog, int id) {
  std::string text;
  DLGREADTEXT(dialog, id, text);
  // The cut comes before the leading blanks are dropped, so they count towards the 40: three
  // blanks and 40 digits leave 37 digits.
  text = text.substr(0, std::min(FieldLength, text.size()));
  std::size_t a = text.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : Trim(text.substr(a));
}

bool OneWord(const std::string& t) { return t.find(' ') == std::string::npos; }

bool EndsWithSign(const std::string& t) { return !t.empty() && (t.back() == '+' || t.back() == '-'); }

bool ExponentLetter(char c) { return c == 'E' || c == 'D' || c == 'e' || c == 'd'; }

// "1e-" on the way to "1e-5", a lone sign.
bool UnfinishedSign(const std::string& t) {
  return EndsWithSign(t) && (t.size() == 1 || ExponentLetter(t[t.size() - 2]));
}

// A number on its way, not yet read whole: one more digit makes it whole
// ("1e", "1,").
bool NumberUnderWay(const std::string& t) {
  double x = 0;
  return !ReadFreeReal(t, x) && ReadFreeReal(t + "1", x);
}

void ShowRow(DialogObject& page, std::initializer_list<int> hide, std::initializer_list<int> show) {
  for (int id : hide) DLGPUTLOGICAL(page, id, false, dlg_visible);
  for (int id : show) DLGPUTLOGICAL(page, id, true, dlg_visible);
}

}  // namespace

std::string NamedText(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string();
  const auto last = text.find_last_not_of(" \t");
  return "\r\"" + std::string(text.substr(first, last - first + 1)) + "\"";
}

void CHECK_VALUE_P(DialogObject& dialog, int id, bool strict, bool& ok) {
  ok = true;
  std::string text = FieldText(dialog, id);
  if (!text.empty() && text[0] == '-') {
    // The field gets its text back without the minus, "-5" becoming "5"; the rule of the field is
    // not run on this pass.
    DLGPUTTEXT(dialog, id, text.substr(1));
    WARN("Negative values are not allowed here");
    ok = false;
    return;
  }
  CHECK_VALUE(dialog, id, strict, ok);
}

void CHECK_VALUE(DialogObject& dialog, int id, bool, bool& ok) {
  ok = true;
  const std::string text = FieldText(dialog, id);
  if (text.empty()) return;
  if (text == "+." || text == "-." || EndsWithSign(text)) {
    // A closing sign passes here only when alone or after an exponent letter: "1e-" returns, while
    // "12-" goes on to the rule of its field.
    if (text.size() == 1 || text == "+." || text == "-." || ExponentLetter(text[text.size() - 2])) return;
  }
  std::string buffer;
  switch (dialog.templateId) {
    case 111:
      if (id == 1025 && FirstStepAuto) {
        // With the flag set the number is not checked: its controls are hidden and the other pair
        // is shown instead.
        ShowRow(dialog, {1025, 1055}, {1044, 1322});
      } else if (id == 1026 && MaxStepInfinite) {
        ShowRow(dialog, {1026, 1043}, {1045, 1323});
      } else {
        CHECK_REAL(dialog, id, buffer, true);
      }
      break;
    case 118:
      CHECK_REAL(dialog, id, buffer, true);
      break;
    case 113:
      if (id == 1075 && text[0] == '<') break;
      CHECK_REAL(dialog, id, buffer, false);
      break;
    case 106:
      if (id == 1054) {
        int n = 0;
        if (!ReadFreeInt(text, n) || n < 0 || text.find('.') != std::string::npos) {
          WARN("You must enter a positive integer value or 0");
          CaseWindow().showParameters();
        }
      } else if (id == 1053 || id == 1034 || id == 1028) {
        if (text == "." || EndsWithSign(text)) break;
        double x = 0;
        // A text that reads is refused only below zero, one that does not read unless a further
        // digit would complete it: "-2" warns, "1e" passes.
        if (ReadFreeReal(text, x) ? x < 0 : !NumberUnderWay(text)) {
          WARN("You must enter a proper nonnegative (real) value");
          CaseWindow().showParameters();
        }
      }
      break;
    case 150:
      if (id == 1185) {
        if (text == ".") break;
        double x = 0;
        if (ReadFreeReal(text, x) || EndsWithSign(text) || NumberUnderWay(text)) break;
        WARN("You must enter a proper (real) value");
        DLGSETREAL8(dialog, 1185, "(es13.5)", EditedSymbolValue);
      }
      break;
    default:
      WARN("Value-check missing");
      break;
  }
}

void CHECK_REAL(DialogObject& dialog, int id, std::string& text, bool refresh) {
  text = FieldText(dialog, id);
  double x = 0;
  const bool read = ReadFreeReal(text, x);
  // A text with a blank inside is refused even when a number can be read from it, because
  // NumberUnderWay is false for whatever already reads.
  if (text.empty() || (read && OneWord(text))) return;
  if (UnfinishedSign(text) || text == "." || NumberUnderWay(text)) return;
  WARN("You must enter a proper (real) value");
  if (refresh) CaseWindow().showParameters();
}

}  // namespace solvarion::ui
