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

#include "engine/input/token_records.h"

namespace solvarion {

// ---- Compiler ----
// Compiles records 1..count of COLLECTION (PECode, ExchangeCode or RPCode
// for kind 0, 1, 2). MARKS holds one entry per unknown (1..UnknownCount):
// cleared here, -1 for every unknown whose derivative ("X'") is compiled.
// First failure: ErrorText "<KIND> EXPRESSION ILLEGAL:", ErrorLine the text,
// ErrorColumn the column; the later records stay uncompiled.
void ATOMIC(int kind, Array1<TokenRecord>& collection, int count, Array1<int>& marks);

// Warns (RUNWARNING, worker only) once for every compiled expression whose
// unary minus stands before a power: -R^2 is read as (-R)^2.
void SIGNEDPOWERS();

// ---- Evaluator ----
// Value of record INDEX of the collection of KIND at time T. Y: the unknowns,
// Y[i-1] = unknown i. D: derivative values, addressed through
// PEDerivativeIndex (kind 0) or RPDerivativeIndex (kinds 1, 2); D[m-1] =
// position m. On failure ErrorText/ErrorLine/ErrorColumn are filled and
// VALUE is left unchanged.
void EVALUATE(int kind, int index, double t, std::span<const double> y,
              std::span<const double> d, double& value);
// The syntax part of EVALUATE alone: record INDEX of KIND is run through
// the evaluator's stacks with every operand taken as 1.0 and no operation
// computed. False with EVALUATE's message when the evaluation would find the
// expression ill-formed, whatever the values.
bool EXPRESSION_SYNTAX(int kind, int index);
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


}  // namespace solvarion
