// A list box that reads its items from the program's store ("nodata"): the
// layer's reads see the store, puts of items are refused, the window shows
// the rows through a model (to the user, to the keyboard and to the
// accessibility tree) and shows them anew only when told.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>

#include <fstream>

#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_template.h"
#include "app_test_support.h"

using namespace solvarion::ui;

namespace {

std::vector<std::pair<int, int>> Events;
void Recorder(DialogObject&, int id, int kind) { Events.emplace_back(id, kind); }

// Rows "row 1" .. "row N"; N may change behind the list's back.
struct Rows : ListItemSource {
  int n = 0;
  mutable int reads = 0;
  explicit Rows(int count) : n(count) {}
  int count() const override { return n; }
  std::string item(int k) const override {
    ++reads;
    return "row " + std::to_string(k);
  }
};

struct ListSourceTest : ::testing::Test {
  void SetUp() override {
    apptest::App();
    const auto dir = apptest::TempDir("nodata");
    std::ofstream(dir / "991.dlg") << "dialog 991 \"Rows\" 300 200\n"
                                      "list 100 \"\" 10 10 200 150 nodata\n"
                                      "list 101 \"\" 220 10 70 150\n";
    SetTemplateFolder(dir.string());
    ASSERT_TRUE(DLGLOAD(991, dlg));
    Events.clear();
  }
  void TearDown() override {
    if (dlg.window()) DLGEXIT(dlg);
    SetTemplateFolder("");
  }
  QListView* View() { return qobject_cast<QListView*>(dlg.widget(100)); }
  // The dialog shown with ROWS in its list.
  QListView* Shown(const std::shared_ptr<Rows>& rows) {
    if (!DlgSetListItems(dlg, 100, rows) || !DLGMODELESS(dlg, 5)) return nullptr;
    return View();
  }
  DialogObject dlg;
};

TEST_F(ListSourceTest, TheFlagBelongsToListBoxesOnly) {
  DialogTemplate t;
  std::string error;
  EXPECT_TRUE(ParseTemplate("dialog 5 \"\" 10 10\nlist 1 \"\" 0 0 5 5 nodata\n", t, error)) << error;
  EXPECT_TRUE(t.controls.at(0).noData);
  EXPECT_FALSE(ParseTemplate("dialog 5 \"\" 10 10\ndropdown 1 \"\" 0 0 5 5 nodata\n", t, error));
}

TEST_F(ListSourceTest, ReadsSeeTheSourceAndPutsOfItemsAreRefused) {
  auto rows = std::make_shared<Rows>(100000);
  ASSERT_TRUE(DlgSetListItems(dlg, 100, rows));
  EXPECT_FALSE(DlgSetListItems(dlg, 101, rows));  // an ordinary list keeps its items
  int n = 0;
  ASSERT_TRUE(DLGREADINT(dlg, 100, n, dlg_itemcount));
  EXPECT_EQ(n, 100000);
  std::string text;
  ASSERT_TRUE(DLGREADTEXT(dlg, 100, text, 99999));
  EXPECT_EQ(text, "row 99999");
  EXPECT_FALSE(DLGREADTEXT(dlg, 100, text, 100001));
  EXPECT_FALSE(DLGPUTTEXT(dlg, 100, "more", dlg_append));
  EXPECT_FALSE(DLGPUTTEXT(dlg, 100, "other", 3));
  EXPECT_FALSE(DLGPUTINT(dlg, 100, 0, dlg_itemcount));
  ASSERT_TRUE(DLGPUTINT(dlg, 100, 5, dlg_current));
  ASSERT_TRUE(DLGREADTEXT(dlg, 100, text));
  EXPECT_EQ(text, "row 5");
  EXPECT_TRUE(DLGPUTTEXT(dlg, 100, "row 7", dlg_current));
  DLGREADINT(dlg, 100, n, dlg_current);
  EXPECT_EQ(n, 7);
  // Fewer rows: a selection past the end goes.
  rows->n = 3;
  DlgListItemsChanged(dlg, 100);
  DLGREADINT(dlg, 100, n, dlg_current);
  EXPECT_EQ(n, 0);
}

TEST_F(ListSourceTest, TheWindowShowsTheRowsInSightOnlyAndAnewWhenTold) {
  auto rows = std::make_shared<Rows>(100000);
  QListView* view = Shown(rows);
  ASSERT_NE(view, nullptr);
  view->repaint();
  EXPECT_EQ(view->model()->rowCount(), 100000);
  EXPECT_EQ(view->model()->index(41, 0).data().toString().toStdString(), "row 42");
  EXPECT_LT(rows->reads, 1000);  // a window's worth, not the whole list

  // New rows keep the row at the top where it was.
  view->scrollTo(view->model()->index(5000, 0), QAbstractItemView::PositionAtTop);
  ASSERT_EQ(view->indexAt(QPoint(1, 1)).row(), 5000);
  ASSERT_TRUE(DlgSetListItems(dlg, 100, rows));
  EXPECT_EQ(view->indexAt(QPoint(1, 1)).row(), 5000);

  // A change the list was not told of stays unseen; once told, it shows.
  rows->n = 10;
  EXPECT_EQ(view->model()->rowCount(), 100000);
  DlgListItemsChanged(dlg, 100);
  EXPECT_EQ(view->model()->rowCount(), 10);
  ASSERT_TRUE(DlgSetListItems(dlg, 100, std::make_shared<Rows>(2)));
  EXPECT_EQ(view->model()->rowCount(), 2);
  ASSERT_TRUE(DlgSetListItems(dlg, 100, nullptr));
  EXPECT_EQ(view->model()->rowCount(), 0);
}

TEST_F(ListSourceTest, SelectionKeysCopyAndAccessibilityWorkAsOnAnyList) {
  ASSERT_TRUE(DLGSETHANDLER(dlg, 100, Recorder));
  ASSERT_TRUE(DlgSetListItems(dlg, 100, std::make_shared<Rows>(500)));
  ASSERT_TRUE(DLGPUTINT(dlg, 100, 3, dlg_current));
  ASSERT_TRUE(DLGMODELESS(dlg, 5));
  QListView* view = View();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->currentIndex().row(), 2);  // the record's selection reaches the window
  EXPECT_TRUE(Events.empty());                // and raises nothing

  // The user's click and keys reach the record and the handler.
  view->setCurrentIndex(view->model()->index(41, 0));
  int current = 0;
  DLGREADINT(dlg, 100, current, dlg_current);
  EXPECT_EQ(current, 42);
  EXPECT_EQ(Events, (std::vector<std::pair<int, int>>{{100, dlg_selchange}}));
  view->setFocus();
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QApplication::sendEvent(view, &end);
  DLGREADINT(dlg, 100, current, dlg_current);
  EXPECT_EQ(current, 500);
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
  QApplication::sendEvent(view, &copy);
  if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard && !clipboard->text().isEmpty()) {
    EXPECT_EQ(clipboard->text().toStdString(), "row 500");
  }

  // The accessibility tree exposes the rows with their texts.
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  QAccessibleTableInterface* table = list->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 500);
  QAccessibleInterface* cell = table->cellAt(41, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), "row 42");
}

}  // namespace

namespace {

std::string Name(QAccessibleInterface* face) { return face ? face->text(QAccessible::Name).toStdString() : "(none)"; }

// A list of a case's length gives the accessibility tree the rows in sight
// as children, named as shown, and every row through its table: a reader
// walking the tree meets a window's worth of rows, not the whole list.
TEST_F(ListSourceTest, ALongListGivesTheAccessibilityTreeTheRowsInSight) {
  auto rows = std::make_shared<Rows>(100000);
  QListView* view = Shown(rows);
  ASSERT_NE(view, nullptr);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  const auto inSight = [&] {
    const QModelIndex top = view->indexAt(view->viewport()->rect().topLeft());
    const QModelIndex bottom = view->indexAt(view->viewport()->rect().bottomLeft());
    return std::pair<int, int>{top.row(), bottom.isValid() ? bottom.row() : view->model()->rowCount() - 1};
  };
  for (int topRow : {0, 5000, 99990}) {
    SCOPED_TRACE(topRow);
    view->scrollTo(view->model()->index(topRow, 0), QAbstractItemView::PositionAtTop);
    const auto [first, last] = inSight();
    ASSERT_GE(first, 0);
    ASSERT_EQ(list->childCount(), last - first + 1);
    EXPECT_LT(list->childCount(), 100);
    for (int k = 0; k < list->childCount(); ++k) {
      QAccessibleInterface* row = list->child(k);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->role(), QAccessible::ListItem);
      EXPECT_EQ(Name(row), "row " + std::to_string(first + k + 1));
      EXPECT_EQ(list->indexOfChild(row), k);
      EXPECT_EQ(row->parent(), list);
    }
    EXPECT_EQ(list->child(list->childCount()), nullptr);
  }
  // Every row stays reachable through the table, and selectable there.
  QAccessibleTableInterface* table = list->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 100000);
  EXPECT_EQ(Name(table->cellAt(41, 0)), "row 42");
  EXPECT_EQ(Name(table->cellAt(99999, 0)), "row 100000");
  EXPECT_EQ(table->cellAt(100000, 0), nullptr);
  ASSERT_TRUE(table->selectRow(41));
  int current = 0;
  DLGREADINT(dlg, 100, current, dlg_current);
  EXPECT_EQ(current, 42);
  EXPECT_TRUE(table->cellAt(41, 0)->state().selected);
  // Rows the list no longer has are no children; a short list gives all.
  ASSERT_TRUE(DlgSetListItems(dlg, 100, std::make_shared<Rows>(12)));
  EXPECT_EQ(list->childCount(), 12);
  EXPECT_EQ(Name(list->child(11)), "row 12");
  EXPECT_EQ(table->rowCount(), 12);
  EXPECT_LT(rows->reads, 5000);  // what was named, not the whole list
}

}  // namespace
