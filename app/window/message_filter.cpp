// The message filter: deferred redraws of the drawn areas, the report
// scrolled by wheel and keys, the Table Editor's keys and list presses, the
// splitter above the formula areas, and the mouse on the two graph pages.
#include "app/window/message_filter.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QRubberBand>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_values.h"
#include "app/dialogs/scroll_window.h"
#include "app/services/registry.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/shell_state.h"
#include "app/services/timers.h"
#include "app/window/button_tips.h"
#include "app/window/layout.h"
#include "app/window/shell.h"
#include "case/tables/table_store.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

// Sorts the events given to CHECKMESSAGE by type: a resize or showing starts a redraw timer, wheel
// and keys move the report or the Table Editor, and mouse events go to a plot or to the splitter.
// On a plot they become a MouseMessage for CHECKMOUSEACTION, a state machine whose steps depend on
// the events before. Its state lives between events in the variables below and in the page's
// controls 1262 (position) and 1263 (zoom level). PlotFrame must describe a drawn plot before a
// pixel can be turned into a value. Plot redraws are requested through timers, and a pending one
// holds back further band and pan steps.
PlotFrameRecord PlotFrame;
GraphStateRecord GraphState;
bool GraphNoticeShown = false;
ZoomBandRecord ZoomBand;
int WheelCount = 0;
SplitterStateRecord SplitterState;
// 0 starts over, 1 waits for a press, 2 drags a band, 3 is zoomed in and waits for the press that
// pans, 4 pans. Leaving the plot sets it back to 0 from any state.
int MouseZoomState = 0;
PanAnchorRecord PanAnchor;
double ClickedXValue = 0.0;

namespace {

// One zoom level narrows the visible width by this factor, so two levels halve it: level 0 shows
// 1000 thousandths, level 1 shows 707 and level 2 about 500.
constexpr double Root2 = 1.4142135623730951;

bool IsWidget(QObject* target, int page, int id) {
  // The widget is tested first so that a page without this control matches no target, not even a
  // null one.
  QWidget* w = DialogTable[page].widget(id);
  return w && target == w;
}

bool Within(QObject* target, QWidget* ancestor) {
  // The walk starts at the target, so a widget lies within itself. A null ancestor is never met,
  // because the loop ends before it compares a null pointer.
  for (QObject* o = target; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

// ---- Deferred redraws ----
// A picture keeps what was drawn into it, so only a new size (or the first
// showing) calls for a redraw: that is when its timer restarts.
bool DrawnAreaNeedsRedraw(QObject* target) {
  struct Area {
    int page, id;
    TimerProc proc;
    int ms;
  };
  // Each row gives a page, its picture control, the timer that redraws it and the delay in
  // milliseconds.
  static const Area areas[] = {{112, 1023, TimerProc::G, 100}, {143, 1016, TimerProc::P, 100},
                               {142, 1016, TimerProc::E, 10},  {138, 1016, TimerProc::R, 100},
                               {140, 1023, TimerProc::A, 100}, {105, 1016, TimerProc::F, 100}};
  for (const Area& a : areas) {
    if (!IsWidget(target, a.page, a.id)) continue;
    // Without tracking Qt sends moves only while a button is held, and the read-outs need them
    // without one. The cast holds because IsWidget has just matched the target to a widget.
    static_cast<QWidget*>(target)->setMouseTracking(true);
    StartTimerProc(a.proc, a.ms);
    return true;
  }
  // False lets CHECKMESSAGE go on to test whether the target is one of the splitter pages.
  return false;
}

// ---- Text Output page: wheel and keys ----

void ScrollReportTo(int p) {
  DLGPUTINT(DialogTable[107], 1252, p, dlg_position);
  CallHandler("SCROLL_RESULT", DialogTable[107], 1252, 0);
}

bool OnWheel(QObject* target, QWheelEvent* e) {
  // The event climbs the parents of the widget under the pointer: one notch
  // is counted once.
  static const QEvent* lastEvent = nullptr;
  static quint64 lastStamp = 0;
  // The address alone would not do, since a later event may be created at the same place; the time
  // stamp tells the two apart.
  if (e == lastEvent && e->timestamp() == lastStamp) return false;
  lastEvent = e;
  lastStamp = e->timestamp();
  // A notch is 120 eighths of a degree; finer wheels and touch pads add up
  // to notches, and a sideways turn (no vertical delta) is no notch at all.
  static int eighths = 0;
  if (e->angleDelta().y() == 0) return false;
  eighths += e->angleDelta().y();
  // Division truncates toward zero, so both directions behave alike. Two turns of 80 make 160,
  // which is one notch, and 40 stay for the next turn.
  const int notches = eighths / 120;
  if (notches == 0) return false;
  eighths -= notches * 120;
  WheelCount += notches;
  if (ShownTab() != TabOf(107)) return false;
  int p = 1;
  DLGREADINT(DialogTable[107], 1252, p, dlg_position);
  p = std::max(1, p - 3 * WheelCount);
  WheelCount = 0;
  ScrollReportTo(p);
  // The page holds only the lines shown: its own scrolling has nothing to add.
  return Within(target, DialogTable[107].window());
}

// A navigation key for the Table Editor: a click of its hidden button.
bool BuilderKey(DialogObject& editor, int key) {
  // The last choice stands for Page Down without testing for it, so callers must pass only the
  // four navigation keys that OnKey lets through.
  const int id = key == Qt::Key_Up ? 1463 : key == Qt::Key_Down ? 1464 : key == Qt::Key_PageUp ? 1465 : 1467;
  CallHandler("TABLE_BUILDER_SUB", editor, id, dlg_click);
  return true;
}

bool OnKey(QObject* target, QKeyEvent* e) {
  QWidget* focus = QApplication::focusWidget();
  // A key that nobody accepts climbs the parents too. Handling it only at the focus widget, or at
  // the active window when nothing has the focus, makes one press count once.
  if (target != (focus ? focus : static_cast<QObject*>(QApplication::activeWindow()))) return false;
  if (QApplication::activeModalWidget()) return false;  // modal loops are not filtered
  const int key = e->key();
  if (key == Qt::Key_F5 && e->modifiers() == Qt::NoModifier) {
    REFRESH();
    // F5 is passed on even after the refresh was started.
    return false;
  }
  if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_PageUp && key != Qt::Key_PageDown) return false;
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  DialogObject& editor = DialogTable[173];
  const bool builder = editor.window() && editor.window()->isVisible();
  // In the Table Editor the keys go from entry to entry, whichever page the
  // main window shows.
  if (builder && Within(target, editor.window())) return BuilderKey(editor, key);
  if (ShownTab() == TabOf(107)) {
    DialogObject& page = DialogTable[107];
    int p = 1, m = 1, s = 16;
    DLGREADINT(page, 1252, p, dlg_position);
    DLGREADINT(page, 1252, m, dlg_maximum);
    DLGREADINT(page, 1252, s, dlg_pagestep);
    // The last page stays full: with 100 lines, a page of 16 and position 80, the smaller of 96
    // and 85 is taken. For a report shorter than a page the second value drops below 1, and the
    // outer max brings it back to 1.
    if (key == Qt::Key_PageDown) p = std::max(1, std::min(p + s, m - s + 1));
    else if (key == Qt::Key_PageUp) p = std::max(p - s, 1);
    else if (key == Qt::Key_Down) p = p + 1;
    else p = std::max(p - 1, 1);
    ScrollReportTo(p);
    return true;
  }
  // With the focus outside the editor, its keys still work while it is visible, but the Text
  // Output page comes first when it is shown.
  return builder && BuilderKey(editor, key);
}

// ---- Splitter ----

struct SplitterPage {
  int page;
  // The minimum is the highest place the line may be dragged to, as a y in the tab control 1011.
  // The pane is the index into Settings.FormulaPaneSizes.
  int minimum;
  int pane;
};
const SplitterPage* SplitterOfTab(int tab) {
  static const SplitterPage pages[] = {{143, 200, GraphicSetupPane},
                                       {142, 120, ExchangePane},
                                       {138, 120, RefreshablesPane},
                                       {105, 142, ReactionsPane}};
  for (const SplitterPage& p : pages)
    if (tab == TabOf(p.page)) return &p;
  return nullptr;
}

// The drag line belongs to the page it is drawn on (and goes with it).
QPointer<QRubberBand>& DragLine() {
  static QPointer<QRubberBand> line;
  return line;
}

void DrawDragLine(QWidget* page, QWidget* area, QWidget* tab, int position) {
  auto& line = DragLine();
  // One line serves all splitter pages. It is made anew when the page changes, because it must be
  // a child of the page to be drawn on it.
  if (!line || line->parentWidget() != page) {
    if (line) line->deleteLater();
    line = new QRubberBand(QRubberBand::Line, page);
  }
  // The position counts from the top of the tab control, while the line is placed in the page, so
  // it is converted by way of screen coordinates.
  const int y = page->mapFromGlobal(tab->mapToGlobal(QPoint(0, position))).y();
  line->setGeometry(area->x() - 4, y - 3, std::max(1, area->width() - 2), 6);
  line->show();
}

void Splitter(QWidget* source, QMouseEvent* e, int tabNumber) {
  const SplitterPage* sp = SplitterOfTab(tabNumber);
  QWidget* tab = MainDialog().widget(1011);
  if (!sp || !tab) return;
  DialogObject& page = DialogTable[sp->page];
  QWidget* pageWindow = page.window();
  QWidget* area = page.widget(1016);
  if (!pageWindow || !area || !Within(source, pageWindow)) return;
  const QPoint inPage = pageWindow->mapFromGlobal(e->globalPosition().toPoint());
  // The splitter lies just above the formula area.
  const int dx = inPage.x() - area->x(), dy = inPage.y() - (area->y() - 4);
  // The pointer may be two pixels off either way: with the area's top at 300 the splitter is at
  // 296 and answers from 294 to 298.
  const bool on = dx > 0 && dx < area->width() && dy >= -2 && dy <= 2;
  const int p = tab->mapFromGlobal(e->globalPosition().toPoint()).y();
  // In a tab 700 high with a minimum of 200, the line stays between 200 and 600. The minimum is
  // applied last, so it wins in a window too low for both limits.
  const int q = std::max(std::min(p, tab->height() - 100), SplitterState.SplitterMinimum);
  const bool left = e->buttons() & Qt::LeftButton;
  auto& s = SplitterState;
  switch (e->type()) {
    case QEvent::MouseMove:
      if (left) {
        // A left button pressed elsewhere and moved over the splitter does not pick it up; only a
        // press on it starts a drag.
        if (s.SplitterDragging) {
          pageWindow->setCursor(Qt::SizeVerCursor);
          if (q != s.SplitterLast) DrawDragLine(pageWindow, area, tab, q);
          s.SplitterLast = q;
        }
      } else if (on) {
        pageWindow->setCursor(Qt::SizeVerCursor);
        s.OverSplitter = true;
      } else if (s.OverSplitter) {
        // The flag makes the cursor reset happen once on leaving, not on each move over the page.
        pageWindow->unsetCursor();
        s.OverSplitter = false;
      }
      break;
    case QEvent::MouseButtonPress:
      if (e->button() == Qt::LeftButton && on) {
        pageWindow->setCursor(Qt::SizeVerCursor);
        s.OverSplitter = s.SplitterDragging = true;
        // Both start at the press, so a release without a move changes the size by 0.
        s.SplitterStart = s.SplitterLast = p;
        DrawDragLine(pageWindow, area, tab, p);
      }
      break;
    case QEvent::MouseButtonRelease:
      if (e->button() == Qt::LeftButton && s.SplitterDragging) {
        pageWindow->unsetCursor();
        s.SplitterDragging = false;
        if (DragLine()) DragLine()->hide();
        // Dragging up enlarges the formula area.
        Settings.FormulaPaneSizes[sp->pane] += s.SplitterStart - s.SplitterLast;
        RESIZING();
      }
      break;
    default: break;
  }
}

// ---- Mouse ----

bool OnMouse(QObject* target, QMouseEvent* e) {
  auto* source = qobject_cast<QWidget*>(target);
  if (!source) return false;
  // Button tips follow the widget under the pointer, whichever window on the
  // way up sees the move.
  if (e->type() == QEvent::MouseMove) TipMouseMove(QApplication::widgetAt(e->globalPosition().toPoint()));
  // A press on the Table Editor's list goes to the editor first.
  if (e->type() == QEvent::MouseButtonPress && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)) {
    if (QWidget* list = DialogTable[173].widget(1226); list && Within(target, list)) {
      // The press is not consumed here, so the list still receives it after the handler has run.
      CallHandler("TABLE_BUILDER_SUB", DialogTable[173], 1226, dlg_click);
    }
  }
  const int tab = ShownTab();
  // Must come before the call of Splitter, which limits the drag by this value.
  if (const SplitterPage* sp = SplitterOfTab(tab)) SplitterState.SplitterMinimum = sp->minimum;
  const bool onGraph = tab == TabOf(112) && !GraphNoticeShown && IsWidget(target, 112, 1023);
  const bool onTable = tab == TabOf(140) && CurrentTable > 0 && IsWidget(target, 140, 1023);
  if (onGraph || onTable) {
    MouseMessage m;
    m.page = onGraph ? 112 : 140;
    switch (e->type()) {
      case QEvent::MouseButtonPress: m.kind = MouseKind::Press; break;
      case QEvent::MouseButtonRelease: m.kind = MouseKind::Release; break;
      case QEvent::MouseButtonDblClick: m.kind = MouseKind::DoubleClick; break;
      default: m.kind = MouseKind::Move; break;
    }
    // The position is relative to the target, which is the picture itself here. The offset added
    // for the table page is taken off again in CHECKMOUSEACTION.
    const QPoint at = e->position().toPoint();
    // The table page's mouse works in page coordinates.
    m.x = at.x() + (onTable ? TablePictureOffset.X : 0);
    m.y = at.y() + (onTable ? TablePictureOffset.Y : 0);
    // These are the buttons held after the event, so on the release of the left button this is
    // already false. The state machine recognises a release by that.
    m.left = e->buttons() & Qt::LeftButton;
    m.right = e->buttons() & Qt::RightButton;
    CHECKMOUSEACTION(m);
    return false;
  }
  Splitter(source, e, tab);
  return false;
}

void ShowReadouts(DialogObject& page, bool shown) {
  for (int id : {1271, 1272, 1269, 1270}) DLGPUTLOGICAL(page, id, shown, dlg_visible);
}

void SetPictureCursor(DialogObject& page, Qt::CursorShape shape) {
  if (QWidget* w = page.widget(1023)) w->setCursor(shape);
}

}  // namespace

// ---- Zoom helpers ----

int ZoomWidth(int level) { return static_cast<int>(1000.0 / std::pow(Root2, level)); }

bool ZoomIn(int lo, int hi, int left, int right, int& pos, int& w, int& level, int maxLevel) {
  // Keeps the divisions below from a zero or negative plot width.
  if (right <= left) return false;
  // Both values use the old width, so it is replaced only afterwards. On a plot from 100 to 500
  // with position 0 and width 1000, a band from 200 to 320 gives position 250 and width 300.
  const int newPos = pos + (lo - left) * w / (right - left);
  const int newW = (hi - lo) * w / (right - left);
  // A band too narrow for this zoom gives no width: the zoom stays.
  if (newW < 1) return false;
  pos = newPos;
  w = newW;
  // The level is rounded down: a width of 300 gives 3.47 and so level 3. A width of 2 would give
  // 17, which the graph page's limit cuts to 16.
  level = std::min(static_cast<int>(std::log10(1000.0 / newW) / std::log10(Root2)), maxLevel);
  return true;
}

// ---- CHECKMOUSEACTION ----

void CHECKMOUSEACTION(const MouseMessage& msg) {
  const bool graph = msg.page == 112 && CurrentPlot > 0;
  const bool table = msg.page == 140 && TableGraphView && CurrentTable > 0;
  if (!graph && !table) return;
  DialogObject& page = DialogTable[msg.page];
  const TimerProc redraw = graph ? TimerProc::G : TimerProc::A;
  const int maxLevel = graph ? 16 : 20;
  // The two pages differ only in the linear y range; the x range, the log flags and the decades in
  // GraphState serve both.
  const double yMin = graph ? GraphState.YMinimum : GraphState.TableYMinimum;
  const double ySpan = graph ? GraphState.YSpan : GraphState.TableYSpan;
  int x = msg.x, y = msg.y;
  if (table) x -= TablePictureOffset.X, y -= TablePictureOffset.Y;
  const bool L = msg.left, R = msg.right;
  const PlotFrameRecord& f = PlotFrame;

  // 2. Outside the plot (the edges belong to it), or no plot drawn.
  if (y < f.Top || y > f.Bottom || x < f.Left || x > f.Right || f.Right <= f.Left || f.Bottom <= f.Top) {
    // The redraw runs after the band is cleared below, and so removes the lines of a band that was
    // dragged out of the plot.
    if (ZoomBand.StartX != ZoomBand.EndX && L) StartTimerProc(redraw, 100);
    ZoomBand = {};
    MouseZoomState = 0;
    ShowReadouts(page, false);
    return;
  }
  // 3.
  ShowReadouts(page, true);
  int pos = 0, level = 0;
  DLGREADINT(page, 1262, pos, dlg_position);
  DLGREADINT(page, 1263, level, dlg_position);
  // The width follows from the zoom level, not from the scroll control's page step.
  int w = ZoomWidth(level);
  const int width = f.Right - f.Left;
  // 4. X read-out.
  const double fx = static_cast<double>(x - f.Left) / width;
  // On a log axis the fraction runs over the decades: halfway from decade 0 to 3 is 10 to the
  // power 1.5, about 31.6. On a linear axis from 10 with a span of 40, a quarter of the way is 20.
  const double X = GraphState.XLog
                       ? std::pow(10.0, GraphState.XFirstDecade + fx * (GraphState.XLastDecade - GraphState.XFirstDecade))
                       : GraphState.XMinimum + fx * GraphState.XSpan;
  DLGSETREAL8FIT(page, 1269, GraphState.XLabelFormat, X);
  // 5. Y read-out.
  const double gy = static_cast<double>(y - f.Bottom) / (f.Top - f.Bottom);
  // Pixels grow downward, so both differences in the fraction are negative or zero: with the
  // bottom at 400 and the top at 100, y = 175 gives 0.75.
  if (GraphState.YLog) {
    const double Y = std::pow(10.0, GraphState.YFirstDecade + gy * (GraphState.YLastDecade - GraphState.YFirstDecade));
    DLGSETREAL8FIT(page, 1270, "(ES9.2)", Y);
  } else {
    const double Y = yMin + gy * ySpan;
    const float span = static_cast<float>(ySpan);
    // Spans above 1 and below 99.99 get two fixed decimals; smaller and larger ones get exponent
    // form.
    DLGSETREAL8FIT(page, 1270, span >= 99.99f || ySpan <= 1.0 ? "(ES9.2)" : "(F7.2)", Y);
  }
  // 6.
  if (MouseZoomState == 0) MouseZoomState = 1;
  // While the right button is held the read-outs follow the pointer, but the zoom state stands
  // still.
  if (R) return;
  // 7.
  switch (MouseZoomState) {
    case 1:
      ZoomBand = {};
      if (L) {
        ZoomBand = {x, y, x, y};
        MouseZoomState = 2;
      }
      break;
    case 2:
      if (L) {
        // The band's end moves only when no redraw is waiting, which limits the drawing to the
        // timer's pace. On release the zoom uses the end stored last.
        if (msg.kind == MouseKind::Move && !TimerPending(redraw)) {
          ZoomBand.EndX = x, ZoomBand.EndY = y;
          StartTimerProc(redraw, 100);
        }
      } else if (std::abs(ZoomBand.StartX - ZoomBand.EndX) > 10) {
        // More than 10 pixels count as a band, less as a click. Its ends are sorted for ZoomIn, so
        // it may be dragged either way. A band too narrow to zoom is still cleared and redrawn.
        int newPos = pos, newW = w, newLevel = level;
        if (ZoomIn(std::min(ZoomBand.StartX, ZoomBand.EndX), std::max(ZoomBand.StartX, ZoomBand.EndX), f.Left,
                   f.Right, newPos, newW, newLevel, maxLevel)) {
          if (graph) {
            PutScrollWindow(page, 1262, 1000, newW, newPos);
          } else {
            DLGPUTINT(page, 1262, newW, dlg_pagestep);
            DLGPUTINT(page, 1262, newPos, dlg_position);
          }
          DLGPUTINT(page, 1263, newLevel, dlg_position);
        }
        StartTimerProc(redraw, 100);
        MouseZoomState = 0;
        ZoomBand = {};
      } else if (level == 0) {
        // At level 0 the whole plot is visible and there is nothing to pan, so a click only
        // returns to waiting.
        ZoomBand = {};
        MouseZoomState = 1;
      } else {
        MouseZoomState = 3;
        ClickedXValue = GraphState.XMinimum + static_cast<double>(x - f.Left) * GraphState.XSpan / width;
        DLGSETREAL8FIT(page, 1269, "(es13.5)", ClickedXValue);
        SetPictureCursor(page, Qt::OpenHandCursor);
      }
      break;
    case 3:
      if (L) {
        // Keeps the scroll position as it was at the press; state 4 measures the whole drag from
        // here.
        PanAnchor = {x, y, pos};
        SetPictureCursor(page, Qt::ClosedHandCursor);
        MouseZoomState = 4;
      } else {
        SetPictureCursor(page, Qt::OpenHandCursor);
      }
      break;
    case 4:
      if (L) {
        if (!TimerPending(redraw)) {
          // Counting from the anchor, not from the last move, loses nothing when moves are
          // skipped. On a plot 400 pixels wide showing 500 thousandths, a drag 80 pixels to the
          // right takes position 200 to 100.
          const int p = static_cast<int>(PanAnchor.Position - static_cast<double>(x - PanAnchor.X) * w / width);
          if (graph) PutScrollWindow(page, 1262, 1000, w, p);
          else DLGPUTINT(page, 1262, p, dlg_position);
          StartTimerProc(redraw, 100);
        }
        SetPictureCursor(page, Qt::ClosedHandCursor);
      } else {
        // One click allows one pan: after the release the next event inside the plot starts again
        // at state 1.
        MouseZoomState = 0;
        SetPictureCursor(page, Qt::ArrowCursor);
      }
      break;
    default: break;
  }
}

// ---- CHECKMESSAGE ----

bool CHECKMESSAGE(QObject* target, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
      // A window of its own comes up (an editor, a file dialog, a message):
      // no tip stays on screen under it.
      if (auto* w = qobject_cast<QWidget*>(target);
          event->type() == QEvent::Show && w && w->isWindow() && w != MainWindow() && qobject_cast<QDialog*>(w))
        HideTipsForDialog();
      if (!DrawnAreaNeedsRedraw(target)) {
        // The pages with a splitter follow the pointer without a button held.
        for (int page : {105, 143, 142, 138})
          if (QWidget* w = DialogTable[page].window(); w && target == w) w->setMouseTracking(true);
      }
      return false;
    case QEvent::Wheel:
      return OnWheel(target, static_cast<QWheelEvent*>(event));
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return OnMouse(target, static_cast<QMouseEvent*>(event));
    case QEvent::KeyPress:
      return OnKey(target, static_cast<QKeyEvent*>(event));
    default:
      return false;
  }
}

void REFRESH() {
  // Stores the page shown now before choosing its timer, so a refresh follows the visible page.
  // Pages without a timer here only give the warning.
  CurrentTab = ShownTab();
  if (CurrentTab == TabOf(105)) StartTimerProc(TimerProc::F, 100);
  else if (CurrentTab == TabOf(112)) StartTimerProc(TimerProc::G, 100);
  else if (CurrentTab == TabOf(107)) StartTimerProc(TimerProc::O, 100);
  else if (CurrentTab == TabOf(140)) StartTimerProc(TimerProc::A, 100);
  else WARN("Nothing to Refresh");
}

}  // namespace solvarion::ui
