#pragma once
// The stock selection tab: one table of the banner carousel, the platform totals, the
// indices and favourites, the recently viewed stocks and the hot and heavy lists, each
// stock section under a header that opens its list. Prices follow the market centre
// while the tab shows; the totals refresh every 3 seconds; a favourite changed
// elsewhere ("favedStockUpdated") reloads the sections.
#include "kit/core/NotificationCenter.h"
#include "kit/core/Timer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/PagingScreen.h"
#include "kit/ui/TableView.h"
#include "stock/market/JQSelectStockPresenter.h"
#include "stock/screen/JQMainViewController.h"

#include <memory>
#include <optional>
#include <vector>

namespace stock {

inline constexpr char JQNoti_FavedStockUpdated[] = "favedStockUpdated";

class JQBannerCell;
class JQBannerContentViewController;

class JQBannerCellDelegate {
public:
  virtual ~JQBannerCellDelegate() = default;
  virtual void bannerCellDidTappedAtIndex(JQBannerCell& cell, int index) = 0;
};

class JQBannerContentViewControllerDelegate {
public:
  virtual ~JQBannerContentViewControllerDelegate() = default;
  virtual void tappedInBannerControllerViewController(JQBannerContentViewController& page) = 0;
};

// One banner page: its picture filling the page, a tap telling the carousel.
class JQBannerContentViewController final : public kit::Screen {
public:
  JQBannerContentViewController(JQBanner banner, int pageIndex) : banner_(std::move(banner)), pageIndex_(pageIndex) {}
  const JQBanner& banner() const { return banner_; }
  int pageIndex() const { return pageIndex_; }
  void setDelegate(std::weak_ptr<JQBannerContentViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<kit::ImageView> imageView() { return std::dynamic_pointer_cast<kit::ImageView>(view()); }

protected:
  void loadView() override;

private:
  JQBanner banner_;
  int pageIndex_ = 0;
  std::weak_ptr<JQBannerContentViewControllerDelegate> delegate_;
};

// The banner carousel: one page per banner sliding every 5 seconds (wrapping round),
// swipeable both ways, with page dots at the bottom right. Its timer holds the cell
// weakly and stops when the cell goes.
class JQBannerCell final : public kit::TableCell,
                           public kit::PagingDataSource,
                           public kit::PagingDelegate,
                           public JQBannerContentViewControllerDelegate {
public:
  static constexpr const char* kReuseIdentifier = "JQBannerCell";
  JQBannerCell();
  ~JQBannerCell() override;

  // The banners shown (none before the first list).
  const std::vector<JQBanner>& banners() const;
  const JQBannerList& bannerList() const { return banners_; }
  // A list other than the one held builds one page per banner (pictures asked for
  // afresh); the list held, or one without banners, changes nothing.
  void setBanners(JQBannerList banners);
  void setDelegate(std::weak_ptr<JQBannerCellDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<kit::PagingScreen>& pageViewController() const { return pageViewController_; }
  const std::shared_ptr<kit::PageControl>& pageControll() const { return pageControll_; }
  const std::vector<std::shared_ptr<JQBannerContentViewController>>& viewControllers() const { return viewControllers_; }
  const std::shared_ptr<kit::Timer>& autoSlideTimer() const { return autoSlideTimer_; }
  // The page shown, if any.
  std::shared_ptr<JQBannerContentViewController> shownPage() const;
  void autoSlide();

  std::shared_ptr<kit::Screen> pageBefore(kit::PagingScreen&, kit::Screen& page) override;
  std::shared_ptr<kit::Screen> pageAfter(kit::PagingScreen&, kit::Screen& page) override;
  void pagingDidFinish(kit::PagingScreen&, bool finished, kit::Screen& previous, bool completed) override;
  void tappedInBannerControllerViewController(JQBannerContentViewController& page) override;

private:
  void buildPageView();
  int pageCount() const { return static_cast<int>(viewControllers_.size()); }

  JQBannerList banners_;
  std::weak_ptr<JQBannerCellDelegate> delegate_;
  std::shared_ptr<kit::PagingScreen> pageViewController_;
  std::shared_ptr<kit::PageControl> pageControll_;
  std::vector<std::shared_ptr<JQBannerContentViewController>> viewControllers_;
  std::shared_ptr<kit::Timer> autoSlideTimer_;
};

// The platform totals: what investors have put in and what users have earned.
class JQSysTradeAmountCell final : public kit::TableCell {
public:
  static constexpr const char* kReuseIdentifier = "JQSysTradeAmountCell";
  JQSysTradeAmountCell();
  // A number or numeric text; null leaves the label as it is. Shown as a whole number
  // with grouping ("1,234,567"), decimals cut off.
  void setInvest(const nlohmann::json& value);
  void setUserProfit(const nlohmann::json& value);
  const std::shared_ptr<kit::Label>& investAmount() const { return investAmount_; }
  const std::shared_ptr<kit::Label>& userProfitAmount() const { return userProfitAmount_; }
  // The whole part of a number or numeric text, grouped by thousands; nothing when the
  // value has no digits to show.
  static std::optional<std::string> groupedWholeNumber(const nlohmann::json& value);

private:
  nlohmann::json invest_, userProfit_;
  std::shared_ptr<kit::Label> investAmount_, userProfitAmount_;
};

// A section header: the section's title.
class JQSelectStockHeaderCell final : public kit::View {
public:
  JQSelectStockHeaderCell();
  std::string_view kind() const override { return "JQSelectStockHeaderCell"; }
  const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
  // "更多 >", shown only on the headers whose tap opens a list.
  const std::shared_ptr<kit::Label>& moreLabel() const { return moreLabel_; }

private:
  std::shared_ptr<kit::Label> titleLabel_, moreLabel_;
};

class JQSelectStockViewController final : public JQMainViewController,
                                          public JQEventHandling<JQSelectStockPresenter>,
                                          public JQSelectStockViewInterface,
                                          public JQBannerCellDelegate,
                                          public kit::TableDataSource,
                                          public kit::TableDelegate {
public:
  // The cell that is the first object of the interface file of that name in the module's
  // bundle (each cell's file is named after its class); nothing when it cannot be loaded.
  static std::shared_ptr<kit::View> loadCellFromNib(const std::string& name);
  explicit JQSelectStockViewController(const nlohmann::json& interface = nlohmann::json::object());
  ~JQSelectStockViewController() override;

  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  // The banner row's height for the screen width: width × 431 ÷ 1242.
  static double bannerRowHeight(double screenWidth) { return screenWidth * 431.0 / 1242.0; }

  void addHeader();
  void endRefreshing();
  void headerTapped(int section);
  void stockPriceUpdated();
  void updateFavedStocks();

  void updateUIWhenBannerLoaded() override {}
  void updateUIWhenBannerLoadFailed(const std::string&) override {}
  void updateUIWhenHotStocksLoaded() override {}
  void updateUIWhenHotStocksLoadFailed(const std::string&) override {}
  void updateUIWhenHeavyStocksLoaded() override {}
  void updateUIWhenHeavyStocksLoadFailed(const std::string&) override {}
  void updateUIWhenAllSectionsLoaded() override;
  void updateUIWhenInvestAndProfitLoaded() override;
  void updateUIWhenLocalListsLoaded() override;

  void bannerCellDidTappedAtIndex(JQBannerCell& cell, int index) override;

  int numberOfSections(kit::TableView&) override;
  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForHeader(kit::TableView&, int section) override;
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, int section) override;
  void willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath path) override;
  bool canSelectRow(kit::TableView&, kit::IndexPath path) override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

private:
  std::shared_ptr<kit::TableView> tableView_;
  std::optional<double> bannerHeight_;
  kit::ObserverId priceObserver_ = 0;
  kit::ObserverId favedObserver_ = 0;
};

}  // namespace stock
