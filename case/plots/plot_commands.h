// PLOT commands of the graphics section: the parsed record of one command,
// the parser that checks its names against the plot expressions and data
// files of the case, and the writer of the one canonical command line.
#pragma once
#include <array>
#include <string>

namespace solvarion {

// One PLOT command taken apart.
struct PlotCommandRecord {
  // 0: the X name; 1..8: the Y names in the order of the line, packed from 1;
  // 14 characters each, blank = none.
  std::array<std::string, 9> PlotNames;
  bool LogX = false, LogY = false, Markers = false, Grid = false, Uniscale = false;
  std::string PlotComment;  // whole, left-adjusted; blank = none
};

// Parses LINE into CMD (cleared first). LINE is changed in place: capitals
// up to its first "!", and on an XY line the first "," becomes ";".
// UNDEFINED: the command named a Y name that is neither a plot expression
// nor a data file, or "TIME" (or no X part) while the case has no plot
// expressions. Messages go through WARN.
void PLOT2XY_LIST(std::string& line, PlotCommandRecord& cmd, bool& undefined);

// Writes CMD as the canonical command line with COMMENT (blank for none).
// Y names that exist no longer are removed from CMD (with one message);
// LINE is blank when no Y name is left.
void XY_LIST2PLOT(PlotCommandRecord& cmd, const std::string& comment, std::string& line);

// NOW, a command written by XY_LIST2PLOT from the record AS_READ from
// WRITTEN with some of it changed: WRITTEN where nothing changed, else NOW
// with the comment of WRITTEN as written when it stayed.
std::string KeptPlotCommand(const std::string& written, PlotCommandRecord asRead, const std::string& now);

// True when NAME (a Y name such as PE3, DF2 or DF2(3)) is a plot expression
// or a data file of the case. The head of the plot expression entries is
// put in capitals on the way, as the parser does.
bool PlotNameDefined(const std::string& name);

// Remembers the plot expressions of the case as the run about to start
// computes them (ForgetPlotExpressionsOfRun: results of another origin).
void KeepPlotExpressionsOfRun();
void ForgetPlotExpressionsOfRun();
// True when plot expression NAME (PE<n>) now reads otherwise than when the
// last run computed it: its curve in the results is not the one named.
bool PlotExpressionChangedSinceRun(const std::string& name);

}  // namespace solvarion
