#pragma once
// The two trade tabs. Holdings ("当前交易"): every order still held, reloaded every 3
// seconds while shown, with live prices in between, the sale of an order, and the count
// of settled orders that lights the settlement tab. Settlement ("结算记录"): the settled
// orders page by page. A row opens the order's detail; a stock name its stock detail.
#include "kit/core/NotificationCenter.h"
#include "kit/core/Timer.h"
#include "kit/ui/Alert.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "stock/foundation/JQPage.h"
#include "stock/foundation/JQStockManager.h"
#include "stock/foundation/JQStockOrder.h"
#include "stock/screen/JQMainViewController.h"
#include "stock/screen/JQMainWireframe.h"
#include "stock/screen/JQModule.h"
#include "stock/trade/JQOrderDetail.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace kit {
class NavigationStack;
}

namespace stock {

class JQBorderLable;
class JQColorButton;
class JQOrderDetailWireframe;
class JQStockPriceLabel;

using JQStockOrders = std::vector<std::shared_ptr<JQStockOrder>>;

// The status the holdings list gives an order whose sale it has asked for.
inline constexpr int32_t kJQOrderSelling = -1000;

// What the trade module does with the number of settled orders it was told
// ("pager"."totalCount"): when it exceeds the records the member has been shown, the
// difference is stored as unread, the settlement dot is switched on and
// "jq.settlementChanged" announces it; otherwise nothing changes.
void jqCountSettledOrders(const JQPage& pager);

// ---- Holding row --------------------------------------------------------------------

class JQTradingCell;
class JQTradingCellDelegate {
public:
  virtual ~JQTradingCellDelegate() = default;
  virtual void sellStockOrderFromCell(JQTradingCell&) {}
  virtual void viewStockFromCell(JQTradingCell&) {}
};

class JQTradingCell final : public kit::TableCell {
public:
  static constexpr char kReuseIdentifier[] = "JQTradingCell";
  JQTradingCell();
  std::string_view kind() const override { return "JQTradingCell"; }

  const std::shared_ptr<JQStockOrder>& stockOrder() const { return stockOrder_; }
  void setStockOrder(std::shared_ptr<JQStockOrder> order);
  void setDelegate(std::weak_ptr<JQTradingCellDelegate> delegate) { delegate_ = std::move(delegate); }
  void updateProfit();
  void updateStatus();
  // The note takes the height its text needs in the content view's width (at most 200
  // points) plus 8.
  void layoutSubviews() override;

  const std::shared_ptr<kit::Label>& stockName() const { return stockName_; }
  const std::shared_ptr<JQStockPriceLabel>& profit() const { return profit_; }
  const std::shared_ptr<JQStockPriceLabel>& priceOfNow() const { return priceOfNow_; }
  const std::shared_ptr<JQBorderLable>& status() const { return status_; }
  const std::shared_ptr<JQColorButton>& sellBtn() const { return sellBtn_; }
  const std::shared_ptr<kit::Label>& settling() const { return settling_; }
  const std::shared_ptr<kit::Label>& quantityOfHold() const { return quantityOfHold_; }
  const std::shared_ptr<kit::Label>& margin() const { return margin_; }
  const std::shared_ptr<kit::Label>& terminationTime() const { return terminationTime_; }
  const std::shared_ptr<JQBorderLable>& prompt() const { return prompt_; }
  const std::shared_ptr<kit::ActivityIndicator>& sellingIndicator() const { return sellingIndicator_; }

private:
  std::shared_ptr<JQStockOrder> stockOrder_;
  std::weak_ptr<JQTradingCellDelegate> delegate_;
  std::shared_ptr<kit::Label> stockName_, margin_, terminationTime_, quantityOfHold_, settling_;
  std::shared_ptr<JQBorderLable> amount_, holdingDays_, status_, prompt_;
  std::shared_ptr<JQStockPriceLabel> profit_, priceOfBuy_, priceOfNow_;
  std::shared_ptr<JQColorButton> sellBtn_;
  std::shared_ptr<kit::ActivityIndicator> sellingIndicator_;
};

// ---- Holdings tab -------------------------------------------------------------------

class JQTradeManager {
public:
  virtual ~JQTradeManager() = default;
  void loadTradingStockOrdersWithPageIndex(int32_t pageIndex, int32_t pageSize, JQApiCallback completion);

private:
  JQApi api_;
};

// The settled orders' requests, with an API client of its own: the settlement tab's
// pages, and the holdings tab's count of settled orders (page size 0).
class JQSettlementManager {
public:
  virtual ~JQSettlementManager() = default;
  // GET "/stockOrderList/settlement".
  void loadSettledStockOrdersWithPageIndex(int32_t pageIndex, int32_t pageSize, JQApiCallback completion);

private:
  JQApi api_;
};

class JQTradeInteractorOutput {
public:
  virtual ~JQTradeInteractorOutput() = default;
  virtual void allTradingStockOrdersLoaded(JQStockOrders orders) = 0;
  virtual void allTradingStockOrdersLoadFailed(const std::string& code, const std::string& message) = 0;
};

class JQTradeInteractorInput {
public:
  virtual ~JQTradeInteractorInput() = default;
  virtual void loadAllTradingStockOrders() = 0;
};

class JQTradeInteractor final : public JQInteractor<JQTradeInteractorOutput, JQTradeManager>,
                                public JQTradeInteractorInput {
public:
  void loadAllTradingStockOrders() override;
  JQSettlementManager& settlementManager() { return settlementManager_; }

private:
  JQSettlementManager settlementManager_;
};

class JQTradeViewInterface {
public:
  virtual ~JQTradeViewInterface() = default;
  virtual void updateUIWhenAllTradingStockOrdersLoaded() = 0;
  virtual void updateUIWhenNoTradingStockOrders() = 0;
  virtual void updateUIWhenSomeTradingStockOrdersLoaded() = 0;
  virtual void updateUIWhenAllTradingStockOrdersLoadFailed(const std::string& message) = 0;
  // The order of that id is marked selling in the list.
  virtual void updateUIWhenPrepareSellStockOrder(int64_t orderId) = 0;
  // A sale that was not sent (no price to sell at, the order gone or being sold), or
  // what the lookup of a lost answer found (not known, or not taken), with the words.
  virtual void updateUIWhenStockOrderSellRefused(const std::string& message) = 0;
};

// Why a sale confirmed on the list is not sent: its order is being sold (here or from
// its detail), or the holdings no longer list it as one to sell.
inline constexpr const char* kJQSellingAlreadyText = "该订单正在卖出，请勿重复卖出";
inline constexpr const char* kJQOrderGoneText = "该订单已不在持仓中，无法卖出";
inline constexpr const char* kJQOrderNotSellableText = "该订单当前不可卖出";

class JQTradePresenter final : public JQPresenter<JQTradeViewInterface, JQTradeInteractorInput>,
                               public JQTradeInteractorOutput,
                               public std::enable_shared_from_this<JQTradePresenter> {
public:
  JQTradePresenter();
  void loadTradingStockOrders();
  // Sells the order of this one's id, at the market centre's latest price, else the
  // order's own; without either the sale is refused and nothing is sent. The order shows
  // selling, by its id, from the confirmation until the holdings show it sold or the
  // sale is refused; while it does, it is not sold again.
  void sellStockOrder(std::shared_ptr<JQStockOrder> order);
  bool isSelling(int64_t orderId) const { return selling_.contains(orderId); }
  // Why the order of that id may not be sold now (being sold, gone from the holdings or
  // not sellable), in words; nothing when it may.
  std::optional<std::string> saleRefusalOf(int64_t orderId) const;
  void presentStockDetail(const JQStock& stock, kit::NavigationStack& navigation);
  // Opens the order's detail; a sale made there marks the order selling here at once, so
  // the list offers no second sale of it while it waits for the next reload.
  void presentOrderDetail(kit::Screen& from, const JQStockOrder& order);
  // The list as it stands; replaced whole by each load.
  JQStockOrders stockOrders() const;
  const std::shared_ptr<JQOrderDetailWireframe>& orderDetailWireframe() const { return orderDetailWireframe_; }

  void allTradingStockOrdersLoaded(JQStockOrders orders) override;
  void allTradingStockOrdersLoadFailed(const std::string& code, const std::string& message) override;

private:
  // The terms of a sale of the listed order of that id; nothing without a price.
  std::optional<JQSaleTerms> saleTermsOf(int64_t orderId) const;
  std::shared_ptr<JQMoneyOutcome> makeSale(int64_t orderId);
  // Marks the listed orders being sold; drops the marks the holdings have overtaken.
  void markSales();

  mutable std::mutex mutex_;
  JQStockOrders stockOrders_;
  // On the main queue: each order's sale as a money request, and the orders shown selling.
  std::map<int64_t, std::shared_ptr<JQMoneyOutcome>> sales_;
  std::set<int64_t> selling_;
  std::shared_ptr<JQOrderDetailWireframe> orderDetailWireframe_;
};

class JQTradeViewController final : public JQMainViewController,
                                    public JQEventHandling<JQTradePresenter>,
                                    public JQTradeViewInterface,
                                    public JQTradingCellDelegate,
                                    public kit::TableDataSource,
                                    public kit::TableDelegate {
public:
  using JQMainViewController::JQMainViewController;
  ~JQTradeViewController() override;

  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<kit::View>& emptyResultView() const { return emptyResultView_; }
  bool isReloading() const { return timer_ != nullptr; }
  void loadTradingStocks();
  void stockPriceUpdated();

  void updateUIWhenAllTradingStockOrdersLoaded() override;
  void updateUIWhenNoTradingStockOrders() override;
  void updateUIWhenSomeTradingStockOrdersLoaded() override;
  void updateUIWhenAllTradingStockOrdersLoadFailed(const std::string& message) override;
  void updateUIWhenPrepareSellStockOrder(int64_t orderId) override;
  void updateUIWhenStockOrderSellRefused(const std::string& message) override;

  void sellStockOrderFromCell(JQTradingCell& cell) override;
  void viewStockFromCell(JQTradingCell& cell) override;

  int numberOfRows(kit::TableView&, int) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath path) override;
  void willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath path) override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

private:
  void startTimer();
  // The sell alert still open whose order may no longer be sold closes, saying why.
  void closeOutlivedSellAlert();
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::View> emptyResultView_;
  std::shared_ptr<kit::Timer> timer_;
  kit::ObserverId priceObserver_ = 0;
  // The sell alert shown and the order it names.
  std::weak_ptr<kit::Alert> sellAlert_;
  int64_t sellAlertOrderId_ = 0;
};

class JQTradeWireframe final : public JQMainWireframe {
public:
  std::string viewControllerId() const override { return "JQTradeViewController"; }
  void configureDependenciesForViewController(const std::shared_ptr<JQMainViewController>& screen) override;
};

// ---- Settlement tab -----------------------------------------------------------------

class JQSettlementCell;
class JQSettlementCellDelegate {
public:
  virtual ~JQSettlementCellDelegate() = default;
  virtual void viewStockFromCell(JQSettlementCell&) {}
};

class JQSettlementCell final : public kit::TableCell {
public:
  static constexpr char kReuseIdentifier[] = "JQSettlementCell";
  JQSettlementCell();
  std::string_view kind() const override { return "JQSettlementCell"; }
  const std::shared_ptr<JQStockOrder>& stockOrder() const { return stockOrder_; }
  void setStockOrder(std::shared_ptr<JQStockOrder> order);
  void setDelegate(std::weak_ptr<JQSettlementCellDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<kit::Label>& stockName() const { return stockName_; }
  const std::shared_ptr<JQStockPriceLabel>& profit() const { return profit_; }
  const std::shared_ptr<JQBorderLable>& status() const { return status_; }

private:
  std::shared_ptr<JQStockOrder> stockOrder_;
  std::weak_ptr<JQSettlementCellDelegate> delegate_;
  std::shared_ptr<kit::Label> stockName_, tradeTime_;
  std::shared_ptr<JQBorderLable> amount_, holdingDays_, status_;
  std::shared_ptr<JQStockPriceLabel> profit_;
};

class JQSettlementOutput {
public:
  virtual ~JQSettlementOutput() = default;
  virtual void stockOrdersLoaded(JQStockOrders orders, JQPage page) = 0;
  virtual void stockOrderLoadFailed(const std::string& code, const std::string& message) = 0;
};

class JQSettlementInput {
public:
  virtual ~JQSettlementInput() = default;
  virtual void loadStockOrdersWithPageIndex(int32_t pageIndex, int32_t pageSize) = 0;
};

class JQSettlementInteractor final : public JQInteractor<JQSettlementOutput, JQSettlementManager>,
                                     public JQSettlementInput {
public:
  void loadStockOrdersWithPageIndex(int32_t pageIndex, int32_t pageSize) override;
};

class JQSettlementViewInterface {
public:
  virtual ~JQSettlementViewInterface() = default;
  virtual void updateUIWhenStockOrdersLoaded() = 0;
  virtual void updateUIWhenNoMoreStockOrders() = 0;
  virtual void updateUIWhenStockOrdersLoadFailed(const std::string& message) = 0;
  virtual void updateUIWhenSomeSettledStockOrdersLoaded() = 0;
  virtual void updateUIWhenNoSettledStockOrders() = 0;
  // Nothing came: both refresh animations end and the load-more footer goes.
  virtual void updateUIWhenNothingLoaded() = 0;
};

class JQSettlementPresenter final : public JQPresenter<JQSettlementViewInterface, JQSettlementInput>,
                                    public JQSettlementOutput,
                                    public std::enable_shared_from_this<JQSettlementPresenter> {
public:
  JQSettlementPresenter();
  void loadStockOrdersAtFirstPage();
  // The page after the one shown, while there is one; the page moves on only with a
  // successful answer, so a failed page is asked for again.
  void loadMoreStockOrders();
  void presentStockDetail(const JQStock& stock, kit::NavigationStack& navigation);
  const JQStockOrders& stockOrders() const { return stockOrders_; }
  const JQPage& page() const { return page_; }
  const std::shared_ptr<JQOrderDetailWireframe>& orderDetailWireframe() const { return orderDetailWireframe_; }

  void stockOrdersLoaded(JQStockOrders orders, JQPage page) override;
  void stockOrderLoadFailed(const std::string& code, const std::string& message) override;

private:
  JQStockOrders stockOrders_;
  JQPage page_ = JQPage::defaultPage();
  std::shared_ptr<JQOrderDetailWireframe> orderDetailWireframe_;
};

class JQSettlementViewController final : public JQMainViewController,
                                         public JQEventHandling<JQSettlementPresenter>,
                                         public JQSettlementViewInterface,
                                         public JQSettlementCellDelegate,
                                         public kit::TableDataSource,
                                         public kit::TableDelegate {
public:
  using JQMainViewController::JQMainViewController;
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<kit::View>& emptyView() const { return emptyView_; }

  void loadFirstPage();

  void updateUIWhenStockOrdersLoaded() override;
  void updateUIWhenNoMoreStockOrders() override;
  void updateUIWhenStockOrdersLoadFailed(const std::string& message) override;
  void updateUIWhenSomeSettledStockOrdersLoaded() override;
  void updateUIWhenNoSettledStockOrders() override;
  void updateUIWhenNothingLoaded() override;
  void viewStockFromCell(JQSettlementCell& cell) override;

  int numberOfRows(kit::TableView&, int) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return 80; }
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  // The settlement dot lit says settled orders came that the list has not shown: it
  // asks for its first page as it comes, as a pull would.
  void viewWillAppear(bool animated) override;

private:
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::View> emptyView_;
};

class JQSettlementWireframe final : public JQMainWireframe {
public:
  std::string viewControllerId() const override { return "JQSettlementViewController"; }
  void configureDependenciesForViewController(const std::shared_ptr<JQMainViewController>& screen) override;
};

}  // namespace stock
