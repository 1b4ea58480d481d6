// The table builder (Table Editor dialog 173): a new table of a chosen kind
// or an existing one, its entries generated or typed one by one, checked
// and stored in the case.
#pragma once
#include <set>
#include <string>

#include "app/dialogs/dialog_layer.h"

namespace solvarion::ui {

struct TableBuilderRecord {
  std::string BuilderTypeText;  // kind chosen in 1433
  std::string BuilderHead;      // header of the table being edited
  bool BuilderTimeTable = true, BuilderTempTable = false, BuilderThirdColumn = false;
  bool BuilderNewTable = true, BuilderAcceptable = false;
  int BuilderEntry = 1, BuilderEntryPhase = 0, BuilderLastColumn = 2;
  // The number of entries New table generates, as the step or count field
  // gives it; the entries themselves are BuilderEntryCount.
  int BuilderPlannedCount = 11;
  double BuilderStart = 0, BuilderEnd = 0, BuilderStep = 0;
  double TimeTableStart = 0, TimeTableEnd = 0, TempTableStart = 200, TempTableEnd = 400;
  // The start, end, step and count fields the user typed into since the
  // opening: the program fills none of them while it holds a text.
  std::set<int> BuilderTyped;
};
extern TableBuilderRecord TableBuilder;
// Vertical position of the last mouse press in the entry list (pixels of its
// viewport); -1: take the pointer's position.
extern int BuilderPressY;

// True when the editor holds what Accept would take: an entry stored since
// the table was shown, or a value typed into the entry fields not entered.
bool BuilderHoldsUnaccepted();

void TABLE_BUILDER(DialogObject& dialog, int id, int kind);
void TABLE_BUILDER_SUB(DialogObject& dialog, int id, int kind);

}  // namespace solvarion::ui
