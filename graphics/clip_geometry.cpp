// Clipping to a rectangle: Liang-Barsky for segments, Sutherland-Hodgman for
// polygons. The clip's right and bottom edges lie just outside it.
#include "graphics/clip_geometry.h"

#include <algorithm>
#include <cmath>

namespace solvarion::ui {

namespace {

// Cuts lines and polygons to a rectangle in floating point and rounds the results back to device
// units. Since right and bottom lie outside the rectangle, the last column and row kept are right
// - 1 and bottom - 1. A polyline is cut segment by segment and the parts that join are collected
// into pieces, so one line can give several. A polygon is cut by one edge after another and stays
// a single outline. An empty clip gives an empty result.
CanvasPoint Round(double x, double y) {
  return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

// The part of segment A-B inside [x0,x1] x [y0,y1]; false when none.
bool ClipSegment(CanvasPoint a, CanvasPoint b, const CanvasRect& c, CanvasPoint& outA, CanvasPoint& outB) {
  const double x0 = c.left, x1 = c.right - 1, y0 = c.top, y1 = c.bottom - 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t0 = 0.0, t1 = 1.0;
  // Edges in the order left, right, top, bottom: p is negative where the segment heads inward
  // across the edge, and q is how far A lies inside it.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: wholly outside it or not limited by it. A segment of zero length
    // takes this path for all four edges.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // Entering raises the start, leaving lowers the end. From (-10,5) to (10,5) with left at 0, t
    // is -10 / -20 = 0.5, so the part kept starts at (0,5).
    if (p[i] < 0.0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  outA = t0 == 0.0 ? a : Round(a.x + t0 * dx, a.y + t0 * dy);
  outB = t1 == 1.0 ? b : Round(a.x + t1 * dx, a.y + t1 * dy);
  return true;
}

}  // namespace

std::optional<CanvasRect> Intersect(const CanvasRect& a, const CanvasRect& b) {
  CanvasRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  // Rectangles that merely touch do not overlap: a right of 10 and a left of 10 share no column.
  if (r.left >= r.right || r.top >= r.bottom) return std::nullopt;
  return r;
}

bool Contains(const CanvasRect& r, CanvasPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

std::vector<std::vector<CanvasPoint>> ClipPolyline(const std::vector<CanvasPoint>& points, const CanvasRect& clip) {
  std::vector<std::vector<CanvasPoint>> pieces;
  if (clip.left >= clip.right || clip.top >= clip.bottom) return pieces;
  std::vector<CanvasPoint> run;
  auto flush = [&] {
    // The clear after the move matters: a moved-from vector has no promised content, and the next
    // piece must start empty.
    if (run.size() >= 2) pieces.push_back(std::move(run));
    run.clear();
  };
  for (std::size_t i = 1; i < points.size(); ++i) {
    CanvasPoint a, b;
    if (!ClipSegment(points[i - 1], points[i], clip, a, b)) {
      flush();
      continue;
    }
    // A segment extends the piece only if it starts where the last one ended; otherwise a new
    // piece begins at its entry point.
    if (run.empty() || !(run.back() == a)) {
      flush();
      run.push_back(a);
    }
    run.push_back(b);
    if (!(b == points[i])) flush();  // the line leaves the clip here
  }
  flush();
  return pieces;
}

std::vector<CanvasPoint> ClipPolygon(const std::vector<CanvasPoint>& points, const CanvasRect& clip) {
  if (clip.left >= clip.right || clip.top >= clip.bottom) return {};
  struct P {
    double x, y;
  };
  std::vector<P> poly;
  for (const CanvasPoint& p : points) poly.push_back({double(p.x), double(p.y)});
  const double edges[4] = {double(clip.left), double(clip.right - 1), double(clip.top), double(clip.bottom - 1)};
  // Each pass cuts by one edge and feeds the next: left, right, top, bottom. The coordinates stay
  // unrounded between passes, so rounding errors do not add up.
  for (int e = 0; e < 4 && !poly.empty(); ++e) {
    auto inside = [&](const P& p) {
      switch (e) {
        case 0: return p.x >= edges[0];
        case 1: return p.x <= edges[1];
        case 2: return p.y >= edges[2];
        default: return p.y <= edges[3];
      }
    };
    auto cross = [&](const P& a, const P& b) {
      // Called just for two points on opposite sides of the edge, so the divisor is not zero. With
      // the left edge at 0, a.x = -5 and b.x = 15 give t = 0.25.
      const double t = e < 2 ? (edges[e] - a.x) / (b.x - a.x) : (edges[e] - a.y) / (b.y - a.y);
      return P{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    };
    std::vector<P> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const P& cur = poly[i];
      // The first point's predecessor is the last point, which closes the outline.
      const P& prev = poly[(i + poly.size() - 1) % poly.size()];
      if (inside(cur)) {
        // The crossing goes in before the current point to keep the outline's order.
        if (!inside(prev)) out.push_back(cross(prev, cur));
        out.push_back(cur);
      } else if (inside(prev)) {
        out.push_back(cross(prev, cur));
      }
    }
    poly = std::move(out);
  }
  std::vector<CanvasPoint> result;
  for (const P& p : poly) result.push_back(Round(p.x, p.y));
  return result;
}

}  // namespace solvarion::ui
