// The top-ups end to end against the payment simulator in this process: each typed
// member's form, with card or balance payment, through the shared order screen to the
// success screen and the service's record; the nine denomination members with their own
// order screens and the card payment; and the faults a user could meet on the way.
#include "../payment/CardPayPhone.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "sim/payment/PaymentStore.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/models/TWLTopUpProducts.h"
#include "tarnwel/partners/TWLServicePaymentCompletionViewController.h"
#include "tarnwel/payment/TWLAccountPayViewController.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/topup/TWLServiceAlipayRechargeViewController.h"
#include "tarnwel/topup/TWLServiceBoKeBiRechargeViewController.h"
#include "tarnwel/topup/TWLServiceFlowCardViewController.h"
#include "tarnwel/topup/TWLServiceGameCoinsRechargeViewController.h"
#include "tarnwel/topup/TWLServiceGuangYuBiRechargeViewController.h"
#include "tarnwel/topup/TWLServiceJDRechargeViewController.h"
#include "tarnwel/topup/TWLServiceMobileRechargeViewController.h"
#include "tarnwel/topup/TWLServiceNO1RechargeViewController.h"
#include "tarnwel/topup/TWLServiceQcoinRechargeViewController.h"
#include "tarnwel/topup/TWLServiceRefuelRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShengDaDianQuanRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShiJiTianChengRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShoppingCardRechargeOrderViewController.h"
#include "tarnwel/topup/TWLServiceShoppingCardRechargeViewController.h"
#include "tarnwel/topup/TWLServiceSuningRechargeViewController.h"
#include "tarnwel/topup/TWLServiceWanMeiDianQuanRechargeViewController.h"
#include "tarnwel/topup/TWLServiceYMXRechargeViewController.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::CardPayPhone;

constexpr int kStripePinOnReaderPrinting = 2;
// The number under which payFromBalance looks up the payment code, and the one that forms with an
// own number are expected to hold before anything is typed.
constexpr const char* kDemo = "13800138000";
// Nineteen characters, the one length the fuel form lets through; its test also tries eighteen and
// twenty.
constexpr const char* kFuelCard = "1000113100000000001";

// Adds the steps the top-up tests share to the card payment phone. The reader is plugged in and
// the card presented at construction, so a test can go from a form to the swiping screen without
// further setup. Each test, and each case of the two big tables, builds its own phone, so request
// counts start from zero and no choice carries over.
struct TopUpPhone : CardPayPhone {
  TopUpPhone() {
    plugReader(kStripePinOnReaderPrinting);
    model->present(sim::magneticTestCard());
  }
  kit::Driver& driver() { return app.driver; }

  template <class T>
  std::shared_ptr<T> open() {
    // The screen is pushed and settled before it is returned, so callers read its lists at once. A
    // test that needs the moment before the replies arrive has to push the screen itself, as the
    // fuel card test does.
    auto screen = std::make_shared<T>();
    app.stack().push(screen, false);
    app.settle();
    return screen;
  }
  int64_t balance() {
    // Asked from the service, not read off a screen, and counted in fen like the order amounts. An
    // empty amount is read as 0 because stoll throws on empty text.
    XRURLResponse reply = ask([](TWLInterface& i) { i.fetchKalvoAcct("00"); });
    return std::stoll(reply.value("availableAmt").empty() ? "0" : reply.value("availableAmt"));
  }
  // Opens the picker by its row's view, turns it to the title and confirms.
  void choose(const kit::View& row, kit::PickerView& picker, const std::string& title) {
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
    // nothing chosen and fails at a later check.
    ASSERT_TRUE(driver().tap(row));
    ASSERT_TRUE(driver().pick(picker, title, 1)) << title;
    ASSERT_TRUE(driver().tapText("确认"));
  }
  // Pays the balance order on the screen in front: the login password and the code
  // the service sent.
  void payFromBalance() {
    auto pay = app.topAs<TWLAccountPayViewController>();
    ASSERT_TRUE(pay);
    ASSERT_TRUE(driver().type(*pay->userPasswordTextField(), sim::payment::kDemoPassword));
    // The tap makes the service send a code, so it has to come, and be settled, before the code is
    // read from the service below.
    ASSERT_TRUE(driver().tap(*pay->refetchVerificationCodeLabel()));
    app.settle();
    // A code that was never sent becomes empty text and fails the length check, instead of an
    // empty optional being dereferenced.
    const std::string code = transport->service().smsCode(kDemo, "KalvoCash").value_or("");
    ASSERT_EQ(code.size(), 4u);  // a payment code
    ASSERT_TRUE(driver().type(*pay->mobileMacTextField(), code));
    ASSERT_TRUE(driver().tapText("确认支付"));
    // The caller reads the balance, the request count and the screen in front as soon as this
    // returns, so the payment and the screen change after it must be over by then.
    app.settle();
    app.settle();
  }
  // The texts of the order screen's rows, caption then value.
  static std::vector<std::pair<std::string, std::string>> rows(const TWLBaseOrderViewController& screen) {
    std::vector<std::pair<std::string, std::string>> out;
    // The two label lists are paired by index and the captions set the count, so a screen needs at
    // least as many value labels as captions.
    for (size_t i = 0; i < screen.captionLabels().size(); ++i)
      out.emplace_back(screen.captionLabels()[i]->text(), screen.valueLabels()[i]->text());
    return out;
  }
};

// Splits an order description into its fields and keeps the empty ones: "a||b" gives "a", "" and
// "b", and "a|" gives "a" and "". Text without a bar, even empty text, comes back as a single
// field, so the result is never empty and front() can be called on it.
std::vector<std::string> splitBars(const std::string& text) {
  std::vector<std::string> out;
  for (size_t start = 0;;) {
    const size_t bar = text.find('|', start);
    out.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return out;
    start = bar + 1;
  }
}

// Each row of the table is one purchase on a fresh phone: fill the form, compare the order made
// and the rows shown, pay, then compare the service's record and the balance. The six members
// share one order screen class, so the same checks serve them all and only the expected values
// differ.
TEST(TopUpEndToEndTest, EachTypedMemberOrdersAndIsPaidByCardOrFromTheBalance) {
  struct Case {
    const char* what;
    std::function<std::shared_ptr<TWLTopUpFormViewController>(TopUpPhone&)> open;
    const char* account;   // typed into the target field; nullptr: the own number stays
    const char* typeName;  // chosen on the type row; nullptr: the first is taken
    const char* price;     // the picker row
    bool balance;
    int64_t orderAmt;
    int64_t realAmt;
    const char* fee;
    const char* description;
    std::vector<std::string> descFields;  // "" : not checked (the supplier address)
    const char* remark;
    const char* target;  // the "充值账号" row
  };
  // The expected last field of the shopping card, Q-coin and game coin orders, taken from the
  // products' own function so that the table need not repeat the text.
  const std::string address = topUpSupplierAddress();
  // Amounts are in fen. The shopping card's 99.5元 is cut to 99 yuan, so 9900 is ordered; 9999 is
  // paid, and the difference of 99 is the fee shown as 0.99元. Game coins at 9.5元 become 900 in the
  // same way. The data package is not cut: its 1990 keeps the 90 fen.
  const Case cases[] = {
      {"shopping card from the balance", [](TopUpPhone& p) { return p.open<TWLServiceShoppingCardRechargeViewController>(); },
       nullptr, "家乐福购物卡", "99.5元", true, 9900, 9999, "0.99元", "购物卡充值-家乐福购物卡",
       {"SC7002", "9900", kDemo, address}, kDemo, kDemo},
      {"Alipay by card", [](TopUpPhone& p) { return p.open<TWLServiceAlipayRechargeViewController>(); }, nullptr,
       nullptr, "100元", false, 10000, 10000, "免手续费", "支付宝账户充值", {"00", "10000", kDemo, "00"}, kDemo, kDemo},
      {"phone credit by card", [](TopUpPhone& p) { return p.open<TWLServiceMobileRechargeViewController>(); }, nullptr,
       nullptr, "50元", false, 5000, 5000, "免手续费", "全国话费充值", {kDemo}, "", kDemo},
      {"data from the balance", [](TopUpPhone& p) { return p.open<TWLServiceFlowCardViewController>(); }, nullptr,
       nullptr, "500M", true, 1990, 1990, "免手续费", "全国流量包", {"500M", "1990", kDemo, "1"}, kDemo, kDemo},
      {"Q-coins by card", [](TopUpPhone& p) { return p.open<TWLServiceQcoinRechargeViewController>(); }, "10001",
       nullptr, "10个Q币", false, 1000, 1000, "免手续费", "QQ币", {"QB4001", "1000", "10001", address}, "10001",
       "10001"},
      {"game coins from the balance", [](TopUpPhone& p) { return p.open<TWLServiceGameCoinsRechargeViewController>(); },
       "player one", "魔兽点卡", "9.5元", true, 900, 900, "免手续费", "游戏币充值-魔兽点卡",
       {"GM8001", "900", "player one", address}, "player one", "player one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TopUpPhone phone;
    auto form = c.open(phone);
    ASSERT_FALSE(form->rechargeTypeList().empty());
    // The mobile number field holds whatever account the member tops up, here also a Q-coin number
    // or a player name.
    if (c.account) {
      ASSERT_TRUE(phone.driver().type(*form->mobileNoTextField(), c.account));
    }
    // The type goes before the price, because the price rows come from the chosen type and
    // choosing another type can clear the price. Both rows open the same picker, which is why the
    // price picker is passed here too.
    if (c.typeName) phone.choose(*form->rechargeTypeLabel(), *form->rechargePricePicker(), c.typeName);
    phone.choose(*form->rechargePriceLabel(), *form->rechargePricePicker(), c.price);
    ASSERT_TRUE(phone.driver().tap(c.balance ? *form->accountPayButton() : *form->cardPayButton()));
    EXPECT_TRUE(form->nextButtonLooksEnabled());
    // Read before the order is placed, so that the later comparison would also show money taken by
    // ordering alone.
    const int64_t before = phone.balance();
    ASSERT_TRUE(phone.driver().tap(*form->nextStepButton()));
    phone.app.settle();

    auto order = phone.app.topAs<TWLServiceShoppingCardRechargeOrderViewController>();
    ASSERT_TRUE(order);
    // A copy, since the payment screens replace the order screen in front while the order's id and
    // amounts are still needed.
    const TWLModelOrder made = *order->requestOrder();
    EXPECT_EQ(made.orderAmt(), c.orderAmt);
    EXPECT_EQ(made.realAmt(), c.realAmt);
    EXPECT_EQ(made.orderRemark(), c.remark);
    EXPECT_EQ(splitBars(made.orderDesc()), c.descFields);
    EXPECT_EQ(made.payTool(), c.balance ? "02" : "01");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"订单号", made.orderId()},
        {"支付说明", c.description},
        {"充值账号", c.target},
        {"手续费", c.fee},
        {"支付方式", c.balance ? "账户支付" : "刷卡支付"}};
    // The whole list is compared, so a missing, extra or reordered row fails as well as a wrong
    // text.
    EXPECT_EQ(TopUpPhone::rows(*order), expected);
    ASSERT_TRUE(phone.driver().tapText("确认支付"));
    phone.app.settle();

    if (c.balance) {
      phone.payFromBalance();
      // The amount with its fee leaves the balance: 9999 for the shopping card, not the 9900
      // ordered.
      EXPECT_EQ(phone.balance(), before - c.realAmt);
      EXPECT_EQ(phone.transport->count("KalvoAcctPay"), 1);
    } else {
      auto swiping = phone.app.topAs<TWLSwipingCardViewController>();
      ASSERT_TRUE(swiping);
      // The link source comes from the shared order screen, so Alipay, phone credit and Q-coins
      // all carry the shopping card's.
      EXPECT_EQ(swiping->linkSource(), "ShoppingCardRecharge");
      phone.drive(swiping);
      // Card payments are checked on both sides: the service has recorded the full amount for this
      // order, and the account balance has not moved.
      EXPECT_EQ(phone.paidAmount(made.orderId()), std::to_string(c.realAmt));
      EXPECT_EQ(phone.balance(), before);
    }
    auto success = phone.app.topAs<TWLServicePaymentCompletionViewController>();
    ASSERT_TRUE(success);
    EXPECT_NE(success->successfulMessage().find(formatFenAsYuan(c.realAmt)), std::string::npos)
        << success->successfulMessage();
    // Paying must use the order already made; a second request would mean that the payment screens
    // ordered again.
    EXPECT_EQ(phone.transport->count("RequestOrder"), 1);
  }
}

TEST(TopUpEndToEndTest, FuelCardNeedsNineteenCharactersAndTakesTheFirstType) {
  TopUpPhone phone;
  // The price picker opened before the types arrive: their arrival still takes the first.
  phone.transport->hold = true;
  // Pushed by hand and moved on by a moment only, because the picker has to be opened while the
  // reply with the types is still held back.
  auto form = std::make_shared<TWLServiceRefuelRechargeViewController>();
  phone.app.stack().push(form, false);
  phone.app.advance(0.1);
  form->navigateToSelects(TWLTopUpFormViewController::kPriceTag);
  EXPECT_FALSE(form->rechargePricePicker()->isHidden());
  // Holding ends before the release, so that requests sent from here on are answered as usual.
  phone.transport->hold = false;
  phone.transport->releaseAll();
  phone.app.settle();
  // The first type is taken although the picker stood in price mode, and the picker is closed by
  // the arrival. The test goes on to choose a price, which needs this type.
  ASSERT_EQ(form->rechargeTypeSelectedIndex(), std::optional<size_t>(0));
  EXPECT_EQ(form->rateTipLabel()->text(), "免手续费");
  EXPECT_TRUE(form->rechargePricePicker()->isHidden());

  kit::Driver& driver = phone.driver();
  // Unlike the phone credit form, this one does not start with the user's own number, so one is
  // typed.
  EXPECT_TRUE(form->mobileNoTextField()->text().empty());
  // The information line has a row of its own, as high as the fields' rows; the white
  // panel is 300 high.
  EXPECT_EQ(form->rechargePriceLabel()->frame().y() - form->cardNoTextField()->frame().y(), 2 * 45.5);
  EXPECT_EQ(form->topView()->frame().height(), 300);
  ASSERT_TRUE(driver.type(*form->mobileNoTextField(), "13900139000"));
  // Number, price and pay tool are set once and hold for all the cases; the loop changes only the
  // holder name and the card.
  phone.choose(*form->rechargePriceLabel(), *form->rechargePricePicker(), "100元");
  ASSERT_TRUE(driver.tap(*form->cardPayButton()));
  struct Case {
    const char* name;
    const char* card;
    // Any other text: refused in the form with that toast and nothing sent. nullptr: sent, and
    // refused by the service in words of its own.
    const char* toast;  // "": ordered
  };
  // The first two cards are one character short and one too long. The card with a bar is nineteen
  // characters long counting the bar, so it passes the length test and is stopped for the bar
  // alone. The case that is ordered must stay last, as it leaves the form for the order screen.
  const Case cases[] = {
      {"张三", "100011310000000000", TWLTopUpFormViewController::kInvalidFuelCard},
      {"张三", "10001131000000000000", TWLTopUpFormViewController::kInvalidFuelCard},
      {"张|三", kFuelCard, TWLTopUpFormViewController::kBarInText},
      {"张三", "100011310000000|000", TWLTopUpFormViewController::kBarInText},
      // The holder name is not tested here: an empty one goes out as an empty last
      // field, which the service refuses in its own words.
      {"", kFuelCard, nullptr},
      {"张三", kFuelCard, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.card);
    driver.clear(*form->realNameTextField());
    driver.clear(*form->cardNoTextField());
    if (*c.name) {
      ASSERT_TRUE(driver.type(*form->realNameTextField(), c.name));
    }
    ASSERT_TRUE(driver.type(*form->cardNoTextField(), c.card));
    // One phone serves all the cases, so the requests add up and each case is judged by the
    // difference from this count.
    const int sent = phone.transport->count("RequestOrder");
    ASSERT_TRUE(driver.tap(*form->nextStepButton()));
    phone.app.settle();
    if (c.toast && !*c.toast) {
      auto order = phone.app.topAs<TWLServiceShoppingCardRechargeOrderViewController>();
      ASSERT_TRUE(order);
      // The fields are the mobile number, the price in fen (100元 is 10000), the card and the
      // holder. The card number is also the remark, while the order screen shows the mobile number
      // as the account.
      EXPECT_EQ(order->requestOrder()->orderDesc(), std::string("13900139000|10000|") + kFuelCard + "|张三");
      EXPECT_EQ(order->requestOrder()->orderRemark(), kFuelCard);
      EXPECT_EQ(order->desc(), "13900139000");
      EXPECT_EQ(order->orderDescriptionLabelTextValue(), "中石化加油卡");
      continue;
    }
    if (!c.toast) {
      EXPECT_EQ(phone.transport->count("RequestOrder"), sent + 1);
      EXPECT_FALSE(driver.toastText().empty());
      // The grey look does not block the tap: the request has just gone out with the button
      // looking disabled.
      EXPECT_FALSE(form->nextButtonLooksEnabled()) << "an empty holder name keeps the button grey";
      EXPECT_EQ(phone.app.topAs<TWLTopUpFormViewController>(), form);
      continue;
    }
    EXPECT_EQ(phone.transport->count("RequestOrder"), sent);
    if (c.toast) {
      EXPECT_EQ(driver.toastText(), c.toast);
    }
    EXPECT_FALSE(form->nextButtonLooksEnabled() && !c.toast);
  }
  // The lengths are counted in characters, whatever their bytes: nineteen characters
  // that are no digits light the button and pass the length test.
  phone.app.stack().popTo(*form, false);
  phone.app.settle();
  // Only the card is replaced; the name, number, price and pay tool of the ordered case still
  // stand, so the button's look depends on the card alone.
  driver.clear(*form->cardNoTextField());
  // Nineteen characters but fifty-seven bytes in UTF-8, so a length counted in bytes would be
  // refused here.
  ASSERT_TRUE(driver.type(*form->cardNoTextField(), "一二三四五六七八九十一二三四五六七八九"));
  EXPECT_TRUE(form->nextButtonLooksEnabled());
  const int sent = phone.transport->count("RequestOrder");
  ASSERT_TRUE(driver.tap(*form->nextStepButton()));
  phone.app.settle();
  // What the service says to such a card is left open; it matters only that the form's own length
  // test did not stop it and that the request was sent.
  EXPECT_NE(driver.toastText(), TWLTopUpFormViewController::kInvalidFuelCard);
  EXPECT_EQ(phone.transport->count("RequestOrder"), sent + 1);
}

// Follows the price requests by their count: one on opening, a second when the editing of another
// number ends, a third when pushing the order screen ends the editing. After each, the chosen
// package must still be selected, and the order must be for that package.
TEST(TopUpEndToEndTest, DataPricesAskedAgainKeepTheChoiceAndTheFormIsAsLeft) {
  TopUpPhone phone;
  auto form = phone.open<TWLServiceFlowCardViewController>();
  ASSERT_EQ(form->rechargePriceList().size(), 3u);
  phone.choose(*form->rechargePriceLabel(), *form->rechargePricePicker(), "1G");
  EXPECT_EQ(form->rechargePriceLabel()->text(), "1G");
  const std::optional<size_t> chosen = form->rechargePriceSelectedIndex();
  ASSERT_TRUE(chosen);
  // Another number is priced anew; the service's list for it still holds the package.
  phone.driver().clear(*form->mobileNoTextField());
  ASSERT_TRUE(phone.driver().type(*form->mobileNoTextField(), "13900139000"));
  // The end of editing is what asks for the prices again, so the keyboard focus is given up by
  // hand before the count is checked.
  form->mobileNoTextField()->resignFirstResponder();
  phone.app.settle();
  EXPECT_EQ(phone.transport->count("GetPrepaidPhoneInfo"), 2);
  EXPECT_EQ(form->rechargePriceSelectedIndex(), chosen);
  EXPECT_EQ(form->rechargePriceLabel()->text(), "1G");
  // The caption tells whether a package is chosen; with none it would read 请选择充值流量.
  EXPECT_EQ(form->rechargeQuantityLabel()->text(), "充值流量");
  // Typed again, 下一步 while the number is still being edited: pushing the order screen
  // ends the editing and the prices are asked again; back on the form, it is as it was
  // left and orders the same again.
  phone.driver().clear(*form->mobileNoTextField());
  ASSERT_TRUE(phone.driver().type(*form->mobileNoTextField(), "13800138000"));
  ASSERT_TRUE(phone.driver().tap(*form->cardPayButton()));
  ASSERT_TRUE(phone.driver().tap(*form->nextStepButton()));
  phone.app.settle();
  ASSERT_TRUE(phone.app.topAs<TWLServiceShoppingCardRechargeOrderViewController>());
  EXPECT_EQ(phone.transport->count("GetPrepaidPhoneInfo"), 3);
  phone.app.stack().pop(false);
  phone.app.settle();
  // The same object as before, so the texts and choices below are what the form kept, not what a
  // new screen loaded.
  ASSERT_EQ(phone.app.topAs<TWLServiceFlowCardViewController>(), form);
  EXPECT_EQ(form->mobileNoTextField()->text(), "13800138000");
  EXPECT_EQ(form->rechargeQuantityLabel()->text(), "充值流量");
  EXPECT_EQ(form->rechargePriceLabel()->text(), "1G");
  EXPECT_TRUE(form->nextButtonLooksEnabled());
  ASSERT_TRUE(phone.driver().tap(*form->nextStepButton()));
  phone.app.settle();
  auto order = phone.app.topAs<TWLServiceShoppingCardRechargeOrderViewController>();
  ASSERT_TRUE(order);
  // The order names the package by its flow value, 1024M, not by the 1G shown in the picker.
  EXPECT_EQ(splitBars(order->requestOrder()->orderDesc()).front(), "1024M");
  EXPECT_EQ(phone.transport->count("RequestOrder"), 2);
  phone.app.stack().pop(false);
  phone.app.settle();
  // A malformed number is refused by the service and the list stays.
  phone.driver().clear(*form->mobileNoTextField());
  ASSERT_TRUE(phone.driver().type(*form->mobileNoTextField(), "1390"));
  form->mobileNoTextField()->resignFirstResponder();
  phone.app.settle();
  EXPECT_EQ(phone.driver().toastText(), "手机号码格式错误");
  EXPECT_EQ(form->rechargePriceList().size(), 3u);
}

// Each member opens on its own phone, confirms a price, is given a malformed target and orders.
// The gift cards and the game points part ways at the target: the former refuse it and need a
// second try, the latter order with it. They meet again at the order screen, whose merchant,
// description and link source tell the members apart.
TEST(TopUpEndToEndTest, DenominationMembersOrderTheirProductAndPayByCard) {
  struct Case {
    std::function<std::shared_ptr<TWLTopUpDenominationViewController>(TopUpPhone&)> open;
    const char* gameId;
    const char* merchantId;
    const char* description;
    const char* linkSource;
    // True for the members that top up a phone number: the own number is filled in, the contacts
    // button is shown and the number is checked before ordering.
    bool mobile;
  };
  const Case cases[] = {
      {[](TopUpPhone& p) { return p.open<TWLServiceJDRechargeViewController>(); }, "CARD60261", "0002000006",
       "京东充值卡", "JDRechargeOrder", true},
      {[](TopUpPhone& p) { return p.open<TWLServiceNO1RechargeViewController>(); }, "CARD60320", "0002000007",
       "1号店礼品卡", "NO1RechargeOrder", true},
      {[](TopUpPhone& p) { return p.open<TWLServiceSuningRechargeViewController>(); }, "CARD60280", "0002000008",
       "苏宁易购卡", "SuningRechargeOrder", true},
      {[](TopUpPhone& p) { return p.open<TWLServiceYMXRechargeViewController>(); }, "CARD60303", "0002000009",
       "亚马逊礼品卡", "YMXRechargeOrder", true},
      {[](TopUpPhone& p) { return p.open<TWLServiceWanMeiDianQuanRechargeViewController>(); }, "GAME52182",
       "0002000010", "完美点券", "WanMeiDianQuanRechargeOrder", false},
      {[](TopUpPhone& p) { return p.open<TWLServiceShiJiTianChengRechargeViewController>(); }, "GAME1983",
       "0002000011", "世纪天成点数", "ShiJiTianChengRechargeOrder", false},
      {[](TopUpPhone& p) { return p.open<TWLServiceShengDaDianQuanRechargeViewController>(); }, "GAME3993",
       "0002000012", "盛大点数", "ShengDaDianQuanRechargeOrder", false},
      {[](TopUpPhone& p) { return p.open<TWLServiceGuangYuBiRechargeViewController>(); }, "GAME1066", "0002000013",
       "光宇币", "GuangYuBiRechargeOrder", false},
      {[](TopUpPhone& p) { return p.open<TWLServiceBoKeBiRechargeViewController>(); }, "GAME24180", "0002000014",
       "波克币", "BoKeBiRechargeOrder", false},
  };
  // The card payment is carried through for the first case only; the others end at the swiping
  // screen once their link source is checked.
  bool paidOne = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gameId);
    TopUpPhone phone;
    auto form = c.open(phone);
    kit::Driver& driver = phone.driver();
    EXPECT_FALSE(form->isShowWaitView());
    // The wheel is turned to row 2 below, which needs at least three rows.
    ASSERT_GE(form->rechargePriceList().size(), 3u);
    EXPECT_EQ(form->mobileNoTextField()->text(), c.mobile ? kDemo : "");
    EXPECT_EQ(form->contactsView()->isHidden(), !c.mobile);
    // Confirm the first row, then turn the wheel and cancel: the confirmed row is ordered.
    ASSERT_TRUE(driver.tap(*form->rechargePriceLabel()));
    ASSERT_TRUE(driver.tapText("确认"));
    // The row confirmed without turning the wheel, kept because the order's amount is compared
    // with it after the cancelled second choice.
    const Dictionary first = form->rechargePriceList()[0];
    ASSERT_TRUE(driver.tap(*form->rechargePriceLabel()));
    ASSERT_TRUE(driver.pick(*form->rechargePricePicker(), 2, 1));
    ASSERT_TRUE(driver.tapText("取消"));
    // A malformed target: refused on the mobile members only.
    driver.clear(*form->mobileNoTextField());
    // Ten digits, one short of a mobile number. Game members take it as an account name, so for
    // them the tap below already orders.
    ASSERT_TRUE(driver.type(*form->mobileNoTextField(), "1380013800"));
    ASSERT_TRUE(driver.tap(*form->nextStepButton()));
    phone.app.settle();
    if (c.mobile) {
      EXPECT_EQ(driver.toastText(), "请输入有效的11位手机号！");
      // The refusal empties the field, which is why the valid number is typed next without
      // clearing first.
      EXPECT_TRUE(form->mobileNoTextField()->text().empty());
      EXPECT_EQ(phone.transport->count("RequestOrder"), 0);
      ASSERT_TRUE(driver.type(*form->mobileNoTextField(), "13900139000"));
      ASSERT_TRUE(driver.tap(*form->nextStepButton()));
      phone.app.settle();
    }
    const std::string target = c.mobile ? "13900139000" : "1380013800";
    auto order = phone.app.topAs<TWLTopUpCardOrderViewController>();
    ASSERT_TRUE(order);
    const TWLModelOrder made = *order->requestOrder();
    EXPECT_EQ(made.merchantId(), c.merchantId);
    // The expected amount is the confirmed first row's face value in whole yuan. Had the cancelled
    // turn counted, the price of row 2 would appear here.
    EXPECT_EQ(made.orderAmt(), *topUpPriceFen(first.at("parvalue")));
    EXPECT_EQ(splitBars(made.orderDesc()),
              (std::vector<std::string>{c.gameId, std::to_string(made.orderAmt()), target, topUpSupplierAddress()}));
    // These order screens differ from the typed members' shared one: they end with the paying
    // account and show neither a fee nor a pay method.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"订单号", made.orderId()}, {"支付说明", c.description}, {"充值账号", target}, {"支付账户", kDemo}};
    EXPECT_EQ(TopUpPhone::rows(*order), expected);
    ASSERT_TRUE(driver.tapText("确认支付"));
    phone.app.settle();
    auto swiping = phone.app.topAs<TWLSwipingCardViewController>();
    ASSERT_TRUE(swiping);
    EXPECT_EQ(swiping->linkSource(), c.linkSource);
    if (!paidOne) {
      paidOne = true;
      phone.drive(swiping);
      EXPECT_TRUE(phone.app.topAs<TWLServicePaymentCompletionViewController>());
      EXPECT_EQ(phone.paidAmount(made.orderId()), std::to_string(made.realAmt()));
    }
  }
}

// A denomination of 99.5 shows its fen and orders its whole yuan.
TEST(TopUpEndToEndTest, FractionalDenominationOrdersItsWholeYuan) {
  TopUpPhone phone;
  auto form = phone.open<TWLServiceJDRechargeViewController>();
  phone.choose(*form->rechargePriceLabel(), *form->rechargePricePicker(), "京东卡99.5元");
  // The label shows the face value with two decimals, not the title of the row picked.
  EXPECT_EQ(form->rechargePriceLabel()->text(), "99.50 元");
  ASSERT_TRUE(phone.driver().tap(*form->nextStepButton()));
  phone.app.settle();
  auto order = phone.app.topAs<TWLTopUpCardOrderViewController>();
  ASSERT_TRUE(order);
  // 99.5 is cut to 99 yuan, so 9900 fen are ordered although the label still reads 99.50; reading
  // the price to the fen would give 9950.
  EXPECT_EQ(order->requestOrder()->orderAmt(), 9900);
}

}  // namespace
}  // namespace tarnwel
