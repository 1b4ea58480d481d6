// The deferred start-up and the log file. The start-up reaches the rooms
// above the shell only through the registry (the tab switch, LOADJOB) and
// the case document's window hook (the refresh of the pages).
#include "app/window/startup_log.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/dialogs/dialog_layer.h"
#include "app/services/registry.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/shell_state.h"
#include "app/services/timers.h"
#include "app/window/arrival.h"
#include "app/window/fonts.h"
#include "app/window/layout.h"
#include "app/window/shell.h"
#include "app/window/status_toolbar.h"
#include "case/jobs/job_file.h"
#include "case/case_check.h"
#include "case/check_unanswered.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

std::string VersionText = "3.90";
std::string BuildDateText = "1-jun-2018";
std::string NoticeText = "Chemical and radiation-chemical kinetics workbench";
std::string StartDateText;
std::string CommandLineArgument;
int EmptyCaseWarningDelayMs = 1000;

namespace {

// The command line as its bytes: a path is the file system's bytes, which
// no text decoding may change.
std::vector<std::string>& Arguments() {
  static std::vector<std::string> args;
  return args;
}

// The first argument after the program's name, blank when none.
std::string FirstArgument() {
  if (Arguments().size() < 2) return {};
  // Named from the folder the program started in: loading a case moves the
  // current folder, so the name is made whole at once.
  const std::string given = Arguments()[1];
  std::error_code ec;
  const std::filesystem::path whole = std::filesystem::absolute(given, ec);
  return ec || given.empty() ? given : whole.lexically_normal().string();
}

// The case reader's error lines go to the log file.
class LogFileSink : public CaseLog {
 public:
  void line(std::string_view text) override { LogWrite(std::string(text)); }
};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string NameAndExtension() { return Trim(PathParts.Name) + Trim(PathParts.Extension); }

std::string ReportOf(const PathPartsRecord& p) { return Trim(p.Drive) + Trim(p.Folder) + Trim(p.Name) + ".res"; }

void BlankFirstRecent(const std::string& path) {
  if (Trim(Settings.RecentCases[1]) == Trim(path)) Settings.RecentCases[1].clear();
}

// The controls of the pages in their start state.
void PageControlsAtStart() {
  DialogObject& tables = DialogTable[140];
  DLGPUTLOGICAL(tables, 1501, true);
  DLGPUTLOGICAL(tables, 1274, false, dlg_visible);
  DLGPUTLOGICAL(tables, 1463, false);
  DLGPUTINT(DialogTable[154], 1485, 1, dlg_minimum);
  DialogObject& output = DialogTable[117];
  DLGPUTINT(output, 1162, 2, dlg_minimum);
  DLGPUTINT(output, 1162, 12, dlg_maximum);
  DialogObject& misc = DialogTable[118];
  DLGPUTINT(misc, 1513, 3, dlg_itemcount);
  DLGPUTTEXT(misc, 1513, "J / (K x mol)", 1);
  DLGPUTTEXT(misc, 1513, "kcal / (K x mol)", 2);
  DLGPUTTEXT(misc, 1513, "User defined", 3);
  DLGPUTINT(misc, 1513, 1, dlg_current);
  DLGPUTLOGICAL(misc, 1068, false, dlg_enabled);
  DLGPUTLOGICAL(DialogTable[107], 1209, false);
  DialogObject& setup = DialogTable[143];
  DLGPUTINT(setup, 1221, 1, dlg_minimum);
  DLGPUTINT(setup, 1221, 3, dlg_maximum);
  DLGPUTINT(setup, 1221, 2, dlg_position);
  DialogObject& curves = DialogTable[183];
  DLGPUTLOGICAL(curves, 1568, false);
  DLGPUTLOGICAL(curves, 1569, false);
  SaveButtonTip.clear();
}

void SetMenuChecks() {
  for (int i = 0; i < 3; ++i)
    if (QAction* a = DlgMenuAction(MainDialog(), 30041 + i)) {
      a->setCheckable(true);
      a->setChecked(Settings.WindowFontSize == 8 + 2 * i);
    }
  if (QAction* a = DlgMenuAction(MainDialog(), 30033)) {
    a->setCheckable(true);
    a->setChecked(Settings.ShowButtonTips);
  }
  if (QAction* a = DlgMenuAction(MainDialog(), 30034)) {
    a->setCheckable(true);
    a->setChecked(Settings.DebugMode);
  }
}

// The case or job ("Case", "Job") named by the settings' start file: NAME
// gets the path, shown in field NAMEFIELD of DIALOG; LOAD reads it (true:
// loaded), ONDISK tells that it came from its file.
struct StartFile {
  std::string kind;
  std::string& name;
  DialogObject& dialog;
  int nameField;
  bool job;
  std::function<bool()> load;
  bool& onDisk;
};

void LoadStartFile(const StartFile& f) {
  const std::string lower = Lower(f.kind);
  f.name = Settings.StartFile;
  SETSTATUSTEXT(2, f.kind + " file: " + f.name);
  DLGPUTTEXT(f.dialog, f.nameField, f.name);
  PathParts = SplitPath(f.name);
  ReportFileName = ReportOf(PathParts);
  if (!FileExists(f.name)) {
    // Something that is no regular file (a folder, a FIFO, a link to a
    // device) is never read, and the user is told why the case is empty; a
    // start file that is gone is dropped without a word.
    std::error_code ec;
    const auto type = std::filesystem::status(f.name, ec).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none)
      WARN("Unable to open the " + lower + " file " + Trim(f.name) + "\r" +
           FileErrorText(type == std::filesystem::file_type::directory ? EISDIR : NotRegularFileCode) +
           "\rAn empty " + lower + " is started");
    DEFAULT_VALUES();
    BlankFirstRecent(f.name);
    SORT_PROJ(f.job);
    SETSTATUSTEXT(2, "Empty " + lower);
    DLGPUTTEXT(f.dialog, f.nameField, "Untitled");
    // An empty job has an empty case: the case field names it too.
    if (f.job && Trim(CaseName).empty()) {
      CaseName = "Untitled";
      DLGPUTTEXT(MainDialog(), 1006, CaseName);
    }
    f.onDisk = false;
    CaseWindow().showParameters();
    return;
  }
  DLGPUTTEXT(SplashDialog(), 1145, "Loading " + f.kind + " [" + NameAndExtension() + "]");
  LogWrite("------------------");
  LogWrite("Loading " + f.kind + " file " + Trim(f.name));
  if (f.load()) {
    SORT_PROJ(f.job);
    SETSTATUSTEXT(1, "Ready for Analysis");
    SETSTATUSTEXT(2, f.kind + " file [" + NameAndExtension() + "] loaded");
    LogWrite("- ok -");
    f.onDisk = true;
  } else if (!f.job) {
    // LOADCASE has told why: the window names what it shows.
    if (!InputErrorsFound) LogWrite(CaseLoadEndLine());
    CaseNotLoaded(f.name);
  } else if (!InputErrorsFound) {
    if (JobReadWasStopped()) {
      LogWrite("Loading stopped");
      SETSTATUSTEXT(3, "Loading stopped");
    } else {
      WARN("Error loading " + f.kind + " file " + Trim(f.name));
      LogWrite("Loading failed");
    }
    BlankFirstRecent(f.name);
    f.name = "Untitled";
    SORT_PROJ(f.job);
    SETSTATUSTEXT(2, "Empty " + lower);
    DLGPUTTEXT(f.dialog, f.nameField, "Untitled");
    // An empty job has an empty case, as after New: no step the read named
    // (one it stopped in, a missing one) stays the case Analyze would run.
    CaseName = "Untitled";
    DLGPUTTEXT(MainDialog(), 1006, CaseName);
  }
  // Every page shows what was read, as after File > Load: the Graphics Setup
  // option boxes, cleared by the load, show the plot command again.
  CaseWindow().showParameters();
}

}  // namespace

RunRefusalTold LastRunRefusal;

bool TellRunRefusal(const std::string& file, const std::string& what, bool loaded) {
  const CaseRefusal refusal = loaded ? CheckLoadedCase(file) : CheckCaseFile(file);
  LastRunRefusal = {};
  if (!refusal) return false;
  if (CheckCancelled(refusal)) {
    LogWrite("The check of " + what + " was cancelled (" + file + ")");
    SETSTATUSTEXT(3, "The check of " + what + " was cancelled");
    return true;
  }
  const bool unanswered = CheckUnanswered(refusal);
  if (!unanswered) LastRunRefusal = {file, what, refusal.message.substr(0, refusal.message.find('\r'))};
  LogWrite((unanswered ? "The check of " + what + " gave no verdict (" : "The run refuses " + what + " (") + file +
           "):");
  std::string text = refusal.text();
  for (std::size_t cut; (cut = text.find('\r')) != std::string::npos; text.erase(0, cut + 1)) LogWrite(text.substr(0, cut));
  LogWrite(text);
  SETSTATUSTEXT(3, (unanswered ? "The check of " + what + " gave no verdict" : "The run refuses " + what) +
                       " - see the log");
  return true;
}

namespace {

void LoadStartCase() {
  LoadStartFile({"Case", CaseName, MainDialog(), 1006, false,
                 [] {
                   CaseLoaded = LOADCASE(CaseName, true);
                   if (CaseLoaded) TellRunRefusal(Trim(CaseName), "this case", true);
                   return CaseLoaded.load();
                 },
                 CaseOnDisk});
}

void LoadStartJob() {
  DialogObject& ident = DialogTable[154];
  JobArrives();
  LoadStartFile({"Job", JobName, ident, 1483, true,
                 [&ident] {
                   JobState.JobOpen = LOADJOB(true);
                   DLGPUTLOGICAL(ident, 1055, JobState.JobOpen, dlg_enabled);
                   return JobState.JobOpen;
                 },
                 JobOnDisk});
}

}  // namespace

std::string FormatStartDate(int year, int month, int day, int hour, int minute) {
  static const char* months[] = {"-jan-", "-feb-", "-mar-", "-apr-", "-may-", "-jun-",
                                 "-jul-", "-aug-", "-sep-", "-oct-", "-nov-", "-dec-"};
  char text[32];
  std::snprintf(text, sizeof text, "%02d%s%04d %02d:%02d ", day, months[std::clamp(month, 1, 12) - 1], year, hour,
                minute);
  return text;
}

void SetCommandLine(std::vector<std::string> arguments) { Arguments() = std::move(arguments); }

void LogWrite(const std::string& line) { CH(LogUnit).writeLine(Trim(line)); }

void WriteLogHeader() {
  LogWrite("Solvarion (Version " + Trim(VersionText) + ") - started on " + StartDateText);
  // Written list-directed: a blank goes before the text.
  LogWrite("  --- Error log ---");
}

void InstallCaseDocument() { SetCaseLog(std::make_shared<LogFileSink>()); }

// The deferred start-up's timer: once the message loop runs.
void TIMERPROCI() {
  SOLVARIONINI(false);
  SelectTab(2);
  StartTimerProc(TimerProc::J, 10);
}

void SOLVARIONINI(bool skip) {
  DialogObject& main = MainDialog();
  InstallCaseDocument();
  const QDateTime now = QDateTime::currentDateTime();
  StartDateText = FormatStartDate(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                                  now.time().minute());
  WriteLogHeader();
  CommandLineArgument = FirstArgument();
  DLGPUTTEXT(SplashDialog(), 1008, "Version " + Trim(VersionText));
  DLGPUTTEXT(SplashDialog(), 1289, Trim(NoticeText));
  DLGSETCAPTION(main, "Solvarion " + Trim(VersionText));

  // Defaults of the settings and of the window's working state.
  SetSettingDefaults(Settings);
  CurrentPlot = 0;
  RunParameters.PlotCommandCount = 0;
  EditorPath.clear();
  WatchedFileName.clear();
  SearchText.clear();
  CaseName.clear();
  CaseFileDate.clear();  // the date read out is the case's that comes in
  FormulaTexts = FormulaTextsRecord{};
  CurrentTab = 2;
  UnbalancedSystem = false;
  DataFileCount = 0;
  JobState.StepCount = 0;
  JobState.JobCycles = 1;
  TimesEdited = false;
  TableGraphView = false;
  PageControlsAtStart();

  const bool read = !skip && ReadSettingsFile(ModulePaths.SettingsFile, Settings);
  // The File menu shows the files of the list only, none when it is empty.
  SORT_PROJ(false);
  if (read) ApplyWindowPlacement(Settings);
  SetMenuChecks();
  CreateWindowFonts(Settings.WindowFontSize, false);
  // Nothing shown of a case or job before (the start without settings file
  // comes after them): a case comes in, the job branch below makes it a
  // job. Before the status bar speaks of the settings file.
  ReportFileName.clear();
  CaseArrives();
  // The bars of a first start are reused by the start without settings file.
  if (!StatusBarWindow()) {
    const int edges[3] = {150, 500, -1};
    CREATESTATUSBAR(3, edges, 201);
  }
  STATUS(ModulePaths.SettingsFile);
  if (!ToolBarWindow()) BUILDTOOLBAR();

  CaseLoaded = CaseChanged = JobState.JobChanged = ReactionsEdited = false;
  RunActive = false;
  ShownTextEditable = false;
  JobState.JobOpen = false;
  CaseOnDisk = JobOnDisk = false;

  if (!Trim(CommandLineArgument).empty()) Settings.StartFile = Trim(CommandLineArgument);
  PathParts = SplitPath(Trim(Settings.StartFile));
  PathParts.Extension = Lower(PathParts.Extension);
  const bool blankStart = Trim(Settings.StartFile).empty();
  if (blankStart) {
    DEFAULT_VALUES();
    SETSTATUSTEXT(2, "No data");
    DLGPUTTEXT(main, 1006, "Untitled");
    CaseWindow().showParameters();
    CaseName = "Untitled";
  } else if (PathParts.Extension == ".slj") {
    LoadStartJob();
  } else {
    LoadStartCase();
  }

  if (QWidget* w = main.window()) {
    w->show();
    const QRect frame = w->frameGeometry();
    LayoutWidth = std::max(frame.width(), 680);
    LayoutHeight = std::max(frame.height(), 480);
  }
  CurrentTab = 0;
  SelectTab(1);
  CallHandler("CHANGETABSUB", main, 1011, dlg_click);

  // A first start: the empty-case notice a moment later, while the window
  // stays responsive. It is dropped when the window closed or the user
  // already took up a case meanwhile.
  if (!read && blankStart && main.window()) {
    QTimer::singleShot(std::max(0, EmptyCaseWarningDelayMs), main.window(), [] {
      if (!MainWindow() || CaseLoading || CaseLoaded || CaseChanged || Trim(CaseName) != "Untitled") return;
      if (QWidget* s = SplashDialog().window()) s->hide();
      MainWindow()->show();
      WARN("An empty (default) case is loaded - fill in data or load an existing case file");
      DEFAULT_VALUES();
    });
  }
  TIPS_INIT();
}

}  // namespace solvarion::ui
