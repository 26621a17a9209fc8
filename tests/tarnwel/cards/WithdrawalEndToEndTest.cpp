// The withdrawal road and adding a withdrawal account against the payment simulator,
// over HTTPS on loopback in this process, driven as a user would: a row of the card
// list opens the amount screen, the password sends the withdrawal, which debits the
// balance once; a merchant adds an account with the bank, city and branch pickers
// (a branch from the second page, one by keyword); a withdrawal whose reply is lost
// ends shown as done, found in the withdrawal records.
#include "tarnwel/cards/TWLWithdrawalAccountAddStepOneViewController.h"
#include "tarnwel/cards/TWLWithdrawalAccountAddStepTwoViewController.h"
#include "tarnwel/cards/TWLWithdrawalPasswordViewController.h"
#include "tarnwel/cards/TWLWithdrawalPaymentViewController.h"
#include "tarnwel/cards/TWLWithdrawalViewController.h"
#include "tarnwel/screen/TWLBankBranchListViewController.h"
#include "tarnwel/screen/TWLBankListViewController.h"
#include "tarnwel/screen/TWLCitySelectViewController.h"

#include "CardsTestSupport.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/service/TWLInterface.h"

#include "sim/ServerFaults.h"
#include "sim/payment/PaymentSimulator.h"
#include "sim/payment/PaymentStore.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

namespace tarnwel::cardstest {
namespace {

using namespace std::chrono_literals;

class WdE2eRecorder final : public TWLInterfaceDelegate {
public:
  void twlNetworkResponse(const XRURLResponse& reply, const std::string&) override { replies.push_back(reply); }
  std::vector<XRURLResponse> replies;
};

class WithdrawalEndToEndTest : public ::testing::Test {
protected:
  void SetUp() override {
    sim::PaymentSimulatorOptions options = sim::PaymentSimulatorOptions::withFastPasswords();
    options.keyFolder = testing::testKeys();
    options.dropReplyAfter = dropReplyAfter;
    options.outageFile = outageFile.string();
    // The service keeps the application's clock, so the dates in the envelopes agree.
    options.clock = [this] {
      kit::Runtime* r = runtime.load();
      return std::chrono::system_clock::time_point((r ? r->now() : kit::RunLoop::defaultStart()).time_since_epoch());
    };
    simulator = std::make_unique<sim::PaymentSimulator>(options);
    simulator->onLog = [this](const std::string& line) {
      std::lock_guard lock(mutex);
      serviceLog.push_back(line);
      // The service stops right after it carried this request out.
      if (!stopAfter.empty() && line.starts_with(stopAfter)) {
        stopAfter.clear();
        std::ofstream(outageFile) << "down\n";
      }
    };
    ASSERT_TRUE(simulator->start()) << simulator->lastError();
    a = std::make_unique<CardsApp>(simulator->port());
    runtime = &a->app.app.runtime;
  }
  void TearDown() override {
    runtime = nullptr;
    a.reset();
    simulator->stop();
    std::filesystem::remove(outageFile);
    std::filesystem::remove(sim::clockShiftFile(outageFile.string()));
  }
  // The service's clock runs so far ahead of the phone's (the console's "service clock
  // payment"), from its next request on.
  // Moves both clocks past the time a withdrawal sent now could still be carried out.
  void passArrivalWindow() {
    a->advance(std::chrono::duration<double>(TWLPaymentGate::kMayStillArrive).count() + 1);
  }
  // The alert of a withdrawal not in the records that may still arrive.
  bool arrivingTold() {
    auto alert = a->driver().alert();
    return alert && alert->title() == TWLWithdrawalPasswordViewController::kUnknownTitle &&
           alert->message().starts_with("提现记录中暂未查到该笔提款");
  }

  void serviceClockAhead(std::chrono::seconds ahead) {
    std::ofstream(sim::clockShiftFile(outageFile.string())) << ahead.count() << "\n";
  }

  void logIn(const std::string& mobileNo) {
    XRURLResponse login =
        ask([&](TWLInterface& i) { i.userLogin(mobileNo, sim::payment::kDemoPassword, mobileNo); });
    ASSERT_EQ(login.value("respCode"), "0000") << login.value("respDesc");
    TWLTool::hasLogin(true);
    TWLTool::userInfo(login.response);
  }
  // Turns the loop (replies arrive from the network) until the condition holds.
  bool waitFor(const std::function<bool()>& done) {
    return a->app.app.runtime.runLoop().runUntil(
        [&] {
          a->app.app.drain();
          return done();
        },
        10s);
  }
  XRURLResponse ask(const std::function<void(TWLInterface&)>& send) {
    WdE2eRecorder recorder;
    TWLInterface interface(&recorder);
    send(interface);
    EXPECT_TRUE(waitFor([&] { return !recorder.replies.empty(); }));
    return recorder.replies.empty() ? XRURLResponse{} : recorder.replies.back();
  }
  int64_t cashAvailable() {
    XRURLResponse reply = ask([](TWLInterface& i) { i.fetchKalvoAcct("00"); });
    EXPECT_EQ(reply.value("respCode"), "0000") << reply.value("respDesc");
    return std::stoll(reply.value("cashAvailableAmt").empty() ? "0" : reply.value("cashAvailableAmt"));
  }
  int logLines(const std::string& prefix) {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const auto& line : serviceLog) n += line.starts_with(prefix);
    return n;
  }
  // The withdrawal list, its cards arrived and a guide cover, if one came up, tapped away.
  std::shared_ptr<TWLWithdrawalViewController> openList() {
    auto list = a->open<TWLWithdrawalViewController>();
    EXPECT_TRUE(waitFor([&] { return !list->isShowWaitView(); }));
    a->flush();
    if (auto cover = list->coverView()) {
      EXPECT_TRUE(a->driver().tap(*cover));
    }
    return list;
  }
  // From the list's row of the demo card to the password screen, with the amount typed.
  std::shared_ptr<TWLWithdrawalPasswordViewController> toPassword(const std::string& amount) {
    auto list = openList();
    EXPECT_EQ(list->bankList().size(), 1u);
    if (auto r = a->driver().tapText("622202*********0018"); !r) {
      ADD_FAILURE() << r.reason;
      return nullptr;
    }
    a->flush();
    auto screen = a->top<TWLWithdrawalPaymentViewController>();
    if (!screen) {
      ADD_FAILURE() << "the amount screen did not open";
      return nullptr;
    }
    EXPECT_TRUE(waitFor([&] { return !screen->limitLabel()->text().empty(); }));
    EXPECT_TRUE(a->driver().type(*screen->paymentTextField(), amount));
    EXPECT_TRUE(a->driver().tapText("下一步"));
    a->flush();
    return a->top<TWLWithdrawalPasswordViewController>();
  }

  // The simulator's fault switches, set before SetUp.
  std::string dropReplyAfter;
  // While this file exists the service is down (the console's "service down payment").
  const std::filesystem::path outageFile = std::filesystem::temp_directory_path() /
                                           ("tarnwel-wd-outage-" + std::to_string(::getpid()));
  // The log line after which the service stops (under the mutex).
  std::string stopAfter;
  std::atomic<kit::Runtime*> runtime{nullptr};
  std::unique_ptr<sim::PaymentSimulator> simulator;
  std::unique_ptr<CardsApp> a;
  std::mutex mutex;
  std::vector<std::string> serviceLog;
};

TEST_F(WithdrawalEndToEndTest, ARowOpensTheAmountAndTheWithdrawalDebitsOnce) {
  logIn(sim::payment::kDemoMobileNo);
  const int64_t before = cashAvailable();
  auto password = toPassword("100");
  ASSERT_TRUE(password);
  EXPECT_EQ(password->cashAmt(), 10000);

  // A wrong password: refused in the service's words, nothing debited.
  ASSERT_TRUE(a->driver().type(*password->passwordTextField(), "654321"));
  ASSERT_TRUE(a->driver().tapText("确认提款"));
  ASSERT_TRUE(waitFor([&] { return !password->isSending(); }));
  EXPECT_EQ(a->driver().toastText(), "提款失败！账户登录密码错误");
  EXPECT_EQ(cashAvailable(), before);

  ASSERT_TRUE(a->driver().clear(*password->passwordTextField()));
  ASSERT_TRUE(a->driver().type(*password->passwordTextField(), sim::payment::kDemoPassword));
  ASSERT_TRUE(a->driver().tapText("确认提款"));
  ASSERT_TRUE(waitFor([&] { return !password->isSending(); }));
  a->advance(1);
  ASSERT_TRUE(a->top<TWLWithdrawalPaymentCompletionViewController>()) << a->driver().toastText();
  EXPECT_EQ(cashAvailable(), before - 10000);
  EXPECT_EQ(logLines("KalvoCash 0000"), 1);
  ASSERT_TRUE(a->driver().tapText("返回首页"));
  a->advance(1);
  EXPECT_EQ(a->stack->screens().size(), 1u);
}

TEST_F(WithdrawalEndToEndTest, MerchantAddsAnAccountWithABranchFromTheSecondPage) {
  logIn(sim::payment::kMerchantMobileNo);
  auto list = openList();
  EXPECT_TRUE(list->bankList().empty());
  ASSERT_TRUE(a->driver().tap(*list->addImageView()));
  a->flush();
  auto one = a->top<TWLWithdrawalAccountAddStepOneViewController>();
  ASSERT_TRUE(one);
  if (auto cover = one->coverView()) {
    ASSERT_TRUE(a->driver().tap(*cover));
  }

  // The owner: the enterprise's name.
  ASSERT_TRUE(a->driver().tap(*one->ownerPickerStrip()));
  a->flush();
  ASSERT_TRUE(waitFor([&] { return a->driver().findText(sim::payment::kMerchantCustomerName) != nullptr; }));
  ASSERT_TRUE(a->driver().tapText(sim::payment::kMerchantCustomerName));
  a->advance(1);
  ASSERT_EQ(a->top<TWLWithdrawalAccountAddStepOneViewController>(), one);
  EXPECT_EQ(one->cardOwnerTextField()->text(), sim::payment::kMerchantCustomerName);
  ASSERT_TRUE(a->driver().type(*one->accountNoTextField(), "6217000012345678901"));
  ASSERT_TRUE(a->driver().tapText("下一步"));
  a->flush();
  auto two = a->top<TWLWithdrawalAccountAddStepTwoViewController>();
  ASSERT_TRUE(two);

  // Bank, city.
  ASSERT_TRUE(a->driver().tapText("选择开户银行"));
  a->flush();
  auto banks = a->top<TWLBankListViewController>();
  ASSERT_TRUE(banks);
  ASSERT_TRUE(waitFor([&] { return !banks->bankList().empty(); }));
  a->flush();
  ASSERT_TRUE(a->driver().tapText("中国建设银行"));
  a->advance(1);
  ASSERT_EQ(a->top<TWLWithdrawalAccountAddStepTwoViewController>(), two);
  ASSERT_TRUE(a->driver().tapText("选择开户行城市"));
  a->flush();
  ASSERT_TRUE(a->top<TWLCitySelectViewController>());
  ASSERT_TRUE(a->driver().tapText("确定"));  // the first province and its first city: 北京市
  a->advance(1);
  EXPECT_EQ(two->cityNameLabel()->text(), "北京市 北京市");

  // The branch: the first page, then the second 0.2 s after its last row showed.
  ASSERT_TRUE(a->driver().tapText("选择开户行支行"));
  a->flush();
  auto branches = a->top<TWLBankBranchListViewController>();
  ASSERT_TRUE(branches);
  ASSERT_TRUE(waitFor([&] { return branches->bankList().size() == 10; }));
  a->flush();
  ASSERT_TRUE(a->driver().scrollToEnd(*branches->tableView()));
  a->advance(TWLBankBranchListViewController::kAddMoreDelaySeconds);
  ASSERT_TRUE(waitFor([&] { return branches->bankList().size() >= 20; })) << branches->bankList().size();
  a->flush();
  EXPECT_EQ(logLines("GetBankBranch 0000 " + std::string(sim::payment::kMerchantMobileNo) + " 105 110100 from 10"), 1);
  const std::string second = branches->bankList()[12].at("bankName");
  ASSERT_TRUE(a->driver().selectRow(*branches->tableView(), {0, 12}));
  a->advance(1);
  ASSERT_EQ(a->top<TWLWithdrawalAccountAddStepTwoViewController>(), two);
  EXPECT_EQ(two->bankBranchNameLabel()->text(), second);

  ASSERT_TRUE(a->driver().tapText("下一步"));
  ASSERT_TRUE(waitFor([&] { return a->top<TWLWithdrawalViewController>() == list; }));
  ASSERT_TRUE(waitFor([&] { return list->bankList().size() == 1; }));
  a->advance(1);
  EXPECT_EQ(a->stack->screens().size(), 2u);  // the add screens are gone
  EXPECT_EQ(list->bankList()[0]->at("name"), sim::payment::kMerchantCustomerName);
  EXPECT_EQ(list->bankList()[0]->at("branchBankName"), second);
  EXPECT_TRUE(a->driver().findText("621700*********8901"));
}

TEST_F(WithdrawalEndToEndTest, ABranchFoundByKeywordIsBound) {
  logIn(sim::payment::kDemoMobileNo);
  auto two = a->open<TWLWithdrawalAccountAddStepTwoViewController>([](TWLWithdrawalAccountAddStepTwoViewController& s) {
    s.setAccountNo("6217000098765432101");
    s.setCardOwner("演示用户");
  });
  two->didSelectBank({{"bankId", "105"}, {"bankName", "中国建设银行"}});
  two->didSelectCity({{"provinceName", "北京市"}, {"provinceCode", "110000"}, {"cityName", "北京市"}, {"cityCode", "110100"}});
  ASSERT_TRUE(a->driver().tapText("选择开户行支行"));
  a->flush();
  auto branches = a->top<TWLBankBranchListViewController>();
  ASSERT_TRUE(branches);
  ASSERT_TRUE(waitFor([&] { return branches->bankList().size() == 10; }));
  ASSERT_TRUE(a->driver().type(*branches->searchBar(), "中关村"));
  ASSERT_TRUE(a->driver().pressReturn(*branches->searchBar()));
  ASSERT_TRUE(waitFor([&] { return branches->bankList().size() == 1 && !branches->isPageRequested(); }));
  a->advance(1);
  EXPECT_EQ(branches->bankList().size(), 1u);
  EXPECT_EQ(branches->loadingMoreLabel()->text(), TWLBankBranchListViewController::kAllShownText);
  ASSERT_TRUE(a->driver().tapText("中国建设银行北京中关村支行"));
  a->advance(1);
  EXPECT_EQ(two->bankBranchId(), "105110100019");
}


class LostWithdrawalReplyTest : public WithdrawalEndToEndTest {
protected:
  LostWithdrawalReplyTest() { dropReplyAfter = "KalvoCash"; }
};

// The service pays out and the connection breaks before its reply: the screen finds
// the withdrawal in the records by its trace number, shows it done, and the balance
// is debited once.
TEST_F(LostWithdrawalReplyTest, ALostReplyEndsShownAsDoneAndDebitedOnce) {
  logIn(sim::payment::kDemoMobileNo);
  const int64_t before = cashAvailable();
  auto password = toPassword("100");
  ASSERT_TRUE(password);
  ASSERT_TRUE(a->driver().type(*password->passwordTextField(), sim::payment::kDemoPassword));
  ASSERT_TRUE(a->driver().tapText("确认提款"));
  ASSERT_TRUE(waitFor([&] { return !password->isSending() && !password->isChecking(); }));
  password->confirmWithdrawal();  // done: nothing more is sent
  a->advance(1);
  ASSERT_TRUE(a->top<TWLWithdrawalPaymentCompletionViewController>()) << a->driver().toastText();
  EXPECT_EQ(cashAvailable(), before - 10000);
  EXPECT_EQ(logLines("KalvoCash"), 1);
  EXPECT_EQ(logLines("GetTradeRecordDeaw2 0000"), 1);
}

// The service stops at the confirmation (before it reads the withdrawal, or right
// after it paid it out) and the records cannot be read either; the person takes
// "稍后查看", the service comes back, and "确认提款" looks the withdrawal up first: it
// shows it done, or the person sends it once more; the money moves once.
TEST_F(LostWithdrawalReplyTest, AServiceStoppedAtTheConfirmationEndsInOneWithdrawal) {
  for (bool carriedOut : {false, true}) {
    SCOPED_TRACE(carriedOut ? "the service stops after paying out" : "the service stops first");
    TearDown();
    {
      std::lock_guard lock(mutex);
      serviceLog.clear();
    }
    dropReplyAfter = carriedOut ? "KalvoCash" : "";
    SetUp();
    logIn(sim::payment::kDemoMobileNo);
    const int64_t before = cashAvailable();
    auto password = toPassword("100");
    ASSERT_TRUE(password);
    ASSERT_TRUE(a->driver().type(*password->passwordTextField(), sim::payment::kDemoPassword));
    if (carriedOut) {
      std::lock_guard lock(mutex);
      stopAfter = "KalvoCash 0000";
    } else {
      std::ofstream(outageFile) << "down\n";
    }
    ASSERT_TRUE(a->driver().tapText("确认提款"));
    ASSERT_TRUE(waitFor([&] {
      auto alert = a->driver().alert();
      return alert && alert->title() == TWLWithdrawalPasswordViewController::kUnknownTitle;
    })) << a->driver().toastText();
    ASSERT_TRUE(a->driver().pressAlertButton("稍后查看"));
    a->flush();

    std::filesystem::remove(outageFile);
    if (!carriedOut) {
      // The service read it and closed the connection: from the phone it is a lost
      // reply. Not in the records proves nothing while it may still arrive: nothing goes,
      // and the person hears until when.
      ASSERT_TRUE(a->driver().tapText("确认提款"));
      ASSERT_TRUE(waitFor([&] { return arrivingTold(); })) << a->driver().toastText();
      EXPECT_EQ(logLines("KalvoCash 0000"), 0);
      ASSERT_TRUE(a->driver().pressAlertButton("稍后查看"));
      a->flush();
      passArrivalWindow();
    }
    // One confirmation looks the records up first; a withdrawal that can no longer
    // arrive is sent again in the same tap, once, and one that arrived is found done.
    ASSERT_TRUE(a->driver().tapText("确认提款"));
    auto done = [&] {
      a->flush();
      return a->top<TWLWithdrawalPaymentCompletionViewController>() != nullptr;
    };
    ASSERT_TRUE(waitFor(done)) << a->driver().toastText();
    EXPECT_GE(logLines("GetTradeRecordDeaw2 0000"), 1) << "the confirmation looked up first";
    EXPECT_EQ(cashAvailable(), before - 10000);
    EXPECT_EQ(logLines("KalvoCash 0000"), 1);
  }
}

// The service's clock runs ahead of the phone's, by seconds or by minutes, and stamps
// the withdrawal with its own time: the records looked up after a lost reply reach past
// the phone's moment, so the withdrawal is found and shown done, and the money moves
// once. A withdrawal that never reached the service is still said not made.
TEST_F(LostWithdrawalReplyTest, AServiceClockAheadStillFindsTheWithdrawal) {
  struct Case {
    std::chrono::seconds ahead;
    bool carriedOut;
  };
  for (const Case& c : {Case{3s, true}, Case{5min, true}, Case{5min, false}}) {
    SCOPED_TRACE(std::to_string(c.ahead.count()) + " s ahead, " + (c.carriedOut ? "carried out" : "never arrived"));
    TearDown();
    {
      std::lock_guard lock(mutex);
      serviceLog.clear();
    }
    dropReplyAfter = c.carriedOut ? "KalvoCash" : "";
    SetUp();
    serviceClockAhead(c.ahead);
    logIn(sim::payment::kDemoMobileNo);
    const int64_t before = cashAvailable();
    auto password = toPassword("100");
    ASSERT_TRUE(password);
    ASSERT_TRUE(a->driver().type(*password->passwordTextField(), sim::payment::kDemoPassword));
    if (!c.carriedOut) std::ofstream(outageFile) << "down\n";
    ASSERT_TRUE(a->driver().tapText("确认提款"));
    if (c.carriedOut) {
      ASSERT_TRUE(waitFor([&] { return !password->isSending() && !password->isChecking(); }));
      a->advance(1);
      ASSERT_TRUE(a->top<TWLWithdrawalPaymentCompletionViewController>()) << a->driver().toastText();
      EXPECT_EQ(cashAvailable(), before - 10000);
      EXPECT_EQ(logLines("KalvoCash 0000"), 1);
      continue;
    }
    // The service is back; "重新查询" finds no withdrawal: not made, nothing taken.
    ASSERT_TRUE(waitFor([&] {
      auto alert = a->driver().alert();
      return alert && alert->title() == TWLWithdrawalPasswordViewController::kUnknownTitle;
    })) << a->driver().toastText();
    std::filesystem::remove(outageFile);
    ASSERT_TRUE(a->driver().pressAlertButton(kTWLPaymentCheckAgain));
    ASSERT_TRUE(waitFor([&] { return !password->isChecking(); }));
    a->flush();
    // Not found, but it may still arrive; once it can no longer, not made.
    ASSERT_TRUE(arrivingTold()) << a->driver().toastText();
    EXPECT_TRUE(password->outcomeUnknown());
    passArrivalWindow();
    ASSERT_TRUE(a->driver().pressAlertButton(kTWLPaymentCheckAgain));
    ASSERT_TRUE(waitFor([&] { return !password->isChecking(); }));
    a->flush();
    EXPECT_EQ(a->driver().toastText(), TWLWithdrawalPasswordViewController::kNotMadeText);
    EXPECT_FALSE(password->outcomeUnknown());
    EXPECT_EQ(cashAvailable(), before);
    EXPECT_EQ(logLines("KalvoCash"), 0);
  }
}

// The first withdrawal's reply and its look-up are both lost ("稍后查看" leaves it not
// known); the person goes back to the amount screen and taps "下一步" again. Before the
// password is asked for, the payment gate looks the earlier withdrawal up and tells it:
//  - made: said so, with its amount; no password screen, and nothing more goes out;
//  - not made (it never reached the service), once it can no longer arrive: said so, and
//    the password screen opens for a new one;
//  - its look-up lost too: still being checked, nothing goes out; "重新查询", once the
//    records answer, finds it made, told under the same heading.
// Whichever it is, the balance leaves once.
TEST_F(WithdrawalEndToEndTest, TheGateTellsTheEarlierWithdrawalBeforeThePasswordIsAsked) {
  enum class Earlier { Made, NotMade, LookUpLostThenMade };
  struct Case {
    const char* name;
    Earlier earlier;
  };
  for (const Case& c : {Case{"found made", Earlier::Made}, Case{"found not made", Earlier::NotMade},
                        Case{"look-up lost, then found made", Earlier::LookUpLostThenMade}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    {
      std::lock_guard lock(mutex);
      serviceLog.clear();
    }
    SetUp();
    const std::filesystem::path lost = sim::lostReplyFile(outageFile.string());
    logIn(sim::payment::kDemoMobileNo);
    const int64_t before = cashAvailable();
    auto first = toPassword("100");
    ASSERT_TRUE(first);
    ASSERT_TRUE(a->driver().type(*first->passwordTextField(), sim::payment::kDemoPassword));
    // The withdrawal is carried out and its answer lost, and so is its look-up's; or the
    // service is down and neither reaches it.
    if (c.earlier == Earlier::NotMade) {
      std::ofstream(outageFile) << "down\n";
    } else {
      std::ofstream(lost) << "KalvoCash\nGetTradeRecordDeaw2\n";
    }
    ASSERT_TRUE(a->driver().tapText("确认提款"));
    ASSERT_TRUE(waitFor([&] {
      auto alert = a->driver().alert();
      return alert && alert->title() == TWLWithdrawalPasswordViewController::kUnknownTitle;
    })) << a->driver().toastText();
    ASSERT_TRUE(a->driver().pressAlertButton(kTWLPaymentCheckLater));
    a->flush();
    if (c.earlier != Earlier::LookUpLostThenMade) {
      std::filesystem::remove(outageFile);
      std::filesystem::remove(lost);
    }
    // One that never arrived is found not made once it can no longer arrive.
    if (c.earlier == Earlier::NotMade) passArrivalWindow();

    // Back to the amount screen, "下一步" again: the gate speaks first.
    ASSERT_TRUE(a->driver().tap(*first->backButton()));
    a->advance(1);
    ASSERT_TRUE(a->top<TWLWithdrawalPaymentViewController>());
    first.reset();
    ASSERT_TRUE(a->driver().tapText("下一步"));
    auto gateAlert = [&] {
      a->flush();
      auto alert = a->driver().alert();
      return alert && alert->title() == "上一笔提款" ? alert : nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return gateAlert() != nullptr; })) << a->driver().toastText();
    auto alert = gateAlert();
    if (c.earlier == Earlier::LookUpLostThenMade) {
      EXPECT_NE(alert->message().find("上一笔提款（金额100.00元）的结果仍未确认"), std::string::npos) << alert->message();
      EXPECT_TRUE(a->top<TWLWithdrawalPaymentViewController>()) << "no password asked";
      // The records answer again: looked again, under the same heading.
      std::filesystem::remove(lost);
      ASSERT_TRUE(a->driver().pressAlertButton(kTWLPaymentCheckAgain));
      ASSERT_TRUE(waitFor([&] { return gateAlert() != nullptr; }));
      alert = gateAlert();
    }
    if (c.earlier == Earlier::NotMade) {
      EXPECT_NE(alert->message().find("上一笔提款未成功，金额100.00元"),
                std::string::npos)
          << alert->message();
      ASSERT_TRUE(a->driver().pressAlertButton(kTWLGateOk));
      a->flush();
      auto second = a->top<TWLWithdrawalPasswordViewController>();
      ASSERT_TRUE(second) << "the password is asked once the earlier one is final";
      ASSERT_TRUE(a->driver().type(*second->passwordTextField(), sim::payment::kDemoPassword));
      ASSERT_TRUE(a->driver().tapText("确认提款"));
      ASSERT_TRUE(waitFor([&] {
        a->flush();
        return a->top<TWLWithdrawalPaymentCompletionViewController>() != nullptr;
      })) << a->driver().toastText();
      EXPECT_EQ(logLines("KalvoCash 0000"), 1);
    } else {
      EXPECT_NE(alert->message().find("上一笔提款已成功，金额100.00元。"), std::string::npos) << alert->message();
      // Told as the withdrawal the person asked for, not as a payment.
      EXPECT_NE(alert->message().find("本次未发起新的提款；如需再次提款，请重新确认。"), std::string::npos)
          << alert->message();
      EXPECT_EQ(alert->message().find("支付"), std::string::npos) << alert->message();
      ASSERT_TRUE(a->driver().pressAlertButton(kTWLGateOk));
      a->flush();
      EXPECT_TRUE(a->top<TWLWithdrawalPaymentViewController>()) << "no password asked, nothing new sent";
      EXPECT_EQ(logLines("KalvoCash"), 1);
    }
    EXPECT_EQ(cashAvailable(), before - 10000);
  }
}

}  // namespace
}  // namespace tarnwel::cardstest
