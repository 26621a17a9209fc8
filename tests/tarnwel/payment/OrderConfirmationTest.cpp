// The order-confirmation base (amount, order number and the caption/value rows its
// subclass fills) and the collection order built on it, which opens the card-payment
// screen for the order.
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/payment/TWLCollectionOrderViewController.h"
#include "tarnwel/payment/TWLSwipingCardViewController.h"
#include "tarnwel/screen/TWLBaseOrderViewController.h"

#include "CollectionTestSupport.h"

#include <optional>

namespace tarnwel {
namespace {

using collectiontest::PaymentApp;
using collectiontest::textsOf;

// The smallest subclass that fills the rows of the base. The value for 户名 is left unset, because a
// row whose receiver name is empty is dropped and the cases decide whether it appears. It adds
// nothing to the confirm button, which shows what the base does alone.
class SampleOrderScreen final : public TWLBaseOrderViewController {
public:
  SampleOrderScreen() {
    setModuleName("Sample");
    setOrderDescriptionLabelText("说明");
    setOrderDescriptionLabelTextValue("D");
    setOrderReceiverNameLabelText("户名");
    setOrderReceiverLabelText("收款");
    setOrderReceiverLabelTextValue("R");
    setOrderAccountLabelText("付款");
    setOrderAccountLabelTextValue("A");
  }
};

// Builds an order with the same value for the amount to pay and the amount ordered, both in
// hundredths. A test that has to tell the two apart sets orderAmt again afterwards.
TWLModelOrder orderOf(int64_t realAmt, std::string orderId = "2024000000000001") {
  TWLModelOrder order;
  order.setOrderId(std::move(orderId));
  order.setRealAmt(realAmt);
  order.setOrderAmt(realAmt);
  return order;
}

// One arrangement of the rows with what the screen should show for it. captions and values run in
// step, one pair for each row from the top.
struct LayoutCase {
  int64_t realAmt;
  const char* receiverName;  // the receiver-name value the subclass sets
  // Empty leaves the screen to count its rows itself; a number overrides that count.
  std::optional<unsigned> itemsCount;
  const char* amount;
  std::vector<std::string> captions, values;
  double bodyHeight;
};

TEST(OrderConfirmationTest, AmountRowsAndBodyHeightFollowTheRowCount) {
  // The height is 118 plus 45 for each row: 4 rows make 298, 5 make 343, 3 make 253 and 6 make
  // 388. An override of 3 cuts off the last row. With 6, just the order number and the description
  // are filled and the other four rows stay blank, so an override has to match the rows really
  // set.
  const LayoutCase cases[] = {
      {1, "", std::nullopt, "0.01", {"订单号", "说明", "收款", "付款"}, {"2024000000000001", "D", "R", "A"}, 298},
      {123456, "", std::nullopt, "1234.56", {"订单号", "说明", "收款", "付款"}, {"2024000000000001", "D", "R", "A"}, 298},
      {5, "张三", std::nullopt, "0.05", {"订单号", "说明", "户名", "收款", "付款"},
       {"2024000000000001", "D", "张三", "R", "A"}, 343},
      {500, "", 3u, "5.00", {"订单号", "说明", "收款"}, {"2024000000000001", "D", "R"}, 253},
      {500, "", 6u, "5.00", {"订单号", "说明", "", "", "", ""}, {"2024000000000001", "D", "", "", "", ""}, 388},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.amount + std::string(" ") + c.receiverName);
    PaymentApp app;
    auto screen = app.open<SampleOrderScreen>([&](SampleOrderScreen& s) {
      s.setRequestOrder(orderOf(c.realAmt));
      s.setOrderReceiverNameLabelTextValue(c.receiverName);
      // Called just for the cases that name a number, since any call would replace the screen's
      // own count.
      if (c.itemsCount) s.setItemsCount(*c.itemsCount);
    });
    EXPECT_EQ(screen->titleText(), "确认订单");
    EXPECT_EQ(screen->amountLabel()->text(), c.amount);
    EXPECT_EQ(textsOf(screen->captionLabels()), c.captions);
    EXPECT_EQ(textsOf(screen->valueLabels()), c.values);
    EXPECT_EQ(screen->bodyView()->frame(), (kit::Rect{0, 64, 320, c.bodyHeight}));
    // Each value runs from its caption to 13 points before the edge, in its row.
    for (size_t i = 0; i < screen->valueLabels().size(); ++i) {
      const kit::Rect caption = screen->captionLabels()[i]->frame(), value = screen->valueLabels()[i]->frame();
      EXPECT_EQ(value, (kit::Rect{caption.maxX(), 110.5 + 45.0 * i, 307 - caption.maxX(), 44.5}));
      EXPECT_DOUBLE_EQ(caption.midY(), value.midY());
    }
    // The confirm button lies 20 points under the wave strip below the body.
    EXPECT_EQ(screen->nextStepButton()->frame().y(), 64 + c.bodyHeight + 4.5 + 20);
    EXPECT_EQ(screen->nextStepButton()->currentTitle(), "确认支付");
  }
}

// The base leaves the confirm button without effect, so a subclass has to supply the step that
// follows. On the small screen the gap over the button is 10 instead of 20, while the body keeps
// its height of 298.
TEST(OrderConfirmationTest, ConfirmDoesNothingInTheBaseAndSitsCloserOnTheSmallScreen) {
  PaymentApp app(kit::ScreenProfile::phone480());
  auto screen = app.open<SampleOrderScreen>([](SampleOrderScreen& s) { s.setRequestOrder(orderOf(100)); });
  EXPECT_EQ(screen->nextStepButton()->frame().y(), 64 + 298 + 4.5 + 10);
  ASSERT_TRUE(app.driver().tap(*screen->nextStepButton()));
  app.flush();
  EXPECT_EQ(app.stack->topScreen(), screen);
}

TEST(OrderConfirmationTest, CollectionOrderShowsTheOrderAndTheReceivingAccountByRealName) {
  // The generic name is the application's name and "用户".
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, ""},        // opened from the collection details
      {"", "13800138000"},       // the generic name: the order's description instead
      {"李四", "李四"},
  };
  for (const auto& [name, receiver] : cases) {
    SCOPED_TRACE(name.value_or("(none)"));
    PaymentApp app;
    std::optional<std::string> realName = name;
    // The empty name in the table stands for the generic one, which is put together here because
    // the application's name can be looked up only once the application has been built.
    if (realName && realName->empty()) realName = TWLTool::whiteLabelText(kTWLIPAppName) + "用户";
    auto screen = app.open<TWLCollectionOrderViewController>([&](TWLCollectionOrderViewController& s) {
      TWLModelOrder order = orderOf(1257, "1000000000000042");
      order.setOrderRemark("餐饮服务-快餐小吃");
      // The description and the mobile number differ on purpose: the first can appear as the
      // receiving account, the second is the paying account, and a mix-up of the two would show.
      order.setOrderDesc("13800138000");
      order.setMobileNo("13900139000");
      s.setRequestOrder(order);
      s.setRealName(realName);
    });
    EXPECT_EQ(screen->moduleName(), "Collection");
    EXPECT_EQ(screen->amountLabel()->text(), "12.57");
    // Four captions and no row for a receiver's name: the real name is shown as the receiving
    // account itself.
    EXPECT_EQ(textsOf(screen->captionLabels()), (std::vector<std::string>{"订单号", "收款说明", "收款账户", "付款账户"}));
    EXPECT_EQ(textsOf(screen->valueLabels()),
              (std::vector<std::string>{"1000000000000042", "餐饮服务-快餐小吃", receiver, "13900139000"}));
  }
}

// The confirmation hands the order on unchanged. The two amounts and the type are given values
// that differ from each other and from the defaults, so that a swapped or forgotten field fails
// the checks.
TEST(OrderConfirmationTest, ConfirmPushesTheCardPaymentForTheOrder) {
  PaymentApp app;
  TWLModelOrder order = orderOf(1257, "1000000000000042");
  order.setOrderAmt(1250);
  order.setNeedHandsign(true);
  auto screen = app.open<TWLCollectionOrderViewController>([&](TWLCollectionOrderViewController& s) {
    s.setRequestOrder(order);
    s.setPaySuccessfulType(2);
  });
  ASSERT_TRUE(app.driver().tap(*screen->nextStepButton()));
  app.flush();
  auto card = app.top<TWLSwipingCardViewController>();
  ASSERT_TRUE(card);
  // Tells the card-payment screen that it was opened for an existing order.
  EXPECT_EQ(card->linkSource(), "order");
  EXPECT_EQ(card->paySuccessfulType(), 2);
  ASSERT_TRUE(card->requestOrder());
  EXPECT_EQ(card->requestOrder()->orderId(), "1000000000000042");
  EXPECT_EQ(card->requestOrder()->realAmt(), 1257);
  EXPECT_EQ(card->requestOrder()->orderAmt(), 1250);
  EXPECT_TRUE(card->requestOrder()->needHandsign());
}

}  // namespace
}  // namespace tarnwel
