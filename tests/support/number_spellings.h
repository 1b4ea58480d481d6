// The spellings of a number that every path of user text into numbers is
// checked with (fields, table cells, pasted, imported and extracted rows,
// data files): each path gives the value written here, or refuses the text.
#pragma once
#include <limits>
#include <string>
#include <vector>

namespace numbertest {

struct Spelling {
  std::string text;
  bool read;     // false: refused, naming the text
  double value;  // the number meant
};

inline const std::vector<Spelling>& Spellings() {
  static const std::vector<Spelling> all = {
      {"1.5E-4", true, 1.5e-4}, {"1.5e-4", true, 1.5e-4}, {"1,5E-4", true, 1.5e-4}, {"1.5-3", true, 1.5e-3},
      {"1.5D-3", true, 1.5e-3}, {"2,0E-2", true, 2.0e-2}, {"1,000", true, 1.0},      {"-0", true, -0.0},
      {"1E308", true, 1e308},   {"abc", false, 0.0},      {"1.5E-4x", false, 0.0},   {"", false, 0.0},
      {"1.5 2", false, 0.0},
  };
  return all;
}

}  // namespace numbertest
