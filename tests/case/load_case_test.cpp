// Loading a case: the three outcomes, the error listing, the file date and
// what the window is asked to do.
#include "case_test_support.h"
#include "engine/base/user_files.h"

namespace solvarion::casetest {
namespace {

// Loads small cases through the fixture and checks the values, flags, messages and files that
// result. A window that only records its calls stands in for the real one, so a test can tell
// whether the log or the error listing was asked for. Errors take two ways: some are listed in the
// log while reading goes on, others stop the reading, and then the document holds only part of the
// file and must not be saved.
class RecordingWindow final : public CaseWindowHooks {
 public:
  std::vector<std::string> calls;
  void showParameters() override { calls.push_back("showParameters"); }
  void showLog() override { calls.push_back("showLog"); }
  void showErrorListing(const std::string& path, const std::string& title) override {
    calls.push_back("listing " + title);
    listing = path;
  }
  void clearGraphicsBoxes() override { calls.push_back("clearGraphicsBoxes"); }
  std::string listing;
};

// Keeps its own pointer to the recording window, so a test can look at the calls after a load. The
// hooks are taken out before the base fixture is torn down, and no later test reports to this
// window.
class CaseLoader : public CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    window_ = std::make_shared<RecordingWindow>();
    SetCaseWindowHooks(window_);
  }
  void TearDown() override {
    SetCaseWindowHooks(nullptr);
    CaseFixture::TearDown();
  }
  // Compares whole strings, so a listing is found only with its full title. How often a call came,
  // or in what order, is not checked.
  bool Called(const std::string& what) const {
    return std::find(window_->calls.begin(), window_->calls.end(), what) != window_->calls.end();
  }
  std::shared_ptr<RecordingWindow> window_;
};

TEST(CaseDate, TextOfAFileTime) {
  std::tm t{};
  t.tm_year = 2023 - 1900;
  // tm_mon counts from 0, so 2 is March. In the second date the month and weekday stay 0, January
  // and Sunday; there the hour is padded to 09 but the day is not.
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_wday = 2;
  t.tm_hour = 14;
  t.tm_min = 5;
  EXPECT_EQ(CaseDateText(t), "Tue 7-mar-2023 14:05");
  t = {};
  t.tm_year = 2023 - 1900;
  t.tm_mday = 1;
  t.tm_hour = 9;
  t.tm_min = 5;
  EXPECT_EQ(CaseDateText(t), "Sun 1-jan-2023 09:05");
}

TEST_F(CaseLoader, CleanLoad) {
  ASSERT_TRUE(Load("$INTEGRATION\nTEND=5\n$ENDDATA\n"));
  EXPECT_TRUE(CaseLoaded);
  EXPECT_FALSE(CaseLoading);
  EXPECT_FALSE(CaseChanged);
  EXPECT_TRUE(Called("clearGraphicsBoxes"));
  EXPECT_TRUE(Called("showParameters"));
  EXPECT_EQ(CaseFileDate.size() >= 17u, true);
  // The working folder may be reported with links resolved, so the test folder is made canonical
  // before comparing.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir_));
  EXPECT_EQ(InputFileName, (dir_ / "case.slc").string());
}

TEST_F(CaseLoader, MissingFileLeavesAnEmptyDocument) {
  // The first load sets TEND to 5; without it, the 0.0 found after the failed load would not show
  // that the old case was cleared.
  ASSERT_TRUE(Load("$INTEGRATION\nTEND=5\n$ENDDATA\n"));
  messages_->shown.clear();
  EXPECT_FALSE(LOADCASE((dir_ / "nothing.slc").string(), true));
  EXPECT_TRUE(Shown("Error opening input file :" + (dir_ / "nothing.slc").string()));
  EXPECT_EQ(RunParameters.TEND, 0.0);
  EXPECT_FALSE(CaseLoaded);
}

TEST_F(CaseLoader, ErrorsListedInTheLogShowTheLog) {
  EXPECT_FALSE(Load("$INTEGRATION\nTEND=x\nEPS=y\n$ENDDATA\n"));
  EXPECT_TRUE(InputErrorsFound);
  EXPECT_TRUE(Called("showLog"));
  EXPECT_FALSE(CaseLoaded);
  EXPECT_EQ(ErrorText, "Errors in input");
}

TEST_F(CaseLoader, SingleErrorShowsItAndTheErrorListing) {
  // 302 characters: short enough to be read as a case line, but longer than the 200 the listing
  // keeps of a line.
  const std::string longLine = "! " + std::string(300, 'y');
  EXPECT_FALSE(Load("$CHEMICAL\nRE1: A = B ; A=1\n" + longLine + "\n$OUTPUTCONTROL\nPRINTONLY(A)\nPRINTONLY(B)\n$ENDDATA\n"));
  ASSERT_EQ(messages_->shown.size(), 2u);
  EXPECT_EQ(messages_->shown[0], "Duplicate command: PRINTONLY(...\rPRINTONLY(B)");
  EXPECT_EQ(messages_->shown[1], "Error in input: Duplicate command: PRINTONLY(...\rPRINTONLY(B)\rCheck the whole case");
  EXPECT_TRUE(Called("listing Erroneous Casefile:"));
  const auto listing = ReadLines(window_->listing);
  ASSERT_EQ(listing.size(), 7u);
  EXPECT_EQ(listing[2], longLine.substr(0, 200));
  EXPECT_EQ(std::filesystem::path(window_->listing).filename(), "Solvarion_errors.tmp");
}

TEST_F(CaseLoader, LineTooLongFailsTheLoad) {
  // The mark and 1100 letters make the 1101 characters of the message, over the limit of 1023.
  EXPECT_FALSE(Load("$INTEGRATION\nTEND=5\n!" + std::string(1100, 'z') + "\nEPS=1E-6\n$ENDDATA\n"));
  EXPECT_EQ(ErrorText, "Input line too long");
  EXPECT_TRUE(Shown("Error in input: Input line too long\rLine 3: 1101 characters (at most 1023)\rCheck the whole case"));
  EXPECT_FALSE(CaseLoaded);
}

// A reading that stops before the end of the file leaves only the part read
// in the document: it is never written as the case, by any kind of save,
// and it is not marked changed (which would offer to save it). A case whose
// errors were only listed was read to its end and can be saved, mended.
TEST_F(CaseLoader, ACaseReadOnlyInPartIsNeverSaved) {
  // Follows the place where the reading stops, so these lines would be lost if the part read were
  // saved over the file.
  const std::string rest = "RE2: B = C ; A=2\n$INTEGRATION\nTEND=5\n$ENDDATA\n";
  const struct {
    const char* what;
    std::string text;
    std::string why;
  } cut[] = {
      {"line too long", "$CHEMICAL\nRE1: A = B ; A=1\n!" + std::string(1100, 'z') + "\n" + rest, "line 3 is too long"},
      {"unknown list", "$CHEMICAL\nRE1: A = B ; A=1\nTEMP2=5\n" + rest, "the list TEMP is unknown"},
  };
  for (const auto& c : cut) {
    for (const bool showmsg : {true, false}) {
      EXPECT_FALSE(Load(c.text, showmsg)) << c.what;
      const std::string path = (dir_ / "case.slc").string();
      // Read before the save attempts, to show afterwards that none of them changed the case file.
      const std::vector<std::string> file = ReadLines(path);
      EXPECT_EQ(CaseReadCut, "Only part of the case file " + path + " was read: " + c.why) << c.what;
      EXPECT_FALSE(CaseChanged) << c.what;
      EXPECT_FALSE(CaseLoaded) << c.what;
      // Every kind of write is refused, saying why; no file is touched.
      for (const CaseFileKind kind : {CaseFileKind::User, CaseFileKind::ProgramCopy}) {
        EXPECT_FALSE(SAVECASE(path, kind)) << c.what;
        EXPECT_FALSE(SAVECASE((dir_ / "other.slc").string(), kind)) << c.what;
        EXPECT_EQ(LastWriteFailure(), CaseSaveRefusal()) << c.what;
      }
      EXPECT_NE(CaseSaveRefusal().find("Mend the file and load it again"), std::string::npos);
      EXPECT_EQ(ReadLines(path), file) << c.what;
      EXPECT_FALSE(std::filesystem::exists(dir_ / "other.slc")) << c.what;
      EXPECT_FALSE(CaseLoaded) << c.what;
    }
  }

  // Errors only listed: the whole file was read; the mended case is saved.
  EXPECT_FALSE(Load("$CHEMICAL\nRE1: A = B ; A=1\n$INTEGRATION\nTEND=x\n$ENDDATA\n"));
  EXPECT_EQ(CaseReadCut, "");
  EXPECT_EQ(CaseSaveRefusal(), "");
  // This save creates other.slc, so it has to come after the loop, which checks that no such file
  // exists.
  EXPECT_TRUE(SAVECASE((dir_ / "other.slc").string()));

  // A clean load, and a new case, are whole again.
  EXPECT_FALSE(Load(cut[0].text));
  EXPECT_TRUE(Load("$INTEGRATION\nTEND=5\n$ENDDATA\n"));
  EXPECT_TRUE(SAVECASE((dir_ / "other.slc").string()));
  // Cuts the reading short again. After the clean load there would be no refusal left for
  // DEFAULT_VALUES to clear.
  EXPECT_FALSE(Load(cut[0].text));
  DEFAULT_VALUES();
  EXPECT_EQ(CaseSaveRefusal(), "");
}

TEST_F(CaseLoader, SilentLoadShowsTheLogInsteadOfTheListing) {
  EXPECT_FALSE(Load("$ISOTOPES\nGA(OH)=1\n$ENDDATA\n", false));
  EXPECT_EQ(ErrorText, "ISOTOPE ERROR: G-VALUE FOR UNKNOWN SPECIES:");
  EXPECT_TRUE(Called("showLog"));
  EXPECT_FALSE(Called("listing Erroneous Casefile:"));
}

TEST_F(CaseLoader, LogSinkReceivesTheErrorLines) {
  struct Sink : CaseLog {
    std::vector<std::string> lines;
    // The text arrives as a view, so it is copied into a string that outlives the call.
    void line(std::string_view t) override { lines.emplace_back(t); }
  };
  auto sink = std::make_shared<Sink>();
  SetCaseLog(sink);
  Load("$INTEGRATION\nTEND=x\n$ENDDATA\n", false);
  SetCaseLog(nullptr);
  // The caret stands under the value that cannot be read: 35 characters come before the quoted
  // line and TEND= takes 5 more, so 40 blanks put it below the x.
  EXPECT_EQ(sink->lines,
            (std::vector<std::string>{"Syntax-error reading line      2: \"TEND=x\" in Integration Parameters",
                                      std::string(40, ' ') + "^"}));
}

TEST_F(CaseLoader, TemperatureKeepsItsCaseValue) {
  ASSERT_TRUE(Load("$INTEGRATION\nTEND=5\n$ENDDATA\n"));
  // The case gives no TEMP, and the load leaves it at 0 instead of filling in a temperature.
  EXPECT_EQ(RunParameters.TEMP, 0.0);
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

TEST_F(CaseFixture, RelativeCasePathFindsItsFilesAfterTheFolderChange) {
  std::filesystem::create_directories(dir_ / "sub");
  WriteText(dir_ / "sub" / "rel.slc", "$OUTPUTCONTROL\nPRINTONLY(A)\nPRINTONLY(B)\n$ENDDATA\n");
  std::filesystem::current_path(dir_);
  // The load moves into sub, where the same relative path would mean sub/sub/rel.slc. The path
  // must therefore be settled before the folder changes.
  EXPECT_FALSE(LOADCASE("sub/rel.slc", true));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir_ / "sub"));
  // A single error: the listing goes next to the case.
  EXPECT_EQ(ReadLines(dir_ / "sub" / "Solvarion_errors.tmp"),
            (std::vector<std::string>{"$OUTPUTCONTROL", "PRINTONLY(A)", "PRINTONLY(B)", "$ENDDATA"}));
}

}  // namespace
}  // namespace solvarion::casetest
