// The keyword table of the window's reader ('NAME=value' and flag words)
// and the set commands 'NAME(a,b,...)'.
#include "case/case_document.h"
#include "case/case_reader.h"
#include "case/case_text.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "engine/input/line_checks.h"

namespace solvarion {

using namespace casetext;

void ASSIGN_TO(const std::string& name, int section, bool* flag, int* integer, double* real,
               std::string* text, int kind) {
  auto& t = VariableTable;
  if (t.count() >= VariableTableRecord::Capacity) {
    WARN("Too many entries in parser - no room for: " + Trimmed(name));
    return;
  }
  VariableEntry e;
  e.Name = Left(Upper(name), 20);
  e.Section = section;
  e.Kind = static_cast<VariableKind>(kind);
  e.FlagTarget = flag;
  e.IntTarget = integer;
  e.RealTarget = real;
  e.TextTarget = text;
  t.Entries.push_back(e);
  std::string cell = " " + e.Name;
  cell.resize(21, ' ');
  t.Lookup += cell;
}

void BUILDPARSER() {
  VariableTable.Entries.clear();
  VariableTable.Lookup.clear();
  auto& p = RunParameters;
  auto real = [](const char* n, int s, double* v) { ASSIGN_TO(n, s, nullptr, nullptr, v, nullptr, 3); };
  auto integer = [](const char* n, int s, int* v) { ASSIGN_TO(n, s, nullptr, v, nullptr, nullptr, 2); };
  auto flag = [](const char* n, int s, bool* v) { ASSIGN_TO(n, s, v, nullptr, nullptr, nullptr, 1); };
  real("EPS", SEC_INTEGRA, &p.EPS);
  real("FSTSTP", SEC_INTEGRA, &p.FSTSTP);
  real("HMAX", SEC_INTEGRA, &p.HMAX);
  real("TSTART", SEC_INTEGRA, &p.TSTART);
  real("TEND", SEC_INTEGRA, &p.TEND);
  integer("JT", SEC_INTEGRA, &p.JT);
  integer("DIG", SEC_OUTPUTC, &p.DIG);
  integer("LINELE", SEC_OUTPUTC, &p.LINELE);
  integer("RADPRS", SEC_OUTPUTC, &p.RADPRS);
  integer("PRINTS", SEC_OUTPUTC, &p.PRINTS);
  flag("DIFFEQ", SEC_OUTPUTC, &p.DIFFEQ);
  flag("MATHINFO", SEC_OUTPUTC, &p.MATHINFO);
  flag("SAVE", SEC_OUTPUTC, &p.SAVE);
  real("RADTIME", SEC_IRRADIA, &p.RADTIME);
  real("TTRAIN", SEC_IRRADIA, &p.TTRAIN);
  real("TENDRAD", SEC_IRRADIA, &TendRadValue);
  real("TOTALDOSE", SEC_IRRADIA, &p.TOTALDOSE);
  real("EPS", SEC_IRRADIA, &p.EPS);
  integer("NRR", SEC_IRRADIA, &p.NRR);
  real("TEMP", SEC_MISCELL, &p.TEMP);
  real("R", SEC_MISCELL, &p.R);
  ASSIGN_TO("DOSEUNIT", SEC_MISCELL, nullptr, nullptr, nullptr, &DoseUnitText, 4);
  ASSIGN_TO("CONVERT", SEC_MISCELL, nullptr, nullptr, nullptr, &ConvertValueText, 5);
  flag("UNBAL", SEC_MISCELL, &p.UNBAL);
  flag("IONIC", SEC_MISCELL, &p.IONIC);
  flag("NEGTEST", SEC_MISCELL, &p.NEGTEST);
  flag("TABLETIMETEMP", SEC_MISCELL, &p.TABLETIMETEMP);
  integer("PLONPA", SEC_GRAPHIC, &PlonpaValue);
  integer("OUTTYPE", SEC_GRAPHIC, &OuttypeValue);
  integer("MAXPLOTSTEPS", SEC_GRAPHIC, &p.MAXPLOTSTEPS);
  flag("DECAYPRINT", SEC_ISOTOPE, &p.DECAYPRINT);
}

namespace {

// The entry of NAME: the one of the current section, else the first; null
// when the table has none.
VariableEntry* Lookup(const std::string& name) {
  std::string n = Left(Upper(name), 20);
  VariableEntry* first = nullptr;
  for (auto& e : VariableTable.Entries) {
    if (e.Name != n) continue;
    if (e.Section == SectionIndex) return &e;
    if (!first) first = &e;
  }
  return first;
}

void SectionCheck(const VariableEntry& e) {
  if (SectionIndex == 0)
    LogError(e.Name + " occurs before any block start");
  else if (SectionIndex != e.Section)
    LogError(e.Name + " occurs in wrong block: " + Trimmed(BlockTitles.Key[SectionIndex]));
}

std::string UpToComment(const std::string& text) {
  auto b = text.find('!');
  return Trimmed(b == std::string::npos ? text : text.substr(0, b));
}

}  // namespace

std::string KeywordComment(std::string_view name) {
  for (const auto& e : VariableTable.Entries)
    if (e.Name == name && !e.Comment.empty()) return e.Comment;
  return std::string();
}

namespace {
std::string CommentOf(const std::string& text) {
  const auto b = text.find('!');
  return b == std::string::npos ? std::string() : Trimmed(LeftAdjust(text.substr(b + 1)));
}
}  // namespace

bool AssignVariable(const std::string& name, const CaseLine& line, int lineNumber) {
  VariableEntry* e = Lookup(name);
  if (!e) {
    LogError("Unknown variable in line " + LineNumber6(lineNumber) + ": \"" + UpToComment(line.text) + "\"");
    return false;
  }
  if (e->Kind == VariableKind::Flag) {
    LogError("Unknown variable:  " + e->Name);
    return false;
  }
  if (e->Named) {
    LogError("Variable  " + e->Name + " assigned twice in input - the last value is used.");
    CaseChanged = true;
  }
  e->Named = true;
  // Out of its section the line is no value of the case (the simulation
  // refuses it there): a save keeps it where it stands, never moves it.
  const bool placed = SectionIndex == e->Section;
  // The value as the simulation reads it: up to the comment, blanks and
  // tabs squeezed out ("1.0 E-3" is 1.0E-3 there).
  const std::string value = COMPRESS(UpToComment(line.text.substr(line.text.find('=') + 1)));
  // A value of a setting the run reads is judged by the run's own check,
  // its sign and range included: what the run refuses (DIG=0, PRINTS=-3,
  // TEMP=0, JT=4, DOSEUNIT=X) is listed and kept as written, never taken
  // and written back as another value.
  const LineVerdict refused = placed && RunSetting(e->Name) ? CheckSettingValue(e->Name, value) : LineVerdict{};
  bool ok = !refused;
  switch (e->Kind) {
    case VariableKind::Text30:
      // A conversion factor given as a number is read whole as the run reads
      // it: what the run refuses is listed and kept as written. A blank one
      // is no factor (the run refuses it; the window would read it as none
      // given).
      if (ok && e->TextTarget == &ConvertValueText && (value.empty() || value[0] != '<')) {
        double x = 0.0;
        ok = !value.empty() && ReadLineReal(value, SIGN_ANY, x);
      }
      if (ok && placed) *e->TextTarget = Trimmed(Left(LeftAdjust(value), 30));
      break;
    case VariableKind::Text2: {
      std::string v = LeftAdjust(value);
      if (ok && placed) *e->TextTarget = (v.empty() ? std::string(" ") : v.substr(0, 1)) + " ";
      break;
    }
    case VariableKind::Real: {
      // The whole value as the run reads it, never a prefix: what the reader
      // refuses leaves the value as it was and the line as written.
      double x = 0.0;
      ok = ok && ReadLineReal(value, SIGN_ANY, x);
      if (ok && placed) *e->RealTarget = x;
      break;
    }
    case VariableKind::Integer: {
      int x = 0;
      ok = ok && ReadLineInt(value, SIGN_ANY, x);
      if (ok && placed) *e->IntTarget = x;
      break;
    }
    case VariableKind::Flag:
      break;
  }
  const bool taken = placed && ok;
  if (taken) {
    // Two values in its section: the simulation refuses the repetition, so
    // the line before stays in the case as written and a save is refused
    // as well.
    if (e->Assigned) KeepRefusedLine(e->Line);
    e->Line = line.text;
    e->Assigned = true;
    e->Comment = CommentOf(line.text);
    if (e->RealTarget == &RunParameters.R) GasConstantGiven = true;
  }
  if (!ok) {
    // The line in quotes, and the caret under its value, as every reader
    // error shows the place.
    const std::string head = "Syntax-error reading line " + LineNumber6(lineNumber) + ": \"";
    LogError(head + Trimmed(line.text) + "\" in " + BlockTitles.Title[SectionIndex]);
    const std::size_t eq = line.text.find('=');
    const std::size_t at = line.text.find_first_not_of(" \t", eq + 1);
    LogCaret(head.size() + (at == std::string::npos ? eq + 1 : at));
    // A number the run refuses for its sign or size: the run's own words.
    if (refused && refused.text != InvalidNumberText) LogLine(refused.text);
  }
  SectionCheck(*e);
  return taken;
}

namespace {

// Whether R is the line of setting KEY that the reader kept unread: in
// KEY's section, its value one the run refuses, and no line of the section
// gave KEY a value (a second line that reads is the value; R is then a
// repetition, no missing value).
bool UnreadLineOf(const RefusedCaseLine& r, std::string_view key) {
  const auto eq = r.Text.find('=');
  if (eq == std::string::npos || Upper(COMPRESS(r.Text.substr(0, eq))) != key || !RunSetting(key)) return false;
  for (const auto& e : VariableTable.Entries)
    if (e.Name == key && e.Section == r.Section)
      return !e.Assigned && CheckSettingValue(key, COMPRESS(UpToComment(r.Text.substr(eq + 1))));
  return false;
}

}  // namespace

std::string UnreadSettingRefusal(std::string_view key) {
  for (const auto& r : RefusedCaseLines) {
    if (!UnreadLineOf(r, key)) continue;
    const std::string value = COMPRESS(UpToComment(r.Text.substr(r.Text.find('=') + 1)));
    return CheckSettingValue(key, value).text + " " + Trimmed(r.Text);
  }
  return {};
}

void DropUnreadSettingLine(std::string_view key) {
  std::erase_if(RefusedCaseLines, [&](const RefusedCaseLine& r) { return UnreadLineOf(r, key); });
}

namespace {

// The flag whose name begins WORD, as the simulation reads a flag line by
// its beginning ("UNBALANCED" is UNBAL): the current section's first, the
// longest name of them; null when none.
VariableEntry* FlagByBeginning(const std::string& word) {
  VariableEntry* found = nullptr;
  for (auto& e : VariableTable.Entries) {
    if (e.Kind != VariableKind::Flag || e.Name.empty() || word.rfind(e.Name, 0) != 0) continue;
    const bool here = e.Section == SectionIndex, foundHere = found && found->Section == SectionIndex;
    if (!found || (here && !foundHere) || (here == foundHere && e.Name.size() > found->Name.size())) found = &e;
  }
  return found;
}

}  // namespace

bool SetFlagWord(const std::string& word, const CaseLine& line, int lineNumber) {
  VariableEntry* e = Lookup(Left(word, 19));
  if (!e || (word.size() > 19 && e->Name != Left(word, 20))) e = FlagByBeginning(Upper(word));
  if (!e) {
    LogError("Unknown command in line " + LineNumber6(lineNumber) + ": \"" + UpToComment(line.text) + "\"");
    return false;
  }
  if (e->Kind != VariableKind::Flag) {
    LogError("Unknown command in line " + LineNumber6(lineNumber) + ":  " + word);
    return false;
  }
  // Out of its section the flag is not set (see AssignVariable).
  const bool placed = SectionIndex == e->Section;
  // A flag given twice: the simulation refuses the repetition, so the line
  // is not taken; it stays in the case as written.
  if (placed && e->Named) return false;
  if (placed) {
    *e->FlagTarget = true;
    e->Line = line.text;
    e->Comment = CommentOf(line.text);
    e->Named = true;
  }
  SectionCheck(*e);
  return placed;
}

bool PARSE_SET(const std::string& name, const CaseLine& line) {
  const std::string& text = line.text;
  struct ListSet {
    const char* name;
    int entry;
    Array1<std::string>* list;
    int* count;
  };
  auto& p = RunParameters;
  const ListSet sets[] = {{"PRINTONLY_RP(", 1, &PrintOnlyRPList, &p.PrintOnlyRPCount},
                          {"PRINTONLY(", 3, &PrintOnlyList, &p.PrintOnlyCount},
                          {"DERIVATIVE(", 8, &DerivativeList, &p.DerivativeCount},
                          {"MAXCON(", 9, &MaxconList, &p.MaxconCount}};
  auto duplicate = [&] {
    ErrorText = "Duplicate command: " + name + "...";
    ErrorLine = Trimmed(text);
    RunParameters.ErrorColumn = 0;
  };
  for (const auto& s : sets) {
    if (name != s.name) continue;
    if (!IsBlank(DoseRateTexts[static_cast<std::size_t>(s.entry)])) {
      duplicate();
      return false;
    }
    int n = 1;
    for (char c : text)
      if (c == ',') ++n;
    if (Upper(Left(COMPRESS(text), name.size() + 1)) == name + ")") n = 0;
    *s.count = n;
    s.list->allocate(n);
    DoseRateTexts[static_cast<std::size_t>(s.entry)] = Trimmed(text);
    return true;
  }
  if (name.size() == 10 && name.rfind("DOSERATE", 0) == 0 && name[9] == '(') {
    const auto type = std::string("ABGN").find(name[8]);
    if (type != std::string::npos) {
      auto& entry = DoseRateTexts[4 + type];
      if (!IsBlank(entry)) {
        duplicate();
        return false;
      }
      entry = Trimmed(text);
      return true;
    }
  }
  WARN("Parse_Set: " + Trimmed(name) + "... not yet implemented");
  return false;
}

}  // namespace solvarion
