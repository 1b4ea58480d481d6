/*
 * Exercises the dialog layer from template text to closed window. Handlers are bound and values
 * put on a DialogObject, which keeps them while no window exists; DLGMODAL or DLGMODELESS then
 * builds the widgets, and the tests act as the user through Qt. Values are read back from the same
 * object after the window is gone. Item, tab and selection positions count from 1 in the DLG calls
 * but from 0 in Qt, so expected numbers differ by one between the two sides.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <set>

#include <fstream>

#include "app/bindings/bindings.h"
#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_template.h"
#include "app/window/shell.h"
#include "app_test_support.h"

using namespace solvarion::ui;

namespace {

// Shared by all tests as (id, kind) pairs in order of arrival. SetUp empties it, since a namespace
// variable would otherwise carry events from one test to the next.
std::vector<std::pair<int, int>> Events;
// A plain function rather than a lambda, so a test can compare the stored handler with its
// address.
void Recorder(DialogObject&, int id, int kind) { Events.emplace_back(id, kind); }

// A small template of every kind of control, written to a temp folder.
std::filesystem::path WriteTestTemplate() {
  auto dir = apptest::TempDir("tpl");
  // Tests rely on details of this text: 105 starts with three items, 103 lacks "group" and so
  // belongs with 102, 110 has no handler by default, and the hidden button and the menu item share
  // id 111.
  std::ofstream(dir / "990.dlg") << R"(# a test dialog
dialog 990 "Test dialog" 400 300
edit 100 "" 10 10 200 24
check 101 "Check" 10 40 100 22
radio 102 "One" 10 70 100 22 group
radio 103 "Two" 10 95 100 22
radio 104 "Other group" 10 120 100 22 group
list 105 "" 220 10 150 100
items 105 "alpha" "beta" "gamma"
dropdown 106 "" 220 120 150 24
scroll 107 "" 10 150 200 18
list 108 "" 220 150 150 60 multi
edit 112 "" 10 180 200 30 multiline
tab 109 "" 10 220 380 70
default 1 "OK" 200 260 80 26
button 2 "Cancel" 290 260 80 26
button 110 "Plain" 10 260 80 26
hidden 111
menu "&Menu"
item 111 "&Command"
end
)";
  return dir;
}

struct DialogLayerTest : ::testing::Test {
  void SetUp() override {
    apptest::App();
    // The folder must be set before DLGLOAD, which finds template 990 there. A failed load ends
    // SetUp, and the test body is then skipped.
    SetTemplateFolder(WriteTestTemplate().string());
    ASSERT_TRUE(DLGLOAD(990, dlg));
    Events.clear();
  }
  void TearDown() override { SetTemplateFolder(""); }
  DialogObject dlg;
};

}  // namespace

TEST(DialogTemplates, EveryTemplateLoadsAndTakesItsHandlers) {
  apptest::App();
  for (int id : TemplateIds) {
    SCOPED_TRACE(id);
    // An assertion rather than an expectation: binding handlers and walking the controls below
    // make sense only on a loaded template.
    ASSERT_TRUE(DLGLOAD(id, DialogTable[id])) << "template " << id;
    EXPECT_TRUE(BindStartupHandlers(id));
    // Ids are unique within a template.
    std::set<int> ids;
    // insert().second is false when the id is already in the set, so a duplicate fails and is
    // named by the message.
    for (const auto& c : DialogTable[id].controls) EXPECT_TRUE(ids.insert(c.id).second) << c.id;
  }
  DialogTable.releaseAll();
}

TEST(DialogTemplates, MalformedLinesAreRefused) {
  DialogTemplate t;
  std::string error;
  EXPECT_FALSE(ParseTemplate("dialog 5 \"x\" 10 10\nbogus 1 \"\" 0 0 1 1\n", t, error));
  EXPECT_NE(error.find("line 2"), std::string::npos);
  // The next three cases: a control before the dialog header is refused, a caption with no closing
  // quote is refused, and a doubled quote inside a caption stands for one quote character.
  EXPECT_FALSE(ParseTemplate("edit 1 \"\" 0 0 1 1\n", t, error));
  EXPECT_FALSE(ParseTemplate("dialog 5 \"open 10 10\n", t, error));
  EXPECT_TRUE(ParseTemplate("dialog 5 \"a \"\"q\"\" b\" 10 10 resizable\n", t, error));
  EXPECT_EQ(t.caption, "a \"q\" b");
  EXPECT_TRUE(t.resizable);
}

TEST_F(DialogLayerTest, BindingChecksIdsAndEventKinds) {
  EXPECT_FALSE(DLGSETHANDLER(dlg, 555, Recorder));                  // no such control
  EXPECT_FALSE(DLGSETHANDLER(dlg, 1, Recorder, dlg_change));        // buttons: click only
  EXPECT_FALSE(DLGSETHANDLER(dlg, 105, Recorder, dlg_change));      // list: selchange/doubleclick
  EXPECT_TRUE(DLGSETHANDLER(dlg, 100, Recorder));                   // edit: change by default
  EXPECT_TRUE(DLGSETHANDLER(dlg, 100, Recorder, dlg_focusout));
  EXPECT_TRUE(DLGSETHANDLER(dlg, 105, Recorder, dlg_doubleclick));
  // The dialog's own id selects the dialog-level handler, which is kept apart from the handlers of
  // the controls.
  EXPECT_TRUE(DLGSETHANDLER(dlg, 990, Recorder));                   // dialog level
  EXPECT_EQ(dlg.dialogHandler, &Recorder);
  EXPECT_EQ(dlg.control(100)->handlers.count(dlg_change), 1u);
}

TEST_F(DialogLayerTest, ValuesPutBeforeShowAreReadAfterClose) {
  ASSERT_TRUE(DLGSETHANDLER(dlg, 100, Recorder));
  ASSERT_TRUE(DLGSETHANDLER(dlg, 990, Recorder));
  EXPECT_TRUE(DLGPUTTEXT(dlg, 100, "1.5E-03   "));
  EXPECT_TRUE(DLGPUTLOGICAL(dlg, 101, true));
  // Position 2 of alpha, beta, gamma, which is why the text of list 105 reads "beta" after the
  // close.
  EXPECT_TRUE(DLGPUTINT(dlg, 105, 2, dlg_current));
  // With the maximum at 50, the position 20 put next lies inside the range.
  EXPECT_TRUE(DLGPUTINT(dlg, 107, 50, dlg_maximum));
  EXPECT_TRUE(DLGPUTINT(dlg, 107, 20));
  // The template gives 106 no items, so the two appends take positions 1 and 2, and selecting 2
  // means "blue".
  EXPECT_TRUE(DLGPUTTEXT(dlg, 106, "red", dlg_append));
  EXPECT_TRUE(DLGPUTTEXT(dlg, 106, "blue", dlg_append));
  EXPECT_TRUE(DLGPUTINT(dlg, 106, 2, dlg_current));

  std::string seen;
  // The user: sees the values, types into the field, presses OK.
  QTimer::singleShot(0, [&] {
    auto* edit = qobject_cast<QLineEdit*>(dlg.widget(100));
    ASSERT_NE(edit, nullptr);
    seen = edit->text().toStdString();
    edit->setText("42");
    qobject_cast<QPushButton*>(dlg.widget(1))->click();
  });
  // DLGMODAL blocks until the dialog ends, so the user's actions are queued beforehand and run
  // inside its loop, when the widgets exist. Button 1 has no handler, so its click ends the dialog
  // with 1.
  EXPECT_EQ(DLGMODAL(dlg), 1);
  EXPECT_EQ(seen, "1.5E-03");  // stored without trailing blanks
  EXPECT_EQ(dlg.window(), nullptr);

  std::string text;
  EXPECT_TRUE(DLGREADTEXT(dlg, 100, text));
  EXPECT_EQ(text, "42");
  bool checked = false;
  EXPECT_TRUE(DLGREADLOGICAL(dlg, 101, checked));
  EXPECT_TRUE(checked);
  int n = 0;
  EXPECT_TRUE(DLGREADINT(dlg, 105, n, dlg_current));
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(DLGREADTEXT(dlg, 105, text));
  EXPECT_EQ(text, "beta");
  EXPECT_TRUE(DLGREADINT(dlg, 107, n));
  EXPECT_EQ(n, 20);
  EXPECT_TRUE(DLGREADTEXT(dlg, 106, text, dlg_current));
  EXPECT_EQ(text, "blue");
  // The typing raised the change event; the puts raised none.
  ASSERT_FALSE(Events.empty());
  EXPECT_EQ(Events.front(), std::make_pair(990, int(dlg_opened)));
  // The count is exactly one: setText("42") raises it, while the DLGPUTTEXT made before the show
  // adds nothing.
  EXPECT_EQ(std::count(Events.begin(), Events.end(), std::make_pair(100, int(dlg_change))), 1);
  EXPECT_EQ(Events.back(), std::make_pair(990, int(dlg_closed)));
}

TEST_F(DialogLayerTest, PushButtonWithoutHandlerEndsWithItsIdAndCloseActsAsCancel) {
  QTimer::singleShot(0, [&] { qobject_cast<QPushButton*>(dlg.widget(110))->click(); });
  EXPECT_EQ(DLGMODAL(dlg), 110);
  // The exit code stays until a button changes it.
  DLGSETRESULT(dlg, 77);
  // Closing the window returns 2, the id of the Cancel button, in place of the 77 set just before.
  QTimer::singleShot(0, [&] { dlg.window()->close(); });
  EXPECT_EQ(DLGMODAL(dlg), 2);
  // A bound handler replaces the default action.
  ASSERT_TRUE(DLGSETHANDLER(dlg, 110, Recorder));
  // Recorder only notes the click, so the dialog stays open until DLGEXIT. The result is set
  // before the exit, and DLGMODAL returns that 5 instead of 110.
  QTimer::singleShot(0, [&] {
    qobject_cast<QPushButton*>(dlg.widget(110))->click();
    EXPECT_NE(dlg.window(), nullptr);  // still open
    DLGSETRESULT(dlg, 5);
    DLGEXIT(dlg);
  });
  EXPECT_EQ(DLGMODAL(dlg), 5);
  // No handler is bound to 990 here, so opening and closing leave no entries and the click stands
  // alone.
  EXPECT_EQ(Events, (std::vector<std::pair<int, int>>{{110, dlg_click}}));
}

TEST_F(DialogLayerTest, KindsThatDoNotFitTheClassFail) {
  int n = 0;
  std::string t;
  EXPECT_FALSE(DLGPUTINT(dlg, 100, 3, dlg_current));   // edit has no selection
  EXPECT_FALSE(DLGREADINT(dlg, 100, n));
  EXPECT_FALSE(DLGPUTTEXT(dlg, 107, "x"));             // scroll bar has no text
  EXPECT_FALSE(DLGPUTTEXT(dlg, 105, "x", 9));          // no item 9
  EXPECT_FALSE(DLGPUTINT(dlg, 999, 1));                // no such control
  EXPECT_FALSE(DLGREADTEXT(dlg, 999, t));
  EXPECT_TRUE(DLGREADINT(dlg, 105, n));                // list default: item count
  EXPECT_EQ(n, 3);
}

// Setting 103 last clears 102, its partner, but not 104, whose own "group" mark starts a new
// group.
TEST_F(DialogLayerTest, RadioGroupsAndMultipleSelection) {
  DLGPUTLOGICAL(dlg, 102, true);
  DLGPUTLOGICAL(dlg, 104, true);
  DLGPUTLOGICAL(dlg, 103, true);
  bool one = true, two = false, other = false;
  DLGREADLOGICAL(dlg, 102, one);
  DLGREADLOGICAL(dlg, 103, two);
  DLGREADLOGICAL(dlg, 104, other);
  EXPECT_FALSE(one);
  EXPECT_TRUE(two);
  EXPECT_TRUE(other);  // another group keeps its state

  // The count comes first because a text can be put only at a position that exists; four empty
  // places are then filled by number.
  DLGPUTINT(dlg, 108, 4, dlg_itemcount);
  for (int i = 1; i <= 4; ++i) DLGPUTTEXT(dlg, 108, "item" + std::to_string(i), i);
  DLGPUTLOGICAL(dlg, 108, true, 2);
  DLGPUTLOGICAL(dlg, 108, true, 4);
  int first = 0, second = 0, third = -1;
  // For a multiple selection the index asks for the n-th selected item and the answer is its
  // position: items 2 and 4 are selected, so 1 gives 2 and 2 gives 4. Past the last one the answer
  // is 0; third starts at -1 to show that the 0 was really written.
  DLGREADINT(dlg, 108, first, 1);
  DLGREADINT(dlg, 108, second, 2);
  DLGREADINT(dlg, 108, third, 3);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 4);
  EXPECT_EQ(third, 0);
}

TEST_F(DialogLayerTest, TabPutSwitchesPagesWithoutHandlerUserSelectionCallsIt) {
  auto dir = apptest::TempDir("tpl");
  std::ofstream(dir / "991.dlg") << "dialog 991 \"\" 100 50 nocaption\nstatic 1 \"A\" 0 0 50 20\n";
  std::ofstream(dir / "992.dlg") << "dialog 992 \"\" 100 50 nocaption\nstatic 1 \"B\" 0 0 50 20\n";
  // dlg was loaded in SetUp, so only the two pages are read from this folder.
  SetTemplateFolder(dir.string());
  DialogObject pageA, pageB;
  ASSERT_TRUE(DLGLOAD(991, pageA));
  ASSERT_TRUE(DLGLOAD(992, pageB));
  ASSERT_TRUE(DLGSETHANDLER(dlg, 109, Recorder));
  ASSERT_TRUE(DLGMODELESS(dlg, 5));
  // Order matters: first the number of tabs, then their titles, then the id of the dialog that
  // belongs to each tab. The pages are opened afterwards with the tab control as parent, so dlg
  // must already be shown for that widget to exist.
  DLGPUTINT(dlg, 109, 2, dlg_itemcount);
  DLGPUTTEXT(dlg, 109, "Page A", 1);
  DLGPUTTEXT(dlg, 109, "Page B", 2);
  DLGPUTINT(dlg, 109, 991, 1);
  DLGPUTINT(dlg, 109, 992, 2);
  ASSERT_TRUE(DLGMODELESS(pageA, 0, dlg.widget(109)));
  ASSERT_TRUE(DLGMODELESS(pageB, 0, dlg.widget(109)));
  EXPECT_FALSE(pageA.window()->isVisible());
  // Drops whatever the preparation recorded, so the empty check below speaks for the put alone.
  Events.clear();

  EXPECT_TRUE(DLGPUTINT(dlg, 109, 1, dlg_current));
  EXPECT_TRUE(pageA.window()->isVisible());
  EXPECT_FALSE(pageB.window()->isVisible());
  EXPECT_TRUE(Events.empty());

  // The user picks the second tab: the page is visible when the handler runs.
  bool visibleInHandler = false;
  // A handler is a plain function pointer, so the lambda cannot capture. These statics carry the
  // addresses of two locals to it and are valid only while this test runs.
  static DialogObject* page = nullptr;
  static bool* flag = nullptr;
  page = &pageB;
  flag = &visibleInHandler;
  DLGSETHANDLER(dlg, 109, [](DialogObject&, int id, int kind) {
    Events.emplace_back(id, kind);
    *flag = page->window()->isVisible();
  });
  auto* bar = dlg.widget(109)->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  // Index 1 in Qt is the second tab, read back as 2 below.
  bar->setCurrentIndex(1);
  EXPECT_EQ(Events, (std::vector<std::pair<int, int>>{{109, dlg_selchange}}));
  EXPECT_TRUE(visibleInHandler);
  EXPECT_FALSE(pageA.window()->isVisible());
  int current = 0;
  DLGREADINT(dlg, 109, current, dlg_current);
  EXPECT_EQ(current, 2);
  DLGEXIT(dlg);
  EXPECT_EQ(dlg.window(), nullptr);
}

TEST_F(DialogLayerTest, ItemsPutIntoAShownListReachTheWidget) {
  ASSERT_TRUE(DLGMODELESS(dlg, 5));
  auto* list = qobject_cast<QListWidget*>(dlg.widget(105));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 3);
  DLGPUTINT(dlg, 105, 0, dlg_itemcount);
  EXPECT_EQ(list->count(), 0);
  for (int i = 1; i <= 2000; ++i) DLGPUTTEXT(dlg, 105, "line " + std::to_string(i), dlg_append);
  DLGPUTTEXT(dlg, 105, "changed", 2);
  ASSERT_EQ(list->count(), 2000);
  EXPECT_EQ(list->item(1)->text().toStdString(), "changed");
  EXPECT_EQ(list->item(1999)->text().toStdString(), "line 2000");
  DLGPUTINT(dlg, 105, 3, dlg_current);
  EXPECT_EQ(list->currentRow(), 2);
  // The user's selection reaches the record and the handler.
  ASSERT_TRUE(DLGSETHANDLER(dlg, 105, Recorder));
  // Row 4 in Qt is item 5 in the dialog. The handler is bound just before, so the one recorded
  // event comes from this selection.
  list->setCurrentRow(4);
  int current = 0;
  DLGREADINT(dlg, 105, current, dlg_current);
  EXPECT_EQ(current, 5);
  EXPECT_EQ(Events, (std::vector<std::pair<int, int>>{{105, dlg_selchange}}));
  DLGEXIT(dlg);
}

TEST_F(DialogLayerTest, MenuCommandReachesTheHandlerOfItsHiddenButton) {
  ASSERT_TRUE(DLGSETHANDLER(dlg, 111, Recorder));
  ASSERT_TRUE(DLGMODELESS(dlg, 5));
  // The menu item has no handler of its own: triggering it arrives as a click on the button with
  // the same id, and since a handler is bound the window stays open.
  QAction* item = DlgMenuAction(dlg, 111);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text().toStdString(), "&Command");
  item->trigger();
  EXPECT_EQ(Events, (std::vector<std::pair<int, int>>{{111, dlg_click}}));
  EXPECT_NE(dlg.window(), nullptr);
  DLGEXIT(dlg);
}

TEST_F(DialogLayerTest, MultiLineTextKeepsCrLfLineEnds) {
  DLGPUTTEXT(dlg, 112, "line one\r\nline two");
  ASSERT_TRUE(DLGMODELESS(dlg, 5));
  auto* edit = qobject_cast<QPlainTextEdit*>(dlg.widget(112));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->toPlainText().toStdString(), "line one\nline two");
  // The record holds CR LF while the widget holds LF alone, so text is converted in both
  // directions. Reading again after DLGEXIT must give the same string, with no CR doubled or lost.
  edit->setPlainText("a\nb\nc");  // the user types
  std::string text;
  DLGREADTEXT(dlg, 112, text);
  EXPECT_EQ(text, "a\r\nb\r\nc");
  DLGEXIT(dlg);
  DLGREADTEXT(dlg, 112, text);
  EXPECT_EQ(text, "a\r\nb\r\nc");
}
