#pragma once
// An image as views keep it: the name it was asked for by (an asset of the bundle),
// and the picture itself when one was given (a photo taken, a decoded reply). A tint
// draws the picture in that one colour, each pixel at its own alpha (a tinted copy).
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

  bool empty() const { return name.empty() && !image; }
  bool operator==(const ImageRef& o) const { return name == o.name && image == o.image && tint == o.tint; }
  // The same picture in one colour.
  ImageRef tinted(Color colour) const {
    ImageRef copy = *this;
    copy.tint = colour;
    return copy;
  }
};

}  // namespace kit
