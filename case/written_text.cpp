// The text read kept beside the writer's lines of it, and a save that writes
// that text with the writer's changes made in it.
#include "case/written_text.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "case/case_document.h"
#include "case/case_text.h"
#include "case/line_match.h"
#include "engine/base/file_bytes.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "engine/base/user_files.h"

namespace solvarion {

namespace {

using casetext::Shown;

// A line the writer made, found in the text read: at which line it stands
// (-1 none), and whether the line after is its comment, which the reader
// joined to it.
struct Found {
  int at = -1;
  bool joined = false;
};

struct Variant {
  std::vector<MadeLine> made;
  std::vector<Found> found;
};

struct TextRead {
  bool kept = false;
  std::vector<std::string> lines;  // without their ends
  std::vector<char> cr;            // the line ended with CR LF
  bool finalNewline = true;
  bool crlf = false;               // new lines end with CR LF too
  std::vector<int> block;          // the section each line stands in (as Found sections)
  std::vector<char> title;         // the line is a section title
  std::vector<char> layout;        // a blank or comment line (no data)
  Variant plain, edited;
};

TextRead& Kept() {
  static TextRead text;
  return text;
}

// ---- Lines and sections of the text read ----

// The section of title LINE (1..16), 0 when it names none.
int TitleSection(std::string_view line) {
  const std::string key = casetext::Left(casetext::Upper(COMPRESS(Shown(line))), 8);
  for (int k = 1; k <= SectionCount; ++k)
    if (BlockTitles.Key[static_cast<std::size_t>(k)] == key) return k;
  return 0;
}

bool IsTitle(std::string_view line) {
  const std::size_t at = line.find_first_not_of(" \t");
  return at != std::string_view::npos && line[at] == '$';
}

// A line that holds no data: blank, a comment (a disabled item is data).
bool IsLayout(std::string_view line) {
  const std::string shown = Shown(line);
  if (shown.empty() || shown[0] == '*') return true;
  return shown[0] == '!' && !casetext::IsDisabledReaction(shown) && !casetext::IsDisabledPlotExpression(shown);
}

void Split(std::string_view bytes, TextRead& t) {
  t.lines.clear();
  t.cr.clear();
  std::size_t from = 0;
  while (from < bytes.size()) {
    std::size_t end = bytes.find('\n', from);
    const bool last = end == std::string_view::npos;
    if (last) end = bytes.size();
    std::string_view line = bytes.substr(from, end - from);
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.remove_suffix(1);
    t.lines.emplace_back(line);
    t.cr.push_back(cr ? 1 : 0);
    t.finalNewline = !last;
    from = end + 1;
  }
  if (bytes.empty()) t.finalNewline = true;
  t.crlf = EndsLinesWithCRLF(bytes);
  // Sections as the reader meets them: a title it does not take (unknown,
  // repeated) opens a block of its own; everything after "$ENDDATA" is
  // the tail.
  t.block.assign(t.lines.size(), 0);
  t.title.assign(t.lines.size(), 0);
  t.layout.assign(t.lines.size(), 0);
  std::array<bool, SectionCount + 1> seen{};
  int block = 0;
  bool ended = false;
  for (std::size_t i = 0; i < t.lines.size(); ++i) {
    if (!ended && IsTitle(t.lines[i])) {
      const int k = TitleSection(t.lines[i]);
      t.title[i] = 1;
      if (k == SEC_ENDDATA) {
        ended = true;
        block = SEC_ENDDATA;
      } else if (k == 0 || seen[static_cast<std::size_t>(k)]) {
        block = -1;
      } else {
        seen[static_cast<std::size_t>(k)] = true;
        block = k;
      }
    }
    t.block[i] = block;
    t.layout[i] = !t.title[i] && IsLayout(t.lines[i]) ? 1 : 0;
  }
}

// ---- Finding the writer's lines in the text read ----

// A line as the reader compares it: blanks, tabs, quotes and letter case
// aside; an empty comment is a blank line.
std::string Loose(std::string_view line) {
  std::string k;
  k.reserve(line.size());
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r' && c != '"') k += c;
  CAPS(k);
  if (k == "!" || k == "*") k.clear();
  return k;
}

// Lines of the text read by a key, taken in order, each once.
class Queues {
 public:
  void add(std::string key, int line) { map_[std::move(key)].lines.push_back(line); }
  int take(const std::string& key, const std::vector<char>& used) {
    const auto it = map_.find(key);
    if (it == map_.end()) return -1;
    Queue& q = it->second;
    while (q.next < q.lines.size() && used[static_cast<std::size_t>(q.lines[q.next])]) ++q.next;
    return q.next < q.lines.size() ? q.lines[q.next++] : -1;
  }

 private:
  struct Queue {
    std::vector<int> lines;
    std::size_t next = 0;
  };
  std::unordered_map<std::string, Queue> map_;
};

std::string InBlock(int block, const std::string& key) { return std::to_string(block) + '\x1f' + key; }

void Align(const TextRead& t, Variant& v) {
  const std::size_t n = v.made.size();
  v.found.assign(n, Found{});
  std::vector<char> used(t.lines.size(), 0);
  // Titles by their section.
  std::array<int, SectionCount + 1> titleAt;
  titleAt.fill(-1);
  for (std::size_t i = 0; i < t.lines.size(); ++i)
    if (t.title[i] && t.block[i] > 0 && titleAt[static_cast<std::size_t>(t.block[i])] < 0)
      titleAt[static_cast<std::size_t>(t.block[i])] = static_cast<int>(i);
  for (std::size_t m = 0; m < n; ++m) {
    const MadeLine& l = v.made[m];
    if (l.kind != MadeKind::Title || l.section < 1 || l.section > SectionCount) continue;
    const int at = titleAt[static_cast<std::size_t>(l.section)];
    if (at >= 0 && !used[static_cast<std::size_t>(at)]) {
      v.found[m].at = at;
      used[static_cast<std::size_t>(at)] = 1;
    }
  }
  const auto findable = [&](std::size_t m) { return v.found[m].at < 0 && v.made[m].kind != MadeKind::Separator && v.made[m].kind != MadeKind::Title; };
  // The line as it stands (its own section first, then any), then two
  // lines the reader joined, then the line as the reader compares it.
  const auto pass = [&](const std::function<std::string(std::string_view)>& key) {
    Queues own, any;
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
      if (t.title[i] && t.block[i] != -1) continue;
      std::string k = key(t.lines[i]);
      own.add(InBlock(t.block[i], k), static_cast<int>(i));
      any.add(std::move(k), static_cast<int>(i));
    }
    for (std::size_t m = 0; m < n; ++m) {
      if (!findable(m)) continue;
      const std::string k = key(v.made[m].text);
      int at = own.take(InBlock(v.made[m].section, k), used);
      if (at < 0) at = any.take(k, used);
      if (at < 0) continue;
      v.found[m].at = at;
      used[static_cast<std::size_t>(at)] = 1;
    }
  };
  pass([](std::string_view l) { return Shown(l); });
  // An item and the comment line after it, which the reader joined.
  {
    Queues own, any;
    for (std::size_t i = 0; i + 1 < t.lines.size(); ++i) {
      if (used[i] || used[i + 1] || t.title[i] || t.layout[i] || t.title[i + 1]) continue;
      const std::string next = Shown(t.lines[i + 1]);
      if (next.empty() || next[0] != '!' || !t.layout[i + 1]) continue;
      std::string k = Loose(t.lines[i]) + Loose(next);
      own.add(InBlock(t.block[i], k), static_cast<int>(i));
      any.add(std::move(k), static_cast<int>(i));
    }
    for (std::size_t m = 0; m < n; ++m) {
      if (!findable(m) || v.made[m].text.find('!') == std::string::npos) continue;
      const std::string k = Loose(v.made[m].text);
      int at = own.take(InBlock(v.made[m].section, k), used);
      if (at < 0) at = any.take(k, used);
      if (at < 0 || used[static_cast<std::size_t>(at) + 1]) continue;
      v.found[m] = {at, true};
      used[static_cast<std::size_t>(at)] = used[static_cast<std::size_t>(at) + 1] = 1;
    }
  }
  pass(Loose);
}

// ---- Writing the text read with the changes made in it ----

// The lines of a variant as keys for matching: the section, and the text
// (or what is left of it by SHAPE).
std::vector<std::string> Keys(const std::vector<MadeLine>& lines, std::string (*shape)(const std::string&)) {
  std::vector<std::string> keys;
  keys.reserve(lines.size());
  for (const MadeLine& l : lines) keys.push_back(InBlock(l.section, shape ? shape(l.text) : l.text));
  return keys;
}

// The line with its numbers as "#": a renumbered or revalued line has the
// shape it had.
std::string Shape(const std::string& text) {
  std::string s;
  for (char c : Loose(text)) {
    const bool digit = c >= '0' && c <= '9';
    if (digit && !s.empty() && s.back() == '#') continue;
    s += digit ? '#' : c;
  }
  return s;
}

// The list a line's shape belongs to: up to its first ":", "=" or "(".
std::string ListOf(const std::string& shape) {
  const std::size_t end = shape.find_first_of(":=(");
  return end == std::string::npos ? shape : shape.substr(0, end + 1);
}

// The line's head, what it sets: its label ("RE#:"), the item its list
// names in brackets ("CON(OH)", "D(X)"), or its list ("PLOT(", "TEND=").
std::string Head(const std::string& text) {
  const std::string s = Shape(text);
  const std::size_t colon = s.find(':'), open = s.find('('), equal = s.find('=');
  if (open != std::string::npos && equal != std::string::npos && open < equal && (colon == std::string::npos || open < colon)) {
    const std::size_t close = s.find(')', open);
    if (close != std::string::npos && close < equal) return s.substr(0, close + 1);
  }
  return ListOf(s);
}

// The list an item line belongs to ("CON(", "RE#:", "#"), for putting a new
// item beside the items of its list; empty for other lines.
std::string Group(const MadeLine& l) {
  if (l.kind != MadeKind::Item && l.kind != MadeKind::KeptBlanks) return {};
  std::string head = ListOf(Shape(l.text));
  if (!head.empty() && head[0] == '!') head.erase(0, 1);
  if (!head.empty() && (head[0] == '#' || head[0] == '<')) head.resize(1);
  return InBlock(l.section, head);
}

// The lines of A (was) and B (now) paired: the same lines, then in each
// stretch between them the lines of one shape, then the lines of one head.
// PAIR[j] of a line of B: the line of A it is (-1: a new line); SAME[j]:
// the same text.
void PairLines(const std::vector<MadeLine>& a, const std::vector<MadeLine>& b, std::vector<int>& pair,
               std::vector<char>& same) {
  pair.assign(b.size(), -1);
  same.assign(b.size(), 0);
  const MatchPairs exact = MatchLines(Keys(a, nullptr), Keys(b, nullptr));
  for (const auto& [i, j] : exact) {
    pair[static_cast<std::size_t>(j)] = i;
    same[static_cast<std::size_t>(j)] = 1;
  }
  // Stretches of lines not paired, matched again by a looser key.
  const auto again = [&](std::string (*shape)(const std::string&)) {
    std::vector<std::array<int, 4>> gaps;  // A from, to, B from, to
    int ia = 0, jb = 0;
    const auto close = [&](int aTo, int bTo) {
      if (aTo > ia && bTo > jb) gaps.push_back({ia, aTo, jb, bTo});
    };
    for (std::size_t j = 0; j < b.size(); ++j) {
      if (pair[j] < 0) continue;
      close(pair[j], static_cast<int>(j));
      ia = pair[j] + 1;
      jb = static_cast<int>(j) + 1;
    }
    close(static_cast<int>(a.size()), static_cast<int>(b.size()));
    if (gaps.empty()) return;
    const std::vector<std::string> keysA = Keys(a, shape), keysB = Keys(b, shape);
    for (const auto& g : gaps) {
      MatchPairs found;
      MatchLines(keysA, keysB, g[0], g[1], g[2], g[3], found);
      for (const auto& [i, j] : found) pair[static_cast<std::size_t>(j)] = i;
    }
  };
  again(Shape);
  again(Head);
}

// Where new lines go: after or before a line of the text read.
struct Place {
  int line = -1;
  bool after = true;
};

}  // namespace

std::string TextToWrite::bytes() const {
  std::string out;
  std::size_t size = 0;
  for (const auto& l : lines) size += l.size() + 1;
  out.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i];
    if (i + 1 < lines.size() || finalNewline) out += '\n';
  }
  return out;
}

void KeepWrittenText(std::string_view bytes, std::vector<MadeLine> made, std::vector<MadeLine> madeEdited) {
  TextRead& t = Kept();
  Split(bytes, t);
  t.plain.made = std::move(made);
  Align(t, t.plain);
  t.edited.made = std::move(madeEdited);
  if (!t.edited.made.empty()) Align(t, t.edited);
  else t.edited.found.clear();
  t.kept = true;
}

void ForgetWrittenText() {
  TextRead& t = Kept();
  t = TextRead{};
}

bool HasWrittenText() { return Kept().kept; }

TextToWrite TextAsWritten(const std::vector<MadeLine>& made, bool reactionsEdited) {
  TextToWrite out;
  const TextRead& t = Kept();
  if (!t.kept) {
    for (const MadeLine& l : made) out.lines.push_back(l.text);
    return out;
  }
  const Variant& v = reactionsEdited && !t.edited.made.empty() ? t.edited : t.plain;
  const auto crOf = [&](bool cr, std::string line) {
    if (cr) line += '\r';
    return line;
  };
  const bool unchanged = made.size() == v.made.size() &&
                         std::equal(made.begin(), made.end(), v.made.begin(), [](const MadeLine& x, const MadeLine& y) {
                           return x.text == y.text && x.section == y.section;
                         });
  out.finalNewline = t.finalNewline;
  if (unchanged) {
    for (std::size_t i = 0; i < t.lines.size(); ++i) out.lines.push_back(crOf(t.cr[i], t.lines[i]));
    return out;
  }
  const std::size_t nRead = t.lines.size();
  std::vector<int> pair;
  std::vector<char> same;
  PairLines(v.made, made, pair, same);
  std::vector<int> partner(v.made.size(), -1);
  for (std::size_t j = 0; j < made.size(); ++j)
    if (pair[j] >= 0) partner[static_cast<std::size_t>(pair[j])] = static_cast<int>(j);

  // The lines read that no line made stands for and that hold data: a line
  // made that went or changed and stands for no line read may be one of
  // them, so its section is written as made.
  std::array<int, SectionCount + 3> loose{};
  const auto slot = [](int section) { return static_cast<std::size_t>(std::clamp(section, -1, SectionCount) + 1); };
  std::vector<char> standsFor(nRead, 0);  // a line made stands for the line read
  for (const Found& f : v.found)
    if (f.at >= 0) {
      standsFor[static_cast<std::size_t>(f.at)] = 1;
      if (f.joined) standsFor[static_cast<std::size_t>(f.at) + 1] = 1;
    }
  for (std::size_t i = 0; i < nRead; ++i)
    if (!standsFor[i] && !t.title[i] && !t.layout[i]) ++loose[slot(t.block[i])];
  // The numbers of the items the edit moved (a label renumbered), by list:
  // a line read that no line made stands for (a second line of a number
  // the window's list holds once) moves with them.
  std::map<std::string, std::map<long, long>> moves;
  std::set<std::string> unclear;  // lists whose moves contradict each other
  const auto listOf = [](int section, const ItemLabel& label) { return std::to_string(section) + ':' + label.letters; };
  for (std::size_t j = 0; j < made.size(); ++j) {
    const int i = pair[j];
    if (i < 0 || same[j] || made[j].kind != MadeKind::Item) continue;
    ItemLabel from, to;
    if (!LabelOf(v.made[static_cast<std::size_t>(i)].text, from) || !LabelOf(made[j].text, to) ||
        from.letters != to.letters || from.number == to.number)
      continue;
    auto& m = moves[listOf(made[j].section, from)];
    const auto [it, added] = m.emplace(from.number, to.number);
    if (!added && it->second != to.number) unclear.insert(listOf(made[j].section, from));
  }
  const auto moved = [&](std::size_t i) {
    ItemLabel label;
    if (moves.empty() || standsFor[i] || t.title[i] || t.layout[i] || !LabelOf(t.lines[i], label)) return t.lines[i];
    const std::string list = listOf(t.block[i], label);
    const auto m = moves.find(list);
    if (m == moves.end() || unclear.count(list)) return t.lines[i];
    const auto n = m->second.find(label.number);
    if (n == m->second.end()) return t.lines[i];
    return t.lines[i].substr(0, label.from) + std::to_string(n->second) + t.lines[i].substr(label.to);
  };
  std::array<bool, SectionCount + 3> rewrite{};
  for (std::size_t i = 0; i < v.made.size(); ++i) {
    const MadeLine& l = v.made[i];
    if (v.found[i].at >= 0 || l.kind == MadeKind::Separator || l.kind == MadeKind::Title) continue;
    const int j = partner[i];
    const bool gone = j < 0 || !same[static_cast<std::size_t>(j)];
    if (gone && loose[slot(l.section)] > 0) rewrite[slot(l.section)] = true;
  }
  std::array<int, SectionCount + 3> titleAt;
  titleAt.fill(-1);
  for (std::size_t i = 0; i < nRead; ++i)
    if (t.title[i] && titleAt[slot(t.block[i])] < 0) titleAt[slot(t.block[i])] = static_cast<int>(i);
  for (std::size_t k = 0; k < rewrite.size(); ++k)
    if (titleAt[k] < 0) rewrite[k] = false;  // no block of its own to write it in

  // What becomes of each line read.
  std::vector<char> gone(nRead, 0);
  std::vector<std::vector<std::string>> instead(nRead), after(nRead), before(nRead);
  std::vector<char> replaced(nRead, 0);
  const auto dropRead = [&](const Found& f) {
    if (f.at < 0) return;
    gone[static_cast<std::size_t>(f.at)] = 1;
    if (f.joined) gone[static_cast<std::size_t>(f.at) + 1] = 1;
  };
  const auto lastOf = [](const Found& f) { return f.at + (f.joined ? 1 : 0); };
  // A rewritten section: its lines read go (its title stays), and its lines
  // made follow its title.
  for (std::size_t i = 0; i < v.made.size(); ++i)
    if (rewrite[slot(v.made[i].section)] && v.made[i].kind != MadeKind::Title) dropRead(v.found[i]);
  for (std::size_t i = 0; i < nRead; ++i)
    if (rewrite[slot(t.block[i])] && !t.title[i] && !t.layout[i]) gone[i] = 1;
  // Lines that went: those of A no line of B is. A title stays: the user
  // wrote it, and a section left empty is read as none.
  for (std::size_t i = 0; i < v.made.size(); ++i)
    if (partner[i] < 0 && !rewrite[slot(v.made[i].section)] && v.made[i].kind != MadeKind::Title) dropRead(v.found[i]);
  // Lines moved (the same text went and came elsewhere): written as read.
  std::unordered_map<std::string, std::vector<int>> wentByText;
  for (std::size_t i = 0; i < v.made.size(); ++i)
    if (partner[i] < 0 && v.found[i].at >= 0) wentByText[v.made[i].text].push_back(static_cast<int>(i));
  for (auto& [text, list] : wentByText) std::reverse(list.begin(), list.end());

  // The first line read of a later data line of B in the same section.
  const auto data = [](const MadeLine& l) { return l.kind != MadeKind::Comment && l.kind != MadeKind::Title && l.kind != MadeKind::Separator; };
  // And of a later line of its list.
  std::vector<int> nextRead(made.size(), -1), nextInList(made.size(), -1);
  std::vector<std::string> group(made.size());
  {
    std::unordered_map<int, int> next;
    std::unordered_map<std::string, int> nextItem;
    for (std::size_t j = made.size(); j-- > 0;) {
      const int i = pair[j];
      group[j] = Group(made[j]);
      const auto it = next.find(made[j].section);
      nextRead[j] = it == next.end() ? -1 : it->second;
      if (!group[j].empty())
        if (const auto g = nextItem.find(group[j]); g != nextItem.end()) nextInList[j] = g->second;
      if (i >= 0 && v.found[static_cast<std::size_t>(i)].at >= 0 && !rewrite[slot(made[j].section)] && data(made[j])) {
        next[made[j].section] = v.found[static_cast<std::size_t>(i)].at;
        if (!group[j].empty()) nextItem[group[j]] = v.found[static_cast<std::size_t>(i)].at;
      }
    }
  }
  // The end of the block line I stands in: its last line that is not blank.
  const auto blockEnd = [&](int line) {
    std::size_t k = static_cast<std::size_t>(line);
    while (k + 1 < nRead && !t.title[k + 1]) ++k;
    while (k > static_cast<std::size_t>(line) && Shown(t.lines[k]).empty()) --k;
    return static_cast<int>(k);
  };
  int firstTitle = -1;
  for (std::size_t i = 0; i < nRead && firstTitle < 0; ++i)
    if (t.title[i]) firstTitle = static_cast<int>(i);
  // Where the last data line and the last comment line of each section
  // stand (a section's comments stand anywhere in it as read; the writer
  // puts them under the title).
  std::unordered_map<int, Place> lastData, lastNote, openedAt;
  std::unordered_map<std::string, Place> lastInList;
  std::unordered_map<int, std::vector<std::string>> unwritten;  // titles made that the text read has not
  Place lastAny;
  std::vector<std::string> tail;  // new lines with no line read to stand by
  const auto put = [&](const Place& p, std::string line) {
    if (p.line < 0) tail.push_back(std::move(line));
    else (p.after ? after : before)[static_cast<std::size_t>(p.line)].push_back(std::move(line));
  };
  const auto stands = [&](std::size_t j, const Place& p) {
    const MadeLine& l = made[j];
    if (l.kind == MadeKind::Comment) lastNote[l.section] = p;
    else if (data(l)) lastData[l.section] = p;
    if (!group[j].empty()) lastInList[group[j]] = p;
    lastAny = p;
  };
  for (std::size_t j = 0; j < made.size(); ++j) {
    const MadeLine& l = made[j];
    const int i = pair[j];
    const Found f = i >= 0 ? v.found[static_cast<std::size_t>(i)] : Found{};
    const bool rewritten = rewrite[slot(l.section)];
    if (rewritten && (l.kind == MadeKind::Separator || l.kind == MadeKind::Title)) continue;
    if (!rewritten && i >= 0 && f.at >= 0) {
      if (!same[j]) {
        const std::vector<std::string> edited =
            EditedAsWritten(v.made[static_cast<std::size_t>(i)].text, l.text, l.kind, t.lines[static_cast<std::size_t>(f.at)],
                            f.joined ? std::string_view(t.lines[static_cast<std::size_t>(f.at) + 1]) : std::string_view());
        replaced[static_cast<std::size_t>(f.at)] = 1;
        if (edited.empty()) {
          instead[static_cast<std::size_t>(f.at)] = {l.text};
          if (f.joined) gone[static_cast<std::size_t>(f.at) + 1] = 1;
        } else {
          instead[static_cast<std::size_t>(f.at)] = {edited[0]};
          if (f.joined) {
            if (edited.size() > 1) {
              instead[static_cast<std::size_t>(f.at) + 1] = {edited[1]};
              replaced[static_cast<std::size_t>(f.at) + 1] = 1;
            } else {
              gone[static_cast<std::size_t>(f.at) + 1] = 1;
            }
          }
        }
      }
      stands(j, Place{lastOf(f), true});
      continue;
    }
    // Made as it was, but standing for no line read: a line the user did
    // not write (a default), still not written; a title of this kind is
    // written above the first new line of its section.
    if (!rewritten && i >= 0 && same[j]) {
      if (l.kind == MadeKind::Separator || l.kind == MadeKind::Title) unwritten[l.section].push_back(l.text);
      continue;
    }
    // The title of a section the text read has a title of (one nothing
    // made stood for, an empty section): that title stands for it.
    if ((l.kind == MadeKind::Title || l.kind == MadeKind::Separator) && l.section >= 1 && titleAt[slot(l.section)] >= 0)
      continue;
    // A new line (or one that moved, or one in a section written as made).
    std::vector<std::string> text{l.text};
    if (!rewritten) {
      const auto moved = wentByText.find(l.text);
      if (moved != wentByText.end() && !moved->second.empty()) {
        const Found& from = v.found[static_cast<std::size_t>(moved->second.back())];
        moved->second.pop_back();
        text = {t.lines[static_cast<std::size_t>(from.at)]};
        if (from.joined) text.push_back(t.lines[static_cast<std::size_t>(from.at) + 1]);
      }
    }
    // An item beside the items of its list (after the one before it, else
    // before the one after it); another line after the line made before it
    // in its section (a comment after the comments, a data line after the
    // data lines), else before the first data line after it, else at the
    // end of its section's block, else in a block of its own after the
    // block of the line before it (the identification before every title).
    Place p;
    bool opens = false;
    const auto& last = l.kind == MadeKind::Comment ? lastNote : lastData;
    const int title = l.section >= 1 ? titleAt[slot(l.section)] : -1;
    const auto inList = group[j].empty() ? lastInList.end() : lastInList.find(group[j]);
    if (!rewritten && inList != lastInList.end()) {
      p = inList->second;
    } else if (!rewritten && nextInList[j] >= 0) {
      p = {nextInList[j], false};
    } else if (const auto it = last.find(l.section); it != last.end()) {
      p = it->second;
    } else if (const auto opened = openedAt.find(l.section); opened != openedAt.end()) {
      p = opened->second;
    } else if (rewritten) {
      p = {title, true};
    } else if (l.kind != MadeKind::Comment && nextRead[j] >= 0) {
      p = {nextRead[j], false};
    } else if (l.kind == MadeKind::Comment && title >= 0) {
      p = {title, true};
    } else if (title >= 0) {
      p = {blockEnd(title), true};
    } else if (const auto other = lastData.find(l.section); other != lastData.end()) {
      p = other->second;  // a comment of a section whose lines stand in another's block
    } else if (lastAny.line >= 0 && l.section != SEC_IDENTIF) {
      p = {blockEnd(lastAny.line), true};
      opens = true;
    } else {
      p = {firstTitle, false};
      opens = true;
    }
    // A section the text read has no title of gets its title first.
    if (opens && l.section >= 1 && l.section < SEC_ENDDATA && title < 0) {
      for (auto& line : unwritten[l.section]) put(p, crOf(t.crlf, std::move(line)));
      unwritten.erase(l.section);
    }
    for (auto& line : text) put(p, crOf(t.crlf, std::move(line)));
    stands(j, p);
    // A new section's lines follow its title.
    if (opens) openedAt[l.section] = p;
  }
  // A file read without "$ENDDATA" gets it: the run reads to it.
  bool ends = false;
  for (std::size_t i = 0; i < nRead; ++i) ends = ends || (t.title[i] && t.block[i] == SEC_ENDDATA);
  if (!ends)
    for (const MadeLine& l : made)
      if (l.kind == MadeKind::Title && l.section == SEC_ENDDATA) tail.push_back(crOf(t.crlf, l.text));

  std::size_t lastRead = nRead;  // the line read written last (its end is the file's)
  for (std::size_t i = 0; i < nRead; ++i) {
    for (auto& l : before[i]) out.lines.push_back(std::move(l));
    if (replaced[i]) {
      for (auto& l : instead[i]) out.lines.push_back(crOf(t.cr[i], std::move(l)));
      lastRead = out.lines.size();
    } else if (!gone[i]) {
      out.lines.push_back(crOf(t.cr[i], moved(i)));
      lastRead = out.lines.size();
    }
    for (auto& l : after[i]) out.lines.push_back(std::move(l));
  }
  for (auto& l : tail) out.lines.push_back(std::move(l));
  // Only the last line read keeps its missing line end.
  out.finalNewline = t.finalNewline || lastRead != out.lines.size() || nRead == 0;
  return out;
}

}  // namespace solvarion

namespace solvarion {

// ---- The file on disk ----

namespace {

struct OnDisk {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type time{};
  std::uint64_t digest = 0;
};

std::uint64_t Digest(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The files by their absolute, normal path.
std::map<std::string, OnDisk>& Files() {
  static std::map<std::string, OnDisk> files;
  return files;
}

std::string Named(const std::string& path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

}  // namespace

bool EndsLinesWithCRLF(std::string_view bytes) {
  std::size_t lines = 0, crs = 0;
  for (std::size_t from = 0; from < bytes.size(); ++lines) {
    std::size_t end = bytes.find('\n', from);
    if (end == std::string_view::npos) end = bytes.size();
    if (end > from && bytes[end - 1] == '\r') ++crs;
    from = end + 1;
  }
  return lines > 0 && 2 * crs > lines;
}

void NoteCaseFileOnDisk(const std::string& path, std::string_view bytes) {
  std::error_code ec;
  OnDisk d;
  d.size = std::filesystem::file_size(path, ec);
  if (ec) return;
  d.time = std::filesystem::last_write_time(path, ec);
  if (ec) return;
  d.digest = Digest(bytes);
  Files()[Named(path)] = d;
}

void NoteFileOnDisk(const std::string& path) {
  std::string bytes;
  if (ReadFileBytes(path, bytes)) NoteCaseFileOnDisk(path, bytes);
}

bool CaseFileChangedOnDisk(const std::string& path) {
  const auto it = Files().find(Named(path));
  if (it == Files().end()) return false;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return false;  // gone (or no file): nothing to write over
  const auto time = std::filesystem::last_write_time(path, ec);
  if (!ec && size == it->second.size && time == it->second.time) return false;
  if (size != it->second.size) return true;
  // Touched, or written with the same length: the bytes tell.
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return false;
  return Digest(bytes) != it->second.digest;
}

bool MayWriteOver(const std::string& path, const std::string& what) {
  if (!CaseFileChangedOnDisk(path) ||
      ASK_NY("The " + what + " file " + path + " was changed on disk since this window read it.\r"
             "Do you want to replace it with the " + what + " as the window holds it?"))
    return true;
  return RefuseWrite("The file on disk is left as the other program wrote it; the window keeps its changes");
}

}  // namespace solvarion
