// Linear and logarithmic axes, the rounded scale, markers and the arrow.
#include "graphics/graph_axes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdlib>

#include "engine/base/fortran_format.h"
#include "engine/base/table_real.h"
#include "graphics/text_placement.h"

namespace solvarion::ui {

GraphAxesRecord GraphAxes;
int GraphUnit = 1;

namespace {

// A tick loop never runs longer than this, whatever the numbers.
constexpr int MaxTicks = 100000;

bool Finite(double x) { return std::isfinite(x); }

int Trunc(double x) {
  if (!Finite(x)) return x > 0 ? 1 << 30 : -(1 << 30);
  return static_cast<int>(std::clamp(x, -1e9, 1e9));
}

// The decade exponents of a logarithmic axis for data LO..HI.
void Decades(double lo, double hi, int& first, int& last) {
  first = static_cast<int>(std::round(std::log10(std::max(lo, 1e-20)) + 0.5)) - 1;
  last = static_cast<int>(std::round(std::log10(std::max(hi, 1e-20)) + 0.5));
  // The largest decade a double holds is 1E+308.
  last = std::min(last, 308);
  first = std::min(first, last - 1);
}

}  // namespace

std::string DecadeLabel(int e) { return LabelText(std::abs(e) > 99 ? "(ES10.1E3)" : "(ES8.1)", std::pow(10.0, e)); }

int DecadeLabelEvery(Canvas& dc, int first, int count, int length, int unit) {
  int widest = 0;
  for (int i = 0; i <= count; ++i) widest = std::max(widest, dc.textExtent(DecadeLabel(first + i)).x);
  const double decade = count > 0 ? static_cast<double>(length) / count : 0.0;
  return decade > 0.0 ? std::max(1, static_cast<int>(std::ceil((widest + 6 * unit) / decade))) : std::max(count, 1);
}

std::string LabelText(const std::string& format, double value) {
  std::string t;
  try {
    t = RealWithExponentLetter(format, value);
  } catch (...) {
    t = "*";
  }
  const auto a = t.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

void LISCAL(double lo, double hi, double& nlo, double& nhi, double& step, int& nsub) {
  const double m = std::max(std::abs(lo), std::abs(hi));
  const int e = m > 0.0 && Finite(m) ? static_cast<int>(std::trunc(std::log10(m))) : 0;
  double p = std::pow(10.0, e);
  if (m < p) p /= 10.0;
  const double g = Finite(m) ? std::trunc(m / p + 1.0) : 1.0;
  if (g > 5) {
    step = 2 * p;
    nsub = 2;
  } else if (g == 5) {
    step = p;
    nsub = 1;
  } else if (g >= 2) {
    step = p / 2;
    nsub = 5;
  } else {
    step = p / 5;
    nsub = 2;
  }
  // Data within a step of the largest double end the scale there: g x p
  // would pass it.
  const double end = std::min(g * p, std::numeric_limits<double>::max());
  if (lo >= 0) {
    nlo = 0;
    nhi = end;
  } else if (hi > 0) {
    nlo = -end;
    nhi = end;
  } else {
    nlo = -end;
    nhi = 0;
  }
}

void ExtendScale(double min, double max, double& nlo, double& nhi, double step) {
  // Never past the largest double, whose span could not be taken.
  if (min < 0 && min - nlo < step / 2 && Finite(nlo - step) && Finite(nhi - (nlo - step))) nlo -= step;
  if (nhi - max < step / 2 && Finite(nhi + step) && Finite(nhi + step - nlo)) nhi += step;
}

void GiveExtent(double& lo, double& hi) {
  if (!Finite(lo) || !Finite(hi) || hi - lo > 1e-12 * std::max(std::abs(lo), std::abs(hi))) return;
  const double v = lo + (hi - lo) / 2;
  const double d = v != 0.0 ? std::abs(v) / 10 : 1.0;
  lo = v - d;
  hi = v + d;
}

void FullXScale(double xmin, double xmax, bool xlog) {
  GraphAxesRecord& g = GraphAxes;
  double nlo = 0, nhi = 0, step = 0;
  int nsub = 1;
  LISCAL(xmin, xmax, nlo, nhi, step, nsub);
  // Data far from zero (a short run that starts late: 100 us from 3600 s)
  // would be a line on a scale that reaches zero, and no zoom would find
  // them: the scale then spans the data, rounded to the steps of their extent.
  bool spansData = false;
  if (!xlog && (xmin > 0.0 || xmax < 0.0) && xmax > xmin && 2.0 * (xmax - xmin) < nhi - nlo) {
    LISCAL(0.0, xmax - xmin, nlo, nhi, step, nsub);
    nlo = std::floor(xmin / step) * step;
    nhi = std::ceil(xmax / step) * step;
    if (!(nhi > nlo)) nhi = nlo + step;
    spansData = true;
  }
  g.XFullStep = step;
  if (!xlog) {
    if (!spansData) ExtendScale(xmin, xmax, nlo, nhi, step);
    g.XFullSpan = nhi - nlo;
  }
  g.XFullLow = nlo;
  g.XFullHigh = nhi;
}

double RoundedTickStep(double s, int& nsub) {
  nsub = 1;
  if (!(s > 0.0) || !Finite(s)) return s;
  const std::string t = Fmt("(ES13.3)", {s});
  const auto point = t.find('.');
  const auto e = t.find('E');
  if (point == std::string::npos || point == 0 || e == std::string::npos) return s;
  const int digit = t[point - 1] - '0';
  const int exponent = std::atoi(t.c_str() + e + 1);
  nsub = digit <= 1 ? 1 : digit <= 3 ? 2 : digit <= 6 ? 5 : 10;
  return nsub * std::pow(10.0, exponent);
}

void XLabelFormats(double s, double xmin, double xfrom, double xspan, std::string& label, std::string& readout) {
  if (static_cast<double>(0.1f) < s && s < static_cast<double>(99.99f)) {
    // Wide enough for the largest value in view (a zoomed window far out
    // on the scale holds values of many digits), with its sign.
    const double largest = std::max(std::abs(xfrom), std::abs(xfrom + xspan)) + 0.05;
    const int digits = largest >= 10.0 && Finite(largest) ? static_cast<int>(std::log10(largest)) + 1 : 1;
    if (digits <= 7) {
      const int width = std::max(digits, 3) + 2 + (xmin < -s || xfrom < 0.0 ? 1 : 0);
      label = "(f" + std::to_string(width) + ".1)";
      readout = "(f" + std::to_string(width + 1) + ".2)";
      return;
    }
  }
  const double a = xfrom > xspan ? xfrom + s : xspan - s;
  const double b = xfrom > xspan ? xfrom : xspan;
  const std::string ta = Fmt("(ES12.5)", {a}), tb = Fmt("(ES12.5)", {b});
  int k = 8;
  for (int i = 0; i < 7; ++i) {
    if (ta[static_cast<std::size_t>(i)] != tb[static_cast<std::size_t>(i)]) {
      k = i + 1;
      break;
    }
  }
  // Significant digits: enough that neighbouring ticks differ. Where the
  // seven characters compared agree (a window of microseconds late in a
  // run: 3.60000002E+03 and 3.60000004E+03), as many as the step needs.
  int digits = k <= 3 ? 2 : k - 1;
  const double largest = std::max(std::abs(xfrom), std::abs(xfrom + xspan));
  if (k == 8 && s > 0.0 && largest > s && Finite(largest) && Finite(s))
    digits = std::max(digits, static_cast<int>(std::floor(std::log10(largest)) - std::floor(std::log10(s))) + 1);
  digits = std::min(digits, 15);
  label = "(es" + std::to_string(digits + 6) + "." + std::to_string(digits - 1) + ")";
  readout = "(es" + std::to_string(digits + 7) + "." + std::to_string(digits) + ")";
}

void X_AXIS(Canvas& dc, bool xlog, double xmin, double xmax, int left, int right, int ypos, bool labels, int scroll,
            double zoom, int& decades, double& xspan, double& xfrom, int& nsub, bool grid, int yother,
            double& xscale, double yscale, bool uniscale, int labelEnd) {
  GraphAxesRecord& g = GraphAxes;
  const int u = GraphUnit;
  const int width = right - left;
  if (xlog) {
    Decades(xmin, xmax, g.XFirstDecade, g.XLastDecade);
    // Every decade the values cover, at least two: the labels thin out to
    // keep apart, so no value has to be cut off the left of the frame.
    g.XDecadeCount = std::max(g.XLastDecade - g.XFirstDecade, 2);
    decades = g.XDecadeCount;
    const int e0 = g.XLastDecade - g.XDecadeCount;
    xspan = e0;
    xfrom = 0.0;
    g.XReadoutFormat = "(es9.2)";
    const int n = g.XDecadeCount;
    const int every = DecadeLabelEvery(dc, e0, n, width, u);
    for (int i = 0; i <= n; ++i) {
      const int x = Trunc(left + static_cast<double>(i) / n * width);
      if (i > 0 && i < n) {
        if (labels) dc.line(x, ypos, x, grid ? yother : ypos - 8 * u);
        else if (!grid) dc.line(x, ypos, x, ypos + 8 * u);
      }
      if (labels && i % every == 0) {
        int lx = x, ly = ypos + 14 * u;
        PRINT_C(dc, lx, ly, DecadeLabel(e0 + i));
      }
      if (n <= 8 && i < n) {
        for (int j = 2; j <= 9; ++j) {
          const int mx = Trunc(left + (std::log10(static_cast<double>(j)) + i) / n * width);
          const int len = (j == 2 || j == 5) ? 6 * u : 3 * u;
          dc.line(mx, ypos, mx, labels ? ypos - len : ypos + len);
        }
      }
    }
    g.XFrom = xfrom;
    g.XSpan = xspan;
    return;
  }

  // The window: the full scale, zoomed and scrolled, or the y axis's units.
  g.XBase = g.XFullLow;
  double s = 0.0;
  if (uniscale && yscale > 0.0) {
    xscale = g.XFullSpan != 0.0 ? width / g.XFullSpan : 0.0;
    xspan = width / yscale;
    s = 2 * g.XFullStep;
  } else {
    // Uniform scaling without a y scale keeps the plain window.
    xspan = g.XFullSpan / zoom;
    s = g.XFullStep / zoom;
  }
  xfrom = g.XBase + scroll * g.XFullSpan / 1000.0;
  // A zoomed window never passes either end of the full scale.
  if (xspan > 0.0 && xspan <= g.XFullSpan) xfrom = std::clamp(xfrom, g.XBase, g.XBase + g.XFullSpan - xspan);
  s = RoundedTickStep(s, nsub);
  XLabelFormats(s, xmin, xfrom, xspan, g.XLabelFormat, g.XReadoutFormat);
  g.XFrom = xfrom;
  g.XSpan = xspan;
  if (!(s > 0.0) || !(xspan > 0.0) || !Finite(s) || !Finite(xspan) || nsub < 1) return;

  double t = g.XBase;
  bool labelled = false;
  int lastEnd = 0;  // right end of the last label, with a blank
  for (int count = 0; count < MaxTicks; ++count) {
    if (std::abs(t) < s / 100) t = 0.0;
    const long long i = static_cast<long long>(std::abs(t) / (s / nsub));
    const int len = i % 10 == 0 ? 8 * u : i % 5 == 0 ? 6 * u : 3 * u;
    const int x = Trunc(left + (t - xfrom) / xspan * width);
    if (x > right) break;
    if (x >= left) {
      if (left < x && x < right) {
        if (labels) dc.line(x, ypos, x, grid ? yother : ypos - len);
        else if (!grid) dc.line(x, ypos, x, ypos + len);
      }
      if (labels) {
        const std::string text = LabelText(g.XLabelFormat, t);
        const int w = dc.textExtent(text).x;
        // Centred on its tick; one that would touch the one before, or run
        // past the picture, is left out.
        if ((!labelled || x - w / 2 > lastEnd) && x + (w + 1) / 2 <= labelEnd) {
          int lx = x, ly = ypos + 14 * u;
          PRINT_C(dc, lx, ly, text);
          lastEnd = x + (w + 1) / 2 + 6 * u;
          labelled = true;
        }
      }
    }
    t += s;
    if (!(t - xfrom <= xspan + s / 2)) break;
  }
}

void Y_AXIS(Canvas& dc, bool ylog, double ymin, double ymax, int xpos, int bottom, int top, bool labels,
            double& yspan, double& yfrom, int& decades, bool grid, int xother) {
  GraphAxesRecord& g = GraphAxes;
  const int u = GraphUnit;
  const int height = top - bottom;  // negative: y grows downwards
  int gap = 30 * u, lastY = 0;
  bool earlier = false;
  if (ylog) {
    Decades(ymin, ymax, g.YFirstDecade, g.YLastDecade);
    g.YDecadeCount = std::max(g.YLastDecade - g.YFirstDecade, 1);
    const int n = g.YDecadeCount;
    const int e0 = g.YLastDecade - n;
    yspan = e0;
    yfrom = 0.0;
    decades = n;
    // Dense decades are labelled every so many, as far apart as a label is
    // high (and at least the usual gap), and ticked only where the ticks
    // keep apart: a label or tick per decade would run into a black bar.
    const double decade = std::abs(static_cast<double>(height)) / n;
    const int labelHeight = dc.textExtent(DecadeLabel(e0)).y;
    auto every = [&](int room) {
      return decade > 0.0 ? std::max(1, static_cast<int>(std::ceil(room / decade))) : std::max(n, 1);
    };
    const int tickEvery = every(8 * u);
    const int labelEvery = (every(std::max(gap + 1, labelHeight + 6 * u)) + tickEvery - 1) / tickEvery * tickEvery;
    for (int i = 0; i <= n; ++i) {
      const int y = Trunc(bottom + static_cast<double>(i) / n * height);
      const bool labelled = i % labelEvery == 0;
      if (i % tickEvery == 0) {
        if (labels) dc.line(xpos, y, grid ? xother : xpos + 8 * u, y);
        else if (!grid) dc.line(xpos, y, xpos - 8 * u, y);
      }
      if (labels && labelled) {
        int lx = xpos - 5 * u;
        PRINT_R(dc, lx, y - 10 * u, DecadeLabel(e0 + i));
      }
      if (n <= 6 && i < n) {
        for (int j = 2; j <= 9; ++j) {
          const int my = Trunc(bottom + (std::log10(static_cast<double>(j)) + i) / n * height);
          const int len = (j == 2 || j == 5) ? 6 * u : 3 * u;
          dc.line(xpos, my, labels ? xpos + len : xpos - len, my);
        }
      }
    }
    g.YFrom = yfrom;
    g.YSpan = yspan;
    return;
  }

  double nlo = 0, nhi = 0, s = 0;
  int nsub = 1;
  LISCAL(ymin, ymax, nlo, nhi, s, nsub);
  ExtendScale(ymin, ymax, nlo, nhi, s);
  yspan = nhi - nlo;
  yfrom = ymin < 0 ? nlo : 0.0;
  g.YFrom = yfrom;
  g.YSpan = yspan;
  if (!(s > 0.0) || !(yspan > 0.0) || !Finite(s) || !Finite(yspan)) return;
  const bool fixed = 1.0 < yspan && yspan < static_cast<double>(99.99f);
  double t = yfrom;
  for (int count = 0; count < MaxTicks; ++count) {
    int len = 8 * u;
    if (std::abs(t) < s / 100) {
      t = 0.0;
      len = 14 * u;
    }
    const int y = Trunc(bottom + (t - yfrom) / yspan * height);
    if (y < top) break;
    if (top < y && y < bottom) {
      if (labels) dc.line(xpos, y, grid ? xother : xpos + len, y);
      else if (!grid) dc.line(xpos, y, xpos - 8 * u, y);
    }
    if (labels && std::abs(y - lastY) > gap) {
      int lx = xpos - 5 * u;
      PRINT_R(dc, lx, y - 10 * u, LabelText(fixed ? "(F5.1)" : "(ES8.1)", t));
      if (earlier) gap = std::abs(y - lastY) - 10 * u;
      earlier = true;
      lastY = y;
    }
    t += s;
  }
}

namespace {

struct MarkPoint {
  signed char dx, dy;
  bool draw;
};
// Each shape: up to nine points in units of GraphUnit; the list ends early
// at a point (0, 0) that is not drawn.
constexpr MarkPoint M(int dx, int dy) { return {static_cast<signed char>(dx), static_cast<signed char>(dy), false}; }
constexpr MarkPoint L(int dx, int dy) { return {static_cast<signed char>(dx), static_cast<signed char>(dy), true}; }
constexpr MarkPoint E = {0, 0, false};
constexpr MarkPoint Shapes[16][9] = {
    {M(0, 3), L(3, 0), L(0, -3), L(-3, 0), L(0, 3), E, E, E, E},
    {M(0, 3), L(2, -2), L(-2, -2), L(0, 3), E, E, E, E, E},
    {M(2, 2), L(2, -2), L(-2, -2), L(-2, 2), L(2, 2), E, E, E, E},
    {M(2, 2), L(-2, 2), L(0, -3), L(2, 2), E, E, E, E, E},
    {M(1, 2), L(2, 1), L(2, -1), L(1, -2), L(-1, -2), L(-2, -1), L(-2, 1), L(-1, 2), L(1, 2)},
    {M(0, -3), L(2, 3), L(-3, -1), L(3, -1), L(-2, 3), L(0, -3), E, E, E},
    {M(0, 4), L(0, -5), M(4, 0), L(-5, 0), E, E, E, E, E},
    {M(3, 3), L(-4, -4), M(3, -3), L(-4, 4), E, E, E, E, E},
    {M(0, 5), L(5, 0), L(0, -5), L(-5, 0), L(0, 5), E, E, E, E},
    {M(0, 4), L(4, -4), L(-4, -4), L(0, 4), E, E, E, E, E},
    {M(3, 3), L(3, -3), L(-3, -3), L(-3, 3), L(3, 3), E, E, E, E},
    {M(4, 3), L(-4, 3), L(0, -5), L(4, 3), E, E, E, E, E},
    {M(2, 4), L(4, 2), L(4, -2), L(2, -4), L(-2, -4), L(-4, -2), L(-4, 2), L(-2, 4), L(2, 4)},
    {M(0, -4), L(3, 4), L(-4, -1), L(4, -1), L(-3, 4), L(0, -4), E, E, E},
    {M(0, 5), L(0, -6), M(5, 0), L(-6, 0), E, E, E, E, E},
    {M(4, 4), L(-5, -5), M(4, -4), L(-5, 5), E, E, E, E, E},
};

int Nint(double v) { return static_cast<int>(std::round(v)); }

}  // namespace

void PLOT_MARK(Canvas& dc, int x, int y, int k) {
  if (k < 1) return;
  const int u = GraphUnit;
  const MarkPoint* shape = Shapes[(k - 1) % 16];
  int px = x, py = y;
  for (int i = 0; i < 9; ++i) {
    const MarkPoint& p = shape[i];
    if (p.dx == 0 && p.dy == 0) break;
    const int nx = x + p.dx * u, ny = y + p.dy * u;
    if (p.draw) dc.line(px, py, nx, ny);
    px = nx;
    py = ny;
  }
}

void ARROW(Canvas& dc, int x, int y, float dx, float dy, float l) {
  const double r = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  if (!(r > 0.0) || !std::isfinite(r) || !std::isfinite(l)) return;
  const double f = l / r;
  const int tx = Nint(x + f * dx), ty = Nint(y + f * dy);
  const double px = x + (f / 1.5) * dx, py = y + (f / 1.5) * dy;
  const double h = f / 10;
  dc.line(tx, ty, Nint(px - h * dy), Nint(py + h * dx));
  dc.line(tx, ty, Nint(px + h * dy), Nint(py - h * dx));
  dc.line(tx, ty, x, y);
}

}  // namespace solvarion::ui
