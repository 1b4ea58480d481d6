// A job run from the window goes on as one run would: every case of the
// split corpus (tests/support/split_corpus.h: the examples, a heat balance,
// the isotope chain restarted late, krad doses, a pulse train, a TEMP of
// three decimals), split into two and three steps, run with the Run job
// button and compared with the case run once with Analyze.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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
#include "tests/support/split_corpus.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

using namespace splitcorpus;

void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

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
  std::map<std::string, double> RunWhole(const std::string& name, const std::string& text, const Span& s) {
    Write(dir_ / (name + ".slc"), StepCase(text, s, s.tstart, s.tend, true));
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
  std::map<std::string, double> RunSplit(const std::string& name, const std::string& text, const Span& s,
                                         const std::vector<double>& boundaries, bool ownClock) {
    WriteSplitJob(dir_, name, text, s, boundaries, ownClock);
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

// One test for each case of the corpus (a test of the whole corpus would
// outlast a test's time limit: every job holds its pauses).
class JobSplitWindowCorpus : public JobSplitWindow, public ::testing::WithParamInterface<Corpus> {};

TEST_P(JobSplitWindowCorpus, ASplitCaseRunWithRunJobEndsAsTheOneRun) {
  const Corpus& c = GetParam();
  EXPECT_TRUE(c.made) << "the example it is made from has changed";
  const Span s = SpanOf(c.text);
  ASSERT_GT(s.tend, s.tstart);
  port->status.clear();
  std::string tag;
  for (char ch : c.name) tag += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-';
  const auto one = RunWhole(tag + "-whole", c.text, s);
  ASSERT_FALSE(one.empty());
  int job = 0;
  for (const auto& inner : c.splits) {
    std::string shares;
    for (double share : inner) shares += " " + Number(share);
    SCOPED_TRACE("split at" + shares);
    port->status.clear();
    const auto split = RunSplit(tag + "-job" + std::to_string(++job), c.text, s, Boundaries(s, inner), c.ownClock);
    ExpectSameEnd(one, split, s.eps);
    // The heat balance's temperature goes on from step to step.
    if (c.name == "heat balance") {
      EXPECT_TRUE(split.count("TEMP")) << "no temperature in the last run's restart file";
    }
  }
}

// A heat balance's step after a step without one starts at its case's TEMP
// (298.15 K), not at the constant 350 K of the step before, as in the runner.
TEST_F(JobSplitWindow, AHeatBalanceAfterAStepWithoutOneStartsAtItsCasesTemp) {
  Write(dir_ / "iso.slc", IsothermalCase);
  Write(dir_ / "heat.slc", HeatCase);
  Write(dir_ / "hb.slj", JobText({"iso.slc", "heat.slc"}));
  edtest::ChooseFile(dir_ / "hb.slj");
  press::Menu(30045);
  ASSERT_TRUE(sv::JobState.JobOpen);
  port->status.clear();
  apptest::ShowTab(154);
  press::Click(154, 1055);
  ASSERT_TRUE(jobtest::WaitForJob());
  EXPECT_TRUE(Has(port->status, "3:Simulation completed - see Report"));
  const std::vector<double> before = TableColumn(dir_ / "hb_1.tbl", 2), after = TableColumn(dir_ / "hb_2.tbl", 2);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  EXPECT_NEAR(before.back(), 350.0, 1.0e-9);
  EXPECT_NEAR(after.front(), 298.15, 1.0e-9);
}

std::string CorpusTestName(const ::testing::TestParamInfo<Corpus>& info) {
  std::string name;
  for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, JobSplitWindowCorpus, ::testing::ValuesIn(SplitCorpus()), CorpusTestName);

}  // namespace
