#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/base/arrays.h"
#include "engine/base/plot_stores.h"
#include "engine/base/sparse_matrix.h"

using solvarion::Array1;
using solvarion::Array2;

TEST(Arrays, IndexOutsideWhatWasStoredTraps) {
  Array1<int> a(0, 3);
  a(0) = 1;
  a(3) = 4;
  EXPECT_EQ(a.size(), 4);
  EXPECT_THROW(a(4), std::out_of_range);
  EXPECT_THROW(a(-1), std::out_of_range);
  Array2<double> m;
  m.allocate(2, 3);
  m(2, 3) = 1.0;
  EXPECT_EQ(m.data()[5], 1.0);  // column-major
  EXPECT_THROW(m(3, 1), std::out_of_range);
}

namespace solvarion {
namespace {

TEST(SparseIntMatrixTest, StoresNonzeroEntriesSortedAndChecksIndices) {
  SparseIntMatrix m;
  m.allocate(3, 5);
  m.add(2, 4, -1);
  m.add(2, 1, 2);
  m.add(2, 4, 1);  // cancels: no longer stored
  m.add(3, 5, 7);
  EXPECT_EQ(m(2, 1), 2);
  EXPECT_EQ(m(2, 4), 0);
  EXPECT_EQ(m.row(2), (std::vector<SparseIntMatrix::Entry>{{1, 2}}));
  EXPECT_EQ(m.extent1(), 3);
  EXPECT_EQ(m.extent2(), 5);
  for (auto [r, c] : {std::pair{0, 1}, {4, 1}, {1, 0}, {1, 6}}) EXPECT_THROW(m(r, c), std::out_of_range) << r << "," << c;
  EXPECT_THROW(m.add(1, 6, 1), std::out_of_range);
  m.resizeColumns(4);  // the entry in column 5 goes
  EXPECT_TRUE(m.row(3).empty());
  EXPECT_THROW(m(3, 5), std::out_of_range);

  // A whole row at once: as the entries added one by one, into an empty
  // row or onto what a row holds (a sum of 0 no longer stored).
  m.addRow(1, {{1, -1}, {3, 2}});
  EXPECT_EQ(m.row(1), (std::vector<SparseIntMatrix::Entry>{{1, -1}, {3, 2}}));
  m.addRow(2, {{1, -2}, {2, 5}, {4, 1}});
  EXPECT_EQ(m.row(2), (std::vector<SparseIntMatrix::Entry>{{2, 5}, {4, 1}}));
  EXPECT_THROW(m.addRow(3, {{1, 1}, {5, 1}}), std::out_of_range);
  EXPECT_THROW(m.addRow(4, {{1, 1}}), std::out_of_range);
}

// A store sized for every possible plot row takes memory only for the
// blocks of rows written; the others read as zero.
TEST(PlotRowStoreTest, TakesMemoryOnlyForTheRowsWritten) {
  PlotRowStore s;
  s.allocate(0, 2048, 0, 5000);
  EXPECT_EQ(s.ubound1(), 2048);
  EXPECT_EQ(s.lbound2(), 0);
  EXPECT_EQ(s.ubound2(), 5000);
  EXPECT_EQ(s.blocksTaken(), 0);
  s(0, 0) = 1.5;
  s(0, 5000) = -2.0;
  s(PlotRowStore::BlockRows - 1, 7) = 3.0;  // same block as row 0
  EXPECT_EQ(s.blocksTaken(), 1);
  s(2048, 1) = 4.0;
  EXPECT_EQ(s.blocksTaken(), 2);
  const PlotRowStore& view = s;
  EXPECT_EQ(view(0, 0), 1.5);
  EXPECT_EQ(view(0, 5000), -2.0);
  EXPECT_EQ(view(PlotRowStore::BlockRows - 1, 7), 3.0);
  EXPECT_EQ(view(2048, 1), 4.0);
  EXPECT_EQ(view(1, 0), 0.0);     // a row of a taken block, never written
  EXPECT_EQ(view(1000, 3), 0.0);  // a block never taken
  EXPECT_EQ(s.blocksTaken(), 2);  // reading takes nothing
  for (auto [r, c] : {std::pair{-1, 0}, {2049, 0}, {0, -1}, {0, 5001}}) {
    EXPECT_THROW(s(r, c), std::out_of_range) << r << "," << c;
    EXPECT_THROW(view(r, c), std::out_of_range) << r << "," << c;
  }
  // A new allocation starts empty.
  s.allocate(1, 10, 1, 2);
  EXPECT_EQ(s.blocksTaken(), 0);
  EXPECT_EQ(view(1, 1), 0.0);
  s.release();
  EXPECT_FALSE(s.allocated());
}

// A whole row written through row() is what the cells read, in the store's
// own column numbering; rows outside the store are refused.
TEST(PlotRowStoreTest, RowAccessWritesTheCellsOfThatRow) {
  PlotRowStore s;
  s.allocate(0, 100, 1, 3);
  double* r = s.row(PlotRowStore::BlockRows + 2);  // second block, third row
  EXPECT_EQ(s.blocksTaken(), 1);
  EXPECT_EQ(r[0], 0.0);
  r[0] = 1.0;
  r[2] = 3.0;
  s.row(0)[1] = 7.0;
  const PlotRowStore& view = s;
  EXPECT_EQ(view(PlotRowStore::BlockRows + 2, 1), 1.0);
  EXPECT_EQ(view(PlotRowStore::BlockRows + 2, 2), 0.0);
  EXPECT_EQ(view(PlotRowStore::BlockRows + 2, 3), 3.0);
  EXPECT_EQ(view(PlotRowStore::BlockRows + 1, 1), 0.0);  // its neighbour untouched
  EXPECT_EQ(view(0, 2), 7.0);
  EXPECT_EQ(s.row(PlotRowStore::BlockRows + 2), r);  // the same memory again
  EXPECT_THROW(s.row(-1), std::out_of_range);
  EXPECT_THROW(s.row(101), std::out_of_range);
}

}  // namespace
}  // namespace solvarion
