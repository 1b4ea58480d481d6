// Formula views and formula metafiles: placing the typeset expression in its
// area (vertically centred, moved down until nothing reaches the top, the
// scroll bar for wide formulas) and Save Formula.
#include "graphics/formula/formula_views.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "graphics/emf_writer.h"
#include "graphics/formula/expression_items.h"
#include "graphics/formula/formula_layout.h"
#include "graphics/formula/reaction_view.h"
#include "graphics/formula/reach_canvas.h"
#include "graphics/painter_canvas.h"

namespace solvarion::ui {

namespace {

constexpr int SaveFormulaButton = 1074;
constexpr int FormulaIndent = 5;  // pixels left of a saved formula

// True when every "(" of TEXT is closed and no ")" comes before its "(".
bool ParenthesesBalanced(const std::string& text) {
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    else if (c == ')' && --depth < 0) return false;
  }
  return depth == 0;
}

void FillWhite(Canvas& dc, int width, int height) {
  dc.setPen(RGBValue(255, 255, 255), 0, PenStyle::None);
  dc.setBrush(RGBValue(255, 255, 255));
  dc.rectangle(0, 0, width, height);
  dc.setBrush(-1);
  dc.setPen(0, 1, PenStyle::Solid);
  dc.setTextColour(0);
}

// Text before the first occurrence of MARK, cut to N characters.
std::string Before(const std::string& text, char mark, std::size_t n) {
  std::string s = Trim(text.substr(0, std::min(text.find(mark), text.size())));
  return Trim(s.substr(0, std::min(n, s.size())));
}

// The mouse wheel over a formula area moves the area's scroll bar, while
// the formula is wider than the area.
class WheelToScrollBar : public QObject {
 public:
  WheelToScrollBar(QWidget* area, QWidget* bar) : QObject(area), bar_(bar) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Wheel || !bar_ || !bar_->isVisible()) return false;
    QCoreApplication::sendEvent(bar_, event);
    return true;
  }

 private:
  QPointer<QWidget> bar_;
};

void ForwardWheel(DialogObject& dialog, QLabel* area) {
  if (area->property("wheelToScrollBar").toBool()) return;
  QWidget* bar = dialog.widget(1211);
  if (!bar) return;
  area->installEventFilter(new WheelToScrollBar(area, bar));  // owned by the area
  area->setProperty("wheelToScrollBar", true);
}

}  // namespace

std::string PrepareExpression(Canvas& dc, const std::string& text, const std::string& face, int points) {
  ClearExpressionItems();
  std::string work = text;
  CutComment(work);
  FormulaDrawState.DrawDC = &dc;
  MakeFormulaFonts(dc, face, points);
  if (Trim(work).empty()) return std::string();
  ProtectChargeSigns(work);
  ProtectSpeciesNames(work);
  ANALYZEEXPRESSION(work);
  SetInlineFractions();
  TraceFormulaItems(TraceStage::Analysis, work);
  RestoreSpeciesNames(work);
  DROPPARENTESIS();
  TraceFormulaItems(TraceStage::Parentheses, work);
  POSITIONEXPRESSION(work);
  TraceFormulaItems(TraceStage::Layout, work);
  return work;
}

// One drawing of the formula from (X, Y); the state's bounds hold every
// piece drawn (root signs, bars and big parentheses among them).
int DrawExpressionPass(Canvas& dc, const std::string& root, int x, int y) {
  ReachCanvas reach(dc);
  FormulaDrawState.DrawDC = &reach;
  FormulaDrawState.TopY = y;
  FormulaDrawState.BottomY = y;
  FormulaDrawState.OriginY = y;
  FormulaDrawState.OriginX = x;
  int xend = x;
  DRAWITEM(root, x, y, xend, 0);
  FormulaDrawState.DrawDC = &dc;
  FormulaDrawState.LeftX = x;
  FormulaDrawState.RightX = xend;
  if (reach.reached()) {
    const CanvasRect& r = reach.reach();
    FormulaDrawState.TopY = std::min(FormulaDrawState.TopY, r.top);
    FormulaDrawState.BottomY = std::max(FormulaDrawState.BottomY, r.bottom);
    FormulaDrawState.LeftX = std::min(x, r.left);
    FormulaDrawState.RightX = std::max(xend, r.right);
  }
  return xend - x;
}

void DrawExpression(DialogObject& dialog, int id, const std::string& text, int, int) {
  std::string shown = text.substr(0, std::min<std::size_t>(1000, text.size()));
  FormulaDrawState.LastExpressionText = shown;
  ClearExpressionItems();
  // Nothing of an earlier formula (another page's, or this page's before a
  // blank selection) stays to be saved: the page's Save Formula button is
  // enabled only once this page has drawn one.
  FormulaDrawState.RootText.clear();
  FormulaDrawState.FormulaWidth = 0;
  FormulaDrawState.TopY = FormulaDrawState.BottomY = FormulaDrawState.OriginY = 0;
  DLGPUTLOGICAL(dialog, SaveFormulaButton, false, dlg_enabled);
  auto* label = qobject_cast<QLabel*>(dialog.widget(id));
  if (!label || label->width() <= 0 || label->height() <= 0) return;
  ForwardWheel(dialog, label);
  const int width = label->width(), height = label->height();
  QPixmap pixmap(label->size());
  pixmap.fill(Qt::white);
  std::string work = shown;
  CutComment(work);
  if (Trim(work).empty()) {
    // Nothing to move sideways: no scroll bar is left from an earlier one.
    label->setPixmap(pixmap);
    DLGPUTLOGICAL(dialog, 1211, false, dlg_visible);
    DLGPUTINT(dialog, 1211, 0, dlg_position);
    return;
  }
  if (!ParenthesesBalanced(work)) {
    // The run refuses it: shown as written, not typeset as a formula it is not.
    QPainter painter(&pixmap);
    PainterCanvas dc(painter);
    MakeFormulaFonts(dc, FormulaFontFace(), FormulaFontPoints());
    SelectFormulaFont(dc, 0);
    int x = 15;
    PRINT_L(dc, x, (height - LevelHeights(0)) / 2, Trim(work) + "   (unbalanced parentheses)");
    label->setPixmap(pixmap);
    DLGPUTLOGICAL(dialog, 1211, false, dlg_visible);
    return;
  }
  if (Settings.DebugMode) OpenFormulaTrace(shown);
  {
    QPainter painter(&pixmap);
    painter.setClipRect(QRect(2, 2, width - 4, height - 4));
    PainterCanvas dc(painter);
    const std::string root = PrepareExpression(dc, shown, FormulaFontFace(), FormulaFontPoints());
    int P = 0;
    DLGREADINT(dialog, 1211, P, dlg_position);
    int X0 = 15 - 10 * P;
    int Y0 = (height - LevelHeights(0)) / 2;
    // Moved down in steps of 5 pixels until nothing reaches the top 5 pixels
    // (bounded: a formula taller than the area stops at its bottom).
    int W = DrawExpressionPass(dc, root, X0, Y0);
    while (FormulaDrawState.TopY < 5 && Y0 < height) {
      Y0 += 5;
      FillWhite(dc, width, height);
      W = DrawExpressionPass(dc, root, X0, Y0);
    }
    // A formula deeper than the area is drawn smaller, whole: its top 5
    // pixels under the area's top and its bottom above the area's bottom.
    const int depth = FormulaDrawState.BottomY - FormulaDrawState.TopY;
    double scale = 1.0;
    if (depth <= height - 10 && FormulaDrawState.BottomY > height - 5) {
      // Deep below its line (a denominator of denominators): moved up until
      // its bottom is 5 pixels above the area's, its top staying inside.
      Y0 -= FormulaDrawState.BottomY - (height - 5);
      FillWhite(dc, width, height);
      W = DrawExpressionPass(dc, root, X0, Y0);
    }
    if (depth > height - 10 && height > 10) {
      scale = (height - 10.0) / depth;
      painter.scale(scale, scale);
      Y0 = Y0 - FormulaDrawState.TopY + static_cast<int>(5 / scale);
      X0 = static_cast<int>(X0 / scale);
      W = DrawExpressionPass(dc, root, X0, Y0);
    }
    const int shownWidth = static_cast<int>(W * scale);
    FormulaDrawState.RootText = root.substr(0, std::min<std::size_t>(100, root.size()));
    if (shownWidth > width) {
      DLGPUTINT(dialog, 1211, 0, dlg_minimum);
      DLGPUTINT(dialog, 1211, shownWidth / 10 + 1, dlg_maximum);
      DLGPUTINT(dialog, 1211, (width + 1) / 10, dlg_pagestep);
      DLGPUTLOGICAL(dialog, 1211, true, dlg_visible);
    } else {
      DLGPUTLOGICAL(dialog, 1211, false, dlg_visible);
      // A formula that fits starts at the left edge, whatever the hidden
      // scroll bar held from a wider one.
      if (P != 0) {
        DLGPUTINT(dialog, 1211, 0, dlg_position);
        X0 = static_cast<int>(15 / scale);
      }
    }
    FillWhite(dc, static_cast<int>(width / scale) + 1, static_cast<int>(height / scale) + 1);
    FormulaDrawState.TraceOn = FormulaDrawState.Trace.is_open();
    DrawExpressionPass(dc, root, X0, Y0);
    CloseFormulaTrace();
    FormulaDrawState.FormulaWidth = W;
    FormulaDrawState.DrawDC = nullptr;
  }
  label->setPixmap(pixmap);
  DLGPUTLOGICAL(dialog, SaveFormulaButton, !FormulaDrawState.RootText.empty(), dlg_enabled);
}

void SCROLL_EXPRESSION(DialogObject& dialog, int, int) {
  if (RunActive) return;
  DRAWEXPRESSION(dialog, 1016, FormulaDrawState.LastExpressionText, 0, 0);
}

void SAVEFORMULA(DialogObject& dialog, int, int kind) {
  if (kind != dlg_click || RunActive) return;
  const PathPartsRecord cas = SplitPath(Trim(CaseName));
  const int S = FormulaFontPoints();
  const int tab = ShownTab();
  std::string label, body;
  int frameWidth = 0, frameHeight = 0;
  int formulaTop = 0, formulaHeight = 0;  // an expression's extent about its start line
  int formulaLeft = 0;                    // and how far it reaches left of its start
  const bool reactions = tab == TabOf(105);
  if (reactions) {
    const std::string& r = solvarion::FormulaTexts[1];
    if (Trim(r).empty()) return;
    label = Before(r, ':', 30);
    const std::size_t colon = r.find(':');
    body = colon == std::string::npos ? std::string() : r.substr(colon + 1);
    const std::size_t semi = body.find(';');
    if (semi != std::string::npos) body.resize(semi + 1);
    frameWidth = ReactionFormulaWidth * 32;
    frameHeight = S * 96;
  } else if (tab == TabOf(142) || tab == TabOf(143) || tab == TabOf(138)) {
    // The formula of this page, drawn once more: the export replays what the
    // last drawing left, which may have been another page's.
    const std::string& text = tab == TabOf(142)   ? FormulaTexts.Exchange
                              : tab == TabOf(143) ? FormulaTexts.PlotExpression
                                                  : FormulaTexts.Refreshable;
    DialogObject& page = DialogTable[tab == TabOf(142) ? 142 : tab == TabOf(143) ? 143 : 138];
    DRAWEXPRESSION(page, 1016, text, 0, 0);
    body = FormulaDrawState.RootText;
    formulaTop = FormulaDrawState.TopY - FormulaDrawState.OriginY;
    formulaHeight = FormulaDrawState.BottomY - FormulaDrawState.TopY;
    formulaLeft = FormulaDrawState.LeftX - FormulaDrawState.OriginX;
    if (Trim(body).empty()) return;
    frameWidth = (FormulaDrawState.RightX - FormulaDrawState.LeftX) * 32;
    if (tab == TabOf(142)) {
      label = Before(FormulaTexts.Exchange, '/', 30) + "_dt";
      label = label.substr(0, std::min<std::size_t>(30, label.size()));
      frameHeight = Settings.FormulaPaneSizes[ExchangePane] * 32;
    } else if (tab == TabOf(143)) {
      label = Before(FormulaTexts.PlotExpression, ':', 30);
      frameHeight = Settings.FormulaPaneSizes[GraphicSetupPane] * 32;
    } else {
      // The page's line starts with the "<" that marks a parameter.
      std::string name = Before(FormulaTexts.Refreshable, '=', 26);
      if (!name.empty() && name[0] == '<') name = Trim(name.substr(1));
      label = "Refr_" + name.substr(0, std::min<std::size_t>(25, name.size()));
      frameHeight = Settings.FormulaPaneSizes[RefreshablesPane] * 32;
    }
  } else {
    WARN("Internal error - SaveFormula from unknown window");
    return;
  }
  std::string path = Trim(cas.Drive) + Trim(cas.Folder) + Trim(cas.Name) + "_" + label + ".emf";
  SAVE_FILEW(dialog.window(), path, "Solvarion WMF Imagefile", "WMF file (*.emf)|*.emf||");
  path = Trim(path);
  if (path.empty()) return;
  const PathPartsRecord chosen = SplitPath(path);
  if (Trim(chosen.Extension).empty()) path += ".emf";

  // The formula is drawn 5 pixels in from the left: the frame holds it with
  // that margin on both sides, so that nothing at its end (a last raised
  // power) falls outside.
  frameWidth += 2 * FormulaIndent * 32;
  // The frame is the formula area's height, or higher when the formula is.
  if (!reactions) frameHeight = std::max(frameHeight, (formulaHeight + 2 * FormulaIndent) * 32);
  // The reference device is the screen of the formula area.
  QWidget* area = dialog.widget(1016);
  const double dpi = area ? area->logicalDpiX() : 96.0;
  const int pixelsWide = std::max(1, frameWidth / 32), pixelsHigh = std::max(1, frameHeight / 32);
  MetafileCanvas emf(path, std::max(32, frameWidth), std::max(32, frameHeight), MetafileDescription(chosen.Name),
                     pixelsWide, pixelsHigh, dpi / 2.54);
  if (!emf.ok()) {
    SETSTATUSTEXT(2, "Unable to create file: " + path);
    WARN("Unable to create file: " + path + "\r" + emf.failure());
    return;
  }
  emf.setPen(0, static_cast<int>(dpi / 20 * 0.0254), PenStyle::Solid);
  emf.setTextColour(0);
  // A reaction starts at the top of its frame; an expression is placed so
  // that its highest text (a numerator in parentheses, a raised power) is
  // inside the frame, the frame as high as the whole formula.
  int x = FormulaIndent, y = static_cast<int>(0.8 * S);
  if (!reactions) {
    x = FormulaIndent - formulaLeft;
    y = FormulaIndent - formulaTop;
  }
  if (reactions) {
    MakeReactionFonts(emf, FormulaFontFace(), S);
    PLOTFORMULA(emf, x, y, body);
  } else {
    int xend = x;
    FormulaDrawState.DrawDC = &emf;
    DRAWITEM(body, x, y, xend, 0);
    FormulaDrawState.DrawDC = nullptr;
  }
  if (!emf.close()) {
    SETSTATUSTEXT(2, "Unable to create file: " + path);
    WARN("Unable to create file: " + path + "\r" + emf.failure());
    return;
  }
  SETSTATUSTEXT(2, path + " saved");
}

}  // namespace solvarion::ui
