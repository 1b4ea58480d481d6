// Page field events: the value fields, boxes and buttons of the Irradiation,
// Integration Parameters, Graphics Output, Output Control, Miscellaneous and
// Graphics Setup pages, and the text of the Identification Editor.
#include "app/commands/page_events.h"
#include "app/commands/dispatcher.h"
#include "app/commands/page_number_fields.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <cmath>

#include "app/dialogs/dialog_values.h"
#include "app/dialogs/scroll_window.h"
#include "app/dialogs/field_checks.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "app/window/status_toolbar.h"
#include "case/case_reader.h"
#include "case/long_lines.h"
#include "case/pending_graphics.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

namespace {

auto& P() { return RunParameters; }

std::string FieldText(DialogObject& d, int id, std::size_t length) {
  std::string t;
  DLGREADTEXT(d, id, t);
  return t.substr(0, std::min(length, t.size()));
}

bool Blank(const std::string& t) { return Trim(t).find_first_not_of(' ') == std::string::npos; }

bool Checked(DialogObject& d, int id) {
  bool on = false;
  DLGREADLOGICAL(d, id, on);
  return on;
}

void Enable(DialogObject& d, int id, bool enabled) { DLGPUTLOGICAL(d, id, enabled, dlg_enabled); }

// The keyboard focus back to the field; the event ends without the tail.
bool FocusBack(DialogObject& d, int id) {
  if (QWidget* w = d.widget(id)) w->setFocus(Qt::OtherFocusReason);
  return false;
}

// The number field being judged: its text as typed, whether the judge
// refused it (the text not taken as the value), and whether its value, taken,
// makes the settings refused one against another (said at once).
struct JudgedFieldRecord {
  std::string text;
  bool refused = false;
  bool conflict = false;
};
JudgedFieldRecord JudgedField;

// A typed number not taken as it stands: the message names the text.
void RefuseTyped(const std::string& message) {
  JudgedField.refused = true;
  WARN(JudgedField.text.empty() ? message : message + "\r\"" + JudgedField.text + "\"");
}

void FocusAtStart(DialogObject& d, int id) {
  if (QWidget* w = d.widget(id)) {
    w->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setCursorPosition(0);
  }
}

void DropFocus() {
  if (QWidget* w = QApplication::focusWidget()) w->clearFocus();
}

// A step field (its value, or 0 shown as an empty field).
void PutStep(DialogObject& d, int id, double value) {
  if (value == 0.0) DLGPUTTEXT(d, id, "");
  else DLGSETREAL8(d, id, "(es13.6)", value);
}

void ChangeCase() { CaseChanged = true; }

// The document's row flags (the field checks read the same ones).
void SetFirstStepAuto(bool on) { solvarion::FirstStepAuto = on; }
void SetMaxStepInfinite(bool on) { solvarion::MaxStepInfinite = on; }

// A step row (page_transfer.h) switched to automatic or back to its number.
void RowToAutomatic(DialogObject& d, const StepRow& r) {
  ChangeCase();
  ShowStepRow(d, r, true);
  DropFocus();
}

void RowToNumber(DialogObject& d, const StepRow& r, double value) {
  ChangeCase();
  ShowStepRow(d, r, false);
  PutStep(d, r.field, value);
  FocusAtStart(d, r.field);
}

// ---- Clicks ----

bool PlotOption(DialogObject& page) {
  DLGREADINT(page, 1218, CurrentPlot, dlg_position);
  const int count = P().PlotCommandCount;
  if (count <= 0 || CurrentPlot < 1 || CurrentPlot > count) {
    SHOW_PARAMETERS();
    return true;
  }
  std::string& line = PlotCommandList(CurrentPlot);
  const std::string written = line;
  bool undefined = false;
  PLOT2XY_LIST(line, CurrentPlotCommand, undefined);
  const PlotCommandRecord read = CurrentPlotCommand;
  PlotCommandRecord& c = CurrentPlotCommand;
  c.LogX = Checked(page, 1220);
  c.LogY = Checked(page, 1219);
  c.Grid = Checked(page, 1151);
  c.Markers = Checked(page, 1150);
  if (c.LogX || c.LogY || Trim(c.PlotNames[0]) == "TIME") {
    DLGPUTLOGICAL(page, 1239, false);
    Enable(page, 1239, false);
  } else {
    Enable(page, 1239, true);
  }
  c.Uniscale = Checked(page, 1239);
  std::string now;
  XY_LIST2PLOT(c, c.PlotComment, now);
  line = KeptPlotCommand(written, read, now);
  ChangeCase();
  SHOW_PARAMETERS();
  return true;
}

bool Click(DialogObject& d, int id) {
  DialogObject& misc = DialogTable[118];
  switch (id) {
    case 1087: case 1028: case 1090: case 1091: case 1187: case 1089:
      ChangeCase();
      P().UNBAL = Checked(misc, 1091);
      P().IONIC = Checked(misc, 1187);
      P().NEGTEST = Checked(misc, 1089);
      return true;
    case 1507:
      ConvertDefault = true;
      SHOW_PARAMETERS();
      ChangeCase();
      return true;
    case 1509:
      ConvertDefault = false;
      ConvertByUnit = false;
      SHOW_PARAMETERS();
      ChangeCase();
      return true;
    case 1510:
      ConvertByUnit = true;
      ConvertDefault = false;
      SHOW_PARAMETERS();
      ChangeCase();
      return true;
    case 1517:
      BALANCE_ANALYSIS();
      return true;
    case 1088:
      if (Checked(d, 1088)) {
        if (TableCount == 0) {
          WARN("No tables available");
          DLGPUTLOGICAL(d, 1088, false);
          return false;
        }
        P().TABLETIMETEMP = true;
        if (!Blank(FieldText(d, 1066, 20))) DLGPUTTEXT(d, 1066, "");
      } else {
        P().TABLETIMETEMP = false;
      }
      ChangeCase();
      SHOW_PARAMETERS();
      return true;
    case 1055:
      SavedFirstStep = P().FSTSTP;
      SetFirstStepAuto(true);
      RowToAutomatic(d, FirstStepRow);
      return true;
    case 1044:
      P().FSTSTP = SavedFirstStep;
      SetFirstStepAuto(false);
      RowToNumber(d, FirstStepRow, P().FSTSTP);
      return true;
    case 1043:
      SavedMaxStep = P().HMAX < 0.0 ? 0.0 : P().HMAX;
      SetMaxStepInfinite(true);
      RowToAutomatic(d, MaxStepRow);
      return true;
    case 1045:
      P().HMAX = SavedMaxStep;
      SetMaxStepInfinite(false);
      RowToNumber(d, MaxStepRow, P().HMAX);
      return true;
    case 1410:
      AUTO_XSCALE();
      StartTimerProc(TimerProc::G, 100);
      return true;
    case 1220: case 1219: case 1151: case 1150: case 1239:
      return PlotOption(d);
    default:
      WARN("Not yet programmed");
      return false;
  }
}

// ---- Changes and selections ----

// A count typed as a sign after its digits ("12+", "4-") or a lone sign:
// stepped by one within 0..LIMIT. False for any other text ("1.5E-4" is no
// step of anything).
bool StepCount(const std::string& typed, int limit, int& value) {
  const std::string text = Trim(typed.substr(std::min(typed.find_first_not_of(' '), typed.size())));
  if (text.empty() || (text.back() != '+' && text.back() != '-')) return false;
  const std::string digits = text.substr(0, text.size() - 1);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const int step = text.back() == '+' ? +1 : -1;
  double v = 0.0;
  if (digits.empty() || !ReadFreeReal(digits, v)) v = value;
  const long long n = static_cast<long long>(v) + step;
  value = static_cast<int>(std::clamp<long long>(n, 0, limit));
  return true;
}

// Count field ID typed with "+" or "-": the stepped value (from OLD, within
// 0..LIMIT) is kept in VALUE at once, so that the refresh shows it; any
// other text is refused with WARNING and the field shows OLD again.
void StepCountField(DialogObject& d, int id, int limit, int old, int& value, const char* warning) {
  int v = old;
  if (StepCount(FieldText(d, id, 1023), limit, v)) {
    value = v;
    DLGSETIVALUE(d, id, v);
    SHOW_PARAMETERS();
  } else {
    RefuseTyped(warning);
    DLGSETIVALUE(d, id, old);
  }
}

bool Prints(DialogObject& d) {
  const int old = P().PRINTS;
  int n = 0;
  if (DLGGETIVALUE(d, 1067, n)) {
    P().PRINTS = n;
    if (n < 0) {
      RefuseTyped("Number of prints must be a nonnegative integer");
      P().PRINTS = old;
      SHOW_PARAMETERS();
    } else if (n > 100000) {
      RefuseTyped("Number of prints is limited to 100000");
      P().PRINTS = 100000;
      SHOW_PARAMETERS();
    }
  } else {
    StepCountField(d, 1067, 100000, old, P().PRINTS, "Number of prints must be a nonnegative integer");
  }
  ChangeCase();
  return true;
}

bool IrradiationPrints(DialogObject& d) {
  DLGGETIVALUE(d, 1067, P().PRINTS);
  const int prints = std::max(0, P().PRINTS);
  const int previous = P().RADPRS;
  int n = 0;
  if (DLGGETIVALUE(d, 1064, n)) {
    // More than the prints is the pair the run refuses ("RADPRS MUST NOT
    // EXCEED PRINTS"): kept and said in the run's words where the field is
    // left, never lowered on the way.
    if (n < 0) {
      RefuseTyped("Number of Irradiation prints must be a nonnegative integer");
      DLGSETIVALUE(d, 1064, previous);
    }
  } else {
    StepCountField(d, 1064, prints, previous, P().RADPRS,
                   "Number of Irradiation prints must be a nonnegative integer");
  }
  ChangeCase();
  return true;
}

// While typed, only a count that more digits cannot mend is refused; 1 is
// on its way to 10 and is judged when the field is left (DigitsLeft).
bool Digits(DialogObject& d) {
  int n = P().DIG;
  // A count above 12 is judged when the field is left: the keys typed stay
  // where they are typed.
  if (DLGGETIVALUE(d, 1071, n) && n <= 12) P().DIG = n;
  ChangeCase();
  return true;
}

bool DigitsLeft(DialogObject& d) {
  int n = P().DIG;
  if (!DLGGETIVALUE(d, 1071, n)) {
    DLGSETIVALUE(d, 1071, P().DIG);  // the count kept
    RefuseTyped("Syntax error in No. of digits");
    return FocusBack(d, 1071);
  }
  if (n == 0 || n >= 2) {
    P().DIG = std::min(n, 12);
    if (n > 12) {
      RefuseTyped("Number of digits is limited to 12");
      DLGSETIVALUE(d, 1071, 12);
    }
    return true;
  }
  RefuseTyped("Number of digits must be at least 2");
  P().DIG = 2;
  DLGSETIVALUE(d, 1071, 2);
  ChangeCase();
  return FocusBack(d, 1071);
}

void PutGasConstant(DialogObject& d, double value) {
  if (value == 0.0) DLGPUTTEXT(d, 1068, "");
  else DLGSETREAL8(d, 1068, "(es15.7)", value);
}

// ---- Number fields: taken over while typed, judged when left ----

// The field's text as typed (30 characters), blanks around it off.
std::string TypedText(DialogObject& d, int id) {
  const std::string t = FieldText(d, id, 1023);
  const std::size_t a = t.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : Trim(t.substr(a));
}

// The value a field held before its typing began: what a refused text
// leaves in place (the values taken over on the way are no choice of the
// user's).
struct TypingStart {
  int page = 0, id = 0;
  double real = 0.0, takenReal = 0.0;  // before the typing; the last value taken while typed
  int count = 0, takenCount = 0;
  std::string typed;  // the text as the last key left it
  bool changed = false;  // the case's changed mark before the first key
  std::string status;    // and the state word the status bar showed
};

TypingStart& Started() {
  static TypingStart start;
  return start;
}

void NoteTypingStart(const PageNumberField& f) {
  TypingStart& s = Started();
  // The typing goes on while the field's value is the last one it took; a
  // value set since (a case loaded, a value shown anew) starts it afresh, so
  // a refusal never brings back a value of before.
  const bool same = f.real ? P().*f.real == s.takenReal : !f.count || P().*f.count == s.takenCount;
  if (s.page == f.page && s.id == f.id && same) return;
  const double r = f.real ? P().*f.real : 0.0;
  const int c = f.count ? P().*f.count : 0;
  s = {f.page, f.id, r, r, c, c, {}, CaseChanged, StatusPartText(1)};
}

void Taken(const PageNumberField& f) {
  if (f.real) Started().takenReal = P().*f.real;
  if (f.count) Started().takenCount = P().*f.count;
}

// The value before the typing, put back into the parameters (unless the
// value was set since by other means).
void RestoreTypingStart(const PageNumberField& f) {
  TypingStart& s = Started();
  if (s.page != f.page || s.id != f.id) return;
  if ((f.real && P().*f.real != s.takenReal) || (f.count && P().*f.count != s.takenCount)) return;
  if (f.real) P().*f.real = s.real;
  if (f.count) P().*f.count = s.count;
}

void EndTyping() { Started() = TypingStart{}; }

void ShowMaxPlotsteps(DialogObject& d) {
  if (P().MAXPLOTSTEPS > 0) DLGSETIVALUE(d, 1325, P().MAXPLOTSTEPS);
  else DLGPUTTEXT(d, 1325, "2048");
}

void ShowKept(DialogObject& d, const PageNumberField& f) {
  if (f.id == 1325) ShowMaxPlotsteps(d);
  else if (f.count) DLGSETIVALUE(d, f.id, P().*f.count);
  else if (f.id == 1025 || f.id == 1026) PutStep(d, f.id, P().*f.real);
  else if (f.id == 1066 && P().TEMP == 0.0) DLGPUTTEXT(d, f.id, P().TABLETIMETEMP ? "" : "298.15");
  else DLGSETREAL8(d, f.id, f.format, P().*f.real);
}

// A number written as 0 ("0", "0.0E5", "-0"): no digit of its mantissa is
// other than 0.
bool WrittenZero(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '1' && c <= '9') return false;
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || (i > 0 && (c == '+' || c == '-'))) return true;
  }
  return true;
}

// The run's refusal of the value of a field's whole text. The page's own
// meanings come first: a blank field, a negative value (each field's own
// message or repair), 0 as the automatic step, the default accuracy, the
// least line length and plot steps. Any other value the run refuses for its
// sign or size (a temperature or conversion factor of 0, no digits) is
// refused where it is typed, in the run's words.
std::string RunRefusal(const PageNumberField& f, const std::string& text) {
  if (text.empty()) return {};
  if (f.kind == NumberFieldKind::Real) {
    double v = 0.0;
    if (!ReadFreeReal(text, v) || v < 0.0) return {};
    // The page's meanings of 0 (the default accuracy, a step left to the
    // solver) are for a 0 written: a text that reads as 0 only because its
    // value is below the least a real holds ("1E-400") is the run's to judge.
    if ((f.id == 1024 || f.id == 1025 || f.id == 1026) && v == 0.0 && WrittenZero(text)) return {};
    return SettingRefusal(f.key, v, text);
  }
  int n = 0;
  if (!ReadFreeInt(text, n) || n < 0 || f.id == 1085 || f.id == 1325) return {};
  return SettingRefusal(f.key, n, text);
}

// A value whose line, written with it, would be too long for a case line (a
// long comment after the value) is refused in the editors' words: no save
// could write the case. A line already too long before is not this value's.
std::string GrownLineRefusal(const PageNumberField& f, const std::string& text) {
  double v = 0.0;
  int n = 0;
  // A text that is no value, or a negative one, is refused in the field's own words.
  if (f.real ? !ReadFreeReal(text, v) || v < 0.0 : !ReadFreeInt(text, n) || n < 0) return {};
  const RunParametersRecord kept = P();
  const TypingStart& s = Started();
  if (s.page == f.page && s.id == f.id) {
    if (f.real) P().*f.real = s.real;
    if (f.count) P().*f.count = s.count;
  }
  const std::string before = CaseLineTooLong();
  if (f.real) P().*f.real = v;
  if (f.count) P().*f.count = n;
  const std::string after = CaseLineTooLong();
  P() = kept;
  return after == before ? std::string() : after;
}

// One key in a number field: a text that reads whole is taken over, any
// other (unfinished or wrong) text waits for the field to be left. Nothing
// is said and the field is not rewritten, so the next keys land where the
// user types them.
bool NumberTyped(DialogObject& d, const PageNumberField& f) {
  NoteTypingStart(f);
  ChangeCase();
  if (f.page == 111 && (f.id == 1035 || f.id == 1027)) TimesEdited = true;
  std::string text = TypedText(d, f.id);
  Started().typed = text;
  if (f.kind == NumberFieldKind::Real) {
    if (f.id == 1066) {
      // A bracket of the shown default "[298.15]" is no part of a number.
      std::size_t at = text.find('[');
      if (at == std::string::npos) at = text.find(']');
      if (at != std::string::npos) {
        text[at] = ' ';
        DLGPUTTEXT(d, f.id, text);
        text = Trim(text.substr(std::min(text.find_first_not_of(' '), text.size())));
      }
    }
    double v = 0.0;
    if (text.empty() || !ReadFreeReal(text, v) || v < 0.0 || !RunRefusal(f, text).empty()) return true;
    if ((f.id == 1025 || f.id == 1026) && v == 0.0) return true;  // 0 means automatic: judged when left
    P().*f.real = v;
    Taken(f);
    return true;
  }
  // Counts: a sign after the digits steps the count at once, as a spin does.
  if (f.id == 1067 || f.id == 1064) {
    if (f.id == 1064) DLGGETIVALUE(DialogTable[117], 1067, P().PRINTS);
    const int limit = f.id == 1067 ? f.most : std::max(0, P().PRINTS);
    int v = P().*f.count;
    if (!text.empty() && text.size() > 1 && StepCount(text, limit, v)) {
      P().*f.count = v;
      DLGSETIVALUE(d, f.id, v);
      EndTyping();
      SHOW_PARAMETERS();
      return true;
    }
  }
  if (!RunRefusal(f, text).empty()) return true;  // judged when the field is left
  if (f.id == 1071) {
    Digits(d);
    Taken(f);
    return true;
  }
  int n = 0;
  if (text.empty() || !ReadFreeInt(text, n) || n < 0) return true;
  if (f.most > 0 && n > f.most) return true;
  if (f.id == 1325 && n < 1) return true;
  if (f.id == 1064 && n > P().PRINTS) return true;
  P().*f.count = n;
  Taken(f);
  if (f.id == 1054) {
    Enable(d, 1034, n > 0);
    Enable(d, 1028, n > 1);
  }
  return true;
}

// A refused text: the message, the value before the typing shown again,
// the focus back in the field.
bool RefuseNumber(DialogObject& d, const PageNumberField& f, const std::string& message) {
  RestoreTypingStart(f);
  EndTyping();
  ShowKept(d, f);
  RefuseTyped(message);
  return FocusBack(d, f.id);
}

const char* IllegalMessage(int id) {
  switch (id) {
    case 1025: return "Illegal value (FSTSTP)";
    case 1026: return "Illegal value (HMAX)";
    case 1035: return "Illegal value (TSTART)";
    case 1027: return "Illegal value (TEND)";
    case 1066: return "Illegal value (TEMP)";
    case 1068: return "Illegal value (GASCON)";
    case 1069: return "Illegal value (CONVERT)";
    case 1024: return "Syntax error in Relative Accuracy";
    default: return "You must enter a proper nonnegative (real) value";
  }
}

const char* NegativeMessage(int id) {
  switch (id) {
    case 1025: return "First step must be positive";
    case 1026: return "Maximum step must be positive";
    case 1053: case 1034: case 1028: return "You must enter a proper nonnegative (real) value";
    default: return "Negative values are not allowed here";
  }
}

bool TakeTimes();

// An accuracy the run cannot take gives way to the default, shown: the value
// used and saved, so the case has changed.
bool AccuracyToDefault(DialogObject& d, const PageNumberField& f) {
  P().EPS = 1.0e-05;
  EndTyping();
  DLGSETREAL8(d, f.id, f.format, P().EPS);
  ChangeCase();
  RefuseTyped("Relative Accuracy is set to default");
  return FocusBack(d, f.id);
}

bool RealLeft(DialogObject& d, const PageNumberField& f) {
  const std::string text = TypedText(d, f.id);
  double v = 0.0;
  if (text.empty()) {
    EndTyping();
    switch (f.id) {
      case 1025: SetFirstStepAuto(true); P().FSTSTP = 0.0; ChangeCase(); return true;
      case 1026: SetMaxStepInfinite(true); ChangeCase(); return true;
      case 1066: P().TEMP = 0.0; ChangeCase(); SHOW_PARAMETERS(); return true;
      case 1069: ShowKept(d, f); return true;  // the factor stays
      case 1068: return RefuseNumber(d, f, IllegalMessage(f.id));
      // No number: the run reads none either.
      default: return RefuseNumber(d, f, SettingRefusal(f.key, text));
    }
  } else if (!ReadFreeReal(text, v)) {
    // A text that is no number is no accuracy of 0 or below: refused like
    // any other, the accuracy before kept (the default is for a value).
    return RefuseNumber(d, f, IllegalMessage(f.id));
  }
  // The run takes no accuracy of 0 either.
  if (f.id == 1024 && !(v > 0.0)) return AccuracyToDefault(d, f);
  if (v == 0.0) v = 0.0;  // "-0" is 0: the sign of no amount is no value
  if (v < 0.0) return RefuseNumber(d, f, NegativeMessage(f.id));
  EndTyping();
  switch (f.id) {
    case 1024:
      P().EPS = v;
      DLGSETREAL8(d, f.id, f.format, v);
      return true;
    case 1025:
      if (v == 0.0) {
        DLGPUTTEXT(d, f.id, "");
        P().FSTSTP = 0.0;
        SetFirstStepAuto(true);
        return FocusBack(d, f.id);
      }
      P().FSTSTP = v;
      return true;
    case 1026:
      if (v == 0.0) {
        SetMaxStepInfinite(true);
        SHOW_PARAMETERS();
        ChangeCase();
        return true;
      }
      P().HMAX = v;
      return true;
    case 1035:
    case 1027:
      P().*f.real = v;
      if (TakeTimes()) SHOW_PARAMETERS();
      return true;
    case 1053:
    case 1034:
    case 1028:
      P().*f.real = v;
      if (TakeTimes() && CHECK_DOSE()) SHOW_PARAMETERS();
      return true;
    case 1066:
      P().TEMP = v;
      ChangeCase();
      SHOW_PARAMETERS();
      return true;
    default:
      P().*f.real = v;
      ChangeCase();
      return true;
  }
}

bool CountLeft(DialogObject& d, const PageNumberField& f) {
  // An emptied field means what the run makes of "KEY=" (no prints), or is
  // refused in the run's words: never a limit or the value before unsaid.
  if (f.id != 1054 && Blank(JudgedField.text))
    if (const std::string refusal = SettingRefusal(f.key, std::string()); !refusal.empty())
      return RefuseNumber(d, f, refusal);
  RestoreTypingStart(f);  // the routines below keep P()'s value as the old one
  EndTyping();
  switch (f.id) {
    case 1054: {
      // A blank field holds no count: it is not read as none.
      int n = 0;
      if (Blank(JudgedField.text) || !DLGGETIVALUE(d, f.id, n) || n < 0) {
        DLGSETIVALUE(d, f.id, std::max(0, P().NRR));
        RefuseTyped("You must enter a positive integer value or 0");
        return FocusBack(d, f.id);
      }
      P().NRR = n;
      Enable(d, 1034, n > 0);
      Enable(d, 1028, n > 1);
      return true;
    }
    case 1067: return Prints(d);
    case 1064: {
      const bool ended = IrradiationPrints(d);
      int n = 0;
      if (DLGGETIVALUE(d, f.id, n) && n >= 0) P().RADPRS = n;
      return ended;
    }
    case 1071: return DigitsLeft(d);
    case 1325: {
      // Max plotsteps: what is no positive whole number is refused.
      int n = 0;
      if (!DLGGETIVALUE(d, f.id, n) || n < 1) {
        ShowMaxPlotsteps(d);
        RefuseTyped("You must enter a positive integer value");
        return FocusBack(d, f.id);
      }
      if (n != P().MAXPLOTSTEPS) ChangeCase();
      P().MAXPLOTSTEPS = n;
      return true;
    }
    case 1085: {
      int n = 0;
      if (!DLGGETIVALUE(d, f.id, n)) {
        RefuseTyped("Syntax error in Linewidth");
        DLGSETIVALUE(d, f.id, P().LINELE);
        return FocusBack(d, f.id);
      }
      if (n > 1023) {
        RefuseTyped("Line length limited to 1023");
        P().LINELE = 1023;
        DLGSETIVALUE(d, f.id, 1023);
        ChangeCase();
        return true;
      }
      if (n < 72) {
        RefuseTyped("Linewidth should be an integer at least 72");
        P().LINELE = 72;
        DLGSETIVALUE(d, f.id, 72);
        ChangeCase();
        return FocusBack(d, f.id);
      }
      P().LINELE = n;
      return true;
    }
    default: return true;
  }
}

// The run's refusal of the settings as they stood before F was typed.
std::string ConflictBeforeTyping(const PageNumberField& f) {
  RunParametersRecord settings = P();
  const TypingStart& s = Started();
  if (s.page == f.page && s.id == f.id) {
    if (f.real) settings.*f.real = s.real;
    if (f.count) settings.*f.count = s.count;
  }
  return SettingsConflict(settings);
}

// A text refused changes nothing: the case's changed mark and the status
// word are again what they were before its first key, unless the refusal
// put a value of its own in place (a limit, the default accuracy).
void MarkAsBeforeTyping(const PageNumberField& f, const TypingStart& s) {
  const bool kept = f.real ? P().*f.real == s.real : !f.count || P().*f.count == s.count;
  if (!kept || CaseChanged == s.changed) return;
  CaseChanged = s.changed;
  StatusTail();
  if (!CaseChanged) SETSTATUSTEXT(1, s.status);
}

// The one judge of a number field's whole text, whenever it is used:
// leaving the field, Enter, or a command that uses the case.
bool NumberLeft(DialogObject& d, const PageNumberField& f) {
  JudgedField = {TypedText(d, f.id), false, false};
  // Keys typed into the field since its value was shown (a field left
  // untouched gives the case no value of the user's).
  const TypingStart start = Started();
  const bool typed = start.page == f.page && start.id == f.id;
  const std::string before = ConflictBeforeTyping(f);
  std::string refusal = RunRefusal(f, JudgedField.text);
  if (refusal.empty()) refusal = GrownLineRefusal(f, JudgedField.text);
  const bool ended = !refusal.empty()                      ? RefuseNumber(d, f, refusal)
                     : f.kind == NumberFieldKind::Real ? RealLeft(d, f)
                                                       : CountLeft(d, f);
  // A value typed for a setting whose line the window could not read
  // replaces that line (kept as written until now).
  if (typed && !JudgedField.refused) DropUnreadSettingLine(f.key);
  if (typed && JudgedField.refused) MarkAsBeforeTyping(f, start);
  // A value that makes a pair of settings the run refuses is said at once,
  // in the run's words, and kept: the user goes on to the other value of the
  // pair, and the page, Analyze and the saves refuse the pair until then.
  if (!JudgedField.refused) {
    const std::string conflict = SettingsConflict();
    JudgedField.conflict = !conflict.empty() && conflict != before;
    if (JudgedField.conflict)
      WARN(Blank(JudgedField.text) ? conflict : conflict + "\r\"" + Trim(JudgedField.text) + "\"");
  }
  JudgedField.text.clear();
  return ended;
}

// Zoom slider or x scroll bar of the graph page.
bool GraphWindow(DialogObject& d, int id) {
  if (id == 1263) {
    int position = 0, page = 0, zoom = 0;
    DLGREADINT(d, 1262, position, dlg_position);
    DLGREADINT(d, 1262, page, dlg_pagestep);
    DLGREADINT(d, 1263, zoom, dlg_position);
    // Each step divides the window by the single-precision square root of
    // 2 (1.41421354); two steps halve it.
    const double factor = std::pow(static_cast<double>(1.4142135f), zoom);
    const int newPage = static_cast<int>(1000.0 / factor);
    position = position + page / 2 - newPage / 2;
    PutScrollWindow(d, 1262, 1000, newPage, position);
  }
  StartTimerProc(TimerProc::G, 100);
  return true;
}

bool Change(DialogObject& d, int id, int kind) {
  const int page = d.templateId;
  if (const PageNumberField* f = FindPageNumberField(page, id)) return NumberTyped(d, *f);
  if (page == 111 && id == 1119) {
    ChangeCase();
    return true;
  }
  if (page == 116 && id == 1048) {
    ChangeCase();
    return true;
  }
  if (page == 118) {
    switch (id) {
      case 1513: {
        int item = 0;
        DLGREADINT(d, 1513, item, dlg_current);
        if (item == 1) {
          PutGasConstant(d, 8.314472198486328);
          Enable(d, 1068, false);
        } else if (item == 2) {
          PutGasConstant(d, 0.0019872020930051804);
          Enable(d, 1068, false);
        } else if (item == 3) {
          Enable(d, 1068, true);
          PutGasConstant(d, P().R);
        }
        ChangeCase();
        return true;
      }
      case 1070:
        ConvertUnitText = FieldText(d, id, 1023);
        ConvertByUnit = true;
        ConvertDefault = false;
        SHOW_PARAMETERS();
        ChangeCase();
        return true;
      default: break;
    }
  }
  if (page == 143 && id == 1218) {
    // Another command is shown: the case itself stays as it is.
    DLGREADINT(d, 1218, CurrentPlot, dlg_position);
    CurrentPlot = std::clamp(CurrentPlot, 1, std::max(1, P().PlotCommandCount));
    SHOW_PARAMETERS();
    return true;
  }
  if (page == 112 && (id == 1262 || id == 1263)) return GraphWindow(d, id);
  (void)kind;
  WARN("Not yet programmed (dlg_change / dlg_selchange)");
  return true;
}

// ---- Focus losses ----

// TTRAIN, TSTART and TEND from their fields, then CHECK_TIME.
bool TakeTimes() {
  DLGGETREAL8(DialogTable[106], 1034, P().TTRAIN);
  DLGGETREAL8(DialogTable[111], 1035, P().TSTART);
  DLGGETREAL8(DialogTable[111], 1027, P().TEND);
  return CHECK_TIME();
}

bool FocusOut(DialogObject& d, int id) {
  const int page = d.templateId;
  if (const PageNumberField* f = FindPageNumberField(page, id)) return NumberLeft(d, *f);
  if (page == 118) {
    switch (id) {
      case 1070:
        ConvertUnitText = FieldText(d, id, 1023);
        return true;
      default: break;
    }
  }
  WARN("Losefocus not yet programmed\rID: " + std::to_string(id));
  return true;
}

}  // namespace

namespace {
// A message box shown by a check lets the page's next events in while it is
// open (the focus leaving the field for the box among them): they are not
// checked again, so one mistake gives one message.
bool checking = false;
struct Checking {
  Checking() { checking = true; }
  ~Checking() { checking = false; }
  Checking(const Checking&) = delete;
  Checking& operator=(const Checking&) = delete;
};
}  // namespace

bool TakeTypedNumber() {
  const TypingStart typing = Started();
  if (typing.page == 0 || checking || !DialogTable.find(typing.page)) return true;
  const PageNumberField* f = FindPageNumberField(typing.page, typing.id);
  if (!f) return true;
  Checking guard;
  // A refresh of the pages since (the command's own, before it asked) shows
  // the value taken on the way: the text the user typed is the one judged.
  // A value the program put there since (another case loaded) ends the
  // typing instead: the typed text is no longer the field's.
  DialogObject& page = DialogTable[typing.page];
  if (TypedText(page, f->id) != typing.typed) {
    const bool taken = f->real ? P().*f->real == typing.takenReal : P().*f->count == typing.takenCount;
    if (!taken) {
      EndTyping();
      return true;
    }
    DLGPUTTEXT(page, f->id, typing.typed);
  }
  NumberLeft(page, *f);
  // A value that makes the settings refused was said when it was judged: the
  // command stops there, without a second message.
  return !JudgedField.refused && !JudgedField.conflict;
}

bool PageValuesTaken() {
  if (!TakeTypedNumber()) return false;
  int refused = 0;
  if (CurrentTab > 0) {
    SAVEPARAM(CurrentTab, refused);
    if (refused == CurrentTab) return false;
  }
  return !SettingsRefused(0, refused);
}

bool PageFieldEvent(DialogObject& dialog, int id, int kind) {
  if (checking) return kind == dlg_click || kind == dlg_change || kind == dlg_selchange || kind == dlg_focusout;
  Checking guard;
  if (kind == dlg_click) return Click(dialog, id);
  if (kind == dlg_change || kind == dlg_selchange) return Change(dialog, id, kind);
  if (kind == dlg_focusout) return FocusOut(dialog, id);
  return false;
}

}  // namespace solvarion::ui
