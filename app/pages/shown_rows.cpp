#include "app/pages/shown_rows.h"

#include <algorithm>
#include <atomic>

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
  const std::size_t n = lines.allocated() ? static_cast<std::size_t>(std::clamp(count, 0, lines.ubound())) : 0;
  const auto line = [&](std::size_t i) -> const std::string& { return lines(static_cast<int>(i + 1)); };
  // What stayed at either end: an edit, an insert or a removal changes
  // the lines between.
  const std::size_t old = lines_.size();
  std::size_t head = 0;
  while (head < n && head < old && lines_[head] == line(head)) ++head;
  std::size_t tail = 0;
  while (tail < n - head && tail < old - head && lines_[old - 1 - tail] == line(n - 1 - tail)) ++tail;
  if (head == old && head == n && revision_ > 0) return false;
  whole_ = revision_ == 0;
  from_ = head;
  made_ = n - head - tail;
  gone_.assign(std::make_move_iterator(lines_.begin() + static_cast<std::ptrdiff_t>(head)),
               std::make_move_iterator(lines_.begin() + static_cast<std::ptrdiff_t>(old - tail)));
  std::vector<std::string> made;
  made.reserve(made_);
  for (std::size_t i = head; i < n - tail; ++i) made.push_back(line(i));
  const auto at = lines_.begin() + static_cast<std::ptrdiff_t>(head);
  lines_.erase(at, at + static_cast<std::ptrdiff_t>(old - tail - head));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(head), std::make_move_iterator(made.begin()),
                std::make_move_iterator(made.end()));
  for (std::size_t i = head; i < head + made_; ++i)
    if (!skipBlank_ || !casetext::IsBlank(lines_[i])) ++rowsTaken;
  ++revision_;
  index();
  return true;
}

void ShownRows::index() {
  rows_.clear();
  rows_.reserve(lines_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (!skipBlank_ || !casetext::IsBlank(lines_[i])) rows_.push_back(static_cast<int>(i));
}

std::string ShownRows::rowOf(const std::string& line) const { return Trim(form_(line)); }

int ShownRows::count() const { return rows_.empty() && !empty_.empty() ? 1 : static_cast<int>(rows_.size()); }

std::string ShownRows::item(int n) const {
  if (rows_.empty()) return Trim(empty_);
  return rowOf(lines_[static_cast<std::size_t>(rows_[static_cast<std::size_t>(n - 1)])]);
}

bool ShownRows::lastChange(std::vector<std::string>& removed, std::vector<std::string>& made) const {
  removed.clear();
  made.clear();
  if (whole_) return false;
  // The placeholder of an empty list has no columns to measure.
  const auto shown = [&](const std::string& line) { return !skipBlank_ || !casetext::IsBlank(line); };
  for (const std::string& l : gone_)
    if (shown(l)) removed.push_back(rowOf(l));
  for (std::size_t i = from_; i < from_ + made_; ++i)
    if (shown(lines_[i])) made.push_back(rowOf(lines_[i]));
  return true;
}

}  // namespace solvarion::ui::pages
