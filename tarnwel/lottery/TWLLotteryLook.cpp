/*
 * Builds the small labels, buttons, lines, alerts and count text used on the lottery screens. The
 * functions keep no state; the view builders return a new view that the caller places.
 */
#include "tarnwel/lottery/TWLLotteryLook.h"

#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "tarnwel/common/TWLCommon.h"

namespace tarnwel {

std::shared_ptr<kit::Label> twlLotteryLabel(kit::Rect frame, const std::string& text, double size, kit::Color color,
                                            bool right) {
  auto label = kit::Label::make(frame, text);
  label->setFont(kit::Font::system(size));
  label->setTextColor(color);
  if (right) label->setTextAlignment(kit::TextAlignment::Right);
  return label;
}

std::shared_ptr<kit::Button> twlLotteryConfirmButton(kit::Rect frame) {
  auto button = kit::Button::withTitle("确定", frame);
  button->setTitleColor(kit::Color::white());
  button->titleLabel()->setFont(kit::Font::system(16));
  // Plain-colour images stand in for a background colour because an image can be set per control
  // state, which gives the pressed button its darker blue.
  button->setBackgroundImage(TWLCommon::imageWithColor(kit::Color::rgb(99, 192, 253)));
  button->setBackgroundImage(TWLCommon::imageWithColor(kit::Color::rgb(86, 171, 244)), kit::ControlState::Highlighted);
  button->setCornerRadius(5);
  // Without clipping, the background image would cover the rounded corners.
  button->setClipsToBounds(true);
  return button;
}

std::shared_ptr<kit::View> twlLotteryLine(kit::Rect frame, kit::Color color) {
  auto line = kit::View::make(frame);
  line->setBackgroundColor(color);
  return line;
}

void twlLotteryAlert(const std::string& title, const std::string& message, const std::string& button) {
  auto alert = kit::Alert::make(title, message);
  alert->addButton(button, kit::DialogButtonStyle::Cancel);
  alert->show();
}

std::string twlLotteryCountText(int64_t bets, int64_t yuan) {
  // Both numbers are printed as given, so the caller works out the price: 7 and 14 give "7注 14元".
  return std::to_string(bets) + "注 " + std::to_string(yuan) + "元";
}

}  // namespace tarnwel
