// The main window's layout at the three window font sizes and at small and
// large window sizes: minimum size, scaled lengths, pane limits, and the main
// controls side by side without overlapping.
#include <gtest/gtest.h>

#include <QScrollBar>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QPushButton>
#include <QRect>
#include <QWidget>

#include "app/dialogs/dialog_window.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/layout.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "case/case_files.h"

using namespace solvarion::ui;

namespace {

QRect Geometry(int dialog, int id) {
  QWidget* w = DialogTable[dialog].widget(id);
  return w ? w->geometry() : QRect();
}

QSize PageSize() {
  auto* tab = dynamic_cast<TabControl*>(MainDialog().widget(1011));
  return tab ? tab->displayArea().size() : QSize();
}

// No two of the controls overlap, and each lies within BOUNDS.
void ExpectApart(int dialog, std::initializer_list<int> ids, const QRect& bounds, const std::string& what) {
  std::vector<std::pair<int, QRect>> r;
  for (int id : ids) {
    QRect g = Geometry(dialog, id);
    ASSERT_TRUE(g.isValid()) << what << ": control " << id;
    EXPECT_TRUE(bounds.contains(g)) << what << ": control " << id << " leaves its window";
    r.emplace_back(id, g);
  }
  for (std::size_t i = 0; i < r.size(); ++i)
    for (std::size_t j = i + 1; j < r.size(); ++j)
      EXPECT_FALSE(r[i].second.intersects(r[j].second)) << what << ": " << r[i].first << " and " << r[j].first;
}

class Layout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::filesystem::path dir;
    ASSERT_TRUE(apptest::StartProgram("layout", savedSettings_, dir));
  }
  static void TearDownTestSuite() {
    Settings.WindowFontSize = 8;
    apptest::StopProgram(savedSettings_);
  }
  void SetUp() override { apptest::Record(); }
  static inline SettingsRecord savedSettings_;
  static void LayOut(int s, int width, int height) {
    Settings.WindowFontSize = s;
    MainWindow()->resize(width, height);
    RESIZE_SOLVARION();
    apptest::WaitForRedraw();
  }
};

}  // namespace

TEST_F(Layout, SmallWindowsSpringBackToTheMinimum) {
  const int expected[3][2] = {{800, 630}, {1000, 650}, {1200, 670}};
  for (int i = 0; i < 3; ++i) {
    const int s = 8 + 2 * i;
    LayOut(s, 300, 200);
    EXPECT_EQ(MainWindow()->width(), expected[i][0]) << "S = " << s;
    EXPECT_EQ(MainWindow()->height(), expected[i][1]) << "S = " << s;
    EXPECT_EQ(LayoutWidth, expected[i][0]);
    EXPECT_EQ(LayoutHeight, expected[i][1]);
  }
}

TEST_F(Layout, MainControlsDoNotOverlapAtAnyFontOrSize) {
  for (int s : {8, 10, 12}) {
    for (auto [w, h] : {std::pair{100, 100}, std::pair{1600, 1100}}) {
      LayOut(s, w, h);
      const std::string what = "S=" + std::to_string(s) + " " + std::to_string(MainWindow()->width()) + "x" +
                               std::to_string(MainWindow()->height());
      QWidget* client = DlgClient(MainDialog());
      const QRect all(0, 0, client->width(), client->height());
      // The two label rows above the tab control, the buttons of the second row.
      ExpectApart(101, {1154, 1038, 1052, 1007, 1099, 1006, 1039, 1011}, all, what + " main");
      ExpectApart(101, {1099, 1006, 1537, 1152, 1153, 1011}, all, what + " main graph buttons");
      EXPECT_EQ(Geometry(101, 1011).bottom(), client->height() - 1) << what;
      const QRect page(QPoint(0, 0), PageSize());
      ExpectApart(107, {1304, 1208, 1209, 1015, 1252}, page, what + " text output");
      ExpectApart(105, {1012, 1016, 1018, 1039, 1042, 1071, 1072, 1070}, page, what + " reactions");
      ExpectApart(143, {1326, 1325, 1068, 1155, 1051, 1063, 1306, 1016, 1211, 30023, 1043, 1040, 1041, 1039, 1042, 1072, 1070, 1272, 1074, 1075}, page, what + " graphics setup");
      ExpectApart(142, {1120, 1016, 1211, 1039, 1042, 1071, 1070, 1081, 1074, 1075}, page, what + " exchange");
      ExpectApart(138, {1113, 1016, 1211, 1039, 1042, 1071, 1070, 1081, 1074, 1075}, page, what + " refreshables");
      // The expression pages' formula scroll bar moves the formula sideways:
      // it lies in the button column, as wide as the column's buttons.
      for (int p : {143, 142, 138}) {
        auto* bar = qobject_cast<QScrollBar*>(DialogTable[p].widget(1211));
        ASSERT_NE(bar, nullptr) << p;
        EXPECT_EQ(bar->orientation(), Qt::Horizontal) << what << " page " << p;
        EXPECT_EQ(Geometry(p, 1211).left(), Geometry(p, 1074).left()) << what << " page " << p;
        EXPECT_EQ(Geometry(p, 1211).right(), Geometry(p, 1074).right()) << what << " page " << p;
        EXPECT_GT(Geometry(p, 1211).left(), Geometry(p, 1016).right()) << what << " page " << p;
      }
      ExpectApart(109, {1017, 1039, 1042, 1071, 1072, 1070, 1075}, page, what + " concentrations");
      ExpectApart(141, {1121, 1039, 1042, 1071, 1070, 1081}, page, what + " symbols");
      ExpectApart(106, {1315, 1053, 1490, 1316, 1054, 1317, 1034, 1318, 1028, 1018, 1039, 1042, 1071, 1070}, page,
                  what + " irradiation");
      ExpectApart(111, {1293, 1024, 1294, 1025, 1055, 1295, 1026, 1043, 1296, 1035, 1297, 1027, 1298, 1119}, page,
                  what + " integration");
      ExpectApart(117, {1300, 1067, 1301, 1064, 1302, 1071, 1162, 1303, 1085, 1073, 1125, 1126}, page,
                  what + " output control");
      ExpectApart(118, {1514, 1188, 1095, 1402, 1403, 1144, 1096, 1404, 1406, 1405}, page, what + " misc lists");
      ExpectApart(137, {1142, 1139, 1108, 1141, 1110, 1171, 1174, 1170, 1172, 1112, 1138, 1109, 1044, 1040, 1043,
                        1173}, page, what + " isotopes");
      ExpectApart(154, {1048, 1045}, page, what + " identification");
      ExpectApart(112, {1023, 1262, 1263, 1410}, page, what + " graph");
      // Without job controls the identification text reaches 6 pixels above the page bottom.
      EXPECT_EQ(Geometry(154, 1048).bottom() + 1, page.height() - 6) << what;
      // Scaled lengths: the button columns and the header labels.
      // (a column whose captions need more room is wider)
      EXPECT_GE(Geometry(143, 1039).width(), LayoutLength(s, 75)) << what;
      // (the label column holds "Case file   *" whole: the changed marker shows)
      EXPECT_GE(Geometry(101, 1154).width(), LayoutLength(s, 65)) << what;
      EXPECT_EQ(Geometry(101, 1099).width(), Geometry(101, 1154).width()) << what;
      EXPECT_GE(Geometry(101, 1099).width(),
                QFontMetrics(MainDialog().widget(1099)->font()).horizontalAdvance("Case file   *")) << what;
    }
  }
  EXPECT_EQ(LayoutLength(10, 75), 93);
  EXPECT_EQ(LayoutLength(12, 75), 112);
  EXPECT_EQ(LayoutLength(12, 85), 127);
  // Pictures for a person to look at.
  LayOut(12, 1300, 800);
  SelectTab(TabOf(105));
  apptest::WaitForRedraw();
  MainWindow()->grab().save(QString(SOLVARION_APP_TEST_OUTPUT) + "/layout_large_font.png");
  LayOut(8, 100, 100);
  MainWindow()->grab().save(QString(SOLVARION_APP_TEST_OUTPUT) + "/layout_small_window.png");
}

TEST_F(Layout, PaneHeightsAreLimited) {
  // Coming from large window fonts: the limits follow the new fonts' bars.
  LayOut(12, 1200, 670);
  Settings.FormulaPaneSizes = {50, 5000, 5000, 5000};
  LayOut(8, 800, 630);
  const auto& p = Settings.FormulaPaneSizes;
  EXPECT_EQ(p[ExchangePane], 72);
  // The limits leave each list a positive height, and the areas fit the page.
  const QRect page(QPoint(0, 0), PageSize());
  EXPECT_GT(Geometry(105, 1012).height(), 0);
  EXPECT_GT(Geometry(143, 1063).height(), 0);
  EXPECT_GT(Geometry(138, 1113).height(), 0);
  for (int d : {105, 143, 138, 142}) EXPECT_TRUE(page.contains(Geometry(d, 1016))) << d;
  EXPECT_EQ(Geometry(105, 1016).height(), p[ReactionsPane]);
  EXPECT_EQ(p[ReactionsPane] - p[RefreshablesPane], 60);  // H - 185 against H - 245
  EXPECT_EQ(p[RefreshablesPane] - p[GraphicSetupPane], 101);  // the plot-expression list keeps 20 pixels
  EXPECT_EQ(Geometry(143, 1063).height(), 20);
  Settings.FormulaPaneSizes = {200, 200, 200, 100};
  LayOut(8, 800, 630);
}

TEST_F(Layout, DrawnPagesRedrawAfterALayout) {
  SelectTab(TabOf(112));
  CHANGETABSUB(MainDialog(), 1011, dlg_click);
  KillTimer(TimerProc::G);
  RESIZE_SOLVARION();
  EXPECT_TRUE(TimerPending(TimerProc::G));
  SelectTab(TabOf(140));
  CHANGETABSUB(MainDialog(), 1011, dlg_click);
  ASSERT_TRUE(apptest::WaitForRedraw());
  RESIZE_SOLVARION();
  EXPECT_FALSE(TimerPending(TimerProc::A));
  // A request gives one layout 10 ms later.
  RESIZING();
  EXPECT_TRUE(TimerPending(TimerProc::Resize));
  EXPECT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::Resize); }));
  SelectTab(1);
}

TEST_F(Layout, LongCaptionsAndTheCaseDateFit) {
  for (int size : {8, 12}) {
    LayOut(size, 800, 630);
    // The case date is never cut, whatever the window font.
    QWidget* date = MainDialog().widget(1007);
    ASSERT_NE(date, nullptr);
    EXPECT_GE(date->width(), QFontMetrics(date->font()).horizontalAdvance("Wed 30-sep-2026 22:58")) << size;
    EXPECT_LE(Geometry(101, 1052).right(), date->x()) << size;
    // A two-line button shows a caption too wide for one line on two.
    auto* check = qobject_cast<QPushButton*>(DialogTable[105].widget(1073));
    ASSERT_NE(check, nullptr);
    const QStringList lines = check->text().split('\n');
    const QFontMetrics metrics(check->font());
    if (metrics.horizontalAdvance("Stoichiometric Balance Check") > check->width() - 8) {
      ASSERT_EQ(lines.size(), 2) << size;
      EXPECT_EQ(lines[0] + " " + lines[1], "Stoichiometric Balance Check");
    } else {
      EXPECT_EQ(lines.size(), 1) << size;
    }
  }
  LayOut(8, 800, 630);
}

namespace {

// What a person sees of the controls of page TEMPLATE: each visible control
// with its rectangle, caption and kind.
struct Seen {
  int id;
  QRect rect;
  QWidget* widget;
};

std::vector<Seen> VisibleControls(int templateId) {
  std::vector<Seen> seen;
  DialogObject& d = DialogTable[templateId];
  for (const auto& rec : d.controls) {
    QWidget* w = d.widget(rec.id);
    if (!w || !w->isVisibleTo(d.window()) || w->width() <= 0 || w->height() <= 0) continue;
    seen.push_back({rec.id, w->geometry(), w});
  }
  return seen;
}

// The caption of a button, check box, option button or label, when it has one.
QString Caption(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->wordWrap() ? QString() : l->text();
  return {};
}

// Room the widget's style leaves for its caption.
int CaptionRoom(QWidget* w) {
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) return w->width() - 20;
  if (qobject_cast<QPushButton*>(w)) return w->width() - 6;
  return w->width();
}

bool Backdrop(QWidget* w) { return qobject_cast<QGroupBox*>(w) != nullptr; }

}  // namespace

// Every page at the smallest window and at a large one, with the normal and
// the large window font: each control lies on its page, none covers another,
// and every caption fits its control.
TEST_F(Layout, EveryPageShowsEveryControlWhole) {
  // The second case fills the Isotopes page, which the first leaves empty: only that page is looked at.
  struct Fixture {
    std::string path;
    int onlyPage;  // 0: every page
  };
  for (const Fixture& f : {Fixture{std::string(SOLVARION_TEST_DATA) + "/case/everything.slc", 0},
                          Fixture{std::string(SOLVARION_EXAMPLES) + "/isotope-decay-chain.slc", 137}}) {
    ASSERT_TRUE(LOADCASE(f.path, false));
    SHOW_PARAMETERS();
    for (int s : {8, 12}) {
      for (auto [w, h] : {std::pair{100, 100}, std::pair{1600, 1100}}) {
        LayOut(s, w, h);
        for (int tab = 1; tab <= 15; ++tab) {
          SelectTab(tab);
          apptest::Spin(10);
          const int page = PageTemplates[static_cast<std::size_t>(tab - 1)];
          if (f.onlyPage != 0 && page != f.onlyPage) continue;
          const std::string what = "S=" + std::to_string(s) + " " + std::to_string(MainWindow()->width()) + "x" +
                                   std::to_string(MainWindow()->height()) + " page " + std::to_string(page);
          const QRect bounds(QPoint(0, 0), DialogTable[page].window()->size());
          const auto seen = VisibleControls(page);
          for (const Seen& c : seen) {
            EXPECT_TRUE(bounds.contains(c.rect))
                << what << ": control " << c.id << " leaves the page " << c.rect.x() << "," << c.rect.y() << " "
                << c.rect.width() << "x" << c.rect.height() << " in " << bounds.width() << "x" << bounds.height();
            const QString caption = Caption(c.widget);
            if (caption.isEmpty()) continue;
            const QFontMetrics metrics(c.widget->font());
            for (QString line : caption.split('\n')) {
              line.remove(QRegularExpression("&(?!&)"));
              EXPECT_LE(metrics.horizontalAdvance(line), CaptionRoom(c.widget))
                  << what << ": caption \"" << line.toStdString() << "\" of " << c.id << " is cut";
            }
          }
          for (std::size_t i = 0; i < seen.size(); ++i)
            for (std::size_t j = i + 1; j < seen.size(); ++j) {
              if (Backdrop(seen[i].widget) || Backdrop(seen[j].widget)) continue;
              EXPECT_FALSE(seen[i].rect.intersects(seen[j].rect))
                  << what << ": " << seen[i].id << " and " << seen[j].id << " overlap";
            }
          if (s == 8 && w == 100)
            MainWindow()->grab().save(QString(SOLVARION_APP_TEST_OUTPUT) + "/layout_default_tab" + QString::number(tab) +
                                      ".png");
        }
      }
    }
  }
  SelectTab(1);
  LayOut(8, 800, 630);
}

// A caption that changes after the layout (the librarian button of the
// Isotopes page reads "Add from file" without nuclear reactions, "Replace
// from file" with them) still fits once the pages show the new case.
TEST_F(Layout, CaptionChangedAfterTheLayoutFits) {
  ASSERT_TRUE(LOADCASE(std::string(SOLVARION_EXAMPLES) + "/isotope-decay-chain.slc", false));
  const int reactions = solvarion::RunParameters.NuclearReactionCount;
  ASSERT_GT(reactions, 0);
  solvarion::RunParameters.NuclearReactionCount = 0;
  SHOW_PARAMETERS();
  LayOut(8, 800, 630);
  SelectTab(TabOf(137));
  apptest::Spin(10);
  solvarion::RunParameters.NuclearReactionCount = reactions;
  SHOW_PARAMETERS();
  auto* button = qobject_cast<QPushButton*>(DialogTable[137].widget(1170));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->text().toStdString(), "Replace from file");
  EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), CaptionRoom(button));
  SelectTab(1);
}
