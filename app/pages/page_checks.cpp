// SAVEPARAM: the values of the Integration Parameters, Miscellaneous and
// Irradiation pages read, checked and repaired when the page is left or a
// run starts; a page with a value it cannot accept is shown again with the
// focus on that field.
#include <algorithm>

#include "app/dialogs/dialog_values.h"
#include "app/pages/page_parts.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_files.h"
#include "case/case_reader.h"
#include "case/case_text.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_readers.h"
#include "engine/input/line_checks.h"

namespace solvarion::ui {

using namespace pages;
using namespace casetext;

namespace {

constexpr int IntegrationTab = 4, OutputTab = 5, MiscellaneousTab = 12, IrradiationTab = 14;

// A save checks the pages (SaveChecks alive).
bool Saving = false;

// A setting's field: its page (template), control and the setting it holds.
struct SettingField {
  int page, field;
  const char* key;
};

// The page refuses to be left: message, page in front, focus on the field.
void Refuse(int tab, int& refused, DialogObject& page, int field, const std::string& message) {
  if (!message.empty()) WARN(message);
  refused = tab;
  SelectTab(tab);
  // The page shown is the page whose values are judged when it is left (a
  // command may have sent the user here from another page).
  CurrentTab = tab;
  Focus(page, field);
}

// The first of FIELDS whose setting has a line the window could not read
// (kept as written, no value of the case), and the run's refusal naming
// it; null when none.
const SettingField* UnreadAmong(const std::vector<SettingField>& fields, std::string& refusal) {
  for (const SettingField& f : fields)
    if (refusal = UnreadSettingRefusal(f.key); !refusal.empty()) return &f;
  return nullptr;
}

// A check of page TAB would judge the values of FIELDS: when one of them
// is missing for its line was not read, the check names that line instead
// (the page refused with it), or, while a save checks the pages, passes
// (the line is written back where it stood). True when such a line decided.
bool UnreadDecides(int tab, int& refused, const std::vector<SettingField>& fields) {
  std::string refusal;
  const SettingField* f = UnreadAmong(fields, refusal);
  if (!f) return false;
  if (!Saving) Refuse(tab, refused, Page(f->page), f->field, refusal);
  return true;
}

void CheckIntegration(int& refused) {
  auto& p = RunParameters;
  DialogObject& page = Page(111);
  const int tab = IntegrationTab;
  if (!ReadReal(page, 1024, p.EPS)) return Refuse(tab, refused, page, 1024, "Syntax error in Relative Accuracy");
  if (p.EPS <= 0.0) {
    // The default shown is the value used and saved: the case has changed.
    p.EPS = 1.0e-5;
    CaseChanged = true;
    ShowReal(page, 1024, "(es12.5)", p.EPS);
    return Refuse(tab, refused, page, 1024, "Relative Accuracy is set to default");
  }
  if (!FirstStepAuto) {
    if (!ReadReal(page, 1025, p.FSTSTP)) return Refuse(tab, refused, page, 1025, "Syntax error in First Step");
    if (p.FSTSTP < 0.0) {
      // The emptied field and the document agree: no first step.
      p.FSTSTP = 0.0;
      DLGPUTTEXT(page, 1025, " ");
      return Refuse(tab, refused, page, 1025, "First Step changed");
    }
  }
  if (!MaxStepInfinite) {
    if (!ReadReal(page, 1026, p.HMAX))
      return Refuse(tab, refused, page, 1026, "Syntax error in Maximum Integration Step");
    if (p.HMAX < 0.0) {
      p.HMAX = 0.0;
      WARN("Maximum Integration Step set to Infinite");
      CaseChanged = true;
    }
  }
  if (!ReadReal(page, 1035, p.TSTART)) return Refuse(tab, refused, page, 1035, "Syntax error in Initial Time");
  if (!ReadReal(page, 1027, p.TEND)) return Refuse(tab, refused, page, 1027, "Syntax error in Final Time");
  if (CHECK_TIME()) {
    SHOW_PARAMETERS();
    return Refuse(tab, refused, page, 1035, "");
  }
  // Times the run would refuse with the other settings are refused here,
  // with the run's words.
  if (SettingsRefused(tab, refused)) return;
  int jt = 0;
  if (DLGREADINT(page, 1119, jt, dlg_current) && jt >= 1) p.JT = jt;
}

void CheckMiscellaneous(int& refused) {
  auto& p = RunParameters;
  DialogObject& page = Page(118);
  std::string text;
  DLGREADTEXT(page, 1066, text);
  text = Trimmed(Left(text, 20));
  // The default shown for "no temperature" is no temperature either.
  if (IsBlank(text) || text == " [298.15]" || (p.TEMP == 0.0 && text == "298.15")) {
    p.TEMP = 0.0;
  } else {
    double temp = p.TEMP;
    if (!ReadReal(page, 1066, temp))
      return Refuse(MiscellaneousTab, refused, page, 1066, "Syntax error in Temperature");
    // A typed 0 is a temperature the run refuses, not the default.
    if (const std::string refusal = SettingRefusal("TEMP", temp, text); !refusal.empty())
      return Refuse(MiscellaneousTab, refused, page, 1066, refusal);
    p.TEMP = temp;
  }
  p.TABLETIMETEMP = Checked(page, 1088);
  if (p.TABLETIMETEMP && p.TEMP > 0.0) {
    WARN("You may not use a table, when a temperature is specified");
    refused = MiscellaneousTab;
  }
}

void CheckIrradiation(int& refused) {
  auto& p = RunParameters;
  DialogObject& page = Page(106);
  DialogObject& integration = Page(111);
  const int tab = IrradiationTab;
  int nrr = p.NRR;
  if (DLGGETIVALUE(page, 1054, nrr)) p.NRR = nrr;
  if (!ReadReal(page, 1053, p.TOTALDOSE)) return Refuse(tab, refused, page, 1053, "Syntax error in Total Dose");
  if (!ReadReal(page, 1028, p.RADTIME)) return Refuse(tab, refused, page, 1028, "Syntax error in Pulse Width");
  ReadReal(integration, 1035, p.TSTART);
  ReadReal(integration, 1027, p.TEND);
  if (!ReadReal(page, 1034, p.TTRAIN)) return Refuse(tab, refused, page, 1034, "Syntax error in Total Duration ");
  if (CHECK_TIME()) SHOW_PARAMETERS();
  if (p.NRR < 0) {
    p.NRR = 0;
    DLGPUTTEXT(page, 1054, "0");
    CaseChanged = true;
    WARN("Negative pulse count set to 0");
    return;
  }
  if (p.NRR >= 1 && p.TTRAIN <= 0.0) {
    if (UnreadDecides(tab, refused, {{106, 1034, "TTRAIN"}})) return;
    WARN("Time of final Radiation must be > 0.0");
    refused = tab;
  } else if (CHECK_DOSE()) {
    if (UnreadDecides(tab, refused, {{106, 1028, "RADTIME"}, {106, 1034, "TTRAIN"}, {106, 1054, "NRR"}})) return;
    WARN("Radiation finished before end of the last pulse");
    refused = tab;
  } else {
    SettingsRefused(tab, refused);
  }
}

// The fields whose values make a refusal of the settings, by the run's
// message; the user is sent to the first on the page in front, else to the
// first of all.
const std::vector<SettingField>& FieldsOf(const std::string& refusal) {
  static const std::vector<std::pair<std::string, std::vector<SettingField>>> table = {
      {"TEND < TSTART", {{111, 1027, "TEND"}, {111, 1035, "TSTART"}}},
      {"TTRAIN MUST BE SPECIFIED", {{106, 1034, "TTRAIN"}, {106, 1054, "NRR"}}},
      {"NRR = 1 BUT TTRAIN", {{106, 1034, "TTRAIN"}, {106, 1054, "NRR"}}},
      {"RADPRS MUST NOT EXCEED PRINTS", {{117, 1064, "RADPRS"}, {117, 1067, "PRINTS"}}},
      {"PRINTS > RADPRS REQUIRED", {{117, 1067, "PRINTS"}, {117, 1064, "RADPRS"}, {111, 1027, "TEND"}, {106, 1034, "TTRAIN"}}},
      {"RADTIME > TTRAIN", {{106, 1028, "RADTIME"}, {106, 1034, "TTRAIN"}, {106, 1054, "NRR"}}},
      {"END OF IRRADIATION IS BEYOND TEND", {{111, 1027, "TEND"}, {106, 1034, "TTRAIN"}}},
      {"BOTH TOTALDOSE AND RADTIME", {{106, 1053, "TOTALDOSE"}, {106, 1028, "RADTIME"}, {106, 1034, "TTRAIN"}, {106, 1054, "NRR"}}},
      {"IRRADIATION DATA FOUND", {{106, 1054, "NRR"}, {106, 1053, "TOTALDOSE"}, {106, 1028, "RADTIME"}, {106, 1034, "TTRAIN"}}},
      {"IRRADIATION PRINTS > 0", {{117, 1064, "RADPRS"}, {106, 1054, "NRR"}}},
      {"DOSE RATE OF THE PULSES", {{106, 1053, "TOTALDOSE"}, {106, 1028, "RADTIME"}, {106, 1034, "TTRAIN"}}},
      {"TEND = TSTART BUT PRINTS", {{111, 1027, "TEND"}, {111, 1035, "TSTART"}, {117, 1067, "PRINTS"}}},
  };
  static const std::vector<SettingField> none;
  for (const auto& [start, fields] : table)
    if (refusal.rfind(start, 0) == 0) return fields;
  return none;
}

}  // namespace

namespace {

// The run's refusal of SETTINGS (line breaks for the box) and the fields of
// the values that make it. A value it judges that is missing because its
// line was not read makes the refusal that line's (and no refusal of a
// save): the run stops at that line and judges no pair.
struct SettingsVerdict {
  std::string message;
  std::vector<SettingField> fields;
};
SettingsVerdict VerdictOn(const RunParametersRecord& settings) {
  std::string refusal = SavedSettingsRefusal(settings);
  if (refusal.empty()) return {};
  const std::vector<SettingField>& fields = FieldsOf(refusal);
  std::string unread;
  if (const SettingField* f = UnreadAmong(fields, unread)) return Saving ? SettingsVerdict{} : SettingsVerdict{unread, {*f}};
  std::replace(refusal.begin(), refusal.end(), '&', '\r');
  return {refusal, fields};
}

}  // namespace

SaveChecks::SaveChecks() : was_(Saving) { Saving = true; }
SaveChecks::~SaveChecks() { Saving = was_; }

std::string SettingsConflict(const RunParametersRecord& settings) { return VerdictOn(settings).message; }

bool SettingsRefused(int tab, int& refused) {
  const SettingsVerdict verdict = VerdictOn(RunParameters);
  const std::string& refusal = verdict.message;
  if (refusal.empty()) return false;
  const std::vector<SettingField>& fields = verdict.fields;
  const SettingField* at = nullptr;
  for (const int front : {tab, CurrentTab})
    for (const SettingField& f : fields)
      if (!at && front > 0 && TabOf(f.page) == front) at = &f;
  if (tab > 0 && !at) return false;  // no value of this page makes it
  if (!at && !fields.empty()) at = &fields.front();
  if (!at) {
    WARN(refusal);
    refused = tab > 0 ? tab : CurrentTab;
    return true;
  }
  Refuse(TabOf(at->page), refused, Page(at->page), at->field, refusal);
  return true;
}

namespace {

}  // namespace

void SAVEPARAM(int tab, int& refused) {
  switch (tab) {
    case IntegrationTab: CheckIntegration(refused); break;
    case MiscellaneousTab: CheckMiscellaneous(refused); break;
    case IrradiationTab: CheckIrradiation(refused); break;
    case OutputTab: SettingsRefused(tab, refused); break;
    default: break;
  }
}

// The corrected final time is the end of the irradiation itself: a margin
// beyond it would ask for prints after the irradiation that a case printing
// only during it does not have, and the run would be refused. Only without
// irradiation does the margin keep the final time above the start.
bool CHECK_TIME() {
  auto& p = RunParameters;
  if (!(p.TEND < p.TSTART + p.TTRAIN)) return false;
  // A time missing because its line was not read is not moved into a value
  // (the settings' check names the line).
  for (const char* key : {"TEND", "TSTART", "TTRAIN"})
    if (!UnreadSettingRefusal(key).empty()) return false;
  // A final time equal to the start asks for a run of no time: it is not
  // moved to a time nobody typed; the run's checks judge it (prints or an
  // irradiation make it refused, see SettingsRefused).
  if (p.TEND == p.TSTART) return false;
  const double fitted = p.TTRAIN > 0.0 ? p.TSTART + p.TTRAIN : p.TSTART + p.EPS;
  if (p.TEND <= p.TSTART) {
    p.TEND = fitted;
    ShowReal(Page(111), 1027, "(es14.7)", p.TEND);
    WARN("Final time has been adjusted to fit Start time");
    if (!(p.TEND < p.TSTART + p.TTRAIN)) return false;
  }
  WARN("Final time has been increased to fit Radiation time");
  p.TEND = fitted;
  // The field shows the raised time at once: a page check reading it after
  // a field's leaving finds the value taken, not the conflict told already.
  ShowReal(Page(111), 1027, "(es14.7)", p.TEND);
  return true;
}

namespace {
std::string Refusal(std::string_view key, const std::string& written, std::string_view typed) {
  const LineVerdict verdict = CheckSettingValue(key, written);
  if (!verdict) return {};
  return verdict.text + " " + std::string(key) + "=" + Trimmed(std::string(typed));
}
}  // namespace

std::string SettingRefusal(std::string_view key, double value, std::string_view typed) {
  return Refusal(key, RealText(value), typed);
}
std::string SettingRefusal(std::string_view key, int value, std::string_view typed) {
  return Refusal(key, std::to_string(value), typed);
}
std::string SettingRefusal(std::string_view key, std::string_view typed) {
  return Refusal(key, COMPRESS(std::string(typed)), typed);
}

bool CHECK_DOSE() {
  const auto& p = RunParameters;
  return static_cast<double>(p.NRR) * p.RADTIME > p.TTRAIN;
}

}  // namespace solvarion::ui
