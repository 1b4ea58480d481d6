// The Isotopes page: ISOTOPES_EDITOR (nuclear reactions, isotope primary
// yields, Decayprint), REN_SETUP (the Isotopes Editor of one nuclear
// reaction), GIS_SETUP (the Primary Yields Editor of one species) and the
// isotope name check BAD_ISOTOPE. The case is changed through
// case/isotope_section.h.
#include <QWidget>

#include <algorithm>
#include <array>

#include "app/dialogs/dialog_values.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/isotope_section.h"
#include "editors/editor_frame.h"
#include "editors/isotopes_editor.h"
#include "editors/number_fields.h"
#include "editors/run_checks.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/translation.h"

namespace solvarion::ui {

// TRUE while the Isotopes Editor serves Add, FALSE while it serves Edit.
bool NuclearReactionAddMode = false;
// TRUE while the Primary Yields Editor serves Edit.
bool IsotopeYieldEditMode = false;
// The numbers offered to a new nuclear reaction.
std::vector<int> FreeNuclearReactionSlots;

namespace {

constexpr int PageId = 137;
constexpr int Reactions = 1108;
constexpr int Yields = 1109;
constexpr int ReactionDialog = 146;
constexpr int YieldDialog = 148;
constexpr int DecayFields[4] = {1167, 1168, 1169, 1170};
constexpr int YieldFields[4] = {1183, 1184, 1185, 1186};
constexpr const char* Letters = "ABGN";
constexpr std::size_t NameLength = 80;

DialogObject& ThePage() { return DialogTable[PageId]; }
DialogObject& ReactionItem() { return DialogTable[ReactionDialog]; }
DialogObject& YieldItem() { return DialogTable[YieldDialog]; }

std::string Text(DialogObject& d, int id) {
  std::string t;
  DLGREADTEXT(d, id, t);
  return t;
}
bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }
bool Checked(DialogObject& d, int id) {
  bool on = false;
  DLGREADLOGICAL(d, id, on);
  return on;
}


int ItemCount(DialogObject& d, int list) {
  int n = 0;
  DLGREADINT(d, list, n, dlg_itemcount);
  return n;
}

void ClearSelection(DialogObject& d, int list) {
  for (int i : SelectedItems(d, list)) DLGPUTLOGICAL(d, list, false, i);
}

// The selected yield rows; the header row never counts.
std::vector<int> SelectedYieldRows() {
  std::vector<int> rows = SelectedItems(ThePage(), Yields);
  std::erase(rows, 1);
  return rows;
}

// The species of yield row ROW: its text before the first TAB.
std::string RowSpecies(int row) {
  std::string t;
  DLGREADTEXT(ThePage(), Yields, t, row);
  t = t.substr(0, std::min(t.find('\t'), NameLength));
  return Trim(t);
}

// ---- Nuclear reactions ----

void PutNumber(int n) { DLGPUTTEXT(ReactionItem(), 1054, std::to_string(n)); }

// Loads page row S into the Isotopes Editor.
void LoadReaction(int s) {
  const auto rows = NuclearReactionRows();
  if (s < 1 || s > static_cast<int>(rows.size())) return;
  DialogObject& d = ReactionItem();
  NuclearReactionFields f;
  LoadNuclearReaction(rows[static_cast<std::size_t>(s - 1)], f);
  DLGPUTTEXT(d, 1079, f.comment);
  DLGPUTTEXT(d, 1054, f.number);
  DLGPUTTEXT(d, 1181, f.mother);
  DLGPUTTEXT(d, 1182, f.daughter);
  DLGPUTTEXT(d, 1066, f.k);
  for (int t = 0; t < 4; ++t) DLGPUTTEXT(d, DecayFields[t], f.decay[static_cast<std::size_t>(t)]);
  const auto daughter = DoseRateFlags(f.daughter);
  const auto mother = DoseRateFlags(f.mother);
  for (int t = 0; t < 4; ++t) {
    DLGPUTLOGICAL(d, 1177 + t, f.daughter == f.mother ? false : daughter[static_cast<std::size_t>(t)]);
    DLGPUTLOGICAL(d, 1172 + t, mother[static_cast<std::size_t>(t)]);
  }
  bool found = false;
  const std::string activity = ActivityText(f.mother, &found);
  DLGPUTTEXT(d, 1171, found ? activity : std::string());
}

NuclearReactionFields ReadReactionFields() {
  DialogObject& d = ReactionItem();
  NuclearReactionFields f;
  f.number = ItemFieldText(d, 1054);
  f.mother = ItemFieldText(d, 1181);
  f.daughter = ItemFieldText(d, 1182);
  f.k = ItemFieldText(d, 1066);
  f.activity = ItemFieldText(d, 1171);
  f.comment = ItemFieldText(d, 1079);
  for (int t = 0; t < 4; ++t) {
    f.decay[static_cast<std::size_t>(t)] = ItemFieldText(d, DecayFields[t]);
    f.motherDose[static_cast<std::size_t>(t)] = Checked(d, 1172 + t);
    f.daughterDose[static_cast<std::size_t>(t)] = Checked(d, 1177 + t);
  }
  return f;
}

// True when ISOTOPE is the daughter of a nuclear reaction of the case other
// than row ROW (0: none).
bool FedByAnotherReaction(const std::string& isotope, int row) {
  const auto rows = NuclearReactionRows();
  for (int i = 1; i <= static_cast<int>(rows.size()); ++i) {
    if (i == row) continue;
    NuclearReactionFields other;
    LoadNuclearReaction(rows[static_cast<std::size_t>(i - 1)], other);
    if (COMPRESS(other.daughter) == isotope) return true;
  }
  return false;
}

// The checks of OK; false after the warning. ROW is the reaction edited
// (0 for Add).
bool ReactionAccepted(const NuclearReactionFields& f, int row) {
  const bool edit = !NuclearReactionAddMode;
  // The field a refusal names takes the focus when the dialog comes back.
  const auto refuse = [](int id, const std::string& message) {
    WARN(message);
    DlgRefusedField(ReactionItem(), id);
    return false;
  };
  if (f.mother.empty()) return refuse(1181, "Missing Mother-isotope");
  if (f.daughter.empty()) return refuse(1182, "Missing Daughter-isotope");
  // Every number is read whole, as the run reads it.
  double k = 0.0;
  if (!RunReadsNumber(f.k, k) || !(k > 0.0))
    return refuse(1066, std::string(edit ? "You must enter a proper positive (real) value for k"
                                         : "You must enter a proper value for k") +
                            NamedText(f.k));
  // A blank activity or dose rate is stored as 0 (the line then reads 0.0,
  // the specifier omits it).
  double a = 0.0;
  if (!Blank(f.activity) && !RunReadsNumber(f.activity, a))
    return refuse(1171, "You must enter a proper number" + NamedText(f.activity));
  if (a < 0.0) return refuse(1171, "Negative Initial activity is not allowed" + NamedText(f.activity));
  bool doseRate = false;
  for (int t = 0; t < 4; ++t) {
    const std::string& v = f.decay[static_cast<std::size_t>(t)];
    double x = 0.0;
    if (!Blank(v) && !RunReadsNumber(v, x)) return refuse(DecayFields[t], "You must enter a proper number" + NamedText(v));
    doseRate = doseRate || x > 0.0;
  }
  // A dose rate is given for time zero: the run needs a start amount.
  if (a == 0.0 && doseRate)
    return refuse(1171, "An Initial activity must be given for " + COMPRESS(f.mother) +
                            ", whose decay gives a dose rate" + NamedText(f.activity));
  // Only an isotope that another reaction feeds may start at nothing.
  if (a == 0.0 && !FedByAnotherReaction(COMPRESS(f.mother), row))
    return refuse(1171, "The Initial activity of " + COMPRESS(f.mother) +
                            " must be greater than 0: only the daughter of another nuclear reaction may start at 0" +
                            NamedText(f.activity));
  for (const auto& [id, name] : {std::pair{1181, &f.mother}, std::pair{1182, &f.daughter}}) {
    std::string n = *name;
    if (BAD_ISOTOPE(n)) {
      DlgRefusedField(ReactionItem(), id);
      return false;
    }
  }
  // The run reads the number as a positive whole number of 32 bits.
  int ierr = 0;
  const long long number = INTVALUE(f.number, SIGN_POSITIVE, ierr);
  if (ierr != 0 || Blank(f.number))
    return refuse(1054, "The Nuclear Reaction number must be a positive whole number" + NamedText(f.number));
  const auto rows = NuclearReactionRows();
  for (int i = 1; i <= static_cast<int>(rows.size()); ++i) {
    NuclearReactionFields other;
    LoadNuclearReaction(rows[static_cast<std::size_t>(i - 1)], other);
    long long n = 0;
    if (i != row && ReadFortranInt(other.number, n) && n == number) {
      return refuse(1054, "Nuclear Reaction number " + std::to_string(number) + " is already in use");
    }
  }
  return FitsCaseLine(NuclearReactionLine(f, edit));
}

void Store(int row, const NuclearReactionFields& f) {
  NuclearReactionNotes notes;
  if (!StoreNuclearReaction(row, f, !NuclearReactionAddMode, &notes)) return;
  if (notes.newMother) TELL("New Mother-isotope entered");
  if (notes.newDaughter) TELL("New Daughter-isotope entered");
  ClearSelection(ThePage(), Reactions);
}

void AddReaction() {
  NuclearReactionAddMode = true;
  FreeNuclearReactionSlots = FreeNuclearReactionNumbers();
  DialogObject& d = ReactionItem();
  for (int id : {1181, 1182, 1079, 1066, 1171}) DLGPUTTEXT(d, id, "");
  DLGPUTINT(d, 1176, 1, dlg_minimum);
  DLGPUTINT(d, 1176, std::max(static_cast<int>(FreeNuclearReactionSlots.size()), 1), dlg_maximum);
  DLGPUTINT(d, 1176, 1, dlg_position);
  // A refused OK shows every field as typed (the dose rates and the boxes too).
  ItemDialogRun run(d);
  while (run.show() == 1) {
    const NuclearReactionFields f = ReadReactionFields();
    if (!ReactionAccepted(f, 0) || !CaseTakes([&] { StoreNuclearReaction(0, f, false, nullptr); })) continue;
    Store(0, f);
    return;
  }
}

void EditReaction() {
  const int rows = static_cast<int>(NuclearReactionRows().size());
  if (rows == 0 || SelectedItems(ThePage(), Reactions).empty()) return;
  NuclearReactionAddMode = false;
  DialogObject& d = ReactionItem();
  // A refused OK shows the fields as typed, never the stored line again.
  ItemDialogRun run(d);
  while (run.show() == 1) {
    int p = 0;
    DLGREADINT(d, 1176, p, dlg_position);
    if (p < 1 || p > rows) return;
    const NuclearReactionFields f = ReadReactionFields();
    if (!ReactionAccepted(f, p) || !CaseTakes([&] { StoreNuclearReaction(p, f, true, nullptr); })) continue;
    Store(p, f);
    return;
  }
}

// The ACTIVITY and DOSERATE entries that go with the nuclear reactions at
// ROWS: those of isotopes no kept reaction has (an activity: of which no
// kept reaction is the mother).
std::vector<std::string> LinesGoingWith(const std::vector<int>& rows) {
  const std::vector<std::string> all = NuclearReactionRows();
  std::vector<std::string> before, names, mothers;
  const auto add = [](std::vector<std::string>& to, const std::string& n) {
    if (!n.empty() && std::find(to.begin(), to.end(), n) == to.end()) to.push_back(n);
  };
  for (int i = 1; i <= static_cast<int>(all.size()); ++i) {
    const std::string& row = all[static_cast<std::size_t>(i - 1)];
    add(before, MotherOf(row));
    add(before, DaughterOf(row));
    if (std::find(rows.begin(), rows.end(), i) != rows.end()) continue;
    add(names, MotherOf(row));
    add(names, DaughterOf(row));
    add(mothers, MotherOf(row));
  }
  std::vector<std::string> going;
  for (const std::string& n : before) {
    bool found = false;
    const std::string value = ActivityText(n, &found);
    if (found && std::find(mothers.begin(), mothers.end(), n) == mothers.end())
      going.push_back("ACTIVITY(" + n + ") = " + value);
  }
  for (const std::string& n : before) {
    if (std::find(names.begin(), names.end(), n) != names.end()) continue;
    const std::array<bool, 4> flags = DoseRateFlags(n);
    for (std::size_t t = 0; t < flags.size(); ++t)
      if (flags[t]) going.push_back(std::string("DOSERATE") + RadiationTypeLetters[t] + "(" + n + ")");
  }
  return going;
}

void RemoveReactions() {
  const std::vector<int> rows = SelectedItems(ThePage(), Reactions);
  if (rows.empty() || NuclearReactionRows().empty()) return;
  // The activities and dose-rate entries that go with them are named first.
  const std::vector<std::string> going = LinesGoingWith(rows);
  if (!going.empty()) {
    std::string question = std::to_string(going.size()) + " line(s) go with the nuclear reaction(s):";
    for (std::size_t i = 0; i < going.size() && i < 8; ++i) question += "\r" + going[i];
    if (going.size() > 8) question += "\r(and " + std::to_string(going.size() - 8) + " more)";
    if (!ASK_YN(question + "\rRemove them with the reaction(s)?")) return;
  }
  if (ChangeTakes([&] { RemoveNuclearReactions(rows); }, "Nothing is removed.")) RemoveNuclearReactions(rows);
}

// ---- Isotope primary yields ----

// One yield field; false after the warning.
bool ReadYieldField(int t, GValueRecord& rec) {
  const std::string field = ItemFieldText(YieldItem(), YieldFields[t - 1]);
  if (field.empty() || field == "-") {
    rec = GValueRecord{-1, 0.0};
    return true;
  }
  if (field[0] == '<') {
    const int j = RefreshableParameter(field.substr(1));
    if (j == 0) {
      WARN("Unknown refreshable: " + field + "\rIt must be defined before it can be used");
      return false;
    }
    rec = GValueRecord{j, 0.0};
    return true;
  }
  double v = 0.0;
  // The whole text is read, as the run reads it.
  if (!RunReadsNumber(field, v)) {
    WARN(std::string(1, Letters[t - 1]) + " = " + field + " is not a proper value");
    return false;
  }
  rec = GValueRecord{0, v};
  return true;
}

void EditYields(bool edit) {
  if (edit && (ItemCount(ThePage(), Yields) <= 1 || SelectedYieldRows().empty() ||
               RunParameters.NuclearReactionCount < 1))
    return;
  IsotopeYieldEditMode = edit;
  bool changed = false;
  // A refused OK shows the four fields as typed, never the stored yields.
  ItemDialogRun run(YieldItem());
  while (run.show() == 1) {
    const std::string species = Trim(Text(YieldItem(), 1230).substr(0, NameLength));
    // A species of the last read that no enabled reaction names any more is
    // unknown to the run.
    const int s = PositionIn(CaseSpecies(false))(species) ? YieldSpecies(species) : 0;
    if (s == 0) {
      WARN("Unknown Species");
      DlgRefusedField(YieldItem(), 1230);
      continue;
    }
    // All four types are read before any is stored: a refusal (and a Cancel
    // after it) leaves the yields as they were.
    std::array<GValueRecord, 4> records;
    bool refused = false;
    for (int t = 1; t <= 4 && !refused; ++t) {
      refused = !ReadYieldField(t, records[static_cast<std::size_t>(t - 1)]);
      if (refused) DlgRefusedField(YieldItem(), YieldFields[t - 1]);
    }
    if (refused) continue;
    const auto store = [&] {
      bool stored = false;
      for (int t = 1; t <= 4; ++t) {
        GValueRecord rec = records[static_cast<std::size_t>(t - 1)];
        if (rec.Index > 0) rec.G = IsotopeYield(t, s).G;
        stored = SetIsotopeYield(t, s, rec) || stored;
      }
      return stored;
    };
    if (!CaseTakes([&] { store(); })) continue;
    changed = store();
    break;
  }
  if (!changed) return;
  MarkCaseChanged();
  ClearSelection(ThePage(), Yields);
}

void RemoveYields() {
  std::vector<std::string> names;
  for (int row : SelectedYieldRows()) names.push_back(RowSpecies(row));
  if (names.empty()) return;
  if (ChangeTakes([&] { RemoveIsotopeYields(names); }, "Nothing is removed.")) RemoveIsotopeYields(names);
  ClearSelection(ThePage(), Yields);
}

// A line of one list is selected at a time; the header row never is.
void SelectionChanged(int list) {
  DialogObject& page = ThePage();
  if (list == Reactions) {
    ClearSelection(page, Yields);
  } else {
    ClearSelection(page, Reactions);
    DLGPUTLOGICAL(page, Yields, false, 1);
  }
}

// Edit and Remove of each list as its selection calls for.
void ButtonsFollowSelection() {
  DialogObject& page = ThePage();
  FollowSelection(page, {.listId = Reactions, .one = {1171}, .some = {1172}});
  const std::size_t n = SelectedYieldRows().size();
  DLGPUTLOGICAL(page, 1040, n == 1);
  DLGPUTLOGICAL(page, 1173, n >= 1);
}

}  // namespace

bool BAD_ISOTOPE(std::string& name) {
  std::size_t length = name.find_last_not_of(' ');
  length = length == std::string::npos ? 0 : length + 1;
  if (length == 0) return false;
  static constexpr std::string_view Legal =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::string_view used(name.data(), length);
  const char* refusal = nullptr;
  if (used.find_first_not_of(Legal) != std::string_view::npos)
    refusal = "Illegal character - only letters and digits are legal";
  else if (used[0] >= '0' && used[0] <= '9')
    refusal = "The first character must be a letter";
  if (!refusal) return false;
  WARN(refusal);
  name[length - 1] = ' ';  // the character just typed is the one dropped
  return true;
}

void ISOTOPES_EDITOR(DialogObject& dialog, int id, int kind) {
  if (EditorsInert(Librarian::IsotopesNuclear)) return;
  if (kind == dlg_click) {
    switch (id) {
      case 1174: AddReaction(); break;
      case 1171: EditReaction(); break;
      case 1172: RemoveReactions(); break;
      case 1044: EditYields(false); break;
      case 1040: EditYields(true); break;
      case 1173: RemoveYields(); break;
      case 1112: SetDecayPrint(Checked(ThePage(), 1112)); break;
      default: NotYetProgrammed();
    }
  } else if (kind == dlg_doubleclick && (id == Reactions || id == Yields)) {
    if (id == Reactions)
      EditReaction();
    else
      EditYields(true);
  } else if (kind == dlg_selchange && (id == Reactions || id == Yields)) {
    SelectionChanged(id);
  } else {
    UnexpectedAction();
  }
  ButtonsFollowSelection();
}

void REN_SETUP(DialogObject& dialog, int id, int kind) {
  if (kind == dlg_opened) {
    for (int f : DecayFields) DLGPUTTEXT(dialog, f, "");
    for (int box = 0; box < 4; ++box) {
      DLGPUTLOGICAL(dialog, 1172 + box, false);
      DLGPUTLOGICAL(dialog, 1177 + box, false);
    }
    if (NuclearReactionAddMode) {
      PutNumber(FreeNuclearReactionSlots.empty() ? 1 : FreeNuclearReactionSlots.front());
      DLGPUTINT(dialog, 1176, 1, dlg_position);
      return;
    }
    const int rows = static_cast<int>(NuclearReactionRows().size());
    if (rows == 0) return;
    const std::vector<int> sel = SelectedItems(ThePage(), Reactions);
    const int s = sel.empty() ? 0 : sel.front();
    ClearSelection(ThePage(), Reactions);
    DLGPUTINT(dialog, 1176, 1, dlg_minimum);
    DLGPUTINT(dialog, 1176, rows, dlg_maximum);
    DLGPUTINT(dialog, 1176, std::max(s, 1), dlg_position);
    if (s >= 1) LoadReaction(s);
    return;
  }
  if (kind != dlg_change) return;
  if (id == 1176) {
    int p = 1;
    DLGREADINT(dialog, 1176, p, dlg_position);
    if (NuclearReactionAddMode) {
      if (p >= 1 && p <= static_cast<int>(FreeNuclearReactionSlots.size()))
        PutNumber(FreeNuclearReactionSlots[static_cast<std::size_t>(p - 1)]);
    } else {
      LoadReaction(p);
    }
  } else if (id == 1181 || id == 1182) {
    std::string name = Text(dialog, id);
    name = name.substr(0, std::min(name.size(), NameLength));
    if (BAD_ISOTOPE(name)) DLGPUTTEXT(dialog, id, Trim(name));
  }
  // The number fields are judged whole at OK: nothing is erased or said
  // while they are typed.
}

void GIS_SETUP(DialogObject& dialog, int id, int kind) {
  if (kind != dlg_opened) return;
  DLGPUTINT(dialog, 1230, 0, dlg_itemcount);
  if (!IsotopeYieldEditMode) {
    for (int f : YieldFields) DLGPUTTEXT(dialog, f, "");
    std::string first;
    // The species of the enabled reactions as they stand, a reaction put in
    // since the last read too, that have no yield yet.
    for (const std::string& name : CaseSpecies(false)) {
      const int s = ChemicalSpecies(name);
      bool none = true;
      for (int t = 1; t <= 4 && s > 0; ++t) none = none && IsotopeYield(t, s).Index < 0;
      if (!none) continue;
      DLGPUTTEXT(dialog, 1230, name, dlg_append);
      if (first.empty()) first = name;
    }
    DLGPUTTEXT(dialog, 1230, first);
    return;
  }
  const std::vector<int> rows = SelectedYieldRows();
  if (rows.empty()) return;
  const std::string species = RowSpecies(rows.front());
  const int s = ChemicalSpecies(species);
  DLGPUTTEXT(dialog, 1230, species);
  if (s == 0) return;
  for (int t = 1; t <= 4; ++t) {
    const GValueRecord rec = IsotopeYield(t, s);
    DLGPUTTEXT(dialog, YieldFields[t - 1], rec.Index < 0 ? std::string() : YieldCell(rec));
  }
}

}  // namespace solvarion::ui
