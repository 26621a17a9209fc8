#pragma once
// A font by name and size. The system font is named "System"; "System-Bold" is its
// bold face. Other names are kept as given and drawn with the nearest face we have.
#include <string>

namespace kit {

struct Font {
  std::string name = "System";
  double size = 17;
  bool operator==(const Font&) const = default;

  static Font system(double size) { return {"System", size}; }
  static Font boldSystem(double size) { return {"System-Bold", size}; }
  static Font named(std::string name, double size) { return {std::move(name), size}; }
  bool isBold() const { return name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos; }
  bool isItalic() const { return name.find("Italic") != std::string::npos || name.find("Oblique") != std::string::npos; }
  // The height of one line of text in this font.
  double lineHeight() const { return size * 1.2; }
};

}  // namespace kit
