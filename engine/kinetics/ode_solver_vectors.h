// Two doubles side by side for the solver's element-wise loops (the
// processor's vector unit, each lane's arithmetic exactly as on one value),
// and the running weighted max-norm of DMNORM over them.
#pragma once
#include <algorithm>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace solvarion {

typedef double Pair __attribute__((vector_size(16)));
inline Pair LoadPair(const double* p) {
  Pair v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
inline void StorePair(double* p, Pair v) { __builtin_memcpy(p, &v, sizeof v); }
inline Pair AbsPair(Pair v) {
#ifdef __SSE2__
  return _mm_andnot_pd(_mm_set1_pd(-0.0), v);
#else
  return Pair{std::abs(v[0]), std::abs(v[1])};
#endif
}

// max |v(i)| w(i), starting from 0 with a NaN product passed over, as
// DMNORM's running maximum; any order of comparison gives the same maximum
// (none of the partial maxima ever holds a NaN or a -0).
class MaxNorm {
 public:
#ifdef __SSE2__
  // maxpd(p, m) is p > m ? p : m, m when p is NaN: std::max(m, p).
  void add(Pair v, Pair w) { m_ = _mm_max_pd(_mm_mul_pd(AbsPair(v), w), m_); }
  double result() const {
    double lanes[2];
    _mm_storeu_pd(lanes, m_);
    return std::max(std::max(lanes[0], lanes[1]), one_);
  }
#else
  void add(Pair v, Pair w) {
    one_ = std::max(one_, std::abs(v[0]) * w[0]);
    one_ = std::max(one_, std::abs(v[1]) * w[1]);
  }
  double result() const { return one_; }
#endif
  void addOne(double v, double w) { one_ = std::max(one_, std::abs(v) * w); }

 private:
#ifdef __SSE2__
  __m128d m_ = _mm_setzero_pd();
#endif
  double one_ = 0.0;
};

}  // namespace solvarion
