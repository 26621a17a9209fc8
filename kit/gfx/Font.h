#pragma once
// A font by name and size. The system font is named "System"; "System-Bold" is its
// bold face. Other names are kept as given and drawn with the nearest face we have.
#include <string>
#include <string_view>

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
  // Arial ("ArialMT", "Arial-BoldMT"...) and Helvetica ("Helvetica", "HelveticaNeue-Bold"...):
  // Latin text in them is measured with Arial's advances and drawn with a face of Arial's
  // metrics. Arial has Helvetica's widths, and Helvetica Neue's are within a few percent of
  // them, far nearer than the fixed advances other names get; so one table serves both.
  bool hasArialMetrics() const {
    const std::string_view n = name;
    return n.starts_with("Arial") || n.starts_with("Helvetica");
  }
  // The height of one line of text in this font.
  double lineHeight() const { return size * 1.2; }
};

}  // namespace kit
