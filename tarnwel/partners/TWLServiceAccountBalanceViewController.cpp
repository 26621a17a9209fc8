/*
 * Gets a bank card's balance from a separate reading screen and shows it. The first appearance
 * starts a reading through queryAgain, which passes this screen on as a weak delegate. The answer
 * comes back through paymentSuccessed, which fills the label made in viewDidLoad. Later
 * appearances start nothing, so a further reading needs the button.
 */
#include "tarnwel/partners/TWLServiceAccountBalanceViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/partners/TWLPublicPaymentLayout.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/TextNumbers.h"

namespace tarnwel {

using namespace publicpayment;

TWLServiceAccountBalanceViewController::TWLServiceAccountBalanceViewController() {
  setModuleName("Service");
  setTitleText("余额查询");
}

// The count is in hundredths of a yuan: "123456" gives "可用余额：￥1234.56", while text that parseFen
// cannot read gives "可用余额：--".
std::string TWLServiceAccountBalanceViewController::balanceText(const std::string& fen) {
  // A balance that cannot be read is not told as an empty card.
  const std::optional<int64_t> read = parseFen(fen);
  return read ? "可用余额：￥" + formatFenAsYuan(*read) : std::string("可用余额：--");
}

void TWLServiceAccountBalanceViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  kit::View& root = *view();
  root.setBackgroundColor(kBackground);
  const double w = screenSize().width;
  // A grey strip of 27.5 and a row from 28 to 73 between two hairlines make up the 73.5. The panel
  // ends at 137.5, which puts the buttons at 165.
  auto panel = kit::View::make({0, 64, w, 73.5});
  panel->setBackgroundColor(kit::Color::white());
  auto strip = kit::View::make({0, 0, w, 27.5});
  strip->setBackgroundColor(kBackground);
  panel->addSubview(strip);
  addHairline(*panel, 0, 27.5, w);
  panel->addSubview(label({13, 28, 60, 45}, "卡内余额", 15, kDarkGrey));
  valueLabel_ = label({w - 13 - 190, 28, 190, 45}, "0.00元", 15, kDarkGrey);
  valueLabel_->setTextAlignment(kit::TextAlignment::Right);
  panel->addSubview(valueLabel_);
  addHairline(*panel, 0, 73, w);
  root.addSubview(panel);

  auto weak = weakAs<TWLServiceAccountBalanceViewController>();
  const double buttonY = panel->frame().maxY() + 27.5;
  // The helper may capture by reference because it runs only inside viewDidLoad. The tap handler
  // outlives that call, so it copies the weak pointer and the member pointer.
  auto button = [&](double x, const char* title, bool primary, void (TWLServiceAccountBalanceViewController::*action)()) {
    auto made = kit::Button::make({x, buttonY, 128, 43});
    made->setTitle(title);
    made->titleLabel()->setFont(kit::Font::named("ArialMT", 19));
    made->setCornerRadius(2);
    if (primary) {
      made->setTitleColor(kit::Color::white());
      made->setBackgroundImage(toImageRef(TWLCommon::imageWithColor(kit::Color::rgb(144, 100, 207))));
      made->setBackgroundImage(toImageRef(TWLCommon::imageWithColor(kit::Color::rgb(131, 88, 193))),
                               kit::ControlState::Highlighted);
    } else {
      made->setTitleColor(kit::Color::white(0.5));
      made->setBackgroundColor(kit::Color::white());
      made->setBorderWidth(1);
      made->setBorderColor(kit::Color::white(0.5));
    }
    made->onTap = [weak, action](kit::Button&) {
      if (auto self = weak.lock()) ((*self).*action)();
    };
    root.addSubview(made);
  };
  button(25, "再次查询", false, &TWLServiceAccountBalanceViewController::queryAgain);
  // 153 is the button's width of 128 plus the margin of 25 that the left button has on its side.
  button(w - 153, "完成", true, &TWLServiceAccountBalanceViewController::nextStep);
}

void TWLServiceAccountBalanceViewController::viewDidAppear(bool animated) {
  TWLBaseViewController::viewDidAppear(animated);
  if (firstReadingStarted_) return;
  // Set before the reading opens, since this screen appears again when the reading screen closes.
  // Without the flag that return would start another reading at once.
  firstReadingStarted_ = true;
  queryAgain();
}

void TWLServiceAccountBalanceViewController::queryAgain() {
  if (auto stack = navigationStack())
    TWLScreenRegistry::current().open(*stack, false, kTWLScreenCardReading,
                                      TWLCardReadingOptions{.linkSource = kLinkSource,
                                                            .delegate = weakAs<TWLSwipingCardViewControllerDelegate>()});
}

void TWLServiceAccountBalanceViewController::nextStep() {
  if (auto stack = navigationStack()) stack->pop(true);
}

// Needs the loaded view, as the label is made there; readings begin at the first appearance or a
// button tap, both after loading. An empty message shows no toast.
void TWLServiceAccountBalanceViewController::paymentSuccessed(const std::string& balance, const std::string& message) {
  valueLabel_->setText(balanceText(balance));
  if (!message.empty()) showToast(message);
}

}  // namespace tarnwel
