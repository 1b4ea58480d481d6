// One edited line made in the line as written: the characters the edit keeps
// stand as the user wrote them (blanks, tabs, letter case of a label), the
// characters it changes are the new ones.
#include <algorithm>

#include "case/case_reader.h"
#include "case/case_text.h"
#include "case/line_match.h"
#include "case/written_text.h"
#include "engine/base/text_routines.h"

namespace solvarion {

namespace {

using casetext::Shown;

bool Space(char c) { return c == ' ' || c == '\t'; }

// A letter in capitals, as CAPS turns it.
char Folded(char c) {
  std::string one(1, c);
  CAPS(one);
  return one[0];
}

bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// A character of the line as the writer made it and one of the line as
// written are the same character as the reader reads it: a blank and a tab,
// a letter in either case (a label, a keyword).
bool Alike(char made, char raw) { return made == raw || (Space(made) && Space(raw)) || Folded(made) == Folded(raw); }

// The end of the label of an item line (its ":"); npos when it has none.
std::size_t LabelEnd(std::string_view line) {
  ItemLabel label;
  return LabelOf(line, label) ? line.find(':') : std::string_view::npos;
}

// The label's letters in capitals: the reader takes a label in any case.
std::string LabelUp(std::string line) {
  const std::size_t end = LabelEnd(line);
  if (end == std::string::npos) return line;
  for (std::size_t i = 0; i < end; ++i) line[i] = Folded(line[i]);
  return line;
}

// An item line as a list group holds it (a disabled item as it stands), and
// the comment line joined to it.
// A disabled item (a comment to the run) is compared so too, after its "!".
std::string ItemAsRead(std::string_view line, MadeKind kind) {
  const std::string shown = Shown(line);
  if (kind == MadeKind::KeptBlanks) return LabelUp(shown);
  if (!shown.empty() && shown[0] == '!') return "!" + LabelUp(ItemLineAsRead(shown.substr(1)));
  return LabelUp(ItemLineAsRead(shown));
}

std::string AsRead(const std::vector<std::string>& lines, MadeKind kind) {
  if (kind != MadeKind::Item && kind != MadeKind::KeptBlanks) return Shown(lines.front());
  std::string read = ItemAsRead(lines.front(), kind);
  if (lines.size() > 1) {
    const std::string comment = Shown(lines[1]);
    std::string text = comment.substr(1);
    text.erase(text.find_last_not_of(' ') + 1);
    read.erase(read.find_last_not_of(' ') + 1);
    read += " !" + text;
  }
  return read;
}

}  // namespace

bool LabelOf(std::string_view line, ItemLabel& label) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  std::size_t i = line.find_first_not_of(" \t");
  if (i < colon && line[i] == '!') ++i;
  const std::size_t letters = i;
  while (i < colon && Letter(line[i])) ++i;
  if (i == letters) return false;
  label.letters.clear();
  for (std::size_t k = letters; k < i; ++k) label.letters += Folded(line[k]);
  while (i < colon && (line[i] == ' ' || line[i] == '\t')) ++i;
  label.from = i;
  long n = 0;
  for (; i < colon && Digit(line[i]) && n < 100000000; ++i) n = 10 * n + (line[i] - '0');
  label.to = i;
  label.number = n;
  while (i < colon && (line[i] == ' ' || line[i] == '\t')) ++i;
  return label.to > label.from && i == colon;
}

std::vector<std::string> EditedAsWritten(std::string_view was, std::string_view nowText, MadeKind kind,
                                         std::string_view raw, std::string_view raw2) {
  // A label renumbered keeps the letters it was written with ("re4" stays
  // "re5", not the "Re5" the list makes).
  std::string now(nowText);
  const std::size_t wasLabel = LabelEnd(was), nowLabel = LabelEnd(now);
  if (wasLabel != std::string::npos && nowLabel != std::string::npos) {
    const auto letters = [](std::string_view l, std::size_t end) {
      std::string s;
      for (std::size_t i = 0; i < end; ++i)
        if (Letter(l[i])) s += Folded(l[i]);
      return s;
    };
    if (letters(was, wasLabel) == letters(now, nowLabel)) {
      std::size_t w = 0;
      for (std::size_t i = 0; i < nowLabel; ++i) {
        if (!Letter(now[i])) continue;
        while (!Letter(was[w])) ++w;
        now[i] = was[w++];
      }
    }
  }
  std::string text(raw);
  const bool two = !raw2.empty();
  if (two) text += '\n' + std::string(raw2);
  constexpr std::size_t Limit = std::size_t{1} << 22;
  // The edit on the characters that are no blanks: blanks before the
  // comment mean nothing to the reader, so those written stay.
  std::vector<int> w, v, r;  // the positions of those characters in WAS, NOW and the line as written
  for (std::size_t i = 0; i < was.size(); ++i)
    if (!Space(was[i])) w.push_back(static_cast<int>(i));
  for (std::size_t j = 0; j < now.size(); ++j)
    if (!Space(now[j])) v.push_back(static_cast<int>(j));
  for (std::size_t k = 0; k < text.size(); ++k)
    if (!Space(text[k]) && text[k] != '\n') r.push_back(static_cast<int>(k));
  // Where each of them in WAS stands in the line as written.
  MatchPairs inText;
  MatchShort(0, static_cast<int>(w.size()), 0, static_cast<int>(r.size()),
             [&](int a, int k) {
               return Alike(was[static_cast<std::size_t>(w[static_cast<std::size_t>(a)])],
                            text[static_cast<std::size_t>(r[static_cast<std::size_t>(k)])]);
             },
             Limit, inText);
  std::vector<int> at(was.size(), -1);
  for (const auto& [a, k] : inText) at[static_cast<std::size_t>(w[static_cast<std::size_t>(a)])] = r[static_cast<std::size_t>(k)];
  MatchPairs kept;
  MatchShort(0, static_cast<int>(w.size()), 0, static_cast<int>(v.size()),
             [&](int a, int b) { return was[static_cast<std::size_t>(w[static_cast<std::size_t>(a)])] == now[static_cast<std::size_t>(v[static_cast<std::size_t>(b)])]; },
             Limit, kept);
  std::vector<int> keptAs(w.size(), -1);
  for (const auto& [a, b] : kept) keptAs[static_cast<std::size_t>(a)] = b;
  // What NOW puts before its character J (after the character kept before
  // it): the new text with the blanks that lead it, and the blanks that
  // end it.
  int lastKept = -1;  // position in NOW of the last character kept
  const auto segment = [&](int to, std::string& inserted, std::string& blanks) {
    const std::string s = now.substr(static_cast<std::size_t>(lastKept + 1), static_cast<std::size_t>(to - lastKept - 1));
    const std::size_t end = s.find_last_not_of(" \t");
    inserted = end == std::string::npos ? std::string() : s.substr(0, end + 1);
    blanks = end == std::string::npos ? s : s.substr(end + 1);
  };
  const auto newlines = [](const std::string& s) { return std::string(static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')), '\n'); };
  const auto lead = [](const std::string& s) { return s.substr(std::min(s.size(), s.find_first_not_of(" \t"))); };
  // OUT is the line written; SAME is the same line with the characters kept
  // as WAS has them (the letter case, a blank for a tab), which is how the
  // reader reads those characters of OUT: it must read as NOW.
  std::string out, same;
  const auto both = [&](const std::string& t) {
    out += t;
    same += t;
  };
  std::size_t from = 0;  // the next character of the line as written not yet passed
  bool deleting = false;
  std::string deletedGap, deletedNewlines;  // the blanks before a run of deleted characters
  // The text NOW puts where a run of deleted characters stood, or before a
  // kept one.
  const auto insert = [&](const std::string& inserted) {
    if (deleting) {
      if (!inserted.empty()) both(deletedGap.empty() ? inserted : deletedGap + lead(inserted));
      else both(newlines(deletedGap));
      both(deletedNewlines);
      deleting = false;
    } else {
      both(inserted);
    }
  };
  for (std::size_t a = 0; a < w.size(); ++a) {
    const int k = at[static_cast<std::size_t>(w[a])];
    const std::string gap = k >= 0 ? text.substr(from, static_cast<std::size_t>(k) - from) : std::string();
    if (k >= 0) from = static_cast<std::size_t>(k) + 1;
    if (keptAs[a] < 0) {
      if (!deleting) {
        deleting = true;
        deletedGap = gap;
        deletedNewlines.clear();
      } else {
        deletedNewlines += newlines(gap);
      }
      continue;
    }
    std::string inserted, blanks;
    segment(v[static_cast<std::size_t>(keptAs[a])], inserted, blanks);
    insert(inserted);
    both(gap.empty() && !inserted.empty() ? blanks : gap);
    const char c = was[static_cast<std::size_t>(w[a])];
    out += k >= 0 ? text[static_cast<std::size_t>(k)] : c;
    same += c;
    lastKept = v[static_cast<std::size_t>(keptAs[a])];
  }
  std::string inserted, blanks;
  segment(static_cast<int>(now.size()), inserted, blanks);
  std::string rest = text.substr(from);
  if (!inserted.empty() && !deleting) rest.erase(rest.find_last_not_of(" \t") + 1);
  if (deleting) {
    insert(inserted);
    both(rest);
  } else {
    both(rest + inserted);
  }
  const auto split = [two](const std::string& t) {
    if (!two) return std::vector<std::string>{t};
    const std::size_t cut = t.find('\n');
    std::vector<std::string> l{t.substr(0, cut), t.substr(cut + 1)};
    if (Shown(l[1]).empty()) l.pop_back();
    return l;
  };
  std::vector<std::string> lines = split(out);
  // A comment line left must still be read as the item's comment.
  if (lines.size() > 1 && Shown(lines[1])[0] != '!') return {};
  if (AsRead(split(same), kind) != AsRead({std::string(nowText)}, kind)) return {};
  return lines;
}

}  // namespace solvarion
