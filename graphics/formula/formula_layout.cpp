// Formula layout and drawing: levels and sizes of the items, then the
// recursive drawing from the root, and the trace file of debug mode.
#include "graphics/formula/formula_layout.h"

#include <cmath>
#include <cstdio>

#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/input/translation.h"
#include "graphics/formula/reach_canvas.h"
#include "graphics/measuring_canvas.h"

namespace solvarion::ui {

FormulaFontsRecord FormulaFonts;
LevelHeightsRecord LevelHeights;
FormulaDrawStateRecord FormulaDrawState;

namespace {

constexpr char MiddleDot = '\xB7';

std::string RightTrimmed(std::string s) {
  const std::size_t end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Draws TEXT at (X, Y); references must name items below BOUND (a part of
// item k only refers to items made before it).
void DrawText(const std::string& text, int x, int y, int& xend, int level, int bound);

void Trace(const std::string& line) {
  if (FormulaDrawState.TraceOn && FormulaDrawState.Trace.is_open()) FormulaDrawState.Trace << line << '\n';
}

// A species name drawn as a chemical formula: element counts lowered, the
// charge group raised above the last count. G: position (0-based) of the
// charge group's "[", npos when there is none.
void DrawSpeciesFormula(Canvas& dc, const std::string& t, int& x, int y, int level, std::size_t g) {
  const int sub = std::max(2, std::min(level + 1, 3));
  const int normal = std::min(level, 3);
  const std::size_t walkEnd = g == std::string::npos ? t.size() : g + 1;
  std::size_t written = 0;  // characters before this one are written
  bool bracket = false;
  for (std::size_t i = 0; i < walkEnd; ++i) {
    const char c = t[i];
    if (c == '[') bracket = true;
    else if (c == ']') bracket = false;
    else if (IsDigit(c) && !bracket && i >= written) {
      std::size_t end = i;
      while (end < walkEnd && IsDigit(t[end])) ++end;
      PRINT_L(dc, x, y, t.substr(written, i - written));
      const int digitX = x;
      SelectFormulaFont(dc, sub);
      PRINT_L(dc, x, y + 6, t.substr(i, end - i));
      SelectFormulaFont(dc, normal);
      // A single count right before a charge: the charge goes above it.
      if (g != std::string::npos && end - i == 1 && end < t.size() && t[end] == '[' &&
          !(end + 1 < t.size() && IsDigit(t[end + 1])))
        x = digitX;
      written = end;
      i = end - 1;
    }
  }
  const bool chargeFollows = g != std::string::npos && !(written + 1 < t.size() && IsDigit(t[written + 1]));
  if (!chargeFollows) {
    if (written < t.size()) PRINT_L(dc, x, y, t.substr(written));
    return;
  }
  if (written < g) PRINT_L(dc, x, y, t.substr(written, g - written));
  for (std::size_t i = g + 1; i < t.size(); ++i) {
    const char c = t[i];
    if (c == ']') {
      if (i + 1 < t.size()) PRINT_L(dc, x, y, t.substr(i + 1));
      return;
    }
    if (c == '+') {
      PRINT_L(dc, x, y - 7, "+");
    } else if (c == '-') {
      int xm = x + 1;
      PRINT_L(dc, xm, y - 9, "-");
      x = xm;
    } else {
      PRINT_L(dc, x, y, std::string(1, c));
    }
  }
}

// True when TEXT, or an item it refers to (below BOUND), holds a charge
// group that DrawPlain raises above the line (protected as "[m", "[p", "[z").
bool HoldsRaisedCharge(const std::string& text, int bound, int depth = 0) {
  for (const char* mark : {"[m", "[p", "[z"})
    if (text.find(mark) != std::string::npos) return true;
  if (depth > MaxExpressionItems) return false;
  for (std::size_t p = text.find('\\'); p != std::string::npos; p = text.find('\\', p + 1))
    if (const int k = ReferenceAt(text, p, bound))
      if (HoldsRaisedCharge(ExpressionItems[k].left_part, k, depth + 1) ||
          HoldsRaisedCharge(ExpressionItems[k].right_part, k, depth + 1))
        return true;
  return false;
}

// How far a root's bar rises above its usual place so that a charge raised
// in the radicand stays under it (a charge on the bar reads as part of the
// root sign).
int RootBarLift(const ExpressionItem& it, int bound) { return HoldsRaisedCharge(it.right_part, bound) ? 10 : 0; }

bool IsSpeciesName(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos || !SpeciesNames.allocated()) return false;
  const std::string name = RightTrimmed(text.substr(first));
  const int n = std::min(RunParameters.SpeciesCount, SpeciesNames.ubound());
  for (int k = 1; k <= n; ++k)
    if (RightTrimmed(SpeciesNames(k)) == name) return true;
  return false;
}

// Plain text: middle dots, spaced signs, restored charge signs, species formulas.
void DrawPlain(const std::string& text, int x, int y, int& xend, int level) {
  Canvas& dc = *FormulaDrawState.DrawDC;
  std::string t;
  for (char c : text) {
    if (c == '*') t += MiddleDot;
    else if (c == '+') t += " + ";
    else if (c == '-') t += " - ";
    else t += c;
  }
  if (t.size() > 1000) t.resize(1000);
  std::size_t g = std::string::npos;
  for (const char* mark : {"[z", "[m", "[p"}) {
    const std::size_t at = t.find(mark);
    if (at != std::string::npos && at > 0 && (g == std::string::npos || at > g)) g = at;
  }
  if (g != std::string::npos) {
    for (std::size_t i = g + 1; i < t.size() && t[i] != ']'; ++i) {
      if (t[i] == 'p') t[i] = '+';
      else if (t[i] == 'm') t[i] = '-';
    }
  }
  SelectFormulaFont(dc, std::min(level, 3));
  // A species after signs (a minus after "(": "-OH[-]") is typeset as a
  // species after any operator is; the signs go before it.
  std::size_t first = t.find_first_not_of(" +-\xB7");
  if (first == std::string::npos || (g != std::string::npos && g < first) || !IsSpeciesName(t.substr(first)))
    first = t.find_first_not_of(' ');
  if (first != std::string::npos && IsSpeciesName(t.substr(first))) {
    if (t.find_first_not_of(' ') < first) PRINT_L(dc, x, y, t.substr(0, first));
    const std::string name = RightTrimmed(t.substr(first));
    DrawSpeciesFormula(dc, name, x, y, level, g == std::string::npos ? g : g - first);
  } else {
    PRINT_L(dc, x, y, t);
  }
  xend = x + 2;
}

// "(" or ")" in the parenthesis font: big ones for contents of 31 pixels or more.
void Parenthesis(int& x, int y, int level, int contentHeight, const char* which) {
  Canvas& dc = *FormulaDrawState.DrawDC;
  const bool big = contentHeight >= 31;
  SelectFormulaFont(dc, big ? -1 : std::min(level, 3));
  PRINT_L(dc, x, big ? y - LevelHeights(-1) / 3 : y, which);
}

// The item a part is, when it is one reference alone (0 otherwise).
int WholeReference(const std::string& part, int bound) {
  const std::string t = RightTrimmed(part);
  const std::size_t first = t.find_first_not_of(' ');
  return first != std::string::npos && t.size() - first == 4 ? ReferenceAt(t, first, bound) : 0;
}

// Whether PART, a side of a fraction set on one line, is shown in
// parentheses, so that the line reads as it is computed. A deep fraction:
// a sum or a difference on either side, on the right a product and a
// quotient too (a/(b*c) is no a/b*c), the denominator's own parentheses
// having been dropped for the bar it would have had. A run a/b/c reads as
// computed as it stands, but a number in E notation in it is a product of
// its mantissa and a power of ten: a/(3*10^-2)/b, not a/3*10^-2/b.
bool InlineNeedsGroup(const std::string& part, int bound, bool denominator, bool run = false) {
  const int k = WholeReference(part, bound);
  if (!k) return false;
  const ExpressionItem& it = ExpressionItems[k];
  if (run) return it.op == op_times;
  switch (it.op) {
    case op_minus: case op_plus: return !RightTrimmed(it.left_part).empty();
    case op_equals: case op_colon: case op_quote: return true;
    case op_times: case op_fraction: case op_inline_fraction: return denominator;
    default: return false;
  }
}

void DrawItemNumber(int k, int X, int Y, int& xend, int level) {
  ExpressionItem& it = ExpressionItems[k];
  Canvas& dc = *FormulaDrawState.DrawDC;
  int x = X;
  auto part = [&](const std::string& text, int px, int py, int partLevel) {
    int end = px;
    DrawText(text, px, py, end, partLevel, k);
    return end;
  };
  const int Rh = it.right_dims.ih, Lh = it.left_dims.ih;
  switch (it.op) {
    case op_group:
      Parenthesis(x, Y, level, Rh, "(");
      x = part(it.right_part, x, Y, it.right_level);
      Parenthesis(x, Y, level, Rh, ")");
      break;
    case op_times:
      x = part(it.left_part, x, Y, it.left_level);
      x = part("*", x, Y, level);
      x = part(it.right_part, x, Y, it.right_level);
      break;
    case op_fraction:
      if (it.font <= 2) {
        // Numerator and denominator centred on each other, 2 pixels above
        // and below the bar (8 pixels below the top line) however tall
        // they are: a raised charge of the denominator under the bar too.
        const ItemBox& n = it.left_box;
        const ItemBox& m = it.right_box;
        const int d = (m.width - n.width) / 2;
        const int bar = Y + 8;
        const int yn = bar - 2 - n.bottom;
        const int yd = bar + 2 - m.top;
        const int xn = part(" " + it.left_part, X + std::max(d, 0), yn, it.left_level);
        const int xd = part(" " + it.right_part, X + std::max(-d, 0), yd, it.right_level);
        const int xr = std::max(xn, xd);
        dc.polyline({{X, bar}, {xr, bar}, {X, bar}});
        x = xr + 5;
      } else {
        // Deep: on one line, each side in parentheses where the line would
        // read otherwise.
        const bool groupLeft = InlineNeedsGroup(it.left_part, k, false);
        const bool groupRight = InlineNeedsGroup(it.right_part, k, true);
        if (groupLeft) Parenthesis(x, Y, it.font, Lh, "(");
        x = part(it.left_part, x, Y, it.font);
        if (groupLeft) Parenthesis(x, Y, it.font, Lh, ")");
        SelectFormulaFont(dc, std::min(it.font, 3));
        PRINT_L(dc, x, Y, "/");
        if (groupRight) Parenthesis(x, Y, it.font, Rh, "(");
        x = part(it.right_part, x, Y, it.font);
        if (groupRight) Parenthesis(x, Y, it.font, Rh, ")");
      }
      break;
    case op_power: {
      x = part(it.left_part, x, Y, it.left_level);
      // The exponent stands above the middle of the base: 8 pixels up, or
      // as far as its lowest part needs (a fraction in it).
      const int raise = std::max(8, it.right_box.bottom - (LevelHeights(it.left_level) / 2 - 1));
      x = part(it.right_part, x, Y - raise, it.right_level);
      break;
    }
    case op_function:
      if (it.left_part == "sqrt") {
        const int y0 = Rh < 31 ? Y : Y - LevelHeights(-1) / 3;
        // The bar over all of the radicand, a raised part of it included
        // (a charge, an exponent); the hook stays on the line.
        const int yr = std::min(y0 - RootBarLift(it, k), it.right_box.top < 0 ? Y + it.right_box.top - 1 : y0);
        // The hook starts at X: nothing drawn before the root is struck through.
        const int hx = X + Rh / 8;
        x = part(it.right_part, hx + 6, Y, it.right_level);
        dc.polyline({{X, y0 + Rh / 3}, {hx, y0 + Rh}, {hx + Rh / 6, yr}, {x, yr}});
      } else {
        if (it.left_part == "log10") {
          SelectFormulaFont(dc, std::min(std::max(it.left_level, 0), 3));
          PRINT_L(dc, x, Y, "log");
          SelectFormulaFont(dc, std::max(2, std::min(it.left_level + 1, 3)));
          PRINT_L(dc, x, Y + 6, "10");
        } else {
          x = part(it.left_part, x, Y, it.left_level);
        }
        Parenthesis(x, Y, level, Rh, "(");
        x = part(it.right_part, x, Y, it.right_level);
        Parenthesis(x, Y, level, Rh, ")");
      }
      break;
    case op_equals: case op_colon: case op_minus: case op_plus: case op_quote: case op_open_brace:
    case op_close_brace: case op_inline_fraction: {
      const bool run = it.op == op_inline_fraction;
      const bool groupLeft = run && InlineNeedsGroup(it.left_part, k, false, true);
      const bool groupRight = run && InlineNeedsGroup(it.right_part, k, true, true);
      if (groupLeft) Parenthesis(x, Y, level, Lh, "(");
      x = part(it.left_part, x, Y, it.left_level);
      if (groupLeft) Parenthesis(x, Y, level, Lh, ")");
      x = part(std::string(1, OperatorCharacters[it.op]), x, Y, level);
      x += 3;
      if (groupRight) Parenthesis(x, Y, level, Rh, "(");
      x = part(it.right_part, x, Y, it.right_level);
      if (groupRight) Parenthesis(x, Y, level, Rh, ")");
      break;
    }
    default:
      break;
  }
  xend = x;
}

void DrawText(const std::string& text, int x, int y, int& xend, int level, int bound) {
  if (FormulaDrawState.TraceOn)
    Trace(Fmt("(3I5)", {x, y, level}) + " \"" + RightTrimmed(text) + "\"");
  xend = x;
  if (level < 0 || !FormulaDrawState.DrawDC) return;
  FormulaDrawState.TopY = std::min(FormulaDrawState.TopY, y);
  FormulaDrawState.BottomY = std::max(FormulaDrawState.BottomY, y + LevelHeights(level));
  const std::size_t p = FindReference(text, bound);
  if (p == std::string::npos) {
    DrawPlain(text, x, y, xend, level);
    return;
  }
  int at = x;
  // Characters in front of the reference (such as the 2 of 2(a+b)) are shown
  // as plain text before it.
  if (text.find_first_not_of(' ') < p) DrawPlain(text.substr(0, p), x, y, at, level);
  const int k = ReferenceAt(text, p, bound);
  DrawItemNumber(k, at, y, xend, level);
  const std::string rest = text.substr(p + 4);
  if (!RightTrimmed(rest).empty()) DrawText(rest, xend, y, xend, level, bound);
}

// What TEXT reaches when drawn at LEVEL from (0, 0), measured on a canvas
// that draws nothing; the items it refers to (below BOUND) are measured by then.
ItemBox MeasurePart(const std::string& text, int level, int bound) {
  FormulaDrawStateRecord& s = FormulaDrawState;
  if (!s.DrawDC || level < 0 || RightTrimmed(text).empty()) return {};
  Canvas* const dc = s.DrawDC;
  const bool trace = s.TraceOn;
  const int top = s.TopY, bottom = s.BottomY;
  MeasuringCanvas nothing(*dc);
  ReachCanvas reach(nothing);
  s.DrawDC = &reach;
  s.TraceOn = false;
  int xend = 0;
  DrawText(text, 0, 0, xend, level, bound);
  s.DrawDC = dc;
  s.TraceOn = trace;
  s.TopY = top, s.BottomY = bottom;
  ItemBox box{0, 0, xend};
  if (reach.reached()) box.top = reach.reach().top, box.bottom = reach.reach().bottom;
  return box;
}

// Sets the level of every item referred to in TEXT.
void PassLevel(const std::string& text, int level, int bound) {
  for (std::size_t p = text.find('\\'); p != std::string::npos; p = text.find('\\', p + 1))
    if (const int k = ReferenceAt(text, p, bound)) ExpressionItems[k].font = level;
}

std::string OperatorTextOf(int op) { return std::string(1, OperatorCharacters[op]); }

}  // namespace

void MakeFormulaFonts(Canvas& dc, const std::string& face, int points) {
  FormulaFonts.Face = RightTrimmed(face).empty() ? "Arial" : RightTrimmed(face);
  FormulaFonts.Points = points;
  const int dpi = static_cast<int>(std::lround(dc.unitsPerCm() * 2.54));
  const int sizes[6] = {2 * points, points, points, points - 2, points - 4, points - 5};
  for (int i = 0; i < 6; ++i) FormulaFonts.CharacterHeight[static_cast<std::size_t>(i)] = std::max(1, sizes[i] * dpi / 72);
  auto measure = [&](int level, const char* text) {
    SelectFormulaFont(dc, level);
    return dc.textExtent(text).y;
  };
  auto& h = LevelHeights.h;
  h[0] = measure(-1, "(");
  h[1] = measure(0, "Hg");
  h[2] = measure(1, "Hg");
  h[3] = h[2] * 10 / 12;
  h[4] = h[2] * 8 / 12;
  h[5] = h[4];
  SelectFormulaFont(dc, 0);
}

void SelectFormulaFont(Canvas& dc, int level) {
  dc.setFont(FormulaFonts.Face, FormulaFonts[std::clamp(level, -1, 4)], false, false, 0);
}

ItemDims DIM_ITEM(const std::string& text, int level) {
  const std::string t = RightTrimmed(text);
  if (t.empty()) return {};
  const int bound = ExpressionItems.count + 1;
  if (t.size() == 4 && ReferenceAt(t, 0, bound)) return ExpressionItems[ReferenceAt(t, 0, bound)].item_dims;
  Canvas* dc = FormulaDrawState.DrawDC;
  if (!dc) return {};
  // Text with references inside (left over when the item table was full):
  // the pieces side by side.
  ItemDims dims;
  std::size_t from = 0;
  while (from < t.size()) {
    const std::size_t p = FindReference(t.substr(from), bound);
    const std::size_t plainEnd = p == std::string::npos ? t.size() : from + p;
    if (plainEnd > from) {
      SelectFormulaFont(*dc, std::max(level, 0));
      const CanvasPoint e = dc->textExtent(t.substr(from, plainEnd - from));
      dims.iw += e.x;
      dims.ih = std::max(dims.ih, e.y);
    }
    if (p == std::string::npos) break;
    const ItemDims& d = ExpressionItems[ReferenceAt(t, plainEnd, bound)].item_dims;
    dims.iw += d.iw;
    dims.iy = std::max(dims.iy, d.iy);
    dims.ih = std::max(dims.ih, d.ih);
    from = plainEnd + 4;
  }
  return dims;
}

void POSITIONEXPRESSION(const std::string& text) {
  ExpressionItemsRecord& t = ExpressionItems;
  for (int i = 1; i <= t.count; ++i) t[i].left_dims = t[i].right_dims = t[i].item_dims = ItemDims{};
  const int bound = t.count + 1;
  if (FindReference(text, bound) == std::string::npos) return;
  PassLevel(text, 0, bound);
  for (int i = t.count; i >= 1; --i) {
    ExpressionItem& it = t[i];
    if (it.op == op_none) continue;
    const int L = it.font;
    if (L < 0) continue;  // the root does not lead here
    if (it.op == op_fraction) {
      if (L <= 2) {
        it.bar_offset = 8;
        it.left_level = it.right_level = std::min(L + 1, 4);
      } else {
        it.left_level = it.right_level = L;
      }
    } else if (it.op == op_power) {
      it.left_level = L;
      it.right_level = std::min(std::max(L, 1) + 1, 4);
    } else {
      it.left_level = it.right_level = L;
    }
    PassLevel(it.left_part, it.left_level, i);
    PassLevel(it.right_part, it.right_level, i);
  }
  Canvas* dc = FormulaDrawState.DrawDC;
  auto width = [&](const std::string& s, int level) {
    if (!dc) return 0;
    SelectFormulaFont(*dc, std::max(level, 0));
    return dc->textExtent(s).x;
  };
  for (int i = 1; i <= t.count; ++i) {
    ExpressionItem& it = t[i];
    if (it.op <= op_none) continue;
    it.left_dims = DIM_ITEM(it.left_part, it.left_level);
    it.right_dims = DIM_ITEM(it.right_part, it.right_level);
    // Plain names, not a structured binding: the lambdas below capture them.
    const int Ly = it.left_dims.iy, Lh = it.left_dims.ih, Lw = it.left_dims.iw;
    const int Ry = it.right_dims.iy, Rh = it.right_dims.ih, Rw = it.right_dims.iw;
    const int level = std::max(it.font, 0);
    ItemDims& d = it.item_dims;
    auto aligned = [&](int extra) {
      d.iy = std::max(Ly, Ry);
      d.ih = std::max(Lh - Ly, Rh - Ry) + d.iy;
      d.iw = Lw + Rw + extra;
    };
    switch (it.op) {
      case op_equals: case op_colon: case op_times: case op_inline_fraction:
        aligned(width(" " + OperatorTextOf(it.op), level));
        break;
      case op_minus: case op_plus:
        aligned(width("  " + OperatorTextOf(it.op), level));
        break;
      case op_fraction:
        d = {Lh + 2, Lh + Rh + 4 + (HoldsRaisedCharge(it.right_part, i) ? 9 : 0), std::max(Lw, Rw)};
        break;
      case op_power:
        d = {Ly + Ry, Lh + Rh / 3, Lw + Rw};
        break;
      case op_function:
        if (it.left_part == "sqrt") {
          const int lift = RootBarLift(it, i);
          d = {std::max(Ly, Ry) - Ly + Rh - Ry - 2 + lift, Rh + 4 + lift, Rw + 6 + Rh / 8};
          it.left_dims = {Ly, Rh + 4 + lift, Lw};
        } else {
          aligned(width("()", level));
        }
        break;
      default:  // groups and the one-line operators ' { }
        aligned(0);
        d.iw = std::max(Lw, Rw);
        break;
    }
  }
  // What each part reaches as its item draws it, in the order the items
  // were made: a part refers to earlier items only, measured by then.
  for (int i = 1; i <= t.count; ++i) {
    ExpressionItem& it = t[i];
    if (it.op <= op_none || it.font < 0) continue;
    const std::string blank = it.op == op_fraction && it.font <= 2 ? " " : "";
    it.left_box = MeasurePart(blank + it.left_part, it.left_level, i);
    it.right_box = MeasurePart(blank + it.right_part, it.right_level, i);
  }
}

void DRAWITEM(const std::string& text, int x, int y, int& xend, int level) {
  DrawText(text, x, y, xend, level, ExpressionItems.count + 1);
}

// ---- Trace file ----

void OpenFormulaTrace(const std::string& expression) {
  FormulaDrawState.TraceOn = false;
  auto& out = FormulaDrawState.Trace;
  if (out.is_open()) out.close();
  out.open("Solvarion.exp", std::ios::out | std::ios::trunc);
  if (!out) return;
  out << "Solvarion expression analysis\n\nExpression: " << RightTrimmed(expression) << '\n';
}

void TraceFormulaItems(TraceStage stage, const std::string& text) {
  auto& out = FormulaDrawState.Trace;
  if (!out.is_open()) return;
  const ExpressionItemsRecord& t = ExpressionItems;
  auto column = [](const std::string& s, std::size_t w) {
    std::string c = s.substr(0, std::min(s.size(), w));
    c.resize(w, ' ');
    return c;
  };
  const std::string dashes(100, '-');
  out << '\n';
  if (stage == TraceStage::Layout) {
    out << "After PositionExpression:\n"
        << "    #  left: font  ih   iy   iw | operator: font  ih   iy   iw | right: font  ih   iy   iw\n"
        << dashes << '\n';
    for (int i = 1; i <= t.count; ++i) {
      const ExpressionItem& it = t[i];
      auto dims = [](int level, const ItemDims& d) { return Fmt("(4I5)", {level, d.ih, d.iy, d.iw}); };
      out << Fmt("(I5)", {i}) << "      " << dims(it.left_level, it.left_dims) << " |           "
          << dims(it.font, it.item_dims) << " |        " << dims(it.right_level, it.right_dims) << '\n';
    }
    out << "\n calls of DrawItem\n    x    y font   text\n -----------------------------------\n";
    return;
  }
  const bool analysis = stage == TraceStage::Analysis;
  out << (analysis ? "After AnalyzeExpression - line:   " : "After DropParentesis - line:   ") << RightTrimmed(text)
      << '\n'
      << (analysis ? "    #  left_part                 operator  right_part               sub_expression"
                   : "    #  left_part                 operator  right_part")
      << '\n'
      << dashes << '\n';
  for (int i = 1; i <= t.count; ++i) {
    const ExpressionItem& it = t[i];
    std::string line = Fmt("(I5)", {i}) + "  " + column(it.left_part, 26) + Fmt("(I2)", {it.op}) + " = " +
                       OperatorCharacters[it.op] + "   " + column(it.right_part, 25);
    if (analysis) {
      const std::string& s = it.sub_expression;
      line += s.size() > 30 ? s.substr(0, 27) + "..." : s;
    }
    out << RightTrimmed(line) << '\n';
  }
}

void CloseFormulaTrace() {
  FormulaDrawState.TraceOn = false;
  if (FormulaDrawState.Trace.is_open()) FormulaDrawState.Trace.close();
}

}  // namespace solvarion::ui
