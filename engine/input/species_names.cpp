#include "engine/input/species_names.h"

#include <cstdint>

#include "engine/base/common.h"

namespace solvarion {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What a square group holds, and the kind of the group closed before.
enum class Group { Nothing, Plus, Minus, Digits };
enum class Closed { None, Signs, Digits };

bool IsBlankText(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string_view TrimView(std::string_view s) {
  auto n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string_view() : s.substr(0, n + 1);
}

}  // namespace

namespace {

// SPECNAME on locals (kept in registers: every name of every reaction line
// passes here): the length N, IERR as SPECNAME gives them.
int NameLength(std::string_view text, std::string_view stops, int& ierr, int longest = SpeciesNameLength) {
  // The stops as a set of bytes: one test a character, not a walk of them.
  std::uint64_t stopSet[4] = {0, 0, 0, 0};
  for (const char s : stops) {
    const auto b = static_cast<unsigned char>(s);
    stopSet[b >> 6] |= std::uint64_t{1} << (b & 63);
  }
  const auto isStop = [&stopSet](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (stopSet[b >> 6] >> (b & 63)) & 1;
  };
  ierr = 1;
  int n = 0;
  int depth = 0;
  bool inGroup = false;
  Group holds = Group::Nothing;
  Closed previous = Closed::None;
  for (;;) {
    ++n;
    // Beyond the end of TEXT every character is a blank.
    const char ch = n <= static_cast<int>(text.size()) ? text[static_cast<std::size_t>(n - 1)] : ' ';
    if (n == 1 && !IsLetter(ch)) return n;
    if (inGroup) {
      if (ch == '+') {
        if (holds == Group::Minus || holds == Group::Digits || previous == Closed::Signs) return n;
        holds = Group::Plus;
      } else if (ch == '-') {
        if (holds == Group::Plus || holds == Group::Digits || previous == Closed::Signs) return n;
        holds = Group::Minus;
      } else if (IsDigit(ch)) {
        if (holds == Group::Plus || holds == Group::Minus || previous == Closed::Digits) return n;
        holds = Group::Digits;
      } else if (ch == ']') {
        if (holds == Group::Nothing) return n;
        previous = holds == Group::Digits ? Closed::Digits : Closed::Signs;
        inGroup = false;
      } else {
        return n;
      }
    } else if (isStop(ch)) {
      if (depth != 0) return n;
      n = n - 1;
      const std::string_view name = text.substr(0, static_cast<std::size_t>(n));
      if (name == "TEMP" || name == "TEMP2") return n;
      ierr = name == "TIME" ? 1 : 0;
      return n;
    } else if (ch == '[') {
      if (depth > 0) return n;
      inGroup = true;
      holds = Group::Nothing;
    } else if (ch == '(') {
      ++depth;
    } else if (ch == ')') {
      if (depth == 0) return n;
      --depth;
    } else if (!IsLetter(ch) && !IsDigit(ch)) {
      return n;
    }
    if (n > longest) return n;  // too long: N = 25
  }
}

}  // namespace

void SPECNAME(std::string_view text, std::string_view stops, int& n, int& ierr) {
  int e = 1;
  n = NameLength(text, stops, e);
  ierr = e;
}

bool NameTooLong(std::string_view text, std::string_view stops) {
  int e = 1;
  // Refused at the character after the 24th...
  if (NameLength(text, stops, e) != SpeciesNameLength + 1 || e == 0) return false;
  // ...and a name in every other way: taken without the limit.
  int unlimited = 1;
  NameLength(text, stops, unlimited, static_cast<int>(text.size()) + 1);
  return unlimited == 0;
}

void SPECLIST(std::string_view text, Array1<std::string>& list, Array1<int>& pos) {
  auto fail = [&] {
    ErrorText = "ILLEGAL COMMAND SYNTAX OR DUPLICATE ITEM:";
    ErrorLine = std::string(TrimView(text));
  };
  const auto open = text.find('(');
  std::string_view w = open == std::string_view::npos ? text : text.substr(open + 1);
  const auto close = w.rfind(')');
  // "()" and a list without ")" store nothing and say nothing.
  if (close == std::string_view::npos || IsBlankText(w.substr(0, close))) return;
  if (w.find_last_not_of(' ') != close) {
    fail();
    return;
  }
  int k = 0;
  int p = 1;
  for (;;) {
    auto j = w.find(',');
    if (j == std::string_view::npos) j = w.find_last_not_of(' ');
    // j is 0-based here: the item is w[0, j), its separator w[j].
    ++k;
    // A list never receives more items than the caller made room for.
    if (k > list.size() || k > pos.size()) {
      fail();
      return;
    }
    const std::string item(TrimView(w.substr(0, j)));
    for (int i = 1; i < k; ++i) {
      if (Trim(list(list.lbound() + i - 1)) == item) {
        fail();
        return;
      }
    }
    list(list.lbound() + k - 1) = item;
    pos(pos.lbound() + k - 1) = p;
    p += static_cast<int>(j) + 1;
    const char separator = w[j];
    w = w.substr(j + 1);
    if (separator == ')') return;
  }
}

void SPECLIST(std::string_view text, Array1<std::string>& list) {
  Array1<int> pos(1, list.size());
  SPECLIST(text, list, pos);
}

std::string ChargeDigitHint(std::string_view text) {
  constexpr std::string_view rule = "A CHARGE IS WRITTEN AS SIGNS ONLY, AS IN Fe[++] OR SO4[--]";
  for (std::size_t open = text.find('['); open != std::string_view::npos; open = text.find('[', open + 1)) {
    const std::size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view group = text.substr(open + 1, close - open - 1);
    if (group.find_first_of("0123456789") == std::string_view::npos) continue;
    // "2+" or "+2": one digit and one sign give the signs to write.
    const std::size_t sign = group.find_first_of("+-");
    const std::size_t digit = group.find_first_of("123456789");
    if (group.size() == 2 && sign != std::string_view::npos && digit != std::string_view::npos) {
      const std::string signs(static_cast<std::size_t>(group[digit] - '0'), group[sign]);
      return "&WRITE [" + signs + "] FOR [" + std::string(group) + "]: " + std::string(rule);
    }
    return "&" + std::string(rule);
  }
  return {};
}

}  // namespace solvarion
