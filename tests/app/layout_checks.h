// What a person sees of a dialog or page, checked control by control: every
// visible control lies inside its window, none covers another, no caption
// or shown value is cut, and at most one option button of a group is on.
// The text extents are measured in the control's own font, so the checks
// hold whatever fonts the machine draws with.
#pragma once
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QRegularExpression>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/pages/page_transfer.h"
#include "app/dialogs/dialog_layer.h"

namespace layoutcheck {

using solvarion::ui::ControlClass;
using solvarion::ui::DialogObject;

// One fault: what it is and the controls it concerns (for the table of
// faults known to be mended elsewhere).
struct Fault {
  int dialog = 0;
  int control = 0;
  int other = 0;
  std::string kind;  // "leaves", "overlap", "cut", "radios", "column", "thin"
  std::string text;
};

inline QString Plain(QString s) {
  s.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  s.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return s;
}

// The caption or shown value of a control and the room its style leaves
// for it; an empty text when the control shows none that can be cut
// (word-wrapped labels, editable fields, which scroll).
inline QString ShownText(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return Plain(b->text());
  if (auto* l = qobject_cast<QLabel*>(w)) return l->wordWrap() || !l->pixmap().isNull() ? QString() : Plain(l->text());
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly() ? e->text() : QString();
  return {};
}
// The height the lines of a control's text get (its frame and margins off).
inline int LineRoom(QWidget* w) {
  const int frame = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return w->height() - (e->hasFrame() ? 2 * frame : 0);
  if (qobject_cast<QPushButton*>(w)) return w->height() - 2;
  if (auto* l = qobject_cast<QLabel*>(w)) {
    // A framed label set at its top or bottom edge is indented there too.
    int indent = l->indent();
    if (indent < 0) indent = l->frameWidth() > 0 ? l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - l->margin() : 0;
    const bool edge = l->alignment() & (Qt::AlignTop | Qt::AlignBottom);
    return l->contentsRect().height() - 2 * l->margin() - (edge ? std::max(0, indent) : 0);
  }
  return w->height();
}
inline int Room(QWidget* w) {
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) return w->width() - 20;
  if (qobject_cast<QPushButton*>(w)) return w->width() - 6;
  if (qobject_cast<QLineEdit*>(w)) return w->width() - 6;
  if (auto* l = qobject_cast<QLabel*>(w)) return w->width() - 2 * l->frameWidth();
  return w->width();
}

inline bool Visible(DialogObject& d, const solvarion::ui::ControlRecord& r) {
  QWidget* w = d.widget(r.id);
  return w && d.window() && w->isVisibleTo(d.window()) && w->width() > 0 && w->height() > 0;
}

// The faults of dialog D as it is shown now.
inline std::vector<Fault> Faults(DialogObject& d) {
  std::vector<Fault> faults;
  QWidget* client = solvarion::ui::DlgClient(d);
  if (!client) return faults;
  const QRect bounds(QPoint(0, 0), client->size());
  const int t = d.templateId;
  std::vector<const solvarion::ui::ControlRecord*> seen;
  for (const auto& r : d.controls)
    if (Visible(d, r)) seen.push_back(&r);
  for (const auto* r : seen) {
    QWidget* w = d.widget(r->id);
    const QRect g = w->geometry();
    if (!bounds.contains(g))
      faults.push_back({t, r->id, 0, "leaves",
                        "control " + std::to_string(r->id) + " at " + std::to_string(g.x()) + "," + std::to_string(g.y()) +
                            " " + std::to_string(g.width()) + "x" + std::to_string(g.height()) + " leaves its " +
                            std::to_string(bounds.width()) + "x" + std::to_string(bounds.height()) + " window"});
    const QString text = ShownText(w);
    if (!text.isEmpty()) {
      const QFontMetrics metrics(w->font());
      const QStringList lines = text.split('\n');
      for (const QString& line : lines) {
        const int need = metrics.horizontalAdvance(line);
        if (need > Room(w))
          faults.push_back({t, r->id, 0, "cut",
                            "\"" + line.toStdString() + "\" of " + std::to_string(r->id) + " needs " +
                                std::to_string(need) + " pixels, has " + std::to_string(Room(w))});
      }
      // Descenders and the lower pixels of each line are shown too.
      const int high = static_cast<int>(lines.size()) * metrics.height();
      if (high > LineRoom(w))
        faults.push_back({t, r->id, 0, "cut",
                          "\"" + text.toStdString() + "\" of " + std::to_string(r->id) + " needs " +
                              std::to_string(high) + " pixels of height, has " + std::to_string(LineRoom(w))});
    }
    // A wrapped label shows all of its lines.
    if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap() && !l->text().isEmpty() &&
                                            l->heightForWidth(l->width()) > l->height())
      faults.push_back({t, r->id, 0, "cut",
                        "\"" + l->text().toStdString() + "\" of " + std::to_string(r->id) + " needs " +
                            std::to_string(l->heightForWidth(l->width())) + " pixels of height, has " +
                            std::to_string(l->height())});
    // A scroll bar keeps the thickness its arrows and handle need.
    if (auto* bar = qobject_cast<QScrollBar*>(w)) {
      const int extent = bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
      const int thick = bar->orientation() == Qt::Vertical ? g.width() : g.height();
      if (thick < extent)
        faults.push_back({t, r->id, 0, "thin",
                          "scroll bar " + std::to_string(r->id) + " is " + std::to_string(thick) + " pixels thick, needs " +
                              std::to_string(extent)});
    }
    // A list with column stops: each column's text ends before the next stop.
    if (auto* list = qobject_cast<QListView*>(w)) {
      const std::vector<int> stops = solvarion::ui::ListColumnStops(d, r->id);
      const QFontMetrics metrics(list->font());
      const QAbstractItemModel* items = list->model();
      for (int i = 0; i < items->rowCount() && !stops.empty(); ++i) {
        const QString item = items->index(i, 0).data().toString();
        const QStringList columns = item.split('\t');
        int start = 0;
        for (int c = 0; c + 1 < columns.size() && c < static_cast<int>(stops.size()); ++c) {
          const int end = start + metrics.horizontalAdvance(columns[c]);
          if (end > stops[static_cast<std::size_t>(c)]) {
            faults.push_back({t, r->id, 0, "column",
                              "column " + std::to_string(c + 1) + " of \"" + item.toStdString() +
                                  "\" in list " + std::to_string(r->id) + " runs past its stop"});
            break;
          }
          start = stops[static_cast<std::size_t>(c)];
        }
      }
    }
  }
  for (std::size_t i = 0; i < seen.size(); ++i)
    for (std::size_t j = i + 1; j < seen.size(); ++j) {
      if (seen[i]->cls == ControlClass::GroupBox || seen[j]->cls == ControlClass::GroupBox) continue;
      if (d.widget(seen[i]->id)->geometry().intersects(d.widget(seen[j]->id)->geometry()))
        faults.push_back({t, seen[i]->id, seen[j]->id, "overlap",
                          std::to_string(seen[i]->id) + " and " + std::to_string(seen[j]->id) + " overlap"});
    }
  // Option buttons: a run of them in template order, a new group at each
  // one that starts a group.
  std::vector<int> group;
  auto closeGroup = [&] {
    int on = 0;
    for (int id : group)
      if (auto* b = qobject_cast<QAbstractButton*>(d.widget(id)); b && b->isChecked()) ++on;
    if (on > 1)
      faults.push_back({t, group.front(), 0, "radios",
                        std::to_string(on) + " option buttons of the group from " + std::to_string(group.front()) +
                            " are on"});
    group.clear();
  };
  for (const auto& r : d.controls) {
    if (r.cls != ControlClass::RadioButton || (r.groupStart && !group.empty())) closeGroup();
    if (r.cls == ControlClass::RadioButton) group.push_back(r.id);
  }
  closeGroup();
  return faults;
}

// Faults that another change mends: (dialog, control, kind); control 0
// stands for any control of the dialog.
struct Known {
  int dialog, control;
  const char* kind;
  const char* why;
};

inline bool IsKnown(const Fault& f, const std::vector<Known>& known) {
  for (const Known& k : known)
    if (k.dialog == f.dialog && (k.control == 0 || k.control == f.control || k.control == f.other) && f.kind == k.kind)
      return true;
  return false;
}

}  // namespace layoutcheck
