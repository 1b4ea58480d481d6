// Every page and every dialog as a user reaches them: pages after a load,
// after Go (graph drawn, read-outs holding their longest values), after
// Prev/Next and after New, at the smallest window and a large one, with the
// normal and the large window font; every dialog a page's buttons open (and
// those opened from them), then the templates no page reached. Nothing of
// the case before stays on the pages or in the status bar after New.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QDialog>
#include <QLabel>
#include <QFontMetrics>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_window.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/viewer/report_viewer.h"
#include "app/window/fonts.h"
#include "app/window/layout.h"
#include "app/window/shell.h"
#include "app/window/status_toolbar.h"
#include "app_test_support.h"
#include "engine/base/common.h"
#include "layout_checks.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
using layoutcheck::Fault;
using layoutcheck::Known;

namespace {

// Faults that changes beside this one mend; each stays listed until its
// change has arrived (a listed fault that no longer shows is no failure).
const std::vector<Known> KnownFaults = {
};

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& t : v) s += t + "\n";
  return s;
}

std::string Describe(const std::vector<Fault>& faults, const std::string& where) {
  std::string s;
  for (const Fault& f : faults) s += where + " dialog " + std::to_string(f.dialog) + ": " + f.text + "\n";
  return s;
}

// Faults of D not in the table above.
std::vector<Fault> NewFaults(DialogObject& d) {
  std::vector<Fault> out;
  for (const Fault& f : layoutcheck::Faults(d))
    if (!layoutcheck::IsKnown(f, KnownFaults)) out.push_back(f);
  return out;
}

// Checks every modal dialog that comes up, then cancels it; from a dialog a
// page opened, each of its buttons is pressed once more, and the dialogs
// those open are checked and cancelled as well. Dialogs of the platform
// (printing, colours) are closed at once.
class DialogWalker {
 public:
  DialogWalker() { schedule(); }
  ~DialogWalker() { stopped_ = true; }
  std::set<int> seen;
  std::vector<Fault> faults;
  std::string where;
  std::map<int, int> answers;  // template: the button pressed instead of exploring

 private:
  void schedule() {
    if (!stopped_) QTimer::singleShot(3, &context_, [this] { poll(); });
  }
  void poll() {
    schedule();
    if (QWidget* m = QApplication::activeModalWidget(); m && !dynamic_cast<DialogWindow*>(m)) {
      if (auto* dialog = qobject_cast<QDialog*>(m)) dialog->reject();
      else m->close();
      return;
    }
    for (auto& [id, obj] : DialogTable.all()) {
      QWidget* w = obj->window();
      // Modal dialogs and modeless ones with a window of their own (not the
      // main window, its pages, the splash or the progress dialog).
      if (!w || !w->isVisible() || !w->isWindow() || w->property("walked").toBool()) continue;
      if (id == 101 || id == 124 || id == 108 || TabOf(id) != 0) continue;
      w->setProperty("walked", true);
      walk(*obj);
      return;
    }
  }
  void walk(DialogObject& d) {
    if (std::getenv("LAYOUT_TRACE")) std::cerr << where << ": dialog " << d.templateId << "\n";
    seen.insert(d.templateId);
    for (const Fault& f : NewFaults(d)) {
      faults.push_back(f);
      ADD_FAILURE() << Describe({f}, where);
    }
    if (auto a = answers.find(d.templateId); a != answers.end()) {
      DLGSENDEVENT(d, a->second, dlg_click);
      return;
    }
    if (depth_ == 0 && ++walked_ < 200) {
      ++depth_;
      std::vector<int> buttons;
      for (const auto& r : d.controls)
        if (r.cls == ControlClass::PushButton && r.visible && r.enabled && r.id != 1 && r.id != 2 && !r.defaultButton)
          buttons.push_back(r.id);
      for (int id : buttons) {
        if (!d.window()) break;
        const ControlRecord* r = d.control(id);
        if (r && r->visible && r->enabled) DLGSENDEVENT(d, id, dlg_click);
      }
      --depth_;
    }
    if (d.window()) DLGSENDEVENT(d, 2, dlg_click);
    if (d.window()) {
      DLGSETRESULT(d, 2);
      DLGEXIT(d);
    }
  }
  QObject context_;
  bool stopped_ = false;
  int depth_ = 0;
  int walked_ = 0;
};

class LayoutStates : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::filesystem::path dir;
    ASSERT_TRUE(apptest::StartProgram("layoutstates", saved_, dir));
    // The test case with a second graph (for Prev and Next) and a reaction
    // wider than a third of the list (its rate column stays in line).
    case_ = dir / "everything.slc";
    fs::copy_file(std::string(SOLVARION_TEST_DATA) + "/case/everything.csv", dir / "everything.csv");
    std::string text = apptest::ReadAll(std::string(SOLVARION_TEST_DATA) + "/case/everything.slc");
    text.insert(text.find("PLOT(TIME; PE1, PE2)"), "PLOT(TIME; PE2)\n");
    text.insert(text.find("RE4:"),
                "RE5: LONGSPECIESNAMEA + LONGSPECIESNAMEB = LONGSPECIESNAMEA + LONGSPECIESNAMEB ; A = 1.0E-30 ! long\n");
    std::ofstream(case_, std::ios::binary) << text;
    data_ = dir / "everything.csv";
    SetUpChooser();
  }
  // Open dialogs choose the test case (a data file where one is asked for);
  // save dialogs are cancelled.
  static void SetUpChooser() {
    SetFileChooser([](bool save, QWidget*, const std::string&, const std::string&, const std::string& filter) {
      // Once per command: a librarian that asks again for another file is
      // answered with Cancel.
      if (save || chosen_++ > 0) return std::string();
      return (filter.find("csv") != std::string::npos ? data_ : case_).string();
    });
  }
  static void TearDownTestSuite() {
    SetFileChooser({});
    Settings.WindowFontSize = 8;
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override { port_ = apptest::Record(); }

  static void LayOut(int s, int width, int height) {
    Settings.WindowFontSize = s;
    CreateWindowFonts(s, true);  // as the menu's font sizes make them
    MainWindow()->resize(width, height);
    RESIZE_SOLVARION();
    apptest::WaitForRedraw();
  }
  static void Load() {
    chosen_ = 0;
    CaseChanged = false;
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    apptest::WaitForTabSwitch();
    chosen_ = 0;
  }
  // The page of TAB as a click on its tab shows it.
  static void Enter(int tab) {
    SelectTab(tab);
    CHANGETABSUB(MainDialog(), 1011, dlg_click);
    apptest::Spin(15);
  }
  // Every page and the main window in STATE, at both window fonts and at
  // the smallest and a large (maximised) window.
  static void CheckEveryPage(const std::string& state) {
    for (int s : {8, 12})
      for (auto [w, h] : {std::pair{100, 100}, std::pair{1600, 1100}}) {
        LayOut(s, w, h);
        for (int tab = 1; tab <= 15; ++tab) {
          Enter(tab);
          const int page = PageTemplates[static_cast<std::size_t>(tab - 1)];
          if (page == 112) FillGraphReadouts();
          const std::string where = state + " S=" + std::to_string(s) + " " + std::to_string(MainWindow()->width()) +
                                    "x" + std::to_string(MainWindow()->height()) + " tab " + std::to_string(tab);
          const auto faults = NewFaults(DialogTable[page]);
          EXPECT_TRUE(faults.empty()) << Describe(faults, where);
          const auto main = NewFaults(MainDialog());
          EXPECT_TRUE(main.empty()) << Describe(main, where);
        }
      }
    LayOut(8, 800, 630);
    Enter(1);
  }
  // The graph page's read-outs with the longest values their formats give
  // (x limits and mouse position "(es13.5)", the value "(ES9.2)"), where
  // the page shows them.
  static void FillGraphReadouts() {
    DialogObject& g = DialogTable[112];
    // The mouse read-out shows while the pointer is over a drawn graph.
    if (graphShown_)
      for (int id : {1271, 1272, 1269, 1270}) DLGPUTLOGICAL(g, id, true, dlg_visible);
    for (int id : {1267, 1266, 1269})
      if (g.control(id) && g.control(id)->visible) DLGPUTTEXT(g, id, "-1.23457E-99");
    if (g.control(1270) && g.control(1270)->visible) DLGPUTTEXT(g, 1270, "-1.23E-99");
  }
  // The page shown now and the main window, as the program left them.
  static void CheckShownPage(const std::string& state) {
    const int page = PageTemplates[static_cast<std::size_t>(ShownTab() - 1)];
    const std::string where = state + " tab " + std::to_string(ShownTab());
    const auto faults = NewFaults(DialogTable[page]);
    EXPECT_TRUE(faults.empty()) << Describe(faults, where);
    const auto main = NewFaults(MainDialog());
    EXPECT_TRUE(main.empty()) << Describe(main, where);
  }
  // The screen of the test platform named NAME (app_test_support.h).
  static QScreen* ScreenNamed(const QString& name) {
    for (QScreen* s : QGuiApplication::screens())
      if (s->name() == name) return s;
    return nullptr;
  }
  // The menu item ID chosen.
  static void Choose(int id) {
    QAction* item = DlgMenuAction(MainDialog(), id);
    ASSERT_NE(item, nullptr);
    item->trigger();
    apptest::WaitForRedraw();  // the layout the font asks for
  }
  // The window lies on the free room of SCREEN; each control of the main
  // window and of the page shown can be scrolled into view and then shows
  // as much of itself as the window's view holds; the status bar's first
  // part shows its text whole.
  static void CheckReachable(QScreen* screen, const std::string& where) {
    QWidget* window = MainWindow();
    EXPECT_TRUE(screen->availableGeometry().contains(window->frameGeometry()))
        << where << ": window at " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    const int page = PageTemplates[static_cast<std::size_t>(ShownTab() - 1)];
    for (DialogObject* d : {&MainDialog(), &DialogTable[page]})
      for (const auto& r : d->controls) {
        QWidget* w = d->widget(r.id);
        if (!layoutcheck::Visible(*d, r)) continue;
        QScrollArea* view = nullptr;
        for (QWidget* p = w->parentWidget(); p && !view; p = p->parentWidget()) view = qobject_cast<QScrollArea*>(p);
        const QRect shown = view ? QRect(view->viewport()->mapTo(window, QPoint()), view->viewport()->size())
                                 : window->rect();
        // A control that fits the view is shown whole, a larger one corner
        // by corner (the view scrolls to every part between them).
        const bool fits = w->width() <= shown.width() && w->height() <= shown.height();
        const std::vector<QRect> parts = fits ? std::vector<QRect>{w->rect()}
                                              : std::vector<QRect>{QRect(0, 0, 1, 1),
                                                                   QRect(w->width() - 1, w->height() - 1, 1, 1)};
        for (const QRect& part : parts) {
          if (view) {
            const QPoint centre = w->mapTo(view->widget(), part.center());
            view->ensureVisible(centre.x(), centre.y(), part.width() / 2 + 1, part.height() / 2 + 1);
          }
          const QRect at(w->mapTo(window, part.topLeft()), part.size());
          EXPECT_TRUE(shown.contains(at))
              << where << ": control " << r.id << " of dialog " << d->templateId << " cannot be brought into view (at "
              << at.x() << "," << at.y() << " " << at.width() << "x" << at.height() << ", the view shows " << shown.x()
              << "," << shown.y() << " " << shown.width() << "x" << shown.height() << ")";
        }
      }
    for (QLabel* part : StatusBarWindow()->findChildren<QLabel*>()) {
      if (!part->isVisible() || part->minimumWidth() != part->maximumWidth()) continue;
      EXPECT_LE(part->fontMetrics().horizontalAdvance(part->text()), part->contentsRect().width())
          << where << ": status part \"" << part->text().toStdString() << "\" is cut";
    }
  }
  static bool WaitForRun() { return apptest::SpinUntil([] { return !RunBusy(); }, 60000); }
  // Go, and the run's end; the dialogs Go opens (the balance analyzer of
  // an unbalanced case) are checked and closed.
  static bool Go() {
    DialogWalker walker;
    walker.where = "Go";
    walker.answers[178] = 1;  // the unbalanced test case: Continue
    SOLVARIONGO(MainDialog(), 1013, dlg_click);
    return WaitForRun();
  }

  static inline SettingsRecord saved_;
  static inline bool graphShown_ = false;
  static inline int chosen_ = 0;
  static inline fs::path case_, data_;
  std::shared_ptr<apptest::RecordingPort> port_;
};

}  // namespace

// Pages after a load, after Go, after Prev and Next and after New.
TEST_F(LayoutStates, EveryPageInEveryState) {
  Load();
  ASSERT_TRUE(CaseLoaded) << (port_->shown.empty() ? std::string() : port_->shown.front());
  ASSERT_EQ(solvarion::RunParameters.PlotCommandCount, 2);
  // The changed marker beside "Case file" is part of what must show.
  DLGPUTTEXT(MainDialog(), 1099, "Case file   *");
  CheckEveryPage("loaded");

  Enter(TabOf(112));
  ASSERT_TRUE(Go());
  apptest::WaitForRedraw();
  ASSERT_NE(std::find(port_->status.begin(), port_->status.end(), "3:Simulation completed - see Report"),
            port_->status.end())
      << Joined(port_->status) << Joined(port_->shown) << Joined(port_->asked);
  graphShown_ = true;
  CheckEveryPage("after Go");

  // The report a run shows, and the Text Output page after a load.
  for (int s : {8, 12}) {
    LayOut(s, 100, 100);
    Enter(TabOf(107));
    ASSERT_TRUE(Go());
    apptest::WaitForRedraw();
    CheckShownPage("the report of a run S=" + std::to_string(s));
    Load();
    CheckShownPage("Text Output after a load S=" + std::to_string(s));
  }
  LayOut(8, 800, 630);

  Enter(TabOf(112));
  DLGSENDEVENT(MainDialog(), 1153, dlg_click);
  apptest::WaitForRedraw();
  CheckEveryPage("after Next");
  Enter(TabOf(112));
  DLGSENDEVENT(MainDialog(), 1152, dlg_click);
  apptest::WaitForRedraw();
  CheckEveryPage("after Prev");

  SOLVARIONCASEFILE(MainDialog(), 30022, dlg_click);
  apptest::WaitForRedraw();
  graphShown_ = false;
  CheckEveryPage("after New");
}

// The Identification page with its job controls (the job changed: its
// marker shows), before and after the job ran.
TEST_F(LayoutStates, JobPagesInEveryState) {
  LayOut(8, 800, 630);  // not the window an earlier test left
  const fs::path dir = case_.parent_path();
  for (const char* f : {"decay-job.slj", "decay-fast.slc", "decay-slow.slc"})
    fs::copy_file(std::string(SOLVARION_EXAMPLES) + "/" + f, dir / f, fs::copy_options::overwrite_existing);
  SetFileChooser([dir](bool save, QWidget*, const std::string&, const std::string&, const std::string&) {
    return save ? std::string() : (dir / "decay-job.slj").string();
  });
  SOLVARIONJOBFILE(DialogTable[154], 30045, dlg_click);
  apptest::WaitForRedraw();
  ASSERT_TRUE(JobState.JobMode);
  CheckShownPage("Load job");
  JobState.JobChanged = true;
  SHOW_PARAMETERS();
  CheckEveryPage("job loaded");
  DLGSENDEVENT(DialogTable[154], 1055, dlg_click);  // Run job
  ASSERT_TRUE(WaitForRun());
  apptest::WaitForRedraw();
  CheckEveryPage("job run");
  JobState.JobChanged = false;
  SetUpChooser();
  Load();  // back to a case, out of the job mode
  apptest::WaitForRedraw();
}

// After New, nothing of the case before is shown: not the Graphics Output
// buttons of the main window, not the graph's read-outs, not the status.
TEST_F(LayoutStates, NewLeavesNothingOfTheCaseBefore) {
  Load();
  Enter(TabOf(112));
  ASSERT_TRUE(Go());
  apptest::WaitForRedraw();
  Enter(TabOf(112));
  ASSERT_TRUE(MainDialog().control(1537)->visible);
  FillGraphReadouts();
  CaseChanged = true;
  solvarion::SETSTATUSTEXT(1, "Case changed");
  port_->answer = 'N';
  SOLVARIONCASEFILE(MainDialog(), 30022, dlg_click);
  EXPECT_TRUE(apptest::SpinUntil([] { return ShownTab() == 1; }));
  apptest::WaitForRedraw();
  EXPECT_EQ(CurrentTab, 1);
  for (int id : {1537, 1152, 1153}) EXPECT_FALSE(MainDialog().control(id)->visible) << id;
  std::string text;
  for (int id : {1267, 1266, 1269, 1270}) {
    DLGREADTEXT(DialogTable[112], id, text);
    EXPECT_EQ(solvarion::Trim(text), "") << id;
  }
  ASSERT_FALSE(port_->status.empty());
  std::string part1, part2;
  for (const std::string& s : port_->status) {
    if (s.rfind("1:", 0) == 0) part1 = s.substr(2);
    if (s.rfind("2:", 0) == 0) part2 = s.substr(2);
  }
  EXPECT_EQ(part1, "Ready for Analysis");
  EXPECT_EQ(part2, "");
  Enter(1);
}

// Every dialog the buttons of a page open, and those their buttons open in
// turn, with the test case loaded; then every other template as it stands.
TEST_F(LayoutStates, EveryDialogShowsEveryControlWhole) {
  std::set<int> seen;
  LayOut(8, 800, 630);
  for (int tab = 1; tab <= 15; ++tab) {
    const int page = PageTemplates[static_cast<std::size_t>(tab - 1)];
    std::vector<int> buttons;
    for (const auto& r : DialogTable[page].controls)
      if (r.cls == ControlClass::PushButton) buttons.push_back(r.id);
    for (int id : buttons) {
      Load();
      Enter(tab);
      const ControlRecord* r = DialogTable[page].control(id);
      if (!r || !r->visible || !r->enabled) continue;
      // Something to act on: the first item of each list.
      for (auto& c : DialogTable[page].controls)
        if (c.cls == ControlClass::ListBox && !c.items.empty()) DLGPUTINT(DialogTable[page], c.id, 1, dlg_current);
      DialogWalker walker;
      walker.where = "page " + std::to_string(page) + " button " + std::to_string(id);
      if (std::getenv("LAYOUT_TRACE")) std::cerr << walker.where << "\n";
      DLGSENDEVENT(DialogTable[page], id, dlg_click);
      apptest::Spin(20);
      seen.insert(walker.seen.begin(), walker.seen.end());
      ASSERT_TRUE(WaitForRun());
    }
  }
  // The graphics setup's details and the main window's text editor.
  for (int id : {30023, 1039}) {
    Load();
    Enter(TabOf(id == 30023 ? 143 : 107));
    DialogWalker walker;
    walker.where = "main button " + std::to_string(id);
    DLGSENDEVENT(id == 30023 ? DialogTable[143] : MainDialog(), id, dlg_click);
    apptest::Spin(20);
    seen.insert(walker.seen.begin(), walker.seen.end());
  }
  std::string reached;
  for (int id : seen) reached += std::to_string(id) + " ";
  std::cout << "dialogs reached from the pages: " << reached << "\n";
  // The rest as the template lays them out (without their handlers, which
  // expect the caller's set-up).
  for (int id : TemplateIds) {
    if (id == 101 || TabOf(id) != 0 || seen.count(id) || id == 124) continue;
    DialogObject& d = DialogTable[id];
    if (d.window()) continue;
    const DialogHandler handler = d.dialogHandler;
    d.dialogHandler = nullptr;
    DLGMODELESS(d, 5);
    apptest::Spin(5);
    const auto faults = NewFaults(d);
    EXPECT_TRUE(faults.empty()) << Describe(faults, "template");
    DLGEXIT(d);
    d.dialogHandler = handler;
  }
  Load();
}

// "Check stoichiometric balance" of the Miscellaneous page is a command:
// a push button that opens the analyzer and keeps no state of its own.
TEST_F(LayoutStates, BalanceCheckIsAButton) {
  Load();
  Enter(TabOf(118));
  auto* button = qobject_cast<QPushButton*>(DialogTable[118].widget(1517));
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isCheckable());
  DialogWalker walker;
  DLGSENDEVENT(DialogTable[118], 1517, dlg_click);
  apptest::Spin(20);
  EXPECT_EQ(walker.seen.count(179), 1u);
  Enter(1);
}

// The Large font on a 1024 x 768 and an 800 x 600 screen: the window stays
// on the screen when the font is chosen, after a restart that restores the
// placement it saved and back at the Normal font; every control of the
// window and its pages can be scrolled into view, and the pages show no fault.
TEST_F(LayoutStates, LargeFontOnSmallScreens) {
  for (const char* name : {"2-1024x768", "3-800x600"}) {
    QScreen* screen = ScreenNamed(QString::fromLatin1(name));
    ASSERT_NE(screen, nullptr) << name;
    Load();
    LayOut(8, 800, 630);
    MainWindow()->move(screen->availableGeometry().topLeft());
    RESIZE_SOLVARION();
    apptest::WaitForRedraw();
    Choose(30043);  // Help > Font size > Large
    ASSERT_EQ(Settings.WindowFontSize, 12);
    for (const std::string state : {"Large", "after a restart"}) {
      for (int tab = 1; tab <= 15; ++tab) {
        Enter(tab);
        const std::string where = std::string(name) + " " + state + " tab " + std::to_string(tab);
        CheckReachable(screen, where);
        CheckShownPage(where);
      }
      // Exit and start again with the placement saved.
      TakeWindowPlacement(Settings);
      Settings.WindowRead = true;
      MainWindow()->resize(1500, 900);
      ApplyWindowPlacement(Settings);
      RESIZE_SOLVARION();
      apptest::WaitForRedraw();
    }
    Choose(30041);  // back to Normal
    Enter(1);
    CheckReachable(screen, std::string(name) + " Normal");
    CheckShownPage(std::string(name) + " Normal");
  }
  MainWindow()->move(0, 0);
  LayOut(8, 800, 630);
  Enter(1);
}

namespace {

// The main window's scrolled client area.
QScrollArea* ClientArea() {
  for (QScrollArea* a : MainWindow()->findChildren<QScrollArea*>())
    if (a->widget() == DlgClient(MainDialog())) return a;
  return nullptr;
}

}  // namespace

// At every window font the number fields of the Miscellaneous page show
// their numbers whole in the font they are drawn with, and the status bar's
// second part its text.
TEST_F(LayoutStates, AtEveryFontNumberFieldsAndTheStatusShowTheirTextsWhole) {
  Load();
  for (int id : {30041, 30042, 30043}) {
    Choose(id);
    Enter(TabOf(118));
    for (int field : {1066, 1068}) {
      auto* e = qobject_cast<QLineEdit*>(DialogTable[118].widget(field));
      ASSERT_NE(e, nullptr);
      const QString text = e->text().trimmed();
      EXPECT_LE(QFontMetrics(e->font()).horizontalAdvance(text), e->width() - 6)
          << id << ": \"" << text.toStdString() << "\" of " << field << " is cut";
    }
    const QString loaded = QStringLiteral("Case file [water-electron-pulse-at-300K.slc] loaded");
    // The last part as a load leaves it: a long outcome left by an earlier
    // test's run would rightly make the second part give way.
    SetStatusPart(3, "");
    SetStatusPart(2, loaded.toStdString());
    ASSERT_TRUE(apptest::WaitForRedraw());
    QLabel* part = nullptr;
    for (QLabel* l : StatusBarWindow()->findChildren<QLabel*>())
      if (l->text() == loaded) part = l;
    ASSERT_NE(part, nullptr);
    EXPECT_LE(QFontMetrics(part->font()).horizontalAdvance(loaded), part->contentsRect().width()) << id;
  }
  Choose(30041);
}

// At 800 x 600 and the Large font the status bar's last part shows the
// run's outcome whole, beside the file's part (which gives way first).
TEST_F(LayoutStates, AtTheLeastWindowAndTheLargeFontTheOutcomeShowsWhole) {
  Load();
  LayOut(8, 800, 600);
  Choose(30043);
  const QString loaded = QStringLiteral("Case file [water-electron-pulse-at-300K.slc] loaded");
  const QString outcome = QStringLiteral("Simulation completed - see Report");
  SetStatusPart(2, loaded.toStdString());
  SetStatusPart(3, outcome.toStdString());
  apptest::Spin(20);
  QLabel* part = nullptr;
  for (QLabel* l : StatusBarWindow()->findChildren<QLabel*>())
    if (l->text() == outcome) part = l;
  ASSERT_NE(part, nullptr);
  EXPECT_LE(QFontMetrics(part->font()).horizontalAdvance(outcome), part->contentsRect().width());
  SetStatusPart(3, "");
  Choose(30041);
}

// At the Large font on a screen of 1024 x 768 the client area scrolls; a
// search that finds a word far right on the Text Output page moves the text
// inside its box, never the whole window sideways.
TEST_F(LayoutStates, ASearchAndTheFocusLeaveTheWindowWhereItWas) {
  QScreen* screen = ScreenNamed(QStringLiteral("2-1024x768"));
  ASSERT_NE(screen, nullptr);
  Load();
  LayOut(8, 800, 630);
  MainWindow()->move(screen->availableGeometry().topLeft());
  RESIZE_SOLVARION();
  apptest::WaitForRedraw();
  Choose(30043);
  QScrollArea* area = ClientArea();
  ASSERT_NE(area, nullptr);
  ASSERT_GT(area->horizontalScrollBar()->maximum(), 0) << "the window is wide enough: nothing to scroll";
  area->horizontalScrollBar()->setValue(0);
  const fs::path file = case_.parent_path() / "wide.txt";
  {
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 40; ++i) out << std::string(230, '.') << (i == 20 ? " faraway" : "") << "\n";
  }
  ASSERT_TRUE(ShowResultFile(file.string(), "wide", false, true));
  apptest::WaitForRedraw();
  // The window active, the focus on the line-number box: the search gives
  // it to the text at the match.
  MainWindow()->activateWindow();
  DialogTable[107].widget(1209)->setFocus();
  apptest::Spin(20);
  area->horizontalScrollBar()->setValue(0);
  DLGPUTTEXT(DialogTable[152], 1401, "faraway");
  SEARCH_RESULT(DialogTable[107], 30024, dlg_click);  // F3
  EXPECT_EQ(QApplication::focusWidget(), DialogTable[107].widget(1015));
  apptest::Spin(20);
  EXPECT_EQ(FoundLine, 21);
  EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
  // The focus back on the tab control, wider than the view (as when the
  // Find dialog closes): the window stays where it was.
  MainDialog().widget(1011)->setFocus();
  apptest::Spin(20);
  EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
  Enter(TabOf(112));
  EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
  Choose(30041);
  MainWindow()->move(0, 0);
  LayOut(8, 800, 630);
  Enter(1);
}
