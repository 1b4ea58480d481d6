// The README's examples: every case excerpt it shows stands in a file under
// examples/, every example case runs to its end without a warning, and the
// figures the README states are the program's, checked against their
// closed forms and hand sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../support/c_numbers.h"
#include "engine/base/common.h"
#include "engine/run/initglob.h"
#include "engine/run/run_driver.h"
#include "engine/run/run_protocol.h"
#include "tests/engine/driver_test_util.h"

namespace solvarion {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

const fs::path Examples = SOLVARION_EXAMPLES;
const fs::path Readme = fs::path(SOLVARION_EXAMPLES).parent_path() / "README.md";

// The README's indented blocks that show case or job text (their first line
// a section title), without the four blanks of the indentation.
std::vector<std::vector<std::string>> CaseExcerpts() {
  std::vector<std::vector<std::string>> blocks;
  std::vector<std::string> block;
  auto close = [&] {
    if (!block.empty() && block.front().rfind('$', 0) == 0) blocks.push_back(block);
    block.clear();
  };
  for (const std::string& line : SplitLines(ReadText(Readme))) {
    if (line.rfind("    ", 0) == 0) {
      block.push_back(line.substr(4));
    } else if (!line.empty()) {
      close();
    } else if (!block.empty()) {
      block.push_back("");  // a blank line inside a block
    }
  }
  close();
  for (auto& b : blocks)
    while (!b.empty() && b.back().empty()) b.pop_back();
  return blocks;
}

// Whether the lines of EXCERPT, less its "..." lines, stand in LINES in
// their order, each line and the blank lines as written.
bool StandsIn(const std::vector<std::string>& excerpt, const std::vector<std::string>& lines) {
  std::size_t at = 0;
  for (const std::string& line : excerpt) {
    const auto first = line.find_first_not_of(' ');
    if (first != std::string::npos && line.substr(first) == "...") continue;
    while (at < lines.size() && lines[at] != line) ++at;
    if (at == lines.size()) return false;
    ++at;
  }
  return true;
}

TEST(ReadmeExamples, EveryCaseExcerptIsAnExampleFile) {
  const auto excerpts = CaseExcerpts();
  ASSERT_FALSE(excerpts.empty());
  for (const auto& excerpt : excerpts) {
    bool found = false;
    for (const auto& entry : fs::directory_iterator(Examples))
      if ((entry.path().extension() == ".slc" || entry.path().extension() == ".slj") &&
          StandsIn(excerpt, SplitLines(ReadText(entry.path()))))
        found = true;
    EXPECT_TRUE(found) << "no example holds the README's excerpt beginning " << excerpt.front() << " / "
                       << (excerpt.size() > 1 ? excerpt[1] : "");
  }
}

class ExampleRuns : public testing::DriverFixture {
 protected:
  void TearDown() override {
    CLEANUP();
    INITGLOB();
    DriverFixture::TearDown();
  }
  // Runs the example NAME in a copy of the examples folder.
  RunReport Run(const std::string& name) {
    for (const auto& entry : fs::directory_iterator(Examples))
      fs::copy_file(entry.path(), dir_ / entry.path().filename(), fs::copy_options::overwrite_existing);
    BeginRun();
    RunReport report = ExecuteRun({(dir_ / name).string()});
    RunActive = false;  // the starter's part once the outcome is read
    return report;
  }
  // The end concentrations of the save file of NAME's run.
  std::map<std::string, double> Saved(const std::string& name) {
    std::map<std::string, double> con;
    for (const std::string& line : Lines((dir_ / fs::path(name).replace_extension(".sav")).string())) {
      if (line.rfind("CON(", 0) != 0) continue;
      con[line.substr(4, line.find(')') - 4)] = ctest::CNumber(line.substr(line.find('=') + 1));
    }
    return con;
  }
};

TEST_F(ExampleRuns, EveryExampleCaseCompletesWithoutWarning) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Examples))
    if (entry.path().extension() == ".slc") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const RunReport report = Run(name);
    EXPECT_EQ(report.end, RunEnd::Completed);
    EXPECT_TRUE(report.warnings.empty());
    CLEANUP();
    INITGLOB();
  }
}

// A figure the README states: the text as it stands there, and the value
// the program must give for it.
struct Figure {
  std::string readmeText;
  std::string species;
  double expected;      // closed form or hand sum
  double tolerance;     // relative
};

TEST_F(ExampleRuns, StatedFiguresAreThoseOfTheClosedForms) {
  const std::string readme = ReadText(Readme);
  struct Example {
    std::string name;
    std::vector<Figure> figures;
  };
  const double a2 = 1e-3 * std::exp(-(1.0 - std::exp(-2.0)));  // A0 exp(-K0 TAU (1 - e^(-t/TAU)))
  const std::vector<Example> examples = {
      // G(Fe3+) = 3 G(H) + G(OH) + 2 G(H2O2) of 60 Gy at C = 1.0613E-7 mol/J.
      {"fricke-dark-period.slc", {{"98.4 µM", "Fe[+++]", (3 * 3.65 + 2.95 + 2 * 0.78) * 60 * 1.0613e-7, 1e-4}}},
      {"parameters-exchange.slc",
       {{"[A](2 s) = 4.2119E-04 M", "A", a2, 1e-6}, {"5.7881E-04 M", "C", 1e-3 - a2, 1e-6}}},
      // 1/[A] = 1/A0 + 1E9 t + 1E12 t^2 at 1 ms, A0 = 1E-6.
      {"rate-table.slc", {{"[A](1 ms) = 3.3333E-07 M", "A", 1.0 / (1e6 + 1e6 + 1e6), 1e-6}}},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(e.name);
    ASSERT_EQ(Run(e.name).end, RunEnd::Completed);
    const auto con = Saved(e.name);
    for (const Figure& f : e.figures) {
      EXPECT_NE(readme.find(f.readmeText), std::string::npos) << f.readmeText;
      ASSERT_EQ(con.count(f.species), 1u) << f.species;
      EXPECT_NEAR(con.at(f.species), f.expected, f.tolerance * f.expected) << f.species;
    }
    CLEANUP();
    INITGLOB();
  }
  // The Fricke yield the README derives from it.
  EXPECT_NE(readme.find("= 15.46 molecules/100 eV"), std::string::npos);
}

// The README's word on CONVERT= beside DOSEUNIT=: the run follows CONVERT=,
// and its report and its starter's log (RunReport::warnings) say so.
TEST_F(ExampleRuns, ConvertBesideDoseUnitIsWarnedOfInReportAndLog) {
  Run("fricke-dark-period.slc");
  std::string text = ReadText(dir_ / "fricke-dark-period.slc");
  const std::string convert = "CONVERT  = 1.0613E-7";
  ASSERT_NE(text.find(convert), std::string::npos);
  text.replace(text.find(convert), convert.size(), "DOSEUNIT = K\n" + convert);
  std::ofstream(dir_ / "both.slc", std::ios::binary) << text;
  CLEANUP();
  INITGLOB();
  BeginRun();
  const RunReport report = ExecuteRun({(dir_ / "both.slc").string()});
  RunActive = false;
  ASSERT_EQ(report.end, RunEnd::Completed);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_EQ(report.warnings[0].rfind("WARNING: CONVERT= AND DOSEUNIT= ARE BOTH GIVEN", 0), 0u);
  const auto lines = Lines((dir_ / "both.res").string());
  EXPECT_NE(std::find(lines.begin(), lines.end(), " TOTAL DOSE                       = 6.0000E+01 KRAD"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), " C IS THE ONE OF CONVERT=; DOSEUNIT= DOES NOT CHANGE IT"), lines.end());
  // The dose is taken as given with the factor of CONVERT=: the same Fe3+.
  EXPECT_NEAR(Saved("both.slc").at("Fe[+++]"), Saved("fricke-dark-period.slc").at("Fe[+++]"), 1e-12);
}

TEST_F(ExampleRuns, SumOfSquaredDeviationsIsTheStatedOne) {
  ASSERT_EQ(Run("ssd-comparison.slc").end, RunEnd::Completed);
  // 2 OH -> H2O2: [OH](t) = C0 / (1 + 2 k C0 t), in umol/L against the
  // three readings of the data file; the program takes the solution at
  // each reading (EPS 1E-8), so the sum is the closed form's to 1E-5.
  auto oh = [](double t) { return 10.0 / (1 + 2 * 3.6e9 * 1e-5 * t); };
  const double exact =
      std::pow(oh(1e-5) - 5.9, 2) + std::pow(oh(2e-5) - 4.0, 2) + std::pow(oh(4e-5) - 2.6, 2);
  double ssd = 0;
  for (const std::string& line : Lines((dir_ / "ssd-comparison.res").string())) {
    const std::string last = line.substr(line.rfind(' ') + 1);
    if (line.find("SSD(DF1,PE1)") != std::string::npos && !last.empty() && std::isdigit(static_cast<unsigned char>(last[0])))
      ssd = ctest::CNumber(last);
  }
  EXPECT_NEAR(ssd, exact, 1e-5 * exact);
  EXPECT_NE(ReadText(Readme).find("SSD = 1.759E-02"), std::string::npos);
  EXPECT_NEAR(ssd, 1.759e-2, 0.0005e-2);
}

}  // namespace
}  // namespace solvarion
