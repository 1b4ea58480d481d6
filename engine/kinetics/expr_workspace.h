// Working state shared by the expression compiler, evaluator and the
// refreshable-parameter routines. The compiler's scan state is module-level
// (one run at a time uses it); it is kept in one record instead of scattered
// statics so that it is visible and resettable.
#pragma once
#include <string>

#include "engine/kinetics/expressions.h"

namespace solvarion {

struct ExpressionWorkspace {
  // Compiler scan state.
  std::string Buffer;  // working text, blank-padded to BufferLength
  int BufferLength = 0;
  int P = 0;           // current column (1-based)
  char Ch = ' ';       // character at P
};
extern ExpressionWorkspace ExprWork;

// The collection compiled for KIND (PECode, ExchangeCode, RPCode).
Array1<TokenRecord>& CodeCollection(int kind);

}  // namespace solvarion
