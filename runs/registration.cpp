// The runs' handlers: Go.
#include "runs/registration.h"

#include "app/services/registry.h"
#include "app/services/services.h"
#include "runs/job_commands.h"
#include "runs/run_command.h"

namespace solvarion::ui {

// Puts Go and the job commands within reach by name and through service slots, leaving the run
// logic elsewhere.
void RegisterRuns() {
  RegisterHandler("SOLVARIONGO", SOLVARIONGO);
  RegisterHandler("JOB_CONTROL", JOB_CONTROL);
  RegisterHandler("SOLVARIONJOBSTART", SOLVARIONJOBSTART);
  Services().LOADJOB = LoadJobFile;
  Services().SAVEJOB = SaveJobFile;
  Services().RunBusy = RunInProgress;
  // Blocks its caller yet keeps processing events, as the poll it waits for ticks there.
  Services().StopRunAndWait = StopRunNow;
}

}  // namespace solvarion::ui
