// State areas of the desktop program that the shell and the case, run,
// graph and table commands share. Each is defined once here: a variable of
// class type must never have two definitions (its constructor and destructor
// would run twice).
#include "app/services/shell_state.h"

#include <string>

#include "app/services/services.h"

namespace solvarion::ui {

std::string CaseName;
std::string JobName;
bool CaseOnDisk = false;
bool JobOnDisk = false;
bool JobStarting = false;
std::string ReportFileName;
std::string LastSaveFileName;
int CurrentTab = 0;
int CurrentPlot = 0;
bool TableGraphView = false;
bool TimesEdited = false;
bool ShownTextEditable = false;
std::string TitleText;
std::string EditorPath;
std::string SearchText;

}  // namespace solvarion::ui
