// Scheme trading of the simulated partner: the scheme catalogue, the buy and the sale,
// the fills on the next price tick, stop-loss and the end of the holding period, the
// settlement with its profit split, the order lists and detail, and objections.
//
// Money moves only between the member's two balances (available, frozen) and an order:
// a buy takes the fee and freezes the deposit; a failed buy gives both back; a
// settlement releases the deposit and pays back the deposit plus the member's share of
// the profit (a loss is borne by the deposit first, the investor the rest).
#include "sim/partner/PartnerFields.h"
#include "sim/partner/PartnerService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace sim::partner {
namespace {

// These refusals carry a code and a Chinese text for the client. Missing or malformed fields go
// through paramError instead, with an English explanation left in problem.
inline constexpr AnswerCode kSchemeNotFound{"SCHEME_NOT_FOUND", "实盘方案不存在"};
inline constexpr AnswerCode kBalanceShort{"BALANCE_NOT_ENOUGH", "余额不足"};
inline constexpr AnswerCode kNotTradingTime{"NOT_TRADING_TIME", "非交易时间"};
inline constexpr AnswerCode kAmountExceeded{"AMOUNT_EXCEEDED", "买入金额超过实盘额度"};
inline constexpr AnswerCode kPriceDeviates{"PRICE_DEVIATES", "委托价格偏离市价"};
inline constexpr AnswerCode kStockSuspended{"STOCK_SUSPENDED", "股票停牌中"};
inline constexpr AnswerCode kObjectionNotFound{"OBJECTION_NOT_FOUND", "异议不存在"};
inline constexpr AnswerCode kObjectionExpired{"OBJECTION_EXPIRED", "交易后当天有效"};
inline constexpr AnswerCode kObjectionExists{"OBJECTION_EXISTS", "该笔交易已提交过异议"};
inline constexpr AnswerCode kObjectionContent{"OBJECTION_CONTENT_INVALID", "异议理由须为1到150个字"};

// The catalogue: two holding periods, four amounts each, three deposits each; scheme
// ids 1 to 24 in that order.
struct TbPeriod {
  // Counted in trading days after the day of the buy, which itself does not count.
  int days;
  const char* label;
  // Reported to the client by schemes and orderDetail; advanceOrders ends the holding at
  // terminationDay without reading it.
  int extensionDays;
};
constexpr TbPeriod kTbPeriods[] = {{2, "2天", 2}, {5, "5天", 0}};
struct TbAmount {
  int yuan;
  const char* label;
};
constexpr TbAmount kTbAmounts[] = {{10000, "1万"}, {20000, "2万"}, {50000, "5万"}, {100000, "10万"}};
// Shares its index with kTbStopLoss: a 10 percent deposit sells at a drop of 8 percent, 15 at 12,
// 20 at 16. The stop sits at four fifths of the deposit, so a full 10000 yuan position on a 1000
// yuan deposit is put up for sale at a loss of about 800.
constexpr int kTbDepositPercents[] = {10, 15, 20};
// Fractions of the fill price, not of the deposit; advanceOrders turns them into a price line.
constexpr double kTbStopLoss[] = {0.08, 0.12, 0.16};
// 2 periods x 4 amounts x 3 deposits. tbScheme checks ids against this before it indexes the
// tables, so a change to a table has to reach this count, the divisors in tbScheme and the loop
// bounds in schemes.
constexpr int kTbSchemeCount = 24;
// The member's share of a profit, in fifths (0.8), and the investor's (0.2).
constexpr int64_t kTbPartnerFifths = 4;
// The period ends at 14:50 China time on its last day.
constexpr int kTbEndSecond = 14 * 3600 + 50 * 60;
// Counted from submittedAt: an objection 59 seconds old is still shown without a reply.
constexpr auto kTbReplyDelay = std::chrono::seconds(60);
// Measured by tbUtf16Units, so a Chinese character counts as one and not as its three UTF-8 bytes.
constexpr size_t kTbMaxObjectionUnits = 150;
constexpr int kTbMaxPageSize = 1000000;

// Worked out from the id on demand, not stored. An order keeps its own deposit and fee, but its
// stop-loss, amount and labels are looked up again through wfdSchemeId, so editing the tables also
// affects orders already open.
struct TbScheme {
  int id = 0;
  TbPeriod period{};
  TbAmount amount{};
  int64_t marginFen = 0;
  int64_t feeFen = 0;
  double stopLossPer = 0;
};

// Splits id - 1 into three table indexes, the deposit changing fastest. Id 19 gives index 18:
// period 18 / 12 = 1 (5 days), amount 18 / 3 % 4 = 2 (50000 yuan), deposit 18 % 3 = 0 (10
// percent). An id outside 1 to 24 gives nullopt.
std::optional<TbScheme> tbScheme(int id) {
  if (id < 1 || id > kTbSchemeCount) return std::nullopt;
  const int index = id - 1;
  TbScheme scheme;
  scheme.id = id;
  scheme.period = kTbPeriods[index / 12];
  scheme.amount = kTbAmounts[index / 3 % 4];
  // Yuan times percent is already fen, as the 100 of the percent and the 100 fen of a yuan cancel
  // out: 10000 x 10 = 100000 fen, or 1000 yuan.
  scheme.marginFen = static_cast<int64_t>(scheme.amount.yuan) * kTbDepositPercents[index % 3];
  // Exact for the four amounts: 775, 1550, 3875 and 7750 fen. An amount that does not divide
  // evenly would be cut down to the fen.
  scheme.feeFen = static_cast<int64_t>(scheme.amount.yuan) * 775 / 10000;  // 0.000775 of the amount
  scheme.stopLossPer = kTbStopLoss[index % 3];
  return scheme;
}

std::string tbStatusName(int status) {
  switch (status) {
    case kOrderBuying: return "买入中";
    case kOrderHolding: return "持仓中";
    case kOrderSelling: return "卖出中";
    case kOrderSettled: return "已结算";
    case kOrderBuyFailed: return "买入失败";
  }
  return "未知";
}

// Reasons 2 and 3 are set by advanceOrders and 1 by sell; 1 and anything else read as a sale by
// the user.
const char* tbSellReason(int reason) {
  switch (reason) {
    case 2: return "触发止损";
    case 3: return "持仓到期";
  }
  return "用户卖出";
}

// Counts the lead bytes of UTF-8 text and skips the continuation bytes (10xxxxxx). One three-byte
// character followed by "a" is four bytes but two units.
size_t tbUtf16Units(const std::string& text) {
  size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;
    units += c >= 0xF0 ? 2 : 1;  // a four-byte sequence is a surrogate pair
  }
  return units;
}

// Gives the two trades of an order ids of their own: order 57 has buy 571 and sale 572.
// submitObjection compares the client's trade id with these.
int64_t tbBuyOrderId(int64_t orderId) { return orderId * 10 + 1; }
int64_t tbSellOrderId(int64_t orderId) { return orderId * 10 + 2; }
}  // namespace

// Holds for one buy: the next call of buy that gets past the field check answers with this code
// and clears it.
void PartnerService::refuseNextBuy(AnswerCode code) {
  std::lock_guard lock(mutex_);
  refuseBuy_ = code;
}

void PartnerService::refuseNextSale(AnswerCode code) {
  std::lock_guard lock(mutex_);
  refuseSale_ = code;
}

// Spoils one fill, whichever comes first in advanceOrders, be it a buy or a sale.
void PartnerService::failNextFill() {
  std::lock_guard lock(mutex_);
  failFill_ = true;
}

// While a stock is in suspended_, buy refuses it, sell refuses its orders and advanceOrders leaves
// them as they are. Adding it twice keeps one entry.
void PartnerService::removePrice(int market, const std::string& code) {
  std::lock_guard lock(mutex_);
  if (std::find(suspended_.begin(), suspended_.end(), StockKey{market, code}) == suspended_.end()) {
    suspended_.push_back(StockKey{market, code});
  }
}

void PartnerService::restorePrice(int market, const std::string& code) {
  std::lock_guard lock(mutex_);
  std::erase(suspended_, StockKey{market, code});
}

// Brings orders and charges up to the present first, so a fill or settlement that has come due is
// already in the figures. An unknown member gives 0 and 0.
std::pair<int64_t, int64_t> PartnerService::balancesOf(int32_t memberId) {
  std::pair<int64_t, int64_t> balances{0, 0};
  PartnerStore::Ticket ticket;
  {
    std::lock_guard lock(mutex_);
    advanceOrders();
    advanceCharges();
    // The changes are taken and queued under the same lock that made them, so no other thread's
    // changes slip in between.
    ticket = store_.queue(takeChanges());
    if (auto it = members_.find(memberId); it != members_.end())
      balances = {it->second.availableFen, it->second.frozenFen};
  }
  // Runs after the lock is released; the balances were copied out while it was held.
  saveChanges(ticket);
  return balances;
}

// Trading days from 9:30 to 11:30 and 13:00 to 15:00, the end minutes excluded. With openAllHours
// set, weekends and nights count as open too.
bool PartnerService::isMarketOpen(const ChinaTime& time) const {
  if (options_.openAllHours) return true;
  if (!isTradingDay(time)) return false;
  // Writes the time as a number to compare: 11:29:59 becomes 1129 and is open, 11:30:00 becomes
  // 1130 and is closed.
  const int hhmm = time.secondOfDay / 3600 * 100 + time.secondOfDay / 60 % 60;
  return (hhmm >= 930 && hhmm < 1130) || (hhmm >= 1300 && hhmm < 1500);
}

// Builds the catalogue as a tree of periods, amounts and deposits from the same tables tbScheme
// reads, so the figures offered are those buy will charge.
Answer PartnerService::schemes() {
  json items = json::array();
  for (int p = 0; p < 2; ++p) {
    json amounts = json::array();
    for (int a = 0; a < 4; ++a) {
      json margins = json::array();
      for (int m = 0; m < 3; ++m) {
        // The reverse of the split in tbScheme. The loops give ids 1 to 24, so the optional holds
        // a value and can be dereferenced.
        const TbScheme scheme = *tbScheme(p * 12 + a * 3 + m + 1);
        // Dividing by 100 loses nothing here, since every deposit is a whole number of yuan; the
        // fee has a fraction and goes through yuan.
        margins.push_back(json{{"wfdSchemeId", scheme.id},
                               {"margin", scheme.marginFen / 100},
                               {"marginLabel", std::to_string(scheme.marginFen / 100)},
                               {"fee", yuan(scheme.feeFen)},
                               {"stopLossPer", scheme.stopLossPer},
                               {"extensionDays", scheme.period.extensionDays}});
      }
      amounts.push_back(json{{"amount", kTbAmounts[a].yuan}, {"amountLabel", kTbAmounts[a].label}, {"margins", margins}});
    }
    items.push_back(json{{"holdingDays", kTbPeriods[p].days},
                         {"holdingDaysLabel", kTbPeriods[p].label},
                         {"terminatedTime", "第" + std::to_string(kTbPeriods[p].days) + "个交易日14:50"},
                         {"amounts", std::move(amounts)}});
  }
  return successAnswer(json{{"items", std::move(items)}});
}

// Runs its checks before it touches the balance, so a refusal leaves no order, bill or frozen
// money behind. An accepted order is only placed: advanceOrders fills it in a later price step.
// Takes no lock itself and must run with mutex_ held, as the state it changes is shared.
Answer PartnerService::buy(const Call& call, std::string& problem) {
  const json& data = call.envelope.data;
  auto schemeId = int32Field(data, "wfdSchemeId", 1);
  auto market = int32Field(data, "stockMarket");
  auto code = textField(data, "stockCode");
  auto name = textField(data, "stockName");
  auto price = numberField(data, "priceOfIntent");
  auto quantity = int32Field(data, "quantityOfIntent", 1);
  if (!schemeId || !market || !code || !name || !price || !quantity) {
    return paramError(problem,
                      "wfdSchemeId, stockMarket, stockCode, stockName, priceOfIntent and quantityOfIntent "
                      "are needed");
  }
  // Cleared before answering, so the refusal hits one buy. A call with missing fields does not use
  // it up.
  if (refuseBuy_) {
    const AnswerCode code = *refuseBuy_;
    refuseBuy_.reset();
    problem = "buy refused by a test";
    return failureAnswer(code);
  }
  const std::optional<TbScheme> scheme = tbScheme(*schemeId);
  if (!scheme) {
    problem = "no scheme " + std::to_string(*schemeId);
    return failureAnswer(kSchemeNotFound);
  }
  if (*quantity % 100 != 0) return paramError(problem, "quantityOfIntent is not whole lots of 100");
  // The upper bound keeps the product below in range: at most 1e9 fen times an int32 quantity,
  // about 2.1e18, fits in an int64.
  if (*price <= 0 || *price > 1e7) return paramError(problem, "priceOfIntent out of range");
  // Rounds to the nearest fen, because a price such as 12.34 is not exact as a double and plain
  // truncation could lose a fen.
  const int64_t priceFen = std::llround(*price * 100.0);
  // The scheme's amount is a ceiling and need not be used up. Under 10000 yuan, 1000 shares at
  // 10.00 come to exactly 1000000 fen and pass; at 10.01 they do not.
  if (priceFen * *quantity > static_cast<int64_t>(scheme->amount.yuan) * 100) {
    problem = "quantity x price above the scheme's amount";
    return failureAnswer(kAmountExceeded);
  }
  // Indexes are in the catalogue too but cannot be bought, so they get the same answer as an
  // unknown code.
  const ListedStock* stock = catalogue_.find(*market, *code);
  if (!stock || stock->isIndex) {
    problem = "no stock " + std::to_string(*market) + "/" + *code;
    return failureAnswer(kStockNotFound);
  }
  const ChinaTime time = ChinaTime::of(now());
  if (!isMarketOpen(time)) {
    problem = "market closed";
    return failureAnswer(kNotTradingTime);
  }
  if (std::find(suspended_.begin(), suspended_.end(), StockKey{*market, *code}) != suspended_.end()) {
    problem = "stock has no price";
    return failureAnswer(kStockSuspended);
  }
  const Quote quote = prices_.quote(*stock, time, true);
  // The 1 percent band includes its edges: at a market price of 10.00, an intent from 9.90 to
  // 10.10 is taken.
  if (std::abs(static_cast<double>(priceFen - quote.priceFen)) > static_cast<double>(quote.priceFen) * 0.01) {
    problem = "priceOfIntent more than 1% off the market price " + fenText(quote.priceFen);
    return failureAnswer(kPriceDeviates);
  }
  Member& member = *call.member;
  // Deposit and fee must be covered together: the smallest scheme needs 1000.00 + 7.75 = 1007.75
  // yuan available.
  if (member.availableFen < scheme->marginFen + scheme->feeFen) {
    problem = "deposit and fee above the available balance";
    return failureAnswer(kBalanceShort);
  }
  // The fee leaves the member's balances, while the deposit only moves to the frozen one. The
  // order keeps both figures so that a failed buy can give them back.
  member.availableFen -= scheme->marginFen + scheme->feeFen;
  member.frozenFen += scheme->marginFen;
  addBill(member, BillType::Deposit, kCommandFreeze, "冻结保证金", scheme->marginFen, kBillDone);
  addBill(member, BillType::Fee, kCommandFee, "管理费", scheme->feeFen, kBillDone);

  Order order;
  // Taken after the last check, so refused buys use up no ids.
  order.orderId = nextOrderId_++;
  order.memberId = member.memberId;
  order.wfdSchemeId = scheme->id;
  order.stock = stock;
  order.quantityOfBuy = *quantity;
  // The price asked for stands in until the fill, when advanceOrders writes the market price over
  // it; orderJson shows 0 until then.
  order.priceOfBuyFen = priceFen;
  order.status = kOrderBuying;
  order.boughtAt = now();
  order.marginFen = scheme->marginFen;
  order.feeFen = scheme->feeFen;
  // The period's last day: the holding days counted in trading days after the buy's.
  int64_t day = time.day;
  // Steps a day at a time and counts down on trading days alone. A 2-day scheme bought on a
  // Thursday, with no holidays near, counts Friday and Monday and ends on Monday.
  for (int left = scheme->period.days; left > 0;) {
    ++day;
    if (isTradingDay(day)) --left;
  }
  order.terminationDay = day;
  orders_[order.orderId] = order;
  touchOrder(order);
  return successAnswer(
      json{{"orderId", order.orderId}, {"status", order.status}, {"statusName", tbStatusName(order.status)}});
}

// Places the sale of a held order; the money moves later, when advanceOrders fills it and calls
// settle.
Answer PartnerService::sell(const Call& call, std::string& problem) {
  const json& data = call.envelope.data;
  auto quantity = int32Field(data, "quantityOfIntent", 1);
  auto price = numberField(data, "priceOfIntent");
  if (!quantity || !price) return paramError(problem, "quantityOfIntent and priceOfIntent are needed");
  if (*price <= 0 || *price > 1e7) return paramError(problem, "priceOfIntent out of range");
  // Another member's order gets the same answer as one that does not exist, so the reply does not
  // reveal it.
  auto it = orders_.find(call.orderId);
  if (it == orders_.end() || it->second.memberId != call.member->memberId) {
    problem = "no order " + std::to_string(call.orderId) + " of this member";
    return failureAnswer(kOrderNotFound);
  }
  // Comes after the ownership check, so a sale of an unknown order does not use up the refusal.
  if (refuseSale_) {
    const AnswerCode code = *refuseSale_;
    refuseSale_.reset();
    problem = "sale refused by a test";
    return failureAnswer(code);
  }
  Order& order = it->second;
  const bool suspended =
      std::find(suspended_.begin(), suspended_.end(), StockKey{order.stock->market, order.stock->code}) != suspended_.end();
  // An order still being bought, already being sold or closed is refused here, which also stops a
  // second sale of the same order.
  if (order.status != kOrderHolding || !isMarketOpen(ChinaTime::of(now())) || suspended) {
    problem = "order " + std::to_string(order.orderId) + " is not sellable now";
    return failureAnswer(kOrderNotSellable);
  }
  // A scheme order is sold as a whole.
  if (*quantity != order.quantityOfHold) return paramError(problem, "quantityOfIntent is not the quantity held");
  order.status = kOrderSelling;
  // 1 marks the user's own sale; 2 and 3 are the system's and bring a prompt in orderJson.
  order.reasonOfSell = 1;
  // Kept at one fen or more, as 0.004 would round to 0. The fill replaces it with the market
  // price.
  order.priceOfSellFen = std::max<int64_t>(1, std::llround(*price * 100.0));
  // Sets the price step the sale belongs to; the fill has to wait for a different one.
  order.soldAt = now();
  touchOrder(order);
  return successAnswer(
      json{{"orderId", order.orderId}, {"status", order.status}, {"statusName", tbStatusName(order.status)}});
}

// Moves orders along their states, from buying to holding to selling to settled, as far as the
// present moment allows. It works when called, not on a timer, and must run under mutex_, as in
// balancesOf. The three status tests stand in sequence, so one pass can fill a buy and check the
// new holding, but a sale begun in a pass is not filled in it.
void PartnerService::advanceOrders() {
  const auto at = now();
  const ChinaTime time = ChinaTime::of(at);
  const bool open = isMarketOpen(time);
  // Keeps the divisor in stepOf from being zero when the tick is set to 0.
  const int64_t tickSeconds = std::max<int64_t>(1, options_.priceTick.count());
  // The price step a moment belongs to; an order placed in one step fills in a later one.
  auto stepOf = [&](std::chrono::system_clock::time_point moment) {
    const ChinaTime t = ChinaTime::of(moment);
    // The day is part of the step, so equal step numbers on two days still differ. With a tick of
    // 3 seconds, elapsed 11 is step 3 and 12 is step 4: an order placed at 11 can fill at 12.
    return std::pair<int64_t, int64_t>{t.day, prices_.elapsedAt(t.secondOfDay) / tickSeconds};
  };
  const auto nowStep = stepOf(at);
  for (auto& [id, order] : orders_) {
    const bool suspended =
        std::find(suspended_.begin(), suspended_.end(), StockKey{order.stock->market, order.stock->code}) != suspended_.end();
    // Outside trading hours or during a suspension an order stands still, and this includes its
    // stop-loss and its expiry; they are caught up by the first pass after that.
    if (!open || suspended) continue;
    auto member = members_.find(order.memberId);
    if (member == members_.end()) continue;
    // Read once, so the fill, the stop-loss test and the sale price of this pass agree.
    const int64_t priceFen = prices_.quote(*order.stock, time, true).priceFen;
    if (order.status == kOrderBuying && stepOf(order.boughtAt) != nowStep) {
      touchOrder(order);
      // Cleared on use, so with several orders due the first in the order of the map fails and the
      // rest fill.
      if (failFill_) {
        failFill_ = false;
        order.status = kOrderBuyFailed;
        member->second.frozenFen -= order.marginFen;
        // The fee comes back as well, so the member is where he stood before the buy. A settlement
        // does not return it.
        member->second.availableFen += order.marginFen + order.feeFen;
        addBill(member->second, BillType::Deposit, kCommandRelease, "解冻保证金", order.marginFen, kBillDone);
        addBill(member->second, BillType::Fee, kCommandRelease, "退还管理费", order.feeFen, kBillDone);
        addMessage(member->second, "买入失败",
                   order.stock->name + "买入未能成交，保证金与管理费已退回您的账户。");
        // A failed buy counts as closed: holdingList sorts it by this moment and orderJson shows
        // it as the settlement time.
        order.settledAt = at;
        continue;
      }
      order.status = kOrderHolding;
      order.buyFilled = true;
      // The fill takes the market price of this step, not the price asked for; profit and
      // stop-loss are counted from it.
      order.priceOfBuyFen = priceFen;
      order.quantityOfHold = order.quantityOfBuy;
      order.filledAt = at;
      addMessage(member->second, "买入成交",
                 order.stock->name + "已买入成交" + std::to_string(order.quantityOfBuy) + "股，成交价" +
                     fenText(priceFen) + "元。");
    }
    if (order.status == kOrderHolding) {
      const std::optional<TbScheme> scheme = tbScheme(order.wfdSchemeId);
      // Bought at 10.00 with a stop-loss of 0.08, the line lies at about 9.20. Without a scheme
      // the factor is 0 and so is the line, so a positive price does not trigger it.
      const double line = static_cast<double>(order.priceOfBuyFen) * (1.0 - (scheme ? scheme->stopLossPer : 1.0));
      int reason = 0;
      // Tested before the expiry, so an order that meets both conditions is reported as a
      // stop-loss.
      if (static_cast<double>(priceFen) <= line) {
        reason = 2;
      } else if (time.day > order.terminationDay || (time.day == order.terminationDay && time.secondOfDay >= kTbEndSecond)) {
        // The day comparison also catches an order that was not looked at, or could not be traded,
        // on its last day.
        reason = 3;
      }
      if (reason != 0) {
        touchOrder(order);
        // The sale is only placed here. As soldAt is this very moment, the step test below holds
        // it back until a later pass.
        order.status = kOrderSelling;
        order.reasonOfSell = reason;
        order.priceOfSellFen = priceFen;
        order.soldAt = at;
      }
    }
    if (order.status == kOrderSelling && stepOf(order.soldAt) != nowStep) {
      touchOrder(order);
      if (failFill_) {
        // The order goes back to holding with no reason. If the stop-loss or expiry still applies,
        // the next pass places the sale again; a sale by the user has to be asked for anew.
        failFill_ = false;
        order.status = kOrderHolding;
        order.reasonOfSell = 0;
        continue;
      }
      // Must come before settle, which reads the profit from this price.
      order.priceOfSellFen = priceFen;
      settle(order);
    }
  }
}

// Closes a sold order: splits the result between member and investor, then releases the deposit
// and books the member's part. The caller must have set priceOfSellFen and left quantityOfHold
// untouched.
void PartnerService::settle(Order& order) {
  auto member = members_.find(order.memberId);
  const int64_t profit = (order.priceOfSellFen - order.priceOfBuyFen) * order.quantityOfHold;
  int64_t partner = 0;
  if (profit > 0) {
    // The division cuts off, so an odd fen goes to the investor: of 801 fen the member gets 640
    // and the investor 161.
    partner = profit * kTbPartnerFifths / 5;
  } else if (profit + order.marginFen >= 0) {
    partner = profit;  // the deposit bears the whole loss
  } else {
    partner = -order.marginFen;  // the deposit is lost, the investor bears the rest
  }
  order.partnerProfitFen = partner;
  // Taken as the remainder, so the two parts add up to the profit exactly. On a loss of 1200 yuan
  // with a deposit of 1000, the member has -1000 and the investor -200.
  order.investorProfitFen = profit - partner;
  // Copied before quantityOfHold is zeroed on the next line; the profit above needed it too.
  order.quantityOfSell = order.quantityOfHold;
  order.quantityOfHold = 0;
  order.status = kOrderSettled;
  order.settledAt = now();
  if (member != members_.end()) {
    member->second.frozenFen -= order.marginFen;
    // The whole deposit leaves the frozen balance, but what arrives is deposit plus share: 1000
    // with a loss of 300 pays out 700, and a lost deposit pays out 0.
    member->second.availableFen += order.marginFen + partner;
    addBill(member->second, BillType::Deposit, kCommandRelease, "解冻保证金", order.marginFen, kBillDone);
    // Bills carry positive amounts and the type tells the direction. A result of exactly 0 books
    // neither profit nor loss.
    if (partner > 0) addBill(member->second, BillType::Profit, kCommandProfit, "盈利转入", partner, kBillDone);
    if (partner < 0) addBill(member->second, BillType::Loss, kCommandFreeze, "亏损扣除", -partner, kBillDone);
    addMessage(member->second, "结算完成",
               order.stock->name + "实盘方案已结算，盈亏" + fenText(partner) + "元。");
  }
}

// The one description of an order for the client, used by the lists and, field by field, by
// orderDetail. The time passed in decides sellable.
json PartnerService::orderJson(const Order& order, const ChinaTime& time) {
  const std::optional<TbScheme> scheme = tbScheme(order.wfdSchemeId);
  // Before the fill priceOfBuyFen holds just the price asked for, so 0 is shown instead.
  const int64_t buyFen = order.buyFilled ? order.priceOfBuyFen : 0;
  const bool settled = order.status == kOrderSettled;
  // In the same way, the price of a sale not yet filled stays hidden until the settlement.
  const int64_t sellFen = settled ? order.priceOfSellFen : 0;
  // Null unless the buy failed or the system sold. A failed system sale resets its reason, so the
  // prompt goes away with it.
  json prompt = nullptr;
  if (order.status == kOrderBuyFailed) {
    prompt = "买入未成交，保证金和管理费已退回";
  } else if (order.reasonOfSell == 2) {
    prompt = "触发止损，系统已自动卖出";
  } else if (order.reasonOfSell == 3) {
    prompt = "持仓到期，系统已自动卖出";
  }
  std::string endDate = tbDate(order.terminationDay);
  // The same day is sent twice, as text and as a number made of its digits.
  std::string endDigits = endDate;
  std::erase(endDigits, '-');
  const bool suspended =
      std::find(suspended_.begin(), suspended_.end(), StockKey{order.stock->market, order.stock->code}) != suspended_.end();
  // The latest of the four moments, so each further step of the order moves modifyTime on.
  const auto modified = std::max({order.boughtAt, order.filledAt, order.soldAt, order.settledAt});
  return json{{"orderId", order.orderId},
              {"stockMarket", order.stock->market},
              {"stockCode", order.stock->code},
              {"stockName", order.stock->name},
              {"quantityOfBuy", order.quantityOfBuy},
              {"priceOfBuy", yuan(buyFen)},
              {"assetsOfBuy", yuan(buyFen * order.quantityOfBuy)},
              {"quantityOfHold", order.quantityOfHold},
              {"quantityOfGive", 0},
              {"statusOfGive", 0},
              {"quantityOfSell", order.quantityOfSell},
              {"priceOfSell", yuan(sellFen)},
              {"amountOfSell", yuan(sellFen * order.quantityOfSell)},
              {"amountOfDividends", 0},
              {"statusOfDividends", 0},
              {"terminationTime", endDate + " 14:50"},
              {"terminationDate", std::stoll(endDigits)},
              {"sellable", order.status == kOrderHolding && isMarketOpen(time) && !suspended},
              {"status", order.status},
              {"statusName", tbStatusName(order.status)},
              {"profit", settled ? yuan(order.partnerProfitFen + order.investorProfitFen) : 0.0},
              {"holdingDays", scheme ? scheme->period.days : 0},
              {"holdingDaysLabel", scheme ? scheme->period.label : ""},
              {"margin", order.marginFen / 100},
              {"marginLabel", std::to_string(order.marginFen / 100)},
              {"amount", scheme ? scheme->amount.yuan : 0},
              {"amountLabel", scheme ? scheme->amount.label : ""},
              {"modifyTime", tbDateTime(modified)},
              {"partnerProfit", yuan(order.partnerProfitFen)},
              {"investorProfit", yuan(order.investorProfitFen)},
              {"prompt", prompt},
              {"settlementTime", settled || order.status == kOrderBuyFailed ? tbDateTime(order.settledAt) : ""}};
}

// Serves both lists: settled picks the closed orders, otherwise the ones still running.
Answer PartnerService::holdingList(const Call& call, bool settled, std::string& problem) {
  // The holdings come in one page as large as the client asks (it asks for a million):
  // the rows are the member's own orders, however large the page.
  std::optional<Paging> paging = readPaging(call.envelope.data, kTbMaxPageSize);
  if (!paging) return paramError(problem, "pageIndex (from 1) and pageSize (0 to 1000000) go together");
  std::vector<const Order*> rows;
  for (const auto& [id, order] : orders_) {
    if (order.memberId != call.member->memberId) continue;
    // A failed buy is closed as well; without this it would stay among the holdings for good.
    const bool closed = order.status == kOrderSettled || order.status == kOrderBuyFailed;
    if (closed == settled) rows.push_back(&order);
  }
  // Newest first: held orders by their buy, closed ones by their settlement.
  std::stable_sort(rows.begin(), rows.end(), [settled](const Order* a, const Order* b) {
    // Orders with equal times keep the order of the map, so paging does not shuffle them between
    // calls.
    return settled ? a->settledAt > b->settledAt : a->boughtAt > b->boughtAt;
  });
  const ChinaTime time = ChinaTime::of(now());
  return successAnswer(pagedAnswer(rows, *paging, [&](const Order* order) { return orderJson(*order, time); }));
}

// Puts together the buy, the main order, the scheme and the sale, if there is one, for an order of
// this member.
Answer PartnerService::orderDetail(const Call& call, std::string& problem) {
  auto it = orders_.find(call.orderId);
  if (it == orders_.end() || it->second.memberId != call.member->memberId) {
    problem = "no order " + std::to_string(call.orderId) + " of this member";
    return failureAnswer(kOrderNotFound);
  }
  const Order& order = it->second;
  const ChinaTime time = ChinaTime::of(now());
  // Shared figures are taken from the list's own description, so list and detail cannot disagree.
  const json listed = orderJson(order, time);
  const std::optional<TbScheme> scheme = tbScheme(order.wfdSchemeId);
  auto owner = members_.find(order.memberId);
  // A member without a nickname appears under his number.
  const std::string partnerName = owner != members_.end() && !owner->second.nickName.empty()
                                      ? owner->second.nickName
                                      : "会员" + std::to_string(order.memberId);
  // -1 failed, 2 filled, 1 waiting. The failure is tested first, because buyFilled alone cannot
  // tell a failed buy from a waiting one.
  const int buyStatus = order.status == kOrderBuyFailed ? -1 : order.buyFilled ? 2 : 1;
  json buyOrder{{"objectionId", order.buyObjectionId},
                {"buyOrderId", tbBuyOrderId(order.orderId)},
                {"priceOfBuy", listed["priceOfBuy"]},
                {"quantityOfBuy", order.buyFilled ? order.quantityOfBuy : 0},
                {"reasonOfBuy", 1},
                {"reasonOfBuyLabel", "用户买入"},
                {"orderTime", tbDateTime(order.boughtAt)},
                {"status", buyStatus},
                {"statusName", buyStatus == 2 ? "已成交" : buyStatus == 1 ? "委托中" : "未成交"}};
  json mainOrder{{"mainOrderId", order.orderId},
                 {"mainOrderNo", tbOrderNo(ChinaTime::of(order.boughtAt), order.orderId)},
                 {"stockMarket", order.stock->market},
                 {"stockCode", order.stock->code},
                 {"stockName", order.stock->name},
                 {"orderTime", tbDateTime(order.boughtAt)},
                 {"terminatedTime", listed["terminationTime"]},
                 {"terminatedDate", listed["terminationDate"]},
                 {"quantityOfHold", order.quantityOfHold},
                 {"sellable", listed["sellable"]},
                 {"status", order.status},
                 {"statusName", tbStatusName(order.status)},
                 {"amountOfSell", listed["amountOfSell"]},
                 {"partner", partnerName},
                 {"investor", "沛立投资"},
                 {"partnerProfit", yuan(order.partnerProfitFen)},
                 {"investorProfit", yuan(order.investorProfitFen)},
                 {"profit", listed["profit"]},
                 {"partnerRatio", 0.8},
                 {"investorRatio", 0.2},
                 {"remainExtensionDays", scheme ? scheme->period.extensionDays : 0},
                 {"extensionStatus", 0},
                 {"extensionId", 0},
                 {"amountOfDividends", 0},
                 {"statusOfDividends", 0}};
  json wfdSchema{{"id", order.wfdSchemeId},
                 {"amount", listed["amount"]},
                 {"amountLabel", listed["amountLabel"]},
                 {"margin", listed["margin"]},
                 {"marginLabel", listed["marginLabel"]},
                 {"fee", yuan(order.feeFen)},
                 {"stopLossPer", scheme ? scheme->stopLossPer : 0.0},
                 {"holdingDays", listed["holdingDays"]},
                 {"holdingDaysLabel", listed["holdingDaysLabel"]}};
  json sellOrders = json::array();
  // Holds one entry at most, as an order is sold whole. After a failed fill the order is holding
  // again and the entry disappears.
  if (order.status == kOrderSelling || order.status == kOrderSettled) {
    const bool filled = order.status == kOrderSettled;
    sellOrders.push_back(json{{"objectionId", order.sellObjectionId},
                              {"sellOrderId", tbSellOrderId(order.orderId)},
                              {"priceOfSell", listed["priceOfSell"]},
                              {"quantityOfSell", order.quantityOfSell},
                              {"reasonOfSell", order.reasonOfSell},
                              {"reasonOfSellLabel", tbSellReason(order.reasonOfSell)},
                              {"orderTime", tbDateTime(order.soldAt)},
                              {"status", filled ? 2 : 1},
                              {"statusName", filled ? "已成交" : "委托中"}});
  }
  return successAnswer(json{{"buyOrder", std::move(buyOrder)},
                            {"mainOrder", std::move(mainOrder)},
                            {"wfdSchema", std::move(wfdSchema)},
                            {"sellOrders", std::move(sellOrders)}});
}

// Takes an objection to one trade of an order, the buy or the sale. The client has to repeat the
// trade's details and they must agree with the order; then come the checks on the day, the text
// and an earlier objection.
Answer PartnerService::submitObjection(const Call& call, std::string& problem) {
  const json& data = call.envelope.data;
  auto type = textField(data, "tradeType");
  auto orderTime = textField(data, "orderTime");
  auto content = textField(data, "objectionContent");
  auto orderNo = textField(data, "mainOrderNo");
  auto tradeOrderId = textField(data, "orderId");
  auto mainOrderId = textField(data, "mainOrderId");
  if (!type || !orderTime || !content || !orderNo || !tradeOrderId || !mainOrderId || (*type != "B" && *type != "S")) {
    return paramError(problem,
                      "tradeType (B or S), orderTime, objectionContent, mainOrderNo, orderId and mainOrderId "
                      "(texts) are needed");
  }
  const bool buySide = *type == "B";
  // The length and digit checks keep stoll from throwing: 18 digits fit in an int64, and an empty
  // or non-numeric id ends up as not found.
  auto it = mainOrderId->empty() || mainOrderId->size() > 18 ||
                    mainOrderId->find_first_not_of("0123456789") != std::string::npos
                ? orders_.end()
                : orders_.find(std::stoll(*mainOrderId));
  if (it == orders_.end() || it->second.memberId != call.member->memberId) {
    problem = "no order " + *mainOrderId + " of this member";
    return failureAnswer(kOrderNotFound);
  }
  Order& order = it->second;
  const bool hasSale = order.status == kOrderSelling || order.status == kOrderSettled;
  // The buy is dated by when it was placed, not filled, and the sale likewise.
  const auto tradeAt = buySide ? order.boughtAt : order.soldAt;
  const std::string tradeTime = tbDateTime(tradeAt);
  // The client's orderTime lacks the first five characters of the full text, hence the substr. An
  // objection to a sale also needs a sale under way or settled, so a sale whose fill failed does
  // not qualify.
  if (*orderNo != tbOrderNo(ChinaTime::of(order.boughtAt), order.orderId) ||
      *tradeOrderId != std::to_string(buySide ? tbBuyOrderId(order.orderId) : tbSellOrderId(order.orderId)) ||
      (!buySide && !hasSale) || *orderTime != tradeTime.substr(5)) {
    problem = "the trade named does not match order " + *mainOrderId;
    return failureAnswer(kOrderNotFound);
  }
  // Compares China calendar days: a trade at 14:50 can be objected to until midnight, not for 24
  // hours.
  if (ChinaTime::of(tradeAt).day != ChinaTime::of(now()).day) {
    problem = "trade not of today";
    return failureAnswer(kObjectionExpired);
  }
  const size_t units = tbUtf16Units(*content);
  if (units < 1 || units > kTbMaxObjectionUnits) {
    problem = "reason of " + std::to_string(units) + " UTF-16 units";
    return failureAnswer(kObjectionContent);
  }
  // A reference, so the assignment further down marks this side of the order. Buy and sale each
  // have their own mark and take one objection each.
  int32_t& objectionId = buySide ? order.buyObjectionId : order.sellObjectionId;
  if (objectionId > 0) {
    problem = "objection " + std::to_string(objectionId) + " exists for this trade";
    return failureAnswer(kObjectionExists);
  }
  Objection objection;
  objection.objectionId = nextObjectionId_++;
  objection.memberId = order.memberId;
  objection.orderId = order.orderId;
  objection.tradeType = *type;
  objection.content = *content;
  objection.submittedAt = now();
  objectionId = objection.objectionId;
  objections_[objection.objectionId] = objection;
  touchOrder(order);
  changes_.objections.push_back(objection.objectionId);
  return successAnswer(json{{"objectionId", objection.objectionId}});
}

Answer PartnerService::objectionDetail(const Call& call, std::string& problem) {
  // The objection id arrives in the call's orderId. Capping it keeps a large value from wrapping
  // round to someone's real id: 4294967297 would otherwise become 1.
  auto it = objections_.find(static_cast<int32_t>(std::min<int64_t>(call.orderId, INT32_MAX)));
  if (it == objections_.end() || it->second.memberId != call.member->memberId) {
    problem = "no objection " + std::to_string(call.orderId) + " of this member";
    return failureAnswer(kObjectionNotFound);
  }
  return successAnswer(objectionJson(it->second));
}

// Nothing is stored for the reply; it appears once the objection is old enough at the moment of
// asking.
json PartnerService::objectionJson(const Objection& objection) const {
  json answer{{"objectionId", objection.objectionId},
              {"tradeType", objection.tradeType},
              {"mainOrderId", objection.orderId},
              {"objectionSubmitTime", tbDateTime(objection.submittedAt)},
              {"objectionContent", objection.content}};
  // The service answers a minute after the objection came in.
  if (now() - objection.submittedAt >= kTbReplyDelay) {
    // Dated one minute after the submission however late the client asks, so repeated calls give
    // the same time.
    answer["replyTime"] = tbDateTime(objection.submittedAt + kTbReplyDelay);
    answer["replyContent"] = "您的异议已收到，经核实该笔交易按成交时的市价成交。";
  }
  return answer;
}

}  // namespace sim::partner
