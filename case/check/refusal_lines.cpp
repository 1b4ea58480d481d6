// The lines a refusal names, found by their squeezed and labelled texts.
#include "case/check/refusal_lines.h"

#include <algorithm>
#include <iterator>

#include "case/case_check.h"
#include "engine/base/channels.h"
#include "engine/base/input_file.h"
#include "engine/base/text_routines.h"

namespace solvarion {

namespace casecheck {

std::string Squeezed(std::string_view line) {
  std::string s;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    s += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (!s.empty() && s[0] == '!') s.erase(0, 1);
  if (const auto bang = s.find('!'); bang != std::string::npos) s.erase(bang);
  return s;
}

}  // namespace casecheck

namespace {

using casecheck::Squeezed;

std::string AfterColon(const std::string& s) {
  const auto colon = s.find(':');
  return colon == std::string::npos ? s : s.substr(colon + 1);
}

// The two texts a refusal names a line by: its squeezed text and what
// follows its label (both blank for a line that names nothing).
struct RefusalKeys {
  std::string squeezed, labelled;
};
RefusalKeys KeysOf(const std::string& line) {
  RefusalKeys keys{Squeezed(line), {}};
  if (!keys.squeezed.empty()) keys.labelled = AfterColon(keys.squeezed);
  return keys;
}

std::uint64_t KeyHash(std::string_view key) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : key) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h ^ (h >> 29);
}

}  // namespace

bool RefusalNames(const CaseRefusal& refusal, const std::string& line) {
  const RefusalKeys a = KeysOf(refusal.line), b = KeysOf(line);
  if (a.squeezed.empty() || b.squeezed.empty()) return false;
  return a.squeezed == b.squeezed || (!a.labelled.empty() && a.labelled == b.labelled);
}

void RefusalLineIndex::add(std::string_view line, std::size_t at) {
  // Squeezed and labelled as KeysOf makes them, written straight into the pool.
  const std::size_t from = pool_.size();
  for (const char c : line) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    pool_ += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  std::string_view squeezed = std::string_view(pool_).substr(from);
  if (!squeezed.empty() && squeezed.front() == '!') squeezed.remove_prefix(1);
  if (const auto bang = squeezed.find('!'); bang != std::string_view::npos) squeezed = squeezed.substr(0, bang);
  if (squeezed.empty()) {
    pool_.resize(from);
    return;
  }
  const auto start = static_cast<std::size_t>(squeezed.data() - pool_.data());
  const auto place = [&](std::string_view key) {
    return Key{KeyHash(key), static_cast<std::size_t>(key.data() - pool_.data()), key.size(), at};
  };
  squeezed_.keys.push_back(place(squeezed));
  const auto colon = squeezed.find(':');
  const std::string_view labelled = colon == std::string_view::npos ? squeezed : squeezed.substr(colon + 1);
  if (!labelled.empty()) labelled_.keys.push_back(place(labelled));
  pool_.resize(start + squeezed.size());
  built_ = false;
}

void RefusalLineIndex::Table::build() {
  // Twice as many buckets as keys at least; each bucket's chain in the
  // order the keys were added (put in from the last to the first).
  std::size_t size = 16;
  while (size < 2 * keys.size()) size *= 2;
  heads.assign(size, None);
  next.assign(keys.size(), None);
  for (std::size_t k = keys.size(); k-- > 0;) {
    const std::size_t bucket = keys[k].hash & (size - 1);
    next[k] = heads[bucket];
    heads[bucket] = static_cast<std::uint32_t>(k);
  }
}

void RefusalLineIndex::matching(const Table& table, std::string_view key, std::vector<std::size_t>& out) const {
  if (key.empty() || table.heads.empty()) return;
  const std::uint64_t hash = KeyHash(key);
  for (std::uint32_t k = table.heads[hash & (table.heads.size() - 1)]; k != Table::None; k = table.next[k]) {
    const Key& found = table.keys[k];
    if (found.hash == hash && std::string_view(pool_).substr(found.from, found.length) == key) out.push_back(found.at);
  }
}

std::vector<std::size_t> RefusalLineIndex::named(const std::string& refused) const {
  if (!built_) {
    squeezed_.build();
    labelled_.build();
    built_ = true;
  }
  const RefusalKeys keys = KeysOf(refused);
  std::vector<std::size_t> a, b;
  matching(squeezed_, keys.squeezed, a);
  matching(labelled_, keys.labelled, b);
  std::vector<std::size_t> both;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
  return both;
}

int RefusedLineNumber(const std::string& path, const CaseRefusal& refusal) {
  if (refusal.line.empty()) return 0;
  // In pieces: a line of the user's file of any length is not held whole.
  TextLines in(path, Channel::RecordLimit, LargestUserFile);
  int number = 0;
  for (std::string l; in.readLine(l);) {
    ++number;
    const std::size_t first = l.find_first_not_of(' ');
    if (first != std::string::npos && l[first] != '$' && RefusalNames(refusal, l))
      return number;
  }
  return 0;
}

}  // namespace solvarion
