// Edit-descriptor output and the number reads of the engine. The rules are
// those of a Fortran formatted WRITE (as gfortran writes it): ties of exact
// binary values round to even, a negative value that rounds to zero keeps
// its sign, positions skipped and never written at the end of a record are
// not part of it, and a field too narrow for its value is all asterisks.
#include "engine/base/fortran_format.h"
#include "engine/base/table_real.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace solvarion {
namespace {

// ---------------------------------------------------------------- parse --

struct Desc {
  char type = 0;  // 'A','I','F','E','S' (ES),'N' (EN),'D','G','L'
  int w = -1;     // -1: not given
  int d = -1;
  int m = -1;     // Iw.m minimum digits
  int e = -1;     // exponent digits
};

struct Node {
  enum Kind { Lit, X, T, TL, TR, Slash, Colon, Scale, Sign, Data, Group } kind = Lit;
  int rep = 1;
  int n = 0;             // X/T/TL/TR count, scale factor, sign mode
  std::string text;      // literal
  Desc desc;             // data descriptor
  std::vector<Node> kids;  // group
};

enum SignMode { SignDefault = 0, SignPlus = 1, SignSuppress = 2 };

[[noreturn]] void Bad(std::string_view fmt, const std::string& why) {
  throw std::invalid_argument("format " + std::string(fmt) + ": " + why);
}

class Parser {
 public:
  explicit Parser(std::string_view f) : f_(f) {}

  std::vector<Node> parseAll() {
    skipBlanks();
    std::size_t start = i_, end = f_.size();
    while (end > start && IsBlank(f_[end - 1])) --end;
    // Strip the outer parentheses when they enclose the whole format.
    if (start < end && f_[start] == '(' && MatchingParen(start) == end - 1) {
      i_ = start + 1;
      limit_ = end - 1;
    } else {
      limit_ = end;
    }
    auto list = parseList();
    skipBlanks();
    if (i_ != limit_) Bad(f_, "unexpected ')'");
    return list;
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

  std::size_t MatchingParen(std::size_t open) const {
    int depth = 0;
    for (std::size_t k = open; k < f_.size(); ++k) {
      char c = f_[k];
      if (c == '\'' || c == '"') {  // skip a quoted text (doubled quotes stay inside)
        for (++k; k < f_.size(); ++k) {
          if (f_[k] == c) {
            if (k + 1 < f_.size() && f_[k + 1] == c) { ++k; continue; }
            break;
          }
        }
        continue;
      }
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) return k;
    }
    return std::string_view::npos;
  }

  void skipBlanks() { while (i_ < f_.size() && IsBlank(f_[i_])) ++i_; }
  bool atEnd() { skipBlanks(); return i_ >= limit_; }
  char peek() { skipBlanks(); return i_ < limit_ ? Up(f_[i_]) : '\0'; }

  // Digits with blanks between them ignored; -1 when there is none.
  int number() {
    skipBlanks();
    if (i_ >= limit_ || !IsDigit(f_[i_])) return -1;
    long v = 0;
    while (true) {
      skipBlanks();
      if (i_ >= limit_ || !IsDigit(f_[i_])) break;
      v = v * 10 + (f_[i_++] - '0');
      if (v > 100000000) Bad(f_, "number too large");
    }
    return static_cast<int>(v);
  }

  std::vector<Node> parseList() {
    std::vector<Node> out;
    while (!atEnd()) {
      char c = peek();
      if (c == ',') { ++i_; continue; }
      if (c == ')') break;
      out.push_back(parseItem());
    }
    return out;
  }

  std::string quoted() {
    char q = f_[i_++];
    std::string s;
    while (true) {
      if (i_ >= limit_) Bad(f_, "unterminated text");
      char c = f_[i_++];
      if (c == q) {
        if (i_ < limit_ && f_[i_] == q) { s += q; ++i_; continue; }
        return s;
      }
      s += c;
    }
  }

  Node parseItem() {
    Node node;
    int sign = 1;
    char c = peek();
    if (c == '-' || c == '+') {  // only a scale factor may be signed
      sign = c == '-' ? -1 : 1;
      ++i_;
      int k = number();
      if (k < 0 || peek() != 'P') Bad(f_, "sign outside a scale factor");
      ++i_;
      node.kind = Node::Scale;
      node.n = sign * k;
      return node;
    }
    int rep = number();
    c = peek();
    if (c == '\0') Bad(f_, "missing descriptor");
    if (c == '(') {
      std::size_t close = MatchingParen(i_);
      if (close == std::string_view::npos || close >= limit_) Bad(f_, "unbalanced '('");
      ++i_;
      std::size_t outer = limit_;
      limit_ = close;
      node.kids = parseList();
      if (!atEnd()) Bad(f_, "unexpected ')'");
      limit_ = outer;
      i_ = close + 1;
      node.kind = Node::Group;
      node.rep = rep < 0 ? 1 : rep;
      if (node.rep == 0) Bad(f_, "zero repeat count");
      return node;
    }
    if (c == '\'' || c == '"') {
      if (rep >= 0) Bad(f_, "repeat count before a text");
      node.kind = Node::Lit;
      node.text = quoted();
      return node;
    }
    ++i_;
    switch (c) {
      case 'H': {  // Hollerith text: the next REP characters as they stand
        if (rep <= 0 || i_ + rep > limit_) Bad(f_, "bad H text");
        node.kind = Node::Lit;
        node.text = std::string(f_.substr(i_, rep));
        i_ += rep;
        return node;
      }
      case 'X':
        node.kind = Node::X;
        node.n = rep < 0 ? 1 : rep;
        return node;
      case '/':
        node.kind = Node::Slash;
        node.rep = rep < 0 ? 1 : rep;
        return node;
      case ':':
        node.kind = Node::Colon;
        return node;
      case 'P':
        if (rep < 0) Bad(f_, "P without a scale factor");
        node.kind = Node::Scale;
        node.n = rep;
        return node;
      case 'T': {
        char n2 = peek();
        if (n2 == 'L' || n2 == 'R') {
          ++i_;
          node.kind = n2 == 'L' ? Node::TL : Node::TR;
        } else {
          node.kind = Node::T;
        }
        node.n = number();
        if (node.n < 0) Bad(f_, "T without a column");
        return node;
      }
      case 'S': {
        char n2 = peek();
        node.kind = Node::Sign;
        if (n2 == 'P') { ++i_; node.n = SignPlus; return node; }
        if (n2 == 'S') { ++i_; node.n = SignSuppress; return node; }
        node.n = SignDefault;
        return node;
      }
      case 'B': {
        char n2 = peek();
        if (n2 != 'N' && n2 != 'Z') Bad(f_, "unknown descriptor B");
        ++i_;
        node.kind = Node::Sign;  // input-only blank mode: no effect on output
        node.n = -1;
        return node;
      }
      default:
        break;
    }
    // Data descriptors.
    Desc d;
    switch (c) {
      case 'A': case 'I': case 'F': case 'D': case 'G': case 'L':
        d.type = c;
        break;
      case 'E': {
        char n2 = peek();
        if (n2 == 'S') { ++i_; d.type = 'S'; }
        else if (n2 == 'N') { ++i_; d.type = 'N'; }
        else d.type = 'E';
        break;
      }
      default:
        Bad(f_, std::string("unknown descriptor ") + c);
    }
    d.w = number();
    if (peek() == '.') {
      ++i_;
      int v = number();
      if (v < 0) Bad(f_, "missing digits after '.'");
      if (d.type == 'I') d.m = v; else d.d = v;
    }
    if ((d.type == 'E' || d.type == 'S' || d.type == 'N' || d.type == 'G') && peek() == 'E') {
      ++i_;
      d.e = number();
      if (d.e <= 0) Bad(f_, "bad exponent width");
    }
    switch (d.type) {
      case 'A':
        break;
      case 'I': case 'L':
        if (d.w < 0) Bad(f_, "width missing");
        break;
      default:
        if (d.w < 0 || d.d < 0) Bad(f_, "width or decimals missing");
        break;
    }
    node.kind = Node::Data;
    node.desc = d;
    node.rep = rep < 0 ? 1 : rep;
    if (node.rep == 0) Bad(f_, "zero repeat count");
    return node;
  }

  std::string_view f_;
  std::size_t i_ = 0;
  std::size_t limit_ = 0;
};

// --------------------------------------------------------------- fields --

std::string Stars(int w) { return std::string(static_cast<std::size_t>(w > 0 ? w : 1), '*'); }

// Right-adjusts S in W columns (W 0: as it stands); asterisks when too long.
std::string Fit(const std::string& s, int w) {
  if (w == 0) return s;
  if (static_cast<int>(s.size()) > w) return Stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

std::string SignText(bool negative, int signMode) {
  if (negative) return "-";
  return signMode == SignPlus ? "+" : "";
}

std::string FormatInt(std::int64_t v, const Desc& d, int signMode) {
  bool neg = v < 0;
  unsigned long long mag = neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string digits = (mag == 0 && d.m == 0) ? std::string() : std::to_string(mag);
  if (d.m > 0 && static_cast<int>(digits.size()) < d.m)
    digits.insert(0, static_cast<std::size_t>(d.m) - digits.size(), '0');
  std::string s = SignText(neg, signMode) + digits;
  if (s.empty()) return d.w == 0 ? std::string(" ") : std::string(static_cast<std::size_t>(d.w), ' ');
  return Fit(s, d.w);
}

std::string FormatLogical(bool b, int w) {
  if (w <= 0) w = 1;
  return std::string(static_cast<std::size_t>(w - 1), ' ') + (b ? 'T' : 'F');
}

std::string FormatText(const std::string& s, int w) {
  if (w < 0) return s;
  if (static_cast<int>(s.size()) >= w) return s.substr(0, static_cast<std::size_t>(w));
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// Infinity and NaN in a real field.
std::string FormatNonFinite(double x, int w, int signMode) {
  if (std::isnan(x)) return Fit("NaN", w);
  std::string sign = SignText(std::signbit(x), signMode);
  if (w == 0 || static_cast<int>(sign.size()) + 8 <= w) return Fit(sign + "Infinity", w);
  return Fit(sign + "Inf", w);
}

std::string FormatFixed(double x, const Desc& d, int scale, int signMode) {
  if (!std::isfinite(x)) return FormatNonFinite(x, d.w, signMode);
  double y = scale == 0 ? x : x * std::pow(10.0, scale);
  // to_chars, not printf: the point is a point whatever the C locale says.
  std::vector<char> buf(static_cast<std::size_t>(d.d) + 400);
  const auto fixed = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(y), std::chars_format::fixed, d.d);
  std::string digits(buf.data(), fixed.ptr);
  if (d.d == 0) digits += '.';
  std::string s = SignText(std::signbit(x), signMode) + digits;
  if (d.w > 0 && static_cast<int>(s.size()) > d.w && d.d > 0 && digits[0] == '0' && digits[1] == '.') {
    // The zero before the point is optional.
    s = SignText(std::signbit(x), signMode) + digits.substr(1);
  }
  return Fit(s, d.w);
}

// Significant digits of |X| (COUNT of them) and the decimal exponent of the
// first one, correctly rounded.
void Digits(double x, int count, std::string& digits, int& exponent) {
  char buf[512];
  const auto end = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(x), std::chars_format::scientific,
                                 count < 1 ? 6 : std::min(count - 1, 400)).ptr;
  *end = '\0';
  digits.clear();
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  exponent = *p ? std::atoi(p + 1) : 0;
  if (x == 0.0) exponent = 0;
}

std::string ExponentText(int exponent, char letter, int e) {
  int mag = exponent < 0 ? -exponent : exponent;
  char sign = exponent < 0 ? '-' : '+';
  std::string num = std::to_string(mag);
  if (e > 0) {
    if (static_cast<int>(num.size()) > e) return std::string();
    return std::string(1, letter) + sign + std::string(static_cast<std::size_t>(e) - num.size(), '0') + num;
  }
  if (mag <= 99) return std::string(1, letter) + sign + (mag < 10 ? "0" : "") + num;
  if (mag <= 999) return std::string(1, sign) + num;  // the letter gives way to the third digit
  return std::string();
}

// E, D (with scale factor), ES and EN fields.
std::string FormatExp(double x, const Desc& d, int scale, int signMode) {
  if (!std::isfinite(x)) return FormatNonFinite(x, d.w, signMode);
  char letter = d.type == 'D' ? 'D' : 'E';
  std::string sign = SignText(std::signbit(x), signMode);
  std::string digits, mantissa;
  int exponent = 0;
  bool optionalZero = false;
  if (d.type == 'S') {
    Digits(x, d.d + 1, digits, exponent);
    mantissa = digits.substr(0, 1) + "." + digits.substr(1);
  } else if (d.type == 'N') {
    Digits(x, d.d + 3, digits, exponent);
    int shift = ((exponent % 3) + 3) % 3;
    Digits(x, d.d + 1 + shift, digits, exponent);
    int shift2 = ((exponent % 3) + 3) % 3;
    if (shift2 != shift) {  // rounding carried into the next power of ten
      shift = shift2;
      Digits(x, d.d + 1 + shift, digits, exponent);
    }
    mantissa = digits.substr(0, static_cast<std::size_t>(shift) + 1) + "." + digits.substr(static_cast<std::size_t>(shift) + 1);
    exponent -= shift;
  } else if (scale <= 0) {
    if (scale <= -d.d) return Stars(d.w);
    int count = d.d + scale;
    Digits(x, count, digits, exponent);
    mantissa = "0." + std::string(static_cast<std::size_t>(-scale), '0') + digits;
    if (x != 0.0) exponent = exponent + 1 - scale;
    optionalZero = true;
  } else {
    if (scale >= d.d + 2) return Stars(d.w);
    Digits(x, d.d + 1, digits, exponent);
    mantissa = digits.substr(0, static_cast<std::size_t>(scale)) + "." + digits.substr(static_cast<std::size_t>(scale));
    if (x != 0.0) exponent -= scale - 1;
  }
  std::string exp = ExponentText(exponent, letter, d.e);
  if (exp.empty()) return Stars(d.w);
  std::string s = sign + mantissa + exp;
  if (optionalZero && d.w > 0 && static_cast<int>(s.size()) > d.w) s = sign + mantissa.substr(1) + exp;
  return Fit(s, d.w);
}

// FormatExp under LETTER: with ExponentLetter::Kept, a field without its
// own exponent width that would give its letter way to a third exponent
// digit is written one column wider with three exponent digits instead.
std::string FormatExp(double x, const Desc& d, int scale, int signMode, ExponentLetter letter) {
  std::string text = FormatExp(x, d, scale, signMode);
  if (letter == ExponentLetter::AsFormat || d.e > 0 || !std::isfinite(x) ||
      text.find_first_of("EeDd") != std::string::npos || text.find_first_not_of('*') == std::string::npos)
    return text;
  Desc wider = d;
  wider.e = 3;
  if (wider.w > 0) ++wider.w;
  return FormatExp(x, wider, scale, signMode);
}

// The fixed form of G: the F field and blanks where the exponent would
// stand; asterisks over the whole width when the number does not fit.
std::string GeneralFixed(double x, const Desc& f, int w, int trailing, int signMode) {
  if (f.w <= 0) return Stars(w);
  std::string s = FormatFixed(x, f, 0, signMode);
  if (s.find_first_not_of('*') == std::string::npos) return Stars(w);
  return s + std::string(static_cast<std::size_t>(trailing), ' ');
}

std::string FormatGeneral(double x, const Desc& d, int scale, int signMode, ExponentLetter letter) {
  if (!std::isfinite(x)) return FormatNonFinite(x, d.w, signMode);
  int trailing = d.e > 0 ? d.e + 2 : 4;
  double a = std::fabs(x);
  if (a == 0.0) {
    Desc f = d;
    f.w = d.w - trailing;
    f.d = d.d > 0 ? d.d - 1 : 0;
    return GeneralFixed(x, f, d.w, trailing, signMode);
  }
  // The decimal exponent after rounding to d significant digits selects the form.
  if (d.d > 0) {
    std::string digits;
    int exponent;
    Digits(x, d.d, digits, exponent);
    int k = exponent + 1;  // 0.1 <= value < 1 rounds to k = 0
    if (k >= 0 && k <= d.d) {
      Desc f = d;
      f.w = d.w - trailing;
      f.d = d.d - k;
      return GeneralFixed(x, f, d.w, trailing, signMode);
    }
  }
  Desc e = d;
  e.type = 'E';
  return FormatExp(x, e, scale, signMode, letter);
}

// --------------------------------------------------------------- writer --

class Writer {
 public:
  Writer(std::string_view fmt, const std::vector<FItem>& items, ExponentLetter letter)
      : fmt_(fmt), items_(items), letter_(letter) {}

  std::vector<std::string> run(const std::vector<Node>& top) {
    if (run(top, 0)) {
      // Format reversion: the last group at the outer level (with its
      // repeat count), or the whole format, once more on a new record.
      std::size_t from = 0;
      for (std::size_t k = 0; k < top.size(); ++k)
        if (top[k].kind == Node::Group) from = k;
      while (next_ < items_.size()) {
        std::size_t before = next_;
        newRecord();
        if (!run(top, from)) break;
        if (next_ == before) Bad(fmt_, "no data descriptor for the remaining items");
      }
    }
    records_.push_back(std::move(cur_));
    return std::move(records_);
  }

 private:
  bool itemsLeft() const { return next_ < items_.size(); }

  void newRecord() {
    records_.push_back(std::move(cur_));
    cur_.clear();
    pos_ = 0;
  }

  void put(const std::string& s) {
    if (pos_ > cur_.size()) cur_.append(pos_ - cur_.size(), ' ');
    std::size_t overlap = std::min(s.size(), cur_.size() - pos_);
    cur_.replace(pos_, overlap, s);
    pos_ += s.size();
  }

  // False when output ended (a data descriptor or colon with no item left).
  bool run(const std::vector<Node>& list, std::size_t from) {
    for (std::size_t k = from; k < list.size(); ++k) {
      const Node& n = list[k];
      switch (n.kind) {
        case Node::Lit: put(n.text); break;
        case Node::X:
        case Node::TR: pos_ += static_cast<std::size_t>(n.n); break;
        case Node::T: pos_ = n.n > 0 ? static_cast<std::size_t>(n.n - 1) : 0; break;
        case Node::TL: pos_ = pos_ > static_cast<std::size_t>(n.n) ? pos_ - static_cast<std::size_t>(n.n) : 0; break;
        case Node::Slash:
          for (int r = 0; r < n.rep; ++r) newRecord();
          break;
        case Node::Colon:
          if (!itemsLeft()) return false;
          break;
        case Node::Scale: scale_ = n.n; break;
        case Node::Sign:
          if (n.n >= 0) signMode_ = n.n;
          break;
        case Node::Data:
          for (int r = 0; r < n.rep; ++r) {
            if (!itemsLeft()) return false;
            put(field(n.desc, items_[next_++].v));
          }
          break;
        case Node::Group:
          for (int r = 0; r < n.rep; ++r)
            if (!run(n.kids, 0)) return false;
          break;
      }
    }
    return true;
  }

  std::string field(const Desc& d, const FArg& v) {
    const auto* i = std::get_if<std::int64_t>(&v);
    const auto* x = std::get_if<double>(&v);
    const auto* s = std::get_if<std::string>(&v);
    const auto* b = std::get_if<bool>(&v);
    switch (d.type) {
      case 'A':
        if (!s) Bad(fmt_, "A needs a text item");
        return FormatText(*s, d.w);
      case 'I':
        if (!i) Bad(fmt_, "I needs an integer item");
        return FormatInt(*i, d, signMode_);
      case 'L':
        if (!b) Bad(fmt_, "L needs a logical item");
        return FormatLogical(*b, d.w);
      case 'G':
        if (s) return FormatText(*s, d.w);
        if (b) return FormatLogical(*b, d.w);
        if (i) {
          Desc id = d;
          id.m = -1;
          return FormatInt(*i, id, signMode_);
        }
        return FormatGeneral(*x, d, scale_, signMode_, letter_);
      default: {
        double val;
        if (x) val = *x;
        else if (i) val = static_cast<double>(*i);
        else Bad(fmt_, "real descriptor needs a number");
        if (d.type == 'F') return FormatFixed(val, d, scale_, signMode_);
        return FormatExp(val, d, scale_, signMode_, letter_);
      }
    }
  }

  std::string_view fmt_;
  const std::vector<FItem>& items_;
  std::size_t next_ = 0;
  std::vector<std::string> records_;
  std::string cur_;
  std::size_t pos_ = 0;
  int scale_ = 0;
  int signMode_ = SignDefault;
  ExponentLetter letter_;
};

// Lookup of a string key by a string_view without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The parsed form of FORMAT. A program writes the same few formats over and
// over (a report line per species): each thread keeps the ones it parsed.
const std::vector<Node>& Parsed(std::string_view format) {
  thread_local std::unordered_map<std::string, std::vector<Node>, TextHash, std::equal_to<>> parsed;
  if (const auto it = parsed.find(format); it != parsed.end()) return it->second;
  std::vector<Node> top = Parser(format).parseAll();  // throws for a bad format: nothing kept
  if (parsed.size() >= 512) parsed.clear();  // formats built from data: the cache stays small
  return parsed.emplace(std::string(format), std::move(top)).first->second;
}

// ----------------------------------------------------------------- read --

bool IsBlankChar(char c) { return c == ' '; }

}  // namespace

std::vector<std::string> FormatRecords(std::string_view format, const std::vector<FItem>& items, ExponentLetter letter) {
  return Writer(format, items, letter).run(Parsed(format));
}

std::vector<std::string> FormatRecords(std::string_view format, std::initializer_list<FItem> items) {
  return FormatRecords(format, std::vector<FItem>(items));
}

namespace {

std::string Joined(const std::vector<std::string>& recs) {
  std::string out;
  for (std::size_t k = 0; k < recs.size(); ++k) {
    if (k) out += '\n';
    out += recs[k];
  }
  return out;
}

}  // namespace

std::string Fmt(std::string_view format, const std::vector<FItem>& items) { return Joined(FormatRecords(format, items)); }

std::string Fmt(std::string_view format, std::initializer_list<FItem> items) {
  return Fmt(format, std::vector<FItem>(items));
}

std::string FmtKeepingLetter(std::string_view format, const std::vector<FItem>& items) {
  return Joined(FormatRecords(format, items, ExponentLetter::Kept));
}

std::string FmtKeepingLetter(std::string_view format, std::initializer_list<FItem> items) {
  return FmtKeepingLetter(format, std::vector<FItem>(items));
}

std::string TableReal(double value, int width, int digits) {
  return RealWithExponentLetter("(ES" + std::to_string(width) + "." + std::to_string(digits) + ")", value);
}

std::string RealWithExponentLetter(std::string_view format, double value) { return FmtKeepingLetter(format, {value}); }

bool ReadFortranReal(std::string_view text, double& value) {
  // Blanks are ignored anywhere in the field. Form:
  // [sign] digits [. digits] [exponent], exponent = E|D|Q [sign] digits or
  // sign digits. A mantissa without a digit (a blank field, a sign or a
  // point alone, ".E5") is no number: read as 0 it would put a value
  // nobody wrote into a case. A doubled sign ("--1", "-+2"), infinities,
  // NaN and values beyond the range of a 64-bit real are refused too.
  // The field is read in place, blanks passed over; the number goes to
  // from_chars as "digits e exponent" in a buffer on the stack (a field of
  // a case line fits; a longer one takes the heap).
  std::size_t i = 0;
  const std::size_t n = text.size();
  const auto next = [&] {
    while (i < n && IsBlankChar(text[i])) ++i;
    return i < n;
  };
  char local[160];
  std::string heap;
  char* const norm = n + 32 <= sizeof local ? local : (heap.resize(n + 32), heap.data());
  std::size_t digits = 0;  // the mantissa's digits in NORM
  bool neg = false;
  if (next() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
  bool point = false;
  int fracDigits = 0;
  for (; next(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      norm[digits++] = c;
      if (point) ++fracDigits;
    } else if (c == '.') {
      if (point) return false;
      point = true;
    } else {
      break;
    }
  }
  long long exp = 0;
  if (next()) {
    char c = text[i];
    bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q';
    if (letter) ++i;
    else if (c != '+' && c != '-') return false;
    // A sign-introduced exponent needs mantissa digits before it: "--1" and
    // "-+2" are doubled signs, not zero with an exponent.
    else if (digits == 0) return false;
    bool eneg = false;
    if (next() && (text[i] == '+' || text[i] == '-')) eneg = text[i++] == '-';
    if (!next()) return false;
    for (; next(); ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      if (exp < 100000) exp = exp * 10 + (text[i] - '0');
    }
    if (eneg) exp = -exp;
  }
  if (digits == 0) return false;
  const std::string_view mant(norm, digits);
  std::size_t length = digits;
  norm[length++] = 'e';
  length = static_cast<std::size_t>(std::to_chars(norm + length, norm + length + 24, exp - fracDigits).ptr - norm);
  double v = 0.0;
  auto res = std::from_chars(norm, norm + length, v);
  if (res.ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is no usable number.
    bool allZero = mant.find_first_not_of('0') == std::string_view::npos;
    if (allZero || exp - fracDigits < 0) v = 0.0;
    else return false;
  } else if (res.ec != std::errc() || res.ptr != norm + length) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  value = neg ? -v : v;
  return true;
}

bool ReadFortranInt(std::string_view text, long long& value) {
  // Blanks anywhere are skipped in place (no squeezed copy): an optional
  // sign first, then digits only, at most 2^63 in magnitude.
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < text.size() && IsBlankChar(text[i])) ++i;
  };
  skipBlanks();
  if (i == text.size()) {
    value = 0;
    return true;
  }
  bool neg = false;
  if (text[i] == '+' || text[i] == '-') {
    neg = text[i] == '-';
    ++i;
    skipBlanks();
    if (i == text.size()) return false;
  }
  constexpr unsigned long long Tenth = 922337203685477580ULL;  // 2^63 = 10 * Tenth + 8
  unsigned long long mag = 0;
  for (; i < text.size(); ++i) {
    if (IsBlankChar(text[i])) continue;
    if (text[i] < '0' || text[i] > '9') return false;
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    if (mag > Tenth || (mag == Tenth && digit > 8)) return false;
    mag = mag * 10 + digit;
  }
  if (!neg && mag > 9223372036854775807ULL) return false;
  value = neg ? static_cast<long long>(0ULL - mag) : static_cast<long long>(mag);
  return true;
}

}  // namespace solvarion
