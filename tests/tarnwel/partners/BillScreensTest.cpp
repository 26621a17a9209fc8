// The utility-bill screens against the scripted service: the region's bill types and
// what a failed or late answer leaves, the unit and class chain, the query button, the
// exact bill amount and the order's description, and the order screen's rows.
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/partners/TWLServicePublicPaymentChooseViewController.h"
#include "tarnwel/partners/TWLServicePublicPaymentCitySelectViewController.h"
#include "tarnwel/partners/TWLServicePublicPaymentConfirmViewController.h"
#include "tarnwel/partners/TWLServicePublicPaymentViewController.h"

#include "../payment/CollectionTestSupport.h"

#include <algorithm>
#include <optional>

namespace tarnwel {
namespace {

using collectiontest::PaymentApp;
using collectiontest::ReplyProbe;
using testing::Answer;

std::string billRows(const std::string& objects) { return R"({"resultBean":[)" + objects + "]}"; }

const Dictionary kBillShenzhen = {{"provinceid", "44"}, {"provincename", "广东省"}, {"cityid", "4403"}, {"cityname", "深圳市"}};
const Dictionary kBillGuangzhou = {{"provinceid", "44"}, {"provincename", "广东省"}, {"cityid", "4401"}, {"cityname", "广州市"}};

struct BillApp : PaymentApp {
  explicit BillApp(kit::ScreenProfile profile = kit::ScreenProfile::phone568()) : PaymentApp(std::move(profile)) {
    signIn("13800138000");
  }
  void answer(const std::string& code, const std::string& data) {
    service().answer(code, Answer::ok({{"data", data}}));
  }
  std::shared_ptr<TWLServicePublicPaymentViewController> openEntry() {
    return open<TWLServicePublicPaymentViewController>([](auto& s) {
      s.setCityInfo(kBillShenzhen);
      s.setPayProjectType("1");
      s.setTitleText("水费");
    });
  }
};

TEST(BillScreensTest, TilesFollowTheRegionChosenNow) {
  BillApp app;
  auto bills = app.open<TWLServicePublicPaymentChooseViewController>();
  ASSERT_TRUE(app.driver().tap(*bills->tiles()[0]));
  EXPECT_EQ(app.driver().toastText(), "请先选择省市！");

  // Two rows of one name: the first one's id. A name with the tile caption's blank
  // matches nothing.
  app.answer("QueryPayProject", billRows(R"({"payprojectname":"水费","payprojectid":"7"},)"
                                     R"({"payprojectname":"水费","payprojectid":"8"},)"
                                     R"({"payprojectname":"电 费","payprojectid":"9"})"));
  bills->didSelectCity(kBillShenzhen);
  app.flush();
  EXPECT_EQ(app.sent("QueryPayProject")[0].field("cityid"), "4403");
  EXPECT_EQ(bills->getProjectId("水费"), "7");
  EXPECT_FALSE(bills->canNavigateToNextPage("电费"));
  ASSERT_TRUE(app.driver().tap(*bills->tiles()[0]));
  app.flush();
  auto entry = app.top<TWLServicePublicPaymentViewController>();
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->payProjectType(), "7");
  EXPECT_EQ(entry->cityInfo(), kBillShenzhen);
  app.stack->pop(false);
  app.flush();

  // A region whose question fails has no bill types: the earlier region's do not hold.
  app.advance(4);
  app.service().answer("QueryPayProject", Answer::code("9999", "系统繁忙"));
  bills->didSelectCity(kBillGuangzhou);
  app.flush();
  EXPECT_EQ(app.driver().toastText(), "系统繁忙");
  EXPECT_EQ(bills->addressValueLabel()->text(), "广东省 广州市");
  EXPECT_TRUE(bills->availablePayProject().empty());
  app.advance(4);
  ASSERT_TRUE(app.driver().tap(*bills->tiles()[0]));
  EXPECT_EQ(app.driver().toastText(), "暂不支持此缴费项目");
  EXPECT_FALSE(app.top<TWLServicePublicPaymentViewController>());

  // An answer for an earlier region that comes late is dropped.
  app.service().hold(true);
  app.answer("QueryPayProject", billRows(R"({"payprojectname":"水费","payprojectid":"1"})"));
  bills->didSelectCity(kBillShenzhen);
  app.flush();
  app.service().hold(false);
  app.answer("QueryPayProject", billRows(""));
  bills->didSelectCity(kBillGuangzhou);
  app.flush();
  app.service().releaseAll();
  app.flush();
  EXPECT_TRUE(bills->availablePayProject().empty());
  app.advance(4);
  ASSERT_TRUE(app.driver().tap(*bills->tiles()[0]));
  EXPECT_EQ(app.driver().toastText(), "暂不支持此缴费项目");
}

// Words a person must read in full: the tip under the tiles, three lines two points
// apart, and the agreement line in 15-point type across the screen.
TEST(BillScreensTest, TheTipAndTheAgreementLineAreShownWhole) {
  BillApp app;
  app.open<TWLServicePublicPaymentChooseViewController>();
  auto tip = app.driver().find<kit::Label>("温馨提示", kit::TextMatch::Containing);
  ASSERT_TRUE(tip);
  const kit::ShownText shown = tip->shown();
  EXPECT_FALSE(shown.cut) << shown.text;
  EXPECT_EQ(shown.lines.size(), 3u);
  EXPECT_EQ(shown.lineSpacing, 2);
  app.openEntry();
  for (const char* words : {"我已阅读并同意", "《自助缴费服务协议》"}) {
    SCOPED_TRACE(words);
    auto label = app.driver().find<kit::Label>(words);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->font(), kit::Font::named("ArialMT", 15));
    EXPECT_FALSE(label->shown().cut);
    EXPECT_LE(label->convertTo(label->bounds(), nullptr).maxX(), 320);
  }
}

TEST(BillScreensTest, RegionPickerHandsOverTheCityWithItsProvince) {
  BillApp app;
  auto bills = app.open<TWLServicePublicPaymentChooseViewController>();
  app.answer("QueryProvince", billRows(R"({"provinceid":"44","provincename":"广东省"},{"provinceid":"11","provincename":"北京市"})"));
  app.service().hold(true);
  bills->navigateToAddressSelect();
  app.flush();
  auto picker = app.top<TWLServicePublicPaymentCitySelectViewController>();
  ASSERT_TRUE(picker);
  // Nothing listed yet: "确定" hands over nothing and stays.
  picker->rightMenuClicked();
  EXPECT_EQ(app.top<TWLServicePublicPaymentCitySelectViewController>(), picker);
  app.answer("QueryCity", billRows(R"({"provinceid":"44","cityid":"4403","cityname":"深圳市","provincename":"旧名"})"));
  app.answer("QueryCity", billRows(R"({"provinceid":"11","cityid":"1101","cityname":"北京市"})"));
  app.service().releaseNext();
  app.flush();
  // Every province's cities are asked for at once.
  ASSERT_EQ(app.sent("QueryCity").size(), 2u);
  EXPECT_EQ(app.sent("QueryCity")[1].field("provinceid"), "11");
  app.service().releaseAll();
  app.flush();
  ASSERT_TRUE(app.driver().pick(*picker->cityPickerView(), "深圳市", 1));
  app.answer("QueryPayProject", billRows(""));
  picker->rightMenuClicked();
  app.flush();
  ASSERT_TRUE(bills->cityInfo());
  EXPECT_EQ(*bills->cityInfo(), (Dictionary{{"provinceid", "44"}, {"provincename", "广东省"}, {"cityid", "4403"}, {"cityname", "深圳市"}}));
  EXPECT_EQ(app.top<TWLServicePublicPaymentChooseViewController>(), bills);
}

TEST(BillScreensTest, UnitsAreAskedForTheirClassesOneAfterAnother) {
  BillApp app;
  app.answer("QueryPayUnit", billRows(R"({"payunitid":"U1","payunitname":"一"},{"payunitid":"U2","payunitname":"二"},)"
                                  R"({"payunitid":"U3","payunitname":"三"})"));
  app.answer("QueryClassId", billRows(R"({"productid":"P1","productname":"居民"})"));
  app.service().answer("QueryClassId", Answer::code("9999", "单位维护中"));
  auto entry = app.openEntry();
  // The second unit failed: the third is never asked.
  ASSERT_EQ(app.sent("QueryClassId").size(), 2u);
  EXPECT_EQ(app.sent("QueryClassId")[1].field("chargecompanycode"), "U2");
  EXPECT_EQ(app.driver().toastText(), "单位维护中");
  EXPECT_TRUE(app.driver().findText("深圳市", kit::TextMatch::Exact, entry->view().get()));

  // The agreement starts ticked and the button grey; a unit without classes leaves the
  // class empty, so the button stays grey and does nothing.
  EXPECT_TRUE(entry->agreed());
  EXPECT_FALSE(entry->infomationCompleted());
  ASSERT_TRUE(app.driver().type(*entry->numberTextField(), "  "));
  entry->showCompanyPickerView();
  ASSERT_TRUE(app.driver().pick(*entry->companyPickerView(), "二", 0));
  entry->confirmCompanySelect();
  EXPECT_EQ(entry->companyNameLabel()->text(), "二");
  EXPECT_EQ(entry->cardId(), "");
  ASSERT_TRUE(app.driver().tap(*entry->nextButton()));
  app.flush();
  EXPECT_TRUE(app.sent("QueryBalance").empty());

  entry->showCompanyPickerView();
  ASSERT_TRUE(app.driver().pick(*entry->companyPickerView(), "一", 0));
  ASSERT_TRUE(app.driver().pick(*entry->companyPickerView(), "居民", 1));
  entry->confirmCompanySelect();
  EXPECT_TRUE(entry->companyPickerView()->isHidden());
  EXPECT_TRUE(entry->infomationCompleted());

  // Unticked after it turned active: the tap says so; ticked again, it asks. A reply
  // without billRows opens nothing.
  entry->responseToTap(2);
  ASSERT_TRUE(app.driver().tap(*entry->nextButton()));
  EXPECT_EQ(app.driver().toastText(), "请同意自动缴费服务协议");
  entry->responseToTap(0);
  app.answer("QueryBalance", billRows(""));
  ASSERT_TRUE(app.driver().tap(*entry->nextButton()));
  app.flush();
  ASSERT_EQ(app.sent("QueryBalance").size(), 1u);
  const std::vector<std::string> keys = app.sent("QueryBalance")[0].body.keys();
  const std::vector<std::string> order = {"provname", "cityname", "type", "chargecompanyname", "chargecompanycode",
                                          "cardid", "account"};
  EXPECT_TRUE(std::search(keys.begin(), keys.end(), order.begin(), order.end()) != keys.end());
  EXPECT_EQ(app.sent("QueryBalance")[0].field("account"), "  ");
  EXPECT_EQ(app.driver().toastText(), "未查询到账单信息");
  EXPECT_EQ(app.top<TWLServicePublicPaymentViewController>(), entry);
}

// The unit picker's top lies 181 points above the screen's bottom, its bar over its top
// edge; its selection line is on the screen between the bar and the bottom, so every row
// can be turned to it. Showing it takes the account's keyboard away.
TEST(BillScreensTest, TheUnitPickerStandsWithItsSelectionLineOnTheScreen) {
  for (const kit::ScreenProfile& profile : {kit::ScreenProfile::phone480(), kit::ScreenProfile::phone568()}) {
    SCOPED_TRACE(profile.size.height);
    BillApp app(profile);
    app.answer("QueryPayUnit", billRows(R"({"payunitid":"U1","payunitname":"一"})"));
    app.answer("QueryClassId", billRows(R"({"productid":"P1","productname":"居民"})"));
    auto entry = app.openEntry();
    ASSERT_TRUE(app.driver().tap(*entry->numberTextField()));
    ASSERT_TRUE(entry->numberTextField()->isFirstResponder());
    ASSERT_TRUE(app.driver().tap(*entry->companyNameLabel()));
    EXPECT_FALSE(entry->numberTextField()->isFirstResponder());
    ASSERT_FALSE(entry->companyPickerView()->isHidden());

    const double height = entry->view()->window()->bounds().height();
    const kit::Rect picker = entry->companyPickerView()->convertTo(entry->companyPickerView()->bounds(), nullptr);
    EXPECT_EQ(picker.y(), height - 181);
    EXPECT_EQ(picker.height(), 216);
    auto bar = app.driver().find<kit::Label>("确认");
    ASSERT_TRUE(bar && bar->superview());
    const kit::Rect barFrame = bar->superview()->convertTo(bar->superview()->bounds(), nullptr);
    EXPECT_EQ(barFrame.y(), picker.y());
    EXPECT_EQ(barFrame.height(), 35);
    // ArialMT 15, as the whole screen.
    EXPECT_EQ(bar->font(), kit::Font::named("ArialMT", 15));
    EXPECT_GT(picker.midY(), barFrame.maxY());
    EXPECT_LT(picker.midY(), height);
  }
}

TEST(BillScreensTest, ConfirmingAnEmptyUnitPickerDoesNothing) {
  BillApp app;
  app.answer("QueryPayUnit", billRows(""));
  auto entry = app.openEntry();
  entry->showCompanyPickerView();
  ASSERT_TRUE(app.driver().tapText("确认"));
  EXPECT_EQ(entry->companyNameLabel()->text(), "");
  EXPECT_FALSE(entry->companyPickerView()->isHidden());
  EXPECT_TRUE(app.sent("QueryClassId").empty());
}

// Every field is sent, a missing one empty, and the fields after it too.
TEST(BillScreensTest, BillQueriesSendEveryFieldEvenWhenOneIsEmpty) {
  BillApp app;
  auto probe = app.push(std::make_shared<ReplyProbe>());
  probe->interface().queryBalanceWithProviceName("广东省", "", "深圳市水务集团", "", "1", "44030101", "0755001");
  probe->interface().queryClassIdWithProvinceId("44", "", "1", "440301");
  app.flush();
  const auto balance = app.sent("QueryBalance");
  ASSERT_EQ(balance.size(), 1u);
  EXPECT_TRUE(balance[0].has("cityname"));
  EXPECT_EQ(balance[0].field("cityname"), "");
  EXPECT_EQ(balance[0].field("account"), "0755001");
  EXPECT_EQ(balance[0].field("cardid"), "44030101");
  EXPECT_EQ(app.sent("QueryClassId")[0].field("chargecompanycode"), "440301");
}

TEST(BillScreensTest, TheBillIsOrderedForItsExactAmount) {
  struct Case {
    const char* balance;
    std::optional<int64_t> fen;  // none: refused
  };
  const Case cases[] = {
      {"56.78", 5678}, {"12.3", 1230}, {"0.01", 1},         {"100", 10000},      {"0", std::nullopt},
      {"-1.00", std::nullopt}, {"56.789", std::nullopt}, {"5 6", std::nullopt}, {"", std::nullopt},
      {"56.", std::nullopt},   {".5", std::nullopt},     {"1e3", std::nullopt}, {"99999999.99", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balance);
    BillApp app;
    Dictionary bill = {{"accountName", "张三"},   {"account", "0755001"},  {"balance", c.balance},
                       {"contractNo", "HT0001"},  {"productId", "44030101"}, {"provinceId", "44"},
                       {"cityId", "4403"},        {"projectType", "1"},      {"chargeCompanyCode", "440301"},
                       {"chargeCompanyName", "深圳市水务集团"}};
    auto confirm = app.open<TWLServicePublicPaymentConfirmViewController>([&](auto& s) {
      s.setOrderInfo(bill);
      s.setPaymentDesc("水费");
    });
    EXPECT_TRUE(app.driver().findText(std::string(c.balance) + "元", kit::TextMatch::Exact, confirm->view().get()));
    ASSERT_TRUE(app.driver().tap(*confirm->nextButton()));
    app.flush();
    const auto sent = app.sent("RequestOrder");
    if (!c.fen) {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(app.driver().toastText(), "账单信息有误");
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("orderAmt"), std::to_string(*c.fen));
    EXPECT_EQ(sent[0].field("merchantId"), "0002000021");
    EXPECT_EQ(sent[0].field("payTool"), "01");
    EXPECT_EQ(sent[0].field("orderRemark"), "13800138000");
    EXPECT_EQ(sent[0].field("orderDesc"), std::string("44030101|") + c.balance + "|0755001|HT0001|44|4403|1|440301");
  }
}

TEST(BillScreensTest, BillFieldsThatWouldBreakTheOrderAreRefused) {
  BillApp app;
  Dictionary bill = {{"account", "0755|001"}, {"balance", "1.00"}, {"productId", "P"}};
  EXPECT_FALSE(TWLServicePublicPaymentConfirmViewController::billOrderDesc(bill));
  bill["account"] = "0755001";
  // A missing field reads "(null)"; an empty one is sent empty.
  EXPECT_EQ(TWLServicePublicPaymentConfirmViewController::billOrderDesc(bill),
            "P|1.00|0755001|(null)|(null)|(null)|(null)|(null)");
  bill.insert({{"contractNo", ""}, {"provinceId", ""}, {"cityId", ""}, {"projectType", ""}, {"chargeCompanyCode", ""}});
  EXPECT_EQ(TWLServicePublicPaymentConfirmViewController::billOrderDesc(bill), "P|1.00|0755001|||||");
}

// A bill without a name, account or unit shows those rows empty; the amount row writes
// its value into "%@元", so a missing amount reads "(null)元" (and the bill cannot be
// ordered).
TEST(BillScreensTest, ConfirmationRowsShowMissingFieldsEmpty) {
  struct Case {
    const char* missing;
    std::vector<std::string> values;  // 户名, 户号, 缴费单位, 应缴金额
  };
  const Case cases[] = {
      {"", {"张三", "0755001", "深圳市水务集团", "56.78元"}},
      {"accountName", {"", "0755001", "深圳市水务集团", "56.78元"}},
      {"account", {"张三", "", "深圳市水务集团", "56.78元"}},
      {"chargeCompanyName", {"张三", "0755001", "", "56.78元"}},
      {"balance", {"张三", "0755001", "深圳市水务集团", "(null)元"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    BillApp app;
    Dictionary bill = {{"accountName", "张三"}, {"account", "0755001"}, {"balance", "56.78"},
                       {"chargeCompanyName", "深圳市水务集团"}};
    bill.erase(c.missing);
    auto confirm = app.open<TWLServicePublicPaymentConfirmViewController>([&](auto& s) {
      s.setOrderInfo(bill);
      s.setPaymentDesc("水费");
    });
    const std::vector<const char*> captions = {"户名", "户号", "缴费单位", "应缴金额"};
    for (size_t i = 0; i < captions.size(); ++i) {
      SCOPED_TRACE(captions[i]);
      auto caption = app.driver().find<kit::Label>(captions[i], kit::TextMatch::Exact, confirm->view().get());
      ASSERT_TRUE(caption && caption->superview());
      // The value is the right-aligned label on the caption's row.
      std::optional<std::string> value;
      for (const auto& sub : caption->superview()->subviews()) {
        auto label = std::dynamic_pointer_cast<kit::Label>(sub);
        if (label && label != caption && label->frame().y() == caption->frame().y()) value = label->text();
      }
      ASSERT_TRUE(value);
      EXPECT_EQ(*value, c.values[i]);
    }
  }
}

TEST(BillScreensTest, OrderScreenShowsTheBillAmountAndItsFee) {
  BillApp app;
  TWLModelOrder order = TWLModelOrder::orderWithDictionary(
      {{"orderId", "O7"}, {"orderAmt", "5677"}, {"realAmt", "5677"}, {"mobileNo", "13800138000"}});
  auto screen = app.open<TWLServicePublicPaymentOrderViewController>([&](auto& s) {
    s.setDesc("电费");
    s.setRequestOrder(order);
  });
  EXPECT_EQ(collectiontest::textsOf(screen->captionLabels()),
            (std::vector<std::string>{"订单号", "付款说明", "手续费", "应缴金额", "支付账户"}));
  EXPECT_EQ(collectiontest::textsOf(screen->valueLabels()),
            (std::vector<std::string>{"O7", "电费", "0.00元", "56.77元", "13800138000"}));
}

}  // namespace
}  // namespace tarnwel
