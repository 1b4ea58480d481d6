// Arithmetic expressions of a case: plot expressions, exchange equations and
// refreshable parameters. The block readers store each line's text in a
// TokenRecord; before integration ATOMIC compiles it into integer token
// codes (all names resolved once), EVALUATE then runs those codes many times
// per step, and RPANALYS / RPVALUES order and evaluate the refreshable
// parameters. Compiler and evaluator are not reentrant: one run at a time.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "engine/driver/arrays.h"

namespace solvarion {

// ---- Expression kinds (the integer kind of ATOMIC and EVALUATE) ----
constexpr int KIND_PLOT = 0;      // PECode,       "PE<n>:expression"
constexpr int KIND_EXCHANGE = 1;  // ExchangeCode, "D(x)/DT=expression"
constexpr int KIND_RP = 2;        // RPCode,       "<name=expression" (stored after "<")
// "PLOT", "EXCHANGE" or "RP": the word that begins every message of the kind.
std::string_view ExpressionKindWord(int kind);

// ---- One compiled expression ----
// Token codes: 0 end; -1 function "F" (name in TokenTexts); -2 "^", -3 "*",
// -4 "/", -5 "+", -6 "-", -7 "(", -8 ")", -9 unary "P", -10 unary "M"
// (class character = TokenClasses[-code]). 1..L: entry of Constants.
// Above L: operand L + 1 + b*W + i, W = OperandBandWidth(), band b:
//   0 TIME (i=0), species i, TEMP (SpeciesCount+1), TEMP2 (SpeciesCount+2)
//   1 derivative of unknown i        2 {G(x)}, G line i
//   3..6 {Gt(x)}, isotope yield i     7 {DOSERATEt}, t = A,B,G,N -> i = 1..4
//   8 refreshable parameter i
struct TokenRecord {
  int L = 0;                       // length of Text
  std::string Text;                // the whole stored line, prefix included
  Array1<std::string> TokenTexts;  // 1..L: function name as written, else empty
  Array1<int> TokenCodes;          // 1..L+1: codes; the entry after the last token is 0
  Array1<int> TokenColumns;        // 1..L+1: 1-based column of each token; end entry = text length
  Array1<double> Constants;        // 1..L: numbers, symbolic constants, brace constants
};

// Width W of one operand band: SpeciesCount + 2, widened where the counts of
// yields (or fewer than two species) would let one band reach into the next.
// Band 0 (time, species, temperatures) is the same whatever W is.
int OperandBandWidth();

// Operator class characters by minus the code.
inline constexpr std::string_view TokenClasses = ".F^*/+-()PM";

// Stores TEXT less trailing blanks as the record's text (the block readers'
// use). The record's token arrays are left alone.
void STOE(std::string_view text, TokenRecord& record);
// The record's text.
std::string ETOS(const TokenRecord& record);

// ---- Compiled collections (1-based, one record per line) ----
extern Array1<TokenRecord> PECode;        // PELineCount, in ascending PE number
extern Array1<TokenRecord> ExchangeCode;  // ExchangeLineCount
extern Array1<TokenRecord> RPCode;        // RPCount, in RPNames order
// Refreshable parameter indexes in dependency order (1..RPCount).
extern Array1<int> RPOrder;

// ---- Compiler ----
// Compiles records 1..count of COLLECTION (PECode, ExchangeCode or RPCode
// for kind 0, 1, 2). MARKS holds one entry per unknown (1..UnknownCount):
// cleared here, -1 for every unknown whose derivative ("X'") is compiled.
// First failure: ErrorText "<KIND> EXPRESSION ILLEGAL:", ErrorLine the text,
// ErrorColumn the column; the later records stay uncompiled.
void ATOMIC(int kind, Array1<TokenRecord>& collection, int count, Array1<int>& marks);

// ---- Evaluator ----
// Value of record INDEX of the collection of KIND at time T. Y: the unknowns,
// Y[i-1] = unknown i. D: derivative values, addressed through
// PEDerivativeIndex (kind 0) or RPDerivativeIndex (kinds 1, 2); D[m-1] =
// position m. On failure ErrorText/ErrorLine/ErrorColumn are filled and
// VALUE is left unchanged.
void EVALUATE(int kind, int index, double t, std::span<const double> y,
              std::span<const double> d, double& value);
// Priority of an operator class character.
int NPRIOR(char op);
// a op b for "+-*/^", op a for "P" and "M". Clears
// RunParameters.ArithmeticOK on a zero divisor or an illegal power.
double RESOP(char op, double a, double b = 0.0);
// Intrinsic function NAME (first five characters, any case). STATUS: 0 ok,
// 1 unknown name, 2 argument outside the domain (VALUE unchanged).
// EVALUATE_FLAG 0: only check the name.
void FUNCEVAL(std::string_view name, int evaluateFlag, double x, double& value, int& status);

// ---- Refreshable parameters ----
// Checks the names, resolves ConvertUnitText into
// RunParameters.ConvertRPIndex, compiles RPCode (marks as for ATOMIC) and
// builds RPOrder; refuses circular definitions with
// "RP ERROR: CIRCULAR DEFINITION DETECTED".
void RPANALYS(Array1<int>& marks);
// True when the codes of parameter I reference parameter J.
bool REFRLINK(int i, int j);
// Evaluates every parameter in RPOrder into RPValues, derivative values from
// RPDerivativeValues; stops at the first failure (ErrorText set).
void RPVALUES(double t, std::span<const double> y);

// Releases PECode, ExchangeCode, RPCode and RPOrder (run-data cleanup).
void ReleaseExpressions();

}  // namespace solvarion
