// The tabular data room's handlers, the table graph's picture painter and
// its renderer for printing and metafiles.
#include "tables/registration.h"

#include "app/services/registry.h"
#include "case/case_edit.h"
#include "app/services/services.h"
#include "graphics/painter_canvas.h"
#include "graphics/print_results.h"
#include "tables/table_graph.h"
#include "tables/table_builder.h"

namespace solvarion::ui {

// Links the table dialogs, the graph's drawing and the check for unaccepted entries to shared
// registries, through which they are then called.
void RegisterTables() {
  RegisterHandler("TABLE_EDITOR", TABLE_EDITOR);
  RegisterHandler("TABLE_ADDER", TABLE_ADDER);
  RegisterHandler("ADDTABLE", ADDTABLE);
  RegisterHandler("TABLE_EDITOR_SUB", TABLE_EDITOR_SUB);
  // Only forwards to TABLE_BUILDER_SUB, so both names run the same code.
  RegisterHandler("TABLE_BUILDER", TABLE_BUILDER);
  RegisterHandler("TABLE_BUILDER_SUB", TABLE_BUILDER_SUB);
  RegisterHandler("TABLE_CHANGE", TABLE_CHANGE);
  RegisterHandler("TABLE_LIBRARIAN", TABLE_LIBRARIAN);
  SetPicturePainter(PictureArea::TableGraph, OnPainter(DRAW_TABLE));
  SetTableGraphRenderer(PLOT_TABLE);
  // The shown test is needed: Cancel hides the dialog but leaves BuilderAcceptable and the entries
  // as they were, so BuilderHoldsUnaccepted alone could still answer true.
  Services().UnacceptedTable = [] { return LibrarianShown(Librarian::TableBuilder) && BuilderHoldsUnaccepted(); };
}

}  // namespace solvarion::ui
