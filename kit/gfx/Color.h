/*
 * Plain colour values held as doubles, built from byte channels, a packed number or a grey level.
 */
#pragma once
// Colours as red, green, blue and alpha from 0 to 1.
#include <cstdint>

namespace kit {

struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;
  bool operator==(const Color&) const = default;

  // Nothing is clamped, so channels outside 0 to 255 give values outside 0 to 1.
  static constexpr Color rgb(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
  // 0xRRGGBB
  static constexpr Color hex(uint32_t v, double a = 1) {
    // 0xFF8000 splits into 255, 128 and 0; bits above the low 24 are dropped.
    return rgb(static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff), a);
  }
  static constexpr Color white(double w = 1, double a = 1) { return {w, w, w, a}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  constexpr Color withAlpha(double a) const { return {red, green, blue, a}; }
  bool isClear() const { return alpha <= 0; }
};

}  // namespace kit
