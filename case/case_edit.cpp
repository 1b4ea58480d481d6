// The edit entry of the case document: list changes with their counts, the
// changed flag and the page refresh in one place.
#include "case/case_edit.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <set>
#include <utility>

#include "case/case_document.h"
#include "case/line_match.h"
#include "case/references.h"
#include "engine/base/common.h"

namespace solvarion {

std::array<bool, static_cast<int>(Librarian::Count)> LibrarianOpen{};

bool RunBlockingLibrarianShown() {
  for (Librarian l : {Librarian::Reactions, Librarian::Concentrations, Librarian::PrimaryYields,
                      Librarian::IsotopesNuclear, Librarian::IsotopesYields, Librarian::TableExtraction})
    if (LibrarianShown(l)) return true;
  return false;
}

namespace {

const std::string Blank;

std::string TrimmedLine(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

struct ListRef {
  Array1<std::string>* lines;
  int* count;
  bool numbered;
};

ListRef RefOf(CaseList list) {
  auto& p = RunParameters;
  switch (list) {
    case CaseList::Reactions: return {&ReactionList, &ReactionCount, true};
    case CaseList::Concentrations: return {&ConcentrationLines, &p.ConcentrationLineCount, false};
    case CaseList::GValues: return {&GValueLines, &p.GValueLineCount, false};
    case CaseList::Identification: return {&IdentificationLines, &p.IdentificationLineCount, false};
    case CaseList::SSDCommands: return {&SSDCommands, &p.SSDCommandCount, false};
    case CaseList::Exchange: return {&ExchangeLines, &p.ExchangeLineCount, false};
    case CaseList::HCV: return {&HCVLines, &p.HCVLineCount, false};
    case CaseList::Maxcon: return {&MaxconList, &p.MaxconCount, false};
    case CaseList::Derivatives: return {&DerivativeList, &p.DerivativeCount, false};
    case CaseList::PrintOnly: return {&PrintOnlyList, &p.PrintOnlyCount, false};
    case CaseList::PrintOnlyRP: return {&PrintOnlyRPList, &p.PrintOnlyRPCount, false};
    case CaseList::PlotExpressions: return {&PlotExpressionList, &PlotExpressionCount, true};
    case CaseList::PlotCommands: return {&PlotCommandList, &p.PlotCommandCount, false};
  }
  return {&ConcentrationLines, &p.ConcentrationLineCount, false};
}

thread_local PagesRefreshedOnce* HeldRefresh = nullptr;

RenumberingWatch*& ActiveWatch() {
  static RenumberingWatch* watch = nullptr;
  return watch;
}

// A shift of the reaction list made while a renumbering is watched (the
// check's copy of the program, which writes the case once and ends): the
// lines moved up, each left with the label of its number before, which the
// case writer renumbers as it writes them. Every page of a moved line's
// text stays the window's (a page written in the copy is first copied).
// Lines LO+1..HI hold the text of the line one number below.
struct LeftLabels {
  int lo = 0, hi = 0;
  std::function<std::string(const std::string&, int)> renumber;
  bool covers(int n) const { return n > lo && n <= hi; }
};

LeftLabels& Left() {
  static LeftLabels left;
  return left;
}

// The labels left renumbered where the lines stand (anything that reads or
// moves the lines of the range sees them as a shift made at once leaves them).
void RenumberLeftLabels() {
  LeftLabels& left = Left();
  if (left.hi == 0) return;
  const LeftLabels was = std::exchange(left, LeftLabels{});
  for (int k = was.lo + 1; k <= was.hi && k <= ReactionList.size(); ++k)
    if (!ReactionList(k).empty()) ReactionList(k) = was.renumber(ReactionList(k), k);
}

void Refresh() {
  if (!PagesRefreshedOnce::hold(CaseWindow())) CaseWindow().showParameters();
}

}  // namespace

PagesRefreshedOnce::PagesRefreshedOnce() : outer_(HeldRefresh), hooks_(&CaseWindow()) { HeldRefresh = this; }

PagesRefreshedOnce::~PagesRefreshedOnce() {
  HeldRefresh = outer_;
  if (!pending_) return;
  // An outer hold of the same pages takes the refresh over.
  if (outer_ && outer_->hooks_ == hooks_) outer_->pending_ = true;
  else hooks_->showParameters();
}

bool PagesRefreshedOnce::hold(const CaseWindowHooks& hooks) {
  if (!HeldRefresh || HeldRefresh->hooks_ != &hooks) return false;
  HeldRefresh->pending_ = true;
  return true;
}

CaseListEditor::CaseListEditor(Array1<std::string>& lines, int& count, bool numbered)
    : lines_(lines), count_(count), numbered_(numbered) {
  // Only the shift that left them and the case writer know of left labels.
  if (&lines_ == &ReactionList) RenumberLeftLabels();
  // A list whose array is shorter than its claimed count is read as far as
  // it goes: the count follows the lines actually held.
  if (count_ > lines_.size()) count_ = lines_.allocated() ? lines_.size() : 0;
}

void CaseListEditor::labelsAt(int n) const {
  if (&lines_ == &ReactionList && (n < 0 || Left().covers(n))) RenumberLeftLabels();
}

const std::string& CaseListEditor::line(int n) const {
  labelsAt(n);
  if (n < 1 || n > count_ || n > lines_.size()) return Blank;
  return lines_(n);
}

bool CaseListEditor::fits(const std::string& text) const { return text.size() <= CaseLineLength; }

void CaseListEditor::ensureCapacity(int n) {
  if (!lines_.allocated()) lines_.allocate(1, 0);
  if (lines_.size() < n) lines_.vec().resize(static_cast<std::size_t>(n));
}

void CaseListEditor::grow(int n) {
  if (count_ < 0) count_ = 0;
  if (n <= count_) return;
  ensureCapacity(n);
  for (int i = count_ + 1; i <= n; ++i) lines_(i).clear();
  count_ = n;
  changed_ = true;
}

void CaseListEditor::setCount(int n) {
  labelsAt(-1);
  if (n < -1 || n > std::max(count_, 0) || n == count_) return;
  count_ = n;
  changed_ = true;
}

bool CaseListEditor::set(int n, std::string text) {
  labelsAt(n);
  text = TrimmedLine(std::move(text));
  if (n < 1 || !fits(text)) return false;
  if (n > std::max(count_, 0)) {
    if (!numbered_ && n != std::max(count_, 0) + 1) return false;
    grow(n);
  }
  // The same text stored again is no change (an unchanged OK).
  if (lines_(n) != text) changed_ = true;
  lines_(n) = std::move(text);
  lastStored_ = n;
  return true;
}

bool CaseListEditor::append(std::string text) { return set(std::max(count_, 0) + 1, std::move(text)); }

bool CaseListEditor::insert(int n, std::string text) {
  text = TrimmedLine(std::move(text));
  const int c = std::max(count_, 0);
  if (numbered_ || n < 1 || n > c + 1 || !fits(text)) return false;
  grow(c + 1);
  for (int i = c + 1; i > n; --i) lines_(i) = std::move(lines_(i - 1));
  lines_(n) = std::move(text);
  lastStored_ = n;
  return true;
}

void CaseListEditor::remove(std::vector<int> positions) {
  labelsAt(-1);
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  std::erase_if(positions, [this](int n) { return n < 1 || n > count_; });
  if (positions.empty()) return;
  changed_ = true;
  if (numbered_) {
    for (int n : positions) lines_(n).clear();
    return;
  }
  int to = 1;
  std::size_t next = 0;
  for (int from = 1; from <= count_; ++from) {
    if (next < positions.size() && positions[next] == from) {
      ++next;
      continue;
    }
    if (to != from) lines_(to) = std::move(lines_(from));
    ++to;
  }
  for (int i = to; i <= count_; ++i) lines_(i).clear();
  count_ = to - 1;
}

bool CaseListEditor::replaceAll(std::vector<std::string> lines) {
  labelsAt(-1);
  for (auto& l : lines) {
    l = TrimmedLine(std::move(l));
    if (!fits(l)) return false;
  }
  // The same lines again change nothing (no change mark).
  bool same = static_cast<int>(lines.size()) == count_;
  for (int i = 1; same && i <= count_; ++i) same = i <= lines_.size() && lines_(i) == lines[static_cast<std::size_t>(i - 1)];
  lines_.release();
  lines_.allocate(static_cast<int>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) lines_(static_cast<int>(i) + 1) = std::move(lines[i]);
  count_ = static_cast<int>(lines.size());
  changed_ = changed_ || !same;
  lastStored_ = count_;
  return true;
}

bool CaseListEditor::shiftUp(int from, int to, const Renumber& renumber) { return shift(from, to, &renumber); }

bool CaseListEditor::shiftUp(int from, int to) { return &lines_ == &ReactionList && shift(from, to, nullptr); }

namespace {

// The label RenumberedReaction gives LINE (its head and number) and where
// the rest of the line starts.
struct ReactionLabel {
  std::string_view head;
  std::array<char, 12> digits{};
  std::size_t length = 0, rest = 0;
  ReactionLabel(const std::string& line, int n) : head(!line.empty() && line[0] == '!' ? "!Re" : "Re") {
    length = static_cast<std::size_t>(std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr - digits.data());
    rest = line.find(':');
  }
  std::string_view number() const { return {digits.data(), length}; }
  // The length of the line relabelled.
  std::size_t size(const std::string& line) const {
    return head.size() + length + (rest == std::string::npos ? 1 : line.size() - rest);
  }
  // LINE relabelled where it stands: a label of as many characters is
  // written over, no line is made.
  void apply(std::string& line) const {
    if (rest == std::string::npos) {
      line.assign(head).append(number()).push_back(':');
      return;
    }
    if (rest == head.size() + length && line.compare(0, head.size(), head) == 0 &&
        line.compare(head.size(), length, number()) == 0)
      return;
    std::array<char, 16> label{};
    std::copy(head.begin(), head.end(), label.begin());
    std::copy(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(length), label.begin() + static_cast<std::ptrdiff_t>(head.size()));
    line.replace(0, rest, label.data(), head.size() + length);
  }
};

}  // namespace

std::string RenumberedReaction(const std::string& line, int n) {
  std::string out;
  const ReactionLabel label(line, n);
  out.reserve(label.size(line));
  out.append(label.head).append(label.number());
  if (label.rest == std::string::npos) out.push_back(':');
  else out.append(std::string_view(line).substr(label.rest));
  return out;
}

bool CaseListEditor::shift(int from, int to, const Renumber* renumber) {
  if (!numbered_ || from < 1 || to <= from) return false;
  labelsAt(-1);
  grow(to);
  if (!lines_(to).empty()) return false;
  // A number moved twice (two shifts of one change) keeps its first origin:
  // the numbers an earlier shift moved lines to, by the origin each came
  // from. A shift walks downwards and never meets a number it moved a line
  // to itself, so only the earlier shifts' are looked up (none for the one
  // shift of an insert, which moves every line of a large list).
  // The first shift of a change lists the numbers it moves (put in the map
  // when it is asked for); a later one finds them in the map.
  const bool first = !moved();
  std::map<int, int> origins;
  for (const auto& [origin, number] : renumbered()) origins[number] = origin;
  // The numbers are walked downwards, so each new key goes just before the
  // one stored last: the last place is the hint.
  auto last = renumbered_.end();
  // In the check's copy the lines move with their labels as they were: a
  // line is renumbered as the case is written (every line made anew here
  // would take memory pages of the window's to copy). A line is only
  // renumbered here to see that it still fits, when it may not.
  const bool leave = &lines_ == &ReactionList && ActiveWatch();
  if (leave) Left() = {to, to, renumber ? *renumber : Renumber(&RenumberedReaction)};
  constexpr std::size_t LabelGrowth = 12;  // the digits of any number, and more
  for (int k = to - 1; k >= from; --k) {
    std::string& line = lines_(k);
    if (!line.empty()) {
      if (!renumber) {
        const ReactionLabel label(line, k + 1);
        if (label.size(line) > CaseLineLength) return false;
        if (!leave) label.apply(line);
      } else if (!leave) {
        // The new text goes into the old line's own buffer, which moves up:
        // the lines keep their memory.
        std::string relabelled = (*renumber)(line, k + 1);
        if (!fits(relabelled)) return false;
        line = std::move(relabelled);
      } else if (line.size() + LabelGrowth > CaseLineLength && !fits((*renumber)(line, k + 1))) {
        return false;
      }
      if (first) {
        movedUp_.push_back(k);
      } else {
        int origin = k;
        if (const auto was = origins.find(k); was != origins.end())
          if (const auto there = renumbered_.find(was->second); there != renumbered_.end() && there->second == k)
            origin = was->second;
        last = renumbered_.insert_or_assign(last, origin, k + 1);
      }
    }
    lines_(k + 1) = std::move(line);
    if (leave) Left().lo = k;
  }
  lines_(from).clear();
  changed_ = true;
  return true;
}

const std::map<int, int>& CaseListEditor::renumbered() const {
  // Walked downwards: each key goes just before the one stored last.
  auto last = renumbered_.end();
  for (const int k : movedUp_) last = renumbered_.emplace_hint(last, k, k + 1);
  movedUp_.clear();
  return renumbered_;
}

std::map<int, int> CaseListEditor::takeRenumbered() {
  renumbered();
  return std::move(renumbered_);
}

RenumberingWatch::RenumberingWatch() : outer_(ActiveWatch()) { ActiveWatch() = this; }
RenumberingWatch::~RenumberingWatch() {
  ActiveWatch() = outer_;
  if (!outer_) RenumberLeftLabels();
}

void ReactionListWritten() { Left() = {}; }

const std::string& ReactionListLine(int n, std::string& buffer) {
  const LeftLabels& left = Left();
  const std::string& line = ReactionList(n);
  if (!left.covers(n) || line.empty()) return line;
  buffer = left.renumber(line, n);
  return buffer;
}

void RenumberingWatch::carried(CaseList list, std::map<int, int>&& moved) {
  std::map<int, int>& all = list == CaseList::Reactions ? reactions_ : plotExpressions_;
  // The first renumbering of a change is what it moved (a shift of every
  // line of a large list is taken over, not rebuilt key by key).
  if (all.empty()) {
    if (outer_) outer_->carried(list, std::map<int, int>(moved));
    all = std::move(moved);
    return;
  }
  // A second renumbering of one change moves on from where the first left.
  std::map<int, int> next;
  for (const auto& [from, to] : all) {
    const auto again = moved.find(to);
    next[from] = again == moved.end() ? to : again->second;
  }
  std::set<int> reached;
  for (const auto& e : all) reached.insert(e.second);
  for (const auto& m : moved)
    if (!reached.contains(m.first)) next.emplace(m.first, m.second);
  all = std::move(next);
  if (outer_) outer_->carried(list, std::move(moved));
}

bool EditCaseList(CaseList list, const std::function<void(CaseListEditor&)>& change, bool markAlways) {
  if (RunActive) return false;
  ListRef ref = RefOf(list);
  CaseListEditor editor(*ref.lines, *ref.count, ref.numbered);
  change(editor);
  if (editor.moved()) {
    // Only the rate tables' headers name reactions by number (the map of
    // every line an insert moved is made only for them).
    if (list == CaseList::Reactions && TableCount > 0) CarryRenumbering(NamedKind::Reaction, editor.renumbered());
    if (list == CaseList::PlotExpressions) CarryRenumbering(NamedKind::PlotExpression, editor.renumbered());
    if (ActiveWatch() && (list == CaseList::Reactions || list == CaseList::PlotExpressions))
      ActiveWatch()->carried(list, editor.takeRenumbered());
  }
  if (!editor.changed() && !markAlways) return false;
  CaseChanged = true;
  if (list == CaseList::Reactions && editor.changed()) ReactionsEdited = true;
  Refresh();
  return editor.changed();
}

std::vector<std::string> CaseListLines(CaseList list) {
  if (list == CaseList::Reactions) RenumberLeftLabels();
  ListRef ref = RefOf(list);
  std::vector<std::string> out;
  for (int i = 1; i <= *ref.count && i <= ref.lines->size(); ++i) out.push_back((*ref.lines)(i));
  return out;
}

bool SetSectionComments(int section, const std::vector<std::string>& lines) {
  if (RunActive || section < 1 || section > SectionCount) return false;
  int last = 0;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].find_first_not_of(' ') != std::string::npos) last = i + 1;
  for (int i = 0; i < last; ++i)
    if (lines[i].size() > CaseLineLength) return false;
  std::vector<std::string> now;
  for (int i = 0; i < last; ++i) now.push_back(TrimmedLine(lines[static_cast<std::size_t>(i)]));
  const std::vector<std::string> was = SectionComments(section);
  if (now == was) return true;  // nothing changed: the lines stay as written
  // A "*" line the edit left keeps its mark in its new row.
  std::vector<int> starredRows;
  for (const auto& [i, j] : MatchLines(was, now))
    if (BlockCommentMark(section, i + 1) == '*') starredRows.push_back(j + 1);
  std::erase_if(StarredComments, [section](const StarredComment& c) { return c.section == section; });
  for (int row : starredRows) StarredComments.push_back({section, row, now[static_cast<std::size_t>(row - 1)]});
  BC_EXTEND(std::max(last, BlockCommentCount[section]));
  for (int i = 1; i <= BlockCommentRows; ++i) BlockComments(i, section) = i <= last ? now[static_cast<std::size_t>(i - 1)] : std::string();
  BlockCommentCount[section] = last;
  CaseChanged = true;
  return true;
}

std::vector<std::string> SectionComments(int section) {
  std::vector<std::string> out;
  if (section < 1 || section > SectionCount) return out;
  for (int i = 1; i <= BlockCommentCount[section] && i <= BlockCommentRows; ++i) out.push_back(BlockComments(i, section));
  return out;
}

void MarkCaseChanged(bool refresh) {
  CaseChanged = true;
  if (refresh) Refresh();
}

}  // namespace solvarion
