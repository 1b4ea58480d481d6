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
#include <cctype>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <utility>

#include "app/pages/page_transfer.h"
#include "app/pages/shown_rows.h"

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

// The widest texts of each of the first columns of a list's items, which
// may hold many thousand rows (a large case's reactions or species): the
// advances of a text's characters, summed, pick a few widest candidates per
// column, and only those are measured whole (the column gap covers what
// kerning leaves between the sum and the whole text).
class ColumnCandidates {
 public:
  ColumnCandidates(std::size_t columns, const QFont& font) : best_(columns) {
    const QFontMetricsF approximate(font);
    for (int ch = 0; ch < 256; ++ch) advance_[static_cast<std::size_t>(ch)] = approximate.horizontalAdvance(QChar(ch));
  }
  void add(const std::string& item) {
    each(item, [&](std::size_t c, double width, std::size_t from, std::size_t length) {
      keep(best_[c], width, std::string_view(item).substr(from, length));
    });
  }
  // An item gone from the list. False: it may have been a candidate of a
  // column whose next candidate is not known (the list is measured anew).
  bool remove(const std::string& item) {
    bool known = true;
    each(item, [&](std::size_t c, double width, std::size_t from, std::size_t length) {
      auto& kept = best_[c];
      if (kept.size() == Candidates && width < kept.front().first) return;  // never among them
      const auto it = find(kept, std::string_view(item.data() + from, length));
      // Fewer than the candidates: every text of the column is kept.
      if (kept.size() < Candidates && it != kept.end()) kept.erase(it);
      else known = false;
    });
    return known;
  }
  // A row whose text became NOW: false when the widest of a column may be
  // another row now (one narrower than it was among the candidates, or a
  // row that was not found where it should have been).
  bool replace(const std::string& was, const std::string& now) {
    std::vector<std::pair<double, std::string>> before, after;
    each(was, [&](std::size_t, double width, std::size_t from, std::size_t length) { before.emplace_back(width, was.substr(from, length)); });
    each(now, [&](std::size_t, double width, std::size_t from, std::size_t length) { after.emplace_back(width, now.substr(from, length)); });
    if (before.size() != after.size()) return remove(was) && (add(now), true);
    for (std::size_t c = 0; c < before.size(); ++c) {
      if (before[c].second == after[c].second) continue;
      auto& kept = best_[c];
      const auto it = find(kept, before[c].second);
      if (it != kept.end()) {
        // The row was a candidate: it stays one if it grew, as nothing
        // unkept is wider than the narrowest candidate.
        if (after[c].first < before[c].first) return false;
        kept.erase(it);
      } else if (kept.size() < Candidates || before[c].first > kept.front().first) {
        return false;  // every text of the column should have been kept
      }
      keep(kept, after[c].first, after[c].second);
    }
    return true;
  }
  // Whether every digit is as wide as every other (a row renumbered within
  // as many digits is as wide as before).
  bool evenDigits() const {
    return std::all_of(advance_.begin() + '0', advance_.begin() + '9' + 1, [&](double a) { return a == advance_['0']; });
  }
  std::vector<int> widest(const QFont& font) const {
    const QFontMetrics metrics(font);
    std::vector<int> out(best_.size(), 0);
    for (std::size_t c = 0; c < best_.size(); ++c)
      for (const auto& e : best_[c])
        out[c] = std::max(out[c], metrics.horizontalAdvance(QString::fromLatin1(e.second.c_str())));
    return out;
  }

 private:
  static constexpr std::size_t Candidates = 8;
  using Kept = std::vector<std::pair<double, std::string>>;
  // The candidate TEXT among KEPT. Where every digit is as wide, a text
  // whose label ("Re12:") holds other digits is the same row as an insert
  // left it renumbered (as wide; the candidate keeps the text it had).
  Kept::iterator find(Kept& kept, std::string_view text) const {
    const auto exact = std::find_if(kept.begin(), kept.end(), [&](const auto& e) { return e.second == text; });
    if (exact != kept.end() || !evenDigits()) return exact;
    const std::size_t label = text.find(':');
    if (label == std::string_view::npos) return exact;
    const auto digits = [](char a, char b) { return a == b || (std::isdigit(static_cast<unsigned char>(a)) && std::isdigit(static_cast<unsigned char>(b))); };
    return std::find_if(kept.begin(), kept.end(), [&](const auto& e) {
      const std::string_view k = e.second;
      return k.size() == text.size() && k.substr(label) == text.substr(label) &&
             std::equal(k.begin(), k.begin() + static_cast<std::ptrdiff_t>(label), text.begin(), digits);
    });
  }
  // TEXT of WIDTH among the candidates KEPT of its column, if it is one.
  static void keep(std::vector<std::pair<double, std::string>>& kept, double width, std::string_view text) {
    if (kept.size() == Candidates && width <= kept.front().first) return;
    if (kept.size() == Candidates) kept.erase(kept.begin());
    const auto at = std::upper_bound(kept.begin(), kept.end(), width, [](double w, const auto& e) { return w < e.first; });
    kept.insert(at, {width, std::string(text)});
  }
  template <class F>
  void each(const std::string& item, F&& column) const {
    std::size_t from = 0;
    for (std::size_t c = 0; c < best_.size(); ++c) {
      const std::size_t tab = item.find('\t', from);
      if (tab == std::string::npos) break;  // the last column has no stop to keep to
      double width = 0;
      for (std::size_t i = from; i < tab; ++i) width += advance_[static_cast<unsigned char>(item[i])];
      column(c, width, from, tab - from);
      from = tab + 1;
    }
  }
  std::array<double, 256> advance_{};
  // Per column the candidates, narrowest first.
  std::vector<std::vector<std::pair<double, std::string>>> best_;
};

ColumnCandidates CandidatesOf(const ControlRecord& list, std::size_t columns, const QFont& font) {
  ColumnCandidates candidates(columns, font);
  const int n = ListItemCount(list);
  for (int k = 1; k <= n; ++k) candidates.add(ListItemText(list, k));
  return candidates;
}

std::vector<int> WidestColumns(const ControlRecord& list, std::size_t columns, const QFont& font) {
  return CandidatesOf(list, columns, font).widest(font);
}

// The widths of a source's columns, kept while the list shows that source
// in that font (a page refresh that changes nothing measures nothing); a
// list of kept rows (ShownRows) that changed a few is measured by those.
struct SourceWidths {
  std::weak_ptr<const ListItemSource> source;
  QFont font;
  std::size_t columns = 0;
  std::uint64_t revision = 0;
  std::optional<ColumnCandidates> candidates;
  std::vector<int> widest;
};

// Brings KEPT to what LIST shows now.
void Measure(SourceWidths& kept, const ControlRecord& list, std::size_t columns, const QFont& font) {
  const auto* rows = dynamic_cast<const pages::ShownRows*>(list.source.get());
  const std::uint64_t revision = rows ? rows->revision() : 0;
  const bool same = kept.source.lock() == list.source && kept.font == font && kept.columns == columns;
  if (same && kept.revision == revision) return;
  if (same && rows && kept.candidates && revision == kept.revision + 1 && !rows->lastChangeWhole()) {
    std::vector<std::string> removed, made;
    rows->lastChange(removed, made);
    // Rows renumbered by an insert: those whose number has as many digits
    // as before are as wide as before where every digit is as wide.
    std::vector<std::pair<std::string, std::string>> relabelled;
    const bool moved = rows->lastChangeRelabelled(relabelled);
    bool known = !moved || kept.candidates->evenDigits();
    for (const auto& [was, now] : relabelled) known = known && kept.candidates->replace(was, now);
    for (const std::string& r : removed) known = known && kept.candidates->remove(r);
    if (known) {
      for (const std::string& m : made) kept.candidates->add(m);
      kept.revision = revision;
      kept.widest = kept.candidates->widest(font);
      return;
    }
  }
  kept.source = list.source;
  kept.font = font;
  kept.columns = columns;
  kept.revision = revision;
  if (list.source) {
    kept.candidates.emplace(CandidatesOf(list, columns, font));
    kept.widest = kept.candidates->widest(font);
  } else {
    kept.candidates.reset();
    kept.widest.assign(columns, 0);
  }
}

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
    Measure(kept, *list, stops.size(), font);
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

