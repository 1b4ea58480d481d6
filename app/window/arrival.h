// The window when a case or a job comes in. Every way in (the start-up and
// the start without settings file, New, Load, the recent list, Load job, New
// job, Go's reading of the case, the end of a run or a job, the reload of a
// case edited outside) calls one of these, so that nothing the window showed
// of what was there before stays: the counterpart of the gate before leaving
// (OfferCaseSave, app/commands/case_commands.h).
#pragma once

#include <string>

namespace solvarion::ui {

// What the Identification page shows with the case: the job controls or not.
enum class ArrivingAs { Case, Job, AsBefore };
// The results of the run that brought the case in stay (drawn and shown
// after); any other way forgets them.
enum class RunResults { Forgotten, Kept };
// The modeless windows (the librarians, the Table Editor, the table
// chooser) show and take in items of one case: any other case closes them.
// Only Go's reading of its own copy, the same case, keeps them.
enum class CaseWindows { Closed, Kept };

// Resets every piece of shown state: the Text Output page with its text,
// file name, tab title, Edit text and watch (the present case's own report
// keeps its name); the graph page's results, limits and notices; status part
// 3 (the last action); the job controls and the layout that shows them;
// every list scrolled to its start; the formula areas at their start; the
// modeless windows closed (unless kept). The caller then shows what came in
// (pages, report, status parts 1 and 2). The gate before (OfferCaseSave)
// has asked about a table the Table Editor holds unaccepted.
void WindowArrival(ArrivingAs as, RunResults results = RunResults::Forgotten,
                   CaseWindows windows = CaseWindows::Closed);
inline void CaseArrives(RunResults results = RunResults::Forgotten) { WindowArrival(ArrivingAs::Case, results); }
inline void JobArrives(RunResults results = RunResults::Forgotten) { WindowArrival(ArrivingAs::Job, results); }

// After LOADCASE of PATH failed (LOADCASE has told the user why, the one
// message of the failure): the window names what the document holds. A file
// that could not be opened left an empty case: "Untitled", "Empty case", no
// date, and the file leaves the head of the recent list. A file opened but
// read with errors is shown as far as it was read under its own path, and
// status part 2 says it has errors. Nothing is marked changed: Analyze reads
// the file again (and refuses it as long as it has errors).
void CaseNotLoaded(const std::string& path);
// Why the case shown is not run: a file read with errors is shown as far as
// it was read, edited or not, until it is mended and loaded again (its
// reading would only tell the same errors again). Blank when it may be run.
std::string CaseNotLoadedRefusal();
// The log line of a load that left no case: a stop the user asked for is
// no failure.
const char* CaseLoadEndLine();

// Closes every modeless window of the case (see CaseWindows).
void CloseCaseWindows();

// How often the window took a case or job in since the program started.
int ArrivalCount();

}  // namespace solvarion::ui
