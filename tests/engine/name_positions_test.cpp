// The readers' name look-ups by hash find what a walk over the list finds:
// the first entry whose bytes, trailing blanks dropped, are the name's -
// letter case and Latin-1 bytes count, trailing blanks do not - whatever the
// hash, also one under which every name collides.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/arrays.h"
#include "engine/input/block_reader_internal.h"
#include "engine/input/name_positions.h"

namespace solvarion {
namespace {

std::uint64_t SameForAll(std::string_view) { return 42; }
std::uint64_t ByLength(std::string_view s) { return s.size(); }
std::uint64_t ByFirstByte(std::string_view s) { return s.empty() ? 0 : static_cast<unsigned char>(s[0]); }

struct HashCase {
  const char* name;
  NameHash hash;
};
const HashCase kHashes[] = {
    {"the tables' own", &HashNameBytes}, {"one for all", &SameForAll}, {"by length", &ByLength}, {"by first byte", &ByFirstByte}};

Array1<std::string> List(const std::vector<std::string>& names) {
  Array1<std::string> list(1, static_cast<int>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) list(static_cast<int>(i) + 1) = names[i];
  return list;
}

// Names that differ only by trailing blanks, by letter case and by Latin-1
// bytes (a capital and a small accented letter, and the same letters in
// UTF-8): each found at its own first position.
TEST(NameIndex, TrailingBlanksCaseAndLatin1BytesAreReadAsTheWalkReadsThem) {
  const std::vector<std::string> names = {"OH",     "OH  ",  "oh",  "Oh",      "\xC9T",    "\xE9T",  "\xC3\x89T",
                                          "H2O",    " H2O",  "",    "   ",     "Fe[++]",   "Fe[+++]", "e[-]",
                                          "A B",    "AB",    "\xFF", "\xFF ",  "X"};
  const Array1<std::string> list = List(names);
  // Name asked -> the position a walk finds.
  const std::vector<std::pair<std::string, int>> known = {
      {"OH", 1},      {"OH ", 1},    {"OH     ", 1}, {"oh", 3},   {"Oh", 4},       {"oH", 0},
      {"\xC9T", 5},   {"\xE9T", 6},  {"\xC3\x89T", 7}, {"\xC3\x89", 0}, {"H2O", 8}, {" H2O", 9},
      {"", 10},       {" ", 10},     {"Fe[++]", 12}, {"Fe[+++]", 13}, {"Fe[+]", 0}, {"e[-]", 14},
      {"A B", 15},    {"AB", 16},    {"\xFF", 17},   {"\xFF  ", 17}, {"X", 19},      {"Y", 0}};
  for (const HashCase& h : kHashes) {
    SCOPED_TRACE(h.name);
    const blocks::NameIndex index(list, 1, list.ubound(), h.hash);
    // Twice over: the first look-ups walk the list, the later ones use the table.
    for (int round = 0; round < 2; ++round)
      for (const auto& [name, at] : known) {
        EXPECT_EQ(index.find(name), at) << "'" << name << "'";
        EXPECT_EQ(blocks::FindName(list, 1, list.ubound(), name), at) << "'" << name << "'";
      }
  }
}

// Names added after the list (an exchange species, a constant): found at
// the position given, an earlier one of the same name kept.
TEST(NameIndex, AddedNamesKeepTheFirstPosition) {
  for (const HashCase& h : kHashes) {
    SCOPED_TRACE(h.name);
    const Array1<std::string> list = List({"A", "B", "b "});
    blocks::NameIndex index(list, 1, 3, h.hash);
    index.add("C ", 4);
    index.add("B", 5);  // in the list already
    index.add("c", 6);
    index.add("C", 7);  // added already
    const std::vector<std::pair<std::string, int>> known = {
        {"A", 1}, {"B", 2}, {"b", 3}, {"C", 4}, {"C  ", 4}, {"c", 6}, {"D", 0}};
    for (const auto& [name, at] : known) EXPECT_EQ(index.find(name), at) << name;
    // An index over no list takes its names from add alone.
    blocks::NameIndex own;
    own.add("X1", 1);
    own.add("x1", 2);
    own.add("X1 ", 3);
    EXPECT_EQ(own.find("X1"), 1);
    EXPECT_EQ(own.find("x1"), 2);
    EXPECT_EQ(own.find("X2"), 0);
  }
}

// Random lists of short names from a few bytes (blanks, both cases, Latin-1
// letters), many repeated: every look-up finds what the walk finds, under
// every hash, also after the table has grown.
TEST(NamePositions, RandomListsFindWhatTheWalkFinds) {
  std::mt19937 random(74);
  const std::string bytes = "aA \xE9\xC9" "1";
  const auto name = [&] {
    std::string s;
    for (std::size_t n = random() % 4; n > 0; --n) s += bytes[random() % bytes.size()];
    return s;
  };
  for (const HashCase& h : kHashes) {
    SCOPED_TRACE(h.name);
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<std::string> names(static_cast<std::size_t>(1 + random() % 300));
      for (auto& n : names) n = name();
      const Array1<std::string> list = List(names);
      const blocks::NameIndex index(list, 1, list.ubound(), h.hash);
      for (int ask = 0; ask < 200; ++ask) {
        const std::string wanted = name();
        ASSERT_EQ(index.find(wanted), blocks::FindName(list, 1, list.ubound(), wanted)) << "'" << wanted << "'";
      }
      // The table alone, grown from nothing: the first position of each name.
      NamePositions table(h.hash);
      const auto at = [&](int i) { return TrimmedName(names[static_cast<std::size_t>(i - 1)]); };
      for (int i = 1; i <= static_cast<int>(names.size()); ++i) table.insert(TrimmedName(names[static_cast<std::size_t>(i - 1)]), i, at);
      for (const std::string& n : names)
        ASSERT_EQ(table.find(TrimmedName(n), at), blocks::FindName(list, 1, list.ubound(), n)) << "'" << n << "'";
    }
  }
}

// Names taken out again (the species of a reaction line passed over), in
// any order: every other name stays found, a name taken out is gone, and
// it can come back at another position.
TEST(NamePositions, NamesTakenOutLeaveEveryOtherFound) {
  std::mt19937 random(7);
  for (const HashCase& h : kHashes) {
    SCOPED_TRACE(h.name);
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<std::string> names;
      for (int i = 0; i < 200; ++i) names.push_back("S" + std::to_string(random() % 1000));
      std::map<std::string, int> in;  // what the table must hold
      NamePositions table(h.hash);
      const auto at = [&](int i) { return std::string_view(names[static_cast<std::size_t>(i)]); };
      for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        bool stored = false;
        const int found = table.findOrInsert(names[static_cast<std::size_t>(i)], i, at, stored);
        const auto [it, fresh] = in.emplace(names[static_cast<std::size_t>(i)], i);
        ASSERT_EQ(stored, fresh);
        ASSERT_EQ(found, it->second);
        if (random() % 3 == 0) {  // one taken out again
          auto victim = in.begin();
          std::advance(victim, static_cast<long>(random() % in.size()));
          table.erase(victim->first, at);
          in.erase(victim);
        }
        ASSERT_EQ(table.size(), in.size());
        for (int k = 0; k <= i; ++k) {
          const std::string& n = names[static_cast<std::size_t>(k)];
          const auto want = in.find(n);
          ASSERT_EQ(table.find(n, at, -1), want == in.end() ? -1 : want->second) << n;
        }
      }
    }
  }
}

}  // namespace
}  // namespace solvarion
