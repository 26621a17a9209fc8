/*
 * Runs two tabs: the held orders, with their live prices and selling, and the paged list of
 * settled orders. In each, a reload goes from the screen through its presenter and interactor to a
 * manager's request, and the parsed orders come back to the presenter, whose list the table reads
 * by row index. A reload of the holdings replaces its order objects, so running sales are
 * remembered by order id in selling_ and sales_ and marked again on the new list. markSales must
 * run before the table reloads, or a row under sale would offer its button again.
 */
#include "stock/trade/JQTrade.h"

#include "kit/ui/Toast.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TextSize.h"
#include "kit/ui/Toast.h"
#include "stock/foundation/JQAlertLook.h"
#include "stock/foundation/JQApiRequest.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQValue.h"
#include "stock/market/JQStockDetail.h"
#include "stock/trade/JQOrderDetail.h"
#include "stock/views/JQBorderLable.h"
#include "stock/views/JQColorButton.h"
#include "stock/views/JQStockPriceLabel.h"
#include "stock/views/JQViewUtils.h"

#include <algorithm>
#include <cstdio>

namespace stock {
namespace {

constexpr double kTrBottomInset = 49;
const kit::Color kTrOrange = kit::Color::rgb(255, 144, 0);

// The parent view keeps the label alive, which the fixed captions rely on: their callers set a
// text and drop the returned pointer. The members keep it only to change the text later.
std::shared_ptr<kit::Label> trLabel(kit::View& into, kit::Rect frame, double size = 13,
                                    kit::Color color = kit::Color::white(0.4)) {
  auto label = kit::Label::make(frame);
  label->setFont(kit::Font::system(size));
  label->setTextColor(color);
  into.addSubview(label);
  return label;
}

// The font size of 11 is also written out in JQTradeViewController::heightForRow, which measures
// the note that JQTradingCell shows in such a badge. Change both together, or the row height no
// longer fits the text.
std::shared_ptr<JQBorderLable> trBadge(kit::View& into, kit::Rect frame) {
  auto label = std::make_shared<JQBorderLable>(frame);
  label->setFont(kit::Font::system(11));
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setBorderWidth(1);
  label->setBorderColor(kit::Color::white(0.8));
  label->setCornerRadius(2);
  into.addSubview(label);
  return label;
}

std::shared_ptr<JQStockPriceLabel> trPrice(kit::View& into, kit::Rect frame) {
  auto label = JQStockPriceLabel::make(frame);
  label->setDisplayMode(JQStockPriceLabelDisplayPrice);
  label->setColorMode(JQStockPriceLabelColorForeground);
  into.addSubview(label);
  return label;
}

// A tab's table: under the navigation bar, clear of the tab bar, with its rows' cell and
// a pull-to-refresh header that runs the screen's reload (while the screen lives).
template <class Tab>
std::shared_ptr<kit::TableView> trTabTable(Tab& screen, const char* cellId,
                                           std::function<std::shared_ptr<kit::TableCell>()> make, void (Tab::*reload)()) {
  auto root = screen.view();
  auto table = kit::TableView::make(
      {0, kJQTopBarsHeight, root->bounds().width(), root->bounds().height() - kJQTopBarsHeight});
  table->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  table->setContentInset({0, 0, kTrBottomInset, 0});
  table->setScrollIndicatorInsets({0, 0, kTrBottomInset, 0});
  table->setDataSource(screen.template weakAs<kit::TableDataSource>());
  table->setDelegate(screen.template weakAs<kit::TableDelegate>());
  table->registerCell(cellId, std::move(make));
  // Index 0 puts the table behind whatever the root view already holds, so those views stay
  // visible above it.
  root->insertSubview(table, 0);
  // The header belongs to a table inside the screen's own view, so a strong pointer here would
  // keep the screen alive through itself. The pointer is to the base Screen, hence the cast back
  // to Tab before the member call.
  std::weak_ptr<kit::Screen> weak = screen.weak_from_this();
  table->setRefreshHeader(kit::RefreshHeader::make([weak, reload] {
    if (auto self = std::dynamic_pointer_cast<Tab>(weak.lock())) ((*self).*reload)();
  }));
  return table;
}

// Copies the market centre's latest prices into the order (0 without a record).
void trUpdatePrices(JQStockOrder& order) {
  auto record = JQStockMarketCenter::shareInstance().latestPriceOfStockWithMarket(order.stockMarket(), order.stockCode());
  // A price of 0 stands for "not known" from here on: updateProfit then shows 0 instead of a
  // computed loss, and saleTermsOf gives no terms for the order.
  order.updateCurrentPrice(record ? record->price : 0);
  order.updateInitPrice(record ? record->initPrice : 0);
}

// Keeps the order of the items, which becomes the row order. Anything but an array, such as a
// missing field, gives an empty list and not an error, so callers check the response for success
// first. Prices come from what the market centre already holds; no price request is made here.
JQStockOrders trParseOrders(const nlohmann::json& items) {
  JQStockOrders orders;
  if (!items.is_array()) return orders;
  for (const nlohmann::json& item : items) {
    auto order = std::make_shared<JQStockOrder>(JQStockOrder::parseFromResponse(item));
    trUpdatePrices(*order);
    orders.push_back(std::move(order));
  }
  return orders;
}

void trLoadOrders(JQApi& api, const char* path, int32_t pageIndex, int32_t pageSize, JQApiCallback completion) {
  // The token is read for each request, so a reload after a change of session goes out with the
  // current one.
  auto request = JQApiRequest::newBuilder()
                     .defaultEnv()
                     .tokenEnv(JQSession::sharedInstance().currentToken())
                     .data({{"pageIndex", pageIndex}, {"pageSize", pageSize}})
                     .build();
  api.get(path, request, std::move(completion));
}

}  // namespace

// Compares the settled total with the count stored as seen. With 12 seen and a total of 15, it
// stores 3 as unread, raises the flag and posts 3 to the listeners. The seen count is not moved
// here, so the next call with the same total stores and posts 3 again. A total at or below the
// seen count leaves the stored values and the flag as they are.
void jqCountSettledOrders(const JQPage& pager) {
  kit::Runtime& runtime = kit::Runtime::current();
  kit::Defaults& defaults = runtime.defaults();
  const int64_t seen = defaults.integer(kJQSettlementCount);
  if (seen >= pager.totalCount) return;
  const int64_t unread = pager.totalCount - seen;
  defaults.setInteger(kJQSettlementUnReadedCount, unread);
  defaults.setBool(kJQSettlementHasUnReaded, true);
  runtime.notifications().post(JQNoti_SettlementChanged, nullptr, {{"unReadCount", unread}});
}

// ---- Holding row --------------------------------------------------------------------

JQTradingCell::JQTradingCell() : kit::TableCell(kit::CellStyle::Default, kReuseIdentifier) {
  setFrame({0, 0, 320, 120});
  kit::View& content = *contentView();
  setSelectionStyle(kit::SelectionStyle::None);
  stockName_ = trLabel(content, {15, 8, 110, 22}, 16, kit::Color::white(0.2));
  stockName_->setUserInteractionEnabled(true);
  amount_ = trBadge(content, {130, 10, 40, 18});
  holdingDays_ = trBadge(content, {175, 10, 40, 18});
  trLabel(content, {15, 36, 60, 18})->setText("买入价");
  priceOfBuy_ = trPrice(content, {75, 36, 70, 18});
  trLabel(content, {160, 36, 60, 18})->setText("当前价");
  priceOfNow_ = trPrice(content, {220, 36, 70, 18});
  trLabel(content, {15, 58, 40, 18})->setText("持有");
  quantityOfHold_ = trLabel(content, {55, 58, 100, 18});
  trLabel(content, {160, 58, 50, 18})->setText("保证金");
  margin_ = trLabel(content, {210, 58, 90, 18});
  trLabel(content, {15, 80, 40, 18})->setText("到期");
  terminationTime_ = trLabel(content, {55, 80, 160, 18});
  profit_ = trPrice(content, {200, 8, 110, 22});
  profit_->setDisplaySignalBeforePrice(true);
  profit_->setTextAlignment(kit::TextAlignment::Right);
  settling_ = trLabel(content, {200, 8, 110, 22}, 14);
  settling_->setTextAlignment(kit::TextAlignment::Right);
  status_ = trBadge(content, {240, 80, 70, 22});
  sellBtn_ = JQColorButton::make({240, 78, 70, 28});
  sellBtn_->setTitle("卖出");
  sellBtn_->setTitleColor(kit::Color::white());
  sellBtn_->setBackgroundColorNormal(kit::Color::rgb(234, 0, 20));
  sellBtn_->setBackgroundColorDisabled(kit::Color::white(0.75));
  content.addSubview(sellBtn_);
  sellingIndicator_ = kit::ActivityIndicator::make(kit::ActivityIndicator::Style::Gray);
  sellingIndicator_->setCenter({275, 92});
  content.addSubview(sellingIndicator_);
  // Height 0 is a placeholder: layoutSubviews sets the real frame once the text is known. Zero
  // lines lets the note wrap over as many lines as it needs.
  prompt_ = trBadge(content, {15, 112, 290, 0});
  prompt_->setTextColor(kTrOrange);
  prompt_->setNumberOfLines(0);
  prompt_->setTextAlignment(kit::TextAlignment::Left);
  // Hidden until setStockOrder decides, so a row without an order does not show overlapping views
  // or a button that has nothing to sell.
  for (const auto& view :
       std::initializer_list<std::shared_ptr<kit::View>>{status_, sellBtn_, settling_, profit_, sellingIndicator_})
    view->setHidden(true);
  auto* self = this;  // the button and the recogniser live inside the row
  sellBtn_->onTap = [self](kit::Button&) {
    if (auto delegate = self->delegate_.lock()) delegate->sellStockOrderFromCell(*self);
  };
  stockName_->addGestureRecognizer(kit::TapGesture::make([self](kit::GestureRecognizer&) {
    if (auto delegate = self->delegate_.lock()) delegate->viewStockFromCell(*self);
  }));
}

// Fills a row, which may be a reused one, so each label and hidden state is set again for the new
// order. A null order is stored but leaves the old texts standing. The row shares the order object
// with the presenter's list, so it shows the price and status found there at the time of this
// call.
void JQTradingCell::setStockOrder(std::shared_ptr<JQStockOrder> order) {
  stockOrder_ = std::move(order);
  if (!stockOrder_) return;
  const JQStockOrder& o = *stockOrder_;
  stockName_->setText(o.stockName());
  amount_->setText(o.amountLabel);
  holdingDays_->setText(o.holdingDaysLabel);
  quantityOfHold_->setText(std::to_string(o.quantityOfHold) + "股");
  priceOfBuy_->setPrice(static_cast<float>(o.priceOfBuy));
  priceOfBuy_->setComparedPrice(0);
  priceOfNow_->setPrice(static_cast<float>(o.currentPrice()));
  priceOfNow_->setComparedPrice(static_cast<float>(o.priceOfBuy));
  margin_->setText(o.marginLabel);
  terminationTime_->setText(o.terminationTime);
  prompt_->setText(o.prompt);
  prompt_->setHidden(!o.hasPrompt);
  // The note's height depends on its text, so a reused row has to be laid out again even when its
  // own size has not changed.
  setNeedsLayout();
  // The order of these two calls matters: updateProfit writes a default text into settling_, and
  // updateStatus replaces it for some statuses.
  updateProfit();
  updateStatus();
}

void JQTradingCell::layoutSubviews() {
  kit::TableCell::layoutSubviews();
  if (prompt_->isHidden()) return;
  // Measured in the content view's width, the note spans that width, so that the text
  // measured is the text shown.
  const double width = contentView()->bounds().width();
  // The 8 extra points are room around the text. A text measured at 30 points gets a note 38 high,
  // from 112 down to 150; heightForRow makes that row 163 high.
  const double height = std::min(200.0, kit::measureText(prompt_->text(), prompt_->font(), width).size.height) + 8;
  prompt_->setFrame({0, 112, width, height});
}

// Needs a stored order; setStockOrder calls it after its null check. Status -1 shows neither view,
// statuses 2000, 2003 and 2005 show a profit, and the others show a text in the same place. Each
// branch sets the hidden state of both views, since a reused row may come from another branch.
void JQTradingCell::updateProfit() {
  const JQStockOrder& o = *stockOrder_;
  settling_->setText("待结算");
  if (o.status == -1) {
    settling_->setHidden(true);
    profit_->setHidden(true);
    return;
  }
  if (o.status == 2000 || o.status == 2003 || o.status == 2005) {
    settling_->setHidden(true);
    profit_->setHidden(false);
    // Without this check an unknown price would count the held shares as worth nothing: an order
    // bought for 10000 would show a loss of 10000.
    if (o.currentPrice() > 0) {
      // Money already received plus the present worth of the shares still held, less what was
      // paid. With nothing sold, 1000 shares at 10.5 and 10000 paid, the profit is 0 + 10500 -
      // 10000 = 500. The sum is done in double and narrowed to float only for the label.
      const double profit = o.amountOfSell + static_cast<double>(o.quantityOfHold) * o.currentPrice() - o.assetsOfBuy;
      profit_->setPrice(static_cast<float>(profit));
      profit_->setComparedPrice(0.00001f);
    } else {
      profit_->setPrice(0);
      profit_->setComparedPrice(0);
    }
    return;
  }
  settling_->setHidden(false);
  profit_->setHidden(true);
  // Replaces the text set at the top of the method while a sale is under way; markSales is what
  // puts this status on an order.
  if (o.status == kJQOrderSelling) settling_->setText("正在卖出...");
}

// Hides all three views of the bottom right corner first, then shows one of them. Selling is
// tested before sellable because markSales changes only the status: an order being sold may still
// say it is sellable, and would otherwise get its button back.
void JQTradingCell::updateStatus() {
  const JQStockOrder& o = *stockOrder_;
  sellingIndicator_->setHidden(true);
  sellingIndicator_->stopAnimating();
  status_->setHidden(true);
  sellBtn_->setHidden(true);
  if (o.status == kJQOrderSelling) {
    sellingIndicator_->setHidden(false);
    sellingIndicator_->startAnimating();
    return;
  }
  if (o.sellable || o.status == 2000) {
    sellBtn_->setHidden(false);
    // An order in status 2000 that is not sellable keeps the button in view but disabled, in place
    // of a status badge.
    sellBtn_->setEnabled(o.sellable);
    return;
  }
  status_->setHidden(false);
  status_->setText(o.statusName);
  status_->setBackgroundColor(kit::Color::white());
  status_->setBorderWidth(1);
  kit::Color colour = kit::Color::white(0.4);
  if (o.status == 1000 || o.status == 1001) {
    // Overwrites the text that updateProfit has just written. settling_ is visible for these two
    // statuses, because updateProfit takes its last branch for them.
    settling_->setText("--");
    colour = kTrOrange;
  } else if (o.status == 2001 || o.status == 2002 || o.status == 2004 || o.status == 2006 || o.status == 2008 ||
             o.status == 2009) {
    colour = kTrOrange;
  }
  status_->setBorderColor(colour);
  status_->setTextColor(colour);
}

// ---- Holdings -----------------------------------------------------------------------

void JQTradeManager::loadTradingStockOrdersWithPageIndex(int32_t pageIndex, int32_t pageSize,
                                                         JQApiCallback completion) {
  trLoadOrders(api_, "/stockOrderList/holding", pageIndex, pageSize, std::move(completion));
}

void JQSettlementManager::loadSettledStockOrdersWithPageIndex(int32_t pageIndex, int32_t pageSize,
                                                              JQApiCallback completion) {
  trLoadOrders(api_, "/stockOrderList/settlement", pageIndex, pageSize, std::move(completion));
}

// Sends two independent requests. The first fetches the holdings in one page of up to 1000000
// rows, so this list has no load-more. The second only serves the count of settled orders, so the
// unread mark is brought up to date with each reload of the holdings, whether or not the first
// request succeeds.
void JQTradeInteractor::loadAllTradingStockOrders() {
  manager().loadTradingStockOrdersWithPageIndex(
      1, 1000000, whileAlive<JQTradeInteractor>([](JQTradeInteractor& self, const JQApiResponse& response) {
        auto out = self.output();
        // The presenter may be gone by the time the answer arrives.
        if (!out) return;
        if (!response.succeeded()) {
          out->allTradingStockOrdersLoadFailed(response.code, response.message);
          return;
        }
        JQStockOrders orders = trParseOrders(jqvalue::field(response.response, "items"));
        // Subscribed last to first, so that with more than the centre polls the first
        // rows stay polled; the rows shown subscribe again as they come into view.
        JQStockMarketCenter& centre = JQStockMarketCenter::shareInstance();
        for (auto it = orders.rbegin(); it != orders.rend(); ++it) {
          centre.addStockWithMarket((*it)->stockMarket(), (*it)->stockCode());
        }
        // Comes after the loop above because the move hands the list over; the subscriptions have
        // to be made while it is still here.
        out->allTradingStockOrdersLoaded(std::move(orders));
      }));
  // Page size 0 asks for no rows: only the pager with its total is wanted. The callback holds no
  // object of this module, so it checks that the runtime still exists, then leaves the counting to
  // the main thread.
  settlementManager().loadSettledStockOrdersWithPageIndex(1, 0, [](const JQApiResponse& response) {
    if (!kit::Runtime::exists()) return;
    JQPage page = JQPage::parseFromResponse(jqvalue::field(response.response, "pager"));
    kit::dispatchToMain([page] { jqCountSettledOrders(page); });
  });
}

JQTradePresenter::JQTradePresenter() : orderDetailWireframe_(std::make_shared<JQOrderDetailWireframe>()) {}

void JQTradePresenter::loadTradingStockOrders() {
  if (auto input = interactor()) input->loadAllTradingStockOrders();
}

// Gives the quantity and price a sale would go out with, or nothing when the order is no longer
// held or has no price. Though const, it writes the newest price into the shared order object, so
// the list shows that price at its next reload. Without a market record the price already in the
// order is used.
std::optional<JQSaleTerms> JQTradePresenter::saleTermsOf(int64_t orderId) const {
  std::shared_ptr<JQStockOrder> order;
  for (const auto& held : stockOrders())
    if (held->orderId == orderId) order = held;
  if (!order) return std::nullopt;
  auto record = JQStockMarketCenter::shareInstance().latestPriceOfStockWithMarket(order->stockMarket(), order->stockCode());
  if (record) {
    order->updateCurrentPrice(record->price);
    order->updateInitPrice(record->initPrice);
  }
  if (order->currentPrice() <= 0) return std::nullopt;
  return JQSaleTerms{order->quantityOfHold, order->currentPrice()};
}

// Returns the words for refusing a sale, or nothing when the order may be sold. The running sale
// is tested first, so an order that has left the holdings while its sale is still marked is
// reported as being sold, not as gone. Both the confirmation and the open alert use this answer,
// so they refuse on the same grounds.
std::optional<std::string> JQTradePresenter::saleRefusalOf(int64_t orderId) const {
  if (selling_.contains(orderId)) return kJQSellingAlreadyText;
  std::shared_ptr<JQStockOrder> listed;
  for (const auto& held : stockOrders())
    if (held->orderId == orderId) listed = held;
  if (!listed) return kJQOrderGoneText;
  if (!listed->sellable) return kJQOrderNotSellableText;
  return std::nullopt;
}

// Only the id of the given order is used; the order itself is looked up again in the current list,
// since a reload may have replaced it while the alert was open. The steps are: find or make the
// sale, refuse it or go on, mark the order, update the view, then confirm.
void JQTradePresenter::sellStockOrder(std::shared_ptr<JQStockOrder> order) {
  if (!order) return;
  const int64_t id = order->orderId;
  // One sale object is kept per order id, so a later confirmation meets the same object and learns
  // from outcomeUnknown() that an earlier try is unresolved. A fresh object for each tap would
  // lose that and could sell twice.
  auto& sale = sales_[id];
  if (!sale) sale = makeSale(id);
  // An order being sold is not sold twice, whichever object a confirmation names, and
  // one the holdings no longer offer for sale is not sold: the confirmation is refused in
  // words. A sale in doubt is looked up first all the same (its order may be gone because
  // it was taken).
  if (auto refused = saleRefusalOf(id); refused && (selling_.contains(id) || !sale->outcomeUnknown())) {
    if (auto view = viewInterface()) view->updateUIWhenStockOrderSellRefused(*refused);
    return;
  }
  // With the last sale's outcome unknown the order is looked up first.
  if (!sale->outcomeUnknown() && !saleTermsOf(id)) {
    if (auto view = viewInterface()) view->updateUIWhenStockOrderSellRefused(kJQNoPriceToSell);
    return;
  }
  // The mark is set and shown before confirm(), so a refusal that comes back finds the mark to
  // remove, and the row shows the sale from the start.
  selling_.insert(id);
  markSales();
  if (auto view = viewInterface()) view->updateUIWhenPrepareSellStockOrder(id);
  sale->confirm();
}

// Builds the sale for one order id. The presenter owns the result through sales_, so the callbacks
// hold the presenter weakly; a strong pointer would make the two keep each other alive. Terms are
// given as a function, so quantity and price are read when the sale asks for them and not fixed
// here.
std::shared_ptr<JQMoneyOutcome> JQTradePresenter::makeSale(int64_t orderId) {
  std::weak_ptr<JQTradePresenter> weak = weak_from_this();
  auto terms = [weak, orderId]() -> std::optional<JQSaleTerms> {
    auto self = weak.lock();
    return self ? self->saleTermsOf(orderId) : std::nullopt;
  };
  JQMoneyOutcome::Screen tell;
  // Taken: the row shows it selling until a reload (the next tick, or a pull) brings
  // the order as the holdings have it.
  tell.made = [](const JQApiResponse*) {};
  // Refused, not made or not known: the next reload shows the order as the holdings
  // have it. A refusal's words reach the person through the module's failure toast;
  // what the lookup of a lost answer found (not known yet, not taken) is said here in a
  // toast of the tab's own: no answer of the service's carries it, and a sale whose
  // outcome is in doubt is never left unsaid.
  tell.told = [weak, orderId](const std::string& code, const std::string& text) {
    auto self = weak.lock();
    if (!self) return;
    // Lifts the block in saleRefusalOf, so the order can be sold again. The status on the order
    // object stays until a reload brings a new object.
    self->selling_.erase(orderId);
    if (auto view = self->viewInterface(); view && code.empty()) view->updateUIWhenStockOrderSellRefused(text);
  };
  // Unlike `told`, this keeps the mark in selling_: the sale is not settled yet, and the order
  // must stay blocked against a second one.
  tell.waiting = [weak](const std::string& text) {
    auto self = weak.lock();
    if (auto view = self ? self->viewInterface() : nullptr) view->updateUIWhenStockOrderSellRefused(text);
  };
  return jqSaleOutcome(orderId, std::move(terms), std::move(tell));
}

// Matches the marks in selling_ with the current holdings. Take a mark for order 7: while the list
// has it as sellable, its status is set to selling; once it is listed as not sellable, or has
// gone, the mark is dropped and the row shows the status that came with the list. Takes mutex_
// itself, so allTradingStockOrdersLoaded releases its own lock before this runs.
void JQTradePresenter::markSales() {
  std::lock_guard lock(mutex_);
  for (auto it = selling_.begin(); it != selling_.end();) {
    auto held = std::find_if(stockOrders_.begin(), stockOrders_.end(),
                             [&](const std::shared_ptr<JQStockOrder>& o) { return o->orderId == *it; });
    auto sale = sales_.find(*it);
    // An order sold from its detail screen may have a mark but no entry in sales_. It counts as
    // not running, and its mark then depends on the holdings alone.
    const bool running = sale != sales_.end() && sale->second->isBusy();
    // The holdings show the sale (the order no longer sellable, or gone): the mark has
    // done its work, unless the sale is still on its way.
    if (!running && (held == stockOrders_.end() || !(*held)->sellable)) {
      it = selling_.erase(it);
      continue;
    }
    // Writes to the object shared with the rows, so the next table reload shows it. sellable is
    // left alone on purpose: it is what the test above reads to tell whether the holdings have
    // caught up.
    if (held != stockOrders_.end()) (*held)->status = kJQOrderSelling;
    ++it;
  }
}

void JQTradePresenter::presentStockDetail(const JQStock& stock, kit::NavigationStack& navigation) {
  JQStockDetailWireframe().pushStockDetail(stock, navigation);
}

// A sale made on the detail screen is reported back by order id and marked here, so the list shows
// it as selling and refuses a second sale. The presenter owns the wireframe that stores this
// callback, hence the weak pointer.
void JQTradePresenter::presentOrderDetail(kit::Screen& from, const JQStockOrder& order) {
  std::weak_ptr<JQTradePresenter> weak = weak_from_this();
  orderDetailWireframe_->onOrderSold = [weak](int64_t orderId) {
    auto self = weak.lock();
    if (!self) return;
    self->selling_.insert(orderId);
    self->markSales();
    if (auto view = self->viewInterface()) view->updateUIWhenPrepareSellStockOrder(orderId);
  };
  orderDetailWireframe_->presentOrderDetailFormViewController(from, order);
}

// Returns a copy of the list made under the lock, so a caller can index it while a reload swaps
// the member. The orders themselves are shared: a price or status written through the copy is seen
// by all holders.
JQStockOrders JQTradePresenter::stockOrders() const {
  std::lock_guard lock(mutex_);
  return stockOrders_;
}

void JQTradePresenter::allTradingStockOrdersLoaded(JQStockOrders orders) {
  // Read before the move below, after which the parameter no longer tells whether there were
  // orders.
  const bool empty = orders.empty();
  {
    std::lock_guard lock(mutex_);
    stockOrders_ = std::move(orders);
  }
  std::weak_ptr<JQTradePresenter> weak = weak_from_this();
  // The marks are put on the new orders before the view reloads its table, because the rows read
  // the status at that moment. The list is already stored by then, so the view finds the new rows
  // when it asks for them.
  updateView([empty, weak](JQTradeViewInterface& view) {
    // The orders whose sale this device asked for show selling, by their id.
    if (auto self = weak.lock()) self->markSales();
    view.updateUIWhenAllTradingStockOrdersLoaded();
    if (empty) {
      view.updateUIWhenNoTradingStockOrders();
    } else {
      view.updateUIWhenSomeTradingStockOrdersLoaded();
    }
  });
}

void JQTradePresenter::allTradingStockOrdersLoadFailed(const std::string&, const std::string& message) {
  updateView([message](JQTradeViewInterface& view) { view.updateUIWhenAllTradingStockOrdersLoadFailed(message); });
}

JQTradeViewController::~JQTradeViewController() {
  // Covers a screen destroyed while still subscribed. After viewWillDisappear the observer is 0
  // and this does nothing.
  if (priceObserver_ && kit::Runtime::exists()) JQStockMarketCenter::unsubscribe(priceObserver_);
  if (timer_) timer_->invalidate();
}

void JQTradeViewController::viewDidLoad() {
  JQMainViewController::viewDidLoad();
  tableView_ = trTabTable(*this, JQTradingCell::kReuseIdentifier, [] { return std::make_shared<JQTradingCell>(); },
                         &JQTradeViewController::loadTradingStocks);
  emptyResultView_ = installEmptyView(*tableView_, "暂无持仓", true);
  // Last, because this starts the first load, and the handlers of its answer use both the table
  // and the empty view.
  tableView_->refreshHeader()->beginRefreshing();
}

void JQTradeViewController::startTimer() {
  // Called at each appearance and after each successful load, so a running timer is kept;
  // otherwise several would reload side by side.
  if (timer_) return;
  std::weak_ptr<JQTradeViewController> weak = std::static_pointer_cast<JQTradeViewController>(shared_from_this());
  timer_ = kit::Timer::repeating(std::chrono::seconds(3), weak,
                                 std::function<void(JQTradeViewController&)>(&JQTradeViewController::loadTradingStocks));
}

void JQTradeViewController::viewWillAppear(bool animated) {
  JQMainViewController::viewWillAppear(animated);
  if (!priceObserver_) {
    priceObserver_ = JQStockMarketCenter::subscribeOnMain(
        std::static_pointer_cast<JQTradeViewController>(shared_from_this()), &JQTradeViewController::stockPriceUpdated);
  }
  startTimer();
}

void JQTradeViewController::viewWillDisappear(bool animated) {
  JQMainViewController::viewWillDisappear(animated);
  if (priceObserver_) JQStockMarketCenter::unsubscribe(priceObserver_);
  // 0 means not subscribed. Without this reset the next viewWillAppear would skip subscribing, and
  // the destructor would unsubscribe the same observer again.
  priceObserver_ = 0;
  if (timer_) timer_->invalidate();
  // startTimer tests the pointer, not whether the timer still runs, so an invalidated timer left
  // here would stop it from starting a new one.
  timer_.reset();
}

void JQTradeViewController::loadTradingStocks() {
  if (eventHandler()) eventHandler()->loadTradingStockOrders();
}

// Writes new prices into the presenter's shared orders, then redraws the rows, which work out
// their profit again. An order without a market record keeps its last price here, whereas a fresh
// load sets it to 0.
void JQTradeViewController::stockPriceUpdated() {
  if (!eventHandler()) return;
  for (const auto& order : eventHandler()->stockOrders()) {
    auto record =
        JQStockMarketCenter::shareInstance().latestPriceOfStockWithMarket(order->stockMarket(), order->stockCode());
    if (!record) continue;
    order->updateCurrentPrice(record->price);
    order->updateInitPrice(record->initPrice);
  }
  tableView_->reloadData();
}

void JQTradeViewController::updateUIWhenAllTradingStockOrdersLoaded() {
  tableView_->reloadData();
  closeOutlivedSellAlert();
  if (auto header = tableView_->refreshHeader()) header->endRefreshing();
  startTimer();
}

void JQTradeViewController::updateUIWhenNoTradingStockOrders() { JQViewUtils::fadeView(emptyResultView_, true); }

void JQTradeViewController::updateUIWhenSomeTradingStockOrdersLoaded() {
  if (!emptyResultView_->isHidden()) JQViewUtils::fadeView(emptyResultView_, false);
}

void JQTradeViewController::updateUIWhenAllTradingStockOrdersLoadFailed(const std::string&) {
  if (auto header = tableView_->refreshHeader()) header->endRefreshing();
}

// The id is not needed: markSales has already changed the order's status, and reloading the whole
// table finds the row wherever it now stands.
void JQTradeViewController::updateUIWhenPrepareSellStockOrder(int64_t) {
  tableView_->reloadData();
  closeOutlivedSellAlert();
}

// Runs after each successful load and after each start of a sale, the two moments when the order
// named in the alert can stop being sellable. If saleRefusalOf still allows the sale, the alert
// stays open.
void JQTradeViewController::closeOutlivedSellAlert() {
  auto alert = sellAlert_.lock();
  if (!alert || !alert->isShowing() || !eventHandler()) return;
  std::optional<std::string> refused = eventHandler()->saleRefusalOf(sellAlertOrderId_);
  if (!refused) return;
  // Forgotten before it is dismissed, so a call that arrives during the dismissal finds no alert
  // to close. Dismissing with the cancel button's index closes it without choosing the button that
  // sells.
  sellAlert_.reset();
  alert->dismiss(alert->cancelButtonIndex());
  updateUIWhenStockOrderSellRefused(*refused);
}

void JQTradeViewController::updateUIWhenStockOrderSellRefused(const std::string& message) {
  kit::Toast::show(message, std::chrono::milliseconds(1500), kit::Toast::Position::Bottom);
}

void JQTradeViewController::sellStockOrderFromCell(JQTradingCell& cell) {
  // The alert names one order and "确定" sells that order by its id, whatever the row
  // shows by then (the list reloads every 3 seconds meanwhile).
  std::shared_ptr<JQStockOrder> order = cell.stockOrder();
  if (!order) return;
  auto alert = jqAlert("确认", "是否卖出" + order->stockName());
  alert->addButton("取消", kit::DialogButtonStyle::Cancel);
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  // The handler holds the order itself, so its id is still there after a reload has dropped the
  // object from the list. The screen is held weakly and may be gone when the button is tapped.
  alert->addButton("确定", kit::DialogButtonStyle::Destructive, [weak, order] {
    auto self = std::dynamic_pointer_cast<JQTradeViewController>(weak.lock());
    if (self && self->eventHandler()) self->eventHandler()->sellStockOrder(order);
  });
  // Kept to be closed when the order it names may no longer be sold (sold from its
  // detail, gone from the holdings): an alert never outlives its order.
  sellAlert_ = alert;
  sellAlertOrderId_ = order->orderId;
  alert->show();
}

void JQTradeViewController::viewStockFromCell(JQTradingCell& cell) {
  auto navigation = navigationStack();
  if (navigation && cell.stockOrder() && eventHandler())
    eventHandler()->presentStockDetail(cell.stockOrder()->stock, *navigation);
}

int JQTradeViewController::numberOfRows(kit::TableView&, int) {
  return eventHandler() ? static_cast<int>(eventHandler()->stockOrders().size()) : 0;
}

std::shared_ptr<kit::TableCell> JQTradeViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
  auto cell = table.dequeueCell<JQTradingCell>(JQTradingCell::kReuseIdentifier);
  cell->setDelegate(weakAs<JQTradingCellDelegate>());
  // The handler is used unchecked because numberOfRows reports no rows without one.
  const JQStockOrders orders = eventHandler()->stockOrders();
  // The list may have become shorter since the table asked for its row count. Such a row keeps
  // what it showed before, until the next reload.
  if (path.row < static_cast<int>(orders.size())) cell->setStockOrder(orders[path.row]);
  return cell;
}

// A row without a note is 120 high. With one, the text is measured in the table's width and in the
// note's font. A text 30 high gives 120 + 30 + 13 = 163: the note ends at 150, which leaves 13
// points below it.
double JQTradeViewController::heightForRow(kit::TableView& table, kit::IndexPath path) {
  const JQStockOrders orders = eventHandler() ? eventHandler()->stockOrders() : JQStockOrders{};
  if (path.row >= static_cast<int>(orders.size()) || !orders[path.row]->hasPrompt) return 120;
  const double h = std::min(100.0, kit::measureText(orders[path.row]->prompt, kit::Font::system(11),
                                                 table.bounds().width()).size.height);
  return 120 + h + 13;
}

void JQTradeViewController::willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath) {
  if (auto* row = dynamic_cast<JQTradingCell*>(&cell); row && row->stockOrder())
    JQStockMarketCenter::shareInstance().addStockWithMarket(row->stockOrder()->stockMarket(),
                                                            row->stockOrder()->stockCode());
}

void JQTradeViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  table.deselectRow(path, true);
  const JQStockOrders orders = eventHandler() ? eventHandler()->stockOrders() : JQStockOrders{};
  // A reload between drawing and tapping may have removed the row. The local copy of the list also
  // keeps the order alive for the call below, which takes it by reference.
  if (path.row >= static_cast<int>(orders.size())) return;
  eventHandler()->presentOrderDetail(*this, *orders[path.row]);
}

void JQTradeWireframe::configureDependenciesForViewController(const std::shared_ptr<JQMainViewController>& screen) {
  auto trade = std::dynamic_pointer_cast<JQTradeViewController>(screen);
  // The cast gives null for a screen of another type, which is then left without a presenter and
  // interactor.
  if (trade) jqWireModule(trade, std::make_shared<JQTradePresenter>(), std::make_shared<JQTradeInteractor>());
}

// ---- Settlement ---------------------------------------------------------------------

namespace {
constexpr const char* kJQNoSettlementText = "暂无结算记录";
}  // namespace

// The row is 80 high, the same as the fixed row height set in
// JQSettlementViewController::viewDidLoad; change both together. Unlike a holding's row it has no
// views sharing a place, so nothing has to be hidden or shown by status.
JQSettlementCell::JQSettlementCell() : kit::TableCell(kit::CellStyle::Default, kReuseIdentifier) {
  setFrame({0, 0, 320, 80});
  kit::View& content = *contentView();
  stockName_ = trLabel(content, {15, 10, 110, 22}, 16, kit::Color::white(0.2));
  stockName_->setUserInteractionEnabled(true);
  amount_ = trBadge(content, {130, 12, 40, 18});
  holdingDays_ = trBadge(content, {175, 12, 40, 18});
  tradeTime_ = trLabel(content, {15, 46, 180, 20});
  profit_ = trPrice(content, {200, 10, 110, 22});
  profit_->setTextAlignment(kit::TextAlignment::Right);
  status_ = trBadge(content, {240, 46, 70, 20});
  auto* self = this;
  stockName_->addGestureRecognizer(kit::TapGesture::make([self](kit::GestureRecognizer&) {
    if (auto delegate = self->delegate_.lock()) delegate->viewStockFromCell(*self);
  }));
}

void JQSettlementCell::setStockOrder(std::shared_ptr<JQStockOrder> order) {
  stockOrder_ = std::move(order);
  if (!stockOrder_) return;
  stockName_->setText(stockOrder_->stockName());
  amount_->setText(stockOrder_->amountLabel);
  holdingDays_->setText(stockOrder_->holdingDaysLabel);
  tradeTime_->setText(stockOrder_->settlementTime);
  status_->setText(stockOrder_->statusName);
  // The profit of a settled order is taken as the answer gives it. Unlike in the holdings, the
  // current price plays no part, so the figure stays put when prices move.
  profit_->setPrice(static_cast<float>(stockOrder_->partnerProfit));
  profit_->setComparedPrice(0);
}

void JQSettlementInteractor::loadStockOrdersWithPageIndex(int32_t pageIndex, int32_t pageSize) {
  manager().loadSettledStockOrdersWithPageIndex(
      pageIndex, pageSize,
      whileAlive<JQSettlementInteractor>([](JQSettlementInteractor& self, const JQApiResponse& response) {
        auto out = self.output();
        if (!out) return;
        if (!response.succeeded()) {
          out->stockOrderLoadFailed(response.code, response.message);
          return;
        }
        JQPage page = JQPage::parseFromResponse(jqvalue::field(response.response, "pager"));
        JQStockOrders orders = trParseOrders(jqvalue::field(response.response, "items"));
        for (const auto& order : orders)
          JQStockMarketCenter::shareInstance().addStockWithMarket(order->stockMarket(), order->stockCode());
        // The pager travels with its rows, since the presenter needs it to decide whether they
        // replace the list or extend it.
        out->stockOrdersLoaded(std::move(orders), page);
      }));
}

JQSettlementPresenter::JQSettlementPresenter() : orderDetailWireframe_(std::make_shared<JQOrderDetailWireframe>()) {}

void JQSettlementPresenter::loadStockOrdersAtFirstPage() {
  // Page 1 in the size the server last answered with. The page itself moves only with
  // an answer (a failed reload keeps the rows and the page they came from, so the next
  // load-more asks for the page after them). An answer without its pager reads size 0,
  // which would ask for no rows at all: the default size 15 is asked then.
  if (auto input = interactor()) input->loadStockOrdersWithPageIndex(1, page_.pageSize > 0 ? page_.pageSize : 15);
}

// Asks for the page after the last one answered, in the same size, so that the pages join up: with
// size 15, page 1 holds rows 1 to 15 and page 2 rows 16 to 30. page_ does not move here, so after
// a failure the same page is asked for again.
void JQSettlementPresenter::loadMoreStockOrders() {
  if (!page_.hasMorePages()) return;
  if (auto input = interactor()) input->loadStockOrdersWithPageIndex(page_.pageIndex + 1, page_.pageSize);
}

void JQSettlementPresenter::presentStockDetail(const JQStock& stock, kit::NavigationStack& navigation) {
  JQStockDetailWireframe().pushStockDetail(stock, navigation);
}

void JQSettlementPresenter::stockOrdersLoaded(JQStockOrders orders, JQPage page) {
  if (!kit::Runtime::exists()) return;
  std::weak_ptr<JQSettlementPresenter> weak = weak_from_this();
  // The list and page_ are changed on the main thread, where the table reads them, so this
  // presenter does without the lock that the holdings use. The lambda is mutable so that the
  // captured orders can be moved out.
  kit::dispatchToMain([weak, orders = std::move(orders), page]() mutable {
    auto self = weak.lock();
    if (!self) return;
    self->page_ = page;
    // Page 1 starts the list afresh, as after a pull; a later page is added behind the rows
    // already there.
    if (page.isFirstPage()) {
      self->stockOrders_ = std::move(orders);
    } else {
      self->stockOrders_.insert(self->stockOrders_.end(), orders.begin(), orders.end());
    }
    auto view = self->viewInterface();
    if (!view) return;
    view->updateUIWhenStockOrdersLoaded();
    if (self->stockOrders_.empty()) {
      view->updateUIWhenNoSettledStockOrders();
    } else {
      view->updateUIWhenSomeSettledStockOrdersLoaded();
      // Must follow updateUIWhenStockOrdersLoaded, which resets the footer's "no more data" state.
      // The other way round, the end of the list would be forgotten at once.
      if (page.isLastPage()) view->updateUIWhenNoMoreStockOrders();
    }
  });
}

void JQSettlementPresenter::stockOrderLoadFailed(const std::string&, const std::string& message) {
  updateView([message](JQSettlementViewInterface& view) { view.updateUIWhenStockOrdersLoadFailed(message); });
}

void JQSettlementViewController::viewDidLoad() {
  JQMainViewController::viewDidLoad();
  tableView_ = trTabTable(*this, JQSettlementCell::kReuseIdentifier, [] { return std::make_shared<JQSettlementCell>(); },
                         &JQSettlementViewController::loadFirstPage);
  tableView_->setRowHeight(80);
  emptyView_ = installEmptyView(*tableView_, kJQNoSettlementText, true);
  tableView_->refreshHeader()->beginRefreshing();
}

void JQSettlementViewController::viewWillAppear(bool animated) {
  JQMainViewController::viewWillAppear(animated);
  // Reloads on return to the tab only when jqCountSettledOrders has raised the unread flag;
  // otherwise the rows already loaded are kept.
  if (!tableView_ || !kit::Runtime::exists() || !kit::Runtime::current().defaults().boolean(kJQSettlementHasUnReaded))
    return;
  // A page on its way (the first showing's) answers it already.
  if (auto header = tableView_->refreshHeader(); header && !header->isRefreshing()) header->beginRefreshing();
}

void JQSettlementViewController::loadFirstPage() {
  if (eventHandler()) eventHandler()->loadStockOrdersAtFirstPage();
}

void JQSettlementViewController::updateUIWhenStockOrdersLoaded() {
  setEmptyNoteText(*emptyView_, kJQNoSettlementText);
  tableView_->reloadData();
  if (auto header = tableView_->refreshHeader()) header->endRefreshing();
  // The footer is first made when an answer has come, so load-more cannot be asked for before the
  // presenter knows a page to continue from. Later loads reuse it.
  if (!tableView_->loadMoreFooter()) {
    std::weak_ptr<kit::Screen> weak = weak_from_this();
    tableView_->setLoadMoreFooter(kit::LoadMoreFooter::make([weak] {
      auto self = std::dynamic_pointer_cast<JQSettlementViewController>(weak.lock());
      if (self && self->eventHandler()) self->eventHandler()->loadMoreStockOrders();
    }));
  }
  tableView_->loadMoreFooter()->endLoading();
  // A reload from page 1 may have more pages again, so the end reached earlier is cleared; the
  // presenter sets it once more if this page is the last.
  tableView_->loadMoreFooter()->resetNoMoreData();
}

void JQSettlementViewController::updateUIWhenNoMoreStockOrders() {
  if (auto footer = tableView_->loadMoreFooter()) footer->endLoadingWithNoMoreData();
}

void JQSettlementViewController::updateUIWhenStockOrdersLoadFailed(const std::string& message) {
  // The failed request may have been a reload or a load-more, and the message does not say which,
  // so both spinners are ended.
  if (auto header = tableView_->refreshHeader()) header->endRefreshing();
  if (auto footer = tableView_->loadMoreFooter()) footer->endLoading();
  // The rows shown and the empty view stay as they were: the module's toast says why, and
  // a pull asks again.
  (void)message;
}

void JQSettlementViewController::updateUIWhenSomeSettledStockOrdersLoaded() {
  if (!emptyView_->isHidden()) JQViewUtils::fadeView(emptyView_, false);
}

void JQSettlementViewController::updateUIWhenNoSettledStockOrders() { JQViewUtils::fadeView(emptyView_, true); }

void JQSettlementViewController::updateUIWhenNothingLoaded() {
  if (auto header = tableView_->refreshHeader()) header->endRefreshing();
  if (auto footer = tableView_->loadMoreFooter()) footer->endLoading();
  // Removes the footer, so that no further page can be asked for. The next successful load finds
  // none and makes a new one.
  tableView_->setLoadMoreFooter(nullptr);
}

void JQSettlementViewController::viewStockFromCell(JQSettlementCell& cell) {
  auto navigation = navigationStack();
  if (navigation && cell.stockOrder() && eventHandler())
    eventHandler()->presentStockDetail(cell.stockOrder()->stock, *navigation);
}

int JQSettlementViewController::numberOfRows(kit::TableView&, int) {
  return eventHandler() ? static_cast<int>(eventHandler()->stockOrders().size()) : 0;
}

std::shared_ptr<kit::TableCell> JQSettlementViewController::cellForRow(kit::TableView& table, kit::IndexPath path) {
  auto cell = table.dequeueCell<JQSettlementCell>(JQSettlementCell::kReuseIdentifier);
  cell->setDelegate(weakAs<JQSettlementCellDelegate>());
  const auto& orders = eventHandler()->stockOrders();
  if (path.row < static_cast<int>(orders.size())) cell->setStockOrder(orders[path.row]);
  return cell;
}

void JQSettlementViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  table.deselectRow(path, true);
  // The row may have gone since it was drawn, so the index is checked against the current list
  // before the order is read from it.
  if (!eventHandler() || path.row >= static_cast<int>(eventHandler()->stockOrders().size())) return;
  eventHandler()->orderDetailWireframe()->presentOrderDetailFormViewController(
      *this, *eventHandler()->stockOrders()[path.row]);
}

void JQSettlementWireframe::configureDependenciesForViewController(
    const std::shared_ptr<JQMainViewController>& screen) {
  auto settlement = std::dynamic_pointer_cast<JQSettlementViewController>(screen);
  if (settlement)
    jqWireModule(settlement, std::make_shared<JQSettlementPresenter>(), std::make_shared<JQSettlementInteractor>());
}

}  // namespace stock
