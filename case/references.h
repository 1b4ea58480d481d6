// What names what in the case: the one map of the references between its
// lines. A reaction is named by its number (REn: the rate-table headers), a
// plot expression (PEn) and a data file (DFn) by the plot and SSD commands,
// a symbolic constant by "#name", a refreshable parameter by "<name" and by
// its bare name in expressions, a species by its name in the lines of every
// other section. Renumbering and removal ask here, so a line keeps naming
// what it named, or the user is told which lines would lose it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "case/case_edit.h"

namespace solvarion {

enum class NamedKind { Species, Reaction, PlotExpression, DataFile, Constant, Parameter };

// A line of a case list that names something.
struct NamingLine {
  CaseList list;
  int position = 0;  // 1-based in the list
  std::string line;
};

// Whether LINE (of a list of kind LIST) names KIND NAME. NAME: the species,
// the constant or parameter without "#" / "<", or the number of REn, PEn, DFn.
bool LineNames(CaseList list, const std::string& line, NamedKind kind, const std::string& name);

// The lines of the case lists (reactions, concentrations, yields, exchange
// equations, heat capacities, the name lists, plot expressions, plot and SSD
// commands) that name KIND NAME.
std::vector<NamingLine> LinesNaming(NamedKind kind, const std::string& name);

// The refreshable parameters (1-based positions) whose expression names KIND NAME.
std::vector<int> ParametersNaming(NamedKind kind, const std::string& name);

// LINE with every REn/PEn/DFn (by KIND) whose number is a key of MOVED
// naming MOVED[n] instead; all numbers at once, so 1->2, 2->3 does not chain.
// A list of kind LIST: plot commands (PEn, DFn; an XYPLOT's bare numbers),
// SSD commands, or a rate-table header (LIST ignored for KIND Reaction).
std::string RenumberedLine(CaseList list, const std::string& line, NamedKind kind, const std::map<int, int>& moved);
// A rate-table header ("TABLE TEMP REn ...") naming MOVED[n] for REn.
std::string RenumberedTableHeader(const std::string& header, const std::map<int, int>& moved);

// A line a refusal of the run names, as it reads after MOVED: a rate-table
// header or a reaction's "REn:" (KIND Reaction), a plot expression's "PEn:"
// or a plot or SSD command (KIND PlotExpression).
std::string RenumberedRefusalLine(const std::string& line, NamedKind kind, const std::map<int, int>& moved);
// A refusal's message with every REn (PEn) the change moved named by its new
// number: the run's reader names some lines by number ("RATE CONSTANT OF RE2").
std::string RenumberedMessage(const std::string& message, NamedKind kind, const std::map<int, int>& moved);

// Every line of the case that names a moved item follows it: for reactions
// the rate-table headers, for plot expressions and data files the plot and
// SSD commands.
void CarryRenumbering(NamedKind kind, const std::map<int, int>& moved);

// A name of another section the case already holds: a symbolic constant and
// a refreshable parameter of one name read as one in the expressions. The
// text of the refusal ("" when NAME is free). KIND Constant or Parameter: the
// section the name is to go into.
std::string NameClash(NamedKind kind, const std::string& name);
// The first name that is both a constant and a parameter ("" none).
std::string ClashingName();
// The refusal of a name that is both a constant and a parameter, whichever
// came first.
std::string ClashText(const std::string& name);

}  // namespace solvarion
