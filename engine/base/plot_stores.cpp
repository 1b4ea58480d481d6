// Storage of the plot-row stores, taken a block of rows at a time.
#include "engine/base/plot_stores.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace solvarion {

PlotRowStore PlotStepStore;
PlotRowStore PlotDerivativeStore;

void PlotRowStore::allocate(int lo1, int hi1, int lo2, int hi2) {
  const long long m1 = hi1 >= lo1 ? static_cast<long long>(hi1) - lo1 + 1 : 0;
  const long long m2 = hi2 >= lo2 ? static_cast<long long>(hi2) - lo2 + 1 : 0;
  if (m1 > INT_MAX || m2 > INT_MAX) throw ProblemTooBig();
  RequireMemory(static_cast<double>(m1) * static_cast<double>(m2), sizeof(double));
  release();
  lo1_ = lo1;
  lo2_ = lo2;
  n1_ = static_cast<int>(m1);
  n2_ = static_cast<int>(m2);
  blocks_.resize(static_cast<std::size_t>((m1 + BlockRows - 1) / BlockRows));
  allocated_ = true;
}

void PlotRowStore::release() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  n1_ = n2_ = 0;
  allocated_ = false;
}

std::size_t PlotRowStore::check(int r, int c) const {
  if (r < lo1_ || r > ubound1()) ArrayIndexFault("PlotRowStore (row)", r, lo1_, ubound1());
  if (c < lo2_ || c > ubound2()) ArrayIndexFault("PlotRowStore (column)", c, lo2_, ubound2());
  return static_cast<std::size_t>((r - lo1_) % BlockRows) * static_cast<std::size_t>(n2_) +
         static_cast<std::size_t>(c - lo2_);
}

double* PlotRowStore::block(int r) {
  std::unique_ptr<double[], FreeBlock>& block = blocks_[static_cast<std::size_t>((r - lo1_) / BlockRows)];
  if (!block) {
    const std::size_t size = static_cast<std::size_t>(BlockRows) * static_cast<std::size_t>(n2_);
    RequireMemory(static_cast<double>(size), sizeof(double));
    // Zero-filled; a large block comes as fresh pages the allocator need not clear.
    block.reset(static_cast<double*>(std::calloc(size, sizeof(double))));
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
  return block(r) + static_cast<std::size_t>((r - lo1_) % BlockRows) * static_cast<std::size_t>(n2_);
}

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
