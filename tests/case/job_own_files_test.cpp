// A job writes only what it wrote before: a file under any name it writes
// (its report, graphics table and result table, each run's copy, report,
// graphics table and save file) is its own by the mark the job or its run
// put at a fixed place of its head, never by a text a case or the user
// chose. Files made by another case (whose identification names the job's
// copy), by the user, or by a case named like the copy elsewhere refuse the
// job before it writes anything; an earlier run of the same job, in its
// folder or moved with it, is replaced.
#include <filesystem>
#include <string>
#include <vector>

#include "case/case_files.h"
#include "case/jobs/job_run.h"
#include "case/run_copy_mark.h"
#include "job_test_support.h"

namespace solvarion::casetest {
namespace {

namespace fs = std::filesystem;

class JobOwnFiles : public JobRunTest {
 public:
  fs::path Dir() const { return dir_; }
  fs::path At(const std::string& name) const { return File(name); }
  std::string JobPath() const { return Job(); }
  // Runs the case TEXT, named NAME in the folder FOLDER, with the runner:
  // the files it writes are another case's.
  void RunCase(const fs::path& folder, const std::string& name, const std::string& text) {
    fs::create_directories(folder);
    WriteText(folder / name, text);
    ASSERT_EQ(RunRunner((folder / name).string(), (dir_ / "other.err").string()), 0) << name;
    fs::remove(dir_ / "other.err");
  }

 protected:
  // The fixture's job and its steps, and nothing else in the folder.
  void Fresh() {
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    FreshJob();
    WriteText(dir_ / "step1.slc", DecayCase(0.5, 0.0, 2.0));
    WriteText(dir_ / "step2.slc", DecayCase(0.25, 0.0, 1.0, "CON( A ) = 5.0", "SAVE"));
    WriteText(Job(), "$Solvarion Job\n$Job List\nSTEP 1\nCASEFILE ./step1.slc\nSTEP 2\nCASEFILE ./step2.slc\n"
                     "$Graphics\nPLOT(TIME;PE1,PE2)\n$Output control\nCYCLES=2\n$End Job\n");
  }
  // The files of the folder (name, text), the job's and its cases' aside.
  std::vector<std::pair<std::string, std::string>> Files() const {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.is_regular_file()) files.emplace_back(entry.path().filename().string(), ReadAll(entry.path()));
    std::sort(files.begin(), files.end());
    return files;
  }
};

// A decay case that names the job's copy COPY in its identification (as
// "continued from"), writing its save file under SAVENAME.
std::string Continuing(const std::string& copy, const std::string& saveName) {
  std::string text = DecayCase(0.5, 0.0, 2.0, "CON(A) = 1.0", "PRINTS = 4\nSAVE " + saveName);
  text.replace(text.find(" First-order"), 0, " continued from " + copy + "\n");
  return text;
}

TEST_F(JobOwnFiles, AFileUnderAnyNameTheJobWritesThatItDidNotWriteRefusesTheJob) {
  const struct {
    const char* what;
    const char* file;  // the name the job writes
    // Makes the file: another case's run, or the user's text.
    void (*make)(JobOwnFiles&);
  } rows[] = {
      {"a case's save file, its identification naming the copy", "decay_1.sav",
       [](JobOwnFiles& t) { t.RunCase(t.Dir(), "other.slc", Continuing("decay_1.tmp", "decay_1.sav")); }},
      {"a case's save file, its identification naming the copy's path", "decay_3.sav",
       [](JobOwnFiles& t) {
         t.RunCase(t.Dir(), "other.slc", Continuing((t.Dir() / "decay_3.tmp").string(), "decay_3.sav"));
       }},
      {"the save file of a case named as the copy, elsewhere", "decay_2.sav",
       [](JobOwnFiles& t) { t.RunCase(t.Dir() / "elsewhere", "decay_2.tmp", Continuing("x", "../decay_2.sav")); }},
      {"the report of a case named as the copy, elsewhere, moved in", "decay_4.res",
       [](JobOwnFiles& t) {
         t.RunCase(t.Dir() / "elsewhere", "decay_4.tmp", Continuing("decay_4.tmp", "decay_4.sav"));
         fs::rename(t.Dir() / "elsewhere" / "decay_4.res", t.At("decay_4.res"));
       }},
      {"the graphics table of a case named as the copy, elsewhere, moved in", "decay_1.tbl",
       [](JobOwnFiles& t) {
         t.RunCase(t.Dir() / "elsewhere", "decay_1.tmp", Continuing("decay_1.tmp", "decay_1.sav"));
         fs::rename(t.Dir() / "elsewhere" / "decay_1.tbl", t.At("decay_1.tbl"));
       }},
      {"the user's notes under a run's copy", "decay_1.tmp",
       [](JobOwnFiles& t) { WriteText(t.At("decay_1.tmp"), "my notes\n"); }},
      {"a case of the user's under a run's copy, naming the copy", "decay_4.tmp",
       [](JobOwnFiles& t) { WriteText(t.At("decay_4.tmp"), Continuing("decay_4.tmp", "decay_4.sav")); }},
      {"a line like the job's mark, not first", "decay_2.tmp",
       [](JobOwnFiles& t) {
         WriteText(t.At("decay_2.tmp"), "notes\n" + JobCopyMark(t.JobPath(), 2, 2) + "\n");
       }},
      {"the user's notes under a run's report", "decay_2.res",
       [](JobOwnFiles& t) { WriteText(t.At("decay_2.res"), "\n INPUT DATA FILE: my notes on decay_2.tmp\n"); }},
      {"the user's notes under the job's result table", "decay.rej",
       [](JobOwnFiles& t) { WriteText(t.At("decay.rej"), "notes\n# Sequential Analysis - Solvarion Job: decay\n"); }},
      {"the user's notes under the job's report", "decay.res",
       [](JobOwnFiles& t) { WriteText(t.At("decay.res"), "my notes on # Solvarion job decay\n"); }},
      {"the user's notes under the job's graphics table", "decay.tbl",
       [](JobOwnFiles& t) { WriteText(t.At("decay.tbl"), "# Solvarion job\n"); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Fresh();
    row.make(*this);
    if (HasFatalFailure()) return;
    const std::string made = ReadAll(File(row.file));
    ASSERT_FALSE(made.empty());
    const auto before = Files();
    messages_->shown.clear();
    EXPECT_EQ(RunJobHeadless(Job()), JobOutcome::Failed);
    // Refused before anything was written: every file as it was.
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(ReadAll(File(row.file)), made);
    bool said = false;
    for (const auto& m : messages_->shown)
      said = said || m.rfind("The file " + File(row.file).string() + " is not one the job wrote", 0) == 0;
    EXPECT_TRUE(said) << ::testing::PrintToString(messages_->shown);
  }
}

// The job's own files of an earlier run are replaced: in its folder, after
// the job and its cases were moved to another folder, and after a copy of
// the folder (the earlier copies still there); so are empty files and the
// copies Analyze wrote of a step.
TEST_F(JobOwnFiles, TheFilesOfAnEarlierRunOfTheJobAreReplaced) {
  Fresh();
  ASSERT_EQ(RunJobHeadless(Job()), JobOutcome::Completed);
  const std::string first = ReadAll(File("decay_1.tmp"));
  EXPECT_EQ(first.substr(0, first.find('\n')), JobCopyMark(Job(), 1, 1));
  FreshJob();
  WriteText(File("decay_2.sav"), "");
  ASSERT_EQ(RunJobHeadless(Job()), JobOutcome::Completed);
  EXPECT_FALSE(ReadAll(File("decay_2.sav")).empty());
  // Moved, and copied.
  for (const bool copied : {false, true}) {
    SCOPED_TRACE(copied ? "copied" : "moved");
    const fs::path to = dir_.parent_path() / (dir_.filename().string() + (copied ? "-copy" : "-moved"));
    fs::remove_all(to);
    fs::copy(dir_, to, fs::copy_options::recursive);
    if (!copied) fs::remove_all(dir_);
    FreshJob();
    messages_->shown.clear();
    EXPECT_EQ(RunJobHeadless((to / "decay.slj").string()), JobOutcome::Completed)
        << ::testing::PrintToString(messages_->shown);
    if (!copied) fs::rename(to, dir_);
    else fs::remove_all(to);
  }
}

// The mark is the copy's, not the case's: a case read from a run's copy and
// saved as the user's case does not carry it, and the runner runs the copy
// as the case.
TEST_F(JobOwnFiles, ACaseReadFromACopyIsSavedWithoutTheCopysMark) {
  Fresh();
  ASSERT_EQ(RunJobHeadless(Job()), JobOutcome::Completed);
  ASSERT_TRUE(IsRunCopyMark(ReadLines(File("decay_2.tmp")).front()));
  ASSERT_TRUE(LOADCASE(File("decay_2.tmp").string(), false));
  ASSERT_TRUE(SAVECASE(File("mine.slc").string()));
  const auto lines = ReadLines(File("mine.slc"));
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) EXPECT_FALSE(IsRunCopyMark(line)) << line;
  EXPECT_EQ(RunRunner(File("decay_2.tmp").string(), File("copy.err").string()), 0);
}

}  // namespace
}  // namespace solvarion::casetest
