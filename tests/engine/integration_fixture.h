// The fixture of the integration tests: a case translated from its text and
// integrated as the run driver does it, with the values read back by name.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/console_ports.h"
#include "engine/base/error_exit.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/splines.h"
#include "engine/input/block_readers.h"
#include "engine/input/case_reader.h"
#include "engine/input/translation.h"
#include "engine/kinetics/integration.h"
#include "engine/kinetics/rhs.h"
#include "engine/kinetics/temp_tables.h"
#include "engine/run/initglob.h"
#include "engine/run/run_driver.h"
#include "engine/run/run_protocol.h"
#include "tests/engine/driver_test_util.h"

namespace solvarion {

// Counts the progress updates, and can ask for a stop after a number of them.
class StoppingProgress final : public ProgressPort {
 public:
  int updates = 0;
  int stopAfter = -1;
  bool hasWindow() const override { return true; }
  void open() override {}
  void hideWindow() override {}
  void close() override {}
  void putText(int, const std::string&) override {}
  void putInt(int, int) override {
    ++updates;
    if (stopAfter >= 0 && updates >= stopAfter) StopRequest = true;
  }
  void setEnabled(int, bool) override {}
};

class IntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::FreshTempDir("integration");
    SetMessagePort(std::make_shared<SilentMessagePort>('N'));
    progress_ = std::make_shared<StoppingProgress>();
    SetProgressPort(progress_);
    StopRequest = false;
    ProgressPercent = -1;
  }
  void TearDown() override {
    StopRequest = false;
    CH(OUTPUT).close();
    CH(INPUT).close();
    // Leave no case behind for the next test, whichever suite it belongs to.
    CLEANUP();
    INITGLOB();
    ErrorText.clear();
    ErrorLine.clear();
    SetMessagePort(nullptr);
    SetProgressPort(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string Write(const std::string& name, const std::string& content) {
    return testing::WriteInto(dir_, name, content);
  }

  // The run up to and including the integration, as the run driver does it.
  // False when a stage left a message (or took the error exit).
  bool Integrate(const std::string& caseText) {
    const std::string path = Write("case.slc", caseText);
    EXPECT_TRUE(CH(OUTPUT).open((dir_ / "case.res").string(), false));
    try {
      if (!TranslateCase(path)) return false;
      if (stopAtStart_) StopRequest = true;  // the Stop button, pressed as the integration starts
      INTEGRAT();
    } catch (const EngineErrorExit&) {
      exitTaken_ = true;
    }
    CH(INPUT).close();
    CH(OUTPUT).close();
    return !ErrorSet();
  }

  static int Unknown(const std::string& name) {
    for (int i = 1; i <= RunParameters.UnknownCount; ++i)
      if (Trim(SpeciesNames(i)) == name) return i;
    ADD_FAILURE() << "no unknown " << name;
    return 1;
  }
  // Value of NAME at print K.
  static double At(const std::string& name, int k) { return PrintTable(Unknown(name), k); }
  static double End(const std::string& name) { return FinalState.Values(Unknown(name)); }

  bool stopAtStart_ = false;

  std::vector<std::string> Report() const {
    std::ifstream in(dir_ / "case.res");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::filesystem::path dir_;
  std::shared_ptr<StoppingProgress> progress_;
  bool exitTaken_ = false;
};

// A case with the given reaction lines and further blocks.
inline std::string Case(const std::string& reactions, const std::string& concentrations, const std::string& integration,
                 const std::string& more = "") {
  return "$CHEMICAL\n" + reactions + "\n$CONCENTRATIONS\n" + concentrations + "\n$INTEGRATION\n" + integration +
         "\n" + more + "$ENDDATA\n";
}

// The references of tests/data/reference/water_references.txt: computed by
// water_references.py beside it with scipy's Radau (analytic Jacobian,
// rtol 1e-10) from the same case files, independently of this engine.
inline double WaterReference(const std::string& name, double time, const std::string& species) {
  std::ifstream in(std::string(SOLVARION_TEST_DATA) + "/reference/water_references.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string n, s;
    double t = 0.0, value = 0.0;
    fields >> n >> t >> s >> value;
    if (n == name && s == species && std::fabs(t - time) <= 1e-9 * std::fabs(time)) return value;
  }
  ADD_FAILURE() << "no reference for " << name << " " << time << " " << species;
  return 0.0;
}

#define EXPECT_REL(actual, expected, tol)                                    \
  EXPECT_NEAR((actual), (expected), (tol) * std::fabs(double(expected)))    \
      << "relative tolerance " << (tol)

}  // namespace solvarion
