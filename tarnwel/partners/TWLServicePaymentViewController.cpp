/*
 * Turns a payment type into one of four fee products and sets up the shared payment form for it.
 * viewDidLoad looks the product up, keeps its merchant id and adds the fee line; orderIdentity
 * later puts that id into the order, and openOrder hands the order to its confirmation screen. The
 * payment type therefore has to be set before the view loads.
 */
#include "tarnwel/partners/TWLServicePaymentViewController.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/partners/TWLServicePaymentOrderViewController.h"

#include <array>

namespace tarnwel {

namespace {

// The position is the key: feeProduct indexes this table by the distance from
// kTWLPaymentTypeFirst, so reordering the rows changes which product a type opens.
constexpr std::array<TWLPaymentFeeProduct, 4> kProducts{{
    {"大额付款", "0001000004", "1%，35元", true, "TwapyMuch.info"},
    {"小额付款", "0001000003", "0.49%", false, "TwpayLittle.info"},
    {"超级付款", "0001000005", "0.78%", false, "TwapySuper.info"},
    {"自由付", "0001000006", "1.25%", false, "TwapyFree.info"},
}};

TWLServicePaymentFormViewController::Form paymentForm() {
  TWLServicePaymentFormViewController::Form form;
  form.unregistered = TWLServicePaymentFormViewController::Notice::Toast;
  form.unregisteredText = "抱歉,此手机号用户暂未注册!";
  form.missingNameAsAppUser = false;
  form.drawerClass = "TWLServicePaymentViewController";
  return form;
}

}  // namespace

TWLServicePaymentViewController::TWLServicePaymentViewController() : TWLServicePaymentFormViewController(paymentForm()) {}

std::optional<TWLPaymentFeeProduct> TWLServicePaymentViewController::feeProduct(int paymentType) {
  const int index = paymentType - kTWLPaymentTypeFirst;
  // Offsets 0 to 3 pass. kTWLPaymentTypeFirst + 2 gives index 2, "超级付款"; + 4 gives index 4, which
  // equals the table size and returns nothing.
  if (index < 0 || static_cast<size_t>(index) >= kProducts.size()) return std::nullopt;
  return kProducts[static_cast<size_t>(index)];
}

void TWLServicePaymentViewController::viewDidLoad() {
  // The openers set one of the four products; another value shows an empty product
  // that orders nothing the service knows.
  const TWLPaymentFeeProduct product = feeProduct(paymentType_).value_or(TWLPaymentFeeProduct{"", "", "", false, ""});
  setTitleText(product.title);
  merchantId_ = product.merchantId;
  form().helpPageId = product.helpPageId;
  TWLServicePaymentFormViewController::viewDidLoad();
  // The first product yields three pieces, "手续费为交易金额的", "1%，35元" and "封顶"; the uncapped ones yield
  // two.
  std::vector<std::string> line = {"手续费为交易金额的", product.rateInstraction};
  if (product.capped) line.push_back("封顶");
  addStripLine(line, 11);
}

TWLServicePaymentFormViewController::OrderIdentity TWLServicePaymentViewController::orderIdentity() {
  return {merchantId_, kProductId, kTWLOrderPayToolCard, ""};
}

void TWLServicePaymentViewController::openOrder(TWLModelOrder order) {
  pushOrderScreen(std::make_shared<TWLServicePaymentOrderViewController>(), std::move(order));
}

}  // namespace tarnwel
