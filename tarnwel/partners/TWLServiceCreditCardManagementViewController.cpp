#include "tarnwel/partners/TWLServiceCreditCardManagementViewController.h"
#include "kit/core/Json.h"

#include "kit/core/Config.h"
#include "kit/core/Encoding.h"
#include "kit/core/JsonValue.h"
#include "kit/core/Log.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/device/UrlOpener.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLUserPages.h"

#include <nlohmann/json.hpp>

#include <map>

namespace tarnwel {

namespace {

constexpr const char* kCcmHomePath = "/credtitCardButler/h5/index";
constexpr const char* kCcmFetchMessages = "cordova.require('cordova/exec').nativeFetchMessages()";

std::string ccmConfig(const char* key, const char* fallback) {
  return kit::Runtime::current().config().string(key, fallback);
}

// A refusal's description; after a transport failure there is none, and the request
// layer's own report stands.
void ccmToastRefusal(const std::string& desc) {
  if (!desc.empty()) showToast(desc);
}

std::string ccmWithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

// The load error means the site gave no answer, or a status that is not 2xx: the web
// view's codes for time-out, unknown host, no connection, no network and a bad server
// answer, and HTTP status codes.
bool ccmSiteDidNotAnswer(const kit::WebError& error) {
  switch (error.code) {
    case -1: case -1001: case -1003: case -1004: case -1009: case -1011: return true;
    default: return error.code >= 100 && error.code < 600 && error.code / 100 != 2;
  }
}

// A text field of a JSON object; a number counts as its text.
std::string ccmField(const nlohmann::json& object, const char* key) { return kit::jsonvalue::string(object, key); }

}  // namespace

std::string twlCreditManagerSiteUrl() { return ccmConfig("partnerweb.cardManagerUrl", "http://127.0.0.1:7025"); }

TWLServiceCreditCardManagementViewController::TWLServiceCreditCardManagementViewController() {
  setModuleName("Service");
  setTitleText("信用卡管家");
}

void TWLServiceCreditCardManagementViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  if (auto stack = navigationStack()) stack->setNavigationBarHidden(true);
  // The page covers the top bar as well: it has its own way back.
  const kit::Size size = kit::UiContext::current().profile().size;
  webView_ = kit::WebView::make({0, 0, size.width, size.height});
  webView_->setDelegate(weakAs<TWLServiceCreditCardManagementViewController>());
  view()->addSubview(webView_);
  getCreditManagerToken();
}

void TWLServiceCreditCardManagementViewController::getCreditManagerToken() {
  showWaitView("请稍候...");
  interface().getCreditManagerToken({{"application", "GetCreditManagerToken"},
                                     {"appId", ccmConfig("creditManager.appId", "3f9c0d7e1b2a64c8f5e0d3b7a91c6e42")},
                                     {"grantType", "client_credential"},
                                     {"secret", ccmConfig("creditManager.secret", "bremsol")}});
}

std::string TWLServiceCreditCardManagementViewController::creditManagerPageUrl() const {
  // Each value is encoded on its own: a "+", "&" or "=" in the token stays inside it.
  auto value = [](const std::string& text) { return kit::percentEncode(text); };
  return twlCreditManagerSiteUrl() + kCcmHomePath +
         "?appId=" + value(ccmConfig("creditManager.appId", "3f9c0d7e1b2a64c8f5e0d3b7a91c6e42")) +
         "&accessToken=" + value(accessToken_) + "&openId=" + value(userInfoValue("customerId")) +
         "&userName=" + value(userInfoValue("realName"));
}

void TWLServiceCreditCardManagementViewController::initWebView() {
  kit::UrlRequest request{creditManagerPageUrl()};
  request.cachePolicy = kit::CachePolicy::ReloadIgnoringLocalAndRemoteCache;
  webView_->loadRequest(std::move(request));
}

bool TWLServiceCreditCardManagementViewController::webViewShouldStartLoad(kit::WebView&, const kit::UrlRequest& request,
                                                                          kit::NavigationKind) {
  if (kit::urlScheme(request.url) != "gap") return true;
  handleBridgeMessages();
  return false;
}

void TWLServiceCreditCardManagementViewController::handleBridgeMessages() {
  // The page's queued messages: [[callbackId, service, action, [arguments...]], ...];
  // only the first one is acted upon.
  auto queue = kit::parseJson(webView_->evaluateScript(kCcmFetchMessages)).value_or(nlohmann::json());
  if (!queue.is_array() || queue.empty() || !queue[0].is_array() || queue[0].size() < 3 || !queue[0][2].is_string())
    return;
  const auto& message = queue[0];
  const std::string action = message[2].get<std::string>();
  if (action == "backToParentInterface") {
    backToParent();
    return;
  }
  if (action != "loadOrderInterface") return;
  if (message.size() < 4 || !message[3].is_array() || message[3].empty() || !message[3][0].is_object()) return;
  const auto& record = message[3][0];
  cardInfo_ = record.dump();
  cardNumber_ = ccmField(record, "cardNumber");
  cardName_ = ccmField(record, "cardName");
  getCreditCardInfo();
}

void TWLServiceCreditCardManagementViewController::getCreditCardInfo() {
  // The repayment scenes need a card number and a holder name.
  if (cardNumber_.empty() || cardName_.empty()) {
    showToast("信用卡信息不完整");
    return;
  }
  showWaitView("请稍候...");
  interface().getCreditCardInfo(
      {{"application", "GetCreditCardInfo"}, {"cardNo", cardNumber_}, {"userName", cardName_}});
}

void TWLServiceCreditCardManagementViewController::fetchCreditInfo(const std::string& cardNo,
                                                                   const std::string& holderName) {
  showWaitView("请稍候...");
  interface().fetchCreditInfoWithAccountNo(cardNo, ccmWithoutBlanks(holderName), userInfoValue("mobileNo"));
}

void TWLServiceCreditCardManagementViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                      const std::string& purpose) {
  auto field = [&](const char* key) {
    auto it = reply.response.find(key);
    return it == reply.response.end() ? std::string() : it->second;
  };
  if (purpose == "GetCreditManagerToken") {
    if (!respOK()) {
      ccmToastRefusal(respDesc());
      leaveAfter(0.8);
      return;
    }
    // A successful answer loads the page with whatever token it carries (none, when
    // `data` lacks it): the web app itself judges the token and answers for it.
    accessToken_ = ccmField(kit::parseJson(field("data")).value_or(nlohmann::json()), "accessToken");
    initWebView();
    return;
  }
  if (purpose == "GetCreditCardInfo") {
    if (!respOK()) {
      // A lost reply (no answer, or a repeat refused as already seen) is no word that
      // the card is unknown: it is told and the page stays, for the person to hand the
      // card over again.
      if (twlReplyLost(reply)) {
        showToast(respDesc().empty() ? kTWLCreditManagerNetworkError : respDesc());
        return;
      }
      // Every refusal the service answers goes on to the add-card scene with the page's record.
      if (auto stack = navigationStack())
        TWLScreenRegistry::current().open(*stack, true, kTWLScreenCreditCardRepaymentAddCard, cardInfo_);
      return;
    }
    cardNo_ = field("cardNo");
    cardUserName_ = field("userName");
    if (cardNo_.empty() || cardUserName_.empty()) {
      showToast("信用卡信息不完整");
      return;
    }
    fetchCreditInfo(cardNo_, cardUserName_);
    return;
  }
  if (purpose == "QueryCreditInfo") {
    if (!respOK()) {
      ccmToastRefusal(respDesc());
      return;
    }
    std::map<std::string, std::string> card;
    // Each taken when the reply carries it, empty or not.
    if (auto bankName = reply.response.find("bankName"); bankName != reply.response.end())
      card["bankName"] = bankName->second;
    if (auto bankId = reply.response.find("bankId"); bankId != reply.response.end()) {
      card["issUsers"] = bankId->second;
      card["bankId"] = bankId->second;
    }
    card["cardNo"] = ccmWithoutBlanks(cardNo_);
    card["cardHolderName"] = ccmWithoutBlanks(cardUserName_);
    if (auto stack = navigationStack())
      TWLScreenRegistry::current().open(*stack, true, kTWLScreenCreditCardRepaymentOfCard, std::move(card), cardInfo_);
  }
}

bool TWLServiceCreditCardManagementViewController::twlRequestNotSent(const std::string& purpose, const std::string& /*why*/) {
  // Without a network the request layer's alert has told the person; a request held for
  // a login the person left comes back as a failed reply, which says so and leaves.
  if (purpose == "GetCreditManagerToken") leaveAfter(0.8);
  return false;
}

void TWLServiceCreditCardManagementViewController::webViewDidFailLoad(kit::WebView&, const kit::WebError& error) {
  kit::logError("CreditCardManagement", "Failed to load webpage with error: " + error.description);
  // A load cut short by the next one is no failure; nor, beyond its log line, is one the
  // site had answered.
  if (error.code == kit::WebError::kCancelled || !ccmSiteDidNotAnswer(error)) return;
  showToast(kTWLCreditManagerNetworkError);
  leaveAfter(2.0);
}

void TWLServiceCreditCardManagementViewController::leaveAfter(double seconds) {
  if (leaving_) return;
  leaving_ = true;
  kit::Timer::singleShot<TWLServiceCreditCardManagementViewController>(
      kit::seconds(seconds), weakAs<TWLServiceCreditCardManagementViewController>(),
      [](TWLServiceCreditCardManagementViewController& screen) {
        auto stack = screen.navigationStack();
        if (stack && stack->topScreen().get() == &screen) stack->pop(false);
        screen.leaving_ = false;
      });
}

}  // namespace tarnwel
