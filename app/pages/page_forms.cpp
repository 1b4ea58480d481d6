// The item forms of the page list boxes: case lines turned into
// TAB-separated columns (equation, parameters, comment, ...).
#include <algorithm>

#include "app/pages/page_transfer.h"
#include "case/case_document.h"
#include "case/case_text.h"
#include "case/utf8_text.h"
#include "engine/base/fortran_format.h"
#include "engine/base/text_routines.h"
#include "engine/input/isotope_reader.h"

namespace solvarion::ui {

using namespace casetext;

namespace {
// Builds the text a list box shows for one case line, cutting it at its delimiters and joining the
// pieces with TABs. The forms for comments, reactions and exchange equations work on the line
// passed in, while those for symbols, refreshable names and nuclear reactions also read the case
// arrays by 1-based index. Only the exchange form changes its argument.
constexpr char TAB = '\t';

std::string Before(std::string_view s, std::size_t pos) { return std::string(s.substr(0, pos)); }
std::string After(std::string_view s, std::size_t pos) {
  return pos + 1 >= s.size() ? std::string() : std::string(s.substr(pos + 1));
}
}  // namespace

// Breaks left to right, trimming each piece. With ";" and n = 2, "A;B;C" gives A, B and C, but
// "A;B;C;D" gives A and B with an empty third column, since the rest "C;D" is dropped. Text
// without the delimiter gives an empty string, not the text itself.
std::string TABSPLIT(std::string_view in, std::string_view delim, int n) {
  std::string s(in);
  // TABs already in the text become blanks, so that only the breaks made below count as columns.
  std::replace(s.begin(), s.end(), TAB, ' ');
  s = Trimmed(LeftAdjust(s));
  if (s.empty() || delim.empty() || s.find(delim) == std::string::npos) return {};
  std::string out;
  int found = 0;
  while (found < n) {
    const auto p = s.find(delim);
    if (p == std::string::npos) break;
    out += Trimmed(s.substr(0, p)) + TAB;
    s = LeftAdjust(s.substr(p + delim.size()));
    ++found;
  }
  // The rest is a column of its own unless it still holds a delimiter that
  // was not used for a break.
  if (found < n || s.find(delim) == std::string::npos) out += s;
  return Left(out, LineLength);
}

std::string TabbedCommentForm(std::string_view line) {
  // A "!" in the first position marks a line that is all comment; it stays in one column.
  const auto q = line.find('!');
  if (q == std::string_view::npos || q == 0) return Trimmed(line);
  return Trimmed(Before(line, q) + TAB + "! " + LeftAdjust(After(line, q)));
}

std::string ReactionItem(std::string_view line) {
  const auto s = line.find(';');
  const auto e = line.find('!');
  if (s == std::string_view::npos || s == 0) return Trimmed(line);
  if (e != std::string_view::npos && s < e)
    return Trimmed(Before(line, s) + TAB + std::string(line.substr(s + 1, e - s - 1)) + TAB + "! " + After(line, e));
  return Trimmed(Before(line, s) + TAB + After(line, s));
}

std::string ExchangeItem(std::string& line) {
  const auto q = line.find('=');
  if (q == std::string::npos) return Trimmed(line);
  // 1-based position of "=" above 7: "D(X)/DT=" becomes "d(X)/dt=".
  if (q + 1 > 7) {
    auto lower = [&line](std::size_t at) {
      std::string c(1, line[at]);
      LOWCASE(c);
      line[at] = c[0];
    };
    lower(0);
    lower(q - 2);
    lower(q - 1);
  }
  const auto x = line.find('!');
  if (x != std::string::npos && x > q)
    return Trimmed(Before(line, q) + TAB + "= " + line.substr(q + 1, x - q - 1) + TAB + line.substr(x));
  return Trimmed(Before(line, q) + TAB + "= " + After(line, q));
}

std::string SymbolItem(int i) {
  std::string item = Fmt("(4A,ES23.16)", {"#", Trimmed(SymbolNames(i)), "=", std::string(1, TAB), SymbolValues(i)});
  // The comment array may be shorter than the symbol list; a symbol beyond it is shown without a
  // comment.
  const std::string comment = i <= SymbolComments.ubound() && SymbolComments.allocated() ? SymbolComments(i) : "";
  if (!IsBlank(comment)) item += std::string(1, TAB) + "! " + LeftWhole(comment, 80);
  return Trimmed(item);
}

std::string RefreshableItem(int i) {
  const std::string rhs = RPLines.allocated() && i <= RPLines.ubound() ? RPLines(i) : "";
  return Trimmed("<" + Trimmed(RPNames(i)) + TAB + "=   " + Trimmed(rhs));
}

namespace {
// Names are compared without regard to case or leading blanks, and only by their first 24
// characters.
std::string NameKey(std::string_view s) { return CAPS_COPY(Left(Trimmed(LeftAdjust(s)), 24)); }
}  // namespace

// The mother isotope is the text between ":" and the next "=". Its activity comes from the first
// activity line naming the same isotope in parentheses.
std::string NuclearReactionItem(const std::string& line) {
  const std::string columns = Trimmed(Left(TABSPLIT(line, ";", 2), 100));
  std::string mother;
  if (const auto colon = line.find(':'); colon != std::string::npos) {
    const auto eq = line.find('=', colon);
    mother = line.substr(colon + 1, eq == std::string::npos ? std::string::npos : eq - colon - 1);
  }
  const std::string key = NameKey(mother);
  std::string activity = "mother isotope not ide";
  // The larger of the two counts is used, capped at the array's size; an unallocated array skips
  // the search.
  const int n = ActivityLines.allocated() ? std::min(std::max(RunParameters.ActivityCount, RunParameters.ActivityLineCount), ActivityLines.ubound()) : 0;
  for (int k = 1; k <= n; ++k) {
    const std::string& a = ActivityLines(k);
    const auto open = a.find('('), close = a.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    if (NameKey(a.substr(open + 1, close - open - 1)) != key) continue;
    const auto eq = a.find('=');
    std::string value = eq == std::string::npos ? std::string() : Left(a.substr(eq + 1), 22);
    if (const auto bang = value.find('!'); bang != std::string::npos) value.resize(bang);
    activity = value;
    break;
  }
  activity.resize(22, ' ');
  // The activity part takes 41 characters with its TAB, so columns longer than 59 push its end
  // past the cut at 100.
  return Trimmed(Left(columns + TAB + "Initial activity= " + activity, 100));
}

}  // namespace solvarion::ui
