// What the Isotopes page's editors share with the librarians and the tests:
// the isotope name check and the working state of the item dialogs.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace solvarion::ui {

// TRUE when the isotope name NAME is refused (after its warning); NAME then
// has its last character blanked. A blank name is not refused.
bool BAD_ISOTOPE(std::string& name);

extern bool NuclearReactionAddMode;
extern bool IsotopeYieldEditMode;
extern std::array<std::string, 5> IsotopeFieldBackup;
extern std::vector<int> FreeNuclearReactionSlots;

}  // namespace solvarion::ui
