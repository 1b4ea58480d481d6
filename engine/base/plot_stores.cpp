// Storage of the plot-row stores, taken a block of rows at a time.
#include "engine/base/plot_stores.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <numeric>
#include <stdexcept>
#include <string>

namespace solvarion {

// Keeps tables of reals whose rows share blocks of 32, each block taken from the heap at the first
// writable access to one of its rows. Allocation sets only the bounds, the list of kept columns
// and a column-to-slot map. Element access checks both indices, turns the column into its slot and
// then finds the block, so a table must be allocated before use. Const reads take no memory.
PlotRowStore PlotStepStore;
PlotRowStore PlotDerivativeStore;

namespace {

[[noreturn]] void NotKept(int c) {
  throw std::out_of_range("PlotRowStore: column " + std::to_string(c) +
                          " is not kept (no reader of the plot rows asked for it)");
}

}  // namespace

void PlotRowStore::allocate(int lo1, int hi1, int lo2, int hi2) {
  std::vector<int> all(static_cast<std::size_t>(hi2 >= lo2 ? static_cast<long long>(hi2) - lo2 + 1 : 0));
  std::iota(all.begin(), all.end(), lo2);
  allocate(lo1, hi1, lo2, hi2, std::move(all));
}

void PlotRowStore::allocate(int lo1, int hi1, int lo2, int hi2, std::vector<int> kept) {
  const long long m1 = hi1 >= lo1 ? static_cast<long long>(hi1) - lo1 + 1 : 0;
  const long long m2 = hi2 >= lo2 ? static_cast<long long>(hi2) - lo2 + 1 : 0;
  if (m1 > INT_MAX || m2 > INT_MAX) throw ProblemTooBig();
  // Each kept column must exceed the one before, so a duplicate is refused as well as a descending
  // pair.
  for (std::size_t k = 0; k < kept.size(); ++k)
    if (kept[k] < lo2 || kept[k] > hi2 || (k > 0 && kept[k] <= kept[k - 1]))
      ArrayIndexFault("PlotRowStore (kept column)", kept[k], k > 0 ? kept[k - 1] + 1 : lo2, hi2);
  // The whole table is weighed here, in floating point so the product cannot overflow, and before
  // release() drops the old contents.
  RequireMemory(static_cast<double>(m1) * static_cast<double>(kept.size()), sizeof(double));
  release();
  lo1_ = lo1;
  lo2_ = lo2;
  n1_ = static_cast<int>(m1);
  n2_ = static_cast<int>(m2);
  slots_.assign(static_cast<std::size_t>(m2), -1);
  // With lo2 = 0 and kept columns 0, 3, 7, column 3 gets slot 1 and column 4 stays -1.
  for (std::size_t k = 0; k < kept.size(); ++k) slots_[static_cast<std::size_t>(kept[k] - lo2)] = static_cast<int>(k);
  kept_ = std::move(kept);
  // Rounds up: 2049 rows give 2080 / 32 = 65 empty block pointers.
  blocks_.resize(static_cast<std::size_t>((m1 + BlockRows - 1) / BlockRows));
  allocated_ = true;
}

// Zero extents put each upper bound below its lower one, so later indexing faults before it
// reaches the emptied vectors.
void PlotRowStore::release() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  kept_.clear();
  kept_.shrink_to_fit();
  slots_.clear();
  slots_.shrink_to_fit();
  n1_ = n2_ = 0;
  allocated_ = false;
}

std::size_t PlotRowStore::check(int r, int c) const {
  if (r < lo1_ || r > ubound1()) ArrayIndexFault("PlotRowStore (row)", r, lo1_, ubound1());
  if (c < lo2_ || c > ubound2()) ArrayIndexFault("PlotRowStore (column)", c, lo2_, ubound2());
  const int slot = slots_[static_cast<std::size_t>(c - lo2_)];
  if (slot < 0) NotKept(c);
  // With three kept columns, the row 70 past lo1_ lies in block 2 at row 6, so its cells start at
  // offset 18.
  return static_cast<std::size_t>((r - lo1_) % BlockRows) * kept_.size() + static_cast<std::size_t>(slot);
}

// Does not check r itself; callers do so first.
double* PlotRowStore::block(int r) {
  std::unique_ptr<double[], FreeBlock>& block = blocks_[static_cast<std::size_t>((r - lo1_) / BlockRows)];
  if (!block) {
    const std::size_t size = static_cast<std::size_t>(BlockRows) * kept_.size();
    RequireMemory(static_cast<double>(size), sizeof(double));
    // Zero-filled; a large block comes as fresh pages the allocator need not clear.
    block.reset(static_cast<double*>(std::calloc(std::max<std::size_t>(size, 1), sizeof(double))));
    // At least one element is requested, so null means failure even when no column is kept.
    if (!block) throw std::bad_alloc();
  }
  return block.get();
}

double& PlotRowStore::operator()(int r, int c) {
  const std::size_t at = check(r, c);
  return block(r)[at];
}

double* PlotRowStore::row(int r) {
  if (r < lo1_ || r > ubound1()) ArrayIndexFault("PlotRowStore (row)", r, lo1_, ubound1());
  return block(r) + static_cast<std::size_t>((r - lo1_) % BlockRows) * kept_.size();
}

// Blocks come from calloc, so they must go back through free, not delete[].
void PlotRowStore::FreeBlock::operator()(double* p) const { std::free(p); }

double PlotRowStore::operator()(int r, int c) const {
  const std::size_t at = check(r, c);
  const std::unique_ptr<double[], FreeBlock>& block = blocks_[static_cast<std::size_t>((r - lo1_) / BlockRows)];
  return block ? block[at] : 0.0;
}

int PlotRowStore::blocksTaken() const {
  return static_cast<int>(std::count_if(blocks_.begin(), blocks_.end(), [](const auto& b) { return b != nullptr; }));
}

}  // namespace solvarion
