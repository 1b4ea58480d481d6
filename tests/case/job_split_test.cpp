// A job goes on as one run would: every case of a corpus, split into two and
// three steps at early, middle and late boundaries, ends where the one run
// ends, within a small multiple of its tolerance, through the runner. The
// corpus (tests/support/split_corpus.h): the examples, a heat balance, krad
// doses, a pulse train, an Arrhenius case at a TEMP of three decimals (and,
// among the examples, an isotope chain, a table-driven temperature and
// exchange equations).
#include <filesystem>
#include <map>

#include "job_test_support.h"
#include "tests/support/split_corpus.h"

namespace solvarion::casetest {
namespace {

using namespace splitcorpus;

class JobSplitTest : public CaseFixture {
 protected:
  // The case as one run, written as it stands (with a save file).
  std::map<std::string, double> RunWhole(const std::string& name, const std::string& text, const Span& s) {
    WriteText(dir_ / (name + ".slc"), StepCase(text, s, s.tstart, s.tend, true));
    const std::string err = (dir_ / (name + ".err")).string();
    if (RunRunner((dir_ / (name + ".slc")).string(), err) != 0) {
      for (const auto& l : ReadLines(err)) ADD_FAILURE() << name << ": " << l;
      return {};
    }
    return SavedValues(dir_ / (name + ".sav"));
  }

  // Runs CASE split at BOUNDARIES (TSTART and TEND included) as the job NAME
  // through the runner; the end values of its last run by save-file key
  // ("CON(A)", "TEMP"), none when the job failed.
  std::map<std::string, double> RunSplit(const std::string& name, const std::string& text, const Span& s,
                                         const std::vector<double>& boundaries, bool ownClock) {
    WriteSplitJob(dir_, name, text, s, boundaries, ownClock);
    const std::string err = (dir_ / (name + ".err")).string();
    if (RunRunner((dir_ / (name + ".slj")).string(), err) != 0) {
      for (const auto& l : ReadLines(err)) ADD_FAILURE() << name << ": " << l;
      return {};
    }
    return SavedValues(dir_ / (name + "_" + std::to_string(boundaries.size() - 1) + ".sav"));
  }
};

TEST_F(JobSplitTest, EveryCaseSplitIntoStepsEndsAsTheOneRun) {
  int job = 0;
  const std::vector<Corpus> corpus = SplitCorpus();
  EXPECT_GE(corpus.size(), 13u);  // eight examples or more, and five cases of their own
  for (const Corpus& c : corpus) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.made) << "the example it is made from has changed";
    const Span s = SpanOf(c.text);
    ASSERT_GT(s.tend, s.tstart);
    const auto one = RunWhole("case" + std::to_string(++job), c.text, s);
    EXPECT_FALSE(one.empty());
    for (const auto& inner : c.splits) {
      std::string shares;
      for (double share : inner) shares += " " + Number(share);
      SCOPED_TRACE("split at" + shares);
      ExpectSameEnd(one, RunSplit("run" + std::to_string(++job), c.text, s, Boundaries(s, inner), c.ownClock), s.eps);
    }
  }
}

// A heat balance's step after a step without one starts at its case's TEMP
// (298.15 K), not at the constant 350 K of the step before: that run
// integrated no temperature to hand on.
TEST_F(JobSplitTest, AHeatBalanceAfterAStepWithoutOneStartsAtItsCasesTemp) {
  WriteText(dir_ / "iso.slc", IsothermalCase);
  WriteText(dir_ / "heat.slc", HeatCase);
  WriteText(dir_ / "hb.slj", JobText({"iso.slc", "heat.slc"}));
  const std::string err = (dir_ / "hb.err").string();
  ASSERT_EQ(RunRunner((dir_ / "hb.slj").string(), err), 0);
  const std::vector<double> before = TableColumn(dir_ / "hb_1.tbl", 2), after = TableColumn(dir_ / "hb_2.tbl", 2);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  EXPECT_NEAR(before.back(), 350.0, 1.0e-9);
  EXPECT_NEAR(after.front(), 298.15, 1.0e-9);
  // The heat balance warms the step from there (the reaction gives heat).
  EXPECT_GT(after.back(), after.front());
}

}  // namespace
}  // namespace solvarion::casetest
