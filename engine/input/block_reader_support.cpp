#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_reader_internal.h"
#include "engine/input/block_readers.h"

namespace solvarion::blocks {

bool Key(std::string_view line, std::string_view key) {
  return line.size() >= key.size() && CEQUAL(line, key);
}

namespace {
// A record as the readers take it: cut at the line length, a CR left by a
// CRLF end dropped.
void CutRecord(std::string& line) {
  if (line.size() > static_cast<std::size_t>(LineLength)) line.resize(LineLength);
  if (!line.empty() && line.back() == '\r') line.pop_back();
}
}  // namespace

bool ReadInputLine(std::string& line) {
  // A stop request ends the reading like the end of the file.
  if (RunStopRequested() || !CH(INPUT).readLine(line)) return false;
  CutRecord(line);
  return true;
}

char FirstShown(std::string_view line) {
  const auto at = line.find_first_not_of(" \t");
  return at == std::string_view::npos ? '\0' : line[at];
}

namespace {
// Squeezed line with its comment removed (squeezed, it has no blank left
// to trim: cut in place, no further copies).
std::string Prepared(const std::string& raw) {
  std::string squeezed = COMPRESS(raw);
  if (const std::size_t bang = squeezed.find('!'); bang != std::string::npos) squeezed.resize(bang);
  return squeezed;
}
}  // namespace

namespace {

// The "$" lines of the file open on INPUT (as read, with the position after
// each), from one pass that ended at a "$ENDDATA" line or cleanly at the end
// of the file.
struct TitleIndex {
  unsigned long serial = 0;  // the opening of the channel it describes
  bool usable = false;       // false: the pass was cut short (stop, endless record)
  bool endLine = false;      // the pass ended at a "$ENDDATA" line (the last entry)
  std::vector<std::pair<std::string, long>> lines;
  long end = 0;  // the position where the pass ended
};
TitleIndex Titles;

void IndexTitles(Channel& in) {
  Titles = TitleIndex{};
  Titles.serial = in.openSerial();
  in.rewind();
  std::string raw;
  while (!RunStopRequested()) {
    if (!in.readLine(raw)) {
      Titles.usable = !in.interrupted();
      Titles.end = in.tell();
      return;
    }
    if (FirstShown(raw) != '$') continue;
    Titles.lines.emplace_back(raw, in.tell());
    if (CEQUAL(COMPRESS(raw), "$ENDDATA")) {
      Titles.usable = Titles.endLine = true;
      Titles.end = Titles.lines.back().second;
      return;
    }
  }
}

}  // namespace

void NoteTitleLines(unsigned long serial, std::vector<std::pair<std::string, long>> lines) {
  if (lines.empty()) return;
  Titles = TitleIndex{};
  Titles.serial = serial;
  Titles.usable = Titles.endLine = true;
  Titles.lines = std::move(lines);
  Titles.end = Titles.lines.back().second;
}

namespace {

// The search line by line from the start of the file.
bool ScanForTitle(Channel& in, const std::function<TitleVerdict(const std::string&)>& judge) {
  in.rewind();
  std::string raw;
  while (!RunStopRequested() && in.readLine(raw)) {
    const TitleVerdict v = judge(raw);
    if (v != TitleVerdict::Skip) return v == TitleVerdict::Found;
  }
  return false;
}

}  // namespace

bool SeekTitle(const std::function<TitleVerdict(const std::string&)>& judge, bool dollarLinesOnly) {
  Channel& in = CH(INPUT);
  if (!dollarLinesOnly) return ScanForTitle(in, judge);
  if (RunStopRequested()) {
    in.rewind();
    return false;
  }
  if (Titles.serial != in.openSerial()) IndexTitles(in);
  if (!Titles.usable) return ScanForTitle(in, judge);
  for (const auto& [line, after] : Titles.lines) {
    const TitleVerdict v = judge(line);
    if (v == TitleVerdict::Skip) continue;
    in.seek(after);
    return v == TitleVerdict::Found;
  }
  // A "$ENDDATA" line this judge reads otherwise (its cut of a very long
  // line, say): the file beyond it is searched as the judge would.
  if (Titles.endLine) return ScanForTitle(in, judge);
  in.seek(Titles.end);
  return false;
}

bool FindBlock() {
  const std::string title = Trim(RunParameters.CurrentBlock);
  // Titles and the end line begin with "$": other lines need no squeezing.
  const bool dollarTitle = title.empty() || title[0] == '$';
  auto judge = [&](const std::string& line) {
    std::string raw = line;  // as ReadInputLine gives it
    CutRecord(raw);
    if (dollarTitle && FirstShown(raw) != '$') return TitleVerdict::Skip;
    const std::string squeezed = Trim(COMPRESS(raw));
    if (Key(squeezed, "$ENDDATA")) return TitleVerdict::End;
    if (!title.empty() && Key(squeezed, title)) return TitleVerdict::Found;
    return TitleVerdict::Skip;
  };
  return SeekTitle(judge, dollarTitle);
}

bool NextBlockLine(std::string& squeezed, std::string& raw) {
  while (ReadInputLine(raw)) {
    squeezed = Prepared(raw);
    if (squeezed.empty() || squeezed[0] == '*') continue;
    return squeezed[0] != '$';
  }
  // The title pass guarantees a "$" line; the end of the file ends the block too.
  squeezed.clear();
  return false;
}

bool NextBlockLine(std::string& squeezed) {
  std::string raw;
  return NextBlockLine(squeezed, raw);
}

void SetErrorKeepColumn(const std::string& text, const std::string& line) {
  ErrorText = text;
  ErrorLine = line;
}

void SetSettingError(const std::string& text, const std::string& line) {
  const std::size_t eq = line.find('=');
  SetError(text, line, eq == std::string::npos ? 0 : static_cast<int>(eq) + 2);
}

std::string After(const std::string& line, std::string_view key) {
  return line.size() > key.size() ? line.substr(key.size()) : std::string();
}

std::string Rest(const std::string& line, std::size_t count) {
  return line.size() > count ? line.substr(count) : std::string();
}

bool ReadReal(std::string_view text, int mode, double& value) {
  int ierr = 0;
  const double v = DECIMAL(text, mode, ierr);
  if (ierr != 0 || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ReadInt(std::string_view text, int mode, int& value) {
  int ierr = 0;
  const int v = INTVALUE(text, mode, ierr);
  if (ierr != 0) return false;
  value = v;
  return true;
}

int FindName(const Array1<std::string>& list, int from, int count, const std::string& name) {
  if (!list.allocated()) return 0;
  const int first = std::max(from, list.lbound());
  const int last = std::min(count, list.ubound());
  const std::string_view wanted = TrimmedName(name);
  for (int i = first; i <= last; ++i)
    if (TrimmedName(list(i)) == wanted) return i;
  return 0;
}

NameIndex::NameIndex(const Array1<std::string>& list, int from, int count, NameHash hash) : positions_(hash) {
  if (!list.allocated()) return;
  list_ = &list;
  first_ = std::max(from, list.lbound());
  last_ = std::min(count, list.ubound());
}

std::string_view NameIndex::nameAt(int at) const {
  return at < 0 ? std::string_view(added_[static_cast<std::size_t>(-at - 1)]) : TrimmedName((*list_)(at));
}

void NameIndex::build() const {
  if (built_) return;
  built_ = true;
  if (!list_) return;
  const auto at = [this](int i) { return nameAt(i); };
  if (last_ >= first_) positions_.reserve(static_cast<std::size_t>(last_ - first_ + 1));
  for (int i = first_; i <= last_; ++i) positions_.insert(TrimmedName((*list_)(i)), i, at);
}

int NameIndex::find(std::string_view name) const {
  // A walk costs less than the hash of a long list for the first few names.
  constexpr int Walks = 8;
  const std::string_view wanted = TrimmedName(name);
  if (!built_ && list_ && walks_ < Walks) {
    ++walks_;
    for (int i = first_; i <= last_; ++i)
      if (TrimmedName((*list_)(i)) == wanted) return i;
    return 0;
  }
  build();
  const int at = positions_.find(wanted, [this](int i) { return nameAt(i); });
  return at < 0 ? addedAt_[static_cast<std::size_t>(-at - 1)] : at;
}

void NameIndex::add(std::string_view name, int position) {
  build();
  added_.emplace_back(TrimmedName(name));
  if (positions_.insert(added_.back(), -static_cast<int>(added_.size()), [this](int i) { return nameAt(i); }))
    addedAt_.push_back(position);
  else
    added_.pop_back();
}

bool SplitAssignment(const std::string& line, std::size_t prefixLength, std::string_view sep,
                     std::string& x, std::string& v) {
  const auto at = line.find(sep, std::min(prefixLength, line.size()));
  if (at == std::string::npos) {
    x = prefixLength < line.size() ? Trim(line.substr(prefixLength)) : std::string();
    v.clear();
    return false;
  }
  x = line.substr(prefixLength, at - prefixLength);
  v = Trim(line.substr(at + sep.size()));
  return true;
}

int ListItemCount(const std::string& line) {
  int commas = 0;
  for (char c : line)
    if (c == ',') ++commas;
  return commas + 1;
}

}  // namespace solvarion::blocks
