#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/base/arrays.h"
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
}

}  // namespace
}  // namespace solvarion
