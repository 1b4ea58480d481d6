// The view of a list box whose items come from a source (a case's long
// lists). Its accessibility tree holds the rows in sight as children (every
// row stays reachable through the list's table interface): a screen reader
// or a test that walks the tree meets tens, not hundreds of thousands of
// nodes, however long the case.
#pragma once
#include <QListView>

namespace solvarion::ui {

class SourceListView final : public QListView {
 public:
  explicit SourceListView(QWidget* parent);

  // Lists up to this many rows give every row as a child, as any list does.
  static constexpr int AllRowsUpTo = 1000;

 protected:
  // The focus and selection events name the row by its place among the
  // children given (the list's own events number the rows from the top).
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
};

}  // namespace solvarion::ui
