#include "engine/input/case_reader.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/memory_limit.h"
#include "engine/base/messages.h"
#include "engine/base/negative_minima.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_reader_internal.h"
#include "engine/input/block_readers.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/line_checks.h"
#include "engine/input/name_positions.h"
#include "engine/input/translation.h"

namespace solvarion {

namespace {

// Next line of the case file, cut at the line length; false at its end.
bool ReadLine(std::string& line) {
  // A stop request ends the reading like the end of the file; the run
  // driver then reports the stop.
  if (RunStopRequested() || !CH(INPUT).readLine(line)) return false;
  if (line.size() > static_cast<std::size_t>(LineLength)) line.resize(LineLength);
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct PrescanEntry {
  std::string_view prefix;
  int RunParametersRecord::*count;
  int amount;
};

constexpr std::array<PrescanEntry, 12> kPrescan = {{
    {"CON(", &RunParametersRecord::ConcentrationLineCount, 1},
    {"G(", &RunParametersRecord::GValueLineCount, 1},
    {"HCV(", &RunParametersRecord::HCVLineCount, 1},
    {"PE", &RunParametersRecord::PELineCount, 1},
    {"DF", &RunParametersRecord::DFLineCount, 1},
    {"RE", &RunParametersRecord::ReactionLineCount, 1},
    {"D(", &RunParametersRecord::ExchangeLineCount, 1},
    {"#", &RunParametersRecord::SymbolCount, 1},
    {"<", &RunParametersRecord::RPCount, 1},
    {"IONIC", &RunParametersRecord::RPCount, 3},
    {"PLOT(", &RunParametersRecord::PlotCommandCount, 1},
    {"SSD(", &RunParametersRecord::SSDCommandCount, 1},
}};

// Whether a line starting with C can match a key starting with K (a
// capital letter or a sign): C is K or, for a letter, its small form.
constexpr bool StartsAsKey(char c, char k) { return c == k || (k >= 'A' && k <= 'Z' && c == k + ('a' - 'A')); }

// Title search of a block reader: true when the block CurrentBlock starts.
bool FindTitle() {
  const std::string& title = RunParameters.CurrentBlock;
  // The block titles and the end line begin with "$": other lines need no
  // squeezing.
  const bool dollarTitle = !title.empty() && title[0] == '$';
  return blocks::SeekTitle(
      [&](const std::string& read) {
        // The line as ReadLine gives it (cut).
        const std::string_view line = std::string_view(read).substr(0, static_cast<std::size_t>(LineLength));
        if (dollarTitle) {
          const auto at = line.find_first_not_of(" \t");
          if (at == std::string_view::npos || line[at] != '$') return blocks::TitleVerdict::Skip;
        }
        const std::string squeezed = COMPRESS(line);
        if (CEQUAL(squeezed, "$ENDDATA")) return blocks::TitleVerdict::End;
        if (CEQUAL(squeezed, title)) return blocks::TitleVerdict::Found;
        return blocks::TitleVerdict::Skip;
      },
      dollarTitle);
}

// Next significant line of the block, squeezed, without its comment; false
// at the "$" line that ends the block (or at the end of the file). LINE is
// the caller's buffer for the raw line, kept from line to line.
bool NextLine(std::string& squeezed, std::string& line) {
  while (ReadLine(line)) {
    squeezed = COMPRESS(line);
    if (const std::size_t bang = squeezed.find('!'); bang != std::string::npos) squeezed.resize(bang);
    if (squeezed.empty() || squeezed[0] == '*') continue;
    return squeezed[0] != '$';
  }
  return false;
}

void ReadBlock(int i) {
  switch (i) {
    case 0: DATAIDEN(); break;
    case 1: DATASYMB(); break;
    case 2: DATATABU(); break;
    case 3: DATAREFR(); break;
    case 4: DATACHEM(); break;
    case 5: DATACONC(); break;
    case 6: DATAINTE(); break;
    case 7: DATAOUTP(); break;
    case 8: DATAIRRA(); break;
    case 9: DATAEXCH(); break;
    case 10: DATAISOT(); break;
    case 11: DATAMISC(); break;
    case 12: DATAGRAP(); break;
    default: break;
  }
}

static_assert(std::all_of(BlockNames.begin(), BlockNames.end(), [](std::string_view t) { return t.size() <= 8; }),
              "the title pass looks at 8 characters");


// The title pass's judgement, line after line: every title known and given
// once, nothing but comments before the first one, "$ENDDATA" present. Made
// beside the pre-scan's counts in its pass over the file, or in a pass of
// its own.
class TitleCheck {
 public:
  // Judges the next line (as ReadLine gives it), FIRST its first character
  // shown (blocks::FirstShown).
  void judge(const std::string& line, char first) {
    if (done_) return;
    // After the first title only the "$" lines matter: the others are
    // passed without squeezing.
    if (anySeen_ && first != '$') return;
    // The titles are 8 characters long: the squeezed line's first 8 decide
    // (the whole squeezed line only for a message).
    const std::string squeezed = COMPRESS_HEAD(line, 8);
    if (squeezed.empty() || squeezed[0] == '*') return;
    if (CEQUAL(squeezed, "$ENDDATA")) {
      done_ = true;
      return;
    }
    if (squeezed[0] == '$') {
      const auto it = std::find_if(BlockNames.begin(), BlockNames.end(),
                                   [&](std::string_view title) { return CEQUAL(squeezed, title); });
      if (it == BlockNames.end()) return refuse("ILLEGAL DATA BLOCK NAME:", COMPRESS(line));
      auto& flag = seen_[static_cast<std::size_t>(it - BlockNames.begin())];
      if (flag) return refuse("MULTIPLE DATA BLOCKS FOUND WITH NAME:", std::string(*it));
      flag = true;
      anySeen_ = true;
    } else if (!anySeen_) {
      refuse("MISPLACED COMMAND BEFORE FIRST BLOCK", COMPRESS(line));
    }
  }
  // The file ended (or the reading stopped) before the judgement was made.
  void ended() {
    if (!done_) refuse("END OF FILE WHEN READING INPUT DATA", std::string());
  }
  bool done() const { return done_; }
  // The refusal as SetError takes it; no text when the titles are sound.
  const std::string& text() const { return text_; }
  const std::string& line() const { return line_; }

 private:
  void refuse(std::string text, std::string line) {
    text_ = std::move(text);
    line_ = std::move(line);
    done_ = true;
  }
  std::array<bool, BlockNames.size()> seen_{};
  bool anySeen_ = false, done_ = false;
  std::string text_, line_;
};

// The title pass's judgement of the file of one opening of INPUT, made in
// the pre-scan's pass over it.
struct JudgedTitles {
  unsigned long serial = 0;
  std::string text, line;
};
JudgedTitles Judged;

// A refreshable parameter may not carry a species name.
void CheckRPNames() {
  if (!RPNames.allocated() || !SpeciesNames.allocated()) return;
  const int last = std::min(RunParameters.RPCount, RPNames.ubound());
  for (int k = 1; k <= last; ++k) {
    const std::string name = Trim(RPNames(k));
    if (name.empty()) continue;  // an entry no reader filled
    for (int j = SpeciesNames.lbound(); j <= SpeciesNames.ubound(); ++j) {
      if (TrimmedName(SpeciesNames(j)) == name) {
        SetError("A SPECIES NAME CANNOT OCCUR AS AN RP NAME", name);
        return;
      }
    }
  }
}

}  // namespace

void CheckTitles() {
  Channel& in = CH(INPUT);
  if (Judged.serial != 0 && in.isOpen() && Judged.serial == in.openSerial()) {
    if (!Judged.text.empty()) SetError(Judged.text, Judged.line);
    return;
  }
  TitleCheck titles;
  std::string line;
  while (!titles.done()) {
    if (!ReadLine(line)) {
      titles.ended();
      break;
    }
    titles.judge(line, blocks::FirstShown(line));
  }
  if (!titles.text().empty()) SetError(titles.text(), titles.line());
}

void PRESCANC() {
  RunParametersRecord& p = RunParameters;
  Channel& in = CH(INPUT);
  bool identification = false;
  std::string line;
  auto tooLong = [](int number, const std::string& length, const std::string& start) {
    SetError("LINE " + std::to_string(number) + " OF THE CASE FILE IS TOO LONG: " + length + " CHARACTERS (AT MOST " +
                 std::to_string(LineLength) + ")",
             start.substr(0, 72) + " ...");
  };
  // The other readers' looks at the whole file made in this pass: the title
  // pass's judgement, the isotope block's counts and the "$" lines the
  // title searches go through. Kept for this opening of the file when the
  // pass reaches "$ENDDATA" (or, for the judgement, the end of the file).
  TitleCheck titles;
  IsotopeLineCounts isotopes;
  std::vector<std::pair<std::string, long>> dollarLines;
  bool endLine = false;
  int number = 1;
  for (; ReadLine(line); ++number) {
    // A line longer than a case line is never cut silently (a refreshable
    // parameter would run with half its expression): this first pass over
    // the data refuses it.
    if (const std::size_t length = in.recordLength(); length > static_cast<std::size_t>(LineLength)) {
      tooLong(number, std::to_string(length), line);
      break;
    }
    const char first = blocks::FirstShown(line);
    if (first == '$') dollarLines.emplace_back(line, in.tell());
    titles.judge(line, first);
    if (!line.empty() && IsDigit(line[0])) continue;  // data rows of tables
    // Every key below is at most 8 characters long: the squeezed line's
    // first 8 decide.
    const std::string squeezed = COMPRESS_HEAD(line, 8);
    if (CEQUAL(squeezed, "$ENDDATA")) {
      endLine = true;
      break;
    }
    if (CEQUAL(squeezed, "$IDENTIF")) {
      identification = true;
      continue;
    }
    if (!squeezed.empty() && squeezed[0] == '$') identification = false;
    if (identification) continue;
    if (first != '$') {
      // The isotope reader's records are cut lines without a CR.
      std::string_view record(line);
      if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
      CountIsotopeLine(record, isotopes);
    }
    // A key matches only a line that starts with its first character (a
    // letter in either case): the others are not compared.
    const char head = squeezed.empty() ? ' ' : squeezed[0];
    for (const auto& entry : kPrescan)
      if (StartsAsKey(head, entry.prefix[0]) && CEQUAL(squeezed, entry.prefix)) p.*entry.count += entry.amount;
  }
  // A record the channel gave up on (no line end in many megabytes) is a
  // line too long, not the end of the file.
  if (!ErrorSet() && in.interrupted() && !RunStopRequested())
    tooLong(number, "MORE THAN " + std::to_string(Channel::EndlessRecord), line);
  if (!ErrorSet() && !RunStopRequested()) {
    if (!endLine) titles.ended();
    Judged = {in.openSerial(), titles.text(), titles.line()};
    if (endLine) {
      NoteIsotopeLineCounts(in.openSerial(), isotopes);
      blocks::NoteTitleLines(in.openSerial(), std::move(dollarLines));
    }
  }
  in.rewind();
}

void CHEMINP() {
  RunParametersRecord& p = RunParameters;
  // The block being read: none outside the block loop, so that a refusal
  // tells whether a block reader gave it.
  p.CurrentBlock.clear();
  PRESCANC();
  if (ErrorSet()) return;
  CheckTitles();
  if (ErrorSet()) return;
  CH(INPUT).rewind();

  // Only the identification reader sets this count, and only when its block
  // is there: a case without one must not inherit the previous case's count.
  p.IdentificationLineCount = 0;
  for (int i = 0; i < static_cast<int>(BlockNames.size()); ++i) {
    p.CurrentBlock = std::string(BlockNames[static_cast<std::size_t>(i)]);
    ReadBlock(i);
    if (ErrorSet()) return;
  }
  p.CurrentBlock.clear();

  p.UnknownCount = p.SpeciesCount + (p.ReactionHeatsGiven ? 1 : 0);
  CheckRPNames();
  if (ErrorSet()) return;

  if ((p.TOTALDOSE > 0.0 || p.RADTIME > 0.0) && p.IsotopeCount > 0) {
    const std::string msg[3] = {"EXTERNAL IRRADIATION AND ISOTOPES BOTH PRESENT", "", ""};
    WARNING(msg, 0.0);
  }

  if (SpeciesNames.allocated()) {
    for (int k = 1; k <= 2; ++k) {
      const int i = p.SpeciesCount + k;
      if (i >= SpeciesNames.lbound() && i <= SpeciesNames.ubound()) SpeciesNames(i) = k == 1 ? "TEMP" : "TEMP2";
    }
  }

  STOREGVA();
  if (ErrorSet()) return;
  STORECON();
  if (ErrorSet()) return;
  STOREHCV();
  if (ErrorSet()) return;

  NegativeMinima.allocate(p.ChemicalSpeciesCount);

  p.NumberFormat = "ES" + Fmt("(I2.2)", {p.DIG + 6}) + "." + Fmt("(I2.2)", {p.DIG - 1});
  p.CaseConvert = p.CONVERT;
  p.CaseTStart = p.TSTART;
  p.CaseTEnd = p.TEND;
  CH(INPUT).rewind();
}

void DATACHEM() {
  RunParametersRecord& p = RunParameters;
  std::vector<std::string> stored;
  if (FindTitle()) {
    // The numbers given so far, one bit each (a number is at most
    // MaxReactionNumber): no node per line.
    std::vector<bool> numbers(static_cast<std::size_t>(MaxReactionNumber) + 1);
    // The pre-scan's count bounds the lines: no regrowth of the list.
    stored.reserve(static_cast<std::size_t>(std::max(p.ReactionLineCount, 0)));
    std::string squeezed, raw;
    while (NextLine(squeezed, raw)) {
      if (!CEQUAL(squeezed, "RE")) {
        SetError("UNDEFINED OR MISPLACED COMMAND:", squeezed);
        return;
      }
      const std::size_t colon = squeezed.find(':', 2);
      if (colon == std::string::npos) {
        SetError("MISSING : IN RE....:", squeezed);
        return;
      }
      int ierr = 0;
      const int number = INTVALUE(std::string_view(squeezed).substr(2, colon - 2), SIGN_POSITIVE, ierr);
      if (ierr != 0) {
        SetError("BAD OR MISSING IDENT-NO. IN RE....:", squeezed);
        return;
      }
      if (number > MaxReactionNumber) {
        SetError(ReactionNumberTooLargeText, squeezed);
        return;
      }
      if (numbers[static_cast<std::size_t>(number)]) {
        SetError("DUPLICATE IDENT-NO. IN RE....:", squeezed);
        return;
      }
      numbers[static_cast<std::size_t>(number)] = true;
      stored.push_back(std::move(squeezed));
    }
  }
  // The pre-scan counts "RE" lines wherever they stand; only the lines of
  // this block are reactions, so the list and its count hold exactly those.
  p.ReactionLineCount = static_cast<int>(stored.size());
  RequireMemory(static_cast<double>(stored.size()), sizeof(std::string));
  ReactionLines.allocate(0);
  ReactionLines.vec() = std::move(stored);  // 1..ReactionLineCount

  CHEMTRAN();
  CHARGE();
  if (ErrorSet()) return;
  int result = 0;
  CHKBAL(p.ReactionLineCount, p.ChemicalSpeciesCount, StoichiometryMatrix, result);
  if (result == 0) {
    p.SystemBalanced = true;
  } else if (result == 1) {
    p.SystemBalanced = false;
  } else if (result != BalanceStopped) {  // a stop: the run driver reports it
    SetError("UNEXPECTED ERROR IN SUBROUTINE CHKBAL");
  }
}

}  // namespace solvarion
