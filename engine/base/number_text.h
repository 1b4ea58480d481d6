// Numbers as users write them: the one reader of a number typed into a
// field or a table cell, and the one splitter of a row of numbers (a table
// row, a pasted or imported row, a row of an experimental data file). Every
// path that turns user text into numbers goes through these, so a spelling
// means the same value wherever it is written, whatever the locale.
//
// The decimal-comma rule, decided here alone: a comma is a decimal point
// wherever the row's separator is not a comma. A lone number ("2,0E-2") and
// the cells of a row separated by ";", TAB or blanks ("0,5;600", "0,5 600")
// take the comma as a decimal point; a row that is one word of numbers and
// commas ("250,1.0E-2") is separated by its commas.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace solvarion {

// Reads TEXT whole as one number, or refuses it. Blanks and tabs around the
// number are ignored; a comma counts as the decimal point (one comma, no
// point besides). Spellings: 1.5E-3, 1.5e-3, 1.5D-3 and the bare-sign
// exponent 1.5-3. Refused: an empty text, anything after the number
// ("1.5E-4x", "1.5 2"), letters, a value beyond a 64-bit real's range.
bool ReadNumberText(std::string_view text, double& value);

// True when ROW holds no value: nothing but blanks, tabs, ";" and "," (an
// empty spreadsheet row, as a spreadsheet copies it).
bool BlankRow(std::string_view row);

// The fields of ROW by the decimal-comma rule above, each with its decimal
// comma written as a point. Separators: ";" and TAB (a run of them with
// blanks counts as one: an empty cell vanishes), blanks, and commas in a row
// that is one word; elsewhere a comma at the edge of a field separates too.
// A field of several commas or of a comma and a point ("1.0,370" among
// blank-separated fields) is kept as written: its number is in doubt, and
// it reads as no number.
std::vector<std::string> SplitNumberRow(std::string_view row);

// The first N fields of ROW read as numbers (later fields are ignored);
// false when ROW has fewer or one of them is no number.
bool ReadNumberRow(std::string_view row, int n, std::vector<double>& values);

// ROW as the table store keeps it: its fields joined by single blanks, with
// decimal points.
std::string NormalisedNumberRow(std::string_view row);

}  // namespace solvarion
