// Button tips of the main window and the tab pages.
#include "app/window/button_tips.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

#include "app/dialogs/dialog_layer.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/metric_fonts.h"
#include "app/window/shell.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

// The position of a row is its entry number: TipButtonWindows runs parallel to this table and
// PREPARE_TIP picks out entries 20 and 23 by number, so a row inserted above them shifts both. The
// array size and the loops to 88 must follow when rows are added. Control ids repeat from page to
// page (1039, 1042), so a row is identified by control and window together.
const std::array<TipEntry, 89> TipTextTable = {{
    {0, 0, ""},
    {1073, 0, "Refresh the graphic window"},
    {1073, 0, " - unused -"},
    {1045, 1, "Open a window to edit the text"},
    {1039, 2, "Edit the selected reaction"},
    {1042, 2, "Add a new reaction"},
    {1071, 2, "Add one or more reactions from a file"},
    {1072, 2, "Insert a reaction above the selected one"},
    {1070, 2, "Remove the selected reaction(s)"},
    {1074, 2, "Save the formula as a graphics file (.wmf)"},
    {1039, 3, "Edit the selected concentration"},  // 10
    {1042, 3, "Add a new concentration"},
    {1071, 3, "Add one or more concentrations from a file"},
    {1072, 3, "Load the previously saved concentration(s)"},
    {1070, 3, "Remove the selected concentration(s)"},
    {1131, 5, "Select species, who's derivatives will be shown in final report"},
    {1133, 5, "Remove the seleted specise(s) from the list"},
    {1132, 5, "Show no derivatives at all in final report"},
    {1130, 5, "Select specie(s) to show in final report"},
    {1135, 5, "Remove the seleted specie(s) from the list"},
    {1134, 5, "Show [all the|no] species in final report"},  // 20
    {1136, 5, "Select refreshable parameter(s) to show in final report"},
    {1138, 5, "Remove the seleted refreshable parameter(s) from the list"},
    {1137, 5, "Show [all the|no] refreshable parameters in final report"},
    {1209, 6, "Toggle to add/remove linenumbers"},
    {1044, 7, "Delete this plot command"},
    {30023, 7, "Edit the layout for this plot"},
    {1045, 7, "Delete all plot commands"},
    {1043, 7, "Add a new plot commands"},
    {1040, 7, "Locate a datafile for graphics output"},
    {1041, 7, "Drop the selected datafile"},  // 30
    {1039, 7, "Edit the selected Plot expression"},
    {1042, 7, "Add a new Plot expression"},
    {1072, 7, "Insert a Plot expression above the selected one"},
    {1070, 7, "Remove the selected Plot expression(s)"},
    {1272, 7, "Setup a datafile/plotexpression combination for SSD calculation"},
    {1074, 7, "Save the formula as a graphics file (.wmf)"},
    {1410, 8, "Autoscale x-axis if Tstart>0"},
    {1039, 9, "Edit the selected exchange equation"},
    {1042, 9, "Add a new exchange equation"},
    {1071, 9, "Add one or more exchange equations from a saved data file"},  // 40
    {1070, 9, "Remove the selected exchange equation(s)"},
    {1081, 9, "Sort Exchange equations by left side of the equation Uppercase first"},
    {1074, 9, "Save the (graphic) formula as a Windows Metafile"},
    {1039, 10, "Edit the selected symbolic constant"},
    {1042, 10, "Add a new symbolic constant"},
    {1071, 10, "Add one or more symbolic constants from a saved data file"},
    {1070, 10, "Remove the selected symbolic constant(s)"},
    {1081, 10, "Sort the symbolic constants Uppercase first"},
    {1039, 11, "Edit the selected refreshable parameter Uppercase first"},
    {1042, 11, "Add a new refreshable parameter"},  // 50
    {1071, 11, "Add one or more refreshable parameters from a saved data file"},
    {1070, 11, "Remove the selected refreshable parameter(s)"},
    {1081, 11, "Sort the Refreshable parameters Uppercase first"},
    {1074, 11, "Save the (graphic) formula as a Windows Metafile"},
    {1402, 12, "Add one or more species for showing maximum concentrations"},
    {1403, 12, "Remove the selected species from the list"},
    {1404, 12, "Add a species for setting heat capacity"},
    {1406, 12, "Change the heat capacity for the selected item"},
    {1405, 12, "Remove the selected primary yield(s)"},
    {1274, 13, "Change the type of the new data"},  // 60
    {1258, 13, "Import a table from a file or from the clipboard"},
    {1419, 13, "Edit the present table"},
    {1424, 13, "Create a new table from scratch"},
    {1259, 13, "Remove the present table"},
    {1260, 13, "Export the present table to a file"},
    {1039, 14, "Edit the selected Primary Yield"},
    {1042, 14, "Add a new Primary Yield"},
    {1071, 14, "Add one or more Primary Yields from a file"},
    {1070, 14, "Remove the selected Primary Yield(s)"},
    {1171, 15, "Edit the selected nuclear reaction"},  // 70
    {1174, 15, "Add a nuclear reaction"},
    {1170, 15, "Replace all reactions from a saved data file"},
    {1172, 15, "Remove the selected nuclear reaction(s)"},
    {1040, 15, "Edit the primary yield for the selected species"},
    {1044, 15, "Add another species for primary yield"},
    {1043, 15, "Add one or more primary yields from a saved data file"},
    {1173, 15, "Remove the selected primary yield(s)"},
    {1075, 2, "Show and edit general comments for the reactions block"},
    {1075, 3, "Show and edit general comments for the concentrations block"},
    {1075, 4, "Show and edit general comments for the integrations block"},  // 80
    {1075, 5, "Show and edit general comments for this datablock"},
    {1075, 7, "Show and edit general comments for this datablock"},
    {1075, 9, "Show and edit general comments for the exchange equations"},
    {1075, 10, "Show and edit general comments for the symbolic constants"},
    {1075, 11, "Show and edit general comments for the refreshable parameters"},
    {1075, 12, "Show and edit general comments for the miscellaneous data"},
    {1075, 14, "Show and edit general comments for this datablock"},
    {1075, 15, "Show and edit general comments for the isotopes block"},
}};

namespace {

// Index 0 is the main window, 1 to 15 are the tab pages, matching TipEntry::window. The pointers
// are QPointers, so a destroyed widget reads as null instead of dangling.
std::array<QPointer<QWidget>, 16> TipParentWindows;
// The widget bound to each table row, under the same index; null where TIPS_INIT found none, and
// such a row is never matched.
std::array<QPointer<QWidget>, 89> TipButtonWindows;
QPointer<QWidget> TipHoverButton;
std::string TipText;
// Set by PREPARE_TIP relative to the main window's frame; UPDATE_TIP adds the menu bar height when
// it places the box.
QRect TipBox;
QPointer<QLabel> TipBoxWindow;

// "Arial" of 9 points, larger by as much as the window fonts are.
QFont TipFont() {
  QFont f = FaceFont("Arial");
  // A window font size of 8 gives 9 points, a size of 10 gives 11. PREPARE_TIP measures with this
  // font and UPDATE_TIP draws with it, so the computed width fits the text.
  f.setPointSize(9 + Settings.WindowFontSize - 8);
  f.setWeight(QFont::Normal);
  f.setItalic(false);
  return f;
}

// Client area of the main window: below its menu bar.
int ClientTop(QWidget* main) {
  QMenuBar* bar = DlgMenuBar(MainDialog());
  // Only a menu bar that is a direct child of the main window takes room from it; otherwise there
  // is nothing to shift by.
  return bar && bar->parentWidget() == main ? bar->height() : 0;
}

// Entry 20/23: "[a|b]" gives a when COUNT is 0, else b.
std::string Choose(const std::string& text, int count) {
  const auto open = text.find('['), bar = text.find('|'), close = text.find(']');
  // A text without all three marks, or with them out of order, comes back unchanged.
  if (open == std::string::npos || bar == std::string::npos || close == std::string::npos || bar < open ||
      close < bar)
    return text;
  // "Show [all the|no] species in final report" becomes "Show all the species in final report" for
  // a count of 0 and "Show no species in final report" for a count of 3.
  const std::string part = count == 0 ? text.substr(open + 1, bar - open - 1) : text.substr(bar + 1, close - bar - 1);
  return text.substr(0, open) + part + text.substr(close + 1);
}

}  // namespace

// Needs the main window and the pages to be built already, since it looks up their live widgets.
// It starts by dropping all earlier bindings, so it can be called again after windows are rebuilt.
void TIPS_INIT() {
  TipParentWindows.fill(nullptr);
  TipButtonWindows.fill(nullptr);
  TipParentWindows[0] = MainDialog().window();
  for (std::size_t i = 0; i < PageTemplates.size(); ++i) TipParentWindows[i + 1] = DialogTable[PageTemplates[i]].window();
  for (int n = 1; n <= 88; ++n) {
    const TipEntry& e = TipTextTable[static_cast<std::size_t>(n)];
    if (e.control == 0) continue;
    // A page without a window costs its rows their tips but does not stop the others from being
    // bound.
    if (!TipParentWindows[static_cast<std::size_t>(e.window)]) {
      WARN("Incomplete Tips initialization");
      continue;
    }
    // Pages are numbered from 1 in the table but from 0 in PageTemplates: window 5 is
    // PageTemplates[4].
    DialogObject& owner = e.window == 0 ? MainDialog() : DialogTable[PageTemplates[static_cast<std::size_t>(e.window - 1)]];
    QWidget* button = owner.widget(e.control);
    TipButtonWindows[static_cast<std::size_t>(n)] = button;
    if (!button) {
      WARN("Error initializing tips for button #" + std::to_string(n) + " = " + std::to_string(e.control));
      continue;
    }
    // Moves over a tip button and its window reach the message filter.
    button->setMouseTracking(true);
    // Qt reports moves with no mouse button held only to widgets that track the mouse. The parent
    // needs it too: a move from the button onto the bare page is what tells TipMouseMove to take
    // the tip away.
    TipParentWindows[static_cast<std::size_t>(e.window)]->setMouseTracking(true);
  }
}

// Works out text and place only; UPDATE_TIP does the showing. The text is set even when there is
// no main window or hovered button, while TipBox then keeps its former value.
void PREPARE_TIP(int entry, const std::string& text) {
  TipText = text;
  // These two texts depend on whether their list is empty at this moment, so the choice is made at
  // each hover and not once in TIPS_INIT.
  if (entry == 20) TipText = Choose(text, RunParameters.PrintOnlyCount);
  if (entry == 23) TipText = Choose(text, RunParameters.PrintOnlyRPCount);
  QWidget* main = MainWindow();
  if (!main || !TipHoverButton) return;
  const QRect button(TipHoverButton->mapToGlobal(QPoint(0, 0)), TipHoverButton->size());
  const QRect window = main->frameGeometry();
  const QFontMetrics metrics(TipFont());
  const int width = metrics.horizontalAdvance(QString::fromLatin1(Trim(TipText).c_str())) + 10;
  const int height = Settings.WindowFontSize + 10;
  // The box goes left of the button with a gap of 10, or right of it when that would start less
  // than 5 from the window's edge. With the window at 100, a button at 200 that is 30 wide and a
  // box of 150, left is 200 - 100 - 150 - 10 = -60, so it becomes 229 + 1 - 100 + 10 = 140. The +
  // 1 is there because QRect::right() is the last pixel inside.
  int left = button.left() - window.left() - width - 10;
  if (left < 5) left = button.right() + 1 - window.left() + 10;
  const int top = button.top() - window.top() - 50;
  TipBox = QRect(left, top, width, height);
}

void UPDATE_TIP() {
  QWidget* main = MainWindow();
  if (!main) return;
  // Created at first use and then kept; the main window owns it as its parent, and the QPointer
  // turns null if it is destroyed, so the next call builds a new one.
  if (!TipBoxWindow) {
    TipBoxWindow = new QLabel(main);
    TipBoxWindow->setObjectName("ButtonTip");
    TipBoxWindow->setStyleSheet("QLabel { background: white; color: black; border: 1px solid black; padding: 0px 0px 0px 4px; }");
    TipBoxWindow->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without this the box could take the mouse moves itself, and a move over it would count as
    // leaving the tip button.
    TipBoxWindow->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // Set at each showing, as the label outlives changes of the window font size.
  TipBoxWindow->setFont(TipFont());
  TipBoxWindow->setText(QString::fromLatin1(Trim(TipText).c_str()));
  // The box may not leave the window's client area.
  QRect box = TipBox.translated(0, ClientTop(main));
  // A button near the top gives a negative value: a top of -50 under a menu bar of 20 is -30,
  // which becomes 0.
  box.moveTop(std::max(box.top(), 0));
  TipBoxWindow->setGeometry(box);
  // Child windows created after the box would otherwise cover it.
  TipBoxWindow->raise();
  TipBoxWindow->show();
}

// Hides the label for reuse and leaves TipShown alone; callers reset that flag themselves.
void REMOVE_TIP() {
  if (TipBoxWindow) TipBoxWindow->hide();
}

void HideTipsForDialog() {
  // The waiting timer goes first, so that no tip prepared before the dialog opened appears over
  // it.
  KillTimer(TimerProc::T);
  REMOVE_TIP();
  TipShown = false;
  QToolTip::hideText();
}

void TipMouseMove(QWidget* widget) {
  int entry = 0;
  // The test for a null widget matters: unbound rows hold null and would otherwise match it. The
  // first match wins, so of two rows naming the same control the lower entry is used.
  for (int n = 1; n <= 88 && widget; ++n)
    if (TipButtonWindows[static_cast<std::size_t>(n)] == widget) {
      entry = n;
      break;
    }
  if (entry != 0) {
    // While a tip is up, moving straight to another tip button changes nothing; a new tip is
    // prepared only once TipShown is false again.
    if (!Settings.ShowButtonTips || TipShown) return;
    TipHoverButton = widget;
    PREPARE_TIP(entry, TipTextTable[static_cast<std::size_t>(entry)].text);
    // Requested again at each move over the button, so the half second counts from when the mouse
    // comes to rest.
    StartTimerProc(TimerProc::T, 500);
    return;
  }
  // Off the tip buttons: a tip still waiting is cancelled and a visible one is hidden, which
  // leaves the next button free to start its own.
  KillTimer(TimerProc::T);
  if (TipShown) REMOVE_TIP();
  TipShown = false;
}

std::string PreparedTipText() { return TipText; }
// The rectangle as PREPARE_TIP computed it, before UPDATE_TIP shifts it below the menu bar and
// limits its top.
QRect TipBoxRect() { return TipBox; }
// Skips the on/off setting and the timer, and shows nothing until UPDATE_TIP is called. ENTRY
// indexes the table unchecked and must lie within 0 to 88.
void TipHoverForTest(QWidget* button, int entry) {
  TipHoverButton = button;
  PREPARE_TIP(entry, TipTextTable[static_cast<std::size_t>(entry)].text);
}
// Also false while the main window is hidden, since Qt counts a child as visible only when its
// ancestors are.
bool TipBoxVisible() { return TipBoxWindow && TipBoxWindow->isVisible(); }

}  // namespace solvarion::ui
