#pragma once
// A phone for the card-payment screen, end to end on the virtual clock: the application
// with its screens and the real reader stack, the payment simulator in this process
// (the envelopes go straight to the simulated service, the replies come back on the
// main queue), a signed-in demo user, and a simulated reader of one kind plugged into
// the jack (audio kinds) or on the virtual radio (Bluetooth kinds). drive() plays the
// cardholder: picks the reader offered, types the PIN on the PIN pad, signs on the
// signature screen.
#include "kit/ble/VirtualRadio.h"
#include "kit/core/Defaults.h"
#include "kit/media/AudioSession.h"
#include "kit/ui/Ui.h"
#include "reader/adapters/ReaderContext.h"
#include "sim/TestCards.h"
#include "sim/payment/PaymentService.h"
#include "sim/payment/PaymentStore.h"
#include "sim/reader/AudioCardReader.h"
#include "sim/reader/BleCardReader.h"
#include "sim/reader/ReaderKinds.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/models/TWLModelTransaction.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/payment/TWLCardPromptViews.h"
#include "tarnwel/payment/TWLCollectionUserSignatureViewController.h"
#include "tarnwel/payment/TWLPasswordPadView.h"
#include "tarnwel/payment/TWLSwipingCardViewController.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/service/PaymentTransport.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/shell/AppContext.h"
#include "tarnwel/tools/TWLTool.h"

#include "../support/ScreenApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarnwel::testing {

using namespace std::chrono_literals;

// The payment simulator's service in this process.
class SimulatorTransport final : public PaymentTransport {
public:
  explicit SimulatorTransport(std::unique_ptr<sim::payment::PaymentService> service) : service_(std::move(service)) {}

  void post(std::string requestXml, Completion completion) override {
    const std::string code = codeOf(requestXml);
    codes_.push_back(code);
    if (unreached.count(code)) {
      kit::dispatchToMain([completion = std::move(completion)] {
        completion(TransportReply::neverSent("no connection was made"));
      });
      return;
    }
    if (heldOnTheWay.count(code)) {
      heldRequests_.push_back(std::move(requestXml));
      kit::dispatchToMain([completion = std::move(completion)] {
        completion(TransportReply::failure("no answer came"));
      });
      return;
    }
    auto refusal = refusals.find(code);
    std::string reply = refusal == refusals.end()
                            ? service_->handleEnvelope(requestXml)
                            : "<VxPay application=\"" + code + ".Rsp\" respCode=\"9999\" respDesc=\"" +
                                  refusal->second + "\"/>";
    if (auto edit = replyEdits.find(code); edit != replyEdits.end()) edit->second(reply);
    // The simulator's fault switch: the service committed, the reply is lost.
    const bool lost = service_->dropsReply(reply);
    auto deliver = [completion = std::move(completion), reply = std::move(reply), lost]() mutable {
      completion(lost ? TransportReply::failure("the connection closed before the reply")
                      : TransportReply::success(std::move(reply)));
    };
    if (hold)
      held_.push_back(std::move(deliver));
    else
      kit::dispatchToMain(std::move(deliver));
  }

  // While held, replies wait (the service has answered) until released.
  bool hold = false;
  void releaseAll() {
    for (auto& deliver : std::exchange(held_, {})) kit::dispatchToMain(std::move(deliver));
  }

  // Request codes held up on their way: the service does not get them yet, and the
  // phone gets no answer; arrive() hands them to the service in the order they came,
  // their answers dropped.
  std::set<std::string> heldOnTheWay;
  void arrive() {
    heldOnTheWay.clear();
    for (const std::string& request : std::exchange(heldRequests_, {})) service_->handleEnvelope(request);
  }

  sim::payment::PaymentService& service() { return *service_; }
  // Request codes the service refuses (respCode "9999") with the description given.
  std::map<std::string, std::string> refusals;
  // Request codes that never reach the service: no connection is made.
  std::set<std::string> unreached;
  // Changes made to the service's reply to a request code before it is delivered.
  std::map<std::string, std::function<void(std::string&)>> replyEdits;
  // The request codes sent, in order.
  const std::vector<std::string>& codes() const { return codes_; }
  int count(const std::string& code) const {
    int n = 0;
    for (const auto& c : codes_) n += c == code;
    return n;
  }

private:
  static std::string codeOf(const std::string& xml) {
    auto at = xml.find("application=\"");
    if (at == std::string::npos) return {};
    at += 13;
    auto end = xml.find('"', at);
    std::string code = xml.substr(at, end - at);
    if (code.ends_with(".Req")) code.resize(code.size() - 4);
    return code;
  }

  std::unique_ptr<sim::payment::PaymentService> service_;
  std::vector<std::string> codes_;
  std::vector<std::function<void()>> held_;
  std::vector<std::string> heldRequests_;
};

// Replies of requests the test sends itself.
class ReplyRecorder final : public TWLInterfaceDelegate {
public:
  void twlNetworkResponse(const XRURLResponse& reply, const std::string&) override { replies.push_back(reply); }
  std::vector<XRURLResponse> replies;
};

class PlainHome final : public TWLBaseViewController {
public:
  PlainHome() {
    setModuleName("Main");
    setTitleText("首页");
  }
};

// What the cardholder met during one visit of the payment screen.
struct Visit {
  bool offeredReaders = false;  // the Bluetooth reader list showed
  bool pinPad = false;          // the PIN pad showed
  bool signature = false;       // the signature screen came up
  bool keysLoaded = false;      // the synchronisation panel showed
  std::vector<std::string> progress;  // its texts, as they changed
  std::vector<std::string> toasts;    // the toasts, as they came
};

struct PhoneOptions {
  kit::ScreenProfile profile = kit::ScreenProfile::phone568();
  // The root of the stack; empty: a plain screen. With a home of the application, the
  // application's screens are installed too.
  std::function<std::shared_ptr<kit::Screen>()> home;
  // Runs before the launch (a home screen's first-run flags).
  std::function<void(ScreenApp&)> beforeLaunch;
  // The simulator's fault switch: the replies of this request code are lost once the
  // service has carried it out.
  std::string dropReplyAfter;
  // The service's database; a file lets the test read the service's ledger directly.
  std::string databasePath = ":memory:";
};

// The payment service's ledger in its database file, opened as the test reads it.
inline std::unique_ptr<sim::payment::PaymentStore> openLedger(const std::string& databasePath) {
  std::string error;
  auto store = sim::payment::PaymentStore::open(databasePath, "20260101000000", error);
  EXPECT_TRUE(store) << error;
  return store;
}

class CardPayPhone {
public:
  static constexpr const char* kCollectionMerchant = "0003000001";
  static constexpr const char* kCollectionProduct = "0000000001";

  explicit CardPayPhone(PhoneOptions options = {}) : app(screenOptions(options)) {
    // The person allowed the microphone (the reader's jack) before.
    app.device.microphone().setPermission(kit::RecordPermission::Granted);
    audio->jack().setInputLine({.gain = 0.6, .leadingSilence = 5ms});
    if (options.home)
      app.screens().add(kTWLScreenHome, options.home);
    else
      app.screens().add<PlainHome>(kTWLScreenHome);
    sim::PaymentSimulatorOptions simulator = sim::PaymentSimulatorOptions::withFastPasswords();
    simulator.keyFolder = testKeys();
    simulator.dropReplyAfter = options.dropReplyAfter;
    simulator.databasePath = options.databasePath;
    // The service keeps the application's clock, so the dates in the envelopes agree.
    simulator.clock = [] { return std::chrono::system_clock::time_point(kit::Runtime::current().now().time_since_epoch()); };
    std::string error;
    auto service = sim::payment::PaymentService::create(simulator, error);
    EXPECT_TRUE(service) << error;
    transport = std::make_shared<SimulatorTransport>(std::move(service));
    app.app.context->service().setTransport(transport);
    // The reader stack uses this phone's audio session.
    EXPECT_EQ(&app.app.context->readerContext().audioSession(), audio.get());
    if (options.beforeLaunch) options.beforeLaunch(app);
    EXPECT_TRUE(app.launch());
    signIn();
  }

  // --- The reader -------------------------------------------------------------------

  void plugReader(int kind) {
    model = sim::ReaderKind::make(kind);
    ASSERT_TRUE(model);
    auto failPrint = [this](auto& reader) {
      return [this, &reader](const sim::ReaderCommand& command) {
        if (command.record.main == 0x0B && command.record.sub == 0x01 && nextPrintAnswer) {
          reader.answerOnce(0x0B, 0x01, {*std::exchange(nextPrintAnswer, std::nullopt)});
        }
        if (command.record.main == 0x09 && command.record.sub == 0x22 && keyPageRefusal)
          reader.answerOnce(0x09, 0x22, {{.status = *keyPageRefusal}});
      };
    };
    if (model->isBluetooth()) {
      bleReader = std::make_shared<sim::BleCardReader>(sim::BleReaderOptions{.name = "VEDO-SIM-" + std::to_string(kind)});
      bleReader->onCommand = failPrint(*bleReader);
      ASSERT_TRUE(model->attach(*bleReader));
      hosted = radio->host(bleReader);
    } else {
      audioReader = std::make_shared<sim::AudioCardReader>(*model->audioLink());
      audioReader->onCommand = failPrint(*audioReader);
      ASSERT_TRUE(model->attach(*audioReader));
      audio->jack().plug(kit::JackAccessory::HeadsetWithMicrophone, audioReader);
    }
  }

  // --- The payment service ----------------------------------------------------------

  // Sends one request of the test's own and waits for its reply.
  XRURLResponse ask(const std::function<void(TWLInterface&)>& send) {
    ReplyRecorder recorder;
    TWLInterface interface(&recorder);
    send(interface);
    for (int i = 0; i < 50 && recorder.replies.empty(); ++i) app.advance(0.1);
    EXPECT_EQ(recorder.replies.size(), 1u);
    return recorder.replies.empty() ? XRURLResponse{} : recorder.replies.front();
  }

  void signIn() {
    XRURLResponse reply = ask([](TWLInterface& i) {
      i.userLogin(sim::payment::kDemoMobileNo, sim::payment::kDemoPassword, sim::payment::kDemoMobileNo);
    });
    ASSERT_EQ(reply.value("respCode"), "0000") << reply.value("respDesc");
    TWLTool::hasLogin(true);
    TWLTool::userInfo(reply.response);
  }

  // An order of the collection merchant (a fee on top: realAmt above orderAmt), collected
  // by the signed-in user.
  TWLModelOrder order(int64_t orderAmtFen, bool needHandsign) {
    XRURLResponse reply = ask([&](TWLInterface& i) {
      i.requestOrder({{"merchantId", kCollectionMerchant},
                      {"productId", kCollectionProduct},
                      {"orderAmt", std::to_string(orderAmtFen)},
                      {"orderDesc", sim::payment::kDemoMobileNo},
                      {"orderRemark", ""},
                      {"payTool", "01"}});
    });
    EXPECT_EQ(reply.value("respCode"), "0000") << reply.value("respDesc");
    TWLModelOrder made = TWLModelOrder::orderWithDictionary(reply.response);
    made.setNeedHandsign(needHandsign);
    return made;
  }

  // The amount (fen) the service's payment record of the order shows; "" when unpaid.
  std::string paidAmount(const std::string& orderId) {
    XRURLResponse reply = ask([&](TWLInterface& i) { i.fetchSignatureInfoWith(orderId, "0"); });
    auto rows = resultBeanRows(reply.value("data"));
    if (!rows || rows->empty()) return {};
    return TWLModelTransaction::splitString(rows->front().count("amount") ? rows->front().at("amount") : "");
  }

  // --- The screen -------------------------------------------------------------------

  std::shared_ptr<TWLSwipingCardViewController> open(std::optional<TWLModelOrder> order,
                                                    const std::function<void(TWLSwipingCardViewController&)>& setUp = {}) {
    auto screen = std::make_shared<TWLSwipingCardViewController>();
    screen->setRequestOrder(std::move(order));
    if (setUp) setUp(*screen);
    app.stack().push(screen, true);
    return screen;
  }

  // Plays the cardholder until the visit ends (or `seconds` have passed on the clock):
  // picks the first reader offered, types the PIN when the pad asks, signs when asked.
  Visit drive(const std::shared_ptr<TWLSwipingCardViewController>& screen, const std::string& pin = "123456",
              double seconds = 120) {
    Visit visit;
    std::string lastToast;
    for (int step = 0; step < seconds * 10; ++step) {
      app.advance(0.1);
      if (auto sheet = app.driver.actionSheet()) {
        visit.offeredReaders = true;
        EXPECT_TRUE(app.driver.pressSheetButton(0));
      }
      if (auto pad = screen->inputPasswordView(); pad && !visit.pinPad) {
        visit.pinPad = true;
        EXPECT_TRUE(app.driver.type(*pad->passwordTextField(), pin));
        EXPECT_TRUE(app.driver.tap(*pad->confirmButton()));
      }
      if (auto signature = app.topAs<TWLCollectionUserSignatureViewController>(); signature && !visit.signature) {
        visit.signature = true;
        // What the signature screen does once the service has the picture.
        signature->delegate()->userSignatureFinished(kit::Image::solid({100, 50}, kit::Color::black()));
        app.stack().pop(false);
      }
      if (auto panel = screen->swipeProgressView()) {
        visit.keysLoaded = true;
        const std::string text = panel->progressLabel()->text();
        if (visit.progress.empty() || visit.progress.back() != text) visit.progress.push_back(text);
      }
      const std::string toast = app.driver.toastText();
      if (!toast.empty() && toast != lastToast) visit.toasts.push_back(toast);
      lastToast = toast;
      // A failed visit stops at once, so that its way back can be timed.
      using Stage = TWLSwipingCardViewController::Stage;
      if (screen->stage() == Stage::Failed) break;
      if (screen->stage() == Stage::Finished || screen->stage() == Stage::GoneBack) {
        app.settle();
        break;
      }
    }
    return visit;
  }

  // Back to the home screen between visits.
  void home() {
    app.stack().popToRoot(false);
    app.settle();
  }

  ScreenApp app;
  std::shared_ptr<kit::AudioSession> audio = kit::AudioSession::create();
  std::shared_ptr<kit::VirtualRadio> radio = kit::VirtualRadio::create();
  std::shared_ptr<SimulatorTransport> transport;
  std::shared_ptr<sim::ReaderKind> model;
  std::shared_ptr<sim::AudioCardReader> audioReader;
  std::shared_ptr<sim::BleCardReader> bleReader;
  std::shared_ptr<kit::HostedPeripheral> hosted;
  // The reader's answer to the next print packet, in place of its own.
  std::optional<sim::ReaderReply> nextPrintAnswer;
  // The reader refuses every key and application page with this status.
  std::optional<std::uint8_t> keyPageRefusal;

private:
  static ScreenAppOptions screenOptions(const PhoneOptions& options) {
    ScreenAppOptions o;
    o.profile = options.profile;
    o.installScreens = static_cast<bool>(options.home);
    return o;
  }
};

}  // namespace tarnwel::testing
