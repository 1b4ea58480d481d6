// Enhanced metafiles through libEMF, which writes the records of the format
// (header with frame and description, objects, drawing records, end of file)
// behind the platform-neutral drawing calls it offers. Only this unit sees
// its Win32-style declarations.
#include "graphics/emf_writer.h"

#include <algorithm>
#include <vector>

#ifdef SOLVARION_HAVE_LIBEMF
#include <libEMF/emf.h>
// The library's headers define min and max as macros.
#undef min
#undef max
#endif

namespace solvarion::ui {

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
  HDC dc = 0;  // handles are numbers here; 0 is none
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
  impl_->dc = CreateEnhMetaFileA(0, path.c_str(), &frame, description.c_str());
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

bool MetafileCanvas::close() {
  if (!impl_->dc) return false;
  // Select the stock objects back before the held ones are deleted.
  SelectObject(impl_->dc, GetStockObject(BLACK_PEN));
  SelectObject(impl_->dc, GetStockObject(NULL_BRUSH));
  SelectObject(impl_->dc, GetStockObject(SYSTEM_FONT));
  for (HGDIOBJ* o : {&impl_->pen, &impl_->brush, &impl_->font})
    if (*o) DeleteObject(*o), *o = 0;
  HENHMETAFILE done = CloseEnhMetaFile(impl_->dc);
  impl_->dc = 0;
  if (!done) return false;
  DeleteEnhMetaFile(done);
  return true;
}

void MetafileCanvas::setPen(int colour, int width, PenStyle style) {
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
  if (!impl_->dc || points.size() < 2) return;
  std::vector<POINT> p;
  p.reserve(points.size());
  for (const CanvasPoint& q : points) p.push_back(POINT{q.x, q.y});
  Polyline(impl_->dc, p.data(), static_cast<INT>(p.size()));
}

void MetafileCanvas::rectangle(int left, int top, int right, int bottom) {
  if (impl_->dc) Rectangle(impl_->dc, left, top, right, bottom);
}

void MetafileCanvas::setFont(const std::string& face, int height, bool bold, bool italic, int angleTenths) {
  if (!impl_->dc) return;
  HFONT f = CreateFontA(-std::max(1, height), 0, angleTenths, angleTenths, bold ? FW_BOLD : FW_NORMAL,
                        italic ? 1 : 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  impl_->Replace(impl_->font, f);
}

void MetafileCanvas::setTextColour(int colour) {
  if (impl_->dc) SetTextColor(impl_->dc, static_cast<COLORREF>(colour));
}

void MetafileCanvas::text(int x, int y, const std::string& text) {
  if (impl_->dc && !text.empty())
    ExtTextOutA(impl_->dc, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

CanvasPoint MetafileCanvas::textExtent(const std::string& text) {
  SIZE s{0, 0};
  if (impl_->dc) GetTextExtentPoint32A(impl_->dc, text.c_str(), static_cast<INT>(text.size()), &s);
  return {s.cx, s.cy};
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
bool MetafileCanvas::close() { return false; }
void MetafileCanvas::setPen(int, int, PenStyle) {}
void MetafileCanvas::setBrush(int) {}
void MetafileCanvas::polyline(const std::vector<CanvasPoint>&) {}
void MetafileCanvas::rectangle(int, int, int, int) {}
void MetafileCanvas::setFont(const std::string&, int, bool, bool, int) {}
void MetafileCanvas::setTextColour(int) {}
void MetafileCanvas::text(int, int, const std::string&) {}
CanvasPoint MetafileCanvas::textExtent(const std::string&) { return {}; }

#endif

}  // namespace solvarion::ui
