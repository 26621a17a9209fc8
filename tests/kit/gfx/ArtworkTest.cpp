// The artwork: the catalogue read from its folder, drawings at the size asked for, and
// the application's own catalogue drawing every name it gives artwork.
#include "kit/gfx/Artwork.h"

#include "kit/gfx/RecordingCanvas.h"
#include "kit/testing/ScreenDump.h"
#include "kit/ui/ImageView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace kit {
namespace {

namespace fs = std::filesystem;

class ArtworkFolder : public ::testing::Test {
protected:
  ArtworkFolder() {
    fs::create_directories(folder / "glyphs");
    write("glyphs/bar.svg",
          "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
          "<rect x=\"2\" y=\"10\" width=\"20\" height=\"4\" fill=\"currentColor\" stroke=\"none\"/></svg>\n");
  }
  ~ArtworkFolder() override { fs::remove_all(folder); }

  void write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }

  fs::path folder = fs::temp_directory_path() / ("artwork-test-" + std::to_string(::getpid()));
};

Pixel at(const Image& image, double x, double y) {
  return image.pixel(static_cast<int>(x * image.scale()), static_cast<int>(y * image.scale()));
}

TEST_F(ArtworkFolder, DrawsEachShapeInItsColoursAtTheSizeAsked) {
  write("catalogue.json", R"({"accents": {"pay": "#FF0000"},
    "images": {"tile": {"glyph": "bar", "shape": "rounded", "fill": "pay"},
               "band": {"shape": "fill", "fill": "#0000FF"},
               "mark": {"glyph": "bar", "ink": "#00FF00"},
               "later": null,
               "escape": {"glyph": "../../etc/x"},
               "lost": {"glyph": "nowhere"}}})");
  Artwork art(folder);
  EXPECT_TRUE(art.has("tile"));
  EXPECT_TRUE(art.lists("later"));
  EXPECT_FALSE(art.has("later")) << "listed as in use, with no artwork yet";
  EXPECT_FALSE(art.has("escape")) << "a glyph name reaching out of the folder";
  EXPECT_FALSE(art.lists("unknown"));

  auto tile = art.render("tile", {40, 40}, 2);
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->width(), 80);
  EXPECT_EQ(tile->scale(), 2);
  EXPECT_EQ(at(*tile, 0.5, 0.5).alpha, 0) << "the rounded corner";
  EXPECT_EQ(at(*tile, 20, 4), Pixel::from(Color::rgb(255, 0, 0))) << "the accent behind the glyph";
  EXPECT_EQ(at(*tile, 20, 20), Pixel::from(Color::white())) << "the glyph in white on the shape";

  // A wide box: the band fills all of it; a glyph alone takes its ink.
  auto band = art.render("band", {200, 20}, 1);
  ASSERT_TRUE(band);
  EXPECT_EQ(band->width(), 200);
  EXPECT_EQ(at(*band, 1, 1), Pixel::from(Color::rgb(0, 0, 255)));
  EXPECT_EQ(at(*band, 199, 19), Pixel::from(Color::rgb(0, 0, 255)));
  auto mark = art.render("mark", {24, 24}, 1);
  ASSERT_TRUE(mark);
  EXPECT_EQ(at(*mark, 12, 12), Pixel::from(Color::rgb(0, 255, 0)));
  EXPECT_EQ(at(*mark, 12, 2).alpha, 0);

  EXPECT_FALSE(art.render("later", {24, 24}, 1));
  EXPECT_FALSE(art.render("lost", {24, 24}, 1)) << "a glyph file that is not there";
  EXPECT_FALSE(art.render("tile", {0, 24}, 1));
}

TEST_F(ArtworkFolder, MalformedCatalogueOrSvgGivesNothing) {
  write("catalogue.json", "{\"images\": [1, 2");
  EXPECT_TRUE(Artwork(folder).names().empty());
  EXPECT_FALSE(Artwork::renderSvg("<svg", 10, 10));
  EXPECT_FALSE(Artwork::renderSvg("not svg at all", 10, 10));
  EXPECT_TRUE(Artwork::renderSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"/>", 10, 10));
}

// Every name the application's catalogue gives artwork draws, so no glyph is missing or
// malformed; the names without artwork are the ones the screens show placeholders for.
TEST(ApplicationArtwork, EveryListedDrawingRenders) {
  Artwork art(fs::path(TARNWEL_SOURCE_DIR) / "resources" / "artwork");
  auto names = art.names();
  ASSERT_GT(names.size(), 100u);
  for (auto& [name, drawn] : names) {
    if (!drawn) continue;
    auto image = art.render(name, {32, 32}, 1);
    ASSERT_TRUE(image) << name;
    bool ink = false;
    for (const Pixel& p : image->pixels()) ink = ink || p.alpha != 0;
    EXPECT_TRUE(ink) << name << " draws nothing";
  }
}

// A picture the bundle has no artwork for is a placeholder with a short caption, never
// its file name.
TEST(ArtworkPlaceholder, ShowsACaptionNotTheFileName) {
  auto view = View::make({0, 0, 120, 120});
  view->addSubview(ImageView::make({10, 10, 100, 100}, "service_menu_payment_person"));
  RecordingCanvas canvas;
  drawView(*view, canvas);
  auto texts = canvas.all<draw::DrawText>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "暂无图片");
}

}  // namespace
}  // namespace kit
