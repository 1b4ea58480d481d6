// The graphics table: every plot expression at every stored plotter step,
// kept in memory (GraphicsTable, PERanges, GraphicsTableHeader) and written
// as the file <base>.tbl.
#pragma once
#include <span>
#include <string>
#include <vector>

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

// The case (or job) whose run made GraphicsTable, and that run's date as the
// report gives it: what a graph of the table names. Blank with no table.
extern std::string GraphicsTableSource;
extern std::string GraphicsTableDate;
// The last run ended without its results (an error, or the user's stop):
// the first line of the error its report gives ("PLOT EXPRESSION FAILS
// WITH OVERFLOW"), for the graphs that have nothing to draw. Blank after a
// completed run and with no run.
extern std::string GraphicsTableStop;

// Plot expression I at time T as the graphics table computes it: Y holds
// the unknowns (at least max(NU, 1) values; those no plot expression reads
// may be no number), WORK as many values of scratch, D the derivatives
// that plot expressions use (PlotDerivativeStore's columns). False with
// ErrorText set when the evaluation fails.
bool PlotExpressionValue(int i, double t, std::vector<double>& y, std::vector<double>& work, std::span<const double> d,
                         double& v);

// Evaluates the plot expressions and writes the graphics table file.
// Errors (evaluation, open, incomplete write) are left in ErrorText.
void GRAPHTAB();

}  // namespace solvarion
