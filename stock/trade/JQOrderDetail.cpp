/*
 * Shows one stock order, follows its profit with the market price, sells it, and takes objections
 * to its buy or its sell trade. The screen asks its presenter for the detail, the presenter asks
 * the interactor, and the answer is parsed into records and then into one JQOrderDetailVO of
 * display texts, handed back on the main thread. That object is later marked with the side in
 * question and passed to the objection form, which is built from the same kinds of parts. Sales
 * and objections each keep a named record while their outcome is unknown, and reading the order's
 * detail again settles it. The wireframes connect the parts before they push a screen, because a
 * screen asks for its data as it loads.
 */
#include "stock/trade/JQOrderDetail.h"

#include "kit/core/Dates.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/core/Text.h"
#include "kit/ui/Alert.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/Toast.h"
#include "stock/foundation/JQAlertLook.h"
#include "stock/foundation/JQApiRequest.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQValue.h"
#include "stock/views/BundleResourceLoader.h"
#include "stock/views/JQColorButton.h"
#include "stock/views/JQWaitView.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace stock {
namespace {

// Gains are red and losses green, as is usual on Chinese stock screens. odColourOf picks among
// these four by the text of a figure.
const kit::Color kOdGain = kit::Color::rgb(241, 4, 24);
const kit::Color kOdLoss = kit::Color::rgb(36, 176, 82);
const kit::Color kOdNone = kit::Color::rgb(51, 51, 51);
const kit::Color kOdZero = kit::Color::rgb(206, 206, 206);
// The statuses under which the detail offers no sale.
constexpr int32_t kOdNoSale[] = {1000, 1001, 1050, 2001, 2002, 2004, 2006, 2007, 2008, 2009, 3000, 3001, 3002};

// The format must take exactly one double. The buffer holds 63 characters and the terminator;
// snprintf cuts a longer result instead of writing past the end.
std::string odFormat(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string odNumber(long long value) { return std::to_string(value); }

// The result stays optional so that JQOrderDetailVO can choose the filler for a missing text: an
// empty string for most fields, "暂无" for those of the sale.
std::optional<std::string> odText(const nlohmann::json& object, const char* key) {
  return jqvalue::text(jqvalue::field(object, key));
}
int32_t odInt(const nlohmann::json& object, const char* key) { return jqvalue::intValue(jqvalue::field(object, key)); }
double odDouble(const nlohmann::json& object, const char* key) {
  return jqvalue::doubleValue(jqvalue::field(object, key));
}

// "yyyy-MM-dd HH:mm:ss" without its first five characters (the year and its separator):
// "MM-dd HH:mm:ss". A text of fewer than five characters stays whole.
std::string odWithoutYear(const std::optional<std::string>& time) {
  // For example "2015-03-04 10:20:30" becomes "03-04 10:20:30". The objection check relies on this
  // form, since it compares the first five characters with today's month and day. A missing time
  // gives an empty text.
  if (!time) return {};
  if (kit::utf16Length(*time) < 5) return *time;
  return kit::replaceUtf16Range(*time, {0, 5}, "").value_or(*time);
}

// Adds the label to the parent before returning it, so a caller that only needs a fixed caption
// can drop the result. Callers that change the text later keep the pointer.
std::shared_ptr<kit::Label> odLabel(kit::View& into, kit::Rect frame, std::string text = {}, double size = 13,
                                    kit::Color color = kit::Color::white(0.3)) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setFont(kit::Font::system(size));
  label->setTextColor(color);
  into.addSubview(label);
  return label;
}

// The colour follows the sign in the finished text, not the number, so the texts must carry "+"
// for a gain. "+5.00" is red, "-5.00" green, and "0.00" or an empty text gets the light grey.
kit::Color odColourOf(const std::string& text) {
  if (text.starts_with("+")) return kOdGain;
  if (text.starts_with("-")) return kOdLoss;
  if (text == "暂无") return kOdNone;
  return kOdZero;
}

void odToast(const std::string& message) {
  kit::Toast::show(message, std::chrono::milliseconds(1500), kit::Toast::Position::Bottom);
}

}  // namespace

// ---- Records ------------------------------------------------------------------------

JQOrderDetailModels JQOrderDetailModels::parseOrderDetailWithDictionary(const nlohmann::json& response) {
  // The four sections are read independently: one that is missing or is not an object leaves its
  // optional empty, and the others are still filled. Callers must therefore test each record
  // before using it.
  JQOrderDetailModels models;
  if (const nlohmann::json& b = jqvalue::field(response, "buyOrder"); b.is_object()) {
    JQOrderBuyOrder buy;
    buy.objectionId = odInt(b, "objectionId");
    buy.buyOrderId = odInt(b, "buyOrderId");
    buy.priceOfBuy = odDouble(b, "priceOfBuy");
    buy.quantityOfBuy = odInt(b, "quantityOfBuy");
    buy.reasonOfBuy = odInt(b, "reasonOfBuy");
    buy.reasonOfBuyLabel = odText(b, "reasonOfBuyLabel");
    buy.orderTime = odText(b, "orderTime");
    buy.status = odInt(b, "status");
    buy.statusName = odText(b, "statusName");
    models.buyOrder = buy;
  }
  if (const nlohmann::json& m = jqvalue::field(response, "mainOrder"); m.is_object()) {
    JQOrderMainOrder main;
    main.mainOrderId = odInt(m, "mainOrderId");
    main.mainOrderNo = odText(m, "mainOrderNo");
    main.stockMarket = odInt(m, "stockMarket");
    main.stockCode = odText(m, "stockCode");
    main.stockName = odText(m, "stockName");
    main.orderTime = odText(m, "orderTime");
    main.terminatedTime = odText(m, "terminatedTime");
    main.terminatedDate = odInt(m, "terminatedDate");
    main.quantityOfHold = odInt(m, "quantityOfHold");
    main.sellable = jqvalue::boolValue(jqvalue::field(m, "sellable"));
    main.status = odInt(m, "status");
    main.statusName = odText(m, "statusName");
    main.amountOfSell = odDouble(m, "amountOfSell");
    main.partner = odText(m, "partner");
    main.investor = odText(m, "investor");
    main.partnerProfit = odDouble(m, "partnerProfit");
    main.investorProfit = odDouble(m, "investorProfit");
    main.profit = odDouble(m, "profit");
    main.partnerRatio = odDouble(m, "partnerRatio");
    main.investorRatio = odDouble(m, "investorRatio");
    main.remainExtensionDays = odInt(m, "remainExtensionDays");
    main.extensionStatus = odInt(m, "extensionStatus");
    main.extensionId = odInt(m, "extensionId");
    main.amountOfDividends = odDouble(m, "amountOfDividends");
    main.statusOfDividends = odInt(m, "statusOfDividends");
    models.mainOrder = main;
  }
  // The key in the answer is "wfdSchema", while the member it fills is wfdScheme.
  if (const nlohmann::json& w = jqvalue::field(response, "wfdSchema"); w.is_object()) {
    JQOrderWfdScheme scheme;
    scheme.ID = odInt(w, "id");
    scheme.amount = odInt(w, "amount");
    scheme.amountLabel = odText(w, "amountLabel");
    scheme.margin = odInt(w, "margin");
    scheme.marginLabel = odText(w, "marginLabel");
    scheme.fee = odDouble(w, "fee");
    scheme.stopLossPer = odDouble(w, "stopLossPer");
    scheme.holdingDays = odInt(w, "holdingDays");
    scheme.holdingDaysLabel = odText(w, "holdingDaysLabel");
    models.wfdScheme = scheme;
  }
  // sellOrders is a list in the answer, but only its first entry is read. An empty list leaves
  // models.sellOrders empty, which the display texts turn into "暂无" and a sell order id of "0".
  if (const nlohmann::json& s = jqvalue::field(response, "sellOrders"); s.is_array() && !s.empty() && s[0].is_object()) {
    JQOrderSellOrders sell;
    sell.objectionId = odInt(s[0], "objectionId");
    sell.sellOrderId = odInt(s[0], "sellOrderId");
    sell.priceOfSell = odDouble(s[0], "priceOfSell");
    sell.quantityOfSell = odInt(s[0], "quantityOfSell");
    sell.reasonOfSell = odInt(s[0], "reasonOfSell");
    sell.reasonOfSellLabel = odText(s[0], "reasonOfSellLabel");
    sell.orderTime = odText(s[0], "orderTime");
    sell.status = odInt(s[0], "status");
    sell.statusName = odText(s[0], "statusName");
    models.sellOrders = sell;
  }
  return models;
}

JQOrderDetailVO::JQOrderDetailVO(const JQOrderDetailModels& models)
    : mainOrder(models.mainOrder), buyOrder(models.buyOrder), schemeOrder(models.wfdScheme) {
  // Missing records are replaced by default ones, so the texts below can be built without further
  // tests. The members mainOrder, buyOrder and schemeOrder keep the optionals as they came,
  // because the profit calculation must know whether a record is really there.
  const JQOrderMainOrder main = models.mainOrder.value_or(JQOrderMainOrder{});
  const JQOrderBuyOrder buy = models.buyOrder.value_or(JQOrderBuyOrder{});
  const JQOrderWfdScheme scheme = models.wfdScheme.value_or(JQOrderWfdScheme{});
  stockName = main.stockName.value_or("");
  stockCode = main.stockCode.value_or("");
  orderNo = main.mainOrderNo.value_or("");
  orderStatus = main.statusName.value_or("");
  partner = main.partner.value_or("");
  investor = main.investor.value_or("");
  status = main.status;
  sellable = main.sellable;
  amount = scheme.amountLabel.value_or("");
  holdingType = scheme.holdingDaysLabel.value_or("");
  // The quantity shown is the one bought, from the buy order. The holding of the main order is
  // used only for the running profit.
  quantityOfHold = odNumber(buy.quantityOfBuy) + "股";
  margin = odNumber(scheme.margin) + "元";
  // The service gives a fraction: 0.08 is shown as "-8.00%". The minus sign is part of the format,
  // so the value is expected to be positive.
  stopLossPer = odFormat("-%.2f%%", scheme.stopLossPer * 100);
  terminatedTime = main.terminatedTime.value_or("");
  priceOfBuy = odFormat("%.2f元", buy.priceOfBuy);
  buyOrderTime = odWithoutYear(buy.orderTime);
  reasonOfBuyLabel = buy.reasonOfBuyLabel.value_or("");
  const std::optional<JQOrderSellOrders>& sell = models.sellOrders;
  // A price of 0 counts as no sale price, so a sell order without a price yet shows "暂无" rather
  // than "0.00元".
  priceOfSell = sell && sell->priceOfSell != 0 ? odFormat("%.2f元", sell->priceOfSell) : "暂无";
  reasonOfSellLabel = sell && sell->reasonOfSellLabel ? *sell->reasonOfSellLabel : "暂无";
  sellOrderTime = sell && sell->orderTime ? odWithoutYear(sell->orderTime) : "暂无";
  mainOrderId = odNumber(main.mainOrderId);
  buyOrderId = odNumber(buy.buyOrderId);
  // Without a sell order both sell ids become "0". The detail screen hides its sell objection
  // button on that value, and the objection form takes an objection id of "0" as no objection made
  // yet.
  sellOrderId = odNumber(sell ? sell->sellOrderId : 0);
  buyObjectionId = odNumber(buy.objectionId);
  sellObjectionId = odNumber(sell ? sell->objectionId : 0);
}

std::string JQOrderDetailVO::transformsymbolStringWithValue(double value) {
  // Money to the fen, so that a binary hair around zero shows as 0.00, not -0.00.
  value = std::round(value * 100) / 100;
  if (value == 0) value = 0;  // no negative zero
  // Only the plus sign is added here, since the format writes the minus itself: 12.5 gives
  // "+12.50", -3 gives "-3.00" and 0 gives "0.00", without a sign.
  return (value > 0 ? "+" : "") + odFormat("%.2f", value);
}

// Looks up the stock's latest record and passes its price and opening price on. With no record
// both go on as 0, which the calculation treats as a suspended stock.
void JQOrderDetailVO::calculateTradeProfit() {
  if (!mainOrder) return;
  auto record = JQStockMarketCenter::shareInstance().latestPriceOfStockWithMarket(mainOrder->stockMarket,
                                                                                  mainOrder->stockCode.value_or(""));
  calculateTradeProfitWithPrice(record ? record->price : 0, record ? record->openPx : 0);
}

// Fills isSuspended and the three profit texts, working in numbers first and formatting last. If
// any of the main order, buy order or scheme is missing it returns before touching them, so the
// previous values stay.
void JQOrderDetailVO::calculateTradeProfitWithPrice(double price, double openPx) {
  if (!mainOrder || !buyOrder || !schemeOrder) return;
  isSuspended = price == 0 || openPx == 0;
  double p = 0, a = 0, b = 0;
  // A profit given by the service wins over a computed one, and its two shares come with it.
  // Otherwise the profit runs with the price: bought at 10.00, now 10.50, 1000 held gives 500.00,
  // and with a partnerRatio of 0.8 the partner's share is 400.00.
  if (mainOrder->profit != 0) {
    p = mainOrder->profit;
    a = mainOrder->partnerProfit;
    b = mainOrder->investorProfit;
  } else if (price != 0 && buyOrder->priceOfBuy != 0 && mainOrder->quantityOfHold != 0) {
    // Worked out to the fen: prices in yuan are binary fractions.
    p = std::round((price - buyOrder->priceOfBuy) * mainOrder->quantityOfHold * 100) / 100;
    a = p * mainOrder->partnerRatio;
    b = p * mainOrder->investorRatio;
  }
  // A loss is split by the margin instead of the ratios, whichever branch above supplied it. With
  // a margin of 1000, a loss of 600 falls wholly on the partner (a = -600, b = 0); a loss of 1500
  // gives the partner -1000 and the investor the remaining -500.
  if (p < 0) {
    const double m = schemeOrder->margin;
    if (p + m >= 0) {
      a = p;
      b = 0;
    } else {
      a = -m;
      b = p + m;
    }
  }
  // Without a buy price, or while suspended, the three texts are all replaced and the numbers
  // worked out above are not shown.
  if (buyOrder->priceOfBuy == 0 || isSuspended) {
    profitLossScale = partnerProfit = investorProfit = "暂无";
    return;
  }
  // The percentage is taken of the whole purchase, quantity bought times buy price. A profit of
  // 500 on 1000 shares at 10.00 is 500 / 10000, shown as "+5.00%". The test for 0 covers a bought
  // quantity of 0, which would otherwise divide by zero.
  const double base = buyOrder->quantityOfBuy * buyOrder->priceOfBuy;
  const std::string scale = odFormat("%.2f%%", base != 0 ? p / base * 100 : 0);
  profitLossScale = p > 0 ? "+" + scale : scale;
  partnerProfit = transformsymbolStringWithValue(a);
  investorProfit = transformsymbolStringWithValue(b);
}

// ---- Detail module ------------------------------------------------------------------

void JQOrderDetailManager::findOrderDetailWithOrderId(int64_t orderId, JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder().defaultEnv().tokenEnv(JQSession::sharedInstance().currentToken()).build();
  api_.get("/stockOrder/" + std::to_string(orderId) + "/detail", request, std::move(completion));
}

// A failed answer is dropped without a message, so the screen keeps what it shows: the "--" of its
// first layout or the last detail that came.
void JQOrderDetailInteractor::requesetOrderFormDetailDataSourceWithOrdrId(int64_t orderId) {
  manager().findOrderDetailWithOrderId(
      orderId, whileAlive<JQOrderDetailInteractor>([](JQOrderDetailInteractor& self, const JQApiResponse& response) {
        auto out = self.output();
        if (!out || !response.succeeded()) return;
        out->exportRequsetSuccessWithModels(JQOrderDetailModels::parseOrderDetailWithDictionary(response.response));
      }));
}

// Turns an order status into what it says about a sale. 2000, 2003 and 2005 are held, any other
// status above 2000 counts as sold, so 2001 does, and everything lower is unclear, including the 0
// used when the main order is missing. The three held statuses are also the ones absent from
// kOdNoSale among 2000 to 2009; a change to one list needs a look at the other.
JQSaleState jqSaleStateOf(int32_t status) {
  switch (status) {
    // The held states: the holdings show the order's running profit.
    case 2000:
    case 2003:
    case 2005:
      return JQSaleState::Held;
    default:
      // Selling, sold and waiting for settlement, settled.
      return status > 2000 ? JQSaleState::Sold : JQSaleState::Unclear;
  }
}

namespace {
// The record's name carries the order id, "stock.sale.42" for order 42, so screens that sell the
// same order refer to the same record, and different orders do not disturb each other.
std::shared_ptr<JQKeptOutcome<JQSaleSent>> jqKeptSale(int64_t orderId) {
  return JQKeptOutcome<JQSaleSent>::named("stock.sale." + std::to_string(orderId));
}
}  // namespace

bool jqSaleInDoubt(int64_t orderId) { return jqKeptSale(orderId)->unknown(); }

// Puts together everything a sale needs: how to send it, how to find out afterwards whether it was
// taken, the texts, and the caller's handlers. It only builds the object; nothing is sent until
// the caller confirms it. terms and seen may be empty functions; without terms each send is
// answered with NO_PRICE.
std::shared_ptr<JQMoneyOutcome> jqSaleOutcome(int64_t orderId, std::function<std::optional<JQSaleTerms>()> terms,
                                              JQMoneyOutcome::Screen tell,
                                              std::function<void(const JQOrderDetailModels&)> seen,
                                              std::string unknownMessage) {
  // Shared by the two functions below, which hold it for as long as the returned outcome keeps
  // them.
  auto requests = std::make_shared<JQOrderDetailManager>();
  JQMoneyOutcome::Road road;
  road.send = [requests, orderId, terms](JQApiCallback done) {
    // The terms are asked for when the sale is sent, not when this object is built, so a sale
    // confirmed later uses the price and quantity of that moment.
    std::optional<JQSaleTerms> asked = terms ? terms() : std::nullopt;
    // Without a price nothing goes out: the refusal is the caller's to tell.
    if (!asked) return done(JQApiResponse::fromApiResponse({{"code", "NO_PRICE"}, {"message", kJQNoPriceToSell}}));
    requests->tradeManager().selloutStockForMainOrder(orderId, asked->quantity, asked->price, std::move(done));
  };
  road.lookUp = [requests, orderId, seen](JQMoneyOutcome::LookedUp done) {
    requests->findOrderDetailWithOrderId(orderId, [done, seen](const JQApiResponse& response) {
      if (!response.succeeded()) return done(JQLookedUp::notKnown());
      JQOrderDetailModels models = JQOrderDetailModels::parseOrderDetailWithDictionary(response.response);
      // Runs before the status is judged, so the caller has the fresh detail in hand before it
      // hears the outcome. A failed lookup never gets here.
      if (seen) seen(models);
      // The order's status tells, not whether it may be sold now: outside trading hours
      // or in a suspension a held order is not sellable either.
      switch (jqSaleStateOf(models.mainOrder ? models.mainOrder->status : 0)) {
        // Still held: a sale held up on its way may still be taken.
        case JQSaleState::Held: return done(JQLookedUp::notSeenYet(kJQSellNotFoundYetText));
        case JQSaleState::Sold: return done(JQLookedUp::made());
        case JQSaleState::Unclear: return done(JQLookedUp::notKnown());
      }
    });
  };
  JQMoneyOutcome::Texts texts{kJQSellCheckingText, kJQSellUnknownText, kJQSellUnknownTitle, std::move(unknownMessage)};
  // A lookup that finds the sale taken follows an outcome the person was told is not
  // known: it is said in words, whichever screen sells.
  tell.made = [made = std::move(tell.made)](const JQApiResponse* reply) {
    // A null reply is how a sale found by lookup is told apart from one answered directly. The
    // caller's own handler was moved into this function's capture before the function took its
    // place, so it still runs, after the toast.
    if (!reply) kit::Toast::show(kJQSellFoundMadeText, std::chrono::milliseconds(1500), kit::Toast::Position::Bottom);
    if (made) made(reply);
  };
  return JQMoneyOutcome::make(std::move(road), std::move(texts), std::move(tell),
                              jqKeptSale(orderId));
}

void JQOrderDetailPresenter::showOderDetailInfo() {
  if (stockOrder_) {
    if (auto input = interactor()) input->requesetOrderFormDetailDataSourceWithOrdrId(stockOrder_->orderId);
  }
}

// Builds the texts on the calling thread and swaps vo_ on the main one, where the view is told as
// well. Each detail makes a new object, so an objection side marked on the earlier one is not
// carried over. A presenter that has gone by then is simply skipped.
void JQOrderDetailPresenter::exportRequsetSuccessWithModels(JQOrderDetailModels models) {
  auto vo = std::make_shared<JQOrderDetailVO>(models);
  if (!kit::Runtime::exists()) return;
  std::weak_ptr<JQOrderDetailPresenter> weak = weak_from_this();
  kit::dispatchToMain([weak, vo] {
    auto self = weak.lock();
    if (!self) return;
    self->vo_ = vo;
    if (auto view = self->viewInterface()) view->updateUIWhenOrderDetailRequestSuccess(vo);
  });
}

// Sells the listed order through one JQMoneyOutcome, created at the first sale and used again for
// later attempts, so that a repeated confirmation meets what is already known of the earlier one.
// Its functions hold the presenter weakly because the presenter owns sale_; a strong pointer would
// keep both alive for good.
void JQOrderDetailPresenter::sellStockOrder() {
  if (!stockOrder_) return;
  if (!sale_) {
    std::weak_ptr<JQOrderDetailPresenter> weak = weak_from_this();
    // The whole holding of the listed order goes, at the latest price, never at the
    // list's price of the screen's opening (0 from the settlement tab, and stale from the
    // holdings); without a price there is no sale.
    auto terms = [weak]() -> std::optional<JQSaleTerms> {
      auto self = weak.lock();
      if (!self || !self->stockOrder_) return std::nullopt;
      const JQStockOrder& order = *self->stockOrder_;
      auto record = JQStockMarketCenter::shareInstance().latestPriceOfStockWithMarket(order.stockMarket(), order.stockCode());
      // No record, or a price of 0 or less, yields no terms. The send step then answers NO_PRICE
      // without any request going out.
      if (!record || record->price <= 0) return std::nullopt;
      return JQSaleTerms{order.quantityOfHold, record->price};
    };
    JQMoneyOutcome::Screen tell;
    tell.made = [weak](const JQApiResponse*) {
      if (auto self = weak.lock()) self->stockOrderSellRequestedSuccess();
    };
    tell.told = [weak](const std::string& code, const std::string& text) {
      if (auto self = weak.lock()) self->stockOrderSellRequestFailed(code, text);
    };
    // Waiting text takes the same way as a failure, with an empty code: the screen closes its wait
    // view and shows the text in a toast.
    tell.waiting = [weak](const std::string& text) {
      if (auto self = weak.lock()) self->stockOrderSellRequestFailed("", text);
    };
    // What the lookup read is shown: the order selling or sold, or still to sell.
    auto seen = [weak](const JQOrderDetailModels& models) {
      if (auto self = weak.lock()) self->exportRequsetSuccessWithModels(models);
    };
    // Its alert does not send the person to the detail: the person is on it.
    sale_ = jqSaleOutcome(stockOrder_->orderId, std::move(terms), std::move(tell), std::move(seen),
                          kJQSellUnknownMessageOnDetail);
  }
  sale_->confirm();
}

// Before the first sale on this screen there is no sale_, so the kept record is asked instead.
// That way a sale left open by an earlier visit is reported too.
bool JQOrderDetailPresenter::saleUnknown() const {
  if (sale_) return sale_->outcomeUnknown();
  return stockOrder_ && jqSaleInDoubt(stockOrder_->orderId);
}

// Tells whoever listens on the wireframe first, while the order is still at hand, then lets the
// view close its wait view, and pops the screen last. The view step holds only the weak wireframe,
// so it does not prolong the wireframe's life.
void JQOrderDetailPresenter::stockOrderSellRequestedSuccess() {
  std::weak_ptr<JQOrderDetailWireframe> wireframe = detailWireframe_;
  if (auto frame = wireframe.lock(); frame && frame->onOrderSold && stockOrder_) frame->onOrderSold(stockOrder_->orderId);
  updateView([wireframe](JQOrderDetailInterface& view) {
    view.updateUIWhenSellStockOrderRequested();
    if (auto frame = wireframe.lock()) frame->popOrderDetailInterface();
  });
}

void JQOrderDetailPresenter::stockOrderSellRequestFailed(const std::string&, const std::string& message) {
  updateView([message](JQOrderDetailInterface& view) { view.updateUIWhenStockOrderSellRequestFailed(message); });
}

bool JQOrderDetailPresenter::checObjectionAvailableWithTradeTime(const std::string& time) {
  // Today's month and day on the device's clock against the trade time's first five
  // characters ("MM-dd"); a shorter text such as "暂无" never matches.
  const std::optional<kit::ByteRange> first = kit::utf8Range(time, {0, 5});
  // odWithoutYear has already cut the year, which puts month and day in front: on 4 March "03-04
  // 10:20:30" passes and "03-03 14:00:00" does not. The range is converted to bytes because the
  // text is UTF-8 and "暂无" is not one byte per character.
  return first && time.substr(first->offset, first->length) == kit::formatDate(kit::Runtime::current().now(), "MM-dd");
}

// Opens the objection form for "B" (buy) or "S" (sell) if that trade was made today; otherwise a
// toast says that objections are valid on the day of the trade. The side is written into the
// shared vo_ before the form opens, because the form, the request and the kept record's name all
// read it from there.
void JQOrderDetailPresenter::showObjectionInteraceWithTradeType(const std::string& type) {
  // Before the detail has come there is no trade time to test: the test fails, as for a
  // trade of another day.
  if (vo_ && type == "B" && checObjectionAvailableWithTradeTime(vo_->buyOrderTime)) {
    vo_->objectionStyle = "B";
  } else if (vo_ && type == "S" && checObjectionAvailableWithTradeTime(vo_->sellOrderTime)) {
    vo_->objectionStyle = "S";
  } else {
    updateView([](JQOrderDetailInterface& view) { view.updateUIWhenStockOrderSellRequestFailed("交易后当天有效"); });
    return;
  }
  std::weak_ptr<JQOrderDetailWireframe> wireframe = detailWireframe_;
  // The form gets this very object. If a new detail replaces vo_ before the task runs, the form
  // still has the one that was checked and marked.
  std::shared_ptr<JQOrderDetailVO> vo = vo_;
  kit::dispatchToMain([wireframe, vo] {
    if (auto frame = wireframe.lock()) frame->presentOjectionInterfaceWithOrderDetail(vo);
  });
}

// Covers a screen destroyed without a last viewWillDisappear. The runtime is tested first, as the
// screen may outlive it when the application ends.
JQOrderDetailController::~JQOrderDetailController() {
  if (priceObserver_ && kit::Runtime::exists()) JQStockMarketCenter::unsubscribe(priceObserver_);
}

// Lays out the whole screen with placeholders, connects the buttons and only then asks for the
// detail, so every label exists when the answer arrives. labels_ is filled here by name, and the
// update methods find the labels by the same names; a name used there but not laid out here would
// yield an empty pointer.
void JQOrderDetailController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::white(0.96));
  // The 60 kept free at the bottom belong to the sell button: the scroll view ends at h - 60, the
  // button starts at h - 52 and is 44 high, which leaves 8 above and 8 below it.
  const double w = view()->bounds().width(), h = view()->bounds().height();
  // The figures scroll; the sell button stays at the bottom.
  content_ = kit::ScrollView::make({0, kJQTopBarsHeight, w, h - kJQTopBarsHeight - 60});
  content_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  content_->setBackgroundColor(kit::Color::white());
  view()->addSubview(content_);
  labels_["stockInfo"] = odLabel(*content_, {15, 10, w - 30, 24}, "", 16, kit::Color::white(0.2));
  struct Row {
    const char* caption;
    const char* name;
  };
  // The names are keys into labels_, not texts for the person. The rows are 20 high and start at
  // 36, so these sixteen end at 356, where the relationship button begins.
  const Row rows[] = {{"订单号", "orderNo"},          {"实盘金额", "principal"},     {"持仓数量", "quantityOfHold"},
                      {"持仓时间", "holdingDays"},    {"保证金", "margin"},          {"止损线", "stopLossPer"},
                      {"到期时间", "terminatedTime"}, {"买入均价", "priceOfBuy"},    {"买入时间", "buyOrderTime"},
                      {"买入原因", "reasonOfBuyLabel"}, {"卖出均价", "priceOfSell"}, {"卖出时间", "sellOrderTime"},
                      {"卖出原因", "reasonOfSellLabel"}, {"订单状态", "orderStatus"}, {"盈亏比例", "profit"},
                      {"参买人收益", "partnerProfit"}};
  double y = 36;
  for (const Row& row : rows) {
    odLabel(*content_, {15, y, 90, 20}, row.caption);
    labels_[row.name] = odLabel(*content_, {110, y, w - 125, 20}, "--", 13, kit::Color::white(0.2));
    y += 20;
  }
  relationshipButton_ = kit::Button::make({15, y, w - 30, 28});
  relationshipButton_->setTitle("交易关系");
  relationshipButton_->setTitleColor(kit::Color::rgb(36, 110, 200));
  // The arrow beside the words turns over while the relationship section is open.
  relationshipButton_->setImage(
      BundleResourceLoader::shareInstance().imageRefNamed("order_relationship_arrow", "png", kMarketStocksResources));
  content_->addSubview(relationshipButton_);
  y += 30;
  relationship_ = kit::View::make({0, y, w, kRelationshipHeight});
  // The closed section has a height of 0, and its labels would still be drawn over the objection
  // buttons if they were not clipped.
  relationship_->setClipsToBounds(true);
  content_->addSubview(relationship_);
  odLabel(*relationship_, {15, 5, 90, 22}, "参买人");
  labels_["partner"] = odLabel(*relationship_, {110, 5, w - 125, 22});
  odLabel(*relationship_, {15, 33, 90, 22}, "投资人");
  labels_["investor"] = odLabel(*relationship_, {110, 33, w - 125, 22});
  odLabel(*relationship_, {15, 61, 90, 22}, "投资人收益");
  labels_["investorProfit"] = odLabel(*relationship_, {110, 61, w - 125, 22});
  odLabel(*relationship_, {15, 89, w - 30, 22}, "盈利8成归参买人，亏损先由保证金承担");
  // The y of 0 is only provisional; layoutContent sets the real one. The two objection buttons
  // share the width with margins of 15 and a gap of 10: at w = 320 each is 140 wide, from 15 to
  // 155 and from 165 to 305.
  buyObjectionButton_ = kit::Button::make({15, 0, (w - 40) / 2, 32});
  buyObjectionButton_->setTitle("买入异议");
  buyObjectionButton_->setTitleColor(kit::Color::white(0.3));
  buyObjectionButton_->setBorderWidth(1);
  buyObjectionButton_->setBorderColor(kit::Color::white(0.8));
  content_->addSubview(buyObjectionButton_);
  sellObjectionBg_ = kit::View::make({25 + (w - 40) / 2, 0, (w - 40) / 2, 32});
  sellObjectionBg_->setBorderWidth(1);
  sellObjectionBg_->setBorderColor(kit::Color::white(0.8));
  sellObjectionButton_ = kit::Button::make({0, 0, (w - 40) / 2, 32});
  sellObjectionButton_->setTitle("卖出异议");
  sellObjectionButton_->setTitleColor(kit::Color::white(0.3));
  sellObjectionBg_->addSubview(sellObjectionButton_);
  sellObjectionBg_->setHidden(true);
  content_->addSubview(sellObjectionBg_);
  sellBtn_ = JQColorButton::make({15, h - 52, w - 30, 44});
  sellBtn_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleTopMargin);
  sellBtn_->setTitle("卖出");
  sellBtn_->setTitleColor(kit::Color::white());
  sellBtn_->setBackgroundColorNormal(kit::Color::rgb(234, 0, 20));
  sellBtn_->setBackgroundColorDisabled(kit::Color::white(0.75));
  // Hidden until a detail has come and its status is known to allow a sale.
  sellBtn_->setHidden(true);
  view()->addSubview(sellBtn_);

  // The screen holds these buttons, so their handlers keep it weakly; a strong pointer would form
  // a cycle and the screen would never be released.
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<JQOrderDetailController>(weak.lock()); };
  relationshipButton_->onTap = [self](kit::Button&) {
    if (auto screen = self()) screen->showStockTradeRelationship();
  };
  sellBtn_->onTap = [self](kit::Button&) {
    if (auto screen = self()) screen->clickSellOperate();
  };
  buyObjectionButton_->onTap = [self](kit::Button&) {
    if (auto screen = self(); screen && screen->eventHandler()) screen->eventHandler()->showObjectionInteraceWithTradeType("B");
  };
  sellObjectionButton_->onTap = [self](kit::Button&) {
    if (auto screen = self(); screen && screen->eventHandler()) screen->eventHandler()->showObjectionInteraceWithTradeType("S");
  };
  // needHide_ is the visible height of the relationship section: 0 when closed,
  // kRelationshipHeight when open.
  needHide_ = 0;
  layoutContent();
  if (eventHandler()) eventHandler()->showOderDetailInfo();
}

// Places what lies below the relationship button and sizes the scrollable area to it. With that
// button ending at 384, the section starts at 386; closed, the objection buttons sit at 396 and
// the content ends at 446. Opening the section moves both down by its height. It must run after
// every change of needHide_.
void JQOrderDetailController::layoutContent() {
  const double w = view()->bounds().width();
  const double top = relationshipButton_->frame().maxY() + 2;
  relationship_->setFrame({0, top, w, needHide_});
  const double buttons = top + needHide_ + 10;
  buyObjectionButton_->setFrame({15, buttons, (w - 40) / 2, 32});
  sellObjectionBg_->setFrame({25 + (w - 40) / 2, buttons, (w - 40) / 2, 32});
  contentHeight_ = buttons + 50;
  content_->setContentSize({w, contentHeight_});
}

void JQOrderDetailController::viewWillAppear(bool animated) {
  JQMyViewController::viewWillAppear(animated);
  // 0 means not subscribed. The test keeps a second appearance without a disappearance between
  // from subscribing twice, which would leave one subscription that nobody could end.
  if (!priceObserver_)
    priceObserver_ = JQStockMarketCenter::subscribeOnMain(
        std::static_pointer_cast<JQOrderDetailController>(shared_from_this()), &JQOrderDetailController::stockPriceUpdated);
}

void JQOrderDetailController::viewWillDisappear(bool animated) {
  JQMyViewController::viewWillDisappear(animated);
  if (priceObserver_) JQStockMarketCenter::unsubscribe(priceObserver_);
  priceObserver_ = 0;
}

void JQOrderDetailController::stockPriceUpdated() { updateTradeProfit(); }

// Fills the screen from a new detail and sets the state of the buttons. It may run more than once,
// since a lookup during a sale also delivers a detail.
void JQOrderDetailController::updateUIWhenOrderDetailRequestSuccess(const std::shared_ptr<JQOrderDetailVO>& vo) {
  vo_ = vo;
  labels_["stockInfo"]->setText(vo->stockName + "  (" + vo->stockCode + ")");
  const std::pair<const char*, const std::string*> texts[] = {
      {"orderNo", &vo->orderNo},           {"partner", &vo->partner},
      {"investor", &vo->investor},         {"principal", &vo->amount},
      {"quantityOfHold", &vo->quantityOfHold}, {"holdingDays", &vo->holdingType},
      {"margin", &vo->margin},             {"stopLossPer", &vo->stopLossPer},
      {"terminatedTime", &vo->terminatedTime}, {"priceOfBuy", &vo->priceOfBuy},
      {"buyOrderTime", &vo->buyOrderTime}, {"reasonOfBuyLabel", &vo->reasonOfBuyLabel},
      {"priceOfSell", &vo->priceOfSell},   {"sellOrderTime", &vo->sellOrderTime},
      {"reasonOfSellLabel", &vo->reasonOfSellLabel}, {"orderStatus", &vo->orderStatus}};
  for (const auto& [name, text] : texts) labels_[name]->setText(*text);
  // Two separate conditions decide on the sell button. A status in the list hides it; otherwise it
  // is visible, but it can be pressed only while the order is sellable. An order that is held but
  // not sellable just now thus shows a grey button.
  const bool noSale = std::find(std::begin(kOdNoSale), std::end(kOdNoSale), vo->status) != std::end(kOdNoSale);
  sellBtn_->setHidden(noSale);
  sellBtn_->setEnabled(!noSale && vo->sellable);
  // "0" is the id given when the detail has no sell order, and without a sale there is nothing to
  // object to.
  sellObjectionBg_->setHidden(vo->sellOrderId == "0");
  // Must come after the button has been enabled above, because it disables the button again for a
  // suspended stock. In the other order a suspended stock could be sold.
  updateTradeProfit();
}

// Runs for each new detail and each price update. Before the first detail there is nothing to
// calculate. A figure that could not be worked out for lack of a record is shown as an empty text.
void JQOrderDetailController::updateTradeProfit() {
  if (!vo_) return;
  vo_->calculateTradeProfit();
  const std::pair<const char*, std::string> texts[] = {{"profit", vo_->profitLossScale.value_or("")},
                                                       {"partnerProfit", vo_->partnerProfit.value_or("")},
                                                       {"investorProfit", vo_->investorProfit.value_or("")}};
  for (const auto& [name, text] : texts) labels_[name]->setText(text);
  // The colours are read from the finished texts by position, 0 for the profit and 1 for the
  // partner's share, so the order of the table above matters.
  labels_["profit"]->setTextColor(odColourOf(texts[0].second));
  labels_["partnerProfit"]->setTextColor(odColourOf(texts[1].second));
  // Suspended while the stock has no usable price; a price that comes back later leaves
  // the button as it is (the next opening of the order offers the sale again).
  if (vo_->isSuspended) {
    sellBtn_->setEnabled(false);
    sellBtn_->setTitle("停牌中", kit::ControlState::Disabled);
  }
}

// The button's selected state is the only record of whether the section is open. It flips at once,
// while the height and the half turn of the arrow follow in the animation.
void JQOrderDetailController::showStockTradeRelationship() {
  relationshipButton_->setSelected(!relationshipButton_->isSelected());
  const bool open = relationshipButton_->isSelected();
  const double angle = open ? std::numbers::pi : 0;
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  kit::View::animate(std::chrono::milliseconds(300), [weak, open, angle] {
    auto self = std::static_pointer_cast<JQOrderDetailController>(weak.lock());
    if (!self) return;
    // The new height is set and laid out inside the animation block, so the buttons below slide
    // along with the section instead of jumping.
    self->needHide_ = open ? kRelationshipHeight : 0;
    self->relationshipButton_->imageView()->setTransform(kit::Transform::rotation(angle));
    self->layoutContent();
  });
}

// Asks before selling; nothing goes out until the destructive button is pressed. Without a detail
// there is no stock name to ask about and the tap is ignored.
void JQOrderDetailController::clickSellOperate() {
  if (!vo_) return;
  auto alert = jqAlert("确认", "是否卖出" + vo_->stockName);
  alert->addButton("取消", kit::DialogButtonStyle::Cancel);
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  alert->addButton("确定", kit::DialogButtonStyle::Destructive, [weak] {
    auto self = std::static_pointer_cast<JQOrderDetailController>(weak.lock());
    if (!self) return;
    // A wait view from an earlier attempt is closed before the pointer to it is replaced. The new
    // one is up before the sale starts, so whichever answer comes finds it there to close.
    if (self->wait_) self->wait_->close();
    self->wait_ = JQWaitView::showInView(*self->view(), true);
    if (self->eventHandler()) self->eventHandler()->sellStockOrder();
  });
  alert->show();
}

// Also used for messages that are not failed sales: the waiting text of a running lookup, and the
// refusal of an objection to an older trade. The wait view may therefore be absent.
void JQOrderDetailController::updateUIWhenStockOrderSellRequestFailed(const std::string& message) {
  if (wait_) wait_->close();
  wait_.reset();
  odToast(message);
}

void JQOrderDetailController::updateUIWhenSellStockOrderRequested() {
  if (wait_) wait_->close();
  wait_.reset();
  // The sale is taken: the line that its outcome was being looked up goes with the screen.
  if (auto toast = kit::Toast::shown(); toast && toast->text() == kJQSellCheckingText) toast->hide();
}

// Loads the detail screen, connects it with a new presenter and interactor, and pushes it. The
// order is set before the push, since the screen asks for the detail while loading and the
// presenter ignores that request without an order.
void JQOrderDetailWireframe::presentOrderDetailFormViewController(kit::Screen& from, const JQStockOrder& order) {
  auto controller = std::dynamic_pointer_cast<JQOrderDetailController>(
      BundleResourceLoader::shareInstance().loadViewControllerWithId("JQOrderDetailController", "JQOrderDetailController",
                                                                     kMarketStocksResources));
  if (!controller) return;
  auto presenter = std::make_shared<JQOrderDetailPresenter>();
  // The presenter gets a weak pointer, so this wireframe must be owned by a shared_ptr that
  // outlives the screen. If it is gone, the sale is still reported to the view, but onOrderSold is
  // not called and the screen is not popped.
  presenter->setDetailWireframe(weak_from_this());
  presenter->setStockOrder(order);
  jqWireModule(controller, presenter, std::make_shared<JQOrderDetailInteractor>());
  controller->setTitle("订单详情");
  auto stack = from.navigationStack();
  if (!stack) return;
  stack->push(controller, true);
  // Kept only once the screen has really been pushed. The objection form is opened from this
  // screen, and popping compares it with the top of the stack.
  controller_ = controller;
}

void JQOrderDetailWireframe::presentOjectionInterfaceWithOrderDetail(const std::shared_ptr<JQOrderDetailVO>& vo) {
  if (!controller_) return;
  if (!objectionWireframe_) objectionWireframe_ = std::make_shared<JQObjectionWireframe>();
  objectionWireframe_->presentOjectionViewFormViewController(*controller_, vo);
}

void JQOrderDetailWireframe::popOrderDetailInterface() {
  if (!controller_) return;
  auto stack = controller_->navigationStack();
  // Pops only while the detail is on top. If the person has already left it or opened another
  // screen over it, an unconditional pop would remove the wrong one.
  if (stack && stack->topScreen() == controller_) stack->pop(true);
}

// ---- Objections ---------------------------------------------------------------------

JQObjectionModels JQObjectionModels::parse(const nlohmann::json& response) {
  return JQObjectionModels{odText(response, "objectionSubmitTime"), odText(response, "objectionContent"),
                           odText(response, "replyTime"), odText(response, "replyContent")};
}

// Builds the body of an objection from the display object, or returns nothing when the side is
// neither "B" nor "S" or a needed value is empty. The side selects the time and the order id;
// mainOrderNo and mainOrderId are the same for both. The time goes out as it is displayed, without
// the year.
std::optional<nlohmann::json> jqSubmitObjectionRequest(const JQOrderDetailVO& vo, const std::string& content) {
  const bool buy = vo.objectionStyle == "B";
  if (vo.objectionStyle != "B" && vo.objectionStyle != "S") return std::nullopt;
  const std::string orderTime = buy ? vo.buyOrderTime : vo.sellOrderTime;
  const std::string orderId = buy ? vo.buyOrderId : vo.sellOrderId;
  // Only a value the record lacks stops it; an id of "0" is a value, and the service judges it.
  if (orderTime.empty() || vo.orderNo.empty() || orderId.empty() || vo.mainOrderId.empty()) return std::nullopt;
  return nlohmann::json{{"tradeType", vo.objectionStyle}, {"orderTime", orderTime},   {"objectionContent", content},
                        {"mainOrderNo", vo.orderNo},      {"orderId", orderId},       {"mainOrderId", vo.mainOrderId}};
}

void JQObjectionManager::findOrderFormObjectionId(int64_t objectionId, JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder().defaultEnv().tokenEnv(JQSession::sharedInstance().currentToken()).build();
  api_.get("/objection/" + std::to_string(objectionId), request, std::move(completion));
}

void JQObjectionManager::submitObjection(const nlohmann::json& data, JQApiCallback completion) {
  auto request =
      JQApiRequest::newBuilder().defaultEnv().tokenEnv(JQSession::sharedInstance().currentToken()).data(data).build();
  // CallerTells leaves a lost reply to the caller; the interactor's send looks the objection up
  // before it says anything.
  api_.post("/objection", request, std::move(completion), JQLostReply::CallerTells);
}

// Fills the form of an objection already made. If the request fails, the form keeps its empty
// fields.
void JQObjectionInteractor::acquisitionObjectionDetailWithId(int64_t objectionId) {
  manager().findOrderFormObjectionId(
      objectionId, whileAlive<JQObjectionInteractor>([](JQObjectionInteractor& self, const JQApiResponse& response) {
        auto out = self.output();
        if (out && response.succeeded()) out->acquisitionObjectionDetailSuccess(JQObjectionModels::parse(response.response));
      }));
}

namespace {

// An objection whose outcome is not known, kept in the module's database for the member
// by the trade it questions (the partner takes one per trade) from the moment it goes
// out until an answer or the order's detail settles it, so that the next submission,
// also after the application was opened again, looks the detail up first.
struct JQObjectionSent {
  std::string content;  // the reason submitted ("" in a row kept without it)
};
void to_json(nlohmann::json& out, const JQObjectionSent& sent) { out = {{"content", sent.content}}; }
void from_json(const nlohmann::json& in, JQObjectionSent& sent) {
  // A row without a reason reads as "". submitObjectionContent then cannot compare reasons and
  // takes an objection that did arrive as the one being submitted.
  sent.content = jqvalue::text(jqvalue::field(in, "content")).value_or("");
}

// The side is part of the name, as in "stock.objection.42.B", because the buy and the sell trade
// of one order can each have an objection of their own.
std::shared_ptr<JQKeptOutcome<JQObjectionSent>> odKeptObjection(int64_t mainOrderId, bool buySide) {
  return JQKeptOutcome<JQObjectionSent>::named("stock.objection." + std::to_string(mainOrderId) + (buySide ? ".B" : ".S"));
}

void odOnMain(std::function<void()> task) {
  // Without a runtime the task is dropped, not run in place, so callers must not count on it for
  // work that has to happen.
  if (kit::Runtime::exists()) kit::dispatchToMain(std::move(task));
}

// Whether the order's detail shows the trade's objection; nothing when it did not come.
std::optional<bool> odObjectionShown(const JQApiResponse& detail, bool buySide) {
  // Three answers are possible: nothing when the detail did not come, false when it came without
  // an objection for this side, true when the side has an id above 0. A missing order record
  // counts as an id of 0, thus as false.
  if (!detail.succeeded()) return std::nullopt;
  const JQOrderDetailModels models = JQOrderDetailModels::parseOrderDetailWithDictionary(detail.response);
  const int32_t objectionId = buySide ? (models.buyOrder ? models.buyOrder->objectionId : 0)
                                      : (models.sellOrders ? models.sellOrders->objectionId : 0);
  return objectionId > 0;
}

}  // namespace

// Entry for a submission. With no earlier one in doubt it is sent at once; otherwise the order's
// detail is read first and decides whether to report success, send again or give up for now. Each
// way that ends without sending reports to the output, since the form stays locked until it hears
// back.
void JQObjectionInteractor::submitObjectionContent(const std::string& content, const JQOrderDetailVO& vo) {
  std::optional<nlohmann::json> request = jqSubmitObjectionRequest(vo, content);
  if (!request) {
    if (auto out = output()) out->objectionSubmitFailed("异议信息不完整，无法提交");
    return;
  }
  const bool buySide = vo.objectionStyle == "B";
  const int64_t mainOrderId = jqvalue::longValue(nlohmann::json(vo.mainOrderId));
  auto kept = odKeptObjection(mainOrderId, buySide);
  if (!kept->unknown()) return send(*request, mainOrderId, buySide, content);
  // An earlier submission's outcome is not known: the detail says first whether it arrived.
  const std::string earlier = kept->note.content;
  // The lookup ends after this method has returned, so everything it needs is captured by value,
  // including the earlier reason, which send would overwrite in the record.
  lookUpObjection(mainOrderId, buySide, [request = *request, mainOrderId, buySide, content, earlier](
                                            JQObjectionInteractor& self, std::optional<bool> shown) {
    auto out = self.output();
    if (!out) return;
    // The detail did not come either, so the earlier submission stays in doubt and nothing is
    // sent. The person can submit again, which starts with the same lookup.
    if (!shown) return out->objectionSubmitFailed(JQApiResponse::writeClientError().message);
    // It arrived: with the same reason, this submission is that one. Another reason is
    // not answered with the earlier's outcome: it goes as a first submission does, and
    // the partner's answer (one objection per trade) is told in its own words.
    if (*shown && (earlier.empty() || earlier == content)) return out->objectionSubmitted();
    // Not shown: sent again, harmless, since the partner takes one objection per trade (a
    // second is refused as already made, and is then the earlier one).
    self.send(request, mainOrderId, buySide, content);
  });
}

// Called as an empty form opens. If an earlier submission is still in doubt, the person is told
// until when it may arrive, and a timer is set to find out what became of it. With nothing in
// doubt it does nothing.
void JQObjectionInteractor::tellKeptObjection(const JQOrderDetailVO& vo) {
  const bool buySide = vo.objectionStyle == "B";
  const int64_t mainOrderId = jqvalue::longValue(nlohmann::json(vo.mainOrderId));
  auto kept = odKeptObjection(mainOrderId, buySide);
  if (!kept->unknown()) return;
  // Opened again (also after the application was): the earlier submission may still
  // arrive, which the person is told as the form opens, not only on the form that sent it.
  const kit::TimePoint now = kit::Runtime::current().now();
  if (kept->mayStillArrive(now)) {
    if (auto out = output()) out->objectionSubmitFailed(jqOutcomeTextAt(kJQObjectionNotYetText, kept->mayArriveUntil(now)));
  }
  watchObjection(mainOrderId, buySide);
}

// Reads the order's detail, settles the kept record if the answer allows it, and then calls next
// on the main thread. next gets nothing when the detail did not come. If the interactor has gone
// in the meantime, the record stays as it is and next is not called.
void JQObjectionInteractor::lookUpObjection(int64_t mainOrderId, bool buySide,
                                            std::function<void(JQObjectionInteractor&, std::optional<bool>)> next) {
  manager().orderDetails().findOrderDetailWithOrderId(
      mainOrderId, whileAlive<JQObjectionInteractor>([mainOrderId, buySide, next](JQObjectionInteractor& self,
                                                                                 const JQApiResponse& detail) {
        std::optional<bool> shown = odObjectionShown(detail, buySide);
        std::weak_ptr<JQInteractorBase> weak = self.weak_from_this();
        odOnMain([weak, mainOrderId, buySide, shown, next] {
          auto strong = std::static_pointer_cast<JQObjectionInteractor>(weak.lock());
          if (!strong) return;
          auto kept = odKeptObjection(mainOrderId, buySide);
          // Shown: it arrived. Not shown once it can no longer arrive: it never will.
          if (shown && (*shown || !kept->mayStillArrive(kit::Runtime::current().now()))) kept->setUnknown(false);
          // Called after the record is settled, so next can ask the record whether anything is
          // still in doubt.
          next(*strong, shown);
        });
      }));
}

// Sends the objection and sees it through to an outcome. The record is written first, so that a
// submission is never under way without a trace; an answer clears it, and a lost reply leads to a
// lookup.
void JQObjectionInteractor::send(const nlohmann::json& request, int64_t mainOrderId, bool buySide,
                                 const std::string& content) {
  auto kept = odKeptObjection(mainOrderId, buySide);
  // Sent while an earlier one is not known: a refusal as already made is that one.
  const bool resending = kept->unknown();
  kept->note.content = content;
  // If the record cannot be kept, nothing goes out: a lost reply could not be followed up later.
  if (!kept->sending(kit::Runtime::current().now())) {
    if (auto out = output()) out->objectionSubmitFailed(kJQOutcomeNotKeptText);
    return;
  }
  manager().submitObjection(request, whileAlive<JQObjectionInteractor>([mainOrderId, buySide, resending](
                                                                          JQObjectionInteractor& self,
                                                                          const JQApiResponse& response) {
    // The shared error answers are known by their address: read it before any copy.
    const bool lost = response.replyLost();
    // OBJECTION_EXISTS counts as success only on a repeat, where the existing objection may be the
    // earlier attempt. On a first submission it is a refusal and is told in the service's words.
    const bool made = response.succeeded() || (resending && response.code == "OBJECTION_EXISTS");
    const std::string message = response.message;
    std::weak_ptr<JQInteractorBase> weak = self.weak_from_this();
    odOnMain([weak, lost, made, message, mainOrderId, buySide] {
      // The interactor may have gone by now. The record is settled all the same, since that needs
      // only the order id and the side; only telling the form requires the interactor.
      auto strong = std::static_pointer_cast<JQObjectionInteractor>(weak.lock());
      // Taken, refused, or it never went out: nothing is in doubt any more.
      if (!lost) odKeptObjection(mainOrderId, buySide)->setUnknown(false);
      auto out = strong ? strong->output() : nullptr;
      if (!out) return;
      if (made) return out->objectionSubmitted();
      if (!lost) return out->objectionSubmitFailed(message);
      // The reply was lost, so the objection may or may not have been taken. The detail is read at
      // once: if it shows the objection, that is success; otherwise the watch is started and the
      // person is told that the outcome is open.
      strong->lookUpObjection(mainOrderId, buySide, [message, mainOrderId, buySide](JQObjectionInteractor& self,
                                                                                   std::optional<bool> shown) {
        auto out = self.output();
        if (!out) return;
        if (shown && *shown) return out->objectionSubmitted();
        // Not shown yet while it may still arrive proves nothing: not known, with the time.
        auto kept = odKeptObjection(mainOrderId, buySide);
        self.watchObjection(mainOrderId, buySide);
        // With no detail either, the message of the lost reply is shown, as there is nothing
        // better to tell.
        if (!shown) return out->objectionSubmitFailed(message);
        out->objectionSubmitFailed(
            jqOutcomeTextAt(kJQObjectionNotYetText, kept->mayArriveUntil(kit::Runtime::current().now())));
      });
    });
  }));
}

void JQObjectionInteractor::watchObjection(int64_t mainOrderId, bool buySide) {
  // Once the submission can no longer arrive, the detail is asked again and the screen
  // told what became of it.
  auto kept = odKeptObjection(mainOrderId, buySide);
  if (!kept->unknown()) return;
  const kit::TimePoint now = kit::Runtime::current().now();
  std::weak_ptr<JQInteractorBase> weak = weak_from_this();
  // The timer fires one second after the last moment at which the submission may still arrive. It
  // is stored in the single member watch_, so a later call replaces the earlier timer.
  watch_ = kit::Timer::singleShot(kept->mayArriveUntil(now) - now + std::chrono::seconds(1), [weak, mainOrderId, buySide] {
    auto self = std::static_pointer_cast<JQObjectionInteractor>(weak.lock());
    // Another submission or lookup may have settled the matter while the timer ran; then the
    // person has had an answer and is not told twice.
    if (!self || !odKeptObjection(mainOrderId, buySide)->unknown()) return;
    self->lookUpObjection(mainOrderId, buySide, [mainOrderId, buySide](JQObjectionInteractor& self,
                                                                       std::optional<bool> shown) {
      auto out = self.output();
      if (!out) return;
      // No detail came, so the question is still open: the timer is set again instead of reporting
      // a result that is not known.
      if (!shown) return self.watchObjection(mainOrderId, buySide);
      if (*shown) return out->objectionSubmitted();
      out->objectionSubmitFailed(kJQObjectionNotTakenText);
    });
  });
}

void JQObjectionPresenter::findObjectionDetailWithObjectionId(int64_t objectionId) {
  if (auto input = interactor()) input->acquisitionObjectionDetailWithId(objectionId);
}

// submitting_ lets one submission through at a time and is set before the interactor is called. A
// failure message clears it. Success leaves it set, so the same form cannot send a second
// objection while the success alert is open.
void JQObjectionPresenter::submitUserObjectionWithContent(const std::string& content) {
  auto input = interactor();
  if (!stockOrder_ || !input || submitting_) return;
  submitting_ = true;
  if (auto view = viewInterface()) view->updateUIWhenObjectionSubmitting(true);
  input->submitObjectionContent(content, *stockOrder_);
}

void JQObjectionPresenter::tellKeptObjection() {
  if (auto input = interactor(); input && stockOrder_) input->tellKeptObjection(*stockOrder_);
}

void JQObjectionPresenter::acquisitionObjectionDetailSuccess(JQObjectionModels models) {
  updateView([models](JQObjectionInterface& view) { view.updateUIObjectionDeatil(models); });
}

// The form closes when the person confirms the alert, not before. The wireframe is held weakly, so
// an alert that outlasts the form's parts does nothing on confirmation.
void JQObjectionPresenter::objectionSubmitted() {
  if (!kit::Runtime::exists()) return;
  std::weak_ptr<JQObjectionWireframe> wireframe = wireframe_;
  kit::dispatchToMain([wireframe] {
    auto alert = jqAlert("提示", "异议提交成功");
    alert->addButton("确定", kit::DialogButtonStyle::Destructive, [wireframe] {
      if (auto frame = wireframe.lock()) frame->popOjectionInterface();
    });
    alert->show();
  });
}

// Takes every message that leaves the form open, also the notice that an earlier submission may
// still arrive. It unlocks the form before showing the text.
void JQObjectionPresenter::objectionSubmitFailed(const std::string& message) {
  if (!kit::Runtime::exists()) return;
  // The reason stays and may be submitted again.
  std::weak_ptr<JQObjectionPresenter> weak = weak_from_this();
  kit::dispatchToMain([weak, message] {
    auto self = weak.lock();
    if (!self) return;
    self->submitting_ = false;
    if (auto view = self->viewInterface()) {
      view->updateUIWhenObjectionSubmitting(false);
      view->updateUIWhenObjectionFailed(message);
    }
  });
}

// One view with two faces. When finished is true it shows the submitted objection and its reply as
// labels; otherwise it shows a text field and the submit button. Both sets are created in either
// case, so submitBtn() and setModels have their parts whichever face is shown.
JQObjectionView::JQObjectionView(kit::Rect frame, bool finished) : kit::View(frame), finished_(finished) {
  const double w = bounds().width();
  setBackgroundColor(kit::Color::white());
  odLabel(*this, {15, 10, 80, 22}, "提交时间");
  timeLab_ = odLabel(*this, {100, 10, w - 115, 22});
  odLabel(*this, {15, 36, 80, 22}, "异议理由");
  questionLab_ = odLabel(*this, {100, 36, w - 115, 44});
  questionLab_->setNumberOfLines(0);
  odLabel(*this, {15, 84, 80, 22}, "回复时间");
  answerTime_ = odLabel(*this, {100, 84, w - 115, 22});
  odLabel(*this, {15, 110, 80, 22}, "回复内容");
  answerLab_ = odLabel(*this, {100, 110, w - 115, 44});
  answerLab_->setNumberOfLines(0);
  contentView_ = kit::TextView::make({15, 10, w - 30, 140});
  contentView_->setPlaceholder(kPlaceholder);
  contentView_->setBorderWidth(1);
  contentView_->setBorderColor(kit::Color::white(0.85));
  submitBtn_ = JQColorButton::make({15, 165, w - 30, 44});
  submitBtn_->setTitle("提交");
  submitBtn_->setTitleColor(kit::Color::white());
  submitBtn_->setBackgroundColorNormal(kit::Color::rgb(234, 0, 20));
  if (!finished_) {
    for (auto* label : {&timeLab_, &questionLab_, &answerTime_, &answerLab_}) (*label)->setHidden(true);
    // Hides the captions too, which have no member of their own. It has to run before the text
    // field and the button are added, or they would be hidden with the rest.
    for (const auto& view : subviews()) view->setHidden(true);
    addSubview(contentView_);
    addSubview(submitBtn_);
    auto* self = this;  // the button lives inside the view
    submitBtn_->onTap = [self](kit::Button&) {
      if (self->submitObjectionBlock) self->submitObjectionBlock(self->contentView_->text());
    };
  }
}

// Judges an edit by the text it would produce. A range that does not fit the text refuses the
// edit. A text already above the limit can still be shortened or changed at equal length, so the
// person is never stuck with it. In UTF-16 units most Chinese characters count as one and an emoji
// as two or more.
bool JQObjectionView::textViewShouldChange(kit::TextView& view, kit::TextRange range, const std::string& replacement) {
  std::optional<std::string> after = kit::replaceUtf16Range(view.text(), range, replacement);
  if (!after) return false;
  // Shortening is always allowed; growing only up to the limit (in UTF-16 units).
  return kit::utf16Length(*after) <= kMaxUnits || kit::utf16Length(*after) <= kit::utf16Length(view.text());
}

void JQObjectionView::setModels(const JQObjectionModels& models) {
  timeLab_->setText(models.objectionSubmitTime.value_or(""));
  questionLab_->setText(models.objectionContent.value_or(""));
  answerTime_->setText(models.replyTime.value_or(""));
  answerLab_->setText(models.replyContent.value_or(""));
}

// Chooses the face of the form by the id of the objection on the marked side: above 0 it is loaded
// and shown, otherwise the form takes a new one. Without a presenter or its order only the
// captions appear.
void JQObjectionController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::white(0.96));
  const double w = view()->bounds().width();
  odLabel(*view(), {15, kJQTopBarsHeight + 10, 80, 22}, "订单号");
  orderNo_ = odLabel(*view(), {100, kJQTopBarsHeight + 10, w - 115, 22});
  odLabel(*view(), {15, kJQTopBarsHeight + 36, 80, 22}, "异议项目");
  point_ = odLabel(*view(), {100, kJQTopBarsHeight + 36, w - 115, 22});
  auto presenter = eventHandler();
  if (!presenter || !presenter->stockOrder()) return;
  const JQOrderDetailVO& vo = *presenter->stockOrder();
  const std::string& id = vo.objectionStyle == "B" ? vo.buyObjectionId : vo.sellObjectionId;
  const int64_t objectionId = jqvalue::longValue(nlohmann::json(id));
  if (vo.objectionStyle == "B" || vo.objectionStyle == "S") {
    objectionView_ = std::make_shared<JQObjectionView>(kit::Rect{0, kJQTopBarsHeight + 70, w, 230}, objectionId > 0);
    objectionView_->contentView()->setDelegate(std::static_pointer_cast<kit::TextViewDelegate>(objectionView_));
    view()->addSubview(objectionView_);
    if (objectionId > 0) {
      presenter->findObjectionDetailWithObjectionId(objectionId);
    } else {
      std::weak_ptr<JQObjectionPresenter> weak = presenter;
      // Set before tellKeptObjection, so the form is ready for a submission when a message about
      // an earlier one arrives. The presenter is held weakly because the view may outlive it.
      objectionView_->submitObjectionBlock = [weak](const std::string& content) {
        if (auto handler = weak.lock()) handler->submitUserObjectionWithContent(content);
      };
      presenter->tellKeptObjection();
    }
  }
  point_->setText(vo.objectionStyle == "B" ? "买入均价" : "卖出均价");
  orderNo_->setText(vo.orderNo);
}

void JQObjectionController::updateUIObjectionDeatil(const JQObjectionModels& models) {
  if (objectionView_) objectionView_->setModels(models);
}

void JQObjectionController::updateUIWhenObjectionFailed(const std::string& message) { odToast(message); }

// Greys the button while a submission runs. The view is absent when the screen loaded without an
// order, hence the test.
void JQObjectionController::updateUIWhenObjectionSubmitting(bool running) {
  if (objectionView_) objectionView_->submitBtn()->setEnabled(!running);
}

// vo must not be null: its side chooses the title here. The presenter gets it before the push, as
// the form reads it while loading. Without a stack nothing is loaded at all.
void JQObjectionWireframe::presentOjectionViewFormViewController(kit::Screen& from,
                                                                 const std::shared_ptr<JQOrderDetailVO>& vo) {
  auto stack = from.navigationStack();
  if (!stack) return;
  auto controller = std::dynamic_pointer_cast<JQObjectionController>(
      BundleResourceLoader::shareInstance().loadViewControllerWithId("JQObjectionController", "JQObjectionController",
                                                                     kMarketStocksResources));
  if (!controller) return;
  auto presenter = std::make_shared<JQObjectionPresenter>();
  presenter->setStockOrder(vo);
  // shared_from_this requires that this wireframe is owned by a shared_ptr, as it is when
  // JQOrderDetailWireframe creates it.
  presenter->setObjectionWireframe(shared_from_this());
  jqWireModule(controller, presenter, std::make_shared<JQObjectionInteractor>());
  controller->setTitle(vo->objectionStyle == "B" ? "买入异议" : "卖出异议");
  stack->push(controller, true);
  objectionVC_ = controller;
}

void JQObjectionWireframe::popOjectionInterface() {
  // The form is held weakly here, so once it has been closed and released there is nothing to pop.
  // If it still exists, it is popped only from the top of its stack, so that no other screen is
  // removed in its place.
  auto controller = objectionVC_.lock();
  if (!controller) return;
  if (auto stack = controller->navigationStack(); stack && stack->topScreen() == controller) stack->pop(true);
}

}  // namespace stock
