// Placeholders for the entry points that their owners define elsewhere. Each
// is weak: the owner's definition replaces it at link time. Click events warn
// "Not yet programmed", as the dispatcher does for ids without an action;
// other events do nothing.
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QWidget>

#include "app/shell/dialog_layer.h"
#include "app/shell/field_checks.h"
#include "app/shell/fonts.h"
#include "app/shell/services.h"
#include "app/shell/settings_file.h"
#include "app/shell/shell.h"
#include "app/shell/status_toolbar.h"
#include "app/shell/timers.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"

namespace solvarion::ui {


namespace {
// Supplies default bodies for the program's dialog handlers, drawing calls, tips and parameter
// transfers. The dialog handlers pass their arguments to NotYet, which warns on a click and stays
// silent on other events, so opening a dialog or changing a field brings no message. A few bodies
// do real work: SORT_PROJ maintains the recent list and its menu entries, RESIZING asks for a
// layout through the Resize timer, and RESIZE_SOLVARION places the tab control and the labels. The
// rest do nothing or return false.
void NotYet(D&, int, int kind) {
  if (kind == dlg_click) WARN("Not yet programmed");
}
}  // namespace

// The linker matches by the full C++ name, namespace and parameter types included. A definition
// with another parameter list is a separate overload and leaves the weak one in use, without any
// error. The same holds for every weak function below.
[[gnu::weak]] void SOLVARIONCASEFILE(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void SOLVARIONGO(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void SOLVARIONJOBFILE(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void BLOCK_COMMENT_EDITOR(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void CONCENTRATIONS_EDITOR(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void CONCENTRATIONS_EDITOR_CHECK(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void CONCENTRATIONS_LIBRARIAN(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void EXCHANGE_EDITOR(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void EXCHANGE_LIBRARIAN(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void G_VALUES_EDITOR(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void G_VALUES_SETUP(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void G_VALUES_LIBRARIAN(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void IDENTIFICATION_EDITOR(D& d, int id, int kind) { NotYet(d, id, kind); }
// An opening event changes nothing here, so the fields keep what they already held.
[[gnu::weak]] void IDENTIFICATION_INIT(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void ISOTOPES_EDITOR(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void ISOTOPES_LIBRARIAN(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void REN_SETUP(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void GIS_SETUP(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void MISC_EDITOR(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void HCV_DATA(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void OUTPUTCONTROL(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void REACTION_ANALYSIS_SETUP(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void BALANCE_HELP_SETUP(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void REACTION_WARNING_SETUP(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void REACTIONS_EDITOR(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void REACTION_SETUP(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void REACTION_SPIN(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void REACTIONS_LIBRARIAN(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void REFRESHABLE_EDITOR(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void REFRESHABLE_LIBRARIAN(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void SSD_EDITOR(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void SSD_SETUP(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void SYMBCONST_EDITOR(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void SYMBCONST_LIBRARIAN(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void CURVE_SETUP(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void DATAFILES(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void DATAFILES_HANDLER(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void GRAPHIC_DETAILS(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void PLOTEXPRESSION_EDITOR(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void PLOTEXPRESSION_SPIN(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void PLOTREACTIONS(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void SAVEFORMULA(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void SCROLL_EXPRESSION(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void TABLE_EDITOR(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void TABLE_BUILDER(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void TABLE_BUILDER_SUB(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void TABLE_ADDER(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void ADDTABLE(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void TABLE_LIBRARIAN(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void TABLE_CHANGE(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void TABLE_EDITOR_SUB(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void SCROLL_RESULT(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void SEARCH_RESULT(D& d, int id, int kind) { NotYet(d, id, kind); }
// external_editor.cpp has ordinary definitions of this name and the names HELP, INIT_SELECT_EDITOR
// and FIND_EDITOR. Linked together, those win wherever the parameter types agree.
[[gnu::weak]] void HELP_SELECT_EDITOR(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void HELP(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void INIT_SELECT_EDITOR(D& d, int id, int kind) { NotYet(d, id, kind); }
[[gnu::weak]] void FIND_EDITOR(D& d, int id, int kind) { NotYet(d, id, kind); }

// There is no event kind to test here, so every call warns.
[[gnu::weak]] void SAVEFILE(D&, const std::string&) { WARN("Not yet programmed"); }
// The caller's name is emptied whatever it held, so a caller must be ready for a blank result.
[[gnu::weak]] void SAVE_FILEW(QWidget*, std::string& file, const std::string&, const std::string&) { file.clear(); }

// The recent list with the present case (or job) on top, and the File menu.
[[gnu::weak]] void SORT_PROJ(bool isJob) {
  // Jobs and cases share the one list: a job's name goes into RecentCases too.
  std::string present = Trim(isJob ? JobName : CaseName);
  auto& r = Settings.RecentCases;
  // A blank or "Untitled" name leaves the list as it is; only the menu is refreshed below.
  if (!present.empty() && present != "Untitled") {
    std::vector<std::string> list{present};
    // Blank entries and the present name are skipped, which closes gaps and moves a known name up
    // instead of doubling it: with b present, the entries a, b, c become b, a, c. Names are
    // compared exactly after trimming.
    for (int n = 1; n <= 8; ++n)
      if (!Trim(r[n]).empty() && Trim(r[n]) != present) list.push_back(Trim(r[n]));
    // The list counts from 0, the settings from 1. Eight old entries and a new name make nine, and
    // the ninth is dropped; slots past the end of a shorter list are blanked.
    for (int n = 1; n <= 8; ++n) r[n] = n <= static_cast<int>(list.size()) ? list[n - 1] : std::string();
  }
  for (int n = 1; n <= 8; ++n) {
    // The menu ids run from 30009 to 30016; an entry the menu does not have is skipped.
    if (QAction* a = DlgMenuAction(MainDialog(), 30008 + n)) {
      // The number is put in first and the name last, so a percent sign in a file name is not
      // taken for a place marker. The name's bytes are read as Latin-1.
      a->setText(QString("&%1. %2").arg(n).arg(QString::fromLatin1(Trim(r[n]).c_str())));
      // The first entry stays visible even when blank, so an empty list still shows one line.
      a->setVisible(!Trim(r[n]).empty() || n == 1);
    }
  }
}

[[gnu::weak]] void BALANCE_ANALYSIS() {}
[[gnu::weak]] void AUTO_XSCALE() {}
[[gnu::weak]] void DRAWEXPRESSION(D&, int, const std::string&, int, int) {}
[[gnu::weak]] void DRAW_GRAPH(QPainter&, QWidget*, int) {}
[[gnu::weak]] void DRAWREACTIONS(D&, int, int) {}
[[gnu::weak]] void PAINT_SETUP(D&) {}
[[gnu::weak]] void DRAW_TABLE(QPainter&, QWidget*, int) {}

// The layout is not done in this call but asked for 10 ms later.
[[gnu::weak]] void RESIZING() { StartTimerProc(TimerProc::Resize, 10); }

// Layout: the tab control fills the window above the case labels.
[[gnu::weak]] void RESIZE_SOLVARION() {
  QWidget* client = DlgClient(MainDialog());
  QWidget* tab = MainDialog().widget(1011);
  // Without the window or its tab control there is nothing to lay out, so an early call has no
  // effect.
  if (!client || !tab) return;
  const int w = client->width(), h = client->height();
  const int labels = 26;
  // A client area of 800 by 600 gives a tab control of 792 by 566, ending at 570, with the labels
  // starting at 574. The lower bound of 100 keeps the size from turning negative in a very small
  // window.
  tab->setGeometry(4, 4, std::max(100, w - 8), std::max(100, h - labels - 8));
  int x = 8;
  // The ids stand in order from left to right, not by number.
  for (int id : {1154, 1006, 1052, 1007, 1099, 1038}) {
    if (QWidget* l = MainDialog().widget(id)) {
      // Label 1006 holds the case name and takes a third of the width, but at least 200: 300 in a
      // window 900 wide, 200 in one 500 wide. The others keep the width they have.
      int width = id == 1006 ? std::max(200, w / 3) : l->width();
      l->setGeometry(x, h - labels, width, 20);
      // Moved on only for a label that exists, so a missing one leaves no gap.
      x += width + 8;
    }
  }
}

[[gnu::weak]] bool CHECKMESSAGE(QObject*, QEvent*) { return false; }
[[gnu::weak]] void TIPS_INIT() {}
[[gnu::weak]] void UPDATE_TIP() {}
[[gnu::weak]] void REMOVE_TIP() {}

[[gnu::weak]] void SHOW_PARAMETERS() {}
[[gnu::weak]] void GET_PARAMETERS() {}
// The reference argument stays as the caller set it, so it must hold a value before the call.
[[gnu::weak]] void SAVEPARAM(int, int&) {}
[[gnu::weak]] bool CHECK_TIME() { return false; }
[[gnu::weak]] bool CHECK_DOSE() { return false; }


}  // namespace solvarion::ui
