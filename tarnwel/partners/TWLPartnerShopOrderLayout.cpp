/*
 * Builds the order screen for a partner shop and takes its order on to payment. The layout runs
 * from the top down, with the wave, the pay buttons and the confirm button each placed by the
 * frame above, and it hands the three buttons back. The button given to onChoose is the sender
 * twlChoosePartnerShopPayTool expects; the pay tool it answers is what twlOpenPartnerShopPayment
 * needs later. The choice is not stored here, so keeping it until the user confirms falls to the
 * caller.
 */
#include "tarnwel/partners/TWLPartnerShopOrderLayout.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLFormRows.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/partners/TWLPublicPaymentLayout.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLUserPages.h"

#include <array>

namespace tarnwel {

namespace {

// The panel's height and the row positions both follow from this and the count, so another row
// needs kPsoItemsCount raised as well.
constexpr double kPsoItemHeight = 45;
constexpr int kPsoItemsCount = 3;

}  // namespace

TWLPartnerShopOrderButtons twlLayOutPartnerShopOrder(kit::View& root, const std::string& amountText,
                                                     const std::string& serviceName,
                                                     std::function<void(kit::Button&)> onChoose,
                                                     std::function<void()> onConfirm) {
  const double w = publicpayment::screenSize().width;
  root.setBackgroundColor(kit::Color::rgb(240, 240, 240));
  // Three rows of 45 start at 110 and end at 245, so a height of 253 leaves 8 points of white
  // below them. Starting at 64 the panel ends at 317, the wave fills 317 to 321.5 and the pay
  // buttons begin at 333.5.
  auto panel = kit::View::make({0, 64, w, kPsoItemHeight * kPsoItemsCount + 118});
  panel->setBackgroundColor(kit::Color::white());
  panel->addSubview(kit::ImageView::make({34, 12.5, 58, 23.5}, "common_order_rmb"));
  auto amountLabel = publicpayment::label({0, 50, w, 40}, amountText, 40, kit::Color::rgb(43, 50, 58));
  amountLabel->setTextAlignment(kit::TextAlignment::Center);
  panel->addSubview(amountLabel);
  const std::array<std::pair<const char*, std::string>, kPsoItemsCount> rows = {{
      {"支付说明", serviceName},
      {"支付账号", userInfoValue("mobileNo")},
      {"手续费", "免手续费"},
  }};
  for (size_t i = 0; i < rows.size(); ++i) {
    const double y = 110 + static_cast<double>(i) * kPsoItemHeight;
    publicpayment::addHairline(*panel, 0, y, w);
    auto caption = publicpayment::label({13, y + 0.5, 0, 44.5}, rows[i].first, 15, publicpayment::kDarkGrey);
    // Made with no width and measured only now, because the value starts at the caption's right
    // edge and takes what is left up to 13 points from the screen's side.
    caption->setFrame({13, y + 0.5, caption->sizeThatFits({1000, 44.5}).width, 44.5});
    panel->addSubview(caption);
    auto value = publicpayment::label({caption->frame().maxX(), y + 0.5, w - 13 - caption->frame().maxX(), 44.5},
                                      rows[i].second, 15, publicpayment::kDarkGrey);
    value->setTextAlignment(kit::TextAlignment::Right);
    panel->addSubview(value);
  }
  root.addSubview(panel);
  auto wave = kit::View::make({0, panel->frame().maxY(), w, 4.5});
  wave->setBackgroundPattern("collection_wave");
  root.addSubview(wave);

  TWLPartnerShopOrderButtons buttons;
  buttons.accountPay = buttonWithImage("collection_type", "账户余额支付");
  buttons.cardPay = buttonWithImage("collection_type", "刷卡支付");
  const double y = wave->frame().maxY() + 12;
  buttons.accountPay->setFrame({0, y, buttons.accountPay->frame().width(), buttons.accountPay->frame().height()});
  buttons.cardPay->setFrame({w / 2, y, buttons.cardPay->frame().width(), buttons.cardPay->frame().height()});
  // Both buttons get a copy of the same handler, which tells them apart by the button passed to
  // it.
  buttons.accountPay->onTap = onChoose;
  buttons.cardPay->onTap = onChoose;
  root.addSubview(buttons.accountPay);
  root.addSubview(buttons.cardPay);

  auto next = TWLCompletionButton::make();
  next->setTitle("确认支付");
  kit::Rect frame = next->frame();
  const double gap = TWLCommon::screenIsIphone4() ? 10 : 20;
  frame.origin = {(w - frame.width()) / 2, buttons.accountPay->frame().maxY() + gap};
  next->setFrame(frame);
  // The grey look does not disable the button: onConfirm also runs when no pay tool has been
  // chosen, so its body has to handle that case.
  next->onTap = [onConfirm = std::move(onConfirm)](kit::Button&) { onConfirm(); };
  root.addSubview(next);
  buttons.nextStep = next;
  twlColourPartnerShopNextButton(*next, false);
  return buttons;
}

// Buttons are compared by address, so sender has to be one of the two pay buttons; another button
// would leave both plain and still answer the card tool. The picture is set for both states, or a
// pressed button would show its earlier one.
std::string twlChoosePartnerShopPayTool(const TWLPartnerShopOrderButtons& buttons, const kit::Button& sender) {
  for (const auto& button : {buttons.accountPay, buttons.cardPay}) {
    const char* image = button.get() == &sender ? "collection_type_selected" : "collection_type";
    button->setImage(image, kit::ControlState::Normal);
    button->setImage(image, kit::ControlState::Highlighted);
  }
  twlColourPartnerShopNextButton(*buttons.nextStep, true);
  return &sender == buttons.accountPay.get() ? kTWLOrderPayToolAccount : kTWLOrderPayToolCard;
}

void twlColourPartnerShopNextButton(kit::Button& next, bool chosen) {
  // Without a pay tool the button is the forms' plain grey, on which its white title reads.
  const kit::Color grey = kTWLFormGrey;
  next.setBackgroundImage(TWLCommon::imageWithColor(chosen ? kit::Color::rgb(100, 192, 252) : grey),
                          kit::ControlState::Normal);
  next.setBackgroundImage(TWLCommon::imageWithColor(chosen ? kit::Color::rgb(86, 171, 244) : grey),
                          kit::ControlState::Highlighted);
  next.setSelected(chosen);
}

namespace {

// The order comes by value, so the hand-signature mark is set on this copy alone. A pay tool other
// than the card's leads to the balance payment.
void openPartnerShopPayment(kit::NavigationStack& stack, const std::string& payTool, TWLModelOrder order,
                            const std::string& strFlag) {
  TWLScreenRegistry& screens = TWLScreenRegistry::current();
  // Both shops mark their payments with the movie shop's page name.
  constexpr const char* kMark = "BuyMovieTickets";
  if (payTool == kTWLOrderPayToolCard) {
    screens.open(stack, false, kTWLScreenSwipingCardWith, std::string("order"), std::optional<TWLModelOrder>(order),
                 TWLCardPayOptions{.strFlag = strFlag, .toNextPageMarkStr = kMark});
    return;
  }
  order.setNeedHandsign(true);
  screens.open(stack, true, kTWLScreenAccountPayWith, std::optional<TWLModelOrder>(order),
               TWLAccountPayOptions{.strFlag = strFlag, .toNextPageMarkStr = kMark});
}

}  // namespace

void twlOpenPartnerShopPayment(kit::NavigationStack& stack, const std::string& payTool, TWLModelOrder order,
                               const std::string& strFlag) {
  // A payment of the user's left not known is looked up and told before the card or the
  // password is asked for; the new order (made, unpaid) is paid only once it is final.
  std::weak_ptr<kit::NavigationStack> weak = stack.weakAs<kit::NavigationStack>();
  // Read before the call below, whose lambda moves order away: arguments are evaluated in no fixed
  // order, so reading the id inside the call could meet an emptied order.
  const std::string orderId = order.orderId();
  const int64_t confirmed = order.realAmt();
  twlClearPayment(orderId, confirmed, [weak, payTool, order = std::move(order), strFlag] {
    // The lookup may end after the user has left, so the stack is held weakly; if it or the screen
    // registry is gone, no payment screen opens.
    if (auto still = weak.lock(); still && TWLScreenRegistry::exists())
      openPartnerShopPayment(*still, payTool, order, strFlag);
  });
}

}  // namespace tarnwel
