// Enhanced metafiles (".emf") that other programs open: a canvas whose
// drawing goes into the file as metafile records (header, pens, fonts,
// polylines, polygons, text, end of file). The records have no clipping of
// their own: lines and polygons are cut to the clip here, and a text is
// dropped when its top-left corner lies outside it.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/canvas.h"

namespace solvarion::ui {

class MetafileCanvas : public Canvas {
 public:
  // Creates PATH with the frame FRAMEWIDTH by FRAMEHEIGHT (hundredths of a
  // millimetre) and DESCRIPTION ("Solvarion", NUL, the name, NUL, NUL); the
  // drawing area is LOGICALWIDTH by LOGICALHEIGHT device units spread over
  // the frame. ok() is false when the file could not be created.
  MetafileCanvas(const std::string& path, int frameWidth, int frameHeight, const std::string& description,
                 int logicalWidth, int logicalHeight, double unitsPerCm);
  ~MetafileCanvas() override;
  MetafileCanvas(const MetafileCanvas&) = delete;
  MetafileCanvas& operator=(const MetafileCanvas&) = delete;
  bool ok() const;
  // Writes the end record and closes the file; false when that failed.
  bool close();
  // Why the file could not be created or completed, in the system's words.
  std::string failure() const;

  void setPen(int colour, int width, PenStyle style) override;
  void setBrush(int colour) override;
  void setTextColour(int colour) override;
  void polyline(const std::vector<CanvasPoint>& points) override;
  void polygon(const std::vector<CanvasPoint>& points) override;
  void rectangle(int left, int top, int right, int bottom) override;
  void setFont(const std::string& face, int height, bool bold, bool italic, int angleTenths) override;
  void text(int x, int y, const std::string& text) override;
  CanvasPoint textExtent(const std::string& text) override;
  void setClip(const CanvasRect& rect) override;
  void clearClip() override;
  void save() override;
  void restore() override;
  double unitsPerCm() const override { return unitsPerCm_; }
  int dpiX() const override;
  int dpiY() const override { return dpiX(); }
  int width() const override { return logicalWidth_; }
  int height() const override { return logicalHeight_; }
  bool isMetafile() const override { return true; }

 private:
  // What save() keeps: the last choices, selected again by restore().
  struct State {
    int penColour = 0, penWidth = 1;
    PenStyle penStyle = PenStyle::Solid;
    int brush = -1;
    std::string face = "Arial";
    int fontHeight = 12;
    bool bold = false, italic = false;
    int angleTenths = 0;
    int textColour = 0;
    std::optional<CanvasRect> clip;
  };
  void drawPolyline(const std::vector<CanvasPoint>& points);
  void drawPolygon(const std::vector<CanvasPoint>& points);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int logicalWidth_, logicalHeight_;
  double unitsPerCm_;
  State state_;
  std::vector<State> saved_;
};

// The metafile's description block: "Solvarion", NUL, NAME (at most 250
// characters), NUL, NUL.
std::string MetafileDescription(const std::string& name);

}  // namespace solvarion::ui
