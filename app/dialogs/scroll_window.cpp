// The scroll bar of a window over a whole.
#include "app/dialogs/scroll_window.h"

#include <algorithm>

namespace solvarion::ui {

int PutScrollWindow(DialogObject& dialog, int id, int total, int page, int position) {
  page = std::clamp(page, 1, std::max(total, 1));
  const int last = std::max(total - page, 0);
  position = std::clamp(position, 0, last);
  // The range first: a position beyond the old range is not cut by it.
  DLGPUTINT(dialog, id, 0, dlg_minimum);
  DLGPUTINT(dialog, id, last, dlg_maximum);
  DLGPUTINT(dialog, id, page, dlg_pagestep);
  DLGPUTINT(dialog, id, position, dlg_position);
  return position;
}

}  // namespace solvarion::ui
