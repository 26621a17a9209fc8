#pragma once
// Pictures for the shared controls: the bundle's assets by name (for their sizes),
// image references holding a picture, and three small picture makers: a picture
// tinted with one colour, a segment picture of an image beside a text, and a plain
// button showing an image to the left of its title.
#include "kit/gfx/Color.h"
#include "kit/gfx/Geometry.h"
#include "kit/gfx/Image.h"
#include "kit/ui/ImageRef.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace kit {
class Button;
}

namespace tarnwel {

// The bundle's picture of that name: "<name>@2x", "<name>" then "<name>@3x", as PNG
// or JPEG (a name with its extension is tried as it is first). Nothing without a
// Runtime or when no such picture can be read.
std::optional<kit::Image> bundleImage(std::string_view name);

// The picture a reference holds, or nullptr.
template <class Ref = kit::ImageRef>
const kit::Image* pictureOf(const Ref& ref) {
  return ref.image ? &*ref.image : nullptr;
}

// A reference holding the picture (and, when given, the name it goes by).
template <class Ref = kit::ImageRef>
Ref toImageRef(kit::Image picture, std::string name = {}) {
  using Held = std::remove_cvref_t<decltype(std::declval<Ref>().image)>;
  if constexpr (std::is_same_v<Held, std::optional<kit::Image>>)
    return Ref(std::move(picture), std::move(name));
  else
    return Ref(std::make_shared<const kit::Image>(std::move(picture)), std::move(name));
}

// The size in points of the picture a reference holds or names: the held picture, the
// bundle's file, else the size the artwork's catalogue gives a drawn picture (0 x 0 when
// none of these has one).
kit::Size imageSize(const kit::ImageRef& ref);

// The picture tinted: every pixel keeps its alpha (times the colour's) and takes the colour.
kit::Image imageWithColor(const kit::Image& picture, const kit::Color& color);

// A segment picture: the image at its own size on the left, vertically centred, and
// the text in the system font of size 14 and the colour 5 points to its right, on a
// transparent picture at the screen's scale.
kit::Image imageFromImage(const kit::Image& picture, std::string_view text, const kit::Color& color);

// A plain button with the image left of the title, in "ArialMT" 16 and dark grey,
// sized to the title and the image with 35 points to spare.
std::shared_ptr<kit::Button> buttonWithImage(kit::ImageRef image, std::string title);

}  // namespace tarnwel
