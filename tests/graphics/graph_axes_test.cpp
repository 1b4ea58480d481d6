// Scales and axes of the graphs: the rounded scale, tick steps and label
// formats, linear and logarithmic axes over ranges from 1e-15 to 1e6,
// markers and the arrow, drawn on a recording canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "../support/c_numbers.h"
#include "graphics/graph_axes.h"
#include "recording_canvas.h"

namespace solvarion::ui {
namespace {

using testing::RecordingCanvas;

struct Scale {
  double lo, hi, nlo, nhi, step;
  int nsub;
};

TEST(GraphScale, LiscalRoundsToAScaleThroughZero) {
  for (const Scale& c : std::vector<Scale>{{0, 0, 0, 0.1, 0.02, 2},
                                           {0, 0.05, 0, 0.06, 0.02, 2},
                                           {0, 3, 0, 4, 0.5, 5},
                                           {0, 7, 0, 8, 2, 2},
                                           {0, 10, 0, 20, 5, 5},
                                           {0, 4.9, 0, 5, 1, 1},
                                           {-3, 7, -8, 8, 2, 2},
                                           {-7, -3, -8, 0, 2, 2},
                                           {1e-15, 2.5e-15, 0, 3e-15, 5e-16, 5},
                                           {0, 1e6, 0, 2e6, 5e5, 5}}) {
    SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi));
    double nlo = 0, nhi = 0, step = 0;
    int nsub = 0;
    LISCAL(c.lo, c.hi, nlo, nhi, step, nsub);
    EXPECT_DOUBLE_EQ(nlo, c.nlo);
    EXPECT_NEAR(nhi, c.nhi, 1e-12 * std::abs(c.nhi));
    EXPECT_NEAR(step, c.step, 1e-12 * c.step);
    EXPECT_EQ(nsub, c.nsub);
  }
  // Data 0 to 4.9 reach within half a step of 5: the scale grows to 6.
  double nlo = 0, nhi = 0, step = 0;
  int nsub = 0;
  LISCAL(0, 4.9, nlo, nhi, step, nsub);
  ExtendScale(0, 4.9, nlo, nhi, step);
  EXPECT_DOUBLE_EQ(nhi, 6.0);
  EXPECT_DOUBLE_EQ(nlo, 0.0);
}

// The headroom of a linear axis on both sides: the highest value and a
// negative lowest value each stay at least half a step inside the scale
// (a curve never runs along the frame), for data of every size and sign;
// a lowest value of 0 or more keeps the scale's start.
TEST(GraphScale, HeadroomOnBothSidesOfTheData) {
  for (int e = -12; e <= 9; e += 3) {
    for (double lo : {-4.9, -1.0, -0.3, 0.0, 0.7}) {
      for (double hi : {0.2, 1.0, 4.9, 7.5}) {
        const double p = std::pow(10.0, e), min = lo * p, max = hi * p;
        if (!(min < max)) continue;
        SCOPED_TRACE(std::to_string(min) + " .. " + std::to_string(max));
        double nlo = 0, nhi = 0, step = 0;
        int nsub = 0;
        LISCAL(min, max, nlo, nhi, step, nsub);
        const double liscalLow = nlo;
        ExtendScale(min, max, nlo, nhi, step);
        const double slack = 1e-9 * step;
        EXPECT_GE(nhi - max, step / 2 - slack);
        if (min < 0) {
          EXPECT_GE(min - nlo, step / 2 - slack);
        } else {
          EXPECT_EQ(nlo, liscalLow);
          EXPECT_LE(nlo, min);
        }
      }
    }
  }
  // The y axis drawn from them holds the data with that room below it too.
  GraphUnit = 1;
  RecordingCanvas dc;
  double yspan = 0, yfrom = 0;
  int decades = 0;
  Y_AXIS(dc, false, -4.9, 3.0, 100, 600, 50, true, yspan, yfrom, decades, false, 950);
  EXPECT_LE(yfrom, -4.9 - 0.5);
  EXPECT_GE(yfrom + yspan, 3.0 + 0.5);
}

TEST(GraphScale, TickStepsRoundToOneTwoFiveTen) {
  struct C { double s, rounded; int nsub; };
  for (const C& c : std::vector<C>{{316.2, 200, 2}, {0.81, 1, 10}, {1.0, 1, 1}, {4.4e-9, 5e-9, 5}, {2.9e5, 2e5, 2}}) {
    int nsub = 0;
    EXPECT_NEAR(RoundedTickStep(c.s, nsub), c.rounded, 1e-9 * c.rounded) << c.s;
    EXPECT_EQ(nsub, c.nsub) << c.s;
  }
}

TEST(GraphScale, LabelFormatsFollowTheStep) {
  std::string label, readout;
  XLabelFormats(1.0, 0.0, 0.0, 10.0, label, readout);
  EXPECT_EQ(label, "(f5.1)");
  EXPECT_EQ(readout, "(f6.2)");
  XLabelFormats(1.0, -5.0, -6.0, 12.0, label, readout);
  EXPECT_EQ(label, "(f6.1)");
  // Far out on a long scale the values have more digits.
  XLabelFormats(50.0, 0.0, 3150.0, 450.0, label, readout);
  EXPECT_EQ(label, "(f6.1)");
  EXPECT_EQ(readout, "(f7.2)");
  // Exactly 0.1 and 99.99 are written scientifically.
  XLabelFormats(0.1, 0.0, 0.0, 1.0, label, readout);
  EXPECT_EQ(label, "(es8.1)");
  XLabelFormats(99.99, 0.0, 0.0, 1000.0, label, readout);
  EXPECT_EQ(label, "(es8.1)");
  // Neighbouring ticks that agree in more leading digits need more of them.
  XLabelFormats(1000.0, 0.0, 1.0e6, 1.0e4, label, readout);
  EXPECT_EQ(label, "(es11.4)");  // 1.00100E+06 against 1.00000E+06
  EXPECT_EQ(readout, "(es12.5)");
  EXPECT_EQ(LabelText("(ES8.1)", 0.001), "1.0E-03");
}

// The labels of one axis: their values, and that they never overlap.
struct AxisLabels {
  std::vector<double> values;
  bool overlapping = false;
};

AxisLabels XLabels(RecordingCanvas& dc) {
  AxisLabels a;
  int lastRight = -1000000;
  for (const auto& t : dc.texts) {
    a.values.push_back(ctest::CNumber(t.text));
    if (t.x <= lastRight) a.overlapping = true;
    lastRight = t.x + dc.textExtent(t.text).x;
  }
  return a;
}

TEST(GraphAxis, LinearXTicksAndLabelsOverManyRanges) {
  GraphUnit = 1;
  for (int e = -15; e <= 6; ++e) {
    for (double f : {1.0, 3.7, 7.2}) {
      const double hi = f * std::pow(10.0, e);
      SCOPED_TRACE("0 .. " + std::to_string(hi));
      RecordingCanvas dc;
      FullXScale(0.0, hi, false);
      int decades = 0, nsub = 0;
      double xspan = 0, xfrom = 0, xscale = 0;
      X_AXIS(dc, false, 0.0, hi, 100, 950, 600, true, 0, 1.0, decades, xspan, xfrom, nsub, false, 100, xscale, 0.0,
             false);
      const AxisLabels a = XLabels(dc);
      ASSERT_GE(a.values.size(), 3u);
      EXPECT_FALSE(a.overlapping);
      EXPECT_EQ(a.values.front(), 0.0);
      for (std::size_t i = 1; i < a.values.size(); ++i) EXPECT_GT(a.values[i], a.values[i - 1]);
      // The axis covers the data.
      EXPECT_GE(xfrom + xspan, hi);
      // Every tick lies inside the frame.
      for (const auto& l : dc.lines) {
        EXPECT_GT(l.x0, 100);
        EXPECT_LT(l.x0, 950);
      }
    }
  }
}

// Zoomed in and scrolled anywhere along a long scale (an hour of run time,
// data from -500), every label and every cursor read-out shows its value,
// and the window never passes either end of the scale.
TEST(GraphAxis, ZoomedLabelsAndReadoutsFitAndTheWindowStaysOnTheScale) {
  GraphUnit = 1;
  for (double lo : {0.0, -500.0}) {
    for (double hi : {3600.0, 86400.0}) {
      FullXScale(lo, hi, false);
      const double end = (lo < 0 ? GraphAxes.XFullLow : 0.0) + GraphAxes.XFullSpan;
      for (int slider = 0; slider <= 16; slider += 2) {
        const double zoom = std::pow(static_cast<double>(1.4142135f), slider);
        for (int scroll = 0; scroll <= 1000; scroll += 125) {
          SCOPED_TRACE(std::to_string(lo) + " .. " + std::to_string(hi) + ", slider " + std::to_string(slider) +
                       ", scroll " + std::to_string(scroll));
          RecordingCanvas dc;
          int decades = 0, nsub = 0;
          double xspan = 0, xfrom = 0, xscale = 0;
          X_AXIS(dc, false, lo, hi, 100, 950, 600, true, scroll, zoom, decades, xspan, xfrom, nsub, false, 100,
                 xscale, 0.0, false);
          EXPECT_LE(xfrom + xspan, end * (1 + 1e-12));
          EXPECT_GE(xfrom, lo < 0 ? GraphAxes.XFullLow : 0.0);
          ASSERT_FALSE(dc.texts.empty());
          for (const auto& t : dc.texts) EXPECT_EQ(t.text.find('*'), std::string::npos) << t.text;
          for (double x : {xfrom, xfrom + xspan / 2, xfrom + xspan})
            EXPECT_EQ(LabelText(GraphAxes.XReadoutFormat, x).find('*'), std::string::npos) << x;
        }
      }
    }
  }
}

TEST(GraphAxis, LinearYLabelsOverManyRangesAndZeroAlwaysLabelled) {
  GraphUnit = 1;
  for (int e = -15; e <= 6; ++e) {
    for (double f : {1.0, 2.5, 9.9}) {
      const double hi = f * std::pow(10.0, e);
      SCOPED_TRACE("-hi/3 .. " + std::to_string(hi));
      RecordingCanvas dc;
      double yspan = 0, yfrom = 0;
      int decades = 0;
      Y_AXIS(dc, false, -hi / 3, hi, 100, 600, 50, true, yspan, yfrom, decades, false, 950);
      std::vector<double> values;
      bool zero = false;
      int lastY = 1000000;
      for (const auto& t : dc.texts) {
        const double v = ctest::CNumber(t.text);
        zero = zero || v == 0.0;
        values.push_back(v);
        EXPECT_LT(t.y + dc.fontHeight, lastY + 1) << "labels overlap";
        lastY = t.y;
        EXPECT_LE(t.x + dc.textExtent(t.text).x, 95);  // right-aligned left of the axis
      }
      EXPECT_TRUE(zero);
      ASSERT_GE(values.size(), 3u);
      for (std::size_t i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]);
      EXPECT_LE(yfrom, -hi / 3);
      EXPECT_GE(yfrom + yspan, hi);
    }
  }
}

TEST(GraphAxis, LogarithmicDecadesAreWidenedAndKept) {
  GraphUnit = 1;
  RecordingCanvas one;
  int decades = 0, nsub = 0;
  double xspan = 0, xfrom = 0, xscale = 0;
  X_AXIS(one, true, 2.0, 9.0, 100, 900, 600, true, 0, 1.0, decades, xspan, xfrom, nsub, false, 100, xscale, 0, false);
  EXPECT_EQ(decades, 2);
  EXPECT_EQ(xspan, -1.0);  // 0.1 at the left edge
  ASSERT_EQ(one.texts.size(), 3u);
  EXPECT_EQ(one.texts[0].text, "1.0E-01");
  EXPECT_EQ(one.texts[2].text, "1.0E+01");
  RecordingCanvas fifteen;
  X_AXIS(fifteen, true, 1e-15, 1e0, 100, 900, 600, true, 0, 1.0, decades, xspan, xfrom, nsub, false, 100, xscale, 0,
         false);
  EXPECT_EQ(decades, 17);  // -16 .. 1: every decade the values cover, none cut off
  EXPECT_EQ(xspan, -16.0);
  EXPECT_EQ(fifteen.texts.front().text, "1.0E-16");
  // Y: every decade a line, labels thinned out where they would crowd.
  RecordingCanvas y;
  double yspan = 0, yfrom = 0;
  Y_AXIS(y, true, 1e-15, 1e6, 100, 300, 50, true, yspan, yfrom, decades, true, 900);
  EXPECT_EQ(decades, 23);  // -16 .. 7
  EXPECT_EQ(yspan, -16.0);
  int gridLines = 0;
  for (const auto& l : y.lines) gridLines += (l.x0 == 100 && l.x1 == 900);
  EXPECT_EQ(gridLines, 24);
  EXPECT_LT(y.texts.size(), 24u);
  for (std::size_t i = 1; i < y.texts.size(); ++i) EXPECT_GE(y.texts[i - 1].y - y.texts[i].y, y.fontHeight);
}

// Decades beyond single precision are labelled with their numbers (not
// "Infinity"), up to the largest a double holds; the labels of a
// horizontal log axis never print over each other, however narrow the
// frame (a printed page of 10 decades, a small window).
TEST(GraphAxis, LogarithmicLabelsAreDoublesAndKeepApart) {
  GraphUnit = 1;
  int decades = 0, nsub = 0;
  double span = 0, from = 0, scale = 0;
  RecordingCanvas x;
  X_AXIS(x, true, 1e35, 1e42, 100, 900, 600, true, 0, 1.0, decades, span, from, nsub, false, 100, scale, 0, false);
  ASSERT_FALSE(x.texts.empty());
  for (const auto& t : x.texts) EXPECT_EQ(t.text.find_first_not_of("0123456789.E+-"), std::string::npos) << t.text;
  EXPECT_EQ(x.texts.back().text, "1.0E+43");
  RecordingCanvas y;
  Y_AXIS(y, true, 1e35, 1e300, 100, 600, 50, true, span, from, decades, false, 900);
  ASSERT_FALSE(y.texts.empty());
  for (const auto& t : y.texts) {
    EXPECT_EQ(t.text.find_first_not_of("0123456789.E+-"), std::string::npos) << t.text;
    EXPECT_EQ(ctest::CNumber(t.text) > 0, true) << t.text;
  }
  RecordingCanvas top;
  Y_AXIS(top, true, 1e300, 1e308, 100, 600, 50, true, span, from, decades, false, 900);
  for (const auto& t : top.texts) EXPECT_TRUE(std::isfinite(ctest::CNumber(t.text))) << t.text;
  for (int width : {800, 400, 200, 120}) {
    for (int height : {13, 40}) {
      SCOPED_TRACE(std::to_string(width) + " wide, font " + std::to_string(height));
      RecordingCanvas narrow;
      narrow.fontHeight = height;
      X_AXIS(narrow, true, 1e-15, 1e0, 100, 100 + width, 600, true, 0, 1.0, decades, span, from, nsub, false, 100,
             scale, 0, false);
      EXPECT_EQ(decades, 17);  // every decade kept, the labels thinned
      ASSERT_FALSE(narrow.texts.empty());
      int lastRight = -1000000;
      for (const auto& t : narrow.texts) {
        EXPECT_GT(t.x, lastRight) << t.text << " prints over the label before it";
        lastRight = t.x + narrow.textExtent(t.text).x;
      }
    }
  }
}

// Dense decades on a log y axis (1E-280 to 1E+300 in 550 pixels, a
// decade a pixel): the labels stand at least a label's height apart, the
// ticks at least 3 units apart, on screen and with a paper-sized font.
TEST(GraphAxis, DenseLogarithmicYLabelsAndTicksKeepApart) {
  GraphUnit = 1;
  for (const int font : {13, 40}) {
    for (const auto& [lo, hi] : {std::pair{1e-280, 1e300}, std::pair{1e-30, 1e30}, std::pair{1e-3, 1e3}}) {
      SCOPED_TRACE(std::to_string(font) + " " + std::to_string(std::log10(lo)) + ".." + std::to_string(std::log10(hi)));
      RecordingCanvas y;
      y.fontHeight = font;
      double span = 0, from = 0;
      int decades = 0;
      Y_AXIS(y, true, lo, hi, 100, 600, 50, true, span, from, decades, false, 900);
      ASSERT_GE(y.texts.size(), 2u);
      for (std::size_t i = 1; i < y.texts.size(); ++i)
        EXPECT_GE(std::abs(y.texts[i].y - y.texts[i - 1].y), font) << y.texts[i].text << " over " << y.texts[i - 1].text;
      // The decade ticks (lines from the axis at x 100 rightwards, 8 long).
      std::vector<int> ticks;
      for (const std::string& op : y.log) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (std::sscanf(op.c_str(), "line %d,%d %d,%d", &x0, &y0, &x1, &y1) == 4 && x0 == 100 && x1 == 108 && y0 == y1)
          ticks.push_back(y0);
      }
      ASSERT_GE(ticks.size(), 2u);
      for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(std::abs(ticks[i] - ticks[i - 1]), 3) << i;
    }
  }
}

// The minor ticks of a logarithmic axis stand at 2, 3, ... 9 times each
// decade, log10(j) of the decade's length into it (the 2 at 30 %, the 5 at
// 70 %), longer at 2 and 5; on x and on y alike. Evenly spaced ticks would
// put the 2 at 11 % and the 5 at 44 %.
TEST(GraphAxis, LogarithmicMinorTicksStandAtTheLogarithmsOfTwoToNine) {
  GraphUnit = 1;
  int decades = 0, nsub = 0;
  double span = 0, from = 0, scale = 0;
  // X over 800 pixels and y over 250 (upwards), two and three decades.
  RecordingCanvas x;
  X_AXIS(x, true, 2.0, 9.0, 100, 900, 600, true, 0, 1.0, decades, span, from, nsub, false, 100, scale, 0, false);
  const int xDecades = decades;
  RecordingCanvas y;
  Y_AXIS(y, true, 0.02, 9.0, 100, 300, 50, true, span, from, decades, false, 900);
  const int yDecades = decades;
  struct Axis {
    const char* what;
    const RecordingCanvas& dc;
    int decades, origin, length;
  } axes[] = {{"x", x, xDecades, 100, 800}, {"y", y, yDecades, 300, -250}};
  for (const Axis& a : axes) {
    SCOPED_TRACE(a.what);
    ASSERT_GE(a.decades, 2);
    // The short strokes from the axis line: position along the axis, length.
    std::vector<std::pair<int, int>> ticks;
    for (const auto& l : a.dc.lines) {
      const bool onX = a.what[0] == 'x' && l.x0 == l.x1 && l.y0 == 600 && (l.y0 - l.y1 == 3 || l.y0 - l.y1 == 6);
      const bool onY = a.what[0] == 'y' && l.y0 == l.y1 && l.x0 == 100 && (l.x1 - l.x0 == 3 || l.x1 - l.x0 == 6);
      if (onX) ticks.emplace_back(l.x0, l.y0 - l.y1);
      if (onY) ticks.emplace_back(l.y0, l.x1 - l.x0);
    }
    ASSERT_EQ(ticks.size(), static_cast<std::size_t>(8 * a.decades));
    for (int i = 0; i < a.decades; ++i)
      for (int j = 2; j <= 9; ++j) {
        const double at = a.origin + (std::log10(static_cast<double>(j)) + i) / a.decades * a.length;
        const auto& [position, length] = ticks[static_cast<std::size_t>(8 * i + j - 2)];
        EXPECT_NEAR(position, at, 1.0) << "decade " << i << ", " << j;
        EXPECT_EQ(length, j == 2 || j == 5 ? 6 : 3) << "decade " << i << ", " << j;
      }
  }
}

TEST(GraphMarks, ShapesRepeatEverySixteenAndArrowNeedsADirection) {
  GraphUnit = 2;
  RecordingCanvas a, b, c, d;
  PLOT_MARK(a, 50, 50, 1);
  PLOT_MARK(b, 50, 50, 17);
  EXPECT_EQ(a.log, b.log);
  EXPECT_EQ(a.log.size(), 4u);
  EXPECT_EQ(a.log.front(), "line 50,56 56,50");
  PLOT_MARK(c, 50, 50, 32);
  PLOT_MARK(d, 50, 50, 16);
  EXPECT_EQ(c.log, d.log);
  RecordingCanvas none;
  PLOT_MARK(none, 50, 50, 0);
  PLOT_MARK(none, 50, 50, -5);
  ARROW(none, 10, 10, 0.0f, 0.0f, 40.0f);
  EXPECT_TRUE(none.log.empty());
  RecordingCanvas arrow;
  ARROW(arrow, 0, 0, 3.0f, 0.0f, 30.0f);
  ASSERT_EQ(arrow.log.size(), 3u);
  EXPECT_EQ(arrow.log[0], "line 30,0 20,3");
  EXPECT_EQ(arrow.log[1], "line 30,0 20,-3");
  EXPECT_EQ(arrow.log[2], "line 30,0 0,0");
  GraphUnit = 1;
}

}  // namespace
}  // namespace solvarion::ui
