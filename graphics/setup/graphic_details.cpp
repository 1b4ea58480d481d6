// Plot commands of the Graphics Setup page and the Graphic Details dialog.
// While the dialog is open every change is written into its command at
// once; the page is refreshed only when the dialog has closed, so that the
// blank command of a New plot under way is not dropped by the refresh.
#include "graphics/setup/graphic_details.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/commands/dispatcher.h"
#include "app/commands/page_events.h"
#include "app/dialogs/dialog_values.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/plots/plot_commands.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "editors/editor_frame.h"
#include "engine/base/messages.h"
#include "graphics/curve_setup.h"

namespace solvarion::ui {

bool NewPlotMode = false;

namespace {

constexpr int FirstNameList = 1196;  // X; Y1..Y8 are 1197..1204
constexpr int OptionBoxes[5] = {1220, 1219, 1151, 1150, 1239};

DialogObject& Page() { return DialogTable[143]; }
DialogObject& Details() { return DialogTable[144]; }

int CommandCount() {
  auto& p = RunParameters;
  if (!PlotCommandList.allocated()) return 0;
  return std::clamp(p.PlotCommandCount, 0, PlotCommandList.ubound());
}

bool Checked(DialogObject& d, int id) {
  bool on = false;
  DLGREADLOGICAL(d, id, on);
  return on;
}

std::string Text(DialogObject& d, int id) {
  std::string t;
  DLGREADTEXT(d, id, t);
  return t;
}

std::string LeftTrim(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

std::string Head(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }

// The names of the non-blank plot expressions ("PE3"), in list order.
std::vector<std::string> PlotExpressionNames() {
  std::vector<std::string> names;
  if (!PlotExpressionList.allocated()) return names;
  const int n = std::min(PlotExpressionCount, PlotExpressionList.ubound());
  for (int k = 1; k <= n; ++k) {
    const std::string& e = PlotExpressionList(k);
    if (Trim(e).empty()) continue;
    names.push_back(Trim(e.substr(0, std::min(e.find(':'), e.size()))));
  }
  return names;
}

// The selected item text of list ID.
std::string SelectedName(DialogObject& d, int id) {
  int current = 0;
  DLGREADINT(d, id, current, dlg_current);
  if (current < 1) return std::string();
  std::string t;
  DLGREADTEXT(d, id, t, current);
  return Trim(Head(t, 14));
}

int ItemCount(DialogObject& d, int id) {
  int n = 0;
  DLGREADINT(d, id, n, dlg_itemcount);
  return n;
}

void SetOptionBoxes(DialogObject& d, const PlotCommandRecord& c) {
  DLGPUTLOGICAL(d, 1220, c.LogX);
  DLGPUTLOGICAL(d, 1219, c.LogY);
  DLGPUTLOGICAL(d, 1151, c.Grid);
  DLGPUTLOGICAL(d, 1150, c.Markers);
  DLGPUTLOGICAL(d, 1239, c.Uniscale);
}

// The command line without its comment, as field 1156 shows it (200 characters).
std::string ShownCommand(const PlotCommandRecord& c) {
  PlotCommandRecord copy = c;
  std::string line;
  XY_LIST2PLOT(copy, "", line);
  return Head(Trim(line), 200);
}

// The command as written when the dialog took it up, and as read then: a
// rewrite keeps what the dialog did not change.
struct TakenCommand {
  int plot = 0;
  std::string written;
  PlotCommandRecord read;
} Taken;

void ParseCommand(int k) {
  bool undefined = false;
  std::string line = PlotCommandList(k);
  PLOT2XY_LIST(line, CurrentPlotCommand, undefined);
  // A command New plot has just added is the window's, not written by the
  // user: it is written as the dialog builds it.
  Taken = {NewPlotMode && k == CommandCount() ? 0 : k, PlotCommandList(k), CurrentPlotCommand};
}

// Writes C with COMMENT as the command at CurrentPlot.
void WriteCommand(PlotCommandRecord& c, const std::string& comment) {
  std::string now;
  XY_LIST2PLOT(c, comment, now);
  PlotCommandList(CurrentPlot) = Taken.plot == CurrentPlot ? KeptPlotCommand(Taken.written, Taken.read, now) : now;
}

// After every handled event of the dialog: options and comment read back,
// names read back (CHANGED: the name list that changed), the command written.
void CommonUpdate(DialogObject& d, int changed) {
  PlotCommandRecord& c = CurrentPlotCommand;
  c.LogX = Checked(d, 1220);
  c.LogY = Checked(d, 1219);
  c.Grid = Checked(d, 1151);
  c.Markers = Checked(d, 1150);
  c.Uniscale = Checked(d, 1239);
  const std::string comment = LeftTrim(Text(d, 1079));
  if (changed >= FirstNameList && changed <= FirstNameList + 8) {
    std::array<std::string, 9> names{};
    for (int id = FirstNameList; id <= changed; ++id) names[static_cast<std::size_t>(id - FirstNameList)] = SelectedName(d, id);
    int ny = 0;
    FILL_PLOTARG(d, names, ny);
    c.PlotNames = names;
    DLGPUTINT(d, 1222, std::max(ny, 1), dlg_position);
  }
  if (CurrentPlot > 0 && CurrentPlot <= CommandCount()) {
    WriteCommand(c, comment);
    DLGPUTTEXT(d, 1156, ShownCommand(c));
  }
  // UNISCALE only for a linear XY graph.
  const bool uniscaleAllowed = !c.LogX && !c.LogY && Trim(c.PlotNames[0]) != "TIME";
  if (!uniscaleAllowed) DLGPUTLOGICAL(d, 1239, false);
  DLGPUTLOGICAL(d, 1239, uniscaleAllowed, dlg_enabled);
}

void Opened(DialogObject& d) {
  const int n = CommandCount();
  PlotCommandRecord& c = CurrentPlotCommand;
  int ny = 0;
  if (n > 0) {
    CurrentPlot = std::clamp(CurrentPlot, 1, n);
    DLGPUTINT(d, 1218, 1, dlg_minimum);
    DLGPUTINT(d, 1218, n, dlg_maximum);
    DLGPUTINT(d, 1218, CurrentPlot, dlg_position);
    DLGSETIVALUE(d, 1217, CurrentPlot);
    for (int id : {1217, 1218}) DLGPUTLOGICAL(d, id, true, dlg_enabled);
    ParseCommand(CurrentPlot);
    DLGPUTTEXT(d, 1156, ShownCommand(c));
    std::array<std::string, 9> names = c.PlotNames;
    FILL_PLOTARG(d, names, ny);
    c.PlotNames = names;
    Taken.read.PlotNames = names;  // the names as the lists show them
    DLGPUTTEXT(d, 1079, LeftTrim(c.PlotComment));
  } else {
    for (int id : {1217, 1218}) DLGPUTLOGICAL(d, id, false, dlg_enabled);
    DLGPUTTEXT(d, 1156, "");
    DLGPUTTEXT(d, 1079, "");
    c = PlotCommandRecord{};
  }
  SetOptionBoxes(d, c);
  const int m = std::min<int>(8, static_cast<int>(PlotExpressionNames().size()));
  DLGPUTINT(d, 1222, 1, dlg_minimum);
  DLGPUTINT(d, 1222, std::max(m, 1), dlg_maximum);
  const bool plotAll = n == 1 && NewPlotMode;
  DLGPUTLOGICAL(d, 3, plotAll, dlg_visible);
  DLGPUTINT(d, 1222, std::max(plotAll ? m : ny, 1), dlg_position);
  CommonUpdate(d, 0);
}

void PlotSelected(DialogObject& d) {
  const int n = CommandCount();
  int p = 0;
  DLGREADINT(d, 1218, p, dlg_position);
  CurrentPlot = n > 0 ? std::clamp(p, 1, n) : 0;
  if (CurrentPlot == 0) return;
  ParseCommand(CurrentPlot);
  PlotCommandRecord& c = CurrentPlotCommand;
  SetOptionBoxes(d, c);
  std::array<std::string, 9> names = c.PlotNames;
  int ny = 0;
  FILL_PLOTARG(d, names, ny);
  c.PlotNames = names;
  Taken.read.PlotNames = names;
  DLGPUTTEXT(d, 1079, LeftTrim(c.PlotComment));
  DLGSETIVALUE(d, 1217, CurrentPlot);
  DLGPUTINT(Page(), 1218, CurrentPlot, dlg_position);
  DLGPUTINT(d, 1222, std::max(ny, 1), dlg_position);
  CommonUpdate(d, 0);
}

void PlotsPerPage(DialogObject& d) {
  int p = 1;
  DLGREADINT(d, 1222, p, dlg_position);
  p = std::clamp(p, 1, 8);
  for (int k = 1; k <= 8; ++k) {
    const int id = FirstNameList + k;
    if (k <= p) {
      if (SelectedName(d, id).empty() && ItemCount(d, id) >= 2) DLGPUTINT(d, id, 2, dlg_current);
    } else {
      if (ItemCount(d, id) >= 1) DLGPUTINT(d, id, 1, dlg_current);
    }
  }
  CommonUpdate(d, FirstNameList + 8);
}

// Colours etc.: the Curve Setup dialog of the curve styles.
void ColoursAndLines() { RunCurveSetup(); }

void RedrawGraphIfShown() {
  if (ShownTab() == TabOf(112)) StartTimerProc(TimerProc::G, 100);
}

void SetPageOptions(bool logX, bool logY, bool grid, bool markers, bool uniscale) {
  DialogObject& page = Page();
  DLGPUTLOGICAL(page, 1220, logX);
  DLGPUTLOGICAL(page, 1219, logY);
  DLGPUTLOGICAL(page, 1151, grid);
  DLGPUTLOGICAL(page, 1150, markers);
  DLGPUTLOGICAL(page, 1239, uniscale);
}

// The command at CurrentPlot once more in canonical form with the dialog's
// options and comment; the page shows it.
void FinishDialogUse(bool fromList) {
  if (CurrentPlot < 1 || CurrentPlot > CommandCount()) return;
  DialogObject& d = Details();
  PlotCommandRecord c = CurrentPlotCommand;
  if (fromList) {
    bool undefined = false;
    std::string line = PlotCommandList(CurrentPlot);
    PLOT2XY_LIST(line, c, undefined);
  }
  c.LogX = Checked(d, 1220);
  c.LogY = Checked(d, 1219);
  c.Grid = Checked(d, 1151);
  c.Markers = Checked(d, 1150);
  c.Uniscale = Checked(d, 1239) && !c.LogX && !c.LogY && Trim(c.PlotNames[0]) != "TIME";
  WriteCommand(c, LeftTrim(Text(d, 1079)));
  DLGPUTTEXT(Page(), 1156, Trim(PlotCommandList(CurrentPlot)));
}

// Shows the dialog until it is left or its OK (or Plot all) is taken: a
// command line longer than a case line (a long comment) is refused, and the
// dialog comes back as the user left it, the comment ready for mending.
int RunDetails(DialogObject& d) {
  for (int code = DLGMODAL(d);; code = DlgModalAgain(d)) {
    if (code != 1 && code != 3) return code;
    PlotCommandRecord c = CurrentPlotCommand;
    std::string line;
    XY_LIST2PLOT(c, LeftTrim(Text(d, 1079)), line);
    if (FitsCaseLine(line)) return code;
    DlgRefusedField(d, 1079);
  }
}

void NewPlot() {
  CaseListEditor list(PlotCommandList, RunParameters.PlotCommandCount, false);
  const int n = list.count() + 1;
  const std::vector<std::string> pe = PlotExpressionNames();
  list.append(n == 1 && !pe.empty() ? "PLOT (TIME; " + pe.front() + ")" : std::string());
  if (list.count() != n) return;  // nothing could be added
  CurrentPlot = n;
  NewPlotMode = true;
  DialogObject& d = Details();
  const int code = RunDetails(d);
  NewPlotMode = false;
  if (code == 1 || code == 3) {
    const bool logY = Checked(d, 1219), logX = Checked(d, 1220), grid = Checked(d, 1151), markers = Checked(d, 1150);
    int perPage = 1;
    DLGREADINT(d, 1222, perPage, dlg_position);
    DLGPUTINT(Page(), 1218, CurrentPlot, dlg_position);
    SetPageOptions(logX, logY, grid, markers, Checked(d, 1239));
    if (code == 3) {
      const std::vector<std::string> lines = PlotAllCommands(perPage, logX, logY, markers, grid);
      CaseListEditor all(PlotCommandList, RunParameters.PlotCommandCount, false);
      all.replaceAll(lines);
      CurrentPlot = lines.empty() ? 0 : 1;
      DLGPUTINT(Page(), 1218, CurrentPlot, dlg_position);
    }
    RedrawGraphIfShown();
    FinishDialogUse(code == 3);
    MarkCaseChanged();
    return;
  }
  // Closed: the added command is dropped again.
  RunParameters.PlotCommandCount = n - 1;
  PlotCommandList(n).clear();
  CurrentPlot = n - 1;
  DLGPUTINT(Page(), 1218, CurrentPlot, dlg_position);
  MarkCaseChanged();
}

void EditPlot() {
  int p = 0;
  DLGREADINT(Page(), 1218, p, dlg_position);
  if (p <= 0 || CommandCount() == 0) return;
  CurrentPlot = std::min(p, CommandCount());
  NewPlotMode = false;
  // The dialog writes the commands as the user works in it: a dialog left
  // without OK gives them back as they were, and the case stays unchanged.
  const int shown = CurrentPlot;
  std::vector<std::string> before;
  for (int k = 1; k <= CommandCount(); ++k) before.push_back(PlotCommandList(k));
  DialogObject& d = Details();
  const int code = RunDetails(d);
  if (code != 1) {
    for (int k = 1; k <= std::min(CommandCount(), static_cast<int>(before.size())); ++k)
      PlotCommandList(k) = before[static_cast<std::size_t>(k - 1)];
    CurrentPlot = shown;
    DLGPUTINT(Page(), 1218, CurrentPlot, dlg_position);
    return;
  }
  int selected = CurrentPlot;
  DLGREADINT(d, 1218, selected, dlg_position);
  CurrentPlot = std::clamp(selected, 1, CommandCount());
  DLGPUTINT(Page(), 1218, CurrentPlot, dlg_position);
  SetPageOptions(Checked(d, 1220), Checked(d, 1219), Checked(d, 1151), Checked(d, 1150), Checked(d, 1239));
  RedrawGraphIfShown();
  FinishDialogUse(false);
  MarkCaseChanged();
}

void DeletePlot() {
  int p = 0;
  DLGREADINT(Page(), 1218, p, dlg_position);
  if (p <= 0 || p > CommandCount()) return;
  if (!ASK_NY("Do you really want to remove the plotcommand: " + Trim(PlotCommandList(p)))) return;
  FormulaTexts.PlotExpression.clear();
  EditCaseList(CaseList::PlotCommands, [&](CaseListEditor& list) {
    list.remove({p});
    CurrentPlot = std::min(list.count(), p);
    DLGPUTINT(Page(), 1218, CurrentPlot, dlg_position);
  });
}

void DeleteAll() {
  int p = 0;
  DLGREADINT(Page(), 1218, p, dlg_position);
  if (p <= 0) return;
  if (!ASK_NY("Do you really want to remove all the plotcommands")) return;
  FormulaTexts.PlotExpression.clear();
  EditCaseList(CaseList::PlotCommands, [](CaseListEditor& list) { list.replaceAll({}); });
  CurrentPlot = 0;
}

void MaxPlotstepsStepped() {
  DialogObject& page = Page();
  int p = 2;
  DLGREADINT(page, 1221, p, dlg_position);
  // The text typed is judged whole first: a text that is no number is
  // refused with its words, never stepped from the default.
  if (!TakeTypedNumber()) {
    DLGPUTINT(page, 1221, 2, dlg_position);
    return;
  }
  long long value = 2048;
  const std::string text = Trim(Head(Text(page, 1325), 20));
  if (text.empty() || !ReadFortranInt(text, value) || value < 1) value = 2048;
  if (p == 1) value = std::max(value / 2, 2LL);
  if (p == 3) value = std::min(value * 2, 16384LL);
  RunParameters.MAXPLOTSTEPS = static_cast<int>(std::min(value, 2147483647LL));
  DLGPUTINT(page, 1221, 2, dlg_position);
  MarkCaseChanged();
}

}  // namespace

std::vector<std::string> PlotAllCommands(int perPage, bool logX, bool logY, bool markers, bool grid) {
  const std::vector<std::string> names = PlotExpressionNames();
  const int total = static_cast<int>(names.size());
  const int m = std::min(std::min(perPage, 8), total);
  std::vector<std::string> lines;
  if (m <= 0) return lines;
  const int count = total / m + (total % m ? 1 : 0);
  std::string options;
  for (const auto& [on, word] : {std::pair{logX, "XLOG"}, {logY, "YLOG"}, {markers, "MARK"}, {grid, "GRID"}})
    if (on) options += (options.empty() ? ":" : ",") + std::string(word);
  for (int k = 0, next = 0; k < count; ++k) {
    std::string line = "PLOT (TIME";
    for (int j = 0; j < m && next < total; ++j, ++next) line += (j == 0 ? ";" : ",") + names[static_cast<std::size_t>(next)];
    lines.push_back(line + options + ")");
  }
  return lines;
}

void FILL_PLOTARG(DialogObject& d, std::array<std::string, 9>& names, int& ny) {
  for (auto& n : names) n = Trim(Head(n, 14));
  std::vector<std::string> used;  // the names of the lists filled so far
  auto isUsed = [&](const std::string& s) { return std::find(used.begin(), used.end(), s) != used.end(); };
  const bool allBlank = std::all_of(names.begin(), names.end(), [](const std::string& s) { return s.empty(); });
  const std::vector<std::string> pe = PlotExpressionNames();
  const bool noPE = pe.empty();
  ny = 0;
  const int dfSlots = DataFileList.EntryLine.allocated() ? std::min(DataFileCount, DataFileList.EntryLine.ubound()) : 0;
  for (int i = 0; i <= 8; ++i) {
    const int id = FirstNameList + i;
    std::vector<std::string> items;
    std::string& name = names[static_cast<std::size_t>(i)];
    bool offered = true;
    if (i == 0 && !noPE) items.push_back("TIME");
    if (i >= 2) {
      items.push_back(" ");
      if (names[static_cast<std::size_t>(i - 1)].empty()) offered = false;
      else ny = i - 1;
    }
    if (!names[8].empty()) ny = 8;
    if (offered) {
      for (const std::string& n : pe) {
        if (isUsed(n)) continue;
        items.push_back(n);
        if (i == 1 && name.empty()) name = n;
      }
      const int firstColumn = (i == 0 || noPE) ? 1 : 2;
      for (int k = 1; k <= dfSlots; ++k) {
        const std::string& entry = DataFileList.EntryLine(k);
        if (Trim(entry).empty()) continue;
        const std::string df = Trim(Head(entry.substr(0, std::min(entry.find(':'), entry.size())), 10));
        long long number = 0;
        if (df.size() < 3 || !ReadFortranInt(df.substr(2), number) || number < 1 || number > dfSlots) continue;
        const int columns = DataFileList.ColumnCount(static_cast<int>(number));
        if (columns == 2) {
          if (!isUsed(df)) items.push_back(df);
          continue;
        }
        for (int col = firstColumn; col <= columns; ++col) {
          const std::string item = df + "(" + std::to_string(col) + ")";
          if (isUsed(item)) continue;
          items.push_back(item);
          if (allBlank && name.empty()) name = item;
        }
      }
    }
    DLGPUTINT(d, id, 0, dlg_itemcount);
    for (const std::string& item : items) DLGPUTTEXT(d, id, item, dlg_append);
    int selected = items.empty() ? 0 : 1;
    for (std::size_t k = 0; k < items.size(); ++k)
      if (!name.empty() && Trim(items[k]) == name) {
        selected = static_cast<int>(k) + 1;
        break;
      }
    if (offered && selected > 0) DLGPUTINT(d, id, selected, dlg_current);
    if (offered) used.push_back(name);
  }
  if (names[0].empty()) names[0] = SelectedName(d, FirstNameList);
  if (names[1].empty()) names[1] = SelectedName(d, FirstNameList + 1);
}

void GRAPHIC_DETAILS(DialogObject& dialog, int id, int kind) {
  if (RunActive && RefusedWhileRunning(kind)) return;
  if (dialog.templateId == 144) {
    if (kind == dlg_opened) Opened(dialog);
    else if (kind == dlg_selchange && id >= FirstNameList && id <= FirstNameList + 8) CommonUpdate(dialog, id);
    else if (kind == dlg_click && std::find(std::begin(OptionBoxes), std::end(OptionBoxes), id) != std::end(OptionBoxes))
      CommonUpdate(dialog, 0);
    else if (kind == dlg_change && id == 1218) PlotSelected(dialog);
    else if (kind == dlg_change && id == 1222) PlotsPerPage(dialog);
    else if (kind == dlg_click && id == 1537) ColoursAndLines();
    return;
  }
  const bool click = kind == dlg_click;
  if (click && id == 1043) NewPlot();
  else if (click && id == 30023) EditPlot();
  else if (click && id == 1044) DeletePlot();
  else if (click && id == 1045) DeleteAll();
  // Max plotsteps is judged when its text is complete, as every number
  // field of the pages is.
  else if ((kind == dlg_change || kind == dlg_focusout) && id == 1325) SOLVARIONAPPLY_SUB(Page(), id, kind);
  else if (kind == dlg_change && id == 1221) MaxPlotstepsStepped();
  else if (click && id == 1537) ColoursAndLines();
}

}  // namespace solvarion::ui
