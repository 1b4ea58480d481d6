// Engine defaults of the run parameters.
#pragma once

namespace solvarion {

// Puts the engine defaults into RunParameters, blanks ConvertUnitText and
// empties both temperature tables. Touches no list.
void INITGLOB();

}  // namespace solvarion
