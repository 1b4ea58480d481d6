// The Change Table Type dialog (171): the new type of an untyped table and,
// for a rate table, its reaction.
#include "app/dialogs/dialog_values.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_text.h"
#include "case/tables/table_changes.h"
#include "case/tables/table_store.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

using namespace casetext;

// Runs on each dialog event: the column count, the chosen type and the column note are refreshed
// first, then the event kind picks the branch. Every refusal after a click on 1 returns before
// DLGEXIT, so the dialog stays open for another choice.
void TABLE_CHANGE(DialogObject& dialog, int id, int kind) {
  const int columns = TableColumnCount(CurrentTable);
  DLGPUTTEXT(dialog, 1437, "containing " + std::to_string(columns) + " coloumns");
  std::string type;
  DLGREADTEXT(dialog, 1433, type);
  type = Trimmed(type);
  // Three columns with "TABLE TIME TEMP TEMP2" blank the note; three with any other type show it.
  DLGPUTTEXT(dialog, 1438, type == "TABLE TIME TEMP TEMP2" || columns == 2 ? " " : "only 2 will be used");
  // A match at position 0 only, so "TABLE TIME TEMP" is not taken for a reaction type.
  const bool reaction = type.rfind("TABLE TEMP", 0) == 0;
  if (kind == dlg_opened && id == dialog.templateId) {
    DLGPUTLOGICAL(dialog, 1436, reaction, dlg_visible);
    DLGPUTLOGICAL(dialog, 1074, reaction, dlg_visible);
    DLGPUTINT(dialog, 1074, 0, dlg_itemcount);
    // The smaller of the count and the array size keeps the loop inside ReactionLines; an
    // unallocated array gives 0 and the field shows "---".
    const int n = ReactionLines.allocated() ? std::min(RunParameters.ReactionLineCount, ReactionLines.size()) : 0;
    for (int i = 1; i <= n; ++i) DLGPUTTEXT(dialog, 1074, Trimmed(ReactionLines(i)), dlg_append);
    DLGPUTTEXT(dialog, 1074, n > 0 ? Trimmed(ReactionLines(1)) : std::string("---"));
  } else if (kind == dlg_selchange && id == 1433) {
    DLGPUTLOGICAL(dialog, 1436, reaction, dlg_visible);
    DLGPUTLOGICAL(dialog, 1074, reaction, dlg_visible);
  } else if (kind == dlg_click && id == 1) {
    std::string line, header;
    DLGREADTEXT(dialog, 1074, line);
    if (CurrentTable < 1 || CurrentTable > TableCount) {
      WARN("could not identify the pasted table");
      WARN("Select a proper new tabletype");
      return;
    }
    // A reaction typed that names none is refused with its words.
    if (type.rfind("TABLE TEMP", 0) == 0 && ReactionLabel(Left(line, 80)).empty()) {
      WARN("Select a proper new tabletype\r\"" + Trimmed(line) + "\"");
      return;
    }
    // The reaction text goes along for every type, cut to 80 characters as in the check above;
    // header comes back for field 1433.
    if (!ChangeTableType(CurrentTable, type, Left(line, 80), header)) {
      WARN("Select a proper new tabletype");
      return;
    }
    DLGPUTTEXT(dialog, 1433, header);
    DLGSETRESULT(dialog, 1);
    DLGEXIT(dialog);
    SHOW_PARAMETERS();
  } else if (kind == dlg_closed) {
    return;
  } else if (kind == dlg_click) {
    WARN("Table_Change click (" + std::to_string(kind) + ") - not yet programmed");
  } else if (kind == dlg_change) {
    WARN("Table_Change change (" + std::to_string(kind) + ") - not yet programmed");
  } else if (kind != dlg_opened) {
    // An opened event for another id ends here without a message.
    WARN("Table_Change detail (" + std::to_string(kind) + ") - not yet programmed");
  }
}

}  // namespace solvarion::ui
