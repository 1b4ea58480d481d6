// Message boxes, queries, the engine warning and the progress dialog,
// observed through recording ports and a settable wall clock.
#include "engine/base/messages.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/common.h"
#include "engine/base/console_ports.h"

namespace solvarion {
namespace {

struct RecordingMessages : MessagePort {
  struct Shown { Box kind; std::string caption, text; bool flagWhileUp; };
  struct Asked { Buttons buttons; bool defaultYes; std::string caption, text; bool flagWhileUp; };
  std::vector<Shown> shown;
  std::vector<Asked> asked;
  std::vector<std::string> askedAll;
  std::vector<std::pair<int, std::string>> status;
  std::vector<bool> cursor;
  char answer = 'Y';

  void show(Box kind, const std::string& caption, const std::string& text) override {
    shown.push_back({kind, caption, text, MessageBoxOpen.load()});
  }
  char ask(Buttons b, bool defaultYes, const std::string& caption, const std::string& text) override {
    asked.push_back({b, defaultYes, caption, text, MessageBoxOpen.load()});
    return answer;
  }
  char askAll(const std::string& text) override {
    askedAll.push_back(text);
    EXPECT_TRUE(MessageBoxOpen.load());
    return answer;
  }
  void setStatusText(int part, const std::string& text) override { status.emplace_back(part, text); }
  void waitCursor(bool on) override { cursor.push_back(on); }
};

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = std::make_shared<RecordingMessages>();
    SetMessagePort(port);
  }
  void TearDown() override {
    SetMessagePort(nullptr);
    SetWallClock(nullptr);
  }
  std::shared_ptr<RecordingMessages> port;
};

TEST_F(MessageTest, BoxesCarryTheirCaptionsAndTrimmedTexts) {
  ERRORS("Solvarion stopped after error - see Report   ");
  TELL("done");
  WARN("careful  ");
  WARN_0("   ");
  ASSERT_EQ(port->shown.size(), 4u);
  EXPECT_EQ(port->shown[0].kind, MessagePort::Box::Error);
  EXPECT_EQ(port->shown[0].caption, "Solvarion Error !");
  EXPECT_EQ(port->shown[0].text, "Solvarion stopped after error - see Report");
  EXPECT_FALSE(port->shown[0].flagWhileUp);  // the error box leaves the flag alone
  EXPECT_EQ(port->shown[1].caption, "Solvarion Message");
  EXPECT_TRUE(port->shown[1].flagWhileUp);
  EXPECT_EQ(port->shown[2].caption, "Solvarion Warning");
  EXPECT_EQ(port->shown[2].text, "careful");
  EXPECT_TRUE(port->shown[2].flagWhileUp);
  EXPECT_EQ(port->shown[3].kind, MessagePort::Box::Warn0);
  EXPECT_EQ(port->shown[3].text, "");
  EXPECT_FALSE(MessageBoxOpen.load());
}

TEST_F(MessageTest, QueriesMapAnswersToLetters) {
  struct Q { char answer; std::string ync, nyc; bool yn, ny; };
  const Q cases[] = {{'Y', "Y", "Y", true, true}, {'N', "N", "N", false, false}, {'C', "C", "C", false, false},
                     {'?', "C", "C", false, false}};
  for (const auto& q : cases) {
    port->answer = q.answer;
    EXPECT_EQ(ASK_YNC("Save?"), q.ync);
    EXPECT_EQ(ASK_NYC("Save?"), q.nyc);
    EXPECT_EQ(ASK_YN("Go?"), q.yn);
    EXPECT_EQ(ASK_NY("Go?"), q.ny);
    EXPECT_EQ(ASK_YN_0("Go?"), q.yn);
    EXPECT_EQ(ASK_NY_0("Go?"), q.ny);
  }
  ASSERT_EQ(port->asked.size(), 24u);
  for (const auto& a : port->asked) {
    EXPECT_EQ(a.caption, "Solvarion Query");
    EXPECT_TRUE(a.flagWhileUp);
  }
  EXPECT_EQ(port->asked[0].buttons, MessagePort::Buttons::YesNoCancel);
  EXPECT_TRUE(port->asked[0].defaultYes);
  EXPECT_FALSE(port->asked[1].defaultYes);
  EXPECT_EQ(port->asked[2].buttons, MessagePort::Buttons::YesNo);
  EXPECT_TRUE(port->asked[2].defaultYes);
  EXPECT_FALSE(port->asked[3].defaultYes);
  EXPECT_TRUE(port->asked[4].defaultYes);
  EXPECT_FALSE(port->asked[5].defaultYes);
  EXPECT_FALSE(MessageBoxOpen.load());
}

TEST_F(MessageTest, FourAnswerQueryKeepsFirstHundredCharacters) {
  for (char a : {'Y', 'A', 'N', 'C', 'x'}) {
    port->answer = a;
    std::string expected = (a == 'x') ? "C" : std::string(1, a);
    EXPECT_EQ(ASK_NYAC("Replace?"), expected);
    EXPECT_EQ(ASK_YNAC("Replace?"), expected);
  }
  std::string longQuestion = std::string(99, 'q') + "XYZ";
  port->answer = 'N';
  ASK_NYAC(longQuestion);
  EXPECT_EQ(port->askedAll.back(), std::string(99, 'q') + "X");
  EXPECT_EQ(QueryText, std::string(99, 'q') + "X");
  EXPECT_FALSE(MessageBoxOpen.load());
}

TEST_F(MessageTest, FlagIsClearedWhenThePortThrows) {
  struct Throwing : RecordingMessages {
    void show(Box, const std::string&, const std::string&) override { throw std::runtime_error("gone"); }
  };
  SetMessagePort(std::make_shared<Throwing>());
  EXPECT_THROW(WARN("x"), std::runtime_error);
  EXPECT_FALSE(MessageBoxOpen.load());
}

TEST_F(MessageTest, StatusShowsTrimmedTextAndWarnsWhenBlank) {
  STATUS("Reading case   ");
  ASSERT_EQ(port->status.size(), 1u);
  EXPECT_EQ(port->status[0], std::make_pair(3, std::string("Reading case")));
  EXPECT_TRUE(port->shown.empty());
  STATUS("   ");
  ASSERT_EQ(port->status.size(), 2u);
  EXPECT_EQ(port->status[1].second, "");
  ASSERT_EQ(port->shown.size(), 1u);
  EXPECT_EQ(port->shown[0].caption, "Solvarion Warning");
  EXPECT_EQ(port->shown[0].text, "Status empty");
  EXPECT_TRUE(port->shown[0].flagWhileUp);
}

TEST_F(MessageTest, WarningJoinsLinesWithCarriageReturnsAndTheNumber) {
  const std::string one[3] = {"EXTERNAL IRRADIATION AND ISOTOPES BOTH PRESENT", "", ""};
  WARNING(one, 3.0);
  const std::string two[3] = {"LINE ONE   ", "LINE TWO", "   "};
  WARNING(two, 3.0);
  const std::string three[3] = {"A", "B", "C  "};
  WARNING(three, -1.5e-7);
  const std::string skip[3] = {"A", "", "C"};
  WARNING(skip, 2.0);
  ASSERT_EQ(port->shown.size(), 4u);
  EXPECT_EQ(port->shown[0].text, "EXTERNAL IRRADIATION AND ISOTOPES BOTH PRESENT");
  EXPECT_EQ(port->shown[0].caption, "Solvarion Warning");
  EXPECT_EQ(port->shown[1].text, "LINE ONE\rLINE TWO");
  EXPECT_EQ(port->shown[2].text, "A\rB\rC -1.50000E-07");
  EXPECT_EQ(port->shown[3].text, "A\rC  2.00000E+00");
}

TEST_F(MessageTest, StartrunEndrunAndElapsedTime) {
  double now = 10 * 3600.0;
  SetWallClock([&] { return now; });
  STARTRUN();
  ENDRUN();
  EXPECT_EQ(port->cursor, (std::vector<bool>{true, false}));
  now += 7.4;
  EXPECT_EQ(ELAPSEDTIME(), "  7 sec");
  now += 125.2;  // 132.6 s
  EXPECT_EQ(ELAPSEDTIME(), "  2 min 13 sec");
  now += 3600.0 - 12.6;  // 3720 s
  EXPECT_EQ(ELAPSEDTIME(), "     1 hr  2 min  0 sec");
  ANALYSISTIME();
  ASSERT_FALSE(port->status.empty());
  EXPECT_EQ(port->status.back(), (std::pair<int, std::string>{3, "Analysis time:      1 hr  2 min  0 sec"}));
  now = 86399.0;  // started late, read after midnight
  STARTRUN();
  now = 4.0;
  EXPECT_EQ(ELAPSEDTIME(), "  5 sec");
}

// ---------------------------------------------------------------- progress

struct RecordingProgress : ProgressPort {
  bool window = false, shown = false;
  std::map<int, std::string> text;
  std::map<int, int> ints;
  std::map<int, bool> enabled;
  int opens = 0, hides = 0, closes = 0, calls = 0;
  std::vector<std::pair<int, std::string>> log;

  bool hasWindow() const override { return window; }
  void open() override { window = shown = true; ++opens; ++calls; }
  void hideWindow() override { shown = false; ++hides; ++calls; }
  void close() override { window = shown = false; ++closes; ++calls; }
  void putText(int c, const std::string& t) override { text[c] = t; log.emplace_back(c, t); ++calls; }
  void putInt(int c, int v) override { ints[c] = v; ++calls; }
  void setEnabled(int c, bool e) override { enabled[c] = e; ++calls; }
};

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = std::make_shared<RecordingProgress>();
    SetProgressPort(port);
    SetWallClock([this] { return now; });
    JobRunning = false;
    ProgressPercent = -1;
    saved = RunParameters;
  }
  void TearDown() override {
    SetProgressPort(nullptr);
    SetWallClock(nullptr);
    JobRunning = false;
    JobCurrentStep = 0;
    JobTotalSteps = 0;
    RunParameters = saved;
  }
  std::shared_ptr<RecordingProgress> port;
  double now = 12 * 3600.0 + 30;
  RunParametersRecord saved;
};

TEST_F(ProgressTest, OpeningClearsTheDialog) {
  port->text[1020] = "old";
  PROGRESS(0, 0);
  EXPECT_EQ(port->opens, 1);
  for (int c : {1020, 1024, 1025, 1021, 1022, 1488}) EXPECT_EQ(port->text[c], " ") << c;
  EXPECT_EQ(port->text[1410], "0%");
  EXPECT_EQ(port->ints[1023], 0);
  EXPECT_TRUE(port->enabled[1114]);
}

TEST_F(ProgressTest, PercentBarAndTimes) {
  PROGRESS(0, 0);
  PROGRESS(1, 100);
  EXPECT_EQ(port->text[1410], "1%");
  EXPECT_EQ(port->ints[1023], 1);
  EXPECT_EQ(port->text[1021], " ");  // no time for the first step
  now += 187;                         // 3:07 later
  PROGRESS(50, 100);
  EXPECT_EQ(port->text[1410], "50%");
  EXPECT_EQ(port->text[1021], "3:07");
  EXPECT_EQ(port->text[1022], "3:07");  // estimate 374 s in all
  EXPECT_TRUE(port->enabled[1114]);
  now += 7500 - 187;                      // 125:00 elapsed
  PROGRESS(99, 100);
  EXPECT_EQ(port->text[1021], "125:00");
  // From 50 % on a percent took 149 s (3.7 s before): what is left goes at
  // that pace, not at the average's 76 s.
  EXPECT_EQ(port->text[1022], "2:29");
  // The reports written after the bar is full still look at a stop: Stop
  // stays enabled at 99 % and 100 %.
  EXPECT_TRUE(port->enabled[1114]);
  now += 100;
  PROGRESS(100, 100);
  EXPECT_EQ(port->text[1410], "100%");
  EXPECT_EQ(port->text[1022], " ");     // estimate already passed
  EXPECT_TRUE(port->enabled[1114]);
}

TEST_F(ProgressTest, NeverShowsZeroPercentAndUpdatesTimesOncePerSecond) {
  PROGRESS(0, 0);
  PROGRESS(1, 1000);
  EXPECT_EQ(port->text[1410], "1%");
  EXPECT_EQ(port->ints[1023], 1);
  now += 2;
  PROGRESS(2, 1000);
  EXPECT_EQ(port->text[1021], "0:02");
  EXPECT_EQ(port->text[1022], "16:38");  // 1000 * 2 / 2 - 2 = 998 s
  now += 0.5;                            // same wall-clock second
  port->text[1021] = "unchanged";
  PROGRESS(3, 1000);
  EXPECT_EQ(port->text[1021], "unchanged");
  // (N > 0, NTOT <= 0) forgets the last second: the next call updates.
  PROGRESS(1, 0);
  PROGRESS(4, 1000);
  EXPECT_EQ(port->text[1021], "0:02");
}

TEST_F(ProgressTest, RemainingTimeOnlyOnceTheEstimateExceedsFiveSeconds) {
  PROGRESS(0, 0);
  now += 2;
  PROGRESS(50, 100);  // estimate 4 s
  EXPECT_EQ(port->text[1022], " ");
  now += 1;
  PROGRESS(50, 100);  // estimate 6 s, 3 s left
  EXPECT_EQ(port->text[1022], "0:03");
}

// Early in a steady run the percents come a second or less apart: the
// recent pace, measured over a second or two, would say the run is twice
// as slow as it is. It stands against the average only when measured over
// ten seconds and more.
TEST_F(ProgressTest, EarlyEstimatesFollowTheAveragePace) {
  PROGRESS(0, 0);
  for (int percent = 1; percent <= 8; ++percent) {
    if (percent % 2 == 0) now += 1;  // two percents a second
    PROGRESS(percent, 100);
  }
  // 8 % in 4 s: 46 s left at that pace.
  EXPECT_EQ(port->text[1021], "0:04");
  EXPECT_EQ(port->text[1022], "0:46");
}

// A job is estimated by the rule of a single run, from the share of the
// whole job done: the step being run counts by its own share, not as done.
TEST_F(ProgressTest, JobRunEstimatesFromTheShareOfTheJobDone) {
  JobRunning = true;
  JobTotalSteps = 2;
  JobCurrentStep = 0;
  PROGRESS(0, 0);
  now += 10;
  PROGRESS(50, 100);  // no step yet: no estimate
  EXPECT_EQ(port->text[1021], "0:10");
  EXPECT_EQ(port->text[1022], " ");
  PROGRESS(0, 0);
  JobCurrentStep = 1;
  now += 10;
  PROGRESS(50, 100);  // a quarter of the job in 10 s: 30 s left (not 10)
  EXPECT_EQ(port->text[1022], "0:30");
  JobCurrentStep = 2;
  now += 10;
  PROGRESS(60, 100);  // 80 % in 20 s: 5 s left
  EXPECT_EQ(port->text[1022], "0:05");
  now += 30;
  PROGRESS(60, 100);  // the step creeps: no estimate, as in a single run
  EXPECT_EQ(port->text[1021], "0:50");
  EXPECT_EQ(port->text[1022], " ");
}

TEST_F(ProgressTest, MidnightCrossingKeepsElapsedTime) {
  now = 23 * 3600 + 59 * 60 + 50;
  PROGRESS(0, 0);
  now = 20;  // 00:00:20
  PROGRESS(2, 100);
  EXPECT_EQ(port->text[1021], "0:30");
}

TEST_F(ProgressTest, RestartHideAndClose) {
  PROGRESS(0, 0);
  now += 60;
  PROGRESS(-1, 0);  // restart: blank times, new clock
  EXPECT_EQ(port->text[1021], " ");
  EXPECT_EQ(port->text[1022], " ");
  now += 5;
  PROGRESS(2, 100);
  EXPECT_EQ(port->text[1021], "0:05");
  PROGRESS(-1, 1);
  EXPECT_EQ(port->hides, 1);
  EXPECT_TRUE(port->window);
  PROGRESS(-1, -1);
  EXPECT_EQ(port->closes, 1);
  int calls = port->calls;
  PROGRESS(5, 100);
  PROGRESS(-1, 0);
  PROGRESS(-1, -1);
  PROGRESSBAR(0.5);
  EXPECT_EQ(port->calls, calls);  // no window: nothing changes
}

TEST_F(ProgressTest, MessageAndStopButton) {
  PROGRESS(0, 0);
  P_MESSAGE("Integrating   ");
  EXPECT_EQ(port->text[1020], "Integrating");
  EXPECT_EQ(port->text[1411], " ");
  P_NO_STOP();
  EXPECT_FALSE(port->enabled[1114]);
  P_WITH_STOP();
  EXPECT_TRUE(port->enabled[1114]);
}

// A job stops between its runs too: its Stop stays enabled to the job's end.
TEST_F(ProgressTest, DuringAJobStopStaysEnabledPastNinetyNinePercent) {
  JobRunning = true;
  PROGRESS(0, 0);
  PROGRESS(99, 100);
  EXPECT_TRUE(port->enabled[1114]);
  PROGRESS(100, 100);
  P_NO_STOP();
  EXPECT_TRUE(port->enabled[1114]);
  JobRunning = false;
}

TEST_F(ProgressTest, ProgressbarCallsProgressOnlyOnChange) {
  RunParameters.TEND = 10.0;
  RunParameters.TSTART = 0.0;
  PROGRESS(0, 0);
  std::size_t before = port->log.size();
  for (int k = 0; k < 50; ++k) PROGRESSBAR(0.001 * k);  // all below 1 % of TEND
  EXPECT_EQ(port->text[1410], "1%");
  EXPECT_EQ(ProgressPercent.load(), 1);
  // One PROGRESS call put one percent text, after the time reached; a new
  // second of the clock during the loop may put that time once more.
  EXPECT_GE(port->log.size(), before + 2);
  EXPECT_LE(port->log.size(), before + 3);
  EXPECT_EQ(port->text[SimulatedTimeText].substr(0, 3), "T =");
  PROGRESSBAR(5.0);
  EXPECT_EQ(port->text[1410], "51%");
  PROGRESSBAR(10.0);
  EXPECT_EQ(port->text[1410], "100%");
  PROGRESSBAR(20.0);
  EXPECT_EQ(ProgressPercent.load(), 100);
}

TEST_F(ProgressTest, ProgressbarNeverHidesOrReopensTheDialog) {
  PROGRESS(0, 0);
  RunParameters.TSTART = -5.0;
  RunParameters.TEND = 10.0;
  PROGRESSBAR(-5.01);  // a time before TSTART: held at 1 %
  EXPECT_EQ(port->text[1410], "1%");
  EXPECT_EQ(port->hides, 0);
  EXPECT_EQ(port->opens, 1);
  PROGRESSBAR(-4.0);  // negative times count from TSTART: 1 s of 15
  EXPECT_EQ(port->text[1410], "7%");
  EXPECT_EQ(port->opens, 1);
  RunParameters.TSTART = 0.0;
  RunParameters.TEND = 0.0;  // nothing to simulate
  PROGRESSBAR(0.0);
  EXPECT_EQ(port->text[1410], "100%");
  RunParameters.TSTART = -10.0;
  RunParameters.TEND = -2.0;  // a span wholly before zero
  PROGRESSBAR(-6.0);
  EXPECT_EQ(port->text[1410], "51%");
  EXPECT_EQ(port->hides, 0);
  EXPECT_EQ(port->opens, 1);
}

TEST(ProgressConsole, DrawsMessagePercentAndTimes) {
  auto console = std::make_shared<ConsoleProgressPort>(false);  // keep stderr clean
  SetProgressPort(console);
  double now = 1000.0;
  SetWallClock([&] { return now; });
  EXPECT_FALSE(console->hasWindow());
  PROGRESS(0, 0);
  EXPECT_TRUE(console->hasWindow());
  P_MESSAGE("Integrating");
  PROGRESS(1, 100);
  now += 187;
  PROGRESS(50, 100);
  EXPECT_EQ(console->line(), "Integrating [##########..........] 50%  elapsed 3:07  remaining 3:07");
  PROGRESS(-1, -1);
  EXPECT_FALSE(console->hasWindow());
  EXPECT_EQ(console->line(), "");
  SetProgressPort(nullptr);
  SetWallClock(nullptr);
}

TEST(MessageConsole, QueriesAnswerTheirSafeDefaults) {
  SetMessagePort(std::make_shared<ConsoleMessagePort>());
  testing::internal::CaptureStderr();
  EXPECT_EQ(ASK_YNC("q"), "Y");
  EXPECT_EQ(ASK_NYC("q"), "N");
  EXPECT_TRUE(ASK_YN("q"));
  EXPECT_FALSE(ASK_NY("q"));
  EXPECT_EQ(ASK_NYAC("q"), "C");
  WARN("first\rsecond");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Solvarion Warning: first\n  second\n"), std::string::npos);
  EXPECT_NE(err.find("Solvarion Query: q"), std::string::npos);
  SetMessagePort(nullptr);
}

}  // namespace
}  // namespace solvarion
