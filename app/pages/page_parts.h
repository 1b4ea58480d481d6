// The pieces of the page refresh and the small page helpers they share
// (internal to the page transfer).
#pragma once
#include <string>

#include "app/dialogs/dialog_layer.h"
#include "engine/base/arrays.h"

namespace solvarion::ui::pages {

// The dialog object of a page (or other dialog) by its template.
DialogObject& Page(int templateId);

void Show(DialogObject& page, int id, bool visible);
void Enable(DialogObject& page, int id, bool enabled);
void Check(DialogObject& page, int id, bool on);
bool Checked(DialogObject& page, int id);
void ClearList(DialogObject& page, int id);
void Append(DialogObject& page, int id, const std::string& item);
// A list given item by item: count first, then item n.
void SetCount(DialogObject& page, int id, int count);
void SetItem(DialogObject& page, int id, int n, const std::string& item);
// Number of entries of LIST that can be read when COUNT are claimed.
int Filled(const Array1<std::string>& list, int count);
// Dialog units of list ID converted to pixels (a quarter of its font's
// average character width each).
int DialogUnits(DialogObject& page, int id, int units);
// Puts the keyboard focus on control ID of PAGE (when it has a window).
void Focus(DialogObject& page, int id);
// A real value field. The field shows VALUE in FORMAT; the value is kept
// with the text shown, so that reading a field the user has not changed
// gives back every digit of the value instead of the digits the field shows
// (a case saved or a page left without an edit keeps its values).
void ShowReal(DialogObject& page, int id, const char* format, double value);
// Reads real field ID as DLGGETREAL8 does; the kept value while the field
// still shows the text it was given.
bool ReadReal(DialogObject& page, int id, double& value);

// The refresh, in its order.
void ShowColumnStops();
// After every list is filled: stops moved right where a column is wider.
void WidenColumnStops();
void ShowConcentrationLists();
void ShowValuePages();
void ShowGraphicsSetup();
// The plot command at CurrentPlot on the Graphics Setup page alone.
void ShowPlotCommandShown();
void ShowMiscellaneous();
void ShowListPages();
void ShowTabularData();
void ShowIdentification();
void ShowReactions();
void ShowJobList();
void RedrawShownPage();

}  // namespace solvarion::ui::pages
