// The artwork: the catalogue read from its folder, drawings at the size asked for, and
// the application's own catalogue drawing every name it gives artwork.
#include "kit/gfx/Artwork.h"

#include "kit/core/Runtime.h"
#include "kit/gfx/RecordingCanvas.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/testing/ScreenDump.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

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

// Pictures that carry words: a caption under the glyph, and a form's printed texts placed
// in the picture's own units, scaled with the box; the words are named for a person.
TEST_F(ArtworkFolder, PicturesCarryTheirWords) {
  fs::create_directories(folder / "pictures");
  write("pictures/sheet.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 5\"><rect width=\"10\" height=\"5\" "
        "fill=\"#0000FF\"/></svg>");
  write("catalogue.json", R"({"images": {
    "tab": {"glyph": "bar", "ink": "#00FF00", "caption": "首页"},
    "long": {"glyph": "bar", "caption": "Varkelo挣财"},
    "form": {"picture": "sheet", "canvas": [100, 50],
             "texts": [{"text": "卡号", "x": 10, "y": 25, "size": 10, "ink": "#FF0000"},
                       {"text": "合计", "x": 90, "y": 40, "align": "right", "bold": true}]},
    "loose": {"glyph": "bar", "texts": [{"text": "x", "x": 1, "y": 1}]},
    "escape": {"picture": "../sheet"},
    "named": {"glyph": "bar", "label": "返回"},
    "lost": {"picture": "nowhere"}}})");
  Artwork art(folder);
  EXPECT_EQ(art.words("tab"), "首页");
  EXPECT_EQ(art.words("form"), "卡号 合计");
  EXPECT_EQ(art.words("loose"), "") << "texts with no canvas to place them on";
  EXPECT_EQ(art.words("unknown"), "");
  EXPECT_EQ(art.words("named"), "") << "a picture without words carries none";
  ASSERT_TRUE(art.entry("named"));
  EXPECT_EQ(art.entry("named")->label, "返回") << "what a person calls it";
  EXPECT_FALSE(art.has("escape"));
  EXPECT_FALSE(art.render("lost", {10, 10}, 1));

  // The caption sits under the glyph, inside the box, centred; the glyph moved up for it.
  auto tab = art.lettering("tab", {64, 34});
  ASSERT_EQ(tab.size(), 1u);
  EXPECT_EQ(tab[0].text, "首页");
  EXPECT_EQ(tab[0].alignment, TextAlignment::Center);
  EXPECT_DOUBLE_EQ(tab[0].origin.x, 32);
  EXPECT_LE(tab[0].origin.y + tab[0].font.lineHeight(), 34);
  EXPECT_EQ(tab[0].color, Color::rgb(0, 255, 0));
  auto picture = art.render("tab", {64, 34}, 1);
  ASSERT_TRUE(picture);
  bool glyphAbove = false, glyphBelow = false;
  for (int y = 0; y < 34; ++y)
    if (picture->pixel(32, y).alpha != 0) (y < tab[0].origin.y ? glyphAbove : glyphBelow) = true;
  EXPECT_TRUE(glyphAbove);
  EXPECT_FALSE(glyphBelow) << "the caption's room is left to the caption";

  // A caption wider than its box shrinks to fit it.
  auto narrow = art.lettering("long", {44, 34});
  ASSERT_EQ(narrow.size(), 1u);
  EXPECT_LE(TextMetrics::width(narrow[0].text, narrow[0].font), 44);

  // The form at twice its units: places and sizes double; y is the line's middle.
  auto form = art.lettering("form", {200, 100});
  ASSERT_EQ(form.size(), 2u);
  EXPECT_DOUBLE_EQ(form[0].origin.x, 20);
  EXPECT_DOUBLE_EQ(form[0].font.size, 20);
  EXPECT_DOUBLE_EQ(form[0].origin.y + form[0].font.lineHeight() / 2, 50);
  EXPECT_EQ(form[0].color, Color::rgb(255, 0, 0));
  EXPECT_EQ(form[1].alignment, TextAlignment::Right);
  EXPECT_TRUE(form[1].font.isBold());
  auto sheet = art.render("form", {200, 100}, 1);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(at(*sheet, 5, 95), Pixel::from(Color::rgb(0, 0, 255))) << "the picture stretched over the box";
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
    // A drawing of words alone (the order's "¥") is drawn by the screen's own text.
    if (!ink) ink = !art.lettering(name, {32, 32}).empty();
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

// The screen prints the words the application's pictures carry: the receipt form's
// captions and the tab bar's names.
TEST(ApplicationArtwork, ScreensPrintThePicturesWords) {
  RuntimeOptions options;
  options.resources = fs::path(TARNWEL_SOURCE_DIR) / "resources";
  Runtime runtime(options);
  auto view = View::make({0, 0, 320, 480});
  view->addSubview(ImageView::make({15, 10, 289, 425}, "collection_signedpurchase"));
  auto tab = ImageView::make({0, 440, 64, 34}, "bottom_menu_setup_selected");
  tab->setContentMode(ContentMode::Center);
  view->addSubview(tab);
  RecordingCanvas canvas;
  drawView(*view, canvas);
  std::vector<std::string> printed;
  for (auto& t : canvas.all<draw::DrawText>()) printed.push_back(t.text);
  for (const char* word : {"卡号", "持卡人签名", "设置"})
    EXPECT_NE(std::find(printed.begin(), printed.end(), word), printed.end()) << word;
  EXPECT_EQ(std::find(printed.begin(), printed.end(), "暂无图片"), printed.end());
}

// Text is drawn once, in the colour the screen sets, whatever lies under it: a pale
// view, a picture with a face of its own (a button's face, a header's fill, a photo) or
// the placeholder of a picture not drawn yet. White text on white is the screen's fault
// to mend, not the picture's to hide.
TEST(LabelColour, IsTheOneSetWhateverLiesUnderIt) {
  const fs::path resources = fs::temp_directory_path() / ("label-colour-" + std::to_string(::getpid()));
  fs::create_directories(resources / "artwork");
  std::ofstream(resources / "artwork" / "catalogue.json")
      << R"({"images": {"face": {"shape": "fill", "fill": "#D64B3C"}}})";
  RuntimeOptions options;
  options.resources = resources;
  Runtime runtime(options);
  Image photo(4, 4);
  struct Case {
    const char* name;
    std::function<std::shared_ptr<View>(const std::shared_ptr<Label>&)> under;
  };
  const std::vector<Case> cases = {
      {"a white view", [](auto l) { return l; }},
      {"a button's face", [](auto) {
         auto b = Button::make({10, 10, 62, 26});
         b->setBackgroundImage("face", ControlState::Normal);
         b->setTitle("投资");
         b->setTitleColor(Color::white());
         b->layoutIfNeeded();
         return b;
       }},
      {"an image view's fill", [](auto l) {
         auto i = ImageView::make({0, 0, 200, 60}, "face");
         i->addSubview(l);
         return i;
       }},
      {"a picture under it, beside it", [](auto l) {
         auto box = View::make({0, 0, 200, 60});
         box->addSubview(ImageView::make({0, 0, 200, 60}, "face"));
         box->addSubview(l);
         return box;
       }},
      {"a picture beside it, not under it", [](auto l) {
         auto box = View::make({0, 0, 200, 60});
         box->addSubview(ImageView::make({150, 0, 50, 60}, "face"));
         box->addSubview(l);
         return box;
       }},
      {"a photo", [&photo](auto l) {
         auto i = ImageView::make({0, 0, 200, 60}, ImageRef(photo));
         i->addSubview(l);
         return i;
       }},
      {"a placeholder", [](auto l) {
         auto i = ImageView::make({0, 0, 200, 60}, "not_drawn_yet");
         i->addSubview(l);
         return i;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto label = Label::make({0, 10, 100, 20}, "总资产(元)");
    label->setTextColor(Color::white());
    auto page = View::make({0, 0, 320, 100});
    page->setBackgroundColor(Color::white());
    page->addSubview(c.under(label));
    RecordingCanvas canvas;
    drawView(*page, canvas);
    size_t draws = 0;
    for (auto& t : canvas.all<draw::DrawText>()) {
      if (t.text != "总资产(元)" && t.text != "投资") continue;
      ++draws;
      EXPECT_EQ(t.color, Color::white()) << t.text;
    }
    EXPECT_EQ(draws, 1u);
  }
  fs::remove_all(resources);
}

}  // namespace
}  // namespace kit
