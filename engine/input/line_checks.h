// The run's checks of single case lines, written once for the case reader
// and for the window's editors and librarians: what an editor or librarian
// takes, the run takes. Each check reads a line as the block readers do
// (every blank squeezed out, the comment cut) and answers with the reader's
// own message, blank when the run takes the line.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace solvarion {

// The messages shared by several checks.
inline constexpr const char* DuplicateCommandText = "DUPLICATE COMMAND:";
inline constexpr const char* DuplicateSpeciesText = "DUPLICATE SPECIES IN:";
inline constexpr const char* DuplicateReactionText = "DUPLICATE REACTION IS NOT ALLOWED";
inline constexpr const char* InvalidNumberText = "INVALID NUMBER:";

// The refusal of a reaction number above MaxReactionNumber.
inline constexpr const char* ReactionNumberTooLargeText = "IDENT-NO. ABOVE 999999 IN RE....:";

// A number of a case line as the block readers read it: the whole text
// (blanks and tabs anywhere in it ignored) by the engine's one reader, a
// comma refused, with the sign MODE (SIGN_POSITIVE, SIGN_NONNEGATIVE,
// SIGN_ANY) allows. False where the run says "INVALID NUMBER"; never a
// prefix of the text.
bool ReadLineReal(std::string_view text, int mode, double& value);
bool ReadLineInt(std::string_view text, int mode, int& value);

// The sign the value of the setting "KEY=value" may have where its block
// reader reads it; SIGN_ANY for a key no block reader reads.
int SettingSignMode(std::string_view key);
// The largest value of a whole-number setting its block reader takes (the
// Jacobian type JT: 3); INT_MAX for the others.
int SettingMost(std::string_view key);

// A refusal: the reader's message and the column it marks (-1: the reader
// leaves the column as it stands).
struct LineVerdict {
  std::string text;
  int column = 0;
  explicit operator bool() const { return !text.empty(); }
};

// Whether a block reader reads the setting "KEY=value" (KEY in capitals).
bool RunSetting(std::string_view key);
// The verdict of KEY's block reader on VALUE, the text after "KEY=" with
// every blank squeezed out and the comment cut: blank when the run takes
// it, else the run's message ("INVALID NUMBER:", "TEMP MUST BE POSITIVE:",
// "INVALID JACOBIAN TYPE CODE:", ...). Repetitions and checks of one value
// against another are not judged here.
LineVerdict CheckSettingValue(std::string_view key, std::string_view value);

// LINE as the block readers see it: blanks and tabs squeezed out, cut
// before its first "!".
std::string ReaderForm(std::string_view line);

// The position (1-based) of a name among the case's names, 0 when absent.
using NamePosition = std::function<int(const std::string& name)>;

// "#name=value" of the symbolic constants.
struct SymbolLineParts {
  std::string name;
  double value = 0.0;
};
LineVerdict CheckSymbolLine(std::string_view line, SymbolLineParts& parts);

// "<name=expression" of the refreshable parameters.
struct RefreshableLineParts {
  std::string name, expression;
};
LineVerdict CheckRefreshableLine(std::string_view line, RefreshableLineParts& parts);

// "KEY(species)=value" of the primary yields (KEY "G"), start concentrations
// ("CON") and heat capacities ("HCV"): the species among SPECIES; the value
// "<name" of a refreshable parameter among NAMES (yields), "#name" of a
// symbolic constant among NAMES (concentrations) or a number.
struct AssignmentLineParts {
  std::string species;
  int speciesAt = 0;
  int nameAt = 0;  // the parameter or constant named by the value, 0: a number
  double value = 0.0;
};
LineVerdict CheckGValueLine(std::string_view line, const NamePosition& species, const NamePosition& parameters,
                            AssignmentLineParts& parts);
LineVerdict CheckConcentrationLine(std::string_view line, const NamePosition& species, const NamePosition& constants,
                                   AssignmentLineParts& parts);
// A heat capacity is for a species of the reactions (SPECIES); one that
// only an exchange equation names (found by EXCHANGE_ONLY, when given) is
// refused saying so, not as an unknown species.
LineVerdict CheckHeatCapacityLine(std::string_view line, const NamePosition& species, AssignmentLineParts& parts,
                                  const NamePosition& exchangeOnly = {});
inline constexpr const char* HeatCapacityOfNoReactionText = "HCV-ERROR: NO REACTION NAMES THE SPECIES:";
// The key two yield or heat-capacity lines of one species share (the
// squeezed text before "="): the reader refuses a second line with it.
std::string AssignmentKeyOf(std::string_view line);

// "D(species)/DT=expression" of the exchange equations: the left-hand side,
// the species name and an expression that is not blank.
LineVerdict CheckExchangeLine(std::string_view line, std::string& species);

// The species terms of a reaction line ("RE<n>:A+2*B=C;A=...", the label
// optional) as the translation reads them, factors written out (at most two
// reactants count); false when the line does not read as a reaction.
bool ReactionSides(std::string_view line, std::vector<std::string>& left, std::vector<std::string>& right);
// The reactants and products of a reaction line ("RE<n>:A+2*B=C;A=..."),
// each side sorted, factors written out, in one text: two reactions with
// the same key are the same reaction to the run. Blank when the line does
// not read as a reaction.
std::string ReactionKey(std::string_view line);

// The file name of a DF line between its first two double quotes, as
// written (leading blanks dropped); false when a quote is missing or
// anything but blanks and a "!" comment follows the closing quote.
bool DataFileName(const std::string& raw, std::string& name);

}  // namespace solvarion
