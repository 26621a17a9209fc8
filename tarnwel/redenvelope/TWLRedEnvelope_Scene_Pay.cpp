#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_Pay.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_PaySucceed.h"

namespace tarnwel {

// The code label stands 48 points high in its 45-point row; the password field has no
// band at its right edge (its clear button sits at the edge).
TWLRedEnvelope_Scene_Pay::TWLRedEnvelope_Scene_Pay() : TWLBalancePaymentViewController(48, false) {}

void TWLRedEnvelope_Scene_Pay::openSuccessScreen(kit::NavigationStack& stack, const std::string& /*tradeDesc*/) {
  auto sent = std::make_shared<TWLRedEnvelope_Scene_PaySucceed>();
  sent->setSourceType(sourceType_);
  sent->setRequestOrder(requestOrder());
  stack.push(sent, true);
}

}  // namespace tarnwel
