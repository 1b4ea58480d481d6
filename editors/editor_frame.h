// The frame every section editor and librarian is built on: the run guard,
// the selected lines of a page list, the buttons that follow the selection,
// the Remove questions, the scan of a library file into a librarian and the
// two-pass accept. Lists are changed only through the case document's edit
// entry (case/case_edit.h).
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogs/dialog_layer.h"
#include "case/case_edit.h"

class QWidget;

namespace solvarion::ui {

// The library file being read (shared by every editor).
extern std::string LibraryFileName;

// The mark of a librarian item whose key is already in the case: "*" for a
// reaction number in use, the currency sign (Latin-1 164) for a species or
// name already present.
constexpr char NumberInUseMark = '*';
constexpr char KeyPresentMark = '\xA4';

// The filter of the library file choice.
inline constexpr const char* LibraryFilter =
    "Standard file or case file (*.sta;*.slc;*.dat)|*.sta;*.slc;*.dat|all files|*.*||";

// ---- Page handler helpers ----
// True when a page handler must return at once: a run is active, or OWN (a
// librarian whose page stays inert while it is shown) is shown.
bool EditorsInert(Librarian own = Librarian::Count);
// The 1-based positions of the selected items of list ID, in list order
// (of a single-selection list: its current item).
std::vector<int> SelectedItems(DialogObject& dialog, int listId);
// The items of list ID, in list order.
std::vector<std::string> ListItems(DialogObject& dialog, int listId);
// The buttons of a page list that act on its selected lines.
struct ListButtons {
  int listId = 0;
  std::vector<int> one = {1039};   // need exactly one selected line (Edit)
  std::vector<int> some = {1070};  // need at least one (Remove)
};
// Enables the buttons of B as the list's selection calls for (every one of
// them off with NONE: the list shows only its placeholder). A page calls it
// after every event, its editors' ends included: the buttons then always
// match the lines the user sees highlighted.
void FollowSelection(DialogObject& page, const ListButtons& b, bool none = false);
void NotYetProgrammed();  // WARN("Not yet programmed")
void UnexpectedAction();  // WARN("Unexpected action")
// The showings of an item dialog, until its OK is taken or it is left. The
// first opens it (its opening handler fills it); every later one follows a
// refused OK and shows each field as the user left it, nothing filled anew.
class ItemDialogRun {
 public:
  explicit ItemDialogRun(DialogObject& item, QWidget* owner = nullptr) : item_(item), owner_(owner) {}
  // The exit code of the next showing; after a refusal the keyboard focus
  // is in FOCUS (0: the field that last had it).
  int show(int focus = 0);
  // The next showing: true for OK (1); false for Cancel (2) and, after
  // "Unexpected action", for any other answer.
  bool accepted();

 private:
  DialogObject& item_;
  QWidget* owner_;
  bool shown_ = false;
};
// True when a field IDS of ITEM holds a text. An OK that would add nothing
// keeps the dialog while something was typed (the user mends it or
// cancels); with every field blank it is left ("Nothing is added").
bool AnyTyped(DialogObject& item, std::initializer_list<int> ids);
// TEXT without its leading and trailing blanks.
std::string LeftTrim(std::string_view text);
// The text of field ID of an item dialog without its leading and trailing blanks.
std::string ItemFieldText(DialogObject& item, int id);
// True when LINE fits into a case line; otherwise warns LineTooLongText with
// the line's start and returns false.
bool FitsCaseLine(const std::string& line);

// ---- A page with one list of section lines (primary yields, concentrations) ----
// Its commands; a command the page does not have stays empty.
struct SectionListCommands {
  int listId = 0;
  // Lines in the list (read before and after the event); 0: it shows only
  // its placeholder item(s).
  std::function<int()> count = {};
  std::function<void(int first)> edit = {};  // Edit (1039) or a double click: the first selected line
  std::function<void()> add = {};            // Add (1042)
  // Remove (1070) with the selected items and the first selected line (0: none).
  std::function<void(const std::vector<int>& selected, int first)> remove = {};
  std::function<void()> addFromFile = {};    // Add from file (1071)
  std::vector<std::pair<int, std::function<void()>>> buttons = {};  // further buttons by id
  std::function<void()> selected = {};       // after a selection change has moved Edit and Remove
  // Any other click and any other event (empty: "Not yet programmed" and
  // "Unexpected action").
  std::function<void()> otherClick = {}, otherEvent = {};
};
// One event of the page's handler: Edit (with a line selected), Add, Remove,
// Add from file or a further button; any other click answers "Not yet
// programmed", any other event "Unexpected action". After every event Edit
// and Remove follow the selection (both off while only the placeholder
// shows). True when the event was the Edit command.
bool SectionListEvent(DialogObject& page, int id, int kind, const SectionListCommands& commands);

// ---- Remove questions ----
enum class RemoveAsk {
  PerLineWithAll,  // ASK_NYAC per line ("A": this and every further line)
  PerLine,         // ASK_NYC per line
  Once,            // ASK_NY once for the whole selection
  AllButLast,      // ASK_NYAC per line, ASK_NYC for the last one
};
// Asks about LINES (the selected lines in list order) with QUESTION (the
// line is appended to it for the per-line forms) and returns the indexes
// (0-based, ascending) of the lines to remove.
std::vector<int> AskWhichToRemove(const std::vector<std::string>& lines, RemoveAsk form, std::string_view question);

// ---- Librarians ----
struct LibrarianSpec {
  Librarian which = Librarian::Count;
  int templateId = 0;    // the librarian dialog
  int fileField = 0;     // its "File to add from" field
  int listId = 0;        // its list
  int acceptId = 4;      // 0: the librarian has no Accept
  int acceptAllId = 5;
  std::string title;     // of the file choice
  std::string filter = LibraryFilter;
  std::string key;       // the section keyword in capitals ("RE", "CON(", "G(")
  char mark = KeyPresentMark;
  bool squeeze = false;  // list the line with the blanks of its key squeezed out
  std::string emptyItem; // listed when no line matched (blank: nothing)
};
// Checks the rest of a matching key (squeezed, without its comment); false
// skips the line. MARKED: the key is already in the case.
using LibraryMatcher = std::function<bool(const std::string& key, bool& marked)>;

// Add from file: the file choice (starting at the librarian's file field),
// the scan into the librarian's list and the librarian shown. Returns the
// number of lines listed, -1 when the choice was cancelled or the file could
// not be opened (then nothing changed).
int ReadLibraryFile(QWidget* owner, const LibrarianSpec& spec, const LibraryMatcher& matcher);
// The lines of library file FILE (CR of CRLF ends dropped, each kept to a case
// line's length); false after "Error opening library file: " was shown.
bool ReadLibraryLines(const std::string& file, std::vector<std::string>& lines);
// The librarian's items, from a scan of LINES (tests and "Last saved").
std::vector<std::string> ScanLibraryLines(const std::vector<std::string>& lines, const LibrarianSpec& spec,
                                          const LibraryMatcher& matcher);

struct LibraryItem {
  std::string text;  // without its mark
  bool marked = false;
};
// The chosen items (ALL: every item, else the selected ones) in the order of
// the two passes: every unmarked item first, then every marked one.
std::vector<LibraryItem> ChosenLibraryItems(const LibrarianSpec& spec, bool all);
void ShowLibrarian(const LibrarianSpec& spec);
void HideLibrarian(const LibrarianSpec& spec);
// The events of a two-pass librarian: a selection enables Accept (4),
// Cancel (2) hides it, Accept and Accept all (5) hand over to ACCEPT(all);
// any other button to OTHER. Nothing happens during a run.
void LibrarianEvent(DialogObject& dialog, int id, int kind, const LibrarianSpec& spec,
                    const std::function<void(bool all)>& accept, const std::function<void()>& other);

// The librarians of this area.
const LibrarianSpec& ReactionsLibrarianSpec();

}  // namespace solvarion::ui
