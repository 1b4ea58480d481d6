// The value of every "KEY = value" setting is read as the run reads it: the
// whole text, or the line is refused as the run refuses it. A decimal comma
// or a trailing word is listed as an error and the line kept as written;
// never is the part before the comma ("1" of "1,5E-6") the value.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "case_test_support.h"
#include "engine/base/fortran_format.h"
#include "engine/base/text_routines.h"

namespace solvarion::casetest {
namespace {

class SettingValues : public CaseFixture {
 protected:
  // True when the runner refuses FILE naming the setting LINE.
  bool RunnerRefuses(const std::filesystem::path& file, const std::string& line) {
    std::string squeezed;
    for (char c : line)
      if (c != ' ') squeezed += c;
    const std::string out = RunnerOutput(file);
    return out.find("ERROR STOP") != std::string::npos && out.find("\n " + squeezed + "\n") != std::string::npos;
  }
  std::string RunnerOutput(const std::filesystem::path& file) {
    const auto err = dir_ / "runner.out";
    const std::string command =
        std::string("\"") + SOLVARION_RUNNER + "\" \"" + file.string() + "\" >\"" + err.string() + "\" 2>&1";
    (void)std::system(command.c_str());
    return ReadAll(err);
  }
  bool Refused() const {
    return std::any_of(Log().begin(), Log().end(),
                       [](const std::string& l) { return l.find("Syntax-error reading line") != std::string::npos; });
  }
  // True when the load lists LINE (squeezed) among the refused lines.
  bool Listed(const std::string& squeezed) const {
    return std::any_of(Log().begin(), Log().end(), [&](const std::string& l) {
      std::string s;
      for (char c : l)
        if (c != ' ') s += c;
      return s.find("Syntax-error") != std::string::npos && s.find(squeezed) != std::string::npos;
    });
  }
};

struct NumberSetting {
  const char* key;
  const char* section;
  double RunParametersRecord::*real;
  int RunParametersRecord::*count;
};

// The number settings of a case, the section each stands in and the field it fills.
const std::vector<NumberSetting>& NumberSettings() {
  using R = RunParametersRecord;
  static const std::vector<NumberSetting> settings{
      {"EPS", "$INTEGRATION", &R::EPS, nullptr},           {"FSTSTP", "$INTEGRATION", &R::FSTSTP, nullptr},
      {"HMAX", "$INTEGRATION", &R::HMAX, nullptr},         {"TSTART", "$INTEGRATION", &R::TSTART, nullptr},
      {"TEND", "$INTEGRATION", &R::TEND, nullptr},         {"JT", "$INTEGRATION", nullptr, &R::JT},
      {"DIG", "$OUTPUTCONTROL", nullptr, &R::DIG},         {"LINELE", "$OUTPUTCONTROL", nullptr, &R::LINELE},
      {"PRINTS", "$OUTPUTCONTROL", nullptr, &R::PRINTS},   {"RADPRS", "$OUTPUTCONTROL", nullptr, &R::RADPRS},
      {"NRR", "$IRRADIATION", nullptr, &R::NRR},           {"RADTIME", "$IRRADIATION", &R::RADTIME, nullptr},
      {"TOTALDOSE", "$IRRADIATION", &R::TOTALDOSE, nullptr}, {"TTRAIN", "$IRRADIATION", &R::TTRAIN, nullptr},
      {"TEMP", "$MISCELLANEOUS", &R::TEMP, nullptr},       {"R", "$MISCELLANEOUS", &R::R, nullptr},
      {"CONVERT", "$MISCELLANEOUS", &R::CONVERT, nullptr}, {"DOSEUNIT", "$MISCELLANEOUS", nullptr, nullptr},
      {"MAXPLOTSTEPS", "$GRAPHICS", nullptr, &R::MAXPLOTSTEPS},
  };
  return settings;
}

// One test per setting: each runs the runner on every text (some 35 runs).
class EveryNumberSetting : public SettingValues, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(EveryNumberSetting, IsReadWholeAsTheRunReadsItOrKeptAsWritten) {
  const NumberSetting& s = NumberSettings().at(GetParam());
  // Texts that are no number, numbers of every sign, and the words of the
  // two settings that may be a word.
  const std::vector<std::string> texts{"2,000", "1,5E-6", "298,15", "1,5", "2,5E-3", "25x", "1;5", "0x14",
                                       "1.5-3", "1.5D-3", "  ", "", "-0", "0", "-3", "1E309", ".", "3", "4",
                                       "20", "<", "<Gy", "Gy", "krad", "x", "+", "-", "+.", "-.E5", ".E5",
                                       "E5", "1.", ".5"};
  {
    for (const std::string& value : texts) {
      const std::string line = std::string(s.key) + " = " + value;
      SCOPED_TRACE(line);
      std::string text = "$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$CONCENTRATIONS\nCON(A) = 1\n$INTEGRATION\n";
      if (std::string(s.key) != "TEND") text += "TEND = 1\n";
      if (std::string(s.section) != "$INTEGRATION") text += std::string(s.section) + "\n";
      text += line + "\n$ENDDATA\n";
      WriteText(dir_ / "case.slc", text);
      const bool runnerRefuses = RunnerRefuses(dir_ / "case.slc", line);
      Load(text, false);
      std::string squeezed;
      for (char c : value)
        if (c != ' ') squeezed += c;
      // The window's verdict is the run's: a line the run refuses, by its
      // text, its sign or its size, is listed; one it takes is taken.
      EXPECT_EQ(Refused(), runnerRefuses);
      const std::vector<std::string> saved = Saved();
      if (Refused()) {
        // Kept as written (its trailing blanks too), and the saved case
        // refused as the case is.
        EXPECT_NE(std::find(saved.begin(), saved.end(), line), saved.end());
        EXPECT_TRUE(RunnerRefuses(dir_ / "saved.slc", line));
        continue;
      }
      // Taken: the value of the whole text; a blank one is 0 to the run.
      const std::string key = s.key;
      if (key == "DOSEUNIT") {
        EXPECT_EQ(DoseUnitLetter, CAPS_COPY(squeezed.substr(0, 1))[0]);
        continue;
      }
      if (key == "CONVERT" && squeezed[0] == '<') {
        EXPECT_EQ(ConvertUnitText, squeezed.substr(1));
        continue;
      }
      double meant = 0.0;
      ASSERT_TRUE(squeezed.empty() || ReadFortranReal(squeezed, meant));
      if (s.real) {
        EXPECT_EQ(RunParameters.*s.real, meant);
      }
      if (s.count) {
        // The run takes fewer digits than 2 as 2 and more than 12 as 12.
        const int count = static_cast<int>(meant);
        EXPECT_EQ(RunParameters.*s.count, key == "DIG" ? std::clamp(count, 2, 12) : count);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SettingValues, EveryNumberSetting, ::testing::Range<std::size_t>(0, NumberSettings().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(NumberSettings().at(info.param).key);
                         });

// A number text whose mantissa has no digit (a lone point or sign, ".E5",
// a value left out) is no number wherever a case holds a value: the run
// stops with INVALID NUMBER naming the line, and the window keeps the line
// as written (a setting it lists as refused at once, as the run does).
TEST_F(SettingValues, AValueWithoutADigitIsRefusedInEveryPlaceOfACase) {
  struct Position {
    const char* section;
    const char* line;  // "@" stands for the value
    bool setting;      // a KEY= setting, judged when the case is read
    bool listed;       // a line whose value the load judges: refused ones are listed
  };
  const std::vector<Position> positions{
      {"$CONCENTRATIONS", "CON(A) = @", false, true},
      {"$IRRADIATION", "G(A) = @", false, true},
      {"$MISCELLANEOUS", "HCV(A) = @", false, true},
      {"$SYMBOLIC CONSTANTS", "#K = @", false, true},
      {"$CHEMICAL REACTIONS", "RE2: B = A; A=@", false, false},
      {"$CHEMICAL REACTIONS", "RE2: B = A; A=1, EA=@", false, false},
      {"$INTEGRATION", "TEND = @", true, true},
      {"$INTEGRATION", "EPS = @", true, true},
      {"$MISCELLANEOUS", "TEMP = @", true, true},
      {"$IRRADIATION", "TOTALDOSE = @", true, true},
  };
  const std::vector<std::string> noDigit{".", "+", "-", "+.", "-.", "-.E5", ".E5", "E5", "", "  "};
  const std::vector<std::string> numbers{"1.", ".5", "1.5-3", "1.5D-3", "2"};
  std::vector<std::string> texts = noDigit;
  texts.insert(texts.end(), numbers.begin(), numbers.end());
  for (const Position& p : positions) {
    for (const std::string& value : texts) {
      std::string line = p.line;
      line.replace(line.find('@'), 1, value);
      line = line.substr(0, line.find_last_not_of(' ') + 1);
      SCOPED_TRACE(line);
      std::map<std::string, std::string> body{
          {"$CHEMICAL REACTIONS", "RE1: A = B; A=1\n"},
          {"$CONCENTRATIONS", "CON(A) = 1\n"},
          {"$INTEGRATION", "TEND = 1\n"},
      };
      const std::string section = p.section;
      const std::string key = line.substr(0, line.find(' '));
      if (section == "$CONCENTRATIONS" || key == "TEND")
        body[section] = line + "\n";
      else
        body[section] += line + "\n";
      if (section == "$IRRADIATION") body[section] += key == "TOTALDOSE" ? "G(A) = 1\n" : "TOTALDOSE = 1\n";
      if (section == "$IRRADIATION") body[section] += "RADTIME = 1E-6\n";
      std::string text;
      for (const char* title : {"$SYMBOLIC CONSTANTS", "$CHEMICAL REACTIONS", "$CONCENTRATIONS", "$INTEGRATION",
                                "$IRRADIATION", "$MISCELLANEOUS"})
        if (body.count(title)) text += std::string(title) + "\n" + body[title];
      text += "$ENDDATA\n";
      WriteText(dir_ / "case.slc", text);
      const std::string out = RunnerOutput(dir_ / "case.slc");
      const bool runnerRefuses = out.find("ERROR STOP") != std::string::npos;
      const bool digitless = std::find(noDigit.begin(), noDigit.end(), value) != noDigit.end();
      EXPECT_EQ(runnerRefuses, digitless) << out;
      if (digitless) {
        EXPECT_NE(out.find("INVALID NUMBER"), std::string::npos) << out;
      }
      Load(text, false);
      std::string squeezed;
      for (char c : line)
        if (c != ' ') squeezed += c;
      if (p.setting) {
        EXPECT_EQ(Refused(), runnerRefuses);
      }
      // Listed by the load as the run refuses it, not only when it runs.
      if (p.listed) {
        EXPECT_EQ(Listed(squeezed), runnerRefuses) << ::testing::PrintToString(Log());
      }
      if (!digitless) continue;
      // Kept as written, and the saved case refused as the case is.
      const std::vector<std::string> saved = Saved();
      EXPECT_TRUE(std::find(saved.begin(), saved.end(), line) != saved.end())
          << ::testing::PrintToString(saved);
      EXPECT_NE(RunnerOutput(dir_ / "saved.slc").find("INVALID NUMBER"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace solvarion::casetest
