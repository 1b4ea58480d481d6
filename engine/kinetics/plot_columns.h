// Which columns of the plot rows (PlotStepStore) their readers use: the
// integration keeps only these, and each reader asks here for its own
// columns, so that what is kept and what is read come from one place.
#pragma once
#include <vector>

namespace solvarion {

// The unknowns (ascending) whose values the first COUNT plot expressions of
// PECode read, once they are compiled; every unknown when the case has
// refreshable parameters (the graphics table then evaluates F and the
// parameters on the whole state of each row).
std::vector<int> PlotExpressionUnknowns(int count);

// For each entry of MaxconList (1..MaxconCount, element 0 unused): its species
// among the first min(SpeciesCount, LAST) species, 0 when it names none.
std::vector<int> MaxconSpecies(int last);

// The columns of PlotStepStore to keep for NU unknowns and the first COUNT
// plot expressions: the time (0) and the unknowns those expressions read;
// ascending.
std::vector<int> PlotStepColumns(int nu, int count);

}  // namespace solvarion
