// Blanks and tabs mean in the window what they mean in the runner, which
// squeezes them out of every line before it reads it. Over the corpus of the
// one-meaning tests, every case is rewritten with blanks inside its keywords,
// names and numbers, and with tabs around every separator and before every
// line; for each such variant:
//  - the runner reads it as it reads the case (the variant is sound);
//  - the window reads it without an error, the case it saves is the
//    original's save but for the blanks and tabs of the lines kept as
//    written, and it gives the runner's numbers on the original (nothing
//    dropped, nothing read otherwise);
//  - as a one-step job it ends where the case alone ends.
#include <cmath>

#include "case/jobs/job_run.h"
#include "meaning_corpus.h"

namespace solvarion::casetest {
namespace {

enum class Spacing { KeywordBlanks, SeparatorTabs };

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Squeezed(const std::string& line) {
  std::string s;
  for (char c : line)
    if (c != ' ' && c != '\t') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A blank after the first character of every run of two or more letters
// or digits: "TEND = 100" becomes "T END = 1 00", "RE1:" "R E1:".
std::string BlanksInside(const std::string& code) {
  std::string out;
  for (std::size_t i = 0; i < code.size(); ++i) {
    out += code[i];
    const bool letters = IsLetter(code[i]) && i + 1 < code.size() && IsLetter(code[i + 1]);
    const bool digits = IsDigit(code[i]) && i + 1 < code.size() && IsDigit(code[i + 1]);
    const bool runStart = i == 0 || !(IsLetter(code[i]) ? IsLetter(code[i - 1]) : IsDigit(code[i]) && IsDigit(code[i - 1]));
    if ((letters || digits) && runStart) out += ' ';
  }
  return out;
}

// A tab before the line and on both sides of every separator.
std::string TabsAround(const std::string& code) {
  std::string out = "\t";
  for (char c : code) {
    if (std::string_view("=:;(),").find(c) != std::string_view::npos) out += std::string("\t") + c + "\t";
    else out += c;
  }
  return out;
}

// The variant of a case text. Untouched: the identification, comment and
// blank lines, comments after "!", data file names (kept as written by
// both readers, after a tab) and everything after the end line. The
// title after a table stays in the first column, where both readers end
// the table.
std::string Variant(const std::string& text, Spacing spacing) {
  std::string out;
  bool identification = false, table = false, ended = false;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.pop_back();
    from = end + 1;
    const std::string squeezed = Squeezed(line);
    const bool title = !squeezed.empty() && squeezed[0] == '$';
    // A table runs to the next "$" in the first column (both readers).
    const bool afterTable = table;
    if (title) {
      identification = squeezed.rfind("$IDENTIF", 0) == 0;
      table = squeezed.rfind("$TABULAR", 0) == 0;
    }
    const bool keep = ended || squeezed.empty() || squeezed[0] == '*' || squeezed[0] == '!' ||
                      (identification && !title);
    const std::size_t colon = line.find(':');
    if (!keep && squeezed.rfind("DF", 0) == 0 && colon != std::string::npos) {
      // A data file line: its key spaced, its name as written after a tab.
      const std::string key = line.substr(0, colon);
      line = (spacing == Spacing::KeywordBlanks ? BlanksInside(key) : TabsAround(key)) + "\t:\t" + line.substr(colon + 1);
      out += line + (cr ? "\r" : "") + (end < text.size() ? "\n" : "");
      continue;
    }
    if (title && squeezed.rfind("$ENDDATA", 0) == 0) ended = true;
    if (!keep) {
      const std::size_t bang = line.find('!');
      std::string code = line.substr(0, bang);
      std::string comment = bang == std::string::npos ? std::string() : line.substr(bang);
      // The blanks before a comment keep their width (the window keeps
      // them so), the last one a tab.
      const std::size_t last = code.find_last_not_of(' ');
      std::string run = code.substr(last == std::string::npos ? 0 : last + 1);
      code.resize(code.size() - run.size());
      if (!comment.empty() && !run.empty()) run.back() = '\t';
      comment = run + comment;
      if (title) {
        code = spacing == Spacing::SeparatorTabs && !afterTable ? "\t" + code : code;
      } else if (table) {
        if (spacing == Spacing::KeywordBlanks) {
          // The header only ("T ABLE T EMP R E1"): a row's blanks part its numbers.
          if (IsLetter(squeezed[0])) code = BlanksInside(code);
        } else {
          std::replace(code.begin(), code.end(), ' ', '\t');
          code = "\t" + code + "\t";
        }
      } else {
        code = spacing == Spacing::KeywordBlanks ? BlanksInside(code) : TabsAround(code);
        if (!comment.empty()) code.erase(code.find_last_not_of('\t') + 1);
      }
      line = code + comment;
    }
    out += line + (cr ? "\r" : "") + (end < text.size() ? "\n" : "");
  }
  return out;
}

struct SpacedCase {
  CorpusCase base;
  Spacing spacing;
};

void PrintTo(const SpacedCase& c, std::ostream* os) {
  *os << c.base.name << (c.spacing == Spacing::KeywordBlanks ? " (blanks)" : " (tabs)");
}

using SpacingMeaning = MeaningFixture<SpacedCase>;

TEST_P(SpacingMeaning, WindowReadsTheCaseAsTheRunnerDoes) {
  const SpacedCase& c = GetParam();
  const fs::path original = Place(c.base);
  const std::string text = ReadAll(original);
  const RunNumbers runner = RunCase(original);
  ASSERT_TRUE(runner.completed) << ::testing::PrintToString(runner.errorBlock) << ErrorText;

  const std::string spaced = Variant(text, c.spacing);
  ASSERT_NE(spaced, text);
  const fs::path variant = dir_ / "variant.slc";
  WriteText(variant, spaced);
  {
    SCOPED_TRACE("the runner on the variant");
    const RunNumbers runnerOnVariant = RunCase(variant);
    ASSERT_TRUE(runnerOnVariant.completed) << ::testing::PrintToString(runnerOnVariant.errorBlock) << "\n" << spaced;
    ASSERT_EQ(FirstDifference(runner.report, runnerOnVariant.report), "");
  }

  ASSERT_TRUE(LOADCASE(original.string(), false)) << ErrorText;
  ASSERT_TRUE(SAVECASE((dir_ / "saved-original.slc").string()));
  ClearMemoryLog();
  const bool loaded = LOADCASE(variant.string(), false);
  EXPECT_EQ(InputErrorCount, 0) << ::testing::PrintToString(Log()) << "\n" << spaced;
  ASSERT_TRUE(loaded) << ErrorText;
  const fs::path saved = dir_ / "saved.slc";
  ASSERT_TRUE(SAVECASE(saved.string()));
  // The same lines, each kept as it was written: only blanks and tabs differ.
  const auto squeezed = [](const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) out.push_back(Squeezed(l));
    return out;
  };
  EXPECT_EQ(FirstDifference(squeezed(ReadLines(dir_ / "saved-original.slc")), squeezed(ReadLines(saved))), "");
  {
    SCOPED_TRACE("the runner on the case the window saved");
    const RunNumbers window = RunCase(saved);
    EXPECT_TRUE(window.completed) << ::testing::PrintToString(window.errorBlock);
    EXPECT_EQ(FirstDifference(runner.report, window.report), "") << ReadAll(saved);
  }

  // A job reads its step with the window's reader.
  ExpectOneStepJobEndsAt("variant.slc", runner.end);
}

std::vector<SpacedCase> SpacedCorpus() {
  std::vector<SpacedCase> all;
  for (const auto& c : Corpus())
    for (Spacing s : {Spacing::KeywordBlanks, Spacing::SeparatorTabs}) all.push_back({c, s});
  return all;
}

std::string SpacedName(const ::testing::TestParamInfo<SpacedCase>& info) {
  std::string n = info.param.base.name + (info.param.spacing == Spacing::KeywordBlanks ? "_blanks" : "_tabs");
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Corpus, SpacingMeaning, ::testing::ValuesIn(SpacedCorpus()), SpacedName);

// The generator reaches every kind of line the corpus has: a line is
// changed unless it is text the readers keep as written.
TEST(SpacingMeaningVariants, ChangeEveryDataLine) {
  const std::string tabs = Variant("$INTEGRATION\nTEND = 10 ! s\n* note\n$ENDDATA\nafter\n", Spacing::SeparatorTabs);
  EXPECT_EQ(tabs, "\t$INTEGRATION\n\tTEND \t=\t 10\t! s\n* note\n\t$ENDDATA\nafter\n");
  EXPECT_EQ(Variant("$MISCELLANEOUS\r\nMAXCON(Q1)\r\nUNBAL\r\n", Spacing::KeywordBlanks),
            "$MISCELLANEOUS\r\nM AXCON(Q1)\r\nU NBAL\r\n");
  EXPECT_EQ(Variant("$GRAPHICS\nDF12: \"a b.csv\"\nRE12: A = B; A=1.5E10\n", Spacing::KeywordBlanks),
            "$GRAPHICS\nD F1 2\t:\t \"a b.csv\"\nR E1 2: A = B; A=1.5E1 0\n");
}

}  // namespace
}  // namespace solvarion::casetest
