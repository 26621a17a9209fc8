#pragma once
// The natural size of a picture a view is given: the size in points of the picture a
// reference holds, else of the bundle's file for its name (the @2x file first, then the
// plain one, then @3x; PNG or JPEG), found as the screen renderer finds it. A name with
// no file (drawn from the application's artwork at whatever size a view gives it) has no
// natural size.
#include "kit/gfx/Geometry.h"
#include "kit/ui/ImageRef.h"

#include <optional>
#include <string_view>

namespace kit {

std::optional<Size> naturalImageSize(const ImageRef& ref);

// The size in points the application's artwork gives a picture of that name of its own
// (its catalogue entry's canvas), for a view laid out at the picture's size; nothing for a
// name the catalogue does not size or when there is no runtime.
std::optional<Size> artworkImageSize(std::string_view name);

}  // namespace kit
