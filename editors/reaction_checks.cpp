// CHECK_REACTION and CHECK_SPECIE: the reaction text's terms and names.
#include "editors/reaction_checks.h"

#include <cctype>

namespace solvarion::ui {

namespace {

// The test goes by ASCII ranges, so the locale has no say and a byte above 127 counts as neither
// letter nor digit.
bool LetterOrDigit(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

bool Letter(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool IsBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Reads a whole (blank-tolerant) integer; false when TEXT is no integer.
bool ReadFactor(std::string_view text, int& value) {
  std::size_t a = text.find_first_not_of(' ');
  if (a == std::string_view::npos) return false;
  std::string_view t = TrimRight(text.substr(a));
  std::size_t i = 0;
  if (t[0] == '+' || t[0] == '-') i = 1;
  // A lone sign is no number. "+3" reads as 3, while "3 4" fails in the loop at its inner blank.
  if (i == t.size()) return false;
  long v = 0;
  for (; i < t.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    v = v * 10 + (t[i] - '0');
    // Giving up at the first value above 1000000 keeps v from overflowing, however many digits
    // follow.
    if (v > 1000000) return false;
  }
  value = static_cast<int>(t[0] == '-' ? -v : v);
  return true;
}

// The position of the first separator ("+" or "=") of REST, skipping a "+"
// between "[" and its "]"; npos when none. ERROR: a "[" without "]" that a
// "+" follows.
std::size_t Separator(std::string_view rest, bool& error) {
  error = false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '[') {
      const std::size_t close = rest.find(']', i + 1);
      if (close == std::string_view::npos) {
        if (rest.find('+', i + 1) != std::string_view::npos) error = true;
        continue;
      }
      // The bracket is jumped over because a charge holds signs of its own: in "H[+]+OH[-]=H2O"
      // the separator is the "+" at index 4, not the one at index 2.
      i = close;
      continue;
    }
    if (c == '+' || c == '=') return i;
  }
  return std::string_view::npos;
}

}  // namespace

// Walks the name from the left, one run of letters and digits, group or charge at a time. Trailing
// blanks are cut first, but a leading blank makes the name bad.
bool CHECK_SPECIE(std::string_view name, int k) {
  std::string_view n = name.substr(0, std::min<std::size_t>(name.size(), 24));
  if (k > 0) n = n.substr(0, std::min<std::size_t>(n.size(), static_cast<std::size_t>(k - 1)));
  n = TrimRight(n);
  const std::size_t L = n.size();
  std::size_t p = 0;
  while (true) {
    while (p < L && LetterOrDigit(n[p])) ++p;
    if (p >= L) break;
    if (n[p] == '[' && n[L - 1] == ']' && L - 1 > p) {
      // For "[]" this character is the closing bracket itself, which is no sign, so an empty
      // charge is refused.
      const char sign = n[p + 1];
      if (sign != '0') {
        if (sign != '+' && sign != '-') return true;
        for (std::size_t i = p + 1; i < L - 1; ++i)
          if (n[i] != sign) return true;
      }
      break;
    }
    if (n[p] == '(') {
      const std::size_t close = n.find(')', p + 1);
      if (close == std::string_view::npos) return true;
      // The text inside the parentheses is not judged, and the walk goes on behind them, as in
      // "Ca(OH)2".
      p = close + 1;
      continue;
    }
    return true;
  }
  // The walk lets "2A" and "(A)B" through, and they are refused here for not starting with a
  // letter. An empty name is bad too, which is how "A++B=C" fails.
  return L == 0 || !Letter(n[0]);
}

bool CHECK_REACTION(std::string_view text, std::string& rest) {
  const std::size_t colon = text.find(':');
  std::string_view r = colon == std::string_view::npos ? text : text.substr(colon + 1);
  rest = std::string(r);
  const std::size_t e1 = r.find('=');
  const std::size_t e2 = r.rfind('=');
  const std::size_t L = TrimRight(r).size();
  // Exactly one "=" is required, with text before it and something other than blanks after it.
  if (e1 == std::string_view::npos || e1 == 0 || e1 != e2 || e1 + 1 == L) {
    if (e2 != std::string_view::npos) rest = std::string(r.substr(e2));
    return true;
  }
  while (!IsBlank(r)) {
    rest = std::string(r);
    bool bracketError = false;
    const std::size_t s = Separator(r, bracketError);
    if (bracketError) return true;
    const std::size_t t = r.find('*');
    if (t == 0) return true;
    // A "*" behind the separator belongs to a later term. "2*A+B=C" has "*" at 1 and the separator
    // at 3, so 2 is read as a factor and the next pass starts at "A+B=C".
    if (t != std::string_view::npos && (s == std::string_view::npos || t < s)) {
      int factor = 0;
      if (!ReadFactor(r.substr(0, t), factor) || factor < 2) return true;
      r = r.substr(t + 1);
      continue;
    }
    const std::string_view species = s == std::string_view::npos ? r : r.substr(0, s);
    if (CHECK_SPECIE(species)) return true;
    r = s == std::string_view::npos ? std::string_view() : r.substr(s + 1);
  }
  rest.clear();
  return false;
}

}  // namespace solvarion::ui
