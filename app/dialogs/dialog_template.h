// Reading of the dialog templates: one small text file per template,
// resources/dialogs/<id>-<what>.dlg (173-table-editor.dlg; the loader's
// table in dialog_template.cpp names them). A line is a control, the dialog header, a menu
// entry or an accelerator:
//   dialog <id> "<caption>" <width> <height> [resizable] [nocaption]
//   <class> <id> "<text>" <x> <y> <w> <h> [flags...]   (\n in a text: new line)
//   hidden <id> <id> ...                  (hidden push buttons)
//   items <id> "<item>" "<item>" ...      (initial list items)
//   menu "<title>" | popup "<title>" | item <id> "<text>" | separator | end
//   accel "<key sequence>" <id>
// Classes: button default check radio edit static group picture list combo
// dropdown scroll spin slider progress tab listview. Flags: hidden disabled
// multiline (a static: its text wraps) readonly vertical multi group sorted
// border centred (static)
// nodata (list box: items read from the program's store when shown).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogs/dialog_layer.h"

namespace solvarion::ui {

struct MenuEntry {
  enum Kind { Menu, Popup, Item, Separator, End } kind = Item;
  int id = 0;
  std::string text;
};

struct Accelerator {
  std::string keys;
  int command = 0;
};

struct DialogTemplate {
  int id = 0;
  std::string caption;
  int width = 0, height = 0;
  bool resizable = false;
  bool noCaption = false;
  std::vector<ControlRecord> controls;
  std::vector<MenuEntry> menu;
  std::vector<Accelerator> accelerators;
};

// Parses the text of a template; false (with ERROR) on a malformed line.
bool ParseTemplate(std::string_view text, DialogTemplate& out, std::string& error);
// Reads the template of ID from the resources (or the template folder).
bool ReadTemplate(int id, DialogTemplate& out, std::string& error);
// The menu and accelerators of a loaded template (main dialog).
const DialogTemplate* LoadedTemplate(int id);

}  // namespace solvarion::ui
