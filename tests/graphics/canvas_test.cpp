// The drawing surface: the recording canvas's transcript, clipping geometry,
// the painter canvas's text anchor, clip and saved state, and the metafile.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/window/metric_fonts.h"
#include "graphics/canvas.h"
#include "graphics/clip_geometry.h"
#include "graphics/emf_writer.h"
#include "graphics/painter_canvas.h"
#include "graphics/recording_canvas.h"
#include "tests/app/app_test_support.h"

using namespace solvarion::ui;

namespace {

TEST(RecordingCanvas, RecordsEveryCallAndTheTextsWithTheirFont) {
  RecordingCanvas dc(200, 100, 96);
  dc.setPen(0x0000FF, 2, PenStyle::Dash);
  dc.setBrush(-1);
  dc.line(0, 0, 10, 5);
  dc.polygon({{0, 0}, {4, 0}, {4, 4}});
  dc.rectangle(1, 2, 3, 4);
  dc.setFont("Arial", 16, true, false, 900);
  dc.setTextColour(0x00FF00);
  dc.save();
  dc.setFont("Courier New", 10, false, true, 0);
  dc.setClip({0, 0, 50, 50});
  dc.text(5, 6, "inner");
  dc.clearClip();
  dc.restore();
  dc.text(7, 8, "outer");
  EXPECT_EQ(dc.transcript(),
            "pen #0000FF 2 dash\n"
            "brush none\n"
            "polyline 0,0 10,5\n"
            "polygon 0,0 4,0 4,4\n"
            "rectangle 1 2 3 4\n"
            "font Arial 16 bold angle 900\n"
            "textcolour #00FF00\n"
            "save\n"
            "font Courier New 10 italic\n"
            "clip 0 0 50 50\n"
            "text 5 6 inner\n"
            "noclip\n"
            "restore\n"
            "text 7 8 outer\n");
  ASSERT_EQ(dc.texts().size(), 2u);
  EXPECT_EQ(dc.texts()[0].face, "Courier New");
  EXPECT_TRUE(dc.texts()[0].italic);
  // Restored: the font of before the save.
  EXPECT_EQ(dc.texts()[1].face, "Arial");
  EXPECT_EQ(dc.texts()[1].height, 16);
  EXPECT_EQ(dc.texts()[1].angleTenths, 900);
  EXPECT_EQ(dc.texts()[1].colour, 0x00FF00);
  // Fixed extents: half a height per character, one height high.
  EXPECT_EQ(dc.textExtent("abcd"), (CanvasPoint{32, 16}));
  EXPECT_EQ(dc.dpiY(), 96);
  EXPECT_DOUBLE_EQ(dc.unitsPerCm(), 96 / 2.54);
}

TEST(ClipGeometry, LinesAndPolygonsAreCutToTheRectangle) {
  const CanvasRect clip{0, 0, 11, 11};  // 0..10 inclusive
  using Pieces = std::vector<std::vector<CanvasPoint>>;
  struct Case {
    std::vector<CanvasPoint> line;
    Pieces expected;
  };
  const std::vector<Case> cases = {
      {{{1, 1}, {5, 5}, {9, 1}}, {{{1, 1}, {5, 5}, {9, 1}}}},          // inside: unchanged
      {{{-10, 5}, {20, 5}}, {{{0, 5}, {10, 5}}}},                      // across: both ends cut
      {{{-5, -5}, {-1, 20}}, {}},                                      // outside
      {{{5, 5}, {5, 20}, {8, 20}, {8, 5}}, {{{5, 5}, {5, 10}}, {{8, 10}, {8, 5}}}},  // leaves and comes back
  };
  for (const Case& c : cases) EXPECT_EQ(ClipPolyline(c.line, clip), c.expected);
  EXPECT_TRUE(ClipPolyline({{1, 1}, {5, 5}}, {5, 5, 5, 9}).empty()) << "an empty clip shows nothing";

  const auto cut = ClipPolygon({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, clip);
  EXPECT_EQ(cut, (std::vector<CanvasPoint>{{0, 0}, {5, 0}, {5, 5}, {0, 5}}));
  EXPECT_TRUE(ClipPolygon({{20, 20}, {30, 20}, {30, 30}}, clip).empty());
  EXPECT_EQ(Intersect({0, 0, 10, 10}, {5, 5, 20, 20}), (CanvasRect{5, 5, 10, 10}));
  EXPECT_FALSE(Intersect({0, 0, 10, 10}, {10, 0, 20, 10}));
}

// The rows and columns of IMAGE that hold a pixel darker than white.
struct Ink {
  int top = -1, bottom = -1, left = -1, right = -1;
};
Ink InkOf(const QImage& image) {
  Ink ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) {
        if (ink.top < 0) ink.top = y;
        ink.bottom = y;
        if (ink.left < 0 || x < ink.left) ink.left = x;
        ink.right = std::max(ink.right, x);
      }
  return ink;
}

// The three measured faces are drawn with their metric twins, named, not
// with what the machine's font configuration substitutes for the names (the
// set-up script installs them: Debian fonts-liberation2).
TEST(PainterCanvas, MeasuredFacesAreDrawnWithTheirMetricTwins) {
  apptest::App();
  const struct {
    const char* face;
    const char* twin;
  } cases[] = {{"Arial", "Liberation Sans"},
               {"Times New Roman", "Liberation Serif"},
               {"Courier New", "Liberation Mono"},
               {" arial  ", "Liberation Sans"},
               {"COURIER NEW", "Liberation Mono"}};
  for (const auto& c : cases) {
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    PainterCanvas dc(painter);
    dc.setFont(c.face, 20, false, false, 0);
    EXPECT_EQ(QFontInfo(painter.font()).family().toStdString(), c.twin) << "'" << c.face << "'";
  }
  EXPECT_EQ(DrawnFamily("DejaVu Sans").toStdString(), "DejaVu Sans");  // any other face as named
}

TEST(PainterCanvas, TextHangsFromItsTopLeftCorner) {
  apptest::App();
  QImage image(120, 80, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PainterCanvas dc(painter);
    dc.setFont("Arial", 20, false, false, 0);
    // Measured in the face the program draws Arial with, whatever stands in
    // for "Arial" on this machine.
    ASSERT_EQ(QFontInfo(painter.font()).family().toStdString(), "Liberation Sans");
    dc.setTextColour(0);
    dc.text(30, 20, "HH");
    const CanvasPoint extent = dc.textExtent("HH");
    EXPECT_GT(extent.x, 10);
    EXPECT_GE(extent.y, 20);
  }
  const Ink ink = InkOf(image);
  // Capitals start a little below the cell's top and end above its bottom.
  EXPECT_GE(ink.top, 20);
  EXPECT_LT(ink.top, 20 + 10);
  EXPECT_LT(ink.bottom, 20 + 20);
  EXPECT_GE(ink.left, 30);
  EXPECT_LT(ink.left, 30 + 5);
}

// A case title with µ, ° and × is drawn as those characters whether the
// case is written in Latin-1 (one byte each) or in UTF-8 (two bytes each):
// the same picture, not "Âµ".
TEST(PainterCanvas, CaseTextsAreDrawnInTheEncodingTheyAreWrittenIn) {
  apptest::App();
  const std::string latin1 = "1 \xB5" "M at 25 \xB0" "C, 2 \xD7 10";
  const std::string utf8 = "1 \xC2\xB5" "M at 25 \xC2\xB0" "C, 2 \xC3\x97 10";
  auto draw = [](const std::string& text, CanvasPoint& extent) {
    QImage image(300, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas dc(painter);
    dc.setFont("Arial", 16, false, false, 0);
    dc.setTextColour(0);
    dc.text(5, 5, text);
    extent = dc.textExtent(text);
    painter.end();
    return image;
  };
  CanvasPoint a, b;
  const QImage one = draw(latin1, a), two = draw(utf8, b);
  EXPECT_EQ(a.x, b.x);
  EXPECT_TRUE(one == two) << "the UTF-8 title is drawn otherwise than the Latin-1 one";
}

TEST(PainterCanvas, ClipAndSavedStateHoldUntilRestored) {
  apptest::App();
  QImage image(100, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PainterCanvas dc(painter);
    dc.setPen(0x0000FF, 1, PenStyle::Solid);  // red
    dc.save();
    dc.setClip({20, 20, 60, 60});
    dc.setPen(0xFF0000, 1, PenStyle::Solid);  // blue
    dc.line(0, 40, 99, 40);
    dc.restore();
    dc.line(0, 80, 99, 80);  // red again and no clip
    dc.setBrush(0x00FF00);
    dc.polygon({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
  }
  EXPECT_EQ(image.pixel(10, 40), qRgb(255, 255, 255)) << "outside the clip";
  EXPECT_EQ(image.pixel(40, 40), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(10, 80), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(90, 80), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(10, 10), qRgb(0, 255, 0)) << "the polygon is filled with the brush";
}

TEST(MetafileCanvas, ShapesClipAndStateReachTheFile) {
  apptest::App();
  namespace fs = std::filesystem;
  const fs::path path = fs::temp_directory_path() / ("solvarion-canvas-" + std::to_string(::getpid()) + ".emf");
  MetafileCanvas emf(path.string(), 25600, 19200, MetafileDescription("canvas"), 1024, 768, 40.96);
  if (!emf.ok()) GTEST_SKIP() << "no metafile support in this build";
  EXPECT_EQ(emf.dpiX(), 104);
  emf.save();
  emf.setClip({100, 100, 200, 200});
  emf.setBrush(0x00FF00);
  emf.polygon({{50, 50}, {150, 50}, {150, 150}, {50, 150}});
  emf.polyline({{0, 150}, {1000, 150}});
  emf.text(10, 10, "outside: dropped");
  emf.restore();
  emf.text(10, 10, "inside");
  // Measured even where the library measures nothing: about as wide as high.
  emf.setFont("Arial", 40, false, false, 0);
  const CanvasPoint extent = emf.textExtent("MM");
  EXPECT_GT(extent.x, 40);
  EXPECT_LT(extent.x, 160);
  EXPECT_GE(extent.y, 40);
  ASSERT_TRUE(emf.close());
  EXPECT_GT(fs::file_size(path), 100u);
  fs::remove(path);
}

}  // namespace
