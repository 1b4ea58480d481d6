// Column stops of the page list boxes: items hold TAB-separated columns,
// drawn at the stops the page refresh sets (the list-box tab stops of the
// original windows).
#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextOption>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "app/pages/page_transfer.h"

namespace solvarion::ui {

namespace {

// Draws an item's text with its TABs at fixed stops.
class ColumnDelegate : public QStyledItemDelegate {
 public:
  explicit ColumnDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
  std::vector<int> stops;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : nullptr;
    if (style) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    QTextOption to;
    to.setWrapMode(QTextOption::NoWrap);
    QList<QTextOption::Tab> tabs;
    for (int s : stops) tabs.append(QTextOption::Tab(s, QTextOption::LeftTab));
    to.setTabs(tabs);
    const QRect r = opt.rect.adjusted(3, 0, -2, 0);
    painter->save();
    painter->setPen(opt.state & QStyle::State_Selected ? opt.palette.color(QPalette::HighlightedText)
                                                        : opt.palette.color(QPalette::Text));
    painter->setClipRect(r);
    painter->drawText(QRectF(r), text, to);
    painter->restore();
  }
};

std::map<std::pair<const DialogObject*, int>, std::vector<int>>& Stops() {
  static std::map<std::pair<const DialogObject*, int>, std::vector<int>> stops;
  return stops;
}

// The widest text of every column of a list, kept with the items and the
// font it was measured for: a refresh that fills a list with what it held
// before (the case read again after a run) measures nothing again, which on
// a list of thousands of reactions is most of the refresh.
struct MeasuredColumns {
  std::vector<std::string> items;
  QString font;
  std::vector<int> widest;
};

std::map<std::pair<const DialogObject*, int>, MeasuredColumns>& Measured() {
  static std::map<std::pair<const DialogObject*, int>, MeasuredColumns> measured;
  return measured;
}

std::vector<int> WidestColumns(const DialogObject& dialog, int id, const std::vector<std::string>& items,
                               const QFont& font, std::size_t columns) {
  MeasuredColumns& m = Measured()[{&dialog, id}];
  if (m.widest.size() == columns && m.font == font.key() && m.items == items) return m.widest;
  const QFontMetrics metrics(font);
  std::vector<int> widest(columns, 0);
  for (const std::string& item : items) {
    const QStringList parts = QString::fromLatin1(item.c_str()).split('\t');
    for (std::size_t c = 0; c < columns && c + 1 < static_cast<std::size_t>(parts.size()); ++c)
      widest[c] = std::max(widest[c], metrics.horizontalAdvance(parts[static_cast<int>(c)]));
  }
  m = {items, font.key(), widest};
  return widest;
}

}  // namespace

void SetListColumnStops(DialogObject& dialog, int id, std::vector<int> pixels) {
  Stops()[{&dialog, id}] = pixels;
  auto* list = qobject_cast<QListWidget*>(dialog.widget(id));
  if (!list) return;
  auto* delegate = dynamic_cast<ColumnDelegate*>(list->itemDelegate());
  if (!delegate) {
    delegate = new ColumnDelegate(list);
    list->setItemDelegate(delegate);
  }
  if (delegate->stops != pixels) {
    delegate->stops = std::move(pixels);
    list->viewport()->update();
  }
}

void WidenListColumnStops(DialogObject& dialog, int id, const QFont& font) {
  std::vector<int> stops = ListColumnStops(dialog, id);
  const ControlRecord* list = dialog.control(id);
  if (stops.empty() || !list) return;
  // A column's text ends a few pixels before the next column starts.
  constexpr int Gap = 8;
  const std::vector<int> widest = WidestColumns(dialog, id, list->items, font, stops.size());
  for (std::size_t c = 0; c < stops.size(); ++c)
    if (widest[c] > 0) stops[c] = std::max(stops[c], (c == 0 ? 0 : stops[c - 1]) + widest[c] + Gap);
  SetListColumnStops(dialog, id, stops);
}

std::vector<int> ListColumnStops(DialogObject& dialog, int id) {
  auto it = Stops().find({&dialog, id});
  return it == Stops().end() ? std::vector<int>() : it->second;
}

}  // namespace solvarion::ui
