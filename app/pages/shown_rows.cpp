#include "app/pages/shown_rows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <atomic>
#include <iterator>

#include "case/case_text.h"
#include "engine/base/common.h"

namespace solvarion::ui::pages {

namespace {
std::atomic<std::uint64_t> rowsTaken{0};
}  // namespace

ShownRows::ShownRows(Form form, bool skipBlank, std::string empty, bool labelled)
    : form_(form), skipBlank_(skipBlank), empty_(std::move(empty)), labelled_(labelled) {}

std::uint64_t ShownRows::RowsTaken() { return rowsTaken.load(); }

namespace {

// The number of place AT (from 0) as a label writes it.
struct PlaceNumber {
  std::array<char, 24> digits{};
  std::size_t length;
  explicit PlaceNumber(std::size_t at)
      : length(static_cast<std::size_t>(std::to_chars(digits.data(), digits.data() + digits.size(), at + 1).ptr - digits.data())) {}
  std::string_view text() const { return {digits.data(), length}; }
};

// The length of the head of a label LINE starts with ("Re", "!Re"; 0: none).
std::size_t LabelHead(std::string_view line) {
  if (line.starts_with("Re")) return 2;
  if (line.starts_with("!Re")) return 3;
  return 0;
}

}  // namespace

ShownRows::Kept ShownRows::keep(const std::string& line, std::size_t at) const {
  if (!labelled_) return {line, false};
  const std::size_t head = LabelHead(line);
  const PlaceNumber number(at);
  if (head == 0 || line.compare(head, number.length, number.text()) != 0 || line.size() <= head + number.length ||
      line[head + number.length] != ':')
    return {line, false};
  std::string text;
  text.reserve(line.size() - number.length);
  text.append(line, 0, head).append(line, head + number.length);
  return {std::move(text), true};
}

bool ShownRows::same(const Kept& kept, const std::string& line, std::size_t at) {
  if (!kept.numbered) return kept.text == line;
  const std::size_t head = LabelHead(kept.text);
  const PlaceNumber number(at);
  return line.size() == kept.text.size() + number.length && line.compare(0, head, kept.text, 0, head) == 0 &&
         line.compare(head, number.length, number.text()) == 0 &&
         line.compare(head + number.length, std::string::npos, kept.text, head, std::string::npos) == 0;
}

std::string ShownRows::lineOf(const Kept& kept, std::size_t at) {
  if (!kept.numbered) return kept.text;
  const std::size_t head = LabelHead(kept.text);
  const PlaceNumber number(at);
  std::string line;
  line.reserve(kept.text.size() + number.length);
  line.append(kept.text, 0, head).append(number.text()).append(kept.text, head);
  return line;
}

bool ShownRows::take(const Array1<std::string>& lines, int count) {
  std::size_t n = lines.allocated() ? static_cast<std::size_t>(std::clamp(count, 0, lines.ubound())) : 0;
  const auto line = [&](std::size_t i) -> const std::string& { return lines(static_cast<int>(i + 1)); };
  // Blank lines at the end make no rows where blank lines make none (the
  // free numbers a reaction list grows by).
  if (skipBlank_)
    while (n > 0 && casetext::IsBlank(line(n - 1))) --n;
  // What stayed at either end: an edit, an insert or a removal changes
  // the lines between (the lines after an insert, moved one number up and
  // relabelled so, stayed).
  const std::size_t old = lines_.size();
  std::size_t head = 0;
  while (head < n && head < old && same(lines_[head], line(head), head)) ++head;
  std::size_t tail = 0;
  while (tail < n - head && tail < old - head && same(lines_[old - 1 - tail], line(n - 1 - tail), n - 1 - tail)) ++tail;
  if (head == old && head == n && revision_ > 0) return false;
  const std::size_t replaced = old - tail - head;
  const std::size_t made = n - head - tail;
  if (revision_ > 0 && inserted(lines, head, replaced, made)) {
    ++revision_;
    return true;
  }
  // The lines between are replaced where they stand, and only as many as
  // come or go are inserted or erased: the lines after them stay put. Of
  // those replaced in place only the lines that differ are written (lines
  // filled at both ends of a long list change few between): a line is
  // read before it is written, and a page only read is never copied.
  const std::size_t common = std::min(replaced, made);
  std::size_t differing = 0;
  for (std::size_t i = head; i < head + common; ++i)
    if (!same(lines_[i], line(i), i)) ++differing;
  // A change of most of the lines (another case) is measured anew as a
  // whole: the lines it replaced are not kept for it.
  whole_ = revision_ == 0 || differing + (replaced - common) + (made - common) > std::max(old, n) / 2;
  gone_.clear();
  madeAt_.clear();
  for (std::size_t i = head; i < head + common; ++i) {
    if (same(lines_[i], line(i), i)) continue;
    if (!whole_) {
      gone_.push_back(lineOf(lines_[i], i));
      madeAt_.push_back(i);
    }
    lines_[i] = keep(line(i), i);
    if (shown(lines_[i])) ++rowsTaken;
  }
  const auto at = lines_.begin() + static_cast<std::ptrdiff_t>(head + common);
  if (made > common) {
    std::vector<Kept> more;
    more.reserve(made - common);
    for (std::size_t i = head + common; i < head + made; ++i) more.push_back(keep(line(i), i));
    // The lines on the shorter side move (an Add at the end moves none).
    lines_.insert(at, std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    for (std::size_t i = head + common; i < head + made; ++i) {
      if (!whole_) madeAt_.push_back(i);
      if (shown(lines_[i])) ++rowsTaken;
    }
  } else if (replaced > common) {
    const auto end = at + static_cast<std::ptrdiff_t>(replaced - common);
    if (!whole_)
      for (auto k = at; k != end; ++k) gone_.push_back(lineOf(*k, static_cast<std::size_t>(k - lines_.begin())));
    lines_.erase(at, end);
  }
  movedFrom_ = head + made;
  movedEnd_ = lines_.size();
  movedBy_ = static_cast<std::ptrdiff_t>(made) - static_cast<std::ptrdiff_t>(replaced);
  ++revision_;
  index(head, old - tail, made);
  return true;
}

bool ShownRows::inserted(const Array1<std::string>& lines, std::size_t head, std::size_t replaced, std::size_t made) {
  // The lines HEAD..LAST changed: a line put in at HEAD moved those after
  // it one number up, relabelled, to the end of the list or into the free
  // number (a blank line) that ends them. The moved lines stay, but for
  // those that changed beside (a label of other letters relabelled).
  const std::size_t last = head + made - 1;
  const bool free = made == replaced && made >= 2 && casetext::IsBlank(lines_[last].text);
  if (!labelled_ || made < 2 || (made != replaced + 1 && !free)) return false;
  const auto line = [&](std::size_t i) -> const std::string& { return lines(static_cast<int>(i + 1)); };
  std::size_t differing = 0;
  for (std::size_t i = head + 1; i <= last; ++i)
    if (!same(lines_[i - 1], line(i), i)) ++differing;
  if (differing > made / 2) return false;
  if (free) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(last));
    index(last, last + 1, 0);
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(head), keep(line(head), head));
  index(head, head, 1);
  whole_ = false;
  gone_.clear();
  madeAt_.assign(1, head);
  if (shown(lines_[head])) ++rowsTaken;
  for (std::size_t i = head + 1; i <= last && differing > 0; ++i) {
    if (same(lines_[i], line(i), i)) continue;
    --differing;
    gone_.push_back(lineOf(lines_[i], i - 1));
    lines_[i] = keep(line(i), i);
    madeAt_.push_back(i);
    if (shown(lines_[i])) ++rowsTaken;
    index(i, i + 1, 1);
  }
  movedFrom_ = head + 1;
  movedEnd_ = last + 1;
  movedBy_ = 1;
  return true;
}

bool ShownRows::shown(const Kept& line) const { return !skipBlank_ || !casetext::IsBlank(line.text); }

void ShownRows::index(std::size_t from, std::size_t to, std::size_t made) {
  // A list that shows every line is its own index: nothing to move.
  if (!skipBlank_) return;
  std::vector<int> between;
  for (std::size_t i = from; i < from + made; ++i)
    if (shown(lines_[i])) between.push_back(static_cast<int>(i));
  // The rows of the lines before FROM stay; those of the lines from TO on
  // move with their lines.
  const auto first = std::lower_bound(rows_.begin(), rows_.end(), static_cast<int>(from));
  const auto last = std::lower_bound(first, rows_.end(), static_cast<int>(to));
  const int moved = static_cast<int>(made) - static_cast<int>(to - from);
  if (moved != 0)
    for (auto r = last; r != rows_.end(); ++r) *r += moved;
  if (static_cast<std::size_t>(last - first) == between.size()) {
    auto r = first;
    for (const int b : between) {
      if (*r != b) *r = b;
      ++r;
    }
    return;
  }
  const std::size_t at = static_cast<std::size_t>(first - rows_.begin());
  rows_.erase(first, last);
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), between.begin(), between.end());
}

std::string ShownRows::rowOf(const std::string& line) const { return Trim(form_(line)); }

std::size_t ShownRows::rows() const { return skipBlank_ ? rows_.size() : lines_.size(); }

int ShownRows::count() const { return rows() == 0 && !empty_.empty() ? 1 : static_cast<int>(rows()); }

std::string ShownRows::item(int n) const {
  if (rows() == 0) return Trim(empty_);
  const std::size_t row = static_cast<std::size_t>(n - 1);
  const std::size_t at = skipBlank_ ? static_cast<std::size_t>(rows_[row]) : row;
  return rowOf(lineOf(lines_[at], at));
}

bool ShownRows::lastChange(std::vector<std::string>& removed, std::vector<std::string>& made) const {
  removed.clear();
  made.clear();
  if (whole_) return false;
  // The placeholder of an empty list has no columns to measure.
  for (const std::string& l : gone_)
    if (!skipBlank_ || !casetext::IsBlank(l)) removed.push_back(rowOf(l));
  for (const std::size_t i : madeAt_)
    if (shown(lines_[i])) made.push_back(rowOf(lineOf(lines_[i], i)));
  return true;
}

bool ShownRows::lastChangeRelabelled(std::vector<std::pair<std::string, std::string>>& relabelled) const {
  relabelled.clear();
  if (whole_ || !labelled_ || movedBy_ == 0 || movedFrom_ >= movedEnd_) return false;
  // A number gains or loses a digit where the move crosses a power of ten:
  // the numbers from 10^d on for a move up, those below it for a move down.
  const std::ptrdiff_t by = movedBy_;
  for (std::ptrdiff_t power = 10; power <= static_cast<std::ptrdiff_t>(lines_.size()) + std::abs(by); power *= 10) {
    const std::ptrdiff_t first = by > 0 ? power : power + by, last = by > 0 ? power + by : power;  // numbers now
    for (std::ptrdiff_t number = std::max(first, static_cast<std::ptrdiff_t>(movedFrom_) + 1);
         number < last && number <= static_cast<std::ptrdiff_t>(movedEnd_); ++number) {
      const std::size_t at = static_cast<std::size_t>(number - 1);
      const Kept& k = lines_[at];
      if (!k.numbered || std::find(madeAt_.begin(), madeAt_.end(), at) != madeAt_.end()) continue;
      relabelled.emplace_back(rowOf(lineOf(k, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) - by))),
                              rowOf(lineOf(k, at)));
    }
  }
  return true;
}

}  // namespace solvarion::ui::pages

