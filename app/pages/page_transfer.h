// Transfer between the case document and the fifteen tab pages: the refresh
// of every page from the document (SHOW_PARAMETERS), the read-back of the
// plain value controls before a save (GET_PARAMETERS), and the checks of the
// value pages when they are left or a run starts (SAVEPARAM).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "case/pending_graphics.h"
#include "case/tables/table_store.h"  // CurrentTable

class QFont;

namespace solvarion::ui {

// ---- Routines ----
// Refreshes every tab page and the case labels of the main window.
void SHOW_PARAMETERS();
// Shows the plot command at CurrentPlot on the Graphics Setup page (number
// field, command line, option boxes) after Prev or Next moved it; nothing
// when there is no such command.
void ShowCurrentPlotCommand();
// Reads the plain value controls of the pages back into RunParameters.
void GET_PARAMETERS();
// Reads and checks the values of page TAB (4, 12 and 14 act); REFUSED := TAB
// when the page refuses to be left, untouched otherwise.
void SAVEPARAM(int tab, int& refused);
// Fits TEND to TSTART and TTRAIN; true when TEND was raised without the
// field showing it (the caller refreshes the pages).
bool CHECK_TIME();
// True when the pulses do not fit into the irradiation time.
bool CHECK_DOSE();
// The run's message (line breaks for the box) when it refuses SETTINGS (the
// pages' by default) as the case would be saved: one against another
// (prints and times, pulses and dose); blank when it takes them.
std::string SettingsConflict(const RunParametersRecord& settings = RunParameters);
// When the run refuses those settings: its message, the page of a value that
// makes the refusal in front (page TAB when it holds one, else the page
// shown, else the first), the focus on that value; REFUSED := that tab and
// true. With TAB > 0 only a refusal a value of page TAB makes counts.
bool SettingsRefused(int tab, int& refused);
// While one lives, the page checks are a save's: a value missing because
// the window could not read its line (kept as written, and written back
// where it stood) refuses nothing; elsewhere the checks that would judge
// it name that line instead.
class SaveChecks {
 public:
  SaveChecks();
  ~SaveChecks();
  SaveChecks(const SaveChecks&) = delete;
  SaveChecks& operator=(const SaveChecks&) = delete;

 private:
  bool was_;
};
// The run's verdict on VALUE, read from the text TYPED of a page field, as
// the setting KEY: blank when the run takes it, else the run's message with
// the setting as typed ("TEMP MUST BE POSITIVE: TEMP=0"). The value is
// judged as the case writer spells it, which is what the run reads.
std::string SettingRefusal(std::string_view key, double value, std::string_view typed);
std::string SettingRefusal(std::string_view key, int value, std::string_view typed);
// The same for the text TYPED itself (an empty field: "INVALID NUMBER: TEND=").
std::string SettingRefusal(std::string_view key, std::string_view typed);

// The first-step and maximum-step rows of the Integration Parameters page:
// the number field, the button that makes the row automatic (infinite), and
// the button and label shown instead, which bring the number back.
struct StepRow {
  int field, toAutomatic, toNumber, label;
};
inline constexpr StepRow FirstStepRow{1025, 1055, 1044, 1322};
inline constexpr StepRow MaxStepRow{1026, 1043, 1045, 1323};
// Shows ROW of PAGE as automatic (the number field hidden) or as a number.
void ShowStepRow(DialogObject& page, const StepRow& row, bool automatic);

// IN split into TAB-separated columns at DELIM (at most N breaks).
std::string TABSPLIT(std::string_view in, std::string_view delim, int n);

// ---- Item forms of the list boxes (exposed for the editors and tests) ----
// A case line with a "!" comment as two TAB-separated columns.
std::string TabbedCommentForm(std::string_view line);
// A reaction line: equation, parameters, comment in columns.
std::string ReactionItem(std::string_view line);
// An exchange equation item; LINE's "d(X)/dt" letters are lower-cased in place.
std::string ExchangeItem(std::string& line);
std::string SymbolItem(int i);
std::string RefreshableItem(int i);
std::string NuclearReactionItem(const std::string& line);

// Column stops of list box ID, in pixels (as last set by the refresh).
void SetListColumnStops(DialogObject& dialog, int id, std::vector<int> pixels);
std::vector<int> ListColumnStops(DialogObject& dialog, int id);
// Moves the stops of list ID so that every column's text (in FONT) ends
// before the next column starts; stops never move left of where they are.
void WidenListColumnStops(DialogObject& dialog, int id, const QFont& font);

// ---- State of the Graphics Setup and Tabular Data pages ----
// (CurrentPlot, JobState and JobSteps: app/services/services.h)
extern PlotCommandRecord CurrentPlotCommand;   // its parsed form
using solvarion::CurrentTable;                 // table shown, 0 = none chosen
extern std::string TableHeadText;              // kind word of the current table's head (50)
// TableGraphView: app/services/shell_state.h.

// Installs the page side of the case document (refresh, read-back, the page
// controls of the defaults and of loading). Done once at start-up; the
// program's library installs it when it is loaded.
void InstallCaseWindowHooks();

}  // namespace solvarion::ui
