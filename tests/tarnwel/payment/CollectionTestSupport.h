#pragma once
// What the collection-screen tests share: an application with a plain screen at the root
// of its navigation stack, helpers to open a screen and read what it shows, and the
// payment simulator answering in this process at the transport seam (every request the
// scripted service has no answer for goes to the simulator, and is still recorded).
#include "kit/ui/Ui.h"
#include "sim/payment/PaymentService.h"
#include "sim/payment/PaymentStore.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/tools/TWLTool.h"

#include "../support/StackApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace tarnwel::collectiontest {

using testing::Answer;
using testing::ReceivedRequest;
using testing::ScreenApp;
using testing::ScreenAppOptions;
using testing::screenshotPath;

class RootScreen final : public TWLBaseViewController {
public:
  RootScreen() {
    setModuleName("Main");
    setTitleText("首页");
  }
};

// Takes the replies of the requests sent through it.
class ReplyProbe final : public TWLBaseViewController {
public:
  void twlNetworkResponse(const XRURLResponse& reply, const std::string&) override { replies.push_back(reply); }
  std::vector<XRURLResponse> replies;
};

inline ScreenAppOptions paymentAppOptions(kit::ScreenProfile profile) {
  ScreenAppOptions o;
  o.profile = std::move(profile);
  o.installScreens = false;
  return o;
}

class PaymentApp : public testing::StackApp<RootScreen> {
public:
  explicit PaymentApp(kit::ScreenProfile profile = kit::ScreenProfile::phone568())
      : StackApp(paymentAppOptions(std::move(profile))) {}

  // Every request without a scripted answer goes to the simulated payment service,
  // which keeps the application's clock.
  void useSimulator() {
    sim::PaymentSimulatorOptions options = sim::PaymentSimulatorOptions::withFastPasswords();
    options.keyFolder = testing::testKeys();
    options.clock = [] {
      return std::chrono::system_clock::time_point(
          (kit::Runtime::exists() ? kit::Runtime::current().now() : kit::RunLoop::defaultStart()).time_since_epoch());
    };
    std::string error;
    simulator = sim::payment::PaymentService::create(options, error);
    ASSERT_TRUE(simulator) << error;
    app.app.service->onUnscripted = [this](const ReceivedRequest& request) {
      simulatorReplies.push_back(simulator->handleEnvelope(request.xml));
      return Answer::raw(simulatorReplies.back());
    };
  }

  // Signs the simulator's demonstration user in through the application's own login request.
  void signInToSimulator() {
    auto probe = std::make_shared<ReplyProbe>();
    probe->interface().userLogin(sim::payment::kDemoMobileNo, sim::payment::kDemoPassword,
                                 sim::payment::kDemoMobileNo);
    flush();
    ASSERT_EQ(probe->replies.size(), 1u);
    ASSERT_EQ(probe->replies[0].value("respCode"), "0000") << probe->replies[0].value("respDesc");
    TWLTool::userInfo(probe->replies[0].response);
    TWLTool::hasLogin(true);
  }

  std::vector<ReceivedRequest> sent(const std::string& code) const { return app.app.service->requestsFor(code); }

  std::unique_ptr<sim::payment::PaymentService> simulator;
  // The simulator's reply documents, in order.
  std::vector<std::string> simulatorReplies;
};

// The text of the element in a reply document, "" when absent.
inline std::string elementText(const std::string& xml, const std::string& name) {
  const std::string open = "<" + name + ">", close = "</" + name + ">";
  size_t start = xml.find(open);
  if (start == std::string::npos) return {};
  start += open.size();
  size_t end = xml.find(close, start);
  return end == std::string::npos ? std::string() : xml.substr(start, end - start);
}

// The labels' texts in the order given.
template <class Labels>
std::vector<std::string> textsOf(const Labels& labels) {
  std::vector<std::string> out;
  for (const auto& label : labels) out.push_back(label->text());
  return out;
}

}  // namespace tarnwel::collectiontest
