// The plot-row stores the integration fills and the reports, the graphics
// table and the error exit read or release. NU = RunParameters.UnknownCount.
#pragma once
#include <memory>
#include <vector>

#include "engine/base/arrays.h"

namespace solvarion {

// A table of rows (lo1..hi1) by columns (lo2..hi2) whose memory is taken a
// block of rows at a time, when a row of the block is first written: a
// store sized for MAXPLOTSTEPS rows costs only the rows a run really fills
// (a few hundred of 2048 for most runs; with thousands of unknowns the
// difference is tens of megabytes). Rows never written read as 0.0.
// A store may keep only some of its columns (those that something reads):
// columns keep their numbers, and reading or writing a column that is not
// kept is a fault (std::out_of_range), never a silent 0.0.
class PlotRowStore {
 public:
  static constexpr int BlockRows = 32;

  // Every column lo2..hi2 kept. Throws ProblemTooBig when the whole table
  // could never fit.
  void allocate(int lo1, int hi1, int lo2, int hi2);
  // Only the columns KEPT (ascending, each within lo2..hi2).
  void allocate(int lo1, int hi1, int lo2, int hi2, std::vector<int> kept);
  void release();
  bool allocated() const { return allocated_; }
  int lbound1() const { return lo1_; }
  int ubound1() const { return lo1_ + n1_ - 1; }
  int lbound2() const { return lo2_; }
  int ubound2() const { return lo2_ + n2_ - 1; }
  int extent1() const { return n1_; }
  int extent2() const { return n2_; }
  // The kept columns in ascending order; element k of row() is column kept()[k].
  const std::vector<int>& kept() const { return kept_; }
  bool isKept(int c) const { return c >= lo2_ && c <= ubound2() && slots_[static_cast<std::size_t>(c - lo2_)] >= 0; }

  double& operator()(int r, int c);       // takes the row's block if need be
  double operator()(int r, int c) const;  // 0.0 in a block never taken
  // Row r's kept cells: element k is (r, kept()[k]), for a whole row written
  // or read at once (takes the row's block if need be).
  double* row(int r);
  int blocksTaken() const;                // blocks of BlockRows rows holding memory

 private:
  std::size_t check(int r, int c) const;  // offset of (r, c) within its block
  double* block(int r);                   // row r's block, taken if need be
  struct FreeBlock {
    void operator()(double* p) const;
  };
  std::vector<std::unique_ptr<double[], FreeBlock>> blocks_;
  std::vector<int> kept_;   // the kept columns, ascending
  std::vector<int> slots_;  // (column - lo2): its place in a row, -1 when not kept
  int lo1_ = 0, lo2_ = 1, n1_ = 0, n2_ = 0;
  bool allocated_ = false;
};

// (0:MAXPLOTSTEPS, 0:NU): row r = plot row r; column 0 the time, columns
// 1..NU the unknowns. Rows 0..RunParameters.PlotStepCount are valid. Only
// the time and the unknowns that the plot rows' readers use are kept
// (engine/kinetics/plot_columns.h).
extern PlotRowStore PlotStepStore;
// (0:MAXPLOTSTEPS, 1:NP): derivatives, at plot row r, of the NP unknowns whose
// derivatives plot expressions use (ascending order of the unknown).
extern PlotRowStore PlotDerivativeStore;

}  // namespace solvarion
