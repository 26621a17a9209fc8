/*
 * Takes one utility bill from display to order to card payment, over two screens. The first draws
 * its rows from the bill record, and its button runs createOrder, which reads the amount and
 * builds the description before a request goes out. A successful "RequestOrder" reply builds the
 * second screen, which receives the bill name and the order parsed from that reply and hands the
 * order on to the card screen. Both screens read their data once, in viewDidLoad, so the setters
 * have to run before a screen is pushed.
 */
#include "tarnwel/partners/TWLServicePublicPaymentConfirmViewController.h"

#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/models/TWLCollectionMerchants.h"
#include "tarnwel/partners/TWLPublicPaymentLayout.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/service/TextNumbers.h"

#include <array>

namespace tarnwel {

using namespace publicpayment;

namespace {

// Four rows of 44.5 make the 178 points given to the panel in viewDidLoad; a change to the height
// or to the number of rows has to change that figure too.
constexpr double kBillRowHeight = 44.5;

// A bill's field as it is written into a text: "(null)" when the bill has none.
std::string billField(const Dictionary& bill, const char* key) {
  // Tells a key that is absent from one that is present: only the absent one becomes "(null)".
  return bill.find(key) == bill.end() ? std::string("(null)") : valueOf(bill, key);
}

}  // namespace

TWLServicePublicPaymentConfirmViewController::TWLServicePublicPaymentConfirmViewController() {
  setModuleName("Service");
  setTitleText("账单金额");
}

// The shape of the text is checked before it is converted. "12.5" splits into "12" and "5" and
// passes; "12.", ".5", "12.345" and "-3" are refused by the shape, and "0.00" only afterwards, by
// its value.
std::optional<int64_t> TWLServicePublicPaymentConfirmViewController::billAmountFen(const std::string& balance) {
  // Digits, then at most two decimals after a point: what a bill's amount looks like.
  const size_t point = balance.find('.');
  // Without a point, find returns npos and substr takes the whole text, so "12" is all whole part.
  const std::string whole = balance.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : balance.substr(point + 1);
  auto digits = [](const std::string& text) {
    // An empty text also counts as digits, which is why the whole part and the part after a point
    // are tested for emptiness separately.
    return text.find_first_not_of("0123456789") == std::string::npos;
  };
  if (whole.empty() || !digits(whole) || !digits(fraction) || fraction.size() > 2 ||
      (point != std::string::npos && fraction.empty()))
    return std::nullopt;
  // The highest amount let through is 21474836.47 yuan, which is 2147483647 fen.
  std::optional<int64_t> fen = parseYuanToFen(balance);
  // An order amount is a 32-bit count of fen.
  if (!fen || *fen <= 0 || *fen > 2147483647) return std::nullopt;
  return fen;
}

// Shares the amount rule with createOrder, so a bill that cannot be priced gets no description
// either.
std::optional<std::string> TWLServicePublicPaymentConfirmViewController::billOrderDesc(const Dictionary& bill) {
  if (!billAmountFen(valueOf(bill, "balance"))) return std::nullopt;
  // The fields carry no names in the text, so their order is the format. The unit, region, product
  // and project type are put into the bill by the account entry when "QueryBalance" answers; the
  // balance, account and contract number come from the reply's own row.
  const std::array<const char*, 8> keys = {"productId",  "balance", "account",     "contractNo",
                                           "provinceId", "cityId",  "projectType", "chargeCompanyCode"};
  std::string desc;
  for (size_t i = 0; i < keys.size(); ++i) {
    // A missing field goes as "(null)"; for a bill without a contract number, the
    // service takes that as naming such a bill.
    const std::string value = billField(bill, keys[i]);
    // A "|" inside a value would shift every field after it.
    if (value.find('|') != std::string::npos) return std::nullopt;
    // The separator goes before each field but the first, so a finished text holds exactly seven
    // of them. A bill without a contract number might give "P1|12.50|889|(null)|11|01|2|C7".
    desc += (i == 0 ? "" : "|") + value;
  }
  return desc;
}

void TWLServicePublicPaymentConfirmViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  kit::View& root = *view();
  root.setBackgroundColor(kBackground);
  const double w = screenSize().width;
  const double top = topBarView() ? topBarView()->frame().maxY() : 64;
  auto panel = addPanel(root, top + 30, 178);
  const std::array<std::pair<const char*, std::string>, 4> rows = {{
      // A missing name, account or unit shows nothing; the amount is written into its
      // text, so a missing one reads "(null)元".
      {"户名", valueOf(orderInfo_, "accountName")},
      {"户号", valueOf(orderInfo_, "account")},
      {"缴费单位", valueOf(orderInfo_, "chargeCompanyName")},
      {"应缴金额", billField(orderInfo_, "balance") + "元"},
  }};
  for (size_t i = 0; i < rows.size(); ++i) {
    const double y = kBillRowHeight * static_cast<double>(i);
    // Lines are drawn above the second to fourth rows, so they lie between rows and not on the
    // panel's upper edge.
    if (i > 0) addHairline(*panel, 15, y, w - 15);
    panel->addSubview(label({15, y, 100, kBillRowHeight}, rows[i].first, 15, kDarkGrey));
    // The amount is recognised by being the last row; a row added after it would take its orange
    // colour.
    const bool amount = i + 1 == rows.size();
    auto value = label({115, y, w - 130, kBillRowHeight}, rows[i].second, 15,
                       amount ? kit::Color::rgb(255, 128, 0) : kDarkGrey);
    value->setTextAlignment(kit::TextAlignment::Right);
    panel->addSubview(value);
  }

  const double noteY = panel->frame().maxY() + 10;
  double x = 15;
  // The note is three labels side by side because its middle part has another colour. Each is made
  // with no width, then set to its measured width, and x carries its right edge on as the next
  // one's start.
  for (const auto& [text, colour] : {std::pair{"该服务收取", kDarkGrey}, std::pair{"1%", kit::Color::rgb(17, 127, 250)},
                                     std::pair{"手续费", kDarkGrey}}) {
    auto part = label({x, noteY, 0, 20}, text, 14, colour);
    part->setFrame({x, noteY, part->sizeThatFits({1000, 20}).width, 20});
    root.addSubview(part);
    x = part->frame().maxX();
  }

  nextButton_ = TWLCompletionButton::make();
  kit::Rect frame = nextButton_->frame();
  frame.origin = {(w - frame.width()) / 2, noteY + 20 + 25.5};
  nextButton_->setFrame(frame);
  nextButton_->setTitle("下一步");
  // The controller owns the button and the button owns this closure, so a strong capture would
  // keep both alive for good.
  auto weak = weakAs<TWLServicePublicPaymentConfirmViewController>();
  nextButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->createOrder();
  };
  root.addSubview(nextButton_);
}

void TWLServicePublicPaymentConfirmViewController::createOrder() {
  std::optional<int64_t> fen = billAmountFen(valueOf(orderInfo_, "balance"));
  std::optional<std::string> desc = billOrderDesc(orderInfo_);
  // The description can be missing although the amount is good, when a field holds "|"; both are
  // therefore tested.
  if (!fen || !desc) {
    showToast(kBadBill);
    return;
  }
  TWLModelOrder order;
  order.setMerchantId(kMerchantId);
  order.setProductId(kProductId);
  order.setOrderAmt(*fen);
  order.setOrderDesc(*desc);
  order.setOrderRemark(userInfoValue("mobileNo"));
  order.setPayTool(kTWLOrderPayToolCard);
  showWaitView("请求中,请稍等...");
  interface().requestOrder(collectionOrderFields(order));
}

void TWLServicePublicPaymentConfirmViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                      const std::string& purpose) {
  if (purpose != "RequestOrder") return;
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  auto order = std::make_shared<TWLServicePublicPaymentOrderViewController>();
  // The name and the order are set before the push, since the order screen fills its rows from
  // them as it loads.
  order->setDesc(paymentDesc_);
  order->setRequestOrder(TWLModelOrder::orderWithDictionary(reply.response));
  if (auto stack = navigationStack()) stack->push(order, false);
}

// ---- The order screen.

TWLServicePublicPaymentOrderViewController::TWLServicePublicPaymentOrderViewController() {
  setModuleName("Service");
  setMoneyRoad(TWLMoneyRoad::Bill);
  setOrderDescriptionLabelText("付款说明");
  // The base screen's receiver rows are given other meanings here: the receiver row holds the
  // amount due and the receiver name row the fee.
  setOrderReceiverLabelText("应缴金额");
  setOrderAccountLabelText("支付账户");
  setOrderReceiverNameLabelText("手续费");
}

void TWLServicePublicPaymentOrderViewController::viewDidLoad() {
  if (requestOrder()) {
    const TWLModelOrder& order = *requestOrder();
    setOrderDescriptionLabelTextValue(desc_);
    setOrderReceiverLabelTextValue(formatFenAsYuan(order.orderAmt()) + "元");
    // The fee is the difference of two amounts in the returned order, not a local calculation of 1
    // %. With 10000 fen ordered and 10100 to pay, it is 100 fen.
    setOrderReceiverNameLabelTextValue(formatFenAsYuan(order.realAmt() - order.orderAmt()) + "元");
    setOrderAccountLabelTextValue(order.mobileNo());
  }
  TWLBaseOrderViewController::viewDidLoad();
}

void TWLServicePublicPaymentOrderViewController::confirmPay() {
  if (auto stack = navigationStack())
    TWLScreenRegistry::current().open(*stack, false, kTWLScreenSwipingCard, "PublicPayment", requestOrder());
}

}  // namespace tarnwel
