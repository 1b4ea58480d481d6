// The fixture of the graph renderer's tests: the program started once, the
// results of a run in memory (GraphicsTable, its header, plot expressions),
// plot commands, and a drawing on the recording canvas with its texts and
// curves.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../app/app_test_support.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/message_filter.h"
#include "case/case_document.h"
#include "case/plots/data_files.h"
#include "case/plots/plot_commands.h"
#include "engine/base/common.h"
#include "engine/reports/graphics_table.h"
#include "graphics/graph_renderer.h"
#include "graphics/print_results.h"
#include "recording_canvas.h"

namespace solvarion::ui::graphtest {

using testing::RecordingCanvas;

inline std::string Transcript(const RecordingCanvas& dc) {
  std::string t;
  for (const auto& l : dc.log) t += l + "\n";
  return t;
}

// A run's results: N + 1 rows of time 0..TEND, PE1 = t, PE2 = 100 - t,
// PE3 = 0 at the first rows then 10^(t/10).
// The text height and angle a recording canvas's "font ..." entry OP sets.
inline void ReadFontEntry(const std::string& op, int& height, int& angle) {
  std::istringstream in(op.substr(5));
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  angle = std::stoi(words.back());
  for (std::size_t i = 1; i + 1 < words.size(); ++i)
    if (!words[i].empty() && std::isdigit(static_cast<unsigned char>(words[i][0]))) {
      height = std::stoi(words[i]);
      break;
    }
}

class GraphResults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("graphs", savedSettings_, dir_)); }
  static void TearDownTestSuite() { apptest::StopProgram(savedSettings_); }
  // The graph drawn on a landscape page of 27 x 18 cm at RES pixels per centimetre.
  static testing::RecordingCanvas DrawLandscape(double res) {
    const int w = static_cast<int>(27 * res), h = static_cast<int>(18 * res);
    testing::RecordingCanvas dc(res, w, h);
    PLOT_GRAPH(dc, static_cast<float>(res), 0, h, w, 0, false);
    return dc;
  }
  // Graphs 1..COUNT as printed on a page W by H at RES pixels per cm: each
  // drawn on a canvas of its own in the box printing gives it; CHECK(box,
  // canvas) after each.
  static void DrawPrinted(int count, int w, int h, double res,
                          const std::function<void(const GraphBox&, const RecordingCanvas&)>& check) {
    RecordingCanvas measure(res, w, h);
    const auto boxes = PrintedGraphBoxes(measure, 1, count, w, h, res, Settings.PageMargins);
    ASSERT_EQ(boxes.size(), static_cast<std::size_t>(count));
    for (int plot = 1; plot <= count; ++plot) {
      const GraphBox& b = boxes[static_cast<std::size_t>(plot - 1)];
      RecordingCanvas dc(res, w, h);
      CurrentPlot = plot;
      PLOT_GRAPH(dc, static_cast<float>(res), b.x0, b.y0, b.x1, b.y1, false);
      ASSERT_FALSE(GraphFrame.NoGraphDrawn);
      check(b, dc);
    }
  }
  void SetUp() override {
    port = apptest::Record();
    saved = Settings;
    savedRun = RunParameters;
    SetSettingDefaults(Settings);
    JobRunning = false;  // the results are a case's run, not a job's (left set by a job run)
    ForgetPlotExpressionsOfRun();  // nor of the expressions of a Go in an earlier test
    Fill();
  }
  void Fill() {
    auto& p = RunParameters;
    p.PELineCount = 3;
    p.PlotStepCount = 100;
    p.TSTART = 0;
    p.TEND = 100;
    PlotExpressionList.allocate(3);
    PlotExpressionList(1) = "PE1: A ! rising";
    PlotExpressionList(2) = "PE2: 100-A";
    PlotExpressionList(3) = "PE3: 10**(A/10)";
    PlotExpressionCount = 3;
    GraphicsTable.allocate(0, 100, 0, 3);
    for (int r = 0; r <= 100; ++r) {
      const double t = r;
      GraphicsTable(r, 0) = t;
      GraphicsTable(r, 1) = t;
      GraphicsTable(r, 2) = 100 - t;
      GraphicsTable(r, 3) = r < 2 ? 0.0 : std::pow(10.0, t / 10);
    }
    GraphicsTableHeader = "#    TIME   " + Pad("PE1") + Pad("PE2") + Pad("PE3");
    GraphicsTableStop.clear();
    CurrentPlot = 1;
    ZoomBand = {};
    DLGPUTINT(DialogTable[112], 1262, 0, dlg_position);
    DLGPUTINT(DialogTable[112], 1263, 0, dlg_position);
  }
  void TearDown() override {
    Settings = saved;
    GraphicsTable.release();
    GraphicsTableStop.clear();
    PlotCommandList.release();
    PlotExpressionList.release();
    PlotExpressionCount = 0;
    DataFileList.release();
    DataFileCount = 0;
    RunParameters = savedRun;
    ForgetLoadedDataFile();
    CurrentPlot = 0;
  }
  // A data file of three points, x 10..90, y 20..80, as DF1.
  static void ThreePointDataFile() {
    const std::filesystem::path csv = apptest::TempDir("graphdf") / "points.csv";
    std::ofstream(csv) << "t;c\n10;20\n50;40\n90;80\n";
    DataFileList.allocate(1);
    DataFileCount = 1;
    DataFileList.EntryLine(1) = "DF1:" + csv.string();
    DataFileList.FileName(1) = csv.string();
    DataFileList.Header(1) = "t;c";
    DataFileList.RowCount(1) = 3;
    DataFileList.ColumnCount(1) = 2;
  }
  static std::string Pad(std::string s) {
    s.resize(12, ' ');
    return s;
  }
  void Commands(const std::vector<std::string>& lines) {
    PlotCommandList.allocate(static_cast<int>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) PlotCommandList(static_cast<int>(i + 1)) = lines[i];
    RunParameters.PlotCommandCount = static_cast<int>(lines.size());
  }
  RecordingCanvas Draw(bool noGraphNo = false) {
    RecordingCanvas dc(96 / 2.54, 1000, 700);
    PLOT_GRAPH(dc, 40.0f, 0, 700, 1000, 0, noGraphNo);
    return dc;
  }
  static std::vector<std::string> Texts(const RecordingCanvas& dc) {
    std::vector<std::string> t;
    for (const auto& x : dc.texts) t.push_back(x.text);
    return t;
  }
  static bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
  // The polylines with at least MINPOINTS points, as their point lists.
  static std::vector<std::vector<CanvasPoint>> Curves(const RecordingCanvas& dc, std::size_t minPoints) {
    std::vector<std::vector<CanvasPoint>> out;
    for (const auto& op : dc.log) {
      if (op.rfind("line ", 0) != 0) continue;
      std::vector<CanvasPoint> pts;
      std::size_t at = 5;
      while (at < op.size()) {
        int x = 0, y = 0;
        if (std::sscanf(op.c_str() + at, "%d,%d", &x, &y) != 2) break;
        pts.push_back({x, y});
        at = op.find(' ', at);
        if (at == std::string::npos) break;
        ++at;
      }
      if (pts.size() >= minPoints) out.push_back(pts);
    }
    return out;
  }
  std::shared_ptr<apptest::RecordingPort> port;
  SettingsRecord saved;
  RunParametersRecord savedRun;
  static inline std::filesystem::path dir_;
  static inline SettingsRecord savedSettings_;
};

}  // namespace solvarion::ui::graphtest
