#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "app/services/settings_file.h"
#include "app_test_support.h"

using namespace solvarion::ui;

namespace {

using apptest::ReadAll;

void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

SettingsRecord Defaults() {
  SettingsRecord s;
  SetSettingDefaults(s);
  return s;
}

}  // namespace

TEST(SettingsFile, DefaultsAreWrittenInTheFileLayout) {
  auto dir = apptest::TempDir("ini");
  SettingsRecord s = Defaults();
  s.RecentCases[1] = "C:\\cases\\water.slc";
  ASSERT_TRUE(WriteSettingsFile((dir / "Solvarion.ini").string(), s));
  const std::string expected =
      "[Solvarion]\nProject[1]=C:\\cases\\water.slc\nProject[2]=\nProject[3]=\nProject[4]=\n"
      "Project[5]=\nProject[6]=\nProject[7]=\nProject[8]=\nFont=Courier New\nFontsize=10\n"
      "GraphicsFont=Arial\nGraphicsFontsize=10\nWindowFontsize=8\nLeft margin=  2.00\n"
      "Right margin=  2.00\nTop margin=  2.00\nBottom margin=  2.00\nGraphic Setup formula=  100\n"
      "Refreshables formula=  200\nReactions formula=  200\nExchange Equation formula=  200\n"
      "Graphic Colours=0 255 65280 16711680 16711935 32896 8388608 8421376 0 \n"
      "Graphic Linetypes=1 1 1 1 1 1 1 1 \nMy editor=0\nMy editor file=\nShow button tips=Y\n"
      "Debug=N\nWindow=0,680,0,380,0,1,\n";
  EXPECT_EQ(ReadAll(dir / "Solvarion.ini"), expected);
}

TEST(SettingsFile, WrittenValuesReadBack) {
  auto port = apptest::Record();
  auto dir = apptest::TempDir("ini");
  const auto path = (dir / "Solvarion.ini").string();
  SettingsRecord s = Defaults();
  // A path far longer than the old 100-character line limit.
  const std::string longPath = "/home/user/" + std::string(150, 'x') + "/case.slc";
  s.RecentCases[1] = longPath;
  s.RecentCases[3] = "/tmp/b.slc";
  s.Fonts[ReportFont] = {"12", "DejaVu Sans Mono"};
  s.Fonts[GraphicsFont] = {"9", "Liberation Sans"};
  s.WindowFontSize = 12;
  s.PageMargins = {1.5, 2.25, 3.0, 0.75};
  s.FormulaPaneSizes = {150, 260, 90, 120};
  s.CurveColours = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  s.CurveLineTypes = {0, 2, 3, 1, 4, 1, 2, 3, 4};
  s.EditorChoice = 2;
  s.OwnEditorPath = "/usr/bin/" + std::string(120, 'e');
  s.ShowButtonTips = false;
  s.DebugMode = true;
  s.Window = {10, 900, 20, 700, 0, 3};
  ASSERT_TRUE(WriteSettingsFile(path, s));

  SettingsRecord r = Defaults();
  EXPECT_TRUE(ReadSettingsFile(path, r));
  EXPECT_TRUE(port->shown.empty());
  EXPECT_EQ(r.RecentCases[1], longPath);
  EXPECT_EQ(r.StartFile, longPath);
  EXPECT_EQ(r.RecentCases[2], "");
  EXPECT_EQ(r.RecentCases[3], "/tmp/b.slc");
  EXPECT_EQ(r.Fonts[ReportFont].Face, "DejaVu Sans Mono");
  EXPECT_EQ(r.Fonts[ReportFont].Size, "12");
  EXPECT_EQ(r.Fonts[GraphicsFont].Face, "Liberation Sans");
  EXPECT_EQ(r.Fonts[GraphicsFont].Size, "9");
  EXPECT_EQ(r.WindowFontSize, 12);
  EXPECT_EQ(r.PageMargins, s.PageMargins);
  EXPECT_EQ(r.FormulaPaneSizes, s.FormulaPaneSizes);
  EXPECT_EQ(r.CurveColours, s.CurveColours);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(r.CurveLineTypes[i], s.CurveLineTypes[i]);
  EXPECT_EQ(r.EditorChoice, 2);
  EXPECT_EQ(r.OwnEditorPath, s.OwnEditorPath);
  EXPECT_FALSE(r.ShowButtonTips);
  EXPECT_TRUE(r.DebugMode);
  EXPECT_TRUE(r.WindowRead);
  EXPECT_EQ(r.Window, s.Window);
}

TEST(SettingsFile, ReadingRulesOfSingleLines) {
  struct Case {
    const char* line;
    std::function<void(const SettingsRecord&)> check;
    bool warns;
  };
  const std::vector<Case> cases = {
      {"Font=", [](auto& r) { EXPECT_EQ(r.Fonts[ReportFont].Face, "Courier New"); }, false},
      {"GraphicsFont=   ", [](auto& r) { EXPECT_EQ(r.Fonts[GraphicsFont].Face, "Arial"); }, false},
      {"Fontsize=", [](auto& r) { EXPECT_EQ(r.Fonts[ReportFont].Size, "10"); }, false},
      // A window font size the Options menu does not offer is refused with
      // a word: the pages are laid out for 8, 10 and 12 only.
      {"WindowFontsize=6", [](auto& r) { EXPECT_EQ(r.WindowFontSize, 8); }, true},
      {"WindowFontsize=abc", [](auto& r) { EXPECT_EQ(r.WindowFontSize, 8); }, true},
      {"WindowFontsize=14", [](auto& r) { EXPECT_EQ(r.WindowFontSize, 8); }, true},
      {"WindowFontsize=100000", [](auto& r) { EXPECT_EQ(r.WindowFontSize, 8); }, true},
      {"WindowFontsize=", [](auto& r) { EXPECT_EQ(r.WindowFontSize, 8); }, false},
      {"WindowFontsize=10", [](auto& r) { EXPECT_EQ(r.WindowFontSize, 10); }, false},
      {"WindowFontsize=12", [](auto& r) { EXPECT_EQ(r.WindowFontSize, 12); }, false},
      {"Left margin=abc", [](auto& r) { EXPECT_EQ(r.PageMargins[LeftMargin], 2.0); }, false},
      {"Top margin=  1.25", [](auto& r) { EXPECT_EQ(r.PageMargins[TopMargin], 1.25); }, false},
      // A margin no page has room for is refused with a word (it was
      // written back as a field of stars).
      {"Left margin=1E308", [](auto& r) { EXPECT_EQ(r.PageMargins[LeftMargin], 2.0); }, true},
      {"Right margin=-50", [](auto& r) { EXPECT_EQ(r.PageMargins[RightMargin], 2.0); }, true},
      {"Bottom margin=99999", [](auto& r) { EXPECT_EQ(r.PageMargins[BottomMargin], 2.0); }, true},
      {"Bottom margin=0", [](auto& r) { EXPECT_EQ(r.PageMargins[BottomMargin], 0.0); }, false},
      // Colours beyond 0xFFFFFF and line types the dialog does not offer
      // are refused; all keep their values.
      {"Graphic Colours=1 2 3 4 5 6 7 8 16777216", [](auto& r) { EXPECT_EQ(r.CurveColours[1], 255); }, true},
      {"Graphic Colours=-1 2 3 4 5 6 7 8 9", [](auto& r) { EXPECT_EQ(r.CurveColours[0], 0); }, true},
      {"Graphic Linetypes=1 1 1 1 1 1 1 99", [](auto& r) { EXPECT_EQ(r.CurveLineTypes[8], 1); }, true},
      {"Graphic Linetypes=0 1 1 1 1 1 1 1", [](auto& r) { EXPECT_EQ(r.CurveLineTypes[1], 1); }, true},
      {"Graphic Linetypes=4 4 4 4 4 4 4 4", [](auto& r) { EXPECT_EQ(r.CurveLineTypes[8], 4); }, false},
      {"Graphic Setup formula=xx", [](auto& r) { EXPECT_EQ(r.FormulaPaneSizes[GraphicSetupPane], 100); }, false},
      {"Reactions formula=  333", [](auto& r) { EXPECT_EQ(r.FormulaPaneSizes[ReactionsPane], 333); }, false},
      {"Graphic Colours=1,2,3", [](auto& r) { EXPECT_EQ(r.CurveColours[1], 255); }, false},
      {"Graphic Linetypes=2,2 2,2 2 2 2 2", [](auto& r) { EXPECT_EQ(r.CurveLineTypes[8], 2); }, false},
      {"Show button tips=N", [](auto& r) { EXPECT_FALSE(r.ShowButtonTips); }, false},
      {"Show button tips=  Y", [](auto& r) { EXPECT_TRUE(r.ShowButtonTips); }, false},
      {"Debug=yes", [](auto& r) { EXPECT_FALSE(r.DebugMode); }, false},
      {"Project[1]=Untitled", [](auto& r) { EXPECT_EQ(r.RecentCases[1], ""); EXPECT_EQ(r.StartFile, ""); }, false},
      {"Project=/old/key.slc", [](auto& r) { EXPECT_EQ(r.RecentCases[1], ""); }, false},
      // Entry numbers outside 1..8 are ignored, silently.
      {"Project[9]=/x/nine.slc", [](auto& r) { for (auto& c : r.RecentCases) EXPECT_EQ(c, ""); }, false},
      {"Project[0]=/x/zero.slc", [](auto& r) { for (auto& c : r.RecentCases) EXPECT_EQ(c, ""); }, false},
      {"font=Arial", [](auto&) {}, true},
      {"Font =Arial", [](auto&) {}, true},
      // A font size below 1 is refused and the default kept.
      {"Fontsize=0", [](auto& r) { EXPECT_EQ(r.Fonts[ReportFont].Size, "10"); }, true},
      {"GraphicsFontsize=-4", [](auto& r) { EXPECT_EQ(r.Fonts[GraphicsFont].Size, "10"); }, true},
      // ... and so is one above 72 points, which no page or pane shows whole.
      {"Fontsize=99999", [](auto& r) { EXPECT_EQ(r.Fonts[ReportFont].Size, "10"); }, true},
      {"GraphicsFontsize=73", [](auto& r) { EXPECT_EQ(r.Fonts[GraphicsFont].Size, "10"); }, true},
      {"Fontsize=72", [](auto& r) { EXPECT_EQ(r.Fonts[ReportFont].Size, "72"); }, false},
      {"Window=100,50,0,0,0,1,", [](auto& r) {
         EXPECT_TRUE(r.WindowRead);
         EXPECT_EQ(r.Window, (std::array<int, 6>{100, 50, 0, 0, 0, 1}));
       }, false},
      {"Window=1,2,x,4,5,6,", [](auto& r) { EXPECT_FALSE(r.WindowRead); }, false},
      {"no equals sign here", [](auto&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto port = apptest::Record();
    auto dir = apptest::TempDir("ini");
    WriteText(dir / "Solvarion.ini", std::string("[Solvarion]\r\n") + c.line + "\r\n");
    SettingsRecord r = Defaults();
    EXPECT_TRUE(ReadSettingsFile((dir / "Solvarion.ini").string(), r));
    c.check(r);
    if (c.warns) {
      ASSERT_EQ(port->shown.size(), 1u);
      EXPECT_EQ(port->shown[0], std::string("Wrong ini-parameter: ") + c.line);
    } else {
      EXPECT_TRUE(port->shown.empty());
    }
  }
}

TEST(SettingsFile, MissingEmptyOrDamagedFileGivesDefaults) {
  auto port = apptest::Record();
  auto dir = apptest::TempDir("ini");
  SettingsRecord r = Defaults();
  EXPECT_FALSE(ReadSettingsFile((dir / "missing.ini").string(), r));
  WriteText(dir / "empty.ini", "");
  EXPECT_FALSE(ReadSettingsFile((dir / "empty.ini").string(), r));
  WriteText(dir / "section.ini", "[Solvarion]\n");
  EXPECT_TRUE(ReadSettingsFile((dir / "section.ini").string(), r));

  // Binary junk with NULs, a cut line and stray bytes.
  std::string junk = "[Solvarion]\nWindowFontsize=\0\0\0\nFont";
  junk += std::string("\0\xff\xfe=\x01\x02", 6);
  junk += "\nMargin\nLeft margin=\x80\x81\nWindow=,,,,\nGraphic Colours=\0\n";
  junk.push_back('\0');
  WriteText(dir / "damaged.ini", junk);
  SettingsRecord d = Defaults();
  EXPECT_TRUE(ReadSettingsFile((dir / "damaged.ini").string(), d));
  SettingsRecord defaults = Defaults();
  EXPECT_EQ(d.WindowFontSize, 8);
  EXPECT_EQ(d.PageMargins, defaults.PageMargins);
  EXPECT_EQ(d.CurveColours, defaults.CurveColours);
  EXPECT_EQ(d.Fonts[ReportFont].Face, "Courier New");
  EXPECT_FALSE(d.WindowRead);
}

TEST(SettingsFile, FontSizeAcceptance) {
  EXPECT_TRUE(FontSizeAcceptable("12"));
  EXPECT_TRUE(FontSizeAcceptable(" 9"));
  EXPECT_FALSE(FontSizeAcceptable("0"));
  EXPECT_FALSE(FontSizeAcceptable("-3"));
  EXPECT_FALSE(FontSizeAcceptable("abc"));
  EXPECT_FALSE(FontSizeAcceptable(""));
}

// A placement stored on a larger screen is moved and, where needed, cut to
// the room of the screen it opens on.
TEST(SettingsFile, WindowPlacementFitsTheScreen) {
  const QRect screen(0, 0, 1024, 740);  // 1024 x 768 without a 28-pixel panel
  struct Case {
    QRect wanted, fitted;
  } cases[] = {
      {{100, 50, 800, 630}, {100, 50, 800, 630}},     // fits: unchanged
      {{600, 300, 800, 630}, {224, 110, 800, 630}},   // off the right and bottom: moved in
      {{-50, -20, 800, 630}, {0, 0, 800, 630}},       // off the left and top
      {{300, 200, 1600, 1100}, {0, 0, 1024, 740}},    // larger than the screen: cut
  };
  for (const Case& c : cases) EXPECT_EQ(FittedPlacement(c.wanted, screen), c.fitted) << c.wanted.x() << "," << c.wanted.y();
  // No screen known: the placement as it was.
  EXPECT_EQ(FittedPlacement({5, 6, 7, 8}, QRect()), QRect(5, 6, 7, 8));
}

// The settings go through the one writer of the user's files: a write that
// fails (a full disk, here a file-size limit) keeps the old file whole, says
// which file and why, and leaves no temporary file; a folder where no file
// can be made is passed over without a word.
TEST(SettingsFile, AFailedWriteKeepsTheOldSettingsAndSaysWhy) {
  auto dir = apptest::TempDir("ini");
  const auto path = (dir / "Solvarion.ini").string();
  SettingsRecord s = Defaults();
  s.RecentCases[1] = "/cases/kept.slc";
  ASSERT_TRUE(WriteSettingsFile(path, s));
  const std::string before = ReadAll(path);
  s.RecentCases[1] = "/cases/" + std::string(3000, 'x') + ".slc";
  const pid_t pid = ::fork();
  if (pid == 0) {
    auto port = apptest::Record();
    std::signal(SIGXFSZ, SIG_IGN);  // writes fail as on a full disk
    const rlimit limit{before.size() + 64, before.size() + 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool written = WriteSettingsFile(path, s);
    const std::vector<std::string> expected{"Unable to save the setup\r" + path + "\rFile too large"};
    ::_exit(!written && port->shown == expected ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "false, with the file and the reason";
  EXPECT_EQ(ReadAll(path), before);
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"Solvarion.ini"});

  auto port = apptest::Record();
  EXPECT_FALSE(WriteSettingsFile((dir / "missing" / "Solvarion.ini").string(), s));
  EXPECT_TRUE(port->shown.empty());
}
