// The value of every "KEY = value" setting is read as the run reads it: the
// whole text, or the line is refused as the run refuses it. A decimal comma
// or a trailing word is listed as an error and the line kept as written;
// never is the part before the comma ("1" of "1,5E-6") the value.
#include <algorithm>
#include <cstdlib>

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
};

TEST_F(SettingValues, EveryNumberSettingIsReadWholeAsTheRunReadsItOrKeptAsWritten) {
  struct Setting {
    const char* key;
    const char* section;
    double RunParametersRecord::*real;
    int RunParametersRecord::*count;
  };
  using R = RunParametersRecord;
  const std::vector<Setting> settings{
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
  // Texts that are no number, numbers of every sign, and the words of the
  // two settings that may be a word.
  const std::vector<std::string> texts{"2,000", "1,5E-6", "298,15", "1,5", "2,5E-3", "25x", "1;5", "0x14",
                                       "1.5-3", "1.5D-3", "  ", "", "-0", "0", "-3", "1E309", ".", "3", "4",
                                       "20", "<", "<Gy", "Gy", "krad", "x"};
  for (const Setting& s : settings) {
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
        // Kept as written, and the saved case refused as the case is.
        EXPECT_NE(std::find(saved.begin(), saved.end(), line.substr(0, line.find_last_not_of(' ') + 1)), saved.end());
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

}  // namespace
}  // namespace solvarion::casetest
