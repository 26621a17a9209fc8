#pragma once
// The natural size of a picture a view is given: the size in points of the picture a
// reference holds, else of the bundle's file for its name (the @2x file first, then the
// plain one, then @3x; PNG or JPEG), found as the screen renderer finds it. A name with
// no file (drawn from the application's artwork at whatever size a view gives it) has no
// natural size.
#include "kit/gfx/Geometry.h"
#include "kit/ui/ImageRef.h"

#include <optional>

namespace kit {

std::optional<Size> naturalImageSize(const ImageRef& ref);

}  // namespace kit
