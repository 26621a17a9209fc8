#include "tarnwel/cards/TWLRepaymentPanels.h"

#include "kit/core/Text.h"

#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"
#include "tarnwel/common/TWLCommon.h"

#include <tuple>

namespace tarnwel {
namespace {

constexpr kit::Color kRpPanelLine = kit::Color::white(0.85);
constexpr kit::Color kRpPanelBlue = kit::Color::rgb(17, 127, 248);

// The key window's first subview, where the panels lie; the window itself without one.
std::shared_ptr<kit::View> rpTopView() {
  auto window = kit::UiContext::current().keyWindow();
  if (!window) return nullptr;
  if (!window->subviews().empty()) return window->subviews().front();
  return window;
}

std::shared_ptr<kit::Label> rpLabel(kit::Rect frame, std::string text, kit::Font font, kit::Color colour) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setFont(std::move(font));
  label->setTextColor(colour);
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

void rpLine(kit::View& box, kit::Rect frame) {
  auto line = kit::View::make(frame);
  line->setBackgroundColor(kRpPanelLine);
  // A hairline takes no touch of its own: one on it is what lies under it.
  line->setUserInteractionEnabled(false);
  box.addSubview(line);
}

// The two buttons along the bottom of a box and the hairlines around them.
std::pair<std::shared_ptr<kit::Button>, std::shared_ptr<kit::Button>> rpButtons(kit::View& box, const char* left,
                                                                                const char* right) {
  const kit::Rect b = box.bounds();
  const double half = b.width() / 2;
  auto make = [&](double x, const char* title) {
    auto button = kit::Button::make({x, b.height() - 45, half, 45});
    button->setTitle(title);
    button->setTitleColor(kRpPanelBlue);
    button->titleLabel()->setFont(kit::Font::system(18));
    button->setBackgroundImage(kit::ImageRef(TWLCommon::imageWithColor(kit::Color::white(238.0 / 255))));
    button->setBackgroundImage(kit::ImageRef(TWLCommon::imageWithColor(kit::Color::white(221.0 / 255))),
                               kit::ControlState::Highlighted);
    box.addSubview(button);
    return button;
  };
  auto l = make(0, left);
  auto r = make(half, right);
  rpLine(box, {0, b.height() - 45.5, b.width(), 0.5});
  rpLine(box, {half - 0.25, b.height() - 45, 0.5, 45});
  return {l, r};
}

}  // namespace

TWLPopUpPanel::TWLPopUpPanel(double width, double height, double lift, double grey) {
  auto top = rpTopView();
  const kit::Rect area = top ? top->bounds() : kit::Rect{0, 0, 320, 480};
  coverView_ = kit::View::make(area);
  coverView_->setBackgroundColor(kit::Color::black());
  coverView_->setAutoresizingMask(kit::FlexibleSize);
  coverView_->setAlpha(0);
  alertView_ = kit::View::make({(area.width() - width) / 2, (area.height() - height) / 2 - lift, width, height});
  alertView_->setBackgroundColor(kit::Color::white(grey));
  alertView_->setCornerRadius(6);
  alertView_->setClipsToBounds(true);
  alertView_->setAlpha(0);
  if (top) {
    top->addSubview(coverView_);
    top->addSubview(alertView_);
  }
}

TWLPopUpPanel::~TWLPopUpPanel() {
  coverView_->removeFromSuperview();
  alertView_->removeFromSuperview();
}

void TWLPopUpPanel::show() {
  shown_ = true;
  std::weak_ptr<kit::View> cover = coverView_, box = alertView_;
  kit::View::animate(kit::seconds(0.5), [cover, box] {
    if (auto c = cover.lock()) c->setAlpha(0.5);
    if (auto b = box.lock()) b->setAlpha(1);
  });
  showAnimation();
}

void TWLPopUpPanel::showAnimation() {
  std::weak_ptr<kit::View> box = alertView_;
  alertView_->setTransform(kit::Transform::scale(0.01, 0.01));
  auto scaleTo = [box](double scale) {
    return [box, scale] {
      if (auto b = box.lock()) b->setTransform(scale == 1 ? kit::Transform::identity() : kit::Transform::scale(scale, scale));
    };
  };
  kit::View::animate(kit::seconds(0.12), kit::seconds(0.08), kit::AnimationCurve::EaseInOut, scaleTo(1.1),
                     [scaleTo](bool) {
                       kit::View::animate(kit::seconds(0.1), scaleTo(0.9), [scaleTo](bool) {
                         kit::View::animate(kit::seconds(0.1), scaleTo(1));
                       });
                     });
}

void TWLPopUpPanel::hideAnimation() {
  shown_ = false;
  std::weak_ptr<kit::View> cover = coverView_, box = alertView_;
  kit::View::animate(kit::seconds(0.4), [cover, box] {
    if (auto c = cover.lock()) c->setAlpha(0);
    if (auto b = box.lock()) b->setAlpha(0);
  });
}

// ---- Payee confirmation

MyConfirmPanel::MyConfirmPanel() : TWLPopUpPanel(260, 200, 0, 238.0 / 255) {
  kit::View& box = *alertView();
  // This box is made when it is first shown and stands opaque from the start: only the
  // cover fades in, while the box pops up.
  box.setAlpha(1);
  const kit::Color grey = kit::Color::white(0.33);
  box.addSubview(rpLabel({10, 20, 240, 20}, "收款账号", kit::Font::system(16), grey));
  cardNoLb_ = rpLabel({10, 40, 240, 20}, "", kit::Font::boldSystem(17), kit::Color::black());
  box.addSubview(cardNoLb_);
  box.addSubview(rpLabel({10, 90, 240, 20}, "收款人", kit::Font::system(16), grey));
  realNameLb_ = rpLabel({10, 110, 240, 20}, "", kit::Font::boldSystem(17), kit::Color::black());
  box.addSubview(realNameLb_);
  std::tie(cancelBt_, confirmBt_) = rpButtons(box, "不对，重新填", "确定");
}

std::shared_ptr<MyConfirmPanel> MyConfirmPanel::make() {
  auto panel = std::make_shared<MyConfirmPanel>();
  std::weak_ptr<MyConfirmPanel> weak = panel;
  panel->cancelBt_->onTap = [weak](kit::Button&) {
    if (auto p = weak.lock()) p->cancelClicked();
  };
  panel->confirmBt_->onTap = [weak](kit::Button&) {
    if (auto p = weak.lock()) p->confirmClicked();
  };
  return panel;
}

void MyConfirmPanel::setContent(const std::string& cardNo, const std::string& name) {
  std::string grouped;
  for (size_t i = 0; i < cardNo.size(); i += 4) {
    grouped += cardNo.substr(i, 4);
    if (i + 4 <= cardNo.size()) grouped += ' ';
  }
  cardNoLb_->setText(grouped);
  realNameLb_->setText(name);
}

void MyConfirmPanel::cancelClicked() { hideAnimation(); }

void MyConfirmPanel::confirmClicked() {
  hideAnimation();
  if (auto delegate = delegate_.lock()) delegate->delegateMethods_MyConfirmPanel_confirm();
}

// ---- Identity digits

MyIdentityPanel::MyIdentityPanel() : TWLPopUpPanel(260, 200, 80, 0.95) {
  kit::View& box = *alertView();
  box.addSubview(rpLabel({0, 15, 260, 20}, "请输入持卡人身份证后六位", kit::Font::system(16), kit::Color::black()));
  box.addSubview(rpLabel({0, 40, 260, 20}, "纯数字(不含字母)", kit::Font::system(16), kit::Color::white(0.33)));
  hideTf_ = kit::TextField::make({30, 75, 200, 40});
  hideTf_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  box.addSubview(hideTf_);
  // An opaque sheet of the box's colour over the field, under the six places. A tap on it
  // gives the field the number pad again (make): the field itself is out of sight, so
  // after the pad was closed (a confirmation the delegate refused) the places are what a
  // person taps to type on.
  entryZone_ = kit::View::make({0, 70, 260, 60});
  entryZone_->setBackgroundColor(kit::Color::white(0.95));
  entryZone_->setAccessibilityLabel("身份证后六位");
  box.addSubview(entryZone_);
  for (size_t i = 0; i < places_.size(); ++i) {
    const double x = 30 + 35 * static_cast<double>(i);
    places_[i] = rpLabel({x, 95, 25, 25}, "", kit::Font::boldSystem(20), kit::Color::white(0.33));
    box.addSubview(places_[i]);
    rpLine(box, {x, 125, 25, 1});
  }
  std::tie(cancelBt_, confirmBt_) = rpButtons(box, "取消", "确定");
}

std::shared_ptr<MyIdentityPanel> MyIdentityPanel::make() {
  auto panel = std::make_shared<MyIdentityPanel>();
  panel->hideTf_->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(panel));
  std::weak_ptr<MyIdentityPanel> weak = panel;
  panel->cancelBt_->onTap = [weak](kit::Button&) {
    if (auto p = weak.lock()) p->cancelClicked();
  };
  panel->confirmBt_->onTap = [weak](kit::Button&) {
    if (auto p = weak.lock()) p->confirmClicked();
  };
  panel->entryZone_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto p = weak.lock()) p->entryZoneTapped();
  }));
  return panel;
}

void MyIdentityPanel::entryZoneTapped() {
  if (isShown()) hideTf_->becomeFirstResponder();
}

void MyIdentityPanel::show() {
  hideTf_->setText("");
  showPlaces();
  TWLPopUpPanel::show();
  hideTf_->becomeFirstResponder();
}

namespace {

// The characters of a UTF-8 text, one string each.
std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> out;
  for (unsigned char byte : text) {
    if ((byte & 0xC0) != 0x80 || out.empty()) out.emplace_back();
    out.back() += static_cast<char>(byte);
  }
  return out;
}

}  // namespace

void MyIdentityPanel::showPlaces() {
  const std::vector<std::string> held = characters(hideTf_->text());
  for (size_t i = 0; i < places_.size(); ++i) places_[i]->setText(i < held.size() ? held[i] : "");
}

// One character at a time, six at most, each in its own place; a deletion takes the last
// one held. Several characters at once (a paste) are refused: the places could not show
// them one each, and more than six could be held. So is a character of two UTF-16 units
// (an emoji): counted by the field's length it would fill one place and move the next
// place on by two, so the places would no longer show what the field holds.
bool MyIdentityPanel::textFieldShouldChange(kit::TextField& field, kit::TextRange, const std::string& replacement) {
  std::vector<std::string> held = characters(field.text());
  if (replacement.empty()) {
    if (!held.empty()) held.pop_back();
  } else {
    if (!kit::isValidUtf8(replacement) || kit::utf16Length(replacement) != 1 || held.size() >= places_.size())
      return false;
    held.push_back(replacement);
  }
  std::string text;
  for (const std::string& c : held) text += c;
  field.setText(text);
  showPlaces();
  return false;
}

void MyIdentityPanel::cancelClicked() {
  hideTf_->resignFirstResponder();
  hideAnimation();
}

void MyIdentityPanel::confirmClicked() {
  hideTf_->resignFirstResponder();
  if (auto delegate = delegate_.lock()) delegate->delegateMethods_MyIdentityPanel_confirm(hideTf_->text());
}

// ---- Stripe or chip

MyCheckCardPanel::MyCheckCardPanel() : TWLPopUpPanel(270, 440, 0, 0.93) {
  kit::View& box = *alertView();
  auto left = [](kit::Rect frame, std::string text, double size, kit::Color colour) {
    auto label = rpLabel(frame, std::move(text), kit::Font::system(size), colour);
    label->setTextAlignment(kit::TextAlignment::Left);
    label->setNumberOfLines(2);
    return label;
  };
  box.addSubview(rpLabel({10, 20, 250, 20}, "如何识别磁条卡和芯片卡", kit::Font::system(16), kit::Color::black()));
  rpLine(box, {0, 60, 270, 0.5});
  box.addSubview(left({10, 70, 250, 20}, "磁条卡", 16, kit::Color::black()));
  box.addSubview(left({10, 90, 250, 20}, "背面有磁条的银行卡，只能用来刷卡。", 14, kit::Color::white(0.5)));
  box.addSubview(kit::ImageView::make({60, 120, 150, 100}, kit::ImageRef("card")));
  rpLine(box, {30, 240, 210, 0.5});
  box.addSubview(left({10, 260, 250, 20}, "芯片卡", 16, kit::Color::black()));
  box.addSubview(left({10, 280, 250, 40}, "除了背面有磁条，正面还有芯片的银行卡，部分银行卡仅有芯片。", 14,
                      kit::Color::white(0.5)));
  box.addSubview(kit::ImageView::make({60, 325, 150, 100}, kit::ImageRef("iccard")));
}

std::shared_ptr<MyCheckCardPanel> MyCheckCardPanel::make() {
  auto panel = std::make_shared<MyCheckCardPanel>();
  std::weak_ptr<MyCheckCardPanel> weak = panel;
  panel->alertView()->setUserInteractionEnabled(true);
  panel->alertView()->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto p = weak.lock()) p->dismissClicked();
  }));
  return panel;
}

}  // namespace tarnwel
