#pragma once
// What the partner shops' two order screens share: the white panel with the amount and
// the rows "支付说明", "支付账号" and "手续费", the wave strip, the balance and card
// buttons and "确认支付", the look of the chosen pay tool, and the payment screen opened
// for the order the service made.
#include "kit/ui/Button.h"
#include "kit/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class NavigationStack;
}

namespace tarnwel {

class TWLModelOrder;

struct TWLPartnerShopOrderButtons {
  std::shared_ptr<kit::Button> accountPay, cardPay, nextStep;
};

// Lays the screen out in root: the amount text as shown and the service's name.
TWLPartnerShopOrderButtons twlLayOutPartnerShopOrder(kit::View& root, const std::string& amountText,
                                                     const std::string& serviceName,
                                                     std::function<void(kit::Button&)> onChoose,
                                                     std::function<void()> onConfirm);
// Marks the chosen button (the other plain) and colours "确认支付"; answers the pay tool
// ("02" balance, "01" card).
std::string twlChoosePartnerShopPayTool(const TWLPartnerShopOrderButtons& buttons, const kit::Button& sender);
void twlColourPartnerShopNextButton(kit::Button& next, bool chosen);
// Opens the card payment (not animated) or the balance payment (animated, the order
// needing a hand signature) of the order; strFlag "" for none.
void twlOpenPartnerShopPayment(kit::NavigationStack& stack, const std::string& payTool, TWLModelOrder order,
                               const std::string& strFlag);

}  // namespace tarnwel
