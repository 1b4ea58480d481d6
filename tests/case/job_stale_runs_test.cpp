// A job run again takes nothing of the run before it: its graphics table
// and report name only what this job's runs wrote (a run that writes no
// table, is stopped or is refused leaves none of its own), and no file it
// reads, under any name or link, is one of its outputs.
#include <filesystem>
#include <string>
#include <vector>

#include "case/jobs/job_document.h"
#include "case/jobs/job_file.h"
#include "case/jobs/job_run.h"
#include "engine/base/output_lock.h"
#include "job_test_support.h"

namespace solvarion::casetest {
namespace {

namespace fs = std::filesystem;

class JobStaleRuns : public JobRunTest {
 protected:
  int TableRows() const {
    int rows = 0;
    for (const auto& l : ReadLines(File("decay.tbl")))
      if (!l.empty() && l[0] != '#' && l.find_first_not_of(" ") != std::string::npos) ++rows;
    return rows;
  }
  // The fixture's steps and job, and nothing else in the folder.
  void Fresh() {
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    FreshJob();
    WriteText(File("step1.slc"), DecayCase(0.5, 0.0, 2.0));
    WriteText(File("step2.slc"), DecayCase(0.25, 0.0, 1.0, "CON( A ) = 5.0", "SAVE"));
    WriteText(Job(), JobText(true));
  }
  static std::string JobText(bool plot) {
    return std::string("$Solvarion Job\n$Job List\nSTEP 1\nCASEFILE ./step1.slc\nSTEP 2\nCASEFILE ./step2.slc\n") +
           (plot ? "$Graphics\nPLOT(TIME;PE1,PE2)\n" : "") + "$Output control\nCYCLES=2\n$End Job\n";
  }
};

// A case without graphics: its run writes no graphics table.
std::string WithoutGraphics(std::string text) {
  text.erase(text.find("$GRAPHICS"), text.find("$ENDDATA") - text.find("$GRAPHICS"));
  return text;
}

// Stops the job when the case COPY is named.
class StopAt final : public JobWindowHooks {
 public:
  explicit StopAt(std::string copy) : copy_(std::move(copy)) {}
  void caseNamed(const std::string& path) override {
    if (path == copy_) StopRequest = true;
  }

 private:
  std::string copy_;
};

TEST_F(JobStaleRuns, ARunOfThisJobThatWroteNoFileIsGivenNoneOfTheRunBefore) {
  enum class Second { NoTables, StoppedInRunOne, RefusedByALock };
  for (const Second second : {Second::NoTables, Second::StoppedInRunOne, Second::RefusedByALock}) {
    const std::string what = "case " + std::to_string(static_cast<int>(second));
    Fresh();
    ASSERT_EQ(RunJobHeadless(Job()), JobOutcome::Completed) << what;
    ASSERT_GT(TableRows(), 4) << what;
    ASSERT_TRUE(fs::exists(File("decay_1.tbl"))) << what;
    FreshJob();
    OutputLock runOne;
    JobOutcome expected = JobOutcome::Completed;
    switch (second) {
      case Second::NoTables:
        WriteText(File("step1.slc"), WithoutGraphics(DecayCase(0.1, 0.0, 2.0)));
        WriteText(File("step2.slc"), WithoutGraphics(DecayCase(0.1, 0.0, 1.0, "CON( A ) = 5.0", "SAVE")));
        WriteText(Job(), JobText(false));
        break;
      case Second::StoppedInRunOne:
        SetJobWindowHooks(std::make_shared<StopAt>(File("decay_1.tmp").string()));
        expected = JobOutcome::Interrupted;
        break;
      case Second::RefusedByALock:
        // Another program runs the first run's copy.
        ASSERT_TRUE(runOne.take(File("decay_1").string())) << what;
        expected = JobOutcome::Failed;
        break;
    }
    EXPECT_EQ(RunJobHeadless(Job()), expected) << what;
    runOne.release();
    SetJobWindowHooks(nullptr);
    StopRequest = false;
    const auto report = ReadLines(File("decay.res"));
    ASSERT_GE(report.size(), 5u) << what;
    if (second == Second::NoTables) {
      // No curve of the job before in this job's table.
      EXPECT_EQ(TableRows(), 0) << what;
      EXPECT_EQ(report[3], "  time 0.00000E+00 to 2.00000E+00 s, completed, report " + File("decay_1.res").string());
      continue;
    }
    EXPECT_EQ(TableRows(), 0) << what;
    if (second == Second::RefusedByALock) {
      // A run that wrote no report is not sent to the old one.
      EXPECT_FALSE(fs::exists(File("decay_1.res"))) << what;
      EXPECT_EQ(report[3], "  time 0.00000E+00 to 2.00000E+00 s, stopped with error(s), no report written");
      EXPECT_EQ(report[report.size() - 2], "Last report none") << what;
    }
  }
}

// A step case or the job file that is one of the job's outputs, by its name
// or through a link named otherwise: the job is refused and the file kept.
TEST_F(JobStaleRuns, AFileTheJobReadsThatIsOneOfItsOutputsRefusesTheJob) {
  const char* outputs[] = {"decay_4.tmp", "decay_3.res", "decay_2.tbl", "decay_1.sav", "decay.res", "decay.tbl",
                           "decay.rej", ".decay.lock", ".decay_2.lock"};
  for (const char* output : outputs) {
    for (const bool linked : {false, true}) {
      const std::string what = std::string(output) + (linked ? " through a link" : "");
      Fresh();
      const std::string text = DecayCase(0.25, 0.0, 1.0, "CON( A ) = 5.0", "SAVE");
      WriteText(File(output), text);
      if (linked) fs::create_symlink(output, File("s2.slc"));
      WriteText(Job(), "$Solvarion Job\n$Job List\nSTEP 1\nCASEFILE ./step1.slc\nSTEP 2\nCASEFILE ./" +
                           std::string(linked ? "s2.slc" : output) +
                           "\n$Graphics\nPLOT(TIME;PE1,PE2)\n$Output control\nCYCLES=2\n$End Job\n");
      messages_->shown.clear();
      EXPECT_EQ(RunJobHeadless(Job()), JobOutcome::Failed) << what;
      EXPECT_EQ(ReadAll(File(output)), text) << what;
      bool refused = false;
      for (const auto& m : messages_->shown) refused = refused || m.find("which the job reads") != std::string::npos;
      EXPECT_TRUE(refused) << what;
    }
  }
}

// A job named like one of its step cases ("step2.slj" beside "step2.slc")
// would write its report and graphics table over the case's, and the case's
// next run over the job's: it is refused, naming both, and writes nothing.
TEST_F(JobStaleRuns, AJobNamedLikeAStepCaseIsRefused) {
  Fresh();
  const std::string report = "a report of the case's own run\n";
  WriteText(File("step2.res"), report);
  const std::string job = File("step2.slj").string();
  WriteText(job, JobText(true));
  messages_->shown.clear();
  EXPECT_EQ(RunJobHeadless(job), JobOutcome::Failed);
  EXPECT_EQ(ReadAll(File("step2.res")), report);
  EXPECT_FALSE(fs::exists(File("step2.tbl")));
  EXPECT_FALSE(fs::exists(File("step2_1.tmp")));
  bool refused = false;
  for (const auto& m : messages_->shown)
    refused = refused || (m.find("is the report of its step case") != std::string::npos &&
                          m.find("step2.slc") != std::string::npos && m.find("This run is refused") != std::string::npos);
  EXPECT_TRUE(refused);
  // Named otherwise, the same steps run.
  EXPECT_EQ(RunJobHeadless(Job()), JobOutcome::Completed);
}

// A run's outputs (JOB_n.tmp, .res, .tbl, .sav) that are a step case's own
// results: the job is refused, naming both, and the other files are kept.
// (Step n named JOB_n.slc, as a step copied in the job list is, is run n's
// own case: that one runs, see the job list's Copy step.)
TEST_F(JobStaleRuns, RunOutputsThatAreAStepCaseResultsRefuseTheJob) {
  for (const char* kept : {"decay_2.res", "decay_2.sav"}) {
    SCOPED_TRACE(kept);
    Fresh();
    WriteText(File("decay_2.slc"), DecayCase(0.5, 0.0, 2.0));
    const std::string own = "a result of decay_2.slc's own run\n";
    WriteText(File(kept), own);
    WriteText(Job(), "$Solvarion Job\n$Job List\nSTEP 1\nCASEFILE ./decay_2.slc\nSTEP 2\nCASEFILE ./step2.slc\n"
                     "$Output control\nCYCLES=1\n$End Job\n");
    messages_->shown.clear();
    EXPECT_EQ(RunJobHeadless(Job()), JobOutcome::Failed);
    EXPECT_EQ(ReadAll(File(kept)), own);
    bool refused = false;
    for (const auto& m : messages_->shown)
      refused = refused || (m.find("is the report of its step case") != std::string::npos &&
                            m.find("decay_2.slc") != std::string::npos && m.find("This run is refused") != std::string::npos);
    EXPECT_TRUE(refused);
  }
}

// Every case a user could have beside the job (the runner reads any file as
// a case: NAME.slc, NAME.dat, NAME without an extension, a job NAME.slj,
// in any letter case, NAME.v1) whose results a file of the job would replace: a run's report,
// graphics table and save file (NAME = decay_n) or the job's own report and
// graphics table (NAME = decay). The job is refused before anything is
// written, naming the neighbour; its results stay as they were.
TEST_F(JobStaleRuns, EveryNeighbourWhoseResultsTheJobWouldWriteRefusesTheJob) {
  const struct {
    const char* base;                 // the neighbour's name without extension
    std::vector<const char*> outputs; // the job's files that are its results
    const char* said;                 // the words of the refusal
  } bases[] = {{"decay_2", {".res", ".tbl", ".sav"}, "are the results of"},
               {"decay_1", {".res", ".tbl", ".sav"}, "are the results of"},
               {"decay", {".res", ".tbl"}, "The job's files"}};
  for (const auto& b : bases) {
    for (const char* extension : {".slc", ".dat", "", ".slj", ".SLC", ".DAT", ".Slc", ".SLJ", ".v1"}) {
      if (std::string(b.base) == "decay" && std::string(extension) == ".slj") continue;  // the job itself
      const std::string neighbour = std::string(b.base) + extension;
      for (const char* output : b.outputs) {
        const std::string result = std::string(b.base) + output;
        SCOPED_TRACE(neighbour + " x " + result);
        Fresh();
        WriteText(File(neighbour), IsJobFile(neighbour) ? JobText(false) : DecayCase(0.5, 0.0, 2.0));
        const std::string own = "a result of " + neighbour + "'s own run\n";
        WriteText(File(result), own);
        messages_->shown.clear();
        EXPECT_EQ(RunJobHeadless(Job()), JobOutcome::Failed);
        EXPECT_EQ(ReadAll(File(result)), own);
        // Nothing of the job was written.
        for (const char* file : {"decay.res", "decay.tbl", "decay_1.tmp", "decay_1.res"}) {
          if (File(file) == File(result)) continue;
          EXPECT_FALSE(fs::exists(File(file))) << file;
        }
        bool refused = false;
        for (const auto& m : messages_->shown)
          refused = refused || (m.find(b.said) != std::string::npos &&
                                m.find(File(neighbour).string() + ":") != std::string::npos &&
                                m.find("This run is refused") != std::string::npos);
        EXPECT_TRUE(refused);
      }
    }
  }
  // With no such neighbour the same job runs.
  Fresh();
  EXPECT_EQ(RunJobHeadless(Job()), JobOutcome::Completed);
}

// A neighbour is judged by the stem the runner names its results by, which
// is its name up to the last dot ("decay.b_2" writes decay.res, .tbl, .sav):
// the job is refused exactly when a file it writes is such a result, the
// message naming the true files; a name that only looks like a run's
// ("decay_2.v1.slc": decay_2.v1.res) and the job's own earlier outputs are
// no clash.
TEST_F(JobStaleRuns, ANeighbourIsJudgedByTheNamesTheRunnerGivesItsResults) {
  const struct {
    const char* job;
    const char* neighbour;  // blank: none beside the steps
    const char* refusal;    // blank: the job runs
  } rows[] = {
      {"decay.slj", "decay.b_2", "The job's files @decay.res and .tbl are the results of the case @decay.b_2:"},
      {"decay.slj", "decay_2.x.v1", ""},
      {"decay.slj", "decay.err", ""},  // the runner's messages sent to a file
      {"decay.slj", "decay_2.v1.slc", ""},
      {"decay.slj", "decay_2.v1", "The job's run files @decay_2.res, .tbl and .sav are the results of the case @decay_2.v1:"},
      {"decay.slj", "decay_2", "The job's run files @decay_2.res, .tbl and .sav are the results of the case @decay_2:"},
      {"decay.slj", "decay_1.SLJ", "The job's run files @decay_1.res, .tbl and .sav are the results of the job @decay_1.SLJ:"},
      {"decay.b.slj", "decay.b_2", ""},
      {"decay.b.slj", "decay.b_2.slc", "The job's run files @decay.b_2.res, .tbl and .sav are the results of the case @decay.b_2.slc:"},
      {"decay.b.slj", "", ""},
  };
  const auto named = [&](std::string text) {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, (dir_ / "").string());
    return text;
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.job) + " beside " + row.neighbour);
    Fresh();
    const std::string job = File(row.job).string();
    WriteText(job, JobText(true));
    if (*row.neighbour)
      WriteText(File(row.neighbour), std::string(row.neighbour).ends_with(".err") ? "Simulation completed\n"
                                                                                  : DecayCase(0.5, 0.0, 2.0));
    const std::string refusal = named(row.refusal);
    for (int run = 1; run <= 2; ++run) {  // a second run beside the first one's outputs
      messages_->shown.clear();
      EXPECT_EQ(RunJobHeadless(job), refusal.empty() ? JobOutcome::Completed : JobOutcome::Failed) << run;
      bool said = false;
      for (const auto& m : messages_->shown) said = said || m.rfind(refusal + " the job would write", 0) == 0;
      if (!refusal.empty()) {
        EXPECT_TRUE(said) << run;
      }
      FreshJob();
    }
  }
}

// The runner ends with the job: it reads no case to show after it (a large
// one took seconds, a stop signal waiting for it); the window's job makes
// the last run's case the present one.
TEST_F(JobStaleRuns, OnlyAJobWithAWindowReadsTheLastRunsCaseAfterIt) {
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "window" : "runner");
    Fresh();
    CaseLoaded = false;
    EXPECT_EQ(RunJobHeadless(Job(), window), JobOutcome::Completed);
    EXPECT_EQ(CaseLoaded.load(), window);
  }
}

// A file under a name the job writes that the job did not write is kept:
// a case beside the job that named its restart file like a run's
// ("SAVE decay_2.sav"), or any other file, refuses the job before anything
// is written. The job's own earlier files are replaced.
TEST_F(JobStaleRuns, AFileUnderARunsNameThatTheJobDidNotWriteRefusesTheJob) {
  const struct {
    const char* file;
    const char* text;
  } rows[] = {
      {"decay_2.sav", "*** SOLVARION SAVE FILE FOR MANUAL RESTART\n*** other.slc 15-DEC-2026 00:38\n***\n"},
      {"decay_2.sav", "*** SOLVARION SAVE FILE FOR MANUAL RESTART\n*** /elsewhere/decay_2.tmp.slc 15-DEC-2026 00:38\n"},
      {"decay_1.res", " \n INPUT DATA FILE: other.slc\n"},
      {"decay_3.tbl", "# 15-DEC-2026 00:38 other\n#    TIME        PE1\n"},
      {"decay.rej", "notes of mine\n"},
      {"decay.res", "# Solvarion job /elsewhere/decay_old\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    Fresh();
    WriteText(File(row.file), row.text);
    messages_->shown.clear();
    EXPECT_EQ(RunJobHeadless(Job()), JobOutcome::Failed);
    EXPECT_EQ(ReadAll(File(row.file)), row.text);
    EXPECT_FALSE(fs::exists(File("decay_1.tmp")));
    bool said = false;
    for (const auto& m : messages_->shown)
      said = said || m.rfind("The file " + File(row.file).string() + " is not one the job wrote", 0) == 0;
    EXPECT_TRUE(said) << ::testing::PrintToString(messages_->shown);
  }
  // Its own files, and empty ones, are replaced: the job runs twice over.
  Fresh();
  WriteText(File("decay_2.sav"), "");
  EXPECT_EQ(RunJobHeadless(Job()), JobOutcome::Completed);
  FreshJob();
  EXPECT_EQ(RunJobHeadless(Job()), JobOutcome::Completed);
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

// A stop that comes while the job starts (a processor time limit, a
// signal) is kept: the job ends interrupted, without a result table,
// whenever it came.
TEST_F(JobRunTest, AStopAsTheJobStartsIsKept) {
  // Stops at the STOPAT-th naming of NAME (0: never), counting them.
  struct StopAtName final : JobWindowHooks {
    std::string name;
    int stopAt = 0, seen = 0;
    void caseNamed(const std::string& path) override {
      if (path == name && ++seen == stopAt) StopRequest = true;
    }
  };
  WriteText(Job(), "$Solvarion Job\n$Job List\nSTEP 1\nCASEFILE ./step1.slc\nSTEP 2\nCASEFILE ./step2.slc\n"
                   "$Graphics\nPLOT(TIME;PE1,PE2)\n$Output control\nCYCLES=1\n$End Job\n");
  for (const std::string& name : {File("step1.slc").string(), File("decay_1.tmp").string()}) {
    // The job names the case as it reads and checks it, and last as it starts.
    auto count = std::make_shared<StopAtName>();
    count->name = name;
    SetJobWindowHooks(count);
    FreshJob();
    ASSERT_EQ(RunJobHeadless(Job()), JobOutcome::Completed) << name;
    ASSERT_GE(count->seen, 1) << name;
    auto hooks = std::make_shared<StopAtName>();
    hooks->name = name;
    hooks->stopAt = count->seen;
    SetJobWindowHooks(hooks);
    FreshJob();
    // A stop as step 1 loads ends the job before it touches a file (the
    // outputs of the job before stay as they were): it writes no result table.
    std::filesystem::remove(File("decay.rej"));
    EXPECT_EQ(RunJobHeadless(Job()), JobOutcome::Interrupted) << name;
    EXPECT_FALSE(std::filesystem::exists(File("decay.rej"))) << name;
    SetJobWindowHooks(nullptr);
    StopRequest = false;
  }
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

// A job file that cannot be written completely (the graphics table under a
// file size limit) is named with the reason, and the job puts none of its
// files in place: a first run leaves no job report or table.
TEST_F(JobRunTest, AJobFileNotWrittenIsNamedWithItsReasonAndNoJobFileIsLeft) {
  namespace fs = std::filesystem;
  for (const char* name : {"decay-job.slj", "decay-fast.slc", "decay-slow.slc"})
    fs::copy_file(fs::path(SOLVARION_EXAMPLES) / name, dir_ / name);
  // 8 kB: each run's table (the first, with the rows of log time axes,
  // some 6.5 kB) fits; the job's, which gathers them, does not.
  const fs::path said = dir_ / "said.txt";
  const std::string command = "bash -c \"trap '' XFSZ; ulimit -f 8; exec '" + std::string(SOLVARION_RUNNER) + "' '" +
                              (dir_ / "decay-job.slj").string() + "'\" 2>'" + said.string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string text;
  for (const auto& line : ReadLines(said)) text += line + "\n";
  EXPECT_NE(text.find("Error saving job file " + (dir_ / "decay-job.tbl").string()), std::string::npos) << text;
  EXPECT_NE(text.find("File too large"), std::string::npos) << text;
  for (const char* name : {"decay-job.res", "decay-job.tbl", "decay-job.rej", "decay-job_1.res", "decay-job_1.tbl"})
    EXPECT_FALSE(fs::exists(dir_ / name)) << name;
}

}  // namespace
}  // namespace solvarion::casetest
