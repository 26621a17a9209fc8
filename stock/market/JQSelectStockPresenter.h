#pragma once
// Drives the stock selection tab: one load cycle of every section, counting the server
// requests so that the screen hears once when the cycle is over; the platform totals
// every 3 seconds while the tab shows; the one-time guide over the tab; the detail
// screens of a row.
#include "kit/core/Timer.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "stock/market/JQSelectStockInteractor.h"
#include "stock/screen/JQMainWireframe.h"

#include <atomic>
#include <memory>

namespace kit {
class NavigationStack;
class Screen;
class View;
}  // namespace kit

namespace stock {

// What the presenter tells the screen, on the main thread.
class JQSelectStockViewInterface {
public:
  virtual ~JQSelectStockViewInterface() = default;
  virtual void updateUIWhenBannerLoaded() = 0;
  virtual void updateUIWhenBannerLoadFailed(const std::string& message) = 0;
  virtual void updateUIWhenHotStocksLoaded() = 0;
  virtual void updateUIWhenHotStocksLoadFailed(const std::string& message) = 0;
  virtual void updateUIWhenHeavyStocksLoaded() = 0;
  virtual void updateUIWhenHeavyStocksLoadFailed(const std::string& message) = 0;
  virtual void updateUIWhenAllSectionsLoaded() = 0;
  virtual void updateUIWhenInvestAndProfitLoaded() = 0;
  // The favourites and recently viewed lists were replaced from the local database: the
  // table takes the record's new sections before it is read again.
  virtual void updateUIWhenLocalListsLoaded() = 0;
};

class JQSelectStockPresenter final : public JQPresenter<JQSelectStockViewInterface, JQSelectStockInteractorInput>,
                                     public JQSelectStockInteractorOutput,
                                     public std::enable_shared_from_this<JQSelectStockPresenter> {
public:
  // The user-defaults key of the member's guide flag.
  static std::string guideKey(int64_t memberId);

  void addGuideInViewIfNeeded(kit::View& view);
  void removeImageView();
  void startLoadAll();
  // The favourites and recently viewed lists again from the local database, as a load
  // cycle (a pull, a favourite change) does; the tab's appearing reads nothing.
  void reloadLocalLists();
  void startTimerOfLoadInvestAndUserProfit();
  void stopTimerOfLoadInvestAndUserProfit();
  void loadInvestAndUserProfit();
  void showStockDetail(const JQShowingStock& stock, kit::NavigationStack& navigation);
  void presentStockIndexDetail(const JQStock& stock, kit::NavigationStack& navigation);

  JQSelectStockListVO& listVO() { return listVO_; }
  int requestCounter() const { return requestCounter_.load(); }
  const std::shared_ptr<kit::Timer>& timer() const { return timer_; }
  const std::shared_ptr<kit::ImageView>& imgV() const { return imgV_; }

  void bannersLoaded(std::vector<JQBanner> banners) override;
  void bannersLoadFailed(const std::string& code, const std::string& message) override;
  void hotStockListLoaded(std::vector<JQStock> stocks) override;
  void hotStockListLoadFailed(const std::string& code, const std::string& message) override;
  void heavyStockListLoaded(std::vector<JQStock> stocks) override;
  void heavyStockListLoadFailed(const std::string& code, const std::string& message) override;
  void favStockListLoaded(std::vector<JQStock> stocks) override;
  void latestViewedStockListLoaded(std::vector<JQStock> stocks) override;
  void investAndUserProfitLoadedWithInvestAmount(nlohmann::json invest, nlohmann::json userProfit) override;

private:
  // Runs the step on the main queue, later, while the presenter lives; counted steps
  // then close their request of the load cycle.
  void onMain(bool counted, std::function<void(JQSelectStockPresenter&, JQSelectStockViewInterface*)> step);
  void checkIfAllLoaded();

  JQSelectStockListVO listVO_;
  std::atomic<int> requestCounter_{0};
  std::shared_ptr<kit::Timer> timer_;
  std::shared_ptr<kit::ImageView> imgV_;
};

// Builds the module around the tab screen the slot controller installs.
class JQSelectStockWireframe final : public JQMainWireframe {
public:
  std::string viewControllerId() const override { return "JQSelectStockViewController"; }
  void configureDependenciesForViewController(const std::shared_ptr<JQMainViewController>& screen) override;
  // Loads the same screen, wires it the same way and pushes it on the navigation stack
  // of the given screen; nothing (and nothing pushed) without a stack or a screen.
  std::shared_ptr<JQMainViewController> pushSelectStockViewControllerFrom(
      kit::Screen& from, bool animated, const std::string& title, std::weak_ptr<JQMainViewControllerDelegate> delegate);
};

}  // namespace stock
