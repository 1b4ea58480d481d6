// The window's side of the job file: LOADJOB and SAVEJOB on the present job
// file JobName, with the open-file dialog for a missing case file.
#include <memory>
#include <string>

#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/window/message_port.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "case/jobs/job_document.h"
#include "case/jobs/job_file.h"
#include "engine/base/messages.h"
#include "runs/job_commands.h"

namespace solvarion::ui {

namespace {

class WindowJobHooks final : public JobWindowHooks {
 public:
  std::string chooseCaseFile(const std::string& missing) override {
    std::string file = missing;
    FIND_FILEW(DialogTable[154].window(), file, "Solvarion case for next job step", JobCaseFilter);
    return file;
  }
  // The path field shows it too: Go and Save as read the case's name there.
  // A job's next step is prepared on a thread of its own: the window thread
  // takes the name.
  void caseNamed(const std::string& path) override {
    RunOnUiThread([path] {
      CaseName = path;
      DLGPUTTEXT(MainDialog(), 1006, path);
    }, false);
  }
  bool correctStepCase(const std::string& question, const std::string&, const std::string&) override {
    return ASK_YN(question);
  }
};

}  // namespace

void InstallJobWindow() {
  static const auto hooks = std::make_shared<WindowJobHooks>();
  SetJobWindowHooks(hooks);
}

bool LoadJobFile(bool report) {
  InstallJobWindow();
  const bool read = solvarion::LOADJOB(JobName, report);
  // A step whose DURATION is not its case's runs for its case's time: the
  // job as read differs from its file, and the log says why, as the runner
  // does.
  if (read)
    for (const std::string& notice : StepDurationNotices(JobName)) LogWrite(notice);
  return read;
}

bool SaveJobFile() { return solvarion::SAVEJOB(JobName); }

}  // namespace solvarion::ui
