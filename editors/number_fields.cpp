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

std::string SplitValueRefusal(std::string_view value) {
  const auto first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string();
  const auto last = value.find_last_not_of(" \t");
  if (value.substr(first, last - first + 1).find_first_of(" \t") == std::string_view::npos) return std::string();
  return "You must enter a proper (real) value" + NamedText(value);
}

std::string LineValuesRefusal(std::string_view line) {
  const std::string_view body = line.substr(0, line.find('!'));
  const std::size_t semicolon = body.find(';');
  if (semicolon == std::string_view::npos) {
    const std::size_t eq = body.find('=');
    return eq == std::string_view::npos ? std::string() : SplitValueRefusal(body.substr(eq + 1));
  }
  // A reaction: the values of "KEY=value" items between commas.
  std::string_view rest = body.substr(semicolon + 1);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    if (const std::size_t eq = item.find('='); eq != std::string_view::npos)
      if (std::string refusal = SplitValueRefusal(item.substr(eq + 1)); !refusal.empty()) return refusal;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return std::string();
}

}  // namespace solvarion::ui
