// The one way the section editors change the case document: every change of a
// case list goes through EditCaseList (or SetSectionComments), which applies
// it, keeps the list's count, marks the case changed and asks the pages to
// refresh through the registered window hooks. Nothing here knows a widget.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/arrays.h"
#include "engine/base/common.h"

namespace solvarion {

class CaseWindowHooks;  // case/case_document.h

// The case lists an editor may change.
enum class CaseList {
  Reactions,       // ReactionList / ReactionCount (numbered; sets ReactionsEdited)
  Concentrations,  // ConcentrationLines
  GValues,         // GValueLines
  Identification,  // IdentificationLines
  SSDCommands,     // SSDCommands
  Exchange,        // ExchangeLines
  HCV,             // HCVLines
  Maxcon,          // MaxconList
  Derivatives,     // DerivativeList
  PrintOnly,       // PrintOnlyList
  PrintOnlyRP,     // PrintOnlyRPList
  PlotExpressions, // PlotExpressionList / PlotExpressionCount (numbered)
  PlotCommands,    // PlotCommandList
};

// A case line holds at most this many characters (the engine's LineLength,
// which the runner and the window's reader refuse beyond); longer lines are
// refused.
constexpr std::size_t CaseLineLength = static_cast<std::size_t>(LineLength);
// The text of the refusal (followed by the first characters of the line).
inline constexpr const char* LineTooLongText = "The line is longer than 1023 characters - it is not stored:";

// Changes one list inside EditCaseList. Positions are 1-based. Every store
// refuses a line longer than CaseLineLength (returns false, nothing changed).
class CaseListEditor {
 public:
  CaseListEditor(Array1<std::string>& lines, int& count, bool numbered);
  int count() const { return count_; }
  // Line N (blank when N is beyond the list).
  const std::string& line(int n) const;
  bool numbered() const { return numbered_; }

  // Line N := TEXT; a numbered list grows to N lines first.
  bool set(int n, std::string text);
  // A new last line.
  bool append(std::string text);
  // Plain list: TEXT becomes line N, the lines from N on move down one place.
  bool insert(int n, std::string text);
  // Numbered list: removing blanks a line (its number becomes free); plain
  // list: the line is taken out and the list closes up. Positions given
  // twice or beyond the list are ignored.
  void remove(std::vector<int> positions);
  // The whole list replaced.
  bool replaceAll(std::vector<std::string> lines);
  // Grows the list to N lines (never shrinks), new lines blank (REALLOCATE).
  void grow(int n);
  // The count alone set to N: -1 ("all" of the print lists), 0 (none) or
  // fewer lines than now. The lines stay in the array beyond the count.
  void setCount(int n);
  // Numbered list: lines FROM..TO-1 move one number up (line TO must be
  // blank), each renumbered by RENUMBER(old line, new number); line FROM is
  // blank afterwards. RENUMBER changes a line's label alone: it makes the
  // line longer by no more than the digits of the new number.
  bool shiftUp(int from, int to, const std::function<std::string(const std::string&, int)>& renumber);
  // The same for the reaction list, each line given the label
  // RenumberedReaction gives it, where it stands (no line is made anew).
  bool shiftUp(int from, int to);

  // The numbers the shifts moved, old to new (the references follow them).
  const std::map<int, int>& renumbered() const;
  std::map<int, int> takeRenumbered();
  // Whether a shift moved any line.
  bool moved() const { return !renumbered_.empty() || !movedUp_.empty(); }

  bool changed() const { return changed_; }
  // The position of the last line stored (0 none).
  int lastStored() const { return lastStored_; }

 private:
  bool fits(const std::string& text) const;
  using Renumber = std::function<std::string(const std::string&, int)>;
  // shiftUp by RENUMBER, or (null) by the reaction list's labels in place.
  bool shift(int from, int to, const Renumber* renumber);
  // Lines the reaction list's left labels cover are renumbered before line N
  // (-1: any line) is read or written.
  void labelsAt(int n) const;
  void ensureCapacity(int n);
  Array1<std::string>& lines_;
  int& count_;
  bool numbered_;
  bool changed_ = false;
  int lastStored_ = 0;
  // The numbers moved so far, and those the first shift moved up one (in
  // the order moved: downwards), put in the map only when it is asked for:
  // an insert into a large list moves every line after it, which the
  // window's own references rarely need by number.
  mutable std::map<int, int> renumbered_;
  mutable std::vector<int> movedUp_;
};

// Applies CHANGE to LIST. A renumbering of reactions or plot expressions
// (shiftUp) carries every line that names a moved one (case/references.h).
// Refused (false, CHANGE not called) while a run is
// active: the worker owns the lists then. When CHANGE changed anything (or
// MARKALWAYS), CaseChanged is set (ReactionsEdited too for the reactions)
// and the pages are refreshed. Returns whether the list changed.
bool EditCaseList(CaseList list, const std::function<void(CaseListEditor&)>& change, bool markAlways = false);

// While one of these lives, the lists EditCaseList changes from the calling
// thread refresh the pages once, when it ends: a change of several lists
// (a removal that takes the lines naming what goes along) refreshes the
// pages of a large case once, not once per list. A check of a change made
// meanwhile (its own window hooks) is not held.
class PagesRefreshedOnce {
 public:
  PagesRefreshedOnce();
  ~PagesRefreshedOnce();
  PagesRefreshedOnce(const PagesRefreshedOnce&) = delete;
  PagesRefreshedOnce& operator=(const PagesRefreshedOnce&) = delete;
  // True (the refresh kept for the end) when the pages of HOOKS are held.
  static bool hold(const CaseWindowHooks& hooks);

 private:
  PagesRefreshedOnce* outer_;
  CaseWindowHooks* hooks_;
  bool pending_ = false;
};

// The renumberings EditCaseList carries while one of these lives: the
// numbers of reactions (Reactions) and plot expressions (PlotExpressions)
// that moved, old to new. The check of a change compares the case's older
// refusals through them, so a line renumbered is still the line it was.
class RenumberingWatch {
 public:
  RenumberingWatch();
  ~RenumberingWatch();
  RenumberingWatch(const RenumberingWatch&) = delete;
  RenumberingWatch& operator=(const RenumberingWatch&) = delete;
  const std::map<int, int>& reactions() const { return reactions_; }
  const std::map<int, int>& plotExpressions() const { return plotExpressions_; }
  // MOVED is what one renumbering of LIST moved (taken over: a shift of
  // every line of a large list is not copied).
  void carried(CaseList list, std::map<int, int>&& moved);

 private:
  RenumberingWatch* outer_;
  std::map<int, int> reactions_, plotExpressions_;
};

// LINE of the reaction list labelled N: "Re" + N + its text from its colon
// on, a leading "!" kept (the label a line moved to number N is given).
std::string RenumberedReaction(const std::string& line, int n);

// Line N of the reaction list as the case holds it. A shift made while a
// renumbering is watched (the check's copy, which writes the case once and
// then reads what it wrote) moves the lines with the labels they had, which
// the case writer renumbers as it writes them (BUFFER holds such a line):
// the pages of the moved lines' texts are never written in the copy. They
// are renumbered where they stand as soon as anything else reads or changes
// the list before the case is written, or when the watch ends unwritten.
const std::string& ReactionListLine(int n, std::string& buffer);
// The case writer wrote the reaction list: the labels it renumbered as it
// wrote stay as they are in the list (the copy reads the case it wrote).
void ReactionListWritten();

// The lines of list LIST as held (1..count), for reading.
std::vector<std::string> CaseListLines(CaseList list);

// The comment lines of SECTION (1..16) replaced by LINES (trailing blank
// lines are dropped); marks the case changed when they differ (a line kept
// keeps its "*"). False while a run is active or a line is too long.
bool SetSectionComments(int section, const std::vector<std::string>& lines);
std::vector<std::string> SectionComments(int section);

// Marks the case changed and refreshes the pages without a list change
// (e.g. after a librarian that stored nothing).
void MarkCaseChanged(bool refresh = true);

// ---- Librarians ----
// The modeless librarian dialogs; a flag is set while the librarian is shown.
enum class Librarian : int {
  TableBuilder, TableExtraction, Refreshable, Symbolic, PrimaryYields,
  Reactions, IsotopesNuclear, IsotopesYields, Exchange, Concentrations, Count
};
extern std::array<bool, static_cast<int>(Librarian::Count)> LibrarianOpen;
inline bool& LibrarianShown(Librarian l) { return LibrarianOpen[static_cast<int>(l)]; }
// True while a librarian whose items would go into the lists a run reads
// is shown (reactions, concentrations, primary yields, the two isotope
// librarians, the table extraction librarian): Go and Run job refuse
// meanwhile.
bool RunBlockingLibrarianShown();

}  // namespace solvarion
