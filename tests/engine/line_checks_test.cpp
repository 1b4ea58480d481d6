// The run's checks of single case lines, as the editors share them: the
// reader's messages, and the reactions the translation takes for the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/line_checks.h"

namespace solvarion {
namespace {

NamePosition Among(std::vector<std::string> names) {
  return [names](const std::string& n) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == n) return static_cast<int>(i) + 1;
    return 0;
  };
}

// A setting's value of the wrong sign or size is named as such, with the
// setting ("EPS MUST BE POSITIVE:"); only a text that is no number is an
// invalid number.
TEST(LineChecks, ASettingOfTheWrongSignOrSizeIsNamedAsSuch) {
  const std::vector<std::string> positive{"EPS", "FSTSTP", "HMAX", "JT",   "DIG",
                                          "LINELE", "R", "TEMP", "CONVERT", "MAXPLOTSTEPS"};
  const std::vector<std::string> nonnegative{"TSTART", "TEND", "PRINTS", "RADPRS", "NRR", "RADTIME", "TOTALDOSE",
                                             "TTRAIN"};
  for (const auto& keys : {positive, nonnegative}) {
    for (const std::string& key : keys) {
      const bool mustBePositive = keys == positive;
      const std::string sign = key + (mustBePositive ? " MUST BE POSITIVE:" : " MUST NOT BE NEGATIVE:");
      struct Value {
        const char* text;
        std::string message;
      };
      // A count of nothing is none of the prints or pulses (0), as the run reads it.
      const bool count = key == "PRINTS" || key == "RADPRS" || key == "NRR";
      for (const Value& v : std::vector<Value>{{"-1", sign},
                                               // A count is whole: no exponent.
                                               {"-0.5E3", key == "JT" || key == "DIG" || key == "LINELE" ||
                                                                  count || key == "MAXPLOTSTEPS"
                                                              ? "INVALID NUMBER:"
                                                              : sign},
                                               {"0", mustBePositive ? sign : ""},
                                               {"-0", mustBePositive ? sign : ""},
                                               {"1", ""},
                                               {"1,0E-7", "INVALID NUMBER:"},
                                               {"1.0E-7x", "INVALID NUMBER:"},
                                               {"", count ? "" : "INVALID NUMBER:"}}) {
        SCOPED_TRACE(key + "=" + v.text);
        EXPECT_EQ(CheckSettingValue(key, v.text).text, v.message);
      }
    }
  }
}

TEST(LineChecks, MessagesOfTheReader) {
  const NamePosition species = Among({"OH", "H2O"}), none = Among({});
  AssignmentLineParts a;
  struct Case {
    LineVerdict verdict;
    const char* text;
  };
  SymbolLineParts s;
  RefreshableLineParts r;
  std::string x;
  const std::vector<Case> cases = {
      {CheckGValueLine("G( OH ) = 2.7 ! note", species, none, a), ""},
      {CheckGValueLine("G(XYZ)=0.5", species, none, a), "G-VALUE ERROR: UNKNOWN SPECIES:"},
      {CheckGValueLine("G(OH)=<k9", species, none, a), "G-VALUE ERROR: UNKNOWN REFRESHABLE PARAMETER:"},
      {CheckGValueLine("G(OH) = 0.55 per100eV", species, none, a), "G-VALUE ERROR: INVALID NUMBER IN:"},
      {CheckGValueLine("G(OH)", species, none, a), ")= EXPECTED IN:"},
      {CheckConcentrationLine("CON(OH)=abc", species, none, a), "CON-VALUE ERROR: INVALID NUMBER IN:"},
      {CheckConcentrationLine("CON(OH)=#c", species, none, a), "CON-VALUE ERROR: UNKNOWN SYMBOLIC CONSTANT IN:"},
      {CheckConcentrationLine("CON(XYZ)=1", species, none, a), "CON-VALUE ERROR: UNKNOWN SPECIES:"},
      {CheckHeatCapacityLine("HCV(XYZ)=1", species, a), "HCV-ERROR: UNKNOWN SPECIES:"},
      {CheckHeatCapacityLine("HCV(XYZ)=1", species, a, species), "HCV-ERROR: UNKNOWN SPECIES:"},
      {CheckHeatCapacityLine("HCV(OH)=1", none, a, species), "HCV-ERROR: NO REACTION NAMES THE SPECIES:"},
      {CheckSymbolLine("#a+b=3", s), "BAD SYNTAX FOR SYMBOLIC CONSTANT:"},
      {CheckSymbolLine("#a = 1.5-3", s), ""},
      {CheckSymbolLine("#a = x", s), "INVALID NUMBER:"},
      {CheckRefreshableLine("<1bad=1", r), "BAD SYNTAX FOR RP NAME:"},
      {CheckRefreshableLine("<k=", r), "RP EXPRESSION ILLEGAL:"},
      {CheckExchangeLine("D(OH)/DT = ", x), "EXCHANGE EXPRESSION ILLEGAL:"},
      {CheckExchangeLine("d(1x)/dt=0", x), "ERROR IN EXCHANGE SPECIES NAME: ILLEGAL SYNTAX"},
      {CheckExchangeLine("D(OH)=0", x), "BAD SYNTAX IN LEFT-HAND SIDE OF EXCHANGE EQUATION:"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.verdict.text, c.text);
  EXPECT_EQ(CheckSymbolLine("#a = 1.5-3", s).text, "");
  EXPECT_EQ(s.name, "a");
  EXPECT_EQ(s.value, 1.5e-3);
  EXPECT_EQ(AssignmentKeyOf("G( OH ) = 1 ! x"), AssignmentKeyOf("G(OH)=2"));
}

// Two reactions are the same to the run when their reactants and products
// are, in any order, factors written out; rates and numbers do not count.
TEST(LineChecks, ReactionKeysOfTheSameReaction) {
  EXPECT_EQ(ReactionKey("RE1: A + B = C; A=1E9"), ReactionKey("Re5:B+A=C;A=5"));
  EXPECT_EQ(ReactionKey("RE1: 2*OH = H2O2; A=1"), ReactionKey("RE2: OH + OH = H2O2; A=2"));
  EXPECT_EQ(ReactionKey("RE1: e[-] + H[+] = H; A=1"), ReactionKey("RE2: H[+] + e[-] = H ; A=1"));
  EXPECT_NE(ReactionKey("RE1: A + B = C; A=1"), ReactionKey("RE2: A + B = 2*C; A=1"));
  EXPECT_NE(ReactionKey("RE1: A + B = C; A=1"), ReactionKey("RE2: C = A + B; A=1"));
  EXPECT_EQ(ReactionKey("RE1: A + B = C = D; A=1"), "");
  EXPECT_EQ(ReactionKey("RE1: A + = C; A=1"), "");
}

}  // namespace
}  // namespace solvarion
