// The same answers on every x86-64 processor: the shipped examples and the
// test cases, run through the headless runner with the BLAS library forced
// to each of its processor kernels and with the engine's own vector path
// forced to each of its widths, write the same reports, graphics tables,
// save files and job tables byte for byte as a run left to choose (dates
// and CPU times aside).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "engine/kinetics/lu.h"

namespace solvarion {
namespace {

namespace fs = std::filesystem;

struct KernelCase {
  const char* name;
  const char* variable;  // the environment variable set for the run
  const char* value;
};

// A case is shown by its name in the failure messages.
void PrintTo(const KernelCase& k, std::ostream* os) { *os << k.name; }

// OpenBLAS's kernels from the oldest x86-64 (SSE3, no AVX) to AVX-512, the
// engine's three vector widths, and the C library's paths.
const KernelCase KernelTable[] = {
    {"OpenBlasPrescott", "OPENBLAS_CORETYPE", "Prescott"},
    {"OpenBlasSandybridge", "OPENBLAS_CORETYPE", "Sandybridge"},
    {"OpenBlasHaswell", "OPENBLAS_CORETYPE", "Haswell"},
    {"OpenBlasZen", "OPENBLAS_CORETYPE", "Zen"},
    {"OpenBlasSkylakeX", "OPENBLAS_CORETYPE", "SkylakeX"},
    {"EngineSse2", "SOLVARION_KERNELS", "sse2"},
    {"EngineAvx", "SOLVARION_KERNELS", "avx"},
    {"EngineAvx512", "SOLVARION_KERNELS", "avx512"},
    // The C library's exp, log, pow, sin ... without their fused
    // multiply-add versions, as on a processor that lacks it: their last
    // bits differ, the results printed must not.
    {"LibmWithoutFma", "GLIBC_TUNABLES", "glibc.cpu.hwcaps=-AVX2,-FMA"},
};

// The cases: every example (with its data file and job), the test cases
// that run through the engine, and a network of 48 species whose full LU
// works on vectors longer than 32 (where the BLAS library's kernels once
// took over), copied into FOLDER.
std::vector<fs::path> CopyCases(const fs::path& folder) {
  fs::create_directories(folder);
  for (const fs::path& from : {fs::path(SOLVARION_EXAMPLES), fs::path(SOLVARION_TEST_DATA) / "case",
                               fs::path(SOLVARION_TEST_DATA) / "driver", fs::path(SOLVARION_TEST_DATA) / "kernels"})
    for (const auto& entry : fs::directory_iterator(from))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), folder / entry.path().filename());
  std::vector<fs::path> cases;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".slc" || ext == ".slj") cases.push_back(entry.path());
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

// Runs every case in FOLDER with ENVIRONMENT ("NAME=value " or blank) on
// one BLAS thread (the thread count may change the last digits of the
// library's large blocked LU, not of these cases, and keeps the runs light).
void RunAll(const fs::path& folder, const std::string& environment) {
  for (const fs::path& c : CopyCases(folder)) {
    const std::string command = "cd '" + folder.string() + "' && OPENBLAS_NUM_THREADS=1 " + environment + "'" +
                                SOLVARION_RUNNER + "' '" + c.filename().string() + "' >/dev/null 2>&1 </dev/null";
    // A case that ends with its error block is compared like any other.
    (void)std::system(command.c_str());
  }
}

// The file's lines with what differs from run to run blanked: the date and
// time of the run, the CPU time, and the run's folder.
std::vector<std::string> Comparable(const fs::path& file) {
  static const std::regex date(R"([0-9]{1,2}-[A-Z]{3}-[0-9]{4} [0-9]{2}:[0-9]{2})");
  const std::string folder = file.parent_path().string();
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (const auto at = line.find("CPU TIME"); at != std::string::npos) line = line.substr(0, at) + "CPU TIME ...";
    for (std::size_t at; (at = line.find(folder)) != std::string::npos;) line.replace(at, folder.size(), "FOLDER");
    lines.push_back(std::regex_replace(line, date, "DATE"));
  }
  return lines;
}

// The files the runs wrote (the copied inputs left out).
std::vector<fs::path> Written(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".res" || ext == ".tbl" || ext == ".sav" || ext == ".rej") files.push_back(entry.path().filename());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class SameResultsOnEveryProcessor : public ::testing::TestWithParam<KernelCase> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("solvarion-kernels-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_P(SameResultsOnEveryProcessor, WritesTheSameFilesAsTheProcessorsOwnChoice) {
  const KernelCase& k = GetParam();
  if (std::string(k.value) == "avx" && !KernelPathAvailable(KernelPath::Avx)) GTEST_SKIP() << "no AVX here";
  if (std::string(k.value) == "avx512" && !KernelPathAvailable(KernelPath::Avx512))
    GTEST_SKIP() << "no AVX-512 (avx512f) here";
  // The run left to choose, with none of the variables set.
  // The run left to choose, with none of the variables set, and the forced
  // one (folder names of one length: the reports name them).
  RunAll(dir_ / "chosen", "env -u OPENBLAS_CORETYPE -u SOLVARION_KERNELS -u GLIBC_TUNABLES ");
  RunAll(dir_ / "forced", std::string(k.variable) + "=" + k.value + " ");
  const std::vector<fs::path> chosen = Written(dir_ / "chosen");
  ASSERT_GE(chosen.size(), 10u) << "the runs wrote too few files";
  EXPECT_EQ(Written(dir_ / "forced"), chosen);
  for (const fs::path& file : chosen) {
    const auto want = Comparable(dir_ / "chosen" / file), got = Comparable(dir_ / "forced" / file);
    ASSERT_EQ(got.size(), want.size()) << file << " with " << k.variable << "=" << k.value;
    for (std::size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(got[i], want[i]) << file << " line " << i + 1 << " with " << k.variable << "=" << k.value;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, SameResultsOnEveryProcessor, ::testing::ValuesIn(KernelTable),
                         [](const ::testing::TestParamInfo<KernelCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace solvarion
