// The report-view list of a dialog keeps one selected row, and the
// selected row is drawn with its text (grid lines and full-row selection on).
#include <gtest/gtest.h>

#include <QImage>
#include <QTreeWidget>

#include <fstream>
#include <map>

#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_template.h"
#include "app/dialogs/list_view.h"
#include "app_test_support.h"

using namespace solvarion::ui;

namespace {

// Each test gets a fresh dialog, loaded from a template written to a temporary folder, whose list
// holds six rows in two columns. The tests change the selection through the LISTVIEW_ calls, then
// judge the result either by the row states read back or by the pixels of the painted viewport.
class ListViewSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    apptest::App();
    auto dir = apptest::TempDir("listview");
    std::ofstream(dir / "994.dlg") << "dialog 994 \"Entries\" 400 300\nlistview 1226 \"\" 10 10 380 280\n";
    SetTemplateFolder(dir.string());
    ASSERT_TRUE(DLGLOAD(994, dlg_));
    ASSERT_TRUE(DLGMODELESS(dlg_, 0));
    list_ = qobject_cast<QTreeWidget*>(dlg_.widget(1226));
    ASSERT_NE(list_, nullptr);
    LISTVIEW_SETEXTENDEDLISTVIEWSTYLE(list_, 1 | 32);
    LISTVIEW_INSERTCOLUMN(list_, 0, {"#", 30, 0});
    LISTVIEW_INSERTCOLUMN(list_, 1, {"TIME", 150, 0});
    // The second column holds the same text in each row, so the ink of two rows can be compared.
    for (int r = 0; r < 6; ++r) {
      LVItem item;
      item.item = r;
      item.text = std::to_string(r + 1);
      LISTVIEW_INSERTITEM(list_, item);
      LISTVIEW_SETITEMTEXT(list_, r, 1, "8.8888888E+08");
    }
  }
  void TearDown() override { SetTemplateFolder(""); }
  std::vector<int> Selected() const {
    std::vector<int> rows;
    for (int r = 0; r < list_->topLevelItemCount(); ++r) {
      LVItem get;
      get.item = r;
      LISTVIEW_GETITEM(list_, get);
      if (get.state & LVIS_SELECTED) rows.push_back(r);
    }
    return rows;
  }
  // Pixels of the value cell of ROW that differ from the cell's most common
  // colour (its background): the drawn text.
  int InkInCell(const QImage& image, int row) const {
    // The inset of 3 pixels keeps lines along the cell's border out of the count.
    QRect cell = list_->visualRect(list_->model()->index(row, 1)).adjusted(3, 3, -3, -3);
    // A cell wholly outside the image becomes empty here, so no pixel is counted and the result is
    // 0.
    cell = cell.intersected(image.rect());
    std::map<QRgb, int> counts;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x) ++counts[image.pixel(x, y)];
    if (counts.empty()) return 0;
    QRgb background = counts.begin()->first;
    for (const auto& [c, n] : counts)
      if (n > counts[background]) background = c;
    int ink = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x) {
        const QColor a(image.pixel(x, y)), b(background);
        // The absolute difference counts dark text on light and light text on dark alike: against
        // a background of 255, a pixel of 190 counts and one of 200 does not.
        if (std::abs(a.lightness() - b.lightness()) > 60) ++ink;
      }
    return ink;
  }
  DialogObject dlg_;
  QTreeWidget* list_ = nullptr;
};

TEST_F(ListViewSelection, SelectingARowDeselectsTheOneBefore) {
  for (int r : {0, 1, 2}) LISTVIEW_SETITEMSTATE(list_, r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  LVItem set;
  // The state must take effect through stateMask even though mask is 0.
  set.mask = 0;
  set.item = 4;
  set.state = set.stateMask = LVIS_SELECTED;
  LISTVIEW_SETITEM(list_, set);
  EXPECT_EQ(Selected(), (std::vector<int>{4}));
  // Deselecting one row leaves the others as they are.
  LISTVIEW_SETITEMSTATE(list_, 1, 0, LVIS_SELECTED);
  EXPECT_EQ(Selected(), (std::vector<int>{4}));
}

TEST_F(ListViewSelection, SelectedRowShowsItsText) {
  LISTVIEW_SETITEMSTATE(list_, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  dlg_.window()->resize(400, 300);
  dlg_.window()->show();
  apptest::Spin(20);
  const QImage image = list_->viewport()->grab().toImage();
  // Row 1 is the unselected baseline; without real ink in it, the comparison below would prove
  // little.
  const int plain = InkInCell(image, 1);
  ASSERT_GT(plain, 10) << "an unselected row shows its text";
  // The division is whole: with 90 pixels in the plain row, the selected one needs at least 31.
  EXPECT_GT(InkInCell(image, 2), plain / 3) << "the selected row shows its text as well";
  dlg_.window()->hide();
}

}  // namespace
