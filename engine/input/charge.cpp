// Charge test: every reaction line must conserve the charge written in the
// sign groups ([+], [--], ...) of its species names.
#include <algorithm>
#include <string>
#include <string_view>

#include "engine/base/common.h"
#include "engine/input/species_names.h"
#include "engine/input/translation.h"

namespace solvarion {

namespace {

// Net charge of products minus reactants of one line; false for a line whose
// brackets or factors are malformed (such lines never pass the translation;
// here they are reported like an unbalanced line instead of being misread).
bool LineCharge(std::string_view line, long& sum) {
  sum = 0;
  bool rightSide = false;
  const std::size_t n = line.size();
  std::size_t p = 0;
  while (line.find('[', p) != std::string_view::npos) {
    const char ch = line[p];
    if (ch == '=') rightSide = true;
    if (ch != '[') { ++p; continue; }
    const std::size_t close = line.find(']', p + 1);
    if (close == std::string_view::npos) return false;
    const std::size_t e = close - p - 1;
    const std::string_view content = line.substr(p + 1, e);
    const bool digits = std::all_of(content.begin(), content.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!content.empty() && !digits) {
      int unit = 0;
      if (content.find_first_not_of('+') == std::string_view::npos) unit = 1;
      else if (content.find_first_not_of('-') == std::string_view::npos) unit = -1;
      else return false;  // mixed signs or other characters
      if (!rightSide) unit = -unit;
      // Factor: the digit before the last "*" ahead of the "[", unless a
      // "+" or "=" lies between that "*" and the "[".
      long factor = 1;
      const std::size_t star = p == 0 ? std::string_view::npos : line.rfind('*', p - 1);
      if (star != std::string_view::npos &&
          line.substr(star + 1, p - star - 1).find_first_of("+=") == std::string_view::npos) {
        if (star == 0 || line[star - 1] < '0' || line[star - 1] > '9') return false;
        factor = line[star - 1] - '0';
      }
      sum += factor * unit * static_cast<long>(e);
    }
    p = close + 1;
    if (p > n) break;
  }
  return true;
}

}  // namespace

namespace {

// The first reaction line CHARGE refuses (0 when none).
int FirstUnbalancedCharge() {
  int count = RunParameters.ReactionLineCount;
  count = ReactionLines.allocated() ? std::min(count, ReactionLines.ubound()) : 0;
  for (int i = 1; i <= count; ++i) {
    const std::string& stored = ReactionLines(i);
    long sum = 0;
    if (!LineCharge(std::string_view(stored).substr(0, stored.find('!')), sum) || sum != 0) return i;
  }
  return 0;
}

}  // namespace

void CHARGE() {
  if (const int i = FirstUnbalancedCharge()) {
    const std::string& stored = ReactionLines(i);
    // A digit in a charge ("Fe[2+]") is the usual cause: say what to write.
    ErrorText = "ELECTRO NEUTRALITY VIOLATED OR BAD SYNTAX IN REACTION:" + ChargeDigitHint(stored.substr(0, stored.find('!')));
    ErrorLine = stored;
  }
}

bool EveryReactionNeutral() { return FirstUnbalancedCharge() == 0; }

}  // namespace solvarion
