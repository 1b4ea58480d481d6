// The shell's timer procedures: delayed drawing of pages and formulas, tips,
// the splash and start-up steps, and the watch of the shown file.
#include <QApplication>
#include <QLabel>
#include <QAbstractItemView>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "app/dialogs/dialog_layer.h"
#include "app/services/registry.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/arrival.h"
#include "app/window/case_gate.h"
#include "app/window/fonts.h"
#include "app/window/shell.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

ListSelectionsRecord ListSelections;
FormulaTextsRecord FormulaTexts;
std::string WatchedFileName;
std::filesystem::file_time_type WatchedFileTime{};
std::string ShownFileName;
bool TipShown = false;

namespace {

// Selects line L of a list and keeps the line after it in view.
void Highlight(DialogObject& page, int list, int line) {
  DLGPUTINT(page, list, line, dlg_current);
  // The page's buttons follow the line selected again, as after a click.
  DLGSENDEVENT(page, list, dlg_selchange);
  if (auto* w = qobject_cast<QAbstractItemView*>(page.widget(list)); w && w->model()) {
    const int rows = w->model()->rowCount();
    if (line < rows) w->scrollTo(w->model()->index(line, 0));
    if (line >= 1 && line <= rows) w->scrollTo(w->model()->index(line - 1, 0));
  }
}

// Draws a picture control through DRAW into a fresh image.
template <typename Draw>
void DrawPicture(DialogObject& page, int id, Draw draw) {
  auto* label = qobject_cast<QLabel*>(page.widget(id));
  if (!label || label->width() <= 0 || label->height() <= 0) return;
  QPixmap pixmap(label->size());
  pixmap.fill(Qt::white);
  {
    QPainter dc(&pixmap);
    draw(dc, label, id);
  }
  label->setPixmap(pixmap);
}

PicturePainter& PainterOf(PictureArea area) {
  static PicturePainter painters[2];
  return painters[area == PictureArea::Graph ? 0 : 1];
}

}  // namespace

void SetPicturePainter(PictureArea area, PicturePainter painter) { PainterOf(area) = std::move(painter); }

void PaintPicture(PictureArea area, QPainter& dc, QWidget* window, int id) {
  if (const PicturePainter& paint = PainterOf(area)) paint(dc, window, id);
}

void TIMERPROCS() {
  if (QWidget* splash = SplashDialog().window()) splash->hide();
}

void TIMERPROCJ() { SelectTab(1); }

void TIMERPROCF() {
  const int tab = ShownTab();
  int& L = ListSelections.ReactionOrExchange;
  if (tab == TabOf(105)) {
    DRAWREACTIONS(DialogTable[105], 1016, ReactionCount);  // the list itself, blank numbers included
    if (L > 0) Highlight(DialogTable[105], 1012, L);
    L = 0;
  } else if (tab == TabOf(142)) {
    DRAWEXPRESSION(DialogTable[142], 1016, FormulaTexts.Exchange, 0, 0);
    if (L > 0) Highlight(DialogTable[142], 1120, L);
    L = 0;
  } else if (tab == TabOf(141)) {
    if (ListSelections.SymbolicConstant > 0) Highlight(DialogTable[141], 1121, ListSelections.SymbolicConstant);
  } else if (tab == TabOf(109)) {
    if (ListSelections.Concentration > 0) Highlight(DialogTable[109], 1017, ListSelections.Concentration);
  }
}

void TIMERPROCG() {
  DrawPicture(DialogTable[112], 1023, [](QPainter& dc, QWidget* w, int id) { PaintPicture(PictureArea::Graph, dc, w, id); });
}

void TIMERPROCA() {
  DrawPicture(DialogTable[140], 1023,
              [](QPainter& dc, QWidget* w, int id) { PaintPicture(PictureArea::TableGraph, dc, w, id); });
}

void TIMERPROCO() {
  DialogObject& page = DialogTable[107];
  if (QWidget* text = page.widget(1015); text && FontHandles.ReportFont) text->setFont(*FontHandles.ReportFont);
  if (page.window()) page.window()->update();
}

void TIMERPROCE() {
  if (ShownTab() == TabOf(142)) DRAWEXPRESSION(DialogTable[142], 1016, FormulaTexts.Exchange, 0, 0);
}

void TIMERPROCP() {
  if (ShownTab() == TabOf(143)) DRAWEXPRESSION(DialogTable[143], 1016, FormulaTexts.PlotExpression, 0, 0);
}

void TIMERPROCR() {
  if (ShownTab() == TabOf(138)) DRAWEXPRESSION(DialogTable[138], 1016, FormulaTexts.Refreshable, 0, 0);
}

void TIMERPROCT() {
  KillTimer(TimerProc::X);
  UPDATE_TIP();
  TipShown = true;
  StartTimerProc(TimerProc::X, 3000);
}

void TIMERPROCX() {
  if (TipShown) REMOVE_TIP();
  TipShown = false;
}

void TIMERPROCC() { PAINT_SETUP(DialogTable[183]); }

void TIMERPROCU() {
  if (CurrentTab != TabOf(107) || Trim(WatchedFileName).empty() ||
      Trim(WatchedFileName) != Trim(ShownFileName)) {
    KillTimer(TimerProc::U);
    return;
  }
  // A modal dialog open (an editor) owns the case: the case is not read
  // again under it; the next look after it closed sees the change.
  if (QApplication::activeModalWidget()) return;
  std::error_code ec;
  auto time = std::filesystem::last_write_time(Trim(WatchedFileName), ec);
  if (ec || time == WatchedFileTime) return;
  // Changed on disk: the watch ends; the page shows the file again.
  KillTimer(TimerProc::U);
  DLGPUTINT(DialogTable[107], 1252, 0, dlg_position);
  CallHandler("SCROLL_RESULT", DialogTable[107], 1252, dlg_change);
  WatchedFileTime = time;
  if (Trim(WatchedFileName) != Trim(CaseName)) return;
  ReadCaseChangedOutside();
}

void WatchedFileWritten(const std::string& path) {
  const std::string watched = Trim(WatchedFileName);
  if (watched.empty()) return;
  std::error_code ec;
  if (watched != path && !std::filesystem::equivalent(watched, path, ec)) return;
  // The program's own write is no change made outside it to ask about, but
  // the page that shows the file shows the new text at once.
  if (CurrentTab == TabOf(107) && watched == Trim(ShownFileName))
    CallHandler("SCROLL_RESULT", DialogTable[107], 1252, dlg_change);
  const auto time = std::filesystem::last_write_time(watched, ec);
  if (!ec) WatchedFileTime = time;
}

void ReadCaseChangedOutside() {
  const std::string file = Trim(CaseName);
  if (!ASK_YN("The casefile has been modified outside Solvarion")) {
    CaseWindow().showParameters();
    return;
  }
  // The window's own changes would go with the reading: the gate offers to
  // save them (under another name, or over the file changed outside).
  if (!OfferCaseSave("Do you want to save the case file " + file +
                     " before it is read again? The changes made in the window are lost otherwise")) {
    CaseWindow().showParameters();
    return;
  }
  // The case comes in anew (from the file changed outside, even when the
  // window's version was saved under another name); the page goes on
  // showing its file.
  CaseName = file;
  PathParts = SplitPath(CaseName);
  DLGPUTTEXT(MainDialog(), 1006, CaseName);
  const std::string shown = ShownFileName;
  std::string title;
  DLGREADTEXT(MainDialog(), 1011, title, TabIndex[5]);
  WindowArrival(ArrivingAs::AsBefore);
  CaseLoaded = LOADCASE(true);
  if (CaseLoaded) {
    ShownFileName = shown;
    DLGPUTTEXT(MainDialog(), 1011, title, TabIndex[5]);
    CallHandler("SCROLL_RESULT", DialogTable[107], 1252, dlg_change);
    CaseChanged = false;
    CaseOnDisk = true;
    SETSTATUSTEXT(1, "Ready for Analysis");
    SETSTATUSTEXT(2, "Case file [" + Trim(PathParts.Name) + Trim(PathParts.Extension) + "] loaded");
    DLGPUTTEXT(MainDialog(), 1099, "Case file");
    CH(LogUnit).writeLine("- Casefile modified externally and loaded -");
  } else {
    // LOADCASE has told why and shows the log or the error listing.
    CH(LogUnit).writeLine(CaseLoadEndLine());
    CaseNotLoaded(file);
  }
  CaseWindow().showParameters();
}

void StartTimerProc(TimerProc proc, int ms) {
  void (*work)() = nullptr;
  bool repeating = false;
  switch (proc) {
    case TimerProc::S: work = TIMERPROCS; break;
    case TimerProc::I: work = TIMERPROCI; break;
    case TimerProc::J: work = TIMERPROCJ; break;
    case TimerProc::F: work = TIMERPROCF; break;
    case TimerProc::G: work = TIMERPROCG; break;
    case TimerProc::A: work = TIMERPROCA; break;
    case TimerProc::O: work = TIMERPROCO; break;
    case TimerProc::E: work = TIMERPROCE; break;
    case TimerProc::P: work = TIMERPROCP; break;
    case TimerProc::R: work = TIMERPROCR; break;
    case TimerProc::T: work = TIMERPROCT; break;
    case TimerProc::X: work = TIMERPROCX; break;
    case TimerProc::C: work = TIMERPROCC; break;
    case TimerProc::U: work = TIMERPROCU; repeating = true; break;
    case TimerProc::Resize: work = RESIZE_SOLVARION; break;
    default: return;
  }
  StartTimer(proc, ms, work, repeating);
}

}  // namespace solvarion::ui
