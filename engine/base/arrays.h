// Bounds-checked arrays with a chosen lower bound. The engine's lists are
// indexed the way the case file numbers them (1 onwards; species from 0), so
// the algorithms read as written and an index past what was stored traps.
#pragma once
#include <cassert>
#include <climits>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "engine/base/memory_limit.h"

namespace solvarion {

[[noreturn]] void ArrayIndexFault(const char* what, long index, long lo, long hi);

template <class T>
class Array1 {
 public:
  Array1() = default;
  Array1(int lo, int hi) { allocate(lo, hi); }

  // Throws ProblemTooBig when the array would not fit the machine.
  void allocate(int lo, int hi) {
    const long long n = hi >= lo ? static_cast<long long>(hi) - lo + 1 : 0;
    if (n > INT_MAX) throw ProblemTooBig();
    RequireMemory(static_cast<double>(n), sizeof(T));
    lo_ = lo;
    // Value-initialised in place: no copy of a blank T per entry (large
    // arrays of records and names are created once per species or reaction).
    data_.clear();
    data_.resize(static_cast<std::size_t>(n));
    allocated_ = true;
  }
  // 1-based list of n entries.
  void allocate(int n) { allocate(1, n); }
  void release() {
    data_.clear();
    data_.shrink_to_fit();
    allocated_ = false;
  }
  bool allocated() const { return allocated_; }
  int lbound() const { return lo_; }
  int ubound() const { return lo_ + static_cast<int>(data_.size()) - 1; }
  int size() const { return static_cast<int>(data_.size()); }

  T& operator()(int i) { check(i); return data_[static_cast<std::size_t>(i - lo_)]; }
  const T& operator()(int i) const { check(i); return data_[static_cast<std::size_t>(i - lo_)]; }
  T& operator[](int i) { return (*this)(i); }
  const T& operator[](int i) const { return (*this)(i); }

  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  std::vector<T>& vec() { return data_; }
  const std::vector<T>& vec() const { return data_; }
  auto begin() { return data_.begin(); }
  auto end() { return data_.end(); }
  auto begin() const { return data_.begin(); }
  auto end() const { return data_.end(); }

 private:
  void check(int i) const {
    if (i < lo_ || i > ubound()) ArrayIndexFault("Array1", i, lo_, ubound());
  }
  std::vector<T> data_;
  int lo_ = 1;
  bool allocated_ = false;
};

// Two-dimensional array, column-major like the numerical routines expect.
template <class T>
class Array2 {
 public:
  // Throws ProblemTooBig when the array would not fit the machine (or an
  // extent would not fit an int).
  // Every entry FILL (one pass over the array, not a blank one and a fill).
  void allocate(int lo1, int hi1, int lo2, int hi2, const T& fill = T{}) {
    const long long m1 = hi1 >= lo1 ? static_cast<long long>(hi1) - lo1 + 1 : 0;
    const long long m2 = hi2 >= lo2 ? static_cast<long long>(hi2) - lo2 + 1 : 0;
    if (m1 > INT_MAX || m2 > INT_MAX) throw ProblemTooBig();
    RequireMemory(static_cast<double>(m1) * static_cast<double>(m2), sizeof(T));
    lo1_ = lo1; lo2_ = lo2;
    n1_ = static_cast<int>(m1);
    n2_ = static_cast<int>(m2);
    data_.assign(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(n2_), fill);
    allocated_ = true;
  }
  void allocate(int n1, int n2) { allocate(1, n1, 1, n2); }
  void release() { data_.clear(); data_.shrink_to_fit(); n1_ = n2_ = 0; allocated_ = false; }
  bool allocated() const { return allocated_; }
  int lbound1() const { return lo1_; }
  int ubound1() const { return lo1_ + n1_ - 1; }
  int lbound2() const { return lo2_; }
  int ubound2() const { return lo2_ + n2_ - 1; }
  int extent1() const { return n1_; }
  int extent2() const { return n2_; }

  T& operator()(int i, int j) { return data_[index(i, j)]; }
  const T& operator()(int i, int j) const { return data_[index(i, j)]; }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }

 private:
  std::size_t index(int i, int j) const {
    if (i < lo1_ || i > ubound1()) ArrayIndexFault("Array2 (first index)", i, lo1_, ubound1());
    if (j < lo2_ || j > ubound2()) ArrayIndexFault("Array2 (second index)", j, lo2_, ubound2());
    return static_cast<std::size_t>(i - lo1_) + static_cast<std::size_t>(n1_) * static_cast<std::size_t>(j - lo2_);
  }
  std::vector<T> data_;
  int lo1_ = 1, lo2_ = 1, n1_ = 0, n2_ = 0;
  bool allocated_ = false;
};

}  // namespace solvarion
