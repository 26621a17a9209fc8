// The funds screens end to end against the partner simulator on loopback, over real
// HTTP: a member without a card binds one by SMS (a wrong code refused), charges
// 1000.00 (polled until credited, once), withdraws 100.00, finds both in the bills and
// the messages, and cannot change the card while money remains.
#include "sim/partner/PartnerSimulator.h"
#include "sim/partner/StockCatalogue.h"

#include "kit/core/Defaults.h"
#include "kit/ui/Alert.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/Toast.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"
#include "stock/account/JQAccountLists.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQSessionManager.h"
#include "stock/foundation/JQStockManager.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQValue.h"
#include "stock/funds/JQWithdraw.h"
#include "stock/screen/JQNavigationController.h"
#include "stock/trade/JQOrderDetail.h"
#include "stock/trade/JQTrade.h"
#include "stock/trade/JQWfdSelector.h"
#include "stock/views/JQColorButton.h"
#include "stock/views/JQMoneyOutcome.h"

#include "PartnerEndToEndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <unistd.h>

namespace stock {
namespace {

using namespace std::chrono_literals;

class FundsEndToEnd : public PartnerEndToEndFixture {};

TEST_F(FundsEndToEnd, BindChargeWithdrawAndFindThemInBillsAndMessages) {
  sim::PartnerSimulator partner(options);
  ASSERT_TRUE(partner.start(0)) << partner.lastError();
  std::unique_ptr<Member> m = signIn(partner, 4242);
  ASSERT_TRUE(m);
  kit::Runtime& runtime = *m->runtime;
  const auto& host = m->host;
  const auto& stack = m->stack;
  const auto& entry = m->entry;
  ASSERT_FALSE(JQUser::currentUser()->bankCardBinded);

  // 1. Charging asks for a card: region, bank, the form, a wrong code, the right one.
  std::shared_ptr<JQChargeViewController> charge = bindFromCharge(runtime, stack, host, *entry);
  ASSERT_TRUE(charge);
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
  result->chargeSuccessConfirm();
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
  runtime.advance(1s);
  // It leads to the withdrawal, opened over the manager; left again at once.
  auto withdrawal = std::dynamic_pointer_cast<kit::NavigationStack>(manager->presentedScreen());
  ASSERT_TRUE(withdrawal);
  EXPECT_TRUE(std::dynamic_pointer_cast<JQWithdrawController>(withdrawal->topScreen()));
  withdrawal->dismiss(false);
  runtime.advance(1s);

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
}

// The answer to a money request is lost after the partner carried it out, after its
// headers or before any byte: the screen looks it up (the charge order, the
// withdrawal bills), tells the member it went through, and the balance moved once.
TEST_F(FundsEndToEnd, ALostAnswerToAMoneyRequestIsLookedUpAndMovesTheMoneyOnce) {
  struct Case {
    const char* path;
    bool closeBeforeAnyByte;
    int64_t availableFen;  // after the request; for a buy, less the deposit and fee of the one order
  };
  const Case cases[] = {
      {"/charge/advance", false, 1100000},
      {"/withdraw", false, 990000},
      {"/charge/advance", true, 1100000},
      {"/withdraw", true, 990000},
      {"/stock/buy", false, 1000000},
      {"/stock/buy", true, 1000000},
      {"/mainOrder/%ld/sell", false, 1000000},
      {"/mainOrder/%ld/sell", true, 1000000},
  };
  int32_t member = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.closeBeforeAnyByte ? " closed before any byte" : " lost after the headers"));
    sim::PartnerSimulatorOptions faulty = options;
    faulty.openAllHours = true;  // a buy is taken at any hour
    (c.closeBeforeAnyByte ? faulty.closeBeforeReply : faulty.dropReplyAfter) = c.path;
    sim::PartnerSimulator partner(faulty);
    std::atomic<int> sales{0};
    partner.onLog = [&](const std::string& line) { sales += line.starts_with("PUT /mainOrder/") && line.find("/sell") != std::string::npos; };
    ASSERT_TRUE(partner.start(0)) << partner.lastError();
    std::unique_ptr<Member> m = signIn(partner, ++member);
    ASSERT_TRUE(m);
    kit::Runtime& runtime = *m->runtime;
    const auto& host = m->host;
    const auto& stack = m->stack;
    const auto& entry = m->entry;
    std::shared_ptr<JQChargeViewController> charge = bindFromCharge(runtime, stack, host, *entry);
    ASSERT_TRUE(charge);

    if (std::string(c.path) == "/charge/advance") {
      charge->amountTextfield()->setText("1000");
      charge->clickCharge();
      std::shared_ptr<JQChargeAdvanceController> confirm;
      ASSERT_TRUE(waitFor(runtime, [&] { return (confirm = topOf<JQChargeAdvanceController>(stack)) != nullptr; }));
      confirm->verifyCodeTextField()->setText("246810");
      confirm->submitChargeConfirm();
      std::shared_ptr<JQChargeSuccessController> result;
      ASSERT_TRUE(waitFor(runtime, [&] { return (result = topOf<JQChargeSuccessController>(stack)) != nullptr; }))
          << confirm->errorMessage()->message();
      EXPECT_EQ(result->result()->text(), "成功充值1000.00元");
      // Confirming again on the confirmation sends no second code.
      confirm->submitChargeConfirm();
      runtime.advance(1s);
    } else if (std::string(c.path) != "/withdraw") {
      std::optional<Selling> selling = openSelectorOnACheapStock(*m, member);
      ASSERT_TRUE(selling);
      const JQStock& stock = selling->stock;
      const auto& selector = selling->selector;
      const auto [availableBefore, frozenBefore] = partner.balancesOf(member);
      confirmBuy(*m, *selector);
      // Looked up in the holdings, the buy is found: the member is back on the account.
      ASSERT_TRUE(waitFor(runtime, [&] { return stack->topScreen() == host; }))
          << (kit::Toast::shown() ? kit::Toast::shown()->text() : "no toast");
      // One held order, and the deposit and fee of one order moved.
      std::optional<JQApiResponse> held;
      JQWfdSelectorManager().loadHoldingOrders([&](const JQApiResponse& r) { held = r; });
      ASSERT_TRUE(waitFor(runtime, [&] { return held.has_value(); }));
      ASSERT_TRUE(held->succeeded());
      EXPECT_EQ(held->response["items"].size(), 1u);
      const auto [availableAfter, frozenAfter] = partner.balancesOf(member);
      EXPECT_GT(frozenAfter, frozenBefore);
      EXPECT_LT(availableAfter, availableBefore);
      EXPECT_LT(availableBefore - availableAfter, (frozenAfter - frozenBefore) * 2) << "one deposit, not two";
      if (std::string(c.path) == "/stock/buy") continue;

      // The sale of the order, once it is held: its answer is lost after the partner took
      // it; the detail is read again and shows the order selling, and selling again sends
      // nothing.
      // The order as the holdings list it, as the tab opens its detail.
      JQStockOrder order = firstHeldOnceSellable(runtime);
      ASSERT_NE(order.orderId, 0) << "the order became sellable";
      EXPECT_EQ(order.orderId, jqvalue::longValue(held->response["items"][0]["orderId"]));
      EXPECT_EQ(order.stockCode(), stock.stockCode);
      auto wireframe = std::make_shared<JQOrderDetailWireframe>();
      wireframe->presentOrderDetailFormViewController(*host, order);
      std::shared_ptr<JQOrderDetailController> detail;
      ASSERT_TRUE(waitFor(runtime, [&] {
        detail = wireframe->orderDetailController();
        return detail && detail->vo();
      }));
      detail->clickSellOperate();
      ASSERT_TRUE(kit::Alert::shown());
      kit::Alert::shown()->press("确定");
      // The lookup toast shows until the holdings answer; on a busy machine that answer
      // may come within the same turn as the lost reply, and the toast is gone at once.
      ASSERT_TRUE(waitFor(runtime, [&] {
        return (kit::Toast::shown() && kit::Toast::shown()->text() == kJQSellCheckingText) ||
               (detail->vo() && !detail->vo()->sellable);
      })) << (kit::Toast::shown() ? kit::Toast::shown()->text() : "no toast");
      // The detail read again shows the order selling: nothing is offered to sell again.
      ASSERT_TRUE(waitFor(runtime, [&] { return detail->vo() && !detail->vo()->sellable; }));
      EXPECT_FALSE(detail->sellBtn()->isEnabled());
      runtime.advance(options.priceTick + 1s);
      std::optional<JQApiResponse> after;
      JQWfdSelectorManager().loadHoldingOrders([&](const JQApiResponse& r) { after = r; });
      ASSERT_TRUE(waitFor(runtime, [&] { return after.has_value(); }));
      EXPECT_EQ(sales.load(), 1);
      // Sold once: the order has left the holdings and its deposit was released once.
      EXPECT_TRUE(after->response["items"].empty()) << after->response.dump();
      EXPECT_EQ(partner.balancesOf(member).second, frozenBefore);
      continue;
    } else {
      stack->popToRoot(false);
      stack->dismiss(false);
      entry->presnterWithdrawInterfaceFormViewController(*host);
      std::shared_ptr<JQWithdrawController> withdraw;
      ASSERT_TRUE(waitFor(runtime, [&] { return (withdraw = topOf<JQWithdrawController>(stack)) != nullptr; }));
      withdraw->amountTextfiled()->setText("100");
      withdraw->confirmWithdraw();
      ASSERT_TRUE(waitFor(runtime, [&] { return kit::Alert::shown() && kit::Alert::shown()->title() == "订单提交成功"; }))
          << withdraw->errorMessage()->message();
      kit::Alert::shown()->press("返回账户");
      runtime.advance(1s);
    }
    EXPECT_EQ(partner.balancesOf(member).first, c.availableFen);
  }
}

// The service goes away at the confirmation of every money screen: before the request
// (nothing done) or right after it was carried out (its answer lost). The lookup gets
// no answer either; the person leaves the alert with "稍后查看"; the service comes back
// and the person confirms again. The lookup runs first; then it is either paid, or paid
// once: never a dead button, never two movements.
TEST_F(FundsEndToEnd, TheServiceGoneAtTheConfirmationEndsPaidOrPaidOnceWhenItIsBack) {
  enum class Screen { Charge, Withdraw, Buy, Sell };
  struct Case {
    Screen screen;
    const char* name;
    // The log line of the partner's after which it is down: the request noted before the
    // money request (so the money request finds it down), or the money request itself
    // (carried out, its answer lost); empty: down from the confirmation on.
    const char* downAfter;
    // Carried out: the money request's answer is lost on the way (its path).
    const char* lostAnswerOf;
  };
  // A withdrawal, a buy or a sale lost before the partner had it ("…, down before") is
  // not in the bills, the holdings or the order: once the partner is back, the next
  // confirmation looks it up. A sale goes again at once (the partner sells an order
  // once); a withdrawal or a buy, which the partner would carry out twice, goes again
  // only once the time it may still arrive in has passed, and the person is told so
  // meanwhile. Either way it is made once.
  const Case cases[] = {
      {Screen::Charge, "charge, down before", "", ""},
      {Screen::Charge, "charge, down after", "POST /charge/advance 200", "/charge/advance"},
      {Screen::Withdraw, "withdraw, down before", "GET /fund/trade/orders 200", ""},
      {Screen::Withdraw, "withdraw, down after", "POST /withdraw 200", "/withdraw"},
      {Screen::Buy, "buy, down before", "GET /stockOrderList/holding 200", ""},
      {Screen::Buy, "buy, down after", "POST /stock/buy 200", "/stock/buy"},
      {Screen::Sell, "sale, down before", "", ""},
      {Screen::Sell, "sale, down after", "PUT /mainOrder/", "/mainOrder/%ld/sell"},
  };
  int32_t member = 6000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path outage = root / "partner-down";
    std::filesystem::remove(outage);
    sim::PartnerSimulatorOptions down = options;
    down.openAllHours = true;  // a buy and a sale are taken at any hour
    down.outageFile = outage.string();
    down.dropReplyAfter = c.lostAnswerOf;
    sim::PartnerSimulator partner(down);
    std::atomic<bool> armed{false};
    std::atomic<int> moneyRequests{0};
    const std::string downAfter = c.downAfter;
    partner.onLog = [&](const std::string& line) {
      for (const char* money : {"POST /charge/advance 200", "POST /withdraw 200", "POST /stock/buy 200", "PUT /mainOrder/"})
        moneyRequests += line.starts_with(money) && line.find(" 200 ") != std::string::npos;
      if (armed && !downAfter.empty() && line.starts_with(downAfter) && line.find(" 200 ") != std::string::npos) {
        armed = false;
        std::ofstream(outage) << "down\n";
      }
    };
    ASSERT_TRUE(partner.start(0)) << partner.lastError();
    std::unique_ptr<Member> m = signIn(partner, ++member);
    ASSERT_TRUE(m);
    kit::Runtime& runtime = *m->runtime;
    const auto& stack = m->stack;
    std::shared_ptr<JQChargeViewController> charge = bindFromCharge(runtime, stack, m->host, *m->entry);
    ASSERT_TRUE(charge);
    auto goDown = [&] {
      if (downAfter.empty()) std::ofstream(outage) << "down\n";
      else armed = true;
    };
    // The alert of an outcome not known; the person looks later.
    auto leaveTheUnknown = [&](const char* title) {
      ASSERT_TRUE(waitFor(runtime, [&] { return kit::Alert::shown() && kit::Alert::shown()->title() == title; }))
          << (kit::Alert::shown() ? kit::Alert::shown()->title() : "no alert");
      ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
      std::filesystem::remove(outage);
      runtime.advance(1s);
    };
    std::optional<Selling> selling;
    const auto [availableBefore, frozenBefore] = partner.balancesOf(member);
    const int requestsBefore = moneyRequests;
    switch (c.screen) {
      case Screen::Charge: {
        charge->amountTextfield()->setText("1000");
        charge->clickCharge();
        std::shared_ptr<JQChargeAdvanceController> confirm;
        ASSERT_TRUE(waitFor(runtime, [&] { return (confirm = topOf<JQChargeAdvanceController>(stack)) != nullptr; }));
        confirm->verifyCodeTextField()->setText("246810");
        goDown();
        confirm->submitChargeConfirm();
        leaveTheUnknown(kJQChargeUnknownTitle);
        ASSERT_TRUE(m->ui->window()->tap(*confirm->confirmBtn()));
        std::shared_ptr<JQChargeSuccessController> result;
        ASSERT_TRUE(waitFor(runtime, [&] { return (result = topOf<JQChargeSuccessController>(stack)) != nullptr; }))
            << confirm->errorMessage()->message();
        EXPECT_EQ(result->result()->text(), "成功充值1000.00元");
        EXPECT_EQ(partner.balancesOf(member).first, availableBefore + 100000);
        break;
      }
      case Screen::Withdraw: {
        stack->popToRoot(false);
        stack->dismiss(false);
        m->entry->presnterWithdrawInterfaceFormViewController(*m->host);
        std::shared_ptr<JQWithdrawController> withdraw;
        ASSERT_TRUE(waitFor(runtime, [&] { return (withdraw = topOf<JQWithdrawController>(stack)) != nullptr; }));
        withdraw->amountTextfiled()->setText("100");
        goDown();
        const kit::TimePoint sentAt = runtime.now();
        withdraw->confirmWithdraw();
        leaveTheUnknown(kJQWithdrawUnknownTitle);
        if (!*c.lostAnswerOf) {
          // Not in the bills, and it may still arrive: nothing goes out, the time is said.
          withdraw->confirmWithdraw();
          leaveTheUnknown(kJQWithdrawUnknownTitle);
          EXPECT_EQ(withdraw->errorMessage()->message(),
                    jqOutcomeTextAt(kJQWithdrawStillArrivingText, sentAt + kJQMayStillArrive));
          EXPECT_EQ(moneyRequests, requestsBefore);
          // The request went out a little after sentAt (the clock turns while the
          // simulator's threads answer the steps before it): a minute past the window.
          runtime.advance(sentAt + kJQMayStillArrive + std::chrono::minutes(1) - runtime.now());
        }
        withdraw->confirmWithdraw();
        ASSERT_TRUE(waitFor(runtime, [&] { return kit::Alert::shown() && kit::Alert::shown()->title() == "订单提交成功"; }))
            << withdraw->errorMessage()->message();
        EXPECT_EQ(partner.balancesOf(member).first, availableBefore - 10000);
        break;
      }
      case Screen::Buy: {
        selling = openSelectorOnACheapStock(*m, member);
        ASSERT_TRUE(selling);
        goDown();
        const kit::TimePoint sentAt = runtime.now();
        confirmBuy(*m, *selling->selector);
        leaveTheUnknown(kJQBuyUnknownTitle);
        if (!*c.lostAnswerOf) {
          // Not in the holdings, and it may still arrive: nothing goes out, the time is said.
          confirmBuy(*m, *selling->selector);
          leaveTheUnknown(kJQBuyUnknownTitle);
          EXPECT_EQ(moneyRequests, requestsBefore);
          // The request went out a little after sentAt (the clock turns while the
          // simulator's threads answer the steps before it): a minute past the window.
          runtime.advance(sentAt + kJQMayStillArrive + std::chrono::minutes(1) - runtime.now());
        }
        confirmBuy(*m, *selling->selector);
        ASSERT_TRUE(waitFor(runtime, [&] { return stack->topScreen() == m->host; }))
            << (kit::Toast::shown() ? kit::Toast::shown()->text() : "no toast");
        std::optional<nlohmann::json> held = heldOrders(runtime);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->size(), 1u) << "one order";
        break;
      }
      case Screen::Sell: {
        selling = openSelectorOnACheapStock(*m, member);
        ASSERT_TRUE(selling);
        confirmBuy(*m, *selling->selector);
        ASSERT_TRUE(waitFor(runtime, [&] { return stack->topScreen() == m->host; }));
        JQStockOrder order = firstHeldOnceSellable(runtime);
        ASSERT_NE(order.orderId, 0);
        auto wireframe = std::make_shared<JQOrderDetailWireframe>();
        wireframe->presentOrderDetailFormViewController(*m->host, order);
        std::shared_ptr<JQOrderDetailController> detail;
        ASSERT_TRUE(waitFor(runtime, [&] {
          detail = wireframe->orderDetailController();
          return detail && detail->vo();
        }));
        const int sold = moneyRequests;
        goDown();
        detail->clickSellOperate();
        ASSERT_TRUE(kit::Alert::shown());
        kit::Alert::shown()->press("确定");
        leaveTheUnknown(kJQSellUnknownTitle);
        detail->clickSellOperate();
        ASSERT_TRUE(kit::Alert::shown());
        kit::Alert::shown()->press("确定");
        // Sold: the detail closes; the sale was taken once.
        ASSERT_TRUE(waitFor(runtime, [&] { return stack->topScreen() == m->host; }))
            << (kit::Toast::shown() ? kit::Toast::shown()->text() : "no toast");
        runtime.advance(options.priceTick + 1s);
        EXPECT_EQ(moneyRequests - sold, 1);
        std::optional<nlohmann::json> held = heldOrders(runtime);
        ASSERT_TRUE(held);
        EXPECT_TRUE(held->empty() || !(*held)[0].value("sellable", true)) << held->dump();
        break;
      }
    }
    if (c.screen != Screen::Sell) {
      EXPECT_EQ(moneyRequests - requestsBefore, 1) << "carried out once";
    }
  }
}

// The confirmation of the first order is held up on its way (a slow bank, a held
// connection): the screen gets no answer, finds the order unpaid through its polls and
// leaves the outcome unknown. The confirmation reaches the partner late: after the
// person asked for a new code and charged with it, or before the new code was asked.
// Either way one charge of 1000.00 is made and the account moves once: the partner voids
// the unconfirmed order when the new one is made and refuses its late confirmation in
// words, and the screen takes the new order only once the earlier one is final.
TEST_F(FundsEndToEnd, AConfirmationArrivingLateChargesOnceBesideANewCode) {
  struct Case {
    const char* name;
    bool lateAfterTheNewCode;
  };
  const Case cases[] = {{"arrives after the new code charged", true}, {"arrives before the new code", false}};
  int32_t member = 7000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::PartnerSimulator partner(options);
    std::mutex linesMutex;
    std::vector<std::string> lines;
    partner.onLog = [&](const std::string& line) {
      std::lock_guard lock(linesMutex);
      lines.push_back(line);
    };
    auto logged = [&](const std::string& start) {
      std::lock_guard lock(linesMutex);
      return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
    };
    ASSERT_TRUE(partner.start(0)) << partner.lastError();
    std::unique_ptr<Member> m = signIn(partner, ++member);
    ASSERT_TRUE(m);
    kit::Runtime& runtime = *m->runtime;
    const auto& stack = m->stack;
    std::shared_ptr<JQChargeViewController> charge = bindFromCharge(runtime, stack, m->host, *m->entry);
    ASSERT_TRUE(charge);
    const int64_t availableBefore = partner.balancesOf(member).first;
    std::shared_ptr<JQChargeAdvanceController> confirm = chargeConfirmationHeld(partner, *m, *charge);
    ASSERT_TRUE(confirm);
    if (!c.lateAfterTheNewCode) {
      ASSERT_EQ(partner.releaseHeld(), 1u);
    }
    ASSERT_TRUE(waitFor(runtime, [&] { return confirm->resetOtp()->isEnabled(); }));
    ASSERT_TRUE(m->ui->window()->tap(*confirm->resetOtp()));
    std::shared_ptr<JQChargeSuccessController> result;
    if (c.lateAfterTheNewCode) {
      // The order is looked up, still unpaid; the new order voids it, and the screen says
      // so once the partner has said it.
      ASSERT_TRUE(waitFor(runtime, [&] { return confirm->errorMessage()->message() == kJQChargeEarlierVoidedText; }))
          << confirm->errorMessage()->message();
      EXPECT_FALSE(confirm->isWaiting());
      EXPECT_EQ(logged("POST /charge 200 success"), 2);
      confirm->submitChargeConfirm();
      ASSERT_TRUE(waitFor(runtime, [&] { return (result = topOf<JQChargeSuccessController>(stack)) != nullptr; }))
          << confirm->errorMessage()->message();
      // Now the first confirmation arrives: refused in words, nothing charged.
      ASSERT_EQ(partner.releaseHeld(), 1u);
      EXPECT_EQ(logged("POST /charge/advance 200 CHARGE_ORDER_VOIDED"), 1);
    } else {
      // The lookup before a new order finds the first one credited: no new order.
      ASSERT_TRUE(waitFor(runtime, [&] { return (result = topOf<JQChargeSuccessController>(stack)) != nullptr; }))
          << confirm->errorMessage()->message();
      EXPECT_EQ(logged("POST /charge 200 success"), 1);
    }
    EXPECT_EQ(result->result()->text(), "成功充值1000.00元");
    EXPECT_EQ(result->availableAmount()->text(), "账户可用余额:11000.00元");
    // Past the bank's time, back on the charge screen (its limits asked again): one charge.
    runtime.advance(60s);
    result->goOnCharge();
    ASSERT_TRUE(waitFor(runtime, [&] { return topOf<JQChargeViewController>(stack) == charge && !charge->isWaiting(); }));
    EXPECT_EQ(partner.balancesOf(member).first, availableBefore + 100000);
    EXPECT_EQ(logged("POST /charge/advance 200 success"), 1) << "one confirmation carried out";
  }
}

// A withdrawal held up on its way (the app gets no answer) is not in the bills yet: the
// screen says its outcome is not known and from when a new one may go. The next
// confirmation, of another amount, looks the bills up first, finds nothing and sends
// nothing while the held one may still arrive. The held one then reaches the partner
// and is carried out; the next confirmation finds it and says so, and the other amount
// goes only when confirmed once more. A withdrawal screen opened afterwards finds
// nothing in doubt. Every withdrawal carries the module's channel in env "transaction".
TEST_F(FundsEndToEnd, AWithdrawalHeldUpOnItsWayIsMadeOnce) {
  sim::PartnerSimulator partner(options);
  std::atomic<int> withdrawals{0}, repeats{0};
  partner.onLog = [&](const std::string& line) {
    withdrawals += line.starts_with("POST /withdraw 200 success");
    repeats += line.starts_with("POST /withdraw 200 REPEATED_REQUEST");
  };
  ASSERT_TRUE(partner.start(0)) << partner.lastError();
  const int32_t member = 8001;
  std::unique_ptr<Member> m = signIn(partner, member);
  ASSERT_TRUE(m);
  kit::Runtime& runtime = *m->runtime;
  const auto& stack = m->stack;
  ASSERT_TRUE(bindFromCharge(runtime, stack, m->host, *m->entry));
  stack->popToRoot(false);
  stack->dismiss(false);
  runtime.advance(1s);
  const int64_t availableBefore = partner.balancesOf(member).first;
  auto open = [&] {
    m->entry->presnterWithdrawInterfaceFormViewController(*m->host);
    std::shared_ptr<JQWithdrawController> withdraw;
    EXPECT_TRUE(waitFor(runtime, [&] { return (withdraw = topOf<JQWithdrawController>(stack)) != nullptr; }));
    return withdraw;
  };
  std::shared_ptr<JQWithdrawController> withdraw = open();
  ASSERT_TRUE(withdraw);
  withdraw->amountTextfiled()->setText("100");
  partner.holdNextRequestOf("/withdraw");
  const kit::TimePoint sentAt = runtime.now();
  withdraw->confirmWithdraw();
  ASSERT_TRUE(waitFor(runtime, [&] {
    return kit::Alert::shown() && kit::Alert::shown()->title() == kJQWithdrawUnknownTitle;
  })) << withdraw->errorMessage()->message();
  const std::string line = jqOutcomeTextAt(kJQWithdrawStillArrivingText, sentAt + kJQMayStillArrive);
  EXPECT_EQ(withdraw->errorMessage()->message(), line);
  EXPECT_FALSE(withdraw->isWaiting());
  ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
  EXPECT_EQ(withdrawals.load(), 0);

  withdraw->amountTextfiled()->setText("200");
  withdraw->confirmWithdraw();
  ASSERT_TRUE(waitFor(runtime, [&] {
    return kit::Alert::shown() && kit::Alert::shown()->title() == kJQWithdrawUnknownTitle;
  })) << withdraw->errorMessage()->message();
  EXPECT_EQ(withdraw->errorMessage()->message(), line) << "nothing sent while the first may arrive";
  ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
  EXPECT_EQ(withdrawals.load(), 0);

  ASSERT_EQ(partner.releaseHeld(), 1u);
  EXPECT_EQ(withdrawals.load(), 1) << "the held one is carried out";
  withdraw->confirmWithdraw();
  ASSERT_TRUE(waitFor(runtime, [&] { return withdraw->errorMessage()->message() == kJQWithdrawEarlierMadeText; }))
      << withdraw->errorMessage()->message();
  EXPECT_EQ(withdrawals.load(), 1) << "the other amount waits for its own confirmation";
  EXPECT_FALSE(withdraw->eventHandler->outcomeUnknown());
  EXPECT_EQ(repeats.load(), 0);
  EXPECT_EQ(partner.balancesOf(member).first, availableBefore - 10000);
  stack->dismiss(false);
  runtime.advance(1s);
  withdraw = open();
  ASSERT_TRUE(withdraw);
  EXPECT_FALSE(withdraw->eventHandler->outcomeUnknown());
}

// A buy held up on its way (the app gets no answer) is not in the holdings yet: the
// selector says its outcome is not known and from when a new buy may go. The next
// confirmation looks the holdings up, finds nothing and sends nothing while the held
// one may still arrive. The held one then reaches the partner and is carried out; the
// next confirmation finds it, and the selector returns to the root. One buy in all. A
// buy the partner refuses in its own words leaves nothing in doubt: the next one goes out.
TEST_F(FundsEndToEnd, ABuyHeldUpOnItsWayIsToldNotKnownAndMadeOnce) {
  options.openAllHours = true;
  sim::PartnerSimulator partner(options);
  std::atomic<int> buys{0}, repeats{0};
  partner.onLog = [&](const std::string& line) {
    buys += line.starts_with("POST /stock/buy 200 success");
    repeats += line.starts_with("POST /stock/buy 200 REPEATED_REQUEST");
  };
  ASSERT_TRUE(partner.start(0)) << partner.lastError();
  const int32_t member = 8101;
  Buyer buyer = buyerOnACheapStock(partner, member);
  ASSERT_TRUE(buyer.m && buyer.selling);
  const std::unique_ptr<Member>& m = buyer.m;
  std::optional<Selling>& selling = buyer.selling;
  kit::Runtime& runtime = *m->runtime;
  const auto& stack = m->stack;
  auto selector = selling->selector;
  kit::TimePoint sentAt{};
  auto toldNotKnown = [&] {
    ASSERT_TRUE(waitFor(runtime, [&] { return kit::Alert::shown() && kit::Alert::shown()->title() == kJQBuyUnknownTitle; }))
        << (kit::Toast::shown() ? kit::Toast::shown()->text() : "no toast");
    ASSERT_TRUE(kit::Toast::shown());
    EXPECT_EQ(kit::Toast::shown()->text(), jqOutcomeTextAt(kJQBuyStillArrivingText, sentAt + kJQMayStillArrive));
    EXPECT_FALSE(selector->waitView()) << "no wait view left up";
    EXPECT_EQ(stack->topScreen(), selector);
    ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
    runtime.advance(2s);
  };

  partner.holdNextRequestOf("/stock/buy");
  sentAt = runtime.now();
  confirmBuy(*m, *selector);
  toldNotKnown();
  EXPECT_EQ(buys.load(), 0);

  // Confirmed again: looked up, not there, and it may still arrive: nothing goes out.
  confirmBuy(*m, *selector);
  toldNotKnown();
  EXPECT_EQ(buys.load(), 0);

  ASSERT_EQ(partner.releaseHeld(), 1u);
  EXPECT_EQ(buys.load(), 1) << "the held one is carried out";
  confirmBuy(*m, *selector);
  ASSERT_TRUE(waitFor(runtime, [&] { return stack->topScreen() == m->host; }))
      << (kit::Toast::shown() ? kit::Toast::shown()->text() : "no toast");
  EXPECT_EQ(repeats.load(), 0);
  EXPECT_EQ(buys.load(), 1);
  std::optional<nlohmann::json> held = heldOrders(runtime);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->size(), 1u) << "bought once";

  // Refused by the partner: told in its words, and the next confirmation buys.
  selling = openSelectorOnACheapStock(*m, member);
  ASSERT_TRUE(selling);
  selector = selling->selector;
  partner.refuseNextBuy("STOCK_BUY_REFUSED", "本次买入未受理");
  runtime.advance(2s);
  // The refusal's words go to the module's failure toast.
  std::mutex failuresMutex;
  std::vector<std::string> failures;
  const auto global = JQApi::registerGlobalApiCallback([&](const JQApiResponse& r) {
    std::lock_guard lock(failuresMutex);
    failures.push_back(r.message);
  });
  auto told = [&] {
    std::lock_guard lock(failuresMutex);
    return std::find(failures.begin(), failures.end(), "本次买入未受理") != failures.end();
  };
  confirmBuy(*m, *selector);
  ASSERT_TRUE(waitFor(runtime, [&] { return told() && !selector->waitView(); }));
  JQApi::unRegisterGlobalApiCallback(global);
  EXPECT_EQ(stack->topScreen(), selector);
  runtime.advance(2s);
  confirmBuy(*m, *selector);
  ASSERT_TRUE(waitFor(runtime, [&] { return stack->topScreen() == m->host; }))
      << (kit::Toast::shown() ? kit::Toast::shown()->text() : "no toast");
  held = heldOrders(runtime);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->size(), 2u);
}

// A buy held up on its way for six minutes, the person confirming again at five and a
// half as the first alert allows: the module's wait covers how long the partner's front
// lets a held request through (five minutes, plus the answer's wait and a margin for the
// clocks), so nothing goes out then; the held copy, arriving late, is dropped by the
// partner's front; past the module's wait the next confirmation looks up, finds nothing
// and buys. One buy in all.
TEST_F(FundsEndToEnd, ABuyHeldLongerThanThePartnerTakesIsBoughtOnce) {
  options.openAllHours = true;
  sim::PartnerSimulator partner(options);
  std::atomic<int> buys{0}, dropped{0};
  partner.onLog = [&](const std::string& line) {
    buys += line.starts_with("POST /stock/buy 200 success");
    dropped += line.starts_with("POST /stock/buy held up on its way longer than");
  };
  ASSERT_TRUE(partner.start(0)) << partner.lastError();
  Buyer buyer = buyerOnACheapStock(partner, 8102);
  ASSERT_TRUE(buyer.m && buyer.selling);
  kit::Runtime& runtime = *buyer.m->runtime;
  auto selector = buyer.selling->selector;
  auto toldToWait = [&](kit::TimePoint sentAt) {
    ASSERT_TRUE(waitFor(runtime, [&] { return kit::Alert::shown() && kit::Alert::shown()->title() == kJQBuyUnknownTitle; }));
    ASSERT_TRUE(kit::Toast::shown());
    EXPECT_EQ(kit::Toast::shown()->text(), jqOutcomeTextAt(kJQBuyStillArrivingText, sentAt + kJQMayStillArrive));
    ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
  };

  partner.holdNextRequestOf("/stock/buy");
  const kit::TimePoint sentAt = runtime.now();
  confirmBuy(*buyer.m, *selector);
  toldToWait(sentAt);
  runtime.advance(sentAt + 330s - runtime.now());
  confirmBuy(*buyer.m, *selector);
  toldToWait(sentAt);
  EXPECT_EQ(buys.load(), 0) << "nothing new while the held one may still land";

  runtime.advance(sentAt + 360s - runtime.now());
  EXPECT_EQ(partner.releaseHeld(), 0u);
  EXPECT_EQ(dropped.load(), 1) << "held longer than the partner's front lets through";
  runtime.advance(sentAt + kJQMayStillArrive + 1s - runtime.now());
  confirmBuy(*buyer.m, *selector);
  ASSERT_TRUE(waitFor(runtime, [&] { return buyer.m->stack->topScreen() == buyer.m->host; }))
      << (kit::Toast::shown() ? kit::Toast::shown()->text() : "no toast");
  EXPECT_EQ(buys.load(), 1);
  std::optional<nlohmann::json> held = heldOrders(runtime);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->size(), 1u) << "bought once";
}

// A sale from the holdings is held up on its way (the app gets no answer, and the order
// still shows held): the tab says its outcome is not known. The order's detail, opened
// from its row, looks the order up before selling: still held and not selling, the sale
// goes out again and is taken, and the detail closes. The held sale reaches the partner
// late and is refused: the partner sells an order once. The order is sold once.
TEST_F(FundsEndToEnd, ASaleHeldUpOnItsWayIsSoldOnceFromWhicheverScreen) {
  options.openAllHours = true;
  sim::PartnerSimulator partner(options);
  std::atomic<int> sales{0}, refused{0};
  partner.onLog = [&](const std::string& line) {
    sales += line.starts_with("PUT /mainOrder/") && line.find("/sell 200 success") != std::string::npos;
    // Refused in words: the order selling already, or a repeat of the same sale.
    refused += line.starts_with("PUT /mainOrder/") && line.find("/sell 200 ") != std::string::npos &&
               line.find("/sell 200 success") == std::string::npos;
  };
  ASSERT_TRUE(partner.start(0)) << partner.lastError();
  Buyer buyer = buyerOnACheapStock(partner, 8102);
  ASSERT_TRUE(buyer.m && buyer.selling);
  const std::unique_ptr<Member>& m = buyer.m;
  kit::Runtime& runtime = *m->runtime;
  const auto& stack = m->stack;
  confirmBuy(*m, *buyer.selling->selector);
  ASSERT_TRUE(waitFor(runtime, [&] { return stack->topScreen() == m->host; }));
  const int64_t orderId = firstOrderOnceSellable(runtime);
  ASSERT_NE(orderId, 0) << "the order became sellable";

  auto trade = std::make_shared<JQTradeViewController>();
  JQTradeWireframe().configureDependenciesForViewController(trade);
  stack->push(trade, false);
  std::shared_ptr<JQTradingCell> row;
  ASSERT_TRUE(waitFor(runtime, [&] {
    if (trade->eventHandler()->stockOrders().empty()) return false;
    row = std::dynamic_pointer_cast<JQTradingCell>(trade->cellForRow(*trade->tableView(), {0, 0}));
    return row && row->stockOrder()->orderId == orderId && row->stockOrder()->sellable;
  }));
  auto toldNotKnown = [&] {
    ASSERT_TRUE(waitFor(runtime, [&] { return kit::Alert::shown() && kit::Alert::shown()->title() == kJQSellUnknownTitle; }))
        << (kit::Toast::shown() ? kit::Toast::shown()->text() : "no toast");
    ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
    runtime.advance(1s);
  };
  partner.holdNextRequestOf("/mainOrder/%ld/sell");
  trade->sellStockOrderFromCell(*row);
  ASSERT_TRUE(kit::Alert::shown());
  kit::Alert::shown()->press("确定");
  toldNotKnown();
  EXPECT_EQ(sales.load(), 0);

  trade->didSelectRow(*trade->tableView(), {0, 0});
  std::shared_ptr<JQOrderDetailController> detail;
  ASSERT_TRUE(waitFor(runtime, [&] {
    detail = trade->eventHandler()->orderDetailWireframe()->orderDetailController();
    return detail && stack->topScreen() == detail && detail->vo();
  }));
  detail->clickSellOperate();
  ASSERT_TRUE(kit::Alert::shown());
  kit::Alert::shown()->press("确定");
  ASSERT_TRUE(waitFor(runtime, [&] { return stack->topScreen() == trade; }))
      << (kit::Toast::shown() ? kit::Toast::shown()->text() : "no toast");
  EXPECT_EQ(sales.load(), 1) << "looked up, then sold again";

  ASSERT_EQ(partner.releaseHeld(), 1u);
  EXPECT_EQ(refused.load(), 1) << "the late one is refused";
  runtime.advance(options.priceTick + 1s);
  EXPECT_EQ(sales.load(), 1) << "sold once";
  std::optional<nlohmann::json> held = heldOrders(runtime);
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->empty() || !(*held)[0].value("sellable", true)) << held->dump();
}

// The network is known to be down when the member sells: the sale is kept back, never
// reaches the partner, and is told in the client's words with nothing left unknown (no
// lookup, no "卖出结果未知"). Once the network is back, the next sale goes out once.
TEST_F(FundsEndToEnd, ASaleKeptBackWhileTheNetworkIsDownIsToldNotMadeAndSoldOnceLater) {
  options.openAllHours = true;
  sim::PartnerSimulator partner(options);
  std::atomic<int> sales{0};
  partner.onLog = [&](const std::string& line) {
    sales += line.starts_with("PUT /mainOrder/") && line.find("/sell") != std::string::npos;
  };
  ASSERT_TRUE(partner.start(0)) << partner.lastError();
  const int port = partner.port();
  Buyer buyer = buyerOnACheapStock(partner, 8201);
  ASSERT_TRUE(buyer.m && buyer.selling);
  const std::unique_ptr<Member>& m = buyer.m;
  kit::Runtime& runtime = *m->runtime;
  confirmBuy(*m, *buyer.selling->selector);
  ASSERT_TRUE(waitFor(runtime, [&] { return m->stack->topScreen() == m->host; }));
  JQStockOrder order = firstHeldOnceSellable(runtime);
  ASSERT_NE(order.orderId, 0);
  auto wireframe = std::make_shared<JQOrderDetailWireframe>();
  wireframe->presentOrderDetailFormViewController(*m->host, order);
  std::shared_ptr<JQOrderDetailController> detail;
  ASSERT_TRUE(waitFor(runtime, [&] {
    detail = wireframe->orderDetailController();
    return detail && detail->vo() && detail->vo()->sellable;
  }));

  // The partner's host is gone and the monitor says so.
  partner.stop();
  auto monitor = JQApi::networkReachabilityManger();
  ASSERT_TRUE(monitor);
  monitor->check();
  ASSERT_TRUE(waitFor(runtime, [&] { return monitor->status() == kit::ReachabilityStatus::None; }));
  detail->clickSellOperate();
  ASSERT_TRUE(kit::Alert::shown());
  kit::Alert::shown()->press("确定");
  ASSERT_TRUE(waitFor(runtime, [&] { return kit::Toast::shown() && kit::Toast::shown()->text() == "网络连接不稳定，请重试"; }));
  runtime.advance(3s);
  EXPECT_FALSE(kit::Alert::shown() && kit::Alert::shown()->title() == kJQSellUnknownTitle) << "nothing is unknown";
  EXPECT_EQ(sales.load(), 0);
  EXPECT_TRUE(detail->sellBtn()->isEnabled()) << "the order may be sold";

  // Back: sold once, at the next sale.
  ASSERT_TRUE(partner.start(port)) << partner.lastError();
  monitor->check();
  ASSERT_TRUE(waitFor(runtime, [&] { return monitor->isReachable(); }));
  detail->clickSellOperate();
  ASSERT_TRUE(kit::Alert::shown());
  kit::Alert::shown()->press("确定");
  ASSERT_TRUE(waitFor(runtime, [&] { return sales.load() == 1; }))
      << (kit::Toast::shown() ? kit::Toast::shown()->text() : "no toast");
  runtime.advance(3s);
  EXPECT_EQ(sales.load(), 1);
  EXPECT_FALSE(kit::Alert::shown() && kit::Alert::shown()->title() == kJQSellUnknownTitle);
}

// The confirmation of a charge is held up on its way: the person is told the outcome is
// not known ("请勿重复充值"), leaves it, goes back to the charge screen and charges again.
// The earlier order is looked up by its id first: still open, nothing new is charged.
// Then either the held confirmation arrives and the order is credited (told, with its
// amount; nothing new charged), or its code runs out and the partner voids it (the new
// charge goes on, and its confirmation says the earlier one was voided; the held one,
// later still, is dropped by the partner's front). The account moves once.
TEST_F(FundsEndToEnd, AChargeInDoubtIsSettledBeforeTheChargeScreenChargesAgain) {
  struct Case {
    const char* name;
    bool arrives;
  };
  int32_t member = 8100;
  for (const Case& c : {Case{"the held confirmation arrives", true}, Case{"it never arrives", false}}) {
    SCOPED_TRACE(c.name);
    sim::PartnerSimulator partner(options);
    std::atomic<int> orders{0}, confirmations{0};
    partner.onLog = [&](const std::string& line) {
      orders += line.starts_with("POST /charge 200 success");
      confirmations += line.starts_with("POST /charge/advance 200 success");
    };
    ASSERT_TRUE(partner.start(0)) << partner.lastError();
    std::unique_ptr<Member> m = signIn(partner, ++member);
    ASSERT_TRUE(m);
    kit::Runtime& runtime = *m->runtime;
    const auto& stack = m->stack;
    std::shared_ptr<JQChargeViewController> charge = bindFromCharge(runtime, stack, m->host, *m->entry);
    ASSERT_TRUE(charge);
    const int64_t availableBefore = partner.balancesOf(member).first;
    std::shared_ptr<JQChargeAdvanceController> confirm = chargeConfirmationHeld(partner, *m, *charge);
    ASSERT_TRUE(confirm);
    // Back on the charge screen: the confirmation screen goes, the mark stays.
    confirm->navigationStack()->pop(false);
    confirm.reset();
    ASSERT_TRUE(waitFor(runtime, [&] { return topOf<JQChargeViewController>(stack) == charge && !charge->isWaiting(); }));
    charge->amountTextfield()->setText("500");
    charge->clickCharge();
    ASSERT_TRUE(waitFor(runtime, [&] { return charge->errorMessage()->message() == kJQChargeEarlierOpenText; }))
        << charge->errorMessage()->message();
    EXPECT_FALSE(charge->isWaiting());
    ASSERT_TRUE(kit::Alert::shown());
    ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
    EXPECT_EQ(orders.load(), 1) << "no new order while the first is open";

    if (c.arrives) {
      ASSERT_EQ(partner.releaseHeld(), 1u);
      runtime.advance(10s);  // past the bank's time: credited
      charge->clickCharge();
      ASSERT_TRUE(waitFor(runtime, [&] {
        return charge->errorMessage()->message() == "上一笔充值1000.00元已到账，本次未充值";
      })) << charge->errorMessage()->message();
      EXPECT_FALSE(charge->isWaiting());
      EXPECT_EQ(topOf<JQChargeViewController>(stack), charge);
      EXPECT_EQ(orders.load(), 1);
      EXPECT_EQ(partner.balancesOf(member).first, availableBefore + 100000);
      // Settled: the next confirmation makes the new order at once.
      charge->clickCharge();
      ASSERT_TRUE(waitFor(runtime, [&] { return topOf<JQChargeAdvanceController>(stack) != nullptr; }));
      EXPECT_EQ(orders.load(), 2);
    } else {
      runtime.advance(6min);  // its code has run out: the partner voids the order
      charge->clickCharge();
      ASSERT_TRUE(waitFor(runtime, [&] { return (confirm = topOf<JQChargeAdvanceController>(stack)) != nullptr; }))
          << charge->errorMessage()->message();
      EXPECT_EQ(confirm->errorMessage()->message(), kJQChargeEarlierEndedText);
      confirm->verifyCodeTextField()->setText("246810");
      confirm->submitChargeConfirm();
      std::shared_ptr<JQChargeSuccessController> result;
      ASSERT_TRUE(waitFor(runtime, [&] { return (result = topOf<JQChargeSuccessController>(stack)) != nullptr; }))
          << confirm->errorMessage()->message();
      EXPECT_EQ(result->result()->text(), "成功充值500.00元");
      // The held confirmation of the first order, held longer than the partner's front
      // lets a request through, is dropped there: it moves nothing.
      ASSERT_EQ(partner.releaseHeld(), 0u);
      runtime.advance(10s);
      EXPECT_EQ(partner.balancesOf(member).first, availableBefore + 50000);
    }
    EXPECT_EQ(confirmations.load(), 1) << "one charge carried out";
  }
}

}  // namespace
}  // namespace stock
