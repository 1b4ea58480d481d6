// The Table Extraction Librarian (172): copies the chosen tables of a
// standard or case file into the case.
#include <QApplication>
#include <QWidget>

#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_text.h"
#include "case/tables/table_changes.h"
#include "case/tables/table_store.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "tables/table_state.h"

namespace solvarion::ui {

using namespace casetext;

namespace {

// Clears the flag together with the window: TableDialogsRefuse reads the flag, so the Tabular Data
// page would go on refusing its actions if only the window were hidden.
void Hide(DialogObject& d) {
  if (QWidget* w = d.window()) w->hide();
  LibrarianShown(Librarian::TableExtraction) = false;
}

// The items to copy in list order: all, or the selected ones.
std::vector<std::string> Chosen(DialogObject& d, bool all) {
  std::vector<std::string> items;
  int n = 0;
  DLGREADINT(d, 1438, n, dlg_itemcount);
  // With ALL unset, K counts the selections and not the list entries. When entries 2 and 5 are
  // selected, K = 1 gives 2, K = 2 gives 5, and K = 3 leaves ITEM at 0, which ends the loop.
  for (int k = 1; k <= n; ++k) {
    int item = k;
    if (!all) {
      item = 0;
      DLGREADINT(d, 1438, item, k);
      if (item == 0) break;
    }
    std::string text;
    DLGREADTEXT(d, 1438, text, item);
    items.push_back(text);
  }
  return items;
}

}  // namespace

// Button 4 copies the selected tables and button 5 all of them. Button 4 is greyed when the list
// is filled, and the first selection enables it.
void TABLE_LIBRARIAN(DialogObject& dialog, int id, int kind) {
  if (RunActive) return;
  if (kind == dlg_selchange && id == 1438) {
    DLGPUTLOGICAL(dialog, 4, true, dlg_enabled);
  } else if (kind == dlg_click && id == 2) {
    Hide(dialog);
  } else if (kind == dlg_click && (id == 4 || id == 5)) {
    if (QWidget* w = dialog.window()) w->hide();
    TableSource source;
    std::string why;
    // The list holds only texts, so the file is read a second time here; if that fails, the case
    // stays as it was.
    if (!ReadTableSource(TableLibraryFileName, source, &why)) {
      WARN_0("Error reopening the file: " + Trimmed(TableLibraryFileName) + (why.empty() ? "" : "\r" + why));
      Hide(dialog);
    } else {
      ExtractTables(source, Chosen(dialog, id == 5), Trimmed(TableLibraryFileName));
      CaseChanged = true;
      Hide(dialog);
      CurrentTable = 0;
      SHOW_PARAMETERS();
    }
  } else if (kind == dlg_click) {
    WARN("Not yet programmed");
  }
  for (QWidget* w : QApplication::topLevelWidgets()) w->update();
}

}  // namespace solvarion::ui
