// Expression analysis of the formula typesetter: preparation of the text,
// the recursive split into items, inline fraction runs, species names and
// redundant parentheses.
#include "graphics/formula/expression_items.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/input/translation.h"

namespace solvarion::ui {

ExpressionItemsRecord ExpressionItems;

namespace {

constexpr std::size_t PartLength = 100;
constexpr std::size_t AnalysisLength = 1023;
constexpr std::size_t ExpressionLength = 1000;
constexpr const char* NameCharacters = "abcdefghijklnopqrstuvwxyzABCDEFGHIJKLNOPQRSTUVWXYZ01";

bool In(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

std::string RightTrimmed(std::string s) {
  const std::size_t end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

std::string Cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return RightTrimmed(std::move(s));
}

// Position of the ")" matching the "(" at P, npos when there is none.
std::size_t Matching(const std::string& t, std::size_t p) {
  int depth = 1;
  for (std::size_t i = p + 1; i < t.size(); ++i) {
    if (t[i] == '(') ++depth;
    if (t[i] == ')' && --depth == 0) return i;
  }
  return std::string::npos;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

int SpeciesTotal() {
  return SpeciesNames.allocated() ? std::min(RunParameters.SpeciesCount, SpeciesNames.ubound()) : 0;
}

// Appends an item; 0 when the table is full.
int NewItem(int op, const std::string& left, const std::string& right, const std::string& sub) {
  ExpressionItemsRecord& t = ExpressionItems;
  if (t.count >= MaxExpressionItems) {
    t.overflow = true;
    return 0;
  }
  ExpressionItem& it = t[++t.count];
  it.op = op;
  it.left_part = Cut(left, PartLength);
  it.right_part = Cut(right, PartLength);
  it.sub_expression = Cut(sub, PartLength);
  return t.count;
}

// A base of a power that must be shown in parentheses so that the power is
// read as it is computed: a leading sign (the run reads -A^2 as (-A)^2), a
// charged species (OH[-]^2 is (OH-)^2, not OH to the power -2), and an item
// other than a group or a call (a number in E notation, a product then:
// 2E3^2 is (2E3)^2, not 2 times 10 to the power 3^2).
bool BaseNeedsGroup(const std::string& left) {
  if (left.empty()) return false;
  if (left[0] == '-' || left[0] == '+') return true;
  if (left.size() == 4 && left[0] == '\\') {
    const int k = ReferenceAt(left, 0, ExpressionItems.count + 1);
    if (k && ExpressionItems[k].op != op_group && ExpressionItems[k].op != op_function) return true;
  }
  if (left.find("[p") != std::string::npos || left.find("[m") != std::string::npos) return true;
  if (left[0] == '#' && left.size() > 1 && left.find_first_not_of("0123456789", 1) == std::string::npos) {
    const int k = std::atoi(left.c_str() + 1);
    if (k >= 1 && k <= SpeciesTotal()) {
      const std::string& name = SpeciesNames(k);
      return name.find("[+") != std::string::npos || name.find("[-") != std::string::npos;
    }
  }
  return false;
}

// True when RIGHT, the whole expression after "=" or ":", begins with a
// sign whose operand is raised to a power: the run reads a sign at the start
// of an expression before the power (-A^2 is (-A)^2), so it is analysed as
// an expression of its own, whose leading sign goes with the base.
bool SignedBaseOfPower(const std::string& right) {
  if (right.size() < 2 || (right[0] != '-' && right[0] != '+')) return false;
  std::size_t q = 1;
  if (right[q] == '(') {
    q = Matching(right, q);
    if (q == std::string::npos) return false;
    ++q;
  } else {
    while (q < right.size() && std::string_view("+-*/^()=:").find(right[q]) == std::string_view::npos) ++q;
  }
  return q < right.size() && right[q] == '^';
}

// Split of T in two at P with operator CODE; T becomes the item's reference
// (behind a kept unmatched "(" when KEEPOPEN). With a full table the parts
// stay as text around the operator character.
void SplitInTwo(std::string& t, std::size_t p, int code, bool keepOpen) {
  const std::size_t s = keepOpen ? 1 : 0;
  std::string left = t.substr(s, p - s);
  ANALYZEEXPRESSION(left);
  if (code == op_power && BaseNeedsGroup(left)) {
    if (const int group = NewItem(op_group, "", left, "(" + left + ")")) left = ItemReference(group);
  }
  std::string right = t.substr(p + 1);
  const std::size_t first = right.find_first_not_of(' ');
  // A sign that goes with the base of a power (after "=", after "*": the
  // run reads A*-B^2 as A*(-B)^2) makes no unary item of its own.
  if (first != std::string::npos && (first == 0 || code == op_equals || code == op_colon) &&
      SignedBaseOfPower(right.substr(first))) {
    right = right.substr(first);
    ANALYZEEXPRESSION(right);
  } else if (!right.empty() && (right[0] == '-' || right[0] == '+')) {
    std::string rest = right.substr(1);
    ANALYZEEXPRESSION(rest);
    const int unary = NewItem(right[0] == '-' ? op_minus : op_plus, "", rest, right);
    right = unary ? ItemReference(unary) : right.substr(0, 1) + rest;
  } else {
    ANALYZEEXPRESSION(right);
  }
  const int k = NewItem(code, left, right, t.substr(s));
  const std::string head = keepOpen ? "(" : "";
  t = head + (k ? ItemReference(k) : left + OperatorCharacters[code] + right);
}

// A number in E notation at the start of T becomes mantissa * 10^exponent.
bool ReduceENotation(std::string& t) {
  if (t.empty()) return false;
  const char* numberStart = "0123456789.";
  const bool starts = In(t[0], numberStart) || ((t[0] == '+' || t[0] == '-') && t.size() > 1 && In(t[1], numberStart));
  if (!starts) return false;
  std::size_t e = t.find_first_of(" */^");
  if (e == std::string::npos) {
    if (t.size() >= AnalysisLength) return false;  // no blank behind a full text
    e = t.size();
  }
  if (e == 0 || e > 20) return false;
  const std::string token = t.substr(0, e);
  double value = 0.0;
  if (!ReadFortranReal(token, value)) return false;
  const std::size_t x = token.find_first_of("eEdD");
  if (x == std::string::npos) return false;
  const int k = NewItem(op_power, "10", token.substr(x + 1), t);
  if (!k) return false;
  const std::string rest = t.substr(e);
  if (x == 0 || (x == 1 && t[0] == '1'))
    t = ItemReference(k) + rest;
  else
    t = t.substr(0, x) + "*" + ItemReference(k) + rest;
  return true;
}

// One reduction of T by the first operator found (search order of the codes).
// False when T holds no operator left to reduce.
bool ReduceOnce(std::string& t) {
  for (int k = 1; k <= 13; ++k) {
    const char c = OperatorCharacters[k];
    std::size_t p = t.find(c);
    if (p == std::string::npos) continue;
    if (k == op_group) {
      int code = op_group;
      std::size_t start = p;
      std::string name;
      for (;;) {
        if (p > 0 && In(t[p - 1], NameCharacters)) {
          std::size_t before = p;  // start of the name
          while (before > 0 && In(t[before - 1], NameCharacters)) --before;
          const std::size_t q = Matching(t, p);
          if (q != std::string::npos && q + 1 < t.size() && In(t[q + 1], "123456789")) {
            // A group inside a formula such as Fe(CN)6: braces, not a call.
            t[p] = '{';
            t[q] = '}';
            p = t.find('(');
            if (p == std::string::npos) break;
            continue;
          }
          code = op_function;
          name = t.substr(before, p - before);
          start = before;
        } else {
          code = op_group;
          start = p;
        }
        break;
      }
      if (p == std::string::npos) continue;
      const std::size_t q = Matching(t, p);
      if (q == std::string::npos) {
        SplitInTwo(t, p, code, false);
        return true;
      }
      std::string inner = t.substr(p + 1, q - p - 1);
      ANALYZEEXPRESSION(inner);
      const int item = NewItem(code, code == op_function ? Lower(name) : "", inner, t.substr(start));
      const std::string middle =
          item ? ItemReference(item) : (code == op_function ? name : "") + "(" + inner + ")";
      t = t.substr(0, start) + middle + t.substr(q + 1);
      return true;
    }
    if (k == op_minus || k == op_plus) {
      // Not a binary sign: a leading one, the exponent sign of a number,
      // and a sign right after "*", "/" or "^", which belongs to the
      // operand after it (A^-B is A to the power -B).
      while (p != std::string::npos && (p == 0 || In(t[p - 1], "eEdD*/^"))) p = t.find(c, p + 1);
      if (p == std::string::npos) continue;
    }
    // An unmatched "(" in front stays in front of the item.
    const bool keepOpen = t[0] == '(' && p > 0 && Matching(t, 0) == std::string::npos;
    SplitInTwo(t, p, k, keepOpen);
    return true;
  }
  return ReduceENotation(t);
}

}  // namespace

void ClearExpressionItems() {
  for (ExpressionItem& it : ExpressionItems.item) it = ExpressionItem{};
  ExpressionItems.count = 0;
  ExpressionItems.overflow = false;
}

std::string ItemReference(int k) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\%03d", std::clamp(k, 0, 999));
  return buffer;
}

int ReferenceAt(const std::string& text, std::size_t p, int bound) {
  if (p + 3 >= text.size() || text[p] != '\\') return 0;
  int k = 0;
  for (std::size_t i = p + 1; i <= p + 3; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    k = 10 * k + (text[i] - '0');
  }
  return k >= 1 && k < bound && k <= ExpressionItems.count ? k : 0;
}

std::size_t FindReference(const std::string& text, int bound) {
  for (std::size_t p = text.find('\\'); p != std::string::npos; p = text.find('\\', p + 1))
    if (ReferenceAt(text, p, bound)) return p;
  return std::string::npos;
}

bool IS_FUNCTION(const std::string& name) {
  static const char* const names[] = {"cos", "cosh", "exp", "ln", "log10", "sin", "sinh", "sqrt", "tan", "tanh"};
  std::string six = Lower(name.substr(0, std::min<std::size_t>(6, name.size())));
  six.resize(6, ' ');
  for (const char* n : names) {
    std::string padded = n;
    padded.resize(6, ' ');
    if (six == padded) return true;
  }
  return false;
}

void IDENTIFY_SPECIES(const std::string& name, int& index) {
  index = 0;
  const std::string wanted = RightTrimmed(name);
  if (wanted.empty()) return;
  const int n = SpeciesTotal();
  for (int k = 1; k <= n; ++k) {
    if (RightTrimmed(SpeciesNames(k)) == wanted) {
      index = k;
      return;
    }
  }
}

void CutComment(std::string& text) {
  if (text.size() > ExpressionLength) text.resize(ExpressionLength);
  const std::size_t bang = text.find('!');
  if (bang != std::string::npos) text.resize(bang);
  text = RightTrimmed(text);
}

namespace {

// In the charge groups of TEXT (a "[" followed by one of OPEN, to the next
// "]"), PLUS becomes TOPLUS and MINUS TOMINUS.
void MapChargeSigns(std::string& text, const char* open, char plus, char minus, char toPlus, char toMinus) {
  bool charge = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '[' && i + 1 < text.size() && In(text[i + 1], open)) charge = true;
    else if (text[i] == ']') charge = false;
    else if (charge && text[i] == plus) text[i] = toPlus;
    else if (charge && text[i] == minus) text[i] = toMinus;
  }
}

// TEXT with the signs of its protected charge groups back ("[mmm]" is "[---]").
std::string ChargeSignsRestored(std::string text) {
  MapChargeSigns(text, "pm0", 'p', 'm', '+', '-');
  return text;
}

}  // namespace

void ProtectChargeSigns(std::string& text) { MapChargeSigns(text, "+-0", '+', '-', 'p', 'm'); }

void ProtectSpeciesNames(std::string& text) {
  if (SpeciesTotal() == 0) return;
  // Each replacement starts the walk again; the bound keeps a pathological
  // list of names from replacing forever.
  for (int walk = 0; walk < 1000; ++walk) {
    bool open = false, replaced = false;
    std::size_t start = 0;
    long last = -1;
    int depth = 0;
    // Looks the candidate START..LAST up, as written and with the signs
    // of its charge group back (Fe(CN)6[---]); true when it was replaced.
    auto lookUp = [&]() {
      open = false;
      if (last < 0 || text[start] == '#') return false;
      const std::string candidate = text.substr(start, static_cast<std::size_t>(last) + 1 - start);
      int k = 0;
      IDENTIFY_SPECIES(candidate, k);
      if (!k) IDENTIFY_SPECIES(ChargeSignsRestored(candidate), k);
      if (!k) return false;
      const std::string mark = "#" + std::to_string(k);
      std::string changed = text.substr(0, start) + mark + text.substr(static_cast<std::size_t>(last) + 1);
      if (changed.size() > ExpressionLength) return false;
      text = RightTrimmed(changed);
      return true;
    };
    for (std::size_t i = 0; i < text.size() && !replaced; ++i) {
      const char ch = text[i];
      if (!open) {
        if (ch == '(') {
          depth = 0;
          continue;
        }
        open = true;
        start = i;
        last = -1;
      }
      if (ch == ')') {
        --depth;
        if (depth >= 0 || last < 0) last = static_cast<long>(i);
        else replaced = lookUp();
      } else if (In(ch, "+-*/^:='")) {
        replaced = lookUp();
      } else if (ch == '(') {
        if (depth == 0 && IS_FUNCTION(text.substr(start, i - start))) {
          open = false;
        } else {
          ++depth;
          last = static_cast<long>(i);
        }
      } else {
        last = static_cast<long>(i);
      }
    }
    if (!replaced) {
      if (open) lookUp();
      return;
    }
  }
}

void ANALYZEEXPRESSION(std::string& text) {
  std::string t = Cut(text, AnalysisLength);
  // Every reduction makes an item or turns a "(" into "{", so the loop ends;
  // once the table is full the rest stays as it stands.
  while (!t.empty() && !ExpressionItems.overflow && ReduceOnce(t)) {
    if (t.size() > AnalysisLength) t = Cut(t, AnalysisLength);
  }
  text = t;
}

void SetInlineFractions() {
  ExpressionItemsRecord& t = ExpressionItems;
  for (int i = 1; i < t.count; ++i)
    if (t[i].op == op_fraction && t[i + 1].op == op_fraction) t[i].op = op_inline_fraction;
  for (int i = 1; i < t.count; ++i)
    if (t[i].op == op_inline_fraction && t[i + 1].op == op_fraction) t[i + 1].op = op_inline_fraction;
}

void RestoreSpeciesNames(std::string& text) {
  const int n = SpeciesTotal();
  // A mark stands at the start of a part or after a sign or an operator
  // that stayed in it ("-#6" of EXP(-H2O2)); a "#" inside a name is none.
  auto restore = [n](std::string& part, std::size_t limit) {
    for (std::size_t at = part.find('#'); at != std::string::npos; at = part.find('#', at + 1)) {
      if (at > 0 && !In(part[at - 1], "+-*/^:=({ ")) continue;
      std::size_t end = at + 1;
      int k = 0;
      while (end < part.size() && part[end] >= '0' && part[end] <= '9' && k < 100000) k = 10 * k + (part[end++] - '0');
      if (end == at + 1 || k < 1 || k > n) continue;
      // The name as the text around it stands: its charge signs protected,
      // for the drawing to raise them.
      std::string name = RightTrimmed(SpeciesNames(k));
      ProtectChargeSigns(name);
      part = Cut(part.substr(0, at) + name + part.substr(end), limit);
    }
  };
  for (int i = 1; i <= ExpressionItems.count; ++i) {
    restore(ExpressionItems[i].left_part, PartLength);
    restore(ExpressionItems[i].right_part, PartLength);
  }
  restore(text, AnalysisLength);
}

void DROPPARENTESIS() {
  ExpressionItemsRecord& t = ExpressionItems;
  auto empty = [&](int j) {
    t[j].left_part = t[j].right_part = "---";
    t[j].op = op_none;
  };
  auto whole = [&](const std::string& part, int bound) {
    return part.size() == 4 ? ReferenceAt(part, 0, bound) : 0;
  };
  for (int i = 1; i <= t.count; ++i) {
    const int k = whole(t[i].right_part, i);
    if (!k) continue;
    const int j = whole(t[k].right_part, k);
    if (t[k].op == op_group && j && t[j].op == op_power) {
      t[k].left_part = t[j].left_part;
      t[k].right_part = t[j].right_part;
      t[k].op = op_power;
      empty(j);
    } else if ((t[k].op == op_fraction || (t[k].op == op_power && !whole(t[k].right_part, k))) && j &&
               t[j].op == op_group) {
      t[k].right_part = t[j].right_part;
      empty(j);
    }
  }
}

}  // namespace solvarion::ui
