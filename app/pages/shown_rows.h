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
#include <utility>
#include <vector>

#include "app/dialogs/dialog_layer.h"
#include "engine/base/arrays.h"

namespace solvarion::ui::pages {

class ShownRows final : public ListItemSource {
 public:
  using Form = std::string (*)(std::string_view line);
  // FORM makes a row of a line; SKIPBLANK: a blank line makes no row; EMPTY:
  // the only row when no line makes one. LABELLED: a line may carry its own
  // number as its label ("Re" or "!Re", the number, ":"), which the row
  // takes from the line's place when it is drawn: the lines an insert moved
  // one number up, each relabelled, are the lines that were shown.
  ShownRows(Form form, bool skipBlank, std::string empty, bool labelled = false);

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
  // Whether the last take moved lines labelled by their place (their rows'
  // numbers changed); RELABELLED then holds the rows, before and after, whose
  // number changed its count of digits (the others are as wide as before
  // wherever every digit is).
  bool lastChangeRelabelled(std::vector<std::pair<std::string, std::string>>& relabelled) const;

  // The rows made anew by every take so far, of every list (none for a line
  // that stayed, none for a blank line that makes no row).
  static std::uint64_t RowsTaken();

 private:
  // A line as kept: its text, or (NUMBERED) its text without the number of
  // its label, which is its place in the list.
  struct Kept {
    std::string text;
    bool numbered = false;
  };
  Kept keep(const std::string& line, std::size_t at) const;
  // Whether KEPT at place AT (from 0) is LINE.
  static bool same(const Kept& kept, const std::string& line, std::size_t at);
  // The line KEPT is at place AT.
  static std::string lineOf(const Kept& kept, std::size_t at);
  std::string rowOf(const std::string& line) const;
  std::size_t rows() const;
  bool shown(const Kept& line) const;
  // The take of LINES whose lines HEAD.. (REPLACED of them made MADE)
  // changed, when they are an insert of one line that moved those after it
  // (false: they are not).
  bool inserted(const Array1<std::string>& lines, std::size_t head, std::size_t replaced, std::size_t made);
  // Lines FROM..TO-1 replaced by MADE lines: the rows follow.
  void index(std::size_t from, std::size_t to, std::size_t made);
  Form form_;
  bool skipBlank_;
  std::string empty_;
  bool labelled_;
  // The lines shown, blank ones too, and the line of each row (from 0)
  // when blank lines make none. A line inserted or removed moves those on
  // the shorter side of it: a removal near the top of a list of 100,000
  // lines does not move the lines below it.
  std::deque<Kept> lines_;
  std::deque<int> rows_;
  std::uint64_t revision_ = 0;
  // The last take: the lines MADEAT_ (their places now) replaced GONE_
  // (whole_: it replaced most or all, and neither is kept); the lines
  // MOVEDFROM_..MOVEDEND_-1 (their places now) moved by MOVEDBY_ places.
  bool whole_ = true;
  std::vector<std::string> gone_;
  std::vector<std::size_t> madeAt_;
  std::size_t movedFrom_ = 0, movedEnd_ = 0;
  std::ptrdiff_t movedBy_ = 0;
};

}  // namespace solvarion::ui::pages
