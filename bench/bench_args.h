// What the benchmarks share on their command line and in their tables: the
// value that follows an option, and a figure as text ("-" when not measured).
#pragma once
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

// The value after option ARGV[I] (I moves on to it); a missing value ends
// the program with USAGE.
inline std::string OptionValue(int argc, char** argv, int& i, const char* usage) {
  if (i + 1 >= argc) {
    std::fprintf(stderr, "%s needs a value\n%s", argv[i], usage);
    std::exit(2);
  }
  return argv[++i];
}

inline std::string Num(double v, const char* format = "%.3f") {
  if (std::isnan(v)) return "-";
  char b[32];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

}  // namespace bench
