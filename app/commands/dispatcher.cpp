// The command dispatcher: run guard, page-field events, and the click
// commands of the main window and of the progress dialog's Stop button.
#include "app/commands/dispatcher.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <tuple>
#include <utility>

#include "app/commands/case_commands.h"
#include "app/commands/page_events.h"
#include "app/dialogs/dialog_table.h"
#include "app/dialogs/dialog_values.h"
#include "app/dialogs/field_checks.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/viewer/external_editor.h"
#include "app/viewer/report_viewer.h"
#include "app/window/fonts.h"
#include "app/window/message_port.h"
#include "app/window/metric_fonts.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "app/window/status_toolbar.h"
#include "app/window/window_waits.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/user_files.h"

namespace solvarion::ui {

namespace {

bool FileExists(const std::string& path) {
  std::error_code ec;
  const std::string p = Trim(path);
  return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

// Drive, folder and name of the present case with another extension.
std::string CaseFileWith(const std::string& extension) {
  return Trim(PathParts.Drive) + Trim(PathParts.Folder) + Trim(PathParts.Name) + extension;
}

// The close in progress was given by a stop signal (TERM, HUP, INT): told
// once it is over. A signal is no user at the screen to answer whether to
// stop the work: it stops it as Stop does.
std::function<void(bool ending)> signalCloseDone;
bool signalCloseTaken = false;  // the exit command took it

bool SignalClose() { return static_cast<bool>(signalCloseDone); }

// Told whether the close ended the program (its main window gone).
void EndSignalClose() {
  if (auto done = std::exchange(signalCloseDone, nullptr)) done(MainWindow() == nullptr);
}

struct SignalCloseEnd {
  SignalCloseEnd() = default;
  SignalCloseEnd(const SignalCloseEnd&) = delete;
  SignalCloseEnd& operator=(const SignalCloseEnd&) = delete;
  ~SignalCloseEnd() { EndSignalClose(); }
};

// A command that ends what a run uses asks first while one is in progress
// (QUESTION: "A simulation is running.\r..."), and stops it once the user
// agrees. A run that ends while the question is open closes it: the command
// goes on as if there had been no run. False when the user said No.
bool MayStopRun(const char* question) {
  if (!RunBusy()) return true;
  if (!SignalClose()) {
    const QuestionWhile whileRunning(RunBusy);
    if (!ASK_NY(question) && !whileRunning.ended()) return false;
  }
  StopRunAndWait();
  return true;
}

// A job being started reads and checks its steps inside the window's waits
// (whose loops the question nests in: the start cannot end meanwhile): a
// command that stops it asks as about a running job, and once the user
// agrees the start ends as at Stop when the waits are stopped.
bool MayStopStartingJob(const char* question) {
  if (!JobStarting) return true;
  if (!SignalClose() && !ASK_NY(question)) return false;
  StopRequest = true;
  return true;
}

void SetSaveTip(const std::string& tip) {
  SaveButtonTip = tip;
  TOOLBARTIPTEXT(10, tip);
}

// The text of the Text Output tab.
void TextTabTitle(const std::string& text) { DLGPUTTEXT(MainDialog(), 1011, text, TabIndex[5]); }

// Shows FILE on the Text Output page under PREFIX; false when it cannot be
// opened (nothing is shown).
bool ShowFile(const std::string& file, const std::string& prefix) {
  TitleText = LONG_TITLE(prefix, Trim(file));
  return ShowResultFile(Trim(file), TitleText, false, true);
}

void OfferEditText() {
  DLGPUTLOGICAL(MainDialog(), 1039, true, dlg_enabled);
  DLGPUTLOGICAL(MainDialog(), 1039, true, dlg_visible);
}

// The present file of the case or the job ("Case", "Job"): its file NAME,
// or when CHANGED the present copy COPY, which WRITECOPY writes first.
struct PresentFile {
  std::string kind;
  std::string name;
  bool changed;
  std::string copy;
  std::function<bool(const std::string& copy)> writeCopy;
};

bool ShowPresent(const PresentFile& f) {
  if (!f.changed && Trim(f.name) == "Untitled") {
    WARN("No case to show");
    return false;
  }
  if (!FileExists(f.name)) {
    WARN("No input file available");
    return false;
  }
  std::string file = Trim(f.name);
  if (f.changed) {
    if (!f.writeCopy(f.copy)) {
      WARN(WithWriteFailure("Error saving Solvarion " + f.kind + " " + f.copy));
      return false;
    }
    file = f.copy;
  }
  TextTabTitle("Present " + f.kind + "file");
  if (ShowFile(file, f.kind + " file: ")) {
    ShownTextEditable = true;
    OfferEditText();
  }
  SetSaveTip("Save Present " + f.kind + "file as (CTRL+S)");
  return true;
}

// "Show &present Case": the case file, or the present copy of a changed case.
bool ShowPresentCase() {
  return ShowPresent({"Case", CaseName, CaseChanged, CaseFileWith(".slt"),
                      [](const std::string& copy) { return SAVECASE(copy, CaseFileKind::ProgramCopy); }});
}

// "Show present &Job file": the job file, or the present copy of a changed
// job. The copy is named after the job itself (its folder and name with
// ".slt"), so that it never replaces the present copy of the case.
bool ShowPresentJob() {
  const PathPartsRecord job = SplitPath(Trim(JobName));
  return ShowPresent({"Job", JobName, JobState.JobChanged, job.Drive + job.Folder + job.Name + ".slt",
                      [](const std::string& copy) {
                        // The writer writes JobName: hand it the copy's path for this one write.
                        const std::string own = JobName;
                        const PathPartsRecord parts = PathParts;
                        JobName = copy;
                        const bool saved = SAVEJOB();
                        JobName = own;
                        PathParts = parts;
                        return saved;
                      }});
}

// "Show &Logfile": the log is closed, shown from its end and reopened for
// appending.
void ShowLog() {
  const std::string log = ModulePaths.LogFile;
  TextTabTitle("Logfile");
  TitleText = LONG_TITLE("Log file: ", log);
  ShownFileName = log;
  Channel& ch = CH(LogUnit);
  ch.close();
  if (ch.open(log, true)) {
    // Its end in view, the last message with the lines before it (not the
    // last line alone at the top, a caret under a line out of view).
    SHOW_RESULT(LogUnit, TitleText, std::string(), true, true);
  }
  ShownTextEditable = false;
  CH(LogUnit).close();
  CH(LogUnit).openAppend(log);
  SetSaveTip("Save Present Logfile as (CTRL+S)");
}

// "&Clear logfile": the log starts again with its header.
void ClearLog() {
  Channel& ch = CH(LogUnit);
  if (!ch.close()) WARN("Log file won't close");
  ch.open(ModulePaths.LogFile, false);
  WriteLogHeader();
  if (CurrentTab == TabOf(107) && Trim(ShownFileName) == ModulePaths.LogFile)
    DLGPUTTEXT(DialogTable[107], 1015, " ");
}

// "Start with&out ini-file": the case and the job start afresh, so they
// are offered for saving first.
void StartWithoutSettings() {
  if (!MayStopStartingJob("A simulation is running.\rDo you want to stop it and start without the ini-file?")) return;
  if (StopWaitsAndThen(30027, StartWithoutSettings)) return;
  // A run in progress is stopped first, as by Exit: its worker must not
  // use the case data the start resets.
  if (!MayStopRun("A simulation is running.\rDo you want to stop it and start without the ini-file?")) return;
  if (!MayDiscardCaseAndJob("before starting without the ini-file?")) return;
  for (auto& f : FontHandles.FormulaFonts) f.reset();
  Channel& ch = CH(LogUnit);
  ch.close();
  ch.open(ModulePaths.LogFile, false);
  SOLVARIONINI(true);
}

// The margin fields of dialog 136 and the margins they hold.
constexpr std::pair<int, int> MarginFields[] = {{1030, LeftMargin}, {1032, RightMargin}, {1031, TopMargin},
                                               {1033, BottomMargin}};
// The face and size fields of dialog 136 and the fonts they hold.
constexpr std::tuple<int, int, int> FontFields[] = {
    {ReportFont, 1036, 1037}, {GraphicsFont, 1038, 1039}, {FormulaFont, 1040, 1041}};

// Puts the page setup values into dialog 136.
void PutPageSetup(DialogObject& d) {
  const auto& m = Settings.PageMargins;
  // Without the format's leading blanks, so that the narrow fields show the decimals.
  for (auto [id, index] : MarginFields) {
    const std::string text = Fmt("(f10.2)", {static_cast<float>(m[static_cast<std::size_t>(index)])});
    DLGPUTTEXT(d, id, text.substr(std::min(text.size(), text.find_first_not_of(' '))));
  }
  const auto& f = Settings.Fonts;
  DLGPUTTEXT(d, 1036, f[ReportFont].Face);
  DLGPUTTEXT(d, 1037, f[ReportFont].Size);
  DLGPUTTEXT(d, 1038, f[GraphicsFont].Face);
  DLGPUTTEXT(d, 1039, f[GraphicsFont].Size);
  DLGPUTTEXT(d, 1040, f[FormulaFont].Face);
  DLGPUTTEXT(d, 1041, f[FormulaFont].Size);
}

std::string FieldText(DialogObject& d, int id) {
  std::string t;
  DLGREADTEXT(d, id, t);
  return t;
}

// A size text of dialog 136 (its first 6 characters) as the settings file
// takes it: a whole number of points the window can show.
bool SizeTaken(const std::string& typed) {
  const std::string size = Trim(typed.substr(0, 6));
  int n = 0;
  const char first = size.empty() ? ' ' : size[0];
  return ReadFreeInt(size, n) && !size.empty() && first != 'T' && first != 't' && first != 'F' && first != 'f' &&
         n >= 1 && n <= LargestFontSize;
}

// A margin text of dialog 136: blank (0) or a number of cm a page has room for.
bool MarginTaken(const std::string& typed, float& value) {
  double v = 0;
  if (!Trim(typed).empty() && !ReadFreeReal(typed, v)) return false;
  if (!(v >= 0 && v <= LargestPageMargin)) return false;
  value = static_cast<float>(v);
  return true;
}

// The first field of dialog 136 whose text is refused, and the refusal
// naming it; 0 when every field is taken.
std::pair<int, std::string> PageSetupRefusal(DialogObject& d) {
  for (auto [id, index] : MarginFields) {
    float v = 0;
    if (const std::string t = FieldText(d, id); !MarginTaken(t, v)) return {id, "Illegal margin" + NamedText(t)};
  }
  for (auto [role, faceId, sizeId] : FontFields)
    if (const std::string t = FieldText(d, sizeId); !SizeTaken(t)) return {sizeId, "Illegal fontsize" + NamedText(t)};
  return {0, std::string()};
}

// Stores what dialog 136 holds; every field was judged taken first.
void TakePageSetup(DialogObject& d) {
  auto& m = Settings.PageMargins;
  for (auto [id, index] : MarginFields) {
    float v = static_cast<float>(m[static_cast<std::size_t>(index)]);
    if (MarginTaken(FieldText(d, id), v)) m[static_cast<std::size_t>(index)] = v;
  }
  for (auto [role, faceId, sizeId] : FontFields) {
    FontSetting& f = Settings.Fonts[static_cast<std::size_t>(role)];
    const std::string face = FieldText(d, faceId);
    // A face the list does not hold reads as blank: the stored one stays; so
    // does one that is only shown as its installed stand-in.
    if (!Trim(face).empty() && Trim(face) != InstalledFamily(f.Face, role == ReportFont))
      f.Face = Trim(face.substr(0, 32));
    if (const std::string size = FieldText(d, sizeId); SizeTaken(size)) f.Size = Trim(size.substr(0, 6));
  }
}

void PageSetup() {
  DialogObject& d = DialogTable[136];
  PutPageSetup(d);
  // A refused text is named and the dialog comes back as the user left it,
  // the refused field ready for mending; nothing is stored before all is taken.
  for (int code = DLGMODAL(d, MainWindow());; code = DlgModalAgain(d, MainWindow())) {
    if (code != 1) return;
    const auto [id, refusal] = PageSetupRefusal(d);
    if (id == 0) break;
    WARN(refusal);
    DlgRefusedField(d, id);
  }
  TakePageSetup(d);
  const int tab = ShownTab();
  if (tab == TabOf(112)) StartTimerProc(TimerProc::G, 100);
  else if (tab == TabOf(143)) StartTimerProc(TimerProc::P, 100);
  else if (tab == TabOf(142)) StartTimerProc(TimerProc::E, 10);
  else if (tab == TabOf(138)) StartTimerProc(TimerProc::R, 100);
  else if (tab == TabOf(105)) StartTimerProc(TimerProc::F, 100);
  else if (tab == TabOf(140)) StartTimerProc(TimerProc::A, 100);
  else if (tab == TabOf(107) && !Trim(ShownFileName).empty())
    ShowResultFile(Trim(ShownFileName), TitleText, false, false);
  const FontSetting& report = Settings.Fonts[ReportFont];
  int points = 10;
  ReadFreeInt(report.Size, points);
  FontHandles.ReportFont = FaceFont(Trim(report.Face));
  FontHandles.ReportFont->setPointSize(points > 0 ? points : 10);
  if (QWidget* text = DialogTable[107].widget(1015)) text->setFont(*FontHandles.ReportFont);
}

// Check-mark toggles of the "&Help" menu.
void Toggle(int id, bool& flag) {
  QAction* a = DlgMenuAction(MainDialog(), id);
  // The dialog layer leaves the check marks to the program (a chosen item
  // keeps its mark until the command sets it).
  const bool now = a ? !a->isChecked() : !flag;
  flag = now;
  if (a) {
    a->setCheckable(true);
    a->setChecked(now);
  }
}

void WindowFontSize(int id) {
  for (int item = 30041; item <= 30043; ++item)
    if (QAction* a = DlgMenuAction(MainDialog(), item)) {
      a->setCheckable(true);
      a->setChecked(item == id);
    }
  Settings.WindowFontSize = 8 + 2 * (id - 30041);
  CreateWindowFonts(Settings.WindowFontSize, true);
  RESIZING();
}

void About() {
  DialogObject& d = DialogTable[103];
  std::string version;
  DLGREADTEXT(d, 1008, version);
  const auto at = version.find("x.x");
  version = at == std::string::npos ? VersionText : version.substr(0, at) + VersionText;
  DLGPUTTEXT(d, 1008, Trim(version));
  DLGPUTTEXT(d, 1007, Trim(BuildDateText));
  DLGPUTTEXT(d, 1289, NoticeText);
  DLGMODAL(d, MainWindow());
}

// "Refresh": false when the tab has no redraw.
bool Refresh() {
  DLGREADINT(MainDialog(), 1011, CurrentTab, dlg_current);
  if (CurrentTab == TabOf(105)) StartTimerProc(TimerProc::F, 100);
  else if (CurrentTab == TabOf(112)) StartTimerProc(TimerProc::G, 100);
  else if (CurrentTab == TabOf(107)) StartTimerProc(TimerProc::O, 100);
  else {
    WARN("Not yet programmed");
    return false;
  }
  return true;
}

void StepPlot(int step) {
  CurrentPlot += step;
  if (step < 0) CurrentPlot = std::max(CurrentPlot, 1);
  else CurrentPlot = std::min(CurrentPlot, RunParameters.PlotCommandCount);
  DLGPUTINT(DialogTable[143], 1218, CurrentPlot, dlg_position);
  // The setup page shows (and its option boxes then change) this command.
  ShowCurrentPlotCommand();
  StartTimerProc(TimerProc::G, 10);
}

// The click commands of the main window; false: the command returned
// without the status tail.
bool Click(DialogObject& dialog, int id) {
  switch (id) {
    case 30001:
    case 2:
      ExitCommand(dialog);
      return false;
    case 1149:
      ShownFileName = ReportFileName;
      if (!FileExists(ReportFileName)) {
        WARN("No Analysis Report available");
      } else {
        TextTabTitle("Report");
        ShowFile(ReportFileName, "Calculation report: ");
      }
      SetSaveTip("Save Present Report as (CTRL+S)");
      return true;
    case 1107: {
      const std::string table = CaseFileWith(".tbl");
      if (!FileExists(table)) {
        WARN("No graphics table available");
        return false;
      }
      TextTabTitle("Graphics Table");
      if (ShowFile(table, "Table file: ")) ShownTextEditable = false;
      SetSaveTip("Save Present Table as (CTRL+S)");
      return true;
    }
    case 1108:
      if (!FileExists(LastSaveFileName)) {
        WARN("No concentration list saved");
        for (QWidget* w : QApplication::topLevelWidgets()) w->update();
        return false;
      }
      TextTabTitle("Concentration list");
      if (ShowFile(LastSaveFileName, "Saved concentration list: ")) ShownTextEditable = false;
      SetSaveTip("Save Concentration list as");
      return true;
    case 30008:
      TextTabTitle("Original Casefile");
      if (!FileExists(CaseName)) WARN("No input file available");
      if (ShowFile(CaseName, "Case file: ")) {
        ShownTextEditable = true;
        OfferEditText();
      }
      SetSaveTip("Save Original Casefile as");
      return true;
    case 30019: return ShowPresentCase();
    case 30024: return ShowPresentJob();
    case 1146: ShowLog(); return true;
    case 30029: ClearLog(); return true;
    case 30027: StartWithoutSettings(); return true;
    case 30021: PageSetup(); return true;
    case 30033: Toggle(id, Settings.ShowButtonTips); return true;
    case 30034: Toggle(id, Settings.DebugMode); return true;
    case 30041:
    case 30042:
    case 30043: WindowFontSize(id); return true;
    case 1014: About(); return true;
    case 1073: return Refresh();
    case 1152: StepPlot(-1); return true;
    case 1153: StepPlot(+1); return true;
    case 1039: return EditTextCommand(dialog);
    case 30018: PrintCommand(dialog); return true;  // as the graphics room registered it
    case 30028: SaveResultCommand(dialog); return true;
    default:
      WARN("Not yet programmed");
      return false;
  }
}

}  // namespace

void SOLVARIONAPPLY(DialogObject& dialog, int id, int kind) { SOLVARIONAPPLY_SUB(dialog, id, kind); }

namespace {
// The word of a command refused during a run: it stands until the run's
// outcome or the next command's word, not covered by the next run of a job.
void TellRunning(int kind) {
  if (kind != dlg_change && kind != dlg_click) return;
  SETSTATUSTEXT(3, "Please wait: a simulation is running");
  KeepStatusWord(3);
}
}  // namespace

bool RefusedWhileRunning(int kind) {
  if (!RunActive && !RunBusy()) return false;
  TellRunning(kind);
  return true;
}

void SOLVARIONAPPLY_SUB(DialogObject& dialog, int id, int kind) {
  // While a run is active only Stop, the exit commands and the start
  // without settings file act; the last two stop the run first.
  if (RunActive && id != 1114 && id != 2 && id != 30001 && id != 30027) {
    // The case stays as the run reads it: a text typed or a button pressed
    // meanwhile is told it is not taken, and the run's end shows the case.
    TellRunning(kind);
    return;
  }
  if (kind == dlg_change || kind == dlg_selchange || kind == dlg_focusout) {
    if (PageFieldEvent(dialog, id, kind)) StatusTail();
    return;
  }
  if (kind != dlg_click) return;
  // Every command follows the case path that the main window shows.
  DLGREADTEXT(dialog, 1006, CaseName);
  PathParts = SplitPath(Trim(CaseName));
  // Escape and the close box of the progress stop the work as its button
  // does: ending the progress's window would leave the work going unseen.
  if (id == 1114 || (id == 2 && &dialog == &ProgressDialog())) {
    StopRequest = true;
    StatusTail();
    return;
  }
  const bool ended = &dialog == &MainDialog() ? Click(dialog, id) : PageFieldEvent(dialog, id, kind);
  if (ended) StatusTail();
}

namespace {
DialogHandler exitCaseSave = nullptr;
DialogHandler exitJobSave = nullptr;
}  // namespace

void SetExitSaveCommands(DialogHandler caseSave, DialogHandler jobSave) {
  exitCaseSave = caseSave;
  exitJobSave = jobSave;
}

bool ExitCommand(DialogObject& dialog) {
  // Given inside the window's wait for a load or a check (the accessibility
  // interface reaches the menu past the modal progress): the work is stopped
  // and Exit given again once the wait is over. Here it would wait for an
  // end that comes only after it returns.
  signalCloseTaken = true;
  if (!MayStopStartingJob("A simulation is running.\rDo you want to stop it and leave Solvarion?")) return false;
  if (StopWaitsAndThen(30001, [] { ExitCommand(MainDialog()); })) return false;
  // A close given by a signal is over with this command.
  const SignalCloseEnd signalCloseEnd;
  // A run in progress is stopped first, once the user agrees: its worker is
  // joined and its files completed while the program still stands, and the
  // case is whole again for the save question.
  const bool running = RunBusy();
  if (!MayStopRun("A simulation is running.\rDo you want to stop it and leave Solvarion?")) return false;
  if (running) StatusTail();
  if (!TakeTypedNumber()) return false;
  // A save that was cancelled or failed leaves the document changed: the
  // program goes on, as after "C", rather than dropping the user's work.
  if (!MayDiscardCaseAndJob("before leaving?", exitCaseSave, exitJobSave)) return false;
  (void)dialog;
  for (auto& f : FontHandles.FormulaFonts) f.reset();
  SOLVARIONINISAVE(2);
  CH(LogUnit).close();
  DLGEXIT(MainDialog());
  return true;
}

void CloseForStopSignal(std::function<void(bool ending)> done) {
  signalCloseDone = std::move(done);
  signalCloseTaken = false;
  if (QWidget* w = MainWindow()) w->close();
  // A close the window did not take (its end under way, a box it cannot
  // leave) is over now.
  if (!signalCloseTaken) EndSignalClose();
}

void StatusTail() {
  if (CaseChanged) {
    SETSTATUSTEXT(1, "Case changed");
    DLGPUTTEXT(MainDialog(), 1099, "Case file   *");
  } else {
    DLGPUTTEXT(MainDialog(), 1099, "Case file");
  }
}

}  // namespace solvarion::ui
