// The refresh of the Graphics Setup page (with the x-range controls of
// Graphics Output that depend on the current plot command) and of the
// Tabular Data page (table selector, head, rows and the table/graph view).
#include <algorithm>

#include "app/dialogs/dialog_values.h"
#include "app/pages/page_parts.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/services/shell_state.h"
#include "app/services/timers.h"
#include "case/case_document.h"
#include "case/case_text.h"
#include "case/pending_graphics.h"
#include "case/plots/data_files.h"
#include "engine/base/fortran_format.h"
#include "engine/base/text_routines.h"

namespace solvarion::ui {

PlotCommandRecord CurrentPlotCommand;
std::string TableHeadText;

}  // namespace solvarion::ui

namespace solvarion::ui::pages {

using namespace casetext;

namespace {

constexpr int OptionBoxes[5] = {1220, 1219, 1151, 1150, 1239};

// Removes the blank plot commands; the later ones move up.
void DropBlankPlotCommands() {
  auto& p = RunParameters;
  const int n = Filled(PlotCommandList, p.PlotCommandCount);
  int kept = 0;
  for (int i = 1; i <= n; ++i)
    if (!IsBlank(PlotCommandList(i))) PlotCommandList(++kept) = PlotCommandList(i);
  for (int i = kept + 1; i <= n; ++i) PlotCommandList(i).clear();
  p.PlotCommandCount = kept;
}

// Plot expressions: the tabbed comment form with a column break after the label.
std::string PlotExpressionItem(const std::string& entry) {
  std::string line = entry;
  if (const auto colon = line.find(':'); colon != std::string::npos) line.insert(colon + 1, "\t");
  return TabbedCommentForm(line);
}

std::string DataFileItem(int k) {
  const std::string& entry = DataFileList.EntryLine(k);
  const auto colon = entry.find(':');
  std::string item = (colon == std::string::npos ? std::string() : entry.substr(0, colon + 1)) + "\t" +
                     DataFileNameFrom(DataFileList.FileName(k), CaseFileFolder);
  const std::string comment = DataFileList.Comment.allocated() ? DataFileList.Comment(k) : std::string();
  if (!IsBlank(comment)) item += "\t! " + LeftAdjust(comment);
  return Trimmed(item);
}

// Refills list ID from the non-blank entries, keeping its first selection.
template <class ItemOf>
void RefillKeepingSelection(DialogObject& page, int id, int count, ItemOf itemOf, auto blank) {
  if (count < 1) {
    ClearList(page, id);
    return;
  }
  int selected = 0;
  DLGREADINT(page, id, selected, 1);
  if (selected == 0) DLGREADINT(page, id, selected, dlg_current);
  ClearList(page, id);
  for (int k = 1; k <= count; ++k)
    if (!blank(k)) Append(page, id, itemOf(k));
  if (selected > 0) DLGPUTLOGICAL(page, id, true, selected);
}

// The number field, the command line and the option boxes of the command at
// CurrentPlot (parsed into C): what a click on the page will change.
void ShowPlotCommand(DialogObject& page, const PlotCommandRecord& c) {
  Check(page, 1220, c.LogX);
  Check(page, 1219, c.LogY);
  Check(page, 1151, c.Grid);
  Check(page, 1150, c.Markers);
  Check(page, 1239, c.Uniscale);
  DLGPUTINT(page, 1218, CurrentPlot, dlg_position);
  DLGSETIVALUE(page, 1217, CurrentPlot);
  DLGPUTTEXT(page, 1156, Trimmed(PlotCommandList(CurrentPlot)));
  for (int id : {1220, 1219, 1151, 1150}) Enable(page, id, true);
  Enable(page, 1239, !c.LogX && !c.LogY && Left(c.PlotNames[0], 14) != "TIME");
}

}  // namespace

void ShowPlotCommandShown() {
  const int count = RunParameters.PlotCommandCount;
  if (CurrentPlot < 1 || CurrentPlot > count || !PlotCommandList.allocated() || CurrentPlot > PlotCommandList.ubound() ||
      IsBlank(PlotCommandList(CurrentPlot)))
    return;
  std::string line = PlotCommandList(CurrentPlot);
  bool undefined = false;
  PLOT2XY_LIST(line, CurrentPlotCommand, undefined);
  ShowPlotCommand(Page(143), CurrentPlotCommand);
}

void ShowGraphicsSetup() {
  auto& p = RunParameters;
  DialogObject& page = Page(143);
  DialogObject& graph = Page(112);

  // 1. The plot command shown.
  int position = 0;
  DLGREADINT(page, 1218, position, dlg_position);
  p.PlotCommandCount = Filled(PlotCommandList, p.PlotCommandCount);
  CurrentPlot = p.PlotCommandCount >= 1 ? std::clamp(position, 1, p.PlotCommandCount) : 0;
  DLGPUTINT(page, 1218, CurrentPlot, dlg_position);
  if (CurrentPlot == 0) DLGPUTTEXT(page, 1217, " ");

  // 2./3. Plot expressions and data files.
  const int pe = PlotExpressionList.allocated() ? std::clamp(PlotExpressionCount, 0, PlotExpressionList.ubound()) : 0;
  RefillKeepingSelection(
      page, 1063, pe, [](int k) { return PlotExpressionItem(PlotExpressionList(k)); },
      [](int k) { return IsBlank(PlotExpressionList(k)); });
  const int df = DataFileList.EntryLine.allocated()
                     ? std::clamp(DataFileCount, 0, std::min(DataFileList.EntryLine.ubound(), DataFileList.FileName.ubound()))
                     : 0;
  RefillKeepingSelection(page, 1155, df, DataFileItem, [](int k) { return IsBlank(DataFileList.EntryLine(k)); });

  // 4. Plot steps; the x-range controls of the graph follow the command.
  DLGSETIVALUE(page, 1325, p.MAXPLOTSTEPS);
  for (int id : {1262, 1263, 1410}) Show(graph, id, false);

  // 5. The current plot command, parsed; a command the parse had to alter
  // is written back, and blank commands are dropped.
  bool shown = false;
  while (p.PlotCommandCount >= 1) {
    CurrentPlot = std::clamp(CurrentPlot, 1, p.PlotCommandCount);
    bool undefined = false;
    PLOT2XY_LIST(PlotCommandList(CurrentPlot), CurrentPlotCommand, undefined);
    if (undefined) {
      XY_LIST2PLOT(CurrentPlotCommand, CurrentPlotCommand.PlotComment, PlotCommandList(CurrentPlot));
      DropBlankPlotCommands();
      if (p.PlotCommandCount == 0) continue;
      // The command shown may have moved past the end of the shorter list.
      CurrentPlot = std::clamp(CurrentPlot, 1, p.PlotCommandCount);
    }
    shown = true;
    break;
  }
  if (!shown) {
    CurrentPlot = 0;
    DLGPUTTEXT(page, 1156, " ");
    DLGPUTINT(page, 1218, 0, dlg_minimum);
    DLGPUTINT(page, 1218, 0, dlg_maximum);
    for (int id : OptionBoxes) {
      Check(page, id, false);
      Enable(page, id, false);
    }
    DLGPUTINT(page, 1218, 0, dlg_position);
    DLGPUTTEXT(page, 1217, " ");
  } else {
    DLGPUTINT(page, 1218, 1, dlg_minimum);
    DLGPUTINT(page, 1218, p.PlotCommandCount, dlg_maximum);
    ShowPlotCommand(page, CurrentPlotCommand);
    if (!CurrentPlotCommand.LogX)
      for (int id : {1262, 1263, 1410}) Show(graph, id, true);
  }

  // 6. Buttons.
  bool anyDataFile = false, anyExpression = false;
  for (int k = 1; k <= df; ++k) anyDataFile = anyDataFile || !IsBlank(DataFileList.EntryLine(k));
  for (int k = 1; k <= pe; ++k) anyExpression = anyExpression || !IsBlank(PlotExpressionList(k));
  Enable(page, 1045, p.PlotCommandCount > 1);
  Enable(page, 1044, p.PlotCommandCount > 0);
  Enable(page, 30023, p.PlotCommandCount > 0);
  Enable(page, 1043, anyDataFile || anyExpression);
  Enable(page, 1272, anyDataFile && anyExpression);
}

void ShowTabularData() {
  auto& p = RunParameters;
  DialogObject& page = Page(140);
  SetListColumnStops(page, 1117, {DialogUnits(page, 1117, 60), DialogUnits(page, 1117, 120), DialogUnits(page, 1117, 180)});

  // The tables that can be read: their head and rows lie inside TableLines.
  const int lines = Filled(TableLines, p.TableLineCount);
  int tables = 0;
  if (TableStore.TableFirstLine.allocated() && TableStore.TableRowCount.allocated())
    tables = std::clamp(TableCount, 0, std::min(TableStore.TableFirstLine.ubound(), TableStore.TableRowCount.ubound()));

  // 2. The selector.
  ClearList(page, 1499);
  Append(page, 1499, TableCount < 1 ? " There are no tables in this case" : " Select a table to view");
  for (int k = 1; k <= tables; ++k) {
    const int first = TableStore.TableFirstLine(k);
    Append(page, 1499, first >= 1 && first <= lines ? Trimmed(LeftAdjust(TableLines(first))) : std::string());
  }
  DLGPUTTEXT(page, 1268, " ");
  DLGPUTTEXT(page, 1261, " ");

  // 3. The table number and its message.
  CurrentTable = std::min(CurrentTable, TableCount);
  if (CurrentTable <= 0 || TableCount == 0) {
    CurrentTable = 0;
    DLGPUTTEXT(page, 1165, "The present case contains " + Fmt("(I0)", {TableCount}) + " table(s)");
  } else if (TableCount == 1) {
    DLGPUTTEXT(page, 1165, "Showing the only table");
  } else {
    DLGPUTTEXT(page, 1165, "Showing table number " + Fmt("(I0)", {CurrentTable}) + " out of " +
                               Fmt("(I0)", {TableCount}) + " table(s)");
  }

  // 4. Selection and the buttons that act on a table.
  DLGPUTINT(page, 1499, CurrentTable + 1, dlg_current);
  for (int id : {1419, 1259, 1260, 1501, 1502}) Enable(page, id, CurrentTable > 0);
  // The table builder's way in: Create always, Edit for the table chosen.
  Show(page, 1424, true);
  Show(page, 1419, CurrentTable > 0);

  // 5. The current table.
  if (p.TableLineCount == 0 || TableCount == 0) {
    CurrentTable = 0;
    DLGPUTTEXT(page, 1165, " No tables available");
    DLGPUTTEXT(page, 1164, " ");
    Show(page, 1274, false);  // no table to give a type
  } else if (CurrentTable < 1) {
    Show(page, 1274, false);
    Show(page, 1261, true);
  } else if (CurrentTable <= tables) {
    const int first = TableStore.TableFirstLine(CurrentTable);
    const int rows = TableStore.TableRowCount(CurrentTable);
    const std::string headLine = first >= 1 && first <= lines ? TableLines(first) : std::string();
    const std::string head = Left(TABSPLIT(Left(headLine, 30), " ", 3), 30);
    DLGPUTTEXT(page, 1164, head);
    const auto tab = head.find('\t');
    std::string kind = tab == std::string::npos ? head : LeftAdjust(head.substr(tab + 1));
    if (const auto next = kind.find('\t'); next != std::string::npos) kind.resize(next);
    kind = Trimmed(Left(kind, 50));
    LOWCASE(kind);
    TableHeadText = kind;
    const std::string entries = "with " + Fmt("(I0)", {rows}) + " entries";
    if (kind == "time") {
      DLGPUTTEXT(page, 1268, "Temperature table");
      Show(page, 1274, false);
      Show(page, 1261, true);
    } else if (kind == "temp") {
      DLGPUTTEXT(page, 1268, "Reaction table");
      Show(page, 1274, false);
    } else {
      DLGPUTTEXT(page, 1268, "Unknown table type");
      Show(page, 1274, true);
    }
    DLGPUTTEXT(page, 1261, entries);
    // The rows are split at as many gaps as the head has columns, at most
    // three (every word of the blank-padded head ends in a break).
    int columns = 0;
    for (std::size_t from = 0; from <= head.size() && columns < 3;) {
      const auto next = head.find('\t', from);
      if (!IsBlank(head.substr(from, next == std::string::npos ? std::string::npos : next - from))) ++columns;
      if (next == std::string::npos) break;
      from = next + 1;
    }
    // Rows beyond what TableLines holds are shown empty rather than read.
    SetCount(page, 1117, rows);
    for (int j = 1; j <= rows; ++j) {
      const int at = first + j;
      SetItem(page, 1117, j, at >= 1 && at <= lines ? TABSPLIT(TableLines(at), " ", columns) : std::string());
    }
  }

  // 6. Table or graph view.
  TableGraphView = Checked(page, 1502);
  if (TableGraphView) {
    // The picture takes the place of the head and status lines.
    Show(page, 1117, false);
    Show(page, 1164, false);
    Show(page, 1261, false);
    Show(page, 1023, true);
    if (TableHeadText != "temp") {
      Show(page, 1422, false);
      Show(page, 1423, false);
    }
    for (int id : {1267, 1262, 1271, 1410, 1269, 1272, 1270, 1463, 1263, 1266}) Show(page, id, true);
    StartTimerProc(TimerProc::A, 10);
  } else {
    Show(page, 1117, true);
    Show(page, 1164, true);
    Show(page, 1261, true);
    for (int id : {1023, 1422, 1423, 1267, 1262, 1468, 1467, 1410, 1271, 1269, 1272, 1270, 1463, 1263, 1266})
      Show(page, id, false);
  }
}

}  // namespace solvarion::ui::pages

namespace solvarion::ui {

void ShowCurrentPlotCommand() { pages::ShowPlotCommandShown(); }

}  // namespace solvarion::ui
