// The run's checks of single case lines (see line_checks.h).
#include "engine/input/line_checks.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/base/common.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_reader_internal.h"
#include "engine/input/species_names.h"
#include "engine/input/token_records.h"

namespace solvarion {

using namespace blocks;

// Judges one case line at a time: an empty verdict accepts it, any other carries the message to
// show, and the pieces read go into the caller's structures. The line is squeezed and cut at its
// comment, its mark or key is located, and name and value are then tested in turn, so the first
// fault found decides the message. The "KEY(x)=v" checks share CheckAssignment and differ in the
// messages, column and value reader they pass. Names are resolved through the caller's callbacks;
// a scratch buffer per thread is all that is kept between calls. ReactionKey builds on
// ReactionSides to compare whole reactions.
static_assert(MaxReactionNumber == 999999, "ReactionNumberTooLargeText names the limit");

namespace {

// An empty text counts as blank too, since the search finds nothing in it either.
bool Blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// "KEY(x)=v": the species X among SPECIES, then the value by VALUE.
template <class Value>
LineVerdict CheckAssignment(std::string_view line, std::string_view key, const char* unknownSpecies,
                            const NamePosition& species, AssignmentLineParts& parts, int column,
                            const Value& value) {
  // The squeezed line in a buffer kept from call to call: the converters
  // check every concentration line of a case with it.
  thread_local std::string squeezed;
  // Clearing keeps the capacity, so later lines seldom allocate. The text is valid only until this
  // thread's next call.
  squeezed.clear();
  for (const char c : line.substr(0, line.find('!')))
    if (c != ' ' && c != '\t') squeezed += c;
  if (squeezed.find(")=") == std::string::npos) return {kAssignExpected, column};
  std::string x, v;
  // The offset passes KEY and its "(": for "G(OH)=2.5" it is 2, leaving "OH" and "2.5". KEY itself
  // is never compared with the line, so the caller must have matched it already.
  SplitAssignment(squeezed, key.size() + 1, ")=", x, v);
  parts.species = x;
  parts.speciesAt = species(x);
  parts.nameAt = 0;
  // An unknown species is refused before the value is looked at, so parts.value then keeps what it
  // held.
  if (parts.speciesAt == 0) return {std::string(unknownSpecies) + ChargeDigitHint(x), column};
  return value(v);
}

}  // namespace

std::string ReaderForm(std::string_view line) {
  std::string squeezed = COMPRESS(line);
  // A line that is all comment becomes empty here, which is why callers test for empty before
  // looking at the first character.
  if (const std::size_t bang = squeezed.find('!'); bang != std::string::npos) squeezed.resize(bang);
  return squeezed;
}

// A blank inside does not end the number: "1 000" is read as "1000".
bool ReadLineReal(std::string_view text, int mode, double& value) { return ReadReal(COMPRESS(text), mode, value); }

bool ReadLineInt(std::string_view text, int mode, int& value) { return ReadInt(COMPRESS(text), mode, value); }

int SettingSignMode(std::string_view key) {
  struct Setting {
    std::string_view key;
    int mode;
  };
  static constexpr Setting settings[] = {
      {"EPS", SIGN_POSITIVE},      {"FSTSTP", SIGN_POSITIVE},       {"HMAX", SIGN_POSITIVE},
      {"JT", SIGN_POSITIVE},       {"TSTART", SIGN_NONNEGATIVE},    {"TEND", SIGN_NONNEGATIVE},
      {"DIG", SIGN_POSITIVE},      {"LINELE", SIGN_POSITIVE},       {"PRINTS", SIGN_NONNEGATIVE},
      {"RADPRS", SIGN_NONNEGATIVE}, {"NRR", SIGN_NONNEGATIVE},      {"RADTIME", SIGN_NONNEGATIVE},
      {"TOTALDOSE", SIGN_NONNEGATIVE}, {"TTRAIN", SIGN_NONNEGATIVE}, {"R", SIGN_POSITIVE},
      {"TEMP", SIGN_POSITIVE},     {"CONVERT", SIGN_POSITIVE},      {"MAXPLOTSTEPS", SIGN_POSITIVE},
  };
  // The match is exact, so KEY must be in capitals. A numeric setting added to RunSetting needs a
  // row in this table too, or it falls through to SIGN_ANY and either sign is accepted.
  for (const Setting& s : settings)
    if (s.key == key) return s.mode;
  return SIGN_ANY;
}

// With INT_MAX as the limit no other count can exceed it, so the Jacobian message in
// CheckSettingValue arises for JT alone, as with JT=4.
int SettingMost(std::string_view key) { return key == "JT" ? 3 : std::numeric_limits<int>::max(); }

namespace {
// The whole-number settings; every other one the run reads is a real, but
// the two of $MISCELL that may be a word (CONVERT=<name, DOSEUNIT=Gy).
bool CountSetting(std::string_view key) {
  // This list decides whether CheckSettingValue reads a value with ReadInt or with ReadReal.
  for (std::string_view k : {"JT", "DIG", "LINELE", "PRINTS", "RADPRS", "NRR", "MAXPLOTSTEPS"})
    if (k == key) return true;
  return false;
}
}  // namespace

bool RunSetting(std::string_view key) {
  if (CountSetting(key) || key == "DOSEUNIT") return true;
  for (std::string_view k : {"EPS", "FSTSTP", "HMAX", "TSTART", "TEND", "RADTIME", "TOTALDOSE", "TTRAIN", "TEMP", "R",
                             "CONVERT"})
    if (k == key) return true;
  return false;
}

LineVerdict CheckSettingValue(std::string_view key, std::string_view value) {
  const std::string text(value);
  if (!RunSetting(key)) return {kUndefined};
  if (key == "DOSEUNIT") {
    // One letter decides, in either case, so "Gy" and "kGy" both pass. An empty value gives an
    // empty letter and is refused.
    const std::string letter = CAPS_COPY(text.substr(0, 1));
    return letter == "G" || letter == "K" ? LineVerdict{} : LineVerdict{kUndefined};
  }
  // Taken before the number is read, because "<name" is none. Only a missing name is refused here;
  // whether the parameter exists is not looked up.
  if (key == "CONVERT" && !text.empty() && text[0] == '<')
    return text.size() > 1 ? LineVerdict{} : LineVerdict{"RP CONVERT NAME CANNOT BE BLANK:"};
  const int mode = SettingSignMode(key);
  // A number of the wrong sign or size is a fine number: the message says
  // what the value must be ("EPS MUST BE POSITIVE:"), never that it is no
  // number.
  const auto signRefusal = [&] {
    return LineVerdict{std::string(key) + (mode == SIGN_POSITIVE ? " MUST BE POSITIVE:" : " MUST NOT BE NEGATIVE:")};
  };
  if (CountSetting(key)) {
    // A failed read is repeated with any sign allowed to choose the message: "PRINTS=-1" then
    // succeeds and gives "PRINTS MUST NOT BE NEGATIVE:", while "PRINTS=abc" fails twice and is an
    // invalid number.
    int n = 0;
    // A blank count reads as 0, but it is no number of the wrong sign.
    if (!ReadInt(text, mode, n))
      return !text.empty() && ReadInt(text, SIGN_ANY, n) ? signRefusal() : LineVerdict{kInvalidNumber};
    if (n > SettingMost(key)) return {"INVALID JACOBIAN TYPE CODE:"};
    return {};
  }
  double x = 0.0;
  if (ReadReal(text, mode, x)) return {};
  return ReadReal(text, SIGN_ANY, x) ? signRefusal() : LineVerdict{kInvalidNumber};
}

LineVerdict CheckSymbolLine(std::string_view line, SymbolLineParts& parts) {
  const std::string squeezed = ReaderForm(line);
  // The guard is needed because substr(1) on an empty string throws. SPECNAME therefore runs even
  // on a line without "#", but its result is used only once the mark is confirmed.
  const std::string rest = squeezed.empty() ? std::string() : squeezed.substr(1);
  int n = 0, ierr = 0;
  SPECNAME(rest, "=", n, ierr);
  if (squeezed.empty() || squeezed[0] != '#') return {kUndefined};
  if (ierr != 0) return {"BAD SYNTAX FOR SYMBOLIC CONSTANT:"};
  // n is the length of the name and n + 1 also passes the "=": "#k1=2.5" gives n = 2 and the value
  // text starts at 3 of "k1=2.5". The name is stored even if the number is then refused.
  parts.name = rest.substr(0, static_cast<std::size_t>(n));
  if (!ReadReal(Rest(rest, static_cast<std::size_t>(n) + 1), SIGN_ANY, parts.value)) return {kInvalidNumber};
  return {};
}

LineVerdict CheckRefreshableLine(std::string_view line, RefreshableLineParts& parts) {
  const std::string squeezed = ReaderForm(line);
  if (squeezed.empty() || squeezed[0] != '<') return {kUndefined};
  const std::string rest = squeezed.substr(1);
  int n = 0, ierr = 0;
  SPECNAME(rest, "=", n, ierr);
  if (ierr != 0) return {"BAD SYNTAX FOR RP NAME:"};
  parts.name = rest.substr(0, static_cast<std::size_t>(n));
  parts.expression = Rest(rest, static_cast<std::size_t>(n) + 1);
  // The expression is only tested for being there, so "<k1=" is refused but a malformed formula is
  // not noticed at this point.
  if (Blank(parts.expression)) return {std::string(ExpressionKindWord(KIND_RP)) + " EXPRESSION ILLEGAL:"};
  return {};
}

namespace {
// The value of a G or CON line: a name behind MARK (looked up in NAMES), or
// a number.
auto NamedOrNumber(char mark, const NamePosition& names, const char* unknownName, const char* badNumber,
                   AssignmentLineParts& parts) {
  // NAMES and PARTS are captured by reference, so the returned function must be called while both
  // still exist. The callers use it up within the same CheckAssignment call.
  return [mark, &names, unknownName, badNumber, &parts](const std::string& v) -> LineVerdict {
    if (!v.empty() && v[0] == mark) {
      // A bare mark such as "<" gives 0 without a look-up and is reported like an unknown name.
      // With a name found, parts.value is not written, so nameAt must be consulted first.
      parts.nameAt = v.size() > 1 ? names(v.substr(1)) : 0;
      if (parts.nameAt == 0) return {unknownName};
      return {};
    }
    if (!ReadReal(v, SIGN_ANY, parts.value)) return {badNumber};
    return {};
  };
}
}  // namespace

LineVerdict CheckGValueLine(std::string_view line, const NamePosition& species, const NamePosition& parameters,
                            AssignmentLineParts& parts) {
  return CheckAssignment(line, "G", "G-VALUE ERROR: UNKNOWN SPECIES:", species, parts, 0,
                         NamedOrNumber('<', parameters, "G-VALUE ERROR: UNKNOWN REFRESHABLE PARAMETER:",
                                       "G-VALUE ERROR: INVALID NUMBER IN:", parts));
}

LineVerdict CheckConcentrationLine(std::string_view line, const NamePosition& species, const NamePosition& constants,
                                   AssignmentLineParts& parts) {
  return CheckAssignment(line, "CON", "CON-VALUE ERROR: UNKNOWN SPECIES:", species, parts, 0,
                         NamedOrNumber('#', constants, "CON-VALUE ERROR: UNKNOWN SYMBOLIC CONSTANT IN:",
                                       "CON-VALUE ERROR: INVALID NUMBER IN:", parts));
}

LineVerdict CheckHeatCapacityLine(std::string_view line, const NamePosition& species, AssignmentLineParts& parts,
                                  const NamePosition& exchangeOnly) {
  // No mark is recognised here, so the value has to be a number.
  LineVerdict verdict = CheckAssignment(line, "HCV", "HCV-ERROR: UNKNOWN SPECIES:", species, parts, -1,
                                        [&](const std::string& v) -> LineVerdict {
                                          if (!ReadReal(v, SIGN_ANY, parts.value))
                                            return {"HCV-ERROR: INVALID NUMBER IN:", -1};
                                          return {};
                                        });
  // An empty std::function throws when called, hence the test before the look-up. Only the text is
  // replaced, which also drops the charge hint; the column stays.
  if (parts.speciesAt == 0 && verdict && exchangeOnly && exchangeOnly(parts.species) != 0)
    verdict.text = HeatCapacityOfNoReactionText;
  return verdict;
}

std::string AssignmentKeyOf(std::string_view line) {
  const std::string squeezed = ReaderForm(line);
  // "G(A) = 1" and "G(A)=2" both give "G(A)". Without a "=" the whole squeezed text is the key.
  return squeezed.substr(0, squeezed.find('='));
}

LineVerdict CheckExchangeLine(std::string_view line, std::string& species) {
  const std::string squeezed = ReaderForm(line);
  if (!Key(squeezed, "D(")) return {kUndefined};
  // Looking for ")/" rather than ")" lets a name hold parentheses: "D(Fe(II))/DT=" gives "Fe(II)".
  const auto close = squeezed.find(")/", 2);
  if (close == std::string::npos) return {"BAD SYNTAX IN LEFT-HAND SIDE OF EXCHANGE EQUATION:"};
  species = squeezed.substr(2, close - 2);
  int n = 0, ierr = 0;
  // A squeezed line holds no blank, so with " " as the separator the whole text between the
  // parentheses has to be one name.
  SPECNAME(species, " ", n, ierr);
  if (ierr != 0)
    return {NameTooLong(species, " ") ? "ERROR IN EXCHANGE SPECIES NAME: NAME LONGER THAN 24 CHARACTERS"
                                      : "ERROR IN EXCHANGE SPECIES NAME: ILLEGAL SYNTAX",
            n + 2};
  if (!Key(squeezed.substr(close + 2), "DT=")) return {"BAD SYNTAX IN LEFT-HAND SIDE OF EXCHANGE EQUATION:"};
  // close + 5 passes ")/DT=", whose presence was just confirmed, so substr stays in range. For
  // "D(A)/DT=" close is 3, the rest from 8 is empty and column 9 is marked.
  if (Blank(squeezed.substr(close + 5)))
    return {std::string(ExpressionKindWord(KIND_EXCHANGE)) + " EXPRESSION ILLEGAL:", static_cast<int>(squeezed.size()) + 1};
  return {};
}

bool ReactionSides(std::string_view line, std::vector<std::string>& left, std::vector<std::string>& right) {
  // An optional one-digit factor with "*", the name up to "+", "=" or ";".
  std::string text = ReaderForm(line);
  if (const std::size_t colon = text.find(':'); colon != std::string::npos) text.erase(0, colon + 1);
  left.clear();
  right.clear();
  bool leftSide = true;
  // Each pass returns or removes at least one character, so the loop ends. Text after the ";" is
  // never examined.
  while (true) {
    int f = 1;
    // Only the second character is tested for "*", so a factor is one digit from 1 to 9; "0*A" is
    // refused.
    if (text.size() > 1 && text[1] == '*') {
      if (text[0] < '1' || text[0] > '9') return false;
      f = text[0] - '0';
      text.erase(0, 2);
    }
    int len = 0, ierr = 0;
    SPECNAME(text, "+=;", len, ierr);
    if (ierr != 0) return false;
    const std::string name = text.substr(0, static_cast<std::size_t>(len));
    // A text that ends without a separator yields a blank, which matches no branch below and makes
    // the line no reaction.
    const char sep = static_cast<std::size_t>(len) < text.size() ? text[static_cast<std::size_t>(len)] : ' ';
    text.erase(0, std::min(text.size(), static_cast<std::size_t>(len) + 1));
    std::vector<std::string>& side = leftSide ? left : right;
    // The left side stops at two names: "A+2*B=C;" gives A and B, the second B being dropped.
    // Products have no such limit.
    for (int k = 0; k < f && (!leftSide || side.size() < 2); ++k) side.push_back(name);
    // A second "=" falls through to the last branch and is refused, as is a ";" before any "=".
    if (leftSide && sep == '=') leftSide = false;
    else if (sep == ';') return !leftSide;
    else if (sep != '+') return false;
  }
}

std::string ReactionKey(std::string_view line) {
  std::vector<std::string> left, right;
  if (!ReactionSides(line, left, right)) return std::string();
  // Sorting removes the order of writing: "B+A=C;" and "A+B=C;" both give "A+B+=C+". The "+" after
  // each name keeps neighbouring names from running together.
  std::sort(left.begin(), left.end());
  std::sort(right.begin(), right.end());
  std::string key;
  for (const std::string& s : left) key += s + "+";
  key += "=";
  for (const std::string& s : right) key += s + "+";
  return key;
}

// The file name between the first two double quotes of the line as
// written; false when a quote is missing or anything but blanks and a "!"
// comment follows the closing quote.
bool DataFileName(const std::string& raw, std::string& name) {
  // The search runs on the unsqueezed line, so blanks inside the file name survive.
  const auto open = raw.find('"');
  if (open == std::string::npos) return false;
  const auto close = raw.find('"', open + 1);
  if (close == std::string::npos) return false;
  const auto next = raw.find_first_not_of(" \t", close + 1);
  if (next != std::string::npos && raw[next] != '!') return false;
  name = raw.substr(open + 1, close - open - 1);
  const auto first = name.find_first_not_of(' ');
  // Trailing blanks stay. A name of blanks only becomes empty and still returns true, so success
  // does not promise a usable name.
  name = first == std::string::npos ? std::string() : name.substr(first);
  return true;
}

}  // namespace solvarion
