/*
 * Confirms a farm mall order and takes it to payment. The mall screen fills in the amount, order
 * id and delivery details before pushing this screen; choosing a pay tool sets payType_, and
 * confirming sends the order with the delivery details packed into its remark. The reply then
 * opens the payment for that tool. Unlike the movie order, the amount is in fen throughout, and
 * the description holds only the user's number.
 */
#include "tarnwel/partners/TWLGoodFarmingShopOrderViewController.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/models/TWLCollectionMerchants.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/partners/TWLPartnerShopOrderLayout.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/service/TextNumbers.h"

#include <iterator>

namespace tarnwel {

namespace {

// A value of the remark: a "|" inside it would move every field after it.
std::string gfoField(std::string text) {
  // The search resumes at the replacement, which is safe to rescan because the full-width bar's
  // UTF-8 bytes include no "|", so the loop ends. "A|B" becomes "A｜B".
  for (size_t at = 0; (at = text.find('|', at)) != std::string::npos;) text.replace(at, 1, "｜");
  return text;
}

}  // namespace

TWLTWLGoodFarmingShopOrderViewController::TWLTWLGoodFarmingShopOrderViewController() {
  setModuleName("BuyMovieTickets");
  setTitleText("确认订单");
  setMovieTicketsType("BuyMovieTickets");
}

std::string TWLTWLGoodFarmingShopOrderViewController::orderRemark(int64_t fen) const {
  // A missing freight, or the literal text "null", is sent as "0". Other empty values stay empty
  // but keep their place, so the remark has nine fields whatever is absent.
  const std::string freight =
      freightString_.empty() || freightString_ == "null" ? std::string("0") : freightString_;
  const std::string amount = std::to_string(fen);
  // The position is the meaning here, so the order must not change. The amount stands both first
  // and sixth: 1200 fen gives "1200|mobile|order id|name|address|1200|no
  // promotion|promotion|freight".
  const std::string fields[] = {amount,
                                gfoField(receiveMobileNo_),
                                gfoField(orderId_),
                                gfoField(reciveNameString_),
                                gfoField(receiveAddress_),
                                amount,
                                gfoField(noPromotionString_),
                                gfoField(promotionString_),
                                gfoField(freight)};
  std::string remark;
  // The bar goes before each field but the first, giving eight bars for nine fields.
  for (size_t i = 0; i < std::size(fields); ++i) remark += (i == 0 ? "" : "|") + fields[i];
  return remark;
}

void TWLTWLGoodFarmingShopOrderViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  auto weak = weakAs<TWLTWLGoodFarmingShopOrderViewController>();
  // The amount is in fen, hence the 100, which the movie screen does not pass for its yuan. The
  // text is made once here, so a later setAmount would change the order but not the amount shown.
  TWLPartnerShopOrderButtons buttons = twlLayOutPartnerShopOrder(
      *view(), twoDecimalsOfNumberText(amount_, 100), "Qelmora",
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

void TWLTWLGoodFarmingShopOrderViewController::choosePayMethod(const kit::Button& sender) {
  payType_ = twlChoosePartnerShopPayTool({accountPayButton_, cardPayButton_, nextStepButton_}, sender);
}

void TWLTWLGoodFarmingShopOrderViewController::confirmPay() {
  // No pay tool or no order id ends the call without a message; a lost connection and a bad amount
  // are told to the user. No request is sent in these cases.
  if (payType_.empty()) return;
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  if (orderId_.empty()) return;
  // The order asks for the amount's whole fen ("12.5" orders 12). An amount of no fen,
  // or a text that is no number (0), or a negative one would ask for no money, so no
  // order is placed and the user is told the amount is wrong.
  const int64_t fen = leadingInteger(amount_);
  if (fen <= 0) {
    showToast(kBadAmount);
    return;
  }
  TWLModelOrder order;
  order.setMerchantId(kMerchantId);
  order.setProductId("0000000000");
  order.setOrderAmt(fen);
  order.setOrderDesc(userInfoValue("mobileNo"));
  // The remark is built from the same fen as the order amount, so the two cannot disagree.
  order.setOrderRemark(orderRemark(fen));
  order.setPayTool(payType_);
  showWaitView("加载中...");
  interface().requestOrder(collectionOrderFields(order));
  // Stored only after the request has been made, replacing the id of an earlier farm order, and
  // kept in the defaults so that it outlives this screen.
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  defaults.setString(kTWLBuyVossanGoodsOrderIdKey, orderId_);
  defaults.synchronize();
}

void TWLTWLGoodFarmingShopOrderViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                  const std::string& purpose) {
  if (purpose != "RequestOrder") return;
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  // The last argument marks the payment as a farm mall one, where the movie screen passes an empty
  // text. Without a navigation stack nothing is opened.
  if (auto stack = navigationStack())
    twlOpenPartnerShopPayment(*stack, payType_, TWLModelOrder::orderWithDictionary(reply.response), "BuyVossanGoods");
}

}  // namespace tarnwel
