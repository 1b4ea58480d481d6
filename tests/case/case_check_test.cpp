// The run's verdict on a changed case: every line the run refuses is refused
// with the run's message naming it, and the document is left as it was.
#include "case/case_check.h"

#include "job_test_support.h"

namespace solvarion::casetest {
namespace {

class CaseCheck : public CaseFixture {};

TEST_F(CaseCheck, TheRunsMessageNamesTheLineAndTheDocumentStaysAsItWas) {
  ASSERT_TRUE(Load(DecayCase(0.5, 0.0, 2.0)));
  const std::vector<std::string> before = Snapshot();
  struct Bad {
    std::string line;
    std::string message;  // the start of the run's message
  };
  const std::vector<Bad> bad{
      {"RE2: A + B + C = D; A=1", "ORDER OF REACTION EXCEEDS 2"},
      {"RE2: X = Y[2+]; A=1", "ELECTRO NEUTRALITY VIOLATED"},
      {"RE2: E = F[+]; A=1", "ELECTRO NEUTRALITY VIOLATED"},
      {"RE2: 3*G = H; A=1", "STOICHIOMETRIC FACTOR EXCEEDS 2"},
      {"RE2: \xE4 = P; A=1", "ILLEGAL SYNTAX"},
      {"RE2: A = C; A=abc", ""},
      {"RE2: A = C; A=<NOSUCH", ""},
      {"RE2: A = C; A=2,5E3", ""},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.line);
    const CaseRefusal r = CheckListChange(CaseList::Reactions, [&](CaseListEditor& list) { list.set(2, b.line); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r.message.rfind(b.message, 0), 0u) << r.text();
    EXPECT_TRUE(RefusalNames(r, b.line)) << r.text();
    EXPECT_EQ(Snapshot(), before);
  }
  EXPECT_FALSE(CheckListChange(CaseList::Reactions, [](CaseListEditor& list) { list.set(2, "RE2: B = C; A=1"); }));
  EXPECT_FALSE(CheckListChange(CaseList::GValues, [](CaseListEditor& list) { list.append("G(B)=0.1"); }));
  const CaseRefusal g = CheckListChange(CaseList::GValues, [](CaseListEditor& list) { list.append("G(Q)=0.1"); });
  EXPECT_TRUE(g) << g.text();
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace solvarion::casetest
