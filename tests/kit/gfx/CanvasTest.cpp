#include "kit/gfx/CairoCanvas.h"
#include "kit/gfx/RecordingCanvas.h"
#include "kit/gfx/TextMetrics.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {
namespace {

const Pixel kRed{255, 0, 0, 255};
const Pixel kWhite{255, 255, 255, 255};

std::vector<std::string> lines(const RecordingCanvas& canvas) {
  std::vector<std::string> out;
  for (const auto& c : canvas.commands()) out.push_back(c.describe());
  return out;
}

TEST(RecordingCanvas, RecordsDrawingInOrderWithTheStateAtTheTime) {
  RecordingCanvas canvas;
  canvas.save();
  canvas.translate(10, 20);
  canvas.setFillColor(Color::hex(0xff0000));
  canvas.fillRect({0, 0, 5, 5});
  canvas.scale(2, 2);
  canvas.setStrokeColor(Color::hex(0x0000ff, 0.5));
  canvas.setLineWidth(3);
  canvas.setLineCap(LineCap::round);
  canvas.setLineDash({4, 2}, 1);
  canvas.moveTo({0, 0});
  canvas.lineTo({4, 0});
  canvas.quadTo({4, 4}, {0, 4});
  canvas.closePath();
  canvas.fillRect({1, 1, 1, 1});  // leaves the path being built alone
  canvas.strokePath();
  canvas.restore();
  canvas.addRoundedRect({0, 0, 10, 4}, 5);
  canvas.clipToPath();
  canvas.drawText("支付 \"ok\"", Rect{0, 0, 100, 20}, Font::boldSystem(14), Color::white(), TextAlignment::Center);
  canvas.drawImage(Image(4, 2, 2), {1, 2, 2, 1});

  EXPECT_EQ(lines(canvas), (std::vector<std::string>{
                               "fillRect {0, 0, 5, 5} fill #ff0000ff transform [1 0 0 1 10 20]",
                               "fillRect {1, 1, 1, 1} fill #ff0000ff transform [2 0 0 2 10 20]",
                               "strokePath [M 0 0, L 4 0, Q 4 4 0 4, Z] stroke #0000ff80 width 3 cap round join "
                               "miter dash [4 2] phase 1 transform [2 0 0 2 10 20]",
                               "clipPath [RR {0, 0, 10, 4} r 2]",
                               "drawText \"支付 \\\"ok\\\"\" in {0, 0, 100, 20} font System-Bold 14 color #ffffffff "
                               "center",
                               "drawImage 4x2@2x in {1, 2, 2, 1}",
                           }));
  EXPECT_TRUE(canvas.currentPath().empty());
  EXPECT_EQ(canvas.state(), CanvasState{});
  ASSERT_EQ(canvas.all<draw::DrawText>().size(), 1u);
  EXPECT_EQ(canvas.all<draw::DrawText>()[0].font, Font::boldSystem(14));
}

TEST(RecordingCanvas, IgnoresCallsThatCannotBeDrawn) {
  RecordingCanvas canvas;
  canvas.restore();              // no save
  canvas.scale(0, 1);            // not invertible
  canvas.setLineDash({-1, 2});   // negative length
  canvas.setLineWidth(-4);
  canvas.strokeRect({0, 0, 1, 1});
  EXPECT_EQ(lines(canvas), std::vector<std::string>{"strokeRect {0, 0, 1, 1} stroke #000000ff width 0 cap butt join miter"});
}

class Cairo : public ::testing::Test {
protected:
  // 40 x 30 points at 2 pixels a point, white.
  CairoCanvas canvas{80, 60, 2};
  void SetUp() override {
    canvas.setFillColor(Color::white());
    canvas.fillRect({0, 0, 40, 30});
  }
  // The pixels that are no longer white, as a bounding box in points.
  Rect inked(const Image& image) {
    int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != kWhite) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (x1 < 0) return {};
    return {x0 / 2.0, y0 / 2.0, (x1 + 1 - x0) / 2.0, (y1 + 1 - y0) / 2.0};
  }
};

TEST_F(Cairo, FilledRectIsExactlyItsPixelsInTheFillColour) {
  canvas.save();
  canvas.translate(5, 5);
  canvas.setFillColor(Color::hex(0xff0000));
  canvas.fillRect({2, 3, 10, 4});
  canvas.restore();
  Image image = canvas.image();
  ASSERT_EQ(image.width(), 80);
  ASSERT_EQ(image.scale(), 2);
  EXPECT_EQ(image.size(), (Size{40, 30}));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) {
      bool inside = x >= 14 && x < 34 && y >= 16 && y < 24;
      ASSERT_EQ(image.pixel(x, y), inside ? kRed : kWhite) << x << "," << y;
    }
}

TEST_F(Cairo, ClipAndRoundedPathLimitWhatIsFilled) {
  canvas.setFillColor(Color::hex(0xff0000));
  canvas.save();
  canvas.clipToRect({0, 0, 20, 30});
  canvas.addRoundedRect({10, 10, 20, 10}, 5);
  canvas.fillPath();
  canvas.restore();
  Image image = canvas.image();
  EXPECT_EQ(inked(image), (Rect{10, 10, 10, 10}));
  EXPECT_EQ(image.pixel(2 * 15, 2 * 15), kRed);
  EXPECT_EQ(image.pixel(2 * 10, 2 * 10), kWhite);  // the rounded corner
}

TEST_F(Cairo, ChineseTextInksWithinTheBoxTheMetricsGiveIt) {
  const Font font = Font::system(12);
  canvas.drawText("支付成功", Point{2, 1}, font, Color::black());
  Image image = canvas.image();
  Rect ink = inked(image);
  ASSERT_FALSE(ink.isEmpty());
  Rect box{2, 1, TextMetrics::width("支付成功", font), font.lineHeight()};
  EXPECT_EQ(box.width(), 48);  // wider than the canvas: the last character is cut off
  EXPECT_GE(ink.minX(), box.minX());
  EXPECT_GE(ink.minY(), box.minY());
  EXPECT_LE(ink.maxY(), box.maxY());
  EXPECT_GT(ink.width(), 30);
}

// The face has no emoji: a picture character, or a symbol the face has no glyph for, is
// a small yellow face in its cell, never an empty box; a character the face has is drawn
// as itself.
TEST_F(Cairo, EmojiTheFaceLacksAreDrawnAsAFace) {
  const Font font = Font::system(16);
  auto yellowIn = [&](const char* text) {
    CairoCanvas c{40, 40, 2};
    c.setFillColor(Color::white());
    c.fillRect({0, 0, 20, 20});
    c.drawText(text, Point{2, 1}, font, Color::black());
    Image image = c.image();
    int yellow = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        Pixel p = image.pixel(x, y);
        yellow += p.red > 200 && p.green > 160 && p.blue < 120;
      }
    return yellow;
  };
  EXPECT_GT(yellowIn("\U0001F600"), 20);
  EXPECT_GT(yellowIn("\u2764"), 20) << "a dingbat the face lacks";
  EXPECT_EQ(yellowIn("支"), 0);
  EXPECT_EQ(yellowIn("\u2192"), 0) << "an arrow the face has";
}

// Latin text in Arial is drawn with the Latin face, each glyph in the cell the metrics
// give it: "Tarnwel" comes out as the face itself sets it, "iiii" inks a quarter of the
// width "WWWW" does, and CJK after Latin is drawn (with the CJK face) in its own cells.
TEST_F(Cairo, LatinTextInArialIsDrawnWithTheLatinFaceInItsMeasuredCells) {
  const Font arial = Font::named("ArialMT", 10);
  canvas.drawText("Tarnwel", Point{2, 1}, arial, Color::black());
  const Image drawn = canvas.image();

  // The same word shown by cairo with the Latin face in one go, on the same baseline.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 60);
  cairo_surface_set_device_scale(surface, 2, 2);
  cairo_t* cr = cairo_create(surface);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, CairoCanvas::kLatinFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 10);
  cairo_move_to(cr, 2, 1 + TextMetrics::baseline(arial));
  cairo_show_text(cr, "Tarnwel");
  cairo_surface_flush(surface);
  int inkedPixels = 0, differing = 0;
  for (int y = 0; y < 60; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                        y * cairo_image_surface_get_stride(surface));
    for (int x = 0; x < 80; ++x) {
      const int reference = static_cast<int>(row[x] & 0xff), ours = drawn.pixel(x, y).blue;
      inkedPixels += reference < 128;
      differing += std::abs(reference - ours) > 64;
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  EXPECT_GT(inkedPixels, 100);
  EXPECT_LT(differing, inkedPixels / 20);
  Rect ink = inked(drawn);
  EXPECT_GE(ink.minX(), 2);
  EXPECT_LE(ink.maxX(), 2 + TextMetrics::width("Tarnwel", arial) + 0.5);

  auto inkOf = [&](const char* text) {
    CairoCanvas c{80, 60, 2};
    c.setFillColor(Color::white());
    c.fillRect({0, 0, 40, 30});
    c.drawText(text, Point{2, 1}, arial, Color::black());
    return inked(c.image());
  };
  EXPECT_LT(inkOf("iiii").width() * 3, inkOf("WWWW").width());
  // Inks from the first letter into the CJK cells that follow the Latin ones, to their end.
  const double latin = TextMetrics::width("Tw", arial);
  const Rect mixed = inkOf("Tw支付");
  EXPECT_LT(mixed.minX(), 3);
  EXPECT_GT(mixed.maxX(), 2 + latin + 15);
  EXPECT_LE(mixed.maxX(), 2 + latin + 20 + 0.5);
}

TEST_F(Cairo, TextInARectWrapsAndAligns) {
  const Font font = Font::system(10);
  // Two lines of two characters, right aligned in a 25-point box: ink from x = 5 to 25.
  canvas.drawText("支付成功", Rect{0, 0, 25, 24}, font, Color::black(), TextAlignment::Right);
  Rect ink = inked(canvas.image());
  EXPECT_GE(ink.minX(), 5);
  EXPECT_LE(ink.maxX(), 25);
  EXPECT_GT(ink.maxY(), 12);  // the second line
  EXPECT_LE(ink.maxY(), 24);
}

TEST_F(Cairo, DrawsImagesStretchedOverTheirRect) {
  canvas.drawImage(Image::solid({1, 1}, Color::hex(0xff0000), 1), {10, 10, 8, 4});
  Image image = canvas.image();
  EXPECT_EQ(inked(image), (Rect{10, 10, 8, 4}));
  EXPECT_EQ(image.pixel(2 * 14, 2 * 12), kRed);
}

TEST_F(Cairo, BadCallsDoNotSpoilTheRestOfTheDrawing) {
  canvas.restore();
  canvas.scale(0, 0);
  canvas.setLineDash({0, 0});
  canvas.drawText("\xff\xfe bad \xc0", Point{0, 0}, Font::system(10), Color::black());
  canvas.drawText("x", Point{0, 0}, Font::system(0), Color::black());
  canvas.moveTo({NAN, 1});
  canvas.setFillColor(Color::hex(0xff0000));
  canvas.fillRect({30, 20, 10, 10});
  EXPECT_EQ(canvas.image().pixel(70, 50), kRed);
}

// A blur softens a sharp edge inside its box (in the current transform, in points), as
// much on the one side as on the other, and leaves everything outside the box as it was.
TEST_F(Cairo, BlurSoftensWhatIsDrawnInsideItsBoxAlone) {
  canvas.setFillColor(Color::black());
  canvas.fillRect({20, 0, 20, 30});  // white on the left half, black on the right
  const Image sharp = canvas.image();
  canvas.save();
  canvas.translate(10, 5);
  canvas.blur({0, 0, 20, 20}, 2);  // the box {10, 5, 20, 20}: across the edge at x 20
  canvas.restore();
  const Image soft = canvas.image();
  auto grey = [&](double x, double y) { return soft.pixel(static_cast<int>(2 * x), static_cast<int>(2 * y)).red; };
  // At the edge, mid-grey from both sides; a blur radius away, lighter or darker.
  EXPECT_NEAR(grey(19.75, 15), 150, 25);
  EXPECT_NEAR(grey(20.25, 15), 105, 25);
  EXPECT_GT(grey(18, 15), grey(19.75, 15));
  EXPECT_LT(grey(18, 15), 255);
  EXPECT_LT(grey(22, 15), grey(20.25, 15));
  EXPECT_GT(grey(22, 15), 0);
  // Far from the edge inside the box, and outside the box, nothing changes.
  EXPECT_EQ(grey(11, 15), 255);
  EXPECT_EQ(grey(29, 15), 0);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) {
      const bool inBox = x >= 20 && x < 60 && y >= 10 && y < 50;
      if (!inBox) {
        ASSERT_EQ(soft.pixel(x, y), sharp.pixel(x, y)) << x << "," << y;
      }
    }
  // No radius, no blur.
  canvas.blur({0, 0, 40, 30}, 0);
  EXPECT_EQ(canvas.image().pixel(39, 30), soft.pixel(39, 30));
}

TEST(RecordingCanvas, RecordsABlurWithItsBoxAndRadius) {
  RecordingCanvas canvas;
  canvas.blur({0, 0, 320, 568}, 8);
  canvas.blur({0, 0, 10, 10}, 0);
  EXPECT_EQ(lines(canvas), std::vector<std::string>{"blur {0, 0, 320, 568} radius 8"});
}

TEST(CairoCanvas, EmptyOrHugeSizesGiveAnEmptyImage) {
  CairoCanvas none(0, 10);
  none.fillRect({0, 0, 10, 10});
  EXPECT_TRUE(none.image().isEmpty());
  EXPECT_TRUE(CairoCanvas(100000, 100000).image().isEmpty());
}

}  // namespace
}  // namespace kit
