// The Reaction System page (REACTIONS_EDITOR) and its item dialog, the
// Reactions Editor (REACTION_SETUP, REACTION_SPIN): add, insert with
// renumbering, edit, disable, restore and remove reactions, and Add from
// file into the Reactions Librarian. The Comment button of every page also
// arrives here.
#include <QWidget>

#include <algorithm>
#include <functional>
#include <set>
#include <string_view>

#include "app/dialogs/dialog_values.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/case_check.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_reader.h"
#include "case/case_text.h"
#include "case/isotope_section.h"
#include "case/line_rewrite.h"
#include "case/references.h"
#include "case/tables/table_store.h"
#include "editors/editor_frame.h"
#include "editors/number_fields.h"
#include "editors/reaction_list.h"
#include "editors/run_checks.h"
#include "editors/section_comments.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"

namespace solvarion::ui {

// The control of the Reactions Editor that gets the focus when it opens.
int FocusField = 1080;

namespace {

constexpr int Page = 105;
constexpr int List = 1012;
constexpr int ItemDialog = 113;

DialogObject& ThePage() { return DialogTable[Page]; }
DialogObject& Item() { return DialogTable[ItemDialog]; }

std::string Field(int id) {
  std::string t;
  DLGREADTEXT(Item(), id, t);
  return t;
}

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The fields of the item dialog in their stored form.
struct ReactionFields {
  std::string text, a, ea, b, q, comment;
  bool table = false;
};

ReactionFields ReadFields() {
  ReactionFields f;
  f.text = COMPRESS(Field(1074));  // the one form of a stored reaction
  f.a = LeftTrim(Field(1075));
  f.ea = LeftTrim(Field(1076));
  f.b = LeftTrim(Field(1077));
  f.q = LeftTrim(Field(1078));
  f.comment = LeftTrim(Field(1079));
  bool on = false;
  DLGREADLOGICAL(Item(), 1235, on);
  f.table = on;
  return f;
}

// The keys of the rate law in the order the line being edited gives them
// (empty for a new line): a rewrite keeps that order.
std::vector<std::string> WrittenOrder;

std::string BuildLine(int n, const ReactionFields& f) {
  std::string line = "Re" + std::to_string(n) + ":" + f.text;
  // A table takes no Ea and no B (the run refuses them beside it); a heat
  // of reaction stays.
  std::vector<std::pair<std::string, std::string>> items;
  if (f.table) items = {{"A", "table"}, {"Q", f.q}};
  else items = {{"A", f.a}, {"Ea", f.ea}, {"B", f.b}, {"Q", f.q}};
  std::stable_sort(items.begin(), items.end(), [](const auto& x, const auto& y) {
    const auto at = [](const std::string& key) {
      const auto k = std::find(WrittenOrder.begin(), WrittenOrder.end(), CAPS_COPY(key));
      return k - WrittenOrder.begin();
    };
    return at(x.first) < at(y.first);
  });
  // The run reads all after "A=<" as the parameter's name: it comes last.
  std::stable_partition(items.begin(), items.end(),
                        [](const auto& i) { return !(i.first == "A" && !i.second.empty() && i.second[0] == '<'); });
  char separator = ';';
  for (const auto& [key, value] : items) {
    if (value.empty() && key != "A") continue;
    line += separator + key + "=" + value;
    separator = ',';
  }
  if (!f.comment.empty()) line += "!" + f.comment;
  return line;
}

// The first value of F that JUDGE refuses (JUDGE gives the message, empty
// for a value it takes) is told and its field focused: false then. The rate
// constant of a reaction that uses a table is no value.
bool ValuesPass(const ReactionFields& f, const std::function<std::string(int, const std::string&)>& judge) {
  const std::pair<int, const std::string*> values[] = {{1075, &f.a}, {1076, &f.ea}, {1077, &f.b}, {1078, &f.q}};
  for (const auto& [id, text] : values) {
    if (f.table && id == 1075) continue;
    const std::string refusal = judge(id, Trim(*text));
    if (refusal.empty()) continue;
    WARN(refusal);
    FocusField = id;
    return false;
  }
  return true;
}

// A value with a blank inside ("1.5 2", "3 E10") is refused: the run reads
// a case line with its blanks squeezed out and would take 1.52 and 3E10.
bool ValuesAreWhole(const ReactionFields& f) {
  return ValuesPass(f, [](int, const std::string& t) { return SplitValueRefusal(t); });
}

// What the run takes but cannot mean, asked once the run's reader has taken
// the line (its own message comes first where it has one): an empty rate
// constant, which the run takes as k = 0, and a value the run's number
// reader reads as another number ("." as 0).
bool ValuesMeant(const ReactionFields& f) {
  return ValuesPass(f, [](int id, const std::string& t) {
    if (id == 1075 && t.empty()) return std::string("You must enter a rate constant (A) or use a table");
    if (!t.empty() && t[0] != '<' && !RunReadsNumber(t)) return "You must enter a proper (real) value" + NamedText(t);
    return std::string();
  });
}

// A line too long for the case is refused here, before it is stored.
bool Fits(const std::string& line) {
  if (line.size() <= CaseLineLength) return true;
  WARN(std::string(LineTooLongText) + "\r" + line.substr(0, 60) + " ...");
  return false;
}

// True (after the run's message) when the run refuses the case with CHANGE
// made to the reaction list: the reader of the run is the only judge of a
// reaction's text, its numbers and its place among the others.
bool RunRefuses(const std::function<void(CaseListEditor&)>& change) {
  const CaseRefusal refusal = CheckListChange(CaseList::Reactions, change);
  if (!refusal) return false;
  WARN(refusal.text());
  return true;
}

void Blank(int id) { DLGPUTTEXT(Item(), id, ""); }

void ClearFields() {
  for (int id : {1074, 1075, 1076, 1077, 1078, 1079}) Blank(id);
  DLGPUTLOGICAL(Item(), 1235, false);
}

// The checks of the Add and Insert OK (steps a to g). NUMBERFIXED: Insert,
// whose number was chosen by the editor. Returns 1 accepted, 0 dialog
// again, -1 end of the action.
int CheckAdd(int& n, bool numberFixed) {
  if (!numberFixed) {
    if (!DLGGETIVALUE(Item(), 1080, n) || n <= 0 || n > MaxReactionNumber) {
      // No list grows to a number above the bound.
      if (n > MaxReactionNumber)
        WARN(RefusalText({ReactionNumberTooLargeText}, "Re" + std::to_string(n) + ":" + ReadFields().text,
                         "A reaction-number may be at most " + std::to_string(MaxReactionNumber)));
      else
        WARN("We need a proper reaction-number" + NamedText(Field(1080)));
      FocusField = 1080;
      return 0;
    }
    if (n <= ReactionCount && n <= ReactionList.size() && !Blank(ReactionList(n))) {
      WARN("You must choose an unused reaction-number");
      FocusField = 1080;
      return 0;
    }
  }
  // The text, the values and the refreshables are the run's to judge (on OK).
  if (ReadFields().text.empty()) {
    // What was typed stays for mending; an empty dialog is left.
    if (AnyTyped(Item(), {1075, 1076, 1077, 1078, 1079})) {
      WARN("The reaction may not be empty");
      FocusField = 1074;
      return 0;
    }
    WARN("Nothing added");
    return -1;
  }
  return ValuesAreWhole(ReadFields()) ? 1 : 0;
}

// The checks of the Edit OK the run cannot make: a text at all, and a
// table of this reaction for "use table" (the box is unticked then).
bool CheckEdit(int n) {
  ReactionFields f = ReadFields();
  if (f.text.empty()) {
    WARN("The reaction may not be empty");
    FocusField = 1074;
    return false;
  }
  if (!ValuesAreWhole(f)) return false;
  if (f.table) {
    const std::string key = "RE" + std::to_string(n);
    bool found = false;
    for (int t = 1; t <= TableCount; ++t)
      if (CAPS_COPY(TableHeader(t).substr(0, 20)).find(key) != std::string::npos) found = true;
    if (!found) {
      WARN("There is no table available for " + key);
      return false;
    }
  }
  return true;
}

void Remember(int n) {
  ListSelections.ReactionOrExchange = PositionOfReaction(n);
  StartTimerProc(TimerProc::F, 100);
}

// Add and Insert share the dialog and its checks; INSERTAT > 0 is the
// selected reaction of Insert.
void AddOrInsert(int insertAt) {
  int n = 0;
  int shiftTo = 0;  // Insert with renumbering: the free number the lines move into
  if (insertAt > 0) {
    if (insertAt > 1 && insertAt - 1 <= ReactionList.size() && Blank(ReactionList(insertAt - 1))) {
      n = insertAt - 1;
    } else {
      n = insertAt;
      shiftTo = ReactionCount + 1;
      for (int k = insertAt + 1; k <= ReactionCount; ++k)
        if (Blank(ReactionList(k))) {
          shiftTo = k;
          break;
        }
    }
  } else {
    n = KthFreeReaction(1);
  }
  DialogObject& d = Item();
  DLGSETIVALUE(d, 1080, n);
  const bool free = insertAt == 0;
  for (int id : {1080, 1246, 3}) DLGPUTLOGICAL(d, id, free);
  DLGPUTINT(d, 1246, 1, dlg_minimum);
  DLGPUTINT(d, 1246, std::max(ReactionCount, 1), dlg_maximum);
  DLGPUTINT(d, 1246, 1, dlg_position);
  ClearFields();
  WrittenOrder.clear();
  DLGPUTLOGICAL(d, 4, false);
  FocusField = free ? 1080 : 1074;
  ItemDialogRun run(d);
  while (true) {
    const int code = run.show(FocusField);
    if (code == 2) return;
    if (code != 1) {
      UnexpectedAction();
      return;
    }
    const int verdict = CheckAdd(n, !free);
    if (verdict < 0) return;
    if (verdict == 0) continue;
    const std::string line = BuildLine(n, ReadFields());
    const auto change = [&](CaseListEditor& list) {
      if (shiftTo > 0) list.shiftUp(n, shiftTo);
      // The first number past the list doubles it; a number typed further
      // out grows it with room to spare.
      if (n > list.count()) list.grow(n == list.count() + 1 ? std::max(2 * list.count(), 1) : n + 20);
      list.set(n, line);
    };
    if (!Fits(line) || RunRefuses(change) || !ValuesMeant(ReadFields())) continue;
    EditCaseList(CaseList::Reactions, change);
    ++RunParameters.ReactionLineCount;
    Remember(n);
    return;
  }
}

// Puts the parts of LINE into the item dialog's fields.
void SplitIntoFields(const std::string& line, int n) {
  DialogObject& d = Item();
  const std::size_t colon = line.find(':');
  std::string body = colon == std::string::npos ? std::string() : line.substr(colon + 1);
  std::string comment;
  if (const auto bang = body.find('!'); bang != std::string::npos) {
    comment = body.substr(bang + 1);
    body = body.substr(0, bang);
  }
  std::string params;
  if (const auto semi = body.find(';'); semi != std::string::npos) {
    params = body.substr(semi + 1);
    body = body.substr(0, semi);
  }
  DLGSETIVALUE(d, 1080, n);
  for (int id : {1080, 1246, 3}) DLGPUTLOGICAL(d, id, false);
  ClearFields();
  DLGPUTTEXT(d, 1074, body);
  WrittenOrder.clear();
  std::string extra;
  std::size_t from = 0;
  while (from <= params.size() && !params.empty()) {
    const std::size_t comma = params.find(',', from);
    const std::string item = params.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    from = comma == std::string::npos ? params.size() + 1 : comma + 1;
    if (Blank(item)) continue;
    const std::size_t eq = item.find('=');
    const std::string key = eq == std::string::npos ? std::string() : CAPS_COPY(COMPRESS(item.substr(0, eq + 1)));
    const std::string value = eq == std::string::npos ? std::string() : LeftTrim(item.substr(eq + 1));
    if (!key.empty()) WrittenOrder.push_back(key.substr(0, key.size() - 1));
    if (key == "A=") {
      if (CAPS_COPY(COMPRESS(value)) == "TABLE") DLGPUTLOGICAL(d, 1235, true);
      else DLGPUTTEXT(d, 1075, value);
    } else if (key == "EA=") {
      DLGPUTTEXT(d, 1076, value);
    } else if (key == "B=") {
      DLGPUTTEXT(d, 1077, value);
    } else if (key == "Q=") {
      DLGPUTTEXT(d, 1078, value);
    } else {
      extra += LeftTrim(item) + " ";
    }
  }
  DLGPUTTEXT(d, 1079, extra + comment);
  DLGPUTLOGICAL(d, 4, true);
}

// A line of another section that names a species only removed reactions had;
// an isotope yield of such a species (GA..GN) names it by SPECIES instead.
struct OrphanLine {
  CaseList list;
  int position;
  std::string line;
  std::string species;
};

// The species of an isotope yield line the run refuses ("GB(X)=2.0"), blank
// for any other line.
std::string YieldSpeciesOf(const CaseRefusal& r) {
  if (r.message.find("G-VALUE FOR UNKNOWN SPECIES") == std::string::npos) return "";
  const std::string line = casetext::Upper(COMPRESS(r.line));
  const std::size_t close = line.find(")=");
  if (line.size() < 4 || line[0] != 'G' || line[2] != '(' || close == std::string::npos || close < 4) return "";
  return COMPRESS(r.line).substr(3, close - 3);
}

// The sections whose lines name species of the reactions, and the plot
// commands that name a plot expression going with them.
constexpr CaseList SpeciesLists[] = {CaseList::GValues,     CaseList::Concentrations,  CaseList::HCV,
                                     CaseList::Maxcon,      CaseList::Derivatives,     CaseList::PrintOnly,
                                     CaseList::SSDCommands, CaseList::PlotExpressions, CaseList::PlotCommands};

// The lines 1..count of a list of SpeciesLists, read where the document
// holds them: a copy of a list of 100,000 lines costs more than the search.
struct HeldLines {
  const Array1<std::string>* lines;
  int count;
  const std::string& line(int n) const { return (*lines)(n); }
};

HeldLines HeldLinesOf(CaseList list) {
  auto& p = RunParameters;
  const auto held = [](const Array1<std::string>& lines, int count) {
    return HeldLines{&lines, lines.allocated() ? std::clamp(count, 0, lines.ubound()) : 0};
  };
  switch (list) {
    case CaseList::GValues: return held(GValueLines, p.GValueLineCount);
    case CaseList::HCV: return held(HCVLines, p.HCVLineCount);
    case CaseList::Maxcon: return held(MaxconList, p.MaxconCount);
    case CaseList::Derivatives: return held(DerivativeList, p.DerivativeCount);
    case CaseList::PrintOnly: return held(PrintOnlyList, p.PrintOnlyCount);
    case CaseList::SSDCommands: return held(SSDCommands, p.SSDCommandCount);
    case CaseList::PlotExpressions: return held(PlotExpressionList, PlotExpressionCount);
    case CaseList::PlotCommands: return held(PlotCommandList, p.PlotCommandCount);
    default: return held(ConcentrationLines, p.ConcentrationLineCount);
  }
}

// An orphan as the user knows it: the name lists hold one name an entry.
std::string Shown(const OrphanLine& o) {
  const char* command = o.list == CaseList::Maxcon        ? "MAXCON("
                        : o.list == CaseList::Derivatives ? "DERIVATIVE("
                        : o.list == CaseList::PrintOnly   ? "PRINTONLY("
                                                          : nullptr;
  return command ? command + Trim(o.line) + ")" : Trim(o.line);
}

bool Known(const std::vector<OrphanLine>& orphans, CaseList list, int position) {
  return std::any_of(orphans.begin(), orphans.end(), [&](const OrphanLine& o) {
    return o.species.empty() && o.list == list && o.position == position;
  });
}

void RemoveOrphans(const std::vector<OrphanLine>& orphans) {
  PagesRefreshedOnce once;
  std::vector<std::string> yields;
  for (const OrphanLine& o : orphans)
    if (!o.species.empty()) yields.push_back(o.species);
  if (!yields.empty()) RemoveIsotopeYields(yields);
  // The plot commands go before the plot expressions they name.
  for (auto l = std::rbegin(SpeciesLists); l != std::rend(SpeciesLists); ++l) {
    const CaseList list = *l;
    std::vector<int> positions;
    for (const OrphanLine& o : orphans)
      if (o.species.empty() && o.list == list) positions.push_back(o.position);
    if (positions.empty()) continue;
    EditCaseList(list, [&](CaseListEditor& editor) {
      editor.remove(positions);
      // A name list left empty goes as a whole: "PRINTONLY()" would print
      // nothing, which no line the user kept asked for.
      if (list == CaseList::PrintOnly && editor.count() == 0) editor.setCount(-1);
    });
  }
}

// A plot expression that goes takes the plot and SSD commands naming it
// (only those lists name one: the long lists of the case are not read).
void AddFollowers(std::vector<OrphanLine>& orphans) {
  std::vector<std::pair<CaseList, std::vector<std::string>>> commands;
  for (std::size_t i = 0; i < orphans.size(); ++i) {
    if (orphans[i].list != CaseList::PlotExpressions) continue;
    if (commands.empty())
      for (const CaseList list : {CaseList::SSDCommands, CaseList::PlotCommands})
        commands.emplace_back(list, CaseListLines(list));
    const std::string number = std::to_string(orphans[i].position);
    for (const auto& [list, lines] : commands)
      for (int p = 1; p <= static_cast<int>(lines.size()); ++p) {
        const std::string& line = lines[static_cast<std::size_t>(p - 1)];
        if (LineNames(list, line, NamedKind::PlotExpression, number) && !Known(orphans, list, p))
          orphans.push_back({list, p, line, ""});
      }
  }
}

// The words of LINE that may be species names (a charge in brackets kept
// with its name), as written: candidates only, each confirmed by LineNames.
std::vector<std::string> NameWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  const auto end = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '[') {
      const std::size_t close = line.find(']', i);
      if (close == std::string::npos) break;
      word += line.substr(i, close - i + 1);
      i = close;
    } else if (std::string_view(" \t,;=+-*/()!:^<>#\"'").find(c) != std::string_view::npos) {
      end();
    } else {
      word += c;
    }
  }
  end();
  return words;
}

// The species LINE of LIST names (those its words show).
std::vector<std::string> SpeciesNamedBy(CaseList list, const std::string& line) {
  std::vector<std::string> named;
  for (const std::string& w : NameWords(line))
    if (std::find(named.begin(), named.end(), w) == named.end() && LineNames(list, line, NamedKind::Species, w))
      named.push_back(w);
  return named;
}

// Of the species WANTED, those a reaction line still in the case once the
// reactions GONE (ascending) are removed or disabled names (an enabled line,
// whether the run takes it or not): a line the run refuses only because a
// reaction the case already refused was passed over in the reading keeps
// its species. The case is read where it stands, not copied.
// NAMED (when given) receives those any enabled reaction line names, the
// lines of GONE too, found in the same walk.
std::set<std::string> SpeciesStillMade(const std::vector<int>& gone, const std::set<std::string>& wanted,
                                       std::set<std::string>* named = nullptr) {
  std::set<std::string> made;
  const int count = std::min(ReactionCount, ReactionList.size());
  for (int i = 1; i <= count && (named || made.size() < wanted.size()); ++i) {
    const bool isGone = std::binary_search(gone.begin(), gone.end(), i);
    if (isGone && !named) continue;
    const std::string_view line = ReactionList(i);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '!') continue;
    // Its species stand before the rate law (whose "A=" names no species).
    const std::string_view species = line.substr(0, std::min(line.find(';'), line.find('!')));
    // Most lines name none of them: only those that hold one are split.
    const auto open = [&](const std::string& w) { return !made.count(w) || (named && !named->count(w)); };
    if (std::none_of(wanted.begin(), wanted.end(),
                     [&](const std::string& w) { return open(w) && species.find(w) != std::string_view::npos; }))
      continue;
    const std::string text(species);
    for (const std::string& w : NameWords(text))
      if (wanted.count(w) && open(w) && LineNames(CaseList::Reactions, text, NamedKind::Species, w)) {
        if (named) named->insert(w);
        if (!isGone) made.insert(w);
      }
  }
  return made;
}

// Whether the line whose words WORDS gave are SPECIES goes with a removal:
// when a species of it is made by no reaction left (MADE). Only the words
// some enabled reaction line of the case names (NAMED) count as species: a
// key, a number or a constant of the line is none, and is never made.
bool LosesASpecies(const std::vector<std::string>& species, const std::set<std::string>& named,
                   const std::set<std::string>& made) {
  bool any = false;
  for (const std::string& n : species) {
    if (!named.count(n)) continue;
    any = true;
    if (!made.count(n)) return true;
  }
  return !any;
}

// The isotope yields of SPECIES shown as the question names them, each as
// the case writes it, without its comment ("" when it has none).
std::string YieldsShown(const std::string& species) {
  std::string shown;
  if (const int s = ChemicalSpecies(species); s > 0)
    for (int t = 1; t <= 4; ++t)
      if (IsotopeYield(t, s).Index >= 0) {
        const std::string line = IsotopeYieldLine(t, s);
        shown += std::string(shown.empty() ? "" : ", ") + Trim(line.substr(0, line.find('!')));
      }
  return shown;
}

// The orphans in the order of the case, the isotope yields last.
void SortOrphans(std::vector<OrphanLine>& orphans) {
  std::stable_sort(orphans.begin(), orphans.end(), [](const OrphanLine& x, const OrphanLine& y) {
    if (x.species.empty() != y.species.empty()) return x.species.empty();
    const auto at = [](CaseList list) { return std::find(std::begin(SpeciesLists), std::end(SpeciesLists), list); };
    return at(x.list) != at(y.list) ? at(x.list) < at(y.list) : x.position < y.position;
  });
}

// Whether two lists of orphans make the same change.
bool SameOrphans(const std::vector<OrphanLine>& a, const std::vector<OrphanLine>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const OrphanLine& x, const OrphanLine& y) {
    return x.list == y.list && x.position == y.position && x.species == y.species;
  });
}

// The orphans the run's refusals are expected to name once the reactions
// GONE (ascending) go, told from the case as it stands with the rule
// FindOrphans applies to the lines the refusals name: the lines naming a
// species only those reactions name, the isotope yields of such a species,
// the commands naming a plot expression that goes. Only a guess that
// spares a reading when the run bears it out.
std::vector<OrphanLine> ForeseenOrphans(const std::vector<int>& gone) {
  std::set<std::string> theirs;
  for (const int g : gone) {
    if (g < 1 || g > std::min(ReactionCount, ReactionList.size())) continue;
    const std::string_view line = ReactionList(g);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '!') continue;
    const std::string species(line.substr(0, std::min(line.find(';'), line.find('!'))));
    for (const std::string& w : NameWords(species))
      if (LineNames(CaseList::Reactions, species, NamedKind::Species, w)) theirs.insert(w);
  }
  std::vector<OrphanLine> orphans;
  if (theirs.empty()) return orphans;
  const std::set<std::string> made = SpeciesStillMade(gone, theirs);
  std::set<std::string> lost;  // in capitals: a line may write a name in other letters
  for (const std::string& w : theirs)
    if (!made.count(w)) lost.insert(casetext::Upper(w));
  if (lost.empty()) return orphans;
  std::vector<OrphanLine> candidates;
  std::vector<std::vector<std::string>> speciesOf;
  std::set<std::string> wanted;
  for (const CaseList list : SpeciesLists) {
    const HeldLines lines = HeldLinesOf(list);
    for (int i = 1; i <= lines.count; ++i) {
      const std::string upper = casetext::Upper(lines.line(i));
      if (std::none_of(lost.begin(), lost.end(), [&](const std::string& w) { return upper.find(w) != std::string::npos; }))
        continue;
      std::vector<std::string> species = SpeciesNamedBy(list, lines.line(i));
      if (std::none_of(species.begin(), species.end(), [&](const std::string& n) { return lost.count(casetext::Upper(n)); }))
        continue;
      wanted.insert(species.begin(), species.end());
      candidates.push_back({list, i, lines.line(i), ""});
      speciesOf.push_back(std::move(species));
    }
  }
  std::set<std::string> named;
  const std::set<std::string> kept = wanted.empty() ? std::set<std::string>() : SpeciesStillMade(gone, wanted, &named);
  for (std::size_t c = 0; c < candidates.size(); ++c)
    if (LosesASpecies(speciesOf[c], named, kept)) orphans.push_back(candidates[c]);
  for (const std::string& w : theirs)
    if (!made.count(w))
      if (std::string shown = YieldsShown(w); !shown.empty()) orphans.push_back({CaseList::GValues, 0, shown, w});
  AddFollowers(orphans);
  SortOrphans(orphans);
  return orphans;
}

// The lines the run refuses once REMOVE is made: one check names every
// refusal at once (a case of a thousand orphans is not read a thousand
// times); checked again with them gone, since the reader stops naming after
// its most and a line that goes may take others with it. That case is
// mostly the very text the first reading took after passing the refused
// lines by: then it is not read again. Every line a refusal names goes, a
// line of several species as soon as one is lost.
// Returns the run's refusal of a line of no such section, on the case with
// every orphan gone (blank: none).
// GONE: the reactions REMOVE removes or disables, ascending.
CaseRefusal FindOrphans(const std::function<void(CaseListEditor&)>& remove, const std::vector<int>& gone,
                        std::vector<OrphanLine>& orphans) {
  std::vector<HeldLines> lines;
  for (const CaseList list : SpeciesLists) lines.push_back(HeldLinesOf(list));
  std::string read;  // the digest of the text the last reading took
  // The case without the orphans foreseen is read beside the first check:
  // when the run names just those, the check of the case without them has
  // its answer already.
  const std::vector<OrphanLine> foreseen = ForeseenOrphans(gone);
  bool foreseenTaken = false;
  for (bool first = true;; first = false) {
    // The removal with the lines of GOING taken out too.
    const auto without = [&](const std::vector<OrphanLine>& going) {
      return [&remove, &going] {
        EditCaseList(CaseList::Reactions, remove);
        RemoveOrphans(going);
      };
    };
    const std::vector<CaseRefusal> found =
        first && !foreseen.empty() ? NewCaseRefusals(without(orphans), read, read, without(foreseen), foreseenTaken)
                                   : NewCaseRefusals(without(orphans), read, read);
    if (found.empty()) return {};
    if (CheckCancelled(found.front())) return found.front();
    CaseRefusal rest;
    bool placed = false;
    std::vector<OrphanLine> candidates;
    // The lines each refusal names: the refusals (a few, or thousands for a
    // removal of thousands of reactions) are indexed by the texts they name,
    // and every line of the lists is looked up once; the lines are read
    // where they stand (the case stays as it is until the user has answered).
    RefusalLineIndex refused;
    for (std::size_t k = 0; k < found.size(); ++k)
      if (YieldSpeciesOf(found[k]).empty()) refused.add(found[k].line, k);
    std::vector<std::vector<std::pair<std::size_t, int>>> namedBy(found.size());  // list and position, in order
    for (std::size_t l = 0; l < lines.size(); ++l)
      for (int i = 1; i <= lines[l].count; ++i)
        for (const std::size_t k : refused.named(lines[l].line(i))) namedBy[k].push_back({l, i});
    // The orphans known: a removal of thousands of reactions names thousands.
    std::set<std::pair<CaseList, int>> known;
    std::set<std::string> knownYields;
    for (const OrphanLine& o : orphans) {
      if (o.species.empty()) known.insert({o.list, o.position});
      else knownYields.insert(o.species);
    }
    std::vector<OrphanLine> yields;  // the isotope yields named, one a species
    for (const CaseRefusal& r : found) {
      // An isotope yield of a species that goes goes with it: all its
      // yields, whichever the run named first.
      if (const std::string species = YieldSpeciesOf(r); !species.empty()) {
        if (!knownYields.count(species) &&
            std::none_of(yields.begin(), yields.end(), [&](const OrphanLine& y) { return y.species == species; }))
          yields.push_back({CaseList::GValues, 0, Trim(r.line), species});
        continue;
      }
      const auto& named = namedBy[static_cast<std::size_t>(&r - found.data())];
      for (const auto& [l, i] : named) {
        const CaseList list = SpeciesLists[l];
        if (known.count({list, i})) continue;
        candidates.push_back({list, i, lines[l].line(i), ""});
      }
      if (named.empty() && !rest) rest = r;
    }
    // A line goes only when a species of it is made by no reaction left:
    // every species it names that is still made keeps it.
    std::vector<std::vector<std::string>> speciesOf;
    std::set<std::string> wanted;
    for (const OrphanLine& c : candidates) {
      speciesOf.push_back(SpeciesNamedBy(c.list, c.line));
      wanted.insert(speciesOf.back().begin(), speciesOf.back().end());
    }
    for (const OrphanLine& y : yields) wanted.insert(y.species);
    std::set<std::string> named;
    const std::set<std::string> made = wanted.empty() ? std::set<std::string>() : SpeciesStillMade(gone, wanted, &named);
    for (OrphanLine& y : yields) {
      if (made.count(y.species)) continue;
      // Shown as every yield of the species, which all go.
      if (std::string shown = YieldsShown(y.species); !shown.empty()) y.line = shown;
      orphans.push_back(std::move(y));
      placed = true;
    }
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      if (!LosesASpecies(speciesOf[c], named, made)) continue;
      if (!known.insert({candidates[c].list, candidates[c].position}).second) continue;
      orphans.push_back(candidates[c]);
      placed = true;
    }
    AddFollowers(orphans);
    // In the order of the case, whatever order the run named them in.
    SortOrphans(orphans);
    if (!placed) return rest;
    // The next check would be of the case read beside, which the run took.
    if (first && foreseenTaken && SameOrphans(orphans, foreseen)) return {};
  }
}

// Finds the lines of other sections that lose their species by CHANGE (which
// removes or disables the reactions GONE, ascending) and asks whether they go
// with it (WHAT: "removed"/"disabled"; ANYWAY and WITH: the closing
// questions). False: the user keeps everything as it is.
bool OrphansMayGo(const std::function<void(CaseListEditor&)>& change, const std::vector<int>& gone,
                  std::vector<OrphanLine>& orphans, const std::string& what, const std::string& anyway,
                  const std::string& with) {
  const CaseRefusal rest = FindOrphans(change, gone, orphans);
  if (CheckCancelled(rest)) {
    orphans.clear();
    WARN(rest.message);
    return false;
  }
  if (orphans.empty() && !rest) return true;
  std::string question;
  if (!orphans.empty()) {
    question = "These lines name species no reaction has without the " + what + " one(s):";
    for (const OrphanLine& o : orphans) question += "\r" + Shown(o);
    question += "\r";
  }
  // A line that cannot simply go (a plot expression, a parameter) is
  // the user's to mend: the run's refusal is told before anything changes.
  if (rest) question += "Without the reaction(s) the run refuses the case:\r" + rest.text() + "\r";
  question += orphans.empty() ? anyway : with;
  return ASK_YN(question);
}

void EditReaction(int n) {
  const std::string before = ReactionList(n);
  if (!before.empty() && before[0] == '!') {
    const auto restore = [&](CaseListEditor& list) { list.set(n, before.substr(1)); };
    if (!ASK_YN("Do you want to restore this reaction?") || RunRefuses(restore)) return;
    EditCaseList(CaseList::Reactions, restore);
    DLGPUTLOGICAL(ThePage(), 1039, false);
    DLGPUTLOGICAL(ThePage(), 1072, false);
    return;
  }
  SplitIntoFields(before, n);
  // What the fields say as opened: OK writes the line as it stands but for
  // the parts changed since.
  const std::string shown = BuildLine(n, ReadFields());
  FocusField = 1074;
  // A refused OK shows the fields as typed, never the stored line again.
  ItemDialogRun run(Item());
  while (true) {
    const int code = run.show(FocusField);
    if (code == 2) return;
    std::string line;
    if (code == 4) {
      line = "!" + before;
    } else if (code == 1) {
      if (!CheckEdit(n)) continue;
      // A change starts from the line as written, its label's letters too;
      // an unchanged OK leaves the list as it is.
      const std::string now = BuildLine(n, ReadFields());
      line = now == shown ? before : KeptRewrite(ReactionAsRead(before), shown, now);
    } else {
      UnexpectedAction();
      return;
    }
    const auto change = [&](CaseListEditor& list) { list.set(n, line); };
    // An edited line is the run's to judge. Disable keeps the line (Restore
    // brings it back as it was); the lines of other sections that would lose
    // their species go with it, or the reaction stays enabled.
    if (!Fits(line) || (code == 1 && (RunRefuses(change) || !ValuesMeant(ReadFields())))) continue;
    std::vector<OrphanLine> orphans;
    if (code == 4 && !OrphansMayGo(change, {n}, orphans, "disabled", "Disable the reaction all the same?",
                                   "Remove them and disable the reaction?"))
      return;
    {
      PagesRefreshedOnce once;
      EditCaseList(CaseList::Reactions, change);
      RemoveOrphans(orphans);
    }
    DLGPUTLOGICAL(ThePage(), 1039, false);
    DLGPUTLOGICAL(ThePage(), 1072, false);
    Remember(n);
    return;
  }
}

// The rate tables ("TABLE TEMP REn") of the reactions NUMBERS, in the
// order of the index. Kept, they would name no reaction, and a reaction
// added later under the number would read a table the user never gave it.
std::vector<int> RateTablesOf(const std::vector<int>& numbers) {
  static const std::string prefix = "TABLETEMPRE";
  std::vector<int> out;
  for (int k = 1; k <= TableCount; ++k) {
    const std::string h = CAPS_COPY(COMPRESS(TableHeader(k)));
    if (h.rfind(prefix, 0) != 0) continue;
    std::size_t end = prefix.size();
    while (end < h.size() && h[end] >= '0' && h[end] <= '9') ++end;
    if (end == prefix.size() || end - prefix.size() > 6) continue;
    const int n = std::stoi(h.substr(prefix.size(), end - prefix.size()));
    if (std::find(numbers.begin(), numbers.end(), n) != numbers.end()) out.push_back(k);
  }
  return out;
}

void RemoveReactions(const std::vector<int>& positions) {
  std::vector<std::string> lines;
  const std::vector<int> numbers = ReactionsAtPositions(positions);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    std::string shown;
    if (numbers[i] == 0) DLGREADTEXT(ThePage(), List, shown, positions[i]);
    lines.push_back(numbers[i] > 0 ? ReactionList(numbers[i]) : shown);
  }
  const std::vector<int> chosen =
      AskWhichToRemove(lines, RemoveAsk::PerLineWithAll, "Do you really want to remove the reaction: ");
  std::vector<int> gone;
  for (int i : chosen)
    if (numbers[i] > 0) gone.push_back(numbers[i]);
  if (!gone.empty()) {
    // The rate tables of the removed reactions go with them, or nothing goes.
    const std::vector<int> tables = RateTablesOf(gone);
    if (!tables.empty()) {
      std::string question = std::to_string(tables.size()) + " rate table(s) name the reaction(s) removed:";
      for (int k : tables) question += "\r" + Trim(TableHeader(k));
      if (!ASK_YN(question + "\rRemove them with the reaction(s)?\rNo removes nothing.")) {
        DLGPUTLOGICAL(ThePage(), 1039, false);
        return;
      }
    }
    // Lines of other sections that name only the removed reactions' species
    // would stop the run: they go with the reactions, or nothing goes. The
    // tables go in the same change (the check judges the case without them).
    const auto remove = [&](CaseListEditor& list) {
      list.remove(gone);
      for (auto k = tables.rbegin(); k != tables.rend(); ++k) RemoveTableFromIndex(*k);
      if (!tables.empty()) DEFRAG_TABLES();
    };
    std::vector<OrphanLine> orphans;
    std::vector<int> ascending = gone;
    std::sort(ascending.begin(), ascending.end());
    if (!OrphansMayGo(remove, ascending, orphans, "removed", "Remove the reaction(s) all the same?",
                      "Remove them with the reaction(s)?")) {
      DLGPUTLOGICAL(ThePage(), 1039, false);
      return;
    }
    const int lastRemoved = *std::max_element(gone.begin(), gone.end());
    {
      PagesRefreshedOnce once;
      EditCaseList(CaseList::Reactions, remove);
      RemoveOrphans(orphans);
    }
    ListSelections.ReactionOrExchange = PositionOfReaction(lastRemoved);
    DLGPUTLOGICAL(ThePage(), 1070, false);
    DLGPUTLOGICAL(ThePage(), 1074, false);
  }
  DLGPUTLOGICAL(ThePage(), 1039, false);
}

void AddFromFile() {
  // The numbers in use are those of the case as it stands now.
  std::vector<std::string> tooLarge;
  ReadLibraryFile(ThePage().window(), ReactionsLibrarianSpec(), [&](const std::string& key, bool& marked) {
    const std::size_t colon = key.find(':');
    if (colon == std::string::npos || colon < 3) return false;
    double value = 0;
    int ierr = 0;
    value = DECIMAL(key.substr(2, colon - 2), SIGN_ANY, ierr);
    if (ierr != 0 || value < 1) return false;
    if (value > MaxReactionNumber) {
      tooLarge.push_back(key.substr(0, std::min<std::size_t>(key.size(), 60)));
      return false;
    }
    const int n = static_cast<int>(value);
    marked = n <= ReactionCount && n <= ReactionList.size() && !Blank(ReactionList(n));
    return true;
  });
  // "Automatic renumbering" is checked when some number is in use.
  DialogObject& lib = DialogTable[ReactionsLibrarianSpec().templateId];
  int count = 0;
  bool anyMarked = false;
  DLGREADINT(lib, ReactionsLibrarianSpec().listId, count, dlg_itemcount);
  for (int i = 1; i <= count; ++i) {
    std::string t;
    DLGREADTEXT(lib, ReactionsLibrarianSpec().listId, t, i);
    if (!t.empty() && t[0] == NumberInUseMark) anyMarked = true;
  }
  if (anyMarked) DLGPUTLOGICAL(lib, 1100, true);
  if (!tooLarge.empty())
    WARN("Reaction numbers above " + std::to_string(MaxReactionNumber) + " are not taken - " +
         std::to_string(tooLarge.size()) + " line(s) left out, the first:\r" + ReactionNumberTooLargeText + "\r" + tooLarge.front());
}

// Edit, Insert, Remove and Save Formula as the list's selection allows;
// returns the first selected reaction's number (0: none).
int ButtonsFollowSelection(DialogObject& page, const std::vector<int>& sel) {
  const int n = sel.empty() ? 0 : ReactionAtPosition(sel.front());
  const bool one = n > 0;
  DLGPUTLOGICAL(page, 1039, one);
  DLGPUTLOGICAL(page, 1072, one);
  // The placeholder of an empty system is no reaction to remove.
  DLGPUTLOGICAL(page, 1070, one);
  DLGPUTLOGICAL(page, 1074, one && ReactionList(n)[0] != '!');
  return n;
}

// Steps 4 and 5: the selected reaction's formula text and the buttons.
void RefreshSelection() {
  DialogObject& page = ThePage();
  const std::vector<int> sel = SelectedItems(page, List);
  const int n = ButtonsFollowSelection(page, sel);
  solvarion::FormulaTexts[1] = n > 0 ? ReactionList(n) : std::string();
  const bool one = n > 0;
  ListSelections.ReactionDrawing = one ? sel.front() : 0;
  if (!one) return;
  // The formula area scrolls so that the selected reaction is in view: a
  // row of the list's height per four points of the formula font.
  int points = 12;
  if (!ReadFreeInt(Trim(Settings.Fonts[FormulaFont].Size), points) || points < 1) points = 12;
  const QWidget* list = page.widget(List);
  const int height = list ? list->height() : (page.control(List) ? page.control(List)->h : 0);
  DLGPUTINT(page, 1018, std::max(1, sel.front() - height / (4 * points)), dlg_position);
}

}  // namespace

void REACTIONS_EDITOR(DialogObject& dialog, int id, int kind) {
  if (EditorsInert(Librarian::Reactions)) return;
  if (kind == dlg_click && id == 1075) {
    COMMENT_BUTTON(dialog);
    return;
  }
  DialogObject& page = ThePage();
  for (int b : {1039, 1070, 1074, 1072}) DLGPUTLOGICAL(page, b, false);
  const std::vector<int> sel = SelectedItems(page, List);
  const int first = sel.empty() ? 0 : ReactionAtPosition(sel.front());
  if ((kind == dlg_click && id == 1039) || (kind == dlg_doubleclick && id == List)) {
    if (first > 0) EditReaction(first);
  } else if (kind == dlg_click && id == 1042) {
    AddOrInsert(0);
  } else if (kind == dlg_click && id == 1072) {
    if (first > 0) AddOrInsert(first);
  } else if (kind == dlg_click && id == 1070) {
    if (!sel.empty()) RemoveReactions(sel);
  } else if (kind == dlg_click && id == 1071) {
    AddFromFile();
  } else if (kind == dlg_click && id == 1073) {
    BALANCE_ANALYSIS();
  } else if (kind == dlg_selchange) {
    RefreshSelection();
  } else if (kind == dlg_click) {
    NotYetProgrammed();
  } else {
    UnexpectedAction();
  }
  if (kind == dlg_selchange) {
    StartTimerProc(TimerProc::F, 100);
  } else if (page.window()) {
    // The editor or the balance dialog closed (after OK, Cancel or a
    // refusal): the buttons match the selection the list shows, which a
    // click on the same line would not change again.
    ButtonsFollowSelection(page, SelectedItems(page, List));
  }
}

void REACTION_SETUP(DialogObject& dialog, int id, int kind) {
  if (kind == dlg_opened) {
    if (QWidget* w = dialog.widget(FocusField)) w->setFocus();
    return;
  }
  // The values are judged whole at OK (ValuesAreWhole, then the run's
  // reader): nothing is said while they are typed.
}

void REACTION_SPIN(DialogObject& dialog, int id, int kind) {
  if (id == 3) DLGPUTINT(dialog, 1246, 1, dlg_position);
  int k = 1;
  DLGREADINT(dialog, 1246, k, dlg_position);
  k = std::max(k, 1);
  int maximum = 1;
  DLGREADINT(dialog, 1246, maximum, dlg_maximum);
  const int n = KthFreeReaction(k);
  if (n > maximum) DLGPUTINT(dialog, 1246, n, dlg_maximum);
  DLGSETIVALUE(dialog, 1080, n);
  DLGPUTLOGICAL(dialog, 3, k > 1);
}

}  // namespace solvarion::ui
