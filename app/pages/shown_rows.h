// The rows of a long page list (the reactions, the concentrations) kept
// between refreshes with the case lines they show: a refresh compares the
// document's lines with those shown and takes only the lines that changed,
// and a row's text is made from its line when the view draws it. The
// refresh after an edit of one line of a 100,000-line list makes no row of
// the others, and the list keeps its place.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogs/dialog_layer.h"
#include "engine/base/arrays.h"

namespace solvarion::ui::pages {

class ShownRows final : public ListItemSource {
 public:
  using Form = std::string (*)(std::string_view line);
  // FORM makes a row of a line; SKIPBLANK: a blank line makes no row; EMPTY:
  // the only row when no line makes one.
  ShownRows(Form form, bool skipBlank, std::string empty);

  // Lines 1..COUNT of LINES become those shown. False: they are already.
  bool take(const Array1<std::string>& lines, int count);

  int count() const override;
  std::string item(int n) const override;

  // Counts the takes that changed the lines.
  std::uint64_t revision() const { return revision_; }
  // The rows the last take removed and made (their texts), when it
  // replaced a part of the lines; false when it replaced most or all.
  bool lastChange(std::vector<std::string>& removed, std::vector<std::string>& made) const;
  bool lastChangeWhole() const { return whole_; }

  // The rows made anew by every take so far, of every list (none for a line
  // that stayed, none for a blank line that makes no row).
  static std::uint64_t RowsTaken();

 private:
  std::string rowOf(const std::string& line) const;
  std::size_t rows() const;
  bool shown(const std::string& line) const;
  // Lines FROM..TO-1 replaced by MADE lines: the rows follow.
  void index(std::size_t from, std::size_t to, std::size_t made);
  Form form_;
  bool skipBlank_;
  std::string empty_;
  // The lines shown, blank ones too, and the line of each row (from 0)
  // when blank lines make none. A line inserted or removed moves those on
  // the shorter side of it: a removal near the top of a list of 100,000
  // lines does not move the lines below it.
  std::deque<std::string> lines_;
  std::deque<int> rows_;
  std::uint64_t revision_ = 0;
  // The last take: the lines MADEAT_ (their places now) replaced GONE_
  // (whole_: it replaced most or all, and neither is kept).
  bool whole_ = true;
  std::vector<std::string> gone_;
  std::vector<std::size_t> madeAt_;
};

}  // namespace solvarion::ui::pages
