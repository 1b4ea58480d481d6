// Rows of nonzero entries behind the SparseIntMatrix interface.
#include "engine/base/sparse_matrix.h"

#include <algorithm>

#include "engine/base/arrays.h"
#include "engine/base/memory_limit.h"

namespace solvarion {

namespace {
// The first entry of ROW at or beyond column C.
template <typename Row>
auto Lower(Row& row, int c) {
  // Binary search, so it holds only while each row stays ascending by column; every change to a
  // row must keep that order.
  return std::lower_bound(row.begin(), row.end(), c, [](const SparseIntMatrix::Entry& e, int k) { return e.first < k; });
}
}  // namespace

void SparseIntMatrix::allocate(int rows, int columns) {
  rows = std::max(rows, 0);
  // Asked before rows_ is touched, so a refusal by exception leaves the earlier matrix as it was.
  RequireMemory(static_cast<double>(rows), sizeof(std::vector<Entry>));
  rows_.assign(static_cast<std::size_t>(rows), {});
  columns_ = std::max(columns, 0);
  allocated_ = true;
}

void SparseIntMatrix::release() {
  // Swapping with a temporary gives the memory back; clear() would keep the capacity.
  std::vector<std::vector<Entry>>().swap(rows_);
  columns_ = 0;
  allocated_ = false;
}

void SparseIntMatrix::check(int r, int c) const {
  if (r < 1 || r > extent1()) ArrayIndexFault("SparseIntMatrix (row)", r, 1, extent1());
  if (c < 1 || c > columns_) ArrayIndexFault("SparseIntMatrix (column)", c, 1, columns_);
}

int SparseIntMatrix::operator()(int r, int c) const {
  check(r, c);
  const std::vector<Entry>& row = rows_[static_cast<std::size_t>(r - 1)];
  const auto it = Lower(row, c);
  // Lower may land past c: in a row holding columns 2 and 7, asking for 4 finds 7, hence the
  // column test.
  return it != row.end() && it->first == c ? it->second : 0;
}

void SparseIntMatrix::add(int r, int c, int delta) {
  check(r, c);
  if (delta == 0) return;
  std::vector<Entry>& row = rows_[static_cast<std::size_t>(r - 1)];
  const auto it = Lower(row, c);
  if (it != row.end() && it->first == c) {
    it->second += delta;
    // A sum of 0 is erased to keep the rule that stored values are nonzero.
    if (it->second == 0) row.erase(it);
  } else {
    row.insert(it, {c, delta});
  }
}

void SparseIntMatrix::addRow(int r, const std::vector<Entry>& entries) {
  if (r < 1 || r > extent1()) ArrayIndexFault("SparseIntMatrix (row)", r, 1, extent1());
  std::vector<Entry>& row = rows_[static_cast<std::size_t>(r - 1)];
  // A filled row has to be merged entry by entry; the copy below would overwrite it.
  if (!row.empty()) {
    for (const auto& [c, v] : entries) add(r, c, v);
    return;
  }
  // Only columns are checked: unlike add, the copy neither sorts nor drops zeros, so the caller's
  // order and nonzero values matter.
  for (const auto& [c, v] : entries) check(r, c);
  row.reserve(entries.size());
  row.assign(entries.begin(), entries.end());
}

const std::vector<SparseIntMatrix::Entry>& SparseIntMatrix::row(int r) const {
  if (r < 1 || r > extent1()) ArrayIndexFault("SparseIntMatrix (row)", r, 1, extent1());
  return rows_[static_cast<std::size_t>(r - 1)];
}

void SparseIntMatrix::resizeColumns(int columns) {
  columns_ = std::max(columns, 0);
  // Cut to 3 columns, a row with entries at 2, 4 and 5 keeps only 2; widening erases nothing.
  for (std::vector<Entry>& row : rows_) row.erase(Lower(row, columns_ + 1), row.end());
}

}  // namespace solvarion
