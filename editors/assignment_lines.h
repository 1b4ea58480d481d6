// The assignment lines of the yields and concentrations ("G(OH)=2.7!note",
// "CON(O2) = 2.5E-4 ! air"): taken apart the way the simulation reads them
// (blanks squeezed out, keyword in any letter case) and built back.
#pragma once
#include <string>
#include <string_view>

namespace solvarion::ui {

struct AssignmentParts {
  std::string species;  // between the keyword and ")="
  std::string value;    // after ")=", blanks squeezed out
  std::string comment;  // after the first "!", left-adjusted
};

// Splits LINE whose keyword is KEYWORD ("G(", "CON(", in capitals); false
// when the line has no such keyword or no species before ")=".
bool SplitAssignment(std::string_view line, std::string_view keyword, AssignmentParts& parts);
// HEAD + "(" + species + ")=" + value, and "!" + comment when there is one.
std::string BuildAssignment(std::string_view head, const std::string& species, const std::string& value,
                            const std::string& comment);
// The key of an assignment: "(species)" squeezed, from the keyword's "(" up to
// the first "=" ("" when the line has neither).
std::string AssignmentKey(std::string_view line);

}  // namespace solvarion::ui
