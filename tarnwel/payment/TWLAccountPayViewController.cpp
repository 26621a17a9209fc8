/*
 * Picks the screen that follows a paid order: an opener's step first, then strFlag_, then the
 * general completion screen.
 */
#include "tarnwel/payment/TWLAccountPayViewController.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/screen/TWLScreenRegistry.h"

namespace tarnwel {

// The code label stands as high as its row.
TWLAccountPayViewController::TWLAccountPayViewController(double codeLabelHeight)
    : TWLBalancePaymentViewController(codeLabelHeight) {}

void TWLAccountPayViewController::openSuccessScreen(kit::NavigationStack& stack, const std::string& tradeDesc) {
  // A set step decides alone: when it returns null, nothing is pushed and strFlag_ is not looked
  // at.
  if (successStep_) {
    if (auto next = successStep_()) stack.push(next, true);
    return;
  }
  const TWLScreenRegistry& screens = TWLScreenRegistry::current();
  if (strFlag_ == "BuyVossanGoods") {
    screens.open(stack, true, kTWLScreenPayFinish);
    return;
  }
  screens.open(stack, true, kTWLScreenPaymentCompletion, tradeDesc, "", paySuccessfulType_);
}

}  // namespace tarnwel
