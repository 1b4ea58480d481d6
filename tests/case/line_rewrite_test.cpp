// A line rewritten from a dialog's fields keeps what the dialog did not
// change, as written: shown (the fields as opened) against now (the fields
// on OK) tells what changed.
#include <gtest/gtest.h>

#include "case/line_rewrite.h"

namespace solvarion {
namespace {

// Runs KeptRewrite over a table of rewrites, each giving the line as written in the case, the
// fields as opened, the fields on OK and the line expected. The written line differs from the
// shown one in case and blanks, so a result that merely copied the dialog's text would fail. The
// rows go from no change at all to single values, the reaction, comments and items the dialog does
// not know.
TEST(KeptRewrite, ChangesOnlyWhatTheFieldsChanged) {
  // The micro sign as its two UTF-8 bytes, so the test does not depend on the encoding of the
  // source file.
  const std::string mu = "\xC2\xB5";
  const std::string written = "RE1:A+B=C;A=TABLE,Q=1.0E6 ! a long comment with " + mu + "M";
  const std::string shown = "Re1:A+B=C;A=table,Q=1.0E6!a long comment with " + mu + "M";
  struct Case {
    const char* what;
    std::string written, shown, now, kept;
  };
  // In "one value" only Q differs between shown and now, so Q=2E6 is taken over while TABLE stays
  // in capitals. In "the reaction" the part before the semicolon changed, so it comes whole from
  // the dialog, Re3 included, and EA=20 stays as written.
  const std::vector<Case> cases{
      {"nothing changed", written, shown, shown, written},
      {"the comment", written, shown, "Re1:A+B=C;A=table,Q=1.0E6!new  text", "RE1:A+B=C;A=TABLE,Q=1.0E6 ! new  text"},
      {"the comment gone", written, shown, "Re1:A+B=C;A=table,Q=1.0E6", "RE1:A+B=C;A=TABLE,Q=1.0E6"},
      {"one value", written, shown, "Re1:A+B=C;A=table,Q=2E6!a long comment with " + mu + "M",
       "RE1:A+B=C;A=TABLE,Q=2E6 ! a long comment with " + mu + "M"},
      {"a value emptied", written, shown, "Re1:A+B=C;A=table!a long comment with " + mu + "M",
       "RE1:A+B=C;A=TABLE ! a long comment with " + mu + "M"},
      {"the table left for a number", written, shown, "Re1:A+B=C;A=1E9,Q=1.0E6!a long comment with " + mu + "M",
       "RE1:A+B=C;A=1E9,Q=1.0E6 ! a long comment with " + mu + "M"},
      {"a value added before a parameter's name", "RE2:X=Y;Q=1.0E3,A=<KT", "Re2:X=Y;Q=1.0E3,A=<KT",
       "Re2:X=Y;Q=1.0E3,Ea=5,A=<KT", "RE2:X=Y;Q=1.0E3,Ea=5,A=<KT"},
      {"the reaction", "RE3:A+B=C;A=1,EA=20 ! k", "Re3:A+B=C;A=1,Ea=20!k", "Re3:A+D=C;A=1,Ea=20!k",
       "Re3:A+D=C;A=1,EA=20 ! k"},
      {"blanks as written", "CON(OH) = 2.5E-4 ! air", "Con(OH)=2.5E-4!air", "Con(OH)=3E-4!air", "CON(OH) = 3E-4 ! air"},
      {"an item unknown to the dialog, shown in its comment", "RE4:A=B;A=1,X=3 ! c", "Re4:A=B;A=1!X=3 c",
       "Re4:A=B;A=2!X=3 c", "RE4:A=B;A=2,X=3 ! c"},
      {"the same, its comment rewritten", "RE4:A=B;A=1,X=3 ! c", "Re4:A=B;A=1!X=3 c", "Re4:A=B;A=1!c",
       "RE4:A=B;A=1 ! c"},
      {"a comma inside parentheses", "G(X(1,2)) = 2.7 ! y", "G(X(1,2))=2.7!y", "G(X(1,2))=2.8!y", "G(X(1,2)) = 2.8 ! y"},
      {"a comment given to a line without one", "CON(OH) = 2.5E-4", "Con(OH)=2.5E-4", "Con(OH)=2.5E-4!air",
       "CON(OH) = 2.5E-4!air"},
      {"the separator as written, no blank after the mark", "HCV(B)=1 !old", "HCV(B)=1!old", "HCV(B)=1!new",
       "HCV(B)=1 !new"},
      {"a comment emptied to its mark, then given again", "HCV(B)=75.3 !", "HCV(B)=75.3 !", "HCV(B)=75.3 ! new",
       "HCV(B)=75.3 ! new"},
      {"a disabled line's mark is no comment", "!PE1: [A] ! c", "!PE1:[A]!c", "!PE1:[A]!d", "!PE1: [A] ! d"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeptRewrite(c.written, c.shown, c.now), c.kept) << c.what;
}

}  // namespace
}  // namespace solvarion
