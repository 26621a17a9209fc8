// The top-up forms against the scripted service, for what the simulator never answers:
// empty and refused lists, the wait view of the denominations, the help drawer of each
// screen on its own, the price texts read exactly, the fee row of the shared order
// screen and the older order screens.
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/models/TWLTopUpProducts.h"
#include "tarnwel/topup/TWLService3GRechargeViewController.h"
#include "tarnwel/topup/TWLServiceAlipayRechargeViewController.h"
#include "tarnwel/topup/TWLServiceFlowCardViewController.h"
#include "tarnwel/topup/TWLServiceGameCoinsRechargeViewController.h"
#include "tarnwel/topup/TWLServiceJDRechargeViewController.h"
#include "tarnwel/topup/TWLServiceMobileRechargeViewController.h"
#include "tarnwel/topup/TWLServiceNO1RechargeViewController.h"
#include "tarnwel/topup/TWLServiceQcoinRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShiJiTianChengRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShoppingCardRechargeOrderViewController.h"
#include "tarnwel/topup/TWLServiceShoppingCardRechargeViewController.h"
#include "tarnwel/topup/TWLTopUpCardOrderViewController.h"

#include "../payment/CollectionTestSupport.h"

#include <algorithm>

namespace tarnwel {
namespace {

using collectiontest::PaymentApp;
using testing::Answer;

struct FormApp : PaymentApp {
  FormApp() { signIn("13800138000"); }
  void answerTypes(const std::string& list) {
    app.app.service->answer("GetShoppingCardType", Answer::ok({{"data", R"({"getRbPassOnInfo":)" + list + "}"}}));
  }
  // Account 10001, the price picker confirmed as it stands, the card as pay tool, then
  // 下一步: false when a step cannot be taken.
  bool orderByCard(TWLServiceQcoinRechargeViewController& form) {
    const bool done = driver().type(*form.mobileNoTextField(), "10001") && driver().tap(*form.rechargePriceLabel()) &&
                      driver().tapText("确认") && driver().tap(*form.cardPayButton()) &&
                      driver().tap(*form.nextStepButton());
    flush();
    return done;
  }
};

constexpr const char* kOneQcoinType =
    R"([{"merchantId":"0002000055","productId":"0000000041","gameName":"QQ币","gameId":"QB4001","rate":"免手续费",)"
    R"("transactionValue":[{"onlineName":"10个","praValue":"10元"}]}])";

// A price orders its whole yuan; a data package's face value is read to the fen; a
// denomination shows its face value with two decimals.
TEST(TopUpFormTest, PriceTextsAreReadAsTheirWholeYuan) {
  const std::pair<const char*, std::optional<int64_t>> whole[] = {
      {"50元", 5000}, {"99.5", 9900}, {"9.5元", 900}, {"19.9", 1900}, {"100", 10000}, {" 8.00 元", 800},
      {"+7", 700}, {"5 abc", 500}, {"1元5", 1500}, {"0", std::nullopt}, {"0.5", std::nullopt}, {"abc", std::nullopt},
      {"-5", std::nullopt}, {"", std::nullopt}, {"99999999999999999999", std::nullopt}};
  for (const auto& [text, fen] : whole) EXPECT_EQ(topUpPriceFen(text), fen) << text;
  const std::pair<const char*, std::optional<int64_t>> exact[] = {
      {"50元", 5000}, {"99.5", 9950}, {"19.9", 1990}, {"1.005", 100}, {"0.015", 1}, {"19.999元", 1999},
      {"0", std::nullopt}, {"0.009", std::nullopt}, {"-5", std::nullopt}, {"5 abc", std::nullopt}, {"", std::nullopt}};
  for (const auto& [text, fen] : exact) EXPECT_EQ(topUpDecimalPriceFen(text), fen) << text;
  const std::pair<const char*, const char*> shown[] = {
      {"50", "50.00 元"}, {"9.5", "9.50 元"}, {" 30", "30.00 元"}, {"abc", "0.00 元"}, {"0", "0.00 元"}};
  for (const auto& [text, label] : shown) EXPECT_EQ(topUpFaceValueText(text), label) << text;
  EXPECT_EQ(topUpYuanText(9950), "99.50 元");
}

// Two types of one name: confirming the other keeps the price shown when its list offers
// it (at whatever row), else the price is chosen again; the order is for the price shown
// and the type chosen.
TEST(TopUpFormTest, ASameNamedTypeOrdersThePriceItShows) {
  struct Case {
    const char* name;
    const char* otherPrices;
    const char* shown;  // after the other type is confirmed
    const char* orderAmt;
  };
  const Case cases[] = {
      {"the other lists it further down", R"([{"onlineName":"30元","praValue":"30元"},{"onlineName":"50元","praValue":"50元"}])",
       "50元", "5000"},
      {"the other does not list it", R"([{"onlineName":"30元","praValue":"30元"}])", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormApp app;
    app.answerTypes(std::string(R"([{"merchantId":"0002000056","productId":"1","gameName":"A","gameId":"G1","rate":"r",)"
                                R"("transactionValue":[{"onlineName":"50元","praValue":"50元"}]},)"
                                R"({"merchantId":"0002000056","productId":"2","gameName":"A","gameId":"G2","rate":"r",)"
                                R"("transactionValue":)") +
                    c.otherPrices + "}]");
    auto form = app.open<TWLServiceGameCoinsRechargeViewController>();
    app.flush();
    kit::Driver& d = app.driver();
    auto chooseType = [&](int row) {
      ASSERT_TRUE(d.tap(*form->rechargeTypeLabel()));
      ASSERT_TRUE(d.pick(*form->rechargePricePicker(), row, 1));
      ASSERT_TRUE(d.tapText("确认"));
    };
    ASSERT_TRUE(d.type(*form->mobileNoTextField(), "player one"));
    chooseType(0);
    ASSERT_TRUE(d.tap(*form->rechargePriceLabel()));
    ASSERT_TRUE(d.pick(*form->rechargePricePicker(), 0, 1));
    ASSERT_TRUE(d.tapText("确认"));
    ASSERT_EQ(form->rechargePriceLabel()->text(), "50元");
    chooseType(1);
    EXPECT_EQ(form->rechargePriceLabel()->text(), c.shown);
    ASSERT_TRUE(d.tap(*form->cardPayButton()));
    ASSERT_TRUE(d.tap(*form->nextStepButton()));
    app.flush();
    const auto sent = app.sent("RequestOrder");
    if (!c.orderAmt) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("orderAmt"), c.orderAmt);
    EXPECT_EQ(sent[0].field("productId"), "2");
  }
}

// The data top-up's prices asked again (a number typed or taken, or the order screen
// pushed, which ends the number's editing): the price chosen stays while the new list
// holds that very row, at whatever place, and the order is for it; a list without it
// clears the choice; an empty or refused list leaves list and choice as they were.
TEST(TopUpFormTest, DataPricesAskedAgainKeepTheChoiceWhileTheListHoldsIt) {
  const std::string p500 = R"({"onlinename":"500M","parvalue":"19.9","flowvalue":"500M","nettype":"1"})";
  const std::string p1g = R"({"onlinename":"1G","parvalue":"29.9","flowvalue":"1024M","nettype":"1"})";
  const std::string p1gDearer = R"({"onlinename":"1G","parvalue":"39.9","flowvalue":"1024M","nettype":"1"})";
  const std::string p1gOther = R"({"onlinename":"1G","parvalue":"29.9","flowvalue":"1024M","nettype":"2"})";
  auto page = [](const std::string& rows) { return Answer::ok({{"data", R"({"resultBean":[)" + rows + "]}"}}); };
  struct Case {
    const char* name;
    Answer again;
    std::optional<size_t> index;  // the choice after the list came again
    const char* orderAmt;         // nullptr: nothing chosen, nothing ordered
    const char* netType;
  } cases[] = {
      {"the same list", page(p500 + "," + p1g), 1, "2990", "1"},
      {"the row at another place", page(p1g + "," + p500), 0, "2990", "1"},
      {"the name at another price", page(p500 + "," + p1gDearer), std::nullopt, nullptr, nullptr},
      {"the name on another network", page(p500 + "," + p1gOther), std::nullopt, nullptr, nullptr},
      {"a list without the row", page(p500), std::nullopt, nullptr, nullptr},
      {"an empty list", page(""), 1, "2990", "1"},
      {"a refusal", Answer::code("1018", "手机号码格式错误"), 1, "2990", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormApp app;
    app.answerTypes(R"([{"merchantId":"0002000057","productId":"0000000001","gameName":"全国流量包","gameId":"LL001","rate":"免手续费"}])");
    app.service().answer("GetPrepaidPhoneInfo", page(p500 + "," + p1g));
    auto form = app.open<TWLServiceFlowCardViewController>();
    app.flush();
    kit::Driver& d = app.driver();
    ASSERT_EQ(form->rechargePriceList().size(), 2u);
    ASSERT_TRUE(d.tap(*form->rechargePriceLabel()));
    ASSERT_TRUE(d.pick(*form->rechargePricePicker(), 1, 1));
    ASSERT_TRUE(d.tapText("确认"));
    ASSERT_EQ(form->rechargePriceLabel()->text(), "1G");
    ASSERT_TRUE(d.tap(*form->accountPayButton()));
    app.service().answer("GetPrepaidPhoneInfo", c.again);
    d.clear(*form->mobileNoTextField());
    ASSERT_TRUE(d.type(*form->mobileNoTextField(), "13900139000"));
    form->mobileNoTextField()->resignFirstResponder();
    app.flush();
    ASSERT_EQ(app.sent("GetPrepaidPhoneInfo").size(), 2u);
    EXPECT_EQ(form->rechargePriceSelectedIndex(), c.index);
    EXPECT_EQ(form->rechargePriceLabel()->text(), c.index ? "1G" : "");
    EXPECT_EQ(form->rechargeQuantityLabel()->text(), c.index ? "充值流量" : "请选择充值流量");
    EXPECT_EQ(form->nextButtonLooksEnabled(), c.index.has_value());
    app.service().answer("RequestOrder", Answer::failure());
    ASSERT_TRUE(d.tap(*form->nextStepButton()));
    app.flush();
    const auto sent = app.sent("RequestOrder");
    if (!c.orderAmt) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("orderAmt"), c.orderAmt);
    EXPECT_EQ(sent[0].field("orderDesc"), std::string("1024M|") + c.orderAmt + "|13900139000|" + c.netType);
  }
}

TEST(TopUpFormTest, AnEmptyTypeListChoosesAndOrdersNothing) {
  FormApp app;
  app.answerTypes("[]");
  auto form = app.open<TWLServiceQcoinRechargeViewController>();
  app.flush();
  EXPECT_EQ(form->rechargeTypeSelectedIndex(), std::nullopt);
  ASSERT_TRUE(app.orderByCard(*form));
  EXPECT_TRUE(app.sent("RequestOrder").empty());
  EXPECT_TRUE(form->rechargePriceLabel()->text().empty());
}

TEST(TopUpFormTest, AccountsWithABarAreRefusedAndOthersSentAsTyped) {
  for (const char* account : {"a|b", "   "}) {
    SCOPED_TRACE(account);
    FormApp app;
    app.answerTypes(kOneQcoinType);
    auto form = app.open<TWLServiceQcoinRechargeViewController>();
    app.flush();
    EXPECT_EQ(form->rateTipLabel()->text(), "免手续费");
    ASSERT_TRUE(app.driver().type(*form->mobileNoTextField(), account));
    ASSERT_TRUE(app.driver().tap(*form->rechargePriceLabel()));
    ASSERT_TRUE(app.driver().tapText("确认"));
    ASSERT_TRUE(app.driver().tap(*form->cardPayButton()));
    app.service().answer("RequestOrder", Answer::code("9999", "拒绝"));
    ASSERT_TRUE(app.driver().tap(*form->nextStepButton()));
    app.flush();
    auto sent = app.sent("RequestOrder");
    if (std::string(account) == "a|b") {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(app.driver().toastText(), "输入内容不能包含“|”");
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].field("orderRemark"), account);
      EXPECT_EQ(sent[0].field("orderAmt"), "1000");
      EXPECT_EQ(app.driver().toastText(), "拒绝");
    }
  }
}

TEST(TopUpFormTest, APriceBeyondTheFenIsOrderedAtItsFenNotRefused) {
  FormApp app;
  app.answerTypes(
      R"([{"merchantId":"0002000055","productId":"0000000041","gameName":"QQ币","gameId":"QB4001","rate":"免手续费",)"
      R"("transactionValue":[{"onlineName":"10个","praValue":"10.009元"}]}])");
  auto form = app.open<TWLServiceQcoinRechargeViewController>();
  app.flush();
  ASSERT_TRUE(app.orderByCard(*form));
  const auto sent = app.sent("RequestOrder");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("orderAmt"), "1000");
}

TEST(TopUpFormTest, GameCoinTypeChoiceKeepsOrClearsThePrice) {
  FormApp app;
  app.answerTypes(
      R"([{"merchantId":"0002000056","productId":"1","gameName":"A","gameId":"G1","rate":"r1",)"
      R"("transactionValue":[{"onlineName":"50元","praValue":"50元"}]},)"
      R"({"merchantId":"0002000056","productId":"2","gameName":"B","gameId":"G2","rate":"r2",)"
      R"("transactionValue":[{"onlineName":"9.5","praValue":"9.5"}]}])");
  auto form = app.open<TWLServiceGameCoinsRechargeViewController>();
  app.flush();
  kit::Driver& d = app.driver();
  // No type chosen yet: the price picker has no rows.
  EXPECT_EQ(form->rechargeTypeSelectedIndex(), std::nullopt);
  EXPECT_TRUE(form->rateTipLabel()->text().empty());
  auto chooseType = [&](const char* name) {
    ASSERT_TRUE(d.tap(*form->rechargeTypeLabel()));
    ASSERT_TRUE(d.pick(*form->rechargePricePicker(), name, 1));
    ASSERT_TRUE(d.tapText("确认"));
  };
  chooseType("A");
  ASSERT_TRUE(d.tap(*form->rechargePriceLabel()));
  ASSERT_TRUE(d.tapText("确认"));
  EXPECT_EQ(form->rechargePriceLabel()->text(), "50元");
  chooseType("A");
  EXPECT_EQ(form->rechargePriceLabel()->text(), "50元");
  chooseType("B");
  EXPECT_TRUE(form->rechargePriceLabel()->text().empty());
  EXPECT_EQ(form->rechargeQuantityLabel()->text(), "请选择充值金额");
  EXPECT_EQ(form->rateTipLabel()->text(), "r2");
}

// The Alipay types arriving confirm the picker in the mode last opened: the first type
// when none or the type picker was opened, nothing (the picker only hides) when the
// amount picker was; a type is then chosen by hand.
TEST(TopUpFormTest, AlipayTypesArrivingConfirmThePickerLastOpened) {
  struct Case {
    const char* opened;
    std::optional<int> tag;
    std::optional<size_t> chosen;
  };
  const Case cases[] = {
      {"none", std::nullopt, 0},
      {"types", TWLTopUpFormViewController::kTypeTag, 0},
      {"amounts", TWLTopUpFormViewController::kPriceTag, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened);
    FormApp app;
    app.answerTypes(
        R"([{"merchantId":"0002000051","productId":"1","gameName":"支付宝","gameId":"A1","rate":"r1",)"
        R"("transactionValue":[{"onlineName":"50元","praValue":"50元"}]}])");
    app.service().hold(true);
    auto form = app.open<TWLServiceAlipayRechargeViewController>();
    if (c.tag) {
      form->navigateToSelects(*c.tag);
      EXPECT_FALSE(form->rechargePricePicker()->isHidden());
    }
    app.service().releaseAll();
    app.flush();
    EXPECT_TRUE(form->rechargePricePicker()->isHidden());
    EXPECT_EQ(form->rechargeTypeSelectedIndex(), c.chosen);
    if (c.chosen) continue;
    EXPECT_TRUE(form->rateTipLabel()->text().empty());
    ASSERT_TRUE(app.driver().tap(*form->rechargeTypeLabel()));
    ASSERT_TRUE(app.driver().tapText("确认"));
    EXPECT_EQ(form->rechargeTypeSelectedIndex(), std::optional<size_t>(0));
    EXPECT_EQ(form->rateTipLabel()->text(), "r1");
  }
}

// Types arriving under an open picker: the shopping card only stores them, so the picker
// keeps the rows it showed until it is opened again, and confirming it then chooses
// nothing; the Alipay screen confirms at once, which hides the picker even when the list
// is empty.
TEST(TopUpFormTest, TypesArrivingUnderAnOpenPicker) {
  const std::string oneType =
      R"([{"merchantId":"0002000051","productId":"1","gameName":"卡","gameId":"A1","rate":"r1",)"
      R"("transactionValue":[{"onlineName":"50元","praValue":"50元"}]}])";
  {
    FormApp app;
    app.answerTypes(oneType);
    app.service().hold(true);
    auto form = app.open<TWLServiceShoppingCardRechargeViewController>();
    form->navigateToSelects(TWLTopUpFormViewController::kTypeTag);
    app.service().releaseAll();
    app.flush();
    ASSERT_EQ(form->rechargeTypeList().size(), 1u);
    EXPECT_FALSE(form->rechargePricePicker()->isHidden());
    EXPECT_EQ(form->rechargePricePicker()->numberOfRows(1), 0) << "shown as it was opened";
    form->confirmRechargePrice();
    EXPECT_EQ(form->rechargeTypeSelectedIndex(), std::nullopt);
    EXPECT_TRUE(form->rechargeTypeLabel()->text().empty());
    // Opened again, it lists the types.
    ASSERT_TRUE(app.driver().tap(*form->rechargeTypeLabel()));
    EXPECT_EQ(form->rechargePricePicker()->numberOfRows(1), 1);
  }
  for (int tag : {TWLTopUpFormViewController::kTypeTag, TWLTopUpFormViewController::kPriceTag}) {
    SCOPED_TRACE(tag);
    FormApp app;
    app.answerTypes("[]");
    app.service().hold(true);
    auto form = app.open<TWLServiceAlipayRechargeViewController>();
    form->navigateToSelects(tag);
    ASSERT_FALSE(form->rechargePricePicker()->isHidden());
    app.service().releaseAll();
    app.flush();
    EXPECT_TRUE(form->rechargePricePicker()->isHidden());
    EXPECT_TRUE(form->pickerMenuLabel()->isHidden());
    EXPECT_EQ(form->rechargeTypeSelectedIndex(), std::nullopt);
  }
}

// An invalid number at Next is refused and emptied; the button keeps its look until the
// number is edited again, and nothing is sent.
TEST(TopUpFormTest, AnInvalidNumberIsEmptiedAndTheButtonKeepsItsLook) {
  struct Form {
    std::shared_ptr<kit::TextField> number;
    std::shared_ptr<TWLCompletionButton> next;
    std::function<bool()> looksEnabled;
  };
  struct Case {
    const char* name;
    std::function<Form(FormApp&)> open;  // the form with a price and a pay method chosen
  };
  const Case cases[] = {
      {"typed top-up",
       [](FormApp& app) {
         app.answerTypes(
             R"([{"merchantId":"0002000051","productId":"1","gameName":"支付宝","gameId":"A1","rate":"r1",)"
             R"("transactionValue":[{"onlineName":"50元","praValue":"50元"}]}])");
         auto form = app.open<TWLServiceAlipayRechargeViewController>();
         app.flush();
         EXPECT_TRUE(app.driver().tap(*form->rechargePriceLabel()));
         EXPECT_TRUE(app.driver().tapText("确认"));
         EXPECT_TRUE(app.driver().tap(*form->cardPayButton()));
         return Form{form->mobileNoTextField(), form->nextStepButton(), [form] { return form->nextButtonLooksEnabled(); }};
       }},
      {"gift card",
       [](FormApp& app) {
         app.service().answer("GetGameMoney",
                              Answer::ok({{"data", R"({"resultBean":[{"onlinename":"100元","parvalue":"100"}]})"}}));
         auto form = app.open<TWLServiceJDRechargeViewController>();
         app.flush();
         EXPECT_TRUE(app.driver().tap(*form->rechargePriceLabel()));
         EXPECT_TRUE(app.driver().tapText("确认"));
         return Form{form->mobileNoTextField(), form->nextStepButton(), [form] { return form->nextButtonLooksEnabled(); }};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormApp app;
    const Form form = c.open(app);
    app.driver().clear(*form.number);
    ASSERT_TRUE(app.driver().type(*form.number, "2380013800"));
    ASSERT_TRUE(form.looksEnabled());
    ASSERT_TRUE(app.driver().tap(*form.next));
    app.flush();
    EXPECT_EQ(app.driver().toastText(), "请输入有效的11位手机号！");
    EXPECT_TRUE(form.number->text().empty());
    EXPECT_TRUE(form.looksEnabled());
    EXPECT_TRUE(app.sent("RequestOrder").empty());
  }
}

// The typed forms' white panels: phone credit, data and Q-coins 185 high, game coins and
// the shopping card 250, their bottom line inside the panel; Alipay's as high as its
// rows, so that its pay buttons lie inside it and take taps. The tip and 下一步 stand
// under the panel.
TEST(TopUpFormTest, TypedPanelsStandAtTheirHeights) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<TWLTopUpFormViewController>(FormApp&)> open;
    double height;
    double tolerance;
  };
  const Case cases[] = {
      {"phone credit", [](FormApp& a) { return a.open<TWLServiceMobileRechargeViewController>(); }, 185, 0},
      {"data", [](FormApp& a) { return a.open<TWLServiceFlowCardViewController>(); }, 185, 0},
      {"Q-coins", [](FormApp& a) { return a.open<TWLServiceQcoinRechargeViewController>(); }, 185, 0},
      {"game coins", [](FormApp& a) { return a.open<TWLServiceGameCoinsRechargeViewController>(); }, 250, 0},
      {"shopping card", [](FormApp& a) { return a.open<TWLServiceShoppingCardRechargeViewController>(); }, 250, 0},
      {"Alipay", [](FormApp& a) { return a.open<TWLServiceAlipayRechargeViewController>(); }, 231, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormApp app;
    app.answerTypes("[]");
    auto form = c.open(app);
    app.flush();
    const double height = form->topView()->frame().height();
    const double bottom = form->topView()->frame().maxY();
    EXPECT_NEAR(height, c.height, c.tolerance);
    double lowestLine = 0;
    for (const auto& line : form->topView()->subviews())
      if (line->frame().height() == 0.5) lowestLine = std::max(lowestLine, line->frame().maxY());
    EXPECT_EQ(lowestLine, height) << "the bottom line runs along the panel's bottom edge";
    EXPECT_EQ(form->rateTipLabel()->frame().y(), bottom + 5);
    EXPECT_EQ(form->nextStepButton()->frame().y(), bottom + 30);
  }
}

// Whether a view comes after every view that starts at the screen's bottom edge (the
// help drawer's grey band below the screen), so that it is drawn over them.
bool drawnOverBandBelow(const kit::View& root, const kit::View& view) {
  const double h = root.bounds().height();
  bool seenBand = false, seenView = false;
  for (const auto& sub : root.subviews()) {
    if (sub.get() == &view) seenView = true;
    else if (sub->frame().y() == h && sub->frame().height() > 0) {
      seenBand = true;
      if (seenView) return false;
    }
  }
  return seenBand && seenView;
}

// With the help drawer open over an open picker: the typed forms' picker shows its lowest
// points, below the screen, over the drawer's grey band; the denomination members build
// their drawer last, so the band lies over the picker's lowest points.
TEST(TopUpFormTest, ThePickerLiesOverOrUnderTheHelpDrawerByForm) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<TWLBaseViewController>(FormApp&)> open;
    bool pickerOverBand;
  };
  const Case cases[] = {
      {"phone credit", [](FormApp& a) { return a.open<TWLServiceMobileRechargeViewController>(); }, true},
      {"game coins", [](FormApp& a) { return a.open<TWLServiceGameCoinsRechargeViewController>(); }, true},
      {"gift card", [](FormApp& a) { return a.open<TWLServiceJDRechargeViewController>(); }, false},
      {"century points", [](FormApp& a) { return a.open<TWLServiceShiJiTianChengRechargeViewController>(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormApp app;
    app.answerTypes("[]");
    app.service().answer("GetGameMoney", Answer::ok({{"data", R"({"resultBean":[]})"}}));
    auto screen = c.open(app);
    app.flush();
    const kit::View* picker = nullptr;
    const kit::View* bar = nullptr;
    if (auto form = std::dynamic_pointer_cast<TWLTopUpFormViewController>(screen)) {
      picker = form->rechargePricePicker().get();
      bar = form->pickerMenuLabel().get();
    } else if (auto denomination = std::dynamic_pointer_cast<TWLTopUpDenominationViewController>(screen)) {
      picker = denomination->rechargePricePicker().get();
      bar = denomination->pickerMenuLabel().get();
    }
    ASSERT_TRUE(picker && bar);
    EXPECT_EQ(drawnOverBandBelow(*screen->view(), *picker), c.pickerOverBand);
    EXPECT_EQ(drawnOverBandBelow(*screen->view(), *bar), c.pickerOverBand);
  }
}

// The gift-card and game-point members keep one drawer flag per member class; the
// century-points screen, as the plain service screens, one per screen.
TEST(TopUpFormTest, DenominationDrawerFlagsByMember) {
  FormApp app;
  app.service().answer("GetGameMoney", Answer::ok({{"data", R"({"resultBean":[]})"}}));
  auto jd = app.open<TWLServiceJDRechargeViewController>();
  app.flush();
  jd->rightMenuClicked();
  EXPECT_TRUE(jd->helpPanel().isOpen());
  app.service().answer("GetGameMoney", Answer::ok({{"data", R"({"resultBean":[]})"}}));
  auto secondJd = app.open<TWLServiceJDRechargeViewController>();
  app.flush();
  EXPECT_TRUE(secondJd->helpPanel().isOpen()) << "one flag for the class";
  app.service().answer("GetGameMoney", Answer::ok({{"data", R"({"resultBean":[]})"}}));
  auto no1 = app.open<TWLServiceNO1RechargeViewController>();
  app.flush();
  EXPECT_FALSE(no1->helpPanel().isOpen()) << "another class, another flag";
  // The shared flag open, a tap on this screen's help button closes it: the form stays
  // as it was; the next tap opens its drawer.
  secondJd->rightMenuClicked();
  EXPECT_FALSE(secondJd->helpPanel().isOpen());
  EXPECT_TRUE(secondJd->view()->transform().isIdentity());
  secondJd->rightMenuClicked();
  EXPECT_TRUE(secondJd->helpPanel().isOpen());

  app.service().answer("GetGameMoney", Answer::ok({{"data", R"({"resultBean":[]})"}}));
  auto points = app.open<TWLServiceShiJiTianChengRechargeViewController>();
  app.flush();
  points->rightMenuClicked();
  app.service().answer("GetGameMoney", Answer::ok({{"data", R"({"resultBean":[]})"}}));
  auto morePoints = app.open<TWLServiceShiJiTianChengRechargeViewController>();
  app.flush();
  EXPECT_FALSE(morePoints->helpPanel().isOpen());
}

TEST(TopUpFormTest, RefusedTypesAreToldAndTheHelpDrawerBelongsToItsScreen) {
  FormApp app;
  app.service().answer("GetShoppingCardType", Answer::code("9999", "暂无商品"));
  app.answerTypes("[]");
  auto first = app.open<TWLServiceShoppingCardRechargeViewController>();
  app.flush();
  EXPECT_EQ(app.driver().toastText(), "暂无商品");
  first->rightMenuClicked();
  EXPECT_TRUE(first->helpPanel().isOpen());
  auto second = app.open<TWLServiceShoppingCardRechargeViewController>();
  app.flush();
  EXPECT_FALSE(second->helpPanel().isOpen());
}

// The phone-credit, data and Q-coin screens keep one drawer flag per screen class, and
// make their type row without placing it: the first type is the one they use.
TEST(TopUpFormTest, TypedFormsShareTheirClasssDrawerFlagAndKeepTheTypeRowOffThePanel) {
  FormApp app;
  app.answerTypes(kOneQcoinType);
  auto first = app.open<TWLServiceMobileRechargeViewController>();
  app.flush();
  ASSERT_TRUE(first->rechargeTypeLabel());
  EXPECT_FALSE(first->rechargeTypeLabel()->superview()) << "made, not placed";
  EXPECT_EQ(first->rechargeTypeLabel()->text(), "QQ币");
  EXPECT_EQ(first->rechargeTypeSelectedIndex(), std::optional<size_t>(0));
  first->rightMenuClicked();
  EXPECT_TRUE(first->helpPanel().isOpen());
  auto second = app.open<TWLServiceMobileRechargeViewController>();
  app.flush();
  EXPECT_TRUE(second->helpPanel().isOpen()) << "one flag for the class";
  auto data = app.open<TWLServiceFlowCardViewController>();
  app.flush();
  EXPECT_FALSE(data->helpPanel().isOpen()) << "another class, another flag";
  ASSERT_TRUE(data->rechargeTypeLabel());
  EXPECT_FALSE(data->rechargeTypeLabel()->superview());
}

TEST(TopUpFormTest, DenominationWaitViewLastsWhileAskingAndAnEmptyPickerConfirmsNothing) {
  FormApp app;
  app.service().answer("GetGameMoney", Answer::ok({{"data", R"({"resultBean":[]})"}}));
  app.service().hold(true);
  auto form = app.open<TWLServiceShiJiTianChengRechargeViewController>();
  EXPECT_TRUE(form->isShowWaitView());
  app.service().releaseAll();
  app.flush();
  EXPECT_FALSE(form->isShowWaitView());
  ASSERT_TRUE(app.driver().type(*form->mobileNoTextField(), "abc"));
  ASSERT_TRUE(app.driver().tap(*form->rechargePriceLabel()));
  ASSERT_TRUE(app.driver().tapText("确认"));
  EXPECT_TRUE(form->rechargePricePicker()->isHidden());
  EXPECT_EQ(form->confirmedIndex(), std::nullopt);
  ASSERT_TRUE(app.driver().tap(*form->nextStepButton()));
  app.flush();
  EXPECT_TRUE(app.sent("RequestOrder").empty());
  EXPECT_FALSE(form->nextButtonLooksEnabled());
  // The help drawer: a tap on its cover takes only the cover away.
  form->rightMenuClicked();
  form->coverViewClicked();
  EXPECT_TRUE(form->helpPanel().isOpen());
}

// The 3G card's panel is a tall one with a narrow price label at the arrow; the
// denomination members' panel is as high as its two rows and the strip between them, the
// price label as wide as the row.
TEST(TopUpFormTest, DenominationPanelsAndPriceLabelsByMember) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<TWLTopUpDenominationViewController>(FormApp&)> open;
    double panelHeight;
    double priceX;  // from the right edge when negative
    double priceWidth;
    double stripHairlineX;  // the hairline over the strip; the others run the full width
  };
  const Case cases[] = {
      {"3G", [](FormApp& a) { return a.open<TWLService3GRechargeViewController>(); }, 238, -135, 100, 10},
      {"gift card", [](FormApp& a) { return a.open<TWLServiceShiJiTianChengRechargeViewController>(); }, 110, 13,
       -48, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormApp app;
    app.service().answer("GetGameMoney", Answer::ok({{"data", R"({"resultBean":[]})"}}));
    auto form = c.open(app);
    app.flush();
    const double w = form->view()->bounds().width();
    EXPECT_EQ(form->topView()->frame().y(), 99);
    EXPECT_EQ(form->topView()->frame().height(), c.panelHeight);
    const kit::Rect price = form->rechargePriceLabel()->frame();
    EXPECT_EQ(price.x(), c.priceX < 0 ? w + c.priceX : c.priceX);
    EXPECT_EQ(price.width(), c.priceWidth < 0 ? w + c.priceWidth : c.priceWidth);
    EXPECT_EQ(form->nextStepButton()->frame().y(), 99 + c.panelHeight + 26.5);
    std::vector<kit::Rect> hairlines;
    for (const auto& line : form->topView()->subviews())
      if (line->frame().height() == 0.5) hairlines.push_back(line->frame());
    ASSERT_EQ(hairlines.size(), 4u);  // top, over and under the strip, under the price row
    EXPECT_EQ(hairlines[1], (kit::Rect{c.stripHairlineX, 44.5, w - c.stripHairlineX, 0.5}));
    for (size_t i : {0u, 2u, 3u}) EXPECT_EQ(hairlines[i].width(), w) << i;
  }
}

TEST(TopUpFormTest, ThreeGCardChecksTheNumberAndOrdersNothing) {
  FormApp app;
  auto form = app.open<TWLService3GRechargeViewController>();
  app.flush();
  ASSERT_EQ(form->rechargePriceList().size(), 6u);
  ASSERT_TRUE(app.driver().tap(*form->rechargePriceLabel()));
  ASSERT_TRUE(app.driver().pick(*form->rechargePricePicker(), 1, 1));
  ASSERT_TRUE(app.driver().tapText("确认"));
  EXPECT_EQ(form->rechargeQuantityLabel()->text(), "3G十元");
  EXPECT_EQ(form->rechargePriceLabel()->text(), "10.00 元");
  ASSERT_TRUE(app.driver().tap(*form->nextStepButton()));
  app.flush();
  EXPECT_TRUE(app.service().requests().empty());
  app.driver().clear(*form->mobileNoTextField());
  ASSERT_TRUE(app.driver().type(*form->mobileNoTextField(), "2380013800"));
  ASSERT_TRUE(app.driver().tap(*form->nextStepButton()));
  EXPECT_EQ(app.driver().toastText(), "请输入有效的11位手机号！");
  EXPECT_TRUE(form->mobileNoTextField()->text().empty());
}

TEST(TopUpFormTest, OrderScreensShowTheirRows) {
  struct Case {
    std::function<std::shared_ptr<TWLBaseOrderViewController>(const TWLModelOrder&)> make;
    std::vector<std::string> values;  // after the order number
  };
  const Case cases[] = {
      {[](const TWLModelOrder& o) {
         auto s = std::make_shared<TWLServiceShoppingCardRechargeOrderViewController>();
         s->setRequestOrder(o);
         return s;
       },
       {"类型", "-1.00元", "账户支付"}},
      {[](const TWLModelOrder& o) {
         auto s = std::make_shared<TWLServiceShoppingCardRechargeOrderViewController>();
         s->setDesc("13900139000");
         s->setDescriptionPrefixString("购物卡充值-");
         s->setRequestOrder(o);
         return s;
       },
       {"购物卡充值-类型", "13900139000", "-1.00元", "账户支付"}},
      {[](const TWLModelOrder& o) {
         auto s = std::make_shared<TWLServiceRefuelRechargeOrderViewController>();
         s->setRequestOrder(o);
         return s;
       },
       {"加油卡充值", "1000113100000000001", "13900139000"}},
      {[](const TWLModelOrder& o) {
         auto s = std::make_shared<TWLServiceMobileRechargeOrderViewController>();
         TWLModelOrder two = o;
         two.setOrderDesc("13900139000");
         s->setRequestOrder(two);
         return s;
       },
       {"手机充值", "13900139000", "13800138000"}},
      {[](const TWLModelOrder& o) {
         auto s = std::make_shared<TWLServiceRefuelRechargeOrderViewController>();
         TWLModelOrder two = o;
         two.setOrderDesc("a|b");
         s->setRequestOrder(two);
         return s;
       },
       {"加油卡充值", "", ""}},
  };
  for (const Case& c : cases) {
    FormApp app;
    TWLModelOrder order;
    order.setOrderId("O1");
    order.setMobileNo("13800138000");
    order.setOrderDesc("13900139000|10000|1000113100000000001|张三");
    order.setMerchantName("类型");
    order.setOrderAmt(10000);
    order.setRealAmt(9900);
    order.setPayTool("");
    auto screen = c.make(order);
    app.push(screen);
    std::vector<std::string> values;
    for (size_t i = 1; i < screen->valueLabels().size(); ++i) values.push_back(screen->valueLabels()[i]->text());
    EXPECT_EQ(values, c.values);
  }
}

}  // namespace
}  // namespace tarnwel
