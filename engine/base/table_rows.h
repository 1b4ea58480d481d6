// A row of a table (temperature against time, a rate constant against
// temperature, pasted data) as every reader takes it: the run's table
// readers, the window's table page and graph, the Table Editor's import,
// paste and extraction. A row is its values, whole: never a part of one,
// never the first values of a longer row.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace solvarion {

// The values a row of the table under HEADER holds: 3 for a time table with
// a second temperature ("TABLE TIME TEMP TEMP2") and for pasted data of
// three columns ("TABLE PASTED DATA DATA2"), else 2. Blanks and letter case
// of the header are free, as the run reads it.
int TableColumns(std::string_view header);

// ROW read whole as a row of COLUMNS values: exactly that many fields
// (split as every row of numbers is, number_text.h), each a number. False
// for a field that is no number ("2.5E9x", the "E9" of "3.0 E9"), for fewer
// fields and for more: the run refuses such a row ("TABLE ERROR: BAD
// RECORD:") and no reader takes a part of it.
bool ReadTableRow(std::string_view row, int columns, std::vector<double>& values);

}  // namespace solvarion
