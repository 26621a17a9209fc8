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
#include "kit/gfx/Color.h"
#include "kit/gfx/Geometry.h"
#include "kit/gfx/Image.h"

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

  std::filesystem::path folder_;
  std::map<std::string, std::optional<Entry>, std::less<>> entries_;
  std::vector<std::string> order_;
  mutable std::map<std::string, std::optional<std::string>> glyphs_;
};

}  // namespace kit
