#include "stock/market/JQStockDetail.h"

#include "kit/core/NotificationCenter.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/Toast.h"
#include "stock/charts/JQStockDailyDataView.h"
#include "stock/charts/JQStockMinuteDataView.h"
#include "stock/foundation/JQApiRequest.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQStockDBManager.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQValue.h"
#include "stock/market/JQSelectStockViewController.h"
#include "stock/screen/JQScreenRoles.h"
#include "stock/views/JQMoneyOutcome.h"
#include "stock/views/BundleResourceLoader.h"
#include "stock/views/JQStockSummaryView.h"
#include "stock/views/JQStockTitleView.h"
#include "stock/views/JQViewUtils.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace stock {
namespace {

constexpr auto sdReloadInterval = std::chrono::seconds(3);

nlohmann::json sdStockData(const JQStock& stock) {
  return {{"stockMarket", stock.stockMarket}, {"stockCode", stock.stockCode}};
}

std::string sdPriceText(double price) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2lf", price);
  return text;
}

}  // namespace

// ---- requests ----

JQStockDetailManager& JQStockDetailManager::sharedInstance() {
  // Kept with the module's context, so that a fresh context starts without one; made
  // once, first calls on two threads included.
  static std::mutex making;
  std::lock_guard lock(making);
  std::shared_ptr<void>& slot = JQContext::current().moduleObject("JQStockDetailManager");
  if (!slot) slot = std::make_shared<JQStockDetailManager>();
  return *std::static_pointer_cast<JQStockDetailManager>(slot);
}

void JQStockDetailManager::loadStockDetail(const JQStock& stock, JQApiCallback completion) {
  jqApi_.get("/stock/detail", JQApiRequest::newBuilder().defaultEnv().data(sdStockData(stock)).build(),
           std::move(completion));
}

void JQStockDetailManager::loadBestStocksInMarket(int32_t market, JQApiCallback completion) {
  jqApi_.get("/market/best/stocks", JQApiRequest::newBuilder().defaultEnv().data({{"stockMarket", market}}).build(),
           std::move(completion));
}

void JQStockDetailManager::loadMinutesDataOfStock(const JQStock& stock, const std::string& startTime,
                                                  const std::string& endTime, JQApiCallback completion) {
  nlohmann::json data = sdStockData(stock);
  data["startTime"] = startTime;
  data["endTime"] = endTime;
  jqApi_.get("/stock/minute/datas", JQApiRequest::newBuilder().defaultEnv().data(data).build(), std::move(completion));
}

void JQStockDetailManager::loadDailyDataOfStock(const JQStock& stock, JQApiCallback completion) {
  jqApi_.get("/stock/daily/datas", JQApiRequest::newBuilder().defaultEnv().data(sdStockData(stock)).build(),
           std::move(completion));
}

void JQStockDetailManager::addFavedStocks(const std::vector<JQStock>& stocks, JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder()
                     .defaultEnv()
                     .tokenEnv(JQSession::sharedInstance().currentToken())
                     .data({{"items", stockDictItemsWithStocks(stocks)}})
                     .build();
  jqApi_.post("/stock/favourite", request, std::move(completion), JQLostReply::CallerTells);
}

void JQStockDetailManager::deleteFavedStocks(const std::vector<JQStock>& stocks, JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder()
                     .defaultEnv()
                     .tokenEnv(JQSession::sharedInstance().currentToken())
                     .data({{"items", stockDictItemsWithStocks(stocks)}})
                     .build();
  jqApi_.del("/stock/favourite", request, std::move(completion), JQLostReply::CallerTells);
}

void JQStockDetailManager::loadFavedStocks(JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder().defaultEnv().tokenEnv(JQSession::sharedInstance().currentToken()).build();
  jqApi_.get("/favourite/stock/list", request, std::move(completion));
}

nlohmann::json JQStockDetailManager::stockDictItemsWithStocks(const std::vector<JQStock>& stocks) {
  nlohmann::json items = nlohmann::json::array();
  for (const JQStock& stock : stocks) items.push_back(sdStockData(stock));
  return items;
}

std::vector<JQStockMinuteData> jqMinuteDataFromResponse(const JQApiResponse& response) {
  std::vector<JQStockMinuteData> points;
  const nlohmann::json& items = jqvalue::field(response.response, "items");
  if (items.is_array())
    for (const nlohmann::json& item : items) points.push_back(JQStockMinuteData::parseFromResponse(item));
  return points;
}

std::vector<JQStockDailyData> jqDailyDataFromResponse(const JQApiResponse& response) {
  std::vector<JQStockDailyData> days;
  const nlohmann::json& items = jqvalue::field(response.response, "items");
  if (items.is_array())
    for (const nlohmann::json& item : items) days.push_back(JQStockDailyData::parseFromResponse(item));
  return days;
}

std::shared_ptr<JQStockMinuteDataVO> jqMinuteSeries(const std::vector<JQStockMinuteData>& points,
                                                    double preClosePrice) {
  auto series = std::make_shared<JQStockMinuteDataVO>();
  series->preClosePrice = preClosePrice;
  for (const JQStockMinuteData& point : points) series->addFromStockMinuteData(point);
  return series;
}

std::shared_ptr<JQStockDailyDataVO> jqDailySeries(const std::vector<JQStockDailyData>& days) {
  auto series = std::make_shared<JQStockDailyDataVO>();
  if (!days.empty()) {
    series->startDate = days.front().date;
    series->endDate = days.back().date;
  }
  for (const JQStockDailyData& day : days) series->addFromStockDailyData(day);
  return series;
}

// ---- interactor ----

void JQStockDetailInteractor::loadStockDetail(const JQStock& stock) {
  // A change of this stock whose outcome was not known when the application (or the
  // screen that sent it) closed is looked up in the partner's list.
  if (JQSession::sharedInstance().hasUserLogined() && jqFavouriteInDoubt(stock)) favouriteQueue().resume(stock);
  manager().loadStockDetail(
      stock, whileAlive<JQStockDetailInteractor>([](JQStockDetailInteractor& self, const JQApiResponse& response) {
        auto out = self.output();
        if (!out) return;
        if (!response.succeeded()) return out->stockDetailLoadFailed(response.code, response.message);
        out->stockDetailLoaded(std::make_shared<const JQStockDetail>(JQStockDetail::parseFromApiResponse(response.response)));
      }));
}

void JQStockDetailInteractor::loadMinuteDataOfStock(const JQStock& stock) {
  manager().loadMinutesDataOfStock(
      stock, "090000", "150000",
      whileAlive<JQStockDetailInteractor>([](JQStockDetailInteractor& self, const JQApiResponse& response) {
        auto out = self.output();
        if (!out) return;
        if (!response.succeeded()) return out->minuteDataLoadFailed(response.code, response.message);
        out->minuteDataLoaded(jqMinuteDataFromResponse(response));
      }));
}

void JQStockDetailInteractor::loadDailyDataOfStock(const JQStock& stock) {
  manager().loadDailyDataOfStock(
      stock, whileAlive<JQStockDetailInteractor>([](JQStockDetailInteractor& self, const JQApiResponse& response) {
        auto out = self.output();
        if (!out) return;
        if (!response.succeeded()) return out->dailyDataLoadFailed(response.code, response.message);
        out->dailyDataLoaded(jqDailyDataFromResponse(response));
      }));
}

bool JQStockDetailInteractor::favouriteTapHeld(const JQStock& stock) {
  return JQSession::sharedInstance().hasUserLogined() && favouriteQueue().holdsTaps(stock);
}

void JQStockDetailInteractor::changeFavourite(const JQStock& stock, bool faved) {
  // A change while an earlier one's outcome is not known changes nothing by itself: the
  // earlier is looked up and told first.
  if (favouriteTapHeld(stock)) return favouriteQueue().heldTap(stock);
  JQStockDBManager& db = JQStockDBManager::sharedInstance();
  const bool before = db.favedStock(stock.stockMarket, stock.stockCode);
  if (faved) {
    db.favStock(stock.stockMarket, stock.stockCode);
  } else {
    db.deFavStock(stock.stockMarket, stock.stockCode);
  }
  if (!JQSession::sharedInstance().hasUserLogined()) return;
  favouriteQueue().change(stock, before, faved);
}

JQFavouriteQueue& JQStockDetailInteractor::favouriteQueue() {
  if (!favourites_) {
    favourites_ = std::make_shared<JQFavouriteQueue>(sharedManager());
    std::weak_ptr<JQInteractorBase> weak = weak_from_this();
    favourites_->onRestored = [weak](const JQStock& restoredStock, bool restored, const std::string& said) {
      auto self = std::static_pointer_cast<JQStockDetailInteractor>(weak.lock());
      if (!self) return;
      if (auto out = self->output()) out->favouriteRestored(restoredStock, restored, said);
    };
    favourites_->onNotKnown = [weak](const JQStock& stock, bool faved, const std::string& said) {
      auto self = std::static_pointer_cast<JQStockDetailInteractor>(weak.lock());
      if (!self) return;
      if (auto out = self->output()) out->favouriteNotKnown(stock, faved, said);
    };
  }
  return *favourites_;
}

namespace {

// A favourite change whose outcome is not known, kept in the module's database for the
// member by its stock from the moment it goes out until an answer or the partner's list
// settles it, so that the stock's detail opened later (also after the application was
// opened again) looks it up before the mark is trusted.
struct JQFavouriteSent {
  bool faved = false;
};
void to_json(nlohmann::json& out, const JQFavouriteSent& sent) { out = {{"faved", sent.faved}}; }
void from_json(const nlohmann::json& in, JQFavouriteSent& sent) {
  sent.faved = jqvalue::boolValue(jqvalue::field(in, "faved"));
}

std::shared_ptr<JQKeptOutcome<JQFavouriteSent>> sdKeptFavourite(const JQStock& stock) {
  return JQKeptOutcome<JQFavouriteSent>::named("stock.favourite." + std::to_string(stock.stockMarket) + "." +
                                               stock.stockCode);
}

// The stock's local favourite mark.
void sdSetLocalMark(const JQStock& stock, bool faved) {
  JQStockDBManager& db = JQStockDBManager::sharedInstance();
  if (faved) {
    db.favStock(stock.stockMarket, stock.stockCode);
  } else {
    db.deFavStock(stock.stockMarket, stock.stockCode);
  }
}

}  // namespace

bool jqFavouriteInDoubt(const JQStock& stock) { return sdKeptFavourite(stock)->unknown(); }

JQFavouriteQueue::Lines::iterator JQFavouriteQueue::keptLine(const JQStock& stock) {
  const auto key = std::make_pair(stock.stockMarket, stock.stockCode);
  if (auto found = lines_.find(key); found != lines_.end()) return found;
  auto kept = sdKeptFavourite(stock);
  Line line;
  line.confirmed = kept->note.faved;
  line.lostAt = kept->sentAt().value_or(kit::Runtime::current().now());
  return lines_.emplace(key, line).first;
}

void JQFavouriteQueue::resume(const JQStock& stock) {
  if (lines_.count(std::make_pair(stock.stockMarket, stock.stockCode))) return;  // its line looks it up once idle
  // The mark shows what the list holds (told in words while the change may still arrive).
  keptLine(stock);
  lookUp(stock);
}

bool JQFavouriteQueue::holdsTaps(const JQStock& stock) const {
  auto found = lines_.find(std::make_pair(stock.stockMarket, stock.stockCode));
  if (found != lines_.end()) {
    const Line& line = found->second;
    if (line.asking || line.timerSet || line.tapHeld) return true;
    // A request of the stock awaits its answer: the tap queues behind it, in tap order.
    if (line.inFlight) return false;
  }
  return jqFavouriteInDoubt(stock);
}

void JQFavouriteQueue::heldTap(const JQStock& stock) {
  keptLine(stock)->second.tapHeld = true;
  // Asked now (unless it is being asked), also where the list waits to be asked again
  // once the change can no longer arrive: the person hears at once what became of it.
  lookUp(stock);
}

void JQFavouriteQueue::change(const JQStock& stock, bool before, bool faved) {
  auto found = lines_.find(std::make_pair(stock.stockMarket, stock.stockCode));
  if (found == lines_.end())
    found = lines_.emplace(std::make_pair(stock.stockMarket, stock.stockCode), Line{before, false, {}}).first;
  found->second.waiting.push_back(faved);
  if (!found->second.inFlight) sendNext(stock);
}

void JQFavouriteQueue::sendNext(const JQStock& stock) {
  auto found = lines_.find(std::make_pair(stock.stockMarket, stock.stockCode));
  if (found == lines_.end()) return;
  Line& line = found->second;
  if (line.waiting.empty()) {
    lines_.erase(found);
    return;
  }
  const bool faved = line.waiting.front();
  line.waiting.pop_front();
  // The change is kept as not known before it goes; when it cannot be, it does not go,
  // and the mark goes back as for a change that never left.
  auto kept = sdKeptFavourite(stock);
  kept->note.faved = faved;
  if (!kept->sending(kit::Runtime::current().now())) {
    const bool restored = line.confirmed;
    lines_.erase(found);
    sdSetLocalMark(stock, restored);
    if (onRestored) onRestored(stock, restored, kJQOutcomeNotKeptText);
    return;
  }
  line.inFlight = true;
  // The answer is taken on the main thread, where taps queue up; the request keeps the
  // queue alive until then. A request that could not go out (no network) is answered as
  // not sent: the server never saw it, so nothing is lost.
  auto self = shared_from_this();
  auto completion = [self, stock, faved](const JQApiResponse& response) {
    // The shared error answers are known by their address: read it before any copy.
    Answer answer = Answer::Refused;
    if (response.succeeded()) {
      answer = Answer::Taken;
    } else if (response.replyLost()) {
      answer = Answer::Lost;
    }
    if (!kit::Runtime::exists()) return;
    kit::dispatchToMain([self, stock, faved, answer] { self->answered(stock, faved, answer); });
  };
  if (faved) {
    manager_->addFavedStocks({stock}, std::move(completion));
  } else {
    manager_->deleteFavedStocks({stock}, std::move(completion));
  }
}

void JQFavouriteQueue::answered(const JQStock& stock, bool faved, Answer answer) {
  auto found = lines_.find(std::make_pair(stock.stockMarket, stock.stockCode));
  if (found == lines_.end()) return;
  Line& line = found->second;
  line.inFlight = false;
  if (answer != Answer::Refused) {
    // Taken, or its answer lost on the way: the server most likely holds the change, so
    // the mark stays and the next tap goes out (a change is the same however often it
    // reaches the server). Once no tap waits, a lost one is looked up in the list.
    line.confirmed = faved;
    line.unsure = line.unsure || answer == Answer::Lost;
    // Taken with no earlier change in doubt: nothing is unknown any more. A lost one
    // stays kept until the list settles it.
    if (answer == Answer::Taken && !line.unsure) sdKeptFavourite(stock)->setUnknown(false);
    // A lost one is looked up before anything waiting behind it goes: the waiting taps
    // would otherwise race a change that may still arrive and undo them.
    if (answer == Answer::Lost) {
      line.lostAt = sdKeptFavourite(stock)->sentAt().value_or(kit::Runtime::current().now());
      return lookUp(stock);
    }
    sendNext(stock);
    return;
  }
  // The server keeps what it last accepted: so does the local mark, and the taps queued
  // behind the refused one (made against a state that did not hold) are dropped.
  const bool restored = line.confirmed;
  // Refused, or it never left: unless an earlier lost one is still to be looked up.
  if (!line.unsure && !line.lostAt) sdKeptFavourite(stock)->setUnknown(false);
  lines_.erase(found);
  sdSetLocalMark(stock, restored);
  if (onRestored) onRestored(stock, restored, {});
}

void JQFavouriteQueue::lookUp(const JQStock& stock) {
  auto found = lines_.find(std::make_pair(stock.stockMarket, stock.stockCode));
  if (found == lines_.end() || found->second.asking) return;
  found->second.inFlight = true;
  found->second.asking = true;
  found->second.unsure = false;
  auto self = shared_from_this();
  manager_->loadFavedStocks([self, stock](const JQApiResponse& response) {
    std::optional<bool> held;
    const nlohmann::json& items = jqvalue::field(response.response, "items");
    if (response.succeeded() && items.is_array()) {
      held = false;
      for (const nlohmann::json& item : items)
        if (stock.isSameStock(jqvalue::intValue(jqvalue::field(item, "stockMarket")),
                              jqvalue::text(jqvalue::field(item, "stockCode")).value_or("")))
          held = true;
    }
    if (!kit::Runtime::exists()) return;
    kit::dispatchToMain([self, stock, held] { self->lookedUp(stock, held); });
  });
}

void JQFavouriteQueue::lookedUp(const JQStock& stock, std::optional<bool> held) {
  auto found = lines_.find(std::make_pair(stock.stockMarket, stock.stockCode));
  if (found == lines_.end()) return;
  Line& line = found->second;
  line.inFlight = false;
  line.asking = false;
  const bool tapHeld = std::exchange(line.tapHeld, false);
  // Taps made while the change was not known (held, or waiting behind its lost answer).
  const bool tapsMade = tapHeld || !line.waiting.empty();
  const kit::TimePoint now = kit::Runtime::current().now();
  const kit::TimePoint until = jqMayStillArriveUntil(line.lostAt.value_or(now));
  const bool mayStillArrive = line.lostAt && now < until;
  JQStockDBManager& db = JQStockDBManager::sharedInstance();
  const bool markShown = db.favedStock(stock.stockMarket, stock.stockCode);
  if (!held) {
    // The list could not be read: the change stays kept as not known (looked up at the
    // next opening or tap), nothing waiting goes, and the person is told.
    const bool timerSet = line.timerSet;
    line.waiting.clear();
    line.toldNotKnown = line.toldNotKnown || tapsMade || mayStillArrive;
    if (!timerSet) lines_.erase(found);
    if (!onNotKnown) return;
    if (tapsMade) return onNotKnown(stock, markShown, kJQFavouriteNotReadText);
    if (mayStillArrive) onNotKnown(stock, markShown, jqOutcomeTextAt(kJQFavouriteNotYetText, until));
    return;
  }
  // Not in the list while the lost change may still reach the partner proves nothing.
  // The mark shows what the partner holds, and words say the change is not known and
  // until when; nothing waiting goes (a change the other way would be undone by the
  // late one). The list is asked again once it can no longer arrive; the timer keeps
  // the queue alive until then, as a request on its way does.
  if (*held != line.confirmed && mayStillArrive) {
    line.waiting.clear();
    line.inFlight = true;
    if (!line.timerSet) {
      line.timerSet = true;
      line.timerSerial = ++timers_;
      kit::Timer::singleShot(until - now, [self = shared_from_this(), stock, serial = line.timerSerial] {
        auto again = self->lines_.find(std::make_pair(stock.stockMarket, stock.stockCode));
        if (again == self->lines_.end() || again->second.timerSerial != serial) return;
        again->second.timerSet = false;
        self->lookUp(stock);
      });
    }
    sdSetLocalMark(stock, *held);
    line.toldNotKnown = true;
    if (onNotKnown)
      onNotKnown(stock, *held,
                 jqOutcomeTextAt(tapsMade ? kJQFavouriteEarlierStillArrivingText : kJQFavouriteNotYetText, until));
    return;
  }
  // Settled: the list shows the change, or it can no longer arrive.
  const bool taken = *held == line.confirmed;
  const bool told = line.toldNotKnown;
  line.toldNotKnown = false;
  line.lostAt.reset();
  if (line.waiting.empty() || !taken) {
    // Nothing waits, or what waited was made against a change that did not hold: the
    // mark shows what the partner holds, told in words where it differs from what was
    // shown or a tap waited for it.
    sdKeptFavourite(stock)->setUnknown(false);
    lines_.erase(found);
    sdSetLocalMark(stock, *held);
    std::string said;
    if (markShown != *held || tapsMade || told) said = taken ? kJQFavouriteTakenText : kJQFavouriteNotTakenText;
    if (onRestored && (markShown != *held || !said.empty())) onRestored(stock, *held, said);
    return;
  }
  line.confirmed = *held;
  line.timerSet = false;
  line.timerSerial = 0;
  sendNext(stock);
}

// ---- presenter ----

JQStockDetailPresenter::~JQStockDetailPresenter() {
  stopLoadDetail();
  stopLoadMinuteData();
}

void JQStockDetailPresenter::setStock(JQStock stock) {
  stock_ = std::move(stock);
  JQStockMarketCenter::shareInstance().addStockWithMarket(stock_.stockMarket, stock_.stockCode);
}

std::shared_ptr<const JQStockDetail> JQStockDetailPresenter::stockDetail() const {
  std::lock_guard lock(detailLock_);
  return stockDetail_;
}

void JQStockDetailPresenter::startLoadDetail() {
  if (!timer_) {
    timer_ = kit::Timer::repeating<JQStockDetailPresenter>(sdReloadInterval, weak_from_this(),
                                                           [](JQStockDetailPresenter& self) { self.loadDetail(); });
  }
  loadDetail();
}

void JQStockDetailPresenter::stopLoadDetail() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void JQStockDetailPresenter::startLoadMinuteData() {
  if (!minuteDataTimer_) {
    minuteDataTimer_ = kit::Timer::repeating<JQStockDetailPresenter>(
        sdReloadInterval, weak_from_this(), [](JQStockDetailPresenter& self) { self.loadMinuteData(); });
  }
  loadMinuteData();
}

void JQStockDetailPresenter::stopLoadMinuteData() {
  if (minuteDataTimer_) minuteDataTimer_->invalidate();
  minuteDataTimer_.reset();
}

void JQStockDetailPresenter::loadDetail() {
  if (auto input = interactor()) input->loadStockDetail(stock_);
}
void JQStockDetailPresenter::loadMinuteData() {
  if (auto input = interactor()) input->loadMinuteDataOfStock(stock_);
}
void JQStockDetailPresenter::loadDailyData() {
  if (auto input = interactor()) input->loadDailyDataOfStock(stock_);
}
void JQStockDetailPresenter::favStock() {
  if (auto input = interactor()) input->favStock(stock_);
}
void JQStockDetailPresenter::deFavStock() {
  if (auto input = interactor()) input->deFavStock(stock_);
}
bool JQStockDetailPresenter::favouriteTapHeld() {
  auto input = interactor();
  return input && input->favouriteTapHeld(stock_);
}

void JQStockDetailPresenter::presentWfdSchemeSelectorInNavigationController(kit::NavigationStack& navigation) {
  JQScreenRoles::pushWfdSelectorWithStock(stock_, navigation);
}

void JQStockDetailPresenter::stockDetailLoaded(std::shared_ptr<const JQStockDetail> detail) {
  {
    std::lock_guard lock(detailLock_);
    stockDetail_ = std::move(detail);
  }
  std::weak_ptr<JQStockDetailPresenter> weak = weak_from_this();
  updateView([weak](JQStockDetailViewInterface& view) {
    if (auto self = weak.lock()) view.updateUIWhenStockDetailLoaded(self->stockDetail());
  });
}

void JQStockDetailPresenter::minuteDataLoaded(std::vector<JQStockMinuteData> points) {
  updateView([points = std::move(points)](JQStockDetailViewInterface& view) { view.updateUIWhenMinuteDataLoaded(points); });
}

void JQStockDetailPresenter::dailyDataLoaded(std::vector<JQStockDailyData> days) {
  updateView([days = std::move(days)](JQStockDetailViewInterface& view) { view.updateUIWhenDailyDataLoaded(days); });
}

void JQStockDetailPresenter::favouriteNotKnown(const JQStock& stock, bool faved, const std::string& said) {
  if (!stock.isSameStock(stock_.stockMarket, stock_.stockCode)) return;
  if (auto view = viewInterface()) view->updateUIWhenFavouriteNotKnown(faved, said);
}

void JQStockDetailPresenter::favouriteRestored(const JQStock& stock, bool faved, const std::string& said) {
  if (!stock.isSameStock(stock_.stockMarket, stock_.stockCode)) return;
  if (auto view = viewInterface()) view->updateUIWhenFavouriteRestored(faved, said);
}

// ---- screen ----

JQStockDetailViewController::~JQStockDetailViewController() {
  if (eventHandler()) {
    eventHandler()->stopLoadDetail();
    eventHandler()->stopLoadMinuteData();
  }
}

kit::BarItem jqQuoteRefreshBarItem() {
  auto button = kit::Button::make({0, 0, 44, 44});
  button->setContentHorizontalAlignment(kit::HorizontalAlignment::Right);
  button->setImage(BundleResourceLoader::shareInstance().imageRefNamed("shuaxin", "png", kMarketStocksResources));
  return kit::BarItem::custom(button);
}

// The back item at the left is the base's (the picture "back", 44 x 44, left-aligned; it
// pops the screen, animated); the refresh picture goes at the right.
void JQStockDetailViewController::createBackBarItem() { navigationItem().rightItems = {jqQuoteRefreshBarItem()}; }

void JQStockDetailViewController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  createBackBarItem();
  auto root = view();
  root->setBackgroundColor(kit::Color::white(0.961));
  const double width = root->bounds().width();

  stockTitleView_ = std::make_shared<JQStockTitleView>(kit::Rect{0, 0, 100, 44});
  navigationItem().titleView = stockTitleView_;

  firstView_ = kit::View::make({0, kJQTopBarsHeight, width, 110});
  firstView_->setBackgroundColor(kit::Color::white(1));
  root->addSubview(firstView_);
  summaryView_ = std::dynamic_pointer_cast<JQStockSummaryView>(
      BundleResourceLoader::shareInstance().loadViewWithIndex(0, "JQStockSummaryView", kMarketStocksResources));
  if (!summaryView_) summaryView_ = JQStockSummaryView::make();
  summaryView_->setStockDetail(stockDetail_);
  JQViewUtils::installView(summaryView_, *firstView_);

  // Chart tabs and the two chart frames.
  double y = kJQTopBarsHeight + 116;
  minuteBtn_ = JQColorButton::make({10, y, (width - 20) / 2, 30});
  dayBtn_ = JQColorButton::make({10 + (width - 20) / 2, y, (width - 20) / 2, 30});
  for (auto& [button, title] : {std::pair{minuteBtn_, "分时"}, std::pair{dayBtn_, "日K"}}) {
    button->setTitle(title);
    button->setTitleColor(kit::Color::white(0.4));
    button->setTitleColor(JQStockPriceLabel::red(), kit::ControlState::Selected);
    button->setBackgroundColorNormal(kit::Color::white(1));
    button->setBottomBorderColorSelected(JQStockPriceLabel::red());
    button->setBottomBorderWidthSelected(4);
    root->addSubview(button);
  }
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  auto self = [weak] { return std::dynamic_pointer_cast<JQStockDetailViewController>(weak.lock()); };
  minuteBtn_->onTap = [self](kit::Button&) {
    if (auto s = self()) s->minuteViewAction();
  };
  dayBtn_->onTap = [self](kit::Button&) {
    if (auto s = self()) s->dayViewAction();
  };
  minuteBtn_->setSelected(true);
  y += 34;
  const double chartHeight = 150;
  minuteDataView_ = kit::View::make({10, y, width - 20, chartHeight});
  minuteDataView_->setBackgroundColor(kit::Color::white(1));
  minuteChartContainer_ = kit::View::make({0, 0, width - 20, chartHeight});
  minuteDataView_->addSubview(minuteChartContainer_);
  dayChartContainer_ = kit::View::make({10, y, width - 20, chartHeight});
  dayChartContainer_->setBackgroundColor(kit::Color::white(1));
  root->addSubview(minuteDataView_);
  root->addSubview(dayChartContainer_);
  y += chartHeight + 8;
  buildBook(y);

  // The bottom bar: favourite and buy.
  const double barHeight = 49;
  buttomView_ = kit::View::make({0, root->bounds().height() - barHeight, width, barHeight});
  buttomView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleTopMargin);
  buttomView_->setBackgroundColor(kit::Color::white(1));
  root->addSubview(buttomView_);
  btnFav_ = JQColorButton::make({0, 0, width / 2, barHeight});
  btnFav_->setTitle("加自选");
  btnFav_->setTitle("删自选", kit::ControlState::Selected);
  btnFav_->setTitleColor(kit::Color::white(0.3));
  btnFav_->setTitleColor(kit::Color::white(0.3), kit::ControlState::Selected);
  btnFav_->setBackgroundColorNormal(kit::Color::white(1));
  btnFav_->setTopBorderColorNormal(kit::Color::white(0.85));
  btnFav_->setTopBorderWidthNormal(1);
  btnFav_->onTap = [self](kit::Button&) {
    if (auto s = self()) s->favAction();
  };
  btnBuy_ = JQColorButton::make({width / 2, 0, width / 2, barHeight});
  btnBuy_->setTitle("买入");
  btnBuy_->setTitleColor(kit::Color::white(1));
  btnBuy_->setBackgroundColorNormal(JQStockPriceLabel::red());
  btnBuy_->onTap = [self](kit::Button&) {
    if (auto s = self()) s->buyIn();
  };
  buttomView_->addSubview(btnFav_);
  buttomView_->addSubview(btnBuy_);

  // The K-line data loads once; the quote and the time-share data reload while the
  // screen shows (viewWillAppear).
  if (eventHandler()) eventHandler()->loadDailyData();
  showMinuteDataView();
}

void JQStockDetailViewController::buildBook(double top) {
  auto root = view();
  const double width = root->bounds().width();
  auto book = kit::View::make({10, top, width - 20, 5 * 22 + 8});
  book->setBackgroundColor(kit::Color::white(1));
  root->addSubview(book);
  static const char* const captions[10] = {"卖5", "卖4", "卖3", "卖2", "卖1", "买1", "买2", "买3", "买4", "买5"};
  const double column = (width - 20) / 2;
  for (int i = 0; i < 10; ++i) {
    const double x = i < 5 ? 0 : column;
    const double rowY = 4 + (i < 5 ? i : i - 5) * 22;
    auto caption = kit::Label::make({x + 12, rowY, 40, 22}, captions[i]);
    caption->setFont(kit::Font::system(13));
    caption->setTextColor(kit::Color::white(0.4));
    book->addSubview(caption);
    auto label = JQStockPriceLabel::make({x + 56, rowY, column - 68, 22});
    label->setFont(kit::Font::system(13));
    label->setDisplayMode(JQStockPriceLabelDisplayPrice);
    label->setColorMode(JQStockPriceLabelColorForeground);
    book->addSubview(label);
    bookLabels_[i] = label;
  }
}

void JQStockDetailViewController::viewWillAppear(bool animated) {
  JQMyViewController::viewWillAppear(animated);
  if (auto presenter = eventHandler()) {
    stockTitleView_->setStock(presenter->stock());
    presenter->startLoadDetail();
    presenter->startLoadMinuteData();
  }
  refreshFavButton();
}

void JQStockDetailViewController::viewWillDisappear(bool animated) {
  JQMyViewController::viewWillDisappear(animated);
  // Nothing polls for a screen nobody sees; coming back starts the reloads again.
  if (auto presenter = eventHandler()) {
    presenter->stopLoadDetail();
    presenter->stopLoadMinuteData();
  }
}

void JQStockDetailViewController::refreshFavButton() {
  if (!eventHandler() || !btnFav_) return;
  const JQStock& stock = eventHandler()->stock();
  btnFav_->setSelected(JQStockDBManager::sharedInstance().favedStock(stock.stockMarket, stock.stockCode));
}

void JQStockDetailViewController::updateUIWhenStockDetailLoaded(std::shared_ptr<const JQStockDetail> detail) {
  if (!detail) return;
  stockDetail_ = std::move(detail);
  summaryView_->setStockDetail(stockDetail_);
  setOfferAndBidPrice();
}

void JQStockDetailViewController::setOfferAndBidPrice() {
  for (const auto& label : bookLabels_) {
    label->setDisplayMode(JQStockPriceLabelDisplayPrice);
    label->setColorMode(JQStockPriceLabelColorForeground);
    label->setPrice(0);
    label->setComparedPrice(0);
  }
  if (auto record = JQStockMarketCenter::shareInstance().latestPriceOfStockWithMarket(stockDetail_->stockMarket,
                                                                                      stockDetail_->stockCode)) {
    for (const auto& label : bookLabels_) {
      label->setPrice(static_cast<float>(record->price));
      label->setComparedPrice(static_cast<float>(record->initPrice));
    }
  }
  const JQStockPosition& p = stockDetail_->stockPosition;
  const double levels[10] = {p.offerPx5, p.offerPx4, p.offerPx3, p.offerPx2, p.offerPx1,
                             p.bidPx1,   p.bidPx2,   p.bidPx3,   p.bidPx4,   p.bidPx5};
  for (int i = 0; i < 10; ++i) bookLabels_[i]->showText(sdPriceText(levels[i]));
}

void JQStockDetailViewController::updateUIWhenMinuteDataLoaded(const std::vector<JQStockMinuteData>& points) {
  minuteDataVO_ = jqMinuteSeries(points, stockDetail_ ? stockDetail_->preClosePrice : 0.0);
  if (minuteChartView_) minuteChartView_->setStockMinuteDataVO(minuteDataVO_);
}

void JQStockDetailViewController::updateUIWhenDailyDataLoaded(const std::vector<JQStockDailyData>& days) {
  stockDailyVO_ = jqDailySeries(days);
  if (dailyChartView_) dailyChartView_->setStockDailyDataVO(stockDailyVO_);
}

void JQStockDetailViewController::updateUIWhenFavouriteNotKnown(bool faved, const std::string& said) {
  if (btnFav_) btnFav_->setSelected(faved);
  kit::Toast::show(said, std::chrono::milliseconds(1500), kit::Toast::Position::Bottom);
  // The mark may have moved to what the partner holds: the lists showing it follow.
  kit::Runtime::current().notifications().post(JQNoti_FavedStockUpdated);
}

void JQStockDetailViewController::updateUIWhenFavouriteRestored(bool faved, const std::string& said) {
  if (btnFav_) btnFav_->setSelected(faved);
  if (!said.empty()) kit::Toast::show(said, std::chrono::milliseconds(1500), kit::Toast::Position::Bottom);
  kit::Runtime::current().notifications().post(JQNoti_FavedStockUpdated);
}

void JQStockDetailViewController::favAction() {
  auto presenter = eventHandler();
  // An earlier change's outcome is not known: the tap asks what became of it, and the
  // button shows what it is told; it does not flip by itself.
  const bool held = presenter && presenter->favouriteTapHeld();
  if (presenter) {
    if (btnFav_->isSelected()) {
      presenter->deFavStock();
    } else {
      presenter->favStock();
    }
  }
  if (held) return;
  kit::Runtime::current().notifications().post(JQNoti_FavedStockUpdated);
  btnFav_->setSelected(!btnFav_->isSelected());
}

void JQStockDetailViewController::buyIn() {
  auto navigation = navigationStack();
  if (navigation && eventHandler()) eventHandler()->presentWfdSchemeSelectorInNavigationController(*navigation);
}

void JQStockDetailViewController::minuteViewAction() {
  dayBtn_->setSelected(false);
  minuteBtn_->setSelected(true);
  showMinuteDataView();
}

void JQStockDetailViewController::dayViewAction() {
  dayBtn_->setSelected(true);
  minuteBtn_->setSelected(false);
  showDayDataView();
}

void JQStockDetailViewController::showMinuteDataView() {
  dayChartContainer_->setHidden(true);
  minuteDataView_->setHidden(false);
  if (!minuteChartView_) minuteChartView_ = JQStockMinuteDataView::make();
  minuteChartView_->removeFromSuperview();
  minuteChartView_->setStockMinuteDataVO(minuteDataVO_);
  JQViewUtils::installView(minuteChartView_, *minuteChartContainer_);
}

void JQStockDetailViewController::showDayDataView() {
  dayChartContainer_->setHidden(false);
  minuteDataView_->setHidden(true);
  if (!dailyChartView_) dailyChartView_ = JQStockDailyDataView::make();
  dailyChartView_->removeFromSuperview();
  dailyChartView_->setStockDailyDataVO(stockDailyVO_);
  JQViewUtils::installView(dailyChartView_, *dayChartContainer_);
}

// ---- wireframe ----

void JQStockDetailWireframe::pushStockDetail(const JQStock& stock, kit::NavigationStack& navigation) {
  auto screen = std::dynamic_pointer_cast<JQStockDetailViewController>(
      BundleResourceLoader::shareInstance().loadViewControllerWithId(
          "JQStockDetailViewController", "JQStockDetailViewController", kMarketStocksResources));
  if (!screen) return;
  auto presenter = std::make_shared<JQStockDetailPresenter>();
  auto interactor = std::make_shared<JQStockDetailInteractor>();
  jqWireModule(screen, presenter, interactor);
  // The stock reaches the presenter before the screen's view loads.
  presenter->setStock(stock);
  // The stock counts as viewed when its detail opens.
  JQStockDBManager::sharedInstance().updateViewTime(stock.stockMarket, stock.stockCode);
  navigation.push(screen, true);
}

}  // namespace stock
