// Shared helpers of the run-driver and case-reader tests: a fresh folder per
// test, case files written into it, a message port that records instead of
// showing, and the report read back as lines.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/console_ports.h"
#include "engine/base/messages.h"

namespace solvarion::testing {

// Records the boxes; a four-answer query is answered No.
class RecordingMessages final : public SilentMessagePort {
 public:
  RecordingMessages() : SilentMessagePort('N') {}
  struct Shown {
    Box kind;
    std::string text;
  };
  std::vector<Shown> shown;
  void show(Box kind, const std::string&, const std::string& text) override { shown.push_back({kind, text}); }
};

// Leaves the error texts and the run flags as a fresh program has them.
inline void ResetRunState() {
  ErrorText.clear();
  ErrorLine.clear();
  RunParameters.ErrorColumn = 0;
  RunParameters.SimulationTime = -1.0;
  RunActive = false;
  RunError = false;
  RunResult = false;
  StopRequest = false;
  WorkerFinished = false;
}

// A fresh folder under the temp folder, named after TAG.
inline std::filesystem::path FreshTempDir(const std::string& tag) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() /
             ("solvarion-" + tag + "-" + std::to_string(rd()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Writes CONTENT (bytes as given) to NAME inside DIR; returns its path.
inline std::string WriteInto(const std::filesystem::path& dir, const std::string& name, const std::string& content) {
  const auto path = dir / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

// A fresh temporary folder (removed afterwards) and quiet message ports.
class DriverFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshTempDir("driver");
    messages_ = std::make_shared<RecordingMessages>();
    SetMessagePort(messages_);
    SetProgressPort(std::make_shared<SilentProgressPort>());
    ErrorText.clear();
    ErrorLine.clear();
    RunParameters.ErrorColumn = 0;
  }
  void TearDown() override {
    ResetRunState();
    for (int unit : {INPUT, OUTPUT, PLOT_TABLE, SAVE_CHANNEL, DLSODA_MESSAGE, EXPERIMENTAL}) CH(unit).close();
    SetMessagePort(nullptr);
    SetProgressPort(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Writes CONTENT (bytes as given) to NAME inside the folder; returns its path.
  std::string Write(const std::string& name, const std::string& content) { return WriteInto(dir_, name, content); }

  static std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  std::filesystem::path dir_;
  std::shared_ptr<RecordingMessages> messages_;
};

}  // namespace solvarion::testing
