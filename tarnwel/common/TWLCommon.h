#pragma once
// Layout and drawing helpers that screens all over the application call: text
// measured for labels (wrapped at words), one-colour pictures for button
// backgrounds, the system generation and the 480-point screen, line-spaced text, the
// three-step indicator of the credit-card authentication screens and a small
// two-button pop-up. A missing text (std::nullopt) measures as the platform measures
// nothing: no lines, the smallest height.
#include "kit/gfx/Color.h"
#include "kit/gfx/Font.h"
#include "kit/gfx/Geometry.h"
#include "kit/gfx/Image.h"
#include "kit/ui/TextStyle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit {
class Button;
class View;
}  // namespace kit

namespace tarnwel {

class TWLCommon final {
public:
  TWLCommon() = delete;

  // Lines the text takes at the width: its wrapped height over the height of one line,
  // rounded up. No text: 0.
  static int getLabelNumberlinesByString(std::optional<std::string_view> text, double labelWidth, double fontSize);
  static int getLabelNumberlinesByString(std::optional<std::string_view> text, double labelWidth,
                                         const kit::Font& font);
  // The wrapped height at the width (within 20000), at least 10. No text: 10.
  static double getLabelHeightByString(std::optional<std::string_view> text, double labelWidth, double fontSize);
  static double getLabelHeightByString(std::optional<std::string_view> text, double labelWidth, const kit::Font& font);
  // The height with `lineSpacing` between lines: ceil(height) + (lines - 1) x spacing.
  static int getLabelHeightByString(std::optional<std::string_view> text, double labelWidth, const kit::Font& font,
                                    double lineSpacing);

  // A 1 x 1 point picture of the colour.
  static kit::Image imageWithColor(const kit::Color& color);
  static bool OSVersionIsAtLeastIOS7();
  // Where the content starts under the top bar: 64 from system version 7 on, else 44.
  static double navigationBarBottom();
  // The main screen is exactly 480 points high.
  static bool screenIsIphone4();
  // The text with a line spacing of 3.
  static kit::AttributedText stringChange(std::string text);

  // The credit-card authentication step indicator: the step picture and the three
  // step captions, the current step (1 to 3) in black, the others grey.
  static std::shared_ptr<kit::View> initWith(std::string imageName, int step);
  // A white pop-up of the frame with a message, a sub-message and two buttons under a
  // line: the cancel button (tag 0) and the OK button (tag 1) both call `action`.
  static std::shared_ptr<kit::View> create(kit::Rect frame, std::string message, std::string subString,
                                           std::string cancelStr, std::string okStr,
                                           std::function<void(kit::Button&)> action);
};

}  // namespace tarnwel
