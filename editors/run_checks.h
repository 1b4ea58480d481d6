// The run's checks of a case line (engine/input/line_checks.h) as the
// editors and librarians apply them: the names of the case to check against,
// and the refusal that names the line. A line the run would refuse is never
// stored.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "case/case_edit.h"
#include "engine/input/line_checks.h"

namespace solvarion::ui {

// The species of the case as it stands, as the run will define them: every
// term of an enabled reaction of the list in the order of first occurrence;
// with EXCHANGE then the species of the exchange equations (the run's "all
// species").
std::vector<std::string> CaseSpecies(bool exchange = true);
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

// The refusals of one librarian accept, told in one message at its end.
class LibraryRefusals {
 public:
  // False (and noted) when VERDICT refuses LINE.
  bool takes(const LineVerdict& verdict, const std::string& line);
  // False (and noted) when LINE is longer than a case line.
  bool fits(const std::string& line);
  // Notes a refusal told in TEXT.
  void note(const std::string& text);
  // Warns the first refusal (and how many more there were), when any, and
  // then OUTCOME.
  void tell(const std::string& outcome = "Not taken.") const;
  int count() const { return count_; }

 private:
  std::string first_;
  int count_ = 0;
};

}  // namespace solvarion::ui
