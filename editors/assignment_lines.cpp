// Assignment lines of yields and concentrations: split, build, key.
#include "editors/assignment_lines.h"

#include "engine/base/common.h"
#include "engine/base/text_routines.h"

namespace solvarion::ui {

namespace {
std::string LeftTrim(std::string_view s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : Trim(std::string(s.substr(p)));
}
}  // namespace

bool SplitAssignment(std::string_view line, std::string_view keyword, AssignmentParts& parts) {
  const std::size_t bang = line.find('!');
  const std::string body = COMPRESS(line.substr(0, bang));
  // Set before the keyword is checked, so a false return has already replaced the comment while
  // species and value keep what they held.
  parts.comment = bang == std::string_view::npos ? std::string() : LeftTrim(line.substr(bang + 1));
  if (body.size() < keyword.size() || !CEQUAL(body, keyword)) return false;
  // For "G(OH)=2.7" the search from 2 finds 4, so the species is "OH" and the value starts at 6.
  // Parentheses inside a species stay, as only one directly before "=" ends it; "G()=1" is
  // refused.
  const std::size_t close = body.find(")=", keyword.size());
  if (close == std::string::npos || close == keyword.size()) return false;
  parts.species = body.substr(keyword.size(), close - keyword.size());
  parts.value = body.substr(close + 2);
  return true;
}

// HEAD comes without its parenthesis, unlike the keyword SplitAssignment takes.
std::string BuildAssignment(std::string_view head, const std::string& species, const std::string& value,
                            const std::string& comment) {
  std::string line = std::string(head) + "(" + Trim(species) + ")=" + value;
  line = Trim(line);
  if (!comment.empty()) line += "!" + LeftTrim(comment);
  return line;
}

std::string AssignmentKey(std::string_view line) {
  const std::string squeezed = HEAD(COMPRESS(line), 0, "!");
  const std::size_t open = squeezed.find('(');
  const std::size_t eq = squeezed.find('=');
  if (open == std::string::npos || eq == std::string::npos || eq < open) return std::string();
  // The keyword is left out, so "G(OH)=2.7" and "CON(OH)=1" share the key "(OH)".
  return squeezed.substr(open, eq - open);
}

}  // namespace solvarion::ui
