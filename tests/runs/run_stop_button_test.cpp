// Stop Calculation during a single run's report, pressed on the progress
// dialog's shown button: the report writers look at the stop, so the button
// stays enabled after the bar is full and a press ends the run interrupted
// at once: its report says so, the other files of the run before are left
// as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "../app/window_press.h"
#include "job_window_support.h"
#include "app/window/message_port.h"
#include "engine/base/messages.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

constexpr const char* kCase = "long-report";

// The files of the case's run in DIR (its own outputs, hidden temporaries
// and lock included) with their contents; the case itself left out.
std::map<std::string, std::string> RunFiles(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& f : fs::directory_iterator(dir)) {
    const std::string name = f.path().filename().string();
    if (name.find(kCase) == std::string::npos || name == std::string(kCase) + ".slc") continue;
    files[name] = apptest::ReadAll(f.path());
  }
  return files;
}

// The size of the report being written (its hidden temporary), -1 when
// there is none.
std::intmax_t ReportBeingWritten(const fs::path& dir) {
  std::error_code ec;
  for (const auto& f : fs::directory_iterator(dir, ec)) {
    const std::string name = f.path().filename().string();
    if (name.rfind("." + std::string(kCase) + ".res.", 0) == 0 && name.ends_with(".tmp")) {
      const auto size = fs::file_size(f.path(), ec);
      if (!ec) return static_cast<std::intmax_t>(size);
    }
  }
  return -1;
}

class RunStopButton : public jobtest::JobWindowSuite {
 protected:
  void TearDown() override {
    jobtest::JobWindowSuite::TearDown();
    sv::SetProgressPort(nullptr);
  }
};

TEST_F(RunStopButton, AStopDuringTheReportEndsTheRunAtOnceAndKeepsTheOldFiles) {
  // The first-order decay with two million printed steps: a report of about
  // 74 MB, written in a few seconds after the bar has reached 100 %.
  std::string text = apptest::ReadAll(fs::path(SOLVARION_EXAMPLES) / "decay-fast.slc");
  const auto prints = text.find("PRINTS = 4\n");
  ASSERT_NE(prints, std::string::npos);
  text.replace(prints, 11, "PRINTS = 2000000\n");
  const fs::path c = dir_ / (std::string(kCase) + ".slc");
  std::ofstream(c, std::ios::binary) << text;
  for (const char* ext : {".res", ".tbl", ".sav"})
    std::ofstream(dir_ / (kCase + std::string(ext)), std::ios::binary) << "the run before's " << ext << "\n";
  const auto before = RunFiles(dir_);

  edtest::ChooseFile(c);
  press::Menu(30002);
  ASSERT_TRUE(CaseLoaded);
  ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
  auto port = edtest::Script();
  // The window's own progress dialog, as the program shows it.
  sv::SetProgressPort(std::make_shared<DesktopProgressPort>());
  press::Menu(1013);  // Go
  ASSERT_TRUE(RunBusy());
  // The report's tables are under way once its temporary holds more than the
  // case's echo (a twentieth of the whole).
  constexpr std::intmax_t kWhole = 74'000'000;
  ASSERT_TRUE(apptest::SpinUntil([&] { return ReportBeingWritten(dir_) > kWhole / 20 || !RunBusy(); }, 60000));
  ASSERT_TRUE(RunBusy()) << "the run ended before its report was under way";
  press::Click(108, 1114);  // Stop Calculation: a greyed button fails here
  const std::intmax_t atStop = ReportBeingWritten(dir_);
  std::intmax_t largest = atStop;
  while (RunBusy()) {
    largest = std::max(largest, ReportBeingWritten(dir_));
    apptest::Spin(5);
  }
  // The writer ended within a few rows of the press, not at the report's end.
  EXPECT_LT(largest - atStop, kWhole / 10) << "at the stop " << atStop << ", at most " << largest;

  EXPECT_NE(std::find(port->status.begin(), port->status.end(), "3:Simulation interrupted"), port->status.end());
  // A stop the user asked for is no error: no box waits for an answer.
  EXPECT_TRUE(port->shown.empty()) << port->shown.front();
  // The report is the stopped run's, cut at the stop and saying so; the
  // graphics table and the save file of the run before are left as they
  // were; no temporary or lock is left.
  auto after = RunFiles(dir_);
  const std::string report = after[std::string(kCase) + ".res"];
  EXPECT_NE(report.find("\n Calculation stopped by user\n"), std::string::npos) << report.substr(report.size() > 400 ? report.size() - 400 : 0);
  EXPECT_LT(static_cast<std::intmax_t>(report.size()), kWhole / 2);
  after.erase(std::string(kCase) + ".res");
  auto kept = before;
  kept.erase(std::string(kCase) + ".res");
  std::string names;
  for (const auto& [name, content] : after) names += " " + name + " (" + std::to_string(content.size()) + " bytes)";
  EXPECT_TRUE(after == kept) << names;
  EXPECT_FALSE(sv::RunActive);
}

}  // namespace
