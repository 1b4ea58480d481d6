// An integer matrix held as rows of their nonzero entries, for the large
// sparse tables of the translation (a reaction names a few of many species).
// Indexed like Array2 (rows and columns from 1), with bounds checks.
#pragma once
#include <utility>
#include <vector>

namespace solvarion {

class SparseIntMatrix {
 public:
  using Entry = std::pair<int, int>;  // column, value (never 0)

  // ROWS x COLUMNS, all zero. Throws ProblemTooBig when the row list would
  // not fit the machine.
  void allocate(int rows, int columns);
  void release();
  bool allocated() const { return allocated_; }
  int extent1() const { return static_cast<int>(rows_.size()); }
  int extent2() const { return columns_; }
  int lbound1() const { return 1; }
  int ubound1() const { return extent1(); }
  int lbound2() const { return 1; }
  int ubound2() const { return columns_; }

  // Element (r, c): 0 where nothing is stored.
  int operator()(int r, int c) const;
  // Adds DELTA to element (r, c); an element that becomes 0 is no longer stored.
  void add(int r, int c, int delta);
  // Adds the entries ENTRIES (columns ascending, each once, values not 0)
  // to row r, as add would one by one; an empty row takes them in one
  // allocation.
  void addRow(int r, const std::vector<Entry>& entries);
  // Row r's nonzero entries, ascending by column.
  const std::vector<Entry>& row(int r) const;
  // Every row, row r at r - 1.
  const std::vector<std::vector<Entry>>& rows() const { return rows_; }
  // Keeps the rows, sets the column count, dropping entries beyond it.
  void resizeColumns(int columns);

 private:
  void check(int r, int c) const;
  std::vector<std::vector<Entry>> rows_;
  int columns_ = 0;
  bool allocated_ = false;
};

}  // namespace solvarion
