// A job run from the window goes on as one run would: a heat balance and the
// isotope chain restarted late, each split into steps, run with the Run job
// button and compared with the case run once with Analyze.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../app/window_press.h"
#include "job_window_support.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

std::string Squeezed(const std::string& line) {
  std::string s;
  for (char c : line.substr(0, line.find('!')))
    if (c != ' ' && c != '\t' && c != '\r') s += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

bool Starts(const std::string& s, const std::string& key) { return s.rfind(key, 0) == 0; }

std::string Number(double x) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", x);
  return buffer;
}

void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The case TEXT (no irradiation) running from A to B with prints of its own,
// with a restart file when SAVE.
std::string StepCase(const std::string& text, double a, double b, bool save) {
  std::string out, section;
  bool outputs = false;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::string q = Squeezed(line);
    if (Starts(q, "$")) section = q.substr(0, 6);
    if (section == "$ENDDA" && !outputs) out += std::string("$OUTPUTCONTROL\nPRINTS = 4\n") + (save ? "SAVE\n" : "");
    if (section == "$INTEG" && Starts(q, "TSTART=")) line = "TSTART = " + Number(a);
    if (section == "$INTEG" && Starts(q, "TEND=")) line = "TEND = " + Number(b);
    if (section == "$OUTPU" && (Starts(q, "PRINTS=") || q == "SAVE")) continue;
    out += line + "\n";
    if (Starts(q, "$OUTPU")) {
      outputs = true;
      out += save ? "PRINTS = 4\nSAVE\n" : "PRINTS = 4\n";
    }
  }
  return out;
}

// The end values of a restart file by key ("CON(A)", "TEMP").
std::map<std::string, double> SavedValues(const fs::path& save) {
  std::map<std::string, double> values;
  std::ifstream in(save);
  for (std::string l; std::getline(in, l);) {
    const std::string q = Squeezed(l);
    if (Starts(q, "CON(") || Starts(q, "TEMP=")) values[q.substr(0, q.find('='))] = std::stod(q.substr(q.find('=') + 1));
  }
  return values;
}

std::string ReadExample(const std::string& name) {
  std::ifstream in(fs::path(SOLVARION_EXAMPLES) / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string HeatCase =
    "$CHEMICAL REACTIONS\nRE1: A = B; A=1.0E6, EA=40000, Q=5.0E6\nRE2: H2O = H2O; A=0\n"
    "$CONCENTRATIONS\nCON(A)=1.0E-2\nCON(H2O)=55.56\n$INTEGRATION\nTSTART = 0\nTEND = 20\nEPS = 1.0E-8\n"
    "$OUTPUTCONTROL\nPRINTS = 4\n$MISCELLANEOUS\nHCV(A)=75.3\nHCV(B)=75.3\nHCV(H2O)=75.3\nTEMP=298.15\n"
    "$GRAPHICS\nPE1: A\nPE2: TEMP\nPLOT(TIME; PE1, PE2)\n$ENDDATA\n";

class JobSplitWindow : public jobtest::JobWindowSuite {
 protected:
  void SetUp() override {
    port = apptest::Record();
    port->answer = 'N';
  }
  void TearDown() override {
    jobtest::JobWindowSuite::TearDown();
    CaseChanged = false;
    sv::JobState.JobChanged = false;
  }

  // The case as one run: loaded and run with Analyze.
  std::map<std::string, double> RunWhole(const std::string& name, const std::string& text, double a, double b) {
    Write(dir_ / (name + ".slc"), StepCase(text, a, b, true));
    edtest::ChooseFile(dir_ / (name + ".slc"));
    press::Menu(30002);
    EXPECT_TRUE(CaseLoaded);
    if (!CaseLoaded) return {};
    apptest::SpinUntil([] { return !TimerPending(TimerProc::J); });
    // An unbalanced system (the isotope chain leaves water out, UNBAL) is
    // warned about first: Continue.
    edtest::ModalDriver driver({[](DialogObject& d) { press::Click(d.templateId, 1); }});
    press::Menu(1013);
    EXPECT_TRUE(apptest::WaitForRun());
    return SavedValues(dir_ / (name + ".sav"));
  }

  // The case split at BOUNDARIES as the job NAME, opened and run with the
  // Run job button; the end values of its last run.
  std::map<std::string, double> RunSplit(const std::string& name, const std::string& text,
                                         const std::vector<double>& boundaries) {
    std::string job = "$Solvarion Job\n A case split into steps\n$Job List\n";
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
      const std::string file = name + "_step" + std::to_string(i + 1) + ".slc";
      Write(dir_ / file, StepCase(text, boundaries[i], boundaries[i + 1], false));
      job += "STEP " + std::to_string(i + 1) + "\nCASEFILE ./" + file + "\n";
    }
    Write(dir_ / (name + ".slj"), job + "$Output control\nCYCLES=1\n$End Job\n");
    edtest::ChooseFile(dir_ / (name + ".slj"));
    press::Menu(30045);
    EXPECT_TRUE(sv::JobState.JobOpen);
    apptest::ShowTab(154);
    press::Click(154, 1055);
    EXPECT_TRUE(jobtest::WaitForJob());
    EXPECT_TRUE(Has(port->status, "3:Simulation completed - see Report")) << name;
    return SavedValues(dir_ / (name + "_" + std::to_string(boundaries.size() - 1) + ".sav"));
  }

  static bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }

  std::shared_ptr<apptest::RecordingPort> port;
};

}  // namespace

TEST_F(JobSplitWindow, ASplitCaseRunWithRunJobEndsAsTheOneRun) {
  struct Corpus {
    std::string name, text;
    double tstart, tend, eps;
    std::vector<std::vector<double>> splits;  // inner boundaries as shares of the span
  };
  const std::vector<Corpus> corpus{
      {"heat", HeatCase, 0.0, 20.0, 1.0e-8, {{0.5}, {0.1, 0.9}}},
      // Restarts at 5 and about 7 of the 10 days.
      {"isotope", ReadExample("isotope-decay-chain.slc"), 0.0, 8.64e5, 1.0e-6, {{0.5}, {6.0 / 8.64}}},
  };
  int job = 0;
  for (const Corpus& c : corpus) {
    SCOPED_TRACE(c.name);
    const auto one = RunWhole(c.name + "-whole", c.text, c.tstart, c.tend);
    ASSERT_FALSE(one.empty());
    for (const auto& inner : c.splits) {
      std::vector<double> boundaries{c.tstart};
      for (double share : inner) boundaries.push_back(c.tstart + share * (c.tend - c.tstart));
      boundaries.push_back(c.tend);
      SCOPED_TRACE("split into " + std::to_string(boundaries.size() - 1) + " steps");
      port->status.clear();
      const auto split = RunSplit(c.name + "-job" + std::to_string(++job), c.text, boundaries);
      EXPECT_EQ(split.size(), one.size());
      for (const auto& [key, value] : one) {
        if (!split.count(key)) continue;
        // The solver's own error weight: EPS relative, ATOL absolute.
        const double weight = c.eps * std::max(std::fabs(value), std::fabs(split.at(key))) + 1.0e-15;
        EXPECT_LE(std::fabs(split.at(key) - value), 10.0 * weight) << key << " " << value << " " << split.at(key);
      }
      // The heat balance's temperature goes on from step to step.
      if (c.name == "heat") {
        EXPECT_TRUE(split.count("TEMP")) << "no temperature in the last run's restart file";
      }
    }
  }
}
