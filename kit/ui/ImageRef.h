#pragma once
// An image as views keep it: the name it was asked for by (an asset of the bundle),
// and the picture itself when one was given (a photo taken, a decoded reply). A tint
// draws the picture in that one colour, each pixel at its own alpha (a tinted copy).
// Cap insets make the picture resizable: the bands they mark along its edges keep their
// size and the rest stretches, so a picture drawn larger keeps its corners (nine parts:
// corners as they are, edges stretched one way, the middle both ways).
#include "kit/gfx/Image.h"

#include <optional>
#include <string>

namespace kit {

struct ImageRef {
  std::string name;
  std::optional<Image> image;

  ImageRef() = default;
  ImageRef(std::string n) : name(std::move(n)) {}  // NOLINT: a name is an image reference
  ImageRef(const char* n) : name(n ? n : "") {}    // NOLINT
  ImageRef(Image i, std::string n = {}) : name(std::move(n)), image(std::move(i)) {}  // NOLINT: so is a picture
  std::optional<Color> tint;
  std::optional<EdgeInsets> capInsets;

  bool empty() const { return name.empty() && !image; }
  bool operator==(const ImageRef& o) const {
    return name == o.name && image == o.image && tint == o.tint && capInsets == o.capInsets;
  }
  // The same picture in one colour.
  ImageRef tinted(Color colour) const {
    ImageRef copy = *this;
    copy.tint = colour;
    return copy;
  }
  // The same picture stretched about cap insets (in points of the picture).
  ImageRef resizable(EdgeInsets caps) const {
    ImageRef copy = *this;
    copy.capInsets = caps;
    return copy;
  }
};

}  // namespace kit
