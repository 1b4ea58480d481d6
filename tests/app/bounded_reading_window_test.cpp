// The window refuses a file it cannot take at the first limit, before it is
// read whole, and stays small and alive: a case or job of a gigabyte picked
// by mistake, a case whose data file is one, a table file or a library of
// items of a gigabyte, a line longer than the reader takes, and the settings
// read at start-up. Under an address space that holds none of them whole,
// through the menu items and buttons a user presses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "engine/base/channels.h"
#include "engine/base/input_file.h"
#include "tests/support/address_space_limit.h"
#include "window_press.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

// Room for the window's work, far less than any of the files.
constexpr rlim_t Room = 256u << 20;

class BoundedWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(apptest::StartProgram("boundedwin", saved_, dir_));
    for (const char* name : {"huge.slc", "huge.slj", "huge.csv", "huge.sta"}) {
      std::ofstream{dir_ / name};
      fs::resize_file(dir_ / name, std::uintmax_t{1} << 30);
    }
    fs::copy_file(fs::path(SOLVARION_EXAMPLES) / "first-case.slc", dir_ / "first-case.slc");
    std::ofstream(dir_ / "long.slj") << "$Solvarion Job\n " << std::string(1100, 'x')
                                     << "\n$Job List\nSTEP 1\nCASEFILE ./first-case.slc\n$End Job\n";
    std::ofstream(dir_ / "long.csv") << "TIME;TEMP\n0;" << std::string(1100, '1') << "\n1;300\n";
    std::ifstream in(dir_ / "first-case.slc");
    std::string text;
    for (std::string l; std::getline(in, l);)
      text += l + "\n" + (l.rfind("$GRAPHICS", 0) == 0 ? "DF1: \"huge.csv\"\n" : "");
    std::ofstream(dir_ / "drawn.slc") << text;
  }
  static void TearDownTestSuite() {
    SetFileChooser({});
    sv::CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override {
    if (!sv::testing::AddressSpaceCanBeLimited()) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
    port_ = apptest::Record();
  }
  void TearDown() override {
    SetFileChooser({});
    sv::CaseChanged = false;
  }
  static std::string Path(const std::string& name) { return (dir_ / name).string(); }
  static void Answer(const std::string& name) {
    const std::string path = Path(name);
    SetFileChooser([path](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return path; });
  }
  // Whether a message began with START.
  bool Told(const std::string& start) const {
    for (const std::string& s : port_->shown)
      if (s.rfind(start, 0) == 0) return true;
    return false;
  }
  std::shared_ptr<apptest::RecordingPort> port_;
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

// The refusal of a file too large, naming its KIND.
std::string TooLarge(const std::string& kind = "a case") {
  return "File too large: more than 268435456 bytes, more than " + kind + " can hold";
}

}  // namespace

TEST_F(BoundedWindow, ACaseOrAJobOfAGigabyteOrALineTooLongIsRefusedAtOnce) {
  struct Row {
    int menu;
    std::string file, told;
  };
  const std::vector<Row> rows{
      {30002, "huge.slc", "Error opening input file :" + Path("huge.slc") + "\r" + TooLarge()},
      {30002, "drawn.slc", "Unable to open datafile: " + Path("huge.csv") + "\r" + TooLarge("a data file") + "\rCheck Graphics Setup"},
      {30045, "huge.slj", "Can't open jobfile \"" + Path("huge.slj") + "\"\r" + TooLarge("a job file")},
      {30045, "long.slj", "Error loading jobfile \"" + Path("long.slj") + "\"\rLine 2 is too long: 1101 characters (at most 1032)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    port_->shown.clear();
    Answer(r.file);
    {
      sv::testing::AddressSpaceLimit limit(Room);
      press::Menu(r.menu);
      apptest::Spin(20);
    }
    EXPECT_TRUE(Told(r.told)) << ::testing::PrintToString(port_->shown);
    ASSERT_NE(MainWindow(), nullptr);
    EXPECT_TRUE(MainWindow()->isVisible());
  }
}

TEST_F(BoundedWindow, ATableFileOrALibraryOfAGigabyteOrALineTooLongIsRefusedAtOnce) {
  press::LoadCase(dir_ / "first-case.slc");
  struct Row {
    std::string file, told;
    bool table;
  };
  const std::vector<Row> rows{
      {"huge.csv", "Unable to open file: " + Path("huge.csv") + "\r" + TooLarge("a table file"), true},
      {"long.csv", "Unable to open file: " + Path("long.csv") + "\rLine 2 is too long: 1102 characters (at most 1023)", true},
      {"huge.sta", "Error opening library file: \"" + Path("huge.sta") + "\"\r" + TooLarge("a library file"), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    port_->shown.clear();
    Answer(r.file);
    {
      sv::testing::AddressSpaceLimit limit(Room);
      if (r.table) {
        press::Tab(140);
        press::Click(140, 1258);  // Import
        ASSERT_TRUE(apptest::SpinUntil([] { return DialogTable[177].window() && DialogTable[177].window()->isVisible(); }));
        press::Click(177, 1258);  // from a semicolon separated file
      } else {
        press::Tab(105);
        press::Click(105, 1071);  // Add from file
      }
      apptest::Spin(20);
    }
    EXPECT_TRUE(Told(r.told)) << ::testing::PrintToString(port_->shown);
    if (QWidget* chooser = DialogTable[177].window()) chooser->hide();
  }
}

// The settings are read at start-up in the same pieces: a file of a
// gigabyte where they belong is refused at once (the defaults hold), a line
// longer than a key and a path ends the reading there, the settings before
// it taken.
TEST_F(BoundedWindow, ASettingsFileOfAGigabyteOrALineTooLongIsRefusedAtOnce) {
  const fs::path huge = dir_ / "huge.ini", wide = dir_ / "wide.ini";
  std::ofstream{huge};
  fs::resize_file(huge, std::uintmax_t{1} << 30);
  std::ofstream(wide) << "[Solvarion]\nFontsize=12\nMy editor file=/" << std::string(5000, 'e') << "\nDebug=Y\n";
  SettingsRecord s;
  {
    sv::testing::AddressSpaceLimit limit(Room);
    EXPECT_FALSE(ReadSettingsFile(huge.string(), s));
  }
  EXPECT_TRUE(Told("Unable to read the settings file \"" + huge.string() + "\"\r" + TooLarge("a settings file")))
      << ::testing::PrintToString(port_->shown);
  port_->shown.clear();
  s = SettingsRecord{};
  {
    sv::testing::AddressSpaceLimit limit(Room);
    EXPECT_TRUE(ReadSettingsFile(wide.string(), s));
  }
  EXPECT_EQ(s.Fonts[ReportFont].Size, "12");
  EXPECT_TRUE(s.OwnEditorPath.empty());
  EXPECT_FALSE(s.DebugMode);
  EXPECT_TRUE(Told("Unable to read the settings file \"" + wide.string() + "\" whole\rLine 3 is too long: 5016 characters (at most 4160)"))
      << ::testing::PrintToString(port_->shown);
}
