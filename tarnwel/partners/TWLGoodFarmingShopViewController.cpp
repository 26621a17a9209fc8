#include "tarnwel/partners/TWLGoodFarmingShopViewController.h"
#include "kit/core/Json.h"

#include "kit/core/Config.h"
#include "kit/core/Encoding.h"
#include "kit/core/JsonValue.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/device/UrlOpener.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/partners/TWLGoodFarmingShopOrderViewController.h"
#include "tarnwel/partners/TWLServiceBuyMovieTicketsViewController.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/tools/ThreeDes.h"

#include <nlohmann/json.hpp>

namespace tarnwel {

namespace {

constexpr const char* kGfsGuidePath = "/membervx/guide.jsp";
constexpr const char* kGfsMallKey = "pulonpulanpulonpulan5678";  // 24 letters and digits
constexpr const char* kGfsMallVector = "90817263";                  // 8 digits
constexpr const char* kGfsProductListPath = "/membervx/pro_list.jsp";

// True for an address on the mall's own scheme, host and port.
bool gfsOnMall(const std::string& url) {
  const std::string mall = twlMallSiteUrl();
  if (!url.starts_with(mall)) return false;
  return url.size() == mall.size() || url[mall.size()] == '/' || url[mall.size()] == '?' || url[mall.size()] == '#';
}

}  // namespace

TWLGoodFarmingShopViewController::TWLGoodFarmingShopViewController() {
  setModuleName("Service");
  setTitleText("Qelmora");
  setRightMenuImageName("collection_close");
  // A movie order confirmed and not yet seen opens first (and is then seen); otherwise
  // the mall's guide.
  goodFarmingUrl_ = twlTakePendingMovieOrderPage(twlMallSiteUrl() + kGfsGuidePath);
}

std::optional<std::pair<std::string, std::string>> TWLGoodFarmingShopViewController::loginArguments() {
  nlohmann::json fields = {{"O_EXTSTRING", userInfoValue("mobileNo")},
                           {"O_USERID", userInfoValue("customerId")},
                           {"P_BRDID", "00000001"}};
  const std::string json = ThreeDes::jsonStringWithDictionary(fields);
  // The key, vector and salt agreed with the mall are configuration.
  const kit::Config& config = kit::Runtime::current().config();
  std::optional<std::string> cipher = DES3Util::encrypt(json, config.string("partnerweb.mallKey", kGfsMallKey),
                                                        config.string("partnerweb.mallVector", kGfsMallVector));
  if (!cipher) return std::nullopt;
  const std::string salt = config.string("partnerweb.mallSalt", "qelmorasal");
  return std::pair{kit::percentEncode(*cipher), ThreeDes::md5(json + salt)};
}

void TWLGoodFarmingShopViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::rgb(240, 240, 240));
  const kit::Size size = kit::UiContext::current().profile().size;
  proView_ = kit::ProgressView::make({0, 0, size.width, 2});
  proView_->setAlpha(0.8);
  proView_->setTrackTintColor(kit::Color::white());
  proView_->setProgressTintColor(kit::Color::rgb(53, 162, 255));
  makeWebView();
  webView_->loadRequest({goodFarmingUrl_});
}

void TWLGoodFarmingShopViewController::makeWebView() {
  const kit::Size size = kit::UiContext::current().profile().size;
  if (webView_) webView_->removeFromSuperview();
  webView_ = kit::WebView::make({0, 64, size.width, size.height - 64});
  webView_->setDelegate(weakAs<TWLGoodFarmingShopViewController>());
  view()->addSubview(webView_);
}

void TWLGoodFarmingShopViewController::refeshWebView() {
  // Before the view has loaded, the product list becomes the first page.
  goodFarmingUrl_ = twlMallSiteUrl() + kGfsProductListPath;
  if (!isViewLoaded()) return;
  makeWebView();
  webView_->loadRequest({goodFarmingUrl_});
}

void TWLGoodFarmingShopViewController::viewDidDisappear(bool animated) {
  TWLBaseViewController::viewDidDisappear(animated);
  kit::WebView::clearSharedCache();
}

void TWLGoodFarmingShopViewController::backToParent() {
  if (webView_ && webView_->canGoBack()) {
    webView_->goBack();
    return;
  }
  if (auto stack = navigationStack()) stack->pop(true);
}

void TWLGoodFarmingShopViewController::rightMenuClicked() {
  if (auto stack = navigationStack()) stack->pop(true);
}

bool TWLGoodFarmingShopViewController::webViewShouldStartLoad(kit::WebView&, const kit::UrlRequest& request,
                                                              kit::NavigationKind) {
  const std::string& url = request.url;
  // Every request seen: the text after the last "=" of its decoded query (none: empty).
  std::string query;
  if (const size_t mark = url.find('?'); mark != std::string::npos) {
    query = url.substr(mark + 1);
    query = query.substr(0, query.find('#'));
    query = kit::percentDecode(query).value_or(query);
  }
  const size_t eq = query.rfind('=');
  orderAmount_ = eq == std::string::npos ? std::string() : query.substr(eq + 1);
  // The scheme comes lower-cased, as a browser hands it on.
  if (kit::urlScheme(url) != "orderpay") return true;
  std::optional<std::string> id = twlPartnerOrderIdOfUrl(url);
  // A call without any "=" names no order: it is told, not dropped in silence. An empty
  // id is asked for as it is, and the service's refusal is shown.
  if (!id) {
    showToast("订单信息有误");
    return false;
  }
  orderId_ = *id;
  showWaitView();
  interface().getFarmerOrder({{"application", "GetFarmerOrder"}, {"oldOrderId", orderId_}});
  return false;
}

void TWLGoodFarmingShopViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose != "GetFarmerOrder") return;
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  auto it = reply.response.find("data");
  auto data = kit::parseJson(it == reply.response.end() ? std::string() : it->second).value_or(nlohmann::json());
  auto text = [&](const char* key) { return kit::jsonvalue::string(data, key); };
  const std::string amount = text("REAL_AMOUNT");
  // An order screen without an amount could only pay a wrong one: the order is not
  // opened, and the person is told.
  if (amount.empty()) {
    showToast("未查询到订单金额，请稍后重试");
    return;
  }
  auto order = std::make_shared<TWLTWLGoodFarmingShopOrderViewController>();
  order->setAmount(amount);
  order->setOrderId(orderId_);
  order->setReceiveMobileNo(text("RECIVEMOBILENO"));
  order->setReceiveAddress(text("RECIVEADDS"));
  order->setReciveNameString(text("O_RECIVENAME"));
  order->setPromotionString(text("NX_PROMOTION"));
  order->setNoPromotionString(text("NX_NOPROMOTION"));
  order->setFreightString(text("NX_FREIGHT"));
  if (auto stack = navigationStack()) stack->push(order, true);
}

void TWLGoodFarmingShopViewController::webViewDidStartLoad(kit::WebView& web) {
  proView_->removeFromSuperview();
  web.addSubview(proView_);
  // From where the last page left it (0 only before the first).
  proView_->setProgress(0.9, true);
}

void TWLGoodFarmingShopViewController::webViewDidFinishLoad(kit::WebView& web) {
  proView_->setProgress(1.0, true);
  kit::Timer::singleShot<TWLGoodFarmingShopViewController>(
      kit::seconds(0.2), weakAs<TWLGoodFarmingShopViewController>(),
      [](TWLGoodFarmingShopViewController& screen) { screen.proView_->removeFromSuperview(); });
  // The user's sign-in goes to the mall's own pages only: it signs the member in to the
  // mall, and a page of another site (the movie partner's, or one reached by a link)
  // could keep it and sign in as the member.
  if (!gfsOnMall(web.request().url)) return;
  if (auto login = loginArguments()) web.evaluateScript("vxlogin('" + login->first + "','" + login->second + "')");
}

void TWLGoodFarmingShopViewController::webViewDidFailLoad(kit::WebView&, const kit::WebError& error) {
  if (error.code == kit::WebError::kCancelled || error.domain == "WebKitErrorDomain") return;
  showToast(error.description);
}

}  // namespace tarnwel
