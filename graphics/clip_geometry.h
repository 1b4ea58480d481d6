// Clipping of lines and polygons to a rectangle, for the canvases whose
// device has no clipping of its own (the metafile).
#pragma once
#include <optional>
#include <vector>

#include "graphics/canvas.h"

namespace solvarion::ui {

// The overlap of two rectangles; nullopt when they do not overlap.
std::optional<CanvasRect> Intersect(const CanvasRect& a, const CanvasRect& b);
bool Contains(const CanvasRect& r, CanvasPoint p);
// The pieces of the polyline POINTS inside CLIP, each with two points or more.
std::vector<std::vector<CanvasPoint>> ClipPolyline(const std::vector<CanvasPoint>& points, const CanvasRect& clip);
// The polygon POINTS cut to CLIP (Sutherland-Hodgman); empty when outside.
std::vector<CanvasPoint> ClipPolygon(const std::vector<CanvasPoint>& points, const CanvasRect& clip);

}  // namespace solvarion::ui
