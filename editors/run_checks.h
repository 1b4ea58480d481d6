// The run's checks of a case line (engine/input/line_checks.h) as the
// editors and librarians apply them: the names of the case to check against,
// and the refusal that names the line. A line the run would refuse is never
// stored.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "case/case_check.h"

#include "case/case_edit.h"
#include "case/references.h"
#include "engine/input/line_checks.h"

namespace solvarion::ui {

// The species of the case as it stands, as the run will define them: every
// term of an enabled reaction of the list in the order of first occurrence;
// with EXCHANGE then the species of the exchange equations (the run's "all
// species").
std::vector<std::string> CaseSpecies(bool exchange = true);
// How many species CaseSpecies() holds, counted only up to ENOUGH + 1: a
// page asking whether there are more than ENOUGH does not read every
// reaction of a large case.
int CaseSpeciesBeyond(int enough);
// A lookup of NAMES (1-based position, 0 when absent).
NamePosition PositionIn(std::vector<std::string> names);

// The names of the case the checks look up, gathered once (a librarian
// checks many lines against them).
struct CaseNames {
  NamePosition species, chemicalSpecies, parameters, constants;
};
CaseNames CaseNamesNow();

// The run's verdicts on a line of these sections, against the case's names.
LineVerdict GValueVerdict(const std::string& line, const CaseNames& names = CaseNamesNow());
LineVerdict ConcentrationVerdict(const std::string& line, const CaseNames& names = CaseNamesNow());
LineVerdict HeatCapacityVerdict(const std::string& line, const CaseNames& names = CaseNamesNow());

// The text of a refusal: LEAD (when given), the run's message, the line.
std::string RefusalText(const LineVerdict& verdict, const std::string& line, const std::string& lead = "");
// True when VERDICT takes the line; otherwise warns RefusalText and returns false.
bool RunTakes(const LineVerdict& verdict, const std::string& line, const std::string& lead = "");

// True when the run's reader takes the case with CHANGE made to LIST (the one
// judge, case/case_check.h); otherwise warns the run's message naming the
// line and returns false: the change is not to be stored.
bool CaseTakes(CaseList list, const std::function<void(CaseListEditor&)>& change);

// The same for a change of the case made by CHANGE (a named list stored).
bool CaseTakes(const std::function<void()>& change);

// What a removal takes out that other lines may name.
struct Gone {
  NamedKind kind;
  std::string name;
};

// A removal (or another change that takes something out) as every such
// command makes it: the lines of other sections that name what GONE takes
// (case/references.h; lines of the list OWN itself are the command's) are
// named and offered to go too; then the run judges the whole change, and a
// refusal the case did not have is told. True: WITHIT (set when the user
// let the naming lines go) and then REMOVE are to be made.
bool RemovalTakes(const std::function<void()>& remove, const std::vector<Gone>& gone, std::optional<CaseList> own,
                  std::function<void()>& withIt);
// A change that moves or replaces lines (Sort, Replace, Restore): taken when
// the run refuses nothing the case did not have; otherwise the refusal is
// told with LEAD.
bool ChangeTakes(const std::function<void()>& change, const std::string& lead = "");

// The first number of EXPRESSION written as a value field takes it ("1.5-3")
// but which an expression reads as a subtraction; blank when there is none.
std::string MinusDigitsNumber(const std::string& expression);
// The first number of EXPRESSION with blanks inside it ("1.5 2", "1 .5"):
// the run squeezes every blank out of the line and reads one number (1.52);
// blank when there is none.
std::string BlankSplitNumber(const std::string& expression);
// What the run reads of those numbers, for the user; blank when neither.
std::string ExpressionNumbersNote(const std::string& expression);
// Warns of it when there is one (the line is stored all the same).
void WarnExpressionNumbers(const std::string& expression);
// The same for the EXPRESSIONS a librarian took, in one message.
void WarnExpressionNumbers(const std::vector<std::string>& expressions);

// Many refused lines told at once in a message that fits the screen: the
// count and the first few refusals, then OUTCOME.
void TellRefusals(const std::vector<CaseRefusal>& refusals, const std::string& outcome);

// The refusals of one librarian accept, told in one message at its end.
class LibraryRefusals {
 public:
  // False (and noted) when VERDICT refuses LINE.
  bool takes(const LineVerdict& verdict, const std::string& line);
  // False (and noted) when LINE is longer than a case line.
  bool fits(const std::string& line);
  // Notes a refusal told in TEXT.
  void note(const std::string& text);
  // Warns the refusals, when any, in one message that fits the screen (the
  // count and the first few), and then OUTCOME.
  void tell(const std::string& outcome = "Not taken.") const;
  int count() const { return count_; }

 private:
  std::vector<std::string> first_;
  int count_ = 0;
};

}  // namespace solvarion::ui
