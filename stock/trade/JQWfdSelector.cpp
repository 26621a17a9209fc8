/*
 * Lets a member choose amount, holding period and stop-loss point for buying one stock, confirm,
 * and send the buy. The presenter owns the record of catalogue and choice; the option cells draw
 * it and pass taps to the screen, which changes the record and reloads the table. Market-centre
 * price updates rework the share count in that record. A confirmed buy goes from the panel through
 * the presenter's checks to the interactor, which notes the newest held order before sending so
 * that a lost answer can be settled from the holdings. The agreement must be confirmed before the
 * confirmation panel opens.
 */
#include "stock/trade/JQWfdSelector.h"

#include "kit/core/Defaults.h"
#include "kit/core/Encoding.h"
#include "kit/core/Runtime.h"
#include "kit/core/Text.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/Toast.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"
#include "stock/foundation/JQAlertLook.h"
#include "stock/foundation/JQApiRequest.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQLog.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQSessionManager.h"
#include "stock/foundation/JQStockManager.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQUser.h"
#include "stock/foundation/JQValue.h"
#include "stock/screen/JQNavigationController.h"
#include "stock/screen/JQWebViewController.h"
#include "stock/views/BundleResourceLoader.h"
#include "stock/views/JQColorButton.h"
#include "stock/views/JQStockPriceLabel.h"
#include "stock/views/JQViewUtils.h"
#include "stock/views/JQWaitView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace stock {
namespace {

// The gap and the button height are shared by jqWfdOptionRowHeight, which reserves the space, and
// placeButtons, which fills it. Changing the grid in one of them alone would cut off the last row
// of buttons or leave a blank strip.
constexpr double kWfdGap = 5;
constexpr double kWfdButtonHeight = 30;
const kit::Color kWfdRed = kit::Color::rgb(196, 29, 41);
const kit::Color kWfdGrey = kit::Color::white(0.875);

// The format must take exactly one double. Text beyond 63 bytes is cut by snprintf rather than
// written past the buffer.
std::string wfdFormat(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The parameter is long long so that a "%lld" format fits whatever integer type the caller passes:
// the argument is converted here, not in the variadic call, where a mismatch would be undefined
// behaviour.
std::string wfdCount(const char* format, long long value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// "（SH600000）" or "（SZ000002）".
std::string wfdMarketCode(const JQStock& stock) {
  // Market 0 is written SH and every other value SZ, so an unexpected market number also reads as
  // SZ.
  return std::string("（") + (stock.stockMarket == 0 ? "SH" : "SZ") + stock.stockCode + "）";
}

// The cast gives null both when the interface file yields nothing and when its view is of another
// class; in either case a cell built in code is returned, so the table gets a Cell from here in
// each case.
template <class Cell>
std::shared_ptr<kit::TableCell> wfdLoadCell() {
  auto cell = std::dynamic_pointer_cast<Cell>(
      BundleResourceLoader::shareInstance().loadViewWithIndex(0, Cell::kReuseIdentifier, kMarketStocksResources));
  return cell ? cell : std::make_shared<Cell>();
}

// The label is added to its parent here, so a caller that needs no later access, as for the fixed
// captions, can drop the returned pointer and the label stays on screen.
std::shared_ptr<kit::Label> wfdLabel(kit::View& into, kit::Rect frame, std::string text, double size = 13,
                                     kit::Color color = kit::Color::white(0.4)) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setFont(kit::Font::system(size));
  label->setTextColor(color);
  into.addSubview(label);
  return label;
}

}  // namespace

// ---- Catalogue and view record ------------------------------------------------------

JQWfdSchemes jqParseWfdSchemes(const nlohmann::json& response) {
  using jqvalue::field;
  // The catalogue is a tree: holding periods, each with its amounts, each of those with its
  // deposits. A level whose list is missing or not an array comes out empty, while its parent is
  // kept, so the code that picks a first amount or deposit has to allow for there being none.
  JQWfdSchemes schemes;
  const nlohmann::json& items = field(response, "items");
  // An answer without a list gives an empty catalogue, which setSchemes turns into no choice at
  // all.
  if (!items.is_array()) return schemes;
  for (const nlohmann::json& item : items) {
    auto scheme = std::make_shared<JQWfdScheme>();
    scheme->holdingDays = jqvalue::intValue(field(item, "holdingDays"));
    scheme->holdingDaysLabel = jqvalue::text(field(item, "holdingDaysLabel")).value_or("");
    scheme->terminatedTime = jqvalue::text(field(item, "terminatedTime")).value_or("");
    const nlohmann::json& amounts = field(item, "amounts");
    // When the field is no array the loop runs over a temporary empty one, which the range-for
    // keeps alive until it ends.
    for (const nlohmann::json& a : amounts.is_array() ? amounts : nlohmann::json::array()) {
      auto amount = std::make_shared<JQWfdSchemeAmount>();
      amount->amount = jqvalue::intValue(field(a, "amount"));
      amount->amountLabel = jqvalue::text(field(a, "amountLabel")).value_or("");
      const nlohmann::json& margins = field(a, "margins");
      for (const nlohmann::json& m : margins.is_array() ? margins : nlohmann::json::array()) {
        auto margin = std::make_shared<JQWfdSchemeMargin>();
        margin->fee = jqvalue::doubleValue(field(m, "fee"));
        margin->wfdSchemeId = jqvalue::intValue(field(m, "wfdSchemeId"));
        margin->margin = jqvalue::intValue(field(m, "margin"));
        margin->marginLabel = jqvalue::text(field(m, "marginLabel")).value_or("");
        // A fraction, not a percentage: 0.05 is captioned "-5.00%" by the stop-loss cell, which
        // multiplies by 100.
        margin->stopLossPer = jqvalue::doubleValue(field(m, "stopLossPer"));
        margin->extensionDays = jqvalue::intValue(field(m, "extensionDays"));
        amount->margins.push_back(std::move(margin));
      }
      scheme->amounts.push_back(std::move(amount));
    }
    schemes.push_back(std::move(scheme));
  }
  return schemes;
}

// Shares are bought in lots of 100, so the count is rounded down to whole lots. For an amount of
// 10000 at 7.30: 10000 / 7.30 / 100 is 13.69, cut to 13, which gives 1300 shares. An amount that
// does not reach one lot gives 0, which the confirmation refuses.
int64_t jqWfdShareCount(double amount, double price) {
  // Written as "not above 0" so that a NaN price or amount, which fails every comparison, ends
  // here too instead of reaching the conversion to an integer.
  if (!(price > 0) || !(amount > 0)) return 0;
  return static_cast<int64_t>(amount / price / 100) * 100;
}

// The rows are counted by rounding up. Six options at five per row with a base of 55 need (6 + 4)
// / 5 = 2 rows, so 2 x 35 + 55 = 125 points. No options give a flat 100. perRow must not be 0, as
// it is the divisor.
double jqWfdOptionRowHeight(size_t options, size_t perRow, double base) {
  const size_t rows = (options + perRow - 1) / perRow;
  return rows == 0 ? 100 : static_cast<double>(rows) * (kWfdButtonHeight + kWfdGap) + base;
}

// The selected period, amount and deposit are plain pointers into the catalogue, so they are
// cleared as soon as the catalogue is replaced. Clearing them also matters for the selection that
// follows: setSelectedScheme and setSelectedSchemeAmount return early on an unchanged pointer, and
// a leftover value could suppress the choice of the new defaults.
void JQWfdSelectorVO::setSchemes(JQWfdSchemes schemes) {
  schemes_ = std::move(schemes);
  scheme_ = nullptr;
  amount_ = nullptr;
  margin_ = nullptr;
  if (!schemes_.empty()) setSelectedScheme(schemes_.front().get());
}

// Choosing a period also chooses its first amount and, through that, the amount's first deposit,
// so the three stay on one branch of the tree. A null period, or one without amounts, clears what
// lies below it.
void JQWfdSelectorVO::setSelectedScheme(const JQWfdScheme* scheme) {
  // Tapping the period already chosen changes nothing, so the member keeps the amount and deposit
  // picked under it.
  if (scheme == scheme_) return;
  scheme_ = scheme;
  setSelectedSchemeAmount(scheme && !scheme->amounts.empty() ? scheme->amounts.front().get() : nullptr);
}

// The deposit belongs to its amount, so a new amount puts the choice back to its own first
// deposit, or to none. Choosing the same amount again keeps the deposit.
void JQWfdSelectorVO::setSelectedSchemeAmount(const JQWfdSchemeAmount* amount) {
  if (amount == amount_) return;
  amount_ = amount;
  margin_ = amount && !amount->margins.empty() ? amount->margins.front().get() : nullptr;
}

// Copies the latest price into the record and works out the share count from it. Price updates on
// the screen, redraws of the confirmation panel and the final confirmation all come through here,
// so the price sent with a buy and its quantity come from the same reading.
void JQWfdSelectorVO::updateBuyIntentData() {
  if (stock.stockCode.empty()) return;
  auto record = JQStockMarketCenter::shareInstance().latestPriceOfStockWithMarket(stock.stockMarket, stock.stockCode);
  intentPrice = record ? record->price : 0;
  // Without a price the amount buys nothing: the buy then refuses a count of 0.
  if (amount_) intentQuantity = jqWfdShareCount(amount_->amount, intentPrice);
}

// ---- Manager and interactor ---------------------------------------------------------

namespace {
// How many held orders the buy's lookup reads: more than a member holds at once.
constexpr int wfdHoldingPage = 100;
}  // namespace

// The catalogue request is built without the member's token, unlike the buy and the holdings
// lookup.
void JQWfdSelectorManager::loadWfdSchemes(JQApiCallback completion) {
  jqApi_.get("/wfdSchemes", JQApiRequest::newBuilder().defaultEnv().build(), std::move(completion));
}

// Price and quantity go out exactly as handed in; nothing is recalculated here. CallerTells leaves
// it to the caller to tell the member about a lost reply, which for a buy is the money outcome set
// up in outcome().
void JQWfdSelectorManager::requestToBuyStock(const JQStock& stock, int64_t quantity, double price, int32_t wfdSchemeId,
                                             JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder()
                     .defaultEnv()
                     .tokenEnv(JQSession::sharedInstance().currentToken())
                     .data({{"wfdSchemeId", wfdSchemeId},
                            {"stockMarket", stock.stockMarket},
                            {"stockCode", stock.stockCode},
                            {"stockName", stock.stockName},
                            {"priceOfIntent", price},
                            {"quantityOfIntent", quantity}})
                     .build();
  jqApi_.post("/stock/buy", request, std::move(completion), JQLostReply::CallerTells);
}

// The answer is dropped when the interactor has gone by the time it comes, and again when there is
// no output to tell. A failed answer passes on code and message and leaves the catalogue held by
// the presenter untouched.
void JQWfdSelectorInteractor::loadWfdSchemems() {
  manager().loadWfdSchemes(whileAlive<JQWfdSelectorInteractor>([](JQWfdSelectorInteractor& self,
                                                                   const JQApiResponse& response) {
    auto out = self.output();
    if (!out) return;
    if (!response.succeeded()) {
      out->wfdSchememsLoadFailed(response.code, response.message);
      return;
    }
    out->wfdSchememsLoaded(jqParseWfdSchemes(response.response));
  }));
}

// The request belongs to the shared session manager, which can outlast this interactor, so the
// callback holds it weakly. A failure is passed over in silence: the balance already on screen
// stays.
void JQWfdSelectorInteractor::loadUserProfile() {
  std::weak_ptr<JQInteractorBase> weak = weak_from_this();
  JQSessionManager::sharedInstance().refreshUserProfile([weak](const JQApiResponse& response) {
    auto self = std::static_pointer_cast<JQWfdSelectorInteractor>(weak.lock());
    if (!self || !response.succeeded()) return;
    JQSession& session = JQSession::sharedInstance();
    // An answer without a profile stores nothing: storing "none" would drop the stored
    // profile, and with it the balance the selector shows and the buy checks.
    if (auto user = JQSession::profileOf(response.response)) session.loginWithToken(session.currentToken(), user);
    // Told even when the answer carried no profile; the screen then reads the current user again
    // and shows the balance stored for it.
    if (auto out = self->output()) out->userProfileLoaded();
  });
}

// Reads one page of the member's held orders. The same request serves both sides of the
// lost-answer check, before the buy and after it, so that the order ids compared come from the
// same list.
void JQWfdSelectorManager::loadHoldingOrders(JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder()
                     .defaultEnv()
                     .tokenEnv(JQSession::sharedInstance().currentToken())
                     .data({{"pageIndex", 1}, {"pageSize", wfdHoldingPage}})
                     .build();
  jqApi_.get("/stockOrderList/holding", request, std::move(completion));
}

// Built at the first buy and then kept, since weak_from_this gives nothing while the interactor is
// still being constructed. It joins the steps of a buy (note, send, look up) with the words and
// callbacks that tell the screen how it ended.
JQMoneyOutcome& JQWfdSelectorInteractor::outcome() {
  if (outcome_) return *outcome_;
  sent_ = JQKeptOutcome<Sent>::named("stock.buy");
  std::weak_ptr<JQInteractorBase> weakBase = weak_from_this();
  // Each function below is stored in outcome_, which the interactor owns. They therefore reach the
  // interactor through this weak lookup; a strong pointer would make the two keep each other
  // alive.
  auto alive = [weakBase] { return std::static_pointer_cast<JQWfdSelectorInteractor>(weakBase.lock()); };
  JQMoneyOutcome::Road road;
  // The newest held order before sending: a newer one of the stock is the buy's.
  road.note = [alive](std::function<void(std::optional<std::string>)> done) {
    auto self = alive();
    if (!self) return;
    // The buy is copied into the kept note before the holdings are asked for. Sending and looking
    // up work from that copy, so a later confirmation that overwrites asked_ does not change what
    // this buy is.
    self->sent_->note.buying = self->asked_;
    self->manager().loadHoldingOrders([alive, done](const JQApiResponse& response) {
      auto self = alive();
      if (!self) return;
      // Nothing was sent: the member may try again, told why.
      if (!response.succeeded())
        return done(response.message.empty() ? JQApiResponse::clientError().message : response.message);
      // An answer without its list holds nothing.
      const nlohmann::json& listed = jqvalue::field(response.response, "items");
      const nlohmann::json items = listed.is_array() ? listed : nlohmann::json::array();
      // Stays 0 when nothing is held, so that afterwards any order with an id above 0 counts as
      // newer.
      int64_t newest = 0;
      for (const nlohmann::json& item : items)
        newest = std::max(newest, jqvalue::longValue(jqvalue::field(item, "orderId")));
      // Set before done is called, because done lets the buy go on, and the lookup after a lost
      // answer has only this id to tell new orders from old ones.
      self->sent_->note.newestHeldBefore = newest;
      done(std::nullopt);
    });
  };
  road.send = [alive](JQApiCallback done) {
    auto self = alive();
    if (!self) return;
    // Sends what was noted, not asked_, so the request and the later lookup are about the same
    // buy.
    const Sent& sent = self->sent_->note;
    const Buy& b = sent.buying;
    self->manager().requestToBuyStock(b.stock, b.quantity, b.price, b.wfdSchemeId, std::move(done));
  };
  // Settles a buy whose answer was lost by reading the holdings again. It can end in three ways:
  // the holdings could not be read, an order that must be the buy's was found, or none is there
  // yet.
  road.lookUp = [alive](JQMoneyOutcome::LookedUp done) {
    auto self = alive();
    if (!self) return;
    self->manager().loadHoldingOrders([alive, done](const JQApiResponse& response) {
      auto self = alive();
      if (!self) return;
      // A failed lookup proves nothing either way, so the buy stays in doubt instead of being
      // taken as not made.
      if (!response.succeeded()) return done(JQLookedUp::notKnown());
      const nlohmann::json& listed = jqvalue::field(response.response, "items");
      const nlohmann::json items = listed.is_array() ? listed : nlohmann::json::array();
      const Sent& sent = self->sent_->note;
      for (const nlohmann::json& item : items) {
        const std::string code = jqvalue::text(jqvalue::field(item, "stockCode")).value_or("");
        // Both conditions are needed. With 812 as the newest id before the buy, order 815 of the
        // same stock is the buy, order 815 of another stock is not, and order 790 of the same
        // stock was held already. The test relies on later orders having higher ids.
        if (jqvalue::longValue(jqvalue::field(item, "orderId")) > sent.newestHeldBefore &&
            code == sent.buying.stock.stockCode)
          return done(JQLookedUp::made());
      }
      // No newer holding: a buy held up on its way may still be carried out.
      done(JQLookedUp::notSeenYet(kJQBuyNotFoundYetText));
    });
  };
  // The buy in doubt is the one confirmed now when it is of the same stock and scheme (the
  // price, and with it the number of shares, may have moved since).
  road.sameAsUnknown = [alive] {
    auto self = alive();
    if (!self) return false;
    // "was" is the buy in the kept note and "now" the one just confirmed. They differ while the
    // new buy has not been noted yet.
    const Buy &was = self->sent_->note.buying, &now = self->asked_;
    return was.stock.stockMarket == now.stock.stockMarket && was.stock.stockCode == now.stock.stockCode &&
           was.wfdSchemeId == now.wfdSchemeId;
  };
  // The partner buys each buy that arrives: while the one in doubt may still arrive, no
  // other goes out.
  road.mayStillArrive = kJQMayStillArrive;
  road.stillArriving = [](kit::TimePoint until) { return jqOutcomeTextAt(kJQBuyStillArrivingText, until); };
  road.notArrived = kJQBuyNotArrivedText;
  JQMoneyOutcome::Texts texts{kJQBuyCheckingText, kJQBuyUnknownText, kJQBuyUnknownTitle, kJQBuyUnknownMessage,
                              kJQBuyEarlierMadeText};
  JQMoneyOutcome::Screen tell;
  // The response is not looked at: the buy may have been found in the holdings, and then the
  // screen is told the same way as after a direct answer.
  tell.made = [alive](const JQApiResponse*) {
    auto self = alive();
    if (auto out = self ? self->output() : nullptr) out->buyStockRequested();
  };
  tell.told = [alive](const std::string& code, const std::string& text) {
    // The earlier buy was found made: the balances are asked for again.
    if (text == kJQBuyEarlierMadeText) JQUser::notifyShouldBeUpdated();
    auto self = alive();
    if (auto out = self ? self->output() : nullptr) out->buyStockRequestFailed(code, text);
  };
  // The outcome is still open, so this takes a path of its own to the screen, apart from told,
  // which reports a result or a refusal.
  tell.waiting = [alive](const std::string& text) {
    auto self = alive();
    if (auto out = self ? self->output() : nullptr) out->buyStockOutcomeUnknown(text);
  };
  // The outcome shares sent_ with the functions above: what note writes there is what send, lookUp
  // and sameAsUnknown read.
  outcome_ = JQMoneyOutcome::make(std::move(road), std::move(texts), std::move(tell), sent_);
  return *outcome_;
}

void JQWfdSelectorInteractor::requestToBuyStock(const JQStock& stock, int64_t quantity, double price,
                                                int32_t wfdSchemeId) {
  // With the last buy's outcome unknown it is looked up first; this buy does not go out
  // while that one is not found in the holdings.
  asked_ = Buy{stock, quantity, price, wfdSchemeId};
  // asked_ has to be set before this call, since the note and the comparison with a buy in doubt
  // both read it once the confirmation is under way.
  outcome().confirm();
}

// ---- Presenter ----------------------------------------------------------------------

namespace {
void jqBuyToast(const std::string& message) {
  kit::Toast::show(message, std::chrono::milliseconds(1500), kit::Toast::Position::Bottom);
}
}  // namespace

// The guide is remembered per member: id 42 gives a key ending in ".42", and without a login the
// key ends in ".0". Altering the fixed part would show the guide again to members who have already
// seen it.
std::string JQWfdSelectorPresenter::guideKey(int32_t memberId) {
  return "xg.guide_canmai.sdk_1.0." + std::to_string(memberId);
}

void JQWfdSelectorPresenter::loadWfdSchemems() {
  if (auto input = interactor()) input->loadWfdSchemems();
}

void JQWfdSelectorPresenter::wfdSchememsLoaded(JQWfdSchemes schemes) {
  // An answer arriving when no runtime exists any more is dropped before the dispatch is tried.
  if (!kit::Runtime::exists()) return;
  // The record is the main thread's: the catalogue is stored there.
  std::weak_ptr<JQWfdSelectorPresenter> weak = weak_from_this();
  // The lambda is mutable so that the catalogue can be moved into the record instead of copied.
  kit::dispatchToMain([weak, schemes = std::move(schemes)]() mutable {
    auto self = weak.lock();
    if (!self) return;
    // The record is filled before the view is told, because the table sections the view then
    // reloads read their options straight from it.
    self->vo_.setSchemes(std::move(schemes));
    auto view = self->viewInterface();
    if (!view) return;
    view->updateUIWhenWfdSchemesLoaded();
    // Trading hours are asked about here, when the catalogue arrives, and decide whether the
    // next-step button can be tapped.
    if (JQStockMarketCenter::shareInstance().isInTradingTime()) {
      view->updateUIWhenReadyForTrading();
    } else {
      view->updateUIWhenNotInTradingTime();
    }
  });
}

// Shows the stored balance at once, if a member is known, and then asks for a fresh one;
// userProfileLoaded repeats the display when the answer comes.
void JQWfdSelectorPresenter::updateUserAmountInfo() {
  if (JQUser::currentUser()) updateView([](JQWfdSelectorViewInterface& view) { view.updateUIWhenUserInfoUpdated(); });
  if (auto input = interactor()) input->loadUserProfile();
}

void JQWfdSelectorPresenter::userProfileLoaded() {
  updateView([](JQWfdSelectorViewInterface& view) { view.updateUIWhenUserInfoUpdated(); });
}

// Asking also marks the guide as shown: the first call for a member returns true, later ones
// false. It should therefore be called just where the guide is about to be put up.
bool JQWfdSelectorPresenter::guidNeededShown() {
  auto user = JQUser::currentUser();
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  const std::string key = guideKey(user ? user->memberId : 0);
  if (defaults.boolean(key)) return false;
  defaults.setBool(key, true);
  return true;
}

void JQWfdSelectorPresenter::addGuideInViewIfNeeded(kit::View& view) {
  if (!guidNeededShown()) return;
  // The picture is sized to the view it is given and kept in imgV_ so that removeImageView can
  // take it down again.
  imgV_ = kit::ImageView::make(view.bounds(),
                               BundleResourceLoader::shareInstance().imageRefNamed("canMai_guide", "png",
                                                                                   kMarketStocksResources));
  imgV_->setUserInteractionEnabled(true);
  const double w = view.frame().width(), h = view.frame().height();
  // A clear area over the guide picture's mark: the only way to close the guide.
  auto close = kit::Button::make({0.33 * w, 0.48 * h, 0.33 * w, 0.18 * h});
  std::weak_ptr<JQWfdSelectorPresenter> weak = weak_from_this();
  // The presenter owns the picture, and the picture holds this button, so the tap handler keeps
  // the presenter weakly to avoid a cycle.
  close->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->removeImageView();
  };
  imgV_->addSubview(close);
  JQViewUtils::installView(imgV_, view);
}

void JQWfdSelectorPresenter::removeImageView() {
  if (imgV_) imgV_->removeFromSuperview();
  imgV_.reset();
}

// Returns true when the agreement still had to be confirmed, which tells nextAction to stop. The
// flag is written by the agreement screen on confirmation, not here, so a member who has not
// confirmed is asked again at the next step.
bool JQWfdSelectorPresenter::presentProtocolExplainIfNeededInViewController(kit::Screen& screen) {
  if (kit::Runtime::current().defaults().boolean(kJQProtocolExplainEverPresented)) return false;
  JQProtocolExplainWireframe().presentInViewController(screen, true, "协议签署和说明");
  return true;
}

// The panel is laid over the whole window, navigation bar included, so a screen that is not in a
// window shows nothing.
void JQWfdSelectorPresenter::presentConfirmBuyViewInViewController(kit::Screen& screen) {
  auto window = screen.view()->window();
  if (!window) return;
  auto confirm = JQWfdSelectorConfirmBuyView::showInView(*window, weak_from_this());
  // The panel gets the address of the presenter's own record, not a copy, so the count it reworks
  // at each price update is the one the confirmation reads. showInView installs the panel in later
  // main-queue work, so the record is set before it appears.
  confirm->setVo(&vo_);
}

// The checks run in a fixed order: shares to buy, login, real name, balance. The first that fails
// ends the confirmation; the wait view goes up only after all have passed, so none of these
// refusals has to take it down.
void JQWfdSelectorPresenter::confirmBuyStockFromWfdSelectorConfirmBuyView(JQWfdSelectorConfirmBuyView&) {
  // The share count is worked out again from the latest price at the confirmation: the
  // record's count follows price updates only, so a chosen amount changed since the
  // last one would otherwise buy the shares of the amount chosen before. The count is
  // never below 0; "not above 0" is the same test as "0".
  vo_.updateBuyIntentData();
  if (vo_.intentQuantity <= 0) {
    auto alert = jqAlert("无法提交", "可购买股数不足100股，无法成交，请重选实盘额度");
    alert->addButton("确定", kit::DialogButtonStyle::Destructive);
    alert->show();
    return;
  }
  // Without a login or a real name the confirmation stops without a word; nothing is sent.
  if (!JQSession::sharedInstance().hasUserLogined()) return;
  auto user = JQUser::currentUser();
  if (!user || !user->realNameAuthed) return;
  // The balance is kept as text; wrapping it in a JSON value lets the same converter that reads
  // service answers turn it into a number.
  const double balance = jqvalue::doubleValue(nlohmann::json(user->availableBalance));
  // Both in fen, so that 2015.50 against 2000 + 15.5 is equal, not a binary hair apart.
  if (std::llround(balance * 100) < std::llround(vo_.amountNeeded() * 100)) {
    auto alert = jqAlert("请先充值", "您的账户余额不足，请到“我的账户”页面充值后继续参买");
    alert->addButton("确定", kit::DialogButtonStyle::Cancel);
    alert->show();
    return;
  }
  // The wait view is shown before the request goes out, so that an answer, however quick, finds it
  // there to close.
  if (auto view = viewInterface()) view->updateUIWhenPrepareBuyStock();
  if (auto input = interactor()) {
    input->requestToBuyStock(vo_.stock, vo_.intentQuantity, vo_.intentPrice,
                             vo_.selectedSchemeMargin() ? vo_.selectedSchemeMargin()->wfdSchemeId : 0);
  }
}

void JQWfdSelectorPresenter::buyStockRequested() {
  updateView([](JQWfdSelectorViewInterface& view) { view.updateUIWhenBuyRequested(); });
}

// The screen is told first, which takes the wait view away, and the toast follows. The code
// decides who speaks: with a code the member has been told elsewhere, without one this method
// shows the words.
void JQWfdSelectorPresenter::buyStockRequestFailed(const std::string& code, const std::string& message) {
  updateView([code, message](JQWfdSelectorViewInterface& view) {
    view.updateUIWhenBuyRequestFailed(message);
    // A failed answer (the service's refusal, or a transport failure) reaches the member
    // through the module's failure toast. A text without a code is the buy's own: what
    // the lookup of a lost answer found, or that the holdings could not be read before
    // the buy (nothing sent). No toast of the module's says those, so they are shown here.
    if (code.empty() && !message.empty()) jqBuyToast(message);
  });
}

// On screen an open outcome is handled like a failure: the wait view closes and the member stays
// on the selector. The words are shown each time, as this text comes from the buy's own lookup and
// not from the service.
void JQWfdSelectorPresenter::buyStockOutcomeUnknown(const std::string& message) {
  updateView([message](JQWfdSelectorViewInterface& view) {
    view.updateUIWhenBuyRequestFailed(message);
    jqBuyToast(message);
  });
}

// ---- Confirmation view --------------------------------------------------------------

JQWfdSelectorConfirmBuyView::JQWfdSelectorConfirmBuyView(kit::Rect frame) : kit::View(frame) {
  // The dimming layer starts fully transparent and the panel just below the lower edge.
  // didMoveToWindow animates both into place, so nothing flashes up before the view is in a
  // window.
  back_ = kit::View::make(bounds());
  back_->setBackgroundColor(kit::Color::black());
  back_->setAlpha(0);
  back_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  addSubview(back_);
  panel_ = kit::View::make({0, bounds().height(), bounds().width(), kPanelHeight});
  panel_->setBackgroundColor(kit::Color::white());
  addSubview(panel_);
  const double w = bounds().width();
  wfdLabel(*panel_, {15, 10, w - 70, 30}, "请确认买入信息", 17, kit::Color::white(0.2));
  closeButton_ = kit::Button::make({w - 50, 5, 44, 40});
  closeButton_->setTitle("关闭");
  closeButton_->setTitleColor(kit::Color::white(0.4));
  panel_->addSubview(closeButton_);
  stockName_ = wfdLabel(*panel_, {15, 50, w - 30, 24}, "", 15, kit::Color::white(0.2));
  wfdLabel(*panel_, {15, 84, 80, 24}, "实盘额度");
  amount_ = wfdLabel(*panel_, {100, 84, 80, 24}, "", 14, kit::Color::rgb(243, 101, 25));
  wfdLabel(*panel_, {15, 114, 80, 24}, "持仓时间");
  holdingDays_ = wfdLabel(*panel_, {100, 114, 80, 24}, "", 14, kit::Color::rgb(243, 101, 25));
  holdingDays_->setCornerRadius(3);
  holdingDays_->setBorderWidth(1);
  holdingDays_->setBorderColor(kit::Color::rgb(243, 101, 25));
  wfdLabel(*panel_, {15, 144, 80, 24}, "最新价");
  // The price label is given two prices at each update, the latest and the one to compare it with;
  // its colour mode is set to the foreground, so the text carries the colour.
  stockPrice_ = JQStockPriceLabel::make({100, 144, 120, 24});
  stockPrice_->setDisplayMode(JQStockPriceLabelDisplayPrice);
  stockPrice_->setColorMode(JQStockPriceLabelColorForeground);
  panel_->addSubview(stockPrice_);
  wfdLabel(*panel_, {15, 174, 80, 24}, "买入股数");
  intentCount_ = wfdLabel(*panel_, {100, 174, 160, 24}, "--股", 14, kit::Color::white(0.2));
  buyButton_ = kit::Button::make({15, 220, w - 30, 44});
  buyButton_->setTitle("确认买入");
  buyButton_->setTitleColor(kit::Color::white());
  buyButton_->setBackgroundColor(kWfdRed);
  panel_->addSubview(buyButton_);
  auto* self = this;
  // The buttons live inside the view: a plain pointer to it cannot outlive it.
  buyButton_->onTap = [self](kit::Button&) { self->buyAction(); };
  closeButton_->onTap = [self](kit::Button&) { self->closeAction(); };
}

// Covers a panel that is destroyed without closeAction having run. After a normal close the call
// does nothing.
JQWfdSelectorConfirmBuyView::~JQWfdSelectorConfirmBuyView() { endSubscription(); }

std::shared_ptr<JQWfdSelectorConfirmBuyView> JQWfdSelectorConfirmBuyView::showInView(
    kit::View& container, std::weak_ptr<JQWfdSelectorPresenter> delegate) {
  // The view is returned at once, but it is added to the container in work scheduled on the main
  // queue. The caller can therefore finish setting it up, but must not expect it to be in the
  // window yet.
  auto view = std::make_shared<JQWfdSelectorConfirmBuyView>(container.bounds());
  view->delegate_ = std::move(delegate);
  std::weak_ptr<kit::View> weakContainer = container.shared_from_this();
  // The scheduled work keeps the new view until it is installed.
  kit::dispatchToMain([weakContainer, shown = view] {
    auto into = weakContainer.lock();
    if (!into) return;
    // At most one confirmation per container: the older one goes, and its prices with it.
    std::shared_ptr<JQWfdSelectorConfirmBuyView> older;
    // The older panel is only looked up in the loop and removed after it, since removal changes
    // the list being walked.
    for (const auto& subview : into->subviews()) {
      if (auto found = std::dynamic_pointer_cast<JQWfdSelectorConfirmBuyView>(subview)) older = found;
    }
    if (older) {
      older->endSubscription();
      older->removeFromSuperview();
    }
    // The container may have changed size between the call and this work, so the frame is taken
    // from it again.
    shown->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
    shown->setFrame(into->bounds());
    into->addSubview(shown);
    // Prices are subscribed to last, so a panel whose container has gone never starts a
    // subscription.
    shown->priceObserver_ = JQStockMarketCenter::subscribeOnMain(shown, &JQWfdSelectorConfirmBuyView::updateUI);
  });
  return view;
}

// Places the panel relative to the lower edge. At 0 it rests on the edge; a positive offset lifts
// it by that much; a negative one pushes it down by the offset less 40, so -340 puts it 300 points
// below its resting place. The last value is kept in contentBottom_.
void JQWfdSelectorConfirmBuyView::setContentBottom(double offset) {
  contentBottom_ = offset;
  panel_->setFrame({0, bounds().height() - kPanelHeight - std::max(0.0, offset) + (offset < 0 ? -offset - 40 : 0),
                    bounds().width(), kPanelHeight});
}

void JQWfdSelectorConfirmBuyView::didMoveToWindow() {
  // Also called when the view leaves its window, and possibly while it is closing; opening the
  // panel again would be wrong in both cases.
  if (!window() || closing_) return;
  // The hidden position is set outside the animation block, so that the block has a state to start
  // from and the panel slides up instead of simply appearing.
  setContentBottom(kHiddenOffset);
  back_->setFrame(bounds());
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::View::animate(std::chrono::milliseconds(300), [weak] {
    auto self = std::static_pointer_cast<JQWfdSelectorConfirmBuyView>(weak.lock());
    if (!self) return;
    self->back_->setAlpha(0.4);
    self->setContentBottom(0);
  });
}

// The view keeps the bare pointer and reads through it at each price update, so the record has to
// stay valid until the subscription has ended.
void JQWfdSelectorConfirmBuyView::setVo(JQWfdSelectorVO* vo) {
  vo_ = vo;
  updateUI();
}

void JQWfdSelectorConfirmBuyView::updateUI() {
  if (!vo_) return;
  // Reworks the record before drawing, so the count a confirmation would send follows the price
  // the member sees here.
  vo_->updateBuyIntentData();
  const JQStock& stock = vo_->stock;
  stockName_->setText(stock.stockName + wfdMarketCode(stock));
  amount_->setText(" " + (vo_->selectedSchemeAmount() ? vo_->selectedSchemeAmount()->amountLabel : "") + " ");
  holdingDays_->setText(" " + (vo_->selectedScheme() ? vo_->selectedScheme()->holdingDaysLabel : "") + " ");
  auto record = JQStockMarketCenter::shareInstance().latestPriceOfStockWithMarket(stock.stockMarket, stock.stockCode);
  stockPrice_->setPrice(record ? static_cast<float>(record->price) : 0);
  stockPrice_->setComparedPrice(record ? static_cast<float>(record->initPrice) : 0);
  // Without a price or a chosen amount the panel shows dashes instead of a count of 0, which would
  // read like a result.
  if (record && record->price > 0 && vo_->selectedSchemeAmount()) {
    intentCount_->setText(wfdCount("%lld股", jqWfdShareCount(vo_->selectedSchemeAmount()->amount, record->price)));
  } else {
    intentCount_->setText("--股");
  }
}

void JQWfdSelectorConfirmBuyView::endSubscription() {
  // The runtime is checked because this also runs from the destructor, which may come after the
  // runtime has been taken down. Setting the id to 0 makes further calls harmless: closing,
  // replacement and destruction can all reach here for the same view.
  if (priceObserver_ && kit::Runtime::exists()) JQStockMarketCenter::unsubscribe(priceObserver_);
  priceObserver_ = 0;
}

// The panel closes whatever the presenter decides, so an alert about the share count or the
// balance is left standing over the selector. Once closing has begun, a second tap on the button
// returns at once and cannot confirm the buy twice.
void JQWfdSelectorConfirmBuyView::buyAction() {
  if (closing_) return;
  if (auto delegate = delegate_.lock()) delegate->confirmBuyStockFromWfdSelectorConfirmBuyView(*this);
  closeAction();
}

void JQWfdSelectorConfirmBuyView::closeAction() {
  if (closing_) return;
  // Set before anything else, as it is what stops buyAction, a second close and didMoveToWindow
  // from acting during the 300 ms the panel takes to leave.
  closing_ = true;
  // Ended before the animation, so that no price update redraws a panel on its way out.
  endSubscription();
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::View::animate(
      std::chrono::milliseconds(300),
      [weak] {
        auto self = std::static_pointer_cast<JQWfdSelectorConfirmBuyView>(weak.lock());
        if (!self) return;
        self->back_->setAlpha(0);
        self->setContentBottom(kHiddenOffset);
      },
      [weak](bool) {
        // The view is removed once the animation has finished; removing it earlier would cut the
        // slide short.
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}

// ---- Screen -------------------------------------------------------------------------

JQWfdSelectorController::~JQWfdSelectorController() {
  // viewWillDisappear normally ends the subscription and sets the id to 0; this is for a screen
  // destroyed while still subscribed.
  if (priceObserver_ && kit::Runtime::exists()) JQStockMarketCenter::unsubscribe(priceObserver_);
}

void JQWfdSelectorController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::white(0.96));
  const double w = view()->bounds().width(), h = view()->bounds().height();
  helpButton_ = kit::Button::make({0, 0, 44, 44});
  helpButton_->setContentHorizontalAlignment(kit::HorizontalAlignment::Right);
  helpButton_->setImage(BundleResourceLoader::shareInstance().imageRefNamed("help", "png", kMarketStocksResources));
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  // The buttons belong to the screen's own views, so their handlers look the screen up weakly
  // instead of keeping it alive.
  auto self = [weak] { return std::static_pointer_cast<JQWfdSelectorController>(weak.lock()); };
  helpButton_->onTap = [self](kit::Button&) {
    if (auto screen = self()) screen->viewHelp();
  };
  navigationItem().rightItems = {kit::BarItem::custom(helpButton_)};

  // The table fills the space between the top bars and the 50-point payment bar made below.
  tableView_ = kit::TableView::make({0, kJQTopBarsHeight, w, h - kJQTopBarsHeight - 50});
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setSeparatorStyle(kit::SeparatorStyle::None);
  tableView_->setAllowsSelection(false);
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  // An option cell no row can reuse is view 0 of the interface file named after it; the
  // cell made in code stands in should the file not give one.
  tableView_->registerCell(JQWfdAmountCell::kReuseIdentifier, [] { return wfdLoadCell<JQWfdAmountCell>(); });
  tableView_->registerCell(JQWfdHoldingDaysCell::kReuseIdentifier, [] { return wfdLoadCell<JQWfdHoldingDaysCell>(); });
  tableView_->registerCell(JQWfdStopLossCell::kReuseIdentifier, [] { return wfdLoadCell<JQWfdStopLossCell>(); });
  view()->addSubview(tableView_);

  auto bar = kit::View::make({0, h - 50, w, 50});
  bar->setBackgroundColor(kit::Color::white());
  bar->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleTopMargin);
  view()->addSubview(bar);
  wfdLabel(*bar, {10, 4, 60, 20}, "需支付");
  amountNeeded_ = wfdLabel(*bar, {70, 4, 120, 20}, "￥0.00", 15, kWfdRed);
  wfdLabel(*bar, {10, 26, 60, 20}, "可用余额");
  userAmount_ = wfdLabel(*bar, {70, 26, 120, 20}, "--");
  btnNext_ = JQColorButton::make({w - 130, 5, 120, 40});
  btnNext_->setTitle("下一步");
  // The disabled title speaks of trading hours, so disabling the button for another reason would
  // show the member the wrong explanation.
  btnNext_->setTitle("非交易时间", kit::ControlState::Disabled);
  btnNext_->setTitleColor(kit::Color::white());
  btnNext_->setBackgroundColorNormal(kWfdRed);
  btnNext_->setBackgroundColorDisabled(kit::Color::white(0.7));
  btnNext_->onTap = [self](kit::Button&) {
    if (auto screen = self()) screen->nextAction();
  };
  bar->addSubview(btnNext_);

  // Asked for after the table, the labels and the button exist, because the answer reloads the
  // one, writes to the others and enables or disables the button.
  if (eventHandler()) eventHandler()->loadWfdSchemems();
  // Leaves 100 points of scrolling room under the last section, for the content and the scroll
  // indicator alike.
  tableView_->setContentInset({0, 0, 100, 0});
  tableView_->setScrollIndicatorInsets({0, 0, 100, 0});
  if (eventHandler()) {
    eventHandler()->updateUserAmountInfo();
    // The result is not needed here: the agreement is offered on opening, and nextAction asks
    // again before the confirmation panel.
    eventHandler()->presentProtocolExplainIfNeededInViewController(*this);
  }
}

void JQWfdSelectorController::viewWillAppear(bool animated) {
  JQMyViewController::viewWillAppear(animated);
  // The id is tested so that a second appearance without a disappearance in between does not
  // subscribe twice and lose the first id.
  if (!priceObserver_) {
    priceObserver_ = JQStockMarketCenter::subscribeOnMain(
        std::static_pointer_cast<JQWfdSelectorController>(shared_from_this()), &JQWfdSelectorController::rtspUpdated);
  }
  // Asked at each appearance, but guidNeededShown lets it through once per member. The guide goes
  // over the navigation stack's view and so covers the bars too.
  if (auto stack = navigationStack(); stack && eventHandler()) eventHandler()->addGuideInViewIfNeeded(*stack->view());
}

void JQWfdSelectorController::viewWillDisappear(bool animated) {
  JQMyViewController::viewWillDisappear(animated);
  if (priceObserver_) JQStockMarketCenter::unsubscribe(priceObserver_);
  // The id is cleared so that the next viewWillAppear subscribes again and the destructor has
  // nothing left to end.
  priceObserver_ = 0;
}

void JQWfdSelectorController::rtspUpdated() {
  if (!eventHandler()) return;
  // The record follows each price even while the table is being dragged; the redraw alone is held
  // back then, and the rows catch up with the next price after the finger is lifted.
  eventHandler()->vo().updateBuyIntentData();
  // Sections 0 and 1 are the ones showing something worked out from the price: the stock row, and
  // the share count with its use of the amount.
  if (!tableView_->isDragging()) tableView_->reloadSections({0, 1});
}

void JQWfdSelectorController::refreshAmountNeeded() {
  if (eventHandler()) amountNeeded_->setText(wfdFormat("￥%.2f", eventHandler()->vo().amountNeeded()));
}

void JQWfdSelectorController::nextAction() {
  if (!eventHandler()) return;
  // A tap that brings up the agreement ends here. After confirming it the member has to tap again
  // to reach the confirmation panel.
  if (eventHandler()->presentProtocolExplainIfNeededInViewController(*this)) return;
  eventHandler()->presentConfirmBuyViewInViewController(*this);
}

// The whole table is reloaded, not just the tapped section: a new amount brings its own deposits,
// which changes the buttons and perhaps the height of the stop-loss section, as well as the
// extension count in the period section.
void JQWfdSelectorController::selectWfdSchemeAmount(const JQWfdSchemeAmount* amount) {
  eventHandler()->vo().setSelectedSchemeAmount(amount);
  tableView_->reloadData();
  refreshAmountNeeded();
}

// The record is changed first, which puts amount and deposit back to the first ones of the new
// period; the reload and the sum to pay then read that new choice.
void JQWfdSelectorController::selectWfdScheme(const JQWfdScheme* scheme) {
  eventHandler()->vo().setSelectedScheme(scheme);
  tableView_->reloadData();
  refreshAmountNeeded();
}

void JQWfdSelectorController::selectWfdSchemeMargin(const JQWfdSchemeMargin* margin) {
  // A tap on a deposit chooses it (the amount needed and the buy follow the choice).
  eventHandler()->vo().setSelectedSchemeMargin(margin);
  tableView_->reloadData();
  refreshAmountNeeded();
}

// The stock name and the nickname go into the query of the page's address, so characters with a
// meaning in a URL must be encoded in them.
void JQWfdSelectorController::viewInvestProtocol() {
  auto stack = navigationStack();
  if (!stack || !eventHandler()) return;
  constexpr std::string_view kEscaped = "!*'();:@&=+$,/?%#[]";
  std::string unescaped;
  // The characters left as they are become the path-allowed set less the reserved ones. A nickname
  // "A&B" is thus sent as "A%26B"; with the path set alone the "&" would end the value early.
  for (char c : kit::kUrlPathAllowed) {
    if (kEscaped.find(c) == std::string_view::npos) unescaped += c;
  }
  auto user = JQUser::currentUser();
  const std::string url = jqPartnerPage("/protocol/protocol.html?stockName=" +
                                        kit::percentEncode(eventHandler()->vo().stock.stockName, unescaped) +
                                        "&nickName=" + kit::percentEncode(user ? user->nickName : "", unescaped));
  stack->push(JQWebViewController::webViewControllerWithURL(url, "投资合作协议"), true);
}

void JQWfdSelectorController::viewTradePricinple() {
  if (auto stack = navigationStack())
    stack->push(JQWebViewController::webViewControllerWithURL(jqPartnerPage("/protocol/rule.html"), "交易规则"), true);
}

void JQWfdSelectorController::viewHelp() {
  if (auto stack = navigationStack())
    stack->push(JQWebViewController::webViewControllerWithURL(jqPartnerPage("/help/help_sdk.html"), "帮助中心"), true);
}

void JQWfdSelectorController::updateUIWhenWfdSchemesLoaded() {
  // Section 0 shows the stock alone and does not depend on the catalogue, so it is left out.
  tableView_->reloadSections({1, 2, 3});
  refreshAmountNeeded();
}

void JQWfdSelectorController::updateUIWhenUserInfoUpdated() {
  // The balance is shown as the stored text, without formatting. Without a user the label keeps
  // what it showed before.
  if (auto user = JQUser::currentUser()) userAmount_->setText(user->availableBalance);
}

void JQWfdSelectorController::updateUIWhenPrepareBuyStock() {
  // A wait view left from an earlier buy is closed first, since dropping the pointer without
  // closing it would leave no way to take it down from here.
  if (waitView_) waitView_->close();
  waitView_.reset();
  if (auto window = view()->window()) waitView_ = JQWaitView::showInView(*window, true);
}

void JQWfdSelectorController::updateUIWhenBuyRequested() {
  if (waitView_) waitView_->close();
  waitView_.reset();
  // A buy that went through leaves the selector for the first screen of the stack; a failed one
  // stays, so that the member can try again.
  if (auto stack = navigationStack()) stack->popToRoot(true);
}

void JQWfdSelectorController::updateUIWhenBuyRequestFailed(const std::string& message) {
  if (waitView_) waitView_->close();
  waitView_.reset();
  // The words go to the log only; what the member reads is shown by the presenter's toast or the
  // module's own.
  JQ_LOG("买入失败：" + message);
}

void JQWfdSelectorController::updateUIWhenNotInTradingTime() { btnNext_->setEnabled(false); }

void JQWfdSelectorController::updateUIWhenReadyForTrading() { btnNext_->setEnabled(true); }

double JQWfdSelectorController::heightForRow(kit::TableView&, kit::IndexPath path) {
  if (!eventHandler()) return 100;
  const JQWfdSelectorVO& vo = eventHandler()->vo();
  switch (path.section) {
    case 0: return 54;
    // The per-row numbers must match the column limits the cells give placeButtons, and the base
    // must match their placeholder frames. Four amounts give 35 + 90 = 125 points, of which 55 are
    // the labels above the grid. Five periods give 35 + 55 = 90: 5 above the grid, 35 for it and
    // 50 below for the text.
    case 1: return jqWfdOptionRowHeight(vo.currentAmountCount(), 4, 90);
    case 2: return jqWfdOptionRowHeight(vo.holdingDaysCount(), 5, 55);
    case 3: return jqWfdOptionRowHeight(vo.currentStopLossCount(), 5, 55);
  }
  return 100;
}

std::shared_ptr<kit::View> JQWfdSelectorController::viewForHeader(kit::TableView& table, int section) {
  static const char* const kTitles[] = {"", "选择实盘额度", "确认持仓时间", "确认止损触发点"};
  // The stock row has no header, and the test also keeps the index within kTitles.
  if (section < 1 || section > 3) return nullptr;
  auto head = kit::View::make({0, 0, table.bounds().width(), 30});
  wfdLabel(*head, {15, 5, table.bounds().width() - 30, 20}, kTitles[section], 14, kit::Color::white(0.2));
  return head;
}

std::shared_ptr<kit::TableCell> JQWfdSelectorController::cellForRow(kit::TableView&, kit::IndexPath path) {
  return path.section == 0 ? stockCell() : optionCell(path.section);
}

std::shared_ptr<kit::TableCell> JQWfdSelectorController::stockCell() {
  // Made anew each time instead of reused, so the labels added below cannot pile up on those of an
  // earlier display. Section 0 is reloaded with each price update, which is what keeps this price
  // current.
  auto cell = kit::TableCell::make(kit::CellStyle::Default, "JQWfdStockCell");
  const double w = tableView_->bounds().width();
  cell->setFrame({0, 0, w, 54});
  const JQStock& stock = eventHandler()->vo().stock;
  wfdLabel(*cell->contentView(), {15, 15, 120, 24}, stock.stockName, 16, kit::Color::white(0.2));
  wfdLabel(*cell->contentView(), {135, 15, 120, 24}, wfdMarketCode(stock));
  auto price = JQStockPriceLabel::make({w - 120, 15, 105, 24});
  price->setDisplayMode(JQStockPriceLabelDisplayPrice);
  price->setColorMode(JQStockPriceLabelColorForeground);
  price->setTextAlignment(kit::TextAlignment::Right);
  auto record = JQStockMarketCenter::shareInstance().latestPriceOfStockWithMarket(stock.stockMarket, stock.stockCode);
  price->setPrice(record ? static_cast<float>(record->price) : 0);
  price->setComparedPrice(record ? static_cast<float>(record->initPrice) : 0);
  cell->contentView()->addSubview(price);
  return cell;
}

std::shared_ptr<kit::TableCell> JQWfdSelectorController::optionCell(int section) {
  // Indexed by section, so the order must follow the headers: amount, period, stop loss. Entry 0
  // only fills the place of the stock row.
  static const char* const kIds[] = {"", JQWfdAmountCell::kReuseIdentifier, JQWfdHoldingDaysCell::kReuseIdentifier,
                                     JQWfdStopLossCell::kReuseIdentifier};
  auto cell = tableView_->dequeueCell<JQWfdOptionCell>(kIds[section]);
  if (!cell) return nullptr;
  // The frame comes before setVo, which lays the cell out from its bounds at once to place the
  // button grid.
  cell->setFrame({0, 0, tableView_->bounds().width(), heightForRow(*tableView_, {section, 0})});
  // The three kinds of cell each have a delegate type of their own; the casts pick the one that
  // fits, and the screen serves as all three.
  if (auto amount = std::dynamic_pointer_cast<JQWfdAmountCell>(cell)) amount->setDelegate(weakAs<JQWfdAmountCellDelegate>());
  if (auto days = std::dynamic_pointer_cast<JQWfdHoldingDaysCell>(cell))
    days->setDelegate(weakAs<JQWfdHoldingDaysCellDelegate>());
  if (auto loss = std::dynamic_pointer_cast<JQWfdStopLossCell>(cell)) loss->setDelegate(weakAs<JQWfdStopLossCellDelegate>());
  cell->setVo(&eventHandler()->vo());
  return cell;
}

// ---- Option cells ---------------------------------------------------------------------

JQWfdSchemeButton::JQWfdSchemeButton(kit::Rect frame) : kit::Button(frame) {
  setTitleColor(kit::Color::white(0.2));
  setTitleColor(kWfdRed, kit::ControlState::Selected);
  titleLabel()->setFont(kit::Font::system(14));
  setBorderWidth(1);
  setBorderColor(kWfdGrey);
  // The selected option wears the corner mark as its background: the mark keeps its size
  // in the bottom-right corner (the bottom 50 and right 60 points are not stretched).
  setBackgroundImage(BundleResourceLoader::shareInstance()
                         .imageRefNamed("sanjiao", "png", kMarketStocksResources)
                         .resizable({.top = 0, .left = 0, .bottom = 50, .right = 60}),
                     kit::ControlState::Selected);
}

// The border is not part of the button's per-state looks, so it is changed here together with the
// state.
void JQWfdSchemeButton::setSelected(bool selected) {
  kit::Button::setSelected(selected);
  setBorderColor(selected ? kWfdRed : kWfdGrey);
}

JQWfdOptionCell::JQWfdOptionCell(const char* identifier) : kit::TableCell(kit::CellStyle::Default, identifier) {
  setSelectionStyle(kit::SelectionStyle::None);
  // The option buttons go into a view of their own, so that setVo can empty it without touching
  // the captions, which sit beside it in the content view.
  btnsPlaceholder_ = kit::View::make();
  contentView()->addSubview(btnsPlaceholder_);
}

std::shared_ptr<kit::Label> JQWfdOptionCell::label(kit::Rect frame, std::string text, double size, kit::Color color) {
  return wfdLabel(*contentView(), frame, std::move(text), size, color);
}

void JQWfdOptionCell::setVo(JQWfdSelectorVO* vo) {
  vo_ = vo;
  // Called directly and not left to the next layout pass, because the placeholder needs its frame
  // before the buttons are placed in it.
  layoutSubviews();
  fillLabels();
  // The grid is built afresh: every subview of the placeholder goes first.
  for (const auto& button : std::vector(btnsPlaceholder_->subviews())) button->removeFromSuperview();
  if (vo_) reCreateWfdSchemeButtons();
  setNeedsLayout();
}

void JQWfdOptionCell::layoutSubviews() {
  kit::TableCell::layoutSubviews();
  btnsPlaceholder_->setFrame(placeholderFrame(bounds().width(), bounds().height()));
}

// Lays the options out row by row and marks the current one. On a screen 375 points wide there are
// 345 to share: five columns give (345 - 4 x 5) / 5 = 65 points each, and option 6, counted from
// 0, lands in row 1, column 1, at x = 70 and y = 35. columns is a divisor and must be at least 1.
template <class Option>
void JQWfdOptionCell::placeButtons(const std::vector<std::shared_ptr<const Option>>& options, size_t columns,
                                   const Option* current, const std::function<std::string(const Option&)>& caption,
                                   void (JQWfdOptionCell::*tapped)(JQWfdSchemeButton&)) {
  // W: the main screen's width less 30 points, 5 points between buttons 30 high.
  const double width = (kit::UiContext::exists() ? kit::UiContext::current().profile().size.width
                                                 : btnsPlaceholder_->bounds().width() + 30) -
                       30;
  const double w = (width - (static_cast<double>(columns) - 1) * kWfdGap) / static_cast<double>(columns);
  std::weak_ptr<kit::View> weak = weak_from_this();
  for (size_t i = 0; i < options.size(); ++i) {
    const double row = static_cast<double>(i / columns), column = static_cast<double>(i % columns);
    const Option* option = options[i].get();
    auto button = JQWfdSchemeButton::make(
        {column * (w + kWfdGap), row * (kWfdButtonHeight + kWfdGap), w, kWfdButtonHeight});
    button->setTitle(caption(*option));
    // The current option is recognised by its address, so the selection and the options have to
    // come from the same catalogue.
    button->setSelected(option == current);
    // The button carries a plain pointer to its option, stored under the exact pointer type the
    // tap handlers ask for. It does not keep the option alive, so the grid has to be rebuilt when
    // the catalogue is replaced.
    button->setPayload(option);
    // The button is held by the cell, so its handler keeps the cell weakly. The member function
    // passed in decides which kind of choice the tap makes.
    button->onTap = [weak, tapped](kit::Button& sender) {
      auto cell = std::dynamic_pointer_cast<JQWfdOptionCell>(weak.lock());
      if (auto* option = dynamic_cast<JQWfdSchemeButton*>(&sender); cell && option) ((*cell).*tapped)(*option);
    };
    btnsPlaceholder_->addSubview(button);
  }
}

JQWfdAmountCell::JQWfdAmountCell() : JQWfdOptionCell(kReuseIdentifier) {
  label({15, 5, 30, 20}, "可买");
  stockCount_ = label({45, 5, 60, 20}, "--股");
  label({110, 5, 70, 20}, "资金利用率");
  useRatio_ = label({180, 5, 70, 20}, "--%");
  label({15, 28, 45, 20}, "保证金");
  assureAmount_ = label({60, 28, 95, 20}, "--元");
  label({160, 28, 45, 20}, "管理费");
  fee_ = label({205, 28, 95, 20}, "--元");
}

// The 55 points at the top are for the two lines of labels, which end at y = 48. The height is
// kept from going negative for a cell that has not been sized yet.
kit::Rect JQWfdAmountCell::placeholderFrame(double width, double height) const {
  return {15, 55, width - 30, std::max(0.0, height - 55)};
}

void JQWfdAmountCell::fillLabels() {
  const JQWfdSelectorVO& record = *vo();
  // Shares and the part of the amount they use, at the latest price; without a price
  // record (or with a price or an amount of 0, which the count would divide by) the
  // labels keep what they show.
  auto price = JQStockMarketCenter::shareInstance().latestPriceOfStockWithMarket(record.stock.stockMarket,
                                                                                   record.stock.stockCode);
  const JQWfdSchemeAmount* amount = record.selectedSchemeAmount();
  if (price && price->price > 0 && amount && amount->amount > 0) {
    const int64_t shares = jqWfdShareCount(amount->amount, price->price);
    stockCount_->setText(wfdCount("%lld股", shares));
    // For 10000 at 7.30 the 1300 shares cost 9490, so "94.90%" is shown; the rest is what rounding
    // down to whole lots leaves unused.
    useRatio_->setText(wfdFormat("%.2f%%", static_cast<double>(shares) * price->price / amount->amount * 100));
  }
  const JQWfdSchemeMargin* margin = record.selectedSchemeMargin();
  // A deposit without a caption leaves both labels as they were, the fee included, since the two
  // are written together.
  if (margin && !margin->marginLabel.empty()) {
    assureAmount_->setText(margin->marginLabel + "元");
    fee_->setText(wfdFormat("%.2f元", margin->fee));
  }
}

void JQWfdAmountCell::reCreateWfdSchemeButtons() {
  const JQWfdSelectorVO& record = *vo();
  // An empty list must stop here: the column count below is the number of options up to 4, so it
  // would be 0, and placeButtons divides by it.
  if (!record.selectedScheme() || record.selectedScheme()->amounts.empty()) return;
  const auto& options = record.selectedScheme()->amounts;
  // Fewer than four amounts share the full width; from four on there are four to a row, as
  // heightForRow assumes.
  placeButtons<JQWfdSchemeAmount>(
      options, std::min<size_t>(options.size(), 4), record.selectedSchemeAmount(),
      [](const JQWfdSchemeAmount& a) { return a.amountLabel; }, &JQWfdOptionCell::amtTapped);
}

void JQWfdAmountCell::amtTapped(JQWfdSchemeButton& button) {
  // get_if gives null when the payload holds another type, so a button without an amount does
  // nothing when tapped.
  const auto* amount = std::get_if<const JQWfdSchemeAmount*>(&button.payload());
  if (auto delegate = delegate_.lock(); delegate && amount) delegate->selectWfdSchemeAmount(*amount, *this);
}

JQWfdHoldingDaysCell::JQWfdHoldingDaysCell() : JQWfdOptionCell(kReuseIdentifier) {
  // The labels start without a frame, as their place depends on the height of the cell;
  // layoutSubviews gives it to them.
  expiredCaption_ = label({}, "到期时间");
  expiredTime_ = label({}, "--");
  delayCaption_ = label({}, "可延期");
  delayTimes_ = label({}, "--次");
}

void JQWfdHoldingDaysCell::layoutSubviews() {
  JQWfdOptionCell::layoutSubviews();
  // Measured from the lower edge, so the text stays under the grid however many rows it has. In a
  // cell 90 points high the line starts at 45, below a grid area that ends at 40.
  const double y = bounds().height() - 45;
  expiredCaption_->setFrame({15, y, 60, 20});
  expiredTime_->setFrame({75, y, 140, 20});
  delayCaption_->setFrame({220, y, 45, 20});
  delayTimes_->setFrame({265, y, 50, 20});
}

kit::Rect JQWfdHoldingDaysCell::placeholderFrame(double width, double height) const {
  return {15, 5, width - 30, std::max(0.0, height - 55)};
}

void JQWfdHoldingDaysCell::fillLabels() {
  const JQWfdSelectorVO& record = *vo();
  // The period's end as the service words it; no period chosen, no text.
  expiredTime_->setText(record.selectedScheme() ? record.selectedScheme()->terminatedTime : "");
  // The number of extensions belongs to the deposit, not to the period, so it can change with a
  // choice made in the stop-loss section. Without a deposit it reads 0.
  delayTimes_->setText(
      wfdCount("%lld次", record.selectedSchemeMargin() ? record.selectedSchemeMargin()->extensionDays : 0));
}

void JQWfdHoldingDaysCell::reCreateWfdSchemeButtons() {
  const JQWfdSelectorVO& record = *vo();
  if (record.schemes().empty()) return;
  // At least two columns, so a single period takes half the width (170 of 345 points) instead of
  // all of it, and at most five, the number heightForRow reckons with.
  placeButtons<JQWfdScheme>(
      record.schemes(), std::max<size_t>(2, std::min<size_t>(record.schemes().size(), 5)), record.selectedScheme(),
      [](const JQWfdScheme& s) { return s.holdingDaysLabel; }, &JQWfdOptionCell::schemeTapped);
}

void JQWfdHoldingDaysCell::schemeTapped(JQWfdSchemeButton& button) {
  const auto* scheme = std::get_if<const JQWfdScheme*>(&button.payload());
  if (auto delegate = delegate_.lock(); delegate && scheme) delegate->selectWfdScheme(*scheme, *this);
}

JQWfdStopLossCell::JQWfdStopLossCell() : JQWfdOptionCell(kReuseIdentifier) {
  readCaption_ = label({}, "我已阅读");
  investProtocol_ = label({}, "《投资合作协议》", 13, kit::Color::rgb(36, 110, 200));
  tradePricinple_ = label({}, "《交易规则》", 13, kit::Color::rgb(36, 110, 200));
  checked_ = kit::Button::make();
  // The recognisers belong to the cell's own labels, so the cell is there whenever they fire.
  for (const auto& link : {investProtocol_, tradePricinple_}) link->setUserInteractionEnabled(true);
  investProtocol_->addGestureRecognizer(kit::TapGesture::make([this](kit::GestureRecognizer&) { viewInvestProtocol(); }));
  tradePricinple_->addGestureRecognizer(kit::TapGesture::make([this](kit::GestureRecognizer&) { viewTradePricinple(); }));
}

void JQWfdStopLossCell::layoutSubviews() {
  JQWfdOptionCell::layoutSubviews();
  // The same band under the grid as in the holding-period cell, here used for the sentence with
  // the two links.
  const double y = bounds().height() - 45;
  readCaption_->setFrame({15, y, 60, 20});
  investProtocol_->setFrame({75, y, 110, 20});
  tradePricinple_->setFrame({185, y, 90, 20});
}

kit::Rect JQWfdStopLossCell::placeholderFrame(double width, double height) const {
  return {15, 5, width - 30, std::max(0.0, height - 55)};
}

void JQWfdStopLossCell::reCreateWfdSchemeButtons() {
  const JQWfdSelectorVO& record = *vo();
  // Deposits hang on the chosen amount, so without one there is nothing to offer. An empty deposit
  // list needs no test of its own: the column count is at least 2 and the loop then places
  // nothing.
  if (record.schemes().empty() || !record.selectedSchemeAmount()) return;
  const auto& options = record.selectedSchemeAmount()->margins;
  // The option is a deposit, but it is captioned with the loss at which it stops: a stopLossPer of
  // 0.08 reads "-8.00%".
  placeButtons<JQWfdSchemeMargin>(
      options, std::max<size_t>(2, std::min<size_t>(options.size(), 5)), record.selectedSchemeMargin(),
      [](const JQWfdSchemeMargin& m) { return wfdFormat("-%.2f%%", m.stopLossPer * 100); },
      &JQWfdOptionCell::marginTapped);
}

void JQWfdStopLossCell::marginTapped(JQWfdSchemeButton& button) {
  // A tap on a deposit chooses it (the amount needed and the buy follow the choice).
  const auto* margin = std::get_if<const JQWfdSchemeMargin*>(&button.payload());
  if (auto delegate = delegate_.lock(); delegate && margin) delegate->selectWfdSchemeMargin(*margin, *this);
}

void JQWfdStopLossCell::viewInvestProtocol() {
  if (auto delegate = delegate_.lock()) delegate->viewInvestProtocolFromCell(*this);
}

void JQWfdStopLossCell::viewTradePricinple() {
  if (auto delegate = delegate_.lock()) delegate->viewTradePricinpleFromCell(*this);
}

std::shared_ptr<JQWfdSelectorController> JQWfdSelectorWireframe::pushWfdSelectorWithStock(
    const JQStock& stock, kit::NavigationStack& navigation) {
  auto controller = std::dynamic_pointer_cast<JQWfdSelectorController>(
      BundleResourceLoader::shareInstance().loadViewControllerWithId("JQWfdSelectorController",
                                                                     "JQWfdSelectorController",
                                                                     kMarketStocksResources));
  // The interface file gave no such screen: nothing is wired or pushed, and the caller gets null.
  if (!controller) return nullptr;
  auto presenter = std::make_shared<JQWfdSelectorPresenter>();
  // The stock is put into the record, and made known to the market centre, before the push, since
  // the screen reads both its name and its price from there while it builds its rows.
  presenter->updateStockOfVO(stock);
  JQStockMarketCenter::shareInstance().addStockWithMarket(stock.stockMarket, stock.stockCode);
  // The interactor is made as a shared object because its callbacks find it again through
  // weak_from_this.
  jqWireModule(controller, presenter, std::make_shared<JQWfdSelectorInteractor>());
  navigation.push(controller, true);
  return controller;
}

// ---- Agreement ----------------------------------------------------------------------

void JQProtocolExplainViewController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  // Closing does not leave the screen directly: it goes through back(), which asks for the
  // confirmation first.
  setCloseBlock([weak] {
    if (auto self = std::static_pointer_cast<JQProtocolExplainViewController>(weak.lock())) self->back();
  });
  const double w = view()->bounds().width(), h = view()->bounds().height();
  view()->setBackgroundColor(kit::Color::white());
  tableView_ = kit::TableView::make({0, kJQTopBarsHeight, w, h - kJQTopBarsHeight}, kit::TableStyle::Grouped);
  tableView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  auto bold = [](const std::string& text) {
    // The first 20 characters in bold (the profit text's reach its second comma).
    const auto head = kit::utf8Range(text, {0, std::min<size_t>(20, kit::utf16Length(text))});
    const size_t split = head ? head->length : 0;
    kit::AttributedText attributed;
    attributed.append(text.substr(0, split), std::nullopt, kit::Font::named("HelveticaNeue-Bold", 16));
    attributed.append(text.substr(split));
    return attributed;
  };
  profitLabel_ = kit::Label::make({15, 5, w - 30, 60});
  profitLabel_->setNumberOfLines(0);
  profitLabel_->setAttributedText(bold("盈利分配：凡有盈利，参买人获取其中8成，剩余2成由投资人分享。"));
  deficitLabel_ = kit::Label::make({15, 5, w - 30, 60});
  deficitLabel_->setNumberOfLines(0);
  deficitLabel_->setAttributedText(bold("亏损承担：首先由参买人交付的保证金承担，超出部分由投资人承担。"));
  confirmButton_ = JQColorButton::make({15, 10, w - 30, 44});
  confirmButton_->setTitle("确认签署");
  confirmButton_->setTitleColor(kit::Color::white());
  confirmButton_->setBackgroundColorNormal(kWfdRed);
  confirmButton_->onTap = [weak](kit::Button&) {
    if (auto self = std::static_pointer_cast<JQProtocolExplainViewController>(weak.lock())) self->confirmBtnClick();
  };
  // The confirm button under the link rows, clear of them; the footer's last 40 points
  // are the part kept out of reach until the end is scrolled to.
  auto footer = kit::View::make({0, 0, w, 64 + 40});
  footer->addSubview(confirmButton_);
  tableView_->setTableFooterView(footer);
  view()->addSubview(tableView_);
  // The back item is wider than the other screens' (55 x 44).
  button()->setFrame({0, 0, 55, 44});
}

std::shared_ptr<kit::TableCell> JQProtocolExplainViewController::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  cell->setFrame({0, 0, tableView_->bounds().width(), heightForRow(*tableView_, path)});
  if (path.section == 0) {
    auto label = path.row == 0 ? profitLabel_ : deficitLabel_;
    // There is one label for each of the two texts, kept by the screen. It is taken out of the
    // cell it was in before it goes into the new one, so a reloaded row gets its text back.
    label->removeFromSuperview();
    cell->contentView()->addSubview(label);
  } else if (path.row == 0) {
    cell->textLabel()->setText("请阅读并确认以下协议");
  } else if (path.row == 1) {
    cell->textLabel()->setText("签署后即可参与实盘交易");
  } else if (path.row == 2) {
    cell->textLabel()->setText("投资合作协议");
    cell->setAccessoryKind(kit::AccessoryKind::DisclosureIndicator);
  } else {
    cell->textLabel()->setText("交易规则说明");
    cell->setAccessoryKind(kit::AccessoryKind::DisclosureIndicator);
  }
  return cell;
}

double JQProtocolExplainViewController::heightForRow(kit::TableView&, kit::IndexPath path) {
  // 70 points hold the 60-point text label with 5 above and below; the link rows take 44.
  return path.section == 0 ? 70 : 44;
}

void JQProtocolExplainViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  table.deselectRow(path, true);
  auto stack = navigationStack();
  // The two texts of section 0 and the first two rows of section 1 lead nowhere; rows 2 and 3 open
  // a page, which needs a stack to be pushed on.
  if (path.section == 0 || !stack) return;
  if (path.row == 2)
    stack->push(JQWebViewController::webViewControllerWithURL(jqPartnerPage("/protocol/protocol.html"), "投资合作协议"),
                true);
  if (path.row == 3)
    stack->push(JQWebViewController::webViewControllerWithURL(jqPartnerPage("/protocol/rule.html"), "交易规则说明"),
                true);
}

void JQProtocolExplainViewController::scrollViewDidScroll(kit::ScrollView& scroll) {
  // The offset at which the end counts as reached. With content 800 high in a frame of 600 it is
  // 160, which is also as far as the table scrolls with a lower inset of -40. Getting there lifts
  // the inset, and the last 40 points can be scrolled to.
  const double limit = scroll.contentSize().height - scroll.frame().height() - 40;
  // Content of height 0 has not been laid out yet; without the second test it would count as
  // scrolled to the end.
  if (scroll.contentOffset().y >= limit && scroll.contentSize().height > 0) {
    scroll.setContentInset({0, 0, 0, 0});
  } else {
    scroll.setContentInset({0, 0, -40, 0});
  }
}

void JQProtocolExplainViewController::confirmBtnClick() {
  // This flag is what presentProtocolExplainIfNeededInViewController reads, so from here on the
  // confirmation panel opens without the agreement. Unlike the guide's key it carries no member
  // id.
  kit::Runtime::current().defaults().setBool(kJQProtocolExplainEverPresented, true);
  dismiss(true);
}

void JQProtocolExplainViewController::back() {
  auto alert = jqAlert("请确认协议", "点击确认，可完成协议签署。或关闭弹窗再看一下协议");
  // The button has no handler of its own, so it closes the alert and leaves the member on the
  // agreement.
  alert->addButton("关闭", kit::DialogButtonStyle::Default);
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  alert->addButton("确定", kit::DialogButtonStyle::Destructive, [weak] {
    // The flag is set before the screen is looked up, so the confirmation counts even if the
    // screen has gone by then.
    kit::Runtime::current().defaults().setBool(kJQProtocolExplainEverPresented, true);
    if (auto self = weak.lock()) self->dismiss(true);
  });
  alert->show();
}

namespace {
// Builds and wires the agreement for both ways of showing it below. Null means that the interface
// file did not give the screen.
std::shared_ptr<JQProtocolExplainViewController> wfdProtocolScreen(const std::string& title) {
  auto screen = std::dynamic_pointer_cast<JQProtocolExplainViewController>(
      BundleResourceLoader::shareInstance().loadViewControllerWithId(
          "JQProtocolExplainViewController", "JQProtocolExplainViewController", kMarketStocksResources));
  if (!screen) return nullptr;
  jqWireModule(screen, std::make_shared<JQProtocolExplainPresenter>(), std::make_shared<JQProtocolExplainInteractor>());
  screen->setTitle(title);
  return screen;
}
}  // namespace

// The flag for animation is taken but not used: the screen is always presented animated.
std::shared_ptr<JQProtocolExplainViewController> JQProtocolExplainWireframe::presentInViewController(
    kit::Screen& from, bool, const std::string& title) {
  if (!from.navigationStack()) return nullptr;
  auto screen = wfdProtocolScreen(title);
  if (!screen) return nullptr;
  // The agreement gets a navigation stack of its own, because its link rows push pages onto the
  // stack they find.
  auto navigation = std::make_shared<JQNavigationController>();
  navigation->setScreens({screen}, false);
  from.present(navigation, true);
  return screen;
}

// Shows the same screen on the caller's own stack instead of over it, with the animation the
// caller asks for.
std::shared_ptr<JQProtocolExplainViewController> JQProtocolExplainWireframe::presentProtocolViewFormViewController(
    kit::Screen& from, bool animated, const std::string& title) {
  auto stack = from.navigationStack();
  if (!stack) return nullptr;
  auto screen = wfdProtocolScreen(title);
  if (screen) stack->push(screen, animated);
  return screen;
}

}  // namespace stock
