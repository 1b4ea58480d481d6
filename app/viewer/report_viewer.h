// The text viewer of the Text Output page: one text file shown a page at a
// time (never held in memory), line numbers, the Find dialog and its search,
// and the watch that shows the file again when it changes on disk.
#pragma once
#include <string>

#include "app/dialogs/dialog_layer.h"
#include "app/services/shell_state.h"

namespace solvarion::ui {

// ---- State of the viewer (lives for the whole run) ----
// ShownFileName and WatchedFileName/WatchedFileTime live with the timers
// (app/services/timers.h).
extern std::string ViewTitle;     // shown only in place of an empty file
extern int ViewLineCount;         // lines of the shown file
extern bool ShowLineNumbers;      // "#" at the last page fill
extern int FirstShownLine;        // first line in the text control, 0 none
extern int VisibleLineCount;      // lines that fit into the text control
// SearchText (up to 80 characters): app/services/shell_state.h.
extern bool FindWholeWords, FindMatchCase, FindUpward;
extern int FoundLine;             // last match: line (0 none), column from 1, length
extern int FoundColumn;
extern int FoundLength;

// Limits of the viewer.
constexpr int ViewerLineLength = 2000;   // a line is read into this many characters
constexpr int ViewerPageChars = 10000;   // the text control receives at most this

// Brings the file open for reading on channel UNIT (closed here) onto the
// Text Output page. TITLE stands in for an empty file; TEXT is not read.
// TOEND starts near the end; SWITCHPAGE brings the page to the front even
// from the Graphics Output page. UNIT <= 0: no file (the lines are not counted).
void SHOW_RESULT(int unit, const std::string& title, const std::string& text, bool toEnd, bool switchPage);
// The title of a shown file: PREFIX and PATH on one line, on two lines, or
// with the middle of PATH left out ("...") when it is 80 characters or more.
// Blank-padded and cut to 100 characters.
std::string LONG_TITLE(const std::string& prefix, const std::string& path);
// Convenience for callers that hold a path: opens it on a scratch channel
// and calls SHOW_RESULT; false when the file cannot be opened.
bool ShowResultFile(const std::string& path, const std::string& title, bool toEnd, bool switchPage);

// Fills the page's text control from the scroll position (handler of 1252
// and 1209 of page 107; arguments not looked at).
void SCROLL_RESULT(DialogObject& dialog, int id, int kind);
// Find dialog 152 and the search keys (Ctrl+F 1400, F3 30024, Shift+F3 30030).
void SEARCH_RESULT(DialogObject& dialog, int id, int kind);
void FIND_NEXT();
// Whether LINE holds PATTERN under the present options; COL gets the column.
bool MATCHING(const std::string& pattern, const std::string& line, int& col);

// The text a page fill builds (exposed for tests): lines FIRST.. of PATH,
// numbered when NUMBERS, for VISIBLE lines; FIRSTSHOWN receives the number of
// the first line taken.
std::string BuildViewerPage(const std::string& path, int first, int visible, int lineCount,
                            bool numbers, int& firstShown);
// Offsets [start, end) of the last match in a page text built from
// FIRSTSHOWN (the highlight rule); end <= start: nothing to select.
void MatchSelection(const std::string& pageText, int firstShown, bool numbers, int& start, int& end);

}  // namespace solvarion::ui
