// The deferred start-up (once the message loop runs, and again for "Start
// without ini-file") and the log file "Solvarion.log": its header, its
// loading lines, and the connection of the case document to the window.
#pragma once
#include <string>
#include <vector>

namespace solvarion::ui {

// Version texts shown by the splash window and the About box.
extern std::string VersionText;    // "3.90"
extern std::string BuildDateText;  // "1-jun-2018"
extern std::string NoticeText;
// "01-jun-2018 14:05 ": day, month name, year, hour and minute of the start.
extern std::string StartDateText;
// The first command-line argument, blank when there is none.
extern std::string CommandLineArgument;
// Pause before the empty-case warning of a first start (milliseconds).
extern int EmptyCaseWarningDelayMs;

// The start date text of the given time.
std::string FormatStartDate(int year, int month, int day, int hour, int minute);

// The command line the start-up reads (the program's name first), as the
// bytes the program was given.
void SetCommandLine(std::vector<std::string> arguments);

// Writes one line to the log file (trailing blanks removed).
void LogWrite(const std::string& line);
// The run's own reader on a case file loaded: a case the window reads but
// the run refuses is told before Go (in the log, with the run's message and
// line, and on the status bar); a check cancelled or without a verdict says
// so. WHAT names the case there ("this case"). LOADED: FILE is the case the
// document was just loaded from (its check readies the checks of its
// changes). True when anything was told.
bool TellRunRefusal(const std::string& file, const std::string& what, bool loaded = false);
// The last refusal told: the case file, what it was called and the first
// line of the run's message; blank when the last case checked was taken.
// The graphs that have nothing to draw say it while that case is shown
// unchanged.
struct RunRefusalTold {
  std::string file, what, why;
};
extern RunRefusalTold LastRunRefusal;
// The two header lines of the log.
void WriteLogHeader();

// Connects the case document to the window: its error lines go to the log
// file, its refresh requests to the tab pages.
void InstallCaseDocument();

// The deferred start-up; SKIP: do not read the settings file.
void SOLVARIONINI(bool skip);

}  // namespace solvarion::ui
