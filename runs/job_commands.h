// The job commands of the window: the job list page (JOB_CONTROL, declared
// with the services), Run job (SOLVARIONJOBSTART) with its poll, and the
// window's side of reading and writing job files.
#pragma once
#include <string>

namespace solvarion::ui {

// Connects the job document to the window: a missing case file of a job
// is chosen in the open-file dialog, and CaseName follows every case the
// job commands load.
void InstallJobWindow();
// LOADJOB and SAVEJOB as the runs room registers them (Services()): the job
// file of JobName loaded into the job document (REPORT: say how it went),
// and saved from it.
bool LoadJobFile(bool report);
bool SaveJobFile();

// One tick of the job's poll (TimerProc::JobPoll).
void JOBTIMER();

// The case filter of the job list's file dialogs.
inline constexpr const char* JobCaseFilter = "Solvarion case (*.slc,*.dat)|*.slc;*.dat|Any file|*.*||";

}  // namespace solvarion::ui
