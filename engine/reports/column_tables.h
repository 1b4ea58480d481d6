// One titled report table: a TIME column and N value columns, split into
// blocks that fit the report's line length.
#pragma once
#include <string>

#include "engine/base/arrays.h"

namespace solvarion {

// N value columns named NAMES(1..N); TIMES(0..PRINTS) the row labels;
// VALUES(k, r) the value of column k at row r (k from 1, r from 0).
// A heading that does not fit LINELE: ErrorText "STRINGS TOO LONG IN RESULTS".
void TABPRINT(int N, const Array1<std::string>& NAMES, const Array1<double>& TIMES,
              const Array2<double>& VALUES, const std::string& TITLE);

}  // namespace solvarion
