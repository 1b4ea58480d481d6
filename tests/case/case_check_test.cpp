// The run's verdict on a changed case: every line the run refuses is refused
// with the run's message naming it, the document is left as it was, and
// the copy of the program that judges leaves nothing behind.
#include "case/case_check.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "case/case_document.h"
#include "case/check_unanswered.h"
#include "engine/base/fork_locks.h"
#include "engine/base/messages.h"

#include "check_answer.h"
#include "job_test_support.h"

namespace solvarion::casetest {
namespace {

class CaseCheck : public CaseFixture {};

TEST_F(CaseCheck, TheRunsMessageNamesTheLineAndTheDocumentStaysAsItWas) {
  ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
  const std::vector<std::string> before = Snapshot();
  struct Bad {
    std::string line;
    std::string message;  // the start of the run's message
  };
  const std::vector<Bad> bad{
      {"RE2: A + B + C = D; A=1", "ORDER OF REACTION EXCEEDS 2"},
      {"RE2: X = Y[2+]; A=1", "ELECTRO NEUTRALITY VIOLATED"},
      {"RE2: E = F[+]; A=1", "ELECTRO NEUTRALITY VIOLATED"},
      {"RE2: 3*G = H; A=1", "STOICHIOMETRIC FACTOR EXCEEDS 2"},
      {"RE2: \xE4 = P; A=1", "ILLEGAL SYNTAX"},
      {"RE2: A = C; A=abc", ""},
      {"RE2: A = C; A=<NOSUCH", ""},
      {"RE2: A = C; A=2,5E3", ""},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.line);
    const CaseRefusal r = CheckListChange(CaseList::Reactions, [&](CaseListEditor& list) { list.set(2, b.line); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r.message.rfind(b.message, 0), 0u) << r.text();
    EXPECT_TRUE(RefusalNames(r, b.line)) << r.text();
    EXPECT_EQ(Snapshot(), before);
  }
  EXPECT_FALSE(CheckListChange(CaseList::Reactions, [](CaseListEditor& list) { list.set(2, "RE2: B = C; A=1"); }));
  EXPECT_FALSE(CheckListChange(CaseList::GValues, [](CaseListEditor& list) { list.append("G(B)=0.1"); }));
  const CaseRefusal g = CheckListChange(CaseList::GValues, [](CaseListEditor& list) { list.append("G(Q)=0.1"); });
  EXPECT_TRUE(g) << g.text();
  EXPECT_EQ(Snapshot(), before);
}

// Expressions the compiler lets through but the run's evaluator refuses at
// the first step are refused with the run's message; well-formed ones are
// taken.
TEST_F(CaseCheck, ExpressionsTheRunRefusesAtItsStartAreRefusedWithItsMessage) {
  std::ifstream in(std::string(SOLVARION_EXAMPLES) + "/parameters-exchange.slc", std::ios::binary);
  ASSERT_TRUE(in);
  const std::string base((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct Line {
    std::string block;    // the block header the line goes under
    std::string line;
    std::string message;  // the start of the run's message; blank: taken
  };
  const std::vector<Line> lines{
      {"$REFRESHABLE PARAMETERS", "<KY = KT+", "RP EXPRESSION ILLEGAL:"},
      {"$REFRESHABLE PARAMETERS", "<KZ = (KT", "RP EXPRESSION ILLEGAL:"},
      {"$REFRESHABLE PARAMETERS", "<KW = KT**", "RP EXPRESSION ILLEGAL:"},
      {"$EXCHANGE EQUATIONS", "d(A)/dt = KT*", "F ERROR: EXCHANGE EXPRESSION ILLEGAL:"},
      {"$GRAPHICS", "PE4:(A+B", "PLOT EXPRESSION ILLEGAL:"},
      {"$GRAPHICS", "PE4:A+*B", "PLOT EXPRESSION ILLEGAL:"},
      {"$REFRESHABLE PARAMETERS", "<KY = KT+1", ""},
      {"$REFRESHABLE PARAMETERS", "<KZ = (KT)^2-SQRT(KT)", ""},
      {"$EXCHANGE EQUATIONS", "d(A)/dt = -KT*A", ""},
      {"$GRAPHICS", "PE4:(A+B)*1E3", ""},
      {"$GRAPHICS", "PE4:-A'/(1+B)", ""},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.line);
    std::string text = base;
    const auto at = text.find(l.block + "\n");
    ASSERT_NE(at, std::string::npos);
    text.insert(at + l.block.size() + 1, l.line + "\n");
    const std::filesystem::path file = dir_ / "changed.slc";
    WriteText(file, text);
    const CaseRefusal r = CheckCaseFile(file.string());
    if (l.message.empty()) {
      EXPECT_FALSE(r) << r.text();
    } else {
      EXPECT_EQ(r.message.rfind(l.message, 0), 0u) << r.text();
      // The line named is the expression's text as the run stores it.
      const auto squeezed = [](std::string t) {
        std::erase(t, ' ');
        for (char& c : t) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        return t;
      };
      EXPECT_FALSE(r.line.empty()) << r.text();
      EXPECT_NE(squeezed(l.line).find(squeezed(r.line)), std::string::npos) << r.text();
    }
  }
}

}  // namespace
}  // namespace solvarion::casetest


namespace solvarion::casetest {
namespace {

// Whatever way the check's copy of the program ends (an answer, a change
// that throws, a copy that dies, one that never answers and is stopped at
// the wait's end), it is reaped and leaves no file behind; the verdict is a
// refusal unless the reader took the case.
TEST_F(CaseCheck, NoCopyOfTheProgramNorFileOfItIsLeftWhateverWayTheCheckEnds) {
  ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
  const std::filesystem::path tmp = dir_ / "tmp";
  std::filesystem::create_directories(tmp);
  const char* before = std::getenv("TMPDIR");
  const std::string kept = before ? before : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  struct Way {
    const char* what;
    std::function<void()> change;
    bool refused;
  };
  const std::vector<Way> ways{
      {"taken", [] { EditCaseList(CaseList::GValues, [](CaseListEditor& l) { l.append("G(B)=0.1"); }, true); }, false},
      {"refused", [] { EditCaseList(CaseList::GValues, [](CaseListEditor& l) { l.append("G(Q)=0.1"); }, true); }, true},
      {"the change throws", [] { throw std::runtime_error("no"); }, true},
      {"the copy dies", [] { ::raise(SIGKILL); }, true},
      {"the copy never answers", [] { ::pause(); }, true},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.what);
    const CaseRefusal r = CheckCaseChange(w.change, std::chrono::milliseconds(3000));
    EXPECT_EQ(static_cast<bool>(r), w.refused) << r.text();
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
    // The warm readers kept for the next check are no copy: let go, every
    // process the check started is reaped.
    EndWarmCaseCheckers();
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "a copy of the program was not reaped";
  }
  if (before) ::setenv("TMPDIR", kept.c_str(), 1);
  else ::unsetenv("TMPDIR");
}

// A copy that has written its whole answer but whose end does not come
// (here a process it started keeps the answer's pipe open until the test
// lets it go) is not waited for: the answer is taken as it arrives. A check
// that waited for the end would be stopped at its limit and refuse the
// change for that.
TEST_F(CaseCheck, AWholeAnswerIsTakenWhenItArrivesWhateverTheCopysEnd) {
  ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
  struct Way {
    const char* what;
    const char* line;
    bool refused;
  };
  for (const Way w : {Way{"taken", "G(B)=0.1", false}, Way{"refused", "G(Q)=0.1", true}}) {
    SCOPED_TRACE(w.what);
    int latch[2];
    ASSERT_EQ(::pipe(latch), 0);
    const CaseRefusal r = CheckCaseChange(
        [&] {
          if (::fork() == 0) {
            ::close(latch[1]);
            char c;
            while (::read(latch[0], &c, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
          }
          EditCaseList(CaseList::GValues, [&](CaseListEditor& l) { l.append(w.line); }, true);
        },
        std::chrono::milliseconds(60000));
    ::close(latch[0]);
    ::close(latch[1]);  // the copy's process ends
    EXPECT_EQ(static_cast<bool>(r), w.refused) << r.text();
    if (w.refused) {
      EXPECT_TRUE(RefusalNames(r, w.line)) << r.text();
    }
  }
}

// The wait is the port's: it is asked while the copy works, and a cancel
// stops the copy at once, takes nothing and leaves nothing behind.
TEST_F(CaseCheck, TheWaitPortIsAskedAndItsCancelStopsTheCopy) {
  ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
  // The copy of the slow check waits until the port has been asked five
  // times; the port cancels at its CANCELAT-th question.
  int latch[2];
  ASSERT_EQ(::pipe(latch), 0);
  struct CountingPort final : CaseCheckWaitPort {
    int latch = -1;
    int cancelAt = -1;
    int asked = 0, ended = 0;
    bool waiting(std::chrono::milliseconds) override {
      if (++asked == 5 && latch >= 0) (void)!::write(latch, "x", 1);
      return cancelAt < 0 || asked < cancelAt;
    }
    void done() override { ++ended; }
  };
  const std::filesystem::path tmp = dir_ / "tmp-cancel";
  std::filesystem::create_directories(tmp);
  const char* before = std::getenv("TMPDIR");
  const std::string kept = before ? before : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  auto port = std::make_shared<CountingPort>();
  port->latch = latch[1];
  SetCaseCheckWaitPort(port);
  // A slow copy: asked while it works, and its answer taken.
  const CaseRefusal slow = CheckCaseChange([&] {
    char c;
    while (::read(latch[0], &c, 1) < 0 && errno == EINTR) {
    }
  });
  ::close(latch[0]);
  ::close(latch[1]);
  EXPECT_FALSE(slow) << slow.text();
  EXPECT_GE(port->asked, 5);
  EXPECT_EQ(port->ended, 1);
  // Cancelled at the third question of a copy that would never answer: the
  // check ends then, not at its limit of a minute (which would refuse the
  // change as unanswered, not as cancelled).
  port->latch = -1;
  port->asked = 0;
  port->cancelAt = 3;
  const CaseRefusal r = CheckCaseChange([] { ::pause(); });
  EXPECT_TRUE(CheckCancelled(r)) << r.text();
  EXPECT_EQ(port->asked, 3);
  EXPECT_EQ(port->ended, 2);
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "a copy of the program was not reaped";
  // Accept all cancelled: nothing is taken.
  port->asked = 0;
  std::vector<int> taken;
  const auto refused = CheckItemsChange({"G(B)=0.1"}, [](const std::vector<int>&) { ::pause(); }, taken);
  EXPECT_TRUE(taken.empty());
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_TRUE(CheckCancelled(refused[0]));
  SetCaseCheckWaitPort(nullptr);
  if (before) ::setenv("TMPDIR", kept.c_str(), 1);
  else ::unsetenv("TMPDIR");
}

// A lock of the engine's shared areas held by another thread when the copy
// is made does not stop the copy: it finds it free.
TEST_F(CaseCheck, AnEngineLockHeldByAnotherThreadDoesNotStopTheCheck) {
  ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
  std::mutex& port = MessagePortLockForFork();
  std::atomic<bool> holding{false}, done{false};
  std::thread other([&] {
    // Takes the lock again and again, as a worker showing messages does.
    while (!done) {
      {
        std::lock_guard<std::mutex> guard(port);
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  while (!holding) std::this_thread::yield();
  for (int i = 0; i < 20; ++i) {
    const CaseRefusal r = CheckCaseChange(
        [] { EditCaseList(CaseList::GValues, [](CaseListEditor& l) { l.append("G(Q)=0.1"); }, true); },
        std::chrono::milliseconds(10000));
    EXPECT_EQ(r.message.rfind("G-VALUE ERROR: UNKNOWN SPECIES:", 0), 0u) << r.text();
  }
  done = true;
  other.join();
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

// The window's log is a file: what the change logs in the copy of the
// program never reaches it (the user's log holds only what was stored).
TEST_F(CaseCheck, WhatTheCopyLogsNeverReachesTheWindowsLog) {
  ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
  struct FileLog final : CaseLog {
    explicit FileLog(std::filesystem::path p) : path(std::move(p)) {}
    void line(std::string_view text) override { std::ofstream(path, std::ios::app) << text << '\n'; }
    std::filesystem::path path;
  };
  const std::filesystem::path file = dir_ / "window.log";
  ScopedCaseLog scoped(std::make_shared<FileLog>(file));
  const CaseRefusal r = CheckCaseChange([] {
    LogLine("a line of the copy");
    EditCaseList(CaseList::GValues, [](CaseListEditor& l) { l.append("G(B)=0.1"); }, true);
  });
  EXPECT_FALSE(r) << r.text();
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

// A value the run refuses survives the writer: a copy of the case (a job's
// run, the window's run after an edit) is refused as the case itself is,
// with the same message on the same keyword, never run with a default.
TEST_F(CaseCheck, ACopyIsRefusedAsTheCaseItselfIs) {
  struct Bad {
    std::string block;
    std::string line;
    std::string key;  // what the refused line starts with
  };
  const std::vector<Bad> bad{
      {"$INTEGRATION", "TSTART = -1", "TSTART="}, {"$INTEGRATION", "FSTSTP = -1", "FSTSTP="},
      {"$INTEGRATION", "FSTSTP = 0", "FSTSTP="},  {"$INTEGRATION", "HMAX = -1", "HMAX="},
      {"$INTEGRATION", "HMAX = 0", "HMAX="},      {"$MISCELLANEOUS", "TEMP = -5", "TEMP="},
      {"$MISCELLANEOUS", "TEMP = 0", "TEMP="},    {"$OUTPUTCONTROL", "PRINTS = -3", "PRINTS="},
      {"$GRAPHICS", "MAXPLOTSTEPS=0", "MAXPLOTSTEPS="},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.line);
    std::string text = DecayCase(0.5, 0.0, 2.0);
    // The case's own TSTART or PRINTS line gives way to the bad one.
    if (b.key == "TSTART=" || b.key == "PRINTS=") {
      const auto from = text.find(b.key.substr(0, b.key.size() - 1) + " = ");
      text.erase(from, text.find('\n', from) + 1 - from);
    }
    if (text.find(b.block + "\n") == std::string::npos) text.insert(text.find("$ENDDATA"), b.block + "\n\n");
    const auto at = text.find(b.block + "\n") + b.block.size() + 1;
    text.insert(at, b.line + "\n");

    const std::filesystem::path original = dir_ / "bad.slc";
    WriteText(original, text);
    const CaseRefusal own = CheckCaseFile(original.string());
    ASSERT_TRUE(own) << "the run takes " << b.line;
    // The window lists the line as the run refuses it, and keeps it.
    EXPECT_FALSE(Load(text, false, "loaded.slc"));
    const std::filesystem::path copy = dir_ / "copy.slc";
    ASSERT_TRUE(SAVECASE(copy.string()));
    const CaseRefusal copied = CheckCaseFile(copy.string());
    ASSERT_TRUE(copied) << "the copy runs";
    EXPECT_EQ(copied.message, own.message);
    EXPECT_EQ(copied.line.rfind(b.key, 0), 0u) << copied.text();
  }
}

// What the writer used to bound is written as the case says: the run takes
// it as it stands.
TEST_F(CaseCheck, ValuesTheRunTakesAreWrittenUnbounded) {
  std::string text = DecayCase(0.5, 0.0, 2.0, "CON(A) = 1.0", "PRINTS = 4\nLINELE = 2000",
                               "PE1: A\nPLOT(TIME; PE1)\nMAXPLOTSTEPS=1");
  ASSERT_TRUE(Load(text, false));
  const std::filesystem::path copy = dir_ / "copy.slc";
  ASSERT_TRUE(SAVECASE(copy.string()));
  const auto lines = ReadLines(copy);
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  SCOPED_TRACE(all);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "LINELE = 2000"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "MAXPLOTSTEPS=1"), lines.end());
  EXPECT_FALSE(CheckCaseFile(copy.string()));
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

// The reader program of the checks answers as the copy of the program would
// if it read the case itself: the same refusals, in the same order, byte for
// byte (several refusals, one, none).
TEST_F(CaseCheck, TheReaderProgramAnswersAsTheCopyWouldItself) {
  const std::filesystem::path checker = std::filesystem::path(SOLVARION_RUNNER).parent_path() / "solvarion-check";
  ASSERT_TRUE(std::filesystem::exists(checker)) << checker;
  const std::vector<std::pair<std::string, bool>> texts{
      {DecayCase(0.5, 0.0, 2.0), false},
      {DecayCase(0.5, 0.0, 2.0, "CON(A) = 1.0\nCON(Q) = 1.0\nCON(R) = 2.0"), true},
      {DecayCase(0.5, 0.0, 2.0, "CON(A) = 1.0", "PRINTS = -3"), true},
      {DecayCase(-0.5, 0.0, 2.0), true},
  };
  const auto read = [&](const std::string& path, const std::string& scratch, bool program) {
    return casetest::CheckAnswer(dir_, path, scratch, program);
  };

  for (const auto& row : texts) {
    const std::string& text = row.first;
    SCOPED_TRACE(text);
    const std::filesystem::path file = dir_ / "judged.slc", scratch = dir_ / "scratch";
    std::filesystem::create_directories(scratch);
    WriteText(file, text);
    const std::string own = read(file.string(), scratch.string(), false);
    EXPECT_EQ(read(file.string(), scratch.string(), true), own);
    EXPECT_EQ(own.find('R') == 0, row.second) << own;
    // Several refusals: both unknown species are named.
    if (text.find("CON(R)") != std::string::npos) {
      EXPECT_NE(own.find("CON(R)"), std::string::npos) << own;
    }
  }
}

// The reader program started for the program that owns the check reads
// for that program alone: started for another (one gone, its number taken
// by another process), it reads nothing and answers nothing; for its own
// parent it answers as ever.
TEST_F(CaseCheck, TheReaderProgramReadsOnlyForTheProgramThatStartedIt) {
  const std::filesystem::path checker = std::filesystem::path(SOLVARION_RUNNER).parent_path() / "solvarion-check";
  const std::filesystem::path file = dir_ / "judged.slc", scratch = dir_ / "scratch";
  std::filesystem::create_directories(scratch);
  WriteText(file, DecayCase(-0.5, 0.0, 2.0));
  for (const bool own : {false, true}) {
    SCOPED_TRACE(own ? "its parent" : "another program");
    const std::filesystem::path answer = dir_ / "answer";
    const int fd = ::open(answer.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string owner = std::to_string(own ? ::getpid() : ::getppid());
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(fd, STDOUT_FILENO);
      ::execl(checker.c_str(), checker.c_str(), file.c_str(), scratch.c_str(), "1", owner.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(3);
    }
    ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(answer, std::ios::binary);
    const std::string said(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(said.find('R') == 0, own) << said;
  }
}

// An older refusal of a line that a change renumbers is the same refusal by
// the line's new number: the change is taken. A change that brings a refusal
// of its own beside the renumbering is refused.
TEST_F(CaseCheck, ARenumberedLineKeepsItsOlderRefusal) {
  const std::string text =
      "$IDENTIFICATION\n moved\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\nRE2: B + C + D + E = F; A=1\n"
      "$CONCENTRATIONS\nCON(A) = 1\n$INTEGRATION\nTEND = 1\n$ENDDATA\n";
  Load(text, false);
  int held = 0;
  EditCaseList(CaseList::Reactions, [&](CaseListEditor& l) { held = l.count(); }, false);
  ASSERT_EQ(held, 2) << "the document keeps the refused reaction";
  const CaseRefusal older = CheckCaseFile((dir_ / "case.slc").string());
  ASSERT_TRUE(older) << "the run takes a reaction of order 4";
  ASSERT_TRUE(RefusalNames(older, "RE2: B + C + D + E = F; A=1")) << older.text();
  const auto insertAbove = [](const std::string& line) {
    return [line] {
      EditCaseList(CaseList::Reactions, [&](CaseListEditor& l) {
        l.shiftUp(1, l.count() + 1, [](const std::string& old, int n) {
          return "RE" + std::to_string(n) + old.substr(old.find(':'));
        });
        l.set(1, line);
      }, true);
    };
  };
  const CaseRefusal kept = CheckCaseChange(insertAbove("RE1: C = D; A=2"));
  EXPECT_FALSE(kept) << kept.text();
  const CaseRefusal added = CheckCaseChange(insertAbove("RE1: C + D + E + G = H; A=2"));
  ASSERT_TRUE(added);
  EXPECT_TRUE(RefusalNames(added, "RE1: C + D + E + G = H; A=2")) << added.text();

  // A refusal whose message names the reaction by its number ("RATE
  // CONSTANT OF RE2 IS NEGATIVE") is the same refusal when the reaction is
  // RE3 after the insert.
  Load("$IDENTIFICATION\n moved\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\nRE2: B = C; A=-5\n"
       "$CONCENTRATIONS\nCON(A) = 1\n$INTEGRATION\nTEND = 1\n$ENDDATA\n",
       false);
  const CaseRefusal negative = CheckCaseFile((dir_ / "case.slc").string());
  ASSERT_TRUE(negative) << "the run takes a negative rate constant";
  EXPECT_NE(negative.message.find("RE2"), std::string::npos) << negative.text();
  const CaseRefusal stillOlder = CheckCaseChange(insertAbove("RE1: C = D; A=2"));
  EXPECT_FALSE(stillOlder) << stillOlder.text();
  const CaseRefusal another = CheckCaseChange(insertAbove("RE1: C = D; A=-2"));
  ASSERT_TRUE(another) << "a second negative rate constant is a refusal of its own";
  EXPECT_NE(another.message.find("RE1"), std::string::npos) << another.text();

  // The reader's other way of naming a reaction: "FOR RE:    2", the number
  // right-justified in its field.
  Load("$IDENTIFICATION\n moved\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\nRE2: B = C; A=TABLE\n"
       "$CONCENTRATIONS\nCON(A) = 1\n$INTEGRATION\nTEND = 1\n$ENDDATA\n",
       false);
  const CaseRefusal untabled = CheckCaseFile((dir_ / "case.slc").string());
  ASSERT_TRUE(untabled) << "the run takes a reaction without its table";
  const CaseRefusal tableStillMissing = CheckCaseChange(insertAbove("RE1: C = D; A=2"));
  EXPECT_FALSE(tableStillMissing) << tableStillMissing.text();
}

// What the run's reader takes but cannot mean is refused as a change: a
// species named like a symbolic constant (the expressions would read the
// species), reaction heats in a case without a heat capacity (the run
// stops at its first step). A case that already holds one keeps it.
TEST_F(CaseCheck, ASpeciesNamedLikeAConstantAndHeatsWithoutACapacityAreRefused) {
  const std::string text =
      "$IDENTIFICATION\n meant\n$CHEMICAL REACTIONS\nRE1: A = B; A=<KT\n"
      "$CONCENTRATIONS\nCON(A) = 1\n$INTEGRATION\nTEND = 1\n$SYMBOLIC CONSTANTS\n#K2 = 2.0E-2\n"
      "$REFRESHABLE PARAMETERS\n<KT = K2*EXP(-TIME)\n$ENDDATA\n";
  ASSERT_TRUE(Load(text, false));
  ASSERT_FALSE(CheckCaseFile((dir_ / "case.slc").string()));
  const auto add = [](const std::string& line) {
    return [line] { EditCaseList(CaseList::Reactions, [&](CaseListEditor& l) { l.set(l.count() + 1, line); }, true); };
  };
  const CaseRefusal species = CheckCaseChange(add("RE2: B = K2; A=1"));
  ASSERT_TRUE(species) << "a species K2 beside the constant #K2 was taken";
  EXPECT_NE(species.message.find("K2"), std::string::npos) << species.text();
  EXPECT_FALSE(CheckCaseChange(add("RE2: B = C; A=1")));
  const CaseRefusal heat = CheckCaseChange(add("RE2: B = C; A=1, Q=100"));
  ASSERT_TRUE(heat) << "a reaction heat without a heat capacity was taken";
  EXPECT_EQ(heat.message, "HEAT PRODUCTION BUT ZERO HEAT CAPACITY");

  // With a heat capacity the heat is taken; a case that already stops so
  // takes other changes.
  ASSERT_TRUE(Load("$IDENTIFICATION\n heat\n$CHEMICAL REACTIONS\nRE1: A = B; A=1, Q=100\n"
                   "$CONCENTRATIONS\nCON(A) = 1\n$INTEGRATION\nTEND = 1\n$MISCELLANEOUS\nHCV(A) = 4.2\n$ENDDATA\n",
                   false));
  EXPECT_FALSE(CheckCaseChange(add("RE2: B = C; A=1, Q=50")));
  // The heat capacities the run's first step divides by are those of the
  // species present at the start: without A's start concentration HCV(A)
  // counts for nothing, and the run would stop there.
  const CaseRefusal absent = CheckCaseChange(
      [] { EditCaseList(CaseList::Concentrations, [](CaseListEditor& l) { l.remove({1}); }, true); });
  ASSERT_TRUE(absent) << "a heat capacity of a species absent at the start was taken";
  EXPECT_EQ(absent.message, "HEAT PRODUCTION BUT ZERO HEAT CAPACITY");
  ASSERT_TRUE(Load("$IDENTIFICATION\n heat\n$CHEMICAL REACTIONS\nRE1: A = B; A=1, Q=100\n"
                   "$CONCENTRATIONS\nCON(A) = 1\n$INTEGRATION\nTEND = 1\n$ENDDATA\n",
                   false));
  EXPECT_TRUE(CheckCaseFile((dir_ / "case.slc").string()));
  EXPECT_FALSE(CheckCaseChange(add("RE2: B = C; A=1")));
}

// A reader program that starts but gives no whole answer (damaged, of
// another build, printing something else) is not trusted: the check reads
// the case in its copy and judges as the reader would.
TEST_F(CaseCheck, AReaderProgramWithoutAWholeAnswerIsPassedBy) {
  const std::string real = (std::filesystem::path(SOLVARION_RUNNER).parent_path() / "solvarion-check").string();
  const std::pair<const char*, const char*> programs[] = {
      {"ends at once", "#!/bin/sh\nexit 3\n"},
      {"prints something else", "#!/bin/sh\necho R0000junk\nexit 0\n"},
      // Without end, each unbounded answer would fill the window's memory.
      {"answers endlessly", "#!/bin/sh\nwhile :; do printf 'R000000000006hello\\000'; done\n"},
      {"sends one endless frame", "#!/bin/sh\nprintf R999999999999\nexec cat /dev/zero\n"},
      {"answers endless digests", "#!/bin/sh\nwhile :; do printf 'D000000000003abc'; done\n"},
      {"tells one clash endlessly",
       "#!/bin/sh\nprintf 'C000000000006hello\\000'\nwhile :; do printf 'R000000000006hello\\000'; done\n"},
      {"sends random bytes and waits", "#!/bin/sh\nhead -c 70000 /dev/urandom\nexec sleep 1000\n"},
      {"sends a refusal of control bytes", "#!/bin/sh\nprintf 'R000000000004\\001\\002\\000xE000000000000'\n"},
  };
  for (const auto& [what, script] : programs) {
    SCOPED_TRACE(what);
    const std::filesystem::path program = dir_ / "broken-check";
    std::ofstream(program, std::ios::binary | std::ios::trunc) << script;
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    UseCaseCheckerProgram(program.string());
    ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
    const CaseRefusal good = CheckListChange(CaseList::Concentrations, [](CaseListEditor& l) {
      l.set(l.count() + 1, "CON(B) = 1.0E-3");
    });
    EXPECT_FALSE(good) << good.text();
    UseCaseCheckerProgram(program.string());
    const CaseRefusal bad = CheckListChange(CaseList::Concentrations, [](CaseListEditor& l) {
      l.set(l.count() + 1, "CON(Q) = 1.0");
    });
    ASSERT_TRUE(bad) << "an unknown species was taken";
    EXPECT_EQ(bad.message.find("did not come to an end"), std::string::npos) << bad.text();
    EXPECT_FALSE(CheckUnanswered(bad)) << bad.text();
    EXPECT_NE(bad.text().find("Q"), std::string::npos) << bad.text();
  }
  UseCaseCheckerProgram(real);
}

// A file of a process under /proc, empty once the process is gone: a read
// there then fails, and a stream's buffer would throw from the iterator.
std::string ProcText(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return n < 0 ? std::string() : text;
}

// A process is gone once it has ended (a zombie no one reaps is gone too).
bool GoneNow(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  const std::string text = ProcText("/proc/" + std::to_string(pid) + "/stat");
  const auto close = text.rfind(')');
  return close == std::string::npos || text.substr(close + 2, 1) == "Z";
}

// A killed process ends a moment after its signal: its end is waited for
// (ten seconds at most). A pid never written (0) is no process gone.
bool Gone(pid_t pid) {
  if (pid <= 0) return false;
  for (int i = 0; i < 1000 && !GoneNow(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return GoneNow(pid);
}

bool AllGone(const std::vector<pid_t>& pids) {
  return std::all_of(pids.begin(), pids.end(), [](pid_t pid) { return Gone(pid); });
}

// The processes whose numbers stand in FILE, one a line (each appended in
// one write by the process itself: a line is whole or not there).
std::vector<pid_t> PidsIn(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<pid_t> pids;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) pids.push_back(static_cast<pid_t>(std::atol(line.c_str())));
  return pids;
}

// A frame longer than any answer holds is refused at its head: the window
// ends the reader program there, reads the case itself and gives its own
// verdict. The program here sends such a frame whole for the changed case, a
// well-formed refusal of its own, and the end of its answer (for the case as
// it stands only the end): read on past the head, the window
// would give the program's refusal at once; the frame fills more than the
// pipe holds, so a program not ended at the head would wait for ever.
TEST_F(CaseCheck, AFrameLongerThanAnyAnswerIsRefusedAtItsHead) {
  const std::string real = (std::filesystem::path(SOLVARION_RUNNER).parent_path() / "solvarion-check").string();
  const std::filesystem::path program = dir_ / "long-frame-check";
  const std::filesystem::path pids = dir_ / "long-frame-pids";
  std::ofstream(program, std::ios::binary | std::ios::trunc)
      << "#!/bin/sh\necho $$ >> '" << pids.string() << "'\nif [ -f \"$1\" ] && grep -q -i -e 'CON(B)' -e 'CON(Q)' \"$1\"; then\n"
      << "printf R000000070000\nhead -c 69998 /dev/zero | tr '\\0' X\nprintf '\\0L'\nfi\nprintf E000000000000\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  for (const auto& [added, refused] : {std::pair{"CON(B) = 1.0E-3", false}, std::pair{"CON(Q) = 1.0", true}}) {
    const std::string line = added;  // a lambda may not capture a structured binding (clang)
    SCOPED_TRACE(line);
    std::filesystem::remove(pids);
    // Not kept warm: a warm copy of this program answers no reading, and
    // whether it has ended when asked is the machine's timing.
    UseCaseCheckerProgram(program.string(), false);
    ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
    ClearMemoryLog();
    const CaseRefusal verdict = CheckListChange(CaseList::Concentrations, [&](CaseListEditor& l) { l.set(l.count() + 1, line); });
    EXPECT_EQ(static_cast<bool>(verdict), refused) << verdict.text().substr(0, 200);
    EXPECT_EQ(verdict.text().find("XXXX"), std::string::npos) << "the program's refusal was taken";
    const auto& log = MemoryLogLines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
      return l == "The reader program sent a frame of 70000 characters, more than any answer holds: the case is read "
                  "by the window itself";
    })) << ::testing::PrintToString(log);
    // Every copy of the program that sent the frame is ended, not left to
    // wait on a pipe nobody reads.
    const std::vector<pid_t> started = PidsIn(pids);
    EXPECT_FALSE(started.empty());
    EXPECT_TRUE(AllGone(started));
  }
  UseCaseCheckerProgram(real);
}

// Holds a check (its time is not judged) until a reader program has
// started its child; CANCEL: the check is then cancelled.
struct HoldUntilStarted final : CaseCheckWaitPort {
  std::filesystem::path children;
  bool cancel = false;
  bool waiting(std::chrono::milliseconds) override {
    while (PidsIn(children).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !cancel;
  }
  void done() override {}
};

// A reader program held by a latch the test opens (a file made): it starts a
// child of its own and waits. A check that ends without its answer (in its
// time, cancelled) says so, never that the run refuses the case; the program
// and every child it started end with the check. Every reader of a check
// (the changed case's, the case's as it stands) tells its number and its
// child's on lines of their own, so none is missed or read half written.
TEST_F(CaseCheck, AHeldReaderEndsWithItsCheckAndTheCheckSaysWhy) {
  const std::string real = (std::filesystem::path(SOLVARION_RUNNER).parent_path() / "solvarion-check").string();
  const std::filesystem::path program = dir_ / "held-check", latch = dir_ / "open";
  const std::filesystem::path readers = dir_ / "readers", children = dir_ / "children";
  std::ofstream(program, std::ios::binary | std::ios::trunc)
      << "#!/bin/sh\necho $$ >> '" << readers.string() << "'\nsleep 1000 &\necho $! >> '" << children.string()
      << "'\nwhile [ ! -e '" << latch.string() << "' ]; do sleep 0.01; done\nexec '" << real << "' \"$@\"\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
  const auto add = [](CaseListEditor& l) { l.set(l.count() + 1, "CON(B) = 1.0E-3"); };
  const auto allGone = [&](const char* when) {
    const std::vector<pid_t> r = PidsIn(readers), c = PidsIn(children);
    EXPECT_FALSE(r.empty()) << when;
    EXPECT_TRUE(AllGone(r)) << "a reader program still runs " << when;
    EXPECT_TRUE(AllGone(c)) << "a child of the reader program still runs " << when;
  };
  auto port = std::make_shared<HoldUntilStarted>();
  port->children = children;
  const auto fresh = [&](bool cancel) {
    for (const auto& file : {readers, children}) std::filesystem::remove(file);
    port->cancel = cancel;
    EndWarmCaseCheckers();
    UseCaseCheckerProgram(program.string());
  };

  // The check's time runs out while the reader is held: that is no answer,
  // as a reader that ends without one: the reader and its child are killed
  // and the copy reads the case itself (in a time of its own), and the log
  // says that the check timed out. The good change is taken, the bad one
  // refused for what it is, never for the reader's silence.
  fresh(false);
  SetCaseCheckWaitPort(port);
  ClearMemoryLog();
  const CaseRefusal late =
      CheckCaseChange([&] { EditCaseList(CaseList::Concentrations, add); }, std::chrono::milliseconds(1000));
  SetCaseCheckWaitPort(nullptr);
  EXPECT_FALSE(late) << late.text();
  allGone("after its verdict");
  const auto& log = MemoryLogLines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find("timed out") != std::string::npos; }))
      << "the log does not say that the check timed out";
  fresh(false);
  SetCaseCheckWaitPort(port);
  const CaseRefusal unknown = CheckCaseChange(
      [] { EditCaseList(CaseList::Concentrations, [](CaseListEditor& l) { l.set(l.count() + 1, "CON(Q) = 1.0"); }); },
      std::chrono::milliseconds(1000));
  SetCaseCheckWaitPort(nullptr);
  EXPECT_TRUE(unknown) << "an unknown species was taken";
  EXPECT_FALSE(CheckUnanswered(unknown)) << unknown.text();
  allGone("after its verdict");

  // Cancelled as soon as a reader has started its child.
  fresh(true);
  SetCaseCheckWaitPort(port);
  const CaseRefusal cancelled = CheckListChange(CaseList::Concentrations, add);
  SetCaseCheckWaitPort(nullptr);
  EXPECT_TRUE(CheckCancelled(cancelled)) << cancelled.text();
  allGone("after its check");

  // Opened, the same reader answers as the real one.
  std::ofstream(latch).put('\n');
  fresh(false);
  EXPECT_FALSE(CheckListChange(CaseList::Concentrations, add));
  // Kept warm, the opened readers are let go with the child each started.
  EndWarmCaseCheckers();
  UseCaseCheckerProgram(real);
}

// Many start concentrations and yields refused at once: the check names
// them in the order and words of reads of the case with each refused line
// taken out in turn (one read for each, as the reference here), though it
// reads the case only once for the run of them.
TEST_F(CaseCheck, ManyRefusedYieldsAndConcentrationsAreThoseOfOneReadEach) {
  ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
  std::vector<std::string> yields{"G(A)=0.1"}, concentrations{"CON(A)=1.0"};
  for (int i = 1; i <= 12; ++i) {
    const std::string n = std::to_string(i);
    yields.push_back(i % 4 == 0 ? "G(B)=<NOSUCH" + n : i % 5 == 0 ? "G(A)=" + n + "x" : "G(Q" + n + ")=0.1");
    concentrations.push_back(i % 4 == 0 ? "CON(B)=#NOPE" + n : i % 5 == 0 ? "CON(A)=" + n + ".0.0" : "CON(X" + n + ")=1");
    if (i % 6 == 0) concentrations.push_back("CON(B)=" + n);  // a key twice: the later line replaces the first
  }
  const auto apply = [](std::vector<std::string> g, std::vector<std::string> c) {
    return [g, c] {
      EditCaseList(CaseList::GValues, [&](CaseListEditor& l) { ASSERT_TRUE(l.replaceAll(g)); });
      EditCaseList(CaseList::Concentrations, [&](CaseListEditor& l) { ASSERT_TRUE(l.replaceAll(c)); });
    };
  };
  // The reference: one check for each refusal, the line it names taken out.
  std::vector<CaseRefusal> expected;
  std::vector<std::string> g = yields, c = concentrations;
  for (int round = 0; round < 60; ++round) {
    const CaseRefusal r = CheckCaseChange(apply(g, c));
    if (!r) break;
    expected.push_back(r);
    bool out = false;
    for (auto* lines : {&c, &g}) {
      const auto named = std::find_if(lines->begin(), lines->end(), [&](const std::string& l) { return RefusalNames(r, l); });
      if (!out && named != lines->end()) {
        lines->erase(named);
        out = true;
      }
    }
    ASSERT_TRUE(out) << r.text();
  }
  ASSERT_GT(expected.size(), 15u);
  const std::vector<CaseRefusal> found = NewCaseRefusals(apply(yields, concentrations));
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].message, expected[i].message) << i;
    EXPECT_EQ(found[i].line, expected[i].line) << i;
  }
}

// A balanced case of 379 reactions X + Y = Z (species XkWw weighs w) that
// the check once called unbalanced: loaded as balanced, an Add that keeps
// weights taken, a reaction that makes a species from nothing refused with
// the run's message, added or in place of another.
TEST_F(CaseCheck, AThreeSpeciesCaseIsJudgedByItsWeightsWhateverIsAdded) {
  std::ifstream in(std::string(SOLVARION_TEST_DATA) + "/balance/three_species_379.slc", std::ios::binary);
  ASSERT_TRUE(in);
  ASSERT_TRUE(Load(std::string(std::istreambuf_iterator<char>(in), {})));
  EXPECT_FALSE(UnbalancedSystem);
  const std::vector<std::string> before = Snapshot();
  // RE1: X2W24 = X0W5 + X1W19.
  EXPECT_FALSE(CheckListChange(CaseList::Reactions, [](CaseListEditor& l) { l.set(380, "RE380: X0W5 + X3W3 = NEWW8; A=1"); }));
  for (const int at : {2, 200, 380}) {  // an Edit of a reaction or an Add
    SCOPED_TRACE(at);
    const std::string line = "RE" + std::to_string(at) + ": X0W5 + X1W19 = X2W24 + X3W3; A=1";
    const CaseRefusal r = CheckListChange(CaseList::Reactions, [&](CaseListEditor& l) { l.set(at, line); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r.message.rfind("STOICHIOMETRIC BALANCE FAILURE", 0), 0u) << r.text();
    EXPECT_EQ(Snapshot(), before);
  }
}

// The processes whose parent is PARENT.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string text = ProcText((entry.path() / "stat").string());
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    std::string state;
    pid_t ppid = 0;
    if (rest >> state >> ppid && ppid == parent && state != "Z") children.push_back(std::stoi(name));
  }
  std::sort(children.begin(), children.end());
  return children;
}

// The warm readers this process keeps, each followed by the copy of it that
// reads beside it.
std::vector<pid_t> WarmReaderProcesses() {
  std::vector<pid_t> found;
  for (const pid_t child : ChildrenOf(::getpid())) {
    const std::string command = ProcText("/proc/" + std::to_string(child) + "/cmdline");
    if (command.find(std::string("--warm") + '\0') == std::string::npos) continue;
    found.push_back(child);
    for (const pid_t beside : ChildrenOf(child)) found.push_back(beside);
  }
  return found;
}

bool NoneOf(const std::vector<pid_t>& pids, const std::vector<pid_t>& others) {
  return std::none_of(pids.begin(), pids.end(),
                      [&](pid_t pid) { return std::find(others.begin(), others.end(), pid) != others.end(); });
}

// The real reader program, its warm readers let go: every test below starts
// from none.
std::string FreshChecks() {
  const std::string real = (std::filesystem::path(SOLVARION_RUNNER).parent_path() / "solvarion-check").string();
  UseCaseCheckerProgram(real);
  EndWarmCaseCheckers();
  return real;
}

void AddCon(const char* line) {
  EditCaseList(CaseList::Concentrations, [&](CaseListEditor& l) { l.set(l.count() + 1, line); });
}

// Warm readers (each with its copy reading beside it) are kept from one
// check to the next and answer the next; killed between checks, they are
// replaced by fresh ones and the next checks judge as ever.
TEST_F(CaseCheck, AWarmReaderKilledBetweenChecksIsReplaced) {
  FreshChecks();
  ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
  EXPECT_FALSE(CheckCaseChange([] { AddCon("CON(B) = 1.0E-3"); }));
  const std::vector<pid_t> warm = WarmReaderProcesses();
  ASSERT_FALSE(warm.empty()) << "no warm reader is kept";
  const CaseRefusal unknown = CheckCaseChange([] { AddCon("CON(Q) = 1.0"); });
  ASSERT_TRUE(unknown);
  EXPECT_TRUE(RefusalNames(unknown, "CON(Q) = 1.0")) << unknown.text();
  // Kept: every one still runs (a reader's copy beside it may start later,
  // on a loaded machine after the first look).
  const std::vector<pid_t> still = WarmReaderProcesses();
  EXPECT_TRUE(std::all_of(warm.begin(), warm.end(),
                          [&](pid_t pid) { return std::find(still.begin(), still.end(), pid) != still.end(); }))
      << "the warm readers were not kept";
  for (const pid_t pid : still) ::kill(pid, SIGKILL);
  ASSERT_TRUE(AllGone(still));
  EXPECT_FALSE(CheckCaseChange([] { AddCon("CON(B) = 1.0E-3"); }));
  const CaseRefusal again = CheckCaseChange([] { AddCon("CON(Q) = 1.0"); });
  ASSERT_TRUE(again);
  EXPECT_FALSE(CheckUnanswered(again)) << again.text();
  EXPECT_TRUE(RefusalNames(again, "CON(Q) = 1.0")) << again.text();
  const std::vector<pid_t> fresh = WarmReaderProcesses();
  EXPECT_FALSE(fresh.empty()) << "no fresh warm reader was started";
  EXPECT_TRUE(NoneOf(fresh, still));
  EndWarmCaseCheckers();
  EXPECT_TRUE(WarmReaderProcesses().empty());
}

// A warm reader that does not answer in the check's time (held stopped
// here), or answers what is no answer, is stopped with its copy and the
// other warm readers; the check's copy reads the case itself and the
// verdict is the case's, never the reader's silence.
TEST_F(CaseCheck, AWarmReaderWithoutAnAnswerIsStoppedAndTheCopyReadsItself) {
  const std::string real = FreshChecks();
  ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
  EXPECT_FALSE(CheckCaseChange([] { AddCon("CON(B) = 1.0E-3"); }));
  const std::vector<pid_t> held = WarmReaderProcesses();
  ASSERT_FALSE(held.empty());
  for (const pid_t pid : held) ::kill(pid, SIGSTOP);
  ClearMemoryLog();
  const CaseRefusal late = CheckCaseChange([] { AddCon("CON(Q) = 1.0"); }, std::chrono::milliseconds(1000));
  ASSERT_TRUE(late) << "an unknown species was taken";
  EXPECT_FALSE(CheckUnanswered(late)) << late.text();
  EXPECT_TRUE(RefusalNames(late, "CON(Q) = 1.0")) << late.text();
  EXPECT_TRUE(AllGone(held)) << "a held warm reader still runs after its check";
  const auto& log = MemoryLogLines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find("timed out") != std::string::npos; }));

  // A warm reader that takes its question and answers with a frame of no
  // kind of the check's, then waits.
  const std::filesystem::path program = dir_ / "garbage-check";
  std::ofstream(program, std::ios::binary | std::ios::trunc)
      << "#!/bin/sh\nif [ \"$1\" != --warm ]; then exec '" << real << "' \"$@\"; fi\necho $$ >> '"
      << (dir_ / "warm.pid").string() << "'\nhead -c 13 > /dev/null\nprintf 'S000000000001X000000000003abc'\nexec sleep 1000\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  for (const auto& [added, refused] : {std::pair{"CON(B) = 1.0E-3", false}, std::pair{"CON(Q) = 1.0", true}}) {
    const std::string line = added;  // a lambda may not capture a structured binding (clang)
    SCOPED_TRACE(line);
    std::filesystem::remove(dir_ / "warm.pid");
    UseCaseCheckerProgram(program.string());
    const CaseRefusal r = CheckCaseChange([&, added = line] { AddCon(added.c_str()); });
    EXPECT_EQ(static_cast<bool>(r), refused) << r.text();
    EXPECT_FALSE(CheckUnanswered(r)) << r.text();
    std::ifstream pids(dir_ / "warm.pid");
    std::vector<pid_t> started;
    for (pid_t pid = 0; pids >> pid;) started.push_back(pid);
    EXPECT_FALSE(started.empty()) << "no warm reader was asked";
    EXPECT_TRUE(AllGone(started)) << "a warm reader that answered garbage still runs";
  }
  UseCaseCheckerProgram(real);
}

// A cancel while warm readers read (held stopped here) ends them at once:
// the check says it was cancelled, and the next check starts fresh ones.
TEST_F(CaseCheck, ACancelEndsTheWarmReaders) {
  FreshChecks();
  ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
  EXPECT_FALSE(CheckCaseChange([] { AddCon("CON(B) = 1.0E-3"); }));
  const std::vector<pid_t> held = WarmReaderProcesses();
  ASSERT_FALSE(held.empty());
  for (const pid_t pid : held) ::kill(pid, SIGSTOP);
  struct CancelAtThird final : CaseCheckWaitPort {
    int asked = 0;
    bool waiting(std::chrono::milliseconds) override { return ++asked < 3; }
    void done() override {}
  };
  SetCaseCheckWaitPort(std::make_shared<CancelAtThird>());
  // A text not read before (one read and taken is not read again).
  const CaseRefusal cancelled = CheckCaseChange([] { AddCon("CON(B) = 2.0E-3"); });
  SetCaseCheckWaitPort(nullptr);
  EXPECT_TRUE(CheckCancelled(cancelled)) << cancelled.text();
  EXPECT_TRUE(AllGone(held)) << "a warm reader still runs after the cancel";
  const CaseRefusal unknown = CheckCaseChange([] { AddCon("CON(Q) = 1.0"); });
  EXPECT_TRUE(RefusalNames(unknown, "CON(Q) = 1.0")) << unknown.text();
  const std::vector<pid_t> fresh = WarmReaderProcesses();
  EXPECT_FALSE(fresh.empty());
  EXPECT_TRUE(NoneOf(fresh, held));
  EndWarmCaseCheckers();
}

// A load's check gives the file's verdict, as a check of the file alone,
// and readies the checks of the changes after the load: the readers it
// leaves warm read them, and the case as it stands is known taken (a
// change it refuses is read once, never again without its refused line).
TEST_F(CaseCheck, ALoadsCheckReadiesTheReadersOfTheChangesAfterIt) {
  const std::string real = FreshChecks();
  const std::string order4 =
      "$IDENTIFICATION\n loaded\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\nRE2: B + C + D + E = F; A=1\n"
      "$CONCENTRATIONS\nCON(A) = 1\n$INTEGRATION\nTEND = 1\n$ENDDATA\n";
  for (const auto& [what, text] : std::vector<std::pair<std::string, std::string>>{
           {"taken", DecayCase(0.5, 0.0, 2.0)}, {"refused", order4}}) {
    SCOPED_TRACE(what);
    UseCaseCheckerProgram(real);
    EndWarmCaseCheckers();
    Load(text, false);
    const std::string file = (dir_ / "case.slc").string();
    const CaseRefusal loaded = CheckLoadedCase(file), alone = CheckCaseFile(file);
    EXPECT_EQ(loaded.message, alone.message);
    EXPECT_EQ(loaded.line, alone.line);
    EXPECT_EQ(static_cast<bool>(loaded), what == "refused") << loaded.text();
    const std::vector<pid_t> warm = WarmReaderProcesses();
    ASSERT_FALSE(warm.empty()) << "the load's check keeps no warm reader";
    // Taken, and refused behind a line that is refused as it stands.
    EXPECT_FALSE(CheckCaseChange([] { AddCon("CON(B) = 1.0E-3"); }));
    const CaseRefusal unknown = CheckCaseChange([] { AddCon("CON(Q) = 1.0"); });
    EXPECT_TRUE(RefusalNames(unknown, "CON(Q) = 1.0")) << unknown.text();
    EXPECT_EQ(WarmReaderProcesses(), warm) << "the changes were read by readers other than the load's";
  }
  EndWarmCaseCheckers();
}

// The questions a warm reader was asked, as logged by LOG: for each, the
// number of refusals asked for at most.
std::vector<int> MostAsked(const std::filesystem::path& log) {
  std::ifstream in(log, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  std::vector<int> most;
  for (std::size_t at = 0; at + 13 <= text.size() && text[at] == 'Q';) {
    const std::size_t length = std::stoul(text.substr(at + 1, 12));
    const std::string question = text.substr(at + 13, length);
    at += 13 + length;
    std::size_t field = 0;
    for (int k = 0; k < 3 && field != std::string::npos; ++k) field = question.find('\0', field) + 1;
    most.push_back(std::atoi(question.c_str() + field));
  }
  return most;
}

// After a load's check the case as it stands is known taken: a change the
// run refuses is read once and only to its first refusal (the copy that
// writes the case as it stands for its own check tells the changed case's
// copy its digest), and the case as it stands is not read.
TEST_F(CaseCheck, ARefusedChangeOfACaseKnownTakenIsReadToItsFirstRefusal) {
  const std::string real = FreshChecks();
  const std::filesystem::path log = dir_ / "questions", program = dir_ / "logging-check";
  // The real reader, its questions logged before it takes them.
  std::ofstream(program, std::ios::binary | std::ios::trunc)
      << "#!/bin/bash\nif [ \"$1\" = --warm ]; then\n  exec '" << real << "' \"$@\" < <(exec tee -a '"
      << log.string() << "' /dev/fd/3 3>&1 >/dev/null)\nfi\nexec '" << real << "' \"$@\"\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  UseCaseCheckerProgram(program.string());
  Load(DecayCase(0.5, 0.0, 2.0), false);
  ASSERT_FALSE(CheckLoadedCase((dir_ / "case.slc").string()));
  const std::size_t asked = MostAsked(log).size();
  const CaseRefusal unknown = CheckCaseChange([] { AddCon("CON(Q) = 1.0"); });
  EXPECT_TRUE(RefusalNames(unknown, "CON(Q) = 1.0")) << unknown.text();
  const std::vector<int> most = MostAsked(log);
  EXPECT_EQ(std::vector<int>(most.begin() + static_cast<std::ptrdiff_t>(std::min(asked, most.size())), most.end()),
            std::vector<int>{1});
  EndWarmCaseCheckers();
  UseCaseCheckerProgram(real);
}

// A case that names a data file is judged on the file as it is at each
// check: a text read and taken with the file as it was is not known taken
// once the file changed. Here the file, changed after the load's check,
// refuses the case as it stands; a change that brings nothing new is taken.
TEST_F(CaseCheck, ACaseThatNamesADataFileIsJudgedOnTheFileAsItIsNow) {
  FreshChecks();
  const std::string text =
      "$CHEMICAL REACTIONS\nRE1: A = B; A=0.5\n$CONCENTRATIONS\nCON(A)=1\n$INTEGRATION\nTEND=2\n"
      "$GRAPHICS\nPE1: A\nDF1: \"data.csv\"\nSSD(DF1,PE1)\nPLOT(TIME;PE1,DF1)\n$ENDDATA\n";
  WriteText(dir_ / "data.csv", "0;1\n1;0.6\n");
  ASSERT_TRUE(Load(text, false));
  const std::string file = (dir_ / "case.slc").string();
  ASSERT_FALSE(CheckLoadedCase(file)) << "the case with its data file as written is refused";
  WriteText(dir_ / "data.csv", "0;1\n9;0.6\n");
  const CaseRefusal now = CheckCaseFile(file);
  ASSERT_TRUE(now) << "a time beyond the run's end in the data file is taken";
  const CaseRefusal added = CheckCaseChange([] { AddCon("CON(B) = 1.0E-3"); });
  EXPECT_FALSE(added) << added.text();
  EndWarmCaseCheckers();
}

// The warm readers (and the copies reading beside them) end with the
// program that started them, killed at once: here a copy of this test that
// checks a change, tells its readers and waits until it is killed. Idle,
// they would see their question pipe end; held stopped in a reading, only
// the signal at their program's death ends them.
TEST_F(CaseCheck, NoWarmReaderOutlivesTheProgramThatStartedIt) {
  FreshChecks();
  ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held in a reading" : "idle");
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t window = ::fork();
    ASSERT_GE(window, 0);
    if (window == 0) {
      ::close(told[0]);
      const bool taken = !CheckCaseChange([] { AddCon("CON(B) = 1.0E-3"); });
      std::string pids = taken ? "" : "refused ";
      for (const pid_t pid : WarmReaderProcesses()) {
        if (held) ::kill(pid, SIGSTOP);
        pids += std::to_string(pid) + " ";
      }
      pids += "\n";
      (void)!::write(told[1], pids.data(), pids.size());
      for (;;) ::pause();
    }
    ::close(told[1]);
    std::string said;
    char c = 0;
    while (::read(told[0], &c, 1) == 1 && c != '\n') said += c;
    ::close(told[0]);
    ::kill(window, SIGKILL);
    int status = 0;
    ::waitpid(window, &status, 0);
    std::istringstream in(said);
    std::vector<pid_t> warm;
    for (pid_t pid = 0; in >> pid;) warm.push_back(pid);
    ASSERT_FALSE(warm.empty()) << said;
    EXPECT_TRUE(AllGone(warm)) << "a warm reader outlived its program: " << said;
    // None left stopped whatever the verdict.
    for (const pid_t pid : warm)
      if (!GoneNow(pid)) ::kill(pid, SIGKILL);
  }
}

}  // namespace
}  // namespace solvarion::casetest
