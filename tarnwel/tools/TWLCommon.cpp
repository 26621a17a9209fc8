/*
 * Sizes labels from measured text and builds a few shared pieces of screens. The overloads that
 * take a font size forward to those that take a font, so the measuring rules stand in one place,
 * and the height with line spacing combines the plain height with the line count. The functions
 * that depend on the device ask UiContext::exists() first and fall back to a fixed answer when
 * there is no context.
 */
#include "tarnwel/tools/TWLCommon.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextSize.h"
#include "kit/ui/UiContext.h"

#include <algorithm>
#include <cmath>

namespace tarnwel {

int TWLCommon::getLabelNumberlinesByString(std::string_view text, double labelWidth, double fontSize) {
  return getLabelNumberlinesByString(text, labelWidth, kit::Font::system(fontSize));
}

int TWLCommon::getLabelNumberlinesByString(std::string_view text, double labelWidth, const kit::Font& font) {
  if (text.empty()) return 0;
  double oneLine = kit::measureText(text, font).size.height;
  double wrapped = kit::measureText(text, font, labelWidth).size.height;
  // Guards the division below. That one rounds up, so a part of a line counts as a whole one: 40
  // wrapped over 16 for one line is 2.5 and gives 3.
  if (oneLine <= 0) return 0;
  return static_cast<int>(std::ceil(wrapped / oneLine));
}

double TWLCommon::getLabelHeightByString(std::string_view text, double labelWidth, double fontSize) {
  return getLabelHeightByString(text, labelWidth, kit::Font::system(fontSize));
}

double TWLCommon::getLabelHeightByString(std::string_view text, double labelWidth, const kit::Font& font) {
  if (text.empty()) return 10;
  // The floor of 10 is the same height an empty text gets, so a label never shrinks below it.
  return std::max(kit::measureText(text, font, labelWidth).size.height, 10.0);
}

int TWLCommon::getLabelHeightByString(std::string_view text, double labelWidth, const kit::Font& font,
                                      double lineSpacing) {
  double height = getLabelHeightByString(text, labelWidth, font);
  int lines = getLabelNumberlinesByString(text, labelWidth, font);
  // Spacing lies between lines, so 3 lines have 2 gaps: a height of 47.2 with a spacing of 4 gives
  // 48 + 8 = 56.
  return static_cast<int>(std::ceil(height) + (lines - 1) * lineSpacing);
}

kit::Image TWLCommon::imageWithColor(const kit::Color& color) { return kit::Image::solid({1, 1}, color); }

bool TWLCommon::OSVersionIsAtLeastIOS7() {
  // Without a context the answer is yes, whereas screenIsIphone4 answers no.
  return !kit::UiContext::exists() || kit::UiContext::current().profile().isAtLeast7();
}

bool TWLCommon::screenIsIphone4() {
  return kit::UiContext::exists() && kit::UiContext::current().profile().size.height == 480;
}

kit::AttributedText TWLCommon::stringChange(std::string_view text) {
  kit::AttributedText attributed;
  attributed.append(std::string(text));
  attributed.lineSpacing = 3;
  return attributed;
}

std::shared_ptr<kit::View> TWLCommon::initWith(const std::string& imageName, int currentStep) {
  double width = kit::UiContext::exists() ? kit::UiContext::current().profile().size.width : 320;
  double top = OSVersionIsAtLeastIOS7() ? 64 : 44;
  auto view = kit::View::make({0, top, width, 93});
  view->setBackgroundColor(kit::Color::clear());
  auto container = kit::View::make({0, 25, width, 70});
  view->addSubview(container);
  container->addSubview(kit::ImageView::make({33, 0, 252, 24}, imageName));

  struct Step {
    const char* title;
    double x, width;
  };
  const Step steps[] = {{"刷卡验证", 32, 60}, {"上传信用卡正面照", 98, 120}, {"支付会员费", 218, 80}};
  for (int i = 0; i < 3; ++i) {
    auto label = kit::Label::make({steps[i].x, 24, steps[i].width, 35}, steps[i].title);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setFont(kit::Font::system(12));
    label->setBackgroundColor(kit::Color::clear());
    // currentStep counts from 1 while i counts from 0: step 2 turns the middle title black and
    // leaves the others grey. A value outside 1 to 3 marks none.
    label->setTextColor(currentStep == i + 1 ? kit::Color::black() : kit::Color::white(0.5));
    container->addSubview(label);
  }
  return view;
}

}  // namespace tarnwel
