// The window side of the dialog layer (internal): the Qt window of a dialog
// object, its controls, and the tab control with its child pages.
#pragma once
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QTabBar>

#include <map>
#include <vector>

#include "app/dialogs/dialog_layer.h"

class QAction;
class QMenuBar;
class QScrollArea;
class QVBoxLayout;

namespace solvarion::ui {

class DialogWindow;

struct DialogObject::Impl {
  QPointer<DialogWindow> window;
  QPointer<DialogWindow> dying;  // ended, deletion pending
  QPointer<QWidget> client;
  QPointer<QScrollArea> clientView;  // scrolls the client when the window is too small
  QPointer<QMenuBar> menuBar;
  QVBoxLayout* layout = nullptr;
  std::map<int, QPointer<QWidget>> widgets;
  std::map<int, QPointer<QAction>> actions;
  std::vector<QMetaObject::Connection> connections;  // widget signals -> object
  std::vector<QPointer<QObject>> watchers;            // focus filters
  int applying = 0;     // > 0 while the layer writes into the window
  bool modal = false;
  // Where a modal window stood and the field that last had the keyboard
  // focus when it ended: a showing again after a refused OK puts both back.
  QPoint endedAt;
  bool hasEndedAt = false;
  int lastField = 0;
  // The field a refusal named: the next showing again puts the focus there.
  int refusedField = 0;
};

// Tab control: a tab bar above a display area that holds the page windows.
class TabControl : public QWidget {
 public:
  explicit TabControl(QWidget* parent);
  QTabBar* bar() const { return bar_; }
  QRect displayArea() const;
  void fitPage(QWidget* page) const;
 protected:
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
 private:
  QTabBar* bar_;
 public:
  QPointer<QWidget> shownPage;
};

class DialogWindow : public QDialog {
 public:
  DialogWindow(DialogObject& object, QWidget* parent, bool child);
  DialogObject& object() { return object_; }
  bool ending = false;    // the layer itself ends it
  bool detached = false;  // cut off its object: raises nothing
 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
 private:
  DialogObject& object_;
  const bool page_;  // made as a child (a tab page), whatever Qt made of its flags since
};

// Creates the window and its controls, applies the cached values, calls the
// dialog-level handler with dlg_opened (not with OPENED false: the window
// shows what the records hold, nothing filled anew). PARENT and CHILD as
// DLGMODELESS.
DialogWindow* CreateDialogWindow(DialogObject& object, QWidget* parent, bool child, bool opened = true);
// Ends the dialog: modal ones return from DLGMODAL, modeless ones are destroyed.
void EndDialog(DialogObject& object);
// Cuts the window's widgets off the object: no event reaches it any more
// (the window itself may be deleted later).
void DetachWindow(DialogObject& object);
// Writes item N (1-based) of list control ID into its widget (appends it
// when the widget has one item less).
void ApplyItem(DialogObject& object, int id, int n);
// Writes the record of ID into its widget (no events).
void ApplyControl(DialogObject& object, int id);
// Only the enabled state, the selection and the visibility of a list box
// whose items the window holds: a selection change on a list of 100,000
// items must not compare every item's text.
void ApplyListSelection(DialogObject& object, int id);
// Shows the items of the "nodata" list box ID anew from its source.
void ShowListItems(DialogObject& object, int id);

}  // namespace solvarion::ui
