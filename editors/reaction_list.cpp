// Numbers, free numbers and page positions of the reaction list.
#include "editors/reaction_list.h"

#include <algorithm>
#include <string_view>

#include "case/case_document.h"
#include "engine/base/common.h"
#include "engine/base/text_routines.h"

namespace solvarion::ui {

namespace {
bool Blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }
}  // namespace

// Reads "Re12:A=B" and the disabled "!Re12:A=B" both as 12. 0 stands for a line without a readable
// number, so callers can't take it as a slot.
int ReactionNumberOf(std::string_view line) {
  const std::size_t from = !line.empty() && line[0] == '!' ? 3 : 2;
  const std::size_t colon = line.find(':');
  if (line.size() < from || colon == std::string_view::npos || colon <= from) return 0;
  if ((line[from - 2] != 'R' && line[from - 2] != 'r') || (line[from - 1] != 'E' && line[from - 1] != 'e')) return 0;
  long n = 0;
  bool digit = false;
  for (std::size_t i = from; i < colon; ++i) {
    const char c = line[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') return 0;
    digit = true;
    n = n * 10 + (c - '0');
    // Checked after each digit, so n stays within the range of int.
    if (n > 100000000) return 0;
  }
  return digit ? static_cast<int>(n) : 0;
}

std::vector<int> FreeReactionSlots() {
  std::vector<int> out;
  for (int n = 1; n <= ReactionCount && n <= ReactionList.size(); ++n)
    if (Blank(ReactionList(n))) out.push_back(n);
  return out;
}

// The blank slots come first in ascending order, then the numbers past the end: with 10 slots of
// which 2 are blank, k = 3 gives 10 + 3 - 2 = 11.
int KthFreeReaction(int k) {
  const std::vector<int> free = FreeReactionSlots();
  if (k >= 1 && k <= static_cast<int>(free.size())) return free[k - 1];
  return ReactionCount + std::max(k, 1) - static_cast<int>(free.size());
}

// Positions count the filled slots alone. With slots 1 and 3 filled and 2 blank, position 2 is
// reaction 3; a position outside the list gives 0.
int ReactionAtPosition(int k) {
  int seen = 0;
  for (int n = 1; n <= ReactionCount && n <= ReactionList.size(); ++n)
    if (!Blank(ReactionList(n)) && ++seen == k) return n;
  return 0;
}

// Does it in one pass, so the positions must ascend; a smaller one after a larger one would stay
// 0. With slots 1 and 3 filled, {0, 2, 2, 5} gives {0, 3, 3, 0}.
std::vector<int> ReactionsAtPositions(const std::vector<int>& positions) {
  std::vector<int> out(positions.size(), 0);
  std::size_t next = 0;
  int seen = 0;
  for (int n = 1; n <= ReactionCount && n <= ReactionList.size() && next < positions.size(); ++n) {
    if (Blank(ReactionList(n))) continue;
    ++seen;
    while (next < positions.size() && positions[next] < seen) ++next;  // a position before the list
    while (next < positions.size() && positions[next] == seen) out[next++] = n;
  }
  return out;
}

// The reverse of ReactionAtPosition for a filled slot. For a blank one it gives the position of
// the last filled slot before it, or 0.
int PositionOfReaction(int n) {
  int seen = 0;
  for (int i = 1; i <= n && i <= ReactionCount && i <= ReactionList.size(); ++i)
    if (!Blank(ReactionList(i))) ++seen;
  return seen;
}

std::string SqueezedReaction(std::string_view text) {
  // The comment in its bytes, one blank before it where one was written.
  const std::size_t bang = text.find('!');
  // Cutting at the "!" before squeezing spares the blanks of the comment: "A + B = C  ! my note"
  // becomes "A+B=C ! my note".
  const std::string body = COMPRESS(std::string(text.substr(0, bang)));
  if (bang == std::string_view::npos) return body;
  std::string comment(text.substr(bang));
  while (!comment.empty() && (comment.back() == ' ' || comment.back() == '\t')) comment.pop_back();
  if (comment.find_first_not_of(" \t", 1) == std::string::npos) return body;  // a bare "!"
  const bool blank = bang > 0 && (text[bang - 1] == ' ' || text[bang - 1] == '\t');
  return Trim(body) + (blank ? " " : "") + comment;
}

void REALLOCATE_RE_LIST(CaseListEditor& list, int n) { list.grow(n); }

// A num of 0 or below takes the first blank slot, or the number after the last one when none is
// blank. A positive num is used as it stands, even if its slot is filled.
int INSERT_REACTION(CaseListEditor& list, int num, std::string_view text) {
  int n = num;
  if (n <= 0) {
    n = 0;
    for (int i = 1; i <= list.count(); ++i)
      if (Blank(list.line(i))) {
        n = i;
        break;
      }
    if (n == 0) n = list.count() + 1;
  }
  // The list doubles until the number fits.
  while (n > list.count()) REALLOCATE_RE_LIST(list, std::max(2 * list.count(), 1));
  // The prefix carries the slot's own number, so ReactionNumberOf reads back the same n. A result
  // of 0 tells the caller that the line was not stored.
  if (!list.set(n, "Re" + std::to_string(n) + ":" + SqueezedReaction(text))) return 0;
  return n;
}

}  // namespace solvarion::ui
