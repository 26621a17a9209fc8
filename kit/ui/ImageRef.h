#pragma once
// An image as views keep it: the name it was asked for by, and the image itself when
// one was given (kit::Image comes from kit/gfx).
#include <memory>
#include <string>

namespace kit {

class Image;

struct ImageRef {
  std::string name;
  std::shared_ptr<const Image> image;

  ImageRef() = default;
  ImageRef(std::string n) : name(std::move(n)) {}  // NOLINT: a name is an image reference
  ImageRef(const char* n) : name(n ? n : "") {}    // NOLINT
  ImageRef(std::shared_ptr<const Image> i, std::string n = {}) : name(std::move(n)), image(std::move(i)) {}
  bool empty() const { return name.empty() && !image; }
  bool operator==(const ImageRef& o) const { return name == o.name && image == o.image; }
};

}  // namespace kit
