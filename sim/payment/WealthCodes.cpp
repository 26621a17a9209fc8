// The simulated service's wealth products: applying for the service, the real-name
// check before investing, the product pages, the user's totals and records, the check
// of an investment order and of its card payment, the repayment at the end date, and
// the wealth red envelope (offer, order paid from promotion funds, passwords).
#include "sim/payment/BankBranches.h"
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"
#include "sim/payment/RequestFields.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace sim::payment {
namespace {

// Answers the wealth requests from wealth_, the book in memory, and keeps the store's copy in step
// with it. Handlers check the request first, answer a failed check through refuse, and build list
// replies with wcPage and wcPageData. A change without money is made in wealth_ and written by
// saveWealth. A change with money is made in a copy of the book, whose snapshot goes into the same
// settle call as the payment; the copy replaces wealth_ only once that call reports Settled.
// loadWealth has to succeed before the book shows what the store kept.
constexpr ReplyCode kWcNotApplied{"4001", "请先开通理财服务"};
constexpr ReplyCode kWcNotApproved{"4002", "投资理财产品需要实名认证"};
constexpr ReplyCode kWcNoProduct{"4003", "理财产品不存在或已停售"};
constexpr ReplyCode kWcBelowStart{"4004", "投资金额低于起投金额"};
constexpr ReplyCode kWcAboveOpen{"4005", "您的投资金额大于现有可投额度"};
constexpr ReplyCode kWcNoEnvelope{"4006", "没有可领取的红包"};
constexpr ReplyCode kWcEnvelopeOrder{"4007", "红包订单信息有误"};
constexpr ReplyCode kWcNoCard{"4008", "您还没有绑定理财卡"};
constexpr ReplyCode kWcHasCard{"4009", "您已绑定理财卡"};
constexpr ReplyCode kWcBadCard{"4010", "卡号为15位到20位的借记卡号"};
constexpr ReplyCode kWcBadBranch{"4011", "开户行信息有误"};
constexpr ReplyCode kWcBadPicture{"4012", "照片校验失败"};
constexpr ReplyCode kWcChanging{"4013", "换卡申请审核中"};

// A picture field: upper-case hexadecimal of a PNG file.
bool wcPng(const std::string& hex) {
  // Sixteen digits are the eight bytes of the PNG signature compared below, and an odd count could
  // not be whole bytes. The image after the signature is not parsed, only its digits are checked.
  if (hex.size() < 16 || hex.size() % 2 != 0) return false;
  if (hex.compare(0, 16, "89504E470D0A1A0A") != 0) return false;
  return std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// Both bounds are inclusive, and an empty text passes only with a min of 0. Callers also use it
// before std::stoul and std::stoll, which throw on text that is no number or is too large.
bool wcDigits(const std::string& text, size_t min, size_t max) {
  return text.size() >= min && text.size() <= max &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The page number and size of a paged request; nothing when either is malformed.
std::optional<std::pair<size_t, size_t>> wcPage(const ReceivedRequest& request) {
  const std::string page = request.field("curePage");
  const std::string size = request.field("pageSize");
  // At most four and two digits, so the conversions below cannot throw and the row offset stays
  // small: page 9999 of size 50 starts at row 499900.
  if (!wcDigits(page, 1, 4) || !wcDigits(size, 1, 2)) return std::nullopt;
  const size_t p = std::stoul(page);
  const size_t s = std::stoul(size);
  // Page 0 must not get through, because wcPageData subtracts 1 from an unsigned page number and
  // would wrap to a huge offset.
  if (p == 0 || s == 0 || s > 50) return std::nullopt;
  return std::make_pair(p, s);
}

// Cuts one page out of the full list and lets row turn each record into JSON. With 23 records,
// page 3 of size 10 starts at 20, yields records 20 to 22 and is the last page, as 30 >= 23. A
// page past the end gives an empty resultBean with isLast "1", not an error. The counts are sent
// as text.
template <class T, class Row>
nlohmann::json wcPageData(const std::vector<T>& all, std::pair<size_t, size_t> page, Row row) {
  nlohmann::json rows = nlohmann::json::array();
  const size_t from = (page.first - 1) * page.second;
  for (size_t i = from; i < all.size() && i < from + page.second; ++i) rows.push_back(row(all[i]));
  // With >= a list that ends exactly on the page border is finished: 20 records in pages of 10 are
  // complete at page 2, and the client is not sent for an empty third page.
  const bool last = from + page.second >= all.size();
  return {{"resultBean", rows},
          {"summary", {{"isLast", last ? "1" : "0"}, {"curePage", std::to_string(page.first)}}},
          {"allcount", std::to_string(all.size())}};
}

}  // namespace

// The date part of stamp(). End dates are compared with it as text, so both must keep the same
// year-first, fixed-width form.
std::string PaymentService::wealthDate() const { return stamp().substr(0, 8); }

// The epoch count is moved eight hours ahead so that the remainder by 86400 is the second of the
// day in China. If the sale ended at second 36000 and the day stood at 40000, the difference of
// -4000 plus 86400 would give 82400 seconds left.
int64_t PaymentService::wealthCountDown() const {
  // Seconds to the next daily end of sale; a new round opens as one closes.
  const int64_t chinaSeconds = std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count() + 8 * 3600;
  // Adding a day before the last remainder keeps the value from going negative once today's end
  // has passed, since % keeps the sign of its left side in C++.
  const int64_t left = (kWealthSaleEndSeconds - chinaSeconds % 86400 + 86400) % 86400;
  // At the very second of the end the next round has a full day. The result therefore lies in 1 to
  // 86400, which leaves "0" free to mean sold out in financingList.
  return left == 0 ? 86400 : left;
}

// Pays back every investment the book reports as due, one order and one settlement each, so a
// failure with one does not hold up the others. The handlers that call it do so before they read
// the book, so their figures already include what was repaid just now.
void PaymentService::repayDueWealth(const UserRecord& user) {
  for (const WealthInvestment& due : wealth_.dueRepayments(user.mobileNo, wealthDate())) {
    OrderRecord order;
    order.customerId = user.customerId;
    order.merchantId = kWealthMerchantId;
    order.productId = "0000000002";
    order.merchantName = "理财回款";
    // Principal and income come back in one sum: 100000 fen with an income of 500 gives an order
    // of 100500.
    order.orderAmtFen = due.amountFen + due.incomeFen;
    order.realAmtFen = order.orderAmtFen;
    // The order points back to its origin: the description holds the investment's order id and the
    // remark its product id.
    order.orderDesc = due.orderId;
    order.orderRemark = due.productId;
    order.mobileNo = user.mobileNo;
    order.payTool = "02";
    order.status = "0";
    order.createdAt = stamp();
    std::optional<OrderRecord> made = store_->createOrder(order);
    if (!made) continue;  // tried again at the next request
    Settlement settlement;
    settlement.payment.order = *made;
    settlement.payment.kind = kRecordIncome;
    settlement.payment.payType = "02";
    settlement.payment.account = user.mobileNo;
    settlement.payment.bankName = "理财回款";
    settlement.payment.amountFen = made->orderAmtFen;
    settlement.payment.paidAt = stamp();
    // creditFen is set beside the payment's amount here, while wealthEnvelopePayment leaves it
    // alone because the user's balance must not change there.
    settlement.creditFen = made->orderAmtFen;
    // The copy is taken anew in each round, so it includes the repayments settled earlier in this
    // loop. A single copy made before the loop would carry a failed repayment's mark into the next
    // snapshot.
    WealthBook repaid = wealth_;
    repaid.markRepaid(due.orderId, stamp());
    settlement.wealthState = wealthSnapshot(repaid);
    // Payment, credit and the book's new state go to the store in one call. On any other result
    // wealth_ keeps the investment as not repaid.
    if (store_->settle(settlement) == SettleResult::Settled) wealth_ = std::move(repaid);
  }
}

std::string PaymentService::applyFinancing(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  wealth_.apply(user.mobileNo);
  // The change counts for the client only when the store has it too, so the success reply comes
  // after the write.
  if (!saveWealth()) return refuse(request, kSystemError, "cannot keep the wealth book: " + store_->lastError(), effects);
  effects.log.push_back("ApplyFinancing 0000 " + user.mobileNo);
  return writeReply(request.code, "0000", "开通成功");
}

std::string PaymentService::certification(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  if (request.field("merchantId") != kWealthMerchantId || request.field("productId") != kWealthProductId)
    return refuse(request, kBadField, "merchantId or productId", effects);
  // "C" goes to users with the authenFlag that wealthOrderRefusal demands before an investment, so
  // the answer here and the check there must use the same value.
  const std::string answer = user.authenFlag == "3" ? "C" : "Y";
  effects.log.push_back("GetCertification 0000 " + user.mobileNo + " " + answer);
  return writeReply(request.code, kOk, {{"dtOrct", answer}});
}

std::string PaymentService::financingList(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  if (!wealth_.hasApplied(user.mobileNo)) return refuse(request, kWcNotApplied, user.mobileNo, effects);
  const auto page = wcPage(request);
  if (!page) return refuse(request, kBadField, "curePage or pageSize", effects);
  // Taken once before the rows are built, so that all products of a page show the same time left
  // even if the second changes meanwhile.
  const std::string countDown = std::to_string(wealthCountDown());
  nlohmann::json data = wcPageData(wealth_.products(), *page, [&](const WealthProduct& p) {
    return nlohmann::json{{"productId", p.productId},
                          {"productName", p.name},
                          {"annualizedReturn", std::to_string(p.rate)},
                          {"productType", p.productType},
                          {"termType", p.termType},
                          {"minTerm", p.minTerm},
                          {"maxTerm", p.maxTerm},
                          {"countDown", p.soldOut() ? "0" : countDown},
                          {"startPrice", std::to_string(p.startPriceFen)},
                          {"productPrice", std::to_string(p.priceFen)},
                          {"surplus", std::to_string(p.surplusFen)},
                          {"saleRatio", std::to_string(p.saleRatio)},
                          {"securityInfo", "本金及收益由合作担保机构全额担保。"},
                          {"financingInfo", "融资方为经营稳健的小微企业，资金用于日常周转。"},
                          {"pdesc", p.pdesc},
                          {"timesDesc", p.timesDesc},
                          {"redPacketsFlag", p.redPacketFlag}};
  });
  effects.log.push_back("GetFinancingList 0000 page " + std::to_string(page->first));
  return writeReply(request.code, kOk, {{"data", jsonText(data)}});
}

std::string PaymentService::whetherBuy(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string productId = request.field("productId");
  if (!wealth_.product(productId)) return refuse(request, kWcNoProduct, "productId " + productId, effects);
  // Counts repaid investments as well as running ones. A user who never bought the product gets
  // "0" and no refusal.
  size_t count = 0;
  for (const auto& inv : wealth_.investmentsOf(user.mobileNo))
    if (inv.productId == productId) ++count;
  effects.log.push_back("QueryWhetherBuy 0000 " + productId);
  return writeReply(request.code, kOk, {{"data", jsonText({{"allcount", std::to_string(count)}})}});
}

// Splits the user's investments by repaid: a settled one adds only its income to the profit, a
// running one adds its principal and expected income to the amounts still due. With 100000 fen
// running at 500 income and 200000 repaid with 900, the total is 100000, the due profit 500 and
// the total profit 900.
std::string PaymentService::personalMoney(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  // Must come before the sums, or an investment that has reached its end date would be counted as
  // still running.
  repayDueWealth(user);
  int64_t total = 0, profit = 0, dueMoney = 0, dueProfit = 0;
  std::set<std::string> products;
  for (const auto& inv : wealth_.investmentsOf(user.mobileNo)) {
    if (inv.repaid) {
      profit += inv.incomeFen;
      continue;
    }
    total += inv.amountFen;
    dueMoney += inv.amountFen;
    dueProfit += inv.incomeFen;
    // A set, because productNum counts different products: two running investments in one product
    // count once.
    products.insert(inv.productId);
  }
  nlohmann::json info = {{"totalInvestment", std::to_string(total)},   {"financingMoney", std::to_string(total)},
                         {"totalProfit", std::to_string(profit)},      {"dueInMoney", std::to_string(dueMoney)},
                         {"dueInProfit", std::to_string(dueProfit)},   {"productNum", std::to_string(products.size())}};
  effects.log.push_back("GetPersonalMoney 0000 " + user.mobileNo);
  return writeReply(request.code, kOk, {{"data", jsonText({{"resultFinancingInfo", info}})}});
}

// Two lists share this request: with a productId the buyers of that product, without one the
// user's own investments filtered by type. The type is checked in both cases but filters only the
// second.
std::string PaymentService::investmentRecords(const ReceivedRequest& request, const UserRecord& user,
                                              Effects& effects) {
  repayDueWealth(user);
  const auto page = wcPage(request);
  if (!page) return refuse(request, kBadField, "curePage or pageSize", effects);
  const std::string type = request.field("type");
  // The length is tested first so that type[0] exists, and the range limits the index into titles
  // below to 0 to 3.
  if (type.size() != 1 || type[0] < '0' || type[0] > '3') return refuse(request, kBadField, "type " + type, effects);
  const std::string productId = request.field("productId");
  const std::string today = wealthDate();
  nlohmann::json data;
  if (!productId.empty()) {
    // The buyers of one product, their names as given; the client masks them.
    if (!wealth_.product(productId)) return refuse(request, kWcNoProduct, "productId " + productId, effects);
    data = wcPageData(wealth_.buyersOf(productId), *page, [](const WealthInvestment& inv) {
      return nlohmann::json{{"userName", inv.mobileNo},
                            {"fanchMoney", std::to_string(inv.amountFen)},
                            {"tradeDate", inv.tradeDate},
                            {"customerType", inv.customerType},
                            {"customerName", inv.customerName}};
    });
  } else {
    // Repaid is tested first, because a repaid investment also has its end date behind it and
    // would otherwise be shown as still being paid back. An end date of today already counts as
    // reached.
    auto status = [&today](const WealthInvestment& inv) {
      if (inv.repaid) return std::string("已结清");
      return std::string(inv.endDate <= today ? "回款中" : "投资中");
    };
    // Indexed by type and compared with the text from status, so the words here and in the lambda
    // must stay identical. Type "2" picks 回款中; entry 0 only fills the place, since type "0" takes
    // all rows before any comparison.
    static const char* titles[] = {"", "投资中", "回款中", "已结清"};
    std::vector<WealthInvestment> rows;
    for (const auto& inv : wealth_.investmentsOf(user.mobileNo))
      if (type == "0" || status(inv) == titles[type[0] - '0']) rows.push_back(inv);
    data = wcPageData(rows, *page, [&](const WealthInvestment& inv) {
      // An investment can name a product that the book does not find. Its row is still sent, with
      // empty product texts and a rate of "0", so the user's record does not vanish.
      const WealthProduct* p = wealth_.product(inv.productId);
      return nlohmann::json{{"productName", p ? p->name : ""},
                            {"fanchMoney", std::to_string(inv.amountFen)},
                            {"annualizedReturn", p ? std::to_string(p->rate) : "0"},
                            {"startDate", inv.tradeDate},
                            {"endDate", inv.endDate},
                            {"expectProfit", std::to_string(inv.incomeFen)},
                            {"hasProfit", std::to_string(inv.repaid ? inv.incomeFen : 0)},
                            {"minTerm", p ? p->minTerm : ""},
                            {"maxTerm", p ? p->maxTerm : ""},
                            {"term", p ? p->termType : ""},
                            {"status", status(inv)}};
    });
  }
  effects.log.push_back("GetInvestmentRecord 0000 " + (productId.empty() ? user.mobileNo : productId));
  return writeReply(request.code, kOk, {{"data", jsonText(data)}});
}

// Checks an order before it is accepted. A value returned is the finished refusal reply; nothing
// returned means the order may go on, which is also the answer for merchants other than the two
// wealth ones. For an investment, orderRemark carries the wealth product's id, while the order's
// productId is the fixed kWealthProductId.
std::optional<std::string> PaymentService::wealthOrderRefusal(const ReceivedRequest& request, const UserRecord& user,
                                                              const OrderRecord& order, Effects& effects) {
  if (order.merchantId == kWealthEnvelopeMerchantId) {
    // Only an offered envelope of the user, for its amount, in five shares.
    const WealthEnvelope* offered = nullptr;
    for (const auto& inv : wealth_.investmentsOf(user.mobileNo)) {
      const WealthEnvelope* e = wealth_.envelopeOf(inv.orderId);
      // The order names no particular envelope, so it is matched by its amount among the user's
      // unpaid offers. There is no break: with two offers of the same amount the later one in the
      // list is taken, and wealthEnvelopePayment goes through its list the same way.
      if (e && !e->paid && e->redMoneyFen == order.orderAmtFen) offered = e;
    }
    // rfind from position 0 tests only the beginning of the remark, so "5|abc" passes and "15|abc"
    // does not. The five shares match the five passwords made at payment.
    if (!offered || order.productId != "0000000000" || order.payTool != "01" || order.orderDesc != user.mobileNo ||
        order.orderRemark.rfind("5|", 0) != 0)
      return refuse(request, kWcEnvelopeOrder, "no offered wealth envelope of " + std::to_string(order.orderAmtFen),
                    effects);
    return std::nullopt;
  }
  if (order.merchantId != kWealthMerchantId) return std::nullopt;
  if (order.productId != kWealthProductId || order.payTool != "01")
    return refuse(request, kBadField, "investment productId or payTool", effects);
  // The user's own state is checked before the product, so someone not yet approved or not applied
  // is told that first, whatever product the order names.
  if (user.authenFlag != "3") return refuse(request, kWcNotApproved, "authenFlag " + user.authenFlag, effects);
  if (!wealth_.hasApplied(user.mobileNo)) return refuse(request, kWcNotApplied, user.mobileNo, effects);
  const WealthProduct* p = wealth_.product(order.orderRemark);
  // Besides a missing or sold-out product, one whose days() yields nothing is refused here.
  if (!p || p->soldOut() || !p->days())
    return refuse(request, kWcNoProduct, "orderRemark " + order.orderRemark, effects);
  // Both limits are inclusive: exactly the start price is enough, and exactly the open amount may
  // be taken.
  if (order.orderAmtFen < p->startPriceFen)
    return refuse(request, kWcBelowStart, "orderAmt below " + std::to_string(p->startPriceFen), effects);
  if (order.orderAmtFen > p->surplusFen)
    return refuse(request, kWcAboveOpen, "orderAmt above " + std::to_string(p->surplusFen), effects);
  // The description must repeat amount and product: 100000 fen in a product P1 needs "100000|P1|",
  // with the closing bar. An order whose two statements differ is refused.
  if (order.orderDesc != std::to_string(order.orderAmtFen) + "|" + order.orderRemark + "|")
    return refuse(request, kBadField, "orderDesc " + order.orderDesc, effects);
  return std::nullopt;
}

// Repeats the check of the open amount at payment, because the amount accepted by
// wealthOrderRefusal can have shrunk since the order was made. Nothing returned means that the
// payment may go on.
std::optional<std::string> PaymentService::wealthPayRefusal(const ReceivedRequest& request, const OrderRecord& order,
                                                            Effects& effects) {
  if (order.merchantId != kWealthMerchantId) return std::nullopt;
  const WealthProduct* p = wealth_.product(order.orderRemark);
  // Sold meanwhile: refused before anything is charged.
  if (!p || order.orderAmtFen > p->surplusFen)
    return refuse(request, kWcAboveOpen, "open amount short for " + order.orderId, effects);
  return std::nullopt;
}

// Enters a paid order in the book it is given instead of wealth_, so that a copy can be filled and
// its snapshot settled with the payment. Orders of other merchants leave the book as it is. The
// income and the end date are not filled in here.
void PaymentService::recordInvestment(const OrderRecord& order, const UserRecord& user, WealthBook& book) {
  if (order.merchantId != kWealthMerchantId) return;
  WealthInvestment inv;
  inv.orderId = order.orderId;
  inv.customerId = user.customerId;
  inv.mobileNo = user.mobileNo;
  // The real name stands in when the user has no customer name; investmentRecords shows this text
  // to those who list a product's buyers.
  inv.customerName = user.customerName.empty() ? user.realName : user.customerName;
  inv.customerType = user.userType;
  inv.productId = order.orderRemark;
  inv.amountFen = order.orderAmtFen;
  inv.tradeDate = wealthDate();
  inv.paidAt = stamp();
  book.invest(inv);
}

// Serves two steps of the envelope, chosen by flag. "1" makes the offer for an investment, with
// payAmount as the investment's whole yuan. "2" fetches the passwords once wealthEnvelopePayment
// has paid the envelope; then productId holds the envelope's order id and payAmount the envelope's
// amount.
std::string PaymentService::redPacket(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string flag = request.field("flag");
  const std::string productId = request.field("productId");
  std::optional<int64_t> amount = parseFen(request.field("payAmount"));
  if (!amount) return refuse(request, kBadField, "payAmount", effects);
  if (flag == "1") {
    const WealthProduct* p = wealth_.product(productId);
    if (!p || p->redPacketFlag != "1") return refuse(request, kWcNoEnvelope, "no envelope product", effects);
    // The newest paid investment of that amount that has not had its offer yet. The
    // application asks with the investment's whole yuan, in fen (1000.56 yuan asks with
    // 100000): the fen of a yuan's fraction are not part of the amount asked with.
    for (const auto& inv : wealth_.investmentsOf(user.mobileNo)) {
      // An envelope of any state, paid or not, rules the investment out, so one investment gets
      // one offer. Asking again with the same amount moves on to the next investment that fits, or
      // is refused.
      if (inv.productId != productId || inv.amountFen / 100 * 100 != *amount || wealth_.envelopeOf(inv.orderId))
        continue;
      // The envelope is a hundredth of the investment, rounded down: 100056 fen give 1000 fen,
      // which is 10 yuan. It starts unpaid, with no order id and no passwords;
      // wealthEnvelopePayment fills these in.
      WealthEnvelope& e = wealth_.addEnvelope({inv.orderId, inv.amountFen / 100, "", false, {}});
      if (!saveWealth()) return refuse(request, kSystemError, "cannot keep the offer: " + store_->lastError(), effects);
      nlohmann::json bean = {{"redMoney", std::to_string(e.redMoneyFen)},
                             {"redContent", "恭喜发财，理财红包送给您！"},
                             {"count", "5"}};
      effects.log.push_back("GetRedPacket 0000 offer " + yuanText(e.redMoneyFen));
      return writeReply(request.code, kOk, {{"data", jsonText({{"resultBean", bean}})}});
    }
    return refuse(request, kWcNoEnvelope, "no investment without an offer", effects);
  }
  if (flag == "2") {
    // An envelope not yet paid has an empty order id, so an empty productId could match one. The
    // paid test and the missing order both refuse that case below.
    const WealthEnvelope* e = wealth_.envelopeByOrder(productId);
    // The stored order tells whose envelope it is: the passwords go only to the customer who made
    // the order.
    std::optional<OrderRecord> order = productId.empty() ? std::nullopt : store_->order(productId);
    if (!e || !e->paid || !order || order->customerId != user.customerId || e->redMoneyFen != *amount)
      return refuse(request, kWcNoEnvelope, "no paid envelope " + productId, effects);
    nlohmann::json keys = nlohmann::json::array();
    for (const auto& key : e->keys) keys.push_back({{"key", key}});
    effects.log.push_back("GetRedPacket 0000 keys " + productId);
    return writeReply(request.code, kOk, {{"data", jsonText({{"resultBeans", keys}})}});
  }
  return refuse(request, kBadField, "flag " + flag, effects);
}

// Nothing returned means that the payment is not for a wealth envelope and belongs to the ordinary
// path. For the envelope merchant a reply comes back in every case, success or refusal.
std::optional<std::string> PaymentService::wealthEnvelopePayment(const ReceivedRequest& request,
                                                                 const UserRecord& user, Effects& effects) {
  if (request.field("merchantId") != kWealthEnvelopeMerchantId) return std::nullopt;
  // Filled by orderToPay when it yields no order, and then passed on unchanged as the reply.
  std::string refusal;
  std::optional<OrderRecord> order = orderToPay(request, user, effects, refusal);
  if (!order) return refusal;
  // The envelope code stands for the user's password and SMS code; it is never logged.
  if (request.field("password") != options_.wealthEnvelopeCode ||
      request.field("mobileMac") != options_.wealthEnvelopeCode)
    return refuse(request, kWrongPayPassword, "envelope code does not match", effects);
  // The envelope is paid in the book's next state, kept with the payment.
  WealthBook next = wealth_;
  // Points into next, not into wealth_, so the changes made through it below stay out of the live
  // book until the payment has settled.
  WealthEnvelope* envelope = nullptr;
  for (const auto& inv : next.investmentsOf(user.mobileNo)) {
    WealthEnvelope* e = next.envelopeOf(inv.orderId);
    if (e && !e->paid && e->redMoneyFen == order->orderAmtFen) envelope = e;
  }
  if (!envelope) return refuse(request, kWcEnvelopeOrder, "no offered envelope for " + order->orderId, effects);
  // The passwords are made before any state is changed, so running out of random bytes ends the
  // request with nothing to undo. Their number has to stay equal to the count sent with the offer.
  std::vector<std::string> keys;
  for (int i = 0; i < 5; ++i) {
    std::optional<std::string> key = randomText(8, true);
    if (!key) return refuse(request, kSystemError, "no random bytes", effects);
    keys.push_back(*key);
  }
  // Paid from the service's promotion funds: the user's balance is not touched.
  Settlement settlement;
  settlement.payment.order = *order;
  settlement.payment.kind = kRecordService;
  settlement.payment.payType = "02";
  settlement.payment.account = user.mobileNo;
  settlement.payment.bankName = "理财红包";
  settlement.payment.amountFen = order->realAmtFen;
  settlement.payment.transLogNo = request.field("transLogNo");
  settlement.payment.paidAt = stamp();
  // All three must be set before the snapshot below, which is what the store keeps. Passwords
  // added later would exist only in memory.
  envelope->envelopeOrderId = order->orderId;
  envelope->paid = true;
  envelope->keys = std::move(keys);
  settlement.wealthState = wealthSnapshot(next);
  // In every case but Settled the function returns here and next is dropped, so the live book
  // still shows the envelope as offered.
  switch (store_->settle(settlement)) {
    case SettleResult::AlreadyPaid: return refuse(request, kOrderPaid, "order paid meanwhile", effects);
    case SettleResult::Settled: break;
    default: return refuse(request, kSystemError, "cannot settle: " + store_->lastError(), effects);
  }
  // The envelope pointer must not be used after this move; the reply takes its figures from the
  // order instead.
  wealth_ = std::move(next);
  effects.log.push_back("KalvoAcctPay 0000 " + order->orderId + " wealth envelope " + yuanText(order->realAmtFen));
  return writeReply(request.code, kOk,
                    {{"orderId", order->orderId},
                     {"orderAmt", std::to_string(order->orderAmtFen)},
                     {"realAmt", std::to_string(order->realAmtFen)},
                     {"tradeDesc", "支付成功，金额" + yuanText(order->realAmtFen) + "元"}});
}

std::string PaymentService::paymentPlan(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const auto page = wcPage(request);
  if (!page) return refuse(request, kBadField, "curePage or pageSize", effects);
  const std::string status = request.field("status");
  if (status != "1" && status != "2") return refuse(request, kBadField, "status " + status, effects);
  std::vector<WealthInvestment> rows;
  // The comparison picks both lists with one test: status "2" keeps the repaid investments, status
  // "1" those not yet repaid.
  for (const auto& inv : wealth_.investmentsOf(user.mobileNo))
    if (inv.repaid == (status == "2")) rows.push_back(inv);
  // The earliest repayment first.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const WealthInvestment& a, const WealthInvestment& b) { return a.endDate < b.endDate; });
  nlohmann::json data = wcPageData(rows, *page, [&](const WealthInvestment& inv) {
    const WealthProduct* p = wealth_.product(inv.productId);
    return nlohmann::json{{"pname", p ? p->name : ""},
                          {"txnamount", std::to_string(inv.amountFen)},
                          {"txnamt", std::to_string(inv.incomeFen)},
                          {"staName", inv.repaid ? "已还" : "未还"},
                          {"txndate", inv.endDate}};
  });
  effects.log.push_back("GetPaymentRecord 0000 " + user.mobileNo);
  return writeReply(request.code, kOk, {{"data", jsonText(data)}});
}

// Turns each investment into one or two movements: "I1" for the money paid in and, once repaid,
// "D3" for principal with income. 100000 fen with 500 income give 100000 and later 100500.
// Movements are collected first and paged after sorting, as one investment's two entries can land
// on different pages.
std::string PaymentService::moneyRecords(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const auto page = wcPage(request);
  if (!page) return refuse(request, kBadField, "curePage or pageSize", effects);
  if (request.field("type") != "0") return refuse(request, kBadField, "type " + request.field("type"), effects);
  struct Movement {
    std::string time, kind;
    int64_t fen = 0;
  };
  std::vector<Movement> rows;
  for (const auto& inv : wealth_.investmentsOf(user.mobileNo)) {
    if (inv.customerId.empty()) continue;  // not paid through the service
    rows.push_back({inv.paidAt, "I1", inv.amountFen});
    if (inv.repaid) rows.push_back({inv.repaidAt, "D3", inv.amountFen + inv.incomeFen});
  }
  // Newest first, by comparing the time stamps as text. The stable sort keeps entries of the same
  // time in the order they were added.
  std::stable_sort(rows.begin(), rows.end(), [](const Movement& a, const Movement& b) { return a.time > b.time; });
  nlohmann::json data = wcPageData(rows, *page, [](const Movement& m) {
    const std::string fen = std::to_string(m.fen);
    return nlohmann::json{{"time", m.time}, {"accttype", m.kind}, {"txAmount", fen}, {"sumAmount", fen}};
  });
  effects.log.push_back("GetMoneyRecord 0000 " + user.mobileNo);
  return writeReply(request.code, kOk, {{"data", jsonText(data)}});
}

std::string PaymentService::financingCards(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  if (request.field("tradeCode") != "400001" || request.field("status") != "1,2" || request.field("bindType") != "L")
    return refuse(request, kBadField, "tradeCode, status or bindType", effects);
  // The current time is passed because asking for the card also carries out a change whose review
  // is over. The call can therefore alter the book, which is why a save follows a request that
  // only reads.
  std::optional<WealthCard> card = wealth_.card(user.mobileNo, epochMs());
  saveWealth();  // a change whose review came due was made
  nlohmann::json data;
  if (!card) {
    // Without a card the field is an empty string, not an empty array, so the client meets two
    // different types here.
    data = {{"resultBean", ""}};
  } else {
    // substr throws if a number is shorter than four digits; binding and changing accept no card
    // below 15.
    nlohmann::json record = {{"status", card->status},
                             {"statusDesc", card->statusDesc},
                             {"bankId", card->bankId},
                             {"cardLastNumber", card->cardNo.substr(card->cardNo.size() - 4)},
                             {"cardNo", card->cardNo}};
    // The single record sits inside three nested arrays, a shape the reply has to keep.
    data = {{"resultBean", nlohmann::json::array({nlohmann::json::array({nlohmann::json::array({record})})})}};
  }
  effects.log.push_back("GetFinancingCardList 0000 " + user.mobileNo);
  return writeReply(request.code, kOk, {{"data", jsonText(data)}});
}

// Files a request to replace the bound card; the old card stays in use until the review time has
// passed. The checks go from the present card through the user's identity to the new account, its
// branch and the pictures, and nothing is stored until all have passed.
std::string PaymentService::changeFinancingCard(const ReceivedRequest& request, const UserRecord& user,
                                                Effects& effects) {
  if (request.field("tradeCode") != "200001" || request.field("bindType") != "L")
    return refuse(request, kBadField, "tradeCode or bindType", effects);
  // Looking up with the current time completes a change that is already due, so the user is not
  // refused below for a review that has ended.
  std::optional<WealthCard> card = wealth_.card(user.mobileNo, epochMs());
  if (!card || request.field("cardNo") != card->cardNo)
    return refuse(request, kWcNoCard, "cardNo is not the user's wealth card", effects);
  if (card->status == "2") return refuse(request, kWcChanging, user.mobileNo, effects);
  if (request.field("userName") != user.realName || request.field("certPid") != user.certPid)
    return refuse(request, kBadField, "userName or certPid", effects);
  const std::string accountNo = request.field("accountNo");
  // The new number must also differ from the present one, or the review would replace a card with
  // itself.
  if (!wcDigits(accountNo, 15, 20) || accountNo == card->cardNo)
    return refuse(request, kWcBadCard, "accountNo", effects);
  std::optional<Branch> branch = branchById(request.field("bankId"));
  // The branch found by bankId must belong to the bank and the city the request names, so a
  // mixed-up choice is refused and not silently corrected.
  if (!branch || branch->headOfficeId != request.field("cardIdx") || branch->cityId != request.field("cityid"))
    return refuse(request, kWcBadBranch, "bankId, cardIdx or cityid", effects);
  // The refusal names the first picture that fails. The pictures are only checked; none is passed
  // to the book.
  for (const char* field : {"pic", "pidImg", "pidAntiImg"})
    if (!wcPng(request.field(field))) return refuse(request, kWcBadPicture, std::string(field), effects);
  // The review ends at a fixed moment in epoch milliseconds: a delay of two minutes adds 120000.
  // The new card already carries the bound status "1", since that is its state once it takes the
  // old one's place.
  wealth_.requestChange(user.mobileNo, WealthCard{branch->headOfficeId, branch->branchId, accountNo, "1", "已绑定"},
                        epochMs() + std::chrono::duration_cast<std::chrono::milliseconds>(options_.reviewDelay).count());
  if (!saveWealth()) return refuse(request, kSystemError, "cannot keep the change: " + store_->lastError(), effects);
  effects.log.push_back("UplodFinancingPic 0000 " + user.mobileNo + " " + maskedCardNo(accountNo));
  return writeReply(request.code, "0000", "换卡申请已提交");
}

std::string PaymentService::bindFinancingCard(const ReceivedRequest& request, const UserRecord& user,
                                              Effects& effects) {
  if (request.field("tradeCode") != "100001" || request.field("bindType") != "L")
    return refuse(request, kBadField, "tradeCode or bindType", effects);
  // One wealth card per user: a second one can only come through changeFinancingCard.
  if (wealth_.card(user.mobileNo, epochMs())) return refuse(request, kWcHasCard, user.mobileNo, effects);
  const std::string accountNo = request.field("accountNo");
  if (!wcDigits(accountNo, 15, 20)) return refuse(request, kWcBadCard, "accountNo", effects);
  const std::string cardIdx = request.field("cardIdx");
  std::optional<Branch> branch = branchById(request.field("bankId"));
  if (!branch) return refuse(request, kWcBadBranch, "bankId", effects);
  // One of the user's withdrawal cards (cardIdx its index), or a new card (cardIdx its bank).
  bool known = branch->headOfficeId == cardIdx;
  // Nine digits at most, so std::stoll neither throws nor overflows.
  if (!known && wcDigits(cardIdx, 1, 9)) {
    std::optional<BoundCardRecord> bound = store_->boundCard(user.customerId, std::stoll(cardIdx));
    known = bound && bound->accountNo == accountNo && bound->branchId == branch->branchId;
  }
  if (!known) return refuse(request, kWcBadBranch, "cardIdx " + cardIdx, effects);
  if (request.field("userName") != user.realName) return refuse(request, kBadField, "userName", effects);
  wealth_.setCard(user.mobileNo, WealthCard{branch->headOfficeId, branch->branchId, accountNo, "1", "已绑定"});
  if (!saveWealth()) return refuse(request, kSystemError, "cannot keep the card: " + store_->lastError(), effects);
  effects.log.push_back("BindFinancingCard 0000 " + user.mobileNo + " " + maskedCardNo(accountNo));
  return writeReply(request.code, "0000", "绑定成功");
}

}  // namespace sim::payment

namespace sim::payment {

// Takes the book as a parameter so that a next state can be written out before it becomes wealth_.
// Card numbers pass through the store's seal on the way; loadWealth reverses it with openCardNo.
std::string PaymentService::wealthSnapshot(const WealthBook& book) const {
  return dataText(book.state([this](const std::string& cardNo) { return store_->sealCardNo(cardNo); }));
}

// Writes the whole book, not a difference. On false the callers take the reason from lastError().
bool PaymentService::saveWealth() { return store_->writeWealthState(wealthSnapshot(wealth_)); }

// Tells three cases apart: no value means that the store could not be read, an empty text means
// that nothing was kept yet, and any other text must be a readable book. On false, error holds the
// reason.
bool PaymentService::loadWealth(std::string& error) {
  std::optional<std::string> kept = store_->wealthState();
  if (!kept) {
    error = "cannot read the wealth book: " + store_->lastError();
    return false;
  }
  // A new file keeps the book as it starts.
  if (kept->empty()) {
    if (saveWealth()) return true;
    error = "cannot keep the wealth book: " + store_->lastError();
    return false;
  }
  // With exceptions switched off, broken text gives a discarded value instead of a throw. That is
  // not an object, so restore refuses it and the failure is reported below.
  const nlohmann::json state = nlohmann::json::parse(*kept, nullptr, false);
  if (!wealth_.restore(state, [this](const std::string& sealed) { return store_->openCardNo(sealed); })) {
    error = "the wealth book in the store does not read";
    return false;
  }
  return true;
}

}  // namespace sim::payment
