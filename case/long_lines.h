// No save writes a line longer than a case line may be: no reader opens a
// file with one (Qt-free).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "case/case_edit.h"

namespace solvarion {

// The refusal of LINE, too long for a case line: the editors' words and the
// line's start.
inline std::string LineTooLongRefusal(std::string_view line) {
  return std::string(LineTooLongText) + "\r" + std::string(line.substr(0, 60)) + " ...";
}

// LINE's length as its reader counts it: a CR at its end not counted.
inline std::size_t LineSize(std::string_view line) {
  return !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
}
// The index of the first line of LINES too long for a case line; npos when
// every line fits.
std::size_t FirstLongLine(const std::vector<std::string>& lines);
// That line refused (LineTooLongRefusal); blank when every line fits.
std::string LongLineRefusal(const std::vector<std::string>& lines);
// The same for the case as a save would write it now.
std::string CaseLineTooLong();

}  // namespace solvarion
