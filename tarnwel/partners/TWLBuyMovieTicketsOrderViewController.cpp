/*
 * Confirms a movie ticket order and takes it to payment. The opener sets the amount and order id
 * before the view loads; the user then picks a pay tool, and confirming sends the order request.
 * Its reply comes back to twlNetworkResponse, which opens the payment for the same pay tool.
 * payType_ links these steps: it is empty until a choice is made, and confirming does nothing
 * until then.
 */
#include "tarnwel/partners/TWLBuyMovieTicketsOrderViewController.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/models/TWLCollectionMerchants.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/partners/TWLPartnerShopOrderLayout.h"
#include "tarnwel/partners/TWLServiceBuyMovieTicketsViewController.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/service/TextNumbers.h"

#include <array>

namespace tarnwel {

TWLBuyMovieTicketsOrderViewController::TWLBuyMovieTicketsOrderViewController() {
  setModuleName("BuyMovieTickets");
  setTitleText("确认订单");
  setMovieTicketsType("BuyMovieTickets");
}

void TWLBuyMovieTicketsOrderViewController::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  // The base class's viewDidLoad has to run first, as the menu hidden here comes from it; the
  // check covers a base that made none.
  if (bottomMenuView()) bottomMenuView()->setHidden(true);
  // The handlers hold the screen weakly, so they do not keep it alive, and a tap that arrives
  // after it is gone does nothing.
  auto weak = weakAs<TWLBuyMovieTicketsOrderViewController>();
  TWLPartnerShopOrderButtons buttons = twlLayOutPartnerShopOrder(
      *view(), twoDecimalsOfNumberText(amount_), "电影票",
      [weak](kit::Button& b) {
        if (auto self = weak.lock()) self->choosePayMethod(b);
      },
      [weak] {
        if (auto self = weak.lock()) self->confirmPay();
      });
  accountPayButton_ = buttons.accountPay;
  cardPayButton_ = buttons.cardPay;
  nextStepButton_ = buttons.nextStep;
}

void TWLBuyMovieTicketsOrderViewController::choosePayMethod(const kit::Button& sender) {
  // The buttons go in as account, card, next step, the same set the layout handed back; the tool
  // returned is what confirmPay sends in the order.
  payType_ = twlChoosePartnerShopPayTool({accountPayButton_, cardPayButton_, nextStepButton_}, sender);
}

void TWLBuyMovieTicketsOrderViewController::confirmPay() {
  if (payType_.empty()) return;
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  if (orderId_.empty()) return;
  // The order asks for the amount's whole yuan. An amount under one yuan, or a text that
  // is no number, comes to 0 (a negative one to less): such an order would ask for no
  // money, so none is placed and the user is told the amount is wrong.
  std::optional<int64_t> fen = wholeYuanAsFen(amount_);
  if (!fen) {
    showToast(kBadAmount);
    return;
  }
  const std::string mobile = userInfoValue("mobileNo");
  TWLModelOrder order;
  order.setMerchantId(kMerchantId);
  order.setProductId("0000000000");
  order.setOrderAmt(*fen);
  // An amount of "35.50" gives 3500 fen, so the description reads "3500|mobile|order id", with the
  // same fen as the order amount.
  order.setOrderDesc(std::to_string(*fen) + "|" + mobile + "|" + orderId_);
  order.setOrderRemark(mobile);
  order.setPayTool(payType_);
  showWaitView("加载中...");
  interface().requestOrder(collectionOrderFields(order));
  // Reached only once the request has been made: none of the early returns above leaves a pending
  // order behind. The mall screen takes this id when it is constructed and opens that order's page
  // first.
  twlKeepPendingMovieOrder(orderId_);
}

void TWLBuyMovieTicketsOrderViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                               const std::string& purpose) {
  // Replies to other requests are ignored here. A refused order shows the service's own text and
  // stays on this screen, so the user can confirm again.
  if (purpose != "RequestOrder") return;
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  if (auto stack = navigationStack())
    twlOpenPartnerShopPayment(*stack, payType_, TWLModelOrder::orderWithDictionary(reply.response), "");
}

}  // namespace tarnwel
