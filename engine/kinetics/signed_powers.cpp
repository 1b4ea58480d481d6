// SIGNEDPOWERS: a sign in front of a power applies to its base, as it
// always has (-R^2 is (-R)^2, and stored cases rely on it); the run says so
// once for every expression that writes one, where the two readings differ.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/common.h"
#include "engine/base/run_warnings.h"
#include "engine/base/text_routines.h"
#include "engine/kinetics/expressions.h"
#include "engine/kinetics/rhs.h"

namespace solvarion {

namespace {

int Code(const TokenRecord& r, int k) { return k <= r.TokenCodes.ubound() ? r.TokenCodes(k) : 0; }

// The last token of the operand that begins at token K (a number or name,
// a parenthesised group, a function and its argument); 0 when none begins
// there.
int OperandEnd(const TokenRecord& r, int k) {
  int code = Code(r, k);
  if (code > 0) return k;
  if (code == -1) code = Code(r, ++k);  // a function: its argument follows
  if (code != -7) return 0;
  for (int depth = 0; Code(r, k) != 0; ++k) {
    if (Code(r, k) == -7) ++depth;
    if (Code(r, k) == -8 && --depth == 0) return k;
  }
  return 0;
}

// Tokens FIRST..LAST as written.
std::string Span(const TokenRecord& r, int first, int last) {
  const int from = r.TokenColumns(first);
  const int to = last + 1 <= r.TokenCodes.ubound() && Code(r, last + 1) != 0 ? r.TokenColumns(last + 1) - 1 : r.L;
  return COMPRESS(r.Text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)));
}

// The value of tokens K..LAST when they are a constant expression (numbers,
// symbolic constants, operators, parentheses), read as the evaluator reads
// them (a sign applies to the base of a power); NaN when not constant.
class ConstantValue {
 public:
  ConstantValue(const TokenRecord& r, int k, int last) : r_(r), k_(k), last_(last) {}
  double value() {
    const double v = sum();
    return k_ == last_ + 1 ? v : NAN;
  }

 private:
  int peek() const { return k_ <= last_ ? Code(r_, k_) : 0; }
  static int op(char c) { return -static_cast<int>(TokenClasses.find(c)); }
  double sum() {
    double v = product();
    while (peek() == op('+') || peek() == op('-')) v = Code(r_, k_++) == op('+') ? v + product() : v - product();
    return v;
  }
  double product() {
    double v = power();
    while (peek() == op('*') || peek() == op('/')) v = Code(r_, k_++) == op('*') ? v * power() : v / power();
    return v;
  }
  double power() {
    double v = signedPrimary();
    if (peek() == op('^')) {
      ++k_;
      v = std::pow(v, power());
    }
    return v;
  }
  double signedPrimary() {
    if (peek() == op('P')) return ++k_, signedPrimary();
    if (peek() == op('M')) return ++k_, -signedPrimary();
    const int code = peek();
    if (code > 0 && code <= r_.L) return ++k_, r_.Constants(code);
    if (code != op('(')) return k_ = last_ + 2, NAN;  // an operand or function: not constant
    ++k_;
    const double v = sum();
    if (peek() != op(')')) return k_ = last_ + 2, NAN;
    ++k_;
    return v;
  }
  const TokenRecord& r_;
  int k_;
  int last_;
};

// An exponent whose value is an odd whole number known when the case is read
// gives the same value either way.
bool OddWholeConstant(const TokenRecord& r, int first, int last) {
  const double v = ConstantValue(r, first, last).value();
  return std::isfinite(v) && std::floor(v) == v && std::fmod(std::fabs(v), 2.0) == 1.0;
}

// PREFIX: what the line says before the stored text (a refreshable
// parameter's "<name=").
void Warn(const TokenRecord& r, const std::string& prefix) {
  if (!r.TokenCodes.allocated()) return;
  for (int k = 1; Code(r, k) != 0; ++k) {
    if (Code(r, k) != -static_cast<int>(TokenClasses.find('M'))) continue;
    const int base = OperandEnd(r, k + 1);
    if (base == 0 || Code(r, base + 1) != -static_cast<int>(TokenClasses.find('^'))) continue;
    int exponent = OperandEnd(r, base + 2);
    // A power is taken from the right: the exponent of -2^2^3 is 2^3.
    while (exponent != 0 && Code(r, exponent + 1) == -static_cast<int>(TokenClasses.find('^')))
      exponent = OperandEnd(r, exponent + 2);
    if (exponent == 0 || OddWholeConstant(r, base + 2, exponent)) continue;
    const std::string b = Span(r, k + 1, base);
    const std::string e = Span(r, base + 2, exponent);
    RUNWARNING("WARNING: -" + b + "^" + e + " IS READ AS (-" + b + ")^" + e + ": WRITE -(" + b + "^" + e +
               ") FOR THE NEGATIVE " + (e == "2" ? "SQUARE" : "POWER") + "&IN: " + prefix + Trim(r.Text));
    return;  // once per expression
  }
}

void WarnAll(const Array1<TokenRecord>& records, int count, const Array1<std::string>* names = nullptr) {
  if (!records.allocated()) return;
  for (int i = records.lbound(); i <= std::min(count, records.ubound()); ++i) {
    const bool named = names && names->allocated() && i >= names->lbound() && i <= names->ubound();
    Warn(records(i), named ? "<" + Trim((*names)(i)) + "=" : "");
  }
}

}  // namespace

void SIGNEDPOWERS() {
  const RunParametersRecord& rp = RunParameters;
  WarnAll(ExchangeCode, ExchangeEquationCount());
  WarnAll(RPCode, rp.RPCount, &RPNames);
  WarnAll(PECode, rp.PELineCount);
}

}  // namespace solvarion
