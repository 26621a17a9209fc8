// The balance payment and the cardholder signature against the payment simulator, over
// HTTPS on loopback in this process: the SMS code and its countdown on the virtual
// clock, a wrong code refused with the service's own text, the balance debited exactly
// once, the success screen the caller chose, a signature the service accepts, and trace
// numbers past six digits.
#include "tarnwel/payment/TWLAccountPayViewController.h"

#include "PaymentTestSupport.h"
#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/controls/TWLSignatureView.h"
#include "tarnwel/partners/TWLGoodFarmingShopViewController.h"
#include "tarnwel/partners/TWLPayFinishViewController.h"
#include "tarnwel/partners/TWLServicePaymentCompletionViewController.h"
#include "tarnwel/payment/TWLCollectionUserSignatureViewController.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeScreens.h"
#include "tarnwel/service/TWLConnectionTool.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/service/TraceNumbers.h"

#include "sim/payment/PaymentSimulator.h"
#include "sim/payment/PaymentStore.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

using namespace std::chrono_literals;

namespace tarnwel::paymenttest {
namespace {

constexpr const char* kDemo = sim::payment::kDemoMobileNo;

class Recorder final : public TWLInterfaceDelegate {
public:
  void twlNetworkResponse(const XRURLResponse& reply, const std::string&) override { replies.push_back(reply); }
  std::vector<XRURLResponse> replies;
};

class SignatureTaker final : public TWLCollectionUserSignatureViewControllerDelegate {
public:
  void userSignatureFinished(const kit::Image& image) override { images.push_back(image); }
  std::vector<kit::Image> images;
};

class PaymentEndToEndTest : public ::testing::Test {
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
        serviceDown();
      }
    };
    ASSERT_TRUE(simulator->start()) << simulator->lastError();
    a = std::make_unique<PaymentApp>(simulator->port());
    runtime = &a->app.app.runtime;

    XRURLResponse login = ask([](TWLInterface& i) { i.userLogin(kDemo, sim::payment::kDemoPassword, kDemo); });
    ASSERT_EQ(login.value("respCode"), "0000") << login.value("respDesc");
    TWLTool::hasLogin(true);
    TWLTool::userInfo(login.response);
  }
  void TearDown() override {
    runtime = nullptr;
    a.reset();
    simulator->stop();
    std::filesystem::remove(outageFile);
  }

  // Stops and restarts the service as the console's "service down|up payment" does:
  // while it is down every request's connection is closed unanswered.
  void serviceDown() { std::ofstream(outageFile) << "down\n"; }
  void serviceUp() { std::filesystem::remove(outageFile); }
  // A fresh service (and application) that loses the reply of this request code.
  void restartLosing(const std::string& code) {
    TearDown();
    {
      std::lock_guard lock(mutex);
      serviceLog.clear();
      stopAfter.clear();
    }
    dropReplyAfter = code;
    SetUp();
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
    Recorder recorder;
    TWLInterface interface(&recorder);
    send(interface);
    EXPECT_TRUE(waitFor([&] { return !recorder.replies.empty(); }));
    return recorder.replies.empty() ? XRURLResponse{} : recorder.replies.back();
  }
  TWLModelOrder order(const std::string& amount, const std::string& payTool, const std::string& merchantId = "0002000001",
                      const std::string& orderDesc = "测试订单", const std::string& orderRemark = "") {
    XRURLResponse made = ask([&](TWLInterface& i) {
      i.requestOrder({{"merchantId", merchantId},
                      {"productId", "0000000000"},
                      {"orderAmt", amount},
                      {"orderDesc", orderDesc},
                      {"orderRemark", orderRemark},
                      {"payTool", payTool}});
    });
    EXPECT_EQ(made.value("respCode"), "0000") << made.value("respDesc");
    return TWLModelOrder::orderWithDictionary(made.response);
  }
  int64_t balance() {
    XRURLResponse reply = ask([](TWLInterface& i) { i.fetchKalvoAcct("00"); });
    EXPECT_EQ(reply.value("respCode"), "0000") << reply.value("respDesc");
    return std::stoll(reply.value("availableAmt").empty() ? "0" : reply.value("availableAmt"));
  }
  int logLines(const std::string& prefix) {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const auto& line : serviceLog) n += line.starts_with(prefix);
    return n;
  }
  // Asks for the payment code on the screen and answers with the one the service sent.
  std::string requestCode(TWLAccountPayViewController& screen) {
    EXPECT_TRUE(a->driver().tap(*screen.refetchVerificationCodeLabel()));
    EXPECT_TRUE(waitFor([&] { return !screen.isShowWaitView(); }));
    EXPECT_EQ(a->driver().toastText(), std::string("短信验证码已下发到至") + kDemo + "，\r\n请注意查收");
    return simulator->smsCode(kDemo, "KalvoCash").value_or("");
  }

  // The balance payment of the order: the login password and the payment code the
  // service sent typed, up to "确认支付".
  std::shared_ptr<TWLAccountPayViewController> fillBalancePayment(const TWLModelOrder& made) {
    auto screen = std::make_shared<TWLAccountPayViewController>();
    screen->setRequestOrder(made);
    a->push(screen);
    EXPECT_TRUE(a->driver().type(*screen->userPasswordTextField(), sim::payment::kDemoPassword));
    EXPECT_TRUE(a->driver().type(*screen->mobileMacTextField(), requestCode(*screen)));
    return screen;
  }
  // The same, and "确认支付" tapped.
  std::shared_ptr<TWLAccountPayViewController> confirmFromBalance(const TWLModelOrder& made) {
    auto screen = fillBalancePayment(made);
    EXPECT_TRUE(a->driver().tapText("确认支付"));
    return screen;
  }

  // The reply's "data" document; an empty object when it holds none.
  static nlohmann::json dataOf(const XRURLResponse& reply) {
    nlohmann::json data = nlohmann::json::parse(reply.value("data"), nullptr, false);
    EXPECT_TRUE(data.is_object()) << reply.value("respCode") << " " << reply.value("respDesc");
    return data.is_object() ? data : nlohmann::json::object();
  }
  // One bet of one line on the open issue (2.00 yuan): the message id its order names.
  std::string lotteryBet() {
    XRURLResponse period = ask([](TWLInterface& i) { i.getLotteryCurrentPeriod({{"application", "GetLotteryCurrentPeriod"}}); });
    std::string issue;
    for (const auto& entry : dataOf(period).value("resultBean", nlohmann::json::array()))
      if (entry.value("lottery_Id", "") == "F001" && entry.value("status", "") == "4") issue = entry.value("issue", "");
    EXPECT_FALSE(issue.empty()) << period.value("data");
    const nlohmann::json bet = nlohmann::json::array({{{"code", "010203040506|07"}, {"investCount", "1"}, {"money", "200"},
                                                       {"lotterySaleId", "0"}, {"investType", "0"}, {"timesCount", "1"}}});
    XRURLResponse saved = ask([&](TWLInterface& i) {
      i.saveLotteryBetOrder({{"application", "SaveLotteryBetOrder"}, {"lotteryId", "F001"}, {"issue", issue}, {"betData", bet.dump()}, {"totalAmt", "200"}});
    });
    EXPECT_EQ(saved.value("respCode"), "0000") << saved.value("respDesc");
    return dataOf(saved).value("resultBean", nlohmann::json::object()).value("messageId", "");
  }

  // The simulator's fault switches, set before SetUp.
  std::string dropReplyAfter;
  const std::filesystem::path outageFile = std::filesystem::temp_directory_path() /
                                           ("tarnwel-e2e-outage-" + std::to_string(::getpid()));
  // The log line after which the service stops (under the mutex).
  std::string stopAfter;
  std::atomic<kit::Runtime*> runtime{nullptr};
  std::unique_ptr<sim::PaymentSimulator> simulator;
  std::unique_ptr<PaymentApp> a;
  std::mutex mutex;
  std::vector<std::string> serviceLog;
};

TEST_F(PaymentEndToEndTest, BalancePaymentWithTheSmsCodeDebitsOnce) {
  const TWLModelOrder made = order("1050", "02");
  const int64_t before = balance();
  auto screen = std::make_shared<TWLAccountPayViewController>();
  screen->setRequestOrder(made);
  a->push(screen);
  ASSERT_TRUE(a->driver().type(*screen->userPasswordTextField(), sim::payment::kDemoPassword));

  // The code, then the countdown on the virtual clock.
  const std::string code = requestCode(*screen);
  ASSERT_EQ(code.size(), 4u);  // a payment code
  auto label = screen->refetchVerificationCodeLabel();
  a->advance(1);
  EXPECT_EQ(label->text(), "     重新发送(59)");
  a->advance(57);
  EXPECT_EQ(label->text(), "     重新发送(2)");
  a->advance(1);
  EXPECT_EQ(label->text(), "     重新发送");
  EXPECT_EQ(screen->secondsCountDown(), 0u);

  // A wrong code: refused in the service's words, and nothing is debited.
  std::string wrong = code;
  wrong[0] = wrong[0] == '9' ? '0' : static_cast<char>(wrong[0] + 1);
  ASSERT_TRUE(a->driver().type(*screen->mobileMacTextField(), wrong));
  ASSERT_TRUE(a->driver().tapText("确认支付"));
  ASSERT_TRUE(waitFor([&] { return !screen->isPaying(); }));
  EXPECT_EQ(a->driver().toastText(), "付款失败！短信验证码错误或已过期");
  EXPECT_EQ(balance(), before);

  // The right code, confirmed twice in a row: one payment.
  ASSERT_TRUE(a->driver().clear(*screen->mobileMacTextField()));
  ASSERT_TRUE(a->driver().type(*screen->mobileMacTextField(), code));
  ASSERT_TRUE(a->driver().tapText("确认支付"));
  screen->confirmPay();
  ASSERT_TRUE(waitFor([&] { return screen->isPaid(); }));
  a->advance(1);
  auto done = a->top<TWLServicePaymentCompletionViewController>();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->successfulMessage(), "支付成功，金额10.50元");
  EXPECT_EQ(balance(), before - made.realAmt());
  EXPECT_EQ(logLines("KalvoAcctPay 0000"), 1);
  EXPECT_EQ(logLines("KalvoAcctPay"), 2);  // the refusal and the payment
}

// Trace numbers go on past six digits: the service takes a seven-digit number, and the
// number after 999999 is not 000001, which the login already used today (the service
// refuses a number it has seen, as a repeat).
// A password no cipher block can carry (a character outside ASCII, a plain block over
// 117 bytes) goes as an empty field: the service refuses it in its own words and changes
// nothing.
TEST_F(PaymentEndToEndTest, APasswordNoBlockCanCarryIsRefusedByTheServiceInWords) {
  const std::string tooLong(110, '1');
  auto changeTo = [this](const std::string& old, const std::string& fresh) {
    return [this, old, fresh](TWLInterface& i) {
      i.updateUserPassword({{"application", "UserUpdatePwd"},
                            {"password", old},
                            {"newPassword", fresh},
                            {"mobileMac", simulator->smsCode(kDemo, "UserUpdatePwd").value_or("")},
                            {"encodetype", "userpassword"}});
    };
  };
  struct Case {
    const char* what;
    std::function<void(TWLInterface&)> send;
  };
  const Case cases[] = {
      {"login: outside ASCII", [](TWLInterface& i) { i.userLogin(kDemo, "密码密码密码", kDemo); }},
      {"login: over 117 bytes", [&](TWLInterface& i) { i.userLogin(kDemo, tooLong, kDemo); }},
      {"password change: the new one outside ASCII", changeTo(sim::payment::kDemoPassword, "新密码abc123")},
      {"password change: the old one over 117 bytes", changeTo(tooLong, "abc12345")},
  };
  // The code of the password changes, which a refused change leaves unspent.
  XRURLResponse code = ask([](TWLInterface& i) { i.getMobileMacWithType("UserUpdatePwd", kDemo); });
  ASSERT_EQ(code.value("respCode"), "0000") << code.value("respDesc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XRURLResponse reply = ask(c.send);
    EXPECT_TRUE(reply.status);
    EXPECT_EQ(reply.value("respCode"), "9995");
    EXPECT_EQ(reply.value("respDesc"), "密码密文错误");
  }
  XRURLResponse login = ask([](TWLInterface& i) { i.userLogin(kDemo, sim::payment::kDemoPassword, kDemo); });
  EXPECT_EQ(login.value("respCode"), "0000") << "the password is as it was";
}

TEST_F(PaymentEndToEndTest, TraceNumbersGoOnPastSixDigitsAndNeverComeAgain) {
  kit::Defaults& defaults = a->app.app.runtime.defaults();
  // The login took 000001 and reserved the numbers up to the end of its block.
  ASSERT_EQ(defaults.string("transLogNo"), std::to_string(TraceNumbers::kBlock));
  defaults.setString("transLogNo", "999999");
  for (const char* number : {"1000000", "1000001"}) {
    XRURLResponse reply = ask([](TWLInterface& i) { i.fetchKalvoAcct("00"); });
    EXPECT_EQ(reply.value("respCode"), "0000") << number << ": " << reply.value("respDesc");
    EXPECT_EQ(defaults.string("transLogNo"), std::to_string(999999 + TraceNumbers::kBlock));
  }
  EXPECT_EQ(TWLConnectionTool::getTransLogNo(), "1000002");
}

class LostReplyEndToEndTest : public PaymentEndToEndTest {
protected:
  LostReplyEndToEndTest() { dropReplyAfter = "KalvoAcctPay"; }

};

// The service debits the balance and the connection breaks before its reply: the
// screen looks the order up, shows it paid, and the balance is debited once.
TEST_F(LostReplyEndToEndTest, ALostBalancePaymentReplyEndsShownAsPaidAndDebitedOnce) {
  const TWLModelOrder made = order("1050", "02");
  const int64_t before = balance();
  auto screen = confirmFromBalance(made);
  ASSERT_TRUE(waitFor([&] { return screen->isPaid(); }));
  screen->confirmPay();  // paid: nothing more is sent
  a->advance(1);
  auto done = a->top<TWLServicePaymentCompletionViewController>();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->successfulMessage(), "支付成功，金额10.50元");
  EXPECT_EQ(balance(), before - made.realAmt());
  EXPECT_EQ(logLines("KalvoAcctPay"), 1);
  EXPECT_EQ(logLines("GetSignSalesSlipInfo 0000"), 1);
}

// Every kind of order paid from the balance (a payment to a mobile number, a normal and
// a lucky red envelope): the reply is lost after the debit, the screen looks the order
// up and shows it paid, a second confirmation sends nothing, and the balance moved once.
TEST_F(LostReplyEndToEndTest, EveryBalancePaidOrderWhoseReplyIsLostIsShownPaidAndDebitedOnce) {
  struct Case {
    const char* name;
    const char* merchantId;
    const char* amount;
    const char* orderDesc;  // "": the lottery bet saved first
    const char* orderRemark;
  };
  const Case cases[] = {
      {"a payment", "0002000001", "1050", "测试订单", ""},
      {"a normal red envelope", "0002000016", "200", "13900139000", "恭喜发财"},
      {"a lucky red envelope", "0002000017", "300", "3", "3|大吉大利"},
      {"a lottery bet", "0004000002", "200", "", ""},
  };
  int paid = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string orderDesc = *c.orderDesc ? c.orderDesc : lotteryBet();
    const TWLModelOrder made = order(c.amount, "02", c.merchantId, orderDesc, c.orderRemark);
    const int64_t before = balance();
    auto screen = confirmFromBalance(made);
    ASSERT_TRUE(waitFor([&] { return screen->isPaid(); })) << a->driver().toastText();
    screen->confirmPay();  // paid: nothing more is sent
    a->advance(1);
    EXPECT_NE(a->top<TWLAccountPayViewController>(), screen) << "the screen tells the payment went through";
    EXPECT_EQ(balance(), before - made.realAmt());
    EXPECT_EQ(logLines("KalvoAcctPay"), ++paid);
    a->stack->popToRoot(false);
    a->flush();
    a->advance(61);  // the next payment code may be asked for
  }
}

class LostOpeningEndToEndTest : public LostReplyEndToEndTest {
protected:
  LostOpeningEndToEndTest() { dropReplyAfter = "CashRedPack"; }
};

// A share of a lucky envelope is opened by its password; the service credits it and the
// reply is lost: the opening screen finds the new share among the received envelopes
// and shows its amount, a second confirmation sends nothing, and the balance rose by
// the share once.
TEST_F(LostOpeningEndToEndTest, ALostOpeningIsFoundAmongTheReceivedAndCreditedOnce) {
  const TWLModelOrder made = order("300", "02", "0002000017", "3", "3|大吉大利");
  auto pay = confirmFromBalance(made);
  ASSERT_TRUE(waitFor([&] { return pay->isPaid(); })) << a->driver().toastText();
  a->advance(1);
  a->stack->popToRoot(false);
  a->flush();
  XRURLResponse codes = ask([&](TWLInterface& i) { i.getRedPackCheckCode({{"application", "GetRedPackCheckCode"}, {"orderId", made.orderId()}}); });
  const nlohmann::json passwords = dataOf(codes).value("resultBean", nlohmann::json::array());
  ASSERT_EQ(passwords.size(), 3u) << codes.value("data");

  const int64_t before = balance();
  a->push(std::make_shared<TWLRedEnvelope_Scene_HomePage>());
  auto form = std::make_shared<TWLRedEnvelope_Scene_WantExchange>();
  a->push(form);
  a->flush();
  form->pwdField()->setText(passwords[0].get<std::string>());
  form->verifyField()->setText(form->verifyNum());
  form->confirmClicked();
  std::shared_ptr<TWLRedEnvelope_Scene_ExchangeSucceed> done;
  ASSERT_TRUE(waitFor([&] { return (done = a->top<TWLRedEnvelope_Scene_ExchangeSucceed>()) != nullptr; }))
      << a->driver().toastText();
  EXPECT_EQ(done->amountLabel()->text(), "1.00元");
  // Confirmed again: the password is not sent a second time.
  form->confirmClicked();
  a->advance(1);
  EXPECT_EQ(logLines("CashRedPack"), 1);
  EXPECT_EQ(balance(), before + 100);
}

// Every money screen of the payment service, walked as a person walks it when the
// service stops at the confirmation: the request gets no answer (the service stops
// before reading it, or right after carrying it out) and neither does the look-up; the
// person takes "稍后查看", the service comes back, and the person confirms again. The
// look-up runs, then the screen says paid, or the money moves once: never a dead
// button, never twice.
TEST_F(PaymentEndToEndTest, AServiceStoppedAtTheConfirmationEndsInOneMovementOfMoney) {
  // One money screen up to its confirmation, and what a person sees of it.
  struct Road {
    std::function<void()> confirm;
    std::function<void()> confirmUnderneath;  // the confirmation, the success screen over it
    std::function<bool()> moved;    // the screen says the money moved
    std::function<bool()> notMade;  // the screen says nothing was taken
    std::function<void()> again;    // the way forward after "nothing taken"
    bool paysInTheSameTap = false;  // no "nothing taken" stop: the confirmation pays
    int64_t change = 0;             // what the balance moves by
  };
  struct Case {
    const char* name;
    const char* request;  // the money request
    const char* lookup;   // its look-up
    const char* unknownTitle;
    std::function<Road()> open;
  };
  auto balancePayment = [this](const char* merchantId, const char* amount, const char* orderDesc, const char* remark) {
    return [=, this] {
      const std::string desc = *orderDesc ? orderDesc : lotteryBet();
      const TWLModelOrder made = order(amount, "02", merchantId, desc, remark);
      auto screen = fillBalancePayment(made);
      Road road;
      road.confirm = [this] { EXPECT_TRUE(a->driver().tapText("确认支付")); };
      road.confirmUnderneath = [screen] { screen->confirmPay(); };
      road.moved = [screen] { return screen->isPaid(); };
      road.notMade = [this] { return a->driver().toastText() == kTWLPaymentNotMadeText; };
      road.again = road.confirm;
      // The confirmation that looked the order up pays it in the same tap.
      road.paysInTheSameTap = true;
      road.change = -made.realAmt();
      return road;
    };
  };
  auto opening = [this] {
    // A lucky envelope of three shares, paid while the service is up.
    const TWLModelOrder made = order("300", "02", "0002000017", "3", "3|大吉大利");
    auto pay = confirmFromBalance(made);
    EXPECT_TRUE(waitFor([&] { return pay->isPaid(); }));
    a->advance(1);
    a->stack->popToRoot(false);
    a->flush();
    XRURLResponse codes = ask([&](TWLInterface& i) {
      i.getRedPackCheckCode({{"application", "GetRedPackCheckCode"}, {"orderId", made.orderId()}});
    });
    const nlohmann::json passwords = dataOf(codes).value("resultBean", nlohmann::json::array());
    const std::string password = passwords.empty() ? std::string() : passwords[0].get<std::string>();
    EXPECT_FALSE(password.empty()) << codes.value("data");
    a->push(std::make_shared<TWLRedEnvelope_Scene_HomePage>());
    auto openForm = [this, password] {
      auto form = std::make_shared<TWLRedEnvelope_Scene_WantExchange>();
      a->push(form);
      a->flush();
      form->pwdField()->setText(password);
      form->verifyField()->setText(form->verifyNum());
      return form;
    };
    // The form on screen: a new one after the way back to the red-envelope home.
    auto form = std::make_shared<std::shared_ptr<TWLRedEnvelope_Scene_WantExchange>>(openForm());
    Road road;
    road.confirm = [form] { (*form)->confirmClicked(); };
    road.confirmUnderneath = road.confirm;
    road.moved = [this] {
      a->flush();
      return a->top<TWLRedEnvelope_Scene_ExchangeSucceed>() != nullptr;
    };
    road.notMade = [this] {
      auto failed = a->top<TWLRedEnvelope_Scene_ExchangeFailed>();
      return failed && failed->reasonStr() == TWLRedEnvelope_Scene_WantExchange::kNotOpenedText;
    };
    road.again = [this, openForm, form] {
      a->top<TWLRedEnvelope_Scene_ExchangeFailed>()->rightMenuClicked();
      a->advance(1);
      *form = openForm();
      (*form)->confirmClicked();
    };
    road.change = 100;
    return road;
  };
  const Case cases[] = {
      {"a payment from the balance", "KalvoAcctPay", "GetSignSalesSlipInfo", kTWLPaymentUnknownTitle,
       balancePayment("0002000001", "1050", "测试订单", "")},
      {"a red envelope from the balance", "KalvoAcctPay", "GetSignSalesSlipInfo", kTWLPaymentUnknownTitle,
       balancePayment("0002000016", "200", "13900139000", "恭喜发财")},
      {"a lottery bet from the balance", "KalvoAcctPay", "GetSignSalesSlipInfo", kTWLPaymentUnknownTitle,
       balancePayment("0004000002", "200", "", "")},
      {"opening a red envelope", "CashRedPack", "GetRedPackRecordIn", TWLRedEnvelope_Scene_WantExchange::kUnknownTitle,
       opening},
  };
  for (const Case& c : cases) {
    for (bool carriedOut : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (carriedOut ? ", the service stops after it" : ", the service stops first"));
      restartLosing(carriedOut ? c.request : "");
      Road road = c.open();
      const int64_t before = balance();
      const std::string request = c.request;
      {
        std::lock_guard lock(mutex);
        // The opening reads the received envelopes first: the service stops after that.
        stopAfter = request + " 0000";
        if (!carriedOut) stopAfter = request == "CashRedPack" ? std::string("GetRedPackRecordIn 0000") : "";
      }
      if (!carriedOut && request != "CashRedPack") serviceDown();
      road.confirm();
      ASSERT_TRUE(waitFor([&] {
        auto alert = a->driver().alert();
        return alert && alert->title() == c.unknownTitle;
      })) << a->driver().toastText();
      ASSERT_TRUE(a->driver().pressAlertButton(kTWLPaymentCheckLater));
      a->flush();

      serviceUp();
      // An opening not in the received list proves nothing while it may still arrive:
      // the phone waits out that time before it counts it as not opened.
      if (!carriedOut && request == "CashRedPack")
        a->advance(std::chrono::duration<double>(TWLPaymentGate::kMayStillArrive).count() + 60);
      const int lookups = logLines(std::string(c.lookup) + " ");
      road.confirm();
      ASSERT_TRUE(waitFor([&] { return road.moved() || road.notMade(); })) << a->driver().toastText();
      EXPECT_GT(logLines(std::string(c.lookup) + " "), lookups) << "the confirmation looked up first";
      EXPECT_TRUE(carriedOut || road.paysInTheSameTap ? road.moved() : road.notMade());
      if (!road.moved()) {
        road.again();
        ASSERT_TRUE(waitFor([&] { return road.moved(); })) << a->driver().toastText();
      }
      road.confirmUnderneath();
      a->advance(1);
      EXPECT_EQ(logLines(request + " 0000"), 1);
      EXPECT_EQ(balance(), before + road.change);
    }
  }
}

TEST_F(PaymentEndToEndTest, SuccessScreenIsTheOneTheCallerChose) {
  struct Case {
    const char* strFlag;
    bool farmShop;
  };
  for (const Case& c : {Case{"", false}, Case{"BuyVossanGoods", true}}) {
    SCOPED_TRACE(c.strFlag);
    std::shared_ptr<TWLGoodFarmingShopViewController> shop;
    if (c.farmShop) shop = a->open<TWLGoodFarmingShopViewController>();
    auto screen = std::make_shared<TWLAccountPayViewController>();
    screen->setRequestOrder(order("300", "02"));
    screen->setStrFlag(c.strFlag);
    a->push(screen);
    ASSERT_TRUE(a->driver().type(*screen->userPasswordTextField(), sim::payment::kDemoPassword));
    ASSERT_TRUE(a->driver().type(*screen->mobileMacTextField(), requestCode(*screen)));
    ASSERT_TRUE(a->driver().tapText("确认支付"));
    ASSERT_TRUE(waitFor([&] { return screen->isPaid(); }));
    a->advance(1);
    if (!c.farmShop) {
      EXPECT_TRUE(a->top<TWLServicePaymentCompletionViewController>());
      a->stack->popToRoot(false);
      a->flush();
      continue;
    }
    auto finish = a->top<TWLPayFinishViewController>();
    ASSERT_TRUE(finish);
    ASSERT_TRUE(a->driver().tap(*finish->nextStepButton()));
    a->flush();
    EXPECT_EQ(a->top<TWLGoodFarmingShopViewController>(), shop);
    EXPECT_TRUE(shop->goodFarmingUrl().ends_with("/membervx/pro_list.jsp"));
  }
  EXPECT_EQ(logLines("KalvoAcctPay 0000"), 2);
}

TEST_F(PaymentEndToEndTest, ServiceAcceptsTheSignatureAndItsDigest) {
  const TWLModelOrder made = order("1250", "01");
  auto cardPayment = a->push(std::make_shared<PlainScreen>("请刷卡"));
  auto taker = std::make_shared<SignatureTaker>();
  auto screen = std::make_shared<TWLCollectionUserSignatureViewController>();
  screen->setOrderId(made.orderId());
  screen->setMerchantId(made.merchantId());
  screen->setTotal(std::to_string(made.realAmt()));
  screen->setDelegate(taker);
  a->push(screen);
  strokeAcross(a->window(), *screen->signatureCanvasView(), {40, 40}, {420, 130}, 40);
  const kit::Image drawn = *screen->signatureCanvasView()->incrementalImage();
  ASSERT_TRUE(a->driver().tap(*screen->signatureConfirmButton()));
  ASSERT_TRUE(waitFor([&] { return !screen->isUploading(); }));
  a->flush();
  ASSERT_EQ(taker->images.size(), 1u) << a->driver().toastText();
  EXPECT_EQ(taker->images[0], drawn);
  EXPECT_EQ(a->top<PlainScreen>(), cardPayment);
  EXPECT_EQ(logLines("UserSignatureUpload 0000 " + made.orderId()), 1);
}

}  // namespace
}  // namespace tarnwel::paymenttest
