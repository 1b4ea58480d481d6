// File > Save Solvarion case as, pressed in the window: every example saved
// over itself unchanged is the bytes read, a value typed on a page changes
// its line alone, and a case file another window saved meanwhile is not
// written over without asking, whatever page is shown; a value typed into
// any page field that would make its line too long for a case line (a long
// comment after it) is refused there, so the saved file is the file read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/commands/file_dialogs.h"
#include "app/commands/page_number_fields.h"
#include "app/dialogs/dialog_layer.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "window_press.h"

namespace fs = std::filesystem;
using solvarion::ui::DialogTable;

namespace {

class SavedAsWritten : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("savedaswritten", saved_, dir_)); }
  static void TearDownTestSuite() {
    solvarion::ui::SetFileChooser({});
    solvarion::CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    solvarion::ui::SetFileChooser({});
    solvarion::CaseChanged = false;
  }
  // The examples' folder copied (a case names the data files beside it).
  static fs::path Examples() {
    const fs::path to = dir_ / "examples";
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(SOLVARION_EXAMPLES))
      if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
    return to;
  }
  // File > Save Solvarion case as, the dialog answered with PATH.
  static void SaveAs(const fs::path& path) {
    solvarion::ui::SetFileChooser(
        [path](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return path.string(); });
    press::Menu(30005);
    apptest::Spin(20);
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
      const std::size_t end = std::min(text.find('\n', from), text.size());
      lines.push_back(text.substr(from, end - from));
      from = end + 1;
    }
    return lines;
  }
  static inline fs::path dir_;
  static inline solvarion::ui::SettingsRecord saved_;
};

}  // namespace

TEST_F(SavedAsWritten, EveryExampleSavedOverItselfUnchangedIsTheBytesRead) {
  const fs::path folder = Examples();
  std::vector<fs::path> cases;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".slc") cases.push_back(e.path());
  std::sort(cases.begin(), cases.end());
  ASSERT_FALSE(cases.empty());
  for (const fs::path& c : cases) {
    SCOPED_TRACE(c.filename().string());
    const std::string read = apptest::ReadAll(c);
    apptest::Record();
    press::LoadCase(c);
    SaveAs(c);
    EXPECT_FALSE(solvarion::CaseChanged);
    EXPECT_EQ(apptest::ReadAll(c), read);
  }
}

// The final time typed on the Integration Parameters page: the file differs
// from the file read in that line alone, written as it was with the new value.
TEST_F(SavedAsWritten, AValueTypedOnAPageChangesItsLineAlone) {
  const fs::path c = Examples() / "first-case.slc";
  const std::vector<std::string> read = Lines(apptest::ReadAll(c));
  apptest::Record();
  press::LoadCase(c);
  press::Tab(111);
  press::TypeAndLeave(DialogTable[111], 1027, "2E-3");
  ASSERT_TRUE(solvarion::CaseChanged);
  SaveAs(c);
  const std::vector<std::string> saved = Lines(apptest::ReadAll(c));
  ASSERT_EQ(saved.size(), read.size());
  std::vector<std::string> changed;
  for (std::size_t i = 0; i < read.size(); ++i)
    if (saved[i] != read[i]) changed.push_back(read[i] + " -> " + saved[i]);
  ASSERT_EQ(changed.size(), 1u) << ::testing::PrintToString(changed);
  const auto tend = std::find_if(read.begin(), read.end(), [](const std::string& l) { return l.rfind("TEND", 0) == 0; });
  ASSERT_NE(tend, read.end());
  std::string expected = *tend;
  const std::size_t value = expected.find_first_not_of(" =", expected.find('='));
  expected.replace(value, expected.find_first_of(" !", value) == std::string::npos ? std::string::npos
                                                                                   : expected.find_first_of(" !", value) - value,
                   "2E-03");
  EXPECT_EQ(saved[static_cast<std::size_t>(tend - read.begin())], expected);
}

// Two windows on one case: this window holds a change of its own while the
// other saves the file. A save here asks, naming the file, on any page; No
// leaves the other's file and this window's change; Yes writes it.
TEST_F(SavedAsWritten, AFileAnotherWindowSavedIsNotWrittenOverWithoutAsking) {
  const fs::path c = Examples() / "first-case.slc";
  apptest::Record();
  press::LoadCase(c);
  press::Tab(111);
  press::TypeAndLeave(DialogTable[111], 1027, "2E-3");
  ASSERT_TRUE(solvarion::CaseChanged);
  // The other window's save: another final time.
  std::string other = apptest::ReadAll(c);
  other.replace(other.find("TEND"), 4, "TEND  ");
  std::ofstream(c, std::ios::binary | std::ios::trunc) << other;
  for (const int page : {117, 109}) {  // Output Control, Concentrations: not the Text Output page
    press::Tab(page);
    auto port = apptest::Record();
    port->answer = 'N';
    SaveAs(c);
    ASSERT_EQ(port->asked.size(), 1u) << page;
    EXPECT_NE(port->asked[0].find("The case file " + c.string() + " was changed on disk"), std::string::npos)
        << port->asked[0];
    EXPECT_EQ(apptest::ReadAll(c), other);
    EXPECT_TRUE(solvarion::CaseChanged);
  }
  auto port = apptest::Record();
  port->answer = 'Y';
  SaveAs(c);
  EXPECT_EQ(port->asked.size(), 1u);
  EXPECT_FALSE(solvarion::CaseChanged);
  EXPECT_NE(apptest::ReadAll(c).find("2E-03"), std::string::npos);
}

namespace {

// A page field's setting in a line whose comment fills it to the longest a
// case line may be: its section, its line, and a longer value to type.
struct GrowingLine {
  const char* key;
  const char* section;
  const char* line;
  const char* typed;
  bool pulses;  // two pulses, so the pulse fields are open
};

const GrowingLine GrowingLines[] = {
    {"TSTART", "$INTEGRATION", "TSTART = 1E-6", "1.23456789E-6", false},
    {"TEND", "$INTEGRATION", "TEND   = 1.0E-4", "1.23456789E-4", false},
    {"EPS", "$INTEGRATION", "EPS    = 1.0E-6", "1.23456789E-6", false},
    {"FSTSTP", "$INTEGRATION", "FSTSTP = 1E-9", "1.23456789E-9", false},
    {"HMAX", "$INTEGRATION", "HMAX = 1E-5", "1.23456789E-5", false},
    {"PRINTS", "$OUTPUTCONTROL", "PRINTS = 10", "12345", false},
    {"RADPRS", "$OUTPUTCONTROL", "RADPRS = 1", "10", false},
    {"DIG", "$OUTPUTCONTROL", "DIG = 6", "12", false},
    {"LINELE", "$OUTPUTCONTROL", "LINELE = 80", "1000", false},
    {"TOTALDOSE", "$IRRADIATION", "TOTALDOSE = 20", "20.3456789", false},
    {"NRR", "$IRRADIATION", "NRR = 2", "10", true},
    {"TTRAIN", "$IRRADIATION", "TTRAIN = 1.0E-5", "1.23456789E-5", true},
    {"RADTIME", "$IRRADIATION", "RADTIME   = 1.0E-6", "1.23456789E-7", true},
    {"TEMP", "$MISCELLANEOUS", "TEMP = 300", "300.12", false},
    {"R", "$MISCELLANEOUS", "R = 8.3", "8.31234567", false},
    {"CONVERT", "$MISCELLANEOUS", "CONVERT = 2", "2.3456789", false},
    {"MAXPLOTSTEPS", "$GRAPHICS", "MAXPLOTSTEPS = 100", "100000", false},
};

// TEXT with its line that begins with KEY (else a new line after the title
// SECTION) replaced by LINE; an empty LINE takes the line out.
std::string WithLine(std::string text, const std::string& section, const std::string& key, const std::string& line) {
  std::size_t at = 0;
  while ((at = text.find("\n" + key, at)) != std::string::npos) {
    const char next = text[at + 1 + key.size()];
    if (next == ' ' || next == '=') break;
    ++at;
  }
  if (at != std::string::npos) {
    const std::size_t end = text.find('\n', at + 1);
    return text.replace(at + 1, end - at - (line.empty() ? 0 : 1), line);
  }
  const std::size_t title = text.find('\n', text.find(section));
  return line.empty() ? text : text.insert(title + 1, line + "\n");
}

}  // namespace

TEST_F(SavedAsWritten, AValueThatMakesItsLineTooLongIsRefusedInEveryPageField) {
  const fs::path folder = Examples();
  const std::string first = apptest::ReadAll(folder / "first-case.slc");
  for (const auto& f : solvarion::ui::PageNumberFields()) {
    SCOPED_TRACE(f.key);
    const auto row = std::find_if(std::begin(GrowingLines), std::end(GrowingLines),
                                  [&](const GrowingLine& g) { return std::string(g.key) == f.key; });
    ASSERT_NE(row, std::end(GrowingLines)) << "no growing line for the field of " << f.key;
    std::string text = first;
    if (row->pulses) {
      text = WithLine(text, "$IRRADIATION", "TOTALDOSE", "");
      text = WithLine(text, "$IRRADIATION", "NRR", "NRR = 2");
      text = WithLine(text, "$IRRADIATION", "TTRAIN", "TTRAIN = 1.0E-5");
    }
    std::string line = std::string(row->line) + " ! ";
    line += std::string(solvarion::CaseLineLength - line.size(), 't');
    text = WithLine(text, row->section, row->key, line);
    const fs::path c = folder / (std::string("long-") + f.key + ".slc");
    std::ofstream(c, std::ios::binary | std::ios::trunc) << text;
    apptest::Record();
    press::LoadCase(c);
    if (::testing::Test::HasFatalFailure()) return;
    const solvarion::RunParametersRecord before = solvarion::RunParameters;
    press::Tab(f.page);
    auto port = apptest::Record();
    press::TypeAndLeave(DialogTable[f.page], f.id, row->typed);
    if (::testing::Test::HasFatalFailure()) return;
    // Refused in the editors' words, the value before kept.
    ASSERT_FALSE(port->shown.empty());
    EXPECT_EQ(port->shown[0].rfind(solvarion::LineTooLongText, 0), 0u) << port->shown[0];
    if (f.real) {
      EXPECT_EQ(solvarion::RunParameters.*f.real, before.*f.real);
    }
    if (f.count) {
      EXPECT_EQ(solvarion::RunParameters.*f.count, before.*f.count);
    }
    // The saved case is the case read: the runner and the window open it.
    SaveAs(c);
    EXPECT_EQ(apptest::ReadAll(c), text);
  }
}
