// The data files of a case on the Graphics Setup page: the list 1155 with
// Find new file, Drop file and a double click to edit an entry, and the
// Datafile Handler dialog that picks a file and previews its columns.
#pragma once
#include <string>

#include "app/dialogs/dialog_layer.h"

namespace solvarion::ui {

// Page 143: list 1155 (selection change, double click), 1040, 1041.
void DATAFILES(DialogObject& dialog, int id, int kind);
// Dialog 161: opened, the DF number spin 1227, "Find file" (4).
void DATAFILES_HANDLER(DialogObject& dialog, int id, int kind);
// The preview list view 1226 of DLG from the loaded-data store.
void SHOW_DF(DialogObject& dialog, const std::string& header, int ncol, int nrow);
// Grows every field of DataFileList to NEWSIZE entries (never shrinks).
void REALLOCATE_DF_LIST(int newSize);

}  // namespace solvarion::ui
