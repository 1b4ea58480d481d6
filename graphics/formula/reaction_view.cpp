// Reaction equation view: the chemical typesetting of one reaction text and
// the rows of the Reaction System page's formula area.
#include "graphics/formula/reaction_view.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "graphics/formula/formula_layout.h"
#include "graphics/painter_canvas.h"

namespace solvarion::ui {

ReactionFontsRecord ReactionFonts;
int ReactionFormulaWidth = 0;
int ReactionRows = 0;

namespace {

// The view's area, stored by DRAWREACTIONS; 0 until it has run. The
// dialog is kept by its template, not its address: the dialog objects go
// at shut-down, and a scroll after a new start must not reach a gone one.
int ViewTemplate = 0;
int ViewId = 0;
int ViewReactionCount = 0;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }

// Writes TEXT from X at Y through the text placement, remembering Y.
struct Writer {
  Canvas& dc;
  int lastY = 0;
  int write(int x, int y, const std::string& text) {
    PRINT_L(dc, x, y, text);
    lastY = y;
    return x;
  }
};

bool BlankLine(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

int LastLine() { return ReactionList.allocated() ? std::min(ReactionCount, ReactionList.ubound()) : 0; }

// Position of the first non-blank line of ReactionList after position FROM,
// 0 when none.
int NextNonBlankLine(int from) {
  const int last = LastLine();
  for (int i = std::max(from, 0) + 1; i <= last; ++i)
    if (!BlankLine(ReactionList(i))) return i;
  return 0;
}

// Position of the N-th (1-based) non-blank line of ReactionList, 0 when none.
int NonBlankLine(int n) {
  const int last = LastLine();
  for (int i = 1, seen = 0; i <= last; ++i)
    if (!BlankLine(ReactionList(i)) && ++seen == n) return i;
  return 0;
}

int NonBlankCount() {
  const int last = LastLine();
  int n = 0;
  for (int i = 1; i <= last; ++i)
    if (!BlankLine(ReactionList(i))) ++n;
  return n;
}

// The area as an image the size of the control, handed to DRAW, then shown.
template <typename Draw>
void DrawArea(DialogObject& page, int id, Draw draw) {
  auto* label = qobject_cast<QLabel*>(page.widget(id));
  if (!label || label->width() <= 0 || label->height() <= 0) return;
  QPixmap pixmap(label->size());
  pixmap.fill(Qt::white);
  {
    QPainter painter(&pixmap);
    // Nothing is drawn on the area's border.
    painter.setClipRect(QRect(2, 2, label->width() - 4, label->height() - 4));
    PainterCanvas dc(painter);
    draw(dc, label->height());
  }
  label->setPixmap(pixmap);
}

}  // namespace

int FormulaFontPoints() {
  long long points = 0;
  if (!ReadFortranInt(Trim(Settings.Fonts[FormulaFont].Size), points) || points < 1 || points > LargestFontSize) return 12;
  return static_cast<int>(points);
}

std::string FormulaFontFace() {
  const std::string face = Trim(Settings.Fonts[FormulaFont].Face);
  return face.empty() ? "Arial" : face;
}

void MakeReactionFonts(Canvas& dc, const std::string& face, int points) {
  ReactionFonts.Face = face;
  ReactionFonts.Points = points;
  ReactionFonts.Dpi = std::max(1, static_cast<int>(std::lround(dc.unitsPerCm() * 2.54)));
  SelectReactionFont(dc, ReactionFont::Reaction);
}

void SelectReactionFont(Canvas& dc, ReactionFont font) {
  const int points = font == ReactionFont::Reaction ? ReactionFonts.Points : 3 * ReactionFonts.Points / 4;
  const int height = std::max(1, points * ReactionFonts.Dpi / 72);
  dc.setFont(ReactionFonts.Face, height, font != ReactionFont::SmallItalic, font == ReactionFont::SmallItalic, 0);
}

void PLOTFORMULA(Canvas& dc, int& x, int& y, const std::string& text) {
  const int S = ReactionFonts.Points;
  const int Y0 = y;
  Writer out{dc, Y0};
  enum { Normal = 1, Charge = 3, Number = 4, Bracket = 5 } state = Normal;
  std::string subscript, charge;
  bool capital = false, plainDigits = false;
  int baseEnd = x, maxEnd = x;
  const std::string t = Trim(text);

  auto flush = [&]() {
    if (!Trim(charge).empty()) {
      const bool signed_ = charge[0] == '+' || charge[0] == '-';
      SelectReactionFont(dc, signed_ ? ReactionFont::Reaction : ReactionFont::SmallBold);
      const int cy = charge[0] == '-' ? out.lastY - 8 * S / 12 : Y0 - 7 * S / 12;
      maxEnd = std::max(maxEnd, out.write(baseEnd + 1, cy, charge));
    }
    if (!subscript.empty()) {
      SelectReactionFont(dc, ReactionFont::SmallBold);
      maxEnd = std::max(maxEnd, out.write(baseEnd, Y0 + 7 * S / 12, subscript));
    }
    charge.clear();
    subscript.clear();
    SelectReactionFont(dc, ReactionFont::Reaction);
    baseEnd = maxEnd;
  };
  auto writeAtEnd = [&](const std::string& s, int dx = 0) {
    const int end = out.write(maxEnd + dx, Y0, s);
    baseEnd = maxEnd = end + dx;
  };
  // The pending number written in the normal size at the base end.
  auto writeNumber = [&]() {
    const int end = out.write(baseEnd, Y0, subscript);
    subscript.clear();
    return end;
  };
  auto bracketCharacter = [&](char c) {
    const int end = out.write(baseEnd, Y0, std::string(1, c));
    baseEnd = maxEnd = end;
    state = c == ']' ? Normal : Bracket;
  };
  // "[" in the normal state or after a number.
  auto openBracket = [&](std::size_t i) {
    const char next = i + 1 < t.size() ? t[i + 1] : ' ';
    if (next == '+' || next == '-' || next == '0') {
      charge.clear();
      state = Charge;
      return;
    }
    baseEnd = writeNumber() + 2;
    maxEnd = std::max(maxEnd, baseEnd);
    bracketCharacter('[');
  };
  std::function<void(std::size_t)> normal = [&](std::size_t i) {
    const char c = t[i];
    flush();
    // A species ends at a blank, a "+" or the arrow: the flags of its letters
    // must not decide the counts of the next one (O2 after e[-]).
    if (c == ' ' || c == ';' || c == '+' || c == '=') capital = plainDigits = false;
    if (c == ' ' || c == ';') return;
    if (IsDigit(c)) {
      if (plainDigits) {
        writeAtEnd(std::string(1, c));
        plainDigits = false;
      } else {
        subscript = std::string(1, c);
        state = Number;
      }
    } else if (c == '[') {
      openBracket(i);
    } else if (IsCapital(c) || c == '(') {
      writeAtEnd(std::string(1, c));
      if (!plainDigits) capital = true;
    } else if (IsSmall(c) || c == ')') {
      writeAtEnd(std::string(1, c));
      if (capital) capital = false;
      else plainDigits = true;
    } else if (c == '+') {
      const int end = out.write(maxEnd + 2, Y0, "+");
      baseEnd = maxEnd = end + 2;
    } else if (c == '=') {
      const int x0 = maxEnd + 5, ya = Y0 + 9 * S / 12;
      dc.polyline({{x0, ya}, {x0 + 16, ya}, {x0 + 8, ya + 3}, {x0 + 8, ya - 2}, {x0 + 16, ya}, {x0 + 16, ya + 1},
                   {x0 + 8, ya + 3}, {x0 + 8, ya - 2}, {x0 + 16, ya + 1}, {x0 - 1, ya + 1}});
      dc.line(x0 + 9, ya + 2, x0 + 9, ya - 2);
      baseEnd = maxEnd = x0 + 20;
    }
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    switch (state) {
      case Normal:
        normal(i);
        break;
      case Number:
        if (IsDigit(c)) {
          // Every digit is kept: species numbered past 99 (S546, A1000)
          // would otherwise show as another species' name.
          subscript += c;
        } else if (c == '*') {
          const int end = writeNumber();
          baseEnd = maxEnd = end + 2;
          state = Normal;
        } else if (c == '[') {
          openBracket(i);
        } else {
          state = Normal;
          normal(i);
        }
        break;
      case Charge:
        if (c == '+' || c == '-' || c == '0') {
          if (!charge.empty()) charge += ' ';
          charge += c;
        } else if (c == ']') {
          state = Normal;
        } else {
          bracketCharacter(c);
        }
        break;
      case Bracket:
        bracketCharacter(c);
        break;
    }
  }
  // A text that ends in a count or a charge still shows it.
  flush();
  x = maxEnd;
}

namespace {

// The selected reaction's position among the non-blank lines: the reaction
// editor's entry, else the line whose text the formula view was given.
int SelectedPosition() {
  if (ListSelections.ReactionDrawing > 0) return ListSelections.ReactionDrawing;
  const std::string selected = Trim(solvarion::FormulaTexts[1]);
  if (selected.empty()) return 0;
  const int last = LastLine();
  for (int i = 1, seen = 0; i <= last; ++i) {
    const std::string& line = ReactionList(i);
    if (BlankLine(line)) continue;
    ++seen;
    // The line without its trailing blanks is the selected text.
    if (line.compare(0, selected.size(), selected) == 0 && BlankLine(line.substr(selected.size()))) return seen;
  }
  return 0;
}

}  // namespace

void DrawReactionRows(Canvas& dc, int first, int height) {
  const int S = ReactionFonts.Points;
  const int rows = std::max(0, (height - 10) / (2 * S));
  ReactionRows = rows;
  dc.setPen(0, 1, PenStyle::Solid);
  dc.setTextColour(0);
  const int count = NonBlankCount();
  const int selected = SelectedPosition();
  // The rows' lines found in one walk down the list from the first shown,
  // each labelled with its number; a number too long for its field is
  // written whole rather than as stars.
  struct Row {
    int position, index;
    std::string label;
  };
  std::vector<Row> shown;
  int index = 0;
  for (int r = 0, j = std::max(first, 1); r <= rows && j <= count; ++r, ++j) {
    index = r == 0 ? NonBlankLine(j) : NextNonBlankLine(index);
    if (index == 0) break;
    const bool fits = j == selected ? index < 1000 : index < 10000;
    const std::string number = Fmt(!fits ? "(I0)" : j == selected ? "(I3)" : "(I4)", {index});
    shown.push_back({j, index, (j == selected ? ">" : "") + number + ":"});
  }
  // The labels end at X0; long numbers move the formulas right, so that
  // no label runs out at the left edge.
  SelectReactionFont(dc, ReactionFont::SmallItalic);
  int X0 = 40 * S / 12;
  for (const Row& row : shown) X0 = std::max(X0, dc.textExtent(row.label).x + 4);
  for (std::size_t r = 0; r < shown.size(); ++r) {
    const int j = shown[r].position;
    const std::string& line = ReactionList(shown[r].index);
    const int y = 2 * S * static_cast<int>(r) + 5;
    const std::size_t colon = line.find(':');
    std::string body = colon == std::string::npos ? std::string() : line.substr(colon + 1);
    body = body.substr(0, std::min<std::size_t>(100, body.size()));
    const std::size_t semi = body.find(';');
    if (semi != std::string::npos) body.resize(semi + 1);
    SelectReactionFont(dc, ReactionFont::SmallItalic);
    int xl = X0;
    PRINT_R(dc, xl, y, shown[r].label);
    SelectReactionFont(dc, ReactionFont::Reaction);
    int x = X0 + 10, yy = y - 3;
    PLOTFORMULA(dc, x, yy, body);
    if (j == selected) ReactionFormulaWidth = x - X0;
    if (Trim(line).rfind('!', 0) == 0) {
      int xd = x + 100;
      PRINT_L(dc, xd, y - 3, "(disabled)");
      if (j == selected) ReactionFormulaWidth = 0;
    }
  }
}

void DrawReactions(DialogObject& dialog, int id, int count) {
  ViewTemplate = dialog.templateId;
  ViewId = id;
  if (count <= 0) {
    ViewReactionCount = 0;
    DrawArea(dialog, id, [](Canvas&, int) {});
    return;
  }
  ViewReactionCount = count;
  auto* label = dialog.widget(id);
  const int S = FormulaFontPoints();
  ReactionRows = label ? std::max(0, (label->height() - 10) / (2 * S)) : 0;
  DLGPUTINT(dialog, 1018, 1, dlg_minimum);
  DLGPUTINT(dialog, 1018, std::max(1, count), dlg_maximum);
  DLGPUTINT(dialog, 1018, std::max(1, ReactionRows), dlg_pagestep);
  // A position left from a longer case would show rows past its end.
  int first = 1;
  DLGREADINT(dialog, 1018, first, dlg_position);
  DLGPUTINT(dialog, 1018, std::clamp(first, 1, std::max(1, count - std::max(ReactionRows, 1) + 1)), dlg_position);
  PLOTREACTIONS(dialog, 1018, dlg_change);
}

void PLOTREACTIONS(DialogObject&, int, int) {
  DialogObject* view = ViewTemplate != 0 ? DialogTable.find(ViewTemplate) : nullptr;
  if (!view || ReactionCount <= 0 || RunActive) return;
  int first = 1;
  DLGREADINT(*view, 1018, first, dlg_position);
  DrawArea(*view, ViewId, [first](Canvas& dc, int height) {
    MakeReactionFonts(dc, FormulaFontFace(), FormulaFontPoints());
    DrawReactionRows(dc, first, height);
  });
}

}  // namespace solvarion::ui
