// The graphics table: every plot expression at every stored plotter step,
// kept in memory (GraphicsTable, PERanges, GraphicsTableHeader) and written
// as the file <base>.tbl.
#pragma once
#include "engine/base/arrays.h"

namespace solvarion {

// Smallest and largest value of each plot expression (1..E) over all stored
// steps; same lifetime as GraphicsTable.
struct PERangesRecord {
  Array1<double> Min;
  Array1<double> Max;
  bool allocated() const { return Min.allocated(); }
  void release() { Min.release(); Max.release(); }
};
extern PERangesRecord PERanges;

// Evaluates the plot expressions and writes the graphics table file.
// Errors (evaluation, open, incomplete write) are left in ErrorText.
void GRAPHTAB();

}  // namespace solvarion
