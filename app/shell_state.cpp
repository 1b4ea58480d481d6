// State areas of the desktop program that the case, run, graph and table
// commands share. Each is defined once here: a variable of class type must
// never have two definitions (its constructor and destructor would run twice).
#include <string>
#include <vector>

#include "app/case_commands.h"
#include "app/field_checks.h"
#include "app/print_results.h"
#include "app/run_command.h"
#include "app/services.h"
#include "case/pages/page_transfer.h"

namespace solvarion::ui {

std::string CaseName;
std::string JobName;
bool JobChanged = false;
bool CaseOnDisk = false;
bool JobOnDisk = false;
std::string ReportFileName;
std::string LastSaveFileName;
JobStateRecord JobState;
std::vector<JobStepRecord> JobSteps;
int CurrentPlot = 0;
int CurrentTable = 0;
PlotCommandRecord CurrentPlotCommand;
std::string TableHeadText;
double EditedSymbolValue = 0.0;
bool CaseSaved = false;
bool JobSaved = false;
WorkerThreadRecord WorkerThread;

}  // namespace solvarion::ui
