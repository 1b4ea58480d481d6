// Typed access to the report-view list controls (columns of texts) that the
// dialog layer does not cover: the data-file list and the Table Editor.
#pragma once
#include <string>

class QTreeWidget;

namespace solvarion::ui {

struct LVColumn {
  std::string text;
  int width = 80;
  int format = 0;  // 0 left, 1 right, 2 centre
};
struct LVItem {
  int mask = 1;    // 1 text
  int item = 0;
  int subItem = 0;
  std::string text;
  int state = 0, stateMask = 0;
};
// State bits as the callers use them.
constexpr int LVIS_FOCUSED = 1;
constexpr int LVIS_SELECTED = 2;
struct LVHitTest {
  int x = 0, y = 0;  // in
  int item = -1;     // out
  int subItem = -1;  // out
};

int LISTVIEW_INSERTCOLUMN(QTreeWidget* list, int column, const LVColumn& record);
int LISTVIEW_DELETECOLUMN(QTreeWidget* list, int column);
int LISTVIEW_INSERTITEM(QTreeWidget* list, const LVItem& record);
int LISTVIEW_SETITEM(QTreeWidget* list, const LVItem& record);
int LISTVIEW_GETITEM(QTreeWidget* list, LVItem& record);
int LISTVIEW_SETITEMTEXT(QTreeWidget* list, int item, int subItem, const std::string& text);
int LISTVIEW_SETITEMSTATE(QTreeWidget* list, int item, int state, int stateMask);
int LISTVIEW_DELETEALLITEMS(QTreeWidget* list);
int LISTVIEW_ENSUREVISIBLE(QTreeWidget* list, int item, bool partialOk);
int LISTVIEW_GETTOPINDEX(QTreeWidget* list);
// Bits: 1 grid lines, 32 full-row selection. Returns the previous bits.
int LISTVIEW_SETEXTENDEDLISTVIEWSTYLE(QTreeWidget* list, int bits);
int LISTVIEW_HITTEST(QTreeWidget* list, LVHitTest& record);

}  // namespace solvarion::ui
