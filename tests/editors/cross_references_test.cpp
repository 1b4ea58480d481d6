// Every command that changes the case, pressed on the item other lines name,
// in a case with a reference of every kind (tests/data/case/cross-references.slc):
// the command is refused or asks (and the user is told), or the case saved
// with File > Save as runs in the runner and every line the user did not
// touch still names what it named. What a line names is read from the saved
// text by this test alone: REn is the reaction's equation, PEn the plot
// expression, DFn the file, #name the constant's value, <name (and the
// bare name in an expression) the parameter's expression.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <charconv>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../app/window_press.h"
#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "editor_test_support.h"
#include "tests/support/source_routines.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;
using Lines = std::vector<std::string>;

namespace {

// ---- What the lines of a case text name, resolved independently. ----

std::string Squeezed(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r') out += c;
  return out;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The case's lines by section: comments and disabled lines left out,
// blanks squeezed out.
struct CaseLine {
  std::string section;
  std::string text;
  std::string raw;  // as written, for the failure messages
  bool disabled = false;  // a disabled reaction: its number stays its own
};

std::vector<CaseLine> DataLines(const std::string& text) {
  std::vector<CaseLine> out;
  std::istringstream in(text);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    std::string s = Squeezed(line);
    static const std::regex disabledReaction(R"(^!RE\d+:.*)", std::regex::icase);
    if (section == "CHEMICALREACTIONS" && std::regex_match(s, disabledReaction)) {
      out.push_back({section, s.substr(1), line, true});
      continue;
    }
    if (s.empty() || s[0] == '!' || s[0] == '*') continue;
    if (s[0] == '$') {
      section = Upper(s.substr(1));
      if (section == "ENDDATA") break;
      continue;
    }
    if (const auto bang = s.find('!'); bang != std::string::npos) s = s.substr(0, bang);
    out.push_back({section, s, line, false});
  }
  return out;
}

// The definitions a case holds: REn -> equation, PEn -> expression, DFn ->
// file, constant -> value, parameter -> expression.
struct Definitions {
  std::map<int, std::string> reactions, plotExpressions, dataFiles;
  std::map<std::string, double> constants;
  std::map<std::string, std::string> parameters;
};

const std::regex Numbered(R"(^(RE|PE|DF)(\d+):(.*)$)", std::regex::icase);
const std::regex ConstantLine(R"(^#(\w+)=(.*)$)");
const std::regex ParameterLine(R"(^<(\w+)=(.*)$)");

Definitions DefinitionsOf(const std::vector<CaseLine>& lines) {
  Definitions d;
  std::smatch m;
  for (const CaseLine& l : lines) {
    if (l.section == "CHEMICALREACTIONS" && std::regex_match(l.text, m, Numbered) && Upper(m[1]) == "RE") {
      const std::string body = m[3];
      d.reactions[std::stoi(m[2])] = body.substr(0, body.find(';'));
    } else if (l.section == "GRAPHICS" && std::regex_match(l.text, m, Numbered)) {
      std::string body = m[3];
      if (Upper(m[1]) == "PE") d.plotExpressions[std::stoi(m[2])] = body;
      if (Upper(m[1]) == "DF") {
        std::erase(body, '"');
        d.dataFiles[std::stoi(m[2])] = fs::path(body).filename().string();
      }
    } else if (l.section == "SYMBOLICCONSTANTS" && std::regex_match(l.text, m, ConstantLine)) {
      double v = 0;
      const std::string value = m[2];
      std::from_chars(value.data(), value.data() + value.size(), v);
      d.constants[m[1]] = v;
    } else if (l.section == "REFRESHABLEPARAMETERS" && std::regex_match(l.text, m, ParameterLine)) {
      d.parameters[m[1]] = m[2];
    }
  }
  return d;
}

// TEXT with every name it holds of a numbered item, constant or parameter
// replaced by what it names; COUNT the names replaced.
std::string Resolved(const std::string& text, const Definitions& d, bool tableHeader, int& count) {
  static const std::regex token(R"([#<]?[A-Za-z][A-Za-z0-9_]*)");
  std::string out;
  auto at = text.cbegin();
  for (std::sregex_iterator i(text.begin(), text.end(), token), end; i != end; ++i) {
    out.append(at, text.cbegin() + i->position());
    at = text.cbegin() + i->position() + i->length();
    const std::string t = i->str();
    std::smatch m;
    static const std::regex numbered(R"(^(RE|PE|DF)(\d+)$)", std::regex::icase);
    std::string named;
    if (std::regex_match(t, m, numbered)) {
      const int n = std::stoi(m[2]);
      const std::string kind = Upper(m[1]);
      const auto& items = kind == "RE" ? d.reactions : kind == "PE" ? d.plotExpressions : d.dataFiles;
      if (kind != "RE" || tableHeader) named = items.count(n) ? "{" + items.at(n) + "}" : "{no " + t + "}";
    } else if (t[0] == '#' || d.constants.count(t)) {
      const std::string name = t[0] == '#' ? t.substr(1) : t;
      named = d.constants.count(name) ? "{#" + std::to_string(d.constants.at(name)) + "}" : "{no " + t + "}";
    } else if (t[0] == '<' || d.parameters.count(t)) {
      const std::string name = t[0] == '<' ? t.substr(1) : t;
      named = d.parameters.count(name) ? "{<" + d.parameters.at(name) + "}" : "{no " + t + "}";
    }
    if (named.empty()) {
      out += t;
    } else {
      out += named;
      ++count;
    }
  }
  out.append(at, text.cend());
  return out;
}

// A line that names something, as what it names: its section, then the
// line with each name replaced (a definition without its own label, so a
// renumbered one is the same line).
struct Reference {
  std::string key;
  std::string raw;
};

std::vector<Reference> ReferencesOf(const std::string& caseText) {
  const std::vector<CaseLine> lines = DataLines(caseText);
  const Definitions d = DefinitionsOf(lines);
  std::vector<Reference> out;
  std::smatch m;
  for (const CaseLine& l : lines) {
    if (l.disabled) continue;
    std::string body = l.text;
    std::string kind = l.section;
    if (std::regex_match(l.text, m, Numbered)) {
      kind += ":" + Upper(m[1]);
      body = m[3];
    } else if (std::regex_match(l.text, m, ConstantLine) || std::regex_match(l.text, m, ParameterLine)) {
      body = m[2];
    }
    int count = 0;
    std::string resolved;
    if (l.section == "TABULARDATA") {
      // A rate table's header names its reaction; the other lines are numbers.
      static const std::regex rateTable(R"(^TABLETEMPRE(\d+)$)", std::regex::icase);
      if (!std::regex_match(body, m, rateTable)) continue;
      resolved = "TABLE TEMP " + Resolved("RE" + m[1].str(), d, true, count);
    } else {
      resolved = Resolved(body, d, false, count);
    }
    if (count > 0) out.push_back({kind + " " + resolved, l.raw});
  }
  return out;
}

// Whether RAW names one of NAMES (a whole word, letter case aside).
bool NamesAny(const std::string& raw, const std::set<std::string>& names) {
  static const std::regex word(R"([A-Za-z][A-Za-z0-9_]*)");
  for (std::sregex_iterator i(raw.begin(), raw.end(), word), end; i != end; ++i)
    if (names.count(Upper(i->str()))) return true;
  return false;
}

// ---- The commands. ----

constexpr int Reactions = 105, Concentrations = 109, Irradiation = 106, Output = 117, Misc = 118,
              Isotopes = 137, Parameters = 138, Tables = 140, Constants = 141, Exchange = 142, Graphics = 143;

// The case the row starts from: the fixture, or the fixture with an older
// fault of its own (a reaction with a negative rate constant), which the test
// takes out of the saved case before it is run.
enum class Start { Clean, OlderRefusal };
const char* const OlderFault = "RE6: G = H; A=-5";

enum class Outcome { Changes, Unchanged };

struct Row {
  using Command = std::function<void(const fs::path& folder)>;
  Row(const char* n, Command p, std::deque<char> a, std::set<std::string> t, Start s = Start::Clean,
      Outcome o = Outcome::Changes, std::string said = "")
      : name(n), press(std::move(p)), answers(std::move(a)), touched(std::move(t)), start(s), outcome(o),
        told(std::move(said)) {}
  const char* name;
  Command press;
  std::deque<char> answers;       // to the questions, in turn
  std::set<std::string> touched;  // the items the command acts on (upper case)
  Start start;
  // Changes: the case is changed; Unchanged: the command is refused or
  // answered No, and the user told.
  Outcome outcome;
  // A text the refusal or question must hold ("" none).
  std::string told;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Row ROW of the list chosen with the mouse, alone: a click on a row a
// list of several choices already holds takes it out again, so the user
// clicks once more.
void Select(int page, int list, int row) {
  press::Tab(page);
  for (int i = 1; i <= 60; ++i) DLGPUTLOGICAL(DialogTable[page], list, false, i);
  for (int click = 0; click < 2; ++click) {
    edtest::ClickRow(page, list, row);
    bool on = false;
    DLGREADLOGICAL(DialogTable[page], list, on, row);
    if (on) return;
  }
  ADD_FAILURE() << "row " << row << " of list " << list << " is not chosen";
}

// Presses BUTTON of PAGE; the modal dialogs it opens are answered by STEPS.
void Click(int page, int button, std::vector<edtest::Step> steps = {}) {
  edtest::ModalDriver driver(std::move(steps));
  press::Click(page, button);
  apptest::Spin(20);
}

// Row ROW of PAGE's list chosen, then BUTTON pressed.
std::function<void(const fs::path&)> On(int page, int list, int row, int button, std::vector<edtest::Step> steps = {}) {
  return [=](const fs::path&) {
    Select(page, list, row);
    Click(page, button, steps);
  };
}

// Add from file of PAGE with a library file of TEXT, then BUTTON of the
// librarian LIBRARIAN (its Accept all).
std::function<void(const fs::path&)> FromLibrary(int page, int addFromFile, const std::string& text, int librarian,
                                                  int button) {
  return [=](const fs::path& folder) {
    const fs::path lib = folder / "library.sta";
    std::ofstream(lib, std::ios::binary) << text;
    edtest::ChooseFile(lib);
    press::Tab(page);
    press::Click(page, addFromFile);
    apptest::Spin(20);
    QWidget* accept = DialogTable[librarian].widget(button);
    ASSERT_NE(accept, nullptr);
    ASSERT_TRUE(accept->isVisible()) << "the librarian " << librarian << " is not shown";
    QTest::mouseClick(accept, Qt::LeftButton);
    apptest::Spin(20);
  };
}

using edtest::Fill;
using edtest::Press;

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows{
      // Reaction System
      {"ReactionRemoveOfTheTabledOneTakesItsTable", On(Reactions, 1012, 2, 1070), {'Y', 'Y', 'Y'}, {"RE2", "C", "D"},
       Start::Clean, Outcome::Changes, "TABLE TEMP Re2"},
      {"ReactionRemoveOfTheTabledOneAnsweredNo", On(Reactions, 1012, 2, 1070), {'Y', 'N', 'N'}, {}, Start::Clean,
       Outcome::Unchanged, "TABLE TEMP Re2"},
      {"ReactionInsertAboveTheFirst", On(Reactions, 1012, 1, 1072, {Fill({{1074, "G = H"}, {1075, "1"}})}), {}, {}},
      {"ReactionAddAtTheEnd", On(Reactions, 1012, 1, 1042, {Fill({{1080, "7"}, {1074, "G = H"}, {1075, "1"}})}), {},
       {}},
      {"ReactionEditOfTheTabledOne", On(Reactions, 1012, 2, 1039, {Fill({{1074, "C = G"}})}), {'Y', 'Y'},
       {"RE2", "C", "D"}},
      // A disabled reaction keeps its table: Restore brings both back.
      {"ReactionDisableOfTheTabledOne", On(Reactions, 1012, 2, 1039, {Press(4)}), {'Y', 'Y'}, {}},
      {"ReactionRestoreOfTheDisabledOne", On(Reactions, 1012, 5, 1039, {Press(4)}), {'Y', 'Y'}, {"RE5"}},
      {"ReactionsLibrarianAcceptAll",
       FromLibrary(Reactions, 1071, "$CHEMICAL REACTIONS\nRE1: G = H; A=1\nRE2: H = X; A=2\n", 121, 5), {}, {}},
      {"ReactionsLibrarianAcceptAllBesideAnOlderRefusal",
       FromLibrary(Reactions, 1071, "$CHEMICAL REACTIONS\nRE1: K = L; A=TABLE\n", 121, 5), {}, {}, Start::OlderRefusal,
       Outcome::Changes, "K=L;A=TABLE"},  // refused; the librarian marks the case changed all the same
      // Concentrations, irradiation, output
      {"ConcentrationRemoveOfTheConstantsUser", On(Concentrations, 1017, 1, 1070), {'Y', 'Y'}, {"A"}},
      {"ConcentrationEditOfTheConstantsUser", On(Concentrations, 1017, 1, 1039, {Fill({{1073, "5.0E-4"}})}), {}, {"A0"}},
      {"ConcentrationAddOfASpeciesOfNoReaction",
       On(Concentrations, 1017, 1, 1042, {Fill({{1083, "Z"}, {1073, "1.0E-3"}}), Press(2)}), {}, {}, Start::Clean,
       Outcome::Unchanged, "Con(Z)=1.0E-3"},
      {"PrimaryYieldAddNamingTheParameter", On(Irradiation, 1018, 1, 1042, {Fill({{1230, "A"}, {1082, "<KT"}})}), {},
       {}},
      {"PrimaryYieldEdit", On(Irradiation, 1018, 1, 1039, {Fill({{1082, "0.6"}})}), {}, {"B"}},
      {"PrimaryYieldRemove", On(Irradiation, 1018, 1, 1070), {'Y', 'Y'}, {"B"}},
      {"PrintOnlyRemoveOfTheExchangeSpecies", On(Output, 1125, 3, 1135), {'Y', 'Y'}, {}},
      // Symbolic constants
      {"ConstantRemoveOfTheConcentrationsConstantTakesItsLines", On(Constants, 1121, 1, 1070), {'Y', 'Y', 'Y'},
       {"A0"}, Start::Clean, Outcome::Changes, "CON(A)=#A0"},
      {"ConstantRemoveOfTheConcentrationsConstantAnsweredNo", On(Constants, 1121, 1, 1070), {'Y', 'N', 'N'}, {},
       Start::Clean, Outcome::Unchanged, "CON(A)=#A0"},
      {"ConstantRemoveOfTheParametersConstant", On(Constants, 1121, 2, 1070), {'Y', 'Y', 'Y'}, {}, Start::Clean,
       Outcome::Unchanged, "K2*EXP(-TIME)"},
      {"ConstantRemoveBesideAnOlderRefusal", On(Constants, 1121, 2, 1070), {'Y', 'Y', 'Y'}, {}, Start::OlderRefusal,
       Outcome::Unchanged, "K2*EXP(-TIME)"},
      {"ConstantSort", On(Constants, 1121, 1, 1081), {}, {}},
      // A renamed constant: the lines naming it name the new name, or the
      // rename is refused; either way they name the same value.
      {"ConstantRenameOfTheConcentrationsConstant", On(Constants, 1121, 1, 1039, {Fill({{1121, "B0"}}), Press(2)}),
       {'Y', 'Y'}, {}},
      {"ConstantAddOfAParametersName", On(Constants, 1121, 1, 1042, {Fill({{1121, "KT"}, {1185, "5"}}), Press(2)}), {},
       {}, Start::Clean, Outcome::Unchanged, "The name KT is"},
      {"ConstantAddOfAParametersNameBesideAnOlderRefusal",
       On(Constants, 1121, 1, 1042, {Fill({{1121, "KT"}, {1185, "5"}}), Press(2)}), {}, {}, Start::OlderRefusal,
       Outcome::Unchanged, "The name KT is"},
      {"ConstantsLibrarianAcceptAllOfAParametersName",
       FromLibrary(Constants, 1071, "$SYMBOLIC CONSTANTS\n#KT = 5\n#K9 = 1\n", 169, 5), {}, {}, Start::Clean,
       Outcome::Changes, "The name KT is"},
      // Refreshable parameters
      {"ParameterRemoveOfTheRateConstantsParameter", On(Parameters, 1113, 1, 1070), {'Y', 'Y', 'Y'}, {"KT", "RE3"},
       Start::Clean, Outcome::Changes, "Re3:D=E;A=<KT"},
      {"ParameterRemoveAnsweredNo", On(Parameters, 1113, 1, 1070), {'Y', 'N', 'N'}, {}, Start::Clean,
       Outcome::Unchanged, "Re3:D=E;A=<KT"},
      {"ParameterSort", On(Parameters, 1113, 1, 1081), {}, {}},
      {"ParameterRenameOfTheRateConstantsParameter",
       On(Parameters, 1113, 1, 1039, {Fill({{1083, "KU"}}), Press(2)}), {'Y', 'Y'}, {}, Start::Clean,
       Outcome::Unchanged, "A=<KT"},
      {"ParameterAddOfAConstantsName",
       On(Parameters, 1113, 1, 1042, {Fill({{1083, "A0"}, {1186, "1"}}), Press(2)}), {}, {}, Start::Clean,
       Outcome::Unchanged, "A0"},
      {"ParametersLibrarianAcceptAllOfAConstantsName",
       FromLibrary(Parameters, 1071, "$REFRESHABLE PARAMETERS\n<K2 = 3\n<KV = 1\n", 170, 5), {}, {}, Start::Clean,
       Outcome::Changes, "The name K2 is"},
      // Exchange equations
      {"ExchangeRemoveOfAnEquationWhoseSpeciesIsUsed", On(Exchange, 1120, 1, 1070), {'Y', 'Y', 'Y'}, {"X"},
       Start::Clean, Outcome::Changes, "CON(X)=1.0E-4"},
      {"ExchangeRemoveAnsweredNo", On(Exchange, 1120, 1, 1070), {'Y', 'N', 'N'}, {}, Start::Clean, Outcome::Unchanged,
       "CON(X)=1.0E-4"},
      // A second equation of a species adds to the first (the run reads both).
      {"ExchangeAddOfASecondEquationOfTheSpecies",
       On(Exchange, 1120, 1, 1042, {Fill({{1083, "X"}, {1186, "1.0E-6"}}), Press(2)}), {}, {}},
      {"ExchangeLibrarianReplaceAll", FromLibrary(Exchange, 1071, "D(X)/DT = -0.02*X\n", 166, 1288), {}, {}},
      {"ExchangeSort", On(Exchange, 1120, 1, 1081), {}, {}},
      {"ExchangeEditOfTheSpecies", On(Exchange, 1120, 1, 1039, {Fill({{1083, "Y"}}), Press(2)}), {'Y', 'Y'}, {},
       Start::Clean, Outcome::Unchanged, "CON(X)"},
      // Miscellaneous: the only heat capacity of a case with Q=
      {"HeatCapacityRemoveOfTheOnlyOne", On(Misc, 1096, 1, 1405), {'Y', 'Y'}, {}, Start::Clean, Outcome::Unchanged,
       "HEAT PRODUCTION BUT ZERO HEAT CAPACITY"},
      {"HeatCapacityRemoveBesideAnOlderRefusal", On(Misc, 1096, 1, 1405), {'Y', 'Y'}, {}, Start::OlderRefusal,
       Outcome::Unchanged, "HEAT PRODUCTION BUT ZERO HEAT CAPACITY"},
      {"HeatCapacityAdd", On(Misc, 1096, 1, 1404, {Fill({{1160, "A"}, {1096, "4.0"}})}), {}, {}},
      // The start concentration of the one species with a heat capacity: the
      // run's first step would find no heat capacity (HCV x [B] = 0).
      {"ConcentrationRemoveOfTheHeatCapacitysSpecies", On(Concentrations, 1017, 2, 1070), {'Y', 'Y'}, {},
       Start::Clean, Outcome::Unchanged, "HEAT PRODUCTION BUT ZERO HEAT CAPACITY"},
      {"MaximaRemoveOfTheExchangeSpecies", On(Misc, 1095, 2, 1403), {'Y', 'Y'}, {}},
      // Isotopes
      {"NuclearReactionRemoveTakesItsLines", On(Isotopes, 1108, 1, 1172), {'Y', 'Y'}, {"SR90", "Y90"}, Start::Clean,
       Outcome::Changes, "ACTIVITY(Sr90)"},
      {"NuclearReactionRemoveAnsweredNo", On(Isotopes, 1108, 1, 1172), {'N', 'N'}, {}, Start::Clean,
       Outcome::Unchanged, "ACTIVITY(Sr90)"},
      {"NuclearReactionReplaceFromFileWithABadLine",
       FromLibrary(Isotopes, 1170, "$ISOTOPES\nNR1: Sr90 = Y90; K=7.6292E-10\nNR2: Bad = Line K=1\n", 145, 1157), {},
       {}, Start::Clean, Outcome::Unchanged, "Nothing is replaced"},
      // Graphics Setup: plot expressions, data files, plot commands
      {"PlotExpressionInsertAboveTheFirst", On(Graphics, 1063, 1, 1072, {Fill({{1063, "B*1E3"}})}), {}, {}},
      {"PlotExpressionRemoveOfTheComparedOneTakesItsLines", On(Graphics, 1063, 2, 1070), {'Y', 'Y', 'Y'}, {"PE2"},
       Start::Clean, Outcome::Changes, "SSD(DF1,PE2)"},
      {"PlotExpressionRemoveOfTheComparedOneAnsweredNo", On(Graphics, 1063, 2, 1070), {'Y', 'N', 'N'}, {},
       Start::Clean, Outcome::Unchanged, "SSD(DF1,PE2)"},
      {"PlotExpressionEditOfTheComparedOne", On(Graphics, 1063, 2, 1039, {Fill({{1063, "D*1E3"}})}), {'Y', 'Y'},
       {"PE2"}},
      {"DataFileDropTakesItsLines", On(Graphics, 1155, 1, 1041), {'Y', 'Y'}, {"DF1"}, Start::Clean, Outcome::Changes,
       "SSD(DF1,PE2)"},
      {"DataFileDropAnsweredNo", On(Graphics, 1155, 1, 1041), {'Y', 'N'}, {}, Start::Clean, Outcome::Unchanged,
       "SSD(DF1,PE2)"},
      {"PlotDeleteOfTheFirstPlot", [](const fs::path&) { press::Tab(Graphics); Click(Graphics, 1044); }, {'Y'},
       {"PE1"}},
      {"PlotDeleteAll", [](const fs::path&) { press::Tab(Graphics); Click(Graphics, 1045); }, {'Y', 'Y'},
       {"PE1", "PE4"}},
      // Tabular data: the table a reaction reads
      {"TableRemoveOfTheTableTheReactionReads",
       [](const fs::path&) {
         press::Tab(Tables);
         auto* selector = qobject_cast<QComboBox*>(DialogTable[Tables].widget(1499));
         ASSERT_NE(selector, nullptr);
         selector->setFocus();
         QTest::keyClick(selector, Qt::Key_Home);
         QTest::keyClick(selector, Qt::Key_Down);
         apptest::Spin(20);
         Click(Tables, 1259);
       },
       {'Y', 'Y'}, {}, Start::Clean, Outcome::Unchanged, "The table is not removed."},
  };
  return rows;
}

class CrossReferences : public ::testing::TestWithParam<Row> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("crossrefs", saved_, dir_)); }
  static void TearDownTestSuite() {
    SetFileChooser({});
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    SetFileChooser({});
    for (auto& f : sv::LibrarianOpen) f = false;
    for (int id : {121, 145, 166, 169, 170})
      if (QWidget* w = DialogTable[id].window()) w->hide();
    CaseChanged = false;
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

// The case of START, written into FOLDER with its data file.
fs::path WriteCase(const fs::path& folder, Start start) {
  const std::string data = SOLVARION_TEST_DATA "/case/";
  std::string text = apptest::ReadAll(data + "cross-references.slc");
  if (start == Start::OlderRefusal) {
    const std::string after = "!RE5: E = G; A=1.0E-2\n";
    text.insert(text.find(after) + after.size(), std::string(OlderFault) + "\n");
  }
  const fs::path c = folder / "cross-references.slc";
  std::ofstream(c, std::ios::binary) << text;
  fs::copy_file(data + "cross-references.csv", folder / "cross-references.csv", fs::copy_options::overwrite_existing);
  return c;
}

// The runner on the case file PATH: its exit code, its output in OUT.
int RunnerExit(const fs::path& path, std::string& out) {
  const fs::path log = path.string() + ".out";
  const std::string command = "cd '" + path.parent_path().string() + "' && '" + SOLVARION_RUNNER + "' '" +
                              path.string() + "' >'" + log.string() + "' 2>&1 </dev/null";
  const int rc = std::system(command.c_str());
  out = apptest::ReadAll(log);
  return rc;
}

// TEXT without the lines that hold the older fault.
std::string WithoutOlderFault(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  const std::string fault = Upper(Squeezed(std::string(OlderFault).substr(std::string(OlderFault).find(':') + 1)));
  for (std::string line; std::getline(in, line);) {
    const std::string s = Upper(Squeezed(line));
    if (s.find(fault.substr(0, fault.find(';'))) != std::string::npos) continue;
    out += line + "\n";
  }
  return out;
}

std::string Joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += "  " + s + "\n";
  return out;
}

TEST_P(CrossReferences, TheCommandIsRefusedOrAsksOrTheSavedCaseKeepsWhatEachLineNames) {
  const Row& row = GetParam();
  const fs::path folder = apptest::TempDir("crossref");
  const fs::path original = WriteCase(folder, row.start);
  const std::vector<Reference> before = ReferencesOf(apptest::ReadAll(original));
  ASSERT_GE(before.size(), 8u) << "the fixture names too little";

  auto port = edtest::Script();
  CaseChanged = false;
  port->answers = {'Y'};  // a case the run refuses is loaded all the same
  edtest::ChooseFile(original);
  press::Menu(30002);
  ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
  const std::string loadTold = Joined(port->shown) + Joined(port->asked);
  if (row.start == Start::Clean) {
    ASSERT_TRUE(sv::CaseLoaded) << "told:\n" << loadTold;
  } else {
    // The usable data are loaded, the fault told.
    ASSERT_NE(loadTold, "");
    ASSERT_EQ(sv::CaseListLines(sv::CaseList::Reactions).size(), 6u) << loadTold;
  }
  port->shown.clear();
  port->asked.clear();
  port->answers = row.answers;

  row.press(folder);
  if (HasFatalFailure()) return;
  const bool changed = CaseChanged;
  const std::string told = Joined(port->shown) + Joined(port->asked);

  if (!changed && !sv::CaseLoaded) {
    // A case read with a fault and left as it was is not offered a file
    // ("There is nothing to save"): the command changed nothing.
    EXPECT_FALSE(told.empty()) << "the case is unchanged and the user was told nothing";
    EXPECT_EQ(row.outcome, Outcome::Unchanged) << "nothing changed; told:\n" << told;
    return;
  }
  // File > Save as, into a folder of its own.
  const fs::path out = folder / "saved";
  fs::create_directories(out);
  fs::copy_file(folder / "cross-references.csv", out / "cross-references.csv");
  const fs::path saved = out / "saved.slc";
  edtest::ChooseFile(saved);
  port->answers = {'Y', 'Y'};  // a case the run refuses (the older fault) is saved all the same
  press::Menu(30005);
  apptest::Spin(20);
  ASSERT_TRUE(fs::exists(saved)) << "File > Save as wrote nothing; told:\n" << Joined(port->shown) << Joined(port->asked);
  std::string text = apptest::ReadAll(saved);

  if (!changed) {
    EXPECT_FALSE(told.empty()) << "the case is unchanged and the user was told nothing";
  }
  EXPECT_EQ(changed, row.outcome == Outcome::Changes) << "told:\n" << told << "saved:\n" << text;
  if (!row.told.empty()) {
    EXPECT_NE(told.find(row.told), std::string::npos) << "not named: " << row.told << "\ntold:\n" << told;
  }

  // The saved case runs (without the older fault the row started with).
  if (row.start == Start::OlderRefusal) {
    text = WithoutOlderFault(text);
    std::ofstream(saved, std::ios::binary | std::ios::trunc) << text;
  }
  std::string runner;
  EXPECT_EQ(RunnerExit(saved, runner), 0) << "the runner refuses the saved case:\n"
                                          << runner << "\ntold:\n"
                                          << told << "saved:\n"
                                          << text;

  // Every line that named something and that the user did not touch names
  // the same thing still.
  const std::set<std::string> touched = changed ? row.touched : std::set<std::string>{};
  std::multiset<std::string> after;
  for (const Reference& r : ReferencesOf(text)) after.insert(r.key);
  std::vector<std::string> lost;
  for (const Reference& r : before) {
    if (NamesAny(r.raw, touched) || NamesAny(r.key, touched)) continue;
    if (row.start == Start::OlderRefusal && NamesAny(r.raw, {"G", "H"})) continue;
    const auto found = after.find(r.key);
    if (found == after.end()) lost.push_back(sv::Trim(r.raw) + "  (named " + r.key + ")");
    else after.erase(found);
  }
  // A line kept that names nothing (what it named went without it).
  for (const Reference& r : ReferencesOf(text))
    if (r.key.find("{no ") != std::string::npos) lost.push_back(sv::Trim(r.raw) + "  (names nothing: " + r.key + ")");
  EXPECT_TRUE(lost.empty()) << "lines that no longer name what they named:\n"
                            << Joined(lost) << "told:\n"
                            << told << "saved:\n"
                            << text;
}

std::string RowName(const ::testing::TestParamInfo<Row>& info) { return info.param.name; }

// Every routine of the window that changes the case (found from the code as
// the judged-changes scan finds them): "row:NAME" the row that presses it,
// otherwise why no row does.
const std::map<std::string, std::string>& Coverage() {
  static const std::map<std::string, std::string> rows{
      {"editors/concentrations_editor.cpp:Add", "row:ConcentrationAddOfASpeciesOfNoReaction"},
      {"editors/concentrations_editor.cpp:Edit", "row:ConcentrationEditOfTheConstantsUser"},
      {"editors/concentrations_editor.cpp:Remove", "row:ConcentrationRemoveOfTheConstantsUser"},
      {"editors/concentrations_editor.cpp:TakeOver", "not pressed here: Last saved needs a run's saved concentrations"},
      {"editors/exchange_editor.cpp:Add", "row:ExchangeAddOfASecondEquationOfTheSpecies"},
      {"editors/exchange_editor.cpp:Edit", "row:ExchangeEditOfTheSpecies"},
      {"editors/exchange_editor.cpp:Remove", "row:ExchangeRemoveOfAnEquationWhoseSpeciesIsUsed"},
      {"editors/exchange_editor.cpp:Sort", "row:ExchangeSort"},
      {"editors/exchange_editor.cpp:Take", "row:ExchangeLibrarianReplaceAll"},
      {"editors/g_values_editor.cpp:Add", "row:PrimaryYieldAddNamingTheParameter"},
      {"editors/g_values_editor.cpp:Edit", "row:PrimaryYieldEdit"},
      {"editors/g_values_editor.cpp:G_VALUES_LIBRARIAN", "not pressed here: the one-judge table takes yields"},
      {"editors/g_values_editor.cpp:Remove", "row:PrimaryYieldRemove"},
      {"editors/isotopes_editor.cpp:AddReaction", "not pressed here: the isotopes page test adds nuclear reactions"},
      {"editors/isotopes_editor.cpp:EditReaction", "not pressed here: the isotopes page test edits them"},
      {"editors/isotopes_editor.cpp:EditYields", "not pressed here: an isotope yield is named by no line"},
      {"editors/isotopes_editor.cpp:ISOTOPES_EDITOR", "DECAYPRINT on or off: names nothing"},
      {"editors/isotopes_editor.cpp:RemoveReactions", "row:NuclearReactionRemoveTakesItsLines"},
      {"editors/isotopes_editor.cpp:RemoveYields", "not pressed here: an isotope yield is named by no line"},
      {"editors/isotopes_editor.cpp:Store", "stores what AddReaction and EditReaction judged"},
      {"editors/isotopes_librarian.cpp:ReplaceAll", "row:NuclearReactionReplaceFromFileWithABadLine"},
      {"editors/misc_editor.cpp:AddHeatCapacity", "row:HeatCapacityAdd"},
      {"editors/misc_editor.cpp:AddMaxima", "not pressed here: a MAXCON name is named by no line"},
      {"editors/misc_editor.cpp:EditHeatCapacity", "not pressed here: the miscellaneous page test edits it"},
      {"editors/misc_editor.cpp:Remove", "row:HeatCapacityRemoveOfTheOnlyOne"},
      {"editors/output_control_editor.cpp:Remove", "row:PrintOnlyRemoveOfTheExchangeSpecies"},
      {"editors/output_control_editor.cpp:Select", "not pressed here: a print list name is named by no line"},
      {"editors/output_control_editor.cpp:SetState", "not pressed here: Print all / Show none name nothing"},
      {"editors/reactions_editor.cpp:AddOrInsert", "row:ReactionInsertAboveTheFirst"},
      {"editors/reactions_editor.cpp:EditReaction", "row:ReactionEditOfTheTabledOne"},
      {"editors/reactions_editor.cpp:FindOrphans", "part of RemoveReactions and Disable"},
      {"editors/reactions_editor.cpp:RemoveOrphans", "part of RemoveReactions and Disable"},
      {"editors/reactions_editor.cpp:RemoveReactions", "row:ReactionRemoveOfTheTabledOneTakesItsTable"},
      {"editors/reactions_librarian.cpp:Accept", "row:ReactionsLibrarianAcceptAll"},
      {"editors/refreshables_editor.cpp:Accept", "row:ParametersLibrarianAcceptAllOfAConstantsName"},
      {"editors/refreshables_editor.cpp:Add", "row:ParameterAddOfAConstantsName"},
      {"editors/refreshables_editor.cpp:Edit", "row:ParameterRenameOfTheRateConstantsParameter"},
      {"editors/refreshables_editor.cpp:Remove", "row:ParameterRemoveOfTheRateConstantsParameter"},
      {"editors/refreshables_editor.cpp:Sort", "row:ParameterSort"},
      {"editors/refreshables_editor.cpp:Store", "stores what its callers judged"},
      {"editors/run_checks.cpp:RemovalTakes", "the removals' shared judge"},
      {"editors/section_comments.cpp:BLOCK_COMMENT_EDITOR", "section comments: named by no line"},
      {"editors/section_comments.cpp:IDENTIFICATION_EDITOR", "identification lines: named by no line"},
      {"editors/ssd_editor.cpp:SSD_SETUP", "not pressed here: DF / PE Compare"},
      {"editors/symbolic_constants_editor.cpp:Accept", "row:ConstantsLibrarianAcceptAllOfAParametersName"},
      {"editors/symbolic_constants_editor.cpp:Add", "row:ConstantAddOfAParametersName"},
      {"editors/symbolic_constants_editor.cpp:Edit", "row:ConstantRenameOfTheConcentrationsConstant"},
      {"editors/symbolic_constants_editor.cpp:Remove", "row:ConstantRemoveOfTheConcentrationsConstantTakesItsLines"},
      {"editors/symbolic_constants_editor.cpp:Sort", "row:ConstantSort"},
      {"graphics/setup/graphic_details.cpp:DeleteAll", "row:PlotDeleteAll"},
      {"graphics/setup/graphic_details.cpp:DeletePlot", "row:PlotDeleteOfTheFirstPlot"},
      {"graphics/setup/plot_expression_editor.cpp:AddOrInsert", "row:PlotExpressionInsertAboveTheFirst"},
      {"graphics/setup/plot_expression_editor.cpp:Edit", "row:PlotExpressionEditOfTheComparedOne"},
      {"graphics/setup/plot_expression_editor.cpp:Remove", "row:PlotExpressionRemoveOfTheComparedOneTakesItsLines"},
      {"tables/table_builder_grid.cpp:StoreBuiltTable", "not pressed here: the Table Editor's accept"},
      {"tables/table_page.cpp:Remove", "row:TableRemoveOfTheTableTheReactionReads"},
  };
  return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryChange, CrossReferences, ::testing::ValuesIn(Rows()), RowName);

// After Insert above the first plot expression the expression area shows
// the new line, selected in the list, not the old first expression that is
// now the second.
class ExpressionArea : public CrossReferences {};

TEST_F(ExpressionArea, InsertShowsTheNewExpression) {
  const fs::path folder = apptest::TempDir("crossref-area");
  auto port = edtest::Script();
  port->answers = {'Y'};
  edtest::ChooseFile(WriteCase(folder, Start::Clean));
  press::Menu(30002);
  ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
  Select(Graphics, 1063, 1);
  // Looked at as the editor closes: a later redraw of the area (after a new
  // size) would hide that the Insert drew nothing.
  Click(Graphics, 1072, {Fill({{1063, "B*1E3"}})});
  const std::string first = sv::CaseListLines(sv::CaseList::PlotExpressions).front();
  ASSERT_EQ(first, "PE1:B*1E3");
  QWidget* area = DialogTable[Graphics].widget(1016);
  ASSERT_NE(area, nullptr);
  const QImage shown = area->grab().toImage();
  DRAWEXPRESSION(DialogTable[Graphics], 1016, first, 0, 0);
  EXPECT_EQ(area->grab().toImage(), shown);
  DRAWEXPRESSION(DialogTable[Graphics], 1016, sv::CaseListLines(sv::CaseList::PlotExpressions)[1], 0, 0);
  EXPECT_NE(area->grab().toImage(), shown) << "the area shows the old first expression";
  EXPECT_TRUE(area->isVisible());
  CaseChanged = false;
}

// The table is drawn from the code: every routine that changes the case has
// a row that presses it or says why none does, and every row named exists.
TEST(CrossReferenceRows, EveryChangeOfTheCaseIsPressedOrExempted) {
  const auto changing = sourcescan::CaseChangingRoutines(sourcescan::SourceRoot());
  ASSERT_GE(changing.size(), 30u) << "too few changes found for a scan of the real sources";
  std::set<std::string> rowNames;
  for (const Row& r : Rows()) rowNames.insert(r.name);
  for (const auto& entry : changing) {
    EXPECT_TRUE(Coverage().count(entry.first)) << "a change of the case with no row: " << entry.first;
  }
  for (const auto& [routine, covered] : Coverage()) {
    EXPECT_TRUE(changing.count(routine)) << "no change of the case any more: " << routine;
    if (covered.rfind("row:", 0) == 0) {
      EXPECT_TRUE(rowNames.count(covered.substr(4))) << routine << " names no row: " << covered;
    }
  }
}

// The reading of references itself: a renumbering that forgets the lines
// naming the moved items is seen, one that carries them is not.
TEST(CrossReferenceReading, ARenumberedItemIsTheSameReferenceAForgottenOneIsNot) {
  const std::string base =
      "$TABULAR DATA\nTABLE TEMP RE1\n1 2\n$CHEMICAL REACTIONS\nRE1: A = B; A=TABLE\n"
      "$SYMBOLIC CONSTANTS\n#A0 = 1.0E-3\n$CONCENTRATIONS\nCON(A) = #A0\n"
      "$GRAPHICS\nPE1: A*1E3\nPLOT(TIME; PE1)\n$ENDDATA\n";
  const std::string carried =
      "$TABULAR DATA\nTABLE TEMP RE2\n1 2\n$CHEMICAL REACTIONS\nRE1: G = H; A=1\nRE2: A = B; A=TABLE\n"
      "$SYMBOLIC CONSTANTS\n#A0 = 1.00E-03\n$CONCENTRATIONS\nCON(A)=#A0\n"
      "$GRAPHICS\nPE1: B\nPE2: A*1E3\nPLOT(TIME;PE2)\n$ENDDATA\n";
  std::string forgotten = carried;
  forgotten.replace(forgotten.find("TABLE TEMP RE2"), 14, "TABLE TEMP RE1");
  forgotten.replace(forgotten.find("PLOT(TIME;PE2)"), 14, "PLOT(TIME;PE1)");
  auto keys = [](const std::string& t) {
    std::multiset<std::string> k;
    for (const Reference& r : ReferencesOf(t)) k.insert(r.key);
    return k;
  };
  const auto b = keys(base);
  EXPECT_EQ(b.size(), 3u);
  const auto c = keys(carried);
  const auto f = keys(forgotten);
  for (const std::string& k : b) {
    EXPECT_TRUE(c.count(k)) << k;
  }
  EXPECT_TRUE(b.count("TABULARDATA TABLE TEMP {A=B}"));
  EXPECT_TRUE(b.count("GRAPHICS PLOT(TIME;{A*1E3})"));
  EXPECT_FALSE(f.count("TABULARDATA TABLE TEMP {A=B}"));
  EXPECT_FALSE(f.count("GRAPHICS PLOT(TIME;{A*1E3})"));
}

}  // namespace
