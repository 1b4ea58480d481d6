// The user's files all go through one writer: a failure (a full disk)
// leaves the old file whole, a link is written through and keeps its mode;
// the copies the program makes for a run are made afresh instead.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "case/balance/reaction_analysis.h"
#include "case/tables/table_files.h"
#include "engine/base/user_files.h"
#include "case_test_support.h"

namespace solvarion::casetest {
namespace {

namespace fs = std::filesystem;

class UserFiles : public CaseFixture {
 protected:
  // Runs WRITE in a child process whose files may grow to LIMIT bytes (a
  // full disk); true when WRITE reported success.
  static bool OnAFullDisk(long limit, const std::function<bool()>& write) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::signal(SIGXFSZ, SIG_IGN);  // writes fail as on a full disk
      rlimit l{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      ::setrlimit(RLIMIT_FSIZE, &l);
      ::_exit(write() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

TEST_F(UserFiles, AWriteThatFailsLeavesTheOldFileWhole) {
  const std::vector<std::string> big(2000, std::string(60, 'x'));
  balance::BalanceAnalysis analysis;
  analysis.AnalysisLog = big;
  const std::string source = (dir_ / "source.res").string();
  ASSERT_TRUE(WriteUserFile(source, big));
  const struct {
    const char* name;
    std::function<bool(const std::string&)> write;
  } writers[] = {
      {"table.csv", [&](const std::string& p) { return WriteTableFile(p, big); }},
      {"Analysis.log", [&](const std::string& p) { return balance::WriteAnalysisLog(analysis, p); }},
      {"copy.res", [&](const std::string& p) { return CopyToUserFile(source, p); }},  // Save as copy
  };
  for (const auto& w : writers) {
    const std::string path = (dir_ / w.name).string();
    WriteText(path, "the old file\n");
    EXPECT_FALSE(OnAFullDisk(16 * 1024, [&] { return w.write(path); })) << w.name;
    EXPECT_EQ(ReadLines(path), std::vector<std::string>{"the old file"}) << w.name;
    // Through a link: the link stays, its target takes the text and keeps its mode.
    WriteText(dir_ / "target", "old\n");
    fs::permissions(dir_ / "target", fs::perms(0640));
    fs::remove(path);
    fs::create_symlink("target", path);
    EXPECT_TRUE(w.write(path)) << w.name;
    EXPECT_TRUE(fs::is_symlink(path)) << w.name;
    EXPECT_EQ(ReadLines(dir_ / "target").size(), big.size()) << w.name;
    EXPECT_EQ(fs::status(dir_ / "target").permissions() & fs::perms::all, fs::perms(0640)) << w.name;
    fs::remove(path);
  }
}

TEST_F(UserFiles, ARunCopyReplacesALinkPlantedAtItsName) {
  ASSERT_TRUE(Load("$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$CONCENTRATIONS\nCON(A)=1\n$ENDDATA\n"));
  WriteText(dir_ / "victim.txt", "victim\n");
  fs::create_symlink("victim.txt", dir_ / "copy.tmp");
  ASSERT_TRUE(SAVECASE((dir_ / "copy.tmp").string(), CaseFileKind::ProgramCopy));
  EXPECT_EQ(ReadLines(dir_ / "victim.txt"), std::vector<std::string>{"victim"});
  EXPECT_FALSE(fs::is_symlink(dir_ / "copy.tmp"));
  // The user's own case that is a link is saved into the link's target.
  fs::create_symlink("victim.txt", dir_ / "mine.slc");
  ASSERT_TRUE(SAVECASE((dir_ / "mine.slc").string()));
  EXPECT_TRUE(fs::is_symlink(dir_ / "mine.slc"));
  EXPECT_EQ(ReadLines(dir_ / "victim.txt"), ReadLines(dir_ / "copy.tmp"));
}

// A failed write says why, in the system's words, for the message that
// names the file; the next write that succeeds clears the reason.
TEST_F(UserFiles, AFailedWriteSaysWhy) {
  const std::vector<std::string> big(2000, std::string(60, 'x'));
  std::string text = "$IDENTIFICATION\n";
  for (const auto& l : big) text += " " + l + "\n";
  ASSERT_TRUE(Load(text + "$ENDDATA\n", false));  // a case larger than the full disk takes
  fs::remove(dir_ / "case.slc");
  const std::string missing = (dir_ / "no-such-folder" / "x.slc").string();
  const struct {
    const char* name;
    std::function<bool(const std::string&)> write;
  } writers[] = {
      {"lines", [&](const std::string& p) { return WriteUserFile(p, big); }},
      {"bytes", [&](const std::string& p) { return WriteUserFileBytes(p, std::string(120000, 'b')); }},
      {"run copy", [&](const std::string& p) { return WriteFreshFile(p, big); }},
      {"case", [&](const std::string& p) { return SAVECASE(p); }},
  };
  for (const auto& w : writers) {
    EXPECT_FALSE(w.write(missing)) << w.name;
    EXPECT_EQ(LastWriteFailure(), "No such file or directory") << w.name;
    EXPECT_EQ(WithWriteFailure("Error saving " + missing), "Error saving " + missing + "\rNo such file or directory");
    EXPECT_TRUE(OnAFullDisk(16 * 1024, [&] { return !w.write((dir_ / "full").string()) && LastWriteFailure() == "File too large"; }))
        << w.name;
    EXPECT_TRUE(w.write((dir_ / "fine").string())) << w.name;
    EXPECT_EQ(LastWriteFailure(), "") << w.name;
  }
  // Nothing half-written is left: only the file that was written completely.
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir_)) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"fine"});
}

}  // namespace
}  // namespace solvarion::casetest
