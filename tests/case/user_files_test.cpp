// The user's files all go through one writer: a failure (a full disk)
// leaves the old file whole, a link is written through and keeps its mode;
// the copies the program makes for a run are made afresh instead.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
    bool throughLinks = true;  // a file the user named; else one of the program's own
  } writers[] = {
      {"table.csv", [&](const std::string& p) { return WriteTableFile(p, big); }},
      {"Analysis.log", [&](const std::string& p) { return balance::WriteAnalysisLog(analysis, p); }, false},
      {"copy.res", [&](const std::string& p) { return CopyToUserFile(source, p); }},  // Save as copy
  };
  for (const auto& w : writers) {
    const std::string path = (dir_ / w.name).string();
    WriteText(path, "the old file\n");
    EXPECT_FALSE(OnAFullDisk(16 * 1024, [&] { return w.write(path); })) << w.name;
    EXPECT_EQ(ReadLines(path), std::vector<std::string>{"the old file"}) << w.name;
    // Through a link: the link stays, its target takes the text and keeps
    // its mode. The balance report, a name the program picks, replaces a
    // link planted at it instead: the file it points at is left alone.
    WriteText(dir_ / "target", "old\n");
    fs::permissions(dir_ / "target", fs::perms(0640));
    fs::remove(path);
    fs::create_symlink("target", path);
    EXPECT_TRUE(w.write(path)) << w.name;
    if (w.throughLinks) {
      EXPECT_TRUE(fs::is_symlink(path)) << w.name;
      EXPECT_EQ(ReadLines(dir_ / "target").size(), big.size()) << w.name;
      EXPECT_EQ(fs::status(dir_ / "target").permissions() & fs::perms::all, fs::perms(0640)) << w.name;
    } else {
      EXPECT_FALSE(fs::is_symlink(path)) << w.name;
      EXPECT_EQ(ReadLines(dir_ / "target"), std::vector<std::string>{"old"}) << w.name;
      EXPECT_EQ(ReadLines(path).size(), big.size()) << w.name;
    }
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

// Every writer of the user's and the program's files refuses a name that is
// a FIFO (the open would wait for a reader for ever), a device or a folder,
// and says why; the FIFO is left as it was and nothing reaches it.
TEST_F(UserFiles, NoWriterOpensAFifoADeviceOrAFolder) {
  ASSERT_TRUE(Load("$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$CONCENTRATIONS\nCON(A)=1\n$ENDDATA\n", false));
  const std::vector<std::string> lines{"a line"};
  balance::BalanceAnalysis analysis;
  analysis.AnalysisLog = lines;
  const std::string source = (dir_ / "source.res").string();
  ASSERT_TRUE(WriteUserFile(source, lines));
  const std::string fifo = (dir_ / "pipe.slc").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A reader that takes nothing: a writer that wrongly opens the FIFO
  // writes into it instead of waiting, and the test sees it.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fs::create_symlink(fifo, dir_ / "link.slc");
  fs::create_directories(dir_ / "folder.slc");
  const struct {
    const char* name;
    std::function<bool(const std::string&)> write;
  } writers[] = {
      {"case", [](const std::string& p) { return SAVECASE(p); }},
      {"run copy", [](const std::string& p) { return SAVECASE(p, CaseFileKind::ProgramCopy); }},
      {"lines", [&](const std::string& p) { return WriteUserFile(p, lines); }},
      {"bytes", [](const std::string& p) { return WriteUserFileBytes(p, "bytes"); }},
      {"copy", [&](const std::string& p) { return CopyToUserFile(source, p); }},
      {"table", [&](const std::string& p) { return WriteTableFile(p, lines); }},
      {"balance report", [&](const std::string& p) { return balance::WriteAnalysisLog(analysis, p); }},
  };
  for (const auto& w : writers) {
    for (const std::string& target : {fifo, (dir_ / "link.slc").string(), std::string("/dev/null")}) {
      // A program file replaces a link planted at its name (never writes through it).
      if (std::string(w.name) == "run copy" || std::string(w.name) == "balance report")
        if (fs::is_symlink(target)) continue;
      EXPECT_FALSE(w.write(target)) << w.name << " " << target;
      EXPECT_EQ(LastWriteFailure(), "Not a regular file (a folder, a pipe or a device)") << w.name << " " << target;
    }
    EXPECT_FALSE(w.write((dir_ / "folder.slc").string())) << w.name;
    EXPECT_EQ(LastWriteFailure(), "Is a directory") << w.name;
  }
  char byte;
  EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing reached the pipe";
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.slc"));
}

}  // namespace
}  // namespace solvarion::casetest
