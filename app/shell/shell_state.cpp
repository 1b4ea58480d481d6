// State areas of the desktop program that the case, run, graph and table
// commands share. Each is defined once here: a variable of class type must
// never have two definitions (its constructor and destructor would run twice).
#include <string>
#include <vector>

#include "app/commands/case_commands.h"
#include "app/pages/page_transfer.h"
#include "app/shell/field_checks.h"
#include "app/shell/services.h"
#include "graphics/print_results.h"
#include "runs/run_command.h"

namespace solvarion::ui {

std::string CaseName;
std::string JobName;
bool CaseOnDisk = false;
bool JobOnDisk = false;
std::string ReportFileName;
std::string LastSaveFileName;
int CurrentPlot = 0;
PlotCommandRecord CurrentPlotCommand;
std::string TableHeadText;
double EditedSymbolValue = 0.0;
bool CaseSaved = false;
bool JobSaved = false;
WorkerThreadRecord WorkerThread;

}  // namespace solvarion::ui
