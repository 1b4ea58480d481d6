// The typeset formula is the expression the run computes: expressions of
// every nesting of the operators (sums, differences, products, quotients,
// powers, signs, parentheses, functions) to depth 4 are typeset on the
// recording canvas, read back from what it holds as a person reads a
// formula (bars, raised exponents, root signs, the line), and the run's own
// parser computes the reading and the expression: the two agree at every
// point where the expression has a value. Nothing of a formula is drawn
// over another piece of it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/common.h"
#include "engine/input/token_records.h"
#include "engine/input/translation.h"
#include "engine/kinetics/expr_workspace.h"
#include "engine/kinetics/expressions.h"
#include "graphics/formula/expression_items.h"
#include "graphics/formula/formula_layout.h"
#include "graphics/formula/formula_views.h"
#include "formula_reading.h"
#include "recording_canvas.h"

namespace solvarion::ui {
namespace {

using formulatest::DrawnOn;
using formulatest::FormulaReader;
using formulatest::Unreadable;
using testing::RecordingCanvas;

// The species of the expressions (unknowns 1..3 for the run).
const std::vector<std::string> Species = {"A", "B", "H2O2"};

// The run's engine set up for plot expressions over Species; its state
// before is put back at the end.
class RunParser {
 public:
  RunParser() : savedRun_(RunParameters) {
    SpeciesNames.allocate(0, static_cast<int>(Species.size()));
    SpeciesNames(0) = "TIME";
    for (std::size_t i = 0; i < Species.size(); ++i) SpeciesNames(static_cast<int>(i) + 1) = Species[i];
    RunParameters = RunParametersRecord{};
    const int n = static_cast<int>(Species.size());
    RunParameters.ChemicalSpeciesCount = n;
    RunParameters.SpeciesCount = n;
    RunParameters.UnknownCount = n;
    RunParameters.ArithmeticOK = true;
    marks_.allocate(1, n);
  }
  ~RunParser() {
    ReleaseExpressions();
    SpeciesNames.release();
    RunParameters = savedRun_;
    ErrorText.clear();
    ErrorLine.clear();
  }
  RunParser(const RunParser&) = delete;
  RunParser& operator=(const RunParser&) = delete;

  // The value of EXPRESSION at Y (A, B, H2O2); false when it does not
  // compile (the run refuses it before its integration) or has no value
  // there (a root of a negative number, a zero divisor ...). COMPILES tells
  // which.
  bool Value(const std::string& expression, const std::vector<double>& y, double& v, bool& compiles) {
    Array1<TokenRecord>& c = CodeCollection(KIND_PLOT);
    c.allocate(1);
    STOE("PE1:" + expression, c(1));
    ErrorText.clear();
    RunParameters.ArithmeticOK = true;
    ATOMIC(KIND_PLOT, c, 1, marks_);
    // As the run takes it: compiled, and of a form its evaluation takes.
    compiles = !ErrorSet() && EXPRESSION_SYNTAX(KIND_PLOT, 1);
    if (!compiles) return false;
    v = std::nan("");
    EVALUATE(KIND_PLOT, 1, 0.0, y, {}, v);
    return !ErrorSet() && RunParameters.ArithmeticOK && std::isfinite(v);
  }

 private:
  RunParametersRecord savedRun_;
  Array1<int> marks_;
};

// An expression tree written in the run's syntax with the fewest
// parentheses the run's precedence needs (a sign binds closest, then
// powers, then products and quotients, then sums; all from the left).
struct Node {
  std::string op;  // + - * / ^, "neg", "()", a function name, or "" for a leaf
  std::string leaf;
  std::vector<Node> kids;
};

int Priority(const Node& n) {
  if (n.op == "+" || n.op == "-") return 2;
  if (n.op == "*" || n.op == "/") return 3;
  if (n.op == "^") return 4;
  if (n.op == "neg") return 5;
  return 6;
}

std::string Written(const Node& n) {
  if (n.op.empty()) return n.leaf;
  if (n.op == "()") return "(" + Written(n.kids[0]) + ")";
  if (n.op == "neg") {
    const std::string k = Written(n.kids[0]);
    return Priority(n.kids[0]) < 6 ? "-(" + k + ")" : "-" + k;
  }
  if (n.kids.size() == 1) return n.op + "(" + Written(n.kids[0]) + ")";
  std::string l = Written(n.kids[0]), r = Written(n.kids[1]);
  if (Priority(n.kids[0]) < Priority(n)) l = "(" + l + ")";
  // A sign as the right operand stands bare after the operator (A*-B);
  // after a power the run takes it only in parentheses (A^(-B)).
  if (Priority(n.kids[1]) <= Priority(n) || (n.op == "^" && n.kids[1].op == "neg")) r = "(" + r + ")";
  return l + n.op + r;
}

const std::vector<std::string> Operators = {"+", "-", "*", "/", "^", "neg", "()", "exp", "sqrt", "ln", "log10"};
const std::vector<std::string> Leaves = {"A", "B", "H2O2", "2", "0.5", "3E-2", "1E2"};

// The tree of the operators CHAIN nested in one another (the first
// outermost), each at the side POSITIONS gives, the other sides leaves.
Node Nested(const std::vector<std::string>& chain, std::mt19937& pick) {
  auto leaf = [&] { return Node{"", Leaves[pick() % Leaves.size()], {}}; };
  Node inner = leaf();
  for (std::size_t i = chain.size(); i-- > 0;) {
    const std::string& op = chain[i];
    Node n{op, "", {}};
    if (op == "+" || op == "-" || op == "*" || op == "/" || op == "^") {
      if (pick() % 2) n.kids = {inner, leaf()};
      else n.kids = {leaf(), inner};
    } else {
      n.kids = {inner};
    }
    inner = n;
  }
  return inner;
}

// EXPRESSION typeset at 12 points on the recording canvas (96 per inch).
RecordingCanvas Typeset(const std::string& expression) {
  RecordingCanvas dc(96 / 2.54);
  const std::string root = PrepareExpression(dc, expression, "Arial", 12);
  dc.log.clear();
  DrawExpressionPass(dc, root, 15, 60);
  FormulaDrawState.DrawDC = nullptr;
  return dc;
}

std::string Transcript(const RecordingCanvas& dc) {
  std::string t;
  for (const std::string& l : dc.log)
    if (l.rfind("text", 0) == 0 || l.rfind("line", 0) == 0) t += "  " + l + "\n";
  return t;
}

TEST(FormulaReadsAsComputed, EveryNestingOfTheOperatorsToDepthFour) {
  RunParser run;
  const std::vector<std::vector<double>> points = {{1.3, 0.7, 1.1}, {0.6, 1.7, 2.3}, {2.2, 1.15, 0.45}};
  std::mt19937 pick(91);
  long long typeset = 0, decided = 0, refused = 0;
  int failures = 0;
  std::vector<std::string> chain;
  // EXPRESSION typeset, read back and computed both ways.
  auto check = [&](const std::string& expression) {
    // Only what the run takes has a computation to show (A^-B is refused).
    double value = 0;
    bool compiles = false;
    run.Value(expression, points[0], value, compiles);
    if (!compiles) {
      ++refused;
      return;
    }
    {
      ++typeset;
      const RecordingCanvas dc = Typeset(expression);
      const auto drawn = DrawnOn(dc);
      std::string reading;
      try {
        reading = FormulaReader::Read(drawn);
      } catch (const Unreadable& u) {
        ADD_FAILURE() << expression << ": unreadable, " << u.why << "\n" << Transcript(dc);
        ++failures;
      }
      const std::string collisions = FormulaReader::Collisions(drawn);
      if (!collisions.empty()) {
        ADD_FAILURE() << expression << ": " << collisions << "\n" << Transcript(dc);
        ++failures;
      }
      if (!reading.empty()) {
        bool agree = true, anyValue = false;
        for (const auto& y : points) {
          double want = 0, got = 0;
          bool wantCompiles = false, gotCompiles = false;
          const bool hasWant = run.Value(expression, y, want, wantCompiles);
          const bool hasGot = run.Value(reading, y, got, gotCompiles);
          if (!wantCompiles || !gotCompiles) {
            ADD_FAILURE() << (wantCompiles ? "the reading " + reading : "the expression " + expression)
                          << " does not compile";
            agree = false;
            break;
          }
          if (hasWant != hasGot || (hasWant && std::abs(want - got) > 1e-9 * std::max(1.0, std::abs(want)))) {
            agree = false;
            break;
          }
          anyValue = anyValue || hasWant;
        }
        if (anyValue) ++decided;
        if (!agree) {
          ADD_FAILURE() << expression << " reads as " << reading << "\n" << Transcript(dc);
          ++failures;
        }
      }
    }
  };
  std::function<void(std::size_t)> each = [&](std::size_t depth) {
    if (!chain.empty()) check(Written(Nested(chain, pick)));
    if (failures > 20 || depth == 4) return;
    for (const std::string& op : Operators) {
      chain.push_back(op);
      each(depth + 1);
      chain.pop_back();
      if (failures > 20) return;
    }
  };
  each(0);
  EXPECT_GT(typeset, 10 * refused) << refused << " refused by the run, " << typeset << " typeset";
  EXPECT_GT(decided, typeset * 3 / 4) << decided << " of " << typeset << " have values to compare";
}

// The expressions the issue names, and their neighbours: read as computed.
TEST(FormulaReadsAsComputed, DeepFractionsAndPowersOfTheIssue) {
  RunParser run;
  for (const char* expression :
       {"A^(B/(A/(A+B)))", "1+1/(1+1/(1+A))", "A/(B/(A/(A+B)))", "((((A/B)/A)/B)/A)", "A^B^2", "(A^B)^2",
        "-A^2", "2*(-A)^2", "A/(B*(A+B))/2", "sqrt(A^2+B^2)", "2E3^2"}) {
    SCOPED_TRACE(expression);
    const RecordingCanvas dc = Typeset(expression);
    const auto drawn = DrawnOn(dc);
    std::string reading;
    ASSERT_NO_THROW(reading = FormulaReader::Read(drawn)) << Transcript(dc);
    EXPECT_EQ(FormulaReader::Collisions(drawn), "") << Transcript(dc);
    double want = 0, got = 0;
    bool compiles = false;
    ASSERT_TRUE(run.Value(expression, {1.3, 0.7, 1.1}, want, compiles));
    ASSERT_TRUE(run.Value(reading, {1.3, 0.7, 1.1}, got, compiles)) << reading;
    EXPECT_NEAR(got, want, 1e-9 * std::abs(want)) << reading << "\n" << Transcript(dc);
  }
}

// A denominator stands centred under its bar, however its numerator is
// built: the middle of the denominator's text is the bar's middle.
TEST(FormulaReadsAsComputed, DenominatorsStandCentredUnderTheirBars) {
  const RecordingCanvas dc = Typeset("((((A/B)/A)/B)/A)");
  const auto drawn = DrawnOn(dc);
  int bars = 0;
  for (const auto& bar : drawn) {
    if (bar.kind != formulatest::Drawn::Bar) continue;
    ++bars;
    // The texts under this bar and no other bar below it: its own denominator.
    int lowest = 1 << 30;
    const formulatest::Drawn* own = nullptr;
    for (const auto& t : drawn)
      if (t.kind == formulatest::Drawn::Text && t.top > bar.axis && t.x0 >= bar.x0 && t.x1 <= bar.x1 + 1 &&
          t.top < lowest) {
        lowest = t.top;
        own = &t;
      }
    ASSERT_NE(own, nullptr) << Transcript(dc);
    EXPECT_NEAR((own->x0 + own->x1) / 2.0, (bar.x0 + bar.x1) / 2.0, 6.0) << Transcript(dc);
  }
  EXPECT_EQ(bars, 3);  // the fourth, three levels deep, is set on one line
}

}  // namespace
}  // namespace solvarion::ui
