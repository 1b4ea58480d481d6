// A save never writes a line longer than a case line may be: a value the
// program sets (a final time fitted to the irradiation) in a line whose
// comment fills it is refused in the editors' words where a field would take
// it, and the save is refused naming the line, the file on disk left as it was; the same line at its full length, with LF or CR LF
// ends, is written as read.
#include <gtest/gtest.h>

#include <string>

#include "case/case_files.h"
#include "case/long_lines.h"
#include "case_test_support.h"
#include "engine/base/common.h"
#include "engine/base/user_files.h"

namespace solvarion::casetest {
namespace {

// A case whose final-time line, comment included, is exactly as long as a
// case line may be; lines end with EOL.
std::string FullLineCase(const std::string& eol) {
  std::string tend = "TEND   = 1.0E-4 ! ";
  tend += std::string(CaseLineLength - tend.size(), 't');
  return "$Chemical reactions" + eol + "RE1: A = B; A=1" + eol + "$Concentrations" + eol + "CON(A) = 1" + eol +
         "$Integration" + eol + tend + eol + "$End data" + eol;
}

class LongLinesSaved : public CaseFixture {};

TEST_F(LongLinesSaved, ALineAtItsFullLengthIsWrittenAsRead) {
  for (const std::string eol : {"\n", "\r\n"}) {
    const std::string text = FullLineCase(eol);
    ASSERT_TRUE(Load(text, false));
    EXPECT_EQ(CaseLineTooLong(), "");
    ASSERT_TRUE(SAVECASE((dir_ / "saved.slc").string()));
    EXPECT_EQ(ReadAll(dir_ / "saved.slc"), text);
  }
}

TEST_F(LongLinesSaved, AValueThatMakesItsLineTooLongIsNeverWritten) {
  for (const std::string eol : {"\n", "\r\n"}) {
    const std::string text = FullLineCase(eol);
    ASSERT_TRUE(Load(text, false));
    // Changed by the program, not typed: no field judged it.
    RunParameters.TEND = 1.23456789e-4;
    const std::string refusal = CaseLineTooLong();
    EXPECT_EQ(refusal.rfind(LineTooLongText, 0), 0u) << refusal;
    EXPECT_NE(refusal.find("TEND   = 1.23456789E-04 ! ttt"), std::string::npos) << refusal;
    const std::string path = (dir_ / "case.slc").string();
    EXPECT_FALSE(SAVECASE(path));
    EXPECT_EQ(LastWriteFailure().rfind("Line 6 would be ", 0), 0u) << LastWriteFailure();
    EXPECT_EQ(ReadAll(dir_ / "case.slc"), text);
  }
}

}  // namespace
}  // namespace solvarion::casetest
