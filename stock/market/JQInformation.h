/*
 * Splits the feed into a screen, a presenter, an interactor and a manager that talk mostly through
 * abstract interfaces. The screen calls the presenter, the presenter asks for a page through
 * JQInformationInput, and the answer returns through JQInformationOutput. The presenter holds the
 * trades and the current page, which the screen reads back when JQInformationViewInterface tells
 * it that something changed. Taps travel the other way: a cell reports to its delegate, the
 * screen, and the presenter has the methods that open the next screen. The wireframe's part is to
 * connect these objects for a given screen.
 */
#pragma once
// The trade information feed, the module's fourth tab: members' trades, newest first,
// page by page ("/stock/trade/info", no member token), a buy row (75 points, with a buy
// button that opens the scheme selector) or a sell row (95 points, with the profit).
// The stock name or amount of a row opens the stock's detail. A load-more asks for the
// page after the one shown; the page moves on only with a successful reply, so a
// failed page is asked for again.
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TableView.h"
#include "stock/foundation/JQPage.h"
#include "stock/foundation/JQStock.h"
#include "stock/screen/JQMainViewController.h"
#include "stock/screen/JQMainWireframe.h"
#include "stock/screen/JQModule.h"
#include "stock/views/JQBorderLable.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kit {
class NavigationStack;
}

namespace stock {

struct JQInformation {
  int32_t id = 0;
  int32_t stockMarket = 0;
  std::string stockCode;
  std::string stockName;
  int32_t memberId = 0;
  std::string nickName;
  std::string tradeType;
  // Held as text, unlike profit, so it can be shown as it is but must be parsed before any
  // arithmetic or numeric comparison.
  std::string amount;
  std::string amountLabel;
  double profit = 0.0;
  std::string tradeTime;
  bool expert = false;

  static JQInformation parse(const nlohmann::json& item);
  // Only the exact text "B" counts as a buy. An empty tradeType, a lower-case "b" or any other
  // value gives false, so code that branches on this treats all of those like a sell.
  bool isBuy() const { return tradeType == "B"; }
  // Returned by value, so the stock stays usable after the trade it came from has been replaced by
  // a reload.
  JQStock copyStock() const;
};

class JQInformationManager {
public:
  virtual ~JQInformationManager() = default;
  // The call returns nothing, so its outcome can reach the caller only through the completion.
  void loadTradeInformationsWithPageIndex(int32_t pageIndex, int32_t pageSize, JQApiCallback completion);

private:
  JQApi api_;
};

class JQInformationInput {
public:
  virtual ~JQInformationInput() = default;
  virtual void loadTradeInformationWithPageIndex(int32_t pageIndex, int32_t pageSize) = 0;
};

class JQInformationOutput {
public:
  virtual ~JQInformationOutput() = default;
  // The list is passed by value, so the receiver owns it and may move the trades out. The page
  // travels with it, so the receiver need not remember which page it had asked for.
  virtual void tradeInformationLoaded(std::vector<JQInformation> informations, JQPage page) = 0;
  virtual void tradeInformationLoadFailed(const std::string& code, const std::string& message) = 0;
};

// Apart from the failure message these calls carry no data: the screen has to read the trades from
// the presenter. The presenter's list and page must therefore be up to date before one of them is
// made.
class JQInformationViewInterface {
public:
  virtual ~JQInformationViewInterface() = default;
  virtual void updateUIWhenInformationsLoaded() = 0;
  virtual void updateUIWhenNothingLoaded() = 0;
  virtual void updateUIWhenSomethingLoaded() = 0;
  virtual void updateUIWhenNoMoreInformations() = 0;
  virtual void updateUIWhenInformationsLoadFailed(const std::string& message) = 0;
};

class JQInformationInteractor final : public JQInteractor<JQInformationOutput, JQInformationManager>,
                                      public JQInformationInput {
public:
  void loadTradeInformationWithPageIndex(int32_t pageIndex, int32_t pageSize) override;
};

// Must be owned by a shared_ptr: on an object that is not, shared_from_this throws and
// weak_from_this gives an empty pointer.
class JQInformationPresenter final : public JQPresenter<JQInformationViewInterface, JQInformationInput>,
                                     public JQInformationOutput,
                                     public std::enable_shared_from_this<JQInformationPresenter> {
public:
  void loadInformationsAtFirstPage();
  void loadMoreInformations();
  void presentStockDetailWithStock(const JQStock& stock, kit::Screen& from);
  void presentWfdSchemeSelectorWithStock(const JQStock& stock, kit::Screen& from);

  void tradeInformationLoaded(std::vector<JQInformation> informations, JQPage page) override;
  void tradeInformationLoadFailed(const std::string& code, const std::string& message) override;

  // Refers to the presenter's own list, so a reference or iterator taken from it may dangle once
  // another page arrives. Copy a trade that has to outlive the current call.
  const std::vector<JQInformation>& informations() const { return informations_; }
  const JQPage& page() const { return page_; }

private:
  std::vector<JQInformation> informations_;
  // Starts from the default page, so page() has a defined value before any reply has come.
  JQPage page_ = JQPage::defaultPage();
};

// Declared ahead because the two types refer to each other: the delegate's calls take a cell, and
// the cell keeps a pointer to the delegate.
class JQInformationCell;
class JQInformationCellDelegate {
public:
  virtual ~JQInformationCellDelegate() = default;
  virtual void viewStockFromCell(JQInformationCell& cell) = 0;
  virtual void buyStockFromCell(JQInformationCell& cell) = 0;
};

// One trade of the feed, from the interface file "JQInformationCell": the buy row at
// index 0 (JQBuyInformationCell), the sell row at index 1 (JQSellInformationCell).
class JQInformationCell : public kit::TableCell {
public:
  // Neither row type overrides this, so a buy row and a sell row report the same kind; it cannot
  // be used to tell them apart.
  std::string_view kind() const override { return "JQInformationCell"; }

  const JQInformation& information() const { return information_; }
  void setInformation(JQInformation information);
  // Held weakly because the delegate is the screen, which owns the table that shows the cells; a
  // strong pointer here could keep them all alive in a circle. The delegate may thus be gone when
  // a tap comes, and delegate() must be locked and checked before use.
  void setDelegate(std::weak_ptr<JQInformationCellDelegate> delegate) { delegate_ = std::move(delegate); }
  // Both row types override this to fill their extra view. A call from the base constructor would
  // run only this version, as the derived part does not exist yet.
  virtual void updateData();
  void viewStockAction();

  const std::shared_ptr<JQBorderLable>& tradeTime() const { return tradeTime_; }
  const std::shared_ptr<kit::Label>& nickName() const { return nickName_; }
  const std::shared_ptr<kit::Label>& amount() const { return amount_; }
  const std::shared_ptr<kit::Label>& stockName() const { return stockName_; }
  const std::shared_ptr<kit::Label>& stockCode() const { return stockCode_; }
  const std::shared_ptr<kit::ImageView>& expertBadge() const { return expertBadge_; }

  void layoutSubviews() override;

protected:
  // Protected, so a row can be made only through a derived type, which says whether it is a buy
  // and under which identifier it goes.
  JQInformationCell(bool buy, std::string identifier);
  std::weak_ptr<JQInformationCellDelegate> delegate() const { return delegate_; }

private:
  JQInformation information_;
  std::weak_ptr<JQInformationCellDelegate> delegate_;
  std::shared_ptr<JQBorderLable> tradeTime_;
  std::shared_ptr<kit::Label> nickName_, amount_, stockName_, stockCode_;
  std::shared_ptr<kit::ImageView> expertBadge_;
};

// A buy: "买入…实盘" and the buy button.
class JQBuyInformationCell final : public JQInformationCell {
public:
  // The default argument lets the row be built with no JSON at all, and explicit keeps a JSON
  // value from turning into a cell unnoticed.
  explicit JQBuyInformationCell(const nlohmann::json& = {});
  void updateData() override;
  void buyAction();
  const std::shared_ptr<kit::Button>& buyButton() const { return buyButton_; }
  void layoutSubviews() override;

private:
  std::shared_ptr<kit::Button> buyButton_;
};

// A sell: "卖出…实盘" and the trade's profit.
class JQSellInformationCell final : public JQInformationCell {
public:
  explicit JQSellInformationCell(const nlohmann::json& = {});
  void updateData() override;
  const std::shared_ptr<kit::Label>& profit() const { return profit_; }
  void layoutSubviews() override;

private:
  std::shared_ptr<kit::Label> profit_;
};

// One object plays several parts: view for the presenter, delegate for the cells, and data source
// and delegate for the table. Whoever holds it in one of these parts should do so weakly if the
// screen owns them in turn.
class JQInformationViewController final : public JQMainViewController,
                                          public JQEventHandling<JQInformationPresenter>,
                                          public JQInformationViewInterface,
                                          public JQInformationCellDelegate,
                                          public kit::TableDataSource,
                                          public kit::TableDelegate {
public:
  using JQMainViewController::JQMainViewController;

  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<kit::View>& emptyView() const { return emptyView_; }
  void addTableViewHeader();
  void addTableViewFooter();

  void updateUIWhenInformationsLoaded() override;
  void updateUIWhenNothingLoaded() override;
  void updateUIWhenSomethingLoaded() override;
  void updateUIWhenNoMoreInformations() override;
  void updateUIWhenInformationsLoadFailed(const std::string& message) override;

  void viewStockFromCell(JQInformationCell& cell) override;
  void buyStockFromCell(JQInformationCell& cell) override;

  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  // A piece of news acts through its own buttons: the row itself opens nothing.
  bool canSelectRow(kit::TableView&, kit::IndexPath) override { return false; }
  // Has to pick the height by the same trade that cellForRow uses for this path; if the two
  // disagree, a sell row is laid out in a buy row's 75 points, or the reverse.
  double heightForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForHeader(kit::TableView&, int) override { return 40; }
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, int section) override;

protected:
  void viewDidLoad() override;

private:
  void endRefreshing();
  // Null until the views are built, and tableView() and emptyView() hand out that null, so an
  // update that may come early has to check first.
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::View> emptyView_;
};

class JQInformationWireframe final : public JQMainWireframe {
public:
  std::string viewControllerId() const override { return "JQInformationViewController"; }
  // The screen arrives as the base type, which does not show the feed's presenter link, so it has
  // to be narrowed to JQInformationViewController before it can be wired.
  void configureDependenciesForViewController(const std::shared_ptr<JQMainViewController>& screen) override;
};

}  // namespace stock
