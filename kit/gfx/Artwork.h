#pragma once
// The application's own artwork: small flat drawings kept as SVG in one folder and drawn
// with librsvg at whatever size a view shows them, so one drawing serves every screen.
//
// The folder holds "catalogue.json" and the glyphs, "glyphs/<glyph>.svg": each a drawing on
// a 24 x 24 grid in `currentColor` (strokes 2 wide with round ends and joins, no fill unless
// a part asks for one). The catalogue lists the image names the screens use and what each
// is drawn as:
//
//   {"accents": {"main": "#F28C28", "bar": "#2B3A52", ...},
//    "images": {"bottom_menu_home":          {"glyph": "home", "ink": "#8E8E93"},
//               "service_menu_payment_person": {"glyph": "pay", "shape": "rounded", "fill": "payment"},
//               "topBarViewBG":              {"shape": "fill", "fill": "bar"},
//               "main_barcode_ZZZ":          null}}
//
// An entry of null is a name in use that has no artwork yet (the screen dump draws a
// placeholder for it). A colour is "#RRGGBB" or the name of an accent. The shape is what the
// glyph sits on: "none" (the glyph alone, in its ink), "rounded" (a rounded square),
// "circle", or "fill" (the whole box: a bar, a button's face, a background). The ink is
// white on a shape and the area's accent without one, unless the entry says otherwise.
//
// Pictures that carry words say so, because a person reads them:
//   "caption": "首页"          a short word under the glyph, in the glyph's ink (the glyph
//                              moves up to make room; the word shrinks to fit the width);
//   "picture": "receipt"       a larger drawing, "pictures/<picture>.svg" with its own
//                              viewBox, stretched over the box (above the shape, under the glyph);
//   "canvas": [289, 425],      the units of the texts below (the picture's viewBox), scaled;
//                              also the picture's own size in points, at which a picture
//                              stretched about cap insets is drawn before it is sliced
//   "texts": [{"text": "卡号", "x": 14, "y": 115, "size": 9, "ink": "#8E8E93",
//              "align": "left", "bold": false}, ...]
//                              words printed at places on the picture: x is where the
//                              alignment puts the line, y the line's middle.
//   "label": "返回"            what a person calls a picture that carries no words (a back
//                              arrow, a close cross); never drawn.
// The words are not part of the SVG: the screen draws them with its own text, through
// lettering(), so they match the labels around them.
#include "kit/gfx/Color.h"
#include "kit/gfx/Geometry.h"
#include "kit/gfx/Font.h"
#include "kit/gfx/Image.h"
#include "kit/gfx/TextAlignment.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Artwork final {
public:
  // What the catalogue says of one name.
  struct Entry {
    std::string glyph;         // empty: the shape alone
    std::string shape = "none";
    std::optional<Color> fill; // the shape's colour
    Color ink = Color::black();
    double glyphScale = 0;     // the glyph's share of the box's shorter side; 0: by shape
    std::string caption;       // the word under the glyph
    std::string label;         // what a person calls a picture without words
    std::string picture;       // a drawing of its own, "pictures/<picture>.svg"
    Size canvas{};             // the units of the texts
    struct Text {
      std::string text;
      Point at;  // x: where the alignment puts the line; y: the line's middle
      double size = 10;
      Color ink = Color::black();
      TextAlignment alignment = TextAlignment::Left;
      bool bold = false;
    };
    std::vector<Text> texts;
  };

  // One line of words on a drawing, in the box's points: origin.x is where the alignment
  // puts the line, origin.y the line's top.
  struct Lettering {
    std::string text;
    Point origin;
    Font font;
    Color color;
    TextAlignment alignment = TextAlignment::Left;
  };

  // No folder, or one without a readable catalogue: no artwork (a malformed catalogue is
  // logged).
  Artwork() = default;
  explicit Artwork(const std::filesystem::path& folder);

  // Whether the catalogue lists the name, and whether it has artwork.
  bool lists(std::string_view name) const;
  bool has(std::string_view name) const;
  const Entry* entry(std::string_view name) const;
  // Every listed name in order, with whether it has artwork.
  std::vector<std::pair<std::string, bool>> names() const;

  // The words the picture carries, as a person reads them: its caption, else its texts
  // joined by spaces; empty when it carries none (its entry's label may still say what a
  // person calls it).
  std::string words(std::string_view name) const;
  // The words to print over the drawing of the name in a box of that size.
  std::vector<Lettering> lettering(std::string_view name, Size box) const;

  // The SVG text that draws the name in a box of that size in points; nothing when the name
  // has no artwork or its glyph cannot be read.
  std::optional<std::string> svg(std::string_view name, Size box) const;
  // The artwork drawn over a box of that size at scale pixels per point.
  std::optional<Image> render(std::string_view name, Size box, int scale) const;

  // Any SVG document drawn into pixelWidth x pixelHeight pixels (straight alpha, the given
  // scale); nothing when librsvg cannot read it or the size is not positive.
  static std::optional<Image> renderSvg(std::string_view svg, int pixelWidth, int pixelHeight, int scale = 1);

private:
  const std::string* glyphBody(const std::string& glyph) const;
  struct Drawing {
    std::string viewBox, body;
  };
  const Drawing* pictureBody(const std::string& picture) const;
  // Where the glyph goes in a box when a caption sits under it: its side, its top, the
  // caption's font.
  struct CaptionLayout {
    double glyph, top;
    Font font;
  };
  static CaptionLayout captionLayout(const Entry& e, Size box);

  std::filesystem::path folder_;
  std::map<std::string, std::optional<Entry>, std::less<>> entries_;
  std::vector<std::string> order_;
  mutable std::map<std::string, std::optional<std::string>> glyphs_;
  mutable std::map<std::string, std::optional<Drawing>> pictures_;
};

}  // namespace kit
