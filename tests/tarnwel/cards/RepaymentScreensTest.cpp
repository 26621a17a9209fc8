// The repayment and transfer screens against the scripted service: the card lists and
// their deletion, adding a card (one query and binding per tap, of what the tap took),
// the amount screens over the two tiers (limits, identity digits, the SMS check at the
// check limit), the identity panel's digits, the SMS check and the order screens with
// the card-manager hand-over.
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/cards/TWLRepaymentScenes.h"

#include "CardsTestSupport.h"
#include "kit/testing/ScreenDump.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "tarnwel/cards/TWLWithdrawalPaymentViewController.h"
#include "tarnwel/controls/TWLHelpSidePanel.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/controls/TWLVerificationCodeCountdown.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLOutcomeStore.h"
#include "tarnwel/tools/TWLStoredOutcomes.h"
#include "tarnwel/tools/ToolContext.h"

namespace tarnwel::cardstest {
namespace {

constexpr const char* kRstCard = "6258091234567893";
constexpr const char* kRstRecord =
    R"({"cardNumber":"6258 0912 3456 7893","cardName":"演示用户","paymentMoney":"12","orderId":"CM0001"})";
// The same card as the order screen shows it.
constexpr const char* kRstShownRecord =
    R"({"cardNumber":"625809******7893","cardName":"演示用户","paymentMoney":"12","orderId":"CM0001"})";

// Both tiers of a service, as "GetRepaymentFees" gives them.
Answer rstTiers(const TWLRepaymentKind& kind, const std::string& cardHolder = "0", bool checkLimit = true) {
  nlohmann::json tiers = nlohmann::json::array();
  for (int fast = 1; fast >= 0; --fast) {
    nlohmann::json tier = {{"name", fast ? kind.fastName : kind.ordinaryName},
                           {"cardHolder", cardHolder},
                           {"limitNum2", "50000"},
                           {"limitNum3", 5000},
                           {"selfLimit", "本人卡单笔限额50000元"},
                           {"limit", "他人卡单笔限额5000元"},
                           {"paymentDate", fast ? "实时到账" : "次日到账"},
                           {"activePoundage", fast ? "，手续费2.00元/笔" : "，免手续费"},
                           {"merchantId", kind.repayment ? "0002000001" : "0002000003"},
                           {"productId", fast ? "0000000002" : "0000000001"},
                           {"bankId", "308"},
                           {"bankName", "招商银行"}};
    if (checkLimit || !fast) tier["checkLimit"] = "500";
    tiers.push_back(tier);
  }
  return rowsReply(tiers);
}

Answer rstOrder(const std::string& orderAmt, const std::string& realAmt) {
  return Answer::ok({{"orderId", "O100"}, {"orderAmt", orderAmt}, {"realAmt", realAmt}, {"merchantId", "0002000001"},
                     {"productId", "0000000002"}});
}

class PaidByCard final : public kit::Screen {};

// The cards app with a signed-in user, and a stand-in card payment that notes what it
// was opened with.
class RstApp : public CardsApp {
public:
  RstApp() {
    TWLTool::userInfo(Dictionary{{"mobileNo", "13800138000"}, {"customerId", "C1"}, {"token", "T7"},
                                 {"userType", "00"}, {"realName", "演示用户"}});
    TWLTool::hasLogin(true);
    TWLScreenRegistry::current().add(kTWLScreenSwipingCard, [this](std::string source, std::optional<TWLModelOrder> order) {
      paidSource = source;
      paidOrder = order;
      return std::make_shared<PaidByCard>();
    });
  }

  template <class Amount>
  std::shared_ptr<Amount> amountScreen(TWLRepaymentCardInfo card, const Answer& tiers, int source = 0,
                                       std::string record = "") {
    service().answer("GetRepaymentFees", tiers);
    auto screen = open<Amount>([&](Amount& s) {
      s.setCardInfo(std::move(card));
      s.creditCardRepaymentSource = source;
      s.creditCardInfoFromManagement = std::move(record);
    });
    flush();
    return screen;
  }

  std::string paidSource;
  std::optional<TWLModelOrder> paidOrder;
};

class RepaymentScreensTest : public ::testing::Test {
protected:
  // The repayment list with the one card, its deletion confirmed: the deletion and the
  // list asked again answer so.
  std::shared_ptr<TWLCreditCardRepayment_Scene_Home> deleteTheOneCard(const Answer& deletion, const Answer& listAgain) {
    const nlohmann::json card = {{"issUsers", "308"}, {"bankName", "招商银行"}, {"cardNo", kRstCard},
                                 {"cardHolderName", "演示用户"}};
    a.service().answer("GetBindCardList", rowsReply(nlohmann::json::array({card})));
    auto list = a.open<TWLCreditCardRepayment_Scene_Home>();
    a.flush();
    auto cells = a.driver().visibleCells(*list->list());
    EXPECT_EQ(cells.size(), 1u);
    if (cells.size() != 1) return list;
    list->cellDidSelectDelete(dynamic_cast<TLSwipeForOptionsCell&>(*cells[0]));
    a.service().answer("DeleteBindCard", deletion);
    a.service().answer("GetBindCardList", listAgain);
    EXPECT_TRUE(a.driver().pressAlertButton("确认"));
    a.advance(1);
    return list;
  }
  RstApp a;
};

// A failed fetch, lost or refused, is told in the reply's words and shows the welcome
// picture over the cards held before, which stay usable.
TEST_F(RepaymentScreensTest, AFailedFetchShowsTheWelcomeAndKeepsTheCards) {
  const nlohmann::json one = nlohmann::json::array(
      {{{"issUsers", "308"}, {"bankName", "招商银行"}, {"cardNo", kRstCard}, {"cardHolderName", "演示用户"}}});
  a.service().answer("GetBindCardList", rowsReply(one));
  auto list = a.open<TWLTransfer_Scene_Home>();
  a.flush();
  EXPECT_TRUE(list->tipsImage()->isHidden());
  const struct {
    const char* name;
    Answer answer;
    const char* toast;
  } cases[] = {{"lost", Answer::failure(), ""},
               {"refused", Answer::code("3001", "账户状态异常"), "账户状态异常"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    a.advance(5);
    a.service().answer("GetBindCardList", c.answer);
    list->fetchCards();
    a.flush();
    EXPECT_EQ(a.driver().toastText(), c.toast);
    EXPECT_FALSE(list->tipsImage()->isHidden());
    EXPECT_EQ(list->bankList().size(), 1u);
  }
}

TEST_F(RepaymentScreensTest, ListsShowTheCardsAndADeletionRemovesTheCardItNamed) {
  const nlohmann::json two = nlohmann::json::array(
      {{{"issUsers", "308"}, {"bankName", "招商银行"}, {"cardNo", kRstCard}, {"cardHolderName", "演示用户"}},
       {{"issUsers", "105"}, {"bankName", "中国建设银行"}, {"cardNo", "6217000987654321098"}, {"cardHolderName", "收款演示"}}});
  a.service().answer("GetBindCardList", rowsReply(two));
  auto list = a.open<TWLCreditCardRepayment_Scene_Home>();
  a.flush();
  auto sent = a.service().requestsFor("GetBindCardList");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("tradeCode"), "01");
  EXPECT_EQ(sent[0].field("cardNum"), "100");
  ASSERT_EQ(list->bankList().size(), 2u);
  EXPECT_TRUE(list->tipsImage()->isHidden());
  EXPECT_TRUE(a.driver().findText("尾号7893"));
  EXPECT_TRUE(a.driver().findText("*示用户"));

  // The first row's delete is asked; before it is confirmed a fetch puts the cards the
  // other way round.
  auto cells = a.driver().visibleCells(*list->list());
  ASSERT_EQ(cells.size(), 2u);
  list->cellDidSelectDelete(dynamic_cast<TLSwipeForOptionsCell&>(*cells[0]));
  ASSERT_TRUE(a.driver().alert());
  EXPECT_EQ(a.driver().alert()->message(), "您确认要删除吗？");
  a.service().answer("GetBindCardList", rowsReply(nlohmann::json::array({two[1], two[0]})));
  list->fetchCards();
  a.flush();
  a.service().answer("DeleteBindCard", Answer::ok());
  ASSERT_TRUE(a.driver().pressAlertButton("确认"));
  a.advance(1);
  ASSERT_EQ(list->bankList().size(), 1u);
  EXPECT_EQ(list->bankList()[0]->at("cardNo"), "6217000987654321098");
  const auto deleted = a.service().requestsFor("DeleteBindCard");
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].field("accountNo"), kRstCard);
  EXPECT_EQ(deleted[0].field("tradeCode"), "01");
}

// A deletion whose reply is lost may have deleted the card: it is never told as failed.
// The list is asked again at once, the rows then as the service has them, and what they
// show is told: the card gone, the deletion made; the card still there, not known while
// the deletion may still arrive, and "重新查询" asks once more. Nothing is sent again blind.
TEST_F(RepaymentScreensTest, ALostDeletionIsToldWhatTheListAskedAgainShows) {
  const nlohmann::json card = {{"issUsers", "308"}, {"bankName", "招商银行"}, {"cardNo", kRstCard},
                               {"cardHolderName", "演示用户"}};
  {
    SCOPED_TRACE("the list shows it gone");
    auto list = deleteTheOneCard(Answer::failure(), rowsReply(nlohmann::json::array()));
    ASSERT_TRUE(a.driver().alert());
    EXPECT_EQ(a.driver().alert()->title(), kTWLDeletionDoneTitle);
    EXPECT_EQ(a.driver().alert()->message(), kTWLCardDeletionDoneMessage);
    EXPECT_EQ(a.service().requestsFor("GetBindCardList").size(), 2u);
    EXPECT_TRUE(list->bankList().empty()) << "the service had deleted it";
    EXPECT_FALSE(a.driver().pressAlertButton(kTWLPaymentCheckAgain)) << "nothing is left to look up";
    ASSERT_TRUE(a.driver().pressAlertButton("确定"));
  }
  {
    SCOPED_TRACE("the list still shows it");
    auto list = deleteTheOneCard(Answer::failure(), rowsReply(nlohmann::json::array({card})));
    ASSERT_TRUE(a.driver().alert());
    EXPECT_EQ(a.driver().alert()->title(), kTWLCardDeletionUnknownTitle);
    EXPECT_NE(a.driver().alert()->message().find(kTWLCardDeletionInDoubtMessage), std::string::npos)
        << a.driver().alert()->message();
    EXPECT_EQ(list->bankList().size(), 1u);
    a.service().answer("GetBindCardList", rowsReply(nlohmann::json::array({card})));
    ASSERT_TRUE(a.driver().pressAlertButton(kTWLPaymentCheckAgain));
    a.advance(1);
    EXPECT_EQ(a.service().requestsFor("GetBindCardList").size(), 5u);
    ASSERT_TRUE(a.driver().alert());
    EXPECT_EQ(a.driver().alert()->title(), kTWLCardDeletionUnknownTitle);
  }
  EXPECT_EQ(a.service().requestsFor("DeleteBindCard").size(), 2u);
}

// The list asked again after a lost deletion fails too: the alert says so, not that the
// list was asked again, and nothing is sent again.
TEST_F(RepaymentScreensTest, ALostDeletionWhoseListFailsTooSaysTheListDidNotLoad) {
  auto list = deleteTheOneCard(Answer::failure(), Answer::failure());
  ASSERT_TRUE(a.driver().alert());
  EXPECT_EQ(a.driver().alert()->title(), kTWLCardDeletionUnknownTitle);
  EXPECT_EQ(a.driver().alert()->message(), kTWLCardDeletionListFailedMessage);
  EXPECT_EQ(list->bankList().size(), 1u);
  EXPECT_EQ(a.service().requestsFor("DeleteBindCard").size(), 1u);
}

TEST_F(RepaymentScreensTest, AnEmptyOrFailedFetchShowsTheWelcomePictureAndKeepsTheRows) {
  a.service().answer("GetBindCardList", rowsReply(nlohmann::json::array(
                                            {{{"cardNo", "6217000987654321098"}, {"cardHolderName", "收款演示"}}})));
  auto list = a.open<TWLTransfer_Scene_Home>();
  a.flush();
  EXPECT_EQ(a.service().requestsFor("GetBindCardList")[0].field("tradeCode"), "02");
  EXPECT_TRUE(list->tipsImage()->isHidden());
  a.service().answer("GetBindCardList", Answer::code("9990", "系统繁忙"));
  list->fetchCards();
  a.flush();
  EXPECT_FALSE(list->tipsImage()->isHidden());
  EXPECT_EQ(a.driver().toastText(), "系统繁忙");
  EXPECT_EQ(list->bankList().size(), 1u);
  a.service().answer("GetBindCardList", rowsReply(nlohmann::json::array()));
  list->fetchCards();
  a.flush();
  EXPECT_TRUE(list->bankList().empty());
  EXPECT_FALSE(list->tipsImage()->isHidden());
}

TEST_F(RepaymentScreensTest, AddingACreditCardQueriesOnceAndBindsWhatTheTapTook) {
  auto add = a.open<TWLCreditCardRepayment_Scene_AddCard>();
  EXPECT_FALSE(add->nextButton()->isEnabled());
  a.driver().type(*add->cardNoTextField(), kRstCard);
  a.driver().type(*add->cardOwnerTextField(), "演示 用户");
  EXPECT_EQ(add->cardNoTextField()->text(), "6258 0912 3456 7893");
  ASSERT_TRUE(add->nextButton()->isEnabled());
  a.service().answer("QueryCreditInfo", Answer::ok({{"bankName", "招商银行"}, {"bankId", "308"}}));
  a.service().answer("BindCreditCard", Answer::ok());
  a.service().hold(true);
  add->confirmClicked();
  add->confirmClicked();
  a.flush();
  EXPECT_FALSE(add->nextButton()->isEnabled()) << "locked while the query runs";
  // What is typed meanwhile is not what gets bound.
  a.driver().clear(*add->cardOwnerTextField());
  a.driver().type(*add->cardOwnerTextField(), "别人");
  a.service().hold(false);
  a.service().releaseAll();
  a.advance(1);
  ASSERT_EQ(a.service().requestsFor("QueryCreditInfo").size(), 1u);
  const auto query = a.service().requestsFor("QueryCreditInfo")[0];
  EXPECT_EQ(query.field("accountNo"), kRstCard);
  EXPECT_EQ(query.field("realName"), "演示用户");
  EXPECT_EQ(query.field("mobileNo"), "13800138000");
  const auto bound = a.service().requestsFor("BindCreditCard");
  ASSERT_EQ(bound.size(), 1u);
  EXPECT_EQ(bound[0].field("userName"), "演示用户");
  EXPECT_EQ(bound[0].field("merchantId"), "0002000030");
  EXPECT_EQ(bound[0].field("tradeCode"), "01");
  auto amount = a.top<TWLCreditCardRepayment_Scene_Repayment>();
  ASSERT_TRUE(amount);
  const TWLRepaymentCardInfo expected{{"cardNo", kRstCard}, {"cardHolderName", "演示用户"}, {"bankName", "招商银行"},
                                      {"issUsers", "308"}, {"bankId", "308"}};
  EXPECT_EQ(amount->cardInfo(), expected);
}

TEST_F(RepaymentScreensTest, AddCardRefusalsAndTheCardManagersHolder) {
  auto add = a.open<TWLCreditCardRepayment_Scene_AddCard>();
  a.driver().type(*add->cardNoTextField(), "62580912345678");
  a.driver().type(*add->cardOwnerTextField(), "演示用户");
  add->confirmClicked();
  EXPECT_EQ(a.driver().toastText(), "卡号为15位到20位!");
  a.driver().type(*add->cardNoTextField(), "9");
  a.service().answer("QueryCreditInfo", Answer::code("2005", "无法识别的银行卡"));
  add->confirmClicked();
  a.flush();
  EXPECT_EQ(a.driver().toastText(), "获取信息失败！无法识别的银行卡");
  EXPECT_TRUE(add->nextButton()->isEnabled()) << "another try";

  auto handed = a.open<TWLCreditCardRepayment_Scene_AddCard>([](TWLCreditCardRepayment_Scene_AddCard& s) {
    s.creditCardRepaymentSource = 1;
    s.creditCardInfoFromManagement = kRstRecord;
  });
  EXPECT_EQ(handed->cardOwnerTextField()->text(), "演示用户");
  EXPECT_FALSE(handed->cardOwnerTextField()->isEnabled());
  EXPECT_TRUE(handed->nextButton()->isEnabled());
  EXPECT_EQ(handed->cardNoTextField()->text(), "");
}

TEST_F(RepaymentScreensTest, ATransferCardIsConfirmedOnThePanelAndBoundForTransfers) {
  auto add = a.open<TWLTransfer_Scene_AddCard>();
  add->onGetCardNoCompleted("6217000987654321098");
  EXPECT_EQ(add->cardNoTextField()->text(), "6217000987654321098");
  a.driver().type(*add->cardOwnerTextField(), "收款演示");
  add->confirmClicked();
  // The box pops up opaque; only the cover fades in.
  ASSERT_TRUE(add->confirmPanel());
  EXPECT_EQ(add->confirmPanel()->alertView()->alpha(), 1);
  EXPECT_EQ(add->confirmPanel()->coverView()->alpha(), 0);
  a.advance(1);
  ASSERT_TRUE(add->confirmPanel());
  EXPECT_TRUE(add->confirmPanel()->isShown());
  EXPECT_EQ(add->confirmPanel()->cardNoLabel()->text(), "6217 0009 8765 4321 098");
  EXPECT_EQ(add->confirmPanel()->realNameLabel()->text(), "收款演示");
  EXPECT_TRUE(a.service().requestsFor("QueryCreditInfo").empty());
  a.service().answer("BindCreditCard", Answer::ok());
  ASSERT_TRUE(a.driver().tap(*add->confirmPanel()->confirmButton()));
  a.advance(1);
  const auto bound = a.service().requestsFor("BindCreditCard");
  ASSERT_EQ(bound.size(), 1u);
  EXPECT_EQ(bound[0].field("tradeCode"), "02");
  auto amount = a.top<TWLTransfer_Scene_Repayment>();
  ASSERT_TRUE(amount);
  EXPECT_EQ(amount->cardInfo().size(), 2u);
}

// The payee typed anew after "不对，重新填": the panel shows what the last tap took, never
// the payee before it. A name of blanks only goes without its blanks (empty), to be
// refused by the service in its own words.
TEST_F(RepaymentScreensTest, ThePanelShowsWhatTheLastTapTookAndABlankNameGoesEmpty) {
  auto add = a.open<TWLTransfer_Scene_AddCard>();
  auto next = [&](const char* number, const char* name) {
    a.driver().clear(*add->cardNoTextField());
    a.driver().type(*add->cardNoTextField(), number);
    a.driver().clear(*add->cardOwnerTextField());
    a.driver().type(*add->cardOwnerTextField(), name);
    ASSERT_TRUE(a.driver().tap(*add->nextButton()));
    a.advance(1);
  };
  next("6225880123456789", "张三");
  ASSERT_TRUE(add->confirmPanel() && add->confirmPanel()->isShown());
  EXPECT_EQ(add->confirmPanel()->cardNoLabel()->text(), "6225 8801 2345 6789 ");
  EXPECT_EQ(add->confirmPanel()->realNameLabel()->text(), "张三");
  ASSERT_TRUE(a.driver().tap(*add->confirmPanel()->cancelButton()));
  a.advance(1);
  EXPECT_FALSE(add->confirmPanel()->isShown());

  struct Case {
    const char* name;
    const char* shownName;  // on the panel
  };
  const Case cases[] = {
      {"   ", ""},
      {"收款 演示", "收款演示"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    next("6217 0009 8765 4321 098", c.name);
    ASSERT_TRUE(add->confirmPanel()->isShown());
    EXPECT_EQ(add->confirmPanel()->cardNoLabel()->text(), "6217 0009 8765 4321 098");
    EXPECT_EQ(add->confirmPanel()->realNameLabel()->text(), c.shownName);
    if (*c.shownName == 0) {
      ASSERT_TRUE(a.driver().tap(*add->confirmPanel()->cancelButton()));
      a.advance(1);
    }
  }
  a.service().answer("BindCreditCard", Answer::ok());
  ASSERT_TRUE(a.driver().tap(*add->confirmPanel()->confirmButton()));
  a.advance(1);
  const auto bound = a.service().requestsFor("BindCreditCard");
  ASSERT_EQ(bound.size(), 1u);
  EXPECT_EQ(bound[0].field("accountNo"), "6217000987654321098");
  EXPECT_EQ(bound[0].field("userName"), "收款演示");

  auto repayment = a.open<TWLCreditCardRepayment_Scene_AddCard>();
  a.driver().type(*repayment->cardNoTextField(), kRstCard);
  a.driver().type(*repayment->cardOwnerTextField(), "  ");
  a.service().answer("QueryCreditInfo", Answer::code("0005", "持卡人姓名不能为空"));
  ASSERT_TRUE(a.driver().tap(*repayment->nextButton()));
  a.advance(1);
  const auto queried = a.service().requestsFor("QueryCreditInfo");
  ASSERT_EQ(queried.size(), 1u);
  EXPECT_EQ(queried[0].field("realName"), "");
  EXPECT_EQ(a.driver().toastText(), "获取信息失败！持卡人姓名不能为空");
  EXPECT_TRUE(a.service().requestsFor("BindCreditCard").size() == 1u) << "nothing more bound";
  EXPECT_TRUE(repayment->nextButton()->isEnabled()) << "the name may be typed and Next tapped again";
}

// The holder's identity digits go out and their answer is lost: not said to have failed.
// The card list is the service's word: digits on record for the card, the repayment goes
// on to its order; none, the digits are asked again; no list either, the alert, and the
// next "下一步" looks first. The digits are never sent again blind.
TEST(RepaymentIdentityTest, ALostIdentityCheckIsLookedUpInTheCardList) {
  const nlohmann::json checked = {{"cardNo", kRstCard}, {"cardHolderName", "演示用户"}, {"customerPid", "070011"}};
  const nlohmann::json unchecked = {{"cardNo", kRstCard}, {"cardHolderName", "演示用户"}};
  enum class Ends { Order, DigitsAgain, Unknown };
  struct Case {
    const char* name;
    Answer list;
    Ends ends;
  };
  const Case cases[] = {
      {"the list holds the card's digits", rowsReply(nlohmann::json::array({checked})), Ends::Order},
      {"the list holds the card without digits", rowsReply(nlohmann::json::array({unchecked})), Ends::DigitsAgain},
      {"the list cannot be had", Answer::failure(), Ends::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RstApp app;
    auto screen = app.amountScreen<TWLCreditCardRepayment_Scene_Repayment>(
        {{"cardNo", kRstCard}, {"cardHolderName", "演示用户"}}, rstTiers(kTWLRepaymentKind));
    app.driver().type(*screen->amountField(), "100");
    screen->confirmClicked();
    app.advance(1);
    auto panel = screen->identityPanel();
    ASSERT_TRUE(panel && panel->isShown());
    for (char digit : std::string("070011")) app.driver().type(*panel->hiddenField(), std::string(1, digit));
    app.service().answer("BindCreditCard", Answer::failure());
    app.service().answer("GetBindCardList", c.list);
    app.service().answer("RequestOrder", rstOrder("10000", "10200"));
    const kit::TimePoint sentAt = app.app.app.runtime.now();
    panel->confirmClicked();
    app.advance(1);
    EXPECT_EQ(app.service().requestsFor("GetBindCardList").size(), 1u);
    EXPECT_EQ(app.service().requestsFor("GetBindCardList")[0].field("tradeCode"), "01");
    EXPECT_EQ(app.driver().toastText().find("失败"), std::string::npos);
    switch (c.ends) {
      case Ends::Order:
        EXPECT_TRUE(app.top<TWLServiceCreditCardOrderViewController>());
        EXPECT_EQ(screen->cardInfo().at("customerPid"), "070011");
        break;
      case Ends::DigitsAgain: {
        // Not shown checked proves nothing while the check may still arrive: not known,
        // until when; "下一步" then looks again, and once it can no longer arrive a list
        // without the digits means the digits may go again.
        auto alert = app.driver().alert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), TWLRepaymentAmountScene::kIdentityUnknownTitle);
        EXPECT_EQ(alert->message(), TWLPaymentGate::untilText(kTWLWriteArrivingText, sentAt));
        EXPECT_FALSE(panel->isShown());
        // "重新查询" finding it no more: said again, the same time, the same ways on.
        app.service().answer("GetBindCardList", c.list);
        ASSERT_TRUE(app.driver().pressAlertButton(kTWLPaymentCheckAgain));
        app.advance(1);
        EXPECT_EQ(app.service().requestsFor("GetBindCardList").size(), 2u);
        alert = app.driver().alert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), TWLRepaymentAmountScene::kIdentityUnknownTitle);
        EXPECT_EQ(alert->message(), TWLPaymentGate::untilText(kTWLWriteArrivingText, sentAt));
        ASSERT_TRUE(app.driver().pressAlertButton(kTWLPaymentCheckLater));
        app.advance(std::chrono::duration<double>(TWLPaymentGate::kMayStillArrive).count());
        app.service().answer("GetBindCardList", c.list);
        screen->confirmClicked();
        app.advance(1);
        EXPECT_EQ(app.service().requestsFor("GetBindCardList").size(), 3u);
        EXPECT_EQ(app.driver().toastText(), TWLRepaymentAmountScene::kIdentityNotCheckedText);
        EXPECT_TRUE(panel->isShown()) << "the digits may go again";
        EXPECT_TRUE(screen->identityCheck().state() == TWLUnknownOutcome::State::Ready);
        break;
      }
      case Ends::Unknown: {
        auto alert = app.driver().alert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), TWLRepaymentAmountScene::kIdentityUnknownTitle);
        ASSERT_TRUE(app.driver().pressAlertButton(kTWLPaymentCheckLater));
        // "下一步" looks first, and goes on once the list shows the digits.
        app.service().answer("GetBindCardList", rowsReply(nlohmann::json::array({checked})));
        screen->confirmClicked();
        app.advance(1);
        EXPECT_FALSE(panel->isShown());
        EXPECT_EQ(app.service().requestsFor("GetBindCardList").size(), 2u);
        EXPECT_TRUE(app.top<TWLServiceCreditCardOrderViewController>());
        break;
      }
    }
    EXPECT_EQ(app.service().requestsFor("BindCreditCard").size(), 1u) << "never sent again blind";
  }
}

TEST(RepaymentAmountTest, AmountsGoToTheOrderTheSmsCheckOrAToastByTierAndLimit) {
  struct Case {
    bool transfer;
    int payType;
    const char* cardHolder;
    const char* typed;
    bool checked;  // customerPid on record
    const char* outcome;  // "order", "verify", "identity", or the toast
  };
  const Case cases[] = {
      {false, 1, "0", "500", false, "order"},
      {false, 1, "0", "500.01", false, "verify"},
      {false, 1, "0", "50000", false, "verify"},
      {false, 1, "0", "50000.01", false, "还款金额不能超过最高还款额"},
      {false, 0, "0", "100", false, "identity"},
      {false, 0, "0", "100", true, "order"},
      {true, 1, "1", "5000", false, "verify"},
      {true, 1, "1", "5000.01", false, "转账金额不能超过最高限额"},
      {true, 0, "1", "500", true, "order"},
      {true, 1, "2", "1", false, "转账金额不能超过最高限额"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.transfer ? " transfer" : " repayment"));
    RstApp fresh;
    TWLRepaymentCardInfo card{{"cardNo", kRstCard}, {"cardHolderName", "演示用户"}};
    if (c.checked) card["customerPid"] = "070011";
    const TWLRepaymentKind& kind = c.transfer ? kTWLTransferKind : kTWLRepaymentKind;
    fresh.service().answer("GetRepaymentFees", rstTiers(kind, c.cardHolder));
    std::shared_ptr<TWLRepaymentAmountScene> screen;
    if (c.transfer) {
      screen = fresh.open<TWLTransfer_Scene_Repayment>([&](TWLRepaymentAmountScene& s) { s.setCardInfo(card); });
    } else {
      screen = fresh.open<TWLCreditCardRepayment_Scene_Repayment>([&](TWLRepaymentAmountScene& s) { s.setCardInfo(card); });
    }
    fresh.flush();
    EXPECT_EQ(fresh.service().requestsFor("GetRepaymentFees")[0].field("flag"), kind.feeFlag);
    screen->payTypeClicked(c.payType);
    fresh.driver().type(*screen->amountField(), c.typed);
    fresh.service().answer("RequestOrder", rstOrder("100", "300"));
    fresh.app.app.log.clear();
    screen->confirmClicked();
    fresh.advance(1);
    // The repayment writes the amount and its limit, in fen, to the console at Next.
    const std::vector<std::string>& log = fresh.app.app.log;
    const int64_t limit = std::string(c.cardHolder) == "0" ? 5000000 : std::string(c.cardHolder) == "1" ? 500000 : 0;
    for (const std::string& line : {"amount ==== " + std::to_string(screen->amountField()->money()),
                                    "amountLimit === " + std::to_string(limit)})
      EXPECT_EQ(std::count(log.begin(), log.end(), line), c.transfer ? 0 : 1) << line;
    const std::string outcome = c.outcome;
    if (outcome == "order") {
      auto sent = fresh.service().requestsFor("RequestOrder");
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].field("productId"), c.payType == 0 ? "0000000002" : "0000000001");
      EXPECT_EQ(sent[0].field("orderRemark"), std::string("演示用户,") + kRstCard);
      EXPECT_EQ(sent[0].field("orderDesc"), kRstCard);
      auto order = fresh.top<TWLBaseOrderViewController>();
      ASSERT_TRUE(order);
      EXPECT_EQ(c.transfer ? order->orderAccountLabelTextValue() : order->orderReceiverNameLabelTextValue(), "2.00元");
    } else if (outcome == "verify") {
      auto verify = fresh.top<TWLRepaymentVerifyScene>();
      ASSERT_TRUE(verify);
      EXPECT_EQ(verify->cardInfo().at("payType"), std::to_string(c.payType));
      EXPECT_EQ(&verify->cardInfo(), &screen->cardInfo()) << "the amount screen's own dictionary, not a copy";
      EXPECT_TRUE(fresh.service().requestsFor("RequestOrder").empty());
    } else if (outcome == "identity") {
      ASSERT_TRUE(screen->identityPanel());
      EXPECT_TRUE(screen->identityPanel()->isShown());
    } else {
      EXPECT_EQ(fresh.driver().toastText(), outcome);
      EXPECT_TRUE(fresh.service().requestsFor("RequestOrder").empty());
    }
  }
}

// The fee tiers could not be had (the reply lost, or refused): the reply's words are
// shown, Next refuses every positive amount as over the limit and asks for nothing
// more; the screen asks for the tiers again when it appears again, and Next then goes on.
TEST(RepaymentTiersTest, WithoutTiersNextRefusesUntilTheScreenAsksAgain) {
  struct Case {
    const char* name;
    bool transfer;
    Answer failure;
  };
  const Case cases[] = {
      {"repayment, lost", false, Answer::failure()},
      {"repayment, refused", false, Answer::code("9001", "系统繁忙")},
      {"transfer, lost", true, Answer::failure()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RstApp a;
    const TWLRepaymentKind& kind = c.transfer ? kTWLTransferKind : kTWLRepaymentKind;
    TWLRepaymentCardInfo card{{"cardNo", kRstCard}, {"cardHolderName", "演示用户"}};
    std::shared_ptr<TWLRepaymentAmountScene> screen;
    if (c.transfer) {
      screen = a.amountScreen<TWLTransfer_Scene_Repayment>(card, c.failure);
    } else {
      screen = a.amountScreen<TWLCreditCardRepayment_Scene_Repayment>(card, c.failure);
    }
    screen->payTypeClicked(1);
    a.driver().type(*screen->amountField(), "100");
    a.advance(5);
    screen->confirmClicked();
    a.advance(1);
    EXPECT_EQ(a.driver().toastText(), kind.overLimitText);
    EXPECT_EQ(a.service().requestsFor("GetRepaymentFees").size(), 1u);
    EXPECT_TRUE(a.service().requestsFor("RequestOrder").empty());

    // Appearing again asks for the tiers; once they are shown, Next goes on.
    a.service().answer("GetRepaymentFees", rstTiers(kind));
    a.stack->push(std::make_shared<kit::Screen>(), false);
    a.flush();
    a.stack->pop(false);
    a.advance(1);
    EXPECT_EQ(a.service().requestsFor("GetRepaymentFees").size(), 2u);
    EXPECT_EQ(screen->limitArray().size(), 2u);
    a.service().answer("RequestOrder", rstOrder("10000", "10000"));
    screen->confirmClicked();
    a.advance(1);
    EXPECT_EQ(a.service().requestsFor("RequestOrder").size(), 1u);
    EXPECT_TRUE(a.top<TWLBaseOrderViewController>());
  }
}

// A tier without a check limit keeps the one there was: none on a fresh screen, so every
// amount goes by SMS; after a tier that had one, that one.
TEST_F(RepaymentScreensTest, ATierWithoutCheckLimitKeepsTheLimitThereWas) {
  auto screen = a.amountScreen<TWLCreditCardRepayment_Scene_Repayment>(
      {{"cardNo", kRstCard}, {"cardHolderName", "演示用户"}, {"customerPid", "070011"}}, rstTiers(kTWLRepaymentKind, "0", false));
  // The fast tier without a check limit on the fresh screen: the SMS check.
  screen->payTypeClicked(0);
  a.driver().type(*screen->amountField(), "100");
  screen->confirmClicked();
  a.advance(1);
  EXPECT_EQ(screen->topLimit(), 0);
  ASSERT_TRUE(a.top<TWLCreditCardRepayment_Scene_Verify>());
  EXPECT_TRUE(a.service().requestsFor("RequestOrder").empty());
  a.stack->pop(false);
  a.flush();
  // The ordinary tier's check limit (500 yuan): the order at once.
  screen->payTypeClicked(1);
  a.service().answer("RequestOrder", rstOrder("10000", "10000"));
  screen->confirmClicked();
  a.advance(1);
  EXPECT_EQ(a.service().requestsFor("RequestOrder").size(), 1u);
  EXPECT_EQ(a.top<TWLBaseOrderViewController>()->orderReceiverNameLabelTextValue(), "免手续费");
  a.stack->pop(false);
  a.flush();
  // The fast tier again keeps that limit: the order at once too.
  screen->payTypeClicked(0);
  screen->confirmClicked();
  a.advance(1);
  EXPECT_EQ(screen->topLimit(), 50000);
  EXPECT_FALSE(a.top<TWLCreditCardRepayment_Scene_Verify>());
  EXPECT_EQ(a.service().requestsFor("RequestOrder").size(), 2u);
}

// Going on again after the card's last order was left not known: the amount screen keeps
// no check of its own and shows nothing of that order; the new order's screen opens
// (the payment gate looks the earlier payment up when "确认支付" is tapped).
TEST_F(RepaymentScreensTest, ANewOrderOpensItsOwnScreenWhateverBecameOfTheLastOne) {
  auto screen = a.amountScreen<TWLCreditCardRepayment_Scene_Repayment>(
      {{"cardNo", kRstCard}, {"cardHolderName", "演示用户"}}, rstTiers(kTWLRepaymentKind));
  screen->payTypeClicked(1);
  a.driver().type(*screen->amountField(), "100");
  a.service().answer("RequestOrder", rstOrder("10000", "10000"));
  screen->confirmClicked();
  a.advance(1);
  ASSERT_TRUE(a.top<TWLServiceCreditCardOrderViewController>());
  // Its card payment lost its reply and its look-up: the order's outcome is not known.
  ToolContext::current().orderOutcomes().markUnknown("O100");
  a.stack->pop(false);
  a.flush();

  a.service().answer("RequestOrder", Answer::ok({{"orderId", "O101"}, {"orderAmt", "10000"}, {"realAmt", "10000"}}));
  screen->confirmClicked();
  a.advance(1);
  EXPECT_TRUE(a.service().requestsFor("GetSignSalesSlipInfo").empty());
  auto order = a.top<TWLServiceCreditCardOrderViewController>();
  ASSERT_TRUE(order);
  EXPECT_EQ(order->requestOrder()->orderId(), "O101");
  EXPECT_FALSE(a.driver().alert());
}

// The amount screen works on the list's own card: the identity checked there stays with
// it when the list cannot be fetched again on the way back, and is not asked again.
TEST_F(RepaymentScreensTest, TheListsCardKeepsTheIdentityCheckedOnTheAmountScreen) {
  a.service().answer("GetBindCardList", rowsReply(nlohmann::json::array(
                                            {{{"issUsers", "308"}, {"bankName", "招商银行"}, {"cardNo", kRstCard},
                                              {"cardHolderName", "演示用户"}}})));
  auto list = a.open<TWLCreditCardRepayment_Scene_Home>();
  a.flush();
  ASSERT_EQ(list->bankList().size(), 1u);
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit == 0 ? "first visit" : "after the failed fetch");
    a.service().answer("GetRepaymentFees", rstTiers(kTWLRepaymentKind));
    list->didSelectRow(*list->list(), {0, 0});
    a.advance(1);
    auto amount = a.top<TWLCreditCardRepayment_Scene_Repayment>();
    ASSERT_TRUE(amount);
    a.driver().type(*amount->amountField(), "600");
    amount->confirmClicked();
    a.advance(1);
    if (visit == 0) {
      auto panel = amount->identityPanel();
      ASSERT_TRUE(panel && panel->isShown());
      for (char digit : std::string("070011")) a.driver().type(*panel->hiddenField(), std::string(1, digit));
      a.service().answer("BindCreditCard", Answer::ok());
      panel->confirmClicked();
      a.advance(1);
    }
    EXPECT_TRUE(a.top<TWLCreditCardRepayment_Scene_Verify>());
    a.service().answer("GetBindCardList", Answer::failure());
    a.stack->popTo(*list, false);
    a.advance(1);
    ASSERT_EQ(list->bankList().size(), 1u);
    EXPECT_EQ(list->bankList()[0]->at("customerPid"), "070011");
  }
  EXPECT_EQ(a.service().requestsFor("BindCreditCard").size(), 1u);
}

// After a short entry is refused the pad is closed and the panel stays: the six places
// (the field itself is out of sight behind them) are what a person taps to type again,
// and the digits typed so far stay.
TEST_F(RepaymentScreensTest, ATapOnTheIdentityPlacesBringsThePadBack) {
  auto screen = a.amountScreen<TWLCreditCardRepayment_Scene_Repayment>({{"cardNo", kRstCard}, {"cardHolderName", "演示用户"}},
                                                                     rstTiers(kTWLRepaymentKind));
  a.driver().type(*screen->amountField(), "600");
  screen->confirmClicked();
  a.advance(1);
  auto panel = screen->identityPanel();
  ASSERT_TRUE(panel && panel->isShown());
  auto& d = a.driver();
  for (char digit : std::string("0700")) d.type(*panel->hiddenField(), std::string(1, digit));
  ASSERT_TRUE(d.tap(*panel->confirmButton()));
  ASSERT_TRUE(d.alert());
  EXPECT_EQ(d.alert()->message(), "请认真填写身份证信息");
  d.pressAlertButton("确认");
  EXPECT_NE(d.firstResponder(), panel->hiddenField()) << "the pad closed with the confirmation";
  const std::vector<kit::Actionable> shown = d.actionables();
  auto places = std::find_if(shown.begin(), shown.end(), [](const kit::Actionable& x) { return x.label == "身份证后六位"; });
  ASSERT_NE(places, shown.end()) << d.dumpText();
  ASSERT_TRUE(d.perform(*places));
  EXPECT_EQ(d.firstResponder(), panel->hiddenField());
  EXPECT_EQ(panel->hiddenField()->text(), "0700");
  d.type(*panel->hiddenField(), "1");
  d.type(*panel->hiddenField(), "1");
  EXPECT_EQ(panel->places()[5]->text(), "1");
  // Closed, the panel's places bring nothing up.
  panel->cancelClicked();
  a.advance(1);
  panel->entryZoneTapped();
  EXPECT_NE(d.firstResponder(), panel->hiddenField());
}

TEST_F(RepaymentScreensTest, TheIdentityDigitsAreCheckedOncePerCard) {
  auto screen = a.amountScreen<TWLCreditCardRepayment_Scene_Repayment>({{"cardNo", kRstCard}, {"cardHolderName", "演示用户"}},
                                                                     rstTiers(kTWLRepaymentKind));
  a.driver().type(*screen->amountField(), "600");
  screen->confirmClicked();
  a.advance(1);
  auto panel = screen->identityPanel();
  ASSERT_TRUE(panel && panel->isShown());
  auto& field = *panel->hiddenField();
  // Pasted text and a seventh digit are refused; a deletion takes the last digit.
  a.driver().paste(field, "0700111");
  EXPECT_EQ(field.text(), "");
  for (char digit : std::string("0700119")) a.driver().type(field, std::string(1, digit));
  EXPECT_EQ(field.text(), "070011");
  EXPECT_EQ(panel->places()[5]->text(), "1");
  a.driver().deleteBackward(field);
  EXPECT_EQ(field.text(), "07001");
  EXPECT_EQ(panel->places()[5]->text(), "");
  // Any single character takes the next place (an identity number may end in "X"; the
  // service judges the digits); deletion takes it away again.
  for (const char* one : {"X", "号"}) {
    SCOPED_TRACE(one);
    a.driver().type(field, one);
    EXPECT_EQ(field.text(), std::string("07001") + one);
    EXPECT_EQ(panel->places()[5]->text(), one);
    a.driver().deleteBackward(field);
    EXPECT_EQ(field.text(), "07001");
    EXPECT_EQ(panel->places()[5]->text(), "");
  }
  panel->confirmClicked();
  ASSERT_TRUE(a.driver().alert());
  EXPECT_EQ(a.driver().alert()->message(), "请认真填写身份证信息");
  a.driver().pressAlertButton("确认");
  // The pad closed with the confirmation: a tap on the places brings it back.
  ASSERT_TRUE(a.driver().tap(*panel->entryZone()));
  // Fewer than six characters is short whatever bytes they take: "07001号" is six
  // characters (and eight bytes); "0700号" is five and is refused.
  a.driver().deleteBackward(field);
  a.driver().type(field, "号");
  a.driver().type(field, "号");
  ASSERT_EQ(field.text(), "0700号号");
  a.driver().deleteBackward(field);
  ASSERT_EQ(field.text(), "0700号");
  panel->confirmClicked();
  ASSERT_TRUE(a.driver().alert());
  EXPECT_EQ(a.driver().alert()->message(), "请认真填写身份证信息");
  a.driver().pressAlertButton("确认");
  EXPECT_TRUE(a.service().requestsFor("BindCreditCard").empty());
  ASSERT_TRUE(a.driver().tap(*panel->entryZone()));
  a.driver().deleteBackward(field);
  a.driver().type(field, "1");
  a.driver().type(field, "2");
  a.service().answer("BindCreditCard", Answer::code("1009", "姓名或身份证号码与账户信息不符"));
  panel->confirmClicked();
  a.advance(1);
  EXPECT_EQ(a.driver().toastText(), "身份验证失败!姓名或身份证号码与账户信息不符");
  EXPECT_FALSE(screen->cardInfo().contains("customerPid"));
  const auto first = a.service().requestsFor("BindCreditCard");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].field("customerPid"), "070012");
  EXPECT_EQ(first[0].field("productId"), "0000000001");

  screen->confirmClicked();
  a.advance(1);
  for (char digit : std::string("070011")) a.driver().type(field, std::string(1, digit));
  a.service().answer("BindCreditCard", Answer::ok());
  panel->confirmClicked();
  a.advance(1);
  EXPECT_EQ(screen->cardInfo().at("customerPid"), "070011");
  ASSERT_TRUE(a.top<TWLCreditCardRepayment_Scene_Verify>()) << "600.00 is above the check limit";
  a.stack->pop(false);
  a.advance(1);
  screen->confirmClicked();
  a.advance(1);
  EXPECT_EQ(a.service().requestsFor("BindCreditCard").size(), 2u) << "not asked again";
  EXPECT_TRUE(a.top<TWLCreditCardRepayment_Scene_Verify>());
}

// A repayment or a transfer above the check limit asks for an SMS code. While an earlier
// payment of the user is left not known, the payment gate looks it up and tells it
// before a code is asked: before the code screen opens, and on it before a code is sent
// or checked (the person may come back to it from an order whose payment's reply was
// lost). Found paid, nothing goes on in that tap; the next tap goes on, and the earlier
// payment is told once.
TEST(RepaymentSmsGateTest, TheGateSpeaksBeforeAnSmsCodeIsAskedOrChecked) {
  enum class Step { OpenTheCheck, SendACode, CheckTheCode };
  struct Case {
    const char* name;
    bool transfer;
    Step step;
    const char* asked;  // the request the step sends once the gate lets it through
  };
  const Case cases[] = {
      {"repayment: the code screen", false, Step::OpenTheCheck, "GetMobileMac"},
      {"transfer: the code screen", true, Step::OpenTheCheck, "GetMobileMac"},
      {"repayment: a code sent", false, Step::SendACode, "GetMobileMac"},
      {"transfer: a code sent", true, Step::SendACode, "GetMobileMac"},
      {"repayment: the code checked", false, Step::CheckTheCode, "CheckVerificationCode"},
      {"transfer: the code checked", true, Step::CheckTheCode, "CheckVerificationCode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RstApp a;
    const TWLRepaymentKind& kind = c.transfer ? kTWLTransferKind : kTWLRepaymentKind;
    std::shared_ptr<TWLRepaymentAmountScene> amount;
    std::shared_ptr<TWLRepaymentVerifyScene> verify;
    const TWLRepaymentCardInfo card{{"cardNo", kRstCard}, {"cardHolderName", "演示用户"}};
    if (c.step == Step::OpenTheCheck) {
      if (c.transfer) {
        amount = a.amountScreen<TWLTransfer_Scene_Repayment>(card, rstTiers(kind));
      } else {
        amount = a.amountScreen<TWLCreditCardRepayment_Scene_Repayment>(card, rstTiers(kind));
      }
      amount->payTypeClicked(1);
      a.driver().type(*amount->amountField(), "600");
    } else {
      TWLRepaymentCardInfo checked = card;
      checked.insert({{"amount", "60000"}, {"payType", "0"}, {"merchantId", "0002000001"}, {"productId", "0000000002"}});
      auto open = [&](TWLRepaymentVerifyScene& s) { s.setCardInfo(checked); };
      if (c.transfer) {
        verify = a.open<TWLTransfer_Scene_Verify>(open);
      } else {
        verify = a.open<TWLCreditCardRepayment_Scene_Verify>(open);
      }
      a.driver().type(*verify->verifyCodeField(), "2468");
    }
    // An earlier card payment (602.00 confirmed) whose reply was lost.
    TWLKeptPayment kept;
    kept.code = "KalvoCardPay";
    kept.orderId = "E1";
    kept.key = twlKeptPaymentKey(kept.code, kept.orderId, "");
    kept.amount = 60000;
    kept.confirmed = 60200;
    kept.sentAt = kit::Runtime::current().now();
    ASSERT_TRUE(ServiceContext::current().outcomeStore().put("13800138000", TWLPaymentGate::kKeptKind, kept.key,
                                                             twlKeptPaymentValue(kept)));
    a.service().answer("GetSignSalesSlipInfo", Answer::ok());
    auto step = [&] {
      switch (c.step) {
        case Step::OpenTheCheck: amount->confirmClicked(); break;
        case Step::SendACode: verify->refetchVerificationCode(); break;
        case Step::CheckTheCode: verify->confirmClicked(); break;
      }
      a.flush();
    };
    const kit::Screen* here = a.stack->topScreen().get();

    step();
    auto alert = a.driver().alert();
    ASSERT_TRUE(alert) << "told before the code";
    EXPECT_EQ(alert->title(), "上一笔支付");
    EXPECT_NE(alert->message().find("上一笔支付已成功，金额602.00元。"), std::string::npos) << alert->message();
    ASSERT_EQ(a.service().requestsFor("GetSignSalesSlipInfo").size(), 1u);
    EXPECT_EQ(a.service().requestsFor("GetSignSalesSlipInfo")[0].field("orderId"), "E1");
    EXPECT_TRUE(a.service().requestsFor(c.asked).empty()) << "no code asked or checked";
    EXPECT_EQ(a.stack->topScreen().get(), here);
    ASSERT_TRUE(a.driver().pressAlertButton(kTWLGateOk));
    a.flush();
    EXPECT_EQ(a.stack->topScreen().get(), here) << "nothing goes on in that tap";
    EXPECT_TRUE(a.service().requestsFor(c.asked).empty());

    // Tapped again: on at once, nothing more looked up or told.
    step();
    EXPECT_FALSE(a.driver().alert());
    EXPECT_EQ(a.service().requestsFor("GetSignSalesSlipInfo").size(), 1u);
    if (c.step == Step::OpenTheCheck) {
      ASSERT_TRUE(a.top<TWLRepaymentVerifyScene>());
      a.top<TWLRepaymentVerifyScene>()->refetchVerificationCode();
      a.flush();
      EXPECT_FALSE(a.driver().alert());
    }
    EXPECT_EQ(a.service().requestsFor(c.asked).size(), 1u);
  }
}

TEST_F(RepaymentScreensTest, TheSmsCheckTakesFourCharactersAndSaysWhenNoCodeWentOut) {
  auto verify = a.open<TWLCreditCardRepayment_Scene_Verify>([](TWLRepaymentVerifyScene& s) {
    s.setCardInfo({{"cardNo", kRstCard}, {"cardHolderName", "演示用户"}, {"amount", "60000"}, {"payType", "0"},
                   {"merchantId", "0002000001"}, {"productId", "0000000002"}});
  });
  auto& field = *verify->verifyCodeField();
  a.driver().type(field, "246");
  EXPECT_FALSE(verify->confirmButton()->isEnabled());
  a.driver().type(field, "8");
  EXPECT_TRUE(verify->confirmButton()->isEnabled());
  a.driver().type(field, "1");
  EXPECT_EQ(field.text(), "2468");
  // Characters, not bytes, of any script: four pasted ones fill the field, and a fifth
  // is refused; three (nine bytes) do not.
  a.driver().clear(field);
  a.driver().paste(field, "验证码");
  EXPECT_FALSE(verify->confirmButton()->isEnabled());
  a.driver().paste(field, "四");
  EXPECT_TRUE(verify->confirmButton()->isEnabled());
  a.driver().type(field, "5");
  EXPECT_EQ(field.text(), "验证码四");
  a.driver().clear(field);
  a.driver().type(field, "2468");

  // A code request refused or unanswered says nothing; the countdown runs on and then
  // offers a new code.
  const Answer unsent[] = {Answer::code("1015", "短信验证码发送过于频繁，请稍后再试"), Answer::failure()};
  for (size_t i = 0; i < std::size(unsent); ++i) {
    SCOPED_TRACE(i);
    a.service().answer("GetMobileMac", unsent[i]);
    verify->refetchVerificationCode();
    verify->refetchVerificationCode();
    a.flush();
    const auto asked = a.service().requestsFor("GetMobileMac");
    ASSERT_EQ(asked.size(), i + 1);
    EXPECT_EQ(asked[i].field("appType"), "KalvoCash");
    EXPECT_EQ(a.driver().toastText(), "");
    EXPECT_FALSE(a.driver().waitView());
    EXPECT_TRUE(verify->countdown()->isCounting()) << "the countdown runs on";
    a.advance(59);
    EXPECT_FALSE(verify->countdown()->isCounting());
  }
  a.service().answer("GetMobileMac", Answer::ok());
  verify->refetchVerificationCode();
  a.flush();
  EXPECT_EQ(a.service().requestsFor("GetMobileMac").size(), 3u);
  a.advance(1.5);
  // This form writes the resend text without the account forms' leading blanks.
  EXPECT_EQ(verify->refetchVerificationCodeLabel()->text(), "重新发送(59)");
  a.advance(58);
  EXPECT_EQ(verify->refetchVerificationCodeLabel()->text(), "重新发送");
  EXPECT_FALSE(verify->countdown()->isCounting());

  a.service().answer("CheckVerificationCode", Answer::code("1003", "短信验证码错误或已过期"));
  verify->confirmClicked();
  a.flush();
  EXPECT_EQ(a.driver().toastText(), "短信码验证失败!短信验证码错误或已过期");
  EXPECT_EQ(a.service().requestsFor("CheckVerificationCode")[0].field("checkCode"), "2468");
  a.service().answer("CheckVerificationCode", Answer::ok());
  a.service().answer("RequestOrder", rstOrder("60000", "60200"));
  verify->confirmClicked();
  a.advance(1);
  const auto ordered = a.service().requestsFor("RequestOrder");
  ASSERT_EQ(ordered.size(), 1u);
  EXPECT_EQ(ordered[0].field("orderAmt"), "60000");
  EXPECT_EQ(ordered[0].field("productId"), "0000000002");
  auto order = a.top<TWLServiceCreditCardOrderViewController>();
  ASSERT_TRUE(order);
  EXPECT_EQ(order->orderReceiverNameLabelTextValue(), "2.00元");
  EXPECT_EQ(order->orderReceiverLabelTextValue(), "625809******7893");
  EXPECT_EQ(order->orderAccountLabelTextValue(), "138****8000");
}

// The web app is told of the new order when the card number the order screen shows
// (masked) ends with the web app's number for the card: never for its full number, and
// never past the SMS check, whose order screen has no card-manager source.
TEST(RepaymentAmountTest, AHandOverOf12YuanTellsTheWebAppWhenItsNumberEndsTheShownOne) {
  struct Case {
    const char* name;
    const char* record;
    bool throughSms;
    bool told;
  };
  const Case cases[] = {
      {"the shown number", kRstShownRecord, false, true},
      {"the full number", kRstRecord, false, false},
      {"through the SMS check", kRstShownRecord, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RstApp fresh;
    fresh.service().answer("GetRepaymentFees", rstTiers(kTWLRepaymentKind));
    TWLRepaymentCardInfo card{{"cardNo", kRstCard}, {"cardHolderName", "演示用户"}, {"customerPid", "070011"}};
    auto screen = fresh.open<TWLCreditCardRepayment_Scene_Repayment>([&](TWLRepaymentAmountScene& s) {
      s.setCardInfo(card);
      s.creditCardRepaymentSource = 1;
      s.creditCardInfoFromManagement = c.record;
    });
    fresh.flush();
    EXPECT_EQ(screen->amountField()->money(), 1200);
    if (c.throughSms) {
      fresh.driver().clear(*screen->amountField());
      fresh.driver().type(*screen->amountField(), "600");
    }
    const std::string fen = c.throughSms ? "60000" : "1200";
    fresh.service().answer("RequestOrder", rstOrder(fen, fen));
    screen->confirmClicked();
    fresh.advance(1);
    if (c.throughSms) {
      auto verify = fresh.top<TWLCreditCardRepayment_Scene_Verify>();
      ASSERT_TRUE(verify);
      fresh.driver().type(*verify->verifyCodeField(), "2468");
      fresh.service().answer("CheckVerificationCode", Answer::ok());
      verify->confirmClicked();
      fresh.advance(1);
    }
    auto order = fresh.top<TWLServiceCreditCardOrderViewController>();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->orderReceiverLabelTextValue(), "625809******7893");
    EXPECT_EQ(order->creditCardRepaymentSource, c.throughSms ? 0 : 1);
    if (!c.told) {
      // The card payment opens without a word to the web app.
      order->confirmPay();
      fresh.advance(1);
      EXPECT_TRUE(fresh.service().requestsFor("SendCreditManagerOrderId").empty());
      EXPECT_TRUE(fresh.top<PaidByCard>());
      continue;
    }
    fresh.service().answer("SendCreditManagerOrderId", Answer::code("2004", "交易金额与订单金额不符"));
    order->confirmPay();
    fresh.flush();
    EXPECT_EQ(fresh.driver().toastText(), "交易金额与订单金额不符");
    EXPECT_EQ(fresh.top<TWLServiceCreditCardOrderViewController>(), order) << "no card payment";
    fresh.service().answer("SendCreditManagerOrderId", Answer::ok());
    order->confirmPay();
    fresh.advance(1);
    const auto told = fresh.service().requestsFor("SendCreditManagerOrderId");
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].field("paymentMoney"), fen);
    EXPECT_EQ(told[1].field("oldOrderId"), "CM0001");
    EXPECT_EQ(told[1].field("orderId"), "O100");
    EXPECT_EQ(told[1].field("payNo"), "625809******7893");
    EXPECT_EQ(fresh.top<PaidByCard>() != nullptr, true);
  }
}

TEST_F(RepaymentScreensTest, BackGoesToTheListExceptForAHandOver) {
  a.service().answer("GetBindCardList", rowsReply(nlohmann::json::array()));
  auto list = a.open<TWLTransfer_Scene_Home>();
  a.service().answer("GetBindCardList", rowsReply(nlohmann::json::array()));
  list->addClicked();
  a.advance(1);
  auto amount = a.amountScreen<TWLTransfer_Scene_Repayment>({{"cardNo", "6217000987654321098"}, {"cardHolderName", "收款演示"}},
                                                          rstTiers(kTWLTransferKind, "1"));
  EXPECT_EQ(amount->cardInfo().at("issUsers"), "308") << "the bank of the first tier";
  amount->backToParent();
  a.advance(1);
  EXPECT_EQ(a.top<TWLTransfer_Scene_Home>(), list);

  auto add = a.open<TWLCreditCardRepayment_Scene_AddCard>();
  auto handed = a.amountScreen<TWLCreditCardRepayment_Scene_Repayment>({{"cardNo", kRstCard}}, rstTiers(kTWLRepaymentKind), 1,
                                                                     kRstRecord);
  handed->backToParent();
  a.advance(1);
  EXPECT_EQ(a.top<TWLCreditCardRepayment_Scene_AddCard>(), add);
}

// The help panel of the repayment and transfer lists and amount screens comes and goes
// in a quarter-second animation: the cover at the start of an opening, taken away when
// a closing has ended; the withdrawal amount screen's comes and goes at once.
TEST(RepaymentHelpPanelTest, TheRepaymentAndTransferScreensAnimateTheirHelpPanel) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<TWLBaseViewController>(RstApp&)> open;
    std::function<TWLHelpSidePanel&(kit::Screen&)> panel;
    bool animated;
  };
  auto listPanel = [](kit::Screen& s) -> TWLHelpSidePanel& {
    return *dynamic_cast<TWLRepaymentCardListScene&>(s).helpPanel();
  };
  auto amountPanel = [](kit::Screen& s) -> TWLHelpSidePanel& {
    return *dynamic_cast<TWLRepaymentAmountScene&>(s).helpPanel();
  };
  const TWLRepaymentCardInfo card{{"cardNo", kRstCard}, {"cardHolderName", "演示用户"}};
  const Case cases[] = {
      {"repayment list", [](RstApp& a) { return a.open<TWLCreditCardRepayment_Scene_Home>(); }, listPanel, true},
      {"transfer list", [](RstApp& a) { return a.open<TWLTransfer_Scene_Home>(); }, listPanel, true},
      {"repayment amount",
       [&](RstApp& a) { return a.amountScreen<TWLCreditCardRepayment_Scene_Repayment>(card, rstTiers(kTWLRepaymentKind)); },
       amountPanel, true},
      {"transfer amount",
       [&](RstApp& a) { return a.amountScreen<TWLTransfer_Scene_Repayment>(card, rstTiers(kTWLTransferKind)); },
       amountPanel, true},
      {"withdrawal amount",
       [](RstApp& a) {
         return a.open<TWLWithdrawalPaymentViewController>(
             [](TWLWithdrawalPaymentViewController& s) { s.setWithdrawalType(100000); });
       },
       [](kit::Screen& s) -> TWLHelpSidePanel& { return *dynamic_cast<TWLWithdrawalPaymentViewController&>(s).helpPanel(); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RstApp a;
    a.service().answer("GetBindCardList", rowsReply(nlohmann::json::array()));
    std::shared_ptr<TWLBaseViewController> screen = c.open(a);
    a.flush();
    TWLHelpSidePanel& panel = c.panel(*screen);
    kit::View& root = *screen->view();
    screen->rightMenuClicked();
    ASSERT_TRUE(panel.isOpen());
    ASSERT_TRUE(panel.coverView());
    EXPECT_EQ(panel.coverView()->superview().get(), &root) << "the cover comes first";
    EXPECT_EQ(root.transform().isIdentity(), c.animated);
    a.advance(TWLHelpSidePanel::kAnimationSeconds);
    EXPECT_FALSE(root.transform().isIdentity());
    EXPECT_GT(root.bounds().x(), 0) << "moved aside";

    panel.coverTapped();
    EXPECT_FALSE(panel.isOpen());
    EXPECT_EQ(panel.coverView()->superview() != nullptr, c.animated) << "kept while the screen moves back";
    EXPECT_EQ(root.transform().isIdentity(), !c.animated);
    a.advance(TWLHelpSidePanel::kAnimationSeconds);
    EXPECT_TRUE(root.transform().isIdentity());
    EXPECT_FALSE(panel.coverView()->superview());
    EXPECT_EQ(root.bounds().origin, (kit::Point{0, 0}));
  }
}

TEST(RepaymentFeeTextTest, FeeTexts) {
  EXPECT_EQ(twlRepaymentFeeText(10000, 10000), "免手续费");
  EXPECT_EQ(twlRepaymentFeeText(10250, 10000), "2.50元");
  EXPECT_EQ(twlRepaymentFeeText(10150, 10000), "1.50元");
}

}  // namespace
}  // namespace tarnwel::cardstest
