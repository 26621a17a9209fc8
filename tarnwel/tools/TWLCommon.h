#pragma once
// Layout and drawing helpers the screens share: text measured for labels, one-colour
// images, the system generation and the small screen, and the step indicator of the
// credit-card authentication screens. Text is measured with the kit's text metrics,
// wrapped at the width; an empty text measures as no text.
#include "kit/gfx/Color.h"
#include "kit/gfx/Font.h"
#include "kit/gfx/Image.h"
#include "kit/ui/TextStyle.h"

#include <memory>
#include <string>
#include <string_view>

namespace kit {
class View;
}

namespace tarnwel {

class TWLCommon final {
public:
  TWLCommon() = delete;

  // Lines the text takes at the width (0 for no text).
  static int getLabelNumberlinesByString(std::string_view text, double labelWidth, double fontSize);
  static int getLabelNumberlinesByString(std::string_view text, double labelWidth, const kit::Font& font);
  // Height of the wrapped text, never below 10.
  static double getLabelHeightByString(std::string_view text, double labelWidth, double fontSize);
  static double getLabelHeightByString(std::string_view text, double labelWidth, const kit::Font& font);
  // The height rounded up, plus the spacing between each two lines, as whole points.
  static int getLabelHeightByString(std::string_view text, double labelWidth, const kit::Font& font,
                                    double lineSpacing);

  // A 1 x 1 point image of the colour.
  static kit::Image imageWithColor(const kit::Color& color);
  // System 7 or later (the top bar is then 64 points high, else 44).
  static bool OSVersionIsAtLeastIOS7();
  // The 480-point-high screen, exactly.
  static bool screenIsIphone4();
  // The text with a line spacing of 3.
  static kit::AttributedText stringChange(std::string_view text);

  // The three-step indicator under the top bar: the picture of the steps and the
  // labels "刷卡验证", "上传信用卡正面照", "支付会员费", the current step's (1 to 3) black,
  // the others grey.
  static std::shared_ptr<kit::View> initWith(const std::string& imageName, int currentStep);
};

}  // namespace tarnwel
