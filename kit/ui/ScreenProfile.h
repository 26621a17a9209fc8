#pragma once
// The device the application runs on: the screen's size in points and its scale, the
// system version and whether it is a phone or a tablet. Screens read it from the ui
// context to size themselves.
#include "kit/gfx/Geometry.h"

#include <string>
#include <string_view>

namespace kit {

struct ScreenProfile {
  enum class Idiom { Phone, Tablet };

  Size size{320, 568};
  double scale = 2;
  std::string systemVersion = "7.0";
  Idiom idiom = Idiom::Phone;

  static ScreenProfile phone480(std::string version = "7.0") { return {{320, 480}, 2, std::move(version)}; }
  static ScreenProfile phone568(std::string version = "7.0") { return {{320, 568}, 2, std::move(version)}; }
  static ScreenProfile phone667(std::string version = "8.0") { return {{375, 667}, 2, std::move(version)}; }
  static ScreenProfile phone736(std::string version = "8.0") { return {{414, 736}, 3, std::move(version)}; }
  static ScreenProfile tablet1024(std::string version = "7.0") {
    return {{768, 1024}, 2, std::move(version), Idiom::Tablet};
  }

  Rect bounds() const { return {0, 0, size.width, size.height}; }
  Size pixelSize() const { return {size.width * scale, size.height * scale}; }
  bool isPhone() const { return idiom == Idiom::Phone; }
  // Compares dotted versions number by number: "7.0.3" is at least "7" and "7.0".
  bool systemVersionAtLeast(std::string_view version) const;
  bool isAtLeast7() const { return systemVersionAtLeast("7.0"); }
  // The status bar's height while it shows.
  static constexpr double statusBarHeight = 20;
};

}  // namespace kit
