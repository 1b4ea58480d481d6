// Positions of names in a list, found by a hash of the name's bytes: one
// flat open-addressed table of 8-byte slots (a part of the hash beside the
// position), the names themselves never copied - a probe compares against
// the list's own bytes, read through the caller's NAME_AT. A list of 200,000
// species is indexed without a node or a string per name.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace solvarion {

// The hash the tables use; a table may be given another (a test makes
// every name collide with a weak one).
using NameHash = std::uint64_t (*)(std::string_view);
inline std::uint64_t HashNameBytes(std::string_view name) { return std::hash<std::string_view>{}(name); }

// NAME without its trailing blanks (a list entry as the readers compare it).
inline std::string_view TrimmedName(std::string_view name) {
  const std::size_t n = name.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string_view() : name.substr(0, n + 1);
}

class NamePositions {
 public:
  explicit NamePositions(NameHash hash = &HashNameBytes) : hash_(hash) {}

  // Room for COUNT names without growing (the table stays at most half full).
  void reserve(std::size_t count) {
    if (2 * count + 16 > slots_.size()) rehash(2 * count + 16);
  }
  std::size_t size() const { return count_; }

  // The position stored for NAME, or NONE; NAME_AT(position) gives the
  // bytes a stored position stands for.
  template <class NameAt>
  int find(std::string_view name, const NameAt& nameAt, int none = 0) const {
    if (count_ == 0) return none;
    const std::uint32_t tag = Tag(name);
    for (std::size_t i = tag & mask_; slots_[i] != 0; i = (i + 1) & mask_) {
      if (static_cast<std::uint32_t>(slots_[i] >> 32) != tag) continue;
      const int at = Position(slots_[i]);
      if (nameAt(at) == name) return at;
    }
    return none;
  }

  // The hash this table takes of NAME: a caller that needs it too (and
  // would hash the name again) hands it to the look-ups below.
  std::uint64_t hashOf(std::string_view name) const { return hash_(name); }

  // Asks the processor to fetch the slot where a probe for NAME starts (a
  // look-up to come soon then seldom waits for memory). Changes nothing.
  void prefetch(std::string_view name) const { prefetchHashed(hashOf(name)); }
  // The same for a name of hash HASH (hashOf).
  void prefetchHashed(std::uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[TagOf(hash) & mask_]);
  }

  // Stores POSITION for NAME unless NAME is there already (the first
  // position stays); true when stored.
  template <class NameAt>
  bool insert(std::string_view name, int position, const NameAt& nameAt) {
    bool stored = false;
    findOrInsert(name, position, nameAt, stored);
    return stored;
  }

  // The position stored for NAME; when there is none, POSITION is stored
  // for it (STORED true) and returned. One hash and one probe for both.
  template <class NameAt>
  int findOrInsert(std::string_view name, int position, const NameAt& nameAt, bool& stored) {
    return findOrInsertHashed(name, hashOf(name), position, nameAt, stored);
  }
  // The same for NAME of hash HASH (hashOf(NAME)).
  template <class NameAt>
  int findOrInsertHashed(std::string_view name, std::uint64_t hash, int position, const NameAt& nameAt, bool& stored) {
    if (2 * (count_ + 1) > slots_.size()) rehash(slots_.empty() ? 64 : 2 * slots_.size());
    const std::uint32_t tag = TagOf(hash);
    std::size_t i = tag & mask_;
    for (; slots_[i] != 0; i = (i + 1) & mask_) {
      if (static_cast<std::uint32_t>(slots_[i] >> 32) != tag) continue;
      const int at = Position(slots_[i]);
      if (nameAt(at) == name) {
        stored = false;
        return at;
      }
    }
    slots_[i] = (static_cast<std::uint64_t>(tag) << 32) | Code(position);
    ++count_;
    stored = true;
    return position;
  }

  // Takes NAME's entry out; the entries after it in its run move back
  // where a probe still finds them, so every other name stays found.
  template <class NameAt>
  void erase(std::string_view name, const NameAt& nameAt) {
    if (count_ == 0) return;
    const std::uint32_t tag = Tag(name);
    std::size_t hole = tag & mask_;
    for (;; hole = (hole + 1) & mask_) {
      if (slots_[hole] == 0) return;
      if (static_cast<std::uint32_t>(slots_[hole] >> 32) == tag && nameAt(Position(slots_[hole])) == name) break;
    }
    for (std::size_t j = (hole + 1) & mask_; slots_[j] != 0; j = (j + 1) & mask_) {
      const std::size_t home = static_cast<std::uint32_t>(slots_[j] >> 32) & mask_;
      // An entry whose probe starts in (hole, j] would not be found past the hole.
      const bool after = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
      if (after) continue;
      slots_[hole] = slots_[j];
      hole = j;
    }
    slots_[hole] = 0;
    --count_;
  }

 private:
  // The hash folded to the 32 bits a slot keeps: its probe start and the
  // first comparison (the bytes are compared only when these agree).
  std::uint32_t Tag(std::string_view name) const { return TagOf(hash_(name)); }
  static std::uint32_t TagOf(std::uint64_t h) { return static_cast<std::uint32_t>(h ^ (h >> 32)); }
  // A position as a slot's lower half: never 0 (0 marks an empty slot).
  static std::uint32_t Code(int position) { return static_cast<std::uint32_t>(position) ^ 0x80000000u; }
  static int Position(std::uint64_t slot) {
    return static_cast<int>(static_cast<std::uint32_t>(slot) ^ 0x80000000u);
  }
  // At least SIZE slots, a power of two; the entries are put back by the
  // tags they keep (no name is hashed again).
  void rehash(std::size_t size) {
    std::size_t n = 64;
    while (n < size) n *= 2;
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(n, 0);
    mask_ = n - 1;
    for (const std::uint64_t slot : old) {
      if (slot == 0) continue;
      std::size_t i = static_cast<std::uint32_t>(slot >> 32) & mask_;
      while (slots_[i] != 0) i = (i + 1) & mask_;
      slots_[i] = slot;
    }
  }

  NameHash hash_;
  std::vector<std::uint64_t> slots_;  // 0 empty, else the tag and the position's code
  std::size_t mask_ = 0, count_ = 0;
};

}  // namespace solvarion
