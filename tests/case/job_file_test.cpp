// The job file: writing, reading back, relative case paths, refused files
// and the plot-command form it stores.
#include <algorithm>

#include "job_test_support.h"

namespace solvarion::casetest {
namespace {

class JobFile : public CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    FreshJob();
    WriteText(dir_ / "one.slc", DecayCase(0.5, 0.0, 2.0));
    std::filesystem::create_directories(dir_ / "sub");
    WriteText(dir_ / "sub" / "two.slc", DecayCase(0.25, 0.0, 1.0));
  }
  void TearDown() override {
    FreshJob();
    CaseFixture::TearDown();
  }
  std::string Job(const std::string& name = "job.slj") const { return (dir_ / name).string(); }
  bool LoadText(const std::string& text, bool report = true) {
    WriteText(Job(), text);
    messages_->shown.clear();
    return LOADJOB(Job(), report);
  }
  std::string Error() const { return "Error loading jobfile \"" + Job() + "\""; }
  static std::string Body(const std::string& steps) {
    return "$Solvarion Job\n\n Two decays\n$Job List\n" + steps + "$Graphics\nPLOT(TIME;PE1,PE2)\n$Output control\nCYCLES=2\n$End Job\n";
  }
};

TEST_F(JobFile, ReadsStepsWithTheirCasesAndWritesThemBackUnchanged) {
  ASSERT_TRUE(LoadText(Body("STEP 1\nTSTART 5\nDURATION 9\nCASEFILE ./one.slc\n"
                            "step 2\nTSTART  2.0000000E+00\nDURATION  1.0000000E+00\nCASEFILE .\\sub\\two.slc\n")));
  EXPECT_EQ(JobState.StepCount, 2);
  EXPECT_EQ(JobState.JobCycles, 2);
  ASSERT_EQ(JobState.JobIdLineCount, 1);
  EXPECT_EQ(JobSteps.JobIdLines(1), " Two decays");
  EXPECT_EQ(JobSteps.StepCaseFiles(1), (dir_ / "one.slc").string());
  EXPECT_EQ(JobSteps.StepCaseFiles(2), (dir_ / "sub" / "two.slc").string());
  // Durations come from the cases, start times from the durations.
  EXPECT_EQ(JobSteps.StepDurations(1), 2.0);
  EXPECT_EQ(JobSteps.StepDurations(2), 1.0);
  // Step 1 starts where the file says (else at its case's TSTART), the
  // others chained after it.
  EXPECT_EQ(JobSteps.StepStartTimes(1), 5.0);
  EXPECT_EQ(JobSteps.StepStartTimes(2), 7.0);
  EXPECT_TRUE(JobState.JobChanged);  // the file's start time 2 of step 2 was not the chained 7
  EXPECT_EQ(JobState.RefSpeciesCount, 2);
  EXPECT_EQ(JobState.RefPlotExpressionCount, 2);
  ASSERT_EQ(JobState.RefPlotCommandCount, 1);
  EXPECT_EQ(JobSteps.JobListRows(0), "Step\tT_start (sec)\tDuration (sec)\tCase file");
  EXPECT_EQ(JobSteps.JobListRows(2), "  2\t7.0000000E+00\t1.0000000E+00\t" + (dir_ / "sub" / "two.slc").string());
  // The document holds the last step's case, switched to write its save file.
  EXPECT_EQ(Trim(InputFileName), (dir_ / "sub" / "two.slc").string());
  EXPECT_TRUE(RunParameters.SAVE);

  ASSERT_TRUE(SAVEJOB(Job("saved.slj")));
  const auto first = ReadLines(dir_ / "saved.slj");
  const std::vector<std::string> expected{
      "$Solvarion Job", " Two decays", "$Job List", "STEP 1", "TSTART  5.0000000E+00", "DURATION  2.0000000E+00",
      "CASEFILE ./one.slc", "STEP 2", "TSTART  7.0000000E+00", "DURATION  1.0000000E+00", "CASEFILE ./sub/two.slc",
      "$Graphics", "PLOT(TIME;PE1,PE2)", "$Output control", "CYCLES=2", "$End Job"};
  EXPECT_EQ(first, expected);

  // Read back: the same job; written again: the same bytes.
  const auto rows = JobSteps.JobListRows.vec();
  ASSERT_TRUE(LOADJOB(Job("saved.slj"), true));
  EXPECT_FALSE(JobState.JobChanged);
  EXPECT_EQ(JobState.StepCount, 2);
  EXPECT_EQ(JobState.JobCycles, 2);
  EXPECT_EQ(std::vector<std::string>(JobSteps.JobListRows.vec().begin(), JobSteps.JobListRows.vec().begin() + 3),
            std::vector<std::string>(rows.begin(), rows.begin() + 3));
  ASSERT_TRUE(SAVEJOB(Job("again.slj")));
  EXPECT_EQ(ReadLines(dir_ / "again.slj"), first);
}

// Another program (or another window) writes the job file after this window
// read it: a save asks, naming the file; No leaves the other's file as it
// is and the window's job as it holds it. A save after the window's own read
// or save asks nothing.
TEST_F(JobFile, AJobFileChangedOnDiskIsNotWrittenOverWithoutAsking) {
  for (const char answer : {'N', 'Y'}) {
    SCOPED_TRACE(answer);
    auto answering = std::make_shared<Answering>(answer);
    SetMessagePort(answering);
    ASSERT_TRUE(LoadText(Body("STEP 1\nCASEFILE ./one.slc\n")));
    ASSERT_TRUE(SAVEJOB(Job()));  // nothing else wrote it: no question
    EXPECT_TRUE(answering->asked.empty());
    JobState.JobCycles = 3;  // this window's change
    std::string other = ReadAll(Job());
    other.replace(other.find("CYCLES=2"), 8, "CYCLES=7");  // the other program's
    WriteText(Job(), other);
    const bool saved = SAVEJOB(Job());
    ASSERT_EQ(answering->asked.size(), 1u);
    EXPECT_NE(answering->asked[0].find(Job()), std::string::npos) << answering->asked[0];
    EXPECT_EQ(saved, answer == 'Y');
    const std::string now = ReadAll(Job());
    EXPECT_EQ(now.find(answer == 'Y' ? "CYCLES=7" : "CYCLES=3"), std::string::npos) << now;
    EXPECT_EQ(JobState.JobCycles, 3);  // the window keeps its change
  }
  SetMessagePort(messages_);
}

// Start times the file leaves out are filled in by the read (chained from
// the steps before) and are what a save writes; filling them in is no
// change of the job. A start time written but differing from the chained
// one is.
TEST_F(JobFile, StartTimesLeftOutAreFilledInWithoutMarkingTheJobChanged) {
  struct Case {
    const char* what;
    std::string steps;
    bool changed;
    double start1, start2;
  };
  const Case cases[] = {
      {"no times", "STEP 1\nCASEFILE ./one.slc\nSTEP 2\nCASEFILE ./sub/two.slc\n", false, 0.0, 2.0},
      {"durations only", "STEP 1\nDURATION 9\nCASEFILE ./one.slc\nSTEP 2\nDURATION 9\nCASEFILE ./sub/two.slc\n", false,
       0.0, 2.0},
      {"step 1's start only", "STEP 1\nTSTART 5\nCASEFILE ./one.slc\nSTEP 2\nCASEFILE ./sub/two.slc\n", false, 5.0,
       7.0},
      {"step 2's start only, as chained", "STEP 1\nCASEFILE ./one.slc\nSTEP 2\nTSTART 2\nCASEFILE ./sub/two.slc\n",
       false, 0.0, 2.0},
      {"step 2's start only, differing", "STEP 1\nCASEFILE ./one.slc\nSTEP 2\nTSTART 3\nCASEFILE ./sub/two.slc\n",
       true, 0.0, 2.0},
      {"steps 1 and 3 written as chained, step 2 left out",
       "STEP 1\nTSTART 5\nCASEFILE ./one.slc\nSTEP 2\nCASEFILE ./sub/two.slc\nSTEP 3\nTSTART 8\nCASEFILE ./one.slc\n",
       false, 5.0, 7.0},
  };
  for (const Case& c : cases) {
    FreshJob();
    ASSERT_TRUE(LoadText(Body(c.steps))) << c.what;
    EXPECT_EQ(JobState.JobChanged, c.changed) << c.what;
    EXPECT_EQ(JobSteps.StepStartTimes(1), c.start1) << c.what;
    EXPECT_EQ(JobSteps.StepStartTimes(2), c.start2) << c.what;
    // What the read filled in is what a save writes.
    ASSERT_TRUE(SAVEJOB(Job("saved.slj"))) << c.what;
    const auto lines = ReadLines(dir_ / "saved.slj");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "TSTART " + Fmt("(ES14.7)", {c.start2})), lines.end()) << c.what;
  }
}

TEST_F(JobFile, CasePathsAreReadAgainstTheJobsFolderWhereverTheProgramRuns) {
  // The job and its cases move to another folder together.
  const auto moved = dir_ / "moved";
  std::filesystem::create_directories(moved);
  std::filesystem::copy_file(dir_ / "one.slc", moved / "one.slc");
  WriteText(moved / "job.slj", Body("STEP 1\nCASEFILE ./one.slc\nSTEP 2\nCASEFILE one.slc\n"));
  std::filesystem::current_path(dir_ / "sub");  // a folder without one.slc
  ASSERT_TRUE(LOADJOB((moved / "job.slj").string(), true));
  EXPECT_EQ(JobSteps.StepCaseFiles(1), (moved / "one.slc").string());
  EXPECT_EQ(JobSteps.StepCaseFiles(2), (moved / "one.slc").string());

  // Written: relative inside the job's folder (sub-folders included), in
  // full outside it and for a folder that differs in letter case only.
  EXPECT_EQ(WrittenStepPath("/data/jobs/a.slc", "/data/jobs/"), "./a.slc");
  EXPECT_EQ(WrittenStepPath("/data/jobs/x/a.slc", "/data/jobs/"), "./x/a.slc");
  EXPECT_EQ(WrittenStepPath("/data/Jobs/a.slc", "/data/jobs/"), "/data/Jobs/a.slc");
  EXPECT_EQ(WrittenStepPath("/other/a.slc", "/data/jobs/"), "/other/a.slc");
  EXPECT_EQ(ResolveStepPath(".\\x\\a.slc", "/data/jobs/"), "/data/jobs/x/a.slc");
  EXPECT_EQ(ResolveStepPath("/abs/a.slc", "/data/jobs/"), "/abs/a.slc");
}

TEST_F(JobFile, BrokenFilesAreRefusedWithoutTouchingStepsThatDoNotExist) {
  struct Case {
    const char* what;
    std::string text;
    bool unexpected;
    std::string where;  // what the message says after the file's name
  };
  const std::string head = "$Solvarion Job\n$Job List\nSTEP 1\nCASEFILE ./one.slc\n";
  const std::vector<Case> cases{
      {"step number 0", Body("STEP 0\nCASEFILE ./one.slc\n"), false, "line 5: STEP 0"},
      {"negative step", Body("STEP -3\nCASEFILE ./one.slc\n"), false, "line 5: STEP -3"},
      {"first step 2", Body("STEP 2\nCASEFILE ./one.slc\n"), false, "line 5: STEP 2"},
      {"gap", Body("STEP 1\nCASEFILE ./one.slc\nSTEP 3\nCASEFILE ./one.slc\n"), false, "line 7: STEP 3"},
      {"repeat", Body("STEP 1\nCASEFILE ./one.slc\nSTEP 1\nCASEFILE ./one.slc\n"), false, "line 7: STEP 1"},
      {"step without case", Body("STEP 1\nSTEP 2\nCASEFILE ./one.slc\n"), false, "line 6: STEP 2"},
      {"no number", Body("STEP x\nCASEFILE ./one.slc\n"), false, "line 5: STEP x"},
      {"first step in small letters", Body("step 1\nCASEFILE ./one.slc\n"), false, "line 5: step 1"},
      {"no header", "$Job\n$Job List\nSTEP 1\nCASEFILE ./one.slc\n$End Job\n", false, "line 1: $Job"},
      {"no job list", "$Solvarion Job\n$Graphics\n$End Job\n", false, "line 2: $Graphics"},
      {"zero cycles", head + "$Output control\nCYCLES=0\n$End Job\n", false, "line 6: CYCLES=0"},
      {"more cycles than a job may run", head + "$Output control\nCYCLES=100001\n$End Job\n", false,
       "line 6: CYCLES=100001"},
      {"bad cycles", head + "$Output control\nCYCLE=2\n$End Job\n", false, "line 6: CYCLE=2"},
      {"no end", head, false, "the file ends after line 4 before \"$End Job\""},
      {"wrong end", head + "$End of job\n", false, "line 5: $End of job"},
      {"unexpected", head + "TEND 5\n$End Job\n", true, "line 5: TEND 5"},
      {"negative start", Body("STEP 1\nTSTART -5.0000000E+00\nCASEFILE ./one.slc\n"), false,
       "line 6: TSTART -5.0000000E+00\rTSTART MUST NOT BE NEGATIVE: -5.0000000E+00"},
      {"negative start of step 2", Body("STEP 1\nCASEFILE ./one.slc\nSTEP 2\nTSTART  -1.5\nCASEFILE ./one.slc\n"),
       false, "line 8: TSTART  -1.5\rTSTART MUST NOT BE NEGATIVE: -1.5"},
      // A time is read whole or refused: never in part, never passed over.
      {"start with a comma", Body("STEP 1\nTSTART  1,5\nCASEFILE ./one.slc\n"), false,
       "line 6: TSTART  1,5\rINVALID NUMBER: 1,5"},
      {"start not a number", Body("STEP 1\nTSTART  2x\nCASEFILE ./one.slc\n"), false,
       "line 6: TSTART  2x\rINVALID NUMBER: 2x"},
      {"start beyond every number", Body("STEP 1\nTSTART  1E400\nCASEFILE ./one.slc\n"), false,
       "line 6: TSTART  1E400\rINVALID NUMBER: 1E400"},
      {"start left out", Body("STEP 1\nTSTART\nCASEFILE ./one.slc\n"), false, "line 6: TSTART\rINVALID NUMBER:"},
      {"duration a sign", Body("STEP 1\nDURATION  -\nCASEFILE ./one.slc\n"), false,
       "line 6: DURATION  -\rINVALID NUMBER: -"},
  };
  for (const auto& c : cases) {
    FreshJob();
    EXPECT_FALSE(LoadText(c.text)) << c.what;
    EXPECT_TRUE(Shown(Error() + "\r" + c.where)) << c.what << ": " << (messages_->shown.empty() ? "" : messages_->shown.back());
    EXPECT_LE(JobState.StepCount, 1) << c.what;
    if (c.unexpected) {
      EXPECT_TRUE(Shown("Unexpected line in Job file " + Job() + "\rTEND 5")) << c.what;
    }
  }
  // The most cycles the file holds is a job's.
  FreshJob();
  EXPECT_TRUE(LoadText(head + "$Output control\nCYCLES=" + std::to_string(MaxJobCycles) + "\n$End Job\n"));
  EXPECT_EQ(JobState.JobCycles, MaxJobCycles);
  // Without REPORT nothing is said.
  FreshJob();
  EXPECT_FALSE(LoadText(Body("STEP 2\nCASEFILE ./one.slc\n"), false));
  EXPECT_TRUE(messages_->shown.empty());
  // A missing file.
  EXPECT_FALSE(LOADJOB(Job("none.slj"), true));
  EXPECT_TRUE(Shown("Can't open jobfile \"" + Job("none.slj") + "\"\rNo such file or directory"));
}

TEST_F(JobFile, AnEmptyJobSavedByTheProgramOpensAgain) {
  JobState.JobCycles = 3;
  RunParameters.PlotCommandCount = 0;  // no case in memory with plot commands
  ASSERT_TRUE(SAVEJOB(Job()));
  EXPECT_EQ(ReadLines(Job()),
            (std::vector<std::string>{"$Solvarion Job", "$Job List", "$Graphics", "$Output control", "CYCLES=3", "$End Job"}));
  JobState.JobCycles = 1;
  ASSERT_TRUE(LOADJOB(Job(), true));
  EXPECT_EQ(JobState.StepCount, 0);
  EXPECT_EQ(JobState.JobCycles, 3);
  EXPECT_EQ(JobSteps.JobListRows(0), JobListHeader());
}

TEST_F(JobFile, LongLinesAndPathsAreKeptWhole) {
  // A folder path past 260 characters, an identification line and a plot
  // command of 400 characters.
  auto deep = dir_;
  for (int i = 0; i < 6; ++i) deep /= std::string(50, static_cast<char>('a' + i));
  std::filesystem::create_directories(deep);
  WriteText(deep / "one.slc", DecayCase(0.5, 0.0, 2.0));
  ASSERT_GT((deep / "one.slc").string().size(), 260u);
  const std::string id = " " + std::string(399, 'x');
  const std::string plot = "PLOT(TIME;PE1,PE2)!" + std::string(380, 'c');
  WriteText(Job(), "$Solvarion Job\n" + id + "\n$Job List\nSTEP 1\nCASEFILE " + (deep / "one.slc").string() +
                       "\n$Graphics\n" + plot + "\n$End Job\n");
  ASSERT_TRUE(LOADJOB(Job(), true));
  EXPECT_EQ(JobSteps.StepCaseFiles(1), (deep / "one.slc").string());
  EXPECT_EQ(JobSteps.JobIdLines(1), id);
  EXPECT_EQ(JobSteps.RefPlotCommands(1), plot);
  PlotCommandList(1) = plot;
  ASSERT_TRUE(SAVEJOB(Job("saved.slj")));
  const auto lines = ReadLines(dir_ / "saved.slj");
  EXPECT_NE(std::find(lines.begin(), lines.end(), id), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), plot), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CASEFILE ." + (deep / "one.slc").string().substr(dir_.string().size())),
            lines.end());
}

TEST_F(JobFile, SavedLikeACaseThroughItsLinkWithItsModeAndAByteOrderMarkRead) {
  namespace fs = std::filesystem;
  // A byte-order mark before the header is skipped, as in a case file.
  ASSERT_TRUE(LoadText("\xEF\xBB\xBF" + Body("STEP 1\nCASEFILE ./one.slc\n")));
  EXPECT_EQ(JobState.StepCount, 1);
  // The job file is a link: the link stays, its target gets the job and
  // keeps its mode; nothing planted beside it is written through.
  WriteText(dir_ / "target.slj", "old\n");
  fs::permissions(dir_ / "target.slj", fs::perms(0640));
  fs::create_symlink("target.slj", dir_ / "link.slj");
  WriteText(dir_ / "victim.txt", "victim\n");
  fs::create_symlink("victim.txt", dir_ / "link.slj.saving");
  ASSERT_TRUE(SAVEJOB(Job("link.slj")));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.slj"));
  EXPECT_EQ(ReadLines(dir_ / "target.slj"), JobFileLines(Job("link.slj")));
  EXPECT_EQ(fs::status(dir_ / "target.slj").permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_EQ(ReadLines(dir_ / "victim.txt"), std::vector<std::string>{"victim"});
}

// White space at a line's end is blanks and tabs alike: an editor's tab
// after a case name once made the step "not exist", the tab unseen in the
// message.
TEST_F(JobFile, TabsAndBlanksAtALinesEndAreWhiteSpace) {
  for (const std::string end : {"\t", " \t", "\t \t", "\t\r"}) {
    std::string text = Body("STEP 1" + end + "\nCASEFILE ./one.slc" + end + "\nSTEP 2" + end + "\nCASEFILE .\\sub\\two.slc" +
                            end + "\n");
    text.replace(text.find("$End Job"), 8, "$End Job" + end);
    text.replace(text.find("CYCLES=2"), 8, "CYCLES=2" + end);
    messages_->shown.clear();
    EXPECT_TRUE(LoadText(text)) << ::testing::PrintToString(end) << " "
                                << (messages_->shown.empty() ? "" : messages_->shown.back());
    EXPECT_EQ(JobState.StepCount, 2);
    EXPECT_EQ(JobSteps.StepCaseFiles(1), (dir_ / "one.slc").string());
    EXPECT_EQ(JobSteps.StepCaseFiles(2), (dir_ / "sub" / "two.slc").string());
  }
  // A name in a message is quoted, so that a stray character shows.
  EXPECT_FALSE(LoadText(Body("STEP 1\nCASEFILE ./gone\x01.slc\n")));
  EXPECT_TRUE(Shown("The case file \"" + (dir_ / "gone\x01.slc").string() + "\"\rin job \"" + Job() +
                    "\" does not exist\rselect another for step #1"));
}

TEST_F(JobFile, SpeciesOfALaterStepMustBeThoseOfStepOne) {
  WriteText(dir_ / "other.slc", DecayCase(0.5, 0.0, 1.0, "CON(A) = 1.0", "PRINTS = 4\nSAVE", "PE1: A\nPE2: A"));
  std::string other = DecayCase(0.5, 0.0, 1.0);
  other.replace(other.find("RE1: A = B"), 10, "RE1: A = C");
  WriteText(dir_ / "species.slc", other);
  // Other plot expressions are read (the run checks them) ...
  EXPECT_TRUE(LoadText(Body("STEP 1\nCASEFILE ./one.slc\nSTEP 2\nCASEFILE ./other.slc\n")));
  // ... other species are not.
  EXPECT_FALSE(LoadText(Body("STEP 1\nCASEFILE ./one.slc\nSTEP 2\nCASEFILE ./species.slc\n")));
  EXPECT_TRUE(Shown("The list of species differs from the species in a previous case\rIt must be corrected for the "
                    "case file \"species.slc\" to be accepted"));
  EXPECT_TRUE(Shown(Error() + "\rline 8: CASEFILE ./species.slc"));
}

// A step whose case has an input error is told that error only: its species
// are not the case's, so no "list of species differs" beside it.
TEST_F(JobFile, AStepWithAnInputErrorIsNotComparedWithTheFirst) {
  std::string broken = DecayCase(0.5, 0.0, 1.0);
  broken.replace(broken.find("RE1: A = B; A="), 14, "RE1: A = B; A=x");
  WriteText(dir_ / "broken.slc", broken);
  LoadText(Body("STEP 1\nCASEFILE ./one.slc\nSTEP 2\nCASEFILE ./broken.slc\n"));
  EXPECT_FALSE(CaseLoaded) << "step 2's case has an input error (told in the log)";
  for (const std::string& m : messages_->shown) EXPECT_EQ(m.find("list of species differs"), std::string::npos) << m;
  // Nor is a sound step compared with a first step that did not read: it
  // gives no species to compare with.
  messages_->shown.clear();
  LoadText(Body("STEP 1\nCASEFILE ./broken.slc\nSTEP 2\nCASEFILE ./one.slc\n"));
  for (const std::string& m : messages_->shown) EXPECT_EQ(m.find("list of species differs"), std::string::npos) << m;
}

class ChoosingWindow final : public JobWindowHooks {
 public:
  std::string choice;
  std::string asked;
  std::string chooseCaseFile(const std::string& missing) override {
    asked = missing;
    return choice;
  }
};

TEST_F(JobFile, AMissingCaseFileCanBeReplacedOrEndsTheReadQuietly) {
  auto window = std::make_shared<ChoosingWindow>();
  SetJobWindowHooks(window);
  const std::string text = Body("STEP 1\nCASEFILE ./gone.slc\n");
  EXPECT_FALSE(LoadText(text));
  EXPECT_EQ(window->asked, (dir_ / "gone.slc").string());
  EXPECT_TRUE(Shown("The case file \"" + (dir_ / "gone.slc").string() + "\"\rin job \"" + Job() +
                    "\" does not exist\rselect another for step #1"));
  for (const auto& m : messages_->shown) EXPECT_NE(m.rfind(Error(), 0), 0u) << m;
  window->choice = (dir_ / "one.slc").string();
  EXPECT_TRUE(LoadText(text));
  EXPECT_EQ(JobSteps.StepCaseFiles(1), (dir_ / "one.slc").string());
  EXPECT_TRUE(JobState.JobChanged);
  SetJobWindowHooks(nullptr);
}

TEST(JobPlotCommand, BlanksBeforeTheCommentMarkGo) {
  EXPECT_EQ(JobPlotCommand("PLOT ( TIME ; PE1 , PE2 )"), "PLOT(TIME;PE1,PE2)");
  EXPECT_EQ(JobPlotCommand("PLOT(TIME; PE1)    ! two  words"), "PLOT(TIME;PE1) ! two  words");
  EXPECT_EQ(JobPlotCommand("PLOT(TIME; PE1)! a b"), "PLOT(TIME;PE1)! a b");
  EXPECT_EQ(JobPlotCommand("PLOT(TIME)   "), "PLOT(TIME)");
}

TEST(JobDocument, StepsGrowMoveAndKeepTheirStartTimesChained) {
  FreshJob();
  ENSURE_JOBS(2);
  EXPECT_EQ(JobState.StepCapacity, 2);
  EXPECT_EQ(JobSteps.StepStartTimes(2), -1.0);
  EXPECT_EQ(JobSteps.StepCaseFiles(1), "-");
  InsertJobStep(1, "/a.slc", 2.0);
  InsertJobStep(2, "/b.slc", 3.0);
  InsertJobStep(1, "/c.slc", 1.0);  // before step 1
  ASSERT_EQ(JobState.StepCount, 3);
  EXPECT_EQ(JobSteps.StepCaseFiles(1), "/c.slc");
  EXPECT_EQ(JobSteps.StepStartTimes(2), 1.0);
  EXPECT_EQ(JobSteps.StepStartTimes(3), 3.0);
  RemoveJobStep(2);  // later steps start earlier by its duration
  EXPECT_EQ(JobSteps.StepCaseFiles(2), "/b.slc");
  EXPECT_EQ(JobSteps.StepStartTimes(2), 1.0);
  UpdateStepDurations("/b.slc", 5.0);
  EXPECT_EQ(JobSteps.StepDurations(2), 5.0);
  EXPECT_EQ(JobSteps.JobListRows(2), "  2\t1.0000000E+00\t5.0000000E+00\t/b.slc");
  FreshJob();
}

}  // namespace
}  // namespace solvarion::casetest
