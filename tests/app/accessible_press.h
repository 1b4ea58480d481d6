// Pressing the main window's menu items and tool bar buttons through the
// accessibility interface, as a screen reader or voice control presses them:
// it reaches them also while a modal dialog takes the mouse and the keys.
#pragma once
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_table.h"

namespace press {

// The menu item ID of the main window. A greyed item fails the test.
inline void Accessible(int id) {
  QAction* a = solvarion::ui::DlgMenuAction(solvarion::ui::MainDialog(), id);
  ASSERT_NE(a, nullptr) << "menu item " << id;
  for (QObject* holder : a->associatedObjects()) {
    QList<QAction*> items;
    if (auto* menu = qobject_cast<QMenu*>(holder)) items = menu->actions();
    else if (auto* bar = qobject_cast<QMenuBar*>(holder)) items = bar->actions();
    else continue;
    QAccessibleInterface* owner = QAccessible::queryAccessibleInterface(holder);
    ASSERT_NE(owner, nullptr);
    QAccessibleInterface* item = owner->child(static_cast<int>(items.indexOf(a)));
    ASSERT_NE(item, nullptr) << "menu item " << id;
    ASSERT_NE(item->actionInterface(), nullptr);
    ASSERT_FALSE(item->state().disabled) << "menu item " << id << " is greyed";
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return;
  }
  FAIL() << "menu item " << id << " is in no menu";
}

// A shown button (a tool bar's).
inline void AccessibleButton(QWidget* button) {
  QAccessibleInterface* item = QAccessible::queryAccessibleInterface(button);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->actionInterface(), nullptr);
  item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

}  // namespace press
