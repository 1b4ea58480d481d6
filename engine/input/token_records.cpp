// Storage of the stored expressions and the small routines the block readers
// and the compiler share on them.
#include "engine/input/token_records.h"

#include <algorithm>

#include "engine/base/common.h"
#include "engine/base/text_routines.h"

namespace solvarion {

Array1<TokenRecord> PECode;
Array1<TokenRecord> ExchangeCode;
Array1<TokenRecord> RPCode;
Array1<int> RPOrder;

std::string_view ExpressionKindWord(int kind) {
  switch (kind) {
    case KIND_PLOT: return "PLOT";
    case KIND_EXCHANGE: return "EXCHANGE";
    default: return "RP";
  }
}

int OperandBandWidth() {
  const RunParametersRecord& rp = RunParameters;
  return std::max({rp.SpeciesCount + 2, 4, rp.GValueLineCount, (rp.IsotopeGCount + 3) / 4});
}

void STOE(std::string_view text, TokenRecord& record) {
  record.Text = Trim(std::string(text));
  record.L = static_cast<int>(record.Text.size());
}

std::string ETOS(const TokenRecord& record) { return record.Text; }

void ReleaseExpressions() {
  PECode.release();
  ExchangeCode.release();
  RPCode.release();
  RPOrder.release();
}

}  // namespace solvarion
