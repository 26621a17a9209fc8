// The funds screens end to end against the partner simulator on loopback, over real
// HTTP: a member without a card binds one by SMS (a wrong code refused), charges
// 1000.00 (polled until credited, once), withdraws 100.00, finds both in the bills and
// the messages, and cannot change the card while money remains.
#include "sim/partner/PartnerSimulator.h"

#include "kit/ui/Alert.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"
#include "stock/account/JQAccountLists.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQSessionManager.h"
#include "stock/funds/JQWithdraw.h"
#include "stock/shell/JQNavigationController.h"

#include "../support/StockFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace stock {
namespace {

using namespace std::chrono_literals;

class FundsEndToEnd : public ::testing::Test {
protected:
  FundsEndToEnd() {
    std::filesystem::create_directories(root);
    options.smsCode = "246810";
    options.stockCount = 100;
    options.clock = [] {
      return kit::Runtime::exists() ? std::chrono::system_clock::time_point(kit::Runtime::current().now())
                                    : std::chrono::system_clock::time_point(kStart);
    };
  }
  ~FundsEndToEnd() override { std::filesystem::remove_all(root); }

  // Turns the run loop (HTTP answers arrive there), drains the queues and lets virtual
  // time pass (the charge is polled every 3 seconds) until done.
  bool waitFor(kit::Runtime& runtime, const std::function<bool()>& done) {
    for (int i = 0; i < 400; ++i) {
      runtime.drain();
      if (done()) return true;
      runtime.runLoop().runUntil(done, 10ms);
      runtime.advance(200ms);
    }
    return false;
  }
  template <class T>
  static std::shared_ptr<T> topOf(const std::shared_ptr<kit::NavigationStack>& stack) {
    auto presented = std::dynamic_pointer_cast<kit::NavigationStack>(stack->presentedScreen());
    return std::dynamic_pointer_cast<T>((presented ? presented : stack)->topScreen());
  }

  static inline const kit::TimePoint kStart = testing::chinaMidnight() + 10h;
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("stock-funds-e2e-" + std::to_string(::getpid()));
  sim::PartnerSimulatorOptions options;
};

TEST_F(FundsEndToEnd, BindChargeWithdrawAndFindThemInBillsAndMessages) {
  sim::PartnerSimulator partner(options);
  ASSERT_TRUE(partner.start(0)) << partner.lastError();
  std::ofstream(root / "tarnwel.conf") << "partner.host = 127.0.0.1\npartner.port = " << partner.port() << "\n";
  kit::RuntimeOptions runtimeOptions;
  runtimeOptions.root = root;
  runtimeOptions.configFile = root / "tarnwel.conf";
  runtimeOptions.start = kStart;
  runtimeOptions.resources = TARNWEL_SOURCE_DIR "/resources";
  kit::Runtime runtime(runtimeOptions);
  JQContext context;
  kit::UiContext ui;
  JQApi::start();
  context.session().setKey(kJQSessionKey);
  std::optional<JQApiResponse> login;
  JQSessionManager::sharedInstance().loginMember(4242, *sim::issuePartnerMemberToken(4242, sim::kDefaultPartnerMemberKey), "sdk_vx", [&](const JQApiResponse& r) { login = r; });
  ASSERT_TRUE(waitFor(runtime, [&] { return login.has_value(); }));
  ASSERT_TRUE(login->succeeded()) << login->message;
  ASSERT_FALSE(JQUser::currentUser()->bankCardBinded);

  auto host = std::make_shared<JQMyViewController>();
  auto stack = std::make_shared<JQNavigationController>();
  stack->setScreens({host}, false);
  ui.window()->setRootScreen(stack);
  auto entry = std::make_shared<JQChargeWithdrwaDependences>();

  // 1. Charging asks for a card: region, bank, the form, a wrong code, the right one.
  entry->presenterChargeInterfaceFromViewController(*host);
  runtime.advance(1s);
  auto form = topOf<JQBindBankCardController>(stack);
  ASSERT_TRUE(form);
  form->eventHandler->showBankCardRegional();
  std::shared_ptr<JQRegionSelectorController> region;
  ASSERT_TRUE(waitFor(runtime, [&] {
    region = topOf<JQRegionSelectorController>(stack);
    return region && !region->provinces().empty();
  }));
  region->didSelectRow(*region->tableView(), {0, 0});  // 北京市
  ASSERT_TRUE(waitFor(runtime, [&] { return topOf<JQBindBankCardController>(stack) == form; }));
  form->eventHandler->showBankCarSource();
  std::shared_ptr<JQBankSelectorController> banks;
  ASSERT_TRUE(waitFor(runtime, [&] {
    banks = topOf<JQBankSelectorController>(stack);
    return banks && !banks->banks().empty();
  }));
  banks->didSelectRow(*banks->tableView(), {0, 0});  // 中国工商银行
  ASSERT_TRUE(waitFor(runtime, [&] { return topOf<JQBindBankCardController>(stack) == form; }));
  form->cardNo()->setText("6222021234567890123");
  form->mobile()->setText("13912345678");
  form->nextStep();
  std::shared_ptr<JQAdvanceBindCardController> sms;
  ASSERT_TRUE(waitFor(runtime, [&] { return (sms = topOf<JQAdvanceBindCardController>(stack)) != nullptr; }));
  sms->vCode()->setText("111111");
  sms->clickCofirm();
  ASSERT_TRUE(waitFor(runtime, [&] { return sms->info()->message() == "验证码错误"; }));
  sms->vCode()->setText("246810");
  sms->clickCofirm();
  std::shared_ptr<JQChargeViewController> charge;
  ASSERT_TRUE(waitFor(runtime, [&] {
    charge = topOf<JQChargeViewController>(stack);
    return charge && charge->errorMessage()->message().starts_with("首次充值限额");
  }));
  EXPECT_EQ(charge->bankLastCode()->text(), "尾号0123");
  ASSERT_TRUE(JQUser::currentUser()->bankCard);

  // 2. Charge 1000.00: confirmed by code and polled until credited.
  charge->amountTextfield()->setText("1000");
  charge->clickCharge();
  std::shared_ptr<JQChargeAdvanceController> confirm;
  ASSERT_TRUE(waitFor(runtime, [&] { return (confirm = topOf<JQChargeAdvanceController>(stack)) != nullptr; }));
  confirm->verifyCodeTextField()->setText("246810");
  confirm->submitChargeConfirm();
  std::shared_ptr<JQChargeSuccessController> result;
  ASSERT_TRUE(waitFor(runtime, [&] { return (result = topOf<JQChargeSuccessController>(stack)) != nullptr; }));
  EXPECT_EQ(result->result()->text(), "成功充值1000.00元");
  EXPECT_EQ(result->availableAmount()->text(), "账户可用余额:11000.00元");
  ASSERT_TRUE(waitFor(runtime, [&] { return JQUser::currentUser()->availableBalance == "11000.00"; }));
  result->onConfirm();
  ASSERT_TRUE(waitFor(runtime, [&] { return !stack->presentedScreen(); }));

  // 3. Withdraw 100.00.
  entry->presnterWithdrawInterfaceFormViewController(*host);
  std::shared_ptr<JQWithdrawController> withdraw;
  ASSERT_TRUE(waitFor(runtime, [&] { return (withdraw = topOf<JQWithdrawController>(stack)) != nullptr; }));
  withdraw->amountTextfiled()->setText("100");
  withdraw->confirmWithdraw();
  ASSERT_TRUE(waitFor(runtime, [&] { return kit::Alert::shown() && kit::Alert::shown()->title() == "订单提交成功"; }));
  kit::Alert::shown()->press("返回账户");
  ASSERT_TRUE(waitFor(runtime, [&] { return JQUser::currentUser()->availableBalance == "10900.00"; }));

  // 4. No card change while money remains: the service refuses it too.
  stack->popToRoot(false);
  auto cards = std::make_shared<JQCardManagerWireframe>();
  cards->presentBankCardManagerViewfromeViewContrer(*host);
  runtime.advance(1s);
  auto manager = topOf<JQCardManagerController>(stack);
  ASSERT_TRUE(manager);
  manager->changeBankCard();
  runtime.advance(1s);
  ASSERT_TRUE(kit::Alert::shown());
  EXPECT_EQ(kit::Alert::shown()->title(), "提示");
  kit::Alert::shown()->press("去提现");

  // 5. Both movements are in the bills (and the withdrawal alone under its type), and
  // the binding, the charge and the withdrawal in the messages.
  stack->popToRoot(false);
  JQAccountHistoryWireframe().presentAccountHistoryInterfaceFormViewController(*host);
  std::shared_ptr<JQAccountHistoryController> bills;
  ASSERT_TRUE(waitFor(runtime, [&] {
    bills = topOf<JQAccountHistoryController>(stack);
    return bills && !bills->listData().months().empty();
  }));
  ASSERT_EQ(bills->listData().months()[0].rows.size(), 2u);
  EXPECT_EQ(bills->listData().months()[0].rows[0].amountInt, "-100");
  EXPECT_EQ(bills->listData().months()[0].rows[1].amountInt, "+1000");
  bills->chooseBillType(2);
  ASSERT_TRUE(waitFor(runtime, [&] {
    return !bills->paging().isLoading() && bills->listData().months().size() == 1 &&
           bills->listData().months()[0].rows.size() == 1;
  }));
  EXPECT_EQ(bills->listData().months()[0].rows[0].name, "提现");

  JQMessageCenterWireframe().presentMessageCenterInNavigationController(*stack);
  std::shared_ptr<JQMessageCenterViewController> messages;
  ASSERT_TRUE(waitFor(runtime, [&] {
    messages = topOf<JQMessageCenterViewController>(stack);
    return messages && messages->messageVO().dateCount() > 0;
  }));
  const auto& today = messages->messageVO().messagesOfDate(messages->messageVO().messageDates()[0]);
  ASSERT_EQ(today.size(), 3u);
  EXPECT_EQ(today[0].title, "提现申请已受理");
  EXPECT_EQ(today[1].title, "充值成功");
  EXPECT_EQ(today[2].title, "银行卡绑定成功");
  JQApi::shutdown();
  runtime.drain();
}

}  // namespace
}  // namespace stock
