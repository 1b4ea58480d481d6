// The species formula parser of the balance analysis: letter shapes only,
// no chemistry (an upper-case letter, optionally followed by a lower-case
// one, is an element; a lower-case initial starts a symbol; charges stand
// in square brackets; "n*" multiplies the species up to the next "+").
#include "case/balance/formula_parser.h"

#include <algorithm>

#include "case/case_text.h"
#include "engine/base/messages.h"

namespace solvarion::balance {

namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsUpper(c) || IsLower(c) || IsDigit(c); }

// One item of the scan: an element, "c" (charge), "#n" (symbol n) or "*"
// (the factor of the terms that follow).
struct Entry {
  std::string name;
  std::int64_t count;
};

constexpr std::size_t SymbolNameLength = 20;

}  // namespace

std::size_t BalanceTables::atomPosition(const std::string& name) {
  auto it = std::find(BalanceAtoms.begin(), BalanceAtoms.end(), name);
  if (it != BalanceAtoms.end()) return static_cast<std::size_t>(it - BalanceAtoms.begin());
  BalanceAtoms.push_back(name);
  return BalanceAtoms.size() - 1;
}

std::string BalanceTables::displayName(std::size_t k) const {
  const std::string& name = BalanceAtoms.at(k);
  if (name.size() > 1 && name[0] == '#') {
    const std::size_t n = std::stoul(name.substr(1));
    if (n >= 1 && n <= BalanceSymbols.size()) return BalanceSymbols[n - 1];
  }
  return name;
}

bool PARSE_REACTION(std::string_view side, CountVector& counts, BalanceTables& tables) {
  std::vector<Entry> entries;
  // Set at the start of every call: no state carries over from the side
  // read before. Cleared only by a "+" written directly after an element.
  bool lastElementSet = true;
  const std::string rest(side);
  std::size_t pos = 0;
  const std::size_t end = rest.size();

  while (pos < end) {
    const char ch = rest[pos];
    if (ch == ' ') {
      ++pos;
    } else if (IsDigit(ch)) {
      // A term factor: everything up to the next "*" read as one integer.
      const std::size_t star = rest.find('*', pos);
      std::string text = rest.substr(pos, star == std::string::npos ? std::string::npos : star - pos);
      text = (text + ",").substr(0, 10);
      int factor = 0;
      if (!casetext::ListInt(text, factor)) return false;
      entries.push_back({"*", factor});
      pos = star == std::string::npos ? end : star + 1;
    } else if (IsUpper(ch)) {
      std::string name(1, ch);
      if (pos + 1 < end && IsLower(rest[pos + 1])) name += rest[pos + 1];
      pos += name.size();
      entries.push_back({name, 1});
      lastElementSet = true;
      if (pos < end && IsDigit(rest[pos])) {
        // At most two digits belong to the count; a third starts a factor.
        const std::size_t digits = pos + 1 < end && IsDigit(rest[pos + 1]) ? 2 : 1;
        const int count = std::stoi(rest.substr(pos, digits));
        pos += digits;
        entries.back().count = count;
        if (count == 1) entries.back().name += "1";  // 'H1' is an element of its own
      } else if (pos < end && rest[pos] == '+') {
        entries.push_back({"*", 1});
        lastElementSet = false;
        ++pos;
      }
    } else if (ch == '[') {
      const std::size_t close = rest.find(']', pos + 1);
      if (close == std::string::npos) return false;
      std::int64_t charge = 0;
      for (std::size_t i = pos + 1; i < close; ++i) {
        if (rest[i] == '+') ++charge;
        if (rest[i] == '-') --charge;
      }
      entries.push_back({"c", charge});
      pos = close + 1;
    } else if (ch == '+') {
      entries.push_back({"*", 1});
      ++pos;
    } else if (IsLower(ch)) {
      // A "g" after an element is a state mark ('O2g') and is dropped; after
      // "+" (no element just read) a lower-case letter starts a symbol.
      if (ch == 'g' && lastElementSet) {
        ++pos;
        continue;
      }
      std::size_t len = 0;
      while (len < SymbolNameLength && pos + len < end && IsAlnum(rest[pos + len])) ++len;
      const std::string name = rest.substr(pos, len);
      pos += len;
      auto& symbols = tables.BalanceSymbols;
      auto it = std::find(symbols.begin(), symbols.end(), name);
      if (it != symbols.end()) {
        // A symbol counts once per side, with the factor where it first stands.
        const std::string key = "#" + std::to_string(it - symbols.begin() + 1);
        auto seen = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == key; });
        if (seen != entries.end())
          seen->count = 1;
        else
          entries.push_back({key, 1});
      } else {
        symbols.push_back(name);
        entries.push_back({"#" + std::to_string(symbols.size()), 1});
      }
    } else {
      WARN("Problem parsing: " + casetext::Trimmed(side));
      return false;
    }
  }

  std::int64_t factor = 1;
  for (const Entry& e : entries) {
    if (e.name == "*") {
      factor = e.count;
      continue;
    }
    const std::size_t k = tables.atomPosition(e.name);
    if (counts.size() <= k) counts.resize(k + 1, 0);
    counts[k] += e.count * factor;
  }
  return true;
}

}  // namespace solvarion::balance
