#include <gtest/gtest.h>

#include "engine/base/arrays.h"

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
