// The dialog layer: one DialogObject per dialog template, handlers bound to
// controls by event kind, and typed puts and reads of control values by value
// kind. Values are cached in the object, so they can be put before the window
// exists and read after it was destroyed. A put never raises an event.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

class QEvent;
class QObject;
class QWidget;

namespace solvarion::ui {

// Event kinds as passed to handlers.
enum DlgEvent : int {
  dlg_opened = 0,
  dlg_click = -4,
  dlg_change = -6,
  dlg_update = -7,
  dlg_selchange = -10,
  dlg_doubleclick = -14,
  dlg_closed = -15,
  dlg_gainfocus = -18,
  dlg_focusout = -19,
  dlg_tabchanging = -20,
  dlg_resized = -24,
};

// Value kinds of the put and read operations; n > 0 is an item or tab index.
enum DlgValue : int {
  dlg_default = 0,  // "omitted": the class's default kind
  dlg_enabled = -3,
  dlg_current = -5,
  dlg_maximum = -8,
  dlg_position = -9,
  dlg_pagestep = -11,
  dlg_linestep = -12,
  dlg_itemcount = -13,
  dlg_minimum = -16,
  dlg_append = -21,
  // Not a value kind of the original layer: shows or hides the control.
  dlg_visible = -100,
};

// Control classes of the templates.
enum class ControlClass {
  PushButton, CheckBox, RadioButton, Edit, Static, GroupBox, Picture,
  ListBox, ComboBox, DropDownList, ScrollBar, Spin, Slider, Progress,
  Tab, ListView,
};

class DialogObject;

// The items of a list box that reads them from the program's own store when
// they are shown (template flag "nodata"): its record holds none of them, so
// a list of any length costs nothing to refresh.
class ListItemSource {
 public:
  virtual ~ListItemSource() = default;
  virtual int count() const = 0;
  virtual std::string item(int n) const = 0;  // n = 1..count()
};

// Handler form: (dialog, control id, event kind).
using DialogHandler = void (*)(DialogObject& dialog, int id, int kind);

struct ControlRecord {
  ControlClass cls = ControlClass::Static;
  int id = 0;
  // Geometry of the template (pixels) and styles.
  int x = 0, y = 0, w = 0, h = 0;
  bool hidden = false;      // template style: created invisible
  bool multiline = false;   // edit: several lines
  bool readOnly = false;    // edit: read only
  bool vertical = false;    // scroll bar / slider orientation
  bool multiSelect = false; // list box: several selected items
  bool groupStart = false;  // starts a radio group, which runs to the next mark
  bool defaultButton = false;
  bool sorted = false;      // list box / combo: items kept sorted
  bool border = false;      // static / picture: sunken frame
  bool centred = false;     // static: text centred in its box
  bool pushLike = false;    // check box: drawn as a toggling push button
  bool noData = false;      // list box: items from a ListItemSource, none kept
  // Cached values.
  std::string text;                 // caption, edit text, combo edit text
  bool enabled = true;
  bool visible = true;
  int current = 0;                  // check state, selected item (1-based), current tab
  std::vector<int> selection;       // multi-select list: selected items (1-based)
  int minimum = 0, maximum = 100, position = 0, pagestep = 10, linestep = 1;
  std::vector<std::string> items;   // list items, tab texts
  std::shared_ptr<const ListItemSource> source;  // items of a "nodata" list box
  std::vector<int> tabPages;        // tab n: template id bound to it
  std::map<int, DialogHandler> handlers;  // by event kind
};

// One dialog template's object. Lives from start-up to the end.
class DialogObject {
 public:
  DialogObject();
  ~DialogObject();
  DialogObject(const DialogObject&) = delete;
  DialogObject& operator=(const DialogObject&) = delete;

  int templateId = 0;
  std::string caption;
  int exitCode = 1;
  int width = 0, height = 0;     // template size in pixels
  bool resizable = false;
  bool noCaption = false;        // child pages and the splash window
  DialogHandler dialogHandler = nullptr;
  DialogHandler sizeHandler = nullptr;
  std::vector<ControlRecord> controls;

  // The window, nullptr while none exists (the layer's "window handle").
  QWidget* window() const;
  // The control's widget (child lookup by id); nullptr when there is none.
  QWidget* widget(int id) const;
  ControlRecord* control(int id);
  const ControlRecord* control(int id) const;
  bool loaded() const { return templateId != 0; }
  bool isModal() const;

  struct Impl;
  std::unique_ptr<Impl> impl;  // the window side (Qt); opaque to callers
};

// ---- Operations ----
bool DLGLOAD(int templateId, DialogObject& dialog);
bool DLGSETHANDLER(DialogObject& dialog, int id, DialogHandler routine, int kind = 0);
// Creates the window, runs it modally, returns the exit code (-1: no window).
// A window that no button, Escape, close box or DLGEXIT ended (its loop ended
// by the program's end) answers 2, as its Cancel.
int DLGMODAL(DialogObject& dialog, QWidget* owner = nullptr);
// Runs the dialog again after its OK was refused: every control shows what
// it held when the window ended (what the user typed, nothing filled anew:
// the opening handler is not called), the window stands where it stood and
// the keyboard focus is in control FOCUS (0: the field a refusal named with
// DlgRefusedField, else the field that last had it), its text selected for
// mending. As DLGMODAL otherwise.
int DlgModalAgain(DialogObject& dialog, QWidget* owner = nullptr, int focus = 0);
// A refusal names the text of field ID: the keyboard focus goes there with
// the text selected, at once when the window is up (a refusal in place),
// else when the dialog shows again after its refused OK.
void DlgRefusedField(DialogObject& dialog, int id);
// Show mode: 0 hidden, anything else shown. With a parent: a child window.
bool DLGMODELESS(DialogObject& dialog, int showMode = 5, QWidget* parent = nullptr);
void DLGEXIT(DialogObject& dialog);
void DLGSETRESULT(DialogObject& dialog, int code);
void DLGSETCAPTION(DialogObject& dialog, const std::string& text);
void DLGRELEASE(DialogObject& dialog);

bool DLGPUTINT(DialogObject& dialog, int id, int value, int kind = dlg_default);
bool DLGPUTLOGICAL(DialogObject& dialog, int id, bool value, int kind = dlg_default);
bool DLGPUTTEXT(DialogObject& dialog, int id, const std::string& value, int kind = dlg_default);
bool DLGREADINT(DialogObject& dialog, int id, int& value, int kind = dlg_default);
bool DLGREADLOGICAL(DialogObject& dialog, int id, bool& value, int kind = dlg_default);
bool DLGREADTEXT(DialogObject& dialog, int id, std::string& value, int kind = dlg_default);

// The keyboard handling of the active modeless dialog (tab order, default
// button, arrow keys) for a message of the loop; Qt's dialogs do it
// themselves, so nothing is left to consume here.
bool DLGFILTERMESSAGE(QObject* target, QEvent* event);

// Delivers an event to the handler bound to (id, kind) as the windows do
// (menus, tool bar, tests). Click on a push button without a handler: its
// default action (exit code := id, the dialog ends). False: nobody took it.
bool DLGSENDEVENT(DialogObject& dialog, int id, int kind);

// Gives the "nodata" list box ID its items (nullptr: none); the puts of items
// are refused for it, the reads of items read SOURCE. False for any other
// control. The list shows the new items at once.
bool DlgSetListItems(DialogObject& dialog, int id, std::shared_ptr<const ListItemSource> source);
// The items of the "nodata" list box ID changed: the list shows them anew.
// Only this call refreshes it, so a page refresh that changes nothing costs
// nothing however long the list is.
void DlgListItemsChanged(DialogObject& dialog, int id);
// Every item of list box ID selected, as if each were put selected in turn,
// and shown so in one step. False for any other control.
bool DlgSelectAllItems(DialogObject& dialog, int id);
// Number of items of list ID and item N (1-based), whoever holds them.
int ListItemCount(const ControlRecord& list);
std::string ListItemText(const ControlRecord& list, int n);

// Where the templates are read from (default: the compiled-in resources).
void SetTemplateFolder(const std::string& folder);

}  // namespace solvarion::ui

class QAction;
class QMenuBar;
class QSize;

namespace solvarion::ui {

// The menu item of ID in the dialog's menu bar (main dialog), or nullptr.
QAction* DlgMenuAction(DialogObject& dialog, int id);
QMenuBar* DlgMenuBar(DialogObject& dialog);
// Puts a bar (tool bar at the top, status bar at the bottom) into the window.
void DlgAddBar(DialogObject& dialog, QWidget* bar, bool top);
// The client area that holds the template's controls.
QWidget* DlgClient(DialogObject& dialog);
// The window's content (its bars and the client area) keeps at least LEAST:
// in a smaller window the client area scrolls, and a control that takes the
// keyboard focus is scrolled into view. Returns the client area's least size
// as the bars stand now; it follows them when they change.
QSize DlgSetLeastSize(DialogObject& dialog, QSize least);
// Owner of modal dialogs run without an explicit owner.
void SetDefaultOwner(QWidget* owner);
// The loaded object of a template (nullptr when none was loaded).
DialogObject* DlgObjectOf(int templateId);

}  // namespace solvarion::ui
