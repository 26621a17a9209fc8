/*
 * Makes two self-sized buttons: each constructor passes a computed frame to the base, then shares
 * one helper for font, one-colour backgrounds and corners.
 */
#include "tarnwel/controls/TWLCompletionButton.h"

#include "kit/ui/Label.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLImages.h"

namespace tarnwel {

namespace {

// Without a ui context the width counts as 320, so the purple button starts at (320 - 291) / 2 =
// 14.5.
double screenWidth() { return kit::UiContext::exists() ? kit::UiContext::current().profile().size.width : 320; }

void style(kit::Button& button, kit::Color normal, kit::Color highlighted) {
  button.titleLabel()->setFont(kit::Font::named("ArialMT", 19));
  button.setBackgroundImage(toImageRef(TWLCommon::imageWithColor(normal)), kit::ControlState::Normal);
  button.setBackgroundImage(toImageRef(TWLCommon::imageWithColor(highlighted)), kit::ControlState::Highlighted);
  button.setCornerRadius(2);
  // Clipping makes the background images follow the rounded corners.
  button.setClipsToBounds(true);
}

}  // namespace

TWLCompletionButton::TWLCompletionButton(kit::Rect) : kit::Button({(screenWidth() - 291) / 2, 0, 291, 43}) {
  style(*this, kit::Color::rgb(144, 100, 207), kit::Color::rgb(131, 88, 193));
}

TWLRedCompletionButton::TWLRedCompletionButton(kit::Rect) : kit::Button({0, 0, screenWidth(), 49.5}) {
  style(*this, kit::Color::rgb(233, 82, 64), kit::Color::rgb(214, 66, 48));
}

}  // namespace tarnwel
