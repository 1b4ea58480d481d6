// The heap of a short-lived process that reads or runs one case: it grows a
// megabyte ahead and keeps what is freed, and arrays up to 32 MB come from
// it, not from fresh mappings given back at every release. Every fresh page
// costs a fault: large cases spend a tenth of their time on faults and heap
// growth otherwise. Called before any other thread exists.
#pragma once
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace solvarion {

inline void TuneHeap() {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_TOP_PAD, 1 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

}  // namespace solvarion
