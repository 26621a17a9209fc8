#pragma once
// The records screens against the payment simulator in this process: the scripted
// service hands every request it has no script for to the simulator's service (on the
// application's virtual clock), so a test pays orders through the application's own
// request layer and then reads their records on the screens. Scripted answers still
// win, for what the simulator never sends.
#include "kit/core/Encoding.h"
#include "kit/ui/Ui.h"
#include "sim/TestCards.h"
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"
#include "sim/payment/PaymentStore.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/tools/TWLTool.h"

#include "../support/ScreenApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tarnwel::testing {

inline constexpr const char* kDemoMobile = sim::payment::kDemoMobileNo;
inline constexpr const char* kSimBaseUrl = "https://127.0.0.1:7023";

// What a paid order left: its id and the reply of the payment.
struct PaidOrder {
  std::string orderId;
  std::string respCode;
};

class RecordsApp {
public:
  RecordsApp() {
    sim::PaymentSimulatorOptions options = sim::PaymentSimulatorOptions::withFastPasswords();
    options.keyFolder = testKeys();
    options.fixedSmsCode = "246810";
    kit::Runtime* runtime = &app.app.runtime;
    options.clock = [runtime] { return std::chrono::system_clock::time_point(runtime->now().time_since_epoch()); };
    std::string error;
    service = sim::payment::PaymentService::create(options, error);
    EXPECT_TRUE(service) << error;
    if (service) service->setBaseUrl(kSimBaseUrl);
    app.app.service->onUnscripted = [this](const ReceivedRequest& request) {
      return service ? Answer::raw(service->handleEnvelope(request.xml)) : Answer::failure();
    };
    app.ui.window()->setRootScreen(stack);
    app.settle();
  }

  // Signs the demo user in through the application's login request.
  bool signIn() {
    XRURLResponse reply = ask([](TWLInterface& i) { i.userLogin(kDemoMobile, sim::payment::kDemoPassword, kDemoMobile); });
    if (reply.value("respCode") != "0000") return false;
    TWLTool::hasLogin(true);
    TWLTool::userInfo(reply.response);
    return true;
  }

  // Orders from the merchant and pays from the balance ("KalvoAcctPay").
  PaidOrder payFromBalance(const std::string& merchantId, int64_t fen, const std::string& remark = "") {
    XRURLResponse made = order(merchantId, fen, "02", remark);
    const std::string orderId = made.value("orderId");
    ask([](TWLInterface& i) { i.getMobileMacWithType("KalvoCash", kDemoMobile); });
    XRURLResponse paid = ask([&](TWLInterface& i) {
      i.accountPay({{"application", "KalvoAcctPay"},
                    {"acctType", "00"},
                    {"password", sim::payment::kDemoPassword},
                    {"encodetype", "userpassword"},
                    {"mobileMac", "2468"},
                    {"merchantId", made.value("merchantId")},
                    {"productId", made.value("productId")},
                    {"orderAmt", made.value("orderAmt")},
                    {"orderId", orderId},
                    {"provname", ""},
                    {"cityname", ""}});
    });
    return {orderId, paid.value("respCode")};
  }

  // Orders from the merchant and pays with the first stripe card (PIN on the phone),
  // after uploading a cardholder signature when asked to.
  PaidOrder payByCard(const std::string& merchantId, int64_t fen, bool signature = false) {
    XRURLResponse made = order(merchantId, fen, "01");
    const std::string orderId = made.value("orderId");
    if (signature) {
      const std::string png = "\x89PNG\r\n\x1A\n-signature-";
      ask([&](TWLInterface& i) {
        i.uploadUserSignature({{"application", "UserSignatureUpload"},
                               {"orderId", orderId},
                               {"merchantId", merchantId},
                               {"longitude", "121.47"},
                               {"latitude", "31.23"},
                               {"signPicAscii", sim::payment::hexUpper(png)},
                               {"picSign", kit::md5HexUpper(png)}});
      });
    }
    const sim::TestCard& card = sim::magneticTestCard();
    XRURLResponse paid = ask([&](TWLInterface& i) {
      i.sendCardPay({{"application", "KalvoCardPay"},
                     {"cardInfo", stripeCardInfo(card)},
                     {"cardPassword", card.pin},
                     {"encodetype", "bankpassword"},
                     {"icData", ""},
                     {"provname", ""},
                     {"cityname", ""},
                     {"cardType", "10"},
                     {"serialNum", ""},
                     {"merchantId", merchantId},
                     {"productId", made.value("productId")},
                     {"partnerId", made.value("partnerId")},
                     {"orderAmt", made.value("orderAmt")},
                     {"orderId", orderId},
                     {"transLogNo", TWLTool::getTransLogNo()}});
    });
    return {orderId, paid.value("respCode")};
  }

  // Moves the virtual clock (the simulator's with it).
  void advance(double seconds) { app.advance(seconds); }

  // The texts a shown cell's labels show, joined by " / ".
  static std::string cellText(kit::TableCell& cell) {
    std::string shown;
    for (auto& view : cell.contentView()->subviews())
      if (auto label = std::dynamic_pointer_cast<kit::Label>(view))
        shown += (shown.empty() ? "" : " / ") + label->text();
    return shown;
  }

  void saveScreenshot(const std::string& name) {
    std::filesystem::create_directories(TARNWEL_BUILD_DIR "/screenshots");
    EXPECT_TRUE(app.driver.saveScreenshot(TARNWEL_BUILD_DIR "/screenshots/" + name + ".png"));
  }

  ScreenApp app;
  std::unique_ptr<sim::payment::PaymentService> service;
  std::shared_ptr<kit::NavigationStack> stack = kit::NavigationStack::make(std::make_shared<TWLBaseViewController>());

private:
  class Recorder final : public TWLInterfaceDelegate {
  public:
    void twlNetworkResponse(const XRURLResponse& reply, const std::string&) override { replies.push_back(reply); }
    std::vector<XRURLResponse> replies;
  };

  // Sends one request through the application's request layer and returns its reply.
  XRURLResponse ask(const std::function<void(TWLInterface&)>& send) {
    Recorder recorder;
    TWLInterface requests(&recorder);
    send(requests);
    app.app.drain();
    EXPECT_EQ(recorder.replies.size(), 1u);
    return recorder.replies.empty() ? XRURLResponse{} : recorder.replies.back();
  }

  XRURLResponse order(const std::string& merchantId, int64_t fen, const std::string& payTool,
                      const std::string& remark = "") {
    // A farm-produce order pays an open order of the mall, named in its remark.
    std::string orderRemark = remark;
    if (merchantId == sim::payment::kFarmMerchantId && service) {
      sim::payment::PartnerOrderRecord partner;
      partner.amountFen = fen;
      partner.mobileNo = kDemoMobile;
      if (auto made = service->createPartnerOrder('F', partner)) {
        const std::string amount = std::to_string(fen);
        orderRemark = amount + "|" + kDemoMobile + "|" + made->orderId + "|张三|深圳市|" + amount + "|0|0|0";
      }
    }
    // A phone top-up buys the service's mobile-credit product for a mobile number.
    const bool phoneTopUp = merchantId == "0001000001";
    std::string desc = sim::payment::paysMobileNumber(merchantId) ? sim::payment::kPayeeMobileNo : "测试订单";
    if (phoneTopUp) desc = "13912345678";
    // A collection names the collector, here the user itself, and says what it is for.
    if (sim::payment::isCollectionMerchant(merchantId)) {
      desc = kDemoMobile;
      if (orderRemark.empty()) orderRemark = "测试订单";
    }
    XRURLResponse made = ask([&](TWLInterface& i) {
      i.requestOrder({{"merchantId", merchantId},
                      {"productId", phoneTopUp ? "0000000011" : "0000000000"},
                      {"orderAmt", std::to_string(fen)},
                      // A payment to a mobile number names a registered payee.
                      {"orderDesc", desc},
                      {"orderRemark", orderRemark},
                      {"payTool", payTool},
                      {"mobileNo", "13912345678"}});
    });
    EXPECT_EQ(made.value("respCode"), "0000") << made.value("respDesc");
    return made;
  }

  static std::string byteHex(size_t value) { return sim::payment::hexUpper(std::string(1, static_cast<char>(value))); }

  // The card record a stripe reader without a keypad hands up for the card.
  static std::string stripeCardInfo(const sim::TestCard& card) {
    const std::vector<uint8_t> enciphered = sim::encipheredTrack2(card);
    const std::string track = sim::payment::hexUpper(std::string(enciphered.begin(), enciphered.end()));
    const std::string body = "00" + byteHex(track.size() / 2) + "00" + "08" + "0A" + byteHex(card.pan.size()) +
                             track + "5AA53CC369960FF0" + "AC016200000000000701" + sim::payment::hexUpper(card.pan) +
                             sim::payment::hexUpper(card.expiry) + "A1B2C3D4";
    return "FF0000" + byteHex(body.size() / 2) + body;
  }
};

}  // namespace tarnwel::testing
