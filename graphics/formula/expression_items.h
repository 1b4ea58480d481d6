// The typesetter's analysis of one arithmetic expression into a table of
// items (fractions, powers, function calls, groups, sums ...), each part of
// an item either plain text or a reference "\nnn" to an earlier item. It
// never evaluates and never rejects: whatever text it gets, it leaves a table
// that the layout can draw. No Qt here.
#pragma once
#include <array>
#include <string>

namespace solvarion::ui {

// Operator codes: offsets in " =:(-+*/^)'{}/".
enum ExpressionOperator : int {
  op_none = 0, op_equals = 1, op_colon = 2, op_group = 3, op_minus = 4, op_plus = 5, op_times = 6,
  op_fraction = 7, op_power = 8, op_function = 9, op_quote = 10, op_open_brace = 11, op_close_brace = 12,
  op_inline_fraction = 13,
};
// The character of each operator code.
inline constexpr char OperatorCharacters[] = " =:(-+*/^)'{}/";

// Layout sizes in pixels: offset of the alignment line below the top, height, width.
struct ItemDims {
  int iy = 0, ih = 0, iw = 0;
};

// How far the drawing of a part or an item reaches from the point (x, y)
// it is drawn at: above and below its top line y (cell edges, lines and
// raised parts included; bottom just outside), and the x where the next
// piece may start, less x. Measured once by the layout, read by the drawing.
struct ItemBox {
  int top = 0, bottom = 0, width = 0;
};

struct ExpressionItem {
  std::string left_part;       // at most 100 characters, no trailing blanks
  int op = op_none;
  std::string right_part;
  std::string sub_expression;  // the piece the item was made from (trace only)
  int font = -1;               // text level; -1: the root does not lead here
  int left_level = -1, right_level = -1;
  int bar_offset = 0;
  ItemDims left_dims, right_dims, item_dims;
  ItemBox left_box, right_box;  // the parts as the item draws them
};

// The table of one expression: items 1..count (entry 0 unused).
inline constexpr int MaxExpressionItems = 200;
struct ExpressionItemsRecord {
  std::array<ExpressionItem, MaxExpressionItems + 1> item;
  int count = 0;
  // The analysis wanted an item more than the table holds; what was left
  // unreduced stays plain text.
  bool overflow = false;
  ExpressionItem& operator[](int k) { return item[static_cast<std::size_t>(k)]; }
  const ExpressionItem& operator[](int k) const { return item[static_cast<std::size_t>(k)]; }
};
extern ExpressionItemsRecord ExpressionItems;

// Empties the table (count 0, parts blank, operators 0, levels -1).
void ClearExpressionItems();

// "\nnn" for item K.
std::string ItemReference(int k);
// The item number of a reference at position P of TEXT (0 when TEXT holds no
// reference there, or it names no item below BOUND).
int ReferenceAt(const std::string& text, std::size_t p, int bound);
// Position of the first valid reference (below BOUND) in TEXT, npos if none.
std::size_t FindReference(const std::string& text, int bound);

// The name is one of the ten functions (first six characters, lower case).
bool IS_FUNCTION(const std::string& name);
// Number of the species named NAME (exact, case-sensitive), 0 when none.
void IDENTIFY_SPECIES(const std::string& name, int& index);

// Preparation of an expression text (cut to 1000): the comment from "!" is
// dropped, signs inside charge groups ("[+", "[-", "[0") become "p" / "m",
// and species names become "#" and their number.
void CutComment(std::string& text);
void ProtectChargeSigns(std::string& text);
void ProtectSpeciesNames(std::string& text);

// Analyses TEXT into items; TEXT becomes the reference of the item standing
// for it, or stays plain text when it holds no operator.
void ANALYZEEXPRESSION(std::string& text);
// Runs of consecutively numbered fractions are set inline with "/".
void SetInlineFractions();
// Parts (and the analysed TEXT) beginning with "#" get their species name back.
void RestoreSpeciesNames(std::string& text);
// Drops the parentheses of denominators and of powers that are right operands.
void DROPPARENTESIS();

}  // namespace solvarion::ui
