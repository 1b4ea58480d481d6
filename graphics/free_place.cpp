// Free places for text beside the curves of a graph.
#include "graphics/free_place.h"

#include <algorithm>

namespace solvarion::ui {

void ShapeRecorder::polyline(const std::vector<CanvasPoint>& points) {
  for (std::size_t i = 1; i < points.size(); ++i) segments_.push_back({points[i - 1], points[i]});
  // A lone point becomes a segment of zero length, which Crosses then tests as a point; an empty
  // list adds nothing.
  if (points.size() == 1) segments_.push_back({points[0], points[0]});
}

void ShapeRecorder::polygon(const std::vector<CanvasPoint>& points) {
  polyline(points);
  // With only two points the closing side would repeat the first one backwards.
  if (points.size() > 2) segments_.push_back({points.back(), points.front()});
}

void ShapeRecorder::rectangle(int left, int top, int right, int bottom) {
  polygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

void ShapeRecorder::text(int x, int y, const std::string& text) {
  const CanvasPoint e = textExtent(text);
  rectangle(x, y, x + e.x, y + e.y);
}

bool Crosses(const Segment& s, const CanvasRect& r) {
  // Liang-Barsky: the part of the segment inside the rectangle, if any.
  const double x0 = s.a.x, y0 = s.a.y, dx = s.b.x - x0, dy = s.b.y - y0;
  // t0 to t1 is the part of the segment, as fractions from a to b, that no side has cut off yet.
  // From (0,5) to (10,5) with left 4, right 6, top 0, bottom 10, t0 rises to 0.4 and t1 falls to
  // 0.6, so it crosses.
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - r.left, r.right - x0, y0 - r.top, r.bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;  // parallel to this side and outside it
      continue;
    }
    const double t = q[i] / p[i];
    // With p negative the segment enters across this side, otherwise it leaves.
    if (p[i] < 0.0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    // Equal values pass, so touching a corner counts.
    if (t0 > t1) return false;
  }
  return true;
}

bool Overlap(const CanvasRect& a, const CanvasRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool FirstFreePlace(const std::vector<CanvasRect>& candidates, const std::vector<Segment>& segments,
                    const std::vector<CanvasRect>& taken, CanvasRect& chosen) {
  // Earlier candidates win; chosen stays unchanged when none is free.
  for (const CanvasRect& c : candidates) {
    const bool covered = std::any_of(segments.begin(), segments.end(), [&](const Segment& s) { return Crosses(s, c); }) ||
                         std::any_of(taken.begin(), taken.end(), [&](const CanvasRect& t) { return Overlap(t, c); });
    if (!covered) {
      chosen = c;
      return true;
    }
  }
  return false;
}

}  // namespace solvarion::ui
