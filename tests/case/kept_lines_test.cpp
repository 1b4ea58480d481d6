// Every kind of line the reader keeps for the writer comes back on save:
// load -> save gives the kept lines as they were, and a second load -> save
// gives the same file.
#include "case_test_support.h"

namespace solvarion::casetest {
namespace {

// Puts one kind of line after another into a small base case, loads the result, and looks for the
// expected lines in what CaseFileLines gives back. Those lines are then joined, loaded again and
// compared whole with the first set, so a line that shifts or gets rewritten on the second pass
// also fails. Each kind builds its own text from the base case, so the kinds do not mix.
class KeptLines : public CaseFixture {};

// Ends the last line with a newline too, so the text can be loaded as a case file.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

TEST_F(KeptLines, EveryKindComesBackOnSave) {
  struct Kind {
    const char* what;
    std::string section;             // lines put into the base case after its title
    std::vector<std::string> kept;  // the lines the save must hold, in this order
  };
  const std::vector<Kind> kinds{
      {"a comment before the first section", "^* written by hand", {"* written by hand"}},
      {"lines after the end", "$* notes after the end\nmore notes", {"* notes after the end", "more notes"}},
      {"a comment line of a section", "$CHEMICAL REACTIONS\n* the decay", {"* the decay"}},
      {"a reaction's comment", "$CHEMICAL REACTIONS\nRE2: B = C; A=2 ! slow", {"RE2: B = C; A=2 ! slow"}},
      {"a disabled reaction", "$CHEMICAL REACTIONS\n!RE2: B = C; A=2", {"!RE2: B = C; A=2"}},
      {"a keyword's comment", "$INTEGRATION\nEPS = 0.5 ! tight", {"EPS = 0.5 ! tight"}},
      {"the comments of keywords at their default values",
       "$INTEGRATION\nTSTART = 0 ! from zero\nEPS = 1.0E-5 ! the default, on purpose",
       {"TSTART = 0 ! from zero", "EPS = 1.0E-5 ! the default, on purpose"}},
      {"the comments of output keywords at their default values", "$GRAPHICS\n$OUTPUTCONTROL\nPRINTS = 0 ! none\nDIG = 5 ! five",
       {"PRINTS = 0 ! none", "DIG = 5 ! five"}},
      {"the comments of irradiation keywords at their default values",
       "$GRAPHICS\n$IRRADIATION\nTOTALDOSE = 0 ! dose off for now\nNRR = 0 ! none\nRADTIME = 0 ! none either",
       {"TOTALDOSE = 0 ! dose off for now", "NRR = 0 ! none", "RADTIME = 0 ! none either"}},
      {"a plot expression continuing its group", "$GRAPHICS\nPE1: [A]\nPE [B]", {"PE1: [A]", "PE [B]"}},
      {"a disabled plot expression opening a group", "$GRAPHICS\n!PE1: [A]\nPE2: [B]", {"!PE1: [A]", "PE2: [B]"}},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    std::string text = "$IDENTIFICATION\n kept lines\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\n"
                       "$CONCENTRATIONS\nCON(A) = 1\n$INTEGRATION\nTEND = 1\n$GRAPHICS\n$ENDDATA\n";
    // The first characters of a section choose its place: "^" puts the rest before the whole case,
    // "$*" puts it after $ENDDATA, and anything else starts with a title of the base case.
    if (k.section[0] == '^') {
      text = k.section.substr(1) + "\n" + text;
    } else if (k.section[0] == '$' && k.section[1] == '*') {
      text += k.section.substr(1) + "\n";
    } else {
      const std::string title = k.section.substr(0, k.section.find('\n'));
      // The title must occur in the base text. If it did not, npos + 1 would wrap to 0 and the
      // lines would land before the first section.
      const std::size_t at = text.find('\n', text.find(title)) + 1;
      text.insert(at, k.section.substr(k.section.find('\n') + 1) + "\n");
    }
    EXPECT_TRUE(Load(text));
    const std::vector<std::string> saved = CaseFileLines();
    std::size_t from = 0;
    for (const std::string& line : k.kept) {
      const auto at = std::find(saved.begin() + static_cast<std::ptrdiff_t>(from), saved.end(), line);
      EXPECT_TRUE(at != saved.end()) << "[" << line << "] not in:\n" << Joined(saved);
      // The next search starts behind this match, which is what checks the order. After a miss it
      // starts from the same place again.
      if (at != saved.end()) from = static_cast<std::size_t>(at - saved.begin()) + 1;
    }
    EXPECT_TRUE(Load(Joined(saved)));
    EXPECT_EQ(CaseFileLines(), saved);
  }
}

}  // namespace
}  // namespace solvarion::casetest
