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
#include "engine/base/number_text.h"
#include "engine/base/table_rows.h"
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

// The rows of one table as list 1117 shows them. The list reads a row only
// when it comes into sight; the table's lines are held as they stood when
// the table was shown, because a run's worker reads the case into the store
// anew while the window may draw. KEY tells which table of which store they
// are, so that the page is refilled only when that changes.
class TableRows : public ListItemSource {
 public:
  struct Key {
    int table = 0, first = 0, rows = 0, columns = 0, lines = 0;
    int values = 0;  // the values a run reads of a row (2 or 3)
    unsigned version = 0;
    const std::string* store = nullptr;  // where the store's lines lie
    bool operator==(const Key&) const = default;
  };
  using Lines = std::vector<std::string>;  // the head line, then the rows
  TableRows(const Key& key, std::shared_ptr<const Lines> lines) : key_(key), lines_(std::move(lines)) {}
  int count() const override { return static_cast<int>(lines_->size()) - 1; }
  std::string item(int n) const override {
    // Split as a run splits a row (table_rows.h): what the page shows is
    // what the run uses. A row the run refuses (a value missing or one too
    // many, a field no number) is shown with every field and said to be
    // refused: the run reads no part of it.
    const std::string& line = (*lines_)[static_cast<std::size_t>(n)];
    std::string row;
    for (const std::string& field : SplitNumberRow(line)) row += (row.empty() ? "" : "\t") + field;
    std::vector<double> values;
    if (key_.values > 0 && n > 0 && !ReadTableRow(line, key_.values, values)) row += "   (BAD RECORD: not read)";
    return row;
  }
  const Key& key() const { return key_; }
  const std::shared_ptr<const Lines>& lines() const { return lines_; }

 private:
  Key key_;
  std::shared_ptr<const Lines> lines_;
};

// The key of table K of the store as shown with COLUMNS columns.
TableRows::Key ShownTableKey(int k, int columns) {
  const int lines = Filled(TableLines, RunParameters.TableLineCount);
  // A run reads a row of three values under "TABLE TIME TEMP TEMP2", of
  // two under the other heads (table_rows.h); a table of another kind is
  // not read at all, and all of its values are shown.
  const std::string header = TableHeader(k);
  std::string kind = Upper(header);
  const bool read = kind.rfind("TABLE TIME TEMP", 0) == 0 || kind.rfind("TABLE TEMP RE", 0) == 0 ||
                    kind.rfind("TABLE PASTED", 0) == 0;
  return {k, TableStore.TableFirstLine(k), TableStore.TableRowCount(k), columns, lines, read ? TableColumns(header) : 0,
          TableStoreVersion, lines >= 1 ? &TableLines(1) : nullptr};
}

const TableRows* ShownRows(DialogObject& page) {
  const ControlRecord* list = page.control(1117);
  return list ? dynamic_cast<const TableRows*>(list->source.get()) : nullptr;
}

// Shows the rows of table K in list 1117 unless they are shown already.
// Rows beyond what TableLines holds are shown empty rather than read.
void ShowTableRows(DialogObject& page, int k, int columns) {
  const TableRows::Key key = ShownTableKey(k, columns);
  if (const TableRows* shown = ShownRows(page); shown && shown->key() == key) return;
  auto lines = std::make_shared<TableRows::Lines>(static_cast<std::size_t>(std::max(key.rows, 0) + 1));
  for (int j = 0; j <= key.rows; ++j)
    if (const int at = key.first + j; at >= 1 && at <= key.lines) (*lines)[static_cast<std::size_t>(j)] = TableLines(at);
  DlgSetListItems(page, 1117, std::make_shared<TableRows>(key, std::move(lines)));
}

// The table of the store that holds exactly LINES (head and rows), 0 when none.
int TableHolding(const TableRows::Lines& lines) {
  const int stored = Filled(TableLines, RunParameters.TableLineCount);
  const int tables = TableStore.TableFirstLine.allocated() && TableStore.TableRowCount.allocated()
                         ? std::min({TableCount, TableStore.TableFirstLine.ubound(), TableStore.TableRowCount.ubound()})
                         : 0;
  for (int k = 1; k <= tables; ++k) {
    const int first = TableStore.TableFirstLine(k);
    if (TableStore.TableRowCount(k) + 1 != static_cast<int>(lines.size()) || first < 1 ||
        first + TableStore.TableRowCount(k) > stored)
      continue;
    bool same = true;
    for (std::size_t j = 0; j < lines.size() && same; ++j) same = TableLines(first + static_cast<int>(j)) == lines[j];
    if (same) return k;
  }
  return 0;
}

// With no table chosen the list keeps the rows it shows while the store
// holds their table (the case reloaded after a run holds it again); rows of
// a table that is gone (removed, another case loaded, a new case) go, and
// the head with them.
void DropStaleTableRows(DialogObject& page) {
  const TableRows* shown = ShownRows(page);
  if (!shown) return;
  const TableRows::Key& key = shown->key();
  const int lines = Filled(TableLines, RunParameters.TableLineCount);
  if (TableCount > 0 && key.version == TableStoreVersion && key.lines == lines &&
      key.store == (lines >= 1 ? &TableLines(1) : nullptr))
    return;
  if (const int k = TableHolding(*shown->lines()); k > 0) {
    // The same rows, shared: the key follows the store.
    DlgSetListItems(page, 1117, std::make_shared<TableRows>(ShownTableKey(k, key.columns), shown->lines()));
    return;
  }
  DlgSetListItems(page, 1117, nullptr);
  DLGPUTTEXT(page, 1164, " ");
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
  // "Drop file" only with a data file to drop (a selection enables it).
  if (!anyDataFile) Enable(page, 1041, false);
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
    DropStaleTableRows(page);
  } else if (CurrentTable < 1) {
    Show(page, 1274, false);
    Show(page, 1261, true);
    DropStaleTableRows(page);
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
    ShowTableRows(page, CurrentTable, columns);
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
