// Utility bills end to end: from the live home's page tag through the region picker,
// the bill home, the account entry, the confirmation and the order screen to the card
// payment on a simulated reader, against the payment simulator in this process.
#include "HomePhone.h"

#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/partners/TWLServicePaymentCompletionViewController.h"
#include "tarnwel/partners/TWLServicePublicPaymentChooseViewController.h"
#include "tarnwel/partners/TWLServicePublicPaymentCitySelectViewController.h"
#include "tarnwel/partners/TWLServicePublicPaymentConfirmViewController.h"
#include "tarnwel/partners/TWLServicePublicPaymentViewController.h"
#include "tarnwel/service/RequestCatalogue.h"

#include <gtest/gtest.h>

#include <array>

namespace tarnwel {
namespace {

using testing::HomePhone;

// The reader kind given to plugReader for the payment test, which pairs it with the magnetic test
// card.
constexpr int kBillStripeReader = 2;

// Keeps the order of the labels, so comparing the result with a list also checks the order of the
// rows. The pointers must not be null.
std::vector<std::string> labelTexts(const std::vector<std::shared_ptr<kit::Label>>& labels) {
  std::vector<std::string> texts;
  for (const auto& label : labels) texts.push_back(label->text());
  return texts;
}

// Adds the steps of the bill screens to the home phone. The steps run in screen order, and the app
// is settled after an action that changes screens, before the top screen is looked up.
class BillPhone : public HomePhone {
public:
  std::shared_ptr<TWLServicePublicPaymentChooseViewController> openBills() {
    return openPage<TWLServicePublicPaymentChooseViewController>(1046);
  }

  // Starts from the bill home and should end there, with the picker closed by "确定". The ASSERT
  // macros need a void function and leave just this helper on failure, so the calling test carries
  // on.
  void chooseRegion(TWLServicePublicPaymentChooseViewController& bills, const char* province, const char* city) {
    bills.navigateToAddressSelect();
    app.settle();
    auto picker = app.topAs<TWLServicePublicPaymentCitySelectViewController>();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(driver().pick(*picker->cityPickerView(), province, 0));
    ASSERT_TRUE(driver().pick(*picker->cityPickerView(), city, 1));
    ASSERT_TRUE(driver().tapText("确定"));
    app.settle();
  }

  // Shenzhen's water bill of the account: the unit and class chosen, the account typed,
  // the bill asked for.
  std::shared_ptr<TWLServicePublicPaymentViewController> askWaterBill(const std::string& account) {
    // This helper returns a pointer, so it can't use ASSERT: a screen that didn't open gives
    // nullptr, and the caller has to check for it.
    auto bills = openBills();
    if (!bills) return nullptr;
    chooseRegion(*bills, "广东省", "深圳市");
    EXPECT_TRUE(driver().tap(*bills->tiles()[0]));
    app.settle();
    auto entry = app.topAs<TWLServicePublicPaymentViewController>();
    if (!entry) return nullptr;
    entry->showCompanyPickerView();
    EXPECT_TRUE(driver().pick(*entry->companyPickerView(), "深圳市水务集团", 0));
    EXPECT_TRUE(driver().pick(*entry->companyPickerView(), "居民生活用水", 1));
    EXPECT_TRUE(driver().tapText("确认"));
    EXPECT_TRUE(driver().type(*entry->numberTextField(), account));
    EXPECT_TRUE(driver().tap(*entry->nextButton()));
    app.settle();
    // Returns the account entry, which need not be the top screen any more. When a bill is found
    // the confirmation lies above it; when none is, the entry is still on top, and the tests below
    // compare against this pointer.
    return entry;
  }
};

TEST(BillEndToEndTest, RegionsOpenTheBillsTheyCollect) {
  BillPhone phone;
  auto bills = phone.openBills();
  ASSERT_TRUE(bills);
  EXPECT_EQ(bills->titleText(), "公共缴费");
  // No region yet: every tile asks for one.
  ASSERT_TRUE(phone.driver().tap(*bills->tiles()[1]));
  EXPECT_EQ(phone.driver().toastText(), "请先选择省市！");

  struct Case {
    const char* province;
    const char* city;
    std::array<bool, 3> open;  // water, electricity, gas
  };
  const Case cases[] = {
      {"广东省", "深圳市", {true, true, true}},
      {"广东省", "广州市", {true, true, false}},
      {"北京市", "北京市", {false, false, false}},
  };
  // One bill home serves the three regions in turn, so a new choice must replace the tiles opened
  // by the previous one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.city);
    phone.chooseRegion(*bills, c.province, c.city);
    EXPECT_EQ(bills->addressValueLabel()->text(), std::string(c.province) + " " + c.city);
    for (int tag = 0; tag < 3; ++tag) {
      SCOPED_TRACE(tag);
      phone.app.advance(4);  // the last toast has gone
      ASSERT_TRUE(phone.driver().tap(*bills->tiles()[static_cast<size_t>(tag)]));
      phone.app.settle();
      // Null when another kind of screen is on top, which here means that the tile was refused.
      auto entry = phone.app.topAs<TWLServicePublicPaymentViewController>();
      EXPECT_EQ(entry != nullptr, c.open[static_cast<size_t>(tag)]);
      if (!entry) {
        EXPECT_EQ(phone.driver().toastText(), "暂不支持此缴费项目");
        // No screen was opened, so there is nothing to pop.
        continue;
      }
      EXPECT_EQ(entry->titleText(), TWLServicePublicPaymentChooseViewController::billName(tag));
      EXPECT_FALSE(entry->payCompanyList().empty());
      // Back to the bill home, where the next tile is tapped.
      phone.app.stack().pop(false);
      phone.app.settle();
    }
  }
}

TEST(BillEndToEndTest, ABillIsPaidByCardAndThenHasNothingDue) {
  BillPhone phone;
  // Reader and card are made ready before the first screen opens, so the payment at the end finds
  // both in place.
  phone.plugReader(kBillStripeReader);
  phone.model->present(sim::magneticTestCard());
  auto entry = phone.askWaterBill("0755001");
  ASSERT_TRUE(entry);
  // Units are asked for their classes one after the other: the unit without classes
  // has none.
  EXPECT_EQ(entry->payDetailDictonary().size(), 1u);
  auto confirm = phone.app.topAs<TWLServicePublicPaymentConfirmViewController>();
  ASSERT_TRUE(confirm);
  for (const char* shown : {"张三", "0755001", "深圳市水务集团", "56.78元"})
    EXPECT_TRUE(phone.driver().findText(shown, kit::TextMatch::Exact, confirm->view().get())) << shown;
  ASSERT_TRUE(phone.driver().tap(*confirm->nextButton()));
  phone.app.settle();

  auto order = phone.app.topAs<TWLServicePublicPaymentOrderViewController>();
  ASSERT_TRUE(order);
  ASSERT_TRUE(order->requestOrder());
  // A copy, so the order's id and amounts can still be compared after its screen has been left.
  const TWLModelOrder made = *order->requestOrder();
  EXPECT_EQ(made.orderAmt(), 5678);
  // The bill of 56.78 yuan is 5678 fen, and the fee of 57 makes 5735. The screen shows the same
  // sum as 57.35.
  EXPECT_EQ(made.realAmt(), 5735);
  EXPECT_EQ(order->amountLabel()->text(), "57.35");
  EXPECT_EQ(labelTexts(order->captionLabels()),
            (std::vector<std::string>{"订单号", "付款说明", "手续费", "应缴金额", "支付账户"}));
  // Row for row the values to the captions above. The order id differs from run to run, so it is
  // read from the order.
  EXPECT_EQ(labelTexts(order->valueLabels()),
            (std::vector<std::string>{made.orderId(), "水费", "0.57元", "56.78元", sim::payment::kDemoMobileNo}));
  ASSERT_TRUE(phone.driver().tapText("确认支付"));
  phone.app.settle();
  auto swiping = phone.app.topAs<TWLSwipingCardViewController>();
  ASSERT_TRUE(swiping);
  EXPECT_EQ(swiping->linkSource(), "PublicPayment");
  phone.drive(swiping);
  auto success = phone.app.topAs<TWLServicePaymentCompletionViewController>();
  ASSERT_TRUE(success);
  EXPECT_EQ(success->successfulMessage(), "支付成功，金额57.35元");
  // The simulator's own record of the order, in fen, shows that the money was really taken and not
  // just reported on screen.
  EXPECT_EQ(phone.paidAmount(made.orderId()), "5735");

  // The payment is among the convenience records ("便民").
  XRURLResponse records = phone.ask([](TWLInterface& i) { i.fetchTransactionServiceWithFlag("DETAIL", "20991231", "235959"); });
  // Searches the raw reply for the order id, so the check doesn't depend on how a record is laid
  // out.
  EXPECT_NE(records.value("data").find(made.orderId()), std::string::npos) << records.value("data");

  // Asked again, the account owes nothing.
  phone.home();
  // Goes through the whole path again from the home screen, region included, so the answer comes
  // from a new enquiry.
  auto again = phone.askWaterBill("0755001");
  ASSERT_TRUE(again);
  EXPECT_EQ(phone.driver().toastText(), "该户号当前无欠费");
  // The very same entry screen is still on top: no confirmation was opened.
  EXPECT_EQ(phone.app.topAs<TWLServicePublicPaymentViewController>(), again);
}

TEST(BillEndToEndTest, BillWithoutContractAndUnknownAccount) {
  BillPhone phone;
  auto entry = phone.askWaterBill("0755002");
  ASSERT_TRUE(entry);
  auto confirm = phone.app.topAs<TWLServicePublicPaymentConfirmViewController>();
  ASSERT_TRUE(confirm);
  // The key is absent altogether, not present with an empty value.
  EXPECT_EQ(confirm->orderInfo().count("contractNo"), 0u);
  ASSERT_TRUE(phone.driver().tap(*confirm->nextButton()));
  phone.app.settle();
  auto order = phone.app.topAs<TWLServicePublicPaymentOrderViewController>();
  ASSERT_TRUE(order);
  // The fourth field, the contract number, is sent as "(null)".
  EXPECT_EQ(order->requestOrder()->orderDesc(), "44030101|12.30|0755002|(null)|44|4403|1|440301");
  // The bill is 1230 fen and the fee 13. One percent would be 12.3, so this case shows the fee
  // being rounded up, where rounding to the nearest fen would give 12.
  EXPECT_EQ(order->requestOrder()->realAmt(), 1243);

  phone.home();
  // An unknown account gets a message of its own, different from the one for an account that owes
  // nothing, and the user stays on the entry screen.
  auto unknown = phone.askWaterBill("0755999");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(phone.driver().toastText(), "未查询到该户号的账单");
  EXPECT_EQ(phone.app.topAs<TWLServicePublicPaymentViewController>(), unknown);
}

}  // namespace
}  // namespace tarnwel
