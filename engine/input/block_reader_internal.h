// Small helpers shared by the block readers' source files (not for use
// outside engine/input/read_*.cpp).
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/arrays.h"
#include "engine/base/text_routines.h"
#include "engine/input/line_checks.h"
#include "engine/input/name_positions.h"

namespace solvarion::blocks {

// Shared messages of the readers.
inline constexpr const char* kUndefined = "UNDEFINED OR MISPLACED COMMAND:";
inline constexpr const char* kDuplicate = DuplicateCommandText;
inline constexpr const char* kInvalidNumber = InvalidNumberText;
inline constexpr const char* kAssignExpected = ")= EXPECTED IN:";

// True when LINE begins with KEY (capitals), letter case of LINE ignored;
// false when LINE is shorter than KEY.
bool Key(std::string_view line, std::string_view key);

// The first character of LINE that is neither blank nor tab ('\0' when
// none): the first character of the squeezed line.
char FirstShown(std::string_view line);

// The next line of the block with the line as written (cut, no CR).
bool NextBlockLine(std::string& squeezed, std::string& raw);

// The "$" lines of the file open on INPUT (its opening SERIAL) up to and
// with its "$ENDDATA" line, as read, each with the position after it,
// found by another pass over the whole file (the pre-scan's): the title
// searches take them instead of a pass of their own.
void NoteTitleLines(unsigned long serial, std::vector<std::pair<std::string, long>> lines);

// ErrorText / ErrorLine set, ErrorColumn left as it is.
void SetErrorKeepColumn(const std::string& text, const std::string& line);

// The refusal TEXT of the squeezed setting LINE (KEY=value), the caret
// under the value.
void SetSettingError(const std::string& text, const std::string& line);

// The rest of the squeezed line after KEY's length.
std::string After(const std::string& line, std::string_view key);
// The rest of LINE after its first COUNT characters (blank when shorter).
std::string Rest(const std::string& line, std::size_t count);

// DECIMAL / INTVALUE with a sign mode; false for a refused value. A value
// that is not finite (overflow such as 1E999) is refused as well.
bool ReadReal(std::string_view text, int mode, double& value);
bool ReadInt(std::string_view text, int mode, int& value);

// Position (1-based) of TEXT among LIST(1..count) compared exactly with
// trailing blanks ignored; 0 when absent. Never reads past the list.
int FindName(const Array1<std::string>& list, int from, int count, const std::string& name);

// FindName by hash for many lookups in one list: built once over the same
// range, then each lookup finds the same (first) position.
// The list's range is taken as it stands at the first lookups: a few are a
// walk over it, and only more lookups (or an add) build the hash, so a
// section of no or few lines costs no index of 100,000 species. The index
// keeps positions only; a probe compares against the list's own bytes.
class NameIndex {
 public:
  NameIndex() = default;
  // HASH: the table's hash of a name's bytes (a test makes names collide).
  NameIndex(const Array1<std::string>& list, int from, int count, NameHash hash = &HashNameBytes);
  int find(std::string_view name) const;  // 0 when absent
  // Notes a name stored at POSITION after the index was built (an earlier
  // position of the same name is kept).
  void add(std::string_view name, int position);

 private:
  void build() const;
  // The trimmed bytes a stored position stands for: an entry of the list,
  // or (below 0) a name added.
  std::string_view nameAt(int at) const;
  const Array1<std::string>* list_ = nullptr;
  int first_ = 0, last_ = -1;
  mutable bool built_ = false;
  mutable int walks_ = 0;
  mutable NamePositions positions_;
  std::vector<std::string> added_;  // the names added, trimmed...
  std::vector<int> addedAt_;        // ...and their positions
};

// The text between PREFIX_LENGTH characters and the first occurrence of
// SEP (x), and what follows SEP (v); false when SEP is missing.
bool SplitAssignment(const std::string& line, std::size_t prefixLength, std::string_view sep,
                     std::string& x, std::string& v);

// Count of a name list's items: commas + 1.
int ListItemCount(const std::string& line);

}  // namespace solvarion::blocks
