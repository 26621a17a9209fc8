/*
 * Runs the load cycle of the stock selection tab and carries results from the interactor to the
 * view record and the screen. Server results may arrive away from the main thread, so they pass
 * through onMain, which updates the record, tells the screen and then, for counted requests,
 * lowers the request counter. When that counter reaches zero the screen hears that the cycle is
 * over. Local database results skip this path and are written at once. The presenter also owns the
 * timer for the platform totals and the guide picture, and the wireframe at the end joins screen,
 * presenter and interactor.
 */
#include "stock/market/JQSelectStockPresenter.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "stock/foundation/JQUser.h"
#include "stock/market/JQFavList.h"
#include "stock/market/JQSelectStockViewController.h"
#include "stock/market/JQStockDetail.h"
#include "stock/market/JQStockIndexDetail.h"
#include "stock/views/BundleResourceLoader.h"
#include "stock/views/JQViewUtils.h"

#include <cmath>

namespace stock {
namespace {

// Each stock is moved into its row, so the vector is taken by value and its elements are not used
// again.
std::vector<std::shared_ptr<JQShowingStock>> showingStocksOf(std::vector<JQStock> stocks) {
  std::vector<std::shared_ptr<JQShowingStock>> rows;
  rows.reserve(stocks.size());
  for (JQStock& stock : stocks) rows.push_back(JQShowingStock::initWithStock(std::move(stock)));
  return rows;
}

}  // namespace

// Member 42 gets "xg.guide.sdk_1.0.42". The id in the key gives each member a flag of their own on
// a shared device.
std::string JQSelectStockPresenter::guideKey(int64_t memberId) { return "xg.guide.sdk_1.0." + std::to_string(memberId); }

void JQSelectStockPresenter::onMain(bool counted,
                                    std::function<void(JQSelectStockPresenter&, JQSelectStockViewInterface*)> step) {
  if (!kit::Runtime::exists()) return;
  // Only a weak reference travels with the step, so a late reply does not keep a closed module
  // alive; if the presenter is gone, the step is skipped.
  std::weak_ptr<JQSelectStockPresenter> weak = weak_from_this();
  kit::dispatchToMain([weak, counted, step = std::move(step)] {
    auto self = weak.lock();
    if (!self) return;
    auto view = self->viewInterface();
    // The view can be null here, which is why each step checks it. The record is updated either
    // way.
    step(*self, view.get());
    if (!counted) return;
    // The count goes down after the step, so the screen has taken the section's own result before
    // it may hear that the whole cycle is over. Failures are counted steps too, or the cycle would
    // never end.
    --self->requestCounter_;
    self->checkIfAllLoaded();
  });
}

void JQSelectStockPresenter::checkIfAllLoaded() {
  if (requestCounter_.load() > 0) return;
  // Brings the counter back to zero should it have dropped below, so that the next cycle counts
  // from a clean start.
  requestCounter_ = 0;
  if (auto view = viewInterface()) view->updateUIWhenAllSectionsLoaded();
}

void JQSelectStockPresenter::startLoadAll() {
  auto input = interactor();
  if (!input) return;
  // The width is in pixels: 375 points at scale 2 give 750. Without a UI context it stays 0, and
  // the interactor then falls back to its own width.
  int width = 0;
  if (kit::UiContext::exists()) {
    const kit::ScreenProfile& profile = kit::UiContext::current().profile();
    width = static_cast<int>(static_cast<int>(profile.size.width) * profile.scale);
  }
  // Each count is raised before its request goes out, so that the reply finds it there. The
  // counter is added to, not set: if a second cycle starts before any reply of the first, it
  // stands at 6 and the screen hears once, after all six.
  ++requestCounter_;
  input->loadBanners(width);
  reloadLocalLists();
  ++requestCounter_;
  input->loadHotStockList();
  ++requestCounter_;
  input->loadHeavyStockList();
  // Not counted, because the interactor stays silent when this request fails; a count for it could
  // then never be taken back and the refresh would not end.
  input->loadInvestAndUserProfit();
}

void JQSelectStockPresenter::reloadLocalLists() {
  auto input = interactor();
  if (!input) return;
  input->loadFavStockList();
  input->loadLatestViewedStockList();
  // Both loads above have already changed the record by now. The number of sections may have gone
  // from 5 to 6 or back, so the table must reload before anything else reads it.
  if (auto view = viewInterface()) view->updateUIWhenLocalListsLoaded();
}

void JQSelectStockPresenter::startTimerOfLoadInvestAndUserProfit() {
  // Starting twice keeps the one running timer, so the totals are not requested at double pace.
  if (timer_) return;
  timer_ = kit::Timer::repeating<JQSelectStockPresenter>(
      kit::seconds(3.0), weak_from_this(), [](JQSelectStockPresenter& self) { self.loadInvestAndUserProfit(); });
}

void JQSelectStockPresenter::stopTimerOfLoadInvestAndUserProfit() {
  if (!timer_) return;
  timer_->invalidate();
  // Clearing the pointer is what lets the next start create a new timer, since start does nothing
  // while one is held.
  timer_.reset();
}

void JQSelectStockPresenter::loadInvestAndUserProfit() {
  if (auto input = interactor()) input->loadInvestAndUserProfit();
}

void JQSelectStockPresenter::addGuideInViewIfNeeded(kit::View& view) {
  auto user = JQUser::currentUser();
  // Without a signed-in user the flag is kept under id 0, so the guide may show again once a
  // member signs in.
  const std::string key = guideKey(user ? user->memberId : 0);
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  if (defaults.boolean(key)) return;
  // Set before anything shows: the guide shows once, even if the application ends now.
  defaults.setBool(key, true);
  imgV_ = kit::ImageView::make(view.bounds());
  imgV_->setUserInteractionEnabled(true);
  if (auto picture = BundleResourceLoader::shareInstance().loadImageNamed("home_guide", "png", "Market_Stocks_Resources")) {
    imgV_->setImage(std::move(*picture));
  }
  const kit::Rect frame = view.frame();
  const double w = frame.width(), h = frame.height();
  // The area is a share of the view: in a 320 by 568 view it starts at x 105.6 and y 272.64 and is
  // 105.6 wide and 102.24 high.
  auto close = kit::Button::make({0.33 * w, 0.48 * h, 0.33 * w, 0.18 * h});
  // A clear area over the guide picture's mark: the only way to close the guide.
  std::weak_ptr<JQSelectStockPresenter> weak = weak_from_this();
  // The button is held by the guide, which the presenter holds, so a strong reference here would
  // form a cycle.
  close->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->removeImageView();
  };
  imgV_->addSubview(close);
  JQViewUtils::installView(imgV_, view);
}

void JQSelectStockPresenter::removeImageView() {
  if (!imgV_) return;
  imgV_->removeFromSuperview();
  imgV_.reset();
}

void JQSelectStockPresenter::showStockDetail(const JQShowingStock& stock, kit::NavigationStack& navigation) {
  JQStockDetailWireframe().pushStockDetail(stock.copyStock(), navigation);
}

void JQSelectStockPresenter::presentStockIndexDetail(const JQStock& stock, kit::NavigationStack& navigation) {
  JQStockIndexDetailWireframe().pushStockIndexDetail(stock, navigation);
}

void JQSelectStockPresenter::bannersLoaded(std::vector<JQBanner> banners) {
  onMain(true, [banners = std::move(banners)](JQSelectStockPresenter& self, JQSelectStockViewInterface* view) mutable {
    // A new shared list for each reply: the banner cell compares pointers to tell new banners from
    // those it already shows. The step moves its captured list away, so it can run only once.
    self.listVO_.banners = std::make_shared<const std::vector<JQBanner>>(std::move(banners));
    if (view) view->updateUIWhenBannerLoaded();
  });
}

void JQSelectStockPresenter::bannersLoadFailed(const std::string&, const std::string& message) {
  onMain(true, [message](JQSelectStockPresenter&, JQSelectStockViewInterface* view) {
    if (view) view->updateUIWhenBannerLoadFailed(message);
  });
}

void JQSelectStockPresenter::hotStockListLoaded(std::vector<JQStock> stocks) {
  onMain(true, [stocks = std::move(stocks)](JQSelectStockPresenter& self, JQSelectStockViewInterface* view) mutable {
    // The rows are built inside the step because the record may be touched on the main thread
    // only.
    self.listVO_.refreshHotStocks(showingStocksOf(std::move(stocks)));
    if (view) view->updateUIWhenHotStocksLoaded();
  });
}

void JQSelectStockPresenter::hotStockListLoadFailed(const std::string&, const std::string& message) {
  // The record is left alone, so rows from an earlier reply remain.
  onMain(true, [message](JQSelectStockPresenter&, JQSelectStockViewInterface* view) {
    if (view) view->updateUIWhenHotStocksLoadFailed(message);
  });
}

void JQSelectStockPresenter::heavyStockListLoaded(std::vector<JQStock> stocks) {
  onMain(true, [stocks = std::move(stocks)](JQSelectStockPresenter& self, JQSelectStockViewInterface* view) mutable {
    self.listVO_.refreshHeavyStocks(showingStocksOf(std::move(stocks)));
    if (view) view->updateUIWhenHeavyStocksLoaded();
  });
}

void JQSelectStockPresenter::heavyStockListLoadFailed(const std::string&, const std::string& message) {
  onMain(true, [message](JQSelectStockPresenter&, JQSelectStockViewInterface* view) {
    if (view) view->updateUIWhenHeavyStocksLoadFailed(message);
  });
}

void JQSelectStockPresenter::favStockListLoaded(std::vector<JQStock> stocks) {
  // Written directly and not through onMain: reloadLocalLists tells the screen right after the
  // load returns, and a deferred write would let it read the old rows. The caller must therefore
  // be on the main thread.
  listVO_.refreshFavStocks(showingStocksOf(std::move(stocks)));
}

void JQSelectStockPresenter::latestViewedStockListLoaded(std::vector<JQStock> stocks) {
  listVO_.refreshLatestViewedStocks(showingStocksOf(std::move(stocks)));
}

void JQSelectStockPresenter::investAndUserProfitLoadedWithInvestAmount(nlohmann::json invest,
                                                                       nlohmann::json userProfit) {
  // False because startLoadAll and the timer raise no count for this request; closing one here
  // would end a load cycle too early.
  onMain(false, [invest = std::move(invest), userProfit = std::move(userProfit)](JQSelectStockPresenter& self,
                                                                                 JQSelectStockViewInterface* view) {
    self.listVO_.investAmount = invest;
    self.listVO_.userProfitAmount = userProfit;
    if (view) view->updateUIWhenInvestAndProfitLoaded();
  });
}

void JQSelectStockWireframe::configureDependenciesForViewController(const std::shared_ptr<JQMainViewController>& screen) {
  auto selection = std::dynamic_pointer_cast<JQSelectStockViewController>(screen);
  // A screen of another class is left unwired.
  if (!selection) return;
  jqWireModule(selection, std::make_shared<JQSelectStockPresenter>(), std::make_shared<JQSelectStockInteractor>());
}

std::shared_ptr<JQMainViewController> JQSelectStockWireframe::pushSelectStockViewControllerFrom(
    kit::Screen& from, bool animated, const std::string& title, std::weak_ptr<JQMainViewControllerDelegate> delegate) {
  // Checked before the screen is built, so nothing is made when there is no stack to push it on.
  auto navigation = from.navigationStack();
  if (!navigation) return nullptr;
  auto screen = makeWiredScreen(std::move(delegate), title);
  if (!screen) return nullptr;
  navigation->push(screen, animated);
  return screen;
}

}  // namespace stock
