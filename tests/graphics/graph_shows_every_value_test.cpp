// A graph shows every value computed and read, or says what it leaves out,
// on the screen and on paper alike: a table of cases (values far below the
// lowest decade a logarithmic axis takes, readings among them, values of
// three exponent digits, a short run late in time, zoomed) against what the
// page shows: each point of a curve inside the frame or counted in a notice
// under it, every number with its exponent letter, x labels apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "../app/app_test_support.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "case/plots/data_files.h"
#include "engine/base/common.h"
#include "engine/reports/graphics_table.h"
#include "case/case_document.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_renderer.h"
#include "graphics/print_results.h"
#include "graph_results_fixture.h"
#include "../support/c_numbers.h"
#include "recording_canvas.h"

namespace solvarion::ui {
namespace {

using testing::RecordingCanvas;

constexpr double ScreenRes = 40.0;           // pixels per centimetre of the picture
constexpr double PrinterRes = 600.0 / 2.54;  // a 600 dpi page

// A text as drawn, with the width the recording canvas gave it.
struct Placed {
  int x, y, width, height;
  std::string text;
};
std::vector<Placed> PlacedTexts(const RecordingCanvas& dc) {
  std::vector<Placed> out;
  int height = 13, angle = 0;
  for (const auto& op : dc.log) {
    if (op.rfind("font ", 0) == 0) {
      graphtest::ReadFontEntry(op, height, angle);
    } else if (op.rfind("text ", 0) == 0 && angle == 0) {
      int x = 0, y = 0;
      std::sscanf(op.c_str(), "text %d,%d", &x, &y);
      const auto open = op.find('"');
      const std::string text = op.substr(open + 1, op.size() - open - 2);
      out.push_back({x, y, static_cast<int>(text.size()) * (height / 2), height, text});
    }
  }
  return out;
}

class GraphShowsEveryValue : public graphtest::GraphResults {
 protected:
  void TearDown() override {
    DLGPUTINT(DialogTable[112], 1262, 0, dlg_position);
    DLGPUTINT(DialogTable[112], 1263, 0, dlg_position);
    GraphResults::TearDown();
  }
  static RecordingCanvas DrawAt(double res) { return DrawLandscape(res); }
  // DF1 with the readings TEXT (a heading line first).
  static void DataFile(const std::string& text, int rows, int columns) {
    const std::filesystem::path csv = apptest::TempDir("everyvalue") / "readings.csv";
    std::ofstream(csv) << text;
    DataFileList.allocate(1);
    DataFileCount = 1;
    DataFileList.EntryLine(1) = "DF1:" + csv.string();
    DataFileList.FileName(1) = csv.string();
    DataFileList.Header(1) = text.substr(0, text.find('\n'));
    DataFileList.RowCount(1) = rows;
    DataFileList.ColumnCount(1) = columns;
    ForgetLoadedDataFile();
  }
};

TEST_F(GraphShowsEveryValue, EveryPointIsInsideTheFrameOrCountedUnderIt) {
  struct Case {
    std::string what;
    std::function<void()> setUp;
    long long hidden;         // points the notice counts
    std::string notice;       // its text ("" none)
    long long insideAtLeast;  // points of the computed curves inside the frame
    bool xInside = false;     // every point off the frame's left and right sides
    bool yInside = false;     // every point off its top and bottom
    std::string message;      // the message in the graph's place ("" a graph)
  };
  auto rows = [](const std::function<double(int)>& t, const std::function<double(int)>& v) {
    for (int r = 0; r <= 100; ++r) {
      GraphicsTable(r, 0) = t(r);
      GraphicsTable(r, 3) = v(r);
    }
  };
  const std::vector<Case> cases = {
      {"a curve of 1E-60 on a log y axis (0 at the start)",
       [&] {
         rows([](int r) { return r; }, [](int r) { return 1e-60 * r; });
         Commands({"PLOT (TIME; PE3: YLOG)"});
       },
       101, "100 points below 1.0E-21; 1 point at or below 0", 0, false, false, ""},
      {"a curve that falls from 1 to 1E-40 on a log y axis",
       [&] {
         rows([](int r) { return r; }, [](int r) { return std::pow(10.0, -0.4 * r); });
         Commands({"PLOT (TIME; PE3: YLOG)"});
       },
       // 10^-0.4r below 10^-21 from r = 53 on: 48 rows.
       48, "48 points below 1.0E-21", 53, false, false, ""},
      {"a reading of 1E-30 beside a curve",
       [&] {
         rows([](int r) { return r; }, [](int r) { return 1.0 + r; });
         DataFile("t;c\n10;1E-30\n50;5\n", 2, 2);
         Commands({"PLOT (TIME; PE3, DF1: YLOG)"});
       },
       1, "1 point below 1.0E-21", 101, false, false, ""},
      {"exact zeros on a log y axis are counted with the values below 0",
       [&] {
         rows([](int r) { return r; }, [](int r) { return r < 50 ? 1.0 : 0.0; });
         Commands({"PLOT (TIME; PE3: YLOG)"});
       },
       51, "51 points at or below 0", 101, false, false, ""},
      {"x values of 1E-150 on a log x axis",
       [&] {
         rows([](int r) { return r; }, [](int r) { return 1e-150 * (r + 1); });
         Commands({"PLOT (PE3; PE1: XLOG)"});
       },
       101, "101 points left of 1.0E-21", 0, false, false, ""},
      {"x values that fall from 1 to 1E-40 on log axes (PE2 reaching 0)",
       [&] {
         rows([](int r) { return r; }, [](int r) { return std::pow(10.0, -0.4 * r); });
         Commands({"PLOT (PE3; PE2: XLOG, YLOG)"});
       },
       49, "48 points left of 1.0E-21; 1 point at or below 0", 53, false, false, ""},
      {"values below 0 and exact zeros on a log y axis",
       [&] {
         rows([](int r) { return r; }, [](int r) { return r < 40 ? -1.0 - r : 0.0; });
         Commands({"PLOT (TIME; PE3: YLOG)"});
       },
       101, "101 points at or below 0", 0, false, false, ""},
      {"readings of 0 and below among a curve on log axes",
       [&] {
         rows([](int r) { return r + 1; }, [](int r) { return 1.0 + r; });
         DataFile("t;c\n10;0\n20;-5\n30;5\n-1;7\n", 4, 2);
         Commands({"PLOT (TIME; PE3, DF1: XLOG, YLOG)"});
       },
       3, "3 points at or below 0", 101, false, false, ""},
      {"values past 1E+308 on log axes",
       [&] {
         rows([](int r) { return r; }, [](int r) { return r < 10 ? 1.7e308 : 1e300; });
         Commands({"PLOT (PE3; PE3: XLOG, YLOG)"});
       },
       20, "10 points above 1.0E+308; 10 points right of 1.0E+308", 91, false, false, ""},
      {"a curve of 1E+150 on a linear axis",
       [&] {
         rows([](int r) { return r; }, [](int r) { return 2e150 * r / 100; });
         Commands({"PLOT (TIME; PE3)"});
       },
       0, "", 101, false, false, ""},
      {"a curve up to the largest double on a linear axis",
       [&] {
         rows([](int r) { return r; }, [](int r) { return 1.7e308 * (1.0 - r / 200.0); });
         Commands({"PLOT (TIME; PE3)"});
       },
       0, "", 101, false, false, ""},
      {"a short run late in time", [&] {
         rows([](int r) { return 3600.0 + 1e-6 * r; }, [](int r) { return 1.0 + r; });
         RunParameters.TSTART = 3600;
         RunParameters.TEND = 3600.0001;
         Commands({"PLOT (TIME; PE3)"});
       },
       0, "", 101, false, false, ""},
      {"a constant x (PE3: 5+A*0) against a curve",
       [&] {
         rows([](int r) { return r; }, [](int) { return 5.0; });
         Commands({"PLOT (PE3; PE1)"});
       },
       0, "", 101, true, false, ""},
      {"a constant x of 0 against a curve",
       [&] {
         rows([](int r) { return r; }, [](int) { return 0.0; });
         Commands({"PLOT (PE3; PE1)"});
       },
       0, "", 101, true, false, ""},
      {"a curve that is 0 throughout on a linear axis",
       [&] {
         rows([](int r) { return r; }, [](int) { return 0.0; });
         Commands({"PLOT (TIME; PE3)"});
       },
       0, "", 101, false, true, ""},
      {"a single reading as x against a constant curve",
       [&] {
         rows([](int r) { return r; }, [](int) { return 3.0; });
         DataFile("t;c\n7;2.5\n", 1, 2);
         Commands({"PLOT (DF1; DF1(2))"});
       },
       0, "", 0, false, false, ""},
      {"the page of a run stopped by a plot expression's overflow",
       [&] {
         // What the run left: its table half filled, without its heading.
         GraphicsTableHeader.clear();
         GraphicsTableStop = "PLOT EXPRESSION FAILS WITH OVERFLOW:";
         Commands({"PLOT (TIME; PE3)", "PLOT (PE1; PE2)"});
       },
       0, "", 0, false, false, "The run stopped: PLOT EXPRESSION FAILS WITH OVERFLOW:"},
      {"the page of a run stopped by a data file",
       [&] {
         GraphicsTable.release();
         GraphicsTableStop = "TIME VALUE IN DATA FILE OUT OF RANGE";
         Commands({"PLOT (TIME; PE3, DF1)"});
       },
       0, "", 0, false, false, "The run stopped: TIME VALUE IN DATA FILE OUT OF RANGE"},
  };
  for (const Case& c : cases) {
    for (const double res : {ScreenRes, PrinterRes}) {
      SCOPED_TRACE(c.what + (res == ScreenRes ? " (screen)" : " (paper)"));
      Fill();
      c.setUp();
      const RecordingCanvas dc = DrawAt(res);
      if (!c.message.empty()) {
        // Said in the graph's place, on the page, with where to look.
        EXPECT_TRUE(GraphFrame.NoGraphDrawn);
        EXPECT_TRUE(Has(Texts(dc), c.message)) << graphtest::Transcript(dc);
        EXPECT_TRUE(Has(Texts(dc), "No results to draw - see the Report")) << graphtest::Transcript(dc);
        continue;
      }
      ASSERT_FALSE(GraphFrame.NoGraphDrawn);
      const auto& f = GraphFrame;
      std::vector<std::string> notices;
      for (const Placed& t : PlacedTexts(dc))
        if (t.text.find(" below ") != std::string::npos || t.text.find(" left of ") != std::string::npos ||
            t.text.find(" above ") != std::string::npos || t.text.find(" right of ") != std::string::npos ||
            t.text.find(" at or below 0") != std::string::npos)
          notices.push_back(t.text);
      if (c.notice.empty()) {
        EXPECT_TRUE(notices.empty()) << notices.front();
      } else {
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], c.notice);
        // On the page, under the frame.
        for (const Placed& t : PlacedTexts(dc))
          if (t.text == c.notice) {
            EXPECT_GT(t.y, f.PlotBottom);
            EXPECT_LT(t.y, dc.height());
            EXPECT_GE(t.x, 0);
            EXPECT_LE(t.x + t.width, dc.width());
          }
      }
      long long inside = 0;
      for (const auto& curve : Curves(dc, 2))
        for (const CanvasPoint& p : curve)
          if (p.x >= f.PlotLeft && p.x <= f.PlotRight && p.y >= f.PlotTop && p.y <= f.PlotBottom) ++inside;
      EXPECT_GE(inside, c.insideAtLeast);
      // The computed curve not hidden in the frame's lines.
      if (c.xInside || c.yInside) {
        const auto curves = Curves(dc, 101);
        ASSERT_EQ(curves.size(), 1u) << graphtest::Transcript(dc);
        for (const CanvasPoint& p : curves[0]) {
          if (c.xInside) {
            EXPECT_TRUE(p.x > f.PlotLeft + 2 && p.x < f.PlotRight - 2) << p.x << "," << p.y;
          }
          if (c.yInside) {
            EXPECT_TRUE(p.y > f.PlotTop + 2 && p.y < f.PlotBottom - 2) << p.x << "," << p.y;
          }
        }
      }
      // A reading (the data file's one): where the axes place it, off the
      // frame's sides, and its marker drawn there.
      if (c.what.find("reading as x") != std::string::npos) {
        const auto& g = GraphAxes;
        const double px = f.PlotLeft + (7.0 - g.XFrom) / g.XSpan * (f.PlotRight - f.PlotLeft);
        const double py = f.PlotBottom + (2.5 - g.YFrom) / g.YSpan * (f.PlotTop - f.PlotBottom);
        EXPECT_TRUE(px > f.PlotLeft + 2 && px < f.PlotRight - 2) << px;
        EXPECT_TRUE(py > f.PlotTop + 2 && py < f.PlotBottom - 2) << py;
        int strokes = 0;
        for (const auto& op : dc.log) {
          int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
          if (std::sscanf(op.c_str(), "line %d,%d %d,%d", &x0, &y0, &x1, &y1) != 4) continue;
          if (std::abs((x0 + x1) / 2.0 - px) < 6 * GraphUnit && std::abs((y0 + y1) / 2.0 - py) < 6 * GraphUnit) ++strokes;
        }
        EXPECT_GE(strokes, 4) << graphtest::Transcript(dc);
      }
      // A curve falling from 1.7E+308 to half of it falls over a third of
      // the frame's height at least.
      if (c.what == "a curve up to the largest double on a linear axis") {
        const auto curves = Curves(dc, 101);
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_GT(curves[0].back().y - curves[0].front().y, (f.PlotBottom - f.PlotTop) / 3);
      }
      // The curve of a late short run fills the frame's width.
      if (c.what == "a short run late in time") {
        const auto curves = Curves(dc, 101);
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_GT(curves[0].back().x - curves[0].front().x, (f.PlotRight - f.PlotLeft) * 3 / 4);
      }
    }
  }
}

// On a logarithmic x axis a curve against another expression starts at the
// x of its first row, as every later row stands at its own; only a run's
// start at time 0 stands on the frame's left side.
TEST_F(GraphShowsEveryValue, AnXYCurveStartsAtItsFirstXOnALogAxis) {
  for (const char* command : {"PLOT (PE3; PE1: XLOG)", "PLOT (PE3; PE1: XLOG, YLOG)"}) {
    SCOPED_TRACE(command);
    Fill();
    for (int r = 0; r <= 100; ++r) {
      GraphicsTable(r, 1) = 1.0 + r;
      GraphicsTable(r, 3) = 5.0 * (r + 1);
    }
    Commands({command});
    const RecordingCanvas dc = DrawAt(ScreenRes);
    ASSERT_FALSE(GraphFrame.NoGraphDrawn);
    const auto curves = Curves(dc, 101);
    ASSERT_EQ(curves.size(), 1u);
    const auto& g = GraphAxes;
    const auto& f = GraphFrame;
    const auto xOf = [&](double x) {
      return f.PlotLeft + (std::log10(x) - g.XSpan) * (f.PlotRight - f.PlotLeft) / g.XDecadeCount;
    };
    EXPECT_NEAR(curves[0].front().x, xOf(5.0), 1.5);
    EXPECT_NEAR(curves[0][1].x, xOf(10.0), 1.5);
    EXPECT_NEAR(curves[0].back().x, xOf(505.0), 1.5);
  }
  // Against time from 0 the start stands on the left side.
  Fill();
  Commands({"PLOT (TIME; PE1: XLOG)"});
  const RecordingCanvas dc = DrawAt(ScreenRes);
  const auto curves = Curves(dc, 101);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0].front().x, GraphFrame.PlotLeft);
}

// Readings of a short run late in time (they differ only past the seventh
// digit) stand each at its own time on the axis drawn, on the screen and on
// paper, as in a run from 0; the late run's axis spans the run itself.
TEST_F(GraphShowsEveryValue, LateReadingsStandAtTheirOwnTimes) {
  for (const double start : {0.0, 3600.0}) {
    for (const double res : {ScreenRes, PrinterRes}) {
      SCOPED_TRACE(std::to_string(start) + (res == ScreenRes ? " (screen)" : " (paper)"));
      Fill();
      for (int r = 0; r <= 100; ++r) {
        GraphicsTable(r, 0) = start + 1e-6 * r;
        GraphicsTable(r, 3) = 1.0 + r;
      }
      RunParameters.TSTART = start;
      RunParameters.TEND = start + 0.0001;
      std::ostringstream text;
      text.precision(17);
      text << "time;OH\n" << start << ";10\n" << start + 0.00005 << ";7\n" << start + 0.0001 << ";5\n";
      DataFile(text.str(), 3, 2);
      Commands({"PLOT (TIME; DF1)"});
      const RecordingCanvas dc = DrawAt(res);
      ASSERT_FALSE(GraphFrame.NoGraphDrawn);
      const auto& f = GraphFrame;
      // The marks: the lines drawn after the data curve's solid pen.
      std::size_t at = dc.log.size();
      for (std::size_t i = 0; i + 1 < dc.log.size(); ++i)
        if (dc.log[i].rfind("textcolour", 0) == 0 && dc.log[i + 1].rfind("pen", 0) == 0) at = i + 2;
      std::vector<int> xs;
      for (; at < dc.log.size() && dc.log[at].rfind("line ", 0) == 0; ++at) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_EQ(std::sscanf(dc.log[at].c_str(), "line %d,%d %d,%d", &x0, &y0, &x1, &y1), 4) << dc.log[at];
        xs.push_back(x0);
        xs.push_back(x1);
      }
      ASSERT_FALSE(xs.empty());
      std::sort(xs.begin(), xs.end());
      const int width = f.PlotRight - f.PlotLeft;
      std::vector<std::vector<int>> marks{{xs.front()}};
      for (std::size_t i = 1; i < xs.size(); ++i) {
        if (xs[i] - xs[i - 1] > width / 10) marks.emplace_back();
        marks.back().push_back(xs[i]);
      }
      ASSERT_EQ(marks.size(), 3u);
      const auto& g = GraphAxes;
      if (start > 0.0) {
        EXPECT_NEAR(g.XFrom, start, 1e-4);
        EXPECT_NEAR(g.XSpan, 1e-4, 1e-5);
      }
      const auto xOf = [&](double t) { return f.PlotLeft + static_cast<int>((t - g.XFrom) / g.XSpan * width); };
      const int expected[] = {xOf(start), xOf(start + 0.00005), xOf(start + 0.0001)};
      for (std::size_t m = 0; m < 3; ++m) {
        const int centre = (marks[m].front() + marks[m].back()) / 2;
        EXPECT_NEAR(centre, expected[m], width / 20) << "reading " << m + 1;
      }
    }
  }
}

// Eight legend rows and sixteen sums, with a header longer than any page is
// wide: every text of each graph stays inside its box, on the screen and on
// every paper size and orientation (in the boxes printing gives them), and the
// sums either all stand or the last line counts the rest.
TEST_F(GraphShowsEveryValue, SumsLegendAndHeaderStayInsideTheBox) {
  RunParameters.PELineCount = 8;
  PlotExpressionList.allocate(8);
  PlotExpressionCount = 8;
  GraphicsTable.allocate(0, 100, 0, 8);
  std::string header = "#    TIME   ";
  std::string names;
  for (int k = 1; k <= 8; ++k) {
    PlotExpressionList(k) = "PE" + std::to_string(k) + ": A*" + std::to_string(k) + "+B*C*D";
    header += Pad("PE" + std::to_string(k));
    names += (k > 1 ? ", PE" : "PE") + std::to_string(k);
    for (int r = 0; r <= 100; ++r) {
      GraphicsTable(r, 0) = r;
      GraphicsTable(r, k) = k * 10.0 + r * (k % 2 ? 1 : -1) * 0.5;
    }
  }
  GraphicsTableHeader = header;
  SSDCommands.allocate(16);
  SSDValues.allocate(16);
  for (int s = 1; s <= 16; ++s) {
    SSDCommands(s) = "SSD(DF1,PE" + std::to_string((s - 1) % 8 + 1) + ")";
    SSDValues(s) = 1.25 * s;
  }
  RunParameters.SSDCommandCount = 16;
  IdentificationLines.allocate(1);
  IdentificationLines(1) = std::string(100, 'W');
  RunParameters.IdentificationLineCount = 1;
  Commands({"PLOT (TIME; " + names + ")  ! " + std::string(60, 'x'), "PLOT (TIME; " + names + ")"});
  struct Paper {
    const char* name;
    double widthCm, heightCm;
  };
  const Paper papers[] = {{"A4", 21.0, 29.7}, {"A5", 14.8, 21.0}, {"A3", 29.7, 42.0},
                          {"Letter", 21.59, 27.94}, {"Legal", 21.59, 35.56}, {"B5", 17.6, 25.0}};
  // Every sum stands where the box has room for it: the screen's picture
  // shows them all, and a printed box grows for them; one that still counts
  // some in its last line (A5, where the frame keeps half the page) has
  // grown as high as its page holds (FULL), and shows some.
  auto check = [&](const RecordingCanvas& dc, int l, int t, int r, int b, bool full) {
    int shown = 0, more = 0;
    for (const Placed& p : PlacedTexts(dc)) {
      EXPECT_GE(p.x, l) << p.text;
      EXPECT_LE(p.x + p.width, r) << p.text;
      EXPECT_GE(p.y, t) << p.text;
      EXPECT_LE(p.y + p.height, b) << p.text;
      if (p.text.rfind("SSD(", 0) == 0 || p.text.rfind("   -   SSD(", 0) == 0 || p.text.rfind("-   SSD(", 0) == 0) ++shown;
      if (p.text.rfind("+", 0) == 0 && p.text.find(" more sums") != std::string::npos) more = std::stoi(p.text.substr(1));
    }
    EXPECT_EQ(shown + more, 16);
    if (!full) {
      EXPECT_EQ(shown, 16);
    }
    return shown;
  };
  {
    SCOPED_TRACE("screen");
    RecordingCanvas dc(ScreenRes, 1000, 700);
    PLOT_GRAPH(dc, static_cast<float>(ScreenRes), 0, 700, 1000, 0, false);
    ASSERT_FALSE(GraphFrame.NoGraphDrawn);
    check(dc, 0, 0, 1000, 700, false);
  }
  for (const Paper& paper : papers) {
    for (const bool landscape : {false, true}) {
      SCOPED_TRACE(std::string(paper.name) + (landscape ? " landscape" : " portrait"));
      const double wcm = landscape ? paper.heightCm : paper.widthCm, hcm = landscape ? paper.widthCm : paper.heightCm;
      const int w = static_cast<int>(wcm * PrinterRes), h = static_cast<int>(hcm * PrinterRes);
      // Inside its box: neither off the paper nor over the next graph.
      const auto& m = Settings.PageMargins;
      DrawPrinted(2, w, h, PrinterRes, [&](const GraphBox& b, const RecordingCanvas& dc) {
        const bool full = b.y1 <= static_cast<int>(m[TopMargin] * PrinterRes) + 1 &&
                          b.y0 >= static_cast<int>(h - m[BottomMargin] * PrinterRes) - 1;
        const int shown = check(dc, b.x0, b.y1, b.x1, b.y0, full);
        EXPECT_GT(shown, 0);
      });
    }
  }
  SSDCommands.release();
  SSDValues.release();
  IdentificationLines.release();
  RunParameters.IdentificationLineCount = 0;
}

// The default styles tell every curve of a graph apart: no two of the
// eight curves share colour and line.
TEST_F(GraphShowsEveryValue, DefaultCurveStylesAreDistinct) {
  SettingsRecord defaults;
  SetSettingDefaults(defaults);
  for (int a = 1; a <= 8; ++a)
    for (int b = a + 1; b <= 8; ++b)
      EXPECT_FALSE(defaults.CurveColours[static_cast<std::size_t>(a)] == defaults.CurveColours[static_cast<std::size_t>(b)] &&
                   defaults.CurveLineTypes[static_cast<std::size_t>(a)] == defaults.CurveLineTypes[static_cast<std::size_t>(b)])
          << "curves " << a << " and " << b;
}

// "Auto" zooms to the data wherever they lie on the scale: a short run late
// in time, and a part of a run from 0, fill most of the frame afterwards.
TEST_F(GraphShowsEveryValue, AutoZoomsToTheData) {
  struct Case {
    double start, step;
  };
  for (const Case& c : std::vector<Case>{{3600.0, 1e-6}, {1e8, 1e-2}, {0.0, 1.0}, {50.0, 0.01}}) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.step));
    Fill();
    for (int r = 0; r <= 100; ++r) GraphicsTable(r, 0) = c.start + c.step * r;
    Commands({"PLOT (TIME; PE1)"});
    AUTO_XSCALE();
    const RecordingCanvas dc = DrawAt(ScreenRes);
    ASSERT_FALSE(GraphFrame.NoGraphDrawn);
    const auto curves = Curves(dc, 101);
    ASSERT_EQ(curves.size(), 1u);
    const auto& f = GraphFrame;
    EXPECT_GE(curves[0].front().x, f.PlotLeft);
    EXPECT_LE(curves[0].back().x, f.PlotRight);
    EXPECT_GT(curves[0].back().x - curves[0].front().x, (f.PlotRight - f.PlotLeft) * 2 / 3);
  }
}

// Every number written on the graph has its exponent letter, whatever the
// size of its exponent: axis labels of a linear and a logarithmic axis, the
// x window's ends, and the cursor's read-outs.
TEST_F(GraphShowsEveryValue, EveryNumberKeepsItsExponentLetter) {
  const std::regex lost("[0-9][+-][0-9]{3}");
  for (const double scale : {2e150, 3e-150, 1e99, 1e100, 1.7e306}) {
    for (const char* command : {"PLOT (TIME; PE3)", "PLOT (PE3; PE1)", "PLOT (TIME; PE3: YLOG)"}) {
      SCOPED_TRACE(std::string(command) + " " + ctest::CScientific(scale, 1));
      Fill();
      for (int r = 0; r <= 100; ++r) GraphicsTable(r, 3) = scale * (1 + r);
      Commands({command});
      for (const double res : {ScreenRes, PrinterRes}) {
        const RecordingCanvas dc = DrawAt(res);
        ASSERT_FALSE(GraphFrame.NoGraphDrawn);
        for (const Placed& t : PlacedTexts(dc)) EXPECT_FALSE(std::regex_search(t.text, lost)) << t.text;
      }
      DialogObject& page = DialogTable[112];
      for (int id : {1266, 1267}) {
        std::string text;
        DLGREADTEXT(page, id, text);
        EXPECT_FALSE(std::regex_search(text, lost)) << text;
        EXPECT_TRUE(std::isfinite(ctest::CNumber(text))) << text;
      }
    }
  }
  EXPECT_EQ(LabelText("(ES8.1)", 2e150), "2.0E+150");
  EXPECT_EQ(LabelText("(ES9.2)", 1.71e149), "1.71E+149");
  EXPECT_EQ(LabelText("(1P,E14.7)", -5e-120), "-5.0000000E-120");
  EXPECT_EQ(LabelText("(ES8.1)", 2e15), "2.0E+15");
  EXPECT_EQ(LabelText("(F5.1)", 2.5), "2.5");
}

// X labels never run into each other: at every zoom and scroll of a short
// run late in time and of a run from 0, on the screen and on paper; the
// labels in view differ, and the window stays within the run.
TEST_F(GraphShowsEveryValue, XLabelsKeepApartAtEveryZoom) {
  DialogObject& page = DialogTable[112];
  for (const double start : {0.0, 3600.0, 1e5}) {
    for (int slider = 0; slider <= 16; slider += 4) {
      for (const int scroll : {0, 400, 999}) {
        SCOPED_TRACE("start " + std::to_string(start) + " zoom " + std::to_string(slider) + " scroll " +
                     std::to_string(scroll));
        Fill();
        for (int r = 0; r <= 100; ++r) GraphicsTable(r, 0) = start + 1e-6 * r;
        Commands({"PLOT (TIME; PE1)"});
        DLGPUTINT(page, 1263, slider, dlg_position);
        DLGPUTINT(page, 1262, scroll, dlg_position);
        for (const double res : {ScreenRes, PrinterRes}) {
          const RecordingCanvas dc = DrawAt(res);
          ASSERT_FALSE(GraphFrame.NoGraphDrawn);
          // The labels' row: centred 14 units under the frame.
          std::vector<Placed> labels;
          for (const Placed& t : PlacedTexts(dc))
            if (t.y > GraphFrame.PlotBottom && t.y <= GraphFrame.PlotBottom + 14 * GraphUnit) labels.push_back(t);
          std::sort(labels.begin(), labels.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
          ASSERT_GE(labels.size(), 1u);
          // None runs past the picture.
          for (const Placed& l : labels) EXPECT_LE(l.x + l.width, dc.width()) << l.text;
          for (std::size_t i = 1; i < labels.size(); ++i) {
            EXPECT_LT(labels[i - 1].x + labels[i - 1].width, labels[i].x)
                << labels[i - 1].text << " | " << labels[i].text;
            EXPECT_NE(labels[i - 1].text, labels[i].text);
          }
          EXPECT_GE(GraphAxes.XFrom, start - 1e-6 * 20);
          EXPECT_LE(GraphAxes.XFrom + GraphAxes.XSpan, start + 1e-6 * 250);
        }
      }
    }
  }
}

}  // namespace
}  // namespace solvarion::ui
