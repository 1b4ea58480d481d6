// The table graph's data: titles from the header, the rows and splines of
// the table drawn, the x and y ranges, and the automatic x window.
#include <algorithm>
#include <cmath>

#include "case/case_document.h"
#include "case/case_text.h"
#include "case/tables/table_store.h"
#include "engine/base/table_rows.h"
#include "engine/base/splines.h"
#include "graphics/graph_axes.h"
#include "tables/table_graph.h"

namespace solvarion::ui {

using namespace casetext;

TableGraphDataRecord TableGraphData;
int DrawnTable = 0;
unsigned DrawnTableVersion = 0;
TableRangesRecord TableRanges;

namespace {

std::string FirstWord(const std::string& t) { return t.substr(0, t.find(' ')); }
std::string AfterFirstWord(const std::string& t) {
  const auto b = t.find(' ');
  return b == std::string::npos ? std::string() : LeftAdjust(t.substr(b));
}

// Fits the spline of every run of rows whose x increase. A repeated x (a
// step in a hand-written table) ends one run and begins the next: each
// piece of the curve passes through its own rows, where one spline through
// all of them would have no finite values.
void FitRuns(int n, const Array1<double>& x, const Array1<double>& y, Array1<double>& b, Array1<double>& c,
             Array1<double>& d) {
  for (int first = 1; first <= n;) {
    int last = first;
    while (last < n && x(last + 1) > x(last)) ++last;
    const int m = last - first + 1;
    if (m == n) {
      CSPLIN(n, x, y, 2, b, c, d);
    } else if (m >= 2) {
      Array1<double> rx, ry, rb, rc, rd;
      for (Array1<double>* a : {&rx, &ry, &rb, &rc, &rd}) a->allocate(m);
      for (int i = 1; i <= m; ++i) {
        rx(i) = x(first + i - 1);
        ry(i) = y(first + i - 1);
      }
      CSPLIN(m, rx, ry, 2, rb, rc, rd);
      for (int i = 1; i <= m; ++i) {
        b(first + i - 1) = rb(i);
        c(first + i - 1) = rc(i);
        d(first + i - 1) = rd(i);
      }
    } else {
      b(first) = c(first) = d(first) = 0.0;  // a lone row: the curve only passes it
    }
    first = last + 1;
  }
}

}  // namespace

TableTitles TableTitlesOf(const std::string& header) {
  TableTitles t;
  t.T = Trimmed(AfterFirstWord(LeftAdjust(Left(header, 80))));
  const std::string w1 = FirstWord(t.T);
  const std::string w2 = Trimmed(Left(AfterFirstWord(t.T), 40));
  const std::string w3 = Trimmed(Left(AfterFirstWord(w2), 40));
  // The values a row holds as the run reads it: a second y column only
  // where the run reads a third value.
  t.SecondY = TableColumns(header) == 3;
  if (w1 == "TEMP") {
    t.XTitle = "Temperature";
    t.YTitle = "Rate of reaction " + FirstWord(w2) + " (A-value)";
    t.Y2Title = w3;
  } else if (w3 == "TEMP2") {
    t.XTitle = "Simulation time";
    t.YTitle = "First temperature";
    t.Y2Title = "Second temperature";
  } else {
    t.XTitle = "Simulation time";
    t.YTitle = "Temperature";
    t.Y2Title = w3;
  }
  for (std::string* s : {&t.XTitle, &t.YTitle, &t.Y2Title}) *s = Left(*s, 40);
  return t;
}

bool ReadTableGraphRows(int k, bool secondY, std::string* refused) {
  auto& d = TableGraphData;
  const std::vector<std::string> rows = TableRows(k);
  const int n = static_cast<int>(rows.size());
  d.TableGraphPoints = n;
  d.Usable = false;
  for (Array1<double>* a : {&d.X, &d.Y1, &d.Y2, &d.B1, &d.C1, &d.D1, &d.B2, &d.C2, &d.D2}) a->allocate(std::max(n, 1));
  std::vector<double> v;
  for (int i = 1; i <= n; ++i) {
    // The row as the run reads it, whole: a row it refuses (a value
    // missing, one too many, a field no number) is drawn nowhere.
    const std::string& row = rows[static_cast<std::size_t>(i - 1)];
    if (!ReadTableRow(row, secondY ? 3 : 2, v)) {
      if (refused) *refused = row;
      return false;
    }
    d.X(i) = v[0];
    d.Y1(i) = v[1];
    d.Y2(i) = secondY ? v[2] : 0.0;
  }
  FitRuns(n, d.X, d.Y1, d.B1, d.C1, d.D1);
  if (secondY) FitRuns(n, d.X, d.Y2, d.B2, d.C2, d.D2);
  d.Usable = true;
  return true;
}

void TableYRanges(bool xlog, int w, double zoom, bool secondY) {
  auto& d = TableGraphData;
  auto& r = TableRanges;
  const int n = d.TableGraphPoints;
  r.TableXFirst = n > 0 ? d.X(1) : 0.0;
  r.TableXLast = n > 0 ? d.X(n) : 0.0;
  if (xlog && n > 1 && d.X(1) == 0.0) r.TableXFirst = d.X(2);
  r.TableY1Low = 0.0;
  r.TableY1High = n > 0 ? d.Y1(1) : 0.0;
  for (int i = 1; i <= n; ++i) {
    r.TableY1Low = std::min(r.TableY1Low, d.Y1(i));
    r.TableY1High = std::max(r.TableY1High, d.Y1(i));
  }
  w = std::max(w, 1);
  SplineCursor cursor;
  auto widen = [&](double x) {
    const double y = SEVAL(n, x, d.X, d.Y1, d.B1, d.C1, d.D1, cursor);
    if (!std::isfinite(y)) return;  // a repeated x leaves the spline without values
    r.TableY1Low = std::min(r.TableY1Low, y);
    r.TableY1High = std::max(r.TableY1High, y);
  };
  if (!xlog) {
    LISCAL(r.TableXFirst, r.TableXLast, r.XFullLow, r.XFullHigh, r.XFullStep, r.TableXSteps);
    ExtendScale(r.TableXFirst, r.TableXLast, r.XFullLow, r.XFullHigh, r.XFullStep);
    r.XFullSpan = r.XFullHigh - r.XFullLow;
    const double v = r.XFullSpan / zoom;
    r.TableXOrigin = r.TableXFirst;
    if (n >= 2) {
      for (int c = 0, p = 0; c < (w + 2) / 2; ++c, p += 2) {
        const double x = r.TableXOrigin + p * v / w;
        if (x > r.TableXLast) break;
        widen(x);
      }
    }
  } else if (n >= 2 && r.TableXFirst > 0 && r.TableXFirst < r.TableXLast) {
    // From the first x to the last, in W / 2 steps of the exponent.
    const double l0 = std::log10(r.TableXFirst), l1 = std::log10(r.TableXLast);
    const int steps = std::max(1, w / 2);
    for (int i = 0; i <= steps; ++i) widen(std::pow(10.0, l0 + (l1 - l0) * i / steps));
  }
  if (secondY) {
    r.TableY2Low = 0.0;
    r.TableY2High = n > 0 ? d.Y2(1) : 0.0;
    for (int i = 1; i <= n; ++i) {
      r.TableY2Low = std::min(r.TableY2Low, d.Y2(i));
      r.TableY2High = std::max(r.TableY2High, d.Y2(i));
    }
    const double span1 = r.TableY1High - r.TableY1Low, span2 = r.TableY2High - r.TableY2Low;
    if (r.TableY1Low == r.TableY2Low && std::fabs(span2 - span1) < span1 / 10) {
      r.TableY1High = r.TableY2High = std::max(r.TableY1High, r.TableY2High);
    }
  }
  r.TableXOrigin = r.TableXFirst;
}

bool AutoXScale(bool xlog, int& level, int& width, int& position) {
  auto& d = TableGraphData;
  auto& r = TableRanges;
  if (CurrentTable < 1 || xlog || d.TableGraphPoints < 1) return false;
  const double a = d.X(1), b = d.X(d.TableGraphPoints);
  if (a == b) return false;
  int nsub = 1;
  LISCAL(a, b, r.XFullLow, r.XFullHigh, r.XFullStep, nsub);
  r.XFullSpan = r.XFullHigh - r.XFullLow;
  double z = r.XFullSpan / (b - a) * static_cast<double>(0.9f);
  if (z < 1) z = 1;
  level = static_cast<int>(std::log10(z) / 0.15051499783199063);
  width = static_cast<int>(1000.0 / z);
  position = static_cast<int>(a * 1000.0 / r.XFullSpan - width / 10);
  return true;
}

}  // namespace solvarion::ui
