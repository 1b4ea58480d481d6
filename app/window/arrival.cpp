#include "app/window/arrival.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QWidget>

#include <filesystem>
#include <system_error>

#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_table.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/shell_state.h"
#include "app/services/timers.h"
#include "app/window/layout.h"
#include "app/window/message_filter.h"
#include "app/window/shell.h"
#include "app/window/status_toolbar.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_read_port.h"
#include "case/jobs/job_document.h"
#include "case/plots/plot_commands.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/reports/graphics_table.h"

namespace solvarion::ui {

namespace {

int Arrivals = 0;

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !Trim(path).empty() && std::filesystem::is_regular_file(Trim(path), ec);
}

// The report of the case named now.
std::string ReportOfCase() {
  const std::string name = Trim(CaseName);
  if (name.empty()) return {};
  return std::filesystem::path(name).replace_extension(".res").string();
}

// The Text Output page shows nothing of a file before; only the name of the
// present case's own report stays, for the show commands.
void ForgetShownText() {
  if (Trim(ShownFileName) != ReportOfCase() || !IsFile(ShownFileName)) ShownFileName.clear();
  ShownTextEditable = false;
  KillTimer(TimerProc::U);
  WatchedFileName.clear();
  DialogObject& page = DialogTable[107];
  DLGPUTTEXT(page, 1015, "");
  DLGPUTTEXT(page, 1208, ShownFileName);
  DLGPUTINT(page, 1252, 1, dlg_position);
  DLGPUTLOGICAL(MainDialog(), 1039, false, dlg_visible);
  DLGPUTTEXT(MainDialog(), 1011, TabTexts[5], TabIndex[5]);
  SaveButtonTip.clear();
}

// The graph page: no results of another case, the limits and the mouse
// read-out of the last graph gone, the window over the whole x range.
void ForgetGraph(RunResults results) {
  if (results == RunResults::Forgotten) {
    GraphicsTable.release();
    GraphicsTableStop.clear();
    ForgetPlotExpressionsOfRun();
  }
  DialogObject& graph = DialogTable[112];
  for (int id : {1267, 1266, 1269, 1270}) DLGPUTTEXT(graph, id, "");
  for (int id : {1271, 1272, 1269, 1270}) DLGPUTLOGICAL(graph, id, false, dlg_visible);
  DLGPUTINT(graph, 1262, 1000, dlg_pagestep);
  DLGPUTINT(graph, 1262, 0, dlg_position);
  DLGPUTINT(graph, 1263, 0, dlg_position);
  GraphNoticeShown = false;
}

// Every list of the pages at its first row and column, every formula area
// at its start.
void ListsAndFormulasAtStart() {
  for (int templateId : PageTemplates) {
    if (!DialogTable.find(templateId)) continue;
    DialogObject& page = DialogTable[templateId];
    if (QWidget* w = page.window())
      for (QAbstractItemView* list : w->findChildren<QAbstractItemView*>()) {
        list->verticalScrollBar()->setValue(0);
        list->horizontalScrollBar()->setValue(0);
      }
    if (page.control(1211)) DLGPUTINT(page, 1211, 0, dlg_position);
  }
  DLGPUTINT(DialogTable[105], 1018, 1, dlg_position);
  FormulaTexts = FormulaTextsRecord{};
  // The lines to highlight again were lines of the case before.
  ListSelections = ListSelectionsRecord{};
}

// The Identification page shows the job controls exactly for a job.
void JobControls(ArrivingAs as) {
  const bool job = as == ArrivingAs::AsBefore ? JobState.JobMode : as == ArrivingAs::Job;
  if (JobState.JobMode != job) JobState.JobMode = job;
  DLGPUTLOGICAL(DialogTable[154], 1055, job && JobState.StepCount >= 1, dlg_enabled);
  // Laid out now, not later: the page is shown right away.
  RESIZE_SOLVARION();
}

}  // namespace

void CloseCaseWindows() {
  for (int id : LibrarianTemplates())
    if (DialogTable.find(id))
      if (QWidget* w = DialogTable[id].window()) w->hide();
  LibrarianOpen.fill(false);
}

void WindowArrival(ArrivingAs as, RunResults results, CaseWindows windows) {
  ++Arrivals;
  if (windows == CaseWindows::Closed) CloseCaseWindows();
  ForgetShownText();
  ForgetGraph(results);
  // The end concentrations saved by the last completed run ("Last saved")
  // are its case's, never another's; a new run of the same case leaves
  // them on offer until it completes with its own, as a failed run writes
  // none.
  if (results == RunResults::Forgotten && windows == CaseWindows::Closed) LastSaveFileName.clear();
  // The last action announced was about what was there before.
  if (results == RunResults::Forgotten) SETSTATUSTEXT(3, "");
  JobControls(as);
  ListsAndFormulasAtStart();
}

const char* CaseLoadEndLine() { return CaseReadWasStopped() ? "Loading stopped" : "Loading failed"; }

std::string CaseNotLoadedRefusal() {
  if (CaseLoaded || (!CaseChanged && Trim(CaseFileDate).empty())) return {};
  return "The case file " + Trim(CaseName) + " was not loaded\rMend the file and load it again";
}

void CaseNotLoaded(const std::string& path) {
  CaseLoaded = false;
  CaseChanged = ReactionsEdited = false;
  CaseOnDisk = false;
  const bool opened = !CaseFileDate.empty();
  const PathPartsRecord parts = SplitPath(Trim(path));
  if (opened) {
    CaseName = Trim(path);
    SETSTATUSTEXT(2, "Case file [" + Trim(parts.Name) + Trim(parts.Extension) + "] has errors");
  } else {
    // A read the user stopped left the empty case; the file stays on the
    // recent list (it may be opened again).
    const bool stopped = CaseReadWasStopped();
    if (!stopped && Trim(Settings.RecentCases[1]) == Trim(path)) Settings.RecentCases[1].clear();
    CaseName = "Untitled";
    CaseLoaded = true;  // an empty case, as after New
    SORT_PROJ(false);
    SETSTATUSTEXT(2, "Empty case");
    if (stopped) SETSTATUSTEXT(3, "Loading stopped");
  }
  SETSTATUSTEXT(1, "");
  PathParts = SplitPath(CaseName);
  ReportFileName.clear();
  DLGPUTTEXT(MainDialog(), 1006, CaseName);
  DLGPUTTEXT(MainDialog(), 1099, "Case file");
}

int ArrivalCount() { return Arrivals; }

}  // namespace solvarion::ui
