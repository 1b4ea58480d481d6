// EVALUATE: operator-precedence evaluation of a compiled expression with
// three small fixed stacks. Syntax the compiler let through and every
// arithmetic failure are found here and reported with the kind word.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/base/common.h"
#include "engine/base/splines.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_readers.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/isotopes.h"
#include "engine/kinetics/expr_workspace.h"
#include "engine/kinetics/expressions.h"
#include "engine/kinetics/integration.h"
#include "engine/kinetics/temp_tables.h"

namespace solvarion {

namespace {

constexpr int MaxOperators = 19;
constexpr int MaxFunctions = 4;
constexpr int MaxValues = 8;
// Concentrations of chemical species below this enter expressions as this.
constexpr double ConcentrationFloor = 1.0e-99;

constexpr std::array<std::string_view, 14> FunctionNames = {
    "ABS  ", "ACOS ", "ASIN ", "ATAN ", "COS  ", "COSH ", "EXP  ",
    "LN   ", "LOG10", "SIN  ", "SINH ", "SQRT ", "TAN  ", "TANH "};

// a to the integer power n by repeated squaring (a != 0).
double IntegerPower(double a, std::int64_t n) {
  std::uint64_t m = static_cast<std::uint64_t>(n < 0 ? -n : n);
  double result = 1.0;
  double base = a;
  while (m != 0) {
    if (m & 1U) result *= base;
    m >>= 1U;
    if (m != 0) base *= base;
  }
  return n < 0 ? 1.0 / result : result;
}

double Element(std::span<const double> v, int i, const char* what) {
  if (i < 1 || i > static_cast<int>(v.size())) ArrayIndexFault(what, i, 1, static_cast<long>(v.size()));
  return v[static_cast<std::size_t>(i - 1)];
}

}  // namespace

int NPRIOR(char op) {
  switch (op) {
    case '.': return 0;
    case '(': case ')': return 1;
    case '+': case '-': return 2;
    case '*': case '/': return 3;
    case '^': return 4;
    case 'P': case 'M': return 5;
    case 'F': return 6;
    default: return 1;
  }
}

double RESOP(char op, double a, double b) {
  bool& ok = RunParameters.ArithmeticOK;
  switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case 'P': return a;
    case 'M': return -a;
    case '/': {
      if (b == 0.0) { ok = false; return 0.0; }
      double r = a / b;
      // A quotient beyond the range of reals: the divisor is zero for all
      // purposes, and an infinity must not travel on into the results.
      if (!std::isfinite(r) && std::isfinite(a) && std::isfinite(b)) { ok = false; return 0.0; }
      return r;
    }
    case '^': {
      double r;
      if (a == 0.0) {
        if (!(b > 0.0)) ok = false;
        return 0.0;
      }
      const double n = std::nearbyint(b);
      if (n == b && n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max()) {
        r = IntegerPower(a, static_cast<std::int64_t>(n));
      } else if (a > 0.0) {
        r = std::pow(a, b);
      } else {
        ok = false;
        return 0.0;
      }
      // An overflowing power is refused rather than carried on as infinity.
      if (!std::isfinite(r) && std::isfinite(a) && std::isfinite(b)) { ok = false; return 0.0; }
      return r;
    }
    default: return 0.0;
  }
}

void FUNCEVAL(std::string_view name, int evaluateFlag, double x, double& value, int& status) {
  status = 0;
  std::string key = CAPS_COPY(name.substr(0, 5));
  key.resize(5, ' ');
  int f = -1;
  for (int k = 0; k < static_cast<int>(FunctionNames.size()); ++k)
    if (FunctionNames[static_cast<std::size_t>(k)] == key) f = k;
  if (f < 0) { status = 1; return; }
  if (evaluateFlag == 0) return;
  double r = 0.0;
  switch (f) {
    case 0: r = std::fabs(x); break;
    case 1: if (!(std::fabs(x) <= 1.0)) { status = 2; return; } r = std::acos(x); break;
    case 2: if (!(std::fabs(x) <= 1.0)) { status = 2; return; } r = std::asin(x); break;
    case 3: r = std::atan(x); break;
    case 4: r = std::cos(x); break;
    case 5: r = std::cosh(x); break;
    case 6: r = std::exp(x); break;
    case 7: if (!(x > 0.0)) { status = 2; return; } r = std::log(x); break;
    case 8: if (!(x > 0.0)) { status = 2; return; } r = std::log10(x); break;
    case 9: r = std::sin(x); break;
    case 10: r = std::sinh(x); break;
    case 11: if (!(x >= 0.0)) { status = 2; return; } r = std::sqrt(x); break;
    case 12: r = std::tan(x); break;
    default: r = std::tanh(x); break;
  }
  // EXP(1000), COSH(1000) ...: an argument outside the range where the
  // value is a real number is refused like one outside the domain.
  if (!std::isfinite(r) && std::isfinite(x)) { status = 2; return; }
  value = r;
}

namespace {

// The three stacks of one evaluation (local to the call).
struct EvaluationStacks {
  std::array<char, MaxOperators> ops{};
  std::array<const std::string*, MaxFunctions> funcs{};
  std::array<double, MaxValues> values{};
  int nops = 0, nfuncs = 0, nvalues = 0;
};

class Evaluation {
 public:
  Evaluation(int kind, const TokenRecord& rec, double t, std::span<const double> y, std::span<const double> d,
             bool syntaxOnly = false)
      : kind_(kind), rec_(rec), t_(t), y_(y), d_(d), W_(OperandBandWidth()), syntaxOnly_(syntaxOnly) {}

  // False after a failure (error texts filled).
  bool run(double& result) {
    EvaluationStacks& s = st_;
    for (int k = 1;; ++k) {
      column_ = rec_.TokenColumns(k);
      const int code = rec_.TokenCodes(k);
      if (code > 0) {
        double v = 1.0;
        if (!syntaxOnly_ && !operandValue(code, v)) return false;
        if (s.nvalues == MaxValues) return fail(" EXPRESSION TOO COMPLICATED:");
        s.values[static_cast<std::size_t>(s.nvalues++)] = v;
        continue;
      }
      const char op = TokenClasses[static_cast<std::size_t>(-code)];
      bool dropped = false;
      if (op != '(' && op != 'F') {
        while (s.nops > 0) {
          const char top = s.ops[static_cast<std::size_t>(s.nops - 1)];
          if (top == '(' && op == ')') { --s.nops; dropped = true; break; }
          if (top == '^' && op == '^') break;
          if (NPRIOR(op) > NPRIOR(top)) break;
          if (s.nvalues == 0 || top == '(') return fail(" EXPRESSION ILLEGAL:");
          double& x = s.values[static_cast<std::size_t>(s.nvalues - 1)];
          if (syntaxOnly_ && top != 'P' && top != 'M') {
            // The stack moves as in an evaluation; no value is computed.
            if (top == 'F') {
              --s.nfuncs;
            } else {
              if (s.nvalues < 2) return fail(" EXPRESSION ILLEGAL:");
              --s.nvalues;
            }
          } else if (top == 'F') {
            int status = 0;
            FUNCEVAL(*s.funcs[static_cast<std::size_t>(s.nfuncs - 1)], 1, x, x, status);
            if (status != 0) return fail(" EXPRESSION FUNCTION HAS ILLEGAL ARGUMENT:");
            --s.nfuncs;
          } else if (top == 'P' || top == 'M') {
            x = RESOP(top, x);
          } else {
            if (s.nvalues < 2) return fail(" EXPRESSION ILLEGAL:");
            double& a = s.values[static_cast<std::size_t>(s.nvalues - 2)];
            // Judge this operation alone: the shared flag is only ever
            // cleared, so a value left over from earlier must not decide.
            bool& ok = RunParameters.ArithmeticOK;
            const bool before = ok;
            ok = true;
            const bool operandsFinite = std::isfinite(a) && std::isfinite(x);
            a = RESOP(top, a, x);
            const bool failed = !ok;
            ok = before && ok;
            --s.nvalues;
            if (failed) {
              // A quotient beyond the range of reals (RESOP refuses it too)
              // has a divisor that is not zero: it overflows.
              if (top == '/') return fail(x == 0.0 ? " EXPRESSION FAILS WITH ZERO DIVISION:" : " EXPRESSION FAILS WITH OVERFLOW:");
              if (top == '^') return fail(" EXPRESSION FAILS WITH ILLEGAL EXPONENTIATION:");
            }
            // A sum or product beyond the range of reals is refused as an
            // overflowing quotient or power is: an infinity must not travel
            // on into the results (a graphics table of "Infinity").
            if (operandsFinite && !std::isfinite(a)) return fail(" EXPRESSION FAILS WITH OVERFLOW:");
          }
          --s.nops;
        }
      }
      if (dropped) continue;
      if (op == '.') {
        if (s.nvalues != 1) return fail(" EXPRESSION ILLEGAL:");
        result = s.values[0];
        return true;
      }
      if (op == ')') return fail(" EXPRESSION ILLEGAL:");
      if (s.nops == MaxOperators) return fail(" EXPRESSION TOO COMPLICATED:");
      if (op == 'F') {
        if (s.nfuncs == MaxFunctions) return fail(" EXPRESSION TOO COMPLICATED:");
        s.funcs[static_cast<std::size_t>(s.nfuncs++)] = &rec_.TokenTexts(k);
      }
      s.ops[static_cast<std::size_t>(s.nops++)] = op;
    }
  }

 private:
  bool fail(std::string_view message) {
    std::string text(ExpressionKindWord(kind_));
    text += message;
    SetError(text, rec_.Text.substr(0, LineLength), column_);
    return false;
  }

  bool operandValue(int code, double& v) {
    const RunParametersRecord& rp = RunParameters;
    const int L = rec_.L;
    if (code <= L) { v = rec_.Constants(code); return true; }
    const int rel = code - L - 1;
    if (rel <= W_) {  // band 0: time, species, temperatures
      const int i = rel;
      if (i == 0) v = t_;
      else if (i <= rp.ChemicalSpeciesCount) v = std::max(Element(y_, i, "unknowns"), ConcentrationFloor);
      else if (i <= rp.UnknownCount) v = Element(y_, i, "unknowns");
      else if (i == rp.SpeciesCount + 1) v = tableTemperature(false);
      else v = tableTemperature(true);
      return true;
    }
    if (rel <= 2 * W_) {  // band 1: derivative of an unknown
      const int j = rel - W_;
      const int m = kind_ == KIND_PLOT ? PEDerivativeIndex(j) : RPDerivativeIndex(j);
      v = Element(d_, m, "derivative values");
      return true;
    }
    if (rel <= 3 * W_) {  // band 2: primary yield of a G line
      const GValueRecord& g = GValues(GValueSpecies(rel - 2 * W_));
      if (g.Index != 0) return fail(" EXPRESSION ILLEGAL:");
      v = g.G;
      return true;
    }
    if (rel <= 7 * W_) {  // bands 3 to 6: isotope primary yields
      const GValueRecord& g = IsotopeGValues(rel - 3 * W_);
      if (g.Index > 0) return fail(" EXPRESSION ILLEGAL:");
      v = g.G;
      return true;
    }
    if (rel <= 8 * W_) {  // band 7: dose rate of a radiation type
      v = IsotopeDoseRatesAt(t_)[static_cast<std::size_t>(rel - 7 * W_ - 1)];
      return true;
    }
    v = RPValues(rel - 8 * W_);  // band 8: refreshable parameter
    return true;
  }

  // TEMP or TEMP2 at the evaluation time: from the time-temperature table
  // when there is one (and then also the run's current value), else the run's.
  double tableTemperature(bool second) {
    RunParametersRecord& rp = RunParameters;
    const SplineTable& temp = TimeTempTables.Temp();
    const SplineTable& table = second ? TimeTempTables.Temp2() : temp;
    double& current = second ? rp.TEMP2 : rp.TEMP;
    if (table.N >= 2) SEVAL(table.N, t_, temp.X, table.Y, table.B, table.C, table.D, current);
    else if (table.N == 1) current = table.Y(1);
    return current;
  }

  int kind_;
  const TokenRecord& rec_;
  double t_;
  std::span<const double> y_, d_;
  int W_;
  bool syntaxOnly_;
  int column_ = 0;
  EvaluationStacks st_;
};

}  // namespace

void EVALUATE(int kind, int index, double t, std::span<const double> y, std::span<const double> d,
              double& value) {
  const TokenRecord& rec = CodeCollection(kind)(index);
  if (!rec.TokenCodes.allocated() || !rec.TokenColumns.allocated()) {
    // Never compiled (its compilation failed or was not asked for).
    SetError(std::string(ExpressionKindWord(kind)) + " EXPRESSION ILLEGAL:", rec.Text.substr(0, LineLength), 0);
    return;
  }
  double result = 0.0;
  if (Evaluation(kind, rec, t, y, d).run(result)) value = result;
}

bool EXPRESSION_SYNTAX(int kind, int index) {
  const TokenRecord& rec = CodeCollection(kind)(index);
  if (!rec.TokenCodes.allocated() || !rec.TokenColumns.allocated()) {
    SetError(std::string(ExpressionKindWord(kind)) + " EXPRESSION ILLEGAL:", rec.Text.substr(0, LineLength), 0);
    return false;
  }
  double result = 0.0;
  return Evaluation(kind, rec, 0.0, {}, {}, true).run(result);
}

}  // namespace solvarion
