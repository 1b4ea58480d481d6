// Pressing the main window's controls as the user does: menu items, buttons,
// check boxes, list rows and typed fields, on the widgets the program shows.
#pragma once
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <string>

#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "case/case_document.h"

namespace press {

// The File menu's (or any menu's) item ID of the main window, chosen.
inline void Menu(int id) {
  QAction* a = solvarion::ui::DlgMenuAction(solvarion::ui::MainDialog(), id);
  ASSERT_NE(a, nullptr) << "menu item " << id;
  ASSERT_TRUE(a->isEnabled()) << "menu item " << id << " is greyed";
  ASSERT_TRUE(a->isVisible()) << "menu item " << id << " is not shown";
  a->trigger();
}

// A mouse click on control ID of PAGE, which must be shown and enabled.
inline void Click(int page, int id) {
  QWidget* w = solvarion::ui::DialogTable[page].widget(id);
  ASSERT_NE(w, nullptr) << page << "/" << id;
  ASSERT_TRUE(w->isVisible()) << page << "/" << id << " is not shown";
  ASSERT_TRUE(w->isEnabled()) << page << "/" << id << " is greyed";
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// Types TEXT over the contents of field ID of PAGE.
inline void Type(int page, int id, const std::string& text) {
  auto* e = qobject_cast<QLineEdit*>(solvarion::ui::DialogTable[page].widget(id));
  ASSERT_NE(e, nullptr) << page << "/" << id;
  ASSERT_TRUE(e->isEnabled());
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, QString::fromLatin1(text.c_str()));
}

// Types TEXT over field ID of DIALOG with the keyboard, key by key (an
// empty TEXT deletes what the field holds); the field keeps the focus. A
// combo box's field is typed as the user types it.
inline void TypeOver(solvarion::ui::DialogObject& dialog, int id, const std::string& text) {
  QWidget* w = dialog.widget(id);
  auto* c = qobject_cast<QComboBox*>(w);
  auto* e = c ? c->lineEdit() : qobject_cast<QLineEdit*>(w);
  ASSERT_NE(e, nullptr) << id;
  ASSERT_TRUE(e->isVisible() && e->isEnabled()) << id;
  e->window()->activateWindow();
  apptest::SpinUntil([e] { return QApplication::activeWindow() == e->window(); }, 300);
  e->setFocus();
  e->selectAll();
  if (text.empty()) QTest::keyClick(e, Qt::Key_Delete);
  else QTest::keyClicks(e, QString::fromLatin1(text.c_str()));
}

// TypeOver, then leaves the field with Tab.
inline void TypeAndLeave(solvarion::ui::DialogObject& dialog, int id, const std::string& text) {
  TypeOver(dialog, id, text);
  if (::testing::Test::HasFatalFailure()) return;
  QTest::keyClick(dialog.widget(id), Qt::Key_Tab);
  apptest::Spin(5);
}

// A click, or with DOUBLE a double click, on row ROW (1-based) of list ID.
inline void Row(int page, int id, int row, bool twice = false) {
  auto* v = qobject_cast<QAbstractItemView*>(solvarion::ui::DialogTable[page].widget(id));
  ASSERT_NE(v, nullptr) << page << "/" << id;
  ASSERT_TRUE(v->isVisible());
  const QRect r = v->visualRect(v->model()->index(row - 1, 0));
  ASSERT_TRUE(r.isValid()) << "row " << row;
  QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  if (twice) QTest::mouseDClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

// The tab of PAGE in the main window's tab bar, clicked (a tab scrolled out
// of sight is brought in as the bar's arrows bring it).
inline void Tab(int page) {
  QWidget* tabs = solvarion::ui::MainDialog().widget(1011);
  ASSERT_NE(tabs, nullptr);
  auto* bar = tabs->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  const int index = solvarion::ui::TabOf(page) - 1;
  const QRect r = bar->tabRect(index);
  if (bar->rect().contains(r)) QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, r.center());
  else bar->setCurrentIndex(index);
  apptest::Spin(20);
  ASSERT_EQ(solvarion::ui::ShownTab(), index + 1) << "tab of page " << page;
}

// The main window's close box.
inline void CloseBox() {
  QWidget* w = solvarion::ui::MainWindow();
  ASSERT_NE(w, nullptr);
  w->close();
}

// File > Load of the case PATH (the file dialog answers with it), which
// loads unchanged; the tab switches the load starts have run.
inline void LoadCase(const std::filesystem::path& path) {
  solvarion::ui::SetFileChooser([path](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
    return path.string();
  });
  Menu(30002);
  ASSERT_TRUE(solvarion::CaseLoaded) << path;
  ASSERT_FALSE(solvarion::CaseChanged);
  // The load shows tab 2, then tab 1 again a moment later.
  ASSERT_TRUE(apptest::SpinUntil([] { return !solvarion::ui::TimerPending(solvarion::ui::TimerProc::J); }));
}

}  // namespace press
