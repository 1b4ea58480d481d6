// One meaning per case, over a corpus: every example and fixture case, and
// generated cases that together use every keyword of every section (both
// dose units, CONVERT= given or taken from a parameter, pulses and isotopes,
// tables, a heat balance). For each case:
//  (a) what the window's Analyze runs (the copy it writes of the case it
//      read) gives the report numbers the runner gives on the original;
//  (b) loaded in the window and saved, the case gives the runner's numbers;
//  (c) run as a one-step job, it ends where the case alone ends.
#include <algorithm>
#include <cmath>
#include <set>

#include "case/jobs/job_run.h"
#include "meaning_corpus.h"

namespace solvarion::casetest {
namespace {

using OneMeaning = MeaningFixture<CorpusCase>;

TEST_P(OneMeaning, WindowRunnerAndJobComputeTheSame) {
  const CorpusCase& c = GetParam();
  const fs::path original = Place(c);
  const RunNumbers runner = RunCase(original);
  ASSERT_TRUE(runner.completed) << ::testing::PrintToString(runner.errorBlock) << ErrorText;
  // A minus before a power (-R^2, read as (-R)^2) is warned of once for
  // every expression that writes one, and only then.
  const auto signedPowers = std::count_if(runner.warnings.begin(), runner.warnings.end(), [](const std::string& w) {
    return w.find(" IS READ AS (-") != std::string::npos;
  });
  EXPECT_EQ(signedPowers, SignedPowerExpressions(c.source.empty() ? c.text : ReadAll(c.source)));

  // (a) The window reads the case without changing it, and the copy its
  // Analyze runs (as after any edit) gives the runner's numbers.
  ASSERT_TRUE(LOADCASE(original.string(), false)) << ErrorText;
  EXPECT_FALSE(CaseChanged) << "reading the case changed it";
  const fs::path copy = dir_ / "analyze.tmp";
  ASSERT_TRUE(SAVECASE(copy.string(), CaseFileKind::ProgramCopy));
  // (b) Save as, then the runner on the saved file.
  const fs::path saved = dir_ / "saved.slc";
  ASSERT_TRUE(SAVECASE(saved.string()));
  for (const fs::path& path : {copy, saved}) {
    SCOPED_TRACE(path.filename().string());
    const RunNumbers window = RunCase(path);
    EXPECT_TRUE(window.completed) << ::testing::PrintToString(window.errorBlock);
    EXPECT_EQ(FirstDifference(runner.report, window.report), "");
    EXPECT_EQ(window.warnings, runner.warnings);
  }

  // (c) The case as a one-step job ends where the case alone ends.
  ExpectOneStepJobEndsAt(original.filename().string(), runner.end);
}

std::string CorpusName(const ::testing::TestParamInfo<CorpusCase>& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Corpus, OneMeaning, ::testing::ValuesIn(Corpus()), CorpusName);

// The corpus uses every keyword the case reader knows, in every section,
// and every kind of line: a keyword added to the reader must join a case.
TEST(OneMeaningCorpus, UsesEveryKeywordOfEverySection) {
  std::string all;
  for (const auto& c : Corpus()) {
    std::string text = c.source.empty() ? c.text : ReadAll(c.source);
    for (char ch : text)
      if (ch != ' ' && ch != '\t') all += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  // Keywords: a line of their own, "KEY=value" or the flag alone.
  BUILDPARSER();
  std::set<std::string> keys;
  for (const auto& e : VariableTable.Entries) keys.insert(Trim(e.Name));
  // Read by the window for old cases and dropped: the run knows them not.
  for (const char* old : {"TENDRAD", "PLONPA", "OUTTYPE"}) keys.erase(old);
  for (const auto& k : keys) {
    const bool used = all.find("\n" + k + "=") != std::string::npos || all.find("\n" + k + "\n") != std::string::npos ||
                      all.find("\n" + k + "!") != std::string::npos;
    EXPECT_TRUE(used) << "no case of the corpus uses the keyword " << k;
  }
  // Kinds of line, rate parameters and sections.
  for (const char* kind :
       {"\nCON(", "\nG(", "\nGA(", "\nGB(", "\nGG(", "\nGN(", "\nACTIVITY(", "\nHCV(", "\nPRINTONLY(",
        "\nPRINTONLY_RP(", "\nDERIVATIVE(", "\nMAXCON(", "\nDOSERATEA(", "\nDOSERATEB(", "\nDOSERATEG(",
        "\nDOSERATEN(", "\nPLOT(", "\nSSD(", "\nTABLETEMPRE", "\nTABLETIMETEMPTEMP2", "A=TABLE", "A=<", "CONVERT=<",
        ",B=", "EA=", "Q=", "K=", "DA=", "DB=", "DG=", "DN=", "\n#", "\n<", "\nD(", "\nPE", "\nDF", "\nNR",
        "\nRE", "DOSEUNIT=K", "DOSEUNIT=G", "$IDENTIFICATION", "$CHEMICALREACTIONS", "$CONCENTRATIONS",
        "$INTEGRATION", "$OUTPUTCONTROL", "$IRRADIATION", "$SYMBOLICCONSTANTS", "$REFRESHABLEPARAMETERS",
        "$EXCHANGEEQUATIONS", "$ISOTOPES", "$GRAPHICS", "$MISCELLANEOUS", "$TABULARDATA"})
    EXPECT_NE(all.find(kind), std::string::npos) << "no case of the corpus has " << kind;
}

}  // namespace
}  // namespace solvarion::casetest
