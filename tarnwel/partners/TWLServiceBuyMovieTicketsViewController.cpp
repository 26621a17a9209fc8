/*
 * Runs the movie-ticket shop as a web page and turns its special links into app actions. The
 * constructor picks the first address, and viewDidLoad builds the views before loading it.
 * Requests pass through webViewShouldStartLoad, where the page can ask for the user's number or
 * hand over an order. An order goes on to getMovieOrderMessage, and the reply opens the order
 * screen with the amount found and the id kept in orderId_. The free functions build site
 * addresses, read order ids from links and keep one confirmed order between screens.
 */
#include "tarnwel/partners/TWLServiceBuyMovieTicketsViewController.h"
#include "kit/core/Json.h"

#include "kit/core/Defaults.h"
#include "kit/core/Config.h"
#include "kit/core/Encoding.h"
#include "kit/core/JsonValue.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/device/UrlOpener.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/ProgressView.h"
#include "tarnwel/partners/TWLURLEncoding.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/partners/TWLBuyMovieTicketsOrderViewController.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/tools/TWLOrderOutcomes.h"

#include <nlohmann/json.hpp>

namespace tarnwel {

namespace {

kit::Size bmtScreenSize() { return kit::UiContext::current().profile().size; }

constexpr const char* kBmtFirstViewValue = "buyMovieTicketsFirstView";
constexpr const char* kBmtHomePath = "/movie_home.html?utm_source=tarnwel";

}  // namespace

// Paths starting with "/" are appended directly to this text, so a configured value should not end
// in a slash.
std::string twlMovieSiteUrl() {
  return kit::Runtime::current().config().string("partnerweb.movieUrl", "http://127.0.0.1:7041");
}

std::string twlMallSiteUrl() {
  return kit::Runtime::current().config().string("partnerweb.mallUrl", "http://127.0.0.1:7042");
}

std::optional<std::string> twlPartnerOrderIdOfUrl(const std::string& url) {
  const size_t mark = url.find('?');
  if (mark == std::string::npos) return std::nullopt;
  std::string query = url.substr(mark + 1);
  query = query.substr(0, query.find('#'));
  // Cut first, then decode: an escaped "&" or "=" inside a value stays in it.
  const size_t eq = query.find('=');
  if (eq == std::string::npos) return std::nullopt;
  std::string raw = query.substr(eq + 1);
  raw = raw.substr(0, raw.find('&'));
  return URLEncoding::URLDecodedString(raw);
}

// The id is encoded so that a "&" or "#" in it stays part of the value and does not end it.
std::string twlMovieDetailUrl(const std::string& orderId) {
  return twlMovieSiteUrl() + "/mo_Details.html?id=" + URLEncoding::URLEncodedString(orderId);
}

// Holds one order at a time: a second call replaces the first. The user is stored beside the id so
// that twlTakePendingMovieOrderPage can keep the order from another user of the same device.
void twlKeepPendingMovieOrder(const std::string& orderId) {
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  defaults.setString(kTWLBuyMovieTicketsOrderIdKey, orderId);
  defaults.setString(kTWLBuyMovieTicketsOrderUserKey, TWLOrderOutcomes::currentUser());
  defaults.synchronize();
}

// Answers the kept order's detail page once. Reading it removes both keys, so the next call gets
// the fallback. An order kept by another user is removed too, but its page is not shown.
std::string twlTakePendingMovieOrderPage(const std::string& fallback) {
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  if (!defaults.has(kTWLBuyMovieTicketsOrderIdKey)) return fallback;
  // An empty id is an id too: its detail page is shown and the key goes.
  const std::string pending = defaults.string(kTWLBuyMovieTicketsOrderIdKey);
  // This text counts as no order, and the keys stay as they are until another order is kept.
  if (pending == "(null)") return fallback;
  const std::string owner =
      defaults.has(kTWLBuyMovieTicketsOrderUserKey) ? defaults.string(kTWLBuyMovieTicketsOrderUserKey) : std::string();
  const bool mine = owner == TWLOrderOutcomes::currentUser();
  defaults.remove(kTWLBuyMovieTicketsOrderIdKey);
  defaults.remove(kTWLBuyMovieTicketsOrderUserKey);
  defaults.synchronize();
  return mine ? twlMovieDetailUrl(pending) : fallback;
}

// ---- The screen

TWLServiceBuyMovieTicketsViewController::TWLServiceBuyMovieTicketsViewController() {
  setModuleName("BuyMovieTickets");
  setTitleText("电影票");
  // Making the screen already uses up the kept order, even if its view is never loaded.
  buyMovieTicketsUrl_ = twlTakePendingMovieOrderPage(twlMovieSiteUrl() + kBmtHomePath);
}

void TWLServiceBuyMovieTicketsViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  if (backButton()) backButton()->setHidden(true);
  const kit::Size size = bmtScreenSize();
  const double w = size.width, h = size.height;
  kit::View& root = *view();
  root.setBackgroundColor(kit::Color::rgb(240, 240, 240));

  // The page fills the space between the top 64 points and the button strip at h - 44. On a screen
  // 568 high it is 460 high and ends at 524, where the strip begins.
  webView_ = kit::WebView::make({0, 64, w, h - 108});
  webView_->setDelegate(weakAs<TWLServiceBuyMovieTicketsViewController>());
  root.addSubview(webView_);

  auto strip = kit::View::make({0, h - 44, w, 40});
  strip->setBackgroundColor(kit::Color::clear());
  struct StripButton {
    double x;
    const char* image;
    void (*action)(TWLServiceBuyMovieTicketsViewController&);
  };
  const StripButton buttons[] = {
      {0, "buy_movietickets_arrow1", [](TWLServiceBuyMovieTicketsViewController& s) { s.webView_->goBack(); }},
      {42, "buy_movietickets_arrow2", [](TWLServiceBuyMovieTicketsViewController& s) { s.webView_->goForward(); }},
      {w - 95, "buy_movietickets_refresh", [](TWLServiceBuyMovieTicketsViewController& s) { s.webView_->reload(); }},
      {w - 50, "buy_movietickets_close", [](TWLServiceBuyMovieTicketsViewController& s) { s.backToParent(); }},
  };
  auto weak = weakAs<TWLServiceBuyMovieTicketsViewController>();
  for (const auto& b : buttons) {
    auto button = kit::Button::make({b.x, 0, 40, 40});
    button->setImage(b.image);
    // Copied out of the loop's entry because the handler outlives the local array. The weak
    // pointer avoids a cycle, as the screen owns these buttons through its view.
    auto action = b.action;
    button->onTap = [weak, action](kit::Button&) {
      if (auto self = weak.lock()) action(*self);
    };
    strip->addSubview(button);
  }
  root.addSubview(strip);

  // Made here but attached only when a load starts. The load callbacks use it without a null
  // check, so it has to exist before the first request.
  proView_ = kit::ProgressView::make({0, 0, w, 2});
  proView_->setAlpha(0.8);
  proView_->setTrackTintColor(kit::Color::white());
  proView_->setProgressTintColor(kit::Color::rgb(53, 162, 255));
  proView_->setProgress(0);

  // Added last, so the tips cover both the page and the strip while the page loads behind them.
  // The key is written only when the tips' button is tapped, so leaving earlier shows them again
  // next time.
  if (!kit::Runtime::current().defaults().has(kTWLBMTFirstViewKey)) {
    firstView_ = TWLServiceBuyMovieTicketsFirstView::make({0, 64, w, h - 64});
    firstView_->onIKnow = [weak] {
      if (auto self = weak.lock()) self->btnHasClicked();
    };
    root.addSubview(firstView_);
  }
  webView_->loadRequest({buyMovieTicketsUrl_});
}

void TWLServiceBuyMovieTicketsViewController::viewDidDisappear(bool animated) {
  TWLBaseViewController::viewDidDisappear(animated);
  kit::WebView::clearSharedCache();
}

void TWLServiceBuyMovieTicketsViewController::backToParent() {
  if (auto stack = navigationStack()) stack->popToRoot(true);
}

void TWLServiceBuyMovieTicketsViewController::btnHasClicked() {
  if (firstView_) firstView_->removeFromSuperview();
  // The page ends where the strip begins, so bringing it forward does not hide the strip's
  // buttons.
  if (webView_ && view()) view()->bringSubviewToFront(*webView_);
  firstView_.reset();
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  defaults.setString(kTWLBMTFirstViewKey, kBmtFirstViewValue);
  defaults.synchronize();
}

bool TWLServiceBuyMovieTicketsViewController::webViewShouldStartLoad(kit::WebView& web, const kit::UrlRequest& request,
                                                                     kit::NavigationKind) {
  const std::string& url = request.url;
  if (const size_t eq = url.rfind('='); eq != std::string::npos && url.find('?') < eq)
    orderAmount_ = URLEncoding::URLDecodedString(url.substr(eq + 1)).value_or(url.substr(eq + 1));
  const std::string scheme = kit::urlScheme(url);
  // The page's own schemes are requests to the app, not addresses, so they are answered with false
  // and the current page stays.
  if (scheme == "fetchuserinfo") {
    // The page takes the number as a numeric literal: only digits go into the script.
    const std::string mobile = userInfoValue("mobileNo");
    // A missing number, or one with other characters such as "+", sends no script at all.
    if (!mobile.empty() && mobile.find_first_not_of("0123456789") == std::string::npos)
      web.evaluateScript("tarnwelCallback(" + mobile + ")");
    return false;
  }
  if (scheme == "orderpay") {
    std::optional<std::string> id = twlPartnerOrderIdOfUrl(url);
    // A call without any "=" names no order: it is told, not dropped in silence. An
    // empty id is asked for as it is, and the service's refusal is shown.
    if (!id) {
      showToast("订单信息有误");
      return false;
    }
    // Stored before the request goes out, because the reply handler takes the id for the order
    // screen from this field.
    orderId_ = *id;
    getMovieOrderMessage(orderId_);
    return false;
  }
  return true;
}

void TWLServiceBuyMovieTicketsViewController::getMovieOrderMessage(const std::string& orderId) {
  showWaitView("加载中...");
  interface().getMovieOrderMess({{"application", "GetOrderMess"}, {"oldOrderId", orderId}});
}

void TWLServiceBuyMovieTicketsViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                 const std::string& purpose) {
  if (purpose != "GetOrderMess") return;
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  // The amount of the last record; a reply without one opens nothing.
  auto it = reply.response.find("data");
  // Missing or unreadable data becomes a JSON null, which has no record list; the amount then
  // stays empty and the toast below tells the user.
  auto data = kit::parseJson(it == reply.response.end() ? std::string() : it->second).value_or(nlohmann::json());
  std::string amount;
  // With [{"amount":"30"},{"amount":"35"}] the order screen gets "35".
  if (const nlohmann::json& records = kit::jsonvalue::field(data, "resultBean"); records.is_array() && !records.empty())
    amount = kit::jsonvalue::string(records.back(), "amount");
  if (amount.empty()) {
    showToast("未查询到订单金额，请稍后重试");
    return;
  }
  auto order = std::make_shared<TWLBuyMovieTicketsOrderViewController>();
  order->setAmount(amount);
  order->setOrderId(orderId_);
  if (auto stack = navigationStack()) stack->push(order, true);
}

void TWLServiceBuyMovieTicketsViewController::webViewDidStartLoad(kit::WebView& web) {
  // Taken off first and added again, so the bar lies above whatever the web view has added since.
  proView_->removeFromSuperview();
  web.addSubview(proView_);
  // From where the last page left it (0 only before the first).
  proView_->setProgress(0.9, true);
}

void TWLServiceBuyMovieTicketsViewController::webViewDidFinishLoad(kit::WebView&) {
  proView_->setProgress(1.0, true);
  // The short wait lets the full bar be seen before it goes. The timer holds the screen weakly, so
  // closing the shop in between leaves nothing to do.
  kit::Timer::singleShot<TWLServiceBuyMovieTicketsViewController>(
      kit::seconds(0.2), weakAs<TWLServiceBuyMovieTicketsViewController>(),
      [](TWLServiceBuyMovieTicketsViewController& screen) { screen.proView_->removeFromSuperview(); });
}

void TWLServiceBuyMovieTicketsViewController::webViewDidFailLoad(kit::WebView&, const kit::WebError& error) {
  // Cancelled loads stay silent, and so does WebKit's own domain, where WebKit reports loads
  // refused by policy. Otherwise a handled order link could show an error.
  if (error.code == kit::WebError::kCancelled || error.domain == "WebKitErrorDomain") return;
  showToast(error.description);
}

// ---- The tips overlay

TWLServiceBuyMovieTicketsFirstView::TWLServiceBuyMovieTicketsFirstView(kit::Rect frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::white());
}

void TWLServiceBuyMovieTicketsFirstView::createUI() {
  const kit::Size size = bmtScreenSize();
  const double w = size.width, h = size.height;
  // The height follows the picture's 538 by 688 shape: a screen 320 wide gives 120 by about 153.
  auto header = kit::ImageView::make({100, 20, w - 200, (w - 200) * 688 / 538}, "buy_movietickets_tip_01");
  addSubview(header);
  const char* tips[] = {
      "下单前请仔细核对影片、影院、场次、手机号等信息。",
      "下单后请于15分钟内完成支付，超时将不保留座位。",
      "选择多个座位时，请选择连续相邻的座位。",
      "电影票售出后暂不支持退换。（如遇影院原因导致无法观看，客服人员会与您协商处理）",
      "电影票订购记录可至“我的”-“电影票订单”中查看。",
  };
  const kit::Font font = kit::Font::system(11);
  const double top = header->frame().maxY() + 30;
  // Running offset of the next tip below top; after the loop it also places the button, so longer
  // tips push the button down.
  double s = 0;
  for (const char* tip : tips) {
    // Measured with the label's own font and width; if either differed, the wrapped text could be
    // cut off or leave a gap.
    const double height = kit::TextMetrics::height(tip, font, w - 54);
    addSubview(kit::ImageView::make({20, top + s, 6, 6}, "buy_movietickets_tip_02"));
    auto label = kit::Label::make({32, top + s - 4, w - 54, height}, tip);
    label->setFont(font);
    label->setNumberOfLines(0);
    addSubview(label);
    s += height + 20;
  }
  // The height grows with the screen: 320 by 480 gives 30 - 5 + 0 = 25, and 320 by 568 gives 33.8.
  auto button = kit::Button::make({100, top + s, w - 200, (w - 200) * 50 / 200 - 5 + (h - 480) / 10});
  button->setBackgroundImage("buy_movietickets_tip_03");
  button->setTitle("我知道了！");
  button->setTitleColor(kit::Color::white());
  button->titleLabel()->setFont(kit::Font::system(15));
  // The button is a subview of this view, so the handler uses plain this. onIKnow may be unset,
  // and a tap then does nothing.
  button->onTap = [this](kit::Button&) {
    if (onIKnow) onIKnow();
  };
  addSubview(button);
}

}  // namespace tarnwel
