// The case writer: the document as a canonical case file. Sections in a
// fixed order, a title only above what is written (or above comments kept
// for the section), values only where they differ from the window defaults.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_files.h"
#include "case/case_reader.h"
#include "case/case_text.h"
#include "case/isotope_section.h"
#include "case/line_rewrite.h"
#include "case/long_lines.h"
#include "case/named_lists.h"
#include "case/plots/data_files.h"
#include "case/tables/table_store.h"
#include "case/written_text.h"
#include "engine/base/channels.h"
#include "engine/base/fortran_format.h"
#include "engine/input/block_readers.h"
#include "engine/input/isotope_reader.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "engine/base/user_files.h"
#include "engine/input/translation.h"
#include "engine/input/line_checks.h"

namespace solvarion {

using namespace casetext;

std::string RENFIX(const std::string& line) {
  if (IsBlank(line)) return line;
  std::string out = line;
  const auto p = out.find(':');
  const auto q = out.find(';');
  auto upper = [&](std::size_t from, std::size_t to) {
    std::string part = out.substr(from, to - from);
    CAPS(part);
    out.replace(from, to - from, part);
  };
  if (p != std::string::npos) upper(0, p + 1);
  if (q == std::string::npos) return out;
  const auto e = out.find('=', q);
  const std::size_t lowEnd = e == std::string::npos ? out.size() : e + 1;
  std::string low = out.substr(q, lowEnd - q);
  LOWCASE(low);
  out.replace(q, lowEnd - q, low);
  if (e != std::string::npos) upper(e + 1, out.size());
  return out;
}

namespace {

// A keyword line with the comment it was read with.
std::string K(const std::string& line, std::string_view keyword) {
  const std::string c = KeywordComment(keyword);
  return c.empty() ? line : line + " ! " + c;
}

// The entry of keyword NAME of SECTION that a line of the case set (a value
// taken, or a flag), with that line; null when none did.
const VariableEntry* ReadSetting(std::string_view name, int section) {
  for (const auto& e : VariableTable.Entries)
    if (e.Name == name && e.Section == section && (e.Assigned || (e.Kind == VariableKind::Flag && e.Named)) &&
        !e.Line.empty())
      return &e;
  return nullptr;
}

// The value of a setting line: after its "=", up to its comment, blanks
// and tabs squeezed out (as the run reads it).
std::string ValuePart(std::string_view line) {
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  std::string_view value = line.substr(eq + 1);
  return COMPRESS(value.substr(0, value.find('!')));
}

// Whether the line E was read from gives the value MADE ("NAME=value", as
// the writer makes it from the value held) gives: the same number, the same
// text, a flag still set.
bool SameValue(const VariableEntry& e, const std::string& made) {
  const std::string was = ValuePart(e.Line), now = ValuePart(made);
  switch (e.Kind) {
    case VariableKind::Flag: return true;
    case VariableKind::Integer: {
      int a = 0, b = 0;
      return ReadLineInt(was, SIGN_ANY, a) && ReadLineInt(now, SIGN_ANY, b) && a == b;
    }
    case VariableKind::Real: {
      double a = 0.0, b = 0.0;
      return ReadLineReal(was, SIGN_ANY, a) && ReadLineReal(now, SIGN_ANY, b) && a == b;
    }
    case VariableKind::Text2:  // only its first letter is taken
      return !was.empty() && !now.empty() && Upper(was.substr(0, 1)) == Upper(now.substr(0, 1));
    case VariableKind::Text30: {
      double a = 0.0, b = 0.0;
      if (ReadLineReal(was, SIGN_ANY, a) && ReadLineReal(now, SIGN_ANY, b)) return a == b;
      return was == now;
    }
  }
  return false;
}

// Whether the case read gave keyword NAME a value (of any section).
bool Given(std::string_view name) {
  for (const auto& e : VariableTable.Entries)
    if (e.Name == name && e.Assigned) return true;
  return false;
}

class Writer {
 public:
  explicit Writer(std::vector<MadeLine>& lines) : lines_(lines) {}
  // One line of the file, in the section being written.
  void add(const std::string& line, MadeKind kind = MadeKind::Line) { lines_.push_back({line, section_, kind}); }
  void addIn(int section, const std::string& line, MadeKind kind) { lines_.push_back({line, section, kind}); }
  std::string folder;  // where the case file goes: data-file names are written from there
  // The reaction list was edited: it is written instead of the lines read.
  bool reactionsEdited = false;

  // A section starts: its title waits for the first line under it.
  void begin(const char* title) {
    pending_ = title;
    section_ = SectionOf(title);
  }
  // MOD_HEADER: the pending title and the section's kept comments.
  void header() {
    if (pending_.empty()) return;
    if (!joined_) add({}, MadeKind::Separator);
    joined_ = false;
    add(pending_, MadeKind::Title);
    const std::string key = Left(Upper(COMPRESS(pending_)), 8);
    for (int k = 1; k <= SectionCount; ++k) {
      if (BlockTitles.Key[static_cast<std::size_t>(k)] != key) continue;
      for (int i = 1; i <= BlockCommentCount[static_cast<std::size_t>(k)] && i <= BlockCommentRows; ++i)
        add(BlockCommentMark(k, i) + Trimmed(BlockComments(i, k)), MadeKind::Comment);
    }
    pending_.clear();
  }
  // The identification lines carry their own trailing blank lines (the
  // simulation echoes every one of them): the next title follows directly.
  void joinNextTitle() { joined_ = true; }
  void put(const std::string& line, MadeKind kind = MadeKind::Line) {
    header();
    const auto last = line.find_last_not_of(' ');
    add(last + 1 == line.size() ? line : Trimmed(line), kind);
  }
  // The identification section is written without a pending title.
  void enter(int section) { section_ = section; }
  // The end of a section: a section with kept comments keeps its title even
  // without data, so that a save never drops the user's comments.
  void end() {
    // The lines the reader could not take stay in their section, after its
    // own lines.
    for (const auto& r : RefusedCaseLines)
      if (r.Section == section_ && section_ > 0) put(r.Text);
    if (section_ > 0) ended_[static_cast<std::size_t>(section_)] = true;
    if (!pending_.empty()) {
      const std::string key = Left(Upper(COMPRESS(pending_)), 8);
      for (int k = 1; k <= SectionCount; ++k)
        if (BlockTitles.Key[static_cast<std::size_t>(k)] == key && BlockCommentCount[static_cast<std::size_t>(k)] > 0)
          header();
      pending_.clear();
    }
    section_ = 0;
  }
  // Whether section K's refused lines were written (its block was ended).
  bool ended(int k) const { return ended_[static_cast<std::size_t>(k)]; }

  // Whether the line the case gave keyword NAME of this section still
  // holds the value MADE ("NAME=value", made from the value held) holds.
  bool asRead(std::string_view name, const std::string& made) const {
    const VariableEntry* e = ReadSetting(name, section_);
    return e && SameValue(*e, made);
  }
  // The line of keyword NAME, MADE ("NAME=value") from the value held: the
  // line as read while its value is unchanged; a changed value in the line
  // as read (its key's spelling, its blanks, its comment); a keyword no
  // line of the section gave as MADE, with the comment it was read with.
  std::string setting(std::string_view name, const std::string& made) const {
    const VariableEntry* e = ReadSetting(name, section_);
    if (!e) return K(made, name);
    if (SameValue(*e, made)) return e->Line;
    const std::string comment = e->Comment.empty() ? std::string() : " ! " + e->Comment;
    const auto eq = made.find('=');
    if (eq == std::string::npos) return made + comment;
    // The new value without the blanks a format pads it with: the blanks
    // around "=" are those read.
    return KeptRewrite(e->Line, made.substr(0, eq + 1) + ValuePart(e->Line) + comment,
                       made.substr(0, eq + 1) + ValuePart(made) + comment);
  }
  // The line of NAME when WANTED (the value differs from the default, or
  // the writer keeps it for another reason) or when the case gave it with
  // the value held: a line the user did not change stays.
  void keyword(std::string_view name, const std::string& made, bool wanted) {
    if (wanted || asRead(name, made)) put(setting(name, made));
  }

  static int SectionOf(const std::string& title) {
    const std::string key = Left(Upper(COMPRESS(title)), 8);
    for (int k = 1; k <= SectionCount; ++k)
      if (BlockTitles.Key[static_cast<std::size_t>(k)] == key) return k;
    return 0;
  }

 private:
  std::vector<MadeLine>& lines_;
  std::string pending_;
  int section_ = 0;
  std::array<bool, SectionCount + 1> ended_{};
  bool joined_ = false;
};

// The refused lines of the blocks the reader did not take, and those of a
// section no block of the writer holds, each group under its title.
void RefusedBlocks(Writer& w) {
  int last = 0;  // the section of the last line written
  for (const auto& r : RefusedCaseLines) {
    if (r.Section == 0 || (r.Section > 0 && w.ended(r.Section))) continue;
    if (r.Section == RefusedCaseLine::OwnBlock && !r.Text.empty() && r.Text[0] == '$') {
      w.addIn(r.Section, {}, MadeKind::Separator);
    } else if (r.Section > 0 && r.Section != last) {
      w.addIn(r.Section, {}, MadeKind::Separator);
      w.addIn(r.Section, BlockTitles.Key[static_cast<std::size_t>(r.Section)], MadeKind::Title);
    }
    last = r.Section;
    w.addIn(r.Section, r.Text, MadeKind::Line);
  }
}

// Whether keyword NAME was read with a comment: its line is written at the
// default value too, so that a save keeps the comment.
bool Commented(std::string_view name) { return !KeywordComment(name).empty(); }

// The comment of a set command as it was read.
std::string SetComment(int entry) {
  const std::string& t = DoseRateTexts[static_cast<std::size_t>(entry)];
  const auto b = t.find('!');
  return b == std::string::npos ? std::string() : " ! " + Trimmed(LeftAdjust(t.substr(b + 1)));
}

// The names a set command's text gives ("PRINTONLY(A, B) ! c": A and B),
// blanks squeezed out, a "<" before a name dropped when DROPMARK; sorted
// when the order does not count (a selection written in isotope order).
std::vector<std::string> SetNames(std::string_view text, bool dropMark, bool anyOrder) {
  std::vector<std::string> names;
  text = text.substr(0, text.find('!'));
  const auto open = text.find('('), close = text.rfind(')');
  if (open == std::string_view::npos) return names;
  const std::string_view list = text.substr(open + 1, (close == std::string_view::npos || close < open ? text.size() : close) - open - 1);
  for (std::size_t from = 0; from <= list.size();) {
    const auto comma = std::min(list.find(',', from), list.size());
    std::string name = COMPRESS(list.substr(from, comma - from));
    if (dropMark && !name.empty() && name[0] == '<') name.erase(0, 1);
    if (!name.empty()) names.push_back(std::move(name));
    from = comma + 1;
  }
  if (anyOrder) std::sort(names.begin(), names.end());
  return names;
}

// The set command MADE from its list: the command as read (the kept text
// of ENTRY) while it names the same, else MADE with the comment read.
std::string SetLine(const std::string& made, int entry, bool dropMark = false, bool anyOrder = false) {
  const std::string& kept = DoseRateTexts[static_cast<std::size_t>(entry)];
  if (!IsBlank(kept) && Upper(COMPRESS(Left(kept, kept.find('(')))) == Upper(Left(made, made.find('('))) &&
      SetNames(kept, dropMark, anyOrder) == SetNames(made, dropMark, anyOrder))
    return kept;
  return made + SetComment(entry);
}

std::string Joined(const char* name, const Array1<std::string>& list, int count, bool dropMark = false) {
  std::string text = name;
  for (int i = 1; i <= count && i <= list.size(); ++i) {
    std::string item = Trimmed(LeftAdjust(list(i)));
    if (dropMark && !item.empty() && item[0] == '<') item.erase(0, 1);
    text += (i > 1 ? "," : "") + item;
  }
  text += ")";
  return Left(text, LineLength);
}

// The blanks of a plot command's command part removed. The line is kept to
// the length the reader takes, so that its comment is never cut.
std::string PlotCommandText(const std::string& line) {
  const std::string l = Left(Trimmed(line), LineLength);
  const auto bang = l.find('!');
  std::size_t limit;
  if (bang != std::string::npos)
    limit = bang == 0 ? 0 : bang - 1;
  else
    limit = l.find_last_not_of(' ') == std::string::npos ? 0 : l.find_last_not_of(' ');
  std::string out;
  for (std::size_t i = 0; i < l.size(); ++i)
    if (i >= limit || l[i] != ' ') out += l[i];
  return out;
}

void Identification(Writer& w) {
  const int n = RunParameters.IdentificationLineCount;
  if (n <= 0) return;
  w.enter(SEC_IDENTIF);
  w.add({}, MadeKind::Separator);
  w.add("$Identification", MadeKind::Title);
  // Every line as held, trailing blank lines included: the simulation takes
  // each of them as a line of the identification text.
  for (int i = 1; i <= n && i <= IdentificationLines.size(); ++i) w.add(Trimmed(IdentificationLines(i)));
  w.joinNextTitle();
  w.enter(0);
}

// Whether a reaction line as read has a place in the numbered list: a
// number N of 1 up to the largest before its colon.
bool ListPlace(const std::string& line, int& n) {
  const std::size_t colon = line.find(':');
  n = 0;
  if (colon == std::string::npos || colon < 3) return false;
  const int p = static_cast<int>(colon) + 1;  // 1-based, as Sub counts
  const int from = line.rfind('!', 0) == 0 ? 4 : 3;
  // A number of plain digits (nearly every label) is read here, without the
  // copies the reader's routine makes; any other text as that routine reads it.
  if (p - from >= 1 && p - from <= 6) {
    int value = 0;
    bool digits = true;
    for (int k = from; k < p && digits; ++k) {
      const char c = line[static_cast<std::size_t>(k - 1)];
      digits = c >= '0' && c <= '9';
      value = 10 * value + (c - '0');
    }
    if (digits) {
      n = value;
      return value >= 1;
    }
  }
  return ReadLineInt(Sub(line, from, p - 1), SIGN_POSITIVE, n) && n <= MaxReactionNumber;
}

// The lines as read, found by their text in the window's list
// (ReactionListLine) without that text being made. A list text and the line
// it was made of have the same number (it is the same characters), so the
// lines are kept by number, in the order read: a lookup is a look among the
// lines of one number. A case of 100,000 reactions is written at every
// check, in a copy of the program whose every page it writes must first be
// copied: no string nor node per line, each line's number read once.
class ReadReactions {
 public:
  // The first READ lines of ReactionLines; NUMBER(i): the list place of line
  // i (0: it has none).
  ReadReactions(int read, std::vector<int>& number) {
    number.assign(static_cast<std::size_t>(std::max(read, 0)) + 1, 0);
    int highest = 0;
    for (int i = 1; i <= read; ++i) {
      int n = 0;
      if (!ListPlace(ReactionLines(i), n)) continue;
      number[static_cast<std::size_t>(i)] = n;
      highest = std::max(highest, n);
    }
    // The lines of number n are lines_[first_[n] .. first_[n + 1]), in the
    // order read (a counting sort).
    first_.assign(static_cast<std::size_t>(highest) + 2, 0);
    for (int i = 1; i <= read; ++i)
      if (const int n = number[static_cast<std::size_t>(i)]) ++first_[static_cast<std::size_t>(n) + 1];
    for (std::size_t k = 1; k < first_.size(); ++k) first_[k] += first_[k - 1];
    lines_.resize(static_cast<std::size_t>(first_.back()));
    std::vector<int> next(first_.begin(), first_.end() - 1);
    for (int i = 1; i <= read; ++i)
      if (const int n = number[static_cast<std::size_t>(i)]) lines_[static_cast<std::size_t>(next[static_cast<std::size_t>(n)]++)] = i;
  }
  // The first line read whose list text is TEXT; 0 when none is.
  int find(const std::string& text) const {
    int n = 0;
    if (!ListPlace(text, n) || static_cast<std::size_t>(n) + 1 >= first_.size()) return 0;
    for (int k = first_[static_cast<std::size_t>(n)]; k < first_[static_cast<std::size_t>(n) + 1]; ++k)
      if (ListTextIs(ReactionLines(lines_[static_cast<std::size_t>(k)]), text)) return lines_[static_cast<std::size_t>(k)];
    return 0;
  }

 private:
  // Whether ReactionListLine(LINE) is TEXT.
  static bool ListTextIs(const std::string& line, std::string_view text) {
    const bool commented = line.rfind('!', 0) == 0;
    const std::string_view head = commented ? "!Re" : "Re";
    std::string_view rest = std::string_view(line).substr(head.size());
    rest = rest.substr(0, rest.find_last_not_of(' ') + 1);  // npos + 1: none left
    return text.size() == head.size() + rest.size() && text.substr(0, head.size()) == head &&
           text.substr(head.size()) == rest;
  }

  std::vector<int> first_;  // by number: where its lines start in lines_
  std::vector<int> lines_;  // line numbers of ReactionLines, by number, in order read
};

void Reactions(Writer& w) {
  w.begin("$Chemical reactions");
  const bool edited = w.reactionsEdited;
  const int n = edited ? ReactionCount : RunParameters.ReactionLineCount;
  const Array1<std::string>& list = edited ? ReactionList : ReactionLines;
  if (!edited) {
    for (int i = 1; i <= n && i <= list.size(); ++i)
      if (!IsBlank(list(i))) w.put(list(i), MadeKind::Item);
    w.end();
    return;
  }
  // A line of the edited list that is still the line as read is written as
  // read, its label's letters included (the first line read so).
  const int read = std::min(RunParameters.ReactionLineCount, ReactionLines.size());
  std::vector<int> number;
  const ReadReactions asRead(read, number);
  std::string buffer;  // a line the check's copy moved, renumbered
  for (int i = 1; i <= n && i <= list.size(); ++i) {
    const std::string& line = ReactionListLine(i, buffer);
    if (IsBlank(line)) continue;
    const int at = asRead.find(line);
    w.put(at == 0 ? line : ReactionLines(at), MadeKind::Item);
  }
  ReactionListWritten();
  // The lines the numbered list has no place for (the run refuses them)
  // stay as read.
  for (int i = 1; i <= read; ++i)
    if (number[static_cast<std::size_t>(i)] == 0 && !IsBlank(ReactionLines(i))) w.put(ReactionLines(i), MadeKind::Item);
  w.end();
}

void Lines(Writer& w, const char* title, const Array1<std::string>& list, int count) {
  w.begin(title);
  for (int i = 1; i <= count && i <= list.size(); ++i) w.put(list(i), MadeKind::Item);
  w.end();
}

void Integration(Writer& w) {
  const auto& p = RunParameters;
  w.begin("$Integration");
  // Every value the case holds is written, one the run refuses included: a
  // copy must be refused as the case itself is, never run with a default.
  w.keyword("TSTART", "TSTART=" + RealText(p.TSTART), p.TSTART != 0 || Commented("TSTART"));
  w.keyword("TEND", "TEND=" + RealText(p.TEND), p.TEND != 0 || Commented("TEND"));
  // A step the user made automatic is no step: its 0 is not written.
  if ((!FirstStepAuto && p.FSTSTP > 0) || p.FSTSTP < 0 || (!FirstStepAuto && p.FSTSTP == 0 && Given("FSTSTP")))
    w.put(w.setting("FSTSTP", "FSTSTP=" + RealText(p.FSTSTP)));
  w.keyword("EPS", "EPS=" + RealText(p.EPS), p.EPS != 1.0e-5 || Commented("EPS"));
  if ((!MaxStepInfinite && p.HMAX > 0) || p.HMAX < 0 || (!MaxStepInfinite && p.HMAX == 0 && Given("HMAX")))
    w.put(w.setting("HMAX", "HMAX=" + RealText(p.HMAX)));
  w.keyword("JT", Fmt("(A,I1)", {"JT=", p.JT}), p.JT != 1 || Commented("JT"));
  w.end();
}

void OutputControl(Writer& w) {
  const auto& p = RunParameters;
  w.begin("$Output control");
  w.keyword("PRINTS", "PRINTS=" + LeftAdjust(Fmt("(I12)", {p.PRINTS})), p.PRINTS != 0 || Commented("PRINTS"));
  w.keyword("RADPRS", "RADPRS=" + LeftAdjust(Fmt("(I12)", {p.RADPRS})), p.RADPRS != 0 || Commented("RADPRS"));
  if (p.DIFFEQ) w.put(w.setting("DIFFEQ", "DIFFEQ"));
  if (p.MATHINFO) w.put(w.setting("MATHINFO", "MATHINFO"));
  w.keyword("DIG", Fmt("(A,I2)", {"DIG=", std::clamp(p.DIG, 2, 12)}), p.DIG != 5 || Commented("DIG"));
  w.keyword("LINELE", Fmt(p.LINELE <= 9999 ? "(A,I4)" : "(A,I0)", {"LINELE=", p.LINELE}),
            p.LINELE != 72 || Commented("LINELE"));
  if (p.SAVE) w.put(IsBlank(SaveFileName) ? std::string("SAVE") : "SAVE " + Trimmed(SaveFileName));
  if (p.DerivativeCount > 0) w.put(SetLine(Joined("DERIVATIVE(", DerivativeList, p.DerivativeCount), 8));
  if (p.PrintOnlyCount >= 0) w.put(SetLine(Joined("PRINTONLY(", PrintOnlyList, p.PrintOnlyCount), 3));
  if (p.PrintOnlyRPCount >= 0)
    w.put(SetLine(Joined("PRINTONLY_RP(", PrintOnlyRPList, p.PrintOnlyRPCount, true), 1, true));
  w.end();
}

void Irradiation(Writer& w) {
  const auto& p = RunParameters;
  w.begin("$Irradiation");
  for (int i = 1; i <= p.GValueLineCount && i <= GValueLines.size(); ++i) w.put(GValueLines(i), MadeKind::Item);
  // Every value the case holds, one the run refuses (a negative one) too:
  // the saved case is refused as the case itself is.
  if (p.TOTALDOSE != 0 || Commented("TOTALDOSE")) w.put(w.setting("TOTALDOSE", "TOTALDOSE=" + RealText(p.TOTALDOSE)));
  if (p.NRR > 0) {
    w.put(w.setting("NRR", Fmt("(A,I0)", {"NRR=", p.NRR})));
    if (p.TTRAIN != 0) w.put(w.setting("TTRAIN", "TTRAIN=" + RealText(p.TTRAIN)));
    if (p.NRR == 1)
      w.put(w.setting("RADTIME", "RADTIME=" + RealText(SavedPulseWidth(p))));
    else if (p.RADTIME != 0)
      w.put(w.setting("RADTIME", "RADTIME=" + RealText(p.RADTIME)));
  } else {
    // No pulses: a count the case gave stays given (without it a pulse
    // length would make one pulse), and so do the times it gave.
    const bool train = p.TTRAIN != 0 || Commented("TTRAIN"), pulse = p.RADTIME != 0 || Commented("RADTIME");
    if (Given("NRR") || (p.NRR == 0 && (train || pulse || p.TOTALDOSE != 0)))
      w.put(w.setting("NRR", Fmt("(A,I0)", {"NRR=", p.NRR})));
    if (train) w.put(w.setting("TTRAIN", "TTRAIN=" + RealText(p.TTRAIN)));
    if (pulse) w.put(w.setting("RADTIME", "RADTIME=" + RealText(p.RADTIME)));
  }
  w.end();
}

void Symbols(Writer& w) {
  w.begin("$Symbolic constants");
  for (int i = 1; i <= RunParameters.SymbolCount && i <= SymbolNames.size(); ++i) {
    if (IsBlank(SymbolNames(i))) continue;  // a line that could not be read
    if (i <= SymbolUnreadLines.size() && !IsBlank(SymbolUnreadLines(i))) {
      w.put(SymbolUnreadLines(i), MadeKind::Item);
      continue;
    }
    const std::string comment =
        i <= SymbolComments.size() && !IsBlank(SymbolComments(i)) ? " ! " + Trimmed(SymbolComments(i)) : std::string();
    const std::string made = "#" + Trimmed(SymbolNames(i)) + " = " + RealText(SymbolValues(i)) + comment;
    // The line as read while it gives the same name, value and comment; a
    // value changed in it, its layout kept.
    const std::string read = i <= SymbolLinesRead.size() ? SymbolLinesRead(i) : std::string();
    const auto eq = read.find('=');
    double was = 0.0;
    if (eq == std::string::npos || !ReadLineReal(ValuePart(read), SIGN_ANY, was) ||
        COMPRESS(read.substr(1, eq - 1)) != Trimmed(SymbolNames(i))) {
      w.put(made, MadeKind::Item);
      continue;
    }
    const auto bang = read.find('!', 1);
    const std::string readComment = bang == std::string::npos ? std::string() : Trimmed(LeftAdjust(read.substr(bang + 1)));
    const std::string key = "#" + Trimmed(SymbolNames(i)) + "=";
    w.put(KeptRewrite(read, key + RealText(was) + (readComment.empty() ? "" : " ! " + readComment),
                      key + RealText(SymbolValues(i)) + comment),
          MadeKind::Item);
  }
  w.end();
}

void Refreshables(Writer& w) {
  w.begin("$Refreshable parameters");
  for (int i = 1; i <= RunParameters.RPCount && i <= RPNames.size(); ++i) {
    if (IsBlank(RPNames(i))) continue;
    w.put(RefreshableLine(RPNames(i), i <= RPLines.size() ? RPLines(i) : std::string()), MadeKind::Item);
  }
  w.end();
}

void Isotopes(Writer& w) {
  const auto& p = RunParameters;
  w.begin("$Isotopes");
  for (int i = 1; i <= p.NuclearReactionCount && i <= NuclearReactionLines.size(); ++i)
    if (!IsBlank(NuclearReactionLines(i))) w.put(NuclearReactionLines(i), MadeKind::Item);
  for (int i = 1; i <= p.ActivityLineCount && i <= ActivityLines.size(); ++i) w.put(ActivityLines(i), MadeKind::Item);
  if (IsotopeGTable.allocated()) {
    // The table walked once in the order it is held (the four types of a
    // species side by side), the yields given written type by type: a case
    // of 100,000 species and no yield reads the table once, writes nothing.
    const int ns = std::min({YieldSpeciesCount(), IsotopeGTable.ubound2(), SpeciesNames.ubound()});
    std::array<std::vector<int>, 4> given;
    // Read straight from the storage when it has the usual bounds (no index
    // checks on 400,000 records).
    const bool plain = IsotopeGTable.lbound1() == 1 && IsotopeGTable.extent1() == 4 && IsotopeGTable.lbound2() == 1;
    const auto index = [plain](int t, int s) {
      return plain ? IsotopeGTable.data()[4 * static_cast<std::size_t>(s - 1) + static_cast<std::size_t>(t - 1)].Index
                   : IsotopeGTable(t, s).Index;
    };
    for (int s = 1; s <= ns; ++s)
      for (int t = 1; t <= 4; ++t)
        if (index(t, s) >= 0) given[static_cast<std::size_t>(t - 1)].push_back(s);
    for (int t = 1; t <= 4; ++t)
      for (int s : given[static_cast<std::size_t>(t - 1)]) w.put(IsotopeYieldLine(t, s), MadeKind::Item);
  }
  for (const std::string& line : YieldLinesNotPlaced) w.put(line, MadeKind::Item);
  if (p.DECAYPRINT) w.put(w.setting("DECAYPRINT", "DECAYPRINT"));
  if (DoseRateSelection.allocated()) {
    for (int t = 1; t <= 4; ++t) {
      std::string names;
      for (int k = 1; k <= p.IsotopeCount && k <= DoseRateSelection.ubound2() && k <= IsotopeNames.size(); ++k)
        if (DoseRateSelection(t, k)) names += (names.empty() ? "" : ",") + Trimmed(IsotopeNames(k));
      if (!names.empty())
        w.put(SetLine(Left(std::string("DOSERATE") + RadiationTypeLetters[t - 1] + "(" + names + ")", LineLength), 3 + t,
                      false, true));
    }
  }
  w.end();
}

void Graphics(Writer& w) {
  const auto& p = RunParameters;
  w.begin("$Graphics");
  // Kept lines without a place in the lists go where the reader finds them
  // again: a disabled plot expression after a keyword line (after an item
  // it would become that item's comment), an excluded data file among the
  // data files.
  // Lines that open a group come first (a disabled "!PE" line first of
  // all); lines that only continue a group follow the group's list.
  std::vector<std::string> unplacedPE, unplacedDF, laterPE, laterDF;
  for (const auto& l : UnplacedGraphicsLines) {
    const bool df = Upper(Left(COMPRESS(l), 2)) == "DF";
    const bool opens = l.find(':') != std::string::npos;
    auto& into = df ? (opens ? unplacedDF : laterDF) : (opens ? unplacedPE : laterPE);
    if (!df && !l.empty() && l[0] == '!')
      into.insert(into.begin(), l);
    else
      into.push_back(l);
  }
  bool stepsWritten = false;
  auto steps = [&] {
    w.put(w.setting("MAXPLOTSTEPS", Fmt("(A,I0)", {"MAXPLOTSTEPS=", p.MAXPLOTSTEPS})));
    stepsWritten = true;
  };
  if (!unplacedPE.empty()) {
    steps();
    for (const auto& l : unplacedPE) w.put(l);
  }
  for (int i = 1; i <= PlotExpressionCount && i <= PlotExpressionList.size(); ++i)
    if (!IsBlank(PlotExpressionList(i))) w.put(PlotExpressionList(i), MadeKind::Item);
  for (const auto& l : laterPE) w.put(l);
  for (const auto& l : unplacedDF) w.put(l);
  for (int i = 1; i <= DataFileCount && i <= DataFileList.EntryLine.size(); ++i) {
    const std::string& e = DataFileList.EntryLine(i);
    if (IsBlank(e)) continue;
    std::string name = DataFileNameFrom(DataFileList.FileName(i), w.folder);
    // The line as read while the entry and the name it is written with
    // stay as they were read.
    const DataFileAsRead* read = nullptr;
    for (const auto& r : DataFilesAsRead)
      if (r.Number == i) read = &r;
    if (read && read->Entry == e && read->File == DataFileList.FileName(i) && read->Comment == DataFileList.Comment(i) &&
        name == Trimmed(DataFileList.FileName(i))) {
      w.put(read->Line, MadeKind::KeptBlanks);
      continue;
    }
    // A file in the case's own folder is named without a folder (the run
    // looks for it there).
    if (name.rfind(".\\", 0) == 0 || name.rfind("./", 0) == 0) name.erase(0, 2);
    std::string l = e.substr(0, e.find(':') + 1) + "\"" + name + "\"";
    if (!IsBlank(DataFileList.Comment(i))) l += " ! " + Trimmed(DataFileList.Comment(i));
    w.put(l, MadeKind::KeptBlanks);
  }
  for (const auto& l : laterDF) w.put(l);
  for (int i = 1; i <= p.PlotCommandCount && i <= PlotCommandList.size(); ++i)
    w.put(PlotCommandText(PlotCommandList(i)), MadeKind::Item);
  if (!stepsWritten && (p.MAXPLOTSTEPS != 2048 || w.asRead("MAXPLOTSTEPS", "MAXPLOTSTEPS=2048"))) steps();
  for (int i = 1; i <= p.SSDCommandCount && i <= SSDCommands.size(); ++i) w.put(SSDCommands(i), MadeKind::KeptBlanks);
  w.end();
}

void Miscellaneous(Writer& w) {
  const auto& p = RunParameters;
  w.begin("$Miscellaneous");
  w.header();
  if (p.R != 0 && (p.R != WindowGasConstant || GasConstantGiven)) w.put(w.setting("R", "R=" + RealText(p.R)));
  if (ConvertByUnit)
    w.put(w.setting("CONVERT", "CONVERT=<" + Trimmed(ConvertUnitText)));
  else if (!ConvertDefault)
    w.put(w.setting("CONVERT", "CONVERT=" + RealText(p.CONVERT)));
  // A dose unit the case gave is kept as its letter: the values stay in it.
  for (const auto& e : VariableTable.Entries)
    if (e.Name == "DOSEUNIT" && e.Assigned) w.put(w.setting("DOSEUNIT", std::string("DOSEUNIT=") + DoseUnitLetter));
  if (p.IONIC) w.put(w.setting("IONIC", "IONIC"));
  if (p.TABLETIMETEMP) w.put(w.setting("TABLETIMETEMP", "TABLE TIME TEMP"));
  if (p.NEGTEST) w.put(w.setting("NEGTEST", "NEGTEST"));
  if (p.MaxconCount > 0) w.put(SetLine(Joined("MAXCON(", MaxconList, p.MaxconCount), 9));
  for (int i = 1; i <= p.HCVLineCount && i <= HCVLines.size(); ++i) w.put(HCVLines(i), MadeKind::Item);
  // A temperature the case gave stays written, 298.15 too; no temperature
  // (0, a blank field) is no line: the run refuses TEMP=0.
  if ((Given("TEMP") && p.TEMP != 0) || (!p.TABLETIMETEMP && p.TEMP != 0 && p.TEMP != 298.15))
    w.put(w.setting("TEMP", "TEMP=" + RealText(p.TEMP)));
  // UNBAL is written as a setting only: a save tells nothing of the
  // balance (the run's report says whether the system is balanced).
  if (p.UNBAL) w.put(w.setting("UNBAL", "UNBAL"));
  w.end();
}

}  // namespace

namespace {

// The writer's lines of the document, for a file in FOLDER.
std::vector<MadeLine> MadeCaseLines(const std::string& folder, bool reactionsEdited) {
  std::vector<MadeLine> lines;
  Writer w(lines);
  w.folder = folder;
  w.reactionsEdited = reactionsEdited;
  for (const auto& l : CaseHeadComments) w.add(l);
  for (const auto& r : RefusedCaseLines)
    if (r.Section == 0) w.add(r.Text);
  Identification(w);
  Reactions(w);
  Lines(w, "$Concentrations", ConcentrationLines, RunParameters.ConcentrationLineCount);
  Integration(w);
  OutputControl(w);
  Irradiation(w);
  Symbols(w);
  Lines(w, "$Exchange equations", ExchangeLines, RunParameters.ExchangeLineCount);
  Refreshables(w);
  Isotopes(w);
  Graphics(w);
  Miscellaneous(w);
  w.begin("$Tabular data");
  // Only what the index holds: a removed or replaced table stays out even
  // before the store was compacted.
  for (const auto& l : IndexedTableLines()) w.put(LeftAdjust(l));
  w.end();
  RefusedBlocks(w);
  w.addIn(SEC_ENDDATA, "$End data", MadeKind::Title);
  for (const auto& l : CaseTailLines) w.addIn(SEC_ENDDATA, l, MadeKind::Line);
  return lines;
}

// The text BYTES, the file the document was read from or written as (in
// FOLDER), is kept with what the writer makes of the document: a later
// save writes it again where the document is the same.
void KeepText(std::string_view bytes, const std::string& folder, std::vector<MadeLine> made) {
  std::vector<MadeLine> edited;
  if (ReactionsEdited) edited = made;
  else if (RunParameters.ReactionLineCount > 0) edited = MadeCaseLines(folder, true);
  KeepWrittenText(bytes, std::move(made), std::move(edited));
}

}  // namespace

void KeepCaseFileRead(std::string_view bytes, const std::string& folder) {
  KeepText(bytes, folder, MadeCaseLines(folder, ReactionsEdited));
}

void EachCaseFileLine(const std::string& folder, CaseFileKind kind, const std::function<void(const std::string&)>& line) {
  for (const std::string& l : CaseFileLines(folder, kind)) line(l);
}

std::vector<std::string> CaseFileLines(const std::string& folder, CaseFileKind kind) {
  return TextAsWritten(MadeCaseLines(folder, ReactionsEdited), ReactionsEdited).lines;
}

std::size_t FirstLongLine(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (LineSize(lines[i]) > CaseLineLength) return i;
  return std::string::npos;
}

std::string LongLineRefusal(const std::vector<std::string>& lines) {
  const std::size_t i = FirstLongLine(lines);
  return i == std::string::npos ? std::string() : LineTooLongRefusal(lines[i]);
}

std::string CaseLineTooLong() { return LongLineRefusal(CaseFileLines()); }

bool SAVECASE(const std::string& caseName, CaseFileKind kind, const std::string& mark) {
  // A case read only in part is written nowhere: as a case file (or a run's
  // copy) the part would pass for the whole.
  if (const std::string refusal = CaseSaveRefusal(); !refusal.empty()) return RefuseWrite(refusal);
  CaseWindow().getParameters();
  const std::filesystem::path target(Trimmed(caseName));
  if (target.empty()) return false;
  const std::string path = target.string();
  // Another program (or another window) wrote the file since this window
  // read or wrote it: it is not written over without asking.
  if (kind == CaseFileKind::User && !MayWriteOver(path, "case")) return false;
  const std::string folder = std::filesystem::absolute(target).parent_path().string();
  std::vector<MadeLine> made = MadeCaseLines(folder, ReactionsEdited);
  TextToWrite text = TextAsWritten(made, ReactionsEdited);
  // A user's case is never written with a line its reader refuses (a value
  // typed longer behind a long comment): the save is refused, naming the
  // line, and the window keeps the case as it holds it.
  if (kind == CaseFileKind::User)
    if (const std::size_t i = FirstLongLine(text.lines); i != std::string::npos)
      return RefuseWrite("Line " + std::to_string(i + 1) + " would be " + std::to_string(LineSize(text.lines[i])) +
                         " characters long, more than the 1023 a case line holds: shorten its comment or value");
  if (kind == CaseFileKind::ProgramCopy) {
    // A run's copy is read by the run: a line its values made longer than
    // the run reads (a long comment behind a rewritten TEND) loses the
    // comment, never refused for a line the user did not write.
    for (std::string& line : text.lines)
      if (line.size() > static_cast<std::size_t>(LineLength)) line = WithoutComment(line);
    if (!mark.empty()) text.lines.insert(text.lines.begin(), mark);
  }
  // The user's case through the one writer of the user's files (link and
  // mode kept, nothing half-written); a run copy is made afresh, so a link
  // planted at its name is replaced, never written through.
  const std::string bytes = text.bytes();
  const bool ok = kind == CaseFileKind::User ? WriteUserFileBytes(path, bytes) : WriteWorkingCopy(path, text.lines);
  if (!ok) return false;
  CaseWindow().caseFileWritten(path);
  // Saved into another folder: the data files are named from there now.
  const bool moved = folder != CaseFileFolder;
  MoveDataFileNames(folder);
  if (kind == CaseFileKind::User) {
    // The file written is the text the next save starts from.
    NoteCaseFileOnDisk(path, bytes);
    KeepText(bytes, folder, moved ? MadeCaseLines(folder, ReactionsEdited) : std::move(made));
  }
  CaseLoaded = true;
  return true;
}

double SavedPulseWidth(const RunParametersRecord& p) {
  if (p.NRR != 1) return p.RADTIME;
  const bool asRead = p.TTRAIN == PulsesAsRead.TTRAIN && p.RADTIME == PulsesAsRead.RADTIME;
  return asRead ? p.RADTIME : p.TTRAIN;
}

std::string SavedSettingsRefusal(const RunParametersRecord& p) {
  RunParametersRecord saved = p;
  saved.RADTIME = SavedPulseWidth(saved);
  return SettingsRefusal(saved);
}

}  // namespace solvarion
