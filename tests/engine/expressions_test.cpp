// Expression compiler, evaluator and refreshable parameters, on small
// in-test species / constant / parameter lists.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/base/common.h"
#include "engine/input/block_readers.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/translation.h"
#include "engine/kinetics/expr_workspace.h"
#include "engine/kinetics/expressions.h"
#include "engine/kinetics/integration.h"
#include "engine/kinetics/temp_tables.h"

namespace solvarion {
namespace {

// Species: A, B, OH, OH- (chemical), X (exchange only); unknowns = species.
class ExpressionsTest : public ::testing::Test {
 protected:
  // Rebuilds the whole global state the compiler and evaluator read, from name lists to error
  // texts and counts. Some tests call it again halfway to start over after a failure, so it must
  // not depend on a fresh fixture object.
  void SetUp() override {
    RunParameters = RunParametersRecord{};
    ErrorText.clear();
    ErrorLine.clear();
    ConvertUnitText.clear();
    const std::vector<std::string> names = {"TIME", "A", "B", "OH", "OH-", "X", "TEMP", "TEMP2"};
    // Index 0 holds TIME, the species follow from 1, and the two temperatures come directly after
    // the last species. With five species TEMP therefore has index 6, which is why raising
    // UnknownCount from 5 to 6 turns it into an unknown.
    SpeciesNames.allocate(0, static_cast<int>(names.size()) - 1);
    for (int i = 0; i < static_cast<int>(names.size()); ++i) SpeciesNames(i) = names[static_cast<std::size_t>(i)];
    RunParameters.ChemicalSpeciesCount = 4;
    RunParameters.SpeciesCount = 5;
    RunParameters.UnknownCount = 5;
    RunParameters.ArithmeticOK = true;
    SymbolNames.allocate(2);
    SymbolValues.allocate(2);
    SymbolNames(1) = "K1";
    SymbolValues(1) = 4.0;
    SymbolNames(2) = "A";  // shadowed by the species A
    SymbolValues(2) = 99.0;
    RunParameters.SymbolCount = 2;
    SetParameters({});
    marks.allocate(1, RunParameters.UnknownCount);
    // The vector counts from 0 while species count from 1, so A is 2, B is 3, OH is 5, OH- is 7
    // and X is 11. The expected values of the tests below are worked out from these numbers.
    y = {2.0, 3.0, 5.0, 7.0, 11.0};
    d.clear();
    // An empty table makes TEMP and TEMP2 come from RunParameters; a table left filled by another
    // test would override the values set there.
    TimeTempTables.Temp().N = 0;
    TimeTempTables.Temp2().N = 0;
  }

  // The lists are globals and outlive the fixture object, so whatever a test allocated has to be
  // released here, or the next test would find names, yields or derivative maps it never set up.
  void TearDown() override {
    ReleaseExpressions();
    SpeciesNames.release();
    SymbolNames.release();
    SymbolValues.release();
    RPNames.release();
    RPValues.release();
    GValues.release();
    GValueSpecies.release();
    GValueNames.release();
    IsotopeGNames.release();
    IsotopeGValues.release();
    PEDerivativeIndex.release();
    RPDerivativeIndex.release();
    RPDerivativeValues.release();
    TimeTempTables.Temp().N = 0;
    TimeTempTables.Temp2().N = 0;
    RunParameters = RunParametersRecord{};
    ErrorText.clear();
    ErrorLine.clear();
    ConvertUnitText.clear();
  }

  // Refreshable parameters given as "name=expression".
  void SetParameters(const std::vector<std::string>& defs) {
    // Fills names and texts only; nothing is compiled until RPANALYS runs, so a bad definition
    // shows up there and not here. The stored text keeps its "name=" part, which is why error
    // columns of parameters count from the name. For "Q=P*2" the name is "Q" and the expression
    // begins at column 3.
    const int n = static_cast<int>(defs.size());
    RunParameters.RPCount = n;
    RPNames.allocate(n);
    RPValues.allocate(n);
    RPCode.allocate(n);
    for (int i = 1; i <= n; ++i) {
      const std::string& def = defs[static_cast<std::size_t>(i - 1)];
      RPNames(i) = def.substr(0, def.find('='));
      STOE(def, RPCode(i));
    }
  }

  // Compiles one record of KIND; true when it compiled.
  bool Compile(int kind, const std::string& text) {
    Array1<TokenRecord>& c = CodeCollection(kind);
    c.allocate(1);
    STOE(text, c(1));
    // Cleared just before compiling so that the returned answer belongs to this text alone and not
    // to an error an earlier step of the test provoked.
    ErrorText.clear();
    ATOMIC(kind, c, 1, marks);
    return !ErrorSet();
  }
  bool CompilePlot(const std::string& expr) { return Compile(KIND_PLOT, "PE1:" + expr); }

  struct Outcome {
    bool ok;
    double value;
    std::string error;
    int column;
  };
  Outcome Run(int kind, const std::string& text, double t = 1.0) {
    // A compile failure and an evaluation failure come back in the same form, and both can carry
    // the "ILLEGAL" message. A test that must know which stage refused the text has to call
    // Compile on its own first.
    if (!Compile(kind, text)) return {false, 0.0, ErrorText, RunParameters.ErrorColumn};
    // An arbitrary start value that no test expression yields; finding it unchanged after an error
    // shows that EVALUATE wrote nothing.
    double v = -12345.0;
    EVALUATE(kind, 1, t, y, d, v);
    if (ErrorSet()) {
      EXPECT_EQ(v, -12345.0) << "a failed evaluation must leave the value alone";
      return {false, v, ErrorText, RunParameters.ErrorColumn};
    }
    return {true, v, "", 0};
  }
  Outcome Plot(const std::string& expr, double t = 1.0) { return Run(KIND_PLOT, "PE1:" + expr, t); }

  const TokenRecord& Record(int kind = KIND_PLOT) { return CodeCollection(kind)(1); }
  // Works out the code of an operand in the plot record compiled last, so it has to be called
  // after CompilePlot: the text length L is part of the code. Codes from 1 upward are constants of
  // the record, and a text of L characters cannot hold more than L of them, so operand codes,
  // which start above L + 1, stay clear of them. Negative codes are operators, brackets and
  // functions, and 0 ends the list.
  int Operand(int band, int index) { return Record().L + 1 + band * OperandBandWidth() + index; }

  Array1<int> marks;
  std::vector<double> y;
  std::vector<double> d;
};

// ---------------------------------------------------------------- compiler

TEST_F(ExpressionsTest, CompilesCodesAndColumnsAfterThePrefix) {
  ASSERT_TRUE(CompilePlot("A+B"));
  const TokenRecord& r = Record();
  // Four characters of "PE1:" and three of the expression make 7. A is species 1 and so gets code
  // 7 + 1 + 1 = 9, B gets 10, and the closing 0 takes the text length as its column.
  EXPECT_EQ(r.L, 7);
  EXPECT_EQ(r.TokenCodes(1), r.L + 1 + 1);
  EXPECT_EQ(r.TokenCodes(2), -5);
  EXPECT_EQ(r.TokenCodes(3), r.L + 1 + 2);
  EXPECT_EQ(r.TokenCodes(4), 0);
  EXPECT_EQ(r.TokenColumns(1), 5);
  EXPECT_EQ(r.TokenColumns(2), 6);
  EXPECT_EQ(r.TokenColumns(3), 7);
  EXPECT_EQ(r.TokenColumns(4), 7);
}

TEST_F(ExpressionsTest, ExpressionStartsAfterTheKindsMark) {
  // Exchange and parameter texts start after "=", plot texts after ":";
  // without the mark the whole text is the expression.
  ASSERT_TRUE(Compile(KIND_EXCHANGE, "D(X)/DT=A*2"));
  // "D(X)/DT=" takes eight columns, so the first token stands at column 9 of the stored line.
  // Columns count in the whole line, not within the expression.
  EXPECT_EQ(Record(KIND_EXCHANGE).TokenColumns(1), 9);
  ASSERT_TRUE(Compile(KIND_RP, "A*2"));
  EXPECT_EQ(Record(KIND_RP).TokenColumns(1), 1);
}

// A sign is unary at the start or directly after "(", with codes -10 for minus and -9 for plus.
// After another operator it stays binary, so "A*-B" compiles and fails only when it is evaluated.
TEST_F(ExpressionsTest, UnaryAndBinarySigns) {
  ASSERT_TRUE(CompilePlot("-A"));
  EXPECT_EQ(Record().TokenCodes(1), -10);
  ASSERT_TRUE(CompilePlot("(+A)"));
  EXPECT_EQ(Record().TokenCodes(2), -9);
  ASSERT_TRUE(CompilePlot("A*-B"));
  EXPECT_EQ(Record().TokenCodes(3), -6);  // binary, refused by the evaluator
  EXPECT_EQ(Plot("A*-B").error, "PLOT EXPRESSION ILLEGAL:");
}

TEST_F(ExpressionsTest, NumberTexts) {
  struct Case { const char* text; double value; };
  // A sign belongs to the number only directly after the exponent letter. "1.5D-3" is thus one
  // token, while "1.5-3" is a subtraction giving -1.5.
  for (const Case& c : std::vector<Case>{{"1.5D-3", 1.5e-3}, {"1.5E+3", 1500.0}, {"2e5", 2e5},
                                         {".5", 0.5}, {"12", 12.0}, {"3.", 3.0}, {"1.5d2", 150.0},
                                         {"1.5-3", -1.5}}) {
    Outcome o = Plot(c.text);
    ASSERT_TRUE(o.ok) << c.text << ": " << o.error;
    EXPECT_DOUBLE_EQ(o.value, c.value) << c.text;
  }
  ASSERT_TRUE(CompilePlot("1.5D-3"));
  EXPECT_EQ(Record().TokenCodes(2), 0) << "one token";
  // Not numbers; the column is that of the character that ended the text.
  struct Bad { const char* text; int column; };
  // The text of a number is gathered up to the next operator or the end and judged only then, so
  // the column lies behind the whole text and not at the wrong character. "1,5" fills columns 5 to
  // 7 and fails at 8, although the comma is at 6. "1E400" is well formed but too large for a real
  // and is refused the same way.
  for (const Bad& b : std::vector<Bad>{{"1,5", 8}, {"1.5Q3", 10}, {".", 6}, {"2A", 7}, {"1.2.3", 10},
                                       {"1E", 7}, {"1E400", 10}, {"2+.B", 9}}) {
    Outcome o = Plot(b.text);
    EXPECT_FALSE(o.ok) << b.text;
    EXPECT_EQ(o.error, "PLOT EXPRESSION ILLEGAL:") << b.text;
    EXPECT_EQ(o.column, b.column) << b.text;
    EXPECT_EQ(ErrorLine, std::string("PE1:") + b.text);
  }
}

TEST_F(ExpressionsTest, NameLookupOrder) {
  // The first stored match wins: OH before OH-.
  ASSERT_TRUE(CompilePlot("OH-*2"));
  // OH is species 3 and is followed by an operator character, so the search stops there and the
  // "-" becomes a binary minus of its own. The order of the species list therefore decides what
  // such a text means.
  EXPECT_EQ(Record().TokenCodes(1), Operand(0, 3));
  EXPECT_EQ(Record().TokenCodes(2), -6);
  ASSERT_TRUE(CompilePlot("OH-"));
  EXPECT_EQ(Record().TokenCodes(1), Operand(0, 3)) << "OH- is reached only where OH is not";
  EXPECT_EQ(Record().TokenCodes(2), -6);
  // A species shadows a symbolic constant; a constant shadows a parameter.
  EXPECT_DOUBLE_EQ(Plot("A").value, 2.0);
  SetParameters({"K1=1"});
  RPValues(1) = 77.0;
  // The constant gives 4 * 10 = 40; had the parameter been found first, the result would be 770.
  EXPECT_DOUBLE_EQ(Plot("K1*10").value, 40.0);
  ASSERT_TRUE(CompilePlot("K1"));
  EXPECT_EQ(Record().TokenCodes(1), 1) << "the constant's value is a constant of the record";
  EXPECT_DOUBLE_EQ(Record().Constants(1), 4.0);
  // TIME, TEMP and TEMP2 are names of the species list.
  RunParameters.TEMP = 300.0;
  RunParameters.TEMP2 = 310.0;
  EXPECT_DOUBLE_EQ(Plot("TIME*TEMP+TEMP2", 2.0).value, 910.0);
}

TEST_F(ExpressionsTest, NameMatchesOnlyBeforeAnOperatorOrTheEnd) {
  // "AB" is no name of the lists and no "(" follows: illegal at its column.
  Outcome o = Plot("B+AB");
  EXPECT_EQ(o.error, "PLOT EXPRESSION ILLEGAL:");
  EXPECT_EQ(o.column, 7);
  // A name followed by "(" is a function name.
  o = Plot("A(B)");
  EXPECT_EQ(o.error, "PLOT EXPRESSION ILLEGAL:");
  EXPECT_EQ(o.column, 5);
}

TEST_F(ExpressionsTest, DerivativeOperands) {
  ASSERT_TRUE(CompilePlot("B'+A"));
  EXPECT_EQ(Record().TokenCodes(1), Operand(1, 2));
  EXPECT_EQ(Record().TokenCodes(2), -5);
  // Using B' sets the mark of unknown 2 to -1, which tells the caller which derivatives have to be
  // supplied. Using A by value leaves its mark at 0.
  EXPECT_EQ(marks(2), -1);
  EXPECT_EQ(marks(1), 0);
  // Evaluated through the plot derivative map.
  PEDerivativeIndex.allocate(1, 5);
  // Maps unknown 2 to the first supplied derivative, so d needs to hold only the marked ones. Here
  // B' reads 0.25, and adding A gives 2.25.
  PEDerivativeIndex(2) = 1;
  d = {0.25};
  EXPECT_DOUBLE_EQ(Plot("B'+A").value, 2.25);
  // Exchange equations may not use derivatives; nor are constants,
  // parameters or TIME unknowns: illegal at the apostrophe.
  Outcome o = Run(KIND_EXCHANGE, "D(X)/DT=B'");
  EXPECT_EQ(o.error, "EXCHANGE EXPRESSION ILLEGAL:");
  EXPECT_EQ(o.column, 10);
  EXPECT_EQ(Plot("K1'").column, 7);
  EXPECT_EQ(Plot("TIME'").column, 9);
  EXPECT_EQ(Plot("TEMP'").column, 9) << "TEMP is no unknown here";
  RunParameters.UnknownCount = 6;  // temperature integrated
  // The marks have one entry per unknown, so they must grow together with UnknownCount before
  // TEMP' can set entry 6.
  marks.allocate(1, 6);
  ASSERT_TRUE(CompilePlot("TEMP'"));
  EXPECT_EQ(marks(6), -1);
}

TEST_F(ExpressionsTest, FunctionNames) {
  ASSERT_TRUE(CompilePlot("sqrt(A)"));
  // Functions share the single code -1 and are told apart by the token text, which keeps the
  // letter case as written; -7 is the opening bracket.
  EXPECT_EQ(Record().TokenCodes(1), -1);
  EXPECT_EQ(Record().TokenTexts(1), "sqrt");
  EXPECT_EQ(Record().TokenCodes(2), -7);
  ASSERT_TRUE(CompilePlot("SQRT(A)"));
  Outcome o = Plot("A+K1(A)");
  EXPECT_EQ(o.error, "PLOT EXPRESSION ILLEGAL:");
  EXPECT_EQ(o.column, 7);
  o = Plot("A+FOO");
  EXPECT_EQ(o.column, 7) << "no \"(\" anywhere after the name";
}

TEST_F(ExpressionsTest, BraceForms) {
  RunParameters.CaseConvert = 1.25;
  RunParameters.CaseTStart = 2.0;
  RunParameters.CaseTEnd = 10.0;
  EXPECT_DOUBLE_EQ(Plot("{tend}").value, 10.0);
  EXPECT_DOUBLE_EQ(Plot("{TSTART}+{Convert}").value, 3.25);
  ASSERT_TRUE(CompilePlot("{DOSERATEG}"));
  EXPECT_EQ(Record().TokenCodes(1), Operand(7, 3));
  ASSERT_TRUE(CompilePlot("{doserateA}"));
  EXPECT_EQ(Record().TokenCodes(1), Operand(7, 1));
  struct Bad { const char* text; int column; };
  // A form that is not recognised is reported at its closing brace, since the text between the
  // braces is judged as a whole. "{FOO}" begins at column 5 and fails at 9, and "A+{G(B)}" fails
  // at 12 because no yield is defined in this test.
  for (const Bad& b : std::vector<Bad>{{"{DOSERATEX}", 15}, {"{DOSERATE}", 14}, {"{FOO}", 9},
                                       {"A+{G(B)}", 12}, {"{G(A}", 9}, {"{GA(A)}", 11}}) {
    Outcome o = Plot(b.text);
    EXPECT_EQ(o.error, "PLOT EXPRESSION ILLEGAL:") << b.text;
    EXPECT_EQ(o.column, b.column) << b.text;
  }
  // No closing brace: one past the end of the working text.
  EXPECT_EQ(Plot("{TEND").column, LineLength + 1);
  // While CONVERT names a parameter, {CONVERT} is that parameter's present
  // value, as its name would be; a name no parameter has is refused.
  ConvertUnitText = "CONV";
  // The case's own number 1.25 is not used as a fallback once ConvertUnitText holds a name;
  // without a matching parameter the form fails at its closing brace.
  EXPECT_EQ(Plot("{CONVERT}").column, 13);
  RunParameters.RPCount = 2;
  RPNames.allocate(2);
  RPNames(1) = "K1";
  RPNames(2) = "CONV";
  ASSERT_TRUE(CompilePlot("{CONVERT}*2"));
  EXPECT_EQ(Record().TokenCodes(1), Operand(8, 2));
  ASSERT_TRUE(CompilePlot("CONV*2"));
  EXPECT_EQ(Record().TokenCodes(1), Operand(8, 2));
}

TEST_F(ExpressionsTest, PrimaryYieldOperands) {
  RunParameters.GValueLineCount = 1;
  GValueNames.allocate(1);
  GValueSpecies.allocate(1);
  GValues.allocate(5);
  // A yield is found in two steps: the name gives the line, here 1, and the line gives the
  // species, here 2, under which GValues holds the number. The operand code carries the line and
  // not the species, hence index 1 in band 2.
  GValueNames(1) = "B";
  GValueSpecies(1) = 2;
  GValues(2) = GValueRecord{0, 2.5};
  ASSERT_TRUE(CompilePlot("{G(B)}"));
  EXPECT_EQ(Record().TokenCodes(1), Operand(2, 1));
  EXPECT_DOUBLE_EQ(Plot("{G(B)}*2").value, 5.0);
  EXPECT_EQ(Plot("{G(b)}").error, "PLOT EXPRESSION ILLEGAL:") << "the species name keeps its case";
  // A yield given by a parameter cannot be read: fails at the first evaluation.
  GValues(2) = GValueRecord{1, 0.0};
  SetParameters({"P=1"});
  Outcome o = Plot("{G(B)}");
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.error, "PLOT EXPRESSION ILLEGAL:");
  EXPECT_EQ(o.column, 5);
  // Isotope yields by their stored names, letter case as stored.
  RunParameters.IsotopeGCount = 2;
  IsotopeGNames.allocate(2);
  IsotopeGValues.allocate(2);
  // Isotope yields are stored under the full text between the braces, so the lookup compares
  // "GA(B)" as a whole and "{ga(B)}" finds nothing. Their operand code carries the position in
  // this list.
  IsotopeGNames(1) = "GA(B)";
  IsotopeGNames(2) = "GN(OH)";
  IsotopeGValues(1) = GValueRecord{0, 1.5};
  IsotopeGValues(2) = GValueRecord{0, 0.25};
  ASSERT_TRUE(CompilePlot("{GN(OH)}"));
  EXPECT_EQ(Record().TokenCodes(1), Operand(3, 2));
  EXPECT_DOUBLE_EQ(Plot("{GA(B)}+{GN(OH)}").value, 1.75);
  EXPECT_EQ(Plot("{ga(B)}").column, 11);
  EXPECT_EQ(Plot("{GB(B)}").column, 11);
}

TEST_F(ExpressionsTest, CompileFailuresOfTheWholeText) {
  // No token at all, two operands in succession.
  EXPECT_EQ(Plot("").column, 5);
  Outcome o = Plot("{TEND}A");
  EXPECT_EQ(o.error, "PLOT EXPRESSION ILLEGAL:");
  EXPECT_EQ(o.column, 11);
  EXPECT_EQ(Plot("B'A").column, 7);
  // A name directly before "{" is no name (and no function): its own column.
  EXPECT_EQ(Plot("A{TEND}").column, 5);
  o = Run(KIND_RP, "R=2K1");
  EXPECT_EQ(o.error, "RP EXPRESSION ILLEGAL:");
  EXPECT_EQ(ErrorLine, "R=2K1");
}

TEST_F(ExpressionsTest, FirstFailureLeavesLaterRecordsUncompiled) {
  // Records are compiled in order and the first failure ends the pass. Record 1 then has its codes
  // and record 3 has none, so after an error the collection as a whole must not be evaluated.
  PECode.allocate(3);
  STOE("PE1:A", PECode(1));
  STOE("PE2:AB", PECode(2));
  STOE("PE3:B", PECode(3));
  ATOMIC(KIND_PLOT, PECode, 3, marks);
  EXPECT_EQ(ErrorText, "PLOT EXPRESSION ILLEGAL:");
  EXPECT_EQ(ErrorLine, "PE2:AB");
  EXPECT_TRUE(PECode(1).TokenCodes.allocated());
  EXPECT_FALSE(PECode(3).TokenCodes.allocated());
}

// --------------------------------------------------------------- evaluator

TEST_F(ExpressionsTest, OperatorsPrecedenceAndAssociativity) {
  struct Case { const char* text; double value; };
  // Unary minus binds tighter than "^", so "-2^2" is (-2)^2 = 4. Powers group from the right, so
  // "2^3^2" is 2^9 = 512 and not 8^2 = 64, while the other operators group from the left: "12/3*2"
  // is 8. A negative base is allowed as long as the exponent is a whole number.
  for (const Case& c : std::vector<Case>{
           {"1+2*3", 7.0}, {"(1+2)*3", 9.0}, {"2*3^2", 18.0}, {"10-4-3", 3.0}, {"12/3*2", 8.0},
           {"12/(3*2)", 2.0}, {"-2^2", 4.0}, {"2^3^2", 512.0}, {"2^(-3)", 0.125}, {"(-2)^3", -8.0},
           {"(-2)^(-2)", 0.25}, {"0^2", 0.0}, {"4^0.5", 2.0}, {"-(A+B)", -5.0}, {"+A-B", -1.0},
           {"A*B/OH", 1.2}, {"(((A)))", 2.0}, {"A-B+OH", 4.0}}) {
    Outcome o = Plot(c.text);
    ASSERT_TRUE(o.ok) << c.text << ": " << o.error << " at " << o.column;
    EXPECT_NEAR(o.value, c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << c.text;
  }
}

// Only a bracket makes the sign after "^" unary: "2^(-3)" gives 0.125, while here the minus at
// column 7 is a binary operator lacking its left operand.
TEST_F(ExpressionsTest, SignsAfterPowerAreBinary) {
  Outcome o = Plot("2^-3");
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.error, "PLOT EXPRESSION ILLEGAL:");
  EXPECT_EQ(o.column, 7);
}

TEST_F(ExpressionsTest, IntrinsicFunctions) {
  const double pi = std::numbers::pi;
  struct Case { const char* text; double value; };
  // Letter case does not matter in function names, and LOG10 is recognised even with further
  // letters behind it. A function is applied before a power that follows it, so "SQRT(9)^2" is
  // 3^2.
  for (const Case& c : std::vector<Case>{
           {"ABS(-3)", 3.0}, {"ACOS(0)", pi / 2}, {"ASIN(1)", pi / 2}, {"ATAN(1)", pi / 4},
           {"COS(0)", 1.0}, {"COSH(0)", 1.0}, {"EXP(1)", std::numbers::e}, {"LN(EXP(2))", 2.0},
           {"log10(100)", 2.0}, {"SIN(0)", 0.0}, {"SINH(1)", (std::numbers::e - 1 / std::numbers::e) / 2},
           {"SQRT(16)", 4.0}, {"TAN(ATAN(0.5))", 0.5}, {"TANH(0)", 0.0}, {"Ln(1)", 0.0},
           {"SQRT(9)^2", 9.0}, {"-SQRT(4)", -2.0}, {"2*SQRT(A+B+OH+6)", 8.0}, {"LOG10XYZ(1000)", 3.0}}) {
    Outcome o = Plot(c.text);
    ASSERT_TRUE(o.ok) << c.text << ": " << o.error;
    EXPECT_NEAR(o.value, c.value, 1e-14) << c.text;
  }
}

TEST_F(ExpressionsTest, EvaluationFailuresCarryKindWordTextAndColumn) {
  struct Case { const char* expr; const char* message; int column; };
  // Columns are in the stored "PE1:" line; the end token has the text length.
  for (const Case& c : std::vector<Case>{
           {"(-8)^(1/3)", " EXPRESSION FAILS WITH ILLEGAL EXPONENTIATION:", 14},
           {"0^0", " EXPRESSION FAILS WITH ILLEGAL EXPONENTIATION:", 7},
           {"0^(-1)", " EXPRESSION FAILS WITH ILLEGAL EXPONENTIATION:", 10},
           {"1/(A-A)", " EXPRESSION FAILS WITH ZERO DIVISION:", 11},
           {"1/(A-A)+B", " EXPRESSION FAILS WITH ZERO DIVISION:", 12},
           {"LN(0)", " EXPRESSION FUNCTION HAS ILLEGAL ARGUMENT:", 9},
           {"SQRT(-1)", " EXPRESSION FUNCTION HAS ILLEGAL ARGUMENT:", 12},
           {"ASIN(2)+1", " EXPRESSION FUNCTION HAS ILLEGAL ARGUMENT:", 12},
           {"ACOS(-1.5)", " EXPRESSION FUNCTION HAS ILLEGAL ARGUMENT:", 14},
           {"LOG10(-A)", " EXPRESSION FUNCTION HAS ILLEGAL ARGUMENT:", 13},
           {"SIN()", " EXPRESSION ILLEGAL:", 9},
           {"2(A)", " EXPRESSION ILLEGAL:", 8},
           {"((A)", " EXPRESSION ILLEGAL:", 8},
           {"A)", " EXPRESSION ILLEGAL:", 6},
           {"A+", " EXPRESSION ILLEGAL:", 6},
           {"*A", " EXPRESSION ILLEGAL:", 6},
           {"()", " EXPRESSION ILLEGAL:", 6}}) {
    Outcome o = Plot(c.expr);
    EXPECT_FALSE(o.ok) << c.expr;
    EXPECT_EQ(o.error, std::string("PLOT") + c.message) << c.expr;
    EXPECT_EQ(o.column, c.column) << c.expr;
    EXPECT_EQ(ErrorLine, std::string("PE1:") + c.expr);
  }
  // The kind word of the other kinds.
  Outcome o = Run(KIND_EXCHANGE, "D(X)/DT=1/(B-B)");
  EXPECT_EQ(o.error, "EXCHANGE EXPRESSION FAILS WITH ZERO DIVISION:");
  EXPECT_EQ(ErrorLine, "D(X)/DT=1/(B-B)");
  o = Run(KIND_RP, "R=(-B)^0.5");
  EXPECT_EQ(o.error, "RP EXPRESSION FAILS WITH ILLEGAL EXPONENTIATION:");
  EXPECT_EQ(ErrorLine, "R=(-B)^0.5");
}

TEST_F(ExpressionsTest, NoInfinityTravelsOn) {
  // Results beyond the range of reals are refused with the operation's message.
  EXPECT_EQ(Plot("10^400").error, "PLOT EXPRESSION FAILS WITH ILLEGAL EXPONENTIATION:");
  EXPECT_EQ(Plot("10.5^400").error, "PLOT EXPRESSION FAILS WITH ILLEGAL EXPONENTIATION:");
  // A quotient beyond them is an overflow, not a division by zero.
  EXPECT_EQ(Plot("1E300/1E-10").error, "PLOT EXPRESSION FAILS WITH OVERFLOW:");
  // The divisor is the smallest positive double and not zero, so the message must be overflow;
  // only a divisor equal to zero, -0.0 included, counts as zero division.
  EXPECT_EQ(Plot("-1E300/4.9E-324").error, "PLOT EXPRESSION FAILS WITH OVERFLOW:");
  EXPECT_EQ(Plot("1E300/(A-A)").error, "PLOT EXPRESSION FAILS WITH ZERO DIVISION:");
  EXPECT_EQ(Plot("1/(-0.0)").error, "PLOT EXPRESSION FAILS WITH ZERO DIVISION:");
  EXPECT_EQ(Plot("EXP(1000)").error, "PLOT EXPRESSION FUNCTION HAS ILLEGAL ARGUMENT:");
  EXPECT_EQ(Plot("COSH(-1000)").error, "PLOT EXPRESSION FUNCTION HAS ILLEGAL ARGUMENT:");
  // Results too small for a real become 0 and are accepted; only the large side is refused.
  EXPECT_DOUBLE_EQ(Plot("EXP(-1000)").value, 0.0);
  EXPECT_DOUBLE_EQ(Plot("10^(-400)").value, 0.0);
  // A product, sum or difference beyond them stops the evaluation too, at
  // the operation, naming the expression (never a graphics table of "Infinity").
  for (const char* expr : {"1E300*1E300", "A*1E308*10", "1.7E308+1.7E308", "-1.7E308-1.7E308", "(1E200*1E200)/1E300", "A/1E-310/1E-10"}) {
    const Outcome o = Plot(expr);
    EXPECT_EQ(o.error, "PLOT EXPRESSION FAILS WITH OVERFLOW:") << expr;
    EXPECT_EQ(ErrorLine, std::string("PE1:") + expr);
  }
  EXPECT_DOUBLE_EQ(Plot("1E300*1E8").value, 1e308);
  EXPECT_DOUBLE_EQ(Plot("1.7E308-1.7E308").value, 0.0);
  EXPECT_EQ(Run(KIND_RP, "R=B*1E308*1E308").error, "RP EXPRESSION FAILS WITH OVERFLOW:");
}

TEST_F(ExpressionsTest, PendingLimits) {
  auto nested = [](int n, const std::string& open, const std::string& inner, const std::string& close) {
    std::string s;
    for (int i = 0; i < n; ++i) s += open;
    s += inner;
    for (int i = 0; i < n; ++i) s += close;
    return s;
  };
  // 19 pending operators pass, a 20th is too complicated.
  EXPECT_DOUBLE_EQ(Plot(nested(19, "(", "A", ")")).value, 2.0);
  Outcome o = Plot(nested(20, "(", "A", ")"));
  EXPECT_EQ(o.error, "PLOT EXPRESSION TOO COMPLICATED:");
  // The prefix takes four columns and each bracket one, so the twentieth bracket stands at column
  // 24.
  EXPECT_EQ(o.column, 4 + 20);
  // 4 pending functions pass, a 5th is too complicated.
  EXPECT_NEAR(Plot(nested(4, "SIN(", "A", ")")).value, std::sin(std::sin(std::sin(std::sin(2.0)))), 1e-15);
  o = Plot(nested(5, "SIN(", "A", ")"));
  EXPECT_EQ(o.error, "PLOT EXPRESSION TOO COMPLICATED:");
  // Each "SIN(" is four columns wide, so the fifth name begins at 5 + 16 = 21. Five functions and
  // four brackets stay well below the operator limit, so it is the function limit that is met
  // here.
  EXPECT_EQ(o.column, 5 + 4 * 4);
  // 8 pending values pass, a 9th is too complicated.
  EXPECT_DOUBLE_EQ(Plot("1+(2+(3+(4+(5+(6+(7+(8)))))))").value, 36.0);
  // The values stand three columns apart from column 3 on, which puts the ninth at 3 + 8 * 3 = 27.
  // By then eight plus signs and eight brackets are pending, 16 in all, so the limit of 19
  // operators does not interfere.
  o = Run(KIND_RP, "R=1+(2+(3+(4+(5+(6+(7+(8+(9))))))))");
  EXPECT_EQ(o.error, "RP EXPRESSION TOO COMPLICATED:");
  EXPECT_EQ(o.column, 27) << "the ninth value";
}

TEST_F(ExpressionsTest, OperandValues) {
  // Chemical species never enter below 1.0E-99; exchange-only species as they are.
  y = {0.0, -1.0, 5.0, 7.0, 0.0};
  EXPECT_DOUBLE_EQ(Plot("1/A").value, 1e99);
  EXPECT_DOUBLE_EQ(Plot("B").value, 1e-99);
  EXPECT_EQ(Plot("1/X").error, "PLOT EXPRESSION FAILS WITH ZERO DIVISION:");
  EXPECT_DOUBLE_EQ(Plot("TIME", 4.5).value, 4.5);
  // Parameters read their value from the last pass.
  SetParameters({"P=1", "Q=2"});
  // Set by hand, because evaluating a plot expression does not recompute the parameters; it takes
  // whatever the last RPVALUES pass left, here 0.5 * 8 = 4.
  RPValues(1) = 0.5;
  RPValues(2) = 8.0;
  ASSERT_TRUE(CompilePlot("Q"));
  EXPECT_EQ(Record().TokenCodes(1), Operand(8, 2));
  EXPECT_DOUBLE_EQ(Plot("P*Q").value, 4.0);
}

TEST_F(ExpressionsTest, OperandBandsNeverOverlap) {
  // With a single species a dose-rate operand and the first parameter
  // would share a code if the bands were only SpeciesCount + 2 wide.
  SpeciesNames.allocate(0, 3);
  SpeciesNames(0) = "TIME";
  SpeciesNames(1) = "A";
  SpeciesNames(2) = "TEMP";
  SpeciesNames(3) = "TEMP2";
  // With one species such bands would be 3 wide: index 4 of band 7 falls on 7 * 3 + 4 = 25, and
  // index 1 of band 8 on 8 * 3 + 1 = 25 too. Reading 0 for the dose rate and 42 for P shows the
  // two kept apart.
  RunParameters.ChemicalSpeciesCount = RunParameters.SpeciesCount = RunParameters.UnknownCount = 1;
  SetParameters({"P=1"});
  RPValues(1) = 42.0;
  y = {1.0};
  ASSERT_TRUE(CompilePlot("{DOSERATEN}"));
  const int dose = Record().TokenCodes(1);
  ASSERT_TRUE(CompilePlot("P+0"));
  EXPECT_NE(Record().TokenCodes(1), dose);
  EXPECT_DOUBLE_EQ(Plot("{DOSERATEN}").value, 0.0) << "no isotopes: no dose rate";
  EXPECT_DOUBLE_EQ(Plot("P").value, 42.0);
}

TEST_F(ExpressionsTest, TemperatureFromTheTimeTable) {
  RunParameters.TEMP = 298.15;
  EXPECT_DOUBLE_EQ(Plot("TEMP").value, 298.15);
  // Linear curve through (0, 300) and (10, 310); TEMP2 over the same times.
  SplineTable& temp = TimeTempTables.Temp();
  SplineTable& temp2 = TimeTempTables.Temp2();
  temp.resize(2);
  temp.X(1) = 0.0; temp.X(2) = 10.0;
  temp.Y(1) = 300.0; temp.Y(2) = 310.0;
  // B holds the slope of each piece: (310 - 300) / 10 = 1 here and (180 - 200) / 10 = -2 for the
  // second table. With C and D at zero, time 5 gives 300 + 5 = 305 and time 2.5 gives 200 - 5 =
  // 195.
  temp.B(1) = temp.B(2) = 1.0;
  temp.C(1) = temp.C(2) = temp.D(1) = temp.D(2) = 0.0;
  temp2.resize(2);
  temp2.Y(1) = 200.0; temp2.Y(2) = 180.0;
  temp2.B(1) = temp2.B(2) = -2.0;
  temp2.C(1) = temp2.C(2) = temp2.D(1) = temp2.D(2) = 0.0;
  EXPECT_DOUBLE_EQ(Plot("TEMP", 5.0).value, 305.0);
  EXPECT_DOUBLE_EQ(RunParameters.TEMP, 305.0) << "the table value becomes the current temperature";
  EXPECT_DOUBLE_EQ(Plot("TEMP2", 2.5).value, 195.0);
  EXPECT_DOUBLE_EQ(RunParameters.TEMP2, 195.0);
  // An integrated temperature is the unknown itself.
  RunParameters.UnknownCount = 6;
  y.push_back(350.0);
  EXPECT_DOUBLE_EQ(Plot("TEMP", 5.0).value, 350.0);
}

TEST_F(ExpressionsTest, ResopAndFuncevalDirectly) {
  RunParameters.ArithmeticOK = true;
  EXPECT_DOUBLE_EQ(RESOP('^', -2.0, 3.0), -8.0);
  EXPECT_DOUBLE_EQ(RESOP('^', 2.0, -2.0), 0.25);
  EXPECT_DOUBLE_EQ(RESOP('^', 3.0, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(RESOP('M', 3.0), -3.0);
  EXPECT_DOUBLE_EQ(RESOP('P', 3.0), 3.0);
  EXPECT_TRUE(RunParameters.ArithmeticOK);
  // An exponent beyond the 32-bit range counts as not integral.
  EXPECT_DOUBLE_EQ(RESOP('^', -1.0, 4294967296.0), 0.0);
  EXPECT_FALSE(RunParameters.ArithmeticOK);
  RunParameters.ArithmeticOK = true;
  EXPECT_DOUBLE_EQ(RESOP('^', 1.0, 4294967296.0), 1.0);
  EXPECT_DOUBLE_EQ(RESOP('/', 1.0, 0.0), 0.0);
  EXPECT_FALSE(RunParameters.ArithmeticOK);

  // A higher number binds tighter. Unary minus at 5 ranks above "^" at 4, which is what makes
  // "-2^2" equal 4, and an unknown character gets the same low priority as a bracket.
  EXPECT_EQ(NPRIOR('.'), 0);
  EXPECT_EQ(NPRIOR(')'), 1);
  EXPECT_EQ(NPRIOR('-'), 2);
  EXPECT_EQ(NPRIOR('/'), 3);
  EXPECT_EQ(NPRIOR('^'), 4);
  EXPECT_EQ(NPRIOR('M'), 5);
  EXPECT_EQ(NPRIOR('F'), 6);
  EXPECT_EQ(NPRIOR('?'), 1);

  double v = 7.0;
  int status = -1;
  // The second argument 0 asks only whether the name is a function, and 1 computes the value.
  // Status 0 means success, 1 an unknown name and 2 an illegal argument; the value is written only
  // when a computation succeeds.
  FUNCEVAL("cosh", 0, 0.0, v, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(v, 7.0) << "name check only";
  FUNCEVAL("K1", 0, 0.0, v, status);
  EXPECT_EQ(status, 1);
  FUNCEVAL("LN", 1, -1.0, v, status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(v, 7.0);
  FUNCEVAL("ln", 1, 1.0, v, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(v, 0.0);
}

TEST_F(ExpressionsTest, StaleArithmeticFlagDoesNotFailASoundDivision) {
  // RESOP clears this flag but does not set it again, so the evaluator must not take a flag that
  // was already false for a failure of its own division.
  RunParameters.ArithmeticOK = false;
  Outcome o = Plot("6/3");
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_DOUBLE_EQ(o.value, 2.0);
  EXPECT_FALSE(RunParameters.ArithmeticOK) << "the flag is only ever cleared";
}

// ---------------------------------------------------- refreshable parameters

TEST_F(ExpressionsTest, ParametersAreOrderedByTheirReferences) {
  SetParameters({"Q=P*2", "P=TIME", "R=Q+P+K1"});
  RPANALYS(marks);
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  ASSERT_EQ(RPOrder.size(), 3);
  // RPOrder lists parameter numbers in the order of evaluation: P, number 2, comes before Q, which
  // uses it, and R, which needs both, comes last. REFRLINK(i, j) is true when parameter i refers
  // to parameter j.
  EXPECT_EQ(RPOrder(1), 2);
  EXPECT_EQ(RPOrder(2), 1);
  EXPECT_EQ(RPOrder(3), 3);
  EXPECT_TRUE(REFRLINK(1, 2));
  EXPECT_FALSE(REFRLINK(2, 1));
  EXPECT_TRUE(REFRLINK(3, 1));
  for (double t : {3.0, 5.0}) {
    RPVALUES(t, y);
    ASSERT_FALSE(ErrorSet());
    EXPECT_DOUBLE_EQ(RPValues(2), t);
    EXPECT_DOUBLE_EQ(RPValues(1), 2 * t);
    // At time 3, P is 3, Q is 6 and R is 6 + 3 + 4 = 13. The second time shows that a pass
    // recomputes every parameter instead of keeping older values.
    EXPECT_DOUBLE_EQ(RPValues(3), 3 * t + 4.0);
  }
}

TEST_F(ExpressionsTest, CircularDefinitionsAreRefused) {
  for (const auto& defs : std::vector<std::vector<std::string>>{
           {"P=P+1"}, {"P=Q", "Q=P"}, {"D=P", "P=Q", "Q=P"}, {"P=1", "Q=R*P", "R=S", "S=Q+TIME"}}) {
    // Each case ends with ErrorText set, so the state is rebuilt before the next one. In the third
    // case D is not part of the circle itself and only refers to it; in the fourth the circle runs
    // over three parameters, Q, R and S.
    SetUp();
    SetParameters(defs);
    RPANALYS(marks);
    EXPECT_EQ(ErrorText, "RP ERROR: CIRCULAR DEFINITION DETECTED") << defs[0];
    EXPECT_EQ(Trim(ErrorLine), "");
  }
}

TEST_F(ExpressionsTest, ParameterChecksBeforeCompiling) {
  // CONVERT naming no parameter, with or without parameters.
  ConvertUnitText = "CV";
  RPANALYS(marks);
  EXPECT_EQ(ErrorText, "NO RP DEFINITION CORRESPONDING TO CONVERT NAME:");
  EXPECT_EQ(ErrorLine, "CV");
  ErrorText.clear();
  SetParameters({"P=1", "CV=2*P"});
  RPANALYS(marks);
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  // Filled by RPANALYS with the number of the parameter CONVERT names; 0 means that it names none.
  EXPECT_EQ(RunParameters.ConvertRPIndex, 2);
  // With the ionic-strength option the last three are internal: an
  // external one of the same name is refused, and CONVERT cannot name them.
  ConvertUnitText.clear();
  RunParameters.IONIC = true;
  SetParameters({"ION=1", "ION=A", "SIGMACi=A", "SIGMAMiCi=A"});
  RPANALYS(marks);
  EXPECT_EQ(ErrorText, "AN RP APPEARS BOTH AS EXTERNAL AND INTERNAL:");
  EXPECT_EQ(ErrorLine, "ION");
  ErrorText.clear();
  SetParameters({"P=1", "ION=A", "SIGMACi=A", "SIGMAMiCi=A"});
  ConvertUnitText = "SIGMACi";
  RPANALYS(marks);
  EXPECT_EQ(ErrorText, "NO RP DEFINITION CORRESPONDING TO CONVERT NAME:");
  ErrorText.clear();
  ConvertUnitText.clear();
  RPANALYS(marks);
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(RunParameters.ConvertRPIndex, 0);
}

TEST_F(ExpressionsTest, ReservedButUnfilledParameterEntriesAreIgnored) {
  // The pre-scan may reserve more entries than the reader filled; the
  // ionic-strength parameters follow the case's own directly.
  RunParameters.IONIC = true;
  // Six entries are reserved but four are filled, so the internal parameters are entries 2 to 4
  // and not the last three of the array. RPANALYS has to go by the blank names to find them and
  // must leave the empty entries out of RPOrder.
  SetParameters({"P=TIME", "ION=A", "SIGMACi=B", "SIGMAMiCi=2*A", "=", "="});
  RPNames(5).clear();
  RPNames(6).clear();
  RPCode(5) = TokenRecord{};
  RPCode(6) = TokenRecord{};
  RPANALYS(marks);
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(RPOrder.size(), 4);
  RPVALUES(2.0, y);
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_DOUBLE_EQ(RPValues(1), 2.0);
  EXPECT_DOUBLE_EQ(RPValues(4), 4.0);
  // An external name equal to an internal one is still found.
  SetParameters({"SIGMACi=1", "ION=A", "SIGMACi=B", "SIGMAMiCi=2*A", "="});
  RPNames(5).clear();
  RPANALYS(marks);
  EXPECT_EQ(ErrorText, "AN RP APPEARS BOTH AS EXTERNAL AND INTERNAL:");
  EXPECT_EQ(ErrorLine, "SIGMACi");
}

TEST_F(ExpressionsTest, NoParametersMeansNothingToDo) {
  RPANALYS(marks);
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(RPOrder.size(), 0);
  RPVALUES(1.0, y);
  EXPECT_FALSE(ErrorSet());
}

TEST_F(ExpressionsTest, ParameterFailuresReachTheCaller) {
  SetParameters({"P=1", "Q=2*"});
  RPANALYS(marks);
  // Compiling checks names and numbers only, so "2*" passes the analysis, and the missing operand
  // is noticed when the first pass evaluates Q.
  EXPECT_FALSE(ErrorSet()) << "syntax beyond names is checked at evaluation";
  RPVALUES(0.0, y);
  EXPECT_EQ(ErrorText, "RP EXPRESSION ILLEGAL:");
  EXPECT_EQ(ErrorLine, "Q=2*");

  SetUp();
  SetParameters({"P=1/(TIME-2)"});
  RPANALYS(marks);
  ASSERT_FALSE(ErrorSet());
  RPVALUES(1.0, y);
  // At time 1 the result is 1 / (1 - 2) = -1. At time 2 the divisor is 0, and the failed pass
  // leaves this -1 in place, so a caller must check the error before using RPValues.
  EXPECT_DOUBLE_EQ(RPValues(1), -1.0);
  RPVALUES(2.0, y);
  EXPECT_EQ(ErrorText, "RP EXPRESSION FAILS WITH ZERO DIVISION:");
  EXPECT_DOUBLE_EQ(RPValues(1), -1.0) << "the value of the last good pass stays";

  SetUp();
  SetParameters({"P=Z+1"});
  RPANALYS(marks);
  EXPECT_EQ(ErrorText, "RP EXPRESSION ILLEGAL:");
  EXPECT_EQ(ErrorLine, "P=Z+1");
  EXPECT_EQ(RunParameters.ErrorColumn, 3);
}

TEST_F(ExpressionsTest, ParameterDerivativesComeFromTheDerivativeValues) {
  SetParameters({"R=B'*2"});
  // A stale mark on an unknown that no parameter refers to, planted to see whether RPANALYS starts
  // from clean marks.
  marks(4) = -1;
  RPANALYS(marks);
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(marks(2), -1);
  EXPECT_EQ(marks(4), 0) << "cleared on entry";
  RPDerivativeIndex.allocate(1, 5);
  // RPVALUES is given only the time and the species values, so derivatives reach it through these
  // globals: unknown 2 is mapped to slot 1, and the caller must fill that slot before each pass.
  // With 1.5 there, B'*2 gives 3.
  RPDerivativeIndex(2) = 1;
  RPDerivativeValues.allocate(1);
  RPDerivativeValues(1) = 0.0;
  RPVALUES(0.0, y);
  EXPECT_DOUBLE_EQ(RPValues(1), 0.0);
  RPDerivativeValues(1) = 1.5;
  RPVALUES(0.0, y);
  EXPECT_DOUBLE_EQ(RPValues(1), 3.0);
}

}  // namespace
}  // namespace solvarion
