// The main window's layout: a minimum size, the tab control and its pages
// stretched with the window, button columns at the right edge, formula areas
// sized from the stored pane heights, all lengths scaled with the window
// font size S (8, 10 or 12 points).
//
// Coordinates follow an 8-point design whose client area includes a 30-pixel
// tool bar row above the case labels and 20 pixels of status bar below the
// tab control; here the bars lie outside the template's client area, so the
// main window's controls are placed 30 pixels higher and the height is
// counted with both rows. The pages' own coordinates are relative to the
// page, whose size the tab control gives.
#include "app/window/layout.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QLayout>
#include <QWidget>

#include <QAbstractButton>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_window.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/fonts.h"
#include "app/window/metric_fonts.h"
#include "app/window/shell.h"
#include "app/window/status_toolbar.h"
#include "case/case_document.h"

namespace solvarion::ui {

int LayoutWidth = 0;
int LayoutHeight = 0;
TablePictureOffsetRecord TablePictureOffset;

namespace {

constexpr int ToolBarRow = 30;   // the design's tool bar row above the labels
constexpr int StatusBarRow = 20; // the design's status bar row below the tab control
// The Graphics Setup page's template keeps its plot-command rows down to
// y = 114: its lists start this much lower than the design's y = 100.
constexpr int GraphListsTop = 22;
constexpr int FormulaScrollWidth = 18;  // the formula areas' scroll bars

// A push button of two text lines' height whose caption is too wide for
// one line shows it on two, broken at the blank nearest the middle.
void WrapButtonText(QPushButton* button) {
  QString text = button->text();
  text.replace('\n', ' ');
  const QFontMetrics metrics(button->font());
  QString shown = text;
  if (button->height() >= 2 * metrics.height() + 4 && metrics.horizontalAdvance(text) > button->width() - 8) {
    int best = -1;
    for (int i = 0; i < text.size(); ++i)
      if (text[i] == ' ' && (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2))) best = i;
    if (best > 0) shown = text.left(best).trimmed() + '\n' + text.mid(best + 1).trimmed();
  }
  if (shown != button->text()) button->setText(shown);
}

// Moves control ID of DIALOG (when it has one) and keeps its record in step.
void Place(DialogObject& d, int id, int x, int y, int w, int h) {
  w = std::max(0, w);
  h = std::max(0, h);
  if (ControlRecord* r = d.control(id)) {
    r->x = x, r->y = y, r->w = w, r->h = h;
  } else {
    return;  // a control the page does not have is skipped
  }
  if (QWidget* widget = d.widget(id)) {
    widget->setGeometry(x, y, w, h);
    if (auto* button = qobject_cast<QPushButton*>(widget)) WrapButtonText(button);
  }
}
// The height a control of design height DESIGN needs for one line of FONT
// within a frame (or the push-like "Auto" button's) of one pixel a side.
int LineHeight(const QFont& font, int design) { return std::max(design, QFontMetrics(font).height() + 2); }
// Moves only (the control keeps its size).
void Move(DialogObject& d, int id, int x, int y) {
  ControlRecord* r = d.control(id);
  if (!r) return;
  Place(d, id, x, y, r->w, r->h);
}

// The lengths of one layout.
struct Metrics {
  int S, A, B;
  int W, H;  // main window: design client size
  int L(int n) const { return LayoutLength(S, n); }
};

// Page size in design terms: a page is (W - 12) by (H - 136).
struct PageSize {
  int W, H;
};
// Every page fills the tab control's display area (the tab control fits the
// page shown; the hidden ones get that size when they are shown).
PageSize PageOf(const Metrics& m, DialogObject&) {
  if (auto* tab = dynamic_cast<TabControl*>(MainDialog().widget(1011))) {
    const QRect area = tab->displayArea();
    if (area.width() > 0 && area.height() > 0) return {area.width() + 12, area.height() + 136};
  }
  return {m.W, m.H};
}

// ---- Captions in the window font ----
//
// The design's lengths were measured for a narrower window font than the
// ones found here: after a layout, captions that do not fit get room.

constexpr int Gap = 4;

// Width of the caption of control ID in the window font (access-key marks left out).
int TextWidth(DialogObject& page, int id) {
  const ControlRecord* r = page.control(id);
  if (!r) return 0;
  QString text = QString::fromLatin1(r->text.c_str());
  text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return QFontMetrics(FontHandles.WindowFont).horizontalAdvance(text);
}

// The font control ID of PAGE is drawn with (the window font when it has
// no widget yet).
QFont FontOf(DialogObject& page, int id) {
  QWidget* w = page.widget(id);
  return w ? w->font() : FontHandles.WindowFont;
}

// Width of the edit field ID that shows numbers like SAMPLE whole, in the
// font it is drawn with; at least its design width.
int NumberFieldWidth(DialogObject& page, int id, const char* sample) {
  const ControlRecord* r = page.control(id);
  const int need = QFontMetrics(FontOf(page, id)).horizontalAdvance(QString::fromLatin1(sample)) + 12;
  return std::max(r ? r->w : 0, need);
}

// Width of a label column of design width DESIGN whose labels may read any
// of CAPTIONS in the window font (a label with its changed marker "   *"
// is not covered by the field beside it).
int LabelColumn(int design, std::initializer_list<const char*> captions) {
  const QFontMetrics metrics(FontHandles.WindowFont);
  int need = 0;
  for (const char* c : captions) need = std::max(need, metrics.horizontalAdvance(QString::fromLatin1(c)) + 4);
  return std::max(design, need);
}

bool Shown(DialogObject& page, const ControlRecord& r) {
  QWidget* w = page.widget(r.id);
  return w && r.w > 0 && r.h > 0 && page.window() && w->isVisibleTo(page.window());
}

// Width a caption needs in its control (a two-line push button: the wider
// of its two lines).
int CaptionNeed(QWidget* w) {
  const QFontMetrics metrics(w->font());
  QString text;
  int frame = 0;
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    text = b->text();
    frame = qobject_cast<QPushButton*>(w) ? 12 : 24;
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->wordWrap()) return 0;
    text = l->text();
    frame = 2;
  }
  int need = 0;
  // The mnemonic marks take no room ("&&" shows one "&"); pages are fitted
  // at every refresh, so no expression is built for it.
  static const QRegularExpression mnemonic(QStringLiteral("&(?!&)"));
  for (QString line : text.split('\n')) {
    if (line.contains('&')) line.remove(mnemonic);
    need = std::max(need, metrics.horizontalAdvance(line) + frame);
  }
  if (auto* b = qobject_cast<QPushButton*>(w); b && b->height() >= 2 * metrics.height() + 4 && !text.contains('\n')) {
    // Shown on two lines, broken at the blank nearest the middle.
    const QString plain = text.simplified();
    int best = -1;
    for (int i = 0; i < plain.size(); ++i)
      if (plain[i] == ' ' && (best < 0 || std::abs(i - plain.size() / 2) < std::abs(best - plain.size() / 2))) best = i;
    if (best > 0)
      need = std::max(metrics.horizontalAdvance(plain.left(best)), metrics.horizontalAdvance(plain.mid(best + 1))) + frame;
  }
  return need;
}

bool Overlaps(const ControlRecord& a, const ControlRecord& b) {
  return a.x < b.x + b.w + Gap && b.x < a.x + a.w + Gap && a.y < b.y + b.h && b.y < a.y + a.h;
}

void FitCaptions(DialogObject& page) {
  if (!page.window()) return;
  // Push buttons grow to the left, a whole column (one right edge) alike;
  // the controls in the new room give way.
  // Columns are taken from the right, so that a column pushed aside is
  // widened in its new place; buttons of other columns move, other controls
  // get narrower.
  std::map<int, std::vector<ControlRecord*>, std::greater<>> columns;
  for (ControlRecord& r : page.controls)
    if (r.cls == ControlClass::PushButton && Shown(page, r)) {
      if (auto* b = qobject_cast<QPushButton*>(page.widget(r.id))) WrapButtonText(b);  // in the new font
      columns[r.x + r.w].push_back(&r);
    }
  for (auto& [key, buttons] : columns) {
    int need = 0, width = 0, right = 0;
    for (ControlRecord* b : buttons) {
      need = std::max(need, CaptionNeed(page.widget(b->id)));
      width = std::max(width, b->w);
      right = std::max(right, b->x + b->w);
    }
    if (need <= width) continue;
    for (ControlRecord* b : buttons) Place(page, b->id, right - need, b->y, need, b->h);
    for (ControlRecord* b : buttons)
      for (ControlRecord& r : page.controls) {
        if (&r == b || r.cls == ControlClass::GroupBox || !Shown(page, r) || !Overlaps(r, *b) || r.x >= b->x) continue;
        if (std::find(buttons.begin(), buttons.end(), &r) != buttons.end()) continue;
        if (r.cls == ControlClass::PushButton) Place(page, r.id, b->x - Gap - r.w, r.y, r.w, r.h);
        else Place(page, r.id, r.x, r.y, std::max(0, b->x - Gap - r.x), r.h);
      }
  }
  // Check boxes, option buttons and labels grow to the right, up to their
  // neighbour on the row or the page's edge.
  // A hidden page gets the display area's size only when it is shown: its
  // window may still have the size of the layout before.
  int pageWidth = page.window()->width();
  if (auto* tab = dynamic_cast<TabControl*>(MainDialog().widget(1011)); tab && TabOf(page.templateId) != 0)
    pageWidth = tab->displayArea().width();
  for (ControlRecord& r : page.controls) {
    if (r.cls != ControlClass::CheckBox && r.cls != ControlClass::RadioButton && r.cls != ControlClass::Static) continue;
    if (!Shown(page, r)) continue;
    const int need = CaptionNeed(page.widget(r.id));
    if (need <= r.w) continue;
    int limit = pageWidth - Gap, start = 0;
    for (const ControlRecord& o : page.controls) {
      if (&o == &r || o.cls == ControlClass::GroupBox || !Shown(page, o) || !(o.y < r.y + r.h && r.y < o.y + o.h)) continue;
      if (o.x >= r.x + r.w) limit = std::min(limit, o.x - Gap);
      else if (o.x + o.w <= r.x) start = std::max(start, o.x + o.w + Gap);
    }
    // To the right first; what is still missing to the left.
    const int width = std::max(r.w, std::min(need, limit - r.x));
    const int left = std::max(start, r.x - std::max(0, need - width));
    Place(page, r.id, left, r.y, width + (r.x - left), r.h);
  }
}

void LimitPanes(int h, const Metrics& m) {
  auto& p = Settings.FormulaPaneSizes;
  p[ReactionsPane] = std::max(std::min(p[ReactionsPane], h - 185), 72);
  // Beside each expression pane the button column holds "Save Formula" (at
  // the pane's top), the formula's scroll bar and "Comment" (near its foot):
  // the pane is at least as high as those three need.
  const int expression = std::max(72, 3 * m.B + m.A - 10);
  // The Graphics Setup page keeps its data-file list and at least 20 pixels
  // of its plot-expression list above the formula area.
  p[GraphicSetupPane] = std::max(std::min({p[GraphicSetupPane], h - 245, h - m.L(50) - GraphListsTop - 274}), expression);
  p[RefreshablesPane] = std::max(std::min(p[RefreshablesPane], h - 245), expression);
  p[ExchangePane] = std::max(std::min(p[ExchangePane], h - 320), expression);
}

// ---- The blocks ----

// Width of a push button of design width DESIGN with caption CAPTION in
// the window font.
int ButtonWidth(int design, const char* caption) {
  return std::max(design, QFontMetrics(FontHandles.WindowFont).horizontalAdvance(QString::fromLatin1(caption)) + 12);
}

void MainButtonsAndPages(const Metrics& m) {
  DialogObject& d = MainDialog();
  const int y = 65 - ToolBarRow;
  const int step = std::max(ButtonWidth(m.L(30), "Prev"), ButtonWidth(m.L(30), "Next"));
  const int colours = ButtonWidth(m.L(110), "Colours and lines");
  Place(d, 1537, m.W - colours - 2 * step - 12, y, colours, m.B);
  Place(d, 1152, m.W - 2 * step - 8, y, step, m.B);
  Place(d, 1153, m.W - step - 4, y, step, m.B);
  Place(d, 1039, m.W - m.L(60) - 7, y, m.L(60), m.B);
  Place(d, 1073, m.W - m.L(60) - 5, y, m.L(60), m.B);
  // The page windows follow the tab control's display area.
  if (QWidget* tab = d.widget(1011)) tab->update();
}

// The row of the "Comment" button 1075 near the foot of PAGE's button column.
int CommentRow(const DialogObject& page, const Metrics& m, const PageSize& p) {
  return std::max(p.H - 2 * m.B - (page.templateId == 140 ? 146 : 126), 164);
}

void CommentButton(DialogObject& page, const Metrics& m, const PageSize& p) {
  const int k = CommentRow(page, m, p);
  int x = p.W - m.L(75) - 20, w = m.L(75);
  switch (page.templateId) {
    case 109: case 111: case 118: case 140: case 141: x = p.W - m.L(65) - 20; w = m.L(65); break;
    case 117: x = p.W - m.L(65) - 15; w = m.L(65); break;
    case 105: x = p.W - m.L(75) - 28; w = m.L(75) + 10; break;
    default: break;
  }
  Place(page, 1075, x, k, w, m.B);
}

// The case date's label: its design width, or wider when the window font
// needs more for a date such as "Wed 30-sep-2026 22:58".
int DateWidth(const Metrics& m) {
  int need = 0;
  if (QWidget* w = MainDialog().widget(1007))
    need = QFontMetrics(w->font()).horizontalAdvance(QStringLiteral("Wed 30-sep-2026 22:58")) + 6;
  return std::max(m.L(125), need);
}

void Column(DialogObject& page, int x, int w, std::initializer_list<std::pair<int, int>> buttons, int h) {
  for (auto [id, y] : buttons) Place(page, id, x, y, w, h);
}

void TopRowsAndColumns(const Metrics& m) {
  Place(MainDialog(), 1007, m.W - DateWidth(m) - 4, 37 - ToolBarRow, DateWidth(m), m.A);
  {
    DialogObject& g = DialogTable[143];
    const PageSize p = PageOf(m, g);
    Place(g, 1215, 2, 10, p.W - m.L(75) - 28, m.A);
    Column(g, p.W - m.L(75) - 20, m.L(75),
           {{30023, 40}, {1043, 70}, {1040, 100}, {1041, 130}, {1039, 160}, {1042, 190}, {1072, 220}, {1070, 250}},
           m.B);
    Column(g, p.W - 2 * m.L(75) - 30, m.L(75), {{1044, 40}, {1045, 70}}, m.B);
    // The command row and the option row run from the left, each caption as
    // wide as it needs in the page's font, up to the button columns.
    const int end = p.W - 2 * m.L(75) - 30 - Gap;
    auto flow = [&](std::initializer_list<int> ids) {
      int x = 8;
      for (int id : ids) {
        ControlRecord* r = g.control(id);
        if (!r) continue;
        const bool caption = r->cls == ControlClass::CheckBox || r->cls == ControlClass::Static;
        const int w = caption && g.widget(id) ? std::max(20, CaptionNeed(g.widget(id))) : r->w;
        Place(g, id, x, r->y, w, r->h);
        x += w + Gap;
      }
      return x;
    };
    const int commandX = flow({1305, 1217, 1218});
    if (ControlRecord* r = g.control(1156))
      Place(g, 1156, commandX, r->y, std::max(20, end - commandX), LineHeight(FontHandles.WindowFont, r->h));
    flow({1220, 1219, 1151, 1150, 1239});
  }
  {
    DialogObject& r = DialogTable[105];
    const PageSize p = PageOf(m, r);
    Column(r, p.W - m.L(75) - 28, m.L(75) + 10, {{1039, 4}, {1042, 32}, {1071, 60}, {1072, 88}, {1070, 116}}, m.B);
    Place(r, 1073, p.W - m.L(75) - 28, 144, m.L(75) + 10, 2 * m.B);
  }
  {
    DialogObject& c = DialogTable[109];
    const PageSize p = PageOf(m, c);
    Column(c, p.W - m.L(65) - 22, m.L(65),
           {{1039, 40}, {1042, 70}, {1071, 100}, {1072, 130}, {1070, 160}, {1074, 200}}, m.B);
  }
  {
    DialogObject& s = DialogTable[141];
    const PageSize p = PageOf(m, s);
    Column(s, p.W - m.L(65) - 22, m.L(65),
           {{1039, 40}, {1042, 70}, {1071, 100}, {1070, 130}, {1081, 160}, {30025, 190}}, m.B);
  }
  for (int id : {142, 138}) {
    DialogObject& e = DialogTable[id];
    const PageSize p = PageOf(m, e);
    Column(e, p.W - m.L(75) - 20, m.L(75), {{1039, 40}, {1042, 70}, {1071, 100}, {1070, 130}, {1081, 160}}, m.B);
  }
  {
    DialogObject& i = DialogTable[106];
    const PageSize p = PageOf(m, i);
    Column(i, p.W - m.L(75) - 20, m.L(75), {{1039, 104}, {1042, 134}, {1071, 164}, {1070, 192}}, m.B);
  }
  {
    DialogObject& iso = DialogTable[137];
    const PageSize p = PageOf(m, iso);
    const int v = p.H / 2, mm = m.A + v - 72, x = p.W - m.L(85) - 20;
    Column(iso, x, m.L(85),
           {{1171, m.S + 50}, {1174, m.S + 78}, {1170, m.S + 106}, {1172, m.S + 134},
            {1040, mm + 16}, {1044, mm + 44}, {1043, mm + 72}, {1173, mm + 100}},
           m.B);
  }
  {
    DialogObject& t = DialogTable[140];
    const PageSize p = PageOf(m, t);
    const int l35 = m.L(35);
    Column(t, p.W - m.L(85) - 20, m.L(85),
           {{1258, l35 + 50}, {1259, l35 + 80}, {1274, l35 + 110}, {1260, l35 + 140}, {1424, 2 * l35 + 190},
            {1419, 3 * l35 + 190}},
           m.B);
  }
  for (int page : PageTemplates) {
    DialogObject& d = DialogTable[page];
    if (d.control(1075)) CommentButton(d, m, PageOf(m, d));
  }
}

void DatedLabel(const Metrics& m) {
  Place(MainDialog(), 1052, m.W - m.L(40) - DateWidth(m) - 4, 37 - ToolBarRow, m.L(40), m.A);
}

// The main window's labels "Case" and "Case file" (with its marker).
int MainLabelColumn(const Metrics& m) { return LabelColumn(m.L(65), {"Case", "Case file   *"}); }

void TextOutputAndHeader(const Metrics& m) {
  DialogObject& t = DialogTable[107];
  const PageSize p = PageOf(m, t);
  Place(t, 1304, 0, 0, m.L(60), m.A);
  Place(t, 1208, m.L(60) + 10, 0, p.W - m.L(60) - m.A - 28, m.A);
  // The text stops short of the scroll bar, and the scroll bar starts below
  // the "#" box, also with the larger fonts (both keep their bottom edges).
  Place(t, 1015, 0, m.B, std::min(p.W - 32, p.W - m.A - 16), p.H - m.B - 142);
  Place(t, 1209, p.W - m.A - 14, 0, m.A, m.A);
  const int barTop = std::max(20, m.A + 2);
  Place(t, 1252, p.W - m.A - 14, barTop, m.A, p.H - m.A - 142 - barTop);
  const int labels = MainLabelColumn(m);
  const int wide = m.W - m.L(40) - DateWidth(m) - labels - 32;
  Place(MainDialog(), 1038, labels + 8, 37 - ToolBarRow, wide, LineHeight(FontHandles.WindowFont, m.A));
  Place(MainDialog(), 1006, labels + 8, 65 - ToolBarRow, wide, LineHeight(FontHandles.WindowFont, m.A));
}

// The expression pages' formula scroll bar moves the formula sideways: it
// lies in the button column, a line high, above "Comment" (at the larger
// fonts "Comment" stands higher, and the bar with it).
void FormulaScrollBar(DialogObject& d, const PageSize& p, const Metrics& m) {
  Place(d, 1211, p.W - m.L(75) - 20, std::min(p.H - 186, CommentRow(d, m, p) - 2 - m.A), m.L(75), m.A);
}

void IdentificationReactionsIsotopes(const Metrics& m) {
  {
    DialogObject& id = DialogTable[154];
    const PageSize p = PageOf(m, id);
    const int j = JobState.JobMode ? (p.H - 150) / 3 * 2 : 0;
    const int l50 = LabelColumn(m.L(50), {"Job file   *", "Job List"}), l85 = m.L(85);
    Place(id, 1321, 4, 10, p.W - l85 - 30, m.A);
    Place(id, 1048, l50 + 9, 40, p.W - l50 - l85 - 35, p.H - j - 182);
    Place(id, 1046, p.W - l85 - 15, p.H - j - 2 * m.B - 152, l85, m.B);
    Place(id, 1045, p.W - l85 - 15, p.H - j - m.B - 142, l85, m.B);
    Place(id, 1322, 4, p.H - j - 133, p.W - 28, m.A);
    const int y = p.H - j - 103;
    Place(id, 1482, 4, y, l50, m.A);
    Place(id, 1483, l50 + 9, y, p.W - l50 - l85 - 35, m.A);
    Place(id, 1056, p.W - l85 - 15, y, l85, m.B);
    const int y2 = y + m.B + 10;
    Place(id, 1480, 4, y2, l50, m.A);
    Place(id, 1479, l50 + 9, y2, p.W - l50 - l85 - 35, j - m.B - 44);
    int by = y2;
    for (int b : {1054, 1047, 1049, 1050, 1055}) {
      by += m.B + 10;
      Place(id, b, p.W - l85 - 15, by, l85, m.B);
    }
    by += m.B + 10;
    // The caption one line high, the number and its spin below it: a
    // caption over the spin would take its clicks.
    Place(id, 1487, p.W - l85 - 15, by, l85, m.A);
    // The spin as wide as the buttons: the whole number of cycles (up to
    // six digits) beside its arrows.
    Place(id, 1484, p.W - l85 - 15, by + m.A + 4, 0, m.A);
    Place(id, 1485, p.W - l85 - 15, by + m.A + 2, l85, m.B);
  }
  {
    DialogObject& r = DialogTable[105];
    const PageSize p = PageOf(m, r);
    const int pr = Settings.FormulaPaneSizes[ReactionsPane];
    const int l60 = m.L(60), l75 = m.L(75);
    Place(r, 1050, 6, 4, l60, m.A);
    Place(r, 1012, l60 + 8, 4, p.W - l75 - l60 - 44, p.H - pr - 159);
    Place(r, 1051, 6, p.H - pr - 146, l60, m.A);
    Place(r, 1016, l60 + 8, p.H - pr - 146, p.W - l75 - l60 - 60, pr);
    Place(r, 1018, p.W - l75 - 52, p.H - pr - 146, 18, pr);
    Place(r, 1074, p.W - l75 - 28, std::max(p.H - pr - 146, 144), l75 + 10, m.B);
  }
  {
    DialogObject& iso = DialogTable[137];
    const PageSize p = PageOf(m, iso);
    const int h4 = p.W / 2 - 4, q = h4 / 2 - 4, v = p.H / 2, mm = m.A + v - 72;
    const int column = p.W - m.L(85) - 20, x1110 = q + h4 - 52;
    Place(iso, 1142, 2, 8, p.W - 16, m.A);  // the page is W - 12 wide
    // Nuclear reactions at the left, the dose-rate selection beside them,
    // each with its title above; the primary yields below.
    Place(iso, 1139, 2, m.S + 28, q + h4 - 62, m.A);
    Place(iso, 1108, 2, m.S + 50, q + h4 - 62, v - m.A - 98);
    Place(iso, 1141, x1110, m.S + 28, column - 8 - x1110, m.A);
    Place(iso, 1110, x1110, m.S + 50, column - 8 - x1110, v - m.A - 98);
    Place(iso, 1112, column, m.S + 162, m.L(85), m.A);
    Place(iso, 1138, 2, mm + 14 - m.A, m.L(150), m.A);
    Place(iso, 1268, m.L(150) + 8, mm + 14 - m.A, m.L(150), m.A);
    Place(iso, 1109, 2, mm + 16, p.W - m.L(85) - 32, v - m.A - 84);
  }
}

// The Concentrations page: the list, and the expression of the selected line below it.
void ConcentrationsPage(const Metrics& m) {
  DialogObject& c = DialogTable[109];
  const PageSize p = PageOf(m, c);
  Place(c, 1135, 4, 10, p.W - 28, m.A);
  // The expression of the selected line below the list, with its label.
  const int area = LayoutLength(m.S, 94), listH = p.H - m.A - 166 - area - m.A - 8;
  Place(c, 1017, 4, 40, p.W - m.L(65) - 38, listH);
  Place(c, 1051, 4, 40 + listH + 4, m.L(150), m.A);
  Place(c, 1016, 4, 40 + listH + m.A + 6, p.W - m.L(65) - 38, area);
}

// The Symbolic Constants page.
void SymbolicConstantsPage(const Metrics& m) {
  DialogObject& s = DialogTable[141];
  const PageSize p = PageOf(m, s);
  Place(s, 1143, (p.W - 12 - 300) / 2, 8, 300, m.A);
  Place(s, 1121, 2, 40, p.W - m.L(65) - 30, p.H - 182);
}

// The Graphics Setup page: the lists of data files and plot expressions, and the formula area.
void GraphicsSetupPage(const Metrics& m) {
  DialogObject& g = DialogTable[143];
  const PageSize p = PageOf(m, g);
  const int pg = Settings.FormulaPaneSizes[GraphicSetupPane];
  const int l50 = m.L(50), l75 = m.L(75), l85 = m.L(85);
  const int w = p.W - l75 - l85 - 38, top = 100 + GraphListsTop;
  // Each list and the formula area with its label at the left: data files
  // (1068), plot expressions (1051) and the expression (1306).
  // The two list labels wrap: each is as high as its lines need.
  auto wrapped = [&](int id, int lines) {
    auto* label = qobject_cast<QLabel*>(g.widget(id));
    if (!label) return lines * m.A;
    label->setWordWrap(true);
    return std::max(lines * m.A, label->heightForWidth(l85));
  };
  const int dataLabel = wrapped(1068, 2);
  Place(g, 1068, 2, top, l85, dataLabel);
  Place(g, 1155, l85 + 7, top, w, l50);
  Place(g, 1051, 2, std::max(l50 + 4, dataLabel + 2) + top, l85, wrapped(1051, 1));
  Place(g, 1063, l85 + 7, l50 + 4 + top, w, p.H - l50 - pg - 254 - GraphListsTop);
  Place(g, 1306, 2, p.H - pg - 145, l85, m.A);
  Place(g, 1016, l85 + 7, p.H - pg - 145, w, pg);
  FormulaScrollBar(g, p, m);
  Place(g, 1272, p.W - l75 - 20, std::max(p.H - 2 * m.B - pg - 147, 280), l75, 2 * m.B);
  Place(g, 1074, p.W - l75 - 20, std::max(p.H - pg - 140, m.S + 322), l75, m.B);
}

// The two formula pages, Exchange Equations and Refreshable Parameters:
// the list, the formula area with its label, the scroll bar and Save.
void FormulaPages(const Metrics& m) {
  struct Formula {
    int page, title, list, pane, areaOffset;
  };
  for (const Formula& f : {Formula{142, 1136, 1120, ExchangePane, 140}, Formula{138, 1134, 1113, RefreshablesPane, 142}}) {
    DialogObject& d = DialogTable[f.page];
    const PageSize p = PageOf(m, d);
    const int pane = Settings.FormulaPaneSizes[f.pane], l75 = m.L(75);
    Place(d, f.title, 2, 10, p.W - l75 - 28, m.A);
    // The formula area's label stands between the list and the area.
    Place(d, f.list, 2, 40, p.W - l75 - 28, p.H - pane - 186 - m.A - 2);
    Place(d, 1051, 2, p.H - pane - f.areaOffset - m.A - 2, m.L(150), m.A);
    Place(d, 1016, 2, p.H - pane - f.areaOffset, p.W - l75 - 28, pane);
    FormulaScrollBar(d, p, m);
    Place(d, 1074, p.W - l75 - 20, std::max(p.H - pane - 140, 92), l75, m.B);
  }
}

// The Irradiation page.
void IrradiationPage(const Metrics& m) {
  DialogObject& i = DialogTable[106];
  const PageSize p = PageOf(m, i);
  const int l101 = m.L(101);
  Place(i, 1314, 4, 10, p.W - 28, m.A);
  // Two rows of two fields each at y 44 and 74, the dose with its unit.
  const int half = (p.W - m.L(75) - 40) / 2, fieldW = l101, unitW = m.L(30);
  const int pairs[2][2][2] = {{{1315, 1053}, {1316, 1054}}, {{1317, 1034}, {1318, 1028}}};
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 2; ++c) {
      const int x0 = 4 + c * half, y = 44 + 30 * r, labelW = half - fieldW - unitW - 12;
      Place(i, pairs[r][c][0], x0, y + 2, labelW, m.A);
      Place(i, pairs[r][c][1], x0 + labelW + 4, y, fieldW, m.A + 4);
      if (r == 0 && c == 0) Place(i, 1490, x0 + labelW + fieldW + 8, y + 2, unitW, m.A);
    }
  }
  Place(i, 1019, 4, 104, l101, m.A);
  Place(i, 1018, l101 + 4, 104, p.W - m.L(65) - l101 - 44, p.H - 248);
}

// The Integration Parameters page.
void IntegrationParametersPage(const Metrics& m) {
  DialogObject& ip = DialogTable[111];
  const PageSize p = PageOf(m, ip);
  // Rows every L(35); the label column is wide enough for this program's
  // window fonts (the design's 150 pixels were made for a narrower face).
  // The field column also holds the notes shown instead of a step field.
  const int note = std::max(TextWidth(ip, 1322), TextWidth(ip, 1323)) + 8;
  const int l35 = m.L(35), label = m.L(200), field = std::max(m.L(125), note), button = m.L(150);
  const int fx = label + 8, bx = fx + field + 8;
  Place(ip, 1320, 4, 10, p.W - 28, m.A);
  struct Row {
    int label, field, button1, button2, shown;
  };
  const Row rows[] = {{1293, 1024, 0, 0, 0},          {1294, 1025, 1055, 1044, 1322},
                      {1295, 1026, 1043, 1045, 1323}, {1296, 1035, 0, 0, 0},
                      {1297, 1027, 0, 0, 0},          {1298, 0, 0, 0, 0}};
  for (int k = 1; k <= 6; ++k) {
    const Row& r = rows[k - 1];
    const int y = k * l35;
    Place(ip, r.label, 4, y, label, m.A);
    if (r.field) Place(ip, r.field, fx, y - 2, field, m.A + 4);
    if (r.shown) Place(ip, r.shown, fx, y, field, m.A);
    for (int b : {r.button1, r.button2})
      if (b) Place(ip, b, bx, y - 2, button, m.B);
  }
  Place(ip, 1119, fx, 6 * l35 - m.A / 6, m.A / 2 + m.L(150), m.A + 6);
}

// The Output Control page.
void OutputControlPage(const Metrics& m) {
  DialogObject& o = DialogTable[117];
  const PageSize p = PageOf(m, o);
  const int t = p.W / 3, t2 = 2 * p.W / 3, q = (p.W / 2 - 4) / 2 - 4, l65 = m.L(65);
  const int listW = t - l65 - 18, listH = p.H - m.A - 270, y = m.S + 130;
  Place(o, 1299, 4, 10, p.W - 28, m.A);
  // The four number fields share one row: a quarter of the width each,
  // the label before its field (the digits field with its spin).
  const int col = (p.W - 28) / 4, field = m.L(60);
  const int pairs[4][2] = {{1300, 1067}, {1301, 1064}, {1302, 1071}, {1303, 1085}};
  for (int k = 0; k < 4; ++k) {
    const int x0 = 4 + k * col, fx = x0 + col - field - 6;
    Place(o, pairs[k][0], x0, 52, fx - x0 - 4, m.A);
    Place(o, pairs[k][1], fx, 50, pairs[k][1] == 1071 ? field - 20 : field, m.A + 4);
    if (pairs[k][1] == 1071) Place(o, 1162, fx + field - 18, 50, 18, m.A + 4);
  }
  const int xs[3] = {10, t + 5, t2};
  const int checks[3] = {1087, 1028, 1090}, titles[3] = {1158, 1159, 1160}, lists[3] = {1073, 1125, 1126};
  const int buttons[3][3] = {{1131, 1133, 1132}, {1130, 1135, 1134}, {1136, 1138, 1137}};
  for (int c = 0; c < 3; ++c) {
    Place(o, checks[c], (c == 0 ? 20 : c == 1 ? t + 20 : t2 + 20), 90, q, m.A);
    Place(o, titles[c], (c == 0 ? 20 : c == 1 ? t + 20 : t2 + 20), 120, q, m.A);
    Place(o, lists[c], xs[c], y, listW, listH);
    for (int b = 0; b < 3; ++b) Place(o, buttons[c][b], xs[c] + listW + 4, y + 30 * b, l65, m.B);
  }
}

// The Miscellaneous page.
void MiscellaneousPage(const Metrics& m) {
  DialogObject& mi = DialogTable[118];
  const PageSize p = PageOf(m, mi);
  const int t = p.W / 3, h4 = p.W / 2 - 4, l50 = m.L(50), l60 = m.L(60), l65 = m.L(65);
  // The lists start below the settings and the dose-rate group above them.
  const ControlRecord* group = mi.control(1514);
  const int groupBottom = group ? group->y + group->h : 0;
  const int y = std::max(m.L(150) + 2 * m.L(35) + m.B, groupBottom + m.A + 8);
  const int w = t - 2 * l60 - 4, h = p.H - 150 - y;
  Place(mi, 1307, 4, 10, p.W - 28, m.A);
  // The temperature and gas-constant fields stand right of their labels.
  // Each field is as wide as the number it shows in its own font (the
  // gas constant in full at the Large font), the unit box beside it.
  const int fields = std::max(250, 8 + std::max(TextWidth(mi, 1312), TextWidth(mi, 1309)) + 2 * Gap);
  const int temperature = NumberFieldWidth(mi, 1066, "-0.00000E+00");
  const int gas = NumberFieldWidth(mi, 1068, "-0.0000000E+00");
  Place(mi, 1066, fields, 158, temperature, LineHeight(FontOf(mi, 1066), 20));
  Place(mi, 1068, fields, 190, gas, LineHeight(FontOf(mi, 1068), 20));
  Move(mi, 1513, fields + std::max(130, gas + 2 * Gap), 190);
  Place(mi, 1312, 8, 160, fields - 8 - Gap, 20);
  Place(mi, 1309, 8, 192, fields - 8 - Gap, 20);
  Place(mi, 1188, l50, y - m.A - 2, w, m.A);
  Place(mi, 1095, l50, y, w, h);
  Place(mi, 1144, h4, y - m.A - 2, w, m.A);
  Place(mi, 1096, h4, y, w, h);
  Place(mi, 1402, t - l65, y, l65, m.B);
  Place(mi, 1403, t - l65, y + 30, l65, m.B);
  Place(mi, 1404, t - 2 * l60 + h4, y, l65, m.B);
  Place(mi, 1406, t - 2 * l60 + h4, y + 30, l65, m.B);
  Place(mi, 1405, t - 2 * l60 + h4, y + 60, l65, m.B);
}

// The Tabular Data page.
void TabularDataPage(const Metrics& m) {
  DialogObject& t = DialogTable[140];
  const PageSize p = PageOf(m, t);
  const int h = p.W / 2, l101 = m.L(101), column = p.W - m.L(85) - 20;
  // Title and the count of tables on the first row; the selector row with
  // its label, the table's type (or the button that changes it) and the
  // view choices at the right; then the table head, its status and the list.
  Place(t, 1319, 2, 6, m.L(150), LineHeight(FontHandles.TitleFont, 20));
  Place(t, 1165, m.L(150) + 10, 8, column - m.L(150) - 18, 20);
  const int choice = std::max({l101, TextWidth(t, 1501) + 24, TextWidth(t, 1502) + 24});
  const int radios = p.W - 2 * choice - 30, typeW = m.L(150);
  const int selector = std::max(TextWidth(t, 1506) + 12, std::min(h - 100, radios - typeW - 16 - 300));
  Place(t, 1506, 4, 42, std::max(0, selector - 8), m.A);
  Place(t, 1499, selector, 40, std::max(60, std::min(300, radios - typeW - 16 - selector)), m.A + 6);
  const ControlRecord* chooser = t.control(1499);
  const int typeX = chooser ? chooser->x + chooser->w + 8 : selector + 308;
  Place(t, 1268, typeX, 42, std::min(typeW, radios - 8 - typeX), m.A);
  Place(t, 1274, typeX, 40, std::min(typeW, radios - 8 - typeX), m.B);
  Place(t, 1501, radios, 40, choice, m.A);
  Place(t, 1502, p.W - choice - 20, 40, choice, m.A);
  const int y = m.L(35) + 50, listW = column - 8 - (l101 + 10);
  Place(t, 1164, l101 + 10, y, listW, m.A);
  Place(t, 1261, l101 + 10, y + m.A + 2, listW, m.A);
  const int listY = y + 2 * m.A + 4;
  Place(t, 1117, l101 + 10, listY, listW, p.H - 180 - listY);
}

// The main window's case labels and every page not laid out above.
void OtherPages(const Metrics& m) {
  DialogObject& main = MainDialog();
  Place(main, 1154, 8, 37 - ToolBarRow, MainLabelColumn(m), m.A);
  Place(main, 1099, 8, 65 - ToolBarRow, MainLabelColumn(m), m.A);
  ConcentrationsPage(m);
  SymbolicConstantsPage(m);
  GraphicsSetupPage(m);
  FormulaPages(m);
  IrradiationPage(m);
  IntegrationParametersPage(m);
  OutputControlPage(m);
  MiscellaneousPage(m);
  TabularDataPage(m);
}

// The height of the graph pages' read-outs: 16 pixels, or a line of the
// window font where that is higher.
int GraphRowHeight() { return LineHeight(FontHandles.WindowFont, 16); }

// The bottom row both graph pages share, at height Y of page P: the x-range
// bar (at most BARWIDTH wide, ending before BAREND) with the read-outs of the
// x range, the cursor read-outs, and the zoom slider; ASIDE pixels stay free
// on each side of the cursor pair, and LEAD pixels just before the slider.
// The x-range read-outs are as wide as an "(es13.5)" value, and the "10^"
// before each of them (a logarithmic axis) as wide as its text; the row is
// as high as a line of the window font.
struct GraphRow {
  int cursorLeft, cursorRight, sliderX;
};
GraphRow GraphBottomRow(DialogObject& d, const PageSize& p, int y, int l20, int barWidth, int barEnd, int lead,
                        int aside = 0) {
  const int h = p.W / 2;
  const QFontMetrics metrics(FontHandles.WindowFont);
  const int row = GraphRowHeight();
  const int power = std::max(l20, metrics.horizontalAdvance(QStringLiteral("10^")) + 4);
  const int mark = std::max(12, metrics.horizontalAdvance(QStringLiteral("X:")) + 3);
  // The x-range read-outs and the cursor's x read-out (beside its "X:", the
  // pair of cursor read-outs centred on the page) hold a value of five
  // decimals at least, and of up to ten where the row has room (the ends
  // of a zoomed window late in a run differ in their tenth decimal); the
  // cursor's y read-out one of five; the bar (20 pixels at least) and the
  // slider (60 at least) keep clear of them.
  const int narrow = std::max(70, metrics.horizontalAdvance(QStringLiteral("-0.00000E+00")) + 6);
  const int wide = metrics.horizontalAdvance(QStringLiteral("-0.0000000000E+00")) + 8;
  const int others = 2 * power + 2 * mark + narrow + 20 + 60 + lead + 2 * aside + 8 * Gap + 20;
  const int readout = std::clamp((p.W - others) / 3, narrow, std::max(narrow, wide));
  const int cursor = readout, cursorY = narrow;
  const int cursorLeft = h - 1 - cursor - mark, cursorRight = h + 6 + mark + cursorY;
  Place(d, 1468, 5, y, power, row);
  Place(d, 1267, power + 7, y, readout, row);
  const int barX = power + readout + 12;
  Place(d, 1262, barX, y, std::clamp(std::min(barEnd, cursorLeft - aside - Gap) - barX, 20, barWidth), row);
  Place(d, 1271, cursorLeft, y, mark, row);
  Place(d, 1269, h - cursor, y, cursor, row);
  Place(d, 1272, h + 5, y, mark, row);
  Place(d, 1270, h + 6 + mark, y, cursorY, row);
  // The slider keeps its 100 pixels where the row has them, at any font.
  const int rightX = p.W - 18 - readout, powerX = rightX - 2 - power;
  const int sliderX = std::max(powerX - 104, cursorRight + aside + Gap + lead);
  Place(d, 1263, sliderX, y, std::max(20, powerX - 4 - sliderX), std::max(20, row));
  Place(d, 1467, powerX, y, power, row);
  Place(d, 1266, rightX, y, readout, row);
  return {cursorLeft, cursorRight, sliderX};
}

// The pictures and bottom rows of the two graph pages.
void GraphRows(const Metrics& m) {
  const int l20 = m.L(20), l35 = m.L(35), row = GraphRowHeight();
  {
    DialogObject& g = DialogTable[112];
    const PageSize p = PageOf(m, g);
    const int y = p.H - 157;
    Place(g, 1023, 0, 0, p.W - 15, p.H - 160);
    // "Auto" stands just before the slider.
    const int autoW = std::max(l35, QFontMetrics(FontHandles.WindowFont).horizontalAdvance(QStringLiteral("Auto")) + 24);
    const GraphRow r = GraphBottomRow(g, p, y, l20, 150, p.W / 2 - 100, autoW + Gap);
    Place(g, 1410, r.sliderX - Gap - autoW, y, autoW, row);
  }
  {
    DialogObject& t = DialogTable[140];
    const PageSize p = PageOf(m, t);
    const int h = p.W / 2, y = p.H - m.B - 139;
    TablePictureOffset = {m.L(125) + 12, l35 + 50};
    Place(t, 1023, TablePictureOffset.X, TablePictureOffset.Y, p.W - m.L(125) - 12 - m.L(85) - 24,
          p.H - l35 - 50 - 170);
    // x-Log and Auto, one on each side of the cursor pair, each as wide as
    // its caption needs.
    QWidget* xlog = t.widget(1463);
    const int side = std::max(50, xlog ? xlog->sizeHint().width() : 0);
    const GraphRow r = GraphBottomRow(t, p, y, l20, 120, h - 155, 0, side + Gap);
    Place(t, 1463, r.cursorLeft - Gap - side, y, side, row);
    Place(t, 1410, r.cursorRight + Gap, y, 50, row);
  }
}

// Sizes WINDOW to SIZE (at least LEASTHEIGHT high), or as much of it as the
// free room of its screen holds, and moves it (its frame included) onto that
// room. A maximised window keeps the size the system gave it.
void KeepOnScreen(QWidget* window, QSize size, int leastHeight) {
  const QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
  if (!screen) screen = window->screen();
  const QRect room = screen ? screen->availableGeometry() : QRect();
  if (window->isMaximized() || window->isFullScreen()) return;
  const QSize frame = window->frameGeometry().size() - window->size();
  // Too wide for the screen: the view's horizontal scroll bar gets a row
  // of its own below the least height.
  if (room.isValid() && size.width() > room.width() - frame.width())
    size.setHeight(std::max(size.height(), leastHeight + window->style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
  if (room.isValid()) size = size.boundedTo(room.size() - frame);
  if (window->size() != size) window->resize(size);
  const QRect fitted = FittedPlacement(window->frameGeometry(), room);
  if (fitted.topLeft() != window->frameGeometry().topLeft()) window->move(fitted.topLeft());
}

}  // namespace

void RESIZING() { StartTimer(TimerProc::Resize, 10, RESIZE_TIMER); }

void RESIZE_TIMER() {
  KillTimer(TimerProc::Resize);
  RESIZE_SOLVARION();
  if (QWidget* w = MainWindow()) w->update();
}

void RESIZE_SOLVARION() {
  QWidget* window = MainWindow();
  QWidget* client = DlgClient(MainDialog());
  if (!window || !client) return;
  // 1.
  if (window->isMinimized()) return;
  Metrics m{};
  m.S = Settings.WindowFontSize == 10 || Settings.WindowFontSize == 12 ? Settings.WindowFontSize : 8;
  m.A = m.S + 10;
  m.B = m.S + 12;
  // 4. The main dialog's own font for S points; set before the frame and the
  // client area are measured, since the bars around it follow the font:
  // their pending re-layouts run first, so that a font change does not
  // measure the old bars (and cut the formula panes by the difference).
  QFont font = FaceFont(WindowFace);
  font.setPointSize(m.S);
  window->setFont(font);
  FitStatusParts();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (QLayout* l = window->layout()) l->activate();
  // 2. Frame: the layout is at least 100 S by 10 S + 550. The window itself
  // stays on the screen's free room; where that minimum does not fit, the
  // client area keeps the minimum's size and scrolls.
  const int width = std::max(window->width(), 100 * m.S);
  const int height = std::max(window->height(), 10 * m.S + 550);
  const bool grown = LayoutWidth < width;
  LayoutWidth = width;
  LayoutHeight = height;
  const QSize least = DlgSetLeastSize(MainDialog(), QSize(100 * m.S, 10 * m.S + 550));
  KeepOnScreen(window, QSize(width, height), 10 * m.S + 550);
  if (QLayout* l = window->layout()) l->activate();
  // The client follows the window at once only when the window is shown.
  m.W = std::max(client->width(), least.width());
  m.H = std::max(client->height(), least.height()) + ToolBarRow + StatusBarRow;
  // 5. The tab control below the case labels, down to the status bar.
  if (QWidget* tab = MainDialog().widget(1011)) {
    Place(MainDialog(), 1011, 0, 90 - ToolBarRow, m.W - 4, m.H - 110);
    tab->setFont(FontHandles.WindowFont);
  }
  // 3. Pane limits, in the pages' own height.
  LimitPanes(PageOf(m, DialogTable[105]).H, m);
  // 6. Growing windows move outer blocks first, shrinking ones inner first.
  std::vector<std::function<void()>> blocks = {
      [&] { MainButtonsAndPages(m); }, [&] { TopRowsAndColumns(m); }, [&] { DatedLabel(m); },
      [&] { TextOutputAndHeader(m); }, [&] { IdentificationReactionsIsotopes(m); }, [&] { OtherPages(m); }};
  if (grown) {
    for (auto& b : blocks) b();
  } else {
    for (int i : {5, 3, 4, 2, 1, 0}) blocks[i]();
  }
  GraphRows(m);
  // 7.
  if (!CaseLoading) CaseWindow().showParameters();
  // 8.
  const int tab = ShownTab();
  if (tab == TabOf(112)) StartTimerProc(TimerProc::G, 10);
  else if (tab == TabOf(143)) StartTimerProc(TimerProc::P, 10);
  else if (tab == TabOf(142)) StartTimerProc(TimerProc::E, 10);
  else if (tab == TabOf(138)) StartTimerProc(TimerProc::R, 10);
  // 9.
  SETWINDOWFONTS();
  FitPageCaptions();
}

void FitPageCaptions() {
  for (int page : PageTemplates) FitCaptions(DialogTable[page]);
  // A button column that grew narrows what stands left of it; the Reaction
  // System's upright formula scroll bar keeps its width beside a narrower
  // area, and the expression pages' sideways bars stay as wide as the
  // column they stand in.
  DialogObject& reactions = DialogTable[105];
  const ControlRecord* bar = reactions.control(1018);
  const ControlRecord* area = reactions.control(1016);
  if (bar && area && bar->w < FormulaScrollWidth) {
    const int right = bar->x + bar->w;
    Place(reactions, 1018, right - FormulaScrollWidth, bar->y, FormulaScrollWidth, bar->h);
    Place(reactions, 1016, area->x, area->y, std::min(area->w, right - FormulaScrollWidth - 2 - area->x), area->h);
  }
  for (int page : {143, 142, 138}) {
    DialogObject& d = DialogTable[page];
    const ControlRecord* save = d.control(1074);
    const ControlRecord* sideways = d.control(1211);
    if (save && sideways && save->x < sideways->x)
      Place(d, 1211, save->x, sideways->y, sideways->x + sideways->w - save->x, sideways->h);
  }
}

}  // namespace solvarion::ui
