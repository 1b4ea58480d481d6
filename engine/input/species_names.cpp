#include "engine/input/species_names.h"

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

void SPECNAME(std::string_view text, std::string_view stops, int& n, int& ierr) {
  ierr = 1;
  n = 0;
  int depth = 0;
  bool inGroup = false;
  Group holds = Group::Nothing;
  Closed previous = Closed::None;
  for (;;) {
    ++n;
    // Beyond the end of TEXT every character is a blank.
    const char ch = n <= static_cast<int>(text.size()) ? text[static_cast<std::size_t>(n - 1)] : ' ';
    if (n == 1 && !IsLetter(ch)) return;
    if (inGroup) {
      if (ch == '+') {
        if (holds == Group::Minus || holds == Group::Digits || previous == Closed::Signs) return;
        holds = Group::Plus;
      } else if (ch == '-') {
        if (holds == Group::Plus || holds == Group::Digits || previous == Closed::Signs) return;
        holds = Group::Minus;
      } else if (IsDigit(ch)) {
        if (holds == Group::Plus || holds == Group::Minus || previous == Closed::Digits) return;
        holds = Group::Digits;
      } else if (ch == ']') {
        if (holds == Group::Nothing) return;
        previous = holds == Group::Digits ? Closed::Digits : Closed::Signs;
        inGroup = false;
      } else {
        return;
      }
    } else if (stops.find(ch) != std::string_view::npos) {
      if (depth != 0) return;
      n = n - 1;
      const std::string_view name = text.substr(0, static_cast<std::size_t>(n));
      if (name == "TEMP" || name == "TEMP2") return;
      ierr = name == "TIME" ? 1 : 0;
      return;
    } else if (ch == '[') {
      if (depth > 0) return;
      inGroup = true;
      holds = Group::Nothing;
    } else if (ch == '(') {
      ++depth;
    } else if (ch == ')') {
      if (depth == 0) return;
      --depth;
    } else if (!IsLetter(ch) && !IsDigit(ch)) {
      return;
    }
    if (n > SpeciesNameLength) return;  // too long: N = 25
  }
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

}  // namespace solvarion
