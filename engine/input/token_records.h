// The stored expressions of a case as the block readers keep them: plot
// expressions, exchange equations and refreshable parameters, one
// TokenRecord per line. The readers store the texts; the compiler and the
// evaluator (engine/kinetics/expressions.h) fill and read the token codes.
#pragma once
#include <string>
#include <string_view>

#include "engine/base/arrays.h"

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

// Releases PECode, ExchangeCode, RPCode and RPOrder (run-data cleanup).
void ReleaseExpressions();

}  // namespace solvarion
