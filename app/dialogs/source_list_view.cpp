/*
 * Gives screen readers and other accessibility clients a bounded view of a long list and tells
 * them when it scrolls or its current row or selection changes. The factory wraps the view in a
 * list face, which makes a face for a row when a client asks for one and keeps it by row number.
 * Two numberings run side by side: a row's number in the model, used by the table calls and by the
 * row faces, and its place among the children, which starts at the first row given. RowsGiven
 * decides that range and ChildIndexOf converts between the two, so child lookups and events agree.
 */
#include "app/dialogs/source_list_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <QPointer>
#include <QScrollBar>

#include <unordered_map>
#include <utility>

namespace solvarion::ui {

namespace {

// The rows given as children: [first, first + count).
struct ChildRows {
  int first = 0, count = 0;
};

// Worked out afresh from the scroll position on each call. With 5000 rows and rows 1200 to 1229 in
// sight it gives {1200, 30}; with 1000 rows it gives {0, 1000} wherever the list stands.
ChildRows RowsGiven(const QListView* view) {
  const QAbstractItemModel* model = view->model();
  const int rows = model ? model->rowCount() : 0;
  if (rows <= SourceListView::AllRowsUpTo) return {0, rows};
  const QRect sight = view->viewport()->rect();
  const QModelIndex top = view->indexAt(sight.topLeft());
  // No row lies at the top left corner of the viewport, so there is nothing to count from and the
  // list has no children for now.
  if (!top.isValid()) return {0, 0};
  const QModelIndex bottom = view->indexAt(QPoint(sight.left(), sight.bottom()));
  // Nothing at the bottom edge means that the rows end above it, so the last row of the model
  // closes the range.
  const int last = bottom.isValid() ? bottom.row() : rows - 1;
  return {top.row(), last - top.row() + 1};
}

// The child index of ROW, -1 when it is not among the children.
int ChildIndexOf(const QListView* view, int row) {
  const ChildRows given = RowsGiven(view);
  // With rows 1200 to 1229 given, row 1205 is child 5 and row 1230 gives -1.
  return row >= given.first && row < given.first + given.count ? row - given.first : -1;
}

// Selects ROW of VIEW as a click does: alone in a list of single selection.
void SelectRow(QListView* view, int row, QItemSelectionModel::SelectionFlags many) {
  // ROW must exist in a model that is set; both callers check this first. MANY counts only outside
  // single selection, where the caller's choice to add or to toggle holds.
  const bool single = view->selectionMode() == QAbstractItemView::SingleSelection;
  view->selectionModel()->select(view->model()->index(row, 0), single ? QItemSelectionModel::ClearAndSelect : many);
}

// One row: a list item with its text, selectable and focusable.
class RowFace final : public QAccessibleInterface,
                      public QAccessibleTableCellInterface,
                      public QAccessibleActionInterface {
 public:
  RowFace(QListView* view, int row) : view_(view), row_(row) {}

  // A face can outlive its row: once the list has shrunk to 10 rows, the face of row 10 is no
  // longer valid. The other methods ask here before they touch the model.
  bool isValid() const override { return view_ && view_->model() && row_ < view_->model()->rowCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && isValid() ? index().data(Qt::DisplayRole).toString() : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = view_->visualRect(index());
    // visualRect() answers in viewport coordinates, while accessibility clients expect screen
    // coordinates.
    return r.isValid() ? QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size()) : QRect();
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.selectable = s.focusable = true;
    s.selected = isSelected();
    s.focused = view_->hasFocus() && view_->currentIndex() == index();
    if (view_->selectionMode() == QAbstractItemView::ExtendedSelection) s.multiSelectable = s.extSelectable = true;
    // Faces also come from the table, which reaches rows far from those in sight; such a row is
    // valid but marked as offscreen. Both rectangles are in viewport coordinates.
    if (!view_->viewport()->rect().intersects(view_->visualRect(index()))) s.offscreen = true;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    // The casts matter: each base has its own address within the object, and a plain "this"
    // returned as void* would point to the wrong one.
    if (t == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // As a cell of the list's one column.
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return 0; }
  int rowIndex() const override { return row_; }
  bool isSelected() const override {
    return isValid() && view_->selectionModel() && view_->selectionModel()->isSelected(index());
  }
  QAccessibleInterface* table() const override { return parent(); }

  // Toggle selects the row (as a click), set focus makes it current.
  QStringList actionNames() const override { return {toggleAction(), setFocusAction()}; }
  void doAction(const QString& name) override {
    if (!isValid()) return;
    if (name == setFocusAction()) {
      view_->setCurrentIndex(index());
    } else if (name == toggleAction()) {
      // In a single selection list this leaves a selected row selected; in the other modes it
      // flips the row.
      SelectRow(view_, row_, QItemSelectionModel::Toggle);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QModelIndex index() const { return view_->model()->index(row_, 0); }
  // Becomes null when the view is destroyed, which the methods test before using it.
  QPointer<QListView> view_;
  // The number in the whole model, not the child index, so scrolling leaves it true.
  const int row_;
};

// The list: the rows in sight as children, every row through the table.
class SourceListFace final : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit SourceListFace(QListView* view) : QAccessibleWidget(view, QAccessible::List) {}
  // Row faces have no QObject whose end would take them out of the registry, so they must be
  // deleted here.
  ~SourceListFace() override { forgetRows(); }

  int childCount() const override { return RowsGiven(view()).count; }
  // The index holds only for the present scroll position: child 5 is row 1205 while row 1200 is on
  // top, and row 1305 after scrolling down by 100. The face returned stays with its row.
  QAccessibleInterface* child(int index) const override {
    const ChildRows given = RowsGiven(view());
    return index >= 0 && index < given.count ? row(given.first + index) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // tableCellInterface() is not a const method, hence the const_cast; nothing is changed through
    // it.
    const QAccessibleTableCellInterface* cell = child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
    return cell ? ChildIndexOf(view(), cell->rowIndex()) : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QModelIndex at = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? row(at.row()) : nullptr;
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (view()->selectionMode() == QAbstractItemView::ExtendedSelection) s.multiSelectable = s.extSelectable = true;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  // The table of one column.
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  int columnCount() const override { return 1; }
  // Being 0 without a model, this bound also makes cellAt, selectRow and unselectRow turn down
  // every row then.
  int rowCount() const override { return view()->model() ? view()->model()->rowCount() : 0; }
  int selectedCellCount() const override { return selectedRowCount(); }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return static_cast<int>(selectedRowList().size()); }
  QString columnDescription(int) const override { return {}; }
  QString rowDescription(int) const override { return {}; }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    for (int r : selectedRowList()) cells.append(row(r));
    return cells;
  }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return selectedRowList(); }
  // Unlike child(), takes the row's number in the model and serves rows out of sight too.
  QAccessibleInterface* cellAt(int r, int column) const override {
    return column == 0 && r >= 0 && r < rowCount() ? row(r) : nullptr;
  }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int r) const override {
    const QItemSelectionModel* s = view()->selectionModel();
    return s && view()->model() && s->isRowSelected(r, QModelIndex());
  }
  bool selectRow(int r) override {
    if (r < 0 || r >= rowCount()) return false;
    SelectRow(view(), r, QItemSelectionModel::Select);
    return true;
  }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int r) override {
    if (r < 0 || r >= rowCount()) return false;
    view()->selectionModel()->select(view()->model()->index(r, 0), QItemSelectionModel::Deselect);
    return true;
  }
  bool unselectColumn(int) override { return false; }
  // The rows are numbered anew: the faces of the old rows go.
  void modelChange(QAccessibleTableModelChangeEvent*) override { forgetRows(); }

 private:
  QListView* view() const { return static_cast<QListView*>(widget()); }
  // Spreads the selected ranges into row numbers: ranges 2 to 4 and 7 to 7 give 2, 3, 4, 7. The
  // work grows with the number of selected rows.
  QList<int> selectedRowList() const {
    QList<int> rows;
    if (const QItemSelectionModel* s = view()->selectionModel())
      for (const QItemSelectionRange& range : s->selection())
        for (int r = range.top(); r <= range.bottom(); ++r) rows.append(r);
    return rows;
  }
  // The face of row R, made once and kept (registered, so that a reader
  // names it by one id) until the rows change.
  QAccessibleInterface* row(int r) const {
    // The registry is asked by id because it owns the face; if it no longer has one under that id,
    // a new face is made and its id replaces the old.
    if (const auto it = rows_.find(r); it != rows_.end())
      if (QAccessibleInterface* face = QAccessible::accessibleInterface(it->second)) return face;
    auto* face = new RowFace(view(), r);  // owned by the accessibility registry
    rows_[r] = QAccessible::registerAccessibleInterface(face);
    return face;
  }
  // Needed when rows are renumbered, since a face reads its text by number: after an insert above
  // row 3, the id kept for 3 would speak for another row.
  void forgetRows() {
    for (const auto& [r, id] : rows_) QAccessible::deleteAccessibleInterface(id);
    rows_.clear();
  }
  // Row number to registry id; mutable because const lookups such as child() and cellAt() fill it.
  mutable std::unordered_map<int, QAccessible::Id> rows_;
};

QAccessibleInterface* SourceListFactory(const QString&, QObject* object) {
  // The class name passed in is no help, as SourceListView declares no Q_OBJECT and so reports
  // itself as a QListView; the cast tells the two apart.
  if (auto* view = dynamic_cast<SourceListView*>(object)) return new SourceListFace(view);
  return nullptr;
}

}  // namespace

SourceListView::SourceListView(QWidget* parent) : QListView(parent) {
  // A local static is initialised once, so the factory is installed with the first list and not
  // again for later ones.
  static const bool installed = (QAccessible::installFactory(SourceListFactory), true);
  (void)installed;
  // The rows given change as the list scrolls.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    // A short list gives all its rows wherever it is scrolled, so its children stay the same and
    // there is nothing to tell.
    if (!QAccessible::isActive() || model()->rowCount() <= AllRowsUpTo) return;
    QAccessibleEvent changed(this, QAccessible::VisibleDataChanged);
    QAccessible::updateAccessibility(&changed);
  });
}

void SourceListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (QAccessible::isActive() && current.isValid() && hasFocus()) {
    QAccessibleEvent focus(this, QAccessible::Focus);
    // A row not among the children gives -1, and the event then stands for the list itself.
    focus.setChild(ChildIndexOf(this, current.row()));
    QAccessible::updateAccessibility(&focus);
  }
  // The list's own event would name the row by its number from the top.
  QAbstractItemView::currentChanged(current, previous);
}

void SourceListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  if (QAccessible::isActive()) {
    // The first row of each change, as the list's own events give it (a
    // range of a hundred thousand rows is not listed row by row).
    const auto tell = [this](const QItemSelection& rows, QAccessible::Event kind) {
      if (rows.isEmpty()) return;
      QAccessibleEvent event(this, kind);
      // Selecting rows 1200 to 1299 with row 1200 on top sends one event, for child 0.
      event.setChild(ChildIndexOf(this, rows.first().top()));
      QAccessible::updateAccessibility(&event);
    };
    tell(selected, QAccessible::SelectionAdd);
    tell(deselected, QAccessible::SelectionRemove);
  }
  // Calls past QListView, as currentChanged does, so that its own selection events are not sent on
  // top of these.
  QAbstractItemView::selectionChanged(selected, deselected);
}

}  // namespace solvarion::ui
