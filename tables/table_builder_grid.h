// The table builder's entry grid: the texts of the entries of the table
// being built, the number layouts that keep a computed value in the layout
// of its neighbour, and the check and store of the finished table.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/base/arrays.h"

namespace solvarion::ui {

// BuilderCells(column 1..3, row 1..BuilderCellRows): the texts of the
// values as typed or read; "-" is a value still to be given.
extern Array2<std::string> BuilderCells;
extern int BuilderCellRows;
extern int BuilderEntryCount;
extern int BuilderColumnCount;                     // 2 or 3
extern std::array<std::string, 4> BuilderColumnNames;  // 1..3

// The most entries a table being built may have: what the memory free for
// this program holds (cells, list rows and stored rows), half of it kept for
// the rest of the program. A count the user asks for above it is refused
// before anything is made.
long long MaxBuilderEntries();
// The message refusing a table of COUNT entries (COUNT above the most).
std::string TooManyEntriesText(double count);

// Makes room for N entries, keeping entries 1..BuilderEntryCount.
void ENSURE_TABLE_DATA(int n);
// No entries and no room: the cells of an earlier table are gone.
void ClearBuilderGrid();
// Edit format for a number written like TEXT: (fW.D) or (esW.DEe).
std::string COMMON_FORMAT(const std::string& text);
// Drops a trailing "." and left-adjusts.
void FIX_DOT(std::string& text);

// Inserts an entry in front of entry K: the entries K.. move down, and the
// first two values of the new entry are the means of its neighbours in the
// layout of the one before ("-" when a neighbour is not a number). In front
// of entry 1 the new entry is a copy of entry 1.
void InsertBuilderEntry(int k);
// Removes entry K (1..BuilderEntryCount).
void RemoveBuilderEntry(int k);

// The stored form of the grid: header "TABLE" + column names, one row per
// entry. False, with MESSAGE, at the first entry that fails the checks.
bool BuiltTableLines(bool timeTable, bool thirdColumn, std::vector<std::string>& lines, std::string& message);
// Stores LINES as the last table after the replace question for a table of
// the same header; marks the case changed and compacts the store. False:
// the user kept the existing table, nothing stored.
bool StoreBuiltTable(const std::vector<std::string>& lines);

}  // namespace solvarion::ui
