#pragma once
// The funds and trade screens end to end against the partner simulator on loopback, over
// real HTTP: a member signed in to the partner with the application's runtime, the
// module's context and a stack of screens; the card binding and charge that open the
// funds; the scheme selector on a cheap stock; the buy's confirmation; the member's
// holdings as the partner lists them. Virtual time passes only as a test waits.
#include "sim/partner/PartnerSimulator.h"
#include "sim/partner/StockCatalogue.h"

#include "kit/core/Defaults.h"
#include "kit/ui/Alert.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/Toast.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"
#include "sim/PartnerMemberToken.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQSessionManager.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQTransport.h"
#include "stock/funds/JQWithdraw.h"
#include "stock/screen/JQNavigationController.h"
#include "stock/trade/JQOrderDetail.h"
#include "stock/trade/JQWfdSelector.h"
#include "stock/views/JQColorButton.h"
#include "stock/views/JQMoneyOutcome.h"

#include "../support/StockFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace stock {

using namespace std::chrono_literals;

class PartnerEndToEndFixture : public ::testing::Test {
protected:
  PartnerEndToEndFixture() {
    std::filesystem::create_directories(root);
    options.smsCode = "246810";
    options.stockCount = 100;
    options.clock = [] {
      return kit::Runtime::exists() ? std::chrono::system_clock::time_point(kit::Runtime::current().now())
                                    : std::chrono::system_clock::time_point(kStart);
    };
  }
  ~PartnerEndToEndFixture() override { std::filesystem::remove_all(root); }

  // Turns the run loop (HTTP answers arrive there), drains the queues and lets virtual
  // time pass (the charge is polled every 3 seconds) until done. Virtual time stands
  // while a request is out, until its answer (or its end) comes, up to 10 ms a step; with
  // none out nothing is on its way from another thread, and time goes on at once.
  bool waitFor(kit::Runtime& runtime, const std::function<bool()>& done) {
    for (int i = 0; i < 400; ++i) {
      runtime.drain();
      if (done()) return true;
      awaitAnswers(runtime, done);
      runtime.advance(200ms);
    }
    return false;
  }
  // Lets the answers on their way arrive and be taken, and two seconds of virtual time pass.
  void pass(kit::Runtime& runtime) {
    for (int i = 0; i < 10; ++i) {
      runtime.drain();
      awaitAnswers(runtime, [] { return false; });
      runtime.advance(200ms);
    }
  }
  // Turns the run loop while a request is out, until none is or done, up to 10 ms.
  void awaitAnswers(kit::Runtime& runtime, const std::function<bool()>& done) {
    if (*requestsOut_ > 0) runtime.runLoop().runUntil([&] { return *requestsOut_ == 0 || done(); }, 10ms);
  }
  // The partner's requests through kit's HTTP client, each counted in requestsOut_ from its
  // sending until its completion has run, or is dropped with its client unrun.
  class CountingTransport final : public JQTransport {
  public:
    explicit CountingTransport(std::shared_ptr<std::atomic<int>> out) : out_(std::move(out)) {}
    void send(kit::HttpRequest request, Completion completion) override {
      auto counted = std::make_shared<Out>(out_);
      inner_.send(std::move(request), [counted, completion = std::move(completion)](kit::HttpResponse reply) {
        if (completion) completion(std::move(reply));
        counted->end();
      });
    }

  private:
    struct Out {
      explicit Out(std::shared_ptr<std::atomic<int>> out) : count(std::move(out)) { ++*count; }
      ~Out() { end(); }
      void end() {
        if (!ended.exchange(true)) --*count;
      }
      std::shared_ptr<std::atomic<int>> count;
      std::atomic<bool> ended{false};
    };
    std::shared_ptr<std::atomic<int>> out_;
    JQHttpTransport inner_;
  };
  std::shared_ptr<std::atomic<int>> requestsOut_ = std::make_shared<std::atomic<int>>(0);
  template <class T>
  static std::shared_ptr<T> topOf(const std::shared_ptr<kit::NavigationStack>& stack) {
    auto presented = std::dynamic_pointer_cast<kit::NavigationStack>(stack->presentedScreen());
    return std::dynamic_pointer_cast<T>((presented ? presented : stack)->topScreen());
  }

  // A member signed in to the partner: the application's runtime on the partner, the
  // module's context and the screens' stack with the account screen at its root. The
  // API client shuts down when it goes.
  struct Member {
    std::unique_ptr<kit::Runtime> runtime;
    std::unique_ptr<JQContext> context;
    std::unique_ptr<kit::UiContext> ui;
    std::shared_ptr<JQMyViewController> host = std::make_shared<JQMyViewController>();
    std::shared_ptr<JQNavigationController> stack = std::make_shared<JQNavigationController>();
    std::shared_ptr<JQChargeWithdrwaDependences> entry = std::make_shared<JQChargeWithdrwaDependences>();
    ~Member() {
      JQApi::shutdown();
      runtime->drain();
    }
  };
  // Nothing when the login failed.
  std::unique_ptr<Member> signIn(const sim::PartnerSimulator& partner, int32_t memberId) {
    std::ofstream(root / "tarnwel.conf") << "partner.host = 127.0.0.1\npartner.port = " << partner.port() << "\n";
    kit::RuntimeOptions runtimeOptions;
    runtimeOptions.root = root;
    runtimeOptions.configFile = root / "tarnwel.conf";
    runtimeOptions.start = kStart;
    runtimeOptions.resources = TARNWEL_SOURCE_DIR "/resources";
    auto m = std::make_unique<Member>();
    m->runtime = std::make_unique<kit::Runtime>(runtimeOptions);
    m->context = std::make_unique<JQContext>(JQContextOptions{std::make_shared<CountingTransport>(requestsOut_), {}});
    m->ui = std::make_unique<kit::UiContext>();
    JQApi::start();
    m->context->session().setKey(kJQSessionKey);
    std::optional<JQApiResponse> login;
    JQSessionManager::sharedInstance().loginMember(memberId, *sim::issuePartnerMemberToken(memberId, sim::kDefaultPartnerMemberKey), "sdk_vx",
                                                   [&](const JQApiResponse& r) { login = r; });
    EXPECT_TRUE(waitFor(*m->runtime, [&] { return login.has_value(); }));
    if (!login || !login->succeeded()) {
      ADD_FAILURE() << "login: " << (login ? login->message : "no answer");
      return nullptr;
    }
    m->stack->setScreens({m->host}, false);
    m->ui->window()->setRootScreen(m->stack);
    return m;
  }

  // Charging asks for a card: region, bank, the form; its code was sent. The SMS step;
  // nullptr when a step failed.
  std::shared_ptr<JQAdvanceBindCardController> bindingSmsStep(kit::Runtime& runtime,
                                                              const std::shared_ptr<JQNavigationController>& stack,
                                                              const std::shared_ptr<JQMyViewController>& host,
                                                              JQChargeWithdrwaDependences& entry) {
    entry.presenterChargeInterfaceFromViewController(*host);
    runtime.advance(1s);
    auto form = topOf<JQBindBankCardController>(stack);
    if (!form) return nullptr;
    form->eventHandler->showBankCardRegional();
    std::shared_ptr<JQRegionSelectorController> region;
    if (!waitFor(runtime, [&] {
          region = topOf<JQRegionSelectorController>(stack);
          return region && !region->provinces().empty();
        }))
      return nullptr;
    region->didSelectRow(*region->tableView(), {0, 0});  // 北京市
    if (!waitFor(runtime, [&] { return topOf<JQBindBankCardController>(stack) == form; })) return nullptr;
    form->eventHandler->showBankCarSource();
    std::shared_ptr<JQBankSelectorController> banks;
    if (!waitFor(runtime, [&] {
          banks = topOf<JQBankSelectorController>(stack);
          return banks && !banks->banks().empty();
        }))
      return nullptr;
    banks->didSelectRow(*banks->tableView(), {0, 0});  // 中国工商银行
    if (!waitFor(runtime, [&] { return topOf<JQBindBankCardController>(stack) == form; })) return nullptr;
    form->cardNo()->setText("6222021234567890123");
    form->mobile()->setText("13912345678");
    form->nextStep();
    std::shared_ptr<JQAdvanceBindCardController> sms;
    if (!waitFor(runtime, [&] { return (sms = topOf<JQAdvanceBindCardController>(stack)) != nullptr; })) return nullptr;
    return sms;
  }
  // The binding with a wrong code, then the right one. The charge screen that opens after
  // the binding; nullptr when a step failed.
  std::shared_ptr<JQChargeViewController> bindFromCharge(kit::Runtime& runtime,
                                                         const std::shared_ptr<JQNavigationController>& stack,
                                                         const std::shared_ptr<JQMyViewController>& host,
                                                         JQChargeWithdrwaDependences& entry) {
    std::shared_ptr<JQAdvanceBindCardController> sms = bindingSmsStep(runtime, stack, host, entry);
    if (!sms) return nullptr;
    sms->vCode()->setText("111111");
    sms->clickCofirm();
    EXPECT_TRUE(waitFor(runtime, [&] { return sms->info()->message() == "验证码错误"; }));
    sms->vCode()->setText("246810");
    sms->clickCofirm();
    std::shared_ptr<JQChargeViewController> charge;
    if (!waitFor(runtime, [&] {
          charge = topOf<JQChargeViewController>(stack);
          return charge && charge->errorMessage()->message().starts_with("首次充值限额");
        }))
      return nullptr;
    EXPECT_EQ(charge->bankLastCode()->text(), "尾号0123");
    return charge;
  }

  // The market centre polls a listed stock of the partner's at a modest price (so that a
  // deposit buys shares), and the scheme selector opens on it, ready to buy (the guide
  // and the agreement's explanation were seen before). The centre stops with the guard.
  struct Selling {
    JQStock stock;
    std::shared_ptr<JQWfdSelectorController> selector;
    struct Stopper {
      ~Stopper() { JQStockMarketCenter::shareInstance().stop(); }
    };
    std::shared_ptr<Stopper> centre = std::make_shared<Stopper>();
  };
  std::optional<Selling> openSelectorOnACheapStock(Member& m, int32_t member) {
    kit::Runtime& runtime = *m.runtime;
    m.stack->popToRoot(false);
    m.stack->dismiss(false);
    runtime.advance(1s);
    sim::partner::ListedStock listed;
    const sim::partner::StockCatalogue catalogue(options.stockCount, options.seed);
    for (const sim::partner::ListedStock& s : catalogue.all())
      if (!s.isIndex && s.basePriceFen < 2000 && listed.code.empty()) listed = s;
    if (listed.code.empty()) return std::nullopt;
    Selling selling;
    auto& centre = JQStockMarketCenter::shareInstance();
    centre.addStockWithMarket(listed.market, listed.code);
    centre.start();
    if (!waitFor(runtime, [&] {
          return centre.isInTradingTime() && centre.latestPriceOfStockWithMarket(listed.market, listed.code).has_value();
        }))
      return std::nullopt;
    selling.stock = JQStock::instanceWithMarket(listed.market, listed.code);
    selling.stock.stockName = listed.name;
    runtime.defaults().setBool(JQWfdSelectorPresenter::guideKey(member), true);
    runtime.defaults().setBool(kJQProtocolExplainEverPresented, true);
    selling.selector = JQWfdSelectorWireframe().pushWfdSelectorWithStock(selling.stock, *m.stack);
    if (!selling.selector || !waitFor(runtime, [&] {
          return !selling.selector->eventHandler()->vo().schemes().empty() && selling.selector->btnNext()->isEnabled();
        }))
      return std::nullopt;
    return selling;
  }
  // A member signed in with a bound card and money, on the selector of a cheap stock;
  // either is missing when a step failed.
  struct Buyer {
    std::unique_ptr<Member> m;
    std::optional<Selling> selling;
  };
  Buyer buyerOnACheapStock(const sim::PartnerSimulator& partner, int32_t member) {
    Buyer buyer;
    buyer.m = signIn(partner, member);
    if (buyer.m && bindFromCharge(*buyer.m->runtime, buyer.m->stack, buyer.m->host, *buyer.m->entry))
      buyer.selling = openSelectorOnACheapStock(*buyer.m, member);
    return buyer;
  }
  // The buy confirmed on its confirmation view, as the member taps it.
  void confirmBuy(Member& m, JQWfdSelectorController& selector) {
    ASSERT_TRUE(m.ui->window()->tap(*selector.btnNext()));
    m.runtime->advance(1s);
    std::shared_ptr<JQWfdSelectorConfirmBuyView> confirm;
    for (const auto& view : m.ui->window()->subviews())
      if (auto found = std::dynamic_pointer_cast<JQWfdSelectorConfirmBuyView>(view)) confirm = found;
    ASSERT_TRUE(confirm);
    confirm->buyAction();
  }
  // The member's held orders as the partner lists them; nothing when they could not be had.
  std::optional<nlohmann::json> heldOrders(kit::Runtime& runtime) {
    std::optional<JQApiResponse> held;
    JQWfdSelectorManager().loadHoldingOrders([&](const JQApiResponse& r) { held = r; });
    if (!waitFor(runtime, [&] { return held.has_value(); }) || !held->succeeded()) return std::nullopt;
    return held->response["items"];
  }
  // Waits until the first held order may be sold (its buy filled); its id, or 0.
  int64_t firstOrderOnceSellable(kit::Runtime& runtime) { return firstHeldOnceSellable(runtime).orderId; }
  // The same order as the holdings list it (order id 0 when none became sellable).
  JQStockOrder firstHeldOnceSellable(kit::Runtime& runtime) {
    for (int step = 0; step < 30; ++step) {
      runtime.advance(options.priceTick + 1s);
      std::optional<nlohmann::json> items = heldOrders(runtime);
      if (items && !items->empty() && (*items)[0].value("sellable", false))
        return JQStockOrder::parseFromResponse((*items)[0]);
    }
    return {};
  }

  // A charge of 1000 whose SMS confirmation the partner holds: the screen tells it not
  // known and the person chooses to look later. The confirmation screen, or null.
  std::shared_ptr<JQChargeAdvanceController> chargeConfirmationHeld(sim::PartnerSimulator& partner, Member& m,
                                                                     JQChargeViewController& charge) {
    charge.amountTextfield()->setText("1000");
    charge.clickCharge();
    std::shared_ptr<JQChargeAdvanceController> confirm;
    if (!waitFor(*m.runtime, [&] { return (confirm = topOf<JQChargeAdvanceController>(m.stack)) != nullptr; }))
      return nullptr;
    confirm->verifyCodeTextField()->setText("246810");
    partner.holdNextRequestOf("/charge/advance");
    confirm->submitChargeConfirm();
    // No answer; the order is unpaid through the polls: not known, said in words.
    EXPECT_TRUE(waitFor(*m.runtime, [&] {
      return kit::Alert::shown() && kit::Alert::shown()->title() == kJQChargeUnknownTitle;
    })) << confirm->errorMessage()->message();
    EXPECT_EQ(confirm->errorMessage()->message(), kJQChargeUnknownText);
    if (!kit::Alert::shown() || !kit::Alert::shown()->press(JQMoneyOutcome::kLookLater)) return nullptr;
    return confirm;
  }

  static inline const kit::TimePoint kStart = stock::testing::chinaMidnight() + 10h;
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("stock-funds-e2e-" + std::to_string(::getpid()));
  sim::PartnerSimulatorOptions options;
};

}  // namespace stock
