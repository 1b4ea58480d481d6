// The dialog objects of every template the program loads, one per template,
// and the templates of the fifteen tab pages.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "app/dialogs/dialog_layer.h"

class QWidget;

namespace solvarion::ui {

// Template ids of the fifteen tab pages, in tab order.
constexpr std::array<int, 15> PageTemplates = {154, 105, 109, 111, 117, 107, 143, 112,
                                               142, 141, 138, 118, 140, 106, 137};

// One dialog object per template, created at start-up.
class DialogTableRecord {
 public:
  DialogObject& operator[](int templateId);      // created on first use
  DialogObject* find(int templateId);
  void releaseAll();
  std::map<int, std::unique_ptr<DialogObject>>& all() { return objects_; }
 private:
  std::map<int, std::unique_ptr<DialogObject>> objects_;
};
extern DialogTableRecord DialogTable;
// Every template the program loads, in loading order (splash and main first).
extern const std::vector<int> TemplateIds;

inline DialogObject& MainDialog() { return DialogTable[101]; }
inline DialogObject& SplashDialog() { return DialogTable[124]; }
inline DialogObject& ProgressDialog() { return DialogTable[108]; }

// The main dialog's window (owner of message boxes); nullptr before it exists.
QWidget* MainWindow();

}  // namespace solvarion::ui
