// Graphs printed several to a page keep apart: on every paper size and
// orientation, with legends and sums that find no room inside the frame,
// everything a graph draws (texts, legend, marks, frame) stays inside its
// box, and nothing of it lies over the header of the next graph on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/services/settings_file.h"
#include "engine/base/common.h"
#include "graph_results_fixture.h"
#include "graphics/graph_renderer.h"
#include "graphics/print_results.h"
#include "recording_canvas.h"

namespace solvarion::ui {
namespace {

using testing::RecordingCanvas;

constexpr double PrinterRes = 600.0 / 2.54;  // a 600 dpi page

struct Box {
  int left, top, right, bottom;
  std::string what;
  bool text = false;
};
bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// What a drawing put on the page, as boxes: texts (as the recording canvas
// measures them, turned ones too), lines (within the clip in force) and
// rectangles.
std::vector<Box> DrawnBoxes(const RecordingCanvas& dc) {
  std::vector<Box> out;
  int height = 13, angle = 0;
  bool clipped = false;
  Box clip{0, 0, 0, 0, ""};
  for (const std::string& op : dc.log) {
    if (op == "clip none") {
      clipped = false;
    } else if (op.rfind("clip ", 0) == 0) {
      clipped = std::sscanf(op.c_str(), "clip %d,%d %d,%d", &clip.left, &clip.top, &clip.right, &clip.bottom) == 4;
    } else if (op.rfind("line ", 0) == 0) {
      std::istringstream in(op.substr(5));
      std::vector<CanvasPoint> points;
      for (std::string p; in >> p;) {
        CanvasPoint q{0, 0};
        if (std::sscanf(p.c_str(), "%d,%d", &q.x, &q.y) == 2) points.push_back(q);
      }
      for (std::size_t i = 1; i < points.size(); ++i) {
        const CanvasPoint a = points[i - 1], b = points[i];
        Box l{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1, "line"};
        if (clipped) {
          l = {std::max(l.left, clip.left), std::max(l.top, clip.top), std::min(l.right, clip.right),
               std::min(l.bottom, clip.bottom), "line"};
          if (l.left >= l.right || l.top >= l.bottom) continue;
        }
        out.push_back(l);
      }
    } else if (op.rfind("font ", 0) == 0) {
      graphtest::ReadFontEntry(op, height, angle);
    } else if (op.rfind("text ", 0) == 0) {
      int x = 0, y = 0;
      std::sscanf(op.c_str(), "text %d,%d", &x, &y);
      const auto open = op.find('"');
      const std::string text = op.substr(open + 1, op.size() - open - 2);
      const int width = static_cast<int>(text.size()) * (height / 2);
      if (angle == 0) out.push_back({x, y, x + width, y + height, text, true});
      else out.push_back({x, y - width, x + height, y, text, true});  // read upwards from (x, y)
    } else if (op.rfind("rect ", 0) == 0) {
      int l = 0, t = 0, r = 0, b = 0;
      std::sscanf(op.c_str(), "rect %d,%d %d,%d", &l, &t, &r, &b);
      out.push_back({l, t, r, b, op});
    }
  }
  return out;
}

class PrintedGraphsApart : public graphtest::GraphResults {
 protected:
  // K curves PE1..PEK zigzagging over the whole frame (no corner free for
  // the legend or the sums) down to LOW, legends of 40 characters, SUMS sums.
  void Results(int k, int sums, double low) {
    RunParameters.PELineCount = k;
    PlotExpressionList.allocate(k);
    PlotExpressionCount = k;
    GraphicsTable.allocate(0, 100, 0, k);
    std::string header = "#    TIME   ";
    for (int c = 1; c <= k; ++c) {
      PlotExpressionList(c) = "PE" + std::to_string(c) + ": A*" + std::to_string(c) + "+B*C*D+E*F*G+H*I*J+K*L*M+N*O*P+Q";
      header += Pad("PE" + std::to_string(c));
      for (int r = 0; r <= 100; ++r) {
        GraphicsTable(r, 0) = r;
        GraphicsTable(r, c) = (r + c) % 2 ? 100.0 : low;
      }
    }
    GraphicsTableHeader = header;
    SSDCommands.allocate(std::max(sums, 1));
    SSDValues.allocate(std::max(sums, 1));
    for (int s = 1; s <= sums; ++s) {
      SSDCommands(s) = "SSD(DF1,PE" + std::to_string((s - 1) % k + 1) + ")";
      SSDValues(s) = 1.25 * s;
    }
    RunParameters.SSDCommandCount = sums;
  }
  void TearDown() override {
    SSDCommands.release();
    SSDValues.release();
    RunParameters.SSDCommandCount = 0;
    GraphResults::TearDown();
  }
};

TEST_F(PrintedGraphsApart, NoGraphReachesIntoTheNextOnAnyPaper) {
  struct Content {
    const char* what;
    int curves, sums;
    double low;
    const char* options;
  };
  const Content contents[] = {{"three curves", 3, 0, 0.0, ""},
                              {"five curves and two sums", 5, 2, 0.0, ""},
                              {"eight curves and sixteen sums", 8, 16, 0.0, ""},
                              {"four curves, points below a log axis", 4, 1, 1e-60, ": YLOG"}};
  struct Paper {
    const char* name;
    double widthCm, heightCm;
  };
  const Paper papers[] = {{"A4", 21.0, 29.7}, {"A5", 14.8, 21.0}, {"Letter", 21.59, 27.94}};
  for (const Content& content : contents) {
    Results(content.curves, content.sums, content.low);
    std::string names;
    for (int c = 1; c <= content.curves; ++c) names += (c > 1 ? ", PE" : "PE") + std::to_string(c);
    const std::string command = "PLOT (TIME; " + names + content.options + ")";
    Commands({command, command, command});
    for (const Paper& paper : papers) {
      for (const bool landscape : {false, true}) {
        SCOPED_TRACE(std::string(content.what) + " on " + paper.name + (landscape ? " landscape" : " portrait"));
        const double wcm = landscape ? paper.heightCm : paper.widthCm, hcm = landscape ? paper.widthCm : paper.heightCm;
        const int w = static_cast<int>(wcm * PrinterRes), h = static_cast<int>(hcm * PrinterRes);
        std::vector<GraphBox> boxes;
        std::vector<std::vector<Box>> drawn;
        std::vector<std::vector<Box>> headers;
        DrawPrinted(3, w, h, PrinterRes, [&](const GraphBox& b, const RecordingCanvas& dc) {
          boxes.push_back(b);
          drawn.push_back(DrawnBoxes(dc));
          // The header: the lines above the frame.
          std::vector<Box> header;
          for (const Box& x : drawn.back())
            if (x.bottom <= GraphFrame.PlotTop && x.text) header.push_back(x);
          EXPECT_GE(header.size(), 2u);
          headers.push_back(header);
          // The box on the paper, inside its margins.
          EXPECT_GE(b.y1, static_cast<int>(2.0 * PrinterRes) - 1);
          EXPECT_LE(b.y0, h - static_cast<int>(2.0 * PrinterRes) + 1);
          // All the graph draws inside its box.
          for (const Box& x : drawn.back()) {
            EXPECT_GE(x.left, b.x0) << x.what;
            EXPECT_LE(x.right, b.x1 + 1) << x.what;
            EXPECT_GE(x.top, b.y1 - 1) << x.what;
            EXPECT_LE(x.bottom, b.y0 + 2) << x.what;
          }
        });
        ASSERT_EQ(boxes.size(), 3u);
        // The texts of a graph (the legend's among them) keep apart.
        for (const auto& graph : drawn)
          for (std::size_t i = 0; i < graph.size(); ++i)
            for (std::size_t j = i + 1; j < graph.size(); ++j)
              EXPECT_FALSE(graph[i].text && graph[j].text && Overlap(graph[i], graph[j]))
                  << graph[i].what << " | " << graph[j].what;
        for (std::size_t g = 0; g + 1 < drawn.size(); ++g) {
          if (boxes[g].page != boxes[g + 1].page) continue;
          for (const Box& x : drawn[g])
            for (const Box& y : headers[g + 1])
              EXPECT_FALSE(Overlap(x, y)) << "graph " << g + 1 << "'s " << x.what << " over graph " << g + 2 << "'s "
                                          << y.what;
        }
      }
    }
  }
}

}  // namespace
}  // namespace solvarion::ui
