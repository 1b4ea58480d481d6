// Column stops of the page list boxes: items hold TAB-separated columns,
// drawn at the stops the page refresh sets (the list-box tab stops of the
// original windows).
#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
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

// Widest text of each of the first COLUMNS columns of the items of LIST,
// which may hold many thousand rows (a large case's reactions or species):
// the advances of a text's characters, summed, pick a few widest candidates
// per column, and only those are measured whole (the column gap covers what
// kerning leaves between the sum and the whole text).
std::vector<int> WidestColumns(const ControlRecord& list, std::size_t columns, const QFont& font) {
  constexpr std::size_t Candidates = 8;
  const QFontMetricsF approximate(font);
  std::array<double, 256> advance{};
  for (int ch = 0; ch < 256; ++ch) advance[static_cast<std::size_t>(ch)] = approximate.horizontalAdvance(QChar(ch));
  // Per column the candidates, narrowest first.
  std::vector<std::vector<std::pair<double, std::string>>> best(columns);
  const int n = ListItemCount(list);
  for (int k = 1; k <= n; ++k) {
    const std::string item = ListItemText(list, k);
    std::size_t from = 0;
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t tab = item.find('\t', from);
      if (tab == std::string::npos) break;  // the last column has no stop to keep to
      double width = 0;
      for (std::size_t i = from; i < tab; ++i) width += advance[static_cast<unsigned char>(item[i])];
      auto& kept = best[c];
      if (kept.size() < Candidates || width > kept.front().first) {
        if (kept.size() == Candidates) kept.erase(kept.begin());
        auto at = std::upper_bound(kept.begin(), kept.end(), width,
                                   [](double w, const auto& e) { return w < e.first; });
        kept.insert(at, {width, item.substr(from, tab - from)});
      }
      from = tab + 1;
    }
  }
  const QFontMetrics metrics(font);
  std::vector<int> widest(columns, 0);
  for (std::size_t c = 0; c < columns; ++c)
    for (const auto& e : best[c])
      widest[c] = std::max(widest[c], metrics.horizontalAdvance(QString::fromLatin1(e.second.c_str())));
  return widest;
}

// The widths of a source's columns, kept while the list shows that source
// in that font (a page refresh that changes nothing measures nothing).
struct SourceWidths {
  std::weak_ptr<const ListItemSource> source;
  QFont font;
  std::size_t columns = 0;
  std::vector<int> widest;
};

std::map<std::pair<const DialogObject*, int>, SourceWidths>& KeptWidths() {
  static std::map<std::pair<const DialogObject*, int>, SourceWidths> kept;
  return kept;
}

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
  QFont font;
  std::vector<int> widest;
};

std::map<std::pair<const DialogObject*, int>, MeasuredColumns>& Measured() {
  static std::map<std::pair<const DialogObject*, int>, MeasuredColumns> measured;
  return measured;
}

std::vector<int> KeptWidestColumns(const DialogObject& dialog, int id, const ControlRecord& list, const QFont& font,
                                   std::size_t columns) {
  MeasuredColumns& m = Measured()[{&dialog, id}];
  if (m.widest.size() == columns && m.font == font && m.items == list.items) return m.widest;
  m = {list.items, font, WidestColumns(list, columns, font)};
  return m.widest;
}

}  // namespace

void SetListColumnStops(DialogObject& dialog, int id, std::vector<int> pixels) {
  Stops()[{&dialog, id}] = pixels;
  auto* list = qobject_cast<QListView*>(dialog.widget(id));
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
  std::vector<int> widest;
  if (list->noData) {
    SourceWidths& kept = KeptWidths()[{&dialog, id}];
    if (kept.source.lock() != list->source || kept.font != font || kept.columns != stops.size() || !list->source) {
      kept = {list->source, font, stops.size(),
              list->source ? WidestColumns(*list, stops.size(), font) : std::vector<int>(stops.size(), 0)};
    }
    widest = kept.widest;
  } else {
    widest = KeptWidestColumns(dialog, id, *list, font, stops.size());
  }
  for (std::size_t c = 0; c < stops.size(); ++c)
    if (widest[c] > 0) stops[c] = std::max(stops[c], (c == 0 ? 0 : stops[c - 1]) + widest[c] + Gap);
  SetListColumnStops(dialog, id, stops);
}

std::vector<int> ListColumnStops(DialogObject& dialog, int id) {
  auto it = Stops().find({&dialog, id});
  return it == Stops().end() ? std::vector<int>() : it->second;
}

}  // namespace solvarion::ui
