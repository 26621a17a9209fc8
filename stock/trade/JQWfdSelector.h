#pragma once
// The scheme selector: the catalogue of financed schemes (holding periods, each with
// its amounts, each with its deposits), the screen that picks one for a stock, the
// confirmation view that slides up over the window with the live price and share
// count, and the buy ("/stock/buy"). A buy needs whole lots of 100 shares, a signed-in
// and real-name authenticated member, and deposit plus fee within the available
// balance; each refusal says why.
#include "kit/core/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "stock/foundation/JQStock.h"
#include "stock/screen/JQModule.h"
#include "stock/screen/JQMyViewController.h"
#include "stock/views/JQMoneyOutcome.h"

#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kit {
class NavigationStack;
class ImageView;
}  // namespace kit

namespace stock {

class JQColorButton;
class JQStockPriceLabel;
class JQWaitView;

struct JQWfdSchemeMargin {
  int32_t wfdSchemeId = 0;
  int32_t margin = 0;
  std::string marginLabel;
  double fee = 0;
  double stopLossPer = 0;
  int32_t extensionDays = 0;
};
struct JQWfdSchemeAmount {
  int32_t amount = 0;
  std::string amountLabel;
  std::vector<std::shared_ptr<const JQWfdSchemeMargin>> margins;
};
struct JQWfdScheme {
  int32_t holdingDays = 0;
  std::string holdingDaysLabel;
  std::string terminatedTime;
  std::vector<std::shared_ptr<const JQWfdSchemeAmount>> amounts;
};
using JQWfdSchemes = std::vector<std::shared_ptr<const JQWfdScheme>>;

// The catalogue of a "/wfdSchemes" answer ("items"); nulls and missing keys read as
// empty lists, 0 and no text.
JQWfdSchemes jqParseWfdSchemes(const nlohmann::json& response);
// Whole lots of 100 shares the amount buys at the price; 0 without a price (a price of
// 0 or below buys nothing, it is never divided by).
int64_t jqWfdShareCount(double amount, double price);
// Height of an option row: rows of perRow buttons, 35 points each, plus base; 100 for
// no options.
double jqWfdOptionRowHeight(size_t options, size_t perRow, double base);

// The selector's view record: the stock, the catalogue and the choice in it, and the
// buy intent from the latest price. Lives on the main thread.
class JQWfdSelectorVO final {
public:
  JQStock stock;
  double intentPrice = 0;
  int64_t intentQuantity = 0;

  const JQWfdSchemes& schemes() const { return schemes_; }
  // The first period, its first amount and that amount's first deposit are chosen.
  void setSchemes(JQWfdSchemes schemes);
  const JQWfdScheme* selectedScheme() const { return scheme_; }
  const JQWfdSchemeAmount* selectedSchemeAmount() const { return amount_; }
  const JQWfdSchemeMargin* selectedSchemeMargin() const { return margin_; }
  // Another period chooses its first amount and deposit; the same one changes nothing.
  void setSelectedScheme(const JQWfdScheme* scheme);
  void setSelectedSchemeAmount(const JQWfdSchemeAmount* amount);
  void setSelectedSchemeMargin(const JQWfdSchemeMargin* margin) { margin_ = margin; }

  size_t holdingDaysCount() const { return schemes_.size(); }
  size_t currentAmountCount() const { return scheme_ ? scheme_->amounts.size() : 0; }
  size_t currentStopLossCount() const { return amount_ ? amount_->margins.size() : 0; }
  // Deposit plus fee of the chosen deposit, in yuan.
  double amountNeeded() const { return margin_ ? margin_->margin + margin_->fee : 0.0; }
  // Latest price from the market centre (0 without one) and the lots it buys.
  void updateBuyIntentData();

private:
  JQWfdSchemes schemes_;
  const JQWfdScheme* scheme_ = nullptr;
  const JQWfdSchemeAmount* amount_ = nullptr;
  const JQWfdSchemeMargin* margin_ = nullptr;
};

class JQWfdSelectorManager {
public:
  virtual ~JQWfdSelectorManager() = default;
  void loadWfdSchemes(JQApiCallback completion);
  void requestToBuyStock(const JQStock& stock, int64_t quantity, double price, int32_t wfdSchemeId,
                         JQApiCallback completion);
  // The first page of the member's held orders, newest first.
  void loadHoldingOrders(JQApiCallback completion);

private:
  JQApi jqApi_;
};

class JQWfdSelectorInteractorOutput {
public:
  virtual ~JQWfdSelectorInteractorOutput() = default;
  virtual void wfdSchememsLoaded(JQWfdSchemes schemes) = 0;
  virtual void wfdSchememsLoadFailed(const std::string& code, const std::string& message) = 0;
  virtual void userProfileLoaded() = 0;
  virtual void buyStockRequested() = 0;
  virtual void buyStockRequestFailed(const std::string& code, const std::string& message) = 0;
  // No answer came to the buy: the message says it is being looked up (the buy is never
  // sent again blind).
  virtual void buyStockOutcomeUnknown(const std::string& message) = 0;
};

class JQWfdSelectorInteractorInput {
public:
  virtual ~JQWfdSelectorInteractorInput() = default;
  virtual void loadWfdSchemems() = 0;
  virtual void loadUserProfile() = 0;
  virtual void requestToBuyStock(const JQStock& stock, int64_t quantity, double price, int32_t wfdSchemeId) = 0;
};

class JQWfdSelectorInteractor final : public JQInteractor<JQWfdSelectorInteractorOutput, JQWfdSelectorManager>,
                                      public JQWfdSelectorInteractorInput {
public:
  void loadWfdSchemems() override;
  void loadUserProfile() override;
  // Notes the newest held order, then sends the buy. When its answer is lost, the
  // holdings are looked up for a newer order of the stock; while the outcome is not
  // known a buy looks them up first, also from a selector opened later or after the
  // application was opened again (what the lookup needs is kept in the module's
  // database): found, it is said made; not shown, nothing goes out while the earlier buy
  // may still arrive (the partner would carry out both), and the person is told from
  // when a new buy may go; after that, a lookup that still does not show it lets it go.
  void requestToBuyStock(const JQStock& stock, int64_t quantity, double price, int32_t wfdSchemeId) override;
  bool buyOutcomeUnknown() { return outcome().outcomeUnknown(); }
  // The buy as a money request (made on first use).
  JQMoneyOutcome& outcome();

private:
  struct Buy {
    JQStock stock;
    int64_t quantity = 0;
    double price = 0;
    int32_t wfdSchemeId = 0;
  };
  // The buy on its way and the newest held order before it was sent (a newer order of
  // its stock is the buy's).
  struct Sent {
    Buy buying;
    int64_t newestHeldBefore = 0;
    friend void to_json(nlohmann::json& out, const Sent& sent) {
      const auto& b = sent.buying;
      out = {{"stockMarket", b.stock.stockMarket}, {"stockCode", b.stock.stockCode},
             {"stockName", b.stock.stockName},     {"quantity", b.quantity},
             {"price", b.price},                   {"wfdSchemeId", b.wfdSchemeId},
             {"newestHeldBefore", sent.newestHeldBefore}};
    }
    friend void from_json(const nlohmann::json& in, Sent& sent) {
      auto& b = sent.buying;
      b.stock = JQStock::instanceWithMarket(jqvalue::intValue(jqvalue::field(in, "stockMarket")),
                                            jqvalue::string(in, "stockCode"));
      b.stock.stockName = jqvalue::string(in, "stockName");
      b.quantity = jqvalue::longValue(jqvalue::field(in, "quantity"));
      b.price = jqvalue::doubleValue(jqvalue::field(in, "price"));
      b.wfdSchemeId = jqvalue::intValue(jqvalue::field(in, "wfdSchemeId"));
      sent.newestHeldBefore = jqvalue::longValue(jqvalue::field(in, "newestHeldBefore"));
    }
  };
  std::shared_ptr<JQMoneyOutcome> outcome_;
  std::shared_ptr<JQKeptOutcome<Sent>> sent_;
  // The buy last confirmed.
  Buy asked_;
};

class JQWfdSelectorViewInterface {
public:
  virtual ~JQWfdSelectorViewInterface() = default;
  virtual void updateUIWhenWfdSchemesLoaded() = 0;
  virtual void updateUIWhenUserInfoUpdated() = 0;
  virtual void updateUIWhenPrepareBuyStock() = 0;
  virtual void updateUIWhenBuyRequested() = 0;
  virtual void updateUIWhenBuyRequestFailed(const std::string& message) = 0;
  virtual void updateUIWhenNotInTradingTime() = 0;
  virtual void updateUIWhenReadyForTrading() = 0;
};

class JQWfdSelectorConfirmBuyView;

class JQWfdSelectorPresenter final : public JQPresenter<JQWfdSelectorViewInterface, JQWfdSelectorInteractorInput>,
                                     public JQWfdSelectorInteractorOutput,
                                     public std::enable_shared_from_this<JQWfdSelectorPresenter> {
public:
  JQWfdSelectorVO& vo() { return vo_; }
  void updateStockOfVO(const JQStock& stock) { vo_.stock = stock; }
  void loadWfdSchemems();
  void updateUserAmountInfo();
  // The buy guide over the view, once per member on the device.
  void addGuideInViewIfNeeded(kit::View& view);
  bool guidNeededShown();
  void removeImageView();
  const std::shared_ptr<kit::ImageView>& imgV() const { return imgV_; }
  // The agreement while it has not been confirmed; whether it was presented.
  bool presentProtocolExplainIfNeededInViewController(kit::Screen& screen);
  void presentConfirmBuyViewInViewController(kit::Screen& screen);
  // The confirmation's buy: the checks in order, then the request.
  void confirmBuyStockFromWfdSelectorConfirmBuyView(JQWfdSelectorConfirmBuyView& view);

  void wfdSchememsLoaded(JQWfdSchemes schemes) override;
  void wfdSchememsLoadFailed(const std::string&, const std::string&) override {}
  void userProfileLoaded() override;
  void buyStockRequested() override;
  void buyStockRequestFailed(const std::string& code, const std::string& message) override;
  void buyStockOutcomeUnknown(const std::string& message) override;

  static std::string guideKey(int32_t memberId);

private:
  JQWfdSelectorVO vo_;
  std::shared_ptr<kit::ImageView> imgV_;
};

// The confirmation over the window: stock, amount, period, live price and shares.
class JQWfdSelectorConfirmBuyView final : public kit::View {
public:
  static constexpr double kHiddenOffset = -340;
  static constexpr double kPanelHeight = 300;

  explicit JQWfdSelectorConfirmBuyView(kit::Rect frame = {});
  ~JQWfdSelectorConfirmBuyView() override;
  std::string_view kind() const override { return "JQWfdSelectorConfirmBuyView"; }

  // Shows a new confirmation in the container (replacing an older one there), following
  // the prices while shown.
  static std::shared_ptr<JQWfdSelectorConfirmBuyView> showInView(kit::View& container,
                                                                std::weak_ptr<JQWfdSelectorPresenter> delegate);
  void setVo(JQWfdSelectorVO* vo);
  JQWfdSelectorVO* vo() const { return vo_; }
  void updateUI();
  void buyAction();
  void closeAction();

  double contentBottom() const { return contentBottom_; }
  const std::shared_ptr<kit::View>& back() const { return back_; }
  const std::shared_ptr<kit::Label>& stockName() const { return stockName_; }
  const std::shared_ptr<kit::Label>& holdingDays() const { return holdingDays_; }
  const std::shared_ptr<kit::Label>& amount() const { return amount_; }
  const std::shared_ptr<kit::Label>& intentCount() const { return intentCount_; }
  const std::shared_ptr<JQStockPriceLabel>& stockPrice() const { return stockPrice_; }
  const std::shared_ptr<kit::Button>& buyButton() const { return buyButton_; }
  const std::shared_ptr<kit::Button>& closeButton() const { return closeButton_; }

  void didMoveToWindow() override;

private:
  void setContentBottom(double offset);
  void endSubscription();

  JQWfdSelectorVO* vo_ = nullptr;
  std::weak_ptr<JQWfdSelectorPresenter> delegate_;
  double contentBottom_ = kHiddenOffset;
  bool closing_ = false;
  std::shared_ptr<kit::View> back_, panel_;
  std::shared_ptr<kit::Label> stockName_, holdingDays_, amount_, intentCount_;
  std::shared_ptr<JQStockPriceLabel> stockPrice_;
  std::shared_ptr<kit::Button> buyButton_, closeButton_;
  kit::ObserverId priceObserver_ = 0;
};

// ---- Option cells ---------------------------------------------------------------------

// One option of a grid: it stands for one entry of the catalogue (its payload, not owned).
// Grey title and border; red title, red border and the corner mark when selected.
class JQWfdSchemeButton final : public kit::Button {
public:
  using Payload = std::variant<std::monostate, const JQWfdScheme*, const JQWfdSchemeAmount*, const JQWfdSchemeMargin*>;
  explicit JQWfdSchemeButton(kit::Rect frame = {});
  static std::shared_ptr<JQWfdSchemeButton> make(kit::Rect frame = {}) {
    return std::make_shared<JQWfdSchemeButton>(frame);
  }
  std::string_view kind() const override { return "JQWfdSchemeButton"; }
  const Payload& payload() const { return payload_; }
  void setPayload(Payload payload) { payload_ = payload; }
  void setSelected(bool selected) override;

private:
  Payload payload_;
};

class JQWfdAmountCell;
class JQWfdHoldingDaysCell;
class JQWfdStopLossCell;

class JQWfdAmountCellDelegate {
public:
  virtual ~JQWfdAmountCellDelegate() = default;
  virtual void selectWfdSchemeAmount(const JQWfdSchemeAmount* amount, JQWfdAmountCell& cell) = 0;
};
class JQWfdHoldingDaysCellDelegate {
public:
  virtual ~JQWfdHoldingDaysCellDelegate() = default;
  virtual void selectWfdScheme(const JQWfdScheme* scheme, JQWfdHoldingDaysCell& cell) = 0;
};
class JQWfdStopLossCellDelegate {
public:
  virtual ~JQWfdStopLossCellDelegate() = default;
  virtual void selectWfdSchemeMargin(const JQWfdSchemeMargin* margin, JQWfdStopLossCell& cell) = 0;
  virtual void viewInvestProtocolFromCell(JQWfdStopLossCell& cell) = 0;
  virtual void viewTradePricinpleFromCell(JQWfdStopLossCell& cell) = 0;
};

// What the three option cells share: the view record they show (not owned) and the
// view the button grid goes into. A cell keeps nothing else: setting the record fills its
// labels and builds its grid afresh.
class JQWfdOptionCell : public kit::TableCell {
public:
  JQWfdSelectorVO* vo() const { return vo_; }
  void setVo(JQWfdSelectorVO* vo);
  const std::shared_ptr<kit::View>& btnsPlaceholder() const { return btnsPlaceholder_; }
  void layoutSubviews() override;
  // The buttons' tap targets: each cell answers its own.
  virtual void amtTapped(JQWfdSchemeButton&) {}
  virtual void schemeTapped(JQWfdSchemeButton&) {}
  virtual void marginTapped(JQWfdSchemeButton&) {}

protected:
  explicit JQWfdOptionCell(const char* identifier);
  // Fills the cell's labels from the record.
  virtual void fillLabels() {}
  // Builds the grid: no buttons unless the guard holds.
  virtual void reCreateWfdSchemeButtons() = 0;
  // Lays out the buttons of the options, c columns, each tapping into tapped.
  template <class Option>
  void placeButtons(const std::vector<std::shared_ptr<const Option>>& options, size_t columns, const Option* current,
                    const std::function<std::string(const Option&)>& caption,
                    void (JQWfdOptionCell::*tapped)(JQWfdSchemeButton&));
  // Where the grid lies in a cell of this height.
  virtual kit::Rect placeholderFrame(double width, double height) const = 0;
  std::shared_ptr<kit::Label> label(kit::Rect frame, std::string text, double size = 13,
                                    kit::Color color = kit::Color::white(0.4));

private:
  JQWfdSelectorVO* vo_ = nullptr;
  std::shared_ptr<kit::View> btnsPlaceholder_;
};

class JQWfdAmountCell final : public JQWfdOptionCell {
public:
  static constexpr const char* kReuseIdentifier = "JQWfdAmountCell";
  JQWfdAmountCell();
  std::string_view kind() const override { return kReuseIdentifier; }
  void setDelegate(std::weak_ptr<JQWfdAmountCellDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<kit::Label>& stockCount() const { return stockCount_; }
  const std::shared_ptr<kit::Label>& useRatio() const { return useRatio_; }
  const std::shared_ptr<kit::Label>& assureAmount() const { return assureAmount_; }
  const std::shared_ptr<kit::Label>& fee() const { return fee_; }

private:
  void fillLabels() override;
  void reCreateWfdSchemeButtons() override;
  kit::Rect placeholderFrame(double width, double height) const override;
  void amtTapped(JQWfdSchemeButton& button) override;
  std::weak_ptr<JQWfdAmountCellDelegate> delegate_;
  std::shared_ptr<kit::Label> stockCount_, useRatio_, assureAmount_, fee_;
};

class JQWfdHoldingDaysCell final : public JQWfdOptionCell {
public:
  static constexpr const char* kReuseIdentifier = "JQWfdHoldingDaysCell";
  JQWfdHoldingDaysCell();
  std::string_view kind() const override { return kReuseIdentifier; }
  void setDelegate(std::weak_ptr<JQWfdHoldingDaysCellDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<kit::Label>& expiredTime() const { return expiredTime_; }
  const std::shared_ptr<kit::Label>& delayTimes() const { return delayTimes_; }
  void layoutSubviews() override;

private:
  void fillLabels() override;
  void reCreateWfdSchemeButtons() override;
  kit::Rect placeholderFrame(double width, double height) const override;
  void schemeTapped(JQWfdSchemeButton& button) override;
  std::weak_ptr<JQWfdHoldingDaysCellDelegate> delegate_;
  std::shared_ptr<kit::Label> expiredCaption_, expiredTime_, delayCaption_, delayTimes_;
};

class JQWfdStopLossCell final : public JQWfdOptionCell {
public:
  static constexpr const char* kReuseIdentifier = "JQWfdStopLossCell";
  JQWfdStopLossCell();
  std::string_view kind() const override { return kReuseIdentifier; }
  void setDelegate(std::weak_ptr<JQWfdStopLossCellDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<kit::Label>& investProtocol() const { return investProtocol_; }
  const std::shared_ptr<kit::Label>& tradePricinple() const { return tradePricinple_; }
  const std::shared_ptr<kit::Button>& checked() const { return checked_; }
  void viewInvestProtocol();
  void viewTradePricinple();
  void layoutSubviews() override;

private:
  void reCreateWfdSchemeButtons() override;
  kit::Rect placeholderFrame(double width, double height) const override;
  void marginTapped(JQWfdSchemeButton& button) override;
  std::weak_ptr<JQWfdStopLossCellDelegate> delegate_;
  std::shared_ptr<kit::Label> readCaption_, investProtocol_, tradePricinple_;
  std::shared_ptr<kit::Button> checked_;
};

class JQWfdSelectorController final : public JQMyViewController,
                                      public JQEventHandling<JQWfdSelectorPresenter>,
                                      public JQWfdSelectorViewInterface,
                                      public JQWfdAmountCellDelegate,
                                      public JQWfdHoldingDaysCellDelegate,
                                      public JQWfdStopLossCellDelegate,
                                      public kit::TableDataSource,
                                      public kit::TableDelegate {
public:
  explicit JQWfdSelectorController(const nlohmann::json& = {}) {}
  ~JQWfdSelectorController() override;

  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<kit::Label>& amountNeeded() const { return amountNeeded_; }
  const std::shared_ptr<kit::Label>& userAmount() const { return userAmount_; }
  const std::shared_ptr<JQColorButton>& btnNext() const { return btnNext_; }
  const std::shared_ptr<kit::Button>& helpButton() const { return helpButton_; }
  const std::shared_ptr<JQWaitView>& waitView() const { return waitView_; }

  void nextAction();
  void rtspUpdated();
  void refreshAmountNeeded();
  void selectWfdSchemeAmount(const JQWfdSchemeAmount* amount);
  void selectWfdScheme(const JQWfdScheme* scheme);
  void selectWfdSchemeMargin(const JQWfdSchemeMargin* margin);
  void viewInvestProtocol();
  void viewTradePricinple();
  // The option cells' reports.
  void selectWfdSchemeAmount(const JQWfdSchemeAmount* amount, JQWfdAmountCell&) override {
    selectWfdSchemeAmount(amount);
  }
  void selectWfdScheme(const JQWfdScheme* scheme, JQWfdHoldingDaysCell&) override { selectWfdScheme(scheme); }
  void selectWfdSchemeMargin(const JQWfdSchemeMargin* margin, JQWfdStopLossCell&) override {
    selectWfdSchemeMargin(margin);
  }
  void viewInvestProtocolFromCell(JQWfdStopLossCell&) override { viewInvestProtocol(); }
  void viewTradePricinpleFromCell(JQWfdStopLossCell&) override { viewTradePricinple(); }
  void viewHelp();

  void updateUIWhenWfdSchemesLoaded() override;
  void updateUIWhenUserInfoUpdated() override;
  void updateUIWhenPrepareBuyStock() override;
  void updateUIWhenBuyRequested() override;
  void updateUIWhenBuyRequestFailed(const std::string& message) override;
  void updateUIWhenNotInTradingTime() override;
  void updateUIWhenReadyForTrading() override;

  int numberOfSections(kit::TableView&) override { return 4; }
  int numberOfRows(kit::TableView&, int) override { return 1; }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForHeader(kit::TableView&, int section) override { return section == 0 ? 0 : 30; }
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, int section) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

private:
  std::shared_ptr<kit::TableCell> stockCell();
  std::shared_ptr<kit::TableCell> optionCell(int section);

  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::Label> amountNeeded_, userAmount_;
  std::shared_ptr<JQColorButton> btnNext_;
  std::shared_ptr<kit::Button> helpButton_;
  std::shared_ptr<JQWaitView> waitView_;
  kit::ObserverId priceObserver_ = 0;
};

class JQWfdSelectorWireframe final {
public:
  // Builds the selector for the stock and pushes it; nothing when it cannot be loaded.
  std::shared_ptr<JQWfdSelectorController> pushWfdSelectorWithStock(const JQStock& stock,
                                                                    kit::NavigationStack& navigation);
};

// The agreement: how profits and losses are shared, links to the full texts, and the
// confirmation that is asked once ("pxhv.protocolExplainEverPresented").
inline constexpr char kJQProtocolExplainEverPresented[] = "pxhv.protocolExplainEverPresented";

// The agreement module's roles carry no behaviour beyond their wiring: the screen asks
// nothing of its presenter, and the module sends no request.
class JQProtocolExplainViewInterface {
public:
  virtual ~JQProtocolExplainViewInterface() = default;
};

class JQProtocolExplainInteractorInput {
public:
  virtual ~JQProtocolExplainInteractorInput() = default;
};

class JQProtocolExplainInteractorOutput {
public:
  virtual ~JQProtocolExplainInteractorOutput() = default;
};

class JQProtocolExplainInteractor final : public JQProtocolExplainInteractorInput {
public:
  std::shared_ptr<JQProtocolExplainInteractorOutput> output() const { return output_.lock(); }
  void setOutput(std::weak_ptr<JQProtocolExplainInteractorOutput> output) { output_ = std::move(output); }

private:
  std::weak_ptr<JQProtocolExplainInteractorOutput> output_;
};

class JQProtocolExplainPresenter final
    : public JQPresenter<JQProtocolExplainViewInterface, JQProtocolExplainInteractorInput>,
      public JQProtocolExplainInteractorOutput {};

class JQProtocolExplainViewController final : public JQMyViewController,
                                              public JQEventHandling<JQProtocolExplainPresenter>,
                                              public JQProtocolExplainViewInterface,
                                              public kit::TableDataSource,
                                              public kit::TableDelegate {
public:
  explicit JQProtocolExplainViewController(const nlohmann::json& = {}) {}
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<kit::Label>& profitLabel() const { return profitLabel_; }
  const std::shared_ptr<kit::Label>& deficitLabel() const { return deficitLabel_; }
  const std::shared_ptr<JQColorButton>& confirmButton() const { return confirmButton_; }
  void confirmBtnClick();
  void back();

  int numberOfSections(kit::TableView&) override { return 2; }
  int numberOfRows(kit::TableView&, int section) override { return section == 0 ? 2 : 4; }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath path) override;
  // The sharing texts and the two hint rows are text; only the two agreements open.
  bool canSelectRow(kit::TableView&, kit::IndexPath path) override { return path.section == 1 && path.row >= 2; }
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;
  void scrollViewDidScroll(kit::ScrollView& scrollView) override;

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::Label> profitLabel_, deficitLabel_;
  std::shared_ptr<JQColorButton> confirmButton_;
};

class JQProtocolExplainWireframe final {
public:
  // Modal inside a navigation stack of its own; nothing when the caller is not inside a
  // navigation stack.
  std::shared_ptr<JQProtocolExplainViewController> presentInViewController(kit::Screen& from, bool animated,
                                                                           const std::string& title);
  std::shared_ptr<JQProtocolExplainViewController> presentProtocolViewFormViewController(kit::Screen& from,
                                                                                         bool animated,
                                                                                         const std::string& title);
};

}  // namespace stock
