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

// The first line of LINES (a CR at its end not counted) too long for a case
// line, refused (LineTooLongRefusal); blank when every line fits.
std::string LongLineRefusal(const std::vector<std::string>& lines);
// The same for the case as a save would write it now.
std::string CaseLineTooLong();

}  // namespace solvarion
