#pragma once
// The stock detail module: the quote of one stock with its five-level order book, its
// time-share and K-line charts, the favourite switch and the buy button.
//
// The quote and the time-share data reload every 3 seconds while the screen shows;
// the timers hold the presenter weakly and stop when the screen goes away, so a closed
// screen polls no more. The K-line data loads once per screen.
//
// Favourites: the local mark changes at once; for a logged-in member the server is told
// one request per stock at a time, in tap order. A change the server refuses, or one that
// could not go out, puts the mark back to what the server last accepted, drops the taps
// queued behind it and tells the screen, which restores its button and announces
// "favedStockUpdated". A change whose answer is lost on the way is looked up in the
// partner's list before anything behind it goes; the mark then shows what the list
// holds, and while the change may still arrive the screen says so, with until when. A
// tap while a change is not known flips nothing and sends nothing: the list is asked
// and the person told what became of the earlier change. The queue outlives the screen:
// taps still waiting behind an answer when it closes are sent all the same.
#include "kit/core/Timer.h"
#include "stock/foundation/JQStock.h"
#include "stock/foundation/JQStockSeries.h"
#include "stock/screen/JQModule.h"
#include "stock/screen/JQMyViewController.h"
#include "stock/views/JQColorButton.h"
#include "stock/views/JQStockPriceLabel.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class NavigationStack;
}

namespace stock {

class JQStockSummaryView;
class JQStockTitleView;
class JQStockMinuteDataView;
class JQStockDailyDataView;

// The requests behind the stock and index detail screens.
class JQStockDetailManager {
public:
  virtual ~JQStockDetailManager() = default;
  // A manager for the whole module, made once; the detail interactors each make their
  // own instead.
  static JQStockDetailManager& sharedInstance();
  void loadStockDetail(const JQStock& stock, JQApiCallback completion);
  void loadBestStocksInMarket(int32_t market, JQApiCallback completion);
  void loadMinutesDataOfStock(const JQStock& stock, const std::string& startTime, const std::string& endTime,
                              JQApiCallback completion);
  void loadDailyDataOfStock(const JQStock& stock, JQApiCallback completion);
  void addFavedStocks(const std::vector<JQStock>& stocks, JQApiCallback completion);
  void deleteFavedStocks(const std::vector<JQStock>& stocks, JQApiCallback completion);
  // GET /favourite/stock/list: the member's favourites as the partner holds them.
  void loadFavedStocks(JQApiCallback completion);
  // [{"stockMarket", "stockCode"}...] in the order given.
  static nlohmann::json stockDictItemsWithStocks(const std::vector<JQStock>& stocks);

  JQApi& jqApi() { return jqApi_; }

private:
  JQApi jqApi_;
};

// Reply readers shared by both detail interactors.
std::vector<JQStockMinuteData> jqMinuteDataFromResponse(const JQApiResponse& response);
std::vector<JQStockDailyData> jqDailyDataFromResponse(const JQApiResponse& response);
// The series the charts draw, complete before anyone sees it.
std::shared_ptr<JQStockMinuteDataVO> jqMinuteSeries(const std::vector<JQStockMinuteData>& points,
                                                    double preClosePrice);
std::shared_ptr<JQStockDailyDataVO> jqDailySeries(const std::vector<JQStockDailyData>& days);

class JQStockDetailInteractorInput {
public:
  virtual ~JQStockDetailInteractorInput() = default;
  virtual void favStock(const JQStock& stock) = 0;
  virtual void deFavStock(const JQStock& stock) = 0;
  virtual void loadStockDetail(const JQStock& stock) = 0;
  virtual void loadMinuteDataOfStock(const JQStock& stock) = 0;
  virtual void loadDailyDataOfStock(const JQStock& stock) = 0;
  // Whether a tap on the stock's favourite button is held until an earlier change whose
  // outcome is not known has been looked up (the button then waits for what it is told).
  virtual bool favouriteTapHeld(const JQStock&) { return false; }
};

class JQStockDetailInteractorOutput {
public:
  virtual ~JQStockDetailInteractorOutput() = default;
  virtual void stockDetailLoaded(std::shared_ptr<const JQStockDetail>) {}
  virtual void stockDetailLoadFailed(const std::string&, const std::string&) {}
  virtual void minuteDataLoaded(std::vector<JQStockMinuteData>) {}
  virtual void minuteDataLoadFailed(const std::string&, const std::string&) {}
  virtual void dailyDataLoaded(std::vector<JQStockDailyData>) {}
  virtual void dailyDataLoadFailed(const std::string&, const std::string&) {}
  // The server did not take a favourite change: the mark is back at `faved` (main thread).
  // `said` is what the screen tells of it (the words of a lost answer found not taken);
  // empty when the module's toast has told it (a refusal).
  virtual void favouriteRestored(const JQStock&, bool, const std::string&) {}
  // A change's outcome is not known and the mark stays: `said` tells until when it may
  // still arrive (main thread).
  virtual void favouriteNotKnown(const JQStock&, bool, const std::string&) {}
};

// The favourite changes not yet answered, per stock: one request at a time, in tap
// order, through the interactor's manager. Whoever sends or waits holds it (and the
// manager), so it goes on after its screen has closed. A change the server refuses puts
// the mark back (favouriteRestored): a mark the server does not hold, shown as held,
// would be a failure told as success; one request at a time is what lets a refusal
// name the mark to put back, where two crossing answers could leave either. A change
// whose answer was lost is looked up in the partner's list before the taps behind it
// go: the mark then shows what the partner holds (favouriteRestored when that is not
// the mark, favouriteNotKnown while the change may still arrive; the taps behind it
// are then not sent, as the late change could undo them).
class JQFavouriteQueue final : public std::enable_shared_from_this<JQFavouriteQueue> {
public:
  explicit JQFavouriteQueue(std::shared_ptr<JQStockDetailManager> manager) : manager_(std::move(manager)) {}
  // Main thread. Told when the server refused a change, it could not go out, or its lost
  // answer was looked up and the change was not taken: the mark is back at `faved`.
  // `said` is empty for a refusal (the module's toast has told it); for a lost one the
  // list does not show once it can no longer arrive, `said` tells it was not taken.
  std::function<void(const JQStock&, bool faved, const std::string& said)> onRestored;
  // Main thread. A lost change the list does not show yet while it may still arrive: the
  // mark stays at `faved`, as most likely held, and `said` tells until when.
  std::function<void(const JQStock&, bool faved, const std::string& said)> onNotKnown;
  // A tap: the local mark was `before` and is now `faved` (main thread).
  void change(const JQStock& stock, bool before, bool faved);
  // Whether a tap on the stock now is held for a look-up: an earlier change's outcome is
  // not known (its answer lost, or kept from an earlier screen or run) and no request of
  // the stock awaits its answer here. A held tap changes nothing on screen by itself.
  bool holdsTaps(const JQStock& stock) const;
  // A held tap: the partner's list is asked what became of the earlier change, and that
  // is told (onNotKnown / onRestored) before anything goes. Nothing of this tap is sent:
  // once told, the person taps again on a mark showing the truth.
  void heldTap(const JQStock& stock);
  // A change of the stock kept as not known (sent by an earlier screen, or before the
  // application was closed) is looked up in the partner's list, unless a line of the
  // stock is running already.
  void resume(const JQStock& stock);
  bool isIdle() const { return lines_.empty(); }

private:
  struct Line {
    bool confirmed = false;    // what the server last accepted (or most likely holds)
    bool inFlight = false;
    std::deque<bool> waiting;  // taps not yet sent, in order
    bool unsure = false;       // a change's answer was lost: the list is asked
    // When the last lost change's answer was given up on: until it can no longer reach
    // the partner, a list without it proves nothing, and the list is asked again then.
    std::optional<kit::TimePoint> lostAt{};
    bool asking = false;       // the partner's list is asked now
    bool timerSet = false;     // the list is asked again once the lost change can no longer arrive
    bool tapHeld = false;      // a tap waits for the look-up to be told what became of the earlier change
    bool toldNotKnown = false; // the person was told the change is not known: its end is told too
    unsigned timerSerial = 0;  // which line the timer set asks for (a line ended meanwhile is not another's)
  };
  enum class Answer {
    Taken,    // the server took the change
    Lost,     // it went out and no answer of the server's came: most likely taken
    Refused,  // the server refused it, or it never went out
  };
  using Lines = std::map<std::pair<int32_t, std::string>, Line>;
  // The stock's line, begun where there is none from the change kept as not known: looked
  // up as after a lost answer, the list settles it.
  Lines::iterator keptLine(const JQStock& stock);
  void sendNext(const JQStock& stock);
  void answered(const JQStock& stock, bool faved, Answer answer);
  // Asks the partner's list whether it holds the stock; the line waits meanwhile.
  void lookUp(const JQStock& stock);
  void lookedUp(const JQStock& stock, std::optional<bool> held);
  std::shared_ptr<JQStockDetailManager> manager_;
  Lines lines_;  // main thread only
  unsigned timers_ = 0;
};

class JQStockDetailInteractor final : public JQInteractor<JQStockDetailInteractorOutput, JQStockDetailManager>,
                                      public JQStockDetailInteractorInput {
public:
  void favStock(const JQStock& stock) override { changeFavourite(stock, true); }
  void deFavStock(const JQStock& stock) override { changeFavourite(stock, false); }
  void loadStockDetail(const JQStock& stock) override;
  void loadMinuteDataOfStock(const JQStock& stock) override;
  void loadDailyDataOfStock(const JQStock& stock) override;
  bool favouriteTapHeld(const JQStock& stock) override;

private:
  void changeFavourite(const JQStock& stock, bool faved);
  JQFavouriteQueue& favouriteQueue();
  std::shared_ptr<JQFavouriteQueue> favourites_;
};

// Whether a favourite change of the stock is kept as not known for the signed-in member.
bool jqFavouriteInDoubt(const JQStock& stock);

// What the stock's detail says when a favourite change's answer was lost and the
// partner's list does not show it yet ("%s": until when it may still arrive; the mark
// stays as most likely held), and once it can no longer arrive and the list still does
// not show it (the mark goes back to what the partner holds).
inline constexpr char kJQFavouriteNotYetText[] = "自选股设置结果未知，暂未生效，%s前仍可能生效";
inline constexpr char kJQFavouriteNotTakenText[] = "上次自选股设置未生效";
// ... when the list shows a change whose answer was lost, the mark having shown otherwise.
inline constexpr char kJQFavouriteTakenText[] = "上次自选股设置已生效";
// ... when a tap (or taps waiting behind the lost one) would change the stock while the
// earlier change may still arrive and undo it: nothing is sent ("%s": from when).
inline constexpr char kJQFavouriteEarlierStillArrivingText[] =
    "上次自选股设置结果未知，可能仍会生效，本次未提交；%s后可再次设置";
// ... when the list could not be read either: nothing is sent, the earlier stays not known.
inline constexpr char kJQFavouriteNotReadText[] = "自选股设置结果未知，本次未提交，请稍后再试";

class JQStockDetailViewInterface {
public:
  virtual ~JQStockDetailViewInterface() = default;
  virtual void updateTitleWithStock(const JQStock&) {}
  virtual void updateUIWhenStockDetailLoaded(std::shared_ptr<const JQStockDetail> detail) = 0;
  virtual void updateUIWhenMinuteDataLoaded(const std::vector<JQStockMinuteData>& points) = 0;
  virtual void updateUIWhenDailyDataLoaded(const std::vector<JQStockDailyData>& days) = 0;
  // `said`, when not empty, is told in a toast.
  virtual void updateUIWhenFavouriteRestored(bool faved, const std::string& said) = 0;
  // A change's outcome is not known: the mark stays at `faved`, `said` is told in a toast.
  virtual void updateUIWhenFavouriteNotKnown(bool faved, const std::string& said) = 0;
};

class JQStockDetailPresenter final : public JQPresenter<JQStockDetailViewInterface, JQStockDetailInteractorInput>,
                                     public JQStockDetailInteractorOutput,
                                     public std::enable_shared_from_this<JQStockDetailPresenter> {
public:
  ~JQStockDetailPresenter() override;
  const JQStock& stock() const { return stock_; }
  // Also subscribes the stock at the market centre.
  void setStock(JQStock stock);
  std::shared_ptr<const JQStockDetail> stockDetail() const;

  void startLoadDetail();
  void stopLoadDetail();
  void startLoadMinuteData();
  void stopLoadMinuteData();
  bool isReloading() const { return timer_ || minuteDataTimer_; }
  void loadDetail();
  void loadMinuteData();
  void loadDailyData();
  void favStock();
  void deFavStock();
  bool favouriteTapHeld();
  void presentWfdSchemeSelectorInNavigationController(kit::NavigationStack& navigation);

  void stockDetailLoaded(std::shared_ptr<const JQStockDetail> detail) override;
  void minuteDataLoaded(std::vector<JQStockMinuteData> points) override;
  void dailyDataLoaded(std::vector<JQStockDailyData> days) override;
  void favouriteRestored(const JQStock& stock, bool faved, const std::string& said) override;
  void favouriteNotKnown(const JQStock& stock, bool faved, const std::string& said) override;

private:
  JQStock stock_;
  mutable std::mutex detailLock_;
  std::shared_ptr<const JQStockDetail> stockDetail_;
  std::shared_ptr<kit::Timer> timer_, minuteDataTimer_;
};

// The right bar item of the quote screens (stock and index detail): a 44 x 44 button
// with the refresh picture aligned right. It has no action; these screens reload by
// themselves.
kit::BarItem jqQuoteRefreshBarItem();

class JQStockDetailViewController final : public JQMyViewController,
                                          public JQEventHandling<JQStockDetailPresenter>,
                                          public JQStockDetailViewInterface {
public:
  explicit JQStockDetailViewController(const nlohmann::json& = {}) {}
  ~JQStockDetailViewController() override;

  void updateUIWhenStockDetailLoaded(std::shared_ptr<const JQStockDetail> detail) override;
  void updateUIWhenMinuteDataLoaded(const std::vector<JQStockMinuteData>& points) override;
  void updateUIWhenDailyDataLoaded(const std::vector<JQStockDailyData>& days) override;
  void updateUIWhenFavouriteRestored(bool faved, const std::string& said) override;
  void updateUIWhenFavouriteNotKnown(bool faved, const std::string& said) override;

  void favAction();
  void buyIn();
  void minuteViewAction();
  void dayViewAction();

  const std::shared_ptr<JQStockTitleView>& stockTitleView() const { return stockTitleView_; }
  const std::shared_ptr<JQStockSummaryView>& summaryView() const { return summaryView_; }
  const std::shared_ptr<JQStockMinuteDataView>& minuteChartView() const { return minuteChartView_; }
  const std::shared_ptr<JQStockDailyDataView>& dailyChartView() const { return dailyChartView_; }
  const std::shared_ptr<JQColorButton>& btnFav() const { return btnFav_; }
  const std::shared_ptr<JQColorButton>& btnBuy() const { return btnBuy_; }
  const std::shared_ptr<JQColorButton>& minuteBtn() const { return minuteBtn_; }
  const std::shared_ptr<JQColorButton>& dayBtn() const { return dayBtn_; }
  // Sell 5 down to sell 1, then buy 1 down to buy 5, as on screen.
  const std::array<std::shared_ptr<JQStockPriceLabel>, 10>& bookLabels() const { return bookLabels_; }
  const std::shared_ptr<JQStockMinuteDataVO>& minuteDataVO() const { return minuteDataVO_; }
  const std::shared_ptr<JQStockDailyDataVO>& stockDailyVO() const { return stockDailyVO_; }

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

private:
  void createBackBarItem();
  void buildBook(double top);
  void setOfferAndBidPrice();
  void showMinuteDataView();
  void showDayDataView();
  void refreshFavButton();

  std::shared_ptr<const JQStockDetail> stockDetail_;
  std::shared_ptr<JQStockMinuteDataVO> minuteDataVO_;
  std::shared_ptr<JQStockDailyDataVO> stockDailyVO_;
  std::shared_ptr<JQStockTitleView> stockTitleView_;
  std::shared_ptr<JQStockSummaryView> summaryView_;
  std::shared_ptr<JQStockMinuteDataView> minuteChartView_;
  std::shared_ptr<JQStockDailyDataView> dailyChartView_;
  std::shared_ptr<kit::View> firstView_, minuteDataView_, minuteChartContainer_, dayChartContainer_, buttomView_;
  std::shared_ptr<JQColorButton> minuteBtn_, dayBtn_, btnFav_, btnBuy_;
  std::array<std::shared_ptr<JQStockPriceLabel>, 10> bookLabels_;
};

class JQStockDetailWireframe final {
public:
  // Loads the screen from its storyboard in the module's bundle, builds the module,
  // stamps the stock as viewed and pushes the screen; nothing when the screen cannot be
  // loaded. Callers find the screen on the stack.
  void pushStockDetail(const JQStock& stock, kit::NavigationStack& navigation);
};

}  // namespace stock
