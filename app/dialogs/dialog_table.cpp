// The dialog objects of every template and their release at exit.
#include "app/dialogs/dialog_table.h"

namespace solvarion::ui {

DialogTableRecord DialogTable;

const std::vector<int> TemplateIds = {
    124, 101, 165, 103, 154, 116, 105, 113, 121, 106, 107, 109, 115, 122, 111, 114, 123, 137, 146,
    145, 148, 147, 138, 151, 170, 112, 143, 183, 164, 144, 117, 119, 161, 120, 118, 155, 141, 150,
    169, 135, 140, 173, 172, 142, 149, 166, 177, 108, 136, 132, 171, 163, 152, 179, 180, 178};

DialogObject& DialogTableRecord::operator[](int templateId) {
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
