#pragma once
// One scheme order in full ("/stockOrder/%ld/detail": buy order, main order, scheme,
// sell orders), its live profit and the split of it (the member 0.8 of a gain; a loss
// is the deposit's first, the investor's beyond it), the sale of the whole holding at
// the latest price, and objections to the buy or the sale on the trade's own day (its
// month and day on the device's clock), with the screen that takes one or shows it
// with its reply.
#include "kit/core/NotificationCenter.h"
#include "kit/core/Timer.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextView.h"
#include "stock/foundation/JQStockManager.h"
#include "stock/foundation/JQStockOrder.h"
#include "stock/screen/JQModule.h"
#include "stock/screen/JQMyViewController.h"

#include "stock/views/JQMoneyOutcome.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace stock {

class JQColorButton;
class JQWaitView;

struct JQOrderBuyOrder {
  int32_t objectionId = 0, buyOrderId = 0;
  double priceOfBuy = 0;
  int32_t quantityOfBuy = 0, reasonOfBuy = 0;
  std::optional<std::string> reasonOfBuyLabel, orderTime, statusName;
  int32_t status = 0;
};
struct JQOrderMainOrder {
  int32_t mainOrderId = 0;
  std::optional<std::string> mainOrderNo, stockCode, stockName, orderTime, terminatedTime, statusName, partner, investor;
  int32_t stockMarket = 0, terminatedDate = 0, quantityOfHold = 0, status = 0;
  bool sellable = false;
  double amountOfSell = 0, partnerProfit = 0, investorProfit = 0, profit = 0, partnerRatio = 0, investorRatio = 0;
  int32_t remainExtensionDays = 0, extensionStatus = 0, extensionId = 0, statusOfDividends = 0;
  double amountOfDividends = 0;
};
struct JQOrderWfdScheme {
  int32_t ID = 0, amount = 0, margin = 0, holdingDays = 0;
  std::optional<std::string> amountLabel, marginLabel, holdingDaysLabel;
  double fee = 0, stopLossPer = 0;
};
struct JQOrderSellOrders {
  int32_t objectionId = 0, sellOrderId = 0, quantityOfSell = 0, reasonOfSell = 0, status = 0;
  double priceOfSell = 0;
  std::optional<std::string> reasonOfSellLabel, orderTime, statusName;
};

// The four parts of a detail answer; a part the answer lacks is absent.
struct JQOrderDetailModels {
  std::optional<JQOrderBuyOrder> buyOrder;
  std::optional<JQOrderMainOrder> mainOrder;
  std::optional<JQOrderWfdScheme> wfdScheme;
  std::optional<JQOrderSellOrders> sellOrders;
  static JQOrderDetailModels parseOrderDetailWithDictionary(const nlohmann::json& response);
};

// The detail as the screens show it.
class JQOrderDetailVO final {
public:
  JQOrderDetailVO() = default;
  explicit JQOrderDetailVO(const JQOrderDetailModels& models);

  std::optional<JQOrderMainOrder> mainOrder;
  std::optional<JQOrderBuyOrder> buyOrder;
  std::optional<JQOrderWfdScheme> schemeOrder;
  std::string stockName, stockCode, orderNo, orderStatus, partner, investor;
  int32_t status = 0;
  bool sellable = false;
  std::string amount, holdingType, quantityOfHold, margin, stopLossPer, terminatedTime, priceOfBuy, buyOrderTime,
      reasonOfBuyLabel, priceOfSell, reasonOfSellLabel, sellOrderTime, mainOrderId, buyOrderId, sellOrderId,
      buyObjectionId, sellObjectionId, objectionStyle;
  bool isSuspended = false;
  std::optional<std::string> profitLossScale, partnerProfit, investorProfit;

  // The live profit and its split from the market centre's latest price.
  void calculateTradeProfit();
  // The same from a given price record (nothing: no usable price).
  void calculateTradeProfitWithPrice(double price, double openPx);
  static std::string transformsymbolStringWithValue(double value);
};

class JQOrderDetailManager {
public:
  virtual ~JQOrderDetailManager() = default;
  void findOrderDetailWithOrderId(int64_t orderId, JQApiCallback completion);
  JQStockManager& tradeManager() { return tradeManager_; }

private:
  JQApi api_;
  JQStockManager tradeManager_;
};

// The terms a sale goes out with: the quantity held and the price; nothing when there
// is no price to sell at (nothing is sent then, the text says why).
struct JQSaleTerms {
  int64_t quantity = 0;
  double price = 0;
};

// What an order's status says of a sale asked for it: still held (not taken), selling
// or beyond (taken), or nothing to go by (no status, an order not yet held).
enum class JQSaleState { Held, Sold, Unclear };
JQSaleState jqSaleStateOf(int32_t status);

// What a sale keeps beyond its screen: nothing to compare with (the order's own status
// tells), only whether its outcome is known.
struct JQSaleSent {
  friend void to_json(nlohmann::json&, const JQSaleSent&) {}
  friend void from_json(const nlohmann::json&, JQSaleSent&) {}
};

// The sale of one held order as a money request: sent with the terms asked when it goes
// out, looked up in the order's detail after a lost answer (the order's status still
// held: not known yet, nothing is sent again; selling or beyond: it was taken). seen gets
// every detail the lookup read. Whether its outcome is known is kept with the member and
// the order, not with the screen: the holdings and every detail screen of the order
// share it, so none of them sells an order whose sale is in doubt without looking it up
// first. A sale a lookup finds taken is told in words. unknownMessage is the message of
// the alert of an outcome that stays unknown (where else to look, from where the person is).
// Whether the signed-in member's last sale of the order has an outcome not known.
bool jqSaleInDoubt(int64_t orderId);
std::shared_ptr<JQMoneyOutcome> jqSaleOutcome(int64_t orderId, std::function<std::optional<JQSaleTerms>()> terms,
                                              JQMoneyOutcome::Screen tell,
                                              std::function<void(const JQOrderDetailModels&)> seen = {},
                                              std::string unknownMessage = kJQSellUnknownMessage);

class JQOrderDetailInteractorOutput {
public:
  virtual ~JQOrderDetailInteractorOutput() = default;
  virtual void exportRequsetSuccessWithModels(JQOrderDetailModels models) = 0;
  virtual void stockOrderSellRequestedSuccess() = 0;
  virtual void stockOrderSellRequestFailed(const std::string& code, const std::string& message) = 0;
};

class JQOrderDetailInteractorInput {
public:
  virtual ~JQOrderDetailInteractorInput() = default;
  virtual void requesetOrderFormDetailDataSourceWithOrdrId(int64_t orderId) = 0;
};

class JQOrderDetailInteractor final : public JQInteractor<JQOrderDetailInteractorOutput, JQOrderDetailManager>,
                                      public JQOrderDetailInteractorInput {
public:
  void requesetOrderFormDetailDataSourceWithOrdrId(int64_t orderId) override;
};

class JQOrderDetailInterface {
public:
  virtual ~JQOrderDetailInterface() = default;
  virtual void updateUIWhenOrderDetailRequestSuccess(const std::shared_ptr<JQOrderDetailVO>& vo) = 0;
  virtual void updateUIWhenStockOrderSellRequestFailed(const std::string& message) = 0;
  virtual void updateUIWhenSellStockOrderRequested() = 0;
};

class JQOrderDetailWireframe;

class JQOrderDetailPresenter final : public JQPresenter<JQOrderDetailInterface, JQOrderDetailInteractorInput>,
                                     public JQOrderDetailInteractorOutput,
                                     public std::enable_shared_from_this<JQOrderDetailPresenter> {
public:
  void setDetailWireframe(std::weak_ptr<JQOrderDetailWireframe> wireframe) { detailWireframe_ = std::move(wireframe); }
  void setStockOrder(JQStockOrder order) { stockOrder_ = std::move(order); }
  const std::optional<JQStockOrder>& stockOrder() const { return stockOrder_; }
  const std::shared_ptr<JQOrderDetailVO>& vo() const { return vo_; }

  void showOderDetailInfo();
  void showObjectionInteraceWithTradeType(const std::string& type);
  // Sells the whole holding at the latest price; refused without one.
  void sellStockOrder();
  // Whether the trade of that time ("MM-dd ...", without its year) was made today: the
  // month and day only: the record's trade times carry no year.
  static bool checObjectionAvailableWithTradeTime(const std::string& time);

  void exportRequsetSuccessWithModels(JQOrderDetailModels models) override;
  void stockOrderSellRequestedSuccess() override;
  void stockOrderSellRequestFailed(const std::string& code, const std::string& message) override;
  // The last sale of the order (from this screen or another) has an outcome not known:
  // its answer was lost and the order has not told yet whether it arrived.
  bool saleUnknown() const;

private:
  std::weak_ptr<JQOrderDetailWireframe> detailWireframe_;
  std::optional<JQStockOrder> stockOrder_;
  std::shared_ptr<JQOrderDetailVO> vo_;
  // The sale as a money request (made with the first sale).
  std::shared_ptr<JQMoneyOutcome> sale_;
};

class JQOrderDetailController final : public JQMyViewController,
                                      public JQEventHandling<JQOrderDetailPresenter>,
                                      public JQOrderDetailInterface {
public:
  static constexpr double kRelationshipHeight = 121;
  explicit JQOrderDetailController(const nlohmann::json& = {}) {}
  ~JQOrderDetailController() override;

  const std::shared_ptr<JQOrderDetailVO>& vo() const { return vo_; }
  kit::Label& label(const std::string& name) const { return *labels_.at(name); }
  const std::shared_ptr<JQColorButton>& sellBtn() const { return sellBtn_; }
  const std::shared_ptr<kit::View>& sellObjectionBg() const { return sellObjectionBg_; }
  const std::shared_ptr<kit::Button>& relationshipButton() const { return relationshipButton_; }
  const std::shared_ptr<kit::Button>& buyObjectionButton() const { return buyObjectionButton_; }
  const std::shared_ptr<kit::Button>& sellObjectionButton() const { return sellObjectionButton_; }
  double needHideContraint() const { return needHide_; }
  double contentViewHeight() const { return contentHeight_; }

  void showStockTradeRelationship();
  void clickSellOperate();
  void updateTradeProfit();
  void stockPriceUpdated();

  void updateUIWhenOrderDetailRequestSuccess(const std::shared_ptr<JQOrderDetailVO>& vo) override;
  void updateUIWhenStockOrderSellRequestFailed(const std::string& message) override;
  void updateUIWhenSellStockOrderRequested() override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

private:
  void layoutContent();
  std::shared_ptr<JQOrderDetailVO> vo_;
  std::map<std::string, std::shared_ptr<kit::Label>> labels_;
  std::shared_ptr<kit::ScrollView> content_;
  std::shared_ptr<kit::View> relationship_, sellObjectionBg_;
  std::shared_ptr<JQColorButton> sellBtn_;
  std::shared_ptr<kit::Button> relationshipButton_, buyObjectionButton_, sellObjectionButton_;
  std::shared_ptr<JQWaitView> wait_;
  double needHide_ = 0, contentHeight_ = 0;
  kit::ObserverId priceObserver_ = 0;
};

class JQObjectionWireframe;

class JQOrderDetailWireframe final : public std::enable_shared_from_this<JQOrderDetailWireframe> {
public:
  void presentOrderDetailFormViewController(kit::Screen& from, const JQStockOrder& order);
  void presentOjectionInterfaceWithOrderDetail(const std::shared_ptr<JQOrderDetailVO>& vo);
  void popOrderDetailInterface();
  const std::shared_ptr<JQOrderDetailController>& orderDetailController() const { return controller_; }
  // Main queue: told the order's id when a sale of it made on a detail screen is taken
  // (answered, or found taken by a lookup), so that the list that opened it shows it.
  std::function<void(int64_t orderId)> onOrderSold;

private:
  std::shared_ptr<JQOrderDetailController> controller_;
  std::shared_ptr<JQObjectionWireframe> objectionWireframe_;
};

// ---- Objections ---------------------------------------------------------------------

struct JQObjectionModels {
  std::optional<std::string> objectionSubmitTime, objectionContent, replyTime, replyContent;
  static JQObjectionModels parse(const nlohmann::json& response);
};

// The six texts of a new objection; nothing when one of them is missing.
std::optional<nlohmann::json> jqSubmitObjectionRequest(const JQOrderDetailVO& vo, const std::string& content);

class JQObjectionManager {
public:
  virtual ~JQObjectionManager() = default;
  void findOrderFormObjectionId(int64_t objectionId, JQApiCallback completion);
  void submitObjection(const nlohmann::json& request, JQApiCallback completion);
  // The order's detail: whether the trade has its objection, after a lost answer.
  JQOrderDetailManager& orderDetails() { return orderDetails_; }

private:
  JQApi api_;
  JQOrderDetailManager orderDetails_;
};

class JQObjectionInteractorOutput {
public:
  virtual ~JQObjectionInteractorOutput() = default;
  virtual void acquisitionObjectionDetailSuccess(JQObjectionModels models) = 0;
  virtual void objectionSubmitted() = 0;
  virtual void objectionSubmitFailed(const std::string& message) = 0;
};

class JQObjectionInteractorInput {
public:
  virtual ~JQObjectionInteractorInput() = default;
  virtual void acquisitionObjectionDetailWithId(int64_t objectionId) = 0;
  virtual void submitObjectionContent(const std::string& content, const JQOrderDetailVO& vo) = 0;
  // The form opens: a submission of the trade kept as not known is told (with until when
  // it may still arrive) and followed until it can no longer arrive.
  virtual void tellKeptObjection(const JQOrderDetailVO& vo) = 0;
};

class JQObjectionInteractor final : public JQInteractor<JQObjectionInteractorOutput, JQObjectionManager>,
                                    public JQObjectionInteractorInput {
public:
  void acquisitionObjectionDetailWithId(int64_t objectionId) override;
  // A submission is kept as not known (in the module's database, by its trade) from the
  // moment it goes out until an answer or the order's detail settles it. A lost answer
  // is looked up in the detail: the trade's objection there is the one submitted (the
  // partner takes one per trade); not there while it may still arrive, it stays not
  // known, told with the time, and the detail is asked again once it can no longer
  // arrive. The next submission of the trade while one is not known, also after the
  // application was opened again, looks the detail up first: submitting again is safe,
  // and a refusal as already made ("OBJECTION_EXISTS") is then the earlier one, told
  // as submitted. One found arrived answers only a submission of the same reason;
  // another reason goes as a first one does.
  void submitObjectionContent(const std::string& content, const JQOrderDetailVO& vo) override;
  void tellKeptObjection(const JQOrderDetailVO& vo) override;

private:
  void send(const nlohmann::json& request, int64_t mainOrderId, bool buySide, const std::string& content);
  // Asks the order's detail whether the trade's objection is there (nothing: no answer),
  // settling the kept one when it can; next runs on the main queue while this lives.
  void lookUpObjection(int64_t mainOrderId, bool buySide,
                       std::function<void(JQObjectionInteractor&, std::optional<bool>)> next);
  void watchObjection(int64_t mainOrderId, bool buySide);
  std::shared_ptr<kit::Timer> watch_;
};

// What the objection screen says when a submission's answer was lost and the order's
// detail does not show it yet ("%s": until when it may still arrive), and once it can no
// longer arrive and the detail still does not show it.
inline constexpr char kJQObjectionNotYetText[] = "异议提交结果未知，暂未查到，%s前仍可能送达，可再次提交";
inline constexpr char kJQObjectionNotTakenText[] = "上次异议未送达，可重新提交";

class JQObjectionInterface {
public:
  virtual ~JQObjectionInterface() = default;
  virtual void updateUIObjectionDeatil(const JQObjectionModels& models) = 0;
  virtual void updateUIWhenObjectionFailed(const std::string& message) = 0;
  // A submission is on its way (the submit button does nothing meanwhile), or is not.
  virtual void updateUIWhenObjectionSubmitting(bool running) = 0;
};

class JQObjectionPresenter final : public JQPresenter<JQObjectionInterface, JQObjectionInteractorInput>,
                                   public JQObjectionInteractorOutput,
                                   public std::enable_shared_from_this<JQObjectionPresenter> {
public:
  void setStockOrder(std::shared_ptr<JQOrderDetailVO> vo) { stockOrder_ = std::move(vo); }
  const std::shared_ptr<JQOrderDetailVO>& stockOrder() const { return stockOrder_; }
  void setObjectionWireframe(std::shared_ptr<JQObjectionWireframe> wireframe) { wireframe_ = std::move(wireframe); }
  void findObjectionDetailWithObjectionId(int64_t objectionId);
  void submitUserObjectionWithContent(const std::string& content);
  // The form opens for a trade without an objection shown.
  void tellKeptObjection();

  void acquisitionObjectionDetailSuccess(JQObjectionModels models) override;
  void objectionSubmitted() override;
  void objectionSubmitFailed(const std::string& message) override;

private:
  std::shared_ptr<JQOrderDetailVO> stockOrder_;
  std::shared_ptr<JQObjectionWireframe> wireframe_;
  // One submission at a time: set while one is on its way and once one was taken, so
  // that a second tap before the answer (or after the success, before "确定") does not
  // raise a second objection to the same trade. A failed one clears it: the reason can
  // be sent again.
  bool submitting_ = false;
};

// The objection's content: a reason to submit, or the objection with its reply.
class JQObjectionView final : public kit::View, public kit::TextViewDelegate {
public:
  static constexpr size_t kMaxUnits = 150;
  static constexpr char kPlaceholder[] = "请输⼊入您的异议理由(限150个字)....";
  JQObjectionView(kit::Rect frame, bool finished);
  std::string_view kind() const override {
    return finished_ ? "JQObjectionViewSubmitFinished" : "JQObjectionViewSubmit";
  }
  bool isFinished() const { return finished_; }
  void setModels(const JQObjectionModels& models);
  const std::shared_ptr<kit::TextView>& contentView() const { return contentView_; }
  const std::shared_ptr<JQColorButton>& submitBtn() const { return submitBtn_; }
  kit::Label& timeLab() const { return *timeLab_; }
  kit::Label& questionLab() const { return *questionLab_; }
  kit::Label& answerTime() const { return *answerTime_; }
  kit::Label& answerLab() const { return *answerLab_; }
  std::function<void(const std::string&)> submitObjectionBlock;

  bool textViewShouldChange(kit::TextView& view, kit::TextRange range, const std::string& replacement) override;

private:
  bool finished_;
  std::shared_ptr<kit::TextView> contentView_;
  std::shared_ptr<JQColorButton> submitBtn_;
  std::shared_ptr<kit::Label> timeLab_, questionLab_, answerTime_, answerLab_;
};

class JQObjectionController final : public JQMyViewController,
                                    public JQEventHandling<JQObjectionPresenter>,
                                    public JQObjectionInterface {
public:
  explicit JQObjectionController(const nlohmann::json& = {}) {}
  const std::shared_ptr<JQObjectionView>& objectionView() const { return objectionView_; }
  kit::Label& orderNo() const { return *orderNo_; }
  kit::Label& point() const { return *point_; }

  void updateUIObjectionDeatil(const JQObjectionModels& models) override;
  void updateUIWhenObjectionFailed(const std::string& message) override;
  void updateUIWhenObjectionSubmitting(bool running) override;

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<JQObjectionView> objectionView_;
  std::shared_ptr<kit::Label> orderNo_, point_;
};

class JQObjectionWireframe final : public std::enable_shared_from_this<JQObjectionWireframe> {
public:
  void presentOjectionViewFormViewController(kit::Screen& from, const std::shared_ptr<JQOrderDetailVO>& vo);
  void popOjectionInterface();
  std::shared_ptr<JQObjectionController> objectionVC() const { return objectionVC_.lock(); }

private:
  std::weak_ptr<JQObjectionController> objectionVC_;
};

}  // namespace stock
