// The dialog objects of every template and their release at exit.
#include "app/dialogs/dialog_table.h"

#include <cstdlib>

namespace solvarion::ui {

DialogTableRecord DialogTable;

const std::vector<int> TemplateIds = {
    124, 101, 165, 103, 154, 116, 105, 113, 121, 106, 107, 109, 115, 122, 111, 114, 123, 137, 146,
    145, 148, 147, 138, 151, 170, 112, 143, 183, 164, 144, 117, 119, 161, 120, 118, 155, 141, 150,
    169, 135, 140, 173, 172, 142, 149, 166, 177, 108, 136, 132, 171, 163, 152, 179, 180, 178};

namespace {

// Windows still in the table when the process ends were not released by
// the shut-down: exit() was called from inside the event loop (Qt does so
// when the display goes away). Qt's own static data may be gone by then and
// a window destroyed then crashes: they are left to the process's end.
void LeaveWindowsAtExit() {
  for (auto& [id, d] : DialogTable.all()) (void)d.release();
}

}  // namespace

DialogObject& DialogTableRecord::operator[](int templateId) {
  // Registered after the table was made: runs before its destruction.
  static const bool leftAtExit = std::atexit(LeaveWindowsAtExit) == 0;
  (void)leftAtExit;
  auto& slot = objects_[templateId];
  if (!slot) slot = std::make_unique<DialogObject>();
  return *slot;
}

DialogObject* DialogTableRecord::find(int templateId) {
  auto it = objects_.find(templateId);
  return it == objects_.end() ? nullptr : it->second.get();
}

void DialogTableRecord::releaseAll() {
  // Child pages go with their parents: release the pages first.
  for (int page : PageTemplates)
    if (auto* d = find(page)) DLGRELEASE(*d);
  for (auto& [id, d] : objects_)
    if (id != 101) DLGRELEASE(*d);
  if (auto* d = find(101)) DLGRELEASE(*d);
  objects_.clear();
}

QWidget* MainWindow() { return MainDialog().window(); }

}  // namespace solvarion::ui
