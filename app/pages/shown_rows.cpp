#include "app/pages/shown_rows.h"

#include <algorithm>
#include <atomic>
#include <iterator>

#include "case/case_text.h"
#include "engine/base/common.h"

namespace solvarion::ui::pages {

namespace {
std::atomic<std::uint64_t> rowsTaken{0};
}  // namespace

ShownRows::ShownRows(Form form, bool skipBlank, std::string empty)
    : form_(form), skipBlank_(skipBlank), empty_(std::move(empty)) {}

std::uint64_t ShownRows::RowsTaken() { return rowsTaken.load(); }

bool ShownRows::take(const Array1<std::string>& lines, int count) {
  std::size_t n = lines.allocated() ? static_cast<std::size_t>(std::clamp(count, 0, lines.ubound())) : 0;
  const auto line = [&](std::size_t i) -> const std::string& { return lines(static_cast<int>(i + 1)); };
  // Blank lines at the end make no rows where blank lines make none (the
  // free numbers a reaction list grows by).
  if (skipBlank_)
    while (n > 0 && casetext::IsBlank(line(n - 1))) --n;
  // What stayed at either end: an edit, an insert or a removal changes
  // the lines between.
  const std::size_t old = lines_.size();
  std::size_t head = 0;
  while (head < n && head < old && lines_[head] == line(head)) ++head;
  std::size_t tail = 0;
  while (tail < n - head && tail < old - head && lines_[old - 1 - tail] == line(n - 1 - tail)) ++tail;
  if (head == old && head == n && revision_ > 0) return false;
  const std::size_t replaced = old - tail - head;
  const std::size_t made = n - head - tail;
  // The lines between are replaced where they stand, and only as many as
  // come or go are inserted or erased: the lines after them stay put. Of
  // those replaced in place only the lines that differ are written (lines
  // filled at both ends of a long list change few between): a line is
  // read before it is written, and a page only read is never copied.
  const std::size_t common = std::min(replaced, made);
  std::size_t differing = 0;
  for (std::size_t i = head; i < head + common; ++i)
    if (lines_[i] != line(i)) ++differing;
  // A change of most of the lines (an insert that renumbers those after
  // it, another case) is measured anew as a whole: the lines it replaced
  // are not kept for it.
  whole_ = revision_ == 0 || differing + (replaced - common) + (made - common) > std::max(old, n) / 2;
  gone_.clear();
  madeAt_.clear();
  for (std::size_t i = head; i < head + common; ++i) {
    if (lines_[i] == line(i)) continue;
    if (!whole_) {
      gone_.push_back(lines_[i]);
      madeAt_.push_back(i);
    }
    lines_[i] = line(i);
    if (shown(lines_[i])) ++rowsTaken;
  }
  const auto at = lines_.begin() + static_cast<std::ptrdiff_t>(head + common);
  if (made > common) {
    std::vector<std::string> more;
    more.reserve(made - common);
    for (std::size_t i = head + common; i < head + made; ++i) more.push_back(line(i));
    // The lines on the shorter side move (an Add at the end moves none).
    lines_.insert(at, std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    for (std::size_t i = head + common; i < head + made; ++i) {
      if (!whole_) madeAt_.push_back(i);
      if (shown(lines_[i])) ++rowsTaken;
    }
  } else if (replaced > common) {
    const auto end = at + static_cast<std::ptrdiff_t>(replaced - common);
    if (!whole_) gone_.insert(gone_.end(), std::make_move_iterator(at), std::make_move_iterator(end));
    lines_.erase(at, end);
  }
  ++revision_;
  index(head, old - tail, made);
  return true;
}

bool ShownRows::shown(const std::string& line) const { return !skipBlank_ || !casetext::IsBlank(line); }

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
  return rowOf(lines_[skipBlank_ ? static_cast<std::size_t>(rows_[row]) : row]);
}

bool ShownRows::lastChange(std::vector<std::string>& removed, std::vector<std::string>& made) const {
  removed.clear();
  made.clear();
  if (whole_) return false;
  // The placeholder of an empty list has no columns to measure.
  for (const std::string& l : gone_)
    if (shown(l)) removed.push_back(rowOf(l));
  for (const std::size_t i : madeAt_)
    if (shown(lines_[i])) made.push_back(rowOf(lines_[i]));
  return true;
}

}  // namespace solvarion::ui::pages
