// Enhanced metafiles through libEMF, which writes the records of the format
// (header with frame and description, objects, drawing records, end of file)
// behind the platform-neutral drawing calls it offers. Only this unit sees
// its Win32-style declarations.
#include "graphics/emf_writer.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/dialogs/shown_text.h"
#include "app/window/metric_fonts.h"
#include "engine/base/user_files.h"
#include "graphics/clip_geometry.h"

#ifdef SOLVARION_HAVE_LIBEMF
#include <libEMF/emf.h>
// The library's headers define min and max as macros.
#undef min
#undef max
#endif

namespace solvarion::ui {

namespace {

// TEXT as the Latin-1 bytes of the characters it shows; a character beyond
// Latin-1 becomes "?".
[[maybe_unused]] std::string Latin1Bytes(const std::string& text) {
  const QByteArray b = ShownText(text).toLatin1();
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

}  // namespace

std::string MetafileDescription(const std::string& name) {
  std::string d = "Solvarion";
  d += '\0';
  d += name.substr(0, 250);
  d += '\0';
  d += '\0';
  return d;
}

#ifdef SOLVARION_HAVE_LIBEMF

struct MetafileCanvas::Impl {
  Channel file;  // the user's file, put in place only when complete
  int error = 0;  // the system's error number of a failed creation
  HDC dc = 0;    // handles are numbers here; 0 is none
  HGDIOBJ pen = 0, brush = 0, font = 0;
  void Replace(HGDIOBJ& held, HGDIOBJ next) {
    SelectObject(dc, next);
    if (held) DeleteObject(held);
    held = next;
  }
};

MetafileCanvas::MetafileCanvas(const std::string& path, int frameWidth, int frameHeight,
                               const std::string& description, int logicalWidth, int logicalHeight,
                               double unitsPerCm)
    : impl_(std::make_unique<Impl>()),
      logicalWidth_(logicalWidth),
      logicalHeight_(logicalHeight),
      unitsPerCm_(unitsPerCm) {
  RECT frame{0, 0, frameWidth, frameHeight};
  if (!OpenUserFile(impl_->file, path)) {
    impl_->error = errno;
    return;
  }
  impl_->dc = CreateEnhMetaFileWithFILEA(0, impl_->file.stream(), &frame, description.c_str());
  if (!impl_->dc) return;
  // The logical drawing area fills the frame: device pixels of the frame
  // from the reference device's size in millimetres and in pixels.
  const int horzRes = GetDeviceCaps(impl_->dc, HORZRES), horzSize = GetDeviceCaps(impl_->dc, HORZSIZE);
  const int vertRes = GetDeviceCaps(impl_->dc, VERTRES), vertSize = GetDeviceCaps(impl_->dc, VERTSIZE);
  const int devW = horzSize > 0 ? static_cast<int>(frameWidth / 100.0 * horzRes / horzSize) : logicalWidth;
  const int devH = vertSize > 0 ? static_cast<int>(frameHeight / 100.0 * vertRes / vertSize) : logicalHeight;
  SetMapMode(impl_->dc, MM_ANISOTROPIC);
  SetWindowExtEx(impl_->dc, std::max(1, logicalWidth), std::max(1, logicalHeight), nullptr);
  SetViewportExtEx(impl_->dc, std::max(1, devW), std::max(1, devH), nullptr);
  SetBkMode(impl_->dc, TRANSPARENT);
  SetTextAlign(impl_->dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
  setPen(0, 1, PenStyle::Solid);
  setBrush(-1);
  setFont("Arial", 12, false, false, 0);
}

MetafileCanvas::~MetafileCanvas() { close(); }

bool MetafileCanvas::ok() const { return impl_->dc != 0; }

std::string MetafileCanvas::failure() const {
  const int code = impl_->error != 0 ? impl_->error : impl_->file.error();
  return code != 0 ? std::strerror(code) : "The metafile could not be written";
}

bool MetafileCanvas::close() {
  if (!impl_->dc) return false;
  // Select the stock objects back before the held ones are deleted.
  SelectObject(impl_->dc, GetStockObject(BLACK_PEN));
  SelectObject(impl_->dc, GetStockObject(NULL_BRUSH));
  SelectObject(impl_->dc, GetStockObject(SYSTEM_FONT));
  for (HGDIOBJ* o : {&impl_->pen, &impl_->brush, &impl_->font})
    if (*o) DeleteObject(*o), *o = 0;
  HENHMETAFILE done = CloseEnhMetaFileWithFILE(impl_->dc);
  impl_->dc = 0;
  if (!done) return false;  // the channel's end removes the unfinished file
  DeleteEnhMetaFile(done);
  return impl_->file.close();
}

void MetafileCanvas::setPen(int colour, int width, PenStyle style) {
  state_.penColour = colour;
  state_.penWidth = width;
  state_.penStyle = style;
  if (!impl_->dc) return;
  int s = PS_SOLID;
  switch (style) {
    case PenStyle::Dash: s = PS_DASH; break;
    case PenStyle::Dot: s = PS_DOT; break;
    case PenStyle::DashDot: s = PS_DASHDOT; break;
    case PenStyle::DashDotDot: s = PS_DASHDOTDOT; break;
    case PenStyle::None: s = PS_NULL; break;
    case PenStyle::Solid: break;
  }
  impl_->Replace(impl_->pen, CreatePen(s, std::max(0, width), static_cast<COLORREF>(colour)));
}

void MetafileCanvas::setBrush(int colour) {
  state_.brush = colour;
  if (!impl_->dc) return;
  if (colour < 0) {
    SelectObject(impl_->dc, GetStockObject(NULL_BRUSH));
    if (impl_->brush) DeleteObject(impl_->brush);
    impl_->brush = 0;
  } else {
    impl_->Replace(impl_->brush, CreateSolidBrush(static_cast<COLORREF>(colour)));
  }
}

void MetafileCanvas::polyline(const std::vector<CanvasPoint>& points) {
  if (!state_.clip) return drawPolyline(points);
  for (const auto& piece : ClipPolyline(points, *state_.clip)) drawPolyline(piece);
}

void MetafileCanvas::drawPolyline(const std::vector<CanvasPoint>& points) {
  if (!impl_->dc || points.size() < 2) return;
  std::vector<POINT> p;
  p.reserve(points.size());
  for (const CanvasPoint& q : points) p.push_back(POINT{q.x, q.y});
  Polyline(impl_->dc, p.data(), static_cast<INT>(p.size()));
}

void MetafileCanvas::polygon(const std::vector<CanvasPoint>& points) {
  drawPolygon(state_.clip ? ClipPolygon(points, *state_.clip) : points);
}

void MetafileCanvas::drawPolygon(const std::vector<CanvasPoint>& points) {
  if (!impl_->dc || points.size() < 3) return;
  std::vector<POINT> p;
  p.reserve(points.size());
  for (const CanvasPoint& q : points) p.push_back(POINT{q.x, q.y});
  Polygon(impl_->dc, p.data(), static_cast<INT>(p.size()));
}

void MetafileCanvas::rectangle(int left, int top, int right, int bottom) {
  if (!impl_->dc) return;
  if (!state_.clip) {
    Rectangle(impl_->dc, left, top, right, bottom);
    return;
  }
  if (const auto r = Intersect({left, top, right, bottom}, *state_.clip))
    Rectangle(impl_->dc, r->left, r->top, r->right, r->bottom);
}

void MetafileCanvas::setFont(const std::string& face, int height, bool bold, bool italic, int angleTenths) {
  state_.face = face;
  state_.fontHeight = height;
  state_.bold = bold;
  state_.italic = italic;
  state_.angleTenths = angleTenths;
  if (!impl_->dc) return;
  HFONT f = CreateFontA(-std::max(1, height), 0, angleTenths, angleTenths, bold ? FW_BOLD : FW_NORMAL,
                        italic ? 1 : 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  impl_->Replace(impl_->font, f);
}

void MetafileCanvas::setTextColour(int colour) {
  state_.textColour = colour;
  if (impl_->dc) SetTextColor(impl_->dc, static_cast<COLORREF>(colour));
}

void MetafileCanvas::text(int x, int y, const std::string& text) {
  if (state_.clip && !Contains(*state_.clip, {x, y})) return;
  // The metafile's texts are Latin-1: a UTF-8 case text is written as the
  // characters it shows (µ, °, × are Latin-1 characters).
  const std::string bytes = Latin1Bytes(text);
  if (impl_->dc && !bytes.empty())
    ExtTextOutA(impl_->dc, x, y, 0, nullptr, bytes.c_str(), static_cast<UINT>(bytes.size()), nullptr);
}

CanvasPoint MetafileCanvas::textExtent(const std::string& text) {
  SIZE s{0, 0};
  const std::string bytes = Latin1Bytes(text);
  if (impl_->dc) GetTextExtentPoint32A(impl_->dc, bytes.c_str(), static_cast<INT>(bytes.size()), &s);
  if (s.cx > 0 || text.empty()) return {s.cx, s.cy};
  // The library measures nothing: the font's own metrics at the same height
  // in device units, so layouts on the metafile match the other canvases.
  QFont f = FaceFont(state_.face);
  f.setPixelSize(std::max(1, state_.fontHeight));
  f.setBold(state_.bold);
  f.setItalic(state_.italic);
  const QFontMetrics m(f);
  return {m.horizontalAdvance(ShownText(text)), m.height()};
}

#else  // no libEMF: the canvas cannot be created

struct MetafileCanvas::Impl {};

MetafileCanvas::MetafileCanvas(const std::string&, int, int, const std::string&, int logicalWidth,
                               int logicalHeight, double unitsPerCm)
    : impl_(std::make_unique<Impl>()),
      logicalWidth_(logicalWidth),
      logicalHeight_(logicalHeight),
      unitsPerCm_(unitsPerCm) {}
MetafileCanvas::~MetafileCanvas() = default;
bool MetafileCanvas::ok() const { return false; }
std::string MetafileCanvas::failure() const { return "No metafiles in this build"; }
bool MetafileCanvas::close() { return false; }
void MetafileCanvas::setPen(int, int, PenStyle) {}
void MetafileCanvas::setBrush(int) {}
void MetafileCanvas::setTextColour(int) {}
void MetafileCanvas::polyline(const std::vector<CanvasPoint>&) {}
void MetafileCanvas::drawPolyline(const std::vector<CanvasPoint>&) {}
void MetafileCanvas::polygon(const std::vector<CanvasPoint>&) {}
void MetafileCanvas::drawPolygon(const std::vector<CanvasPoint>&) {}
void MetafileCanvas::rectangle(int, int, int, int) {}
void MetafileCanvas::setFont(const std::string&, int, bool, bool, int) {}
void MetafileCanvas::text(int, int, const std::string&) {}
CanvasPoint MetafileCanvas::textExtent(const std::string&) { return {}; }

#endif

// ---- State common to both builds ----

void MetafileCanvas::setClip(const CanvasRect& rect) {
  if (!state_.clip) {
    state_.clip = rect;
    return;
  }
  // Nothing is visible when the two do not overlap.
  state_.clip = Intersect(*state_.clip, rect).value_or(CanvasRect{rect.left, rect.top, rect.left, rect.top});
}

void MetafileCanvas::clearClip() { state_.clip.reset(); }

void MetafileCanvas::save() { saved_.push_back(state_); }

void MetafileCanvas::restore() {
  if (saved_.empty()) return;
  const State s = saved_.back();
  saved_.pop_back();
  setPen(s.penColour, s.penWidth, s.penStyle);
  setBrush(s.brush);
  setFont(s.face, s.fontHeight, s.bold, s.italic, s.angleTenths);
  setTextColour(s.textColour);
  state_.clip = s.clip;
}

int MetafileCanvas::dpiX() const { return static_cast<int>(std::lround(unitsPerCm_ * 2.54)); }

}  // namespace solvarion::ui
