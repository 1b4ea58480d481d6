// The Table Editor dialog: opening for a new or an existing table, kinds,
// step and count modes, generation, entry editing, acceptance and Cancel.
#include "tables/table_builder.h"

#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

#include "app/dialogs/dialog_values.h"
#include "app/dialogs/field_checks.h"
#include "app/dialogs/list_view.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_text.h"
#include "case/tables/table_changes.h"
#include "case/tables/table_store.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/number_text.h"
#include "engine/base/table_rows.h"
#include "engine/base/text_routines.h"
#include "tables/table_builder_grid.h"
#include "tables/table_state.h"

namespace solvarion::ui {

using namespace casetext;

TableBuilderRecord TableBuilder;
int BuilderPressY = -1;

namespace {

TableBuilderRecord& B() { return TableBuilder; }
DialogObject& Dlg() { return DialogTable[173]; }

void Put(int id, const std::string& t) { DLGPUTTEXT(Dlg(), id, t.empty() ? std::string(" ") : t); }
std::string Text(int id) {
  std::string t;
  DLGREADTEXT(Dlg(), id, t);
  return Trimmed(t);
}
void Show(int id, bool on) { DLGPUTLOGICAL(Dlg(), id, on, dlg_visible); }
void Enable(int id, bool on) { DLGPUTLOGICAL(Dlg(), id, on, dlg_enabled); }
bool Checked(int id) {
  bool on = false;
  DLGREADLOGICAL(Dlg(), id, on);
  return on;
}
void Check(int id) { DLGPUTLOGICAL(Dlg(), id, true); }
void Guide(const std::string& a, const std::string& b, const std::string& c) {
  Put(1469, a);
  Put(1470, b);
  Put(1471, c);
}
std::string Real(const char* format, double v) { return Trimmed(LeftAdjust(Fmt(format, {v}))); }
// The second line of a refusal: the text of field ID, in quotes.
std::string Named(int id) { return NamedText(Text(id)); }
double FinalTime() { return RunParameters.TEND; }

struct Mode {
  bool free, step, count, fixed, none;
};
Mode ReadMode() { return {Checked(1460), Checked(1448), Checked(1449), Checked(1458), Checked(1461)}; }

QTreeWidget* List() { return qobject_cast<QTreeWidget*>(Dlg().widget(1226)); }

void Focus(int id) {
  if (auto* e = qobject_cast<QLineEdit*>(Dlg().widget(id))) {
    e->setFocus();
    e->selectAll();
  }
}

// Column names from a header or a kind text: the words after "TABLE".
void NamesFromHeader(const std::string& head) {
  std::string rest = LeftAdjust(Left(head, 50).substr(std::min<std::size_t>(5, Left(head, 50).size())));
  auto word = [&rest] {
    const auto b = rest.find(' ');
    std::string w = rest.substr(0, b);
    rest = b == std::string::npos ? std::string() : LeftAdjust(rest.substr(b));
    return w;
  };
  BuilderColumnNames[1] = word();
  BuilderColumnNames[2] = word();
  BuilderColumnNames[3] = Trimmed(Left(rest, 10));
  B().BuilderTimeTable = BuilderColumnNames[1] == "TIME";
  B().BuilderThirdColumn = BuilderColumnNames[3] == "DATA2" || BuilderColumnNames[3] == "TEMP2";
  B().BuilderTempTable = !B().BuilderTimeTable;
  B().BuilderHead = Trimmed(BuilderColumnNames[1] + " " + BuilderColumnNames[2] + " " + rest);
}
void NamesFromKind(const std::string& kind) {
  const std::string head = B().BuilderHead;
  NamesFromHeader(kind);
  B().BuilderHead = head;
}

// The kinds a new table can have: the time tables, and a rate table for
// each reaction that takes its rate constant from a table.
std::vector<std::string> Kinds() {
  std::vector<std::string> kinds = {"TABLE TIME TEMP", "TABLE TIME TEMP TEMP2"};
  for (int n : TabulatedReactions()) kinds.push_back("TABLE TEMP RE" + std::to_string(n));
  return kinds;
}

void ShowNames() {
  Put(1456, BuilderColumnNames[1]);
  Put(1453, BuilderColumnNames[2]);
  Put(1454, BuilderColumnNames[3]);
  Show(1447, B().BuilderThirdColumn);
  Show(1454, B().BuilderThirdColumn);
}

void BUILD_NEW_TABLE_VIEW(int ncol, int nrow) {
  QTreeWidget* list = List();
  if (ncol < 2 || !list) return;
  for (int c = 3; c >= 0; --c) LISTVIEW_DELETECOLUMN(list, c);
  LISTVIEW_DELETEALLITEMS(list);
  LISTVIEW_SETEXTENDEDLISTVIEWSTYLE(list, 1 | 32);
  // Columns as wide as their texts: a generated value (es14.7) and what the
  // user typed show whole.
  const QFontMetrics metrics(list->font());
  auto width = [&](int least, const std::string& text) {
    return std::max(least, metrics.horizontalAdvance(QString::fromLatin1(text.c_str())) + 16);
  };
  LISTVIEW_INSERTCOLUMN(list, 0, {"#", width(30, std::to_string(std::max(nrow, 1))), 0});
  for (int j = 1; j <= ncol; ++j) {
    int w = width(100, "-0.0000000E+00");
    for (int r = 1; r <= std::min(nrow, BuilderCellRows); ++r) w = std::max(w, width(0, Trimmed(BuilderCells(j, r))));
    LISTVIEW_INSERTCOLUMN(list, j, {BuilderColumnNames[static_cast<std::size_t>(j)], w, 0});
  }
  for (int r = 1; r <= std::min(nrow, BuilderCellRows); ++r) {
    LVItem item;
    item.item = r - 1;
    item.text = std::to_string(r);
    if (LISTVIEW_INSERTITEM(list, item) == -1) {
      WARN_0("iret = -1");
      continue;
    }
    for (int j = 1; j <= ncol; ++j) LISTVIEW_SETITEMTEXT(list, r - 1, j, Trimmed(BuilderCells(j, r)));
  }
}

// True when the entry fields hold values typed and not yet entered: the
// current entry differs from what they show.
bool EntryTyped() {
  if (BuilderEntryCount < 1 || BuilderEntryCount > BuilderCellRows) return false;
  const int k = std::clamp(B().BuilderEntry, 1, BuilderEntryCount);
  const auto same = [&](int id, int column) {
    const std::string cell = Trimmed(LeftAdjust(BuilderCells(column, k)));
    return Trimmed(LeftAdjust(Text(id))) == (column > 1 && cell == "-" ? std::string() : cell);
  };
  return !(same(1455, 1) && same(1446, 2) && (BuilderColumnCount < 3 || same(1447, 3)));
}

// Accept Table: open once an entry was stored, or while a typed value waits
// to be entered (Accept enters it first: a typed value is never lost).
bool AcceptOpen() { return B().BuilderAcceptable || EntryTyped(); }

void EndingB() { Enable(1, AcceptOpen()); }

// Insert and Remove entry for the current entry, which the list selects.
void MarkEntry() {
  const int k = B().BuilderEntry;
  Enable(5, k > 1 && k <= BuilderEntryCount);
  Enable(4, k > 1 && k <= BuilderEntryCount);
  if (QTreeWidget* list = List(); list && k >= 1 && k <= BuilderEntryCount) {
    LISTVIEW_SETITEMSTATE(list, k - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    LISTVIEW_ENSUREVISIBLE(list, k - 1, false);
  }
}
void EndingA() {
  Put(1475, std::to_string(B().BuilderEntryPhase));
  Enable(1, AcceptOpen());
  Enable(1473, (BuilderColumnCount == 2 && B().BuilderEntryPhase == 4) || B().BuilderEntryPhase == 5);
}

// The first value column (2 or 3) of entry K still to be given ("-"), 0
// when the entry has all its values.
int EmptyValueColumn(int k) {
  for (int c = 2; c <= BuilderColumnCount; ++c)
    if (const std::string v = Trimmed(LeftAdjust(BuilderCells(c, k))); v.empty() || v == "-") return c;
  return 0;
}

// The current entry into the value fields, kept within 1..count.
void ShowEntry(bool ending = true) {
  if (BuilderEntryCount < 1 || BuilderEntryCount > BuilderCellRows) return;
  B().BuilderEntry = std::clamp(B().BuilderEntry, 1, BuilderEntryCount);
  const int k = B().BuilderEntry;
  auto field = [](const std::string& cell) { return Trimmed(cell) == "-" ? std::string() : Trimmed(cell); };
  Put(1455, Trimmed(BuilderCells(1, k)));
  Put(1457, std::to_string(k));
  Put(1446, field(BuilderCells(2, k)));
  if (BuilderColumnCount == 3) Put(1447, field(BuilderCells(3, k)));
  Enable(1459, true);
  int column = B().BuilderLastColumn == 2 || BuilderColumnCount == 2 ? 2 : 3;
  // Completing a generated table: the first value still to be given.
  if (B().BuilderEntryPhase == 4 || B().BuilderEntryPhase == 5)
    if (const int empty = EmptyValueColumn(k); empty > 0) column = empty;
  Focus(column == 2 ? 1446 : 1447);
  MarkEntry();
  if (ending) EndingA();
}

void SetCell(int column, int k, const std::string& text) {
  BuilderCells(column, k) = LeftAdjust(text);
  if (QTreeWidget* list = List()) LISTVIEW_SETITEMTEXT(list, k - 1, column, Trimmed(text));
}

// ---- Opening ----

void Open(int id) {
  auto& b = B();
  if (LibrarianShown(Librarian::TableBuilder) || RunActive || LibrarianShown(Librarian::TableExtraction)) {
    TableDialogsRefuse();
    return;
  }
  b.BuilderEntryPhase = 0;
  b.BuilderTyped.clear();
  Put(1475, "0");
  // The grid starts empty: no key, button or field reaches an entry of the
  // table built before.
  ClearBuilderGrid();
  for (int id : {1, 1459, 4, 5, 1473}) Enable(id, false);
  DLGPUTINT(Dlg(), 1433, 0, dlg_itemcount);
  for (const std::string& k : Kinds()) DLGPUTTEXT(Dlg(), 1433, k, dlg_append);
  DLGPUTINT(Dlg(), 1433, 1, dlg_current);
  Guide("", "", "");
  b.BuilderTypeText = "TABLE TIME TEMP";
  BuilderColumnCount = 2;
  NamesFromKind(b.BuilderTypeText);
  b.BuilderNewTable = true;
  b.BuilderHead.clear();
  Enable(1448, true);
  Enable(1449, true);
  Check(1448);
  b.TempTableStart = 200.0;
  b.TempTableEnd = 400.0;
  b.TimeTableStart = 0.0;
  b.BuilderPlannedCount = 11;
  b.TimeTableEnd = FinalTime();
  DLGSETIVALUE(Dlg(), 1443, 11);
  Put(1084, Real("(es12.5)", FinalTime()));
  b.BuilderStep = FinalTime() / 10;
  Put(1442, Real("(es12.5)", b.BuilderStep));
  Show(1433, true);
  Show(1268, false);
  ShowNames();
  Enable(1441, true);
  Enable(1084, true);
  b.BuilderAcceptable = false;
  Show(1442, false);
  Show(1443, false);
  if (id == 1424) {
    for (int r : {1460, 1473}) Show(r, true);
    Enable(1460, true);
    Check(1460);
    Check(1461);
    Show(1458, false);
    b.BuilderStart = 0.0;
    for (int f : {1441, 1442, 1443, 1084}) Put(f, "");
    for (int f : {1442, 1443, 1084}) Enable(f, false);
    Guide("Select the proper Table Type", "and Control of Entries", "");
    b.BuilderEntry = 1;
    Put(1457, "1");
    for (int f : {1455, 1446, 1447}) Put(f, "");
    // The list's columns are named after the kind shown now, not after the
    // table built or edited before.
    if (QTreeWidget* list = List()) LISTVIEW_DELETEALLITEMS(list);
    BUILD_NEW_TABLE_VIEW(BuilderColumnCount, 0);
  } else {
    Show(1460, false);
    Show(1473, false);
    Show(1458, true);
    for (int r : {1460, 1448, 1449}) Enable(r, false);
    Check(1458);
    if (CurrentTable < 1 || CurrentTable > TableCount) return;
    b.BuilderHead = Upper(Left(TableHeader(CurrentTable), 50));
    Put(1268, Left(TableHeader(CurrentTable), 50));
    Show(1268, true);
    Show(1433, false);
    if (b.BuilderHead.rfind("TABLE", 0) != 0) {
      WARN("The actual table is bad - editing is aborted");
      return;
    }
    NamesFromHeader(b.BuilderHead);
    BuilderColumnCount = b.BuilderThirdColumn ? 3 : 2;
    ShowNames();
    b.BuilderNewTable = false;
    const auto rows = TableRows(CurrentTable);
    ENSURE_TABLE_DATA(static_cast<int>(rows.size()));
    BuilderEntryCount = static_cast<int>(rows.size());
    b.BuilderPlannedCount = BuilderEntryCount;
    for (int k = 1; k <= BuilderEntryCount; ++k) {
      // Split as a run splits the row (table_rows.h).
      // Every value whole, however long it is written ("%.16E" values).
      const auto fields = SplitNumberRow(Upper(rows[static_cast<std::size_t>(k - 1)]));
      for (int c = 1; c <= 3; ++c)
        BuilderCells(c, k) = c <= BuilderColumnCount && c <= static_cast<int>(fields.size())
                                 ? fields[static_cast<std::size_t>(c - 1)]
                                 : "";
      // Fields beyond the table's columns (the "E9" of "3.0 E9") stay in
      // the last cell: it reads as no number and is named at Accept, never
      // dropped to make another value.
      for (std::size_t f = static_cast<std::size_t>(BuilderColumnCount); f < fields.size(); ++f)
        BuilderCells(BuilderColumnCount, k) += " " + fields[f];
    }
    DLGSETIVALUE(Dlg(), 1443, BuilderEntryCount);
    BUILD_NEW_TABLE_VIEW(BuilderColumnCount, BuilderEntryCount);
    // The first value of the first and the last entry; one that is no
    // number shows as it is written (Accept names it), never as a 0.
    auto shown = [](int k, double& remembered) {
      const std::string cell = k > 0 ? Trimmed(BuilderCells(1, k)) : std::string();
      double v = 0;
      if (!ReadNumberText(cell, v)) return cell;
      remembered = v;
      return Real("(es12.5)", v);
    };
    if (!b.BuilderTimeTable) {
      Put(1441, shown(BuilderEntryCount > 0 ? 1 : 0, b.TempTableStart));
      Put(1084, shown(BuilderEntryCount, b.TempTableEnd));
      Enable(1441, false);
    } else {
      Put(1084, shown(BuilderEntryCount, b.TimeTableEnd));
    }
    Enable(1084, false);
    b.BuilderEntryPhase = 0;
  }
  DialogObject& d = Dlg();
  if (!d.window()) DLGMODELESS(d, 0);
  if (QWidget* w = d.window()) {
    w->show();
    w->raise();
  }
  LibrarianShown(Librarian::TableBuilder) = true;
  b.BuilderEntry = 1;
  Enable(3, false);
  if (id == 1424) {
    Enable(3, false);
    EndingB();
  } else {
    ShowEntry();
  }
}

// ---- Kind, modes and fields ----

// A blank field is left blank (and V as it was).
bool ReadReal(int id, double& v) {
  double x = v;
  if (Text(id).empty() || !DLGGETREAL8(Dlg(), id, x)) return false;
  v = x;
  return true;
}

// A field the user typed into keeps its text: the program fills a start,
// end, step or count field only while it holds what the program put there,
// or nothing.
bool Kept(int id) { return B().BuilderTyped.count(id) > 0 && !Text(id).empty(); }
void Fill(int id, const std::string& text) {
  if (Kept(id)) return;
  Put(id, text);
  B().BuilderTyped.erase(id);
}

// The start (1441) or end (1084) field read whole into V: false when it
// holds no number (refused, naming its text) or nothing (the guide asks for
// it); the field keeps its text and has the focus.
bool TakeRangeField(int id, double& v) {
  const bool start = id == 1441;
  if (Text(id).empty()) {
    Put(1469, start ? "Enter Table Start" : "Enter Table End");
  } else if (!ReadReal(id, v)) {
    WARN_0(std::string(start ? "Error reading Table start value" : "Error reading Table end value") + Named(id));
  } else {
    return true;
  }
  Focus(id);
  return false;
}

// True when the start field holds a number or nothing and the end field a
// number: only then does a step or count follow from the range.
bool RangeReads() {
  double x = 0;
  return (Text(1441).empty() || ReadReal(1441, x)) && ReadReal(1084, x);
}

// Count from the step or step from the count; only while no entries exist
// (the entries then fix the count) or when new ones are about to be made.
bool StepOrCount(bool step, bool count, bool makingEntries = false) {
  auto& b = B();
  const bool setCount = b.BuilderNewTable || makingEntries;
  const double range = b.BuilderEnd - b.BuilderStart;
  if (step) {
    b.BuilderStep = 0;
    ReadReal(1442, b.BuilderStep);
    if (b.BuilderStep <= 0) {
      WARN_0("The table step must be a non-zero positive value" + Named(1442));
      return false;
    }
    if (setCount && RangeReads()) {
      const double count = std::floor(range / b.BuilderStep + 0.5) + 1.0;
      if (!(count <= static_cast<double>(MaxBuilderEntries()))) {
        WARN_0(TooManyEntriesText(count));
        return false;
      }
      b.BuilderPlannedCount = std::max(2, static_cast<int>(count));
      Fill(1443, std::to_string(b.BuilderPlannedCount));
    }
  } else if (count) {
    int n = 1;
    if (!DLGGETIVALUE(Dlg(), 1443, n)) n = 1;
    if (n < 2) {
      WARN_0("The table must contain at least two points" + Named(1443));
      return false;
    }
    if (n > MaxBuilderEntries()) {
      WARN_0(TooManyEntriesText(n));
      return false;
    }
    if (setCount) b.BuilderPlannedCount = n;
    if (!RangeReads()) return true;
    b.BuilderStep = range / (n - 1);
    Fill(1442, Real("(es14.7)", b.BuilderStep));
  }
  return true;
}

void ChooseKind(const Mode& m) {
  auto& b = B();
  DLGREADTEXT(Dlg(), 1433, b.BuilderTypeText);
  b.BuilderTypeText = Trimmed(b.BuilderTypeText);
  NamesFromKind(b.BuilderTypeText);
  BuilderColumnCount = b.BuilderThirdColumn ? 3 : 2;
  ShowNames();
  if (b.BuilderNewTable && (m.step || m.count || m.fixed)) {
    // The kind brings its remembered range and its mode: a time table is
    // given by its step, the other tables by their number of entries.
    const bool step = b.BuilderTimeTable;
    // A start or end typed stays and is read whole, or refused before
    // anything changes; a field not typed into shows the kind's range.
    double start = step ? b.TimeTableStart : b.TempTableStart, end = step ? b.TimeTableEnd : b.TempTableEnd;
    if ((Kept(1441) && !TakeRangeField(1441, start)) || (Kept(1084) && !TakeRangeField(1084, end))) return;
    Fill(1441, Real("(es14.7)", start));
    Fill(1084, Real("(es14.7)", end));
    b.BuilderStart = start;
    b.BuilderEnd = end;
    Check(step ? 1448 : 1449);
    Show(1442, step);
    Show(1443, !step);
    Enable(step ? 1442 : 1443, true);
    Enable(1084, true);
    b.BuilderLastColumn = 2;
    if (b.BuilderTimeTable && b.BuilderEnd < FinalTime()) {
      WARN_0("Table end is < Final time of simulation");
      return;
    }
    if (b.BuilderEnd - b.BuilderStart <= 0) {
      WARN_0("Table end must be > Table start");
      return;
    }
    if (b.BuilderTimeTable) {
      b.TimeTableStart = b.BuilderStart;
      b.TimeTableEnd = b.BuilderEnd;
    } else {
      b.TempTableStart = b.BuilderStart;
      b.TempTableEnd = b.BuilderEnd;
    }
    StepOrCount(step, !step);
  } else if (m.free) {
    Fill(1084, "-");
    Fill(1441, b.BuilderTimeTable ? "0.0" : "200.0");
    Enable(3, true);
  } else if (Left(b.BuilderTypeText, 10) == Left(b.BuilderHead, 10) && !b.BuilderHead.empty()) {
    if (b.BuilderThirdColumn) {
      if (ASK_YN_0("Extend by a TEMP2 coloumn?")) BuilderColumnCount = 3;
    } else if (ASK_YN_0("Drop TEMP2 coloumn?")) {
      BuilderColumnCount = 2;
    }
  }
}

void StepCountClicked(const Mode& m) {
  auto& b = B();
  Show(1442, false);
  Show(1443, false);
  if (m.step || m.count) {
    const int field = m.step ? 1442 : 1443;
    Show(field, true);
    Enable(field, true);
    double v = 0;
    const bool blank = Text(field).empty();
    const bool bad = !blank && (!ReadReal(field, v) || v <= 0);
    // The text refused stays for mending, named.
    if (bad) WARN_0(std::string(m.step ? "Table step size must be > 0" : "Number of Entries must be > 0") + Named(field));
    if (blank || bad) {
      Guide(m.step ? "Enter Table Step and Table End" : "Enter Number of Entries and Table End", "",
            "finally press New Table");
      Enable(1084, true);
      return;
    }
  }
  if (Text(1084).empty()) {
    Put(1469, "Enter Table End");
    return;
  }
  double start = b.BuilderStart, end = b.BuilderEnd;
  if ((!Text(1441).empty() && !TakeRangeField(1441, start)) || !TakeRangeField(1084, end)) return;
  if (end <= start) {
    WARN_0("Table end must be > Table start" + Named(1084));
    Put(1469, "Enter Table End");
    return;
  }
  b.BuilderEnd = end;
  if (b.BuilderEnd - b.BuilderStart <= 0) return;
  if (StepOrCount(m.step, m.count)) Enable(3, true);
}

void FreeClicked(const Mode& m) {
  auto& b = B();
  if (!b.BuilderNewTable || !m.free) return;
  Fill(1442, "");
  Enable(1442, false);
  Enable(1443, false);
  double start = -1;
  Put(1469, ReadReal(1441, start) && start >= 0 ? "Check Table Start" : "Enter Table Start");
  Enable(3, true);
  Put(1470, "");
  Put(1471, "and press New Table");
}

void FieldEvent(int id, int kind, const Mode& m) {
  auto& b = B();
  if (kind == dlg_focusout) {
    if (id == 1441) ReadReal(1441, b.BuilderStart);
    if (id == 1084) ReadReal(1084, b.BuilderEnd);
    if (id == 1442) StepOrCount(true, false);
    return;
  }
  if (id == 1441) {
    if (Text(1441).empty()) return;
    double start = -1;
    if (ReadReal(1441, start) && start >= 0) {
      Enable(3, true);
      Put(1470, "Check Table Start");
      Put(1471, "and press New Table");
    } else {
      Put(1470, "Enter a proper Table Start");
      Put(1471, "");
    }
  } else if (id == 1084) {
    // Nothing follows from a start or an end that is no number.
    if (!RangeReads()) return;
    ReadReal(1084, b.BuilderEnd);
    const double range = b.BuilderEnd - b.BuilderStart;
    if (range <= 0 || !b.BuilderNewTable) return;
    // The field of the mode is the user's: the other one follows from it,
    // never the other way round (the end typed key by key passes through
    // values that would make a step or a count nobody typed).
    if (m.step) {
      double step = 0;
      if (!ReadReal(1442, step) || step <= 0) return;
      const double count = std::floor(range / step + 0.5) + 1.0;
      if (!(count <= static_cast<double>(MaxBuilderEntries()))) return;
      b.BuilderStep = step;
      b.BuilderPlannedCount = std::max(2, static_cast<int>(count));
      Fill(1443, std::to_string(b.BuilderPlannedCount));
    } else if (m.count) {
      int n = 0;
      if (Text(1443).empty() || !DLGGETIVALUE(Dlg(), 1443, n) || n < 2 || n > MaxBuilderEntries()) return;
      b.BuilderPlannedCount = n;
      b.BuilderStep = range / (n - 1);
      Fill(1442, Real("(es14.7)", b.BuilderStep));
    }
  }
}

// New table is enabled as soon as the kind, start, end and step (or number
// of entries) it needs are given, whichever field was filled last.
void EnableNewTable() {
  const Mode m = ReadMode();
  if (!m.step && !m.count) return;
  double start = 0, end = 0;
  if (!ReadReal(1441, start) || !ReadReal(1084, end) || end <= start) return;
  if (m.step) {
    double step = 0;
    if (!ReadReal(1442, step) || step <= 0) return;
  } else {
    int n = 0;
    if (Text(1443).empty() || !DLGGETIVALUE(Dlg(), 1443, n) || n < 2) return;
  }
  Enable(3, true);
}

// ---- New table ----

void NewTable(const Mode& m) {
  auto& b = B();
  if (!b.BuilderNewTable && !ASK_NY_0("The table is not empty - drop and create a new?")) return;
  std::string head;
  DLGREADTEXT(Dlg(), 1433, head);
  head = Upper(Left(Trimmed(head), 50));
  if (head.rfind("TABLE", 0) != 0) {
    WARN("The actual table is bad - editing is aborted");
    return;
  }
  if (!m.free && !m.step && !m.count && !m.fixed) {
    Guide("Select the proper Table Type", "and Control of Entries", "");
    return;
  }
  // Everything is checked before the entries of the table before go: the
  // start (and the end of a generated table) as typed, never a value read
  // before.
  if (!TakeRangeField(1441, b.BuilderStart) || (!m.free && !TakeRangeField(1084, b.BuilderEnd))) return;
  const double range = b.BuilderEnd - b.BuilderStart;
  if (!m.free) {
    if (range <= 0) {
      WARN_0("Table end must be > Table start");
      return;
    }
    // The step or count shown is the one used, also when its field was not
    // left yet.
    if ((m.step || m.count) && !StepOrCount(m.step, m.count, true)) return;
    if (m.step && b.BuilderStep <= 0) {
      WARN_0("Stepsize must be > 0");
      return;
    }
    Show(1442, true);
  }
  const int columns = BuilderColumnCount;
  NamesFromHeader(head);
  BuilderColumnCount = columns;
  ShowNames();
  if (m.free) {
    Put(1455, Text(1441));
    Focus(1446);
    Guide(b.BuilderTimeTable ? "Specify first TEMP value" : "Specify first TIME value", "followed by Enter", "");
  }
  // The entries of the table before are dropped with their cells.
  const int entries = m.free ? 1 : std::max(b.BuilderPlannedCount, 2);
  ClearBuilderGrid();
  ENSURE_TABLE_DATA(entries);
  for (int r = 1; r <= BuilderCellRows; ++r)
    for (int c = 1; c <= 3; ++c) BuilderCells(c, r) = "-";
  BuilderEntryCount = entries;
  ReadReal(1441, b.BuilderStart);
  BuilderCells(1, 1) = Real("(es14.7)", b.BuilderStart);
  b.BuilderEntryPhase = 0;
  if (m.free) {
    BUILD_NEW_TABLE_VIEW(BuilderColumnCount, 1);
    b.BuilderEntry = 1;
    b.BuilderLastColumn = 2;
    b.BuilderNewTable = false;
    BuilderCells(1, 1) = LeftAdjust(Text(1441));
    SetCell(1, 1, Text(1441));
    ShowEntry();
    return;
  }
  // The guide says what comes next, not what the step before asked for.
  Guide(b.BuilderTimeTable ? "Specify first TEMP value" : "Specify first " + BuilderColumnNames[2] + " value",
        "followed by Enter", "");
  if (m.count) b.BuilderStep = range / (BuilderEntryCount - 1);
  for (int k = 2; k <= BuilderEntryCount; ++k) BuilderCells(1, k) = Real("(es14.7)", b.BuilderStart + (k - 1) * b.BuilderStep);
  BUILD_NEW_TABLE_VIEW(BuilderColumnCount, BuilderEntryCount);
  b.BuilderEntry = 1;
  b.BuilderNewTable = false;
  b.BuilderEntryPhase = 5;
  ShowEntry();
}

// ---- Entry editing ----

void FinishCompletion() {
  auto& b = B();
  for (int id : {1442, 1443, 1473}) Show(id, false);
  Show(1458, true);
  for (int id : {1460, 1448, 1449}) Enable(id, false);
  Check(1458);
  b.BuilderAcceptable = true;
  Enable(1, true);
  Guide("", "Verify the table data and Accept", "");
  Put(1475, "");
}

// The entry fields stored as entry K: false (after the warning, the field
// focused) when the first value is no proper one or a value no number.
bool StoreTypedEntry(int k) {
  auto& b = B();
  // Every column is read by the one reader of a cell (number_text.h: a
  // decimal comma is a point), the one Accept reads the cells with; a text
  // that is no number is named in every column.
  double first = -1;
  const std::string typed = Text(1455);
  const bool read = !typed.empty() && ReadNumberText(typed, first);
  if (!typed.empty() && !read) {
    WARN_0("Error reading " + Trimmed(BuilderColumnNames[1]) + " value: " + typed);
    Focus(1455);
    EndingA();
    return false;
  }
  if (!read || first < 0) {
    WARN_0(BuilderColumnNames[1] + (b.BuilderTimeTable ? " must be a non-negative real number" : " must be a positive real number") +
           (typed.empty() ? std::string() : ": " + typed));
    Focus(1455);
    EndingA();
    return false;
  }
  ENSURE_TABLE_DATA(std::max(k, BuilderEntryCount));
  // A value that is no number is refused as it is entered, named: the
  // field keeps it for mending, the cell what it held (an empty value stays
  // open: "-").
  for (int c = 2; c <= BuilderColumnCount; ++c) {
    const int field = c == 2 ? 1446 : 1447;
    double v = 0;
    if (Text(field).empty() || ReadNumberText(Text(field), v)) continue;
    WARN_0("Error reading " + Trimmed(BuilderColumnNames[c]) + " value: " + Text(field));
    Focus(field);
    EndingA();
    return false;
  }
  SetCell(1, k, Text(1455));
  SetCell(2, k, Text(1446).empty() ? "-" : Text(1446));
  if (BuilderColumnCount == 3) SetCell(3, k, Text(1447).empty() ? "-" : Text(1447));
  return true;
}

// Values typed into the entry fields and not yet entered are the entry's
// before the table is taken or another entry shown: stored, or false after
// the refusal.
bool TakeTypedEntry() {
  if (!EntryTyped()) return true;
  if (!StoreTypedEntry(std::clamp(B().BuilderEntry, 1, BuilderEntryCount))) return false;
  B().BuilderAcceptable = true;
  return true;
}

void EnterEntry(bool finish, const Mode& m) {
  auto& b = B();
  if (BuilderEntryCount < 1) return;
  const int k = std::clamp(b.BuilderEntry, 1, std::max(1, BuilderEntryCount));
  if (!StoreTypedEntry(k)) return;
  b.BuilderAcceptable = true;
  // Completing a generated table: a typed value is never overwritten. The
  // focus goes to the next empty value of the entry (4: the entry still
  // wants a value), then to the first empty value of the next entry (5).
  if (b.BuilderEntryPhase == 4 || b.BuilderEntryPhase == 5) {
    const int empty = EmptyValueColumn(k);
    b.BuilderEntryPhase = empty > 0 ? 4 : 5;
    if (empty > 0 && !finish) {
      b.BuilderLastColumn = empty;
      Focus(empty == 2 ? 1446 : 1447);
      EndingA();
      return;
    }
  }
  if (finish) {
    FinishCompletion();
    return;
  }
  Put(1475, std::to_string(b.BuilderEntryPhase));
  if (m.free) {
    if (BuilderEntryCount == 1) {
      ENSURE_TABLE_DATA(2);
      BuilderEntryCount = 2;
      b.BuilderEntry = 2;
      Put(1457, "2");
      Focus(1455);
      Put(1469, b.BuilderTimeTable ? "Specify next TEMP value" : "Specify next " + BuilderColumnNames[2] + " value");
      BUILD_NEW_TABLE_VIEW(BuilderColumnCount, BuilderEntryCount);
      MarkEntry();
      EndingA();
      return;
    }
    if (b.BuilderLastColumn < BuilderColumnCount) {
      Put(1469, "Specify next TEMP2 value");
      b.BuilderLastColumn = 3;
      Focus(1447);
      return;
    }
    ENSURE_TABLE_DATA(BuilderEntryCount + 1);
    ++BuilderEntryCount;
    b.BuilderEntry = BuilderEntryCount;
    Put(1457, std::to_string(b.BuilderEntry));
    BuilderCells(1, b.BuilderEntry) = LeftAdjust(Text(1455));
    BuilderCells(2, b.BuilderEntry) = BuilderCells(3, b.BuilderEntry) = "-";
    Focus(1446);
    BUILD_NEW_TABLE_VIEW(BuilderColumnCount, BuilderEntryCount);
    MarkEntry();
    EndingA();
    return;
  }
  b.BuilderEntry = std::min(b.BuilderEntry + 1, BuilderEntryCount);
  ShowEntry(false);
  // Removing the only entry would leave no table.
  Enable(5, (b.BuilderEntry > 1 || !b.BuilderTimeTable) && BuilderEntryCount > 1);
  Enable(4, b.BuilderEntry > 1 || !b.BuilderTimeTable);
  EndingA();
}

void InsertEntry() {
  auto& b = B();
  if (BuilderEntryCount < 1) return EndingB();
  if (!ASK_YN_0("Do you really want to insert an entry in front of entry #" + Text(1457))) return EndingB();
  int k = b.BuilderEntry;
  ReadFreeInt(Text(1457), k);
  InsertBuilderEntry(std::clamp(k, 1, BuilderEntryCount));
  BUILD_NEW_TABLE_VIEW(BuilderColumnCount, BuilderEntryCount);
  b.BuilderAcceptable = true;
  ShowEntry(false);
  EndingB();
}

void RemoveEntry() {
  auto& b = B();
  if (BuilderEntryCount < 2) return EndingB();
  if (!ASK_NY_0("Do you really want to remove entry #" + Text(1457))) return EndingB();
  int k = b.BuilderEntry;
  ReadFreeInt(Text(1457), k);
  RemoveBuilderEntry(std::clamp(k, 1, BuilderEntryCount));
  BUILD_NEW_TABLE_VIEW(BuilderColumnCount, BuilderEntryCount);
  b.BuilderAcceptable = true;
  // The current entry stays within the entries left.
  b.BuilderEntry = std::clamp(b.BuilderEntry, 1, std::max(1, BuilderEntryCount));
  ShowEntry(false);
  EndingB();
}

void ListClick() {
  QTreeWidget* list = List();
  if (!list) return;
  LVHitTest hit;
  hit.x = 10;
  hit.y = BuilderPressY >= 0 ? BuilderPressY : list->viewport()->mapFromGlobal(QCursor::pos()).y();
  BuilderPressY = -1;
  const int item = LISTVIEW_HITTEST(list, hit);
  // A click on no entry changes nothing.
  if (item < 0 || item >= BuilderEntryCount || !TakeTypedEntry()) return;
  B().BuilderEntry = item + 1;
  ShowEntry();
}

// ---- Accept and Cancel ----

void Close() {
  if (QWidget* w = Dlg().window()) w->hide();
  LibrarianShown(Librarian::TableBuilder) = false;
}

void Accept() {
  if (RunActive || !TakeTypedEntry()) return;
  std::vector<std::string> lines;
  std::string message;
  if (!BuiltTableLines(B().BuilderTimeTable, B().BuilderThirdColumn, lines, message)) {
    WARN_0(message);
    return;
  }
  if (!StoreBuiltTable(lines)) return;
  Close();
  SHOW_PARAMETERS();
}

void NotYet(const char* what, int id, int kind) {
  WARN_0(std::string("Table Builder ") + what + "[" + std::to_string(id) + "] - not yet programmed");
  (void)kind;
}

}  // namespace

bool BuilderHoldsUnaccepted() { return AcceptOpen(); }

void TABLE_BUILDER(DialogObject& dialog, int id, int kind) { TABLE_BUILDER_SUB(dialog, id, kind); }

void TABLE_BUILDER_SUB(DialogObject& dialog, int id, int kind) {
  if (kind == 0) return;
  if (dialog.templateId == 140) {
    if (kind == dlg_click && (id == 1424 || id == 1419)) Open(id);
    return;
  }
  if (RunActive) return;
  const Mode m = ReadMode();
  auto& b = B();
  ReadReal(1441, b.BuilderStart);
  ReadReal(1084, b.BuilderEnd);
  Show(1442, m.step || m.free);
  Show(1443, m.count || m.free);
  switch (kind) {
    case dlg_selchange:
      if (id == 1433) {
        ChooseKind(m);
        EnableNewTable();
      } else {
        WARN("Table Builder selchange [" + std::to_string(id) + "] - not yet programmed");
      }
      return EndingB();
    case dlg_click:
      switch (id) {
        case 1448: case 1449: StepCountClicked(m); EnableNewTable(); return EndingB();
        case 1460: FreeClicked(m); return EndingB();
        case 1458: return EndingB();
        case 3: NewTable(m); return EndingB();
        case 1: Accept(); return;
        case 2: Close(); return;
        case 1459: EnterEntry(false, m); return;
        case 1473: EnterEntry(true, m); return;
        case 4: InsertEntry(); return;
        case 5: RemoveEntry(); return;
        case 1463: case 1464: case 1465: case 1467: {
          // Without entries there is nothing to go to.
          if (BuilderEntryCount < 1 || !TakeTypedEntry()) return;
          const int step = id == 1463 ? -1 : id == 1464 ? 1 : id == 1465 ? -10 : 10;
          b.BuilderEntry = std::clamp(b.BuilderEntry + step, 1, BuilderEntryCount);
          return ShowEntry();
        }
        case 1226: ListClick(); return;
        default: NotYet("clicked ", id, kind); return EndingB();
      }
    case dlg_change:
    case dlg_focusout:
      if (id == 1455 || id == 1446 || id == 1447) {
        b.BuilderLastColumn = id == 1455 ? 1 : id == 1446 ? 2 : 3;
        return EndingB();
      }
      if (id == 1441 || id == 1084 || id == 1442 || id == 1443) {
        // Only the user's typing raises a change.
        if (kind == dlg_change) b.BuilderTyped.insert(id);
        FieldEvent(id, kind, m);
        EnableNewTable();
        return EndingB();
      }
      NotYet(kind == dlg_change ? "change " : "losefocus ", id, kind);
      return EndingB();
    default:
      WARN_0("Table Builder [" + std::to_string(kind) + "] - not yet programmed");
      return EndingB();
  }
}

}  // namespace solvarion::ui
