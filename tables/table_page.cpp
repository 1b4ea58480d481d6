// The Tabular Data page: table selection, list or graph view, zoom of the
// graph, removal, type change, and the import chooser's three imports and
// the export.
#include <QApplication>
#include <QWidget>

#include <cmath>
#include <filesystem>

#include "app/commands/dispatcher.h"
#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_values.h"
#include "app/services/clipboard_files.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "app/window/status_toolbar.h"
#include "case/case_document.h"
#include "case/case_check.h"
#include "case/case_edit.h"
#include "case/case_text.h"
#include "case/tables/table_files.h"
#include "case/tables/table_store.h"
#include "editors/run_checks.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "engine/base/user_files.h"
#include "graphics/print_results.h"
#include "tables/table_graph.h"
#include "tables/table_state.h"

namespace solvarion::ui {

using namespace casetext;

std::string SelectedTableText;
std::string TableFileName;
// Extraction sets this name and the librarian reads the file again under it, so it must not change
// while the librarian is shown.
std::string TableLibraryFileName;
bool TableXLogAxis = false;

namespace {

// What Finish does after an action: A defragments the tables and marks the case as changed, B puts
// the zoom back to the full width, C only refreshes the display, and D leaves everything as it
// stands.
enum class Ending { A, B, C, D };

DialogObject& Page140() { return DialogTable[140]; }

void Raise(int templateId) {
  if (QWidget* w = DialogTable[templateId].window()) {
    w->raise();
    w->activateWindow();
  }
}

// ITEM is the entry in the selector, where the prompt comes first: table K is entry K + 1. The cut
// to 80 characters lets Remove compare the text with a header cut the same way.
std::string SelectorText(int item) {
  std::string t;
  DLGREADTEXT(Page140(), 1499, t, item);
  return Left(t, 80);
}

// A, B and C all go on to the refresh at the end; only D returns before it.
void Finish(Ending e) {
  DialogObject& page = Page140();
  switch (e) {
    case Ending::D:
      return;
    case Ending::A:
      DEFRAG_TABLES();
      CaseChanged = true;
      break;
    case Ending::B:
      DLGPUTTEXT(page, 1267, " ");
      DLGPUTTEXT(page, 1266, " ");
      // The scroll bar counts in thousandths of the full x scale. A page step of 1000 at position
      // 0 shows all of it, the same window that Zoom computes for slider position 0.
      DLGPUTINT(page, 1262, 1000, dlg_pagestep);
      DLGPUTINT(page, 1262, 0, dlg_position);
      DLGPUTINT(page, 1263, 0, dlg_position);
      // A table chosen to look at, or a refusal, changes nothing of the case.
      break;
    case Ending::C:
      break;
  }
  SHOW_PARAMETERS();
  for (QWidget* w : QApplication::topLevelWidgets()) w->update();
}

Ending ViewOptions() {
  DialogObject& page = Page140();
  bool graph = false, xlog = false;
  DLGREADLOGICAL(page, 1502, graph);
  DLGREADLOGICAL(page, 1463, xlog);
  // The rows the graph holds are read again only for a change of the x
  // axis (their ranges depend on it); a change of view draws them as held.
  if (xlog != TableXLogAxis) DrawnTable = 0;
  // The graph view decides what the print and save commands do.
  TableGraphView = graph;
  // Set only after the comparison above, which needs the old value to notice a change of the axis.
  TableXLogAxis = xlog;
  // AutoXScale finds no window for a logarithmic axis, so its button is greyed there.
  DLGPUTLOGICAL(page, 1410, !xlog, dlg_enabled);
  TOOLBARTIPTEXT(9, graph ? "Print graph (CTRL+P)" : "Print table (CTRL+P)");
  TOOLBARTIPTEXT(10, graph ? "Save graph (CTRL+S)" : "Save table (CTRL+S)");
  if (graph) StartTimerProc(TimerProc::A, 100);
  // Looking changes nothing of the case: no changed mark.
  return Ending::C;
}

// Handles both controls. The slider 1263 computes a new window for the scroll bar 1262, while a
// move of the scroll bar itself only starts the timer for the redraw.
Ending Zoom(int id) {
  DialogObject& page = Page140();
  int p = 0, w = 1000, k = 0;
  DLGREADINT(page, 1262, p, dlg_position);
  DLGREADINT(page, 1262, w, dlg_pagestep);
  DLGREADINT(page, 1263, k, dlg_position);
  if (id == 1263) {
    // Each slider step magnifies by the square root of 2, so two steps double the zoom: K = 2
    // gives a width of 500, K = 4 one of 250.
    const float z = std::pow(1.41421354f, static_cast<float>(k));
    const int width = static_cast<int>(1000.0f / z);
    const int middle = p + w / 2;
    DLGPUTINT(page, 1262, width, dlg_pagestep);
    // Keeps the middle of the view in place. From position 0 and width 1000, K = 2 gives the
    // middle 500 and the position 250. Zooming out near the left edge can give a negative
    // position, which becomes 0: position 0 and width 250 with K = 0 would give -375.
    DLGPUTINT(page, 1262, std::clamp(middle - width / 2, 0, 1000), dlg_position);
  }
  StartTimerProc(TimerProc::A, 100);
  return Ending::C;
}

Ending Remove() {
  if (TableCount <= 0 || CurrentTable == 0) return Ending::C;
  // Goes on only when the selector entry still shows the header of the table with this number, so
  // that a list out of step with the store cannot remove a different table.
  if (SelectorText(CurrentTable + 1) != Left(TableHeader(CurrentTable), 80)) return Ending::B;
  if (!ASK_NY("Do you really want to remove the " + Trimmed(TableHeader(CurrentTable)))) return Ending::B;
  // A table a reaction or a line of the case reads stays: the run would
  // stop without it.
  const int table = CurrentTable;
  // The check gets the removal as a function and comes before the real one below. A cancelled
  // check shows no message, but the table stays then too.
  if (const CaseRefusal refusal = CheckTableChange([table] { RemoveTableFromIndex(table); })) {
    if (!CheckCancelled(refusal)) WARN(refusal.text() + "\rThe table is not removed.");
    return Ending::B;
  }
  RemoveTableFromIndex(CurrentTable);
  // Remove ends with B for the zoom reset, so the defragmenting and the changed mark that Finish
  // does only for A are done here.
  DEFRAG_TABLES();
  CurrentTable = 0;
  DLGPUTTEXT(Page140(), 1164, " ");
  CaseChanged = true;
  return Ending::B;
}

Ending ChangeType() {
  // The selector's first entry is its prompt, no table.
  if (CurrentTable < 1 || CurrentTable > TableCount) return Ending::D;
  const std::string head = SelectorText(CurrentTable + 1);
  // A header of a single word names no columns, so there is no type to change.
  if (IsBlank(head) || Trimmed(LeftAdjust(head)).find(' ') == std::string::npos) return Ending::D;
  // Three columns when the header names three or more words after "TABLE".
  std::string words = LeftAdjust(head);
  // Starts at -1 so that the leading "TABLE" is not counted: "TABLE TIME TEMP" gives 2 and "TABLE
  // TIME TEMP TEMP2" gives 3, which adds the type with two temperatures to the list.
  int count = -1;
  while (!IsBlank(words)) {
    ++count;
    const auto b = words.find(' ');
    words = b == std::string::npos ? std::string() : LeftAdjust(words.substr(b));
  }
  DialogObject& d = DialogTable[171];
  DLGPUTINT(d, 1433, 0, dlg_itemcount);
  DLGPUTTEXT(d, 1433, "TABLE TIME TEMP", dlg_append);
  if (count >= 3) DLGPUTTEXT(d, 1433, "TABLE TIME TEMP TEMP2", dlg_append);
  DLGPUTTEXT(d, 1433, "TABLE TEMP RExxx", dlg_append);
  DLGPUTINT(d, 1433, 1, dlg_current);
  DLGPUTTEXT(d, 1268, Trimmed(head));
  if (DLGMODAL(d) == 1) {
    int chosen = 0;
    DLGREADINT(d, 1433, chosen, dlg_current);
    if (chosen >= 3) {
      std::string t;
      DLGREADTEXT(d, 1433, t, chosen);
      SelectedTableText = Left(t, 30);
    }
  }
  return Ending::A;
}

// Reads the chosen file only to list its tables; the copying is left to TABLE_LIBRARIAN, which
// handles the buttons of dialog 172.
Ending Extraction() {
  DialogObject& chooser = DialogTable[177];
  if (QWidget* w = chooser.window()) w->hide();
  // The name from the last extraction is offered again; the pattern serves only when there is
  // none.
  if (IsBlank(TableLibraryFileName)) TableLibraryFileName = "*.sta";
  FIND_FILEW(chooser.window(), TableLibraryFileName, "Table extraction - select file with table(s)",
             "Standard file or case file (*.sta;*.slc;*.dat)|*.sta;*.slc;*.dat|all files|*.*||");
  if (IsBlank(TableLibraryFileName)) return Ending::D;
  TableSource source;
  std::string why;
  if (!ReadTableSource(TableLibraryFileName, source, &why)) {
    WARN("Error opening library file: " + Trimmed(TableLibraryFileName) + (why.empty() ? "" : "\r" + why));
    return Ending::D;
  }
  DialogObject& librarian = DialogTable[172];
  DLGPUTTEXT(librarian, 1439, Trimmed(TableLibraryFileName));
  DLGPUTINT(librarian, 1438, 0, dlg_itemcount);
  const auto items = TablesInFile(source);
  if (items.empty()) {
    WARN("The file " + Trimmed(TableLibraryFileName) + " contains no tables");
    return Ending::D;
  }
  for (const auto& item : items) DLGPUTTEXT(librarian, 1438, item, dlg_append);
  // The list is new and nothing in it is chosen yet, so the button that copies the selection waits
  // for the first selection change.
  DLGPUTLOGICAL(librarian, 4, false, dlg_enabled);
  if (!librarian.window()) DLGMODELESS(librarian, 0);
  if (QWidget* w = librarian.window()) {
    w->show();
    w->raise();
  }
  // Set last, after every exit for a cancelled choice, an unreadable file or an empty list. From
  // here on TableDialogsRefuse blocks the page until the librarian is hidden.
  LibrarianShown(Librarian::TableExtraction) = true;
  return Ending::C;
}

// A case name without a folder part falls back to the current folder.
std::string CaseFolder() {
  const std::filesystem::path p(Trimmed(CaseName));
  return p.has_parent_path() ? p.parent_path().string() : std::filesystem::current_path().string();
}

Ending FileImport() {
  TableFileName = (std::filesystem::path(CaseFolder()) / "*.*").string();
  FIND_FILEW(Page140().window(), TableFileName, "Table file to import",
             "Semicolon separated table file|*.csv|Textfile|*.txt|");
  if (IsBlank(TableFileName)) return Ending::D;
  TableSource source;
  std::string why;
  if (!ReadTableSource(TableFileName, source, &why)) {
    WARN("Unable to open file: " + Trimmed(TableFileName) + (why.empty() ? "" : "\r" + why));
    return Ending::C;
  }
  switch (ImportTableFile(source, TableFileName)) {
    case TableImport::Stored: return Ending::A;
    case TableImport::IllegalType: return Ending::B;
    default: return Ending::D;
  }
}

// The clipboard text goes through a file in the current folder, so ReadTableSource takes it in
// like any table file.
Ending ClipboardImport() {
  DialogObject& chooser = DialogTable[177];
  if (QWidget* w = chooser.window()) w->hide();
  TableFileName = (std::filesystem::current_path() / "pasted_table.tmp").string();
  switch (CLIPBOARDTOFILE(TableFileName)) {
    case ClipboardFile::NoText:
      WARN("The ClipBoard is empty - nothing to import");
      return Ending::C;
    case ClipboardFile::Failed:  // already reported
      return Ending::C;
    case ClipboardFile::Written:
      break;
  }
  TableSource source;
  std::string why;
  if (!ReadTableSource(TableFileName, source, &why)) {
    WARN("Unable to read the ClipBoard data" + (why.empty() ? std::string() : "\r" + why));
    return Ending::B;
  }
  // A row error ends with D and leaves the page untouched; other failures end with B and reset the
  // zoom.
  switch (ImportPastedTable(source, TableFileName)) {
    case TableImport::Stored: return Ending::A;
    case TableImport::RowError: return Ending::D;
    default: return Ending::B;
  }
}

Ending Export() {
  if (TableCount == 0 || CurrentTable < 1) return Ending::C;
  TableFileName = ExportFileName(CaseName, SelectorText(CurrentTable + 1));
  SAVE_FILEW(Page140().window(), TableFileName, "Export table", "Semicolon separated file|*.csv|Textfile|*.txt|");
  if (IsBlank(TableFileName)) return Ending::D;
  if (!WriteTableFile(TableFileName, ExportTableLines(CurrentTable))) {
    WARN(WithWriteFailure("Unable to create file: " + Trimmed(TableFileName)));
    return Ending::D;
  }
  return Ending::A;
}

}  // namespace

// Both flags are read first, so both dialogs come to the front if both are shown. When only a run
// is active the result is true and no window is raised.
bool TableDialogsRefuse() {
  const bool builder = LibrarianShown(Librarian::TableBuilder);
  const bool librarian = LibrarianShown(Librarian::TableExtraction);
  if (!builder && !librarian && !RunActive) return false;
  if (builder) Raise(173);
  if (librarian) Raise(172);
  return true;
}

void TABLE_EDITOR(DialogObject& dialog, int id, int kind) { TABLE_EDITOR_SUB(dialog, id, kind); }

// Serves the page and the import chooser alike: the action picked by control and event returns an
// Ending, and Finish carries it out.
void TABLE_EDITOR_SUB(DialogObject& dialog, int id, int kind) {
  if (TableDialogsRefuse()) {
    // During a run the page's buttons, and the chooser's (left open as the
    // run began), are told as every other button is.
    if (RunActive) RefusedWhileRunning(kind);
    return;
  }
  int selected = 1;
  DLGREADINT(Page140(), 1499, selected, dlg_current);
  // Entry 1 is the prompt, so entry 4 means table 3 and the prompt gives 0, no table. This is done
  // before the actions, which rely on CurrentTable.
  CurrentTable = std::max(0, selected - 1);
  // The template number tells the dialogs apart: 1258 imports a file in the chooser, while
  // TABLE_ADDER takes the same number as the request to open the chooser.
  const bool chooser = dialog.templateId == 177;
  Ending e = Ending::C;
  if (kind == dlg_click) {
    if (chooser && id == 1417) e = Extraction();
    else if (chooser && id == 1273) e = ClipboardImport();
    else if (chooser && id == 1258) e = FileImport();
    else if (id == 1259) e = Remove();
    else if (id == 1260) e = Export();
    else if (id == 1274) e = ChangeType();
    else if (id == 1410) {
      AUTO_XSCALE_TABLE();
      StartTimerProc(TimerProc::A, 100);
      e = Ending::A;
    } else if (id == 1463 || id == 1501 || id == 1502) {
      // ViewOptions reads the state of the controls itself, so it does not matter which of the
      // three was clicked.
      e = ViewOptions();
    } else {
      WARN("Table_Editor click - Not yet programmed");
      e = Ending::A;
    }
  } else if (kind == dlg_change) {
    if (id == 1262 || id == 1263) {
      e = Zoom(id);
    } else {
      WARN("Table_Editor change - not yet programmed");
    }
  } else if (kind == dlg_selchange) {
    if (id == 1499) {
      std::string t;
      DLGREADTEXT(Page140(), 1499, t, selected);
      SelectedTableText = Left(t, 30);
      // A newly chosen table starts at the full x scale, not in the window zoomed for the one
      // before.
      e = Ending::B;
    } else {
      WARN("Table_Editor selection - not yet programmed");
    }
  }
  Finish(e);
}

void TABLE_ADDER(DialogObject&, int id, int kind) {
  if (id != 1258) return;
  // During a run the case is the run's: the chooser does not open (over the
  // progress and its Stop), and the user is told why, as by every other
  // page button.
  if (RefusedWhileRunning(kind)) return;
  DialogObject& chooser = DialogTable[177];
  // The window is created at the first use only; ADDTABLE and the imports merely hide it, and
  // later calls show it again.
  if (!chooser.window()) DLGMODELESS(chooser, 0);
  if (QWidget* w = chooser.window()) {
    w->show();
    w->raise();
  }
}

void ADDTABLE(DialogObject&, int, int) {
  if (QWidget* w = DialogTable[177].window()) w->hide();
}

}  // namespace solvarion::ui
