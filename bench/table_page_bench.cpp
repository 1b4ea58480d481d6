// Tabular Data page benchmark (offscreen, not run by the tests): a case with
// a table of 100,000 rows loaded into the desktop program, then the time the
// window is busy when the user chooses that table, switches between its list
// and its graph, and redraws it. Each figure is printed beside its goal.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_table.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "case/case_document.h"
#include "engine/base/messages.h"

namespace fs = std::filesystem;
using namespace solvarion::ui;

namespace {

// Messages go nowhere (a box would wait for a user); queries answer No.
class SilentPort : public solvarion::MessagePort {
 public:
  void show(Box, const std::string&, const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
  char ask(Buttons, bool, const std::string&, const std::string&) override { return 'N'; }
  char askAll(const std::string&) override { return 'N'; }
  void setStatusText(int, const std::string&) override {}
};

// A decay whose temperature follows a table of ROWS rows; a second, small
// table to switch from.
std::string BigTableCase(int rows) {
  std::string c =
      "$IDENTIFICATION\nLarge temperature table\n$CHEMICAL REACTIONS\nRE1: A = B; A=TABLE\n"
      "$CONCENTRATIONS\nCON(A)=1.0\n$INTEGRATION\nTEND=4\n$OUTPUTCONTROL\nPRINTS=4\n"
      "$TABULAR\nTABLE TEMP RE1\n290 1.0\n310 1.0\nTABLE TIME TEMP\n";
  char row[64];
  for (int i = 0; i < rows; ++i) {
    std::snprintf(row, sizeof row, "%.2f %.3f\n", 0.01 * i, 300.0 + 10.0 * std::sin(0.001 * i));
    c += row;
  }
  return c + "$END DATA\n";
}

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Milliseconds the window thread spends in WORK and in the events it leaves
// (layout and paint of what changed).
template <class Work>
double Busy(Work work) {
  QElapsedTimer clock;
  clock.start();
  work();
  Settle();
  if (QWidget* w = MainWindow()) w->repaint();
  return clock.nsecsElapsed() / 1.0e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

DialogObject& Page() { return DialogTable[140]; }

// The user's choice of selector item ITEM (1 = the prompt).
void Choose(int item) {
  DLGPUTINT(Page(), 1499, item, dlg_current);
  TABLE_EDITOR(Page(), 1499, dlg_selchange);
}

// The user's click on the view option ID (1501 list, 1502 graph); the graph
// is drawn by the timer the click starts, here at once (and once).
void View(int id) {
  DLGPUTLOGICAL(Page(), id, true);
  TABLE_EDITOR(Page(), id, dlg_click);
  KillTimer(TimerProc::A);
  if (id == 1502) TIMERPROCA();
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 100000;
  if (argc > 2 || (argc == 2 && !(std::atoi(argv[1]) > 0))) {
    std::fprintf(stderr, "usage: table_page_bench [ROWS]   (the chosen table's rows, default 100000)\n");
    return argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") ? 0 : 2;
  }
  if (argc == 2) rows = std::max(10, std::atoi(argv[1]));
  // The program takes a command-line argument for a case to open: it sees
  // none of the benchmark's.
  int qtArgc = 1;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(qtArgc, argv);
  constexpr int Repeats = 5;

  solvarion::SetMessagePort(std::make_shared<SilentPort>());
  const fs::path dir = fs::temp_directory_path() / ("solvarion_table_bench_" + std::to_string(QCoreApplication::applicationPid()));
  fs::create_directories(dir);
  EmptyCaseWarningDelayMs = 0;
  if (!StartUp((dir / "solvarion").string())) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }
  const fs::path casePath = dir / "big_table.slc";
  std::ofstream(casePath, std::ios::binary) << BigTableCase(rows);
  SetFileChooser([&](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return casePath.string(); });
  QElapsedTimer loading;
  loading.start();
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  Settle();
  const double loadMs = loading.nsecsElapsed() / 1.0e6;
  if (solvarion::TableCount != 2) {
    std::fprintf(stderr, "the case holds %d tables, not 2\n", solvarion::TableCount);
    return 1;
  }
  SelectTab(TabOf(140));
  Settle();

  std::vector<double> choose, chooseGraph, toEnd, toGraph, toList, redrawGraph, redrawList;
  for (int i = 0; i < Repeats; ++i) {
    View(1501);
    Choose(2);  // the small table
    Settle();
    choose.push_back(Busy([] { Choose(3); }));
    toEnd.push_back(Busy([] {
      if (QWidget* list = Page().widget(1117)) {
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QApplication::sendEvent(list, &end);
      }
    }));
    toGraph.push_back(Busy([] { View(1502); }));
    redrawGraph.push_back(Busy([] {
      KillTimer(TimerProc::A);
      TIMERPROCA();
    }));
    toList.push_back(Busy([] { View(1501); }));
    redrawList.push_back(Busy([] {
      if (QWidget* w = Page().window()) w->repaint();
    }));
    // The same choice in graph view: the graph reads the new table's rows.
    View(1502);
    Choose(2);
    KillTimer(TimerProc::A);
    TIMERPROCA();
    Settle();
    chooseGraph.push_back(Busy([] {
      Choose(3);
      KillTimer(TimerProc::A);
      TIMERPROCA();
    }));
  }
  const double switching = std::max(Median(toGraph), Median(toList));
  const double redraw = std::max(Median(redrawGraph), Median(redrawList));

  std::printf("Tabular Data page, a table of %d rows (median of %d, ms)\n", rows, Repeats);
  std::printf("  %-40s %10.1f\n", "loading the case", loadMs);
  std::printf("  %-40s %10.1f\n", "choosing the table (list)", Median(choose));
  std::printf("  %-40s %10.1f\n", "choosing the table (graph)", Median(chooseGraph));
  std::printf("  %-40s %10.1f\n", "the list's last row (End)", Median(toEnd));
  std::printf("  %-40s %10.1f\n", "list to graph", Median(toGraph));
  std::printf("  %-40s %10.1f\n", "graph to list", Median(toList));
  std::printf("  %-40s %10.1f\n", "redrawing the graph", Median(redrawGraph));
  std::printf("  %-40s %10.1f\n", "redrawing the list", Median(redrawList));

  struct Goal {
    const char* what;
    double measured;
  };
  constexpr double Limit = 100.0;
  std::printf("\nGoals\n  %-52s %10s %12s\n", "", "measured", "goal");
  for (const Goal& g : {Goal{"choosing the table", std::max(Median(choose), Median(chooseGraph))},
                        Goal{"switching list / graph", switching}, Goal{"redrawing it", redraw}})
    std::printf("  %-52s %10.1f %12s  %s\n", g.what, g.measured, "< 100 ms", g.measured < Limit ? "met" : "NOT MET");

  CaseChanged = false;
  if (MainWindow()) EXITCOMMAND();
  ShutDown();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
