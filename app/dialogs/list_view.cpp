// Report-view lists on QTreeWidget: columns of texts, one row per item.
#include "app/dialogs/list_view.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace solvarion::ui {
namespace {

// Gives callers an index-based, record-driven way to fill, read and style a QTreeWidget used as a
// flat table, where a row is a top-level item and a column is a text of that item. Texts cross
// between byte strings and Qt as Latin-1. Rows and columns are checked or clamped against the
// widget's current counts, and a null list yields a failure value instead of a crash. Selection
// changes go through SetSelected, and the style bits live in a property of the widget itself, so
// nothing is stored here.
QString Q(const std::string& s) { return QString::fromLatin1(s.c_str()); }

int StyleBits(QTreeWidget* list) { return list->property("lvStyle").toInt(); }

// Selects or deselects IT; a list of single selection keeps one selected
// row, so selecting a row deselects the one before.
void SetSelected(QTreeWidget* list, QTreeWidgetItem* it, bool on) {
  if (on && list->selectionMode() == QAbstractItemView::SingleSelection) list->clearSelection();
  it->setSelected(on);
}

}  // namespace

int LISTVIEW_INSERTCOLUMN(QTreeWidget* list, int column, const LVColumn& record) {
  if (!list || column < 0) return -1;
  int count = list->columnCount();
  // A position past the end appends, so the column returned can be lower than the one asked for;
  // callers should go on with the returned one.
  column = std::min(column, count);
  QStringList headers;
  for (int i = 0; i < count; ++i) headers << list->headerItem()->text(i);
  headers.insert(column, Q(record.text));
  list->setColumnCount(count + 1);
  list->setHeaderLabels(headers);
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = list->topLevelItem(i);
    // Runs from the right so that each text is copied before it is overwritten: with 3 columns and
    // an insertion at 1, column 2 moves to 3, then 1 to 2, and column 1 is blanked.
    for (int c = count; c > column; --c) it->setText(c, it->text(c - 1));
    it->setText(column, QString());
  }
  list->setColumnWidth(column, record.width);
  Qt::Alignment a = record.format == 1 ? Qt::AlignRight : record.format == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
  list->headerItem()->setTextAlignment(column, a | Qt::AlignVCenter);
  return column;
}

int LISTVIEW_DELETECOLUMN(QTreeWidget* list, int column) {
  if (!list || column < 0 || column >= list->columnCount()) return 0;
  const int count = list->columnCount();
  QStringList headers;
  for (int i = 0; i < count; ++i)
    if (i != column) headers << list->headerItem()->text(i);
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = list->topLevelItem(i);
    // Texts close up to the left while the last column still exists; deleting 1 of 4 copies 2 to 1
    // and 3 to 2, and the count then drops the spare last column.
    for (int c = column; c < count - 1; ++c) it->setText(c, it->text(c + 1));
  }
  list->setColumnCount(count - 1);
  list->setHeaderLabels(headers);
  return 1;
}

int LISTVIEW_INSERTITEM(QTreeWidget* list, const LVItem& record) {
  if (!list) return -1;
  // An index outside the list is pulled to its nearest end, so a large number appends; the row
  // actually used is returned.
  int index = std::clamp(record.item, 0, list->topLevelItemCount());
  auto* it = new QTreeWidgetItem();
  if (record.mask & 1) it->setText(0, Q(record.text));
  // The tree owns the item from here on and deletes it with its rows.
  list->insertTopLevelItem(index, it);
  return index;
}

int LISTVIEW_SETITEM(QTreeWidget* list, const LVItem& record) {
  if (!list || record.item < 0 || record.item >= list->topLevelItemCount()) return 0;
  // The lower bound of 1 keeps column 0 writable even in a list that has no columns.
  if (record.subItem < 0 || record.subItem >= std::max(1, list->columnCount())) return 0;
  QTreeWidgetItem* it = list->topLevelItem(record.item);
  if (record.mask & 1) it->setText(record.subItem, Q(record.text));
  if (record.stateMask & LVIS_SELECTED) SetSelected(list, it, record.state & LVIS_SELECTED);
  return 1;
}

int LISTVIEW_GETITEM(QTreeWidget* list, LVItem& record) {
  if (!list || record.item < 0 || record.item >= list->topLevelItemCount()) return 0;
  QTreeWidgetItem* it = list->topLevelItem(record.item);
  record.text = it->text(record.subItem).toLatin1().toStdString();
  // Both state bits are built afresh and the text is always read, whatever masks the record
  // carries.
  record.state = (it->isSelected() ? LVIS_SELECTED : 0) | (list->currentItem() == it ? LVIS_FOCUSED : 0);
  return 1;
}

int LISTVIEW_SETITEMTEXT(QTreeWidget* list, int item, int subItem, const std::string& text) {
  // The record's stateMask stays 0, so writing a text leaves the selection alone.
  LVItem r;
  r.mask = 1;
  r.item = item;
  r.subItem = subItem;
  r.text = text;
  return LISTVIEW_SETITEM(list, r);
}

int LISTVIEW_SETITEMSTATE(QTreeWidget* list, int item, int state, int stateMask) {
  if (!list) return 0;
  auto apply = [&](QTreeWidgetItem* it) {
    if (stateMask & LVIS_SELECTED) SetSelected(list, it, state & LVIS_SELECTED);
    // NoUpdate moves the current row without touching the selection, which the line above alone
    // decides. A cleared focus bit in STATE has no effect.
    if ((stateMask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) list->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
  };
  if (item == -1) {
    // Item -1 stands for all rows; selecting them all in a single-selection list leaves just the
    // last one selected.
    for (int i = 0; i < list->topLevelItemCount(); ++i) apply(list->topLevelItem(i));
  } else if (item >= 0 && item < list->topLevelItemCount()) {
    apply(list->topLevelItem(item));
  } else {
    return 0;
  }
  // Paints at once rather than at the next pass of the event loop.
  list->viewport()->repaint();
  return 1;
}

int LISTVIEW_DELETEALLITEMS(QTreeWidget* list) {
  if (!list) return 0;
  list->clear();
  return 1;
}

int LISTVIEW_ENSUREVISIBLE(QTreeWidget* list, int item, bool) {
  if (!list || item < 0 || item >= list->topLevelItemCount()) return 0;
  list->scrollToItem(list->topLevelItem(item));
  return 1;
}

int LISTVIEW_GETTOPINDEX(QTreeWidget* list) {
  if (!list) return 0;
  // The item under the viewport's top left corner is the first row in view; an empty list gives 0
  // as well.
  QTreeWidgetItem* top = list->itemAt(0, 0);
  return top ? list->indexOfTopLevelItem(top) : 0;
}

int LISTVIEW_SETEXTENDEDLISTVIEWSTYLE(QTreeWidget* list, int bits) {
  if (!list) return 0;
  const int previous = StyleBits(list);
  // The new bits replace the old ones whole: to add grid lines to full-row selection, pass 33, not
  // 1.
  list->setProperty("lvStyle", bits);
  list->setSelectionBehavior((bits & 32) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  // A rule for the items replaces the style's drawing of them: the selected
  // row needs its own colours, or its text vanishes in the highlight.
  list->setStyleSheet((bits & 1) ? "QTreeView::item { border: 1px solid #d0d0d0; }"
                                   " QTreeView::item:selected { background: palette(highlight);"
                                   " color: palette(highlighted-text); }"
                                 : QString());
  return previous;
}

int LISTVIEW_HITTEST(QTreeWidget* list, LVHitTest& record) {
  if (!list) return -1;
  QPoint p(record.x, record.y);
  QTreeWidgetItem* it = list->itemAt(p);
  // The point is in viewport coordinates; where no row lies under it, both outputs become -1, even
  // if a column spans that x.
  record.item = it ? list->indexOfTopLevelItem(it) : -1;
  record.subItem = it ? list->columnAt(p.x()) : -1;
  return record.item;
}

}  // namespace solvarion::ui
