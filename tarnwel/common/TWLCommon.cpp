/*
 * Measures text for labels and builds small ready-made views, keeping no state between calls. The
 * overloads that take a font size turn it into a system font and forward to those that take a
 * font, and the height with line spacing is put together from the plain height and the line count.
 * Answers about the screen and the system come from the profile of the current UI context. The
 * view builders work out their frames once, so a later change of size does not lay them out again.
 */
#include "tarnwel/common/TWLCommon.h"

#include "kit/gfx/TextMetrics.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/UiContext.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnwel {

namespace {

constexpr double kMeasureHeight = 20000;
constexpr double kMinimumHeight = 10;

// Without a UI context a default profile answers, so the helpers that depend on it can still be
// called.
kit::ScreenProfile profile() {
  return kit::UiContext::exists() ? kit::UiContext::current().profile() : kit::ScreenProfile{};
}

// One key frame of the pop-up's scale after another, each a third of 0.2 seconds.
void popUpStep(std::weak_ptr<kit::View> weak, std::vector<double> scales) {
  // The empty list ends the chain: each step takes one scale off the front and passes the rest on.
  if (scales.empty()) return;
  const double scale = scales.front();
  scales.erase(scales.begin());
  // The completion starts the next step, so the scales run one after another; for 1.2, 0.9 and 1.0
  // that makes three animations of about 0.067 seconds each. Its flag is ignored, so the chain
  // goes on whichever value it brings. The view is captured weakly, so a running chain does not
  // keep a dismissed pop-up alive.
  kit::View::animate(
      kit::seconds(0.2 / 3), kit::Duration::zero(), kit::AnimationCurve::Linear,
      [weak, scale] {
        if (auto v = weak.lock()) v->setTransform(kit::Transform::scale(scale, scale));
      },
      [weak, rest = std::move(scales)](bool) { popUpStep(weak, rest); });
}

}  // namespace

int TWLCommon::getLabelNumberlinesByString(std::optional<std::string_view> text, double labelWidth, double fontSize) {
  return getLabelNumberlinesByString(text, labelWidth, kit::Font::system(fontSize));
}

int TWLCommon::getLabelNumberlinesByString(std::optional<std::string_view> text, double labelWidth,
                                           const kit::Font& font) {
  if (!text) return 0;
  const double oneLine = font.lineHeight();
  // Guards the division below against a font without a line height.
  if (oneLine <= 0) return 0;
  const double wrapped = kit::TextMetrics::height(*text, font, labelWidth);
  return static_cast<int>(std::ceil(wrapped / oneLine));
}

double TWLCommon::getLabelHeightByString(std::optional<std::string_view> text, double labelWidth, double fontSize) {
  return getLabelHeightByString(text, labelWidth, kit::Font::system(fontSize));
}

double TWLCommon::getLabelHeightByString(std::optional<std::string_view> text, double labelWidth,
                                         const kit::Font& font) {
  if (!text) return kMinimumHeight;
  // The upper limit is applied first and the lower one after it: 25000 becomes 20000, and 4
  // becomes 10.
  const double height = std::min(kit::TextMetrics::height(*text, font, labelWidth), kMeasureHeight);
  return std::max(height, kMinimumHeight);
}

int TWLCommon::getLabelHeightByString(std::optional<std::string_view> text, double labelWidth, const kit::Font& font,
                                      double lineSpacing) {
  const double height = getLabelHeightByString(text, labelWidth, font);
  const int lines = getLabelNumberlinesByString(text, labelWidth, font);
  // Spacing counts only between lines: a height of 40.2 in three lines with a spacing of 3 gives
  // 41 + 2 x 3 = 47.
  return static_cast<int>(std::ceil(height) + (lines - 1) * lineSpacing);
}

kit::Image TWLCommon::imageWithColor(const kit::Color& color) { return kit::Image::solid({1, 1}, color, 1); }

bool TWLCommon::OSVersionIsAtLeastIOS7() { return profile().isAtLeast7(); }

double TWLCommon::navigationBarBottom() { return OSVersionIsAtLeastIOS7() ? 64 : 44; }

bool TWLCommon::screenIsIphone4() { return profile().size.height == 480; }

kit::AttributedText TWLCommon::stringChange(std::string text) {
  kit::AttributedText out;
  out.append(std::move(text));
  out.lineSpacing = 3;
  return out;
}

std::shared_ptr<kit::View> TWLCommon::initWith(std::string imageName, int step) {
  const double width = profile().size.width;
  const double topBar = navigationBarBottom();
  // The view hangs directly under the top bar, so its parent is expected to start at the top of
  // the screen.
  auto view = kit::View::make({0, topBar, width, 93});
  view->setBackgroundColor(kit::Color::clear());
  auto container = kit::View::make({0, 25, width, 70});
  view->addSubview(container);
  container->addSubview(kit::ImageView::make({33, 0, 252, 24}, std::move(imageName)));

  struct Caption {
    double x, width;
    const char* text;
  };
  // Positions and widths are fixed points set to match the 252-point picture above them; only the
  // surrounding views follow the screen's width.
  const Caption captions[] = {{32, 60, "刷卡验证"}, {98, 120, "上传信用卡正面照"}, {218, 80, "支付会员费"}};
  for (int i = 0; i < 3; ++i) {
    auto label = kit::Label::make({captions[i].x, 24, captions[i].width, 35}, captions[i].text);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setFont(kit::Font::system(12));
    label->setBackgroundColor(kit::Color::clear());
    // Steps count from 1 and the loop from 0. A step outside 1 to 3 leaves all three captions
    // grey.
    label->setTextColor(step == i + 1 ? kit::Color::black() : kit::Color::white(0.5));
    container->addSubview(label);
  }
  return view;
}

std::shared_ptr<kit::View> TWLCommon::create(kit::Rect frame, std::string message, std::string subString,
                                             std::string cancelStr, std::string okStr,
                                             std::function<void(kit::Button&)> action) {
  const double w = frame.width(), h = frame.height();
  auto view = kit::View::make(frame);
  view->setBackgroundColor(kit::Color::white());
  view->setCornerRadius(5);

  auto messageLabel = kit::Label::make({20, 30, w - 40, 60}, std::move(message));
  messageLabel->setTextColor(kit::Color::black());
  messageLabel->setBackgroundColor(kit::Color::clear());
  messageLabel->setTextAlignment(kit::TextAlignment::Left);
  // Zero lifts the limit on lines, so a long message wraps within the label's 60 points.
  messageLabel->setNumberOfLines(0);
  view->addSubview(messageLabel);

  // The sub-message ends at 115 on the 480-point screen and at 150 on others, which leaves room
  // for the button strip in a lower pop-up.
  auto subLabel = kit::Label::make({0, 90, w, screenIsIphone4() ? 25.0 : 60.0}, std::move(subString));
  subLabel->setTextColor(kit::Color::black());
  subLabel->setBackgroundColor(kit::Color::clear());
  subLabel->setTextAlignment(kit::TextAlignment::Center);
  view->addSubview(subLabel);

  const kit::Color line = kit::Color::rgb(194, 194, 194);
  auto horizontal = kit::View::make({0, h - 40, w, 1});
  horizontal->setBackgroundColor(line);
  view->addSubview(horizontal);
  // Together with the horizontal line this divides the bottom 40 points into two halves, one for
  // each button.
  auto vertical = kit::View::make({w / 2, h - 40, 1, 40});
  vertical->setBackgroundColor(line);
  view->addSubview(vertical);

  // Captures by reference, which holds because it is called only within this function. Each button
  // gets its own copy of the action, and the tag is what tells the action which one was tapped.
  auto makeButton = [&](std::string title, int tag, double centreX) {
    auto button = kit::Button::make({0, 0, 80, 30});
    button->setCenter({centreX, h - 20});
    button->setBackgroundColor(kit::Color::clear());
    button->setTitle(std::move(title));
    button->setTitleColor(kit::Color::black());
    button->titleLabel()->setFont(kit::Font::system(17));
    button->setTag(tag);
    button->onTap = action;
    view->addSubview(button);
  };
  // A quarter and three quarters of the width are the middles of the two halves: 70 and 210 for a
  // pop-up 280 wide.
  makeButton(std::move(cancelStr), 0, w / 4);
  makeButton(std::move(okStr), 1, 3 * w / 4);

  // It pops up from a tenth of its size, overshoots and settles: the scales 0.1, 1.2,
  // 0.9 and 1.0 at even steps over 0.2 seconds.
  view->setTransform(kit::Transform::scale(0.1, 0.1));
  // The starting scale has to be set before this call, as the first step animates from it to 1.2.
  // The steps hold the view only weakly, so the caller must keep the returned pointer or add the
  // view to a parent.
  popUpStep(view, {1.2, 0.9, 1.0});
  return view;
}

}  // namespace tarnwel
