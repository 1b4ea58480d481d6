// Without a window nobody answers the job check's question whether to
// correct a step's case file: it is answered No, told with the file and the
// line, and the file stays as the user wrote it.
#include <filesystem>
#include <string>

#include "case/jobs/job_run.h"
#include "case/jobs/step_checks.h"
#include "job_test_support.h"

namespace solvarion::casetest {
namespace {

// Step 2 with a plot expression more than step 1, a comment and an explicit
// TSTART = 0: all of it would be lost by a rewrite.
class HeadlessStepCheck : public JobRunTest {
 protected:
  void SetUp() override {
    JobRunTest::SetUp();
    text_ = DecayCase(0.25, 0.0, 1.0, "CON(A) = 5.0 ! start", "SAVE", "PE1: A\nPE2: B\nPE3: A+B\nPLOT(TIME; PE1, PE2)");
    // In a block: the run refuses a line before the first one.
    text_.insert(text_.find("$CHEMICAL REACTIONS\n") + 20, "! the user's own notes\n");
    WriteText(File("step2.slc"), text_);
  }
  std::string text_;
};

TEST_F(HeadlessStepCheck, TheCorrectionIsAnsweredNoAndTheFileKept) {
  ASSERT_TRUE(LOADJOB(Job(), true));
  messages_->shown.clear();
  EXPECT_FALSE(JOB_CHECK());
  EXPECT_EQ(ReadAll(File("step2.slc")), text_);
  ASSERT_GE(messages_->shown.size(), 2u);
  const std::string told = messages_->shown[messages_->shown.size() - 2];
  EXPECT_EQ(told.rfind("The plotexpressions differ from those in the first case\rShall I correct the case file step2.slc\r", 0),
            0u)
      << told;
  EXPECT_NE(told.find("Case file: " + File("step2.slc").string()), std::string::npos) << told;
  EXPECT_NE(told.find("Line: PE3:A+B"), std::string::npos) << told;
  EXPECT_EQ(messages_->shown.back(), "The case must be repaired");
}

TEST_F(HeadlessStepCheck, TheRunnerFailsAndSaysWhy) {
  const std::string err = (dir_ / "stderr.txt").string();
  EXPECT_EQ(RunRunner(Job(), err), 1);
  EXPECT_EQ(ReadAll(File("step2.slc")), text_);
  EXPECT_FALSE(std::filesystem::exists(File("decay_1.tmp")));
  const std::string printed = ReadAll(err);
  for (const std::string& part : {std::string("Shall I correct the case file step2.slc"),
                                  "Case file: " + File("step2.slc").string(), std::string("Line: PE3:A+B"),
                                  std::string("The case must be repaired")})
    EXPECT_NE(printed.find(part), std::string::npos) << part << "\n" << printed;
}

}  // namespace
}  // namespace solvarion::casetest
