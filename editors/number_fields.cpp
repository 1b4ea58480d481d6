// The number reading of the editors' fields (see number_fields.h).
#include "editors/number_fields.h"

#include <cmath>
#include <string>

#include "engine/base/number_text.h"

namespace solvarion::ui {

bool RunReadsNumber(std::string_view text, double& value, int mode) {
  // The run reads a case line with its blanks squeezed out ("1.5 2" as
  // 1.52): the text must first be one number whole, as every typed number.
  double whole = 0.0;
  if (text.find_first_not_of(" \t") != std::string_view::npos && !ReadNumberText(text, whole)) return false;
  int ierr = 0;
  const double v = DECIMAL(text, mode, ierr);
  if (ierr != 0 || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool RunReadsNumber(std::string_view text, int mode) {
  double v = 0.0;
  return RunReadsNumber(text, v, mode);
}

bool NumberUnderWay(std::string_view text) {
  if (RunReadsNumber(text)) return true;
  std::string more(text);
  while (!more.empty() && more.back() == ' ') more.pop_back();
  more += '1';
  return RunReadsNumber(more);
}

std::string NamedText(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string();
  const auto last = text.find_last_not_of(" \t");
  return "\r\"" + std::string(text.substr(first, last - first + 1)) + "\"";
}

}  // namespace solvarion::ui
