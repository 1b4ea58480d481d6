// Routines of the graphics and tables parts that the case document calls.
// Their owners define them; case_placeholders.cpp holds weak stand-ins so
// the document builds and runs before they exist.
#pragma once
#include <array>
#include <string>

namespace solvarion {

// One PLOT command taken apart: the X name and up to eight Y names
// (14 characters each), the options, the comment and whether the parse had
// to change the command.
struct PlotCommandParts {
  std::array<std::string, 9> Names;  // 0 = X, 1..8 = Y
  bool XLOG = false, YLOG = false, MARK = false, GRID = false, UNISCALE = false;
  std::string Comment;  // 80 characters
  bool Changed = false;
};

// Opens and analyses an experimental data file: true when it could be read
// (header, numeric columns, data rows); false, after "Unable to open
// datafile: " (with "Check Graphics Setup" when SHOWWARNING), counts -1.
bool ANALYZE_DF(const std::string& fileName, std::string& header, int& columns, int& rows,
                bool showWarning);
// Parses LINE (a PLOT command) into PARTS; puts the command part in capitals.
void PLOT2XY_LIST(std::string& line, PlotCommandParts& parts);
// Writes the canonical command line ("PLOT (...") from PARTS.
void XY_LIST2PLOT(const PlotCommandParts& parts, std::string& line);
// Rebuilds TableLines from the tables listed in TableStore.
void DEFRAG_TABLES();

}  // namespace solvarion
