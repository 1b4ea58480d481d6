// Entry points of the neighbouring areas that the shell binds and calls:
// the run and job commands, the case-section editors, graphics and printing,
// tabular data, the case document and the other parts of the shell. Dialog
// handlers are bound by name from the rooms' registrations, so the shell
// never calls one directly (app/services/registry.h: RegisterHandler,
// CallHandler); a name nobody registered answers "Not yet programmed". The
// other services (LOADJOB, SAVEJOB, RunBusy, PrintCommand, SaveResultCommand,
// BALANCE_ANALYSIS, AUTO_XSCALE, DRAWEXPRESSION, DRAWREACTIONS, PAINT_SETUP,
// ACCELCHAR, EXITCOMMAND) go through Services().
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/dialog_layer.h"
#include "case/case_document.h"
#include "case/case_files.h"
#include "case/jobs/job_document.h"

class QPainter;
class QWidget;
class QObject;
class QEvent;

namespace solvarion::ui {

using D = DialogObject;

// ---- Runs, jobs and file commands ----
void JOB_CONTROL(D& dialog, int id, int kind);
void SOLVARIONCASEFILE(D& dialog, int id, int kind);
void SOLVARIONGO(D& dialog, int id, int kind);
void SOLVARIONJOBFILE(D& dialog, int id, int kind);
void SOLVARIONJOBSTART(D& dialog, int id, int kind);
// The present job file JobName (runs/job_file_commands.cpp); REPORT: warn
// and offer a replacement for a missing case file.
bool LOADJOB(bool report);
bool SAVEJOB();
// A run is in progress or its outcome has not been handled yet (Go, Run job).
bool RunBusy();
// Stops the run in progress (Go or Run job) and returns once its worker has
// been joined and its outcome handled: the report and tables are complete
// and the case is read again. Nothing when no run is in progress.
void StopRunAndWait();
void SAVEFILE(D& dialog, const std::string& file);
// FILE: proposed path in, chosen path out (blank: cancelled).
void SAVE_FILEW(QWidget* owner, std::string& file, const std::string& title, const std::string& filter);
// Puts the present case (or job) at the top of the recent list and rewrites
// the recent entries of the File menu.
void SORT_PROJ(bool isJob);

// Run and job state the shell reads (owned by the run and job commands).
// The present case / job was loaded from its file.
extern bool CaseOnDisk;
extern bool JobOnDisk;
// Run job was given and the job's first run has not begun: its steps are
// read and checked inside the window's waits. The job is busy (RunBusy).
extern bool JobStarting;
// JobStarting for its lifetime (window thread).
class JobStartingFlag {
 public:
  JobStartingFlag() { JobStarting = true; }
  ~JobStartingFlag() { JobStarting = false; }
  JobStartingFlag(const JobStartingFlag&) = delete;
  JobStartingFlag& operator=(const JobStartingFlag&) = delete;
};
// The report of the present case and the restart save file of the last run.
extern std::string ReportFileName;
extern std::string LastSaveFileName;
// The job in memory: case/jobs/job_document.h (JobState.JobChanged,
// JobOpen, JobMode, JobCycles, the steps in JobSteps).
using solvarion::JobState;
using solvarion::JobSteps;

// ---- Case-section editors and balance analyzer ----
void BALANCE_ANALYSIS();
// The species a run of the case as it stands now would have: those of the
// enabled reactions and the exchange equations, counted only up to
// ENOUGH + 1 (whether there are more than ENOUGH is all a page asks).
int CaseSpeciesCount(int enough);
void BLOCK_COMMENT_EDITOR(D& dialog, int id, int kind);
void CONCENTRATIONS_EDITOR(D& dialog, int id, int kind);
void CONCENTRATIONS_EDITOR_CHECK(D& dialog, int id, int kind);
void CONCENTRATIONS_LIBRARIAN(D& dialog, int id, int kind);
void EXCHANGE_EDITOR(D& dialog, int id, int kind);
void EXCHANGE_LIBRARIAN(D& dialog, int id, int kind);
void G_VALUES_EDITOR(D& dialog, int id, int kind);
void G_VALUES_SETUP(D& dialog, int id, int kind);
void G_VALUES_LIBRARIAN(D& dialog, int id, int kind);
void IDENTIFICATION_EDITOR(D& dialog, int id, int kind);
void IDENTIFICATION_INIT(D& dialog, int id, int kind);
void ISOTOPES_EDITOR(D& dialog, int id, int kind);
void ISOTOPES_LIBRARIAN(D& dialog, int id, int kind);
void REN_SETUP(D& dialog, int id, int kind);
void GIS_SETUP(D& dialog, int id, int kind);
void MISC_EDITOR(D& dialog, int id, int kind);
void HCV_DATA(D& dialog, int id, int kind);
void OUTPUTCONTROL(D& dialog, int id, int kind);
void REACTION_ANALYSIS_SETUP(D& dialog, int id, int kind);
void BALANCE_HELP_SETUP(D& dialog, int id, int kind);
void REACTION_WARNING_SETUP(D& dialog, int id, int kind);
void REACTIONS_EDITOR(D& dialog, int id, int kind);
void REACTION_SETUP(D& dialog, int id, int kind);
void REACTION_SPIN(D& dialog, int id, int kind);
void REACTIONS_LIBRARIAN(D& dialog, int id, int kind);
void REFRESHABLE_EDITOR(D& dialog, int id, int kind);
void REFRESHABLE_LIBRARIAN(D& dialog, int id, int kind);
void SSD_EDITOR(D& dialog, int id, int kind);
void SSD_SETUP(D& dialog, int id, int kind);
void SYMBCONST_EDITOR(D& dialog, int id, int kind);
void SYMBCONST_LIBRARIAN(D& dialog, int id, int kind);

// ---- Graphics, formulas and printing ----
void AUTO_XSCALE();
void CURVE_SETUP(D& dialog, int id, int kind);
void DATAFILES(D& dialog, int id, int kind);
void DATAFILES_HANDLER(D& dialog, int id, int kind);
void DRAWEXPRESSION(D& dialog, int id, const std::string& text, int a, int b);
void DRAWREACTIONS(D& dialog, int id, int count);
void GRAPHIC_DETAILS(D& dialog, int id, int kind);
void PAINT_SETUP(D& dialog);
void PLOTEXPRESSION_EDITOR(D& dialog, int id, int kind);
void PLOTEXPRESSION_SPIN(D& dialog, int id, int kind);
void PLOTREACTIONS(D& dialog, int id, int kind);
void SAVEFORMULA(D& dialog, int id, int kind);
void SCROLL_EXPRESSION(D& dialog, int id, int kind);
// The plot command shown on the Graphics Output page (1-based, 0 none).
extern int CurrentPlot;

// ---- Tabular data ----
void TABLE_EDITOR(D& dialog, int id, int kind);
void TABLE_BUILDER(D& dialog, int id, int kind);
void TABLE_BUILDER_SUB(D& dialog, int id, int kind);
void TABLE_ADDER(D& dialog, int id, int kind);
void ADDTABLE(D& dialog, int id, int kind);
void TABLE_LIBRARIAN(D& dialog, int id, int kind);
void TABLE_CHANGE(D& dialog, int id, int kind);
void TABLE_EDITOR_SUB(D& dialog, int id, int kind);

// ---- Picture areas ----
// The graph of the Graphics Output page and the table graph of the Tabular
// Data page, drawn by the painter set for the area (the graphics and tables
// registrations set theirs with OnPainter, graphics/painter_canvas.h, which
// hands the renderer a canvas). An area without a painter stays blank.
enum class PictureArea { Graph, TableGraph };
using PicturePainter = std::function<void(QPainter& dc, QWidget* window, int id)>;
void SetPicturePainter(PictureArea area, PicturePainter painter);
void PaintPicture(PictureArea area, QPainter& dc, QWidget* window, int id);

// ---- Common services ----
void SETUP_YNAC(D& dialog, int id, int kind);

// ---- Other parts of the shell ----
void SOLVARIONINI(bool skip);                // deferred start-up
void SOLVARIONAPPLY(D& dialog, int id, int kind);  // command dispatcher
void CHANGETABSUB(D& dialog, int id, int kind);    // tab switch
void SCROLL_RESULT(D& dialog, int id, int kind);   // report viewer
void SEARCH_RESULT(D& dialog, int id, int kind);
// The viewer (SHOW_RESULT, ShowResultFile): app/viewer/report_viewer.h. The
// dispatcher's Edit text command: app/viewer/external_editor.h
// (EditTextCommand). Print (30018) and Save Result (30028) of the page
// shown, as the graphics room registered them:
void PrintCommand(D& dialog);
void SaveResultCommand(D& dialog);
void HELP_SELECT_EDITOR(D& dialog, int id, int kind);
void HELP(D& dialog, int id, int kind);
void INIT_SELECT_EDITOR(D& dialog, int id, int kind);
void FIND_EDITOR(D& dialog, int id, int kind);
void TEXT_LIMIT(D& dialog, int id, int kind);
// The exit command (save questions, settings, log, end of the main dialog),
// as the commands registered it (registry.h); false when the user cancelled
// and the program goes on.
bool EXITCOMMAND();

void RESIZING();                             // layout 10 ms later
void RESIZE_SOLVARION();                     // layout now
// Accelerator key of COMMAND pressed; true: consumed.
bool ACCELCHAR(int command, QObject* target);
// Message filter and mouse actions; true: consumed.
bool CHECKMESSAGE(QObject* target, QEvent* event);
void TIPS_INIT();
void UPDATE_TIP();
void REMOVE_TIP();

// ---- Case document ----
// The document's own routines and flags (case/) serve the shell directly.
// The page transfer (app/pages) refreshes the pages and reads them back; the
// rooms below it call it through the document's window hook
// (CaseWindow().showParameters() / getParameters()).
void SHOW_PARAMETERS();
void GET_PARAMETERS();
using solvarion::DEFAULT_VALUES;
using solvarion::LOADCASE;
// Reads and checks the plain values of the page at TAB; REFUSED = TAB when
// the page refuses to be left.
void SAVEPARAM(int tab, int& refused);
// Fits TEND to TSTART and TTRAIN; true when it raised TEND unseen (the
// caller refreshes the pages).
bool CHECK_TIME();
// True when the pulses do not fit into the irradiation time.
bool CHECK_DOSE();

// State the shell reads (owned by the case document and the run commands).
extern std::string CaseName;
extern std::string JobName;
using solvarion::CaseLoaded;
using solvarion::CaseChanged;
extern int CurrentTab;

// Loads the present case, CaseName, into the document.
inline bool LOADCASE(bool showmsg) { return solvarion::LOADCASE(CaseName, showmsg); }

}  // namespace solvarion::ui
