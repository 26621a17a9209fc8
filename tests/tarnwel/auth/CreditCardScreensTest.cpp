// The credit-card authentication screens against the scripted service: the list's
// cells, taps and deletions per card state (a deletion removes the card sent even
// when a list reply reordered the rows meanwhile), the card check and the expiry keys
// of the add-card screen (a lost reply is told not known), the photo upload's fields, the
// membership fee kept in fen, and the ways back of the outcome screens by the screens
// actually on the stack.
#include "kit/core/Encoding.h"
#include "kit/core/Json.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/Ui.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationAccountPayViewController.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationAddViewController.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationViewController.h"
#include "tarnwel/auth/TWLUserCreditCardOutcomeViewControllers.h"
#include "tarnwel/auth/TWLUserCreditCardPhotographViewController.h"
#include "tarnwel/auth/TWLUserSeniorAuthenticationViewController.h"
#include "kit/ui/WaitView.h"
#include "tarnwel/controls/TWLHelpSidePanel.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/screen/TWLScreenRegistry.h"

#include "../support/StackApp.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::Answer;
using testing::ScreenAppOptions;

class CcHome final : public TWLBaseViewController {
public:
  CcHome() {
    setModuleName("Main");
    setTitleText("首页");
  }
};

// What the wealth list is on the stack: the road it starts.
class WealthStandIn final : public TWLBaseViewController {
public:
  WealthStandIn() { setTitleText("Varkelo挣财"); }
};

class CcApp : public testing::StackApp<CcHome> {
public:
  CcApp() : StackApp(options()) { signIn("13800138000"); }
  static ScreenAppOptions options() {
    ScreenAppOptions o;
    o.installScreens = false;
    return o;
  }
  // The message of the last alert of the request layer (the network alert), "" none.
  std::string networkAlert() const {
    return app.app.alerts->shown.empty() ? std::string() : app.app.alerts->shown.back().message;
  }
  void offline(bool off) {
    app.app.network->setStatus(off ? kit::ReachabilityStatus::None : kit::ReachabilityStatus::Wifi);
  }
};

std::string ccCardsJson(const std::vector<Dictionary>& cards) {
  nlohmann::json list = nlohmann::json::array();
  for (const Dictionary& card : cards) {
    nlohmann::json record = nlohmann::json::object();
    for (const auto& [key, value] : card) record[key] = value;
    list.push_back(record);
  }
  return nlohmann::json{{"allcount", "0"}, {"resultBean", list}}.dump();
}

Answer ccList(const std::vector<Dictionary>& cards) { return Answer::ok({{"data", ccCardsJson(cards)}}); }
Answer ccPower(const char* flag, const char* rms = "") {
  return Answer::ok({{"data", nlohmann::json{{"FLAG", flag}, {"RMS", rms}}.dump()}});
}

Dictionary ccCard(const char* id, const char* status, const char* renewFee = "0") {
  return {{"id", id},           {"account", "6225880212345678"}, {"bankId", ""},   {"bankName", "演示银行"},
          {"status", status},   {"statusDesc", "状态" + std::string(status)},   {"feeDesc", "会员费已缴"},
          {"renewFee", renewFee}, {"rejectReason", "卡片照片不清晰"}};
}

std::vector<std::string> ccTexts(kit::Driver& driver, const kit::View& within) {
  std::vector<std::string> texts;
  for (const auto& label : driver.findAll<kit::Label>(&within))
    if (!label->text().empty()) texts.push_back(label->text());
  return texts;
}

bool ccHas(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(CreditCardListTest, CellsTapsAndDeletionPerState) {
  enum class Opens { Nothing, Details, NewFee, Renewal };
  struct Case {
    const char* status;
    const char* renewFee;
    const char* label;  // the status label
    kit::Color colour;
    const char* lowerRight;
    bool deletable;
    Opens opens;
  };
  const kit::Color blue = kit::Color::rgb(17, 127, 250), red = kit::Color::rgb(252, 87, 87);
  const Case table[] = {
      {"-1", "0", "状态-1", blue, "去支付", true, Opens::NewFee},
      {"0", "0", "状态0", blue, "会员费已缴", false, Opens::Nothing},
      {"1", "1", "会员费已缴", red, "去续费", true, Opens::Renewal},
      {"1", "0", "审核通过", kit::Color::black(), "会员费已缴", false, Opens::Nothing},
      {"2", "0", "状态2", red, "查看原因", false, Opens::Details},
      {"3", "0", "状态3", red, "查看原因", false, Opens::Details},
      {"7", "0", "状态7", kit::Color::black(), "", false, Opens::Nothing},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::string(c.status) + "/" + c.renewFee);
    CcApp a;
    a.service().answer("GetPowerMessage", ccPower("0"));
    a.service().answer("GetAdvancedVipList", ccList({ccCard("41", c.status, c.renewFee)}));
    auto list = a.open<TWLUserCreditCardAuthenticationViewController>();
    a.flush();
    ASSERT_EQ(list->tableViewList().size(), 1u);
    EXPECT_TRUE(list->welcomeImageView()->isHidden());
    auto cells = a.driver().visibleCells(*list->creditCardTableView());
    ASSERT_EQ(cells.size(), 1u);
    const auto texts = ccTexts(a.driver(), *cells[0]);
    EXPECT_TRUE(ccHas(texts, c.label));
    EXPECT_TRUE(ccHas(texts, "演示银行"));
    if (*c.lowerRight) { EXPECT_TRUE(ccHas(texts, c.lowerRight)); }
    auto status = a.driver().find<kit::Label>(c.label, kit::TextMatch::Exact, cells[0].get());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->textColor(), c.colour);
    EXPECT_EQ(TWLUserCreditCardAuthenticationViewController::canDelete(list->tableViewList()[0]), c.deletable);

    ASSERT_TRUE(a.driver().selectRow(*list->creditCardTableView(), {0, 0}));
    a.flush();
    switch (c.opens) {
      case Opens::Nothing: EXPECT_EQ(a.stack->topScreen(), list); break;
      case Opens::Details: {
        auto details = a.top<TWLUserAuthenticationCertificationStatusDetailsViewController>();
        ASSERT_TRUE(details);
        EXPECT_EQ(details->cardNum(), "41");
        EXPECT_EQ(details->detailLable()->attributedText()->plainText(), "卡片照片不清晰");
        break;
      }
      case Opens::NewFee:
      case Opens::Renewal: {
        auto fee = a.top<TWLUserCreditCardAuthenticationAccountPayViewController>();
        ASSERT_TRUE(fee);
        EXPECT_EQ(fee->isRenewal(), c.opens == Opens::Renewal);
        EXPECT_EQ(fee->creditCardNo(), "6225880212345678");
        break;
      }
    }
  }
}

TEST(CreditCardListTest, EmptyListAndTheRefusalOverlay) {
  CcApp a;
  a.service().answer("GetPowerMessage", ccPower("1", ""));
  a.service().answer("GetAdvancedVipList", ccList({}));
  auto list = a.open<TWLUserCreditCardAuthenticationViewController>();
  a.flush();
  EXPECT_FALSE(list->welcomeImageView()->isHidden());
  ASSERT_TRUE(a.driver().tap(*list->addCardButton()));
  ASSERT_TRUE(list->messageView());
  EXPECT_EQ(list->powerMessageLabel()->attributedText()->plainText(), "亲爱的用户，您暂未达到升级标准，\r\n请再接再厉哦！");
  ASSERT_TRUE(a.driver().tapText("我知道了"));
  EXPECT_FALSE(list->messageView());
  EXPECT_EQ(a.stack->topScreen(), list);

  // The notice slides in from the right icon and back.
  list->rightMenuClicked();
  EXPECT_TRUE(list->helpPanel().isOpen());
  list->rightMenuClicked();
  EXPECT_FALSE(list->helpPanel().isOpen());
}

// Whether the user may add a card came with no reply: the add button asks again instead
// of telling the user that he does not qualify.
TEST(CreditCardListTest, ALostPowerAnswerIsAskedAgainNotTakenForARefusal) {
  CcApp a;
  a.service().answer("GetPowerMessage", Answer::failure());
  a.service().answer("GetAdvancedVipList", ccList({}));
  auto list = a.open<TWLUserCreditCardAuthenticationViewController>();
  a.flush();
  EXPECT_EQ(a.driver().toastText(), "") << "an empty description shows nothing";
  a.service().answer("GetPowerMessage", ccPower("0"));
  ASSERT_TRUE(a.driver().tap(*list->addCardButton()));
  a.flush();
  EXPECT_FALSE(list->messageView());
  EXPECT_EQ(a.service().requestsFor("GetPowerMessage").size(), 2u);
  EXPECT_EQ(list->flag(), "0");
  // The tap is not lost: the answer carries it on to the add screen.
  EXPECT_TRUE(a.top<TWLUserCreditCardAuthenticationAddViewController>());

  // A tap whose answer is lost again hears so, in words, and the next tap asks again.
  a.stack->pop(false);
  a.flush();
  auto again = a.open<TWLUserCreditCardAuthenticationViewController>();
  a.service().answer("GetPowerMessage", Answer::failure());
  a.flush();
  a.service().answer("GetPowerMessage", Answer::failure());
  ASSERT_TRUE(a.driver().tap(*again->addCardButton()));
  a.flush();
  EXPECT_EQ(a.driver().toastText(), "未能查询是否可添加信用卡，请稍后重试");
  EXPECT_EQ(a.top<TWLUserCreditCardAuthenticationViewController>(), again);
}

// A tap on add before the flag is known goes, once the flag answers, where the flag
// says; a refusal or a lost answer is shown and the tap ends there.
TEST(CreditCardListTest, AnAddTapBeforeTheFlagGoesOnAsTheAnswerDecides) {
  struct Case {
    const char* name;
    Answer answer;
    bool addScreen;
    std::string overlay;  // the refusal overlay's words, "" none
    std::string toast;
  };
  const std::vector<Case> cases = {
      {"allowed", ccPower("0"), true, "", ""},
      {"refused", ccPower("1", "本月额度已满"), false, "本月额度已满", ""},
      {"refused, default words", ccPower("1"), false, "亲爱的用户，您暂未达到升级标准，\r\n请再接再厉哦！", ""},
      {"no flag in an OK answer", Answer::ok({{"data", "{}"}}), false,
       "亲爱的用户，您暂未达到升级标准，\r\n请再接再厉哦！", ""},
      {"lost again", Answer::failure(), false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CcApp a;
    a.service().answer("GetPowerMessage", Answer::failure());
    a.service().answer("GetAdvancedVipList", ccList({}));
    auto list = a.open<TWLUserCreditCardAuthenticationViewController>();
    a.flush();
    ASSERT_FALSE(list->flag());
    a.service().answer("GetPowerMessage", c.answer);
    ASSERT_TRUE(a.driver().tap(*list->addCardButton()));
    a.flush();
    EXPECT_EQ(static_cast<bool>(a.top<TWLUserCreditCardAuthenticationAddViewController>()), c.addScreen);
    EXPECT_EQ(static_cast<bool>(list->messageView()), !c.overlay.empty());
    if (!c.overlay.empty()) {
      EXPECT_EQ(list->powerMessageLabel()->attributedText()->plainText(), c.overlay);
    }
    if (!c.toast.empty()) {
      EXPECT_EQ(a.driver().toastText(), c.toast);
    }
    if (c.addScreen) continue;
    // A later answer (the one asked as the screen next appears) carries no old tap on.
    list->removePowerMessage();
    a.service().answer("GetPowerMessage", ccPower("0"));
    list->getPowerMessage();
    a.flush();
    EXPECT_EQ(a.stack->topScreen(), list);
    EXPECT_FALSE(list->messageView());
  }
}

TEST(CreditCardListTest, AllowedUpgradeOpensTheAddScreenForANewCard) {
  CcApp a;
  a.service().answer("GetPowerMessage", ccPower("0"));
  a.service().answer("GetAdvancedVipList", ccList({}));
  auto list = a.open<TWLUserCreditCardAuthenticationViewController>();
  a.flush();
  ASSERT_TRUE(a.driver().tap(*list->addCardButton()));
  a.flush();
  auto add = a.top<TWLUserCreditCardAuthenticationAddViewController>();
  ASSERT_TRUE(add);
  EXPECT_EQ(add->addflagStatus(), "0");
  EXPECT_EQ(add->cardID(), "0");
  EXPECT_EQ(add->moduleName(), "VIPApply");
}

TEST(CreditCardListTest, ADeletionRemovesTheCardSentAfterTheRowsMoved) {
  CcApp a;
  a.service().answerAlways("GetPowerMessage", ccPower("0"));
  a.service().answer("GetAdvancedVipList", ccList({ccCard("A", "-1"), ccCard("B", "1", "1")}));
  auto list = a.open<TWLUserCreditCardAuthenticationViewController>();
  a.flush();
  ASSERT_EQ(list->tableViewList().size(), 2u);

  // "取消" sends nothing.
  list->commitEditing(*list->creditCardTableView(), kit::EditingStyle::Delete, {1, 0});
  ASSERT_TRUE(a.driver().pressAlertButton("取消"));
  a.flush();
  EXPECT_TRUE(a.service().requestsFor("DeleteCreditCard").empty());

  // A card that is neither unpaid nor due offers no deletion.
  a.service().answer("GetAdvancedVipList", ccList({ccCard("B", "1", "1"), ccCard("A", "-1"), ccCard("C", "1")}));
  a.service().answer("DeleteCreditCard", Answer::ok());
  a.service().answer("GetAdvancedVipList", ccList({}));
  a.service().hold(true);
  // The list is asked again (the screen comes back into view) before the deletion.
  a.push(std::make_shared<CcHome>());
  a.stack->pop(false);
  a.flush();
  list->commitEditing(*list->creditCardTableView(), kit::EditingStyle::Delete, {1, 0});
  ASSERT_TRUE(a.driver().pressAlertButton("确定"));
  a.flush();
  a.service().releaseAll();
  a.flush();
  ASSERT_EQ(a.service().requestsFor("DeleteCreditCard").size(), 1u);
  EXPECT_EQ(a.service().requestsFor("DeleteCreditCard")[0].field("id"), "B");
  ASSERT_EQ(list->tableViewList().size(), 2u);
  EXPECT_EQ(list->tableViewList()[0].at("id"), "A");
  EXPECT_EQ(list->tableViewList()[1].at("id"), "C");
  EXPECT_EQ(list->editingStyleForRow(*list->creditCardTableView(), {1, 0}), kit::EditingStyle::None);
  a.service().hold(false);
}

// A deletion whose reply is lost may have deleted the card: the cards are asked again at
// once, the rows then as the service has them, and the card gone is told as deleted.
TEST(CreditCardListTest, ALostDeletionIsToldWhatTheListAskedAgainShows) {
  CcApp a;
  a.service().answerAlways("GetPowerMessage", ccPower("0"));
  a.service().answer("GetAdvancedVipList", ccList({ccCard("A", "-1")}));
  auto list = a.open<TWLUserCreditCardAuthenticationViewController>();
  a.flush();
  a.service().answer("DeleteCreditCard", Answer::failure());
  a.service().answer("GetAdvancedVipList", ccList({}));
  list->commitEditing(*list->creditCardTableView(), kit::EditingStyle::Delete, {0, 0});
  ASSERT_TRUE(a.driver().pressAlertButton("确定"));
  a.flush();
  ASSERT_TRUE(a.driver().alert());
  EXPECT_EQ(a.driver().alert()->title(), kTWLDeletionDoneTitle);
  EXPECT_EQ(a.driver().alert()->message(), kTWLCardDeletionDoneMessage);
  EXPECT_EQ(a.service().requestsFor("GetAdvancedVipList").size(), 2u);
  EXPECT_TRUE(list->tableViewList().empty()) << "the service had deleted it";
  EXPECT_EQ(a.service().requestsFor("DeleteCreditCard").size(), 1u);
}

// From the status details, a deletion whose reply is lost while the service is away: the
// fresh list that takes the details' place cannot load either, and the alert says so.
TEST(CreditCardOutcomeTest, ALostDeletionWhoseFreshListFailsTooSaysTheListDidNotLoad) {
  CcApp a;
  a.service().answerAlways("GetPowerMessage", ccPower("0"));
  a.service().answer("GetAdvancedVipList", ccList({}));
  a.open<TWLUserCreditCardAuthenticationViewController>();
  a.flush();
  auto details = a.open<TWLUserAuthenticationCertificationStatusDetailsViewController>(
      [](auto& s) { s.setCardNum("55"); });
  a.service().answer("DeleteCreditCard", Answer::failure());
  a.service().answer("GetAdvancedVipList", Answer::failure());
  ASSERT_TRUE(a.driver().tap(*details->deleteCardButton()));
  ASSERT_TRUE(a.driver().pressAlertButton("确定"));
  a.advance(1);
  ASSERT_TRUE(a.top<TWLUserCreditCardAuthenticationViewController>());
  ASSERT_TRUE(a.driver().alert());
  EXPECT_EQ(a.driver().alert()->title(), kTWLCardDeletionUnknownTitle);
  EXPECT_EQ(a.driver().alert()->message(), kTWLCardDeletionListFailedMessage);
  // Asked again, the list loads without the card: the deletion was made.
  a.service().answer("GetAdvancedVipList", ccList({}));
  ASSERT_TRUE(a.driver().pressAlertButton(kTWLPaymentCheckAgain));
  a.flush();
  ASSERT_TRUE(a.driver().alert());
  EXPECT_EQ(a.driver().alert()->title(), kTWLDeletionDoneTitle);
  EXPECT_EQ(a.driver().alert()->message(), kTWLCardDeletionDoneMessage);
  EXPECT_EQ(a.service().requestsFor("DeleteCreditCard").size(), 1u);
}

// A deletion whose reply was lost, the card still listed: deleting it again from fresh
// details sends nothing while it may still arrive. Once the list shows it made, the
// person is told so and the details of the card gone give way to the fresh list, so
// that "删除该卡" cannot send it again to be refused.
TEST(CreditCardOutcomeTest, ADeletionFoundMadeOnItsRepeatLeavesNoDetailsOfTheCardGone) {
  CcApp a;
  a.service().answerAlways("GetPowerMessage", ccPower("0"));
  a.service().answer("GetAdvancedVipList", ccList({ccCard("55", "-1")}));
  a.open<TWLUserCreditCardAuthenticationViewController>();
  a.flush();
  auto openDetails = [&] {
    return a.open<TWLUserAuthenticationCertificationStatusDetailsViewController>(
        [](auto& s) { s.setCardNum("55"); });
  };
  auto details = openDetails();
  a.service().answer("DeleteCreditCard", Answer::failure());
  a.service().answer("GetAdvancedVipList", ccList({ccCard("55", "-1")}));
  ASSERT_TRUE(a.driver().tap(*details->deleteCardButton()));
  ASSERT_TRUE(a.driver().pressAlertButton("确定"));
  a.advance(1);
  ASSERT_TRUE(a.driver().pressAlertButton(kTWLPaymentCheckLater));

  for (const bool landed : {false, true}) {
    SCOPED_TRACE(landed ? "landed" : "still listed");
    details = openDetails();
    a.service().answer("GetAdvancedVipList", ccList(landed ? std::vector<Dictionary>{} : std::vector<Dictionary>{ccCard("55", "-1")}));
    ASSERT_TRUE(a.driver().tap(*details->deleteCardButton()));
    ASSERT_TRUE(a.driver().pressAlertButton("确定"));
    a.advance(1);
    ASSERT_TRUE(a.driver().alert());
    EXPECT_EQ(a.driver().alert()->title(), landed ? kTWLListChangeDoneTitle : kTWLListChangeHeldTitle);
    ASSERT_TRUE(a.driver().pressAlertButton("确定"));
    a.flush();
    EXPECT_EQ(a.service().requestsFor("DeleteCreditCard").size(), 1u) << "nothing sent again";
    if (landed) {
      EXPECT_FALSE(a.top<TWLUserAuthenticationCertificationStatusDetailsViewController>());
      EXPECT_TRUE(a.top<TWLUserCreditCardAuthenticationViewController>());
    } else {
      EXPECT_EQ(a.top<TWLUserAuthenticationCertificationStatusDetailsViewController>(), details);
      a.stack->pop(false);
      a.flush();
    }
  }
}

TEST(CreditCardAddTest, MonthAndYearKeys) {
  struct Case {
    std::vector<std::pair<const char*, double>> keys;  // key, then seconds to wait
    const char* month;
    bool focusMovedToYear;
  };
  const Case table[] = {
      {{{"1", 0.3}}, "01", true},
      {{{"1", 0.1}, {"2", 0.3}}, "12", true},
      {{{"0", 0.5}}, "0", false},
      {{{"0", 0.1}, {"0", 0.5}}, "0", false},
      {{{"1", 0.1}, {"3", 0.5}}, "01", true},
      {{{"9", 0.3}}, "09", true},
      // Back in the month after it moved on: a third digit is refused.
      {{{"1", 0.3}, {"1", 0.3}}, "01", false},
      {{{"0", 0.1}, {"1", 0.3}, {"2", 0.3}}, "01", false},
  };
  for (const Case& c : table) {
    std::string trace;
    for (auto& [key, wait] : c.keys) trace += key;
    SCOPED_TRACE(trace);
    CcApp a;
    auto add = a.open<TWLUserCreditCardAuthenticationAddViewController>();
    add->scrollView()->setHidden(false);
    ASSERT_TRUE(a.driver().tap(*add->monthTextField()));
    for (auto& [key, wait] : c.keys) {
      a.driver().type(*add->monthTextField(), key);
      a.advance(wait);
    }
    EXPECT_EQ(add->monthTextField()->text(), c.month);
    EXPECT_EQ(add->yearTextField()->isFirstResponder(), c.focusMovedToYear);
  }
  // A lone 0 left at the end of editing becomes empty; the year takes two digits.
  CcApp a;
  auto add = a.open<TWLUserCreditCardAuthenticationAddViewController>();
  add->scrollView()->setHidden(false);
  a.driver().type(*add->monthTextField(), "0");
  a.driver().tap(*add->yearTextField());
  EXPECT_EQ(add->monthTextField()->text(), "");
  a.driver().type(*add->yearTextField(), "253");
  EXPECT_EQ(add->yearTextField()->text(), "25");
  // Pasted: a month of more than two digits, or with other characters, is refused.
  for (const char* pasted : {"011", "0112", "1a", "a"}) {
    SCOPED_TRACE(pasted);
    auto form = a.open<TWLUserCreditCardAuthenticationAddViewController>();
    form->scrollView()->setHidden(false);
    a.driver().paste(*form->monthTextField(), pasted);
    a.advance(0.5);
    EXPECT_EQ(form->monthTextField()->text(), "");
  }
  // The year takes digits only, typed or pasted, as the month does.
  auto form = a.open<TWLUserCreditCardAuthenticationAddViewController>();
  form->scrollView()->setHidden(false);
  a.driver().type(*form->yearTextField(), "a2b9");
  EXPECT_EQ(form->yearTextField()->text(), "29");
  for (const char* pasted : {"2a", "x", "123"}) {
    auto year = a.open<TWLUserCreditCardAuthenticationAddViewController>();
    year->scrollView()->setHidden(false);
    a.driver().paste(*year->yearTextField(), pasted);
    EXPECT_EQ(year->yearTextField()->text(), "") << pasted;
  }
}

TEST(CreditCardAddTest, CardCheckReplies) {
  struct Case {
    Answer answer;
    bool expiryShown;
    std::string toast;
    std::string failureText;  // "" no failure screen
    bool networkAlert;
    bool toldNotKnown = false;  // the not-known alert, whose "重新查询" checks the card again
  };
  const Case table[] = {
      {Answer::ok({{"payStatus", "0"}}), true, "", "", false},
      {Answer::ok({{"payStatus", "1"}, {"oldText", "该卡不是信用卡"}}), false, "该卡不是信用卡",
       "抱歉，该卡不是信用卡，重新进行认证。", false},
      {Answer::code("9999", "系统繁忙"), false, "", "抱歉，系统繁忙，重新进行认证。", false},
      // Not answered: the card may have passed; no refusal is told, the card read stays.
      {Answer::failure(), false, "", "", false, true},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.failureText);
    CcApp a;
    a.service().answer("CheckAdvancedVip", c.answer);
    auto add = a.open<TWLUserCreditCardAuthenticationAddViewController>();
    add->onGetCardNoCompleted("6225880212345678");
    a.flush();
    const auto sent = a.service().requestsFor("CheckAdvancedVip");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("accountNo"), "6225880212345678");
    EXPECT_EQ(sent[0].field("flag"), "01");
    EXPECT_EQ(!add->scrollView()->isHidden(), c.expiryShown);
    EXPECT_EQ(add->blowView()->isHidden(), c.expiryShown);
    if (c.expiryShown) { EXPECT_EQ(add->cardNumberLable()->text(), "6225880212345678"); }
    EXPECT_EQ(a.driver().toastText(), c.toast);
    auto failure = a.top<TWLUserAuthenticationFailureViewController>();
    EXPECT_EQ(failure != nullptr, !c.failureText.empty());
    if (failure) { EXPECT_EQ(failure->messageLabel()->attributedText()->plainText(), c.failureText); }
    EXPECT_EQ(a.networkAlert(), c.networkAlert ? "请检查您的网络是否可用，然后重试！" : "");
    auto alert = kit::Alert::shown();
    EXPECT_EQ(alert && alert->title() == TWLUserCreditCardAuthenticationAddViewController::kCardCheckUnknownTitle,
              c.toldNotKnown);
    if (c.toldNotKnown && alert) {
      // Checked again, the same card number goes, and its answer is the one shown.
      a.service().answer("CheckAdvancedVip", Answer::ok({{"payStatus", "0"}}));
      ASSERT_TRUE(alert->press(kTWLPaymentCheckAgain));
      a.flush();
      const auto again = a.service().requestsFor("CheckAdvancedVip");
      ASSERT_EQ(again.size(), 2u);
      EXPECT_EQ(again[1].field("accountNo"), "6225880212345678");
      EXPECT_FALSE(add->scrollView()->isHidden());
      EXPECT_EQ(add->cardNumberLable()->text(), "6225880212345678");
    }
  }
}

// The count of authenticated cards is not answered (refused, or answered without one):
// the row keeps what it
// showed, never "未认证" for a user who may hold approved cards, and the person is told.
TEST(CreditCardListTest, TheSeniorEntrysCountThatDoesNotComeLeavesTheRowAsItWas) {
  const Answer one = Answer::ok({{"data", nlohmann::json{{"allcount", "1"}, {"resultBean", nlohmann::json::array()}}.dump()}});
  struct Case {
    const char* name;
    std::vector<Answer> answers;  // one a showing of the screen
    std::string flag;             // the row's words after the last
    std::string toast;
  };
  const Case cases[] = {
      {"lost the first time", {Answer::failure()}, "", TWLUserSeniorAuthenticationViewController::kCountNotAnsweredText},
      {"lost after a count", {one, Answer::failure()}, "已认证1张卡",
       TWLUserSeniorAuthenticationViewController::kCountNotAnsweredText},
      {"refused after a count", {one, Answer::code("9999", "系统繁忙")}, "已认证1张卡", "系统繁忙"},
      {"answered without a count", {one, Answer::ok({{"data", R"({"resultBean":[]})"}})}, "已认证1张卡",
       TWLUserSeniorAuthenticationViewController::kCountNotAnsweredText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CcApp a;
    for (const Answer& answer : c.answers) a.service().answer("GetAdvancedVipList", answer);
    auto senior = a.open<TWLUserSeniorAuthenticationViewController>();
    a.flush();
    for (size_t shown = 1; shown < c.answers.size(); ++shown) {
      // The list over it and back: the screen appears again and asks again.
      a.push(std::make_shared<CcHome>());
      a.stack->pop(false);
      a.flush();
    }
    EXPECT_EQ(a.service().requestsFor("GetAdvancedVipList").size(), c.answers.size());
    EXPECT_EQ(senior->flagLable()->text(), c.flag);
    EXPECT_EQ(a.driver().toastText(), c.toast);
  }
}

TEST(CreditCardAddTest, NextNeedsAFullExpiryAndCarriesTheCardOn) {
  CcApp a;
  a.service().answer("CheckAdvancedVip", Answer::ok({{"payStatus", "0"}}));
  auto add = a.open<TWLUserCreditCardAuthenticationAddViewController>([](auto& s) {
    s.setAddflag1("1");
    s.setCardID("77");
  });
  add->onGetCardNoCompleted("6225880212345678");
  a.flush();
  a.driver().type(*add->monthTextField(), "7");
  a.advance(0.3);
  a.driver().type(*add->yearTextField(), "2");
  add->textFieldDidEndEditing(*add->yearTextField());
  EXPECT_FALSE(add->nextLooksEnabled()) << "a year of one digit does not go on";
  ASSERT_TRUE(a.driver().tap(*add->nextStepButton()));
  a.flush();
  EXPECT_EQ(a.stack->topScreen(), add);
  a.driver().type(*add->yearTextField(), "5");
  add->textFieldDidEndEditing(*add->yearTextField());
  EXPECT_TRUE(add->nextLooksEnabled());
  ASSERT_TRUE(a.driver().tap(*add->nextStepButton()));
  a.flush();
  auto photo = a.top<TWLUserCreditCardPhotographViewController>();
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->cardNo(), "6225880212345678");
  EXPECT_EQ(photo->monthStr(), "07");
  EXPECT_EQ(photo->yearStr(), "25");
  EXPECT_EQ(photo->addflag2(), "1");
  EXPECT_EQ(photo->cardIdInfo(), "77");
}

TEST(CreditCardPhotoTest, UploadFieldsAndReplies) {
  CcApp a;
  auto photo = a.open<TWLUserCreditCardPhotographViewController>([](auto& s) {
    s.setCardNo("6225880212345678");
    s.setMonthStr("07");
    s.setYearStr("25");
  });
  // No photo: nothing is sent.
  ASSERT_TRUE(a.driver().tap(*photo->completeButton()));
  a.flush();
  EXPECT_TRUE(a.service().requestsFor("UploadAdvancedVip").empty());

  ASSERT_TRUE(a.driver().tap(*photo->cardImageView()));
  a.flush();
  auto& device = kit::DeviceServices::current();
  ASSERT_TRUE(device.imagePicker().supply(kit::Image::solid({900, 600}, kit::Color::rgb(20, 60, 140))));
  a.flush();
  ASSERT_TRUE(device.imageCropper().crop());
  a.flush();
  ASSERT_TRUE(photo->infomationCompleted());

  a.service().answer("UploadAdvancedVip", Answer::code("5001", "照片无法识别"));
  a.service().answer("UploadAdvancedVip", Answer::ok());
  a.service().answer("GetMemberShipFee", Answer::ok({{"data", R"({"BINGFEE":"10000","GOTOFEE":"8000"})"}}));
  a.service().answer("KalvoAcctEnquiry", Answer::ok({{"availableAmt", "5"}}));
  ASSERT_TRUE(a.driver().tap(*photo->completeButton()));
  a.flush();
  EXPECT_EQ(a.driver().toastText(), "照片无法识别");
  EXPECT_EQ(a.stack->topScreen(), photo);
  EXPECT_TRUE(photo->image());
  EXPECT_EQ(photo->finishImageView()->image().name, "guarantee_card4");
  // The badge stands at (111, 68.5) on the card picture and shows whole, though it
  // reaches below the picture.
  const auto& badge = *photo->finishImageView();
  EXPECT_EQ(badge.convertTo(badge.bounds(), photo->cardImageView().get()), (kit::Rect{111, 68.5, 21, 21}));
  for (auto v = badge.superview(); v && v != photo->view(); v = v->superview()) {
    const kit::Rect r = badge.convertTo(badge.bounds(), v.get()), b = v->bounds();
    const bool inside = r.minX() >= b.minX() && r.minY() >= b.minY() && r.maxX() <= b.maxX() && r.maxY() <= b.maxY();
    EXPECT_TRUE(inside || !v->clipsToBounds());
  }

  ASSERT_TRUE(a.driver().tap(*photo->completeButton()));
  a.advance(1);  // the fee screen comes in and asks for the balance
  const auto sent = a.service().requestsFor("UploadAdvancedVip");
  ASSERT_EQ(sent.size(), 2u);
  const auto& s = sent[1];
  EXPECT_EQ(s.field("CreditCardDate"), "07/25");
  EXPECT_EQ(s.field("accountNo"), "6225880212345678");
  EXPECT_EQ(s.field("addFlag"), "0");
  EXPECT_EQ(s.field("id"), "0");
  EXPECT_EQ(s.field("flag"), "01");
  EXPECT_EQ(s.field("signPicAscii").substr(0, 8), "89504E47");
  const std::string png = kit::hexDecode(s.field("signPicAscii")).value_or("");
  EXPECT_EQ(s.field("picSign"), kit::md5HexUpper(png));
  auto fee = a.top<TWLUserCreditCardAuthenticationAccountPayViewController>();
  ASSERT_TRUE(fee);
  EXPECT_EQ(fee->membershipFeeValeLabel()->text(), "100.00元");
  EXPECT_EQ(fee->userAvailableAmountLabel()->text(), "0.05");
}

struct CcFeeApp : CcApp {
  std::shared_ptr<TWLUserCreditCardAuthenticationAccountPayViewController> open(bool renewal, const char* fee,
                                                                                const char* balance) {
    if (fee) service().answer("GetMemberShipFee", Answer::ok({{"data", fee}}));
    if (balance) service().answer("KalvoAcctEnquiry", Answer::ok({{"availableAmt", balance}}));
    auto screen = StackApp::open<TWLUserCreditCardAuthenticationAccountPayViewController>([renewal](auto& s) {
      s.setIsRenewal(renewal);
      s.setCreditCardNo("6225880212345678");
    });
    flush();
    return screen;
  }
};

TEST(CreditCardFeeTest, FeeInFenAgainstTheBalance) {
  struct Case {
    bool renewal;
    const char* fee;
    const char* balance;
    const char* label;
    const char* ordered;  // orderAmt, "" none
    bool topUpAlert;
  };
  const Case table[] = {
      {false, R"({"BINGFEE":10000,"GOTOFEE":8000})", "10000", "100.00元", "10000", false},
      {false, R"({"BINGFEE":"10000","GOTOFEE":"8000"})", "9999", "100.00元", "", true},
      {true, R"({"BINGFEE":"10000","GOTOFEE":"8000"})", "8000", "80.00元", "8000", false},
      {false, R"({"BINGFEE":"29","GOTOFEE":"29"})", "29", "0.29元", "29", false},
      {false, R"({"BINGFEE":"29","GOTOFEE":"29"})", nullptr, "0.29元", "", true},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.label + std::string(" ") + (c.balance ? c.balance : "-"));
    CcFeeApp a;
    a.service().answer("RequestOrder", Answer::ok({{"orderId", "F1"}, {"orderAmt", c.ordered}, {"realAmt", c.ordered},
                                                   {"payTool", "02"}, {"merchantId", "0002000028"}}));
    auto fee = a.open(c.renewal, c.fee, c.balance);
    EXPECT_EQ(fee->titleText(), c.renewal ? "会员续费" : "信用卡认证");
    EXPECT_EQ(fee->topView() == nullptr, c.renewal);
    EXPECT_EQ(fee->membershipFeeValeLabel()->text(), c.label);
    EXPECT_EQ(fee->validityLabel()->text(), c.renewal ? "1年" : "审核通过起1年内有效");
    ASSERT_TRUE(a.driver().tapText("账户余额支付"));
    a.flush();
    const auto sent = a.service().requestsFor("RequestOrder");
    ASSERT_EQ(sent.size(), *c.ordered ? 1u : 0u);
    EXPECT_EQ(a.driver().alert() != nullptr, c.topUpAlert);
    if (c.topUpAlert) { EXPECT_EQ(a.driver().alert()->message(), "亲爱的用户，您的账户余额不足，请先进行充值！"); }
    if (sent.empty()) continue;
    EXPECT_EQ(sent[0].field("orderAmt"), c.ordered);
    EXPECT_EQ(sent[0].field("merchantId"), "0002000028");
    EXPECT_EQ(sent[0].field("productId"), c.renewal ? "0000000001" : "0000000000");
    EXPECT_EQ(sent[0].field("orderDesc"), "6225880212345678");  // the whole card, for the service to tell it apart
    EXPECT_EQ(sent[0].field("orderRemark"), "13800138000");
    EXPECT_EQ(sent[0].field("payTool"), "02");
    auto order = a.top<TWLUserCreditCardAuthenticationOrderViewController>();
    ASSERT_TRUE(order);
    ASSERT_TRUE(a.driver().findText("账户支付"));
    ASSERT_TRUE(a.driver().findText("会员费"));
  }
}

TEST(CreditCardFeeTest, NoOrderBeforeTheFeeIsKnownNorWithoutANetwork) {
  {
    CcFeeApp a;
    auto fee = a.open(false, nullptr, "50000");  // the fee request gets no answer
    EXPECT_FALSE(fee->feeFen());
    ASSERT_TRUE(a.driver().tapText("账户余额支付"));
    a.flush();
    EXPECT_TRUE(a.service().requestsFor("RequestOrder").empty());
    EXPECT_EQ(a.service().requestsFor("GetMemberShipFee").size(), 2u);  // asked again
  }
  CcFeeApp b;
  auto known = b.open(false, R"({"BINGFEE":"10000"})", "50000");
  EXPECT_EQ(known->feeFen(), 10000);
  b.offline(true);
  ASSERT_TRUE(b.driver().tapText("账户余额支付"));
  b.flush();
  EXPECT_TRUE(b.service().requestsFor("RequestOrder").empty());
  EXPECT_FALSE(b.driver().alert());  // no top-up alert
  EXPECT_EQ(b.networkAlert(), "请检查您的网络是否可用，然后重试！");
}

TEST(CreditCardFeeTest, TopUpRoadAndCardPayToolOrder) {
  CcFeeApp a;
  auto fee = a.open(false, R"({"BINGFEE":"10000"})", "9999");
  ASSERT_TRUE(a.driver().tapText("账户余额支付"));
  ASSERT_TRUE(a.driver().pressAlertButton("去充值"));
  a.flush();
  EXPECT_FALSE(a.stack->lastOperation().animated);
  EXPECT_TRUE(TWLScreenRegistry::current().plays(a.stack->topScreen().get(), kTWLScreenPersonPayment));
  // Back from the top-up the balance is asked again.
  a.service().answer("KalvoAcctEnquiry", Answer::ok({{"availableAmt", "19999"}}));
  a.stack->popTo(*fee, false);
  a.flush();
  EXPECT_EQ(fee->userAvailableAmountLabel()->text(), "199.99");

  // An order with the card pay tool still goes to the balance payment.
  auto order = a.StackApp::open<TWLUserCreditCardAuthenticationOrderViewController>([](auto& s) {
    TWLModelOrder o = TWLModelOrder::orderWithDictionary(
        {{"orderId", "F2"}, {"orderAmt", "10000"}, {"realAmt", "10000"}, {"payTool", "01"}});
    s.setRequestOrder(o);
  });
  EXPECT_TRUE(a.driver().findText("刷卡支付"));
  order->confirmPay();
  a.flush();
  EXPECT_TRUE(TWLScreenRegistry::current().plays(a.stack->topScreen().get(), kTWLScreenAccountPay));
}

// The senior entry shows its wait view while the count of authenticated cards is on its
// way; the credit-card row opens the list all the same.
TEST(CreditCardListTest, TheSeniorEntrysRowOpensTheListWhileTheCountRuns) {
  CcApp a;
  a.service().hold(true);
  auto senior = a.open<TWLUserSeniorAuthenticationViewController>();
  ASSERT_TRUE(kit::WaitView::shown());
  ASSERT_TRUE(a.driver().tapText("信用卡认证"));
  a.advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<TWLUserCreditCardAuthenticationViewController>(a.stack->topScreen()));
}

TEST(CreditCardOutcomeTest, WaysBackFollowTheScreensOnTheStack) {
  {
    // The full road: "重新认证" goes to the list, "取消" one back.
    CcApp a;
    a.service().answerAlways("GetAdvancedVipList", ccList({}));
    a.service().answerAlways("GetPowerMessage", ccPower("0"));
    auto senior = a.open<TWLUserSeniorAuthenticationViewController>();
    auto list = a.open<TWLUserCreditCardAuthenticationViewController>();
    auto add = a.open<TWLUserCreditCardAuthenticationAddViewController>();
    auto failure = a.open<TWLUserAuthenticationFailureViewController>([](auto& s) { s.setResonMessage(""); });
    EXPECT_EQ(failure->messageLabel()->attributedText()->plainText(), "抱歉，，重新进行认证。");
    ASSERT_TRUE(a.driver().tapText("取消"));
    a.advance(1);
    EXPECT_EQ(a.stack->topScreen(), add);
    a.open<TWLUserAuthenticationFailureViewController>();
    ASSERT_TRUE(a.driver().tapText("重新认证"));
    a.advance(1);
    EXPECT_EQ(a.stack->topScreen(), list);
    a.open<TWLUserAuthenticationCardCommitViewController>();
    ASSERT_TRUE(a.driver().tapText("我知道了"));
    a.advance(1);
    EXPECT_EQ(a.stack->topScreen(), senior);
    // Two under the success screen, over the entry: the home screen.
    a.open<TWLUserAuthenticationSuccessViewController>([](auto& s) { s.setMessage("认证成功"); });
    ASSERT_TRUE(a.driver().tapText("我知道了"));
    a.advance(1);
    EXPECT_EQ(a.stack->topScreen(), a.stack->screens().front());
  }
  {
    // The road from the wealth list (no user centre under it): "重新认证" goes to the
    // add-card screen to try again, the submitted screen's "我知道了" to the list.
    CcApp a;
    a.service().answerAlways("GetAdvancedVipList", ccList({}));
    a.service().answerAlways("GetPowerMessage", ccPower("0"));
    TWLScreenRegistry::current().add<WealthStandIn>(kTWLScreenWealth);
    a.open<WealthStandIn>();
    a.open<TWLUserSeniorAuthenticationViewController>();
    auto list = a.open<TWLUserCreditCardAuthenticationViewController>();
    auto add = a.open<TWLUserCreditCardAuthenticationAddViewController>();
    a.open<TWLUserAuthenticationFailureViewController>();
    ASSERT_TRUE(a.driver().tapText("重新认证"));
    a.advance(1);
    EXPECT_EQ(a.stack->topScreen(), add);
    a.open<TWLUserAuthenticationCardCommitViewController>();
    ASSERT_TRUE(a.driver().tapText("我知道了"));
    a.advance(1);
    EXPECT_EQ(a.stack->topScreen(), list);
  }
  {
    // The places hold where a nearer screen of the same kind stands: the submitted
    // screen returns to the fourth screen of the stack, the success screen to the one
    // two under it.
    CcApp a;
    a.service().answerAlways("GetAdvancedVipList", ccList({}));
    a.service().answerAlways("GetPowerMessage", ccPower("0"));
    a.open<CcHome>();  // the user centre
    a.open<CcHome>();  // the authentication details
    auto senior = a.open<TWLUserSeniorAuthenticationViewController>();
    a.open<TWLUserCreditCardAuthenticationViewController>();
    a.open<TWLUserSeniorAuthenticationViewController>();
    a.open<TWLUserAuthenticationCardCommitViewController>();
    ASSERT_TRUE(a.driver().tapText("我知道了"));
    a.advance(1);
    EXPECT_EQ(a.stack->topScreen(), senior);
    auto list = a.open<TWLUserCreditCardAuthenticationViewController>();
    a.open<CcHome>();
    a.open<TWLUserAuthenticationSuccessViewController>([](auto& s) { s.setMessage("认证成功"); });
    ASSERT_TRUE(a.driver().tapText("我知道了"));
    a.advance(1);
    EXPECT_EQ(a.stack->topScreen(), list);
  }
  {
    // A short road: each goes one screen back, never past the stack.
    CcApp a;
    auto add = a.open<TWLUserCreditCardAuthenticationAddViewController>();
    a.open<TWLUserAuthenticationFailureViewController>();
    ASSERT_TRUE(a.driver().tapText("重新认证"));
    a.advance(1);
    EXPECT_EQ(a.stack->topScreen(), add);
    a.open<TWLUserAuthenticationCardCommitViewController>();
    ASSERT_TRUE(a.driver().tapText("我知道了"));
    a.advance(1);
    EXPECT_EQ(a.stack->topScreen(), add);
  }
}

TEST(CreditCardOutcomeTest, StatusDetailsDeleteAndAuthenticateAgain) {
  CcApp a;
  a.service().answerAlways("GetPowerMessage", ccPower("0"));
  a.service().answerAlways("GetAdvancedVipList", ccList({}));
  auto oldList = a.open<TWLUserCreditCardAuthenticationViewController>();
  auto details = a.open<TWLUserAuthenticationCertificationStatusDetailsViewController>([](auto& s) {
    s.setResonMessage("非本人信用卡");
    s.setCardNum("55");
  });
  EXPECT_EQ(details->detailLable()->attributedText()->plainText(), "非本人信用卡");
  // "重新认证" from the details: the same card, added again.
  ASSERT_TRUE(a.driver().tap(*details->againAuthenticationButton()));
  a.advance(1);
  auto add = a.top<TWLUserCreditCardAuthenticationAddViewController>();
  ASSERT_TRUE(add);
  EXPECT_EQ(add->addflagStatus(), "1");
  EXPECT_EQ(add->cardID(), "55");
  a.stack->popTo(*details, false);
  a.flush();

  ASSERT_TRUE(a.driver().tap(*details->deleteCardButton()));
  ASSERT_TRUE(a.driver().pressAlertButton("取消"));
  a.flush();
  EXPECT_TRUE(a.service().requestsFor("DeleteCreditCard").empty());

  a.service().answer("DeleteCreditCard", Answer::code("7001", "该卡不能删除"));
  a.service().answer("DeleteCreditCard", Answer::ok());
  ASSERT_TRUE(a.driver().tap(*details->deleteCardButton()));
  ASSERT_TRUE(a.driver().pressAlertButton("确定"));
  a.flush();
  EXPECT_EQ(a.driver().toastText(), "该卡不能删除");
  EXPECT_EQ(a.stack->topScreen(), details);
  ASSERT_TRUE(a.driver().tap(*details->deleteCardButton()));
  ASSERT_TRUE(a.driver().pressAlertButton("确定"));
  a.advance(1);
  EXPECT_EQ(a.service().requestsFor("DeleteCreditCard").back().field("id"), "55");
  EXPECT_EQ(a.driver().toastText(), "删除成功");
  auto newList = a.top<TWLUserCreditCardAuthenticationViewController>();
  ASSERT_TRUE(newList);
  EXPECT_NE(newList, oldList);
  // The fresh list takes the details' place: going back never shows the deleted card.
  ASSERT_EQ(a.stack->screens().size(), 3u);
  EXPECT_EQ(a.stack->screens()[1], oldList);

  // A paid fee returns to the topmost list.
  auto completion = TWLScreenRegistry::current().make(kTWLScreenPaymentCompletion, std::string(), std::string(), 1);
  a.push(completion);
  ASSERT_TRUE(a.driver().tapText("我知道了"));
  a.flush();
  EXPECT_EQ(a.stack->topScreen(), newList);
}

// "确定" twice before the first answer: the repeat does not go while the first is on its
// way (a deletion done already would be refused, and told as failed); the list is looked
// up instead, and the first answer puts one fresh list in the details' place.
TEST(CreditCardOutcomeTest, AConfirmationRepeatedBeforeTheAnswerIsHeldAndLeavesOneList) {
  CcApp a;
  a.service().answerAlways("GetPowerMessage", ccPower("0"));
  a.service().answerAlways("GetAdvancedVipList", ccList({}));
  auto oldList = a.open<TWLUserCreditCardAuthenticationViewController>();
  auto details = a.open<TWLUserAuthenticationCertificationStatusDetailsViewController>(
      [](auto& s) { s.setCardNum("55"); });
  a.service().answer("DeleteCreditCard", Answer::ok());
  a.service().hold(true);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(a.driver().tap(*details->deleteCardButton()));
    ASSERT_TRUE(a.driver().pressAlertButton("确定"));
    a.flush();
  }
  EXPECT_EQ(a.service().requestsFor("DeleteCreditCard").size(), 1u);
  a.service().releaseAll();
  a.service().hold(false);
  a.advance(1);
  EXPECT_EQ(a.service().requestsFor("DeleteCreditCard").size(), 1u) << "nothing went twice";
  ASSERT_EQ(a.stack->screens().size(), 3u);
  EXPECT_EQ(a.stack->screens()[1], oldList);
  EXPECT_NE(a.top<TWLUserCreditCardAuthenticationViewController>(), oldList);
}

// On the road through the user centre (home, user centre, authentication details, senior
// entry, list), a refused card deleted from its details and then a card check refused:
// "重新认证" returns to the fifth screen, the first list, by its place; and no screen
// that back reaches shows the deleted card. A deletion whose reply is lost leaves the
// details the same way, for a list that loads afresh and is told as what it shows.
TEST(CreditCardOutcomeTest, AfterADeletionRetryReturnsToTheFifthScreenAndNoBackShowsTheCard) {
  for (const bool lost : {false, true}) {
    SCOPED_TRACE(lost ? "lost" : "deleted");
    CcApp a;
    a.service().answerAlways("GetPowerMessage", ccPower("0"));
    a.service().answerAlways("GetAdvancedVipList", ccList({}));
    a.open<CcHome>();  // the user centre
    a.open<CcHome>();  // the authentication details
    a.open<TWLUserSeniorAuthenticationViewController>();
    auto list = a.open<TWLUserCreditCardAuthenticationViewController>();
    auto details = a.open<TWLUserAuthenticationCertificationStatusDetailsViewController>(
        [](auto& s) { s.setCardNum("55"); });
    a.service().answer("DeleteCreditCard", lost ? Answer::failure() : Answer::ok());
    const size_t listed = a.service().requestsFor("GetAdvancedVipList").size();
    ASSERT_TRUE(a.driver().tap(*details->deleteCardButton()));
    ASSERT_TRUE(a.driver().pressAlertButton("确定"));
    a.advance(1);
    if (lost) {
      // The fresh list, asked on showing, has no such card.
      ASSERT_TRUE(a.driver().alert());
      EXPECT_EQ(a.driver().alert()->title(), kTWLDeletionDoneTitle);
      EXPECT_EQ(a.service().requestsFor("GetAdvancedVipList").size(), listed + 1) << "asked on showing";
      ASSERT_TRUE(a.driver().pressAlertButton("确定"));
      a.flush();
    } else {
      EXPECT_EQ(a.driver().toastText(), "删除成功");
    }
    auto fresh = a.top<TWLUserCreditCardAuthenticationViewController>();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, list);
    for (const auto& screen : a.stack->screens())
      EXPECT_FALSE(std::dynamic_pointer_cast<TWLUserAuthenticationCertificationStatusDetailsViewController>(screen));
    a.open<TWLUserCreditCardAuthenticationAddViewController>();
    a.open<TWLUserAuthenticationFailureViewController>();
    ASSERT_TRUE(a.driver().tapText("重新认证"));
    a.advance(1);
    EXPECT_EQ(a.stack->topScreen(), list);
    EXPECT_EQ(a.stack->screens().size(), 5u);
  }
}

}  // namespace
}  // namespace tarnwel
