// Shared helper of the solver tests: the solver's message lines captured
// in a temporary file on a channel of their own.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/channels.h"
#include "engine/kinetics/solver_messages.h"

namespace solvarion::testing {

// Captures the solver's message lines in a temporary file on a channel of
// its own for the lifetime of the object.
class MessageCapture {
 public:
  static constexpr int kUnit = 77;
  MessageCapture() {
    path_ = std::filesystem::temp_directory_path() /
            ("ode_messages_" + std::to_string(::getpid()) + "_" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".txt");
    saved_ = SolverMessageSettings;
    CH(kUnit).open(path_.string(), false);
    XSETF(1);
    XSETUN(kUnit);
  }
  ~MessageCapture() {
    CH(kUnit).close();
    SolverMessageSettings = saved_;
    std::filesystem::remove(path_);
  }
  // The lines as written (texts keep their fixed written length).
  std::vector<std::string> rawLines() {
    CH(kUnit).close();
    std::vector<std::string> out;
    std::ifstream in(path_);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    CH(kUnit).openAppend(path_.string());
    return out;
  }
  // The lines without trailing blanks.
  std::vector<std::string> lines() {
    auto out = rawLines();
    for (auto& l : out) l.erase(l.find_last_not_of(' ') + 1);
    return out;
  }
  // All lines, trailing blanks removed, each ended by a newline.
  std::string text() {
    std::string all;
    for (const auto& l : lines()) all += l + "\n";
    return all;
  }

 private:
  std::filesystem::path path_;
  SolverMessageSettingsRecord saved_;
};

}  // namespace solvarion::testing
