// ATOMIC: turns the stored expression texts into token codes. Every name is
// resolved here, once per run, so the evaluator only indexes arrays.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/base/common.h"
#include "engine/base/text_routines.h"
#include "engine/input/block_readers.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/translation.h"
#include "engine/kinetics/expr_workspace.h"
#include "engine/kinetics/expressions.h"

namespace solvarion {

// Scans each record from left to right, one token at a time: the first character picks the
// handler, which writes one code and moves the shared column in ExprWork past what it read.
// Positive codes are operands, either the position of a constant or an index into a band of run
// data; zero and negative codes are operator classes for the evaluator's stacks. Unknown names and
// operands side by side are refused here, while bracket balance is left to the evaluator. The name
// lists must be filled before compiling, and the codes hold only while those lists and the band
// width stay unchanged.
ExpressionWorkspace ExprWork;

// Any kind other than plot and exchange gets the refreshable-parameter records. The result is a
// reference to the global collection, so the evaluator sees the codes ATOMIC wrote there.
Array1<TokenRecord>& CodeCollection(int kind) {
  switch (kind) {
    case KIND_PLOT: return PECode;
    case KIND_EXCHANGE: return ExchangeCode;
    default: return RPCode;
  }
}


namespace {

// Stored name without trailing blanks; empty names never match.
std::string_view StoredName(const std::string& s) {
  auto n = s.find_last_not_of(' ');
  return n == std::string::npos ? std::string_view() : std::string_view(s).substr(0, n + 1);
}

// "(" is left out on purpose: a species or symbol that shares its name with a function does not
// match in front of an argument list, so the function lookup still gets its turn.
bool IsNameFollower(char c) { return std::string_view("+-*/^')").find(c) != std::string_view::npos; }

// Reads a number token the way a Fortran "(Fw.0)" edit reads it: digits
// with at most one point (no implied decimals), optionally an exponent
// introduced by E, D, e or d, or by a sign alone. Anything else fails.
bool ReadNumber(std::string_view s, double& value) {
  std::string norm;
  std::size_t i = 0;
  int digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') { norm += s[i++]; ++digits; }
  if (i < s.size() && s[i] == '.') {
    norm += s[i++];
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { norm += s[i++]; ++digits; }
  }
  if (digits == 0) return false;
  if (i < s.size()) {
    char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++i;
    else if (c != '+' && c != '-') return false;
    // from_chars knows only "e" as exponent mark, so D, d, E and a bare sign are all rewritten to
    // it: "2D3" becomes "2e3" and gives 2000.
    norm += 'e';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) norm += s[i++];
    int expDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { norm += s[i++]; ++expDigits; }
    if (expDigits == 0 || i != s.size()) return false;
  }
  const char* first = norm.data();
  const char* last = norm.data() + norm.size();
  auto [ptr, ec] = std::from_chars(first, last, value);
  // An out-of-range number such as 1E999 sets ec and fails here instead of entering the constants
  // as infinity.
  return ec == std::errc() && ptr == last && std::isfinite(value);
}

// Compiles one record; false after a failure (error texts filled).
class RecordCompiler {
 public:
  // The evaluator asks OperandBandWidth() again when it decodes, so the width must not change
  // between compiling a record and evaluating it.
  RecordCompiler(int kind, TokenRecord& rec, Array1<int>& marks)
      : kind_(kind), rec_(rec), marks_(marks), W_(OperandBandWidth()) {}

  bool run() {
    ExpressionWorkspace& ws = ExprWork;
    // The stored text never carries padding; L is its length.
    rec_.Text = Trim(rec_.Text);
    rec_.L = static_cast<int>(rec_.Text.size());
    const int L = rec_.L;
    // Every handler that succeeds consumes at least one column and adds at most one constant, so L
    // entries suffice; codes and columns get one more for the end marker.
    rec_.TokenTexts.allocate(1, L);
    rec_.TokenCodes.allocate(1, L + 1);
    rec_.TokenColumns.allocate(1, L + 1);
    rec_.Constants.allocate(1, L);
    nt_ = 0;
    nc_ = 0;

    ws.BufferLength = std::max({LineLength, RunParameters.IonicTextLength, L});
    ws.Buffer.assign(static_cast<std::size_t>(ws.BufferLength), ' ');
    ws.Buffer.replace(0, rec_.Text.size(), rec_.Text);
    const char startMark = kind_ == KIND_PLOT ? ':' : '=';
    auto mark = rec_.Text.find(startMark);
    // The scan starts behind the first mark. In "R=K1*A" the mark has offset 1, so P becomes 3,
    // the column of "K"; without a mark the whole text is the expression.
    ws.P = mark == std::string::npos ? 1 : static_cast<int>(mark) + 2;

    while (ws.P <= L) {
      ws.Ch = at(ws.P);
      ++nt_;
      rec_.TokenColumns(nt_) = ws.P;
      bool ok;
      if (std::string_view("0123456789.").find(ws.Ch) != std::string_view::npos) ok = number();
      else if (std::string_view("+-*/^()").find(ws.Ch) != std::string_view::npos) ok = op();
      else if (ws.Ch == '{') ok = brace();
      else ok = name();
      if (!ok) return false;
    }
    if (nt_ == 0) return fail(ws.P);
    // Code 0 ends the evaluator's loop, which has no other bound. Its column is the text length,
    // so errors found only at the end point at the last character.
    rec_.TokenCodes(nt_ + 1) = 0;
    rec_.TokenColumns(nt_ + 1) = static_cast<int>(Trim(rec_.Text).size());
    // Two operands need an operator between them: "{TEND}2" yields two positive codes and fails at
    // the column of the 2.
    for (int k = 2; k <= nt_; ++k)
      if (rec_.TokenCodes(k) > 0 && rec_.TokenCodes(k - 1) > 0) return fail(rec_.TokenColumns(k));
    return true;
  }

 private:
  // Columns outside the buffer read as a blank, so callers may look one past the end without a
  // check of their own.
  char at(int col) const {
    const std::string& b = ExprWork.Buffer;
    return col >= 1 && col <= static_cast<int>(b.size()) ? b[static_cast<std::size_t>(col - 1)] : ' ';
  }
  bool fail(int column) {
    std::string text(ExpressionKindWord(kind_));
    text += " EXPRESSION ILLEGAL:";
    SetError(text, rec_.Text.substr(0, LineLength), column);
    return false;
  }
  // Codes 1..L are constants; the bands follow from L + 1. With L = 5 and W_ = 10, band 1 index 3
  // gives 5 + 1 + 10 + 3 = 19, and the evaluator takes 19 - 6 = 13, which lies in band 1, and
  // recovers 3. Any change here must be mirrored in operandValue.
  int operand(int band, int index) const { return rec_.L + 1 + band * W_ + index; }
  int addConstant(double v) {
    rec_.Constants(++nc_) = v;
    return nc_;
  }

  bool number() {
    ExpressionWorkspace& ws = ExprWork;
    const int L = rec_.L;
    int q = ws.P + 1;
    while (q <= L) {
      char c = at(q);
      if (std::string_view("*/^()").find(c) != std::string_view::npos) break;
      // A sign belongs to the number only right after an exponent letter: "1.5E-3+A" gives the
      // token "1.5E-3", while "1.5-3" is split into a subtraction.
      if ((c == '+' || c == '-') && std::string_view("DEde").find(at(q - 1)) == std::string_view::npos) break;
      ++q;
    }
    std::string_view text(ws.Buffer.data() + ws.P - 1, static_cast<std::size_t>(q - ws.P));
    ws.P = q;
    double v = 0.0;
    if (text.find(',') != std::string_view::npos || !ReadNumber(text, v)) return fail(q);
    rec_.TokenCodes(nt_) = addConstant(v);
    return true;
  }

  bool op() {
    ExpressionWorkspace& ws = ExprWork;
    char c = ws.Ch;
    // A leading sign is unary and gets its own class. NPRIOR ranks P and M above "^", so -R^2 is
    // evaluated as (-R)^2.
    if ((c == '+' || c == '-') && (nt_ == 1 || rec_.TokenCodes(nt_ - 1) == -7)) c = c == '+' ? 'P' : 'M';
    // The negated position in TokenClasses is the code; the evaluator indexes the same string with
    // it to get the character back, so reordering that string changes both sides.
    rec_.TokenCodes(nt_) = -static_cast<int>(TokenClasses.find(c));
    ws.P += 1;
    return true;
  }

  bool brace() {
    ExpressionWorkspace& ws = ExprWork;
    const int open = ws.P;
    auto close = ws.Buffer.find('}', static_cast<std::size_t>(ws.P));
    if (close == std::string::npos) return fail(ws.BufferLength + 1);
    const int closeCol = static_cast<int>(close) + 1;
    std::string content = ws.Buffer.substr(static_cast<std::size_t>(ws.P), close - static_cast<std::size_t>(ws.P));
    // Keywords are compared in capitals, but species and yield names below are compared with the
    // original content and so keep their letter case.
    std::string upper = CAPS_COPY(content);
    ws.P = closeCol + 1;
    const RunParametersRecord& rp = RunParameters;
    int code = 0;
    if (upper == "CONVERT") {
      // The conversion factor in use: the case's number, or the present
      // value of the refreshable parameter that CONVERT=<name names.
      const std::string convertName = Trim(ConvertUnitText);
      if (convertName.empty()) {
        code = addConstant(rp.CaseConvert);
      } else {
        // The parameter is stored as an operand, not as a constant, so its current value is read
        // at each evaluation. If no name fits, code stays 0 and the brace is refused below.
        const int nr = std::min(rp.RPCount, RPNames.size());
        for (int k = 1; k <= nr && code == 0; ++k)
          if (Trim(RPNames(k)) == convertName) code = operand(8, k);
      }
    } else if (upper == "TSTART") {
      code = addConstant(rp.CaseTStart);
    } else if (upper == "TEND") {
      code = addConstant(rp.CaseTEnd);
    } else if (upper.size() >= 2 && upper[0] == 'G' && upper[1] == '(') {
      if (upper.back() != ')' || upper.size() < 3) return fail(closeCol);
      // Drops "G(" and ")": for "G(H2)" the length is 5 - 3 = 2, leaving "H2". The check above
      // guarantees at least three characters, so the length cannot go negative.
      std::string_view x = std::string_view(content).substr(2, content.size() - 3);
      int n = std::min(rp.GValueLineCount, GValueNames.size());
      for (int k = 1; k <= n && code == 0; ++k)
        if (!x.empty() && StoredName(GValueNames(k)) == x) code = operand(2, k);
    } else if (upper.size() >= 3 && upper[0] == 'G' && upper[2] == '(' && upper.back() == ')') {
      // An index above W_ runs on into bands 4 to 6; the evaluator reads bands 3 to 6 as one
      // continuous range.
      int n = std::min(rp.IsotopeGCount, IsotopeGNames.size());
      for (int k = 1; k <= n && code == 0; ++k)
        if (StoredName(IsotopeGNames(k)) == content) code = operand(3, k);
    } else if (upper.size() == 9 && upper.compare(0, 8, "DOSERATE") == 0) {
      auto t = std::string_view("ABGN").find(upper[8]);
      if (t != std::string_view::npos) code = operand(7, static_cast<int>(t) + 1);
    }
    if (code == 0 && upper.size() >= 3 && upper[0] == 'G' && upper[1] == '(') return isotopeYieldsOnly(content, open, closeCol);
    if (code == 0) return fail(closeCol);
    rec_.TokenCodes(nt_) = code;
    return true;
  }

  // {G(X)} for a species X whose only yields are the isotopes' ({GA(X)} ..):
  // the message names them; any other unknown brace is illegal at its end.
  bool isotopeYieldsOnly(const std::string& content, int open, int closeCol) {
    const std::string x = content.substr(2, content.size() - 3);
    std::string yields;
    const int n = std::min(RunParameters.IsotopeGCount, IsotopeGNames.size());
    for (int k = 1; k <= n; ++k) {
      const std::string_view g = StoredName(IsotopeGNames(k));
      // A name such as "GA(H2)" has four characters besides the species, which starts at offset 3;
      // for "H2" the sizes 6 and 2 + 4 agree.
      if (g.size() == x.size() + 4 && g.substr(3, x.size()) == x) yields += (yields.empty() ? "{" : ", {") + std::string(g) + "}";
    }
    if (x.empty() || yields.empty()) return fail(closeCol);
    std::string text(ExpressionKindWord(kind_));
    text += " EXPRESSION ILLEGAL: NO G(" + x + ") IS GIVEN, " + x + " HAS ISOTOPE YIELDS ONLY: " + yields + " IN:";
    SetError(text, rec_.Text.substr(0, LineLength), open);
    return false;
  }

  // Length of NAME when it stands at column P, followed by the end of the
  // text or by an operator, apostrophe or ")"; 0 otherwise.
  int matchAt(std::string_view name) const {
    const ExpressionWorkspace& ws = ExprWork;
    if (name.empty()) return 0;
    const int len = static_cast<int>(name.size());
    // The name must end within the text itself; without this a match could reach into the blank
    // padding.
    if (ws.P - 1 + len > rec_.L) return 0;
    if (std::string_view(ws.Buffer).substr(static_cast<std::size_t>(ws.P - 1), name.size()) != name) return 0;
    // The follower test keeps "H2" from matching the start of "H2O", since "O" cannot follow a
    // name.
    const int next = ws.P + len;
    return next > rec_.L || IsNameFollower(at(next)) ? len : 0;
  }

  // The order of the lists decides: a species hides a symbol of the same name, and a symbol hides
  // a parameter. Within a list the first entry that fits wins, not the longest.
  bool name() {
    ExpressionWorkspace& ws = ExprWork;
    const RunParametersRecord& rp = RunParameters;
    const int first = ws.P;

    // 1. TIME, the species, TEMP, TEMP2.
    if (SpeciesNames.allocated()) {
      int hi = std::min(rp.SpeciesCount + 2, SpeciesNames.ubound());
      for (int i = std::max(0, SpeciesNames.lbound()); i <= hi; ++i) {
        int len = matchAt(StoredName(SpeciesNames(i)));
        if (len == 0) continue;
        ws.P += len;
        if (at(ws.P) == '\'' && ws.P <= rec_.L) {
          // Only integrated unknowns have a derivative, so TIME is refused here, as is any
          // derivative in an exchange equation.
          if (i < 1 || i > rp.UnknownCount || kind_ == KIND_EXCHANGE) return fail(ws.P);
          rec_.TokenCodes(nt_) = operand(1, i);
          // INTEGRAT gives each marked unknown a place in the derivative index arrays, through
          // which the evaluator finds the value; an unmarked one would have no place there.
          if (i >= marks_.lbound() && i <= marks_.ubound()) marks_(i) = -1;
          ws.P += 1;
        } else {
          rec_.TokenCodes(nt_) = operand(0, i);
        }
        return true;
      }
    }
    // 2. Symbolic constants: their values become constants of the record.
    int ns = std::min({rp.SymbolCount, SymbolNames.size(), SymbolValues.size()});
    for (int k = 1; k <= ns; ++k) {
      int len = matchAt(StoredName(SymbolNames(k)));
      if (len == 0) continue;
      ws.P += len;
      if (ws.P <= rec_.L && at(ws.P) == '\'') return fail(ws.P);
      // The value is copied now, so a later change of SymbolValues has no effect until the record
      // is compiled again.
      rec_.TokenCodes(nt_) = addConstant(SymbolValues(k));
      return true;
    }
    // 3. Refreshable parameters.
    int nr = std::min(rp.RPCount, RPNames.size());
    for (int k = 1; k <= nr; ++k) {
      int len = matchAt(StoredName(RPNames(k)));
      if (len == 0) continue;
      ws.P += len;
      if (ws.P <= rec_.L && at(ws.P) == '\'') return fail(ws.P);
      rec_.TokenCodes(nt_) = operand(8, k);
      return true;
    }
    // 4. A function: the text up to the next "(" must be one of the names.
    auto paren = std::string_view(ws.Buffer).substr(0, static_cast<std::size_t>(rec_.L)).find('(', static_cast<std::size_t>(first - 1));
    if (paren == std::string_view::npos) return fail(first);
    std::string fname = ws.Buffer.substr(static_cast<std::size_t>(first - 1), paren - static_cast<std::size_t>(first - 1));
    double unused = 0.0;
    int status = 0;
    // Flag 0 checks the name only; the argument is not known until evaluation.
    FUNCEVAL(fname, 0, 0.0, unused, status);
    if (status != 0) return fail(first);
    rec_.TokenCodes(nt_) = -1;
    rec_.TokenTexts(nt_) = fname;
    // P is left on the "(", which becomes the next token, so the argument is compiled like any
    // bracketed expression.
    ws.P = static_cast<int>(paren) + 1;
    return true;
  }

  int kind_;
  TokenRecord& rec_;
  Array1<int>& marks_;
  int W_;
  // Tokens so far; run() raises it before calling a handler, so it is already the slot the handler
  // fills.
  int nt_ = 0;
  int nc_ = 0;
};

}  // namespace

// Marks are cleared once and then gathered over all records, even if the collection is not
// allocated. Nothing is returned: callers must test ErrorSet() before they use the codes, as the
// loop ends at the first bad record.
void ATOMIC(int kind, Array1<TokenRecord>& collection, int count, Array1<int>& marks) {
  for (int& m : marks) m = 0;
  if (!collection.allocated()) return;
  const int n = std::min(count, collection.ubound());
  for (int r = std::max(1, collection.lbound()); r <= n; ++r) {
    RecordCompiler compiler(kind, collection(r), marks);
    if (!compiler.run()) return;
  }
}

}  // namespace solvarion
