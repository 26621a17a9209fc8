// The funds screens against the scripted partner API: the binding form and its SMS
// step reopening the entry chosen, the selectors when their lists fail, the charge's
// refusals and its polling, the withdrawal's checks and outcome, and the card manager.
#include "kit/testing/Driver.h"
#include "kit/ui/Alert.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextSize.h"
#include "kit/ui/Window.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQSession.h"
#include "stock/funds/JQWithdraw.h"
#include "stock/screen/JQNavigationController.h"

#include "../support/StockUiFixture.h"

namespace stock {
namespace {

using nlohmann::json;
using testing::ScriptedTransport;

json fsProfile(bool bound, std::string available = "10000.00", int member = 1001) {
  json user{{"memberId", member}, {"nickName", "老王"}, {"mobile", "13800138000"}, {"availableBalance", available},
            {"freezeBalance", "0.00"}, {"bankCardBinded", bound}};
  if (bound)
    user["bankCard"] = {{"cardId", 7}, {"cardNo", "6222021234560123"}, {"bankName", "中国工商银行"},
                        {"bankCode", "ICBC"}, {"mobile", "13912345678"}};
  return user;
}

class FundsScreensTest : public testing::StockUiTest {
protected:
  void SetUp() override {
    JQApi::start();
    context->session().setKey(kJQSessionKey);
    login(false);
    ui.window()->setRootScreen(stack);
    runtime.drain();
  }
  void TearDown() override { JQApi::shutdown(); }
  void login(bool bound, std::string available = "10000.00", int member = 1001) {
    context->session().loginWithToken("partner-token", fsProfile(bound, available, member));
    transport->answer("GET", "/user/profile", ScriptedTransport::ok({{"user", fsProfile(bound, available, member)}}));
  }
  void settle() { runtime.advance(std::chrono::seconds(1)); }
  void tap(const std::shared_ptr<kit::View>& view) {
    ASSERT_TRUE(view);
    ASSERT_TRUE(ui.window()->tap(*view));
    settle();
  }
  // Member 1001 withdraws 100 and the answer is lost, the bills lookup too; the person
  // chooses to look later and closes the screen. Answers how many withdrawals went out.
  size_t leaveAWithdrawalOf100InDoubt() {
    const json before = json::array({{{"fundOrderId", 40}, {"amount", -100.0}, {"billType", 2}}});
    transport->answerInTurn("GET", "/fund/trade/orders",
                            {ScriptedTransport::ok({{"items", before}}), ScriptedTransport::timedOut()});
    transport->answer("POST", "/withdraw", ScriptedTransport::timedOut());
    login(true, "500.00");
    entry->presnterWithdrawInterfaceFormViewController(*host);
    settle();
    auto withdraw = top<JQWithdrawController>();
    EXPECT_TRUE(withdraw);
    if (!withdraw) return 0;
    withdraw->amountTextfiled()->setText("100");
    withdraw->confirmWithdraw();
    settle();
    EXPECT_TRUE(kit::Alert::shown() && kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
    stack->dismiss(false);
    settle();
    return transport->count("POST", "/withdraw");
  }
  // The withdrawal was told made: its alert is closed by "返回账户" and the funds screen
  // with it.
  void closeAWithdrawalMade() {
    ASSERT_TRUE(kit::Alert::shown());
    EXPECT_EQ(kit::Alert::shown()->title(), "订单提交成功");
    ASSERT_TRUE(kit::Alert::shown()->press("返回账户"));
    settle();
    stack->dismiss(false);
    settle();
  }
  template <class T>
  std::shared_ptr<T> top() {
    auto shown = stack->presentedScreen() ? std::dynamic_pointer_cast<kit::NavigationStack>(stack->presentedScreen())
                                          : stack;
    return shown ? std::dynamic_pointer_cast<T>(shown->topScreen()) : nullptr;
  }
  // Opens the binding from the entry and fills the form with a Beijing bank.
  std::shared_ptr<JQBindBankCardController> openBinding(bool withdraw) {
    transport->answer("GET", "/areas",
                      ScriptedTransport::ok({{"items",
                                              {{{"provinceCode", "110000"},
                                                {"provinceName", "北京市"},
                                                {"cities", {{{"cityCode", "110100"}, {"cityName", "北京市"}}}}}}}}));
    transport->answer("GET", "/banks",
                      ScriptedTransport::ok({{"items", {{{"bankCode", "ICBC"}, {"bankName", "中国工商银行"}}}}}));
    if (withdraw) entry->presnterWithdrawInterfaceFormViewController(*host);
    else entry->presenterChargeInterfaceFromViewController(*host);
    settle();
    auto form = top<JQBindBankCardController>();
    if (!form) return nullptr;
    tap(form->region());
    auto region = top<JQRegionSelectorController>();
    if (!region) return nullptr;
    region->didSelectRow(*region->tableView(), {0, 0});
    settle();
    tap(form->bank());
    auto bank = top<JQBankSelectorController>();
    if (!bank) return nullptr;
    bank->didSelectRow(*bank->tableView(), {0, 0});
    settle();
    form->cardNo()->setText("6222021234567890123");
    form->mobile()->setText("13912345678");
    return form;
  }
  // The binding filled and sent: the SMS step is up with ticket t-1.
  std::shared_ptr<JQAdvanceBindCardController> openSmsStep() {
    auto form = openBinding(false);
    if (!form) return nullptr;
    transport->answer("POST", "/bankcard", ScriptedTransport::ok({{"ticket", "t-1"}}));
    tap(form->nextButton());
    return top<JQAdvanceBindCardController>();
  }

  std::shared_ptr<kit::Screen> host = std::make_shared<JQMyViewController>();
  std::shared_ptr<JQNavigationController> stack = [this] {
    auto s = std::make_shared<JQNavigationController>();
    s->setScreens({host}, false);
    return s;
  }();
  std::shared_ptr<JQChargeWithdrwaDependences> entry = std::make_shared<JQChargeWithdrwaDependences>();
};

TEST_F(FundsScreensTest, ABindingBegunFromWithdrawalEndsOnTheChargeScreen) {
  auto form = openBinding(true);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->region()->title(), "发卡地区：北京市");
  EXPECT_EQ(form->bank()->title(), "发卡银行：中国工商银行");
  transport->answer("POST", "/bankcard", ScriptedTransport::ok({{"ticket", "t-1"}}));
  tap(form->nextButton());
  auto bankcard = transport->requests("POST", "/bankcard");
  ASSERT_EQ(bankcard.size(), 1u);
  EXPECT_EQ(bankcard[0].data["province"], "北京市");  // names, not codes
  EXPECT_EQ(bankcard[0].data["city"], "北京市");
  EXPECT_EQ(bankcard[0].data["bankCode"], "ICBC");
  auto sms = top<JQAdvanceBindCardController>();
  ASSERT_TRUE(sms);
  EXPECT_EQ(sms->reGetOtp()->title(), "59秒");  // a second after it opened
  EXPECT_FALSE(sms->reGetOtp()->isEnabled());

  transport->answer("POST", "/bankcard/advance", ScriptedTransport::failure("VCODE_ERROR", "验证码错误"));
  sms->vCode()->setText("111111");
  tap(sms->confirmButton());
  EXPECT_EQ(sms->info()->message(), "验证码错误");
  EXPECT_EQ(top<JQAdvanceBindCardController>(), sms);

  transport->answer("POST", "/bankcard/advance",
                    ScriptedTransport::ok({{"cardId", "501"}, {"cardNo", "6222021234567890123"}, {"bankCode", "ICBC"},
                                           {"bankName", "中国工商银行"}, {"mobile", "13912345678"}}));
  login(true);  // the profile the refresh brings
  sms->vCode()->setText("246810");
  tap(sms->confirmButton());
  EXPECT_EQ(transport->requests("POST", "/bankcard/advance").back().data["ticket"], "t-1");
  ASSERT_TRUE(JQUser::currentUser()->bankCard);
  EXPECT_EQ(JQUser::currentUser()->bankCard->cardId, 7);  // refreshed from the profile
  // Both binding screens have gone and the charge is up: a new card holds no money to
  // withdraw yet.
  EXPECT_EQ(stack->screens().size(), 1u);
  EXPECT_TRUE(top<JQChargeViewController>());
  EXPECT_FALSE(top<JQWithdrawController>());
}

// The answer to a binding's confirmation is lost: the step says the outcome is not known
// and looks the card up in the profile; a card bound there ends the binding as an answer
// would (the charge opens with it); none leaves it not known (a confirmation held up on
// its way may still bind it) and the next confirmation looks again and sends the code
// again (a ticket confirms once); while the profile cannot be had the confirmation and
// the new code look again and send nothing.
TEST_F(FundsScreensTest, ALostBindingConfirmationIsLookedUpInTheProfile) {
  json bound = fsProfile(true);
  bound["bankCard"] = {{"cardId", 9}, {"cardNo", "622202******0123"}, {"bankName", "中国工商银行"},
                       {"bankCode", "ICBC"}, {"mobile", "13912345678"}};
  json otherBank = bound;
  otherBank["bankCard"]["bankCode"] = "CCB";
  enum class Ends { Made, NotMade, Unknown };
  struct Case {
    const char* name;
    kit::HttpResponse profile;  // the lookup's answer
    Ends ends;
  };
  const Case cases[] = {
      {"the profile holds the card", ScriptedTransport::ok({{"user", bound}}), Ends::Made},
      {"the profile holds no card", ScriptedTransport::ok({{"user", fsProfile(false)}}), Ends::NotMade},
      {"the profile holds a card of another bank", ScriptedTransport::ok({{"user", otherBank}}), Ends::NotMade},
      {"the profile cannot be had", ScriptedTransport::timedOut(), Ends::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    login(false);
    auto sms = openSmsStep();
    ASSERT_TRUE(sms);
    const size_t sentBefore = transport->count("POST", "/bankcard/advance");
    const size_t codesBefore = transport->count("POST", "/bankcard");
    transport->answer("POST", "/bankcard/advance", ScriptedTransport::timedOut());
    transport->answer("GET", "/user/profile", c.profile);
    sms->vCode()->setText("246810");
    tap(sms->confirmButton());
    EXPECT_EQ(transport->count("POST", "/bankcard/advance"), sentBefore + 1);
    switch (c.ends) {
      case Ends::Made:
        ASSERT_TRUE(JQUser::currentUser()->bankCard);
        EXPECT_TRUE(JQUser::currentUser()->bankCardBinded);
        EXPECT_EQ(JQUser::currentUser()->bankCard->cardId, 9);
        EXPECT_EQ(stack->screens().size(), 1u);
        ASSERT_TRUE(top<JQChargeViewController>());
        break;
      case Ends::NotMade:
        EXPECT_EQ(sms->info()->message(), kJQBindNotMadeText);
        EXPECT_FALSE(sms->isWaiting());
        EXPECT_TRUE(sms->eventHandler->outcomeUnknown());
        EXPECT_FALSE(JQUser::currentUser()->bankCardBinded);
        ASSERT_TRUE(kit::Alert::shown());
        EXPECT_EQ(kit::Alert::shown()->title(), kJQBindUnknownTitle);
        ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
        {
          // A new code asked for: the profile still shows the card not bound, the code
          // goes, and the look-up's line is not left standing over the new countdown.
          const size_t codes = transport->count("POST", "/bankcard");
          sms->reGetVCodeAction();
          settle();
          EXPECT_EQ(transport->count("POST", "/bankcard"), codes + 1);
          EXPECT_EQ(sms->info()->message(), "");
          EXPECT_FALSE(sms->isWaiting());
        }
        // The code may be confirmed again: looked up, still not bound, it goes out once
        // more; refused, the profile is read again before the refusal is told.
        transport->answer("POST", "/bankcard/advance", ScriptedTransport::failure("VCODE_ERROR", "验证码错误"));
        tap(sms->confirmButton());
        EXPECT_EQ(transport->count("POST", "/bankcard/advance"), sentBefore + 2);
        EXPECT_EQ(sms->info()->message(), "验证码错误");
        EXPECT_FALSE(sms->eventHandler->outcomeUnknown());
        break;
      case Ends::Unknown: {
        EXPECT_EQ(sms->info()->message(), kJQBindUnknownText);
        EXPECT_FALSE(sms->isWaiting());
        EXPECT_TRUE(sms->eventHandler->outcomeUnknown());
        auto alert = kit::Alert::shown();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), kJQBindUnknownTitle);
        ASSERT_TRUE(alert->press(JQMoneyOutcome::kLookLater));
        // Neither a confirmation nor a new code goes out while the profile cannot be had.
        tap(sms->confirmButton());
        sms->reGetVCodeAction();
        settle();
        EXPECT_EQ(transport->count("POST", "/bankcard/advance"), sentBefore + 1);
        EXPECT_EQ(transport->count("POST", "/bankcard"), codesBefore);
        EXPECT_EQ(sms->info()->message(), kJQBindUnknownText);
        if (auto again = kit::Alert::shown()) again->press(JQMoneyOutcome::kLookLater);
        // The person leaves and sends the form again: the confirmation in doubt is looked
        // up first and found bound, so nothing new is sent, the person is told, and the
        // binding ends with the card the profile brought.
        sms->clickGoBack();
        settle();
        auto form = top<JQBindBankCardController>();
        ASSERT_TRUE(form);
        transport->answer("GET", "/user/profile", ScriptedTransport::ok({{"user", bound}}));
        tap(form->nextButton());
        EXPECT_EQ(transport->count("POST", "/bankcard"), codesBefore);
        EXPECT_EQ(form->errorMessage()->message(), jqBindEarlierMadeText("0123", "0123"));
        ASSERT_TRUE(JQUser::currentUser()->bankCard);
        EXPECT_EQ(JQUser::currentUser()->bankCard->cardId, 9);
        ASSERT_TRUE(kit::Alert::shown() && kit::Alert::shown()->press("知道了"));
        settle();
        EXPECT_TRUE(top<JQChargeViewController>());
        break;
      }
    }
    stack->dismiss(false);
    stack->setScreens({host}, false);
    settle();
  }
}

// A binding's confirmation is left not known (no answer, the profile shows no card yet),
// and the person goes back and binds another card. The SMS step says the outcome is not
// known, never that the card is not bound; the new card's binding waits while the earlier
// confirmation may still arrive (nothing is sent, and the form says from when another
// card may go). When the earlier one has landed, the form says that card was bound and
// the new one was not sent, and the binding ends with the card bound; when it never
// arrives, past its time the new binding goes out.
TEST_F(FundsScreensTest, ANewBindingWaitsForAnEarlierOneInDoubtAndTellsWhatBecameOfEach) {
  json landed = fsProfile(true);
  landed["bankCard"] = {{"cardId", 9}, {"cardNo", "622202******0123"}, {"bankName", "中国工商银行"},
                        {"bankCode", "ICBC"}, {"mobile", "13912345678"}};
  const struct Case {
    const char* name;
    bool lands;  // the earlier confirmation reaches the partner and binds its card
  } cases[] = {{"the earlier confirmation lands", true}, {"the earlier confirmation never arrives", false}};
  int member = 1300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    login(false, "10000.00", ++member);
    auto sms = openSmsStep();
    ASSERT_TRUE(sms);
    transport->answer("POST", "/bankcard/advance", ScriptedTransport::timedOut());
    sms->vCode()->setText("246810");
    tap(sms->confirmButton());
    EXPECT_NE(sms->info()->message().find("结果未知"), std::string::npos) << sms->info()->message();
    EXPECT_EQ(sms->info()->message().find("未绑定"), std::string::npos) << "not known is not told as not bound";
    ASSERT_TRUE(kit::Alert::shown());
    EXPECT_EQ(kit::Alert::shown()->title(), kJQBindUnknownTitle);
    ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));

    sms->clickGoBack();
    settle();
    auto form = top<JQBindBankCardController>();
    ASSERT_TRUE(form);
    form->cardNo()->setText("6222029876547665");
    const size_t bindings = transport->count("POST", "/bankcard");
    transport->answer("POST", "/bankcard", ScriptedTransport::ok({{"ticket", "t-2"}}));
    tap(form->nextButton());
    EXPECT_EQ(transport->count("POST", "/bankcard"), bindings) << "nothing new while the earlier one may arrive";
    EXPECT_NE(form->errorMessage()->message().find("尾号0123绑卡结果未知，08:0"), std::string::npos)
        << form->errorMessage()->message();
    EXPECT_NE(form->errorMessage()->message().find("后仍未绑定可绑定其他银行卡"), std::string::npos);
    EXPECT_FALSE(form->isWaiting());
    ASSERT_TRUE(kit::Alert::shown());
    ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));

    if (c.lands) {
      transport->answer("GET", "/user/profile", ScriptedTransport::ok({{"user", landed}}));
      tap(form->nextButton());
      EXPECT_EQ(transport->count("POST", "/bankcard"), bindings);
      const std::string told = jqBindEarlierMadeText("0123", "7665");
      EXPECT_NE(told.find("尾号7665未绑定"), std::string::npos);
      EXPECT_EQ(form->errorMessage()->message(), told);
      auto alert = kit::Alert::shown();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->title(), kJQBindEarlierMadeTitle);
      EXPECT_EQ(alert->message(), told);
      ASSERT_TRUE(alert->press("知道了"));
      settle();
      ASSERT_TRUE(JQUser::currentUser()->bankCard);
      EXPECT_EQ(JQUser::currentUser()->bankCard->cardId, 9);
      EXPECT_TRUE(top<JQChargeViewController>());
    } else {
      runtime.advance(kJQMayStillArrive);
      tap(form->nextButton());
      ASSERT_EQ(transport->count("POST", "/bankcard"), bindings + 1);
      EXPECT_EQ(transport->requests("POST", "/bankcard").back().data["cardNo"], "6222029876547665");
      EXPECT_TRUE(top<JQAdvanceBindCardController>());
    }
    stack->dismiss(false);
    stack->setScreens({host}, false);
    settle();
  }
}

TEST_F(FundsScreensTest, TheSmsCountdownAndANewCode) {
  auto sms = openSmsStep();
  ASSERT_TRUE(sms);
  runtime.advance(std::chrono::seconds(58));
  EXPECT_EQ(sms->reGetOtp()->title(), "1秒");
  runtime.advance(std::chrono::seconds(1));
  EXPECT_EQ(sms->reGetOtp()->title(), "点击获取");
  EXPECT_TRUE(sms->reGetOtp()->isEnabled());
  transport->answer("POST", "/bankcard", ScriptedTransport::ok({{"ticket", "t-2"}}));
  tap(sms->reGetOtp());
  EXPECT_EQ(transport->count("POST", "/bankcard"), 2u);
  EXPECT_FALSE(sms->isWaiting());
  // Confirming shows no wait view; a second tap while the answer is on its way sends
  // nothing more.
  transport->on("POST", "/bankcard/advance",
                [](const testing::RecordedRequest&) -> std::optional<kit::HttpResponse> { return std::nullopt; });
  tap(sms->confirmButton());
  EXPECT_FALSE(sms->isWaiting());
  tap(sms->confirmButton());
  EXPECT_EQ(transport->count("POST", "/bankcard/advance"), 1u);
  // Asking for a new code meanwhile asks nothing of the partner, and says why.
  sms->reGetVCodeAction();
  settle();
  EXPECT_EQ(transport->count("POST", "/bankcard"), 2u);
  EXPECT_EQ(sms->info()->message(), kJQBindCheckingText);
  ASSERT_TRUE(transport->replyPending("POST", "/bankcard/advance", ScriptedTransport::failure("VCODE_ERROR", "验证码错误")));
  settle();
  EXPECT_EQ(sms->info()->message(), "验证码错误");
  EXPECT_EQ(transport->requests("POST", "/bankcard/advance").back().data["ticket"], "t-2");
}

// The entry opens the binding with the caller's own callbacks, and takes the form away.
TEST_F(FundsScreensTest, TheEntryOpensTheBindingWithTheCallersCallbacks) {
  int backs = 0;
  entry->presentBindBankCardFromViewController(*host, [](const JQBankCard&) {}, [&backs] { ++backs; });
  settle();
  auto form = top<JQBindBankCardController>();
  ASSERT_TRUE(form);
  form->clickGoBack();
  settle();
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(top<JQBindBankCardController>(), form) << "the caller's back decides";
  entry->popBindCard();
  settle();
  EXPECT_EQ(stack->topScreen(), host);
}

TEST_F(FundsScreensTest, TheFormTellsItsChecksAndASuccessWithoutTicket) {
  entry->presenterChargeInterfaceFromViewController(*host);
  settle();
  auto form = top<JQBindBankCardController>();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->nickName()->text(), "老王");  // the nickname alone; its caption stands beside it
  tap(form->bank());
  EXPECT_EQ(form->errorMessage()->message(), "请先选择发卡地区");
  tap(form->nextButton());
  EXPECT_EQ(form->errorMessage()->message(), "请选择发卡地区");
  EXPECT_FALSE(form->isWaiting());
  tap(form->protocolTick());
  tap(form->nextButton());
  EXPECT_EQ(form->errorMessage()->message(), "请阅读并同意快捷支付服务协议");
  EXPECT_EQ(transport->count("POST", "/bankcard"), 0u);
  // Back leaves the form and opens nothing.
  tap(form->button());
  EXPECT_EQ(stack->screens().size(), 1u);

  form = openBinding(false);
  ASSERT_TRUE(form);
  transport->answer("POST", "/bankcard", ScriptedTransport::ok());
  tap(form->nextButton());
  EXPECT_FALSE(form->isWaiting());
  EXPECT_FALSE(form->errorMessage()->message().empty());
  EXPECT_EQ(top<JQBindBankCardController>(), form);
}

TEST_F(FundsScreensTest, FailedListsEndTheSelectorsSpinner) {
  transport->answer("GET", "/areas", ScriptedTransport::failure("SYSTEM_BUSY", "系统繁忙"));
  entry->presenterChargeInterfaceFromViewController(*host);
  settle();
  auto form = top<JQBindBankCardController>();
  ASSERT_TRUE(form);
  tap(form->region());
  auto region = top<JQRegionSelectorController>();
  ASSERT_TRUE(region);
  EXPECT_FALSE(region->tableView()->refreshHeader()->isRefreshing());
  // Nothing of the screen's own is drawn: the module's toast says why.
  std::function<bool(const kit::View&)> saysSomething = [&](const kit::View& v) {
    auto label = dynamic_cast<const kit::Label*>(&v);
    if (label && !label->isHidden() && label->text().find("重试") != std::string::npos) return true;
    for (const auto& sub : v.subviews())
      if (saysSomething(*sub)) return true;
    return false;
  };
  EXPECT_FALSE(saysSomething(*region->view()));
  // A pull asks again and the list arrives.
  transport->answer("GET", "/areas",
                    ScriptedTransport::ok({{"items",
                                            {{{"provinceCode", "1"}, {"provinceName", "北京市"}, {"cities", json::array()}},
                                             {{"provinceCode", "2"}, {"provinceName", "北海"}}}}}));
  region->tableView()->refreshHeader()->beginRefreshing();
  settle();
  EXPECT_EQ(region->provinceNameFirstLetters(), (std::vector<std::string>{"北", "北"}));
  EXPECT_EQ(region->numberOfRows(*region->tableView(), 0), 0);
  // A pull that fails over the list shown keeps the list as it was and draws nothing over
  // its rows: the module's failure toast tells why.
  transport->answer("GET", "/areas", ScriptedTransport::failure("SYSTEM_BUSY", "系统繁忙"));
  region->tableView()->refreshHeader()->beginRefreshing();
  settle();
  EXPECT_FALSE(region->tableView()->refreshHeader()->isRefreshing());
  EXPECT_EQ(region->provinces().size(), 2u);
  EXPECT_EQ(region->provinceNameFirstLetters(), (std::vector<std::string>{"北", "北"}));
}

class ChargeScreensTest : public FundsScreensTest {
protected:
  void SetUp() override {
    FundsScreensTest::SetUp();
    login(true);
    transport->answer("GET", "/chargeLimit/7",
                      ScriptedTransport::ok({{"firstDepositFlag", true}, {"firstMax", "5000.00"}, {"onceMax", "20000.00"},
                                             {"dailyMax", "50000.00"}, {"todayTotal", "0.00"}}));
    entry->presenterChargeInterfaceFromViewController(*host);
    settle();
    charge = top<JQChargeViewController>();
  }
  // The charge screen opened again from the funds entry, once what is shown has gone.
  void openCharge() {
    stack->dismiss(false);
    settle();
    entry->presenterChargeInterfaceFromViewController(*host);
    settle();
    charge = top<JQChargeViewController>();
  }
  std::shared_ptr<JQChargeAdvanceController> submit(const std::string& amount) {
    transport->answer("POST", "/charge", ScriptedTransport::ok({{"orderId", 900}, {"ticket", "c-1"}}));
    charge->amountTextfield()->setText(amount);
    tap(charge->confirmBtn());
    return top<JQChargeAdvanceController>();
  }
  // A charge of 1000 whose confirmation and its look-up both get no answer; the person
  // chooses to look later. The confirmation screen, or null.
  std::shared_ptr<JQChargeAdvanceController> confirmationLostWithItsLookUp() {
    auto sms = submit("1000");
    if (!sms) return nullptr;
    transport->answer("POST", "/charge/advance", ScriptedTransport::timedOut());
    transport->answer("GET", "/charge/900", ScriptedTransport::timedOut());
    sms->verifyCodeTextField()->setText("246810");
    tap(sms->confirmBtn());
    if (!kit::Alert::shown() || !kit::Alert::shown()->press(JQMoneyOutcome::kLookLater)) return nullptr;
    return sms;
  }
  std::shared_ptr<JQChargeViewController> charge;
};

TEST_F(ChargeScreensTest, TheChargeScreenShowsTheCardAndItsLimits) {
  ASSERT_TRUE(charge);
  EXPECT_EQ(charge->bankName()->title(), " 中国工商银行");
  EXPECT_EQ(charge->bankLastCode()->text(), "尾号0123");
  EXPECT_EQ(charge->errorMessage()->message(), "首次充值限额5000.00元,单日最高50000.00元");
  EXPECT_FALSE(charge->isWaiting());
  charge->amountTextfield()->setText("6000");
  tap(charge->confirmBtn());
  EXPECT_EQ(charge->errorMessage()->message(), "超过本次最大限额5000.00元");
  EXPECT_EQ(transport->count("POST", "/charge"), 0u);
}

TEST_F(ChargeScreensTest, BankRefusalsOfTheChargeShowTheirAlertAndTheCardManager) {
  ASSERT_TRUE(charge);
  transport->answer("POST", "/charge", ScriptedTransport::failure("CHARGE_TRADER_ERROR", "交易失败"));
  charge->amountTextfield()->setText("100");
  tap(charge->confirmBtn());
  auto alert = kit::Alert::shown();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "交易失败");
  EXPECT_EQ(alert->message(), "银行卡信息不正确，请重新设置银行卡");
  EXPECT_FALSE(charge->isWaiting());
  ASSERT_TRUE(alert->press("设置银行卡"));
  settle();
  EXPECT_TRUE(top<JQCardManagerController>());
  // Back on the charge screen the limits come again.
  top<JQCardManagerController>()->clickGoBack();
  settle();
  EXPECT_EQ(transport->count("GET", "/chargeLimit/7"), 2u);
  // A success without its ticket is told, not waited for.
  transport->answer("POST", "/charge", ScriptedTransport::ok({{"orderId", 900}}));
  tap(charge->confirmBtn());
  EXPECT_FALSE(charge->isWaiting());
  EXPECT_EQ(charge->errorMessage()->message(), "充值订单未能创建，请稍后重试");
}

TEST_F(ChargeScreensTest, PollingEndsAfterSixQueriesAndEachConfirmationPollsAgain) {
  ASSERT_TRUE(charge);
  auto sms = submit("100.5");
  ASSERT_TRUE(sms);
  EXPECT_EQ(transport->requests("POST", "/charge")[0].data["amount"], 100.5);
  EXPECT_EQ(sms->userPhone()->text(), "已向手机13912345678发送验证短信");
  transport->answer("POST", "/charge/advance", ScriptedTransport::ok());
  transport->answer("GET", "/charge/900", ScriptedTransport::ok({{"orderId", 900}, {"orderStatus", 0}}));
  sms->verifyCodeTextField()->setText("246810");
  tap(sms->confirmBtn());
  runtime.advance(std::chrono::seconds(30));
  EXPECT_EQ(transport->count("GET", "/charge/900"), 6u);
  EXPECT_FALSE(sms->isWaiting());
  EXPECT_EQ(sms->errorMessage()->message(), kJQChargeProcessingText);
  // The order is under way: the person may look later; a confirmation then polls it
  // again and sends no second code.
  ASSERT_TRUE(kit::Alert::shown());
  ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
  tap(sms->confirmBtn());
  runtime.advance(std::chrono::seconds(30));
  EXPECT_EQ(transport->count("GET", "/charge/900"), 12u);
  EXPECT_EQ(transport->count("POST", "/charge/advance"), 1u);
}

TEST_F(ChargeScreensTest, RefusedCodesAndFailedQueriesAreTold) {
  auto sms = submit("100");
  ASSERT_TRUE(sms);
  transport->answer("POST", "/charge/advance", ScriptedTransport::failure("NOT_SUPPORT_CARD", "卡"));
  tap(sms->confirmBtn());
  EXPECT_EQ(sms->errorMessage()->message(), "不支持的卡类型，请务必使用储蓄卡");
  // A refused code leaves the countdown running.
  EXPECT_FALSE(sms->resetOtp()->isEnabled());
  EXPECT_EQ(sms->resetOtp()->title(), "58秒");
  transport->answer("POST", "/charge/advance", ScriptedTransport::ok());
  transport->answer("GET", "/charge/900", ScriptedTransport::failure("SYSTEM_BUSY", "系统繁忙"));
  tap(sms->confirmBtn());
  EXPECT_FALSE(sms->isWaiting());
  EXPECT_EQ(sms->errorMessage()->message(), kJQChargeUnknownText);
  ASSERT_TRUE(kit::Alert::shown());
  EXPECT_EQ(kit::Alert::shown()->title(), kJQChargeUnknownTitle);
  ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
  transport->answer("GET", "/charge/900", ScriptedTransport::ok({{"orderStatus", 2}}));
  tap(sms->confirmBtn());
  EXPECT_EQ(sms->errorMessage()->message(), "充值失败，款项未从银行卡扣除，请稍后重试");
  EXPECT_EQ(transport->count("POST", "/charge/advance"), 2u);
  // A new code makes a new order, which the next confirmation names.
  transport->answer("POST", "/charge", ScriptedTransport::ok({{"orderId", 901}, {"ticket", "c-2"}}));
  runtime.advance(std::chrono::seconds(60));
  tap(sms->resetOtp());
  EXPECT_EQ(sms->resetOtp()->title(), "59秒");  // restarted a second ago
  tap(sms->confirmBtn());
  auto last = transport->requests("POST", "/charge/advance").back();
  EXPECT_EQ(last.data["orderId"], 901);
  EXPECT_EQ(last.data["ticket"], "c-2");
}

// The answer to the confirmation is lost: the order is followed as after an answer,
// and while its state cannot be had a confirmation looks again, never sending the
// code twice.
TEST_F(ChargeScreensTest, ALostConfirmationFollowsTheOrderAndIsNeverSentAgain) {
  auto sms = submit("1000");
  ASSERT_TRUE(sms);
  transport->answer("POST", "/charge/advance", ScriptedTransport::timedOut());
  transport->answer("GET", "/charge/900", ScriptedTransport::timedOut());
  tap(sms->confirmBtn());
  EXPECT_EQ(transport->count("POST", "/charge/advance"), 1u);
  EXPECT_EQ(transport->count("GET", "/charge/900"), 1u);
  EXPECT_FALSE(sms->isWaiting());
  EXPECT_EQ(sms->errorMessage()->message(), kJQChargeUnknownText);
  EXPECT_TRUE(sms->eventHandler->advanceUnknown());
  ASSERT_TRUE(kit::Alert::shown());
  ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));

  transport->answer("GET", "/charge/900", ScriptedTransport::ok({{"orderStatus", 1}, {"chargedAmount", "1000.00"},
                                                                  {"availableAmount", "11000.00"}}));
  tap(sms->confirmBtn());
  EXPECT_EQ(transport->count("POST", "/charge/advance"), 1u);
  EXPECT_EQ(transport->count("GET", "/charge/900"), 2u);
  auto result = top<JQChargeSuccessController>();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->result()->text(), "成功充值1000.00元");
}

// "点击获取" tapped while "重新查询" looks the order up again asks for no code: no
// countdown starts for a code not asked for, the button stays free, and the person is
// told the order is being checked. Once the lookup has ended, the tap asks for the code
// and its countdown starts.
TEST_F(ChargeScreensTest, ANewCodeAskedForWhileTheOrderIsLookedUpStartsNoCountdown) {
  auto sms = submit("1000");
  ASSERT_TRUE(sms);
  runtime.advance(std::chrono::seconds(60));
  ASSERT_EQ(sms->resetOtp()->title(), "点击获取");
  transport->answer("POST", "/charge/advance", ScriptedTransport::timedOut());
  transport->answer("GET", "/charge/900", ScriptedTransport::timedOut());
  sms->verifyCodeTextField()->setText("246810");
  tap(sms->confirmBtn());
  ASSERT_TRUE(kit::Alert::shown());
  // The lookup again waits for its answer.
  transport->on("GET", "/charge/900", [](const testing::RecordedRequest&) { return std::nullopt; });
  ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookAgain));
  settle();
  tap(sms->resetOtp());
  runtime.advance(std::chrono::seconds(2));
  EXPECT_EQ(sms->resetOtp()->title(), "点击获取") << "no countdown without a code asked for";
  EXPECT_TRUE(sms->resetOtp()->isEnabled());
  EXPECT_EQ(sms->errorMessage()->message(), kJQChargeCheckingText);
  EXPECT_EQ(transport->count("POST", "/charge"), 1u);
  // The order failed: the lookup ends, and the next tap asks for a new code.
  ASSERT_TRUE(transport->replyPending("GET", "/charge/900", ScriptedTransport::ok({{"orderStatus", 2}})));
  settle();
  EXPECT_EQ(sms->errorMessage()->message(), "充值失败，款项未从银行卡扣除，请稍后重试");
  transport->answer("POST", "/charge", ScriptedTransport::ok({{"orderId", 901}, {"ticket", "c-2"}}));
  tap(sms->resetOtp());
  EXPECT_EQ(transport->count("POST", "/charge"), 2u);
  EXPECT_EQ(sms->resetOtp()->title(), "59秒");  // restarted a second ago
  EXPECT_FALSE(sms->resetOtp()->isEnabled());
}

// The confirmation's answer is lost and the service stays away through its lookup: the
// outcome is not known. Once the service answers that the order is still unpaid (0
// through the polls), the person's next step goes on: a confirmation sends the same
// order's confirmation once more (the service confirms an order once), a new code makes
// a new order whose code the next confirmation sends. Either way the charge is credited
// once, and while the order cannot be looked up no new order is made.
class LostChargeConfirmationTest : public ChargeScreensTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LostChargeConfirmationTest, AnOrderStillUnpaidAfterALostConfirmationLetsTheNextStepGoOn) {
  const bool newCode = GetParam();
  ASSERT_TRUE(charge);
  // The service is away: the confirmation and its lookup get no answer.
  auto sms = confirmationLostWithItsLookUp();
  ASSERT_TRUE(sms);
  transport->answer("POST", "/charge/advance", ScriptedTransport::ok());
  transport->answer("POST", "/charge", ScriptedTransport::ok({{"orderId", 901}, {"ticket", "c-2"}}));
  const json credited{{"orderStatus", 1}, {"chargedAmount", "1000.00"}, {"availableAmount", "11000.00"}};
  if (newCode) {
    // Still away: a new code looks the order up, finds nothing and makes no new order.
    runtime.advance(std::chrono::seconds(60));
    tap(sms->resetOtp());
    EXPECT_EQ(transport->count("GET", "/charge/900"), 2u);
    EXPECT_EQ(transport->count("POST", "/charge"), 1u) << "no second order while the first is unknown";
    EXPECT_TRUE(sms->eventHandler->advanceUnknown());
    EXPECT_EQ(sms->errorMessage()->message(), kJQChargeUnknownText);
    EXPECT_FALSE(sms->isWaiting());
    EXPECT_TRUE(sms->resetOtp()->isEnabled());
    ASSERT_TRUE(kit::Alert::shown());
    ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
    // Back, the order unpaid through the polls: the new code comes, with a new order,
    // which voids the one before it as the service makes it; the earlier order is looked
    // up once more and found void before the new one is taken.
    transport->on("GET", "/charge/900", [this](const testing::RecordedRequest&) -> std::optional<kit::HttpResponse> {
      return ScriptedTransport::ok({{"orderStatus", transport->count("POST", "/charge") > 1 ? 2 : 0}});
    });
    tap(sms->resetOtp());
    runtime.advance(std::chrono::seconds(20));
    EXPECT_EQ(transport->count("GET", "/charge/900"), 9u) << "looked up through the polls, and after the new order";
    EXPECT_EQ(transport->count("POST", "/charge"), 2u);
    EXPECT_FALSE(sms->eventHandler->advanceUnknown());
    EXPECT_EQ(sms->errorMessage()->message(), kJQChargeEarlierVoidedText);
    EXPECT_FALSE(sms->isWaiting());
    EXPECT_FALSE(kit::Alert::shown());
    EXPECT_FALSE(sms->resetOtp()->isEnabled()) << "the new code's countdown runs";
    // The new code confirms the new order.
    transport->answer("GET", "/charge/901", ScriptedTransport::ok(credited));
    sms->verifyCodeTextField()->setText("135790");
    tap(sms->confirmBtn());
    auto asked = transport->requests("POST", "/charge/advance");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked.back().data["orderId"], 901);
    EXPECT_EQ(asked.back().data["ticket"], "c-2");
    EXPECT_EQ(asked.back().data["vCode"], "135790");
  } else {
    transport->answer("GET", "/charge/900", ScriptedTransport::ok({{"orderStatus", 0}}));
    tap(sms->confirmBtn());
    runtime.advance(std::chrono::seconds(20));
    EXPECT_GE(transport->count("GET", "/charge/900"), 7u);
    // Looked up, still at 0: the same order's confirmation once more, then polled.
    auto asked = transport->requests("POST", "/charge/advance");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked.back().data["orderId"], 900);
    EXPECT_EQ(asked.back().data["vCode"], "246810");
    EXPECT_EQ(transport->count("POST", "/charge"), 1u);
    transport->answer("GET", "/charge/900", ScriptedTransport::ok(credited));
    runtime.advance(std::chrono::seconds(5));
  }
  auto result = top<JQChargeSuccessController>();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->result()->text(), "成功充值1000.00元");
}

INSTANTIATE_TEST_SUITE_P(ChargeScreens, LostChargeConfirmationTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "NewCode" : "SameCode"; });

// The order of a lost confirmation that fails says so, and a new code then makes a new
// order, which the next confirmation names.
TEST_F(ChargeScreensTest, AFailedOrderOfALostConfirmationLetsANewCodeMakeANewOrder) {
  auto sms = submit("1000");
  ASSERT_TRUE(sms);
  transport->answer("POST", "/charge/advance", ScriptedTransport::timedOut());
  transport->answer("GET", "/charge/900", ScriptedTransport::ok({{"orderStatus", 0}}));
  sms->verifyCodeTextField()->setText("246810");
  tap(sms->confirmBtn());
  runtime.advance(std::chrono::seconds(20));
  EXPECT_EQ(transport->count("GET", "/charge/900"), 6u);
  // Not "not taken": the bank may be working on a confirmation that arrived.
  EXPECT_TRUE(sms->eventHandler->advanceUnknown());
  EXPECT_EQ(sms->errorMessage()->message(), kJQChargeUnknownText);
  EXPECT_FALSE(sms->isWaiting());
  ASSERT_TRUE(kit::Alert::shown());
  ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));

  transport->answer("GET", "/charge/900", ScriptedTransport::ok({{"orderStatus", 2}}));
  transport->answer("POST", "/charge", ScriptedTransport::ok({{"orderId", 901}, {"ticket", "c-2"}}));
  runtime.advance(std::chrono::seconds(60));
  tap(sms->resetOtp());
  EXPECT_EQ(sms->errorMessage()->message(), "充值失败，款项未从银行卡扣除，请稍后重试");
  EXPECT_FALSE(sms->eventHandler->advanceUnknown());
  EXPECT_EQ(transport->count("POST", "/charge"), 1u) << "the person asks again for a new order";
  // No code went out: the button is free at once, no countdown to wait through.
  EXPECT_TRUE(sms->resetOtp()->isEnabled());
  tap(sms->resetOtp());
  EXPECT_EQ(transport->count("POST", "/charge"), 2u);
  transport->answer("POST", "/charge/advance", ScriptedTransport::ok());
  transport->answer("GET", "/charge/901", ScriptedTransport::ok({{"orderStatus", 1}, {"chargedAmount", "1000.00"},
                                                                  {"availableAmount", "11000.00"}}));
  tap(sms->confirmBtn());
  auto asked = transport->requests("POST", "/charge/advance");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked.back().data["orderId"], 901);
  EXPECT_TRUE(top<JQChargeSuccessController>());
}

// A code was sent for the order (refused here), so a confirmation of it may still reach
// the service: a new code's order is taken only once the earlier order is final. Voided,
// the new order is taken and the line says so; credited, the result shows and the new
// order is never confirmed; under way or not to be had, the earlier order is followed
// and the new one is not used.
TEST_F(ChargeScreensTest, ANewCodesOrderIsTakenOnlyOnceTheOrderBeforeItIsFinal) {
  const json credited{{"orderStatus", 1}, {"chargedAmount", "1000.00"}, {"availableAmount", "11000.00"}};
  struct Case {
    const char* name;
    kit::HttpResponse earlier;  // the earlier order's state once the new one exists
    bool taken;                 // the new order is the one a confirmation names
    std::string line;           // the message line after the new code
    bool result;                // the result screen is shown
  };
  const Case cases[] = {
      {"voided", ScriptedTransport::ok({{"orderStatus", 2}}), true, kJQChargeEarlierVoidedText, false},
      {"credited", ScriptedTransport::ok(credited), false, "", true},
      {"under way", ScriptedTransport::ok({{"orderStatus", 0}}), false, kJQChargeProcessingText, false},
      {"not to be had", ScriptedTransport::timedOut(), false, kJQChargeUnknownText, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openCharge();
    ASSERT_TRUE(charge);
    const size_t orders = transport->count("POST", "/charge");
    auto sms = submit("1000");
    ASSERT_TRUE(sms);
    transport->answer("POST", "/charge/advance", ScriptedTransport::failure("VCODE_ERROR", "验证码错误"));
    sms->verifyCodeTextField()->setText("111111");
    tap(sms->confirmBtn());
    EXPECT_EQ(sms->errorMessage()->message(), "验证码错误");
    transport->answer("POST", "/charge", ScriptedTransport::ok({{"orderId", 901}, {"ticket", "c-2"}}));
    transport->answer("GET", "/charge/900", c.earlier);
    runtime.advance(std::chrono::seconds(60));
    tap(sms->resetOtp());
    runtime.advance(std::chrono::seconds(20));
    EXPECT_EQ(transport->count("POST", "/charge"), orders + 2);
    const size_t confirmations = transport->count("POST", "/charge/advance");
    if (c.result) {
      auto result = top<JQChargeSuccessController>();
      ASSERT_TRUE(result);
      EXPECT_EQ(result->result()->text(), "成功充值1000.00元");
      EXPECT_EQ(transport->requests("POST", "/charge/advance").back().data["orderId"], 900);
      continue;
    }
    EXPECT_FALSE(sms->isWaiting());
    EXPECT_EQ(sms->errorMessage()->message(), c.line);
    if (kit::Alert::shown()) {
      ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
    }
    transport->answer("POST", "/charge/advance", ScriptedTransport::ok());
    transport->answer("GET", "/charge/900", ScriptedTransport::ok(credited));
    transport->answer("GET", "/charge/901", ScriptedTransport::ok(credited));
    sms->verifyCodeTextField()->setText("246810");
    tap(sms->confirmBtn());
    runtime.advance(std::chrono::seconds(5));
    // Taken, the new order is confirmed; otherwise the earlier one is looked up first and
    // found credited, and nothing is sent.
    EXPECT_EQ(transport->count("POST", "/charge/advance"), confirmations + (c.taken ? 1 : 0));
    EXPECT_EQ(transport->requests("POST", "/charge/advance").back().data["orderId"], c.taken ? 901 : 900);
    EXPECT_TRUE(top<JQChargeSuccessController>());
  }
}

// A confirmation whose answer was lost leaves its charge in doubt for the member beyond
// the confirmation screen: back on the charge screen (or a charge screen opened later),
// the next charge looks the earlier order up by its id before any new order. Credited:
// said with its amount, nothing new charged, and the charge after that goes on. Voided:
// the new order goes on, its confirmation opening with that line. Under way or no answer:
// said still being checked, nothing new charged.
TEST_F(ChargeScreensTest, TheChargeScreenSettlesAnEarlierChargeInDoubtBeforeANewOne) {
  const json credited{{"orderStatus", 1}, {"chargedAmount", "1000.00"}, {"availableAmount", "11000.00"}};
  struct Case {
    const char* name;
    kit::HttpResponse earlier;  // GET /charge/900 when the charge screen asks
    bool reopened;              // the whole module left and opened again meanwhile
    std::string line;           // the charge screen's line ("" when a confirmation opens)
    bool newOrder;              // a new order was made
  };
  const Case cases[] = {
      {"credited", ScriptedTransport::ok(credited), false, "上一笔充值1000.00元已到账，本次未充值", false},
      {"credited, seen from a new charge screen", ScriptedTransport::ok(credited), true, "上一笔充值1000.00元已到账，本次未充值", false},
      {"voided", ScriptedTransport::ok({{"orderStatus", 2}}), false, "", true},
      {"under way", ScriptedTransport::ok({{"orderStatus", 0}}), false, kJQChargeEarlierOpenText, false},
      {"no answer", ScriptedTransport::timedOut(), true, kJQChargeEarlierOpenText, false},
  };
  int member = 1200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    login(true, "10000.00", ++member);
    openCharge();
    ASSERT_TRUE(charge);
    auto sms = confirmationLostWithItsLookUp();
    ASSERT_TRUE(sms);
    sms->clickGoBack();
    settle();
    sms.reset();
    if (c.reopened) {
      openCharge();
      ASSERT_TRUE(charge);
    }
    ASSERT_EQ(top<JQChargeViewController>(), charge);
    const size_t orders = transport->count("POST", "/charge");
    const size_t asked = transport->count("GET", "/charge/900");
    const size_t confirmations = transport->count("POST", "/charge/advance");
    transport->answer("GET", "/charge/900", c.earlier);
    transport->answer("POST", "/charge", ScriptedTransport::ok({{"orderId", 901}, {"ticket", "c-2"}}));
    charge->amountTextfield()->setText("500");
    tap(charge->confirmBtn());
    EXPECT_EQ(transport->count("GET", "/charge/900"), asked + 1) << "looked up once, by its id";
    EXPECT_EQ(transport->count("POST", "/charge"), orders + (c.newOrder ? 1 : 0));
    EXPECT_EQ(transport->count("POST", "/charge/advance"), confirmations) << "nothing confirmed";
    if (c.newOrder) {
      auto next = top<JQChargeAdvanceController>();
      ASSERT_TRUE(next);
      EXPECT_EQ(next->errorMessage()->message(), kJQChargeEarlierEndedText);
      EXPECT_FALSE(next->eventHandler->advanceUnknown());
      continue;
    }
    EXPECT_EQ(top<JQChargeViewController>(), charge);
    EXPECT_EQ(charge->errorMessage()->message(), c.line);
    EXPECT_FALSE(charge->isWaiting());
    if (c.line == kJQChargeEarlierOpenText) {
      ASSERT_TRUE(kit::Alert::shown());
      EXPECT_EQ(kit::Alert::shown()->title(), kJQChargeUnknownTitle);
      ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
      // Asked again later, it is the same: no new order until the earlier one is final.
      tap(charge->confirmBtn());
      EXPECT_EQ(transport->count("POST", "/charge"), orders);
      if (kit::Alert::shown()) {
        ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
      }
      continue;
    }
    // Settled: the next charge goes on at once, without looking up again.
    tap(charge->confirmBtn());
    EXPECT_EQ(transport->count("GET", "/charge/900"), asked + 1);
    EXPECT_EQ(transport->count("POST", "/charge"), orders + 1);
    EXPECT_TRUE(top<JQChargeAdvanceController>());
  }
}

// The limits did not come: the message label says why, "确认充值" sends nothing and leaves
// that word in place, and the screen's next appearance asks for the limits again, after
// which the charge goes out.
TEST_F(ChargeScreensTest, AConfirmationWithoutLimitsSendsNothingUntilTheyCome) {
  stack->dismiss(false);
  settle();
  transport->answer("GET", "/chargeLimit/7", ScriptedTransport::timedOut());
  entry->presenterChargeInterfaceFromViewController(*host);
  settle();
  charge = top<JQChargeViewController>();
  ASSERT_TRUE(charge);
  const size_t asked = transport->count("GET", "/chargeLimit/7");
  EXPECT_EQ(charge->errorMessage()->message(), JQApiResponse::clientError().message);
  charge->amountTextfield()->setText("100");
  tap(charge->confirmBtn());
  EXPECT_EQ(transport->count("GET", "/chargeLimit/7"), asked);
  EXPECT_EQ(transport->count("POST", "/charge"), 0u);
  EXPECT_FALSE(charge->isWaiting());
  EXPECT_EQ(charge->errorMessage()->message(), JQApiResponse::clientError().message);
  transport->answer("GET", "/chargeLimit/7",
                    ScriptedTransport::ok({{"firstDepositFlag", true}, {"firstMax", "5000.00"}, {"onceMax", "20000.00"},
                                           {"dailyMax", "50000.00"}, {"todayTotal", "0.00"}}));
  charge->eventHandler->showUserBankCardManager();
  settle();
  ASSERT_TRUE(top<JQCardManagerController>());
  top<JQCardManagerController>()->clickGoBack();
  settle();
  EXPECT_EQ(transport->count("GET", "/chargeLimit/7"), asked + 1);
  transport->answer("POST", "/charge", ScriptedTransport::ok({{"orderId", 900}, {"ticket", "c-1"}}));
  tap(charge->confirmBtn());
  EXPECT_EQ(transport->count("POST", "/charge"), 1u);
  EXPECT_TRUE(top<JQChargeAdvanceController>());
}

// What the money screens say in their one-line message label is read whole.
TEST_F(ChargeScreensTest, TheOutcomeLinesFitTheirLabel) {
  auto sms = submit("100");
  ASSERT_TRUE(sms);
  const auto& label = *sms->errorMessage();
  for (const char* text : {kJQChargeCheckingText, kJQChargeUnknownText, kJQChargeProcessingText, kJQChargeEarlierVoidedText,
                           kJQWithdrawCheckingText, kJQWithdrawUnknownText,
                           kJQWithdrawNotFoundYetText, "充值失败，款项未从银行卡扣除，请稍后重试",
                           kJQChargeEarlierCheckingText, kJQChargeEarlierOpenText, kJQChargeEarlierEndedText}) {
    EXPECT_LE(kit::textWidth(text, label.font()), label.bounds().width()) << text;
  }
  JQChargeResult large;
  large.chargedAmount = "50000.00";
  const std::string credited = jqChargeEarlierCreditedText(large);
  EXPECT_LE(kit::textWidth(credited, charge->errorMessage()->font()), charge->errorMessage()->bounds().width()) << credited;
}

TEST_F(ChargeScreensTest, ASucceededOrderShowsTheResultAndFinishingClosesTheModule) {
  auto sms = submit("1000");
  ASSERT_TRUE(sms);
  int queries = 0;
  transport->answer("POST", "/charge/advance", ScriptedTransport::ok());
  transport->on("GET", "/charge/900", [&](const testing::RecordedRequest&) {
    return ++queries < 3 ? ScriptedTransport::ok({{"orderStatus", 0}})
                         : ScriptedTransport::ok({{"orderStatus", 1}, {"chargedAmount", "1000.00"},
                                                  {"availableAmount", "11000.00"}});
  });
  tap(sms->confirmBtn());
  runtime.advance(std::chrono::seconds(10));
  auto result = top<JQChargeSuccessController>();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->result()->text(), "成功充值1000.00元");
  EXPECT_EQ(result->availableAmount()->text(), "账户可用余额:11000.00元");
  // The amounts in orange, the two names in black, the rest in each label's own colour.
  const kit::Color orange{0.996, 0.612, 0.11, 1};
  struct Run {
    std::shared_ptr<kit::Label> label;
    const char* text;
    std::optional<kit::Color> colour;
  };
  for (const Run& r : {Run{result->result(), "1000.00", orange}, Run{result->result(), "成功充值", std::nullopt},
                       Run{result->availableAmount(), "11000.00", orange},
                       Run{result->message1(), "汇添富", kit::Color::black()},
                       Run{result->message2(), "新浪支付", kit::Color::black()},
                       Run{result->message2(), "账户资金由 ", std::nullopt}}) {
    ASSERT_TRUE(r.label->attributedText()) << r.text;
    const auto& runs = r.label->attributedText()->runs;
    auto found = std::find_if(runs.begin(), runs.end(), [&](const kit::TextRun& run) { return run.text == r.text; });
    ASSERT_NE(found, runs.end()) << r.text;
    EXPECT_EQ(found->color, r.colour) << r.text;
  }
  EXPECT_EQ(result->message1()->text(), "基金产品由 汇添富 提供");
  EXPECT_TRUE(result->navigationItem().hidesBackButton);
  result->chargeSuccessConfirm();
  settle();
  EXPECT_FALSE(stack->presentedScreen());
}

// Charging again from the result screen lands on the charge screen (the confirmation is
// dropped), which asks for the card's limits once more; the module stays open.
TEST_F(ChargeScreensTest, ChargingAgainReturnsToTheChargeScreenWithFreshLimits) {
  auto sms = submit("100");
  ASSERT_TRUE(sms);
  transport->answer("POST", "/charge/advance", ScriptedTransport::ok());
  transport->answer("GET", "/charge/900", ScriptedTransport::ok({{"orderStatus", 1}, {"chargedAmount", "100"},
                                                                  {"availableAmount", "abc"}}));
  tap(sms->confirmBtn());
  auto result = top<JQChargeSuccessController>();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->result()->text(), "成功充值100.00元");
  EXPECT_EQ(result->availableAmount()->text(), "账户可用余额:0.00元");
  const auto limitsAsked = transport->count("GET", "/chargeLimit/7");
  result->goOnCharge();
  settle();
  EXPECT_EQ(top<JQChargeViewController>(), charge);
  ASSERT_TRUE(charge->navigationStack());
  EXPECT_EQ(charge->navigationStack()->screens().size(), 1u);
  EXPECT_EQ(transport->count("GET", "/chargeLimit/7"), limitsAsked + 1);
  EXPECT_TRUE(stack->presentedScreen());
}

TEST_F(FundsScreensTest, WithdrawalChecksTheAmountAndTellsTheDays) {
  login(true, "500.00");
  entry->presnterWithdrawInterfaceFormViewController(*host);
  settle();
  auto withdraw = top<JQWithdrawController>();
  ASSERT_TRUE(withdraw);
  EXPECT_EQ(withdraw->availableAmount()->text(), "500.00");
  EXPECT_EQ(withdraw->tailNumber()->text(), "尾号0123");
  EXPECT_EQ(withdraw->bankName()->title(), " 中国工商银行");
  // Every notice of a withdrawal in doubt is shown whole in the label, clear of the
  // confirm button as it slides.
  for (const std::string& notice : {std::string(kJQWithdrawEarlierMadeText), std::string(kJQWithdrawUnknownMessage),
                                    jqOutcomeTextAt(kJQWithdrawStillArrivingText, kit::Runtime::current().now())}) {
    withdraw->errorMessage()->setText(notice);
    EXPECT_FALSE(withdraw->errorMessage()->shown().cut) << notice;
    EXPECT_LE(withdraw->errorMessage()->frame().maxY() + 18, withdraw->confirmButton()->frame().minY());
  }
  // Above the single limit: told here, nothing sent.
  withdraw->amountTextfiled()->setText("50000.01");
  withdraw->confirmWithdraw();
  settle();
  EXPECT_EQ(withdraw->errorMessage()->text(), "单笔提现限额为50000元，已超额");
  EXPECT_EQ(transport->count("POST", "/withdraw"), 0u);

  // Everything else goes to the service, which decides: an empty field sends 0.
  transport->answer("GET", "/fund/trade/orders", ScriptedTransport::ok({{"items", json::array()}}));
  transport->answer("POST", "/withdraw", ScriptedTransport::failure("AMOUNT_INVALID", "提现金额不正确"));
  const std::pair<const char*, double> sent[] = {{"", 0.0}, {"abc", 0.0}, {"-1", -1.0}, {"12abc", 12.0}};
  for (const auto& [typed, amount] : sent) {
    withdraw->amountTextfiled()->setText(typed);
    withdraw->confirmWithdraw();
    settle();
    EXPECT_EQ(transport->requests("POST", "/withdraw").back().data, (json{{"bankCardId", 7}, {"amount", amount}})) << typed;
    EXPECT_EQ(withdraw->errorMessage()->message(), "提现金额不正确") << typed;
    EXPECT_FALSE(withdraw->isWaiting());
  }

  transport->answer("POST", "/withdraw", ScriptedTransport::failure("BALANCE_NOT_ENOUGH", "可用余额不足"));
  withdraw->amountTextfiled()->setText("600");
  withdraw->confirmWithdraw();
  settle();
  EXPECT_EQ(withdraw->errorMessage()->message(), "可用余额不足");
  EXPECT_FALSE(withdraw->isWaiting());

  advanceToChinaTime(1500);
  transport->answer("POST", "/withdraw",
                    ScriptedTransport::ok({{"orderId", 3}, {"withdrawAmount", "100.00"}, {"availableAmount", "400.00"}}));
  transport->answer("GET", "/user/profile", ScriptedTransport::ok({{"user", fsProfile(true, "400.00")}}));
  withdraw->amountTextfiled()->setText("100");
  withdraw->confirmWithdraw();
  settle();
  // The balance shown is the partner's after the withdrawal.
  EXPECT_EQ(withdraw->availableAmount()->text(), "400.00");
  EXPECT_EQ(transport->requests("POST", "/withdraw").back().data,
            (json{{"bankCardId", 7}, {"amount", 100.0}}));
  auto alert = kit::Alert::shown();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "订单提交成功");
  EXPECT_EQ(alert->message(), "一个工作日内届时请查看您的银行卡");
  ASSERT_TRUE(alert->press("返回账户"));
  settle();
  EXPECT_FALSE(stack->presentedScreen());

  advanceToChinaTime(1501);
  entry->presnterWithdrawInterfaceFormViewController(*host);
  settle();
  withdraw = top<JQWithdrawController>();
  ASSERT_TRUE(withdraw);
  withdraw->amountTextfiled()->setText("100");
  withdraw->confirmWithdraw();
  settle();
  ASSERT_TRUE(kit::Alert::shown());
  EXPECT_EQ(kit::Alert::shown()->message(), "两个工作日内届时请查看您的银行卡");
}

// The answer to a withdrawal is lost: the screen says the outcome is not known and
// looks for a withdrawal bill newer than the newest before the sending. Without one (the
// bills show none newer, or cannot be had) it stays not known, since a withdrawal held up
// on its way may still be carried out. A confirmation looks again: with no answer it
// sends nothing; still none newer, it sends nothing while the first may still arrive
// (the partner would carry out both) and says from when a new one may go; past that
// time, still none newer, a new withdrawal goes. Every withdrawal carries the module's
// channels in env, and nothing of its own.
TEST_F(FundsScreensTest, ALostWithdrawalIsLookedUpInTheBillsAndNeverSentAgainBlind) {
  JQApiRequestBuilder::setTransactionChannel("sdk_vx");
  JQApiRequestBuilder::setDistributeChannel("sdk_vx");
  const json before = json::array({{{"fundOrderId", 40}, {"amount", 100.0}, {"billType", 2}}});
  const json made = json::array(
      {{{"fundOrderId", 41}, {"amount", 100.0}, {"billType", 2}}, {{"fundOrderId", 40}, {"amount", 100.0}, {"billType", 2}}});
  // The bills may write a withdrawal as money going out.
  const json madeSigned = json::array(
      {{{"fundOrderId", 41}, {"amount", -100.0}, {"billType", 2}}, {{"fundOrderId", 40}, {"amount", -100.0}, {"billType", 2}}});
  enum class Ends { Made, NotFoundYet, Unknown };
  struct Case {
    const char* name;
    std::vector<kit::HttpResponse> bills;  // the baseline, then the lookups
    Ends ends;
  };
  const Case cases[] = {
      {"the bills show the withdrawal", {ScriptedTransport::ok({{"items", before}}), ScriptedTransport::ok({{"items", made}})}, Ends::Made},
      {"the bills show it with a minus sign", {ScriptedTransport::ok({{"items", before}}), ScriptedTransport::ok({{"items", madeSigned}})}, Ends::Made},
      {"the bills show none newer", std::vector<kit::HttpResponse>(5, ScriptedTransport::ok({{"items", before}})), Ends::NotFoundYet},
      {"the bills cannot be had", {ScriptedTransport::ok({{"items", before}}), ScriptedTransport::timedOut()}, Ends::Unknown},
  };
  int member = 1100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case its own member: a withdrawal left in doubt stays with its member.
    login(true, "500.00", ++member);
    entry->presnterWithdrawInterfaceFormViewController(*host);
    settle();
    auto withdraw = top<JQWithdrawController>();
    ASSERT_TRUE(withdraw);
    size_t next = 0;
    transport->on("GET", "/fund/trade/orders", [&](const testing::RecordedRequest&) -> std::optional<kit::HttpResponse> {
      const size_t asked = next++;
      return asked < c.bills.size() ? c.bills[asked] : ScriptedTransport::timedOut();
    });
    transport->answer("POST", "/withdraw", ScriptedTransport::timedOut());
    const size_t sentBefore = transport->count("POST", "/withdraw");
    const kit::TimePoint sentAt = runtime.now();
    withdraw->amountTextfiled()->setText("100");
    withdraw->confirmWithdraw();
    settle();
    EXPECT_EQ(transport->count("POST", "/withdraw"), sentBefore + 1);
    EXPECT_EQ(next, 2u);
    switch (c.ends) {
      case Ends::Made: {
        auto alert = kit::Alert::shown();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "订单提交成功");
        ASSERT_TRUE(alert->press("返回账户"));
        settle();
        break;
      }
      case Ends::NotFoundYet:
      case Ends::Unknown: {
        const std::string line = c.ends == Ends::NotFoundYet
                                     ? jqOutcomeTextAt(kJQWithdrawStillArrivingText, sentAt + kJQMayStillArrive)
                                     : std::string(kJQWithdrawUnknownText);
        EXPECT_EQ(withdraw->errorMessage()->message(), line);
        EXPECT_FALSE(withdraw->isWaiting());
        EXPECT_TRUE(withdraw->eventHandler->outcomeUnknown());
        ASSERT_TRUE(kit::Alert::shown());
        EXPECT_EQ(kit::Alert::shown()->title(), kJQWithdrawUnknownTitle);
        ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
        transport->answer("POST", "/withdraw", ScriptedTransport::ok({{"orderId", 42}}));
        withdraw->confirmWithdraw();
        settle();
        EXPECT_EQ(next, 3u) << "looked up again first";
        if (c.ends == Ends::Unknown) {
          EXPECT_EQ(transport->count("POST", "/withdraw"), sentBefore + 1) << "no answer: nothing sent";
          EXPECT_EQ(withdraw->errorMessage()->message(), line);
          EXPECT_TRUE(withdraw->eventHandler->outcomeUnknown());
          if (kit::Alert::shown()) {
            ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
          }
          break;
        }
        // None newer while it may still arrive: nothing sent, and from when is said.
        EXPECT_EQ(transport->count("POST", "/withdraw"), sentBefore + 1);
        EXPECT_EQ(withdraw->errorMessage()->message(), line);
        EXPECT_TRUE(withdraw->eventHandler->outcomeUnknown());
        ASSERT_TRUE(kit::Alert::shown());
        EXPECT_EQ(kit::Alert::shown()->message(), line);
        ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
        // Past that time, still none newer: a new withdrawal goes, once.
        runtime.advance(sentAt + kJQMayStillArrive - runtime.now());
        withdraw->confirmWithdraw();
        settle();
        EXPECT_EQ(next, 5u) << "looked up, then the newest bill noted";
        const auto sent = transport->requests("POST", "/withdraw");
        ASSERT_EQ(sent.size(), sentBefore + 2) << "a new one";
        for (size_t i = sentBefore; i < sent.size(); ++i) {
          EXPECT_EQ(sent[i].envelope["env"].value("transaction", ""), "sdk_vx");
          EXPECT_EQ(sent[i].envelope["env"].value("distribute", ""), "sdk_vx");
        }
        EXPECT_FALSE(withdraw->eventHandler->outcomeUnknown());
        ASSERT_TRUE(kit::Alert::shown());
        EXPECT_EQ(kit::Alert::shown()->title(), "订单提交成功");
        ASSERT_TRUE(kit::Alert::shown()->press("返回账户"));
        settle();
        break;
      }
    }
    stack->dismiss(false);
    settle();
  }
}

// A withdrawal whose outcome is still unknown when the person closes the screen
// ("稍后查看", then back): the withdrawal screen opened next looks the bills up before
// it sends anything, and finds the withdrawal made. Confirming the same amount is told
// made; another amount is not: the person learns the first went through, and the new
// one goes out only at the next confirmation.
TEST_F(FundsScreensTest, AnUnknownWithdrawalIsLookedUpFromTheNextScreenToo) {
  const json made = json::array(
      {{{"fundOrderId", 41}, {"amount", -100.0}, {"billType", 2}}, {{"fundOrderId", 40}, {"amount", -100.0}, {"billType", 2}}});
  for (const char* typed : {"100", "200"}) {
    SCOPED_TRACE(typed);
    const bool same = std::string(typed) == "100";
    const size_t sent = leaveAWithdrawalOf100InDoubt() - 1;

    transport->answerInTurn("GET", "/fund/trade/orders",
                            {ScriptedTransport::ok({{"items", made}}), ScriptedTransport::ok({{"items", made}})});
    const size_t looked = transport->count("GET", "/fund/trade/orders");
    transport->answer("POST", "/withdraw", ScriptedTransport::ok({{"orderId", 42}}));
    entry->presnterWithdrawInterfaceFormViewController(*host);
    settle();
    auto withdraw = top<JQWithdrawController>();
    ASSERT_TRUE(withdraw);
    EXPECT_TRUE(withdraw->eventHandler->outcomeUnknown());
    EXPECT_EQ(withdraw->availableAmount()->text(), "500.00");
    // The partner's balance after the first withdrawal, which the profile now says.
    transport->answer("GET", "/user/profile", ScriptedTransport::ok({{"user", fsProfile(true, "400.00")}}));
    withdraw->amountTextfiled()->setText(typed);
    withdraw->confirmWithdraw();
    settle();
    EXPECT_EQ(transport->count("GET", "/fund/trade/orders"), looked + 1) << "looked up";
    EXPECT_EQ(transport->count("POST", "/withdraw"), sent + 1) << "nothing sent with the outcome in doubt";
    EXPECT_FALSE(withdraw->eventHandler->outcomeUnknown());
    if (same) {
      closeAWithdrawalMade();
    } else {
      EXPECT_FALSE(kit::Alert::shown()) << "the 200 is not told as made";
      EXPECT_EQ(withdraw->errorMessage()->message(), kJQWithdrawEarlierMadeText);
      EXPECT_FALSE(withdraw->isWaiting());
      EXPECT_EQ(withdraw->availableAmount()->text(), "400.00") << "not the opening balance";
      // Confirmed again, now knowing: the 200 goes out once.
      withdraw->confirmWithdraw();
      settle();
      ASSERT_EQ(transport->count("POST", "/withdraw"), sent + 2);
      EXPECT_EQ(transport->requests("POST", "/withdraw").back().data.value("amount", 0.0), 200.0);
      closeAWithdrawalMade();
    }
  }
}

// A withdrawal in doubt is its member's: another member signing in on the phone neither
// sees it nor clears it, and the first member finds it again.
TEST_F(FundsScreensTest, AnUnknownWithdrawalStaysWithItsMember) {
  ASSERT_EQ(leaveAWithdrawalOf100InDoubt(), 1u);

  // Member 1002: nothing in doubt; the withdrawal goes out after its note. A bills answer
  // without its list is an empty one.
  login(true, "500.00", 1002);
  transport->answer("GET", "/fund/trade/orders", ScriptedTransport::ok(json::object()));
  transport->answer("POST", "/withdraw", ScriptedTransport::ok({{"orderId", 50}}));
  entry->presnterWithdrawInterfaceFormViewController(*host);
  settle();
  auto withdraw = top<JQWithdrawController>();
  ASSERT_TRUE(withdraw);
  EXPECT_FALSE(withdraw->eventHandler->outcomeUnknown());
  withdraw->amountTextfiled()->setText("200");
  withdraw->confirmWithdraw();
  settle();
  EXPECT_EQ(transport->count("POST", "/withdraw"), 2u);
  closeAWithdrawalMade();
  withdraw.reset();

  // Member 1001 again: the withdrawal in doubt is still there.
  login(true, "500.00");
  entry->presnterWithdrawInterfaceFormViewController(*host);
  settle();
  withdraw = top<JQWithdrawController>();
  ASSERT_TRUE(withdraw);
  EXPECT_TRUE(withdraw->eventHandler->outcomeUnknown());
}

// The service refuses a request it has just had (a double tap, a copy) in words of its
// own: the money screens show those words as a refusal, not success and not unknown.
TEST_F(ChargeScreensTest, ARepeatTheServiceRefusesIsShownInItsWords) {
  const char* refusal = "重复提交，请5秒后再试";
  // The confirmation of a charge.
  auto sms = submit("100");
  ASSERT_TRUE(sms);
  transport->answer("POST", "/charge/advance", ScriptedTransport::failure("REPEATED_REQUEST", refusal));
  tap(sms->confirmBtn());
  EXPECT_EQ(sms->errorMessage()->message(), refusal);
  EXPECT_FALSE(sms->isWaiting());
  EXPECT_FALSE(sms->eventHandler->advanceUnknown());
  EXPECT_FALSE(kit::Alert::shown());
  EXPECT_EQ(transport->count("GET", "/charge/900"), 0u) << "nothing to look up";
  // A withdrawal.
  stack->dismiss(false);
  settle();
  entry->presnterWithdrawInterfaceFormViewController(*host);
  settle();
  auto withdraw = top<JQWithdrawController>();
  ASSERT_TRUE(withdraw);
  transport->answer("GET", "/fund/trade/orders", ScriptedTransport::ok({{"items", json::array()}}));
  transport->answer("POST", "/withdraw", ScriptedTransport::failure("REPEATED_REQUEST", refusal));
  withdraw->amountTextfiled()->setText("100");
  withdraw->confirmWithdraw();
  settle();
  EXPECT_EQ(withdraw->errorMessage()->message(), refusal);
  EXPECT_FALSE(withdraw->isWaiting());
  EXPECT_FALSE(withdraw->eventHandler->outcomeUnknown());
  EXPECT_FALSE(kit::Alert::shown()) << "no success alert";
  EXPECT_EQ(transport->count("GET", "/fund/trade/orders"), 1u) << "noted once, nothing looked up";
}

TEST_F(FundsScreensTest, TheCardChangesOnlyWithoutMoneyInTheAccount) {
  login(true, "0.00");
  JQCardManagerWireframe cards;
  auto wireframe = std::make_shared<JQCardManagerWireframe>();
  wireframe->presentBankCardManagerViewfromeViewContrer(*host);
  settle();
  auto manager = top<JQCardManagerController>();
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->bankLastCode()->text(), "尾号0123");
  tap(manager->changeButton());
  EXPECT_TRUE(top<JQBindBankCardController>());
  top<JQBindBankCardController>()->clickGoBack();
  settle();
  EXPECT_EQ(top<JQCardManagerController>(), manager);

  login(true, "0.01");
  tap(manager->changeButton());
  auto alert = kit::Alert::shown();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->buttonTitle(0), "去提现");
  EXPECT_EQ(top<JQCardManagerController>(), manager);
}

TEST_F(FundsScreensTest, GoingToWithdrawFromTheCardManagerReachesTheWithdrawal) {
  login(true, "0.01");
  // Opened from the withdrawal: back to it.
  entry->presnterWithdrawInterfaceFormViewController(*host);
  settle();
  auto withdraw = top<JQWithdrawController>();
  ASSERT_TRUE(withdraw);
  entry->withdrawWireframe->presentBankCardManageInterface();
  settle();
  auto manager = top<JQCardManagerController>();
  ASSERT_TRUE(manager);
  tap(manager->changeButton());
  ASSERT_TRUE(kit::Alert::shown());
  ASSERT_TRUE(kit::Alert::shown()->press("去提现"));
  settle();
  EXPECT_EQ(top<JQWithdrawController>(), withdraw);
  withdraw->navigationStack()->dismiss(false);
  settle();

  // Opened elsewhere: the withdrawal opens over it.
  auto wireframe = std::make_shared<JQCardManagerWireframe>();
  wireframe->presentBankCardManagerViewfromeViewContrer(*host);
  settle();
  manager = top<JQCardManagerController>();
  ASSERT_TRUE(manager);
  tap(manager->changeButton());
  ASSERT_TRUE(kit::Alert::shown());
  ASSERT_TRUE(kit::Alert::shown()->press("去提现"));
  settle();
  auto presented = std::dynamic_pointer_cast<kit::NavigationStack>(manager->presentedScreen());
  ASSERT_TRUE(presented);
  EXPECT_TRUE(std::dynamic_pointer_cast<JQWithdrawController>(presented->topScreen()));
}

TEST_F(FundsScreensTest, TheAgreementTickLooksTickedOrNot) {
  auto form = openBinding(false);
  ASSERT_TRUE(form);
  auto tick = form->protocolTick();
  ASSERT_TRUE(tick);
  ASSERT_TRUE(tick->isSelected());
  kit::Driver driver;
  const kit::Image ticked = driver.screenshot();
  tap(tick);
  ASSERT_FALSE(tick->isSelected());
  const kit::Image unticked = driver.screenshot();
  ASSERT_EQ(ticked.pixels().size(), unticked.pixels().size());
  EXPECT_FALSE(std::equal(ticked.pixels().begin(), ticked.pixels().end(), unticked.pixels().begin()))
      << "the two states are drawn apart";
}


// The person leaves the confirmation ("返回") while its code is on its way, and the
// charge lands after: credited, failed at the bank, or refused. It is told where the
// person next meets the charge: at once on the charge screen when that is where the
// person went back to; on the charge screen opened again when the module was closed
// meanwhile. Once told (and closed) it is not told again, and the next charge goes
// without looking the earlier one up.
TEST_F(ChargeScreensTest, AChargeThatLandsAfterThePersonLeftIsToldWhereTheChargeIsNextMet) {
  struct Case {
    const char* name;
    kit::HttpResponse confirmation;  // the answer to POST /charge/advance, held until the person left
    kit::HttpResponse order;         // GET /charge/900
    bool closedModule;               // the person closed the module too
    std::string told;
  };
  const kit::HttpResponse credited =
      ScriptedTransport::ok({{"orderStatus", 1}, {"chargedAmount", "1000.00"}, {"availableAmount", "11000.00"}});
  const Case cases[] = {
      {"credited, back on the charge screen", ScriptedTransport::ok(), credited, false,
       "上一笔充值1000.00元已到账，账户可用余额11000.00元"},
      {"credited, module closed", ScriptedTransport::ok(), credited, true,
       "上一笔充值1000.00元已到账，账户可用余额11000.00元"},
      {"failed at the bank", ScriptedTransport::ok(), ScriptedTransport::ok({{"orderStatus", 2}}), false,
       kJQChargeEarlierEndedText},
      {"code refused, module closed", ScriptedTransport::failure("NOT_SUPPORT_CARD", "卡"), credited, true,
       std::string(kJQChargeEarlierEndedText) + "：不支持的卡类型，请务必使用储蓄卡"},
  };
  int member = 1300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    login(true, "10000.00", ++member);
    openCharge();
    ASSERT_TRUE(charge);
    auto sms = submit("1000");
    ASSERT_TRUE(sms);
    transport->on("POST", "/charge/advance", [](const testing::RecordedRequest&) { return std::nullopt; });
    transport->answer("GET", "/charge/900", c.order);
    sms->verifyCodeTextField()->setText("246810");
    tap(sms->confirmBtn());
    sms->clickGoBack();
    settle();
    sms.reset();
    ASSERT_EQ(top<JQChargeViewController>(), charge);
    if (c.closedModule) {
      stack->dismiss(false);
      settle();
    }
    ASSERT_TRUE(transport->replyPending("POST", "/charge/advance", c.confirmation));
    settle();
    if (c.closedModule) {
      EXPECT_FALSE(kit::Alert::shown()) << "nobody to tell where the person is";
      EXPECT_TRUE(JQLateNews::isKept(kJQLateCharge));
      openCharge();
      ASSERT_TRUE(charge);
    }
    auto alert = kit::Alert::shown();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), kJQChargeLateTitle);
    EXPECT_EQ(alert->message(), c.told);
    ASSERT_TRUE(alert->press(JQLateNewsTeller::kDismiss));
    settle();
    EXPECT_FALSE(JQLateNews::isKept(kJQLateCharge));
    // Told once: the charge screen shown again says nothing more.
    openCharge();
    ASSERT_TRUE(charge);
    EXPECT_FALSE(kit::Alert::shown());
    // The next charge goes at once: the earlier one is settled.
    const size_t asked = transport->count("GET", "/charge/900");
    transport->answer("POST", "/charge", ScriptedTransport::ok({{"orderId", 901}, {"ticket", "c-2"}}));
    charge->amountTextfield()->setText("500");
    tap(charge->confirmBtn());
    EXPECT_EQ(transport->count("GET", "/charge/900"), asked);
    EXPECT_TRUE(top<JQChargeAdvanceController>());
  }
}

// A charge left not known (its confirmation's answer and lookup lost, and the person
// looked later and closed the module) is looked up when the charge screen next shows,
// before anything is typed: credited meanwhile, it is told there, and the next charge
// goes without looking it up again; still under way, nothing is said until a charge is
// confirmed, which looks it up first.
TEST_F(ChargeScreensTest, AChargeInDoubtIsLookedUpAndToldWhenTheChargeScreenShowsAgain) {
  auto sms = confirmationLostWithItsLookUp();
  ASSERT_TRUE(sms);
  sms->clickGoBack();
  settle();
  sms.reset();
  stack->dismiss(false);
  settle();
  transport->answer("GET", "/charge/900", ScriptedTransport::ok({{"orderStatus", 0}}));
  openCharge();
  ASSERT_TRUE(charge);
  EXPECT_FALSE(kit::Alert::shown()) << "still under way: nothing to tell yet";
  transport->answer("GET", "/charge/900", ScriptedTransport::ok({{"orderStatus", 1}, {"chargedAmount", "1000.00"},
                                                                  {"availableAmount", "11000.00"}}));
  const size_t asked = transport->count("GET", "/charge/900");
  openCharge();
  ASSERT_TRUE(charge);
  EXPECT_EQ(transport->count("GET", "/charge/900"), asked + 1);
  ASSERT_TRUE(kit::Alert::shown());
  EXPECT_EQ(kit::Alert::shown()->message(), "上一笔充值1000.00元已到账，账户可用余额11000.00元");
  ASSERT_TRUE(kit::Alert::shown()->press(JQLateNewsTeller::kDismiss));
  settle();
  transport->answer("POST", "/charge", ScriptedTransport::ok({{"orderId", 901}, {"ticket", "c-2"}}));
  charge->amountTextfield()->setText("500");
  tap(charge->confirmBtn());
  EXPECT_EQ(transport->count("GET", "/charge/900"), asked + 1);
  EXPECT_TRUE(top<JQChargeAdvanceController>());
}

// A charge told late is the member's: another member signing in is told nothing of it,
// and its member is told it on coming back.
TEST_F(ChargeScreensTest, AChargeToldLateIsToldToItsMemberOnly) {
  ASSERT_TRUE(charge);
  stack->dismiss(false);
  settle();
  JQLateNews::keep(kJQLateCharge, kJQChargeLateTitle, "上一笔充值1000.00元已到账");
  login(true, "10000.00", 1002);
  EXPECT_FALSE(JQLateNews::isKept(kJQLateCharge));
  openCharge();
  EXPECT_FALSE(kit::Alert::shown());
  login(true, "10000.00", 1001);
  openCharge();
  ASSERT_TRUE(kit::Alert::shown());
  EXPECT_EQ(kit::Alert::shown()->message(), "上一笔充值1000.00元已到账");
}

// A withdrawal made or refused after the person closed its screen is told on the
// withdrawal screen opened next.
TEST_F(FundsScreensTest, AWithdrawalThatLandsAfterTheScreenClosedIsToldOnTheNextOne) {
  advanceToChinaTime(1400);
  const std::pair<kit::HttpResponse, std::string> cases[] = {
      {ScriptedTransport::ok({{"orderId", 3}, {"withdrawAmount", "100.00"}, {"availableAmount", "400.00"}}),
       "上一笔提现100.00元已提交成功，一个工作日内届时请查看您的银行卡"},
      {ScriptedTransport::failure("BALANCE_NOT_ENOUGH", "可用余额不足"), "上一笔提现未成功：可用余额不足"},
  };
  for (const auto& [answer, told] : cases) {
    SCOPED_TRACE(told);
    login(true, "500.00");
    transport->answer("GET", "/fund/trade/orders", ScriptedTransport::ok({{"items", json::array()}}));
    transport->on("POST", "/withdraw", [](const testing::RecordedRequest&) { return std::nullopt; });
    entry->presnterWithdrawInterfaceFormViewController(*host);
    settle();
    auto withdraw = top<JQWithdrawController>();
    ASSERT_TRUE(withdraw);
    withdraw->amountTextfiled()->setText("100");
    withdraw->confirmWithdraw();
    settle();
    withdraw->clickGoBack();
    settle();
    ASSERT_FALSE(stack->presentedScreen());
    ASSERT_TRUE(transport->replyPending("POST", "/withdraw", answer));
    settle();
    EXPECT_FALSE(kit::Alert::shown()) << "the screen it was sent from has gone";
    entry->presnterWithdrawInterfaceFormViewController(*host);
    settle();
    ASSERT_TRUE(kit::Alert::shown());
    EXPECT_EQ(kit::Alert::shown()->title(), kJQWithdrawLateTitle);
    EXPECT_EQ(kit::Alert::shown()->message(), told);
    ASSERT_TRUE(kit::Alert::shown()->press(JQLateNewsTeller::kDismiss));
    settle();
    stack->dismiss(false);
    settle();
  }
}

// The card manager opened from the withdrawal changes the card: back on the withdrawal
// the card bound now is shown, and a withdrawal goes to it.
TEST_F(FundsScreensTest, TheWithdrawalShowsAndSendsTheCardBoundNow) {
  login(true, "0.00");
  entry->presnterWithdrawInterfaceFormViewController(*host);
  settle();
  auto withdraw = top<JQWithdrawController>();
  ASSERT_TRUE(withdraw);
  EXPECT_EQ(withdraw->tailNumber()->text(), "尾号0123");
  entry->withdrawWireframe->presentBankCardManageInterface();
  settle();
  ASSERT_TRUE(top<JQCardManagerController>());
  // What a binding confirmed from the manager does: the new card is the user's, and the
  // profile asked again brings it (and a balance) too.
  const JQBankCard changed{.cardNo = "6222020200117665", .bankName = "中国建设银行", .bankCode = "CCB",
                           .mobile = "13911112222", .cardId = 8};
  json profile = fsProfile(true, "300.00");
  profile["bankCard"] = {{"cardId", 8}, {"cardNo", "6222020200117665"}, {"bankName", "中国建设银行"},
                         {"bankCode", "CCB"}, {"mobile", "13911112222"}};
  transport->answer("GET", "/user/profile", ScriptedTransport::ok({{"user", profile}}));
  jqUpdateCurrentUser([&changed](JQUser& user) { user.bankCard = changed; });
  JQUser::notifyShouldBeUpdated();
  settle();
  top<JQCardManagerController>()->clickGoBack();
  settle();
  ASSERT_EQ(top<JQWithdrawController>(), withdraw);
  EXPECT_EQ(withdraw->tailNumber()->text(), "尾号7665");
  EXPECT_EQ(withdraw->bankName()->title(), " 中国建设银行");
  EXPECT_EQ(withdraw->availableAmount()->text(), "300.00");
  transport->answer("GET", "/fund/trade/orders", ScriptedTransport::ok({{"items", json::array()}}));
  transport->answer("POST", "/withdraw", ScriptedTransport::failure("BALANCE_NOT_ENOUGH", "可用余额不足"));
  withdraw->amountTextfiled()->setText("100");
  withdraw->confirmWithdraw();
  settle();
  ASSERT_EQ(transport->count("POST", "/withdraw"), 1u);
  EXPECT_EQ(transport->requests("POST", "/withdraw").back().data["bankCardId"], 8);
}

}  // namespace
}  // namespace stock
