/*
 * Keeps a catalogue of term products and the investments made in them, in memory, starting from
 * the entries the constructor puts there. A purchase goes through invest(), which takes the amount
 * off the product's surplus and fixes income and end date with the two free functions; later
 * dueRepayments() finds what has matured and markRepaid() closes it by order number. Card changes
 * wait in changes_ until a card() call at or after their review time moves them into cards_.
 * Envelopes are tied to investments by order number.
 */
#include "sim/payment/WealthStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace sim::payment {

namespace {

// Three amounts of one type follow each other, so swapped arguments would still compile: they run
// start price, price, surplus. The sale ratio is stored as given, not worked out from the amounts.
WealthProduct wsProduct(std::string id, std::string name, int64_t rate, std::string type, std::string termType,
                        std::string minTerm, std::string maxTerm, int64_t startFen, int64_t priceFen,
                        int64_t surplusFen, int saleRatio, std::string envelope) {
  WealthProduct p;
  p.productId = std::move(id);
  p.name = std::move(name);
  p.rate = rate;
  p.productType = std::move(type);
  p.termType = std::move(termType);
  p.minTerm = std::move(minTerm);
  p.maxTerm = std::move(maxTerm);
  p.startPriceFen = startFen;
  p.priceFen = priceFen;
  p.surplusFen = surplusFen;
  p.saleRatio = saleRatio;
  p.redPacketFlag = std::move(envelope);
  p.pdesc = "稳健收益";
  p.timesDesc = "起息日：投资次日|到期日：期满当日还本付息";
  return p;
}

}  // namespace

// A term is fixed when maxTerm is empty or equals minTerm: "91" with "" gives 91, "3" with "3" and
// type "M" gives 90, while "30" with "90" gives nothing. An empty minTerm yields 0.
std::optional<int64_t> WealthProduct::days() const {
  if (!maxTerm.empty() && maxTerm != minTerm) return std::nullopt;
  int64_t n = 0;
  for (char c : minTerm) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (termType == "M") return n * 30;
  return n;
}

int64_t wealthIncomeFen(int64_t amountFen, int64_t rate, int64_t days) {
  if (amountFen <= 0 || rate <= 0 || days <= 1) return 0;
  // amount × rate / 100 % × (days − 1) / 365, in fen, cut down.
  const __int128 product = static_cast<__int128>(amountFen) * rate * (days - 1);
  // The rate is in hundredths of a percent, hence the divisor 10000 × 365. For 100000 fen at 850
  // over 90 days, 100000 × 850 × 89 = 7565000000 gives 2072 fen. The 128-bit product keeps large
  // amounts from overflowing before the division.
  return static_cast<int64_t>(product / 3650000);
}

std::string wealthAddDays(const std::string& date, int64_t days) {
  // Text of any other length comes back unchanged; within eight characters, a part that does not
  // start with a number makes std::stoi throw.
  if (date.size() != 8) return date;
  const int y = std::stoi(date.substr(0, 4));
  const unsigned m = static_cast<unsigned>(std::stoi(date.substr(4, 2)));
  const unsigned d = static_cast<unsigned>(std::stoi(date.substr(6, 2)));
  // Counting in sys_days carries over month and year ends: 20260105 plus 90 days becomes 20260405.
  const std::chrono::sys_days start{std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d}};
  const std::chrono::year_month_day end{start + std::chrono::days{days}};
  char out[16];
  std::snprintf(out, sizeof out, "%04d%02u%02u", static_cast<int>(end.year()), static_cast<unsigned>(end.month()),
                static_cast<unsigned>(end.day()));
  return out;
}

WealthBook::WealthBook() {
  products_ = {
      wsProduct("2026010001", "稳盈3个月", 850, "1", "M", "3", "3", 100000, 10000000, 2500000, 70, "1"),
      wsProduct("2026010002", "稳盈91天", 850, "3", "D", "91", "", 100000, 5000000, 4000000, 20, "0"),
      wsProduct("2026010003", "月月盈30天", 850, "2", "D", "30", "30", 50000, 2000000, 1500000, 25, "0"),
      wsProduct("2026010004", "灵活宝30~90天", 800, "1", "D", "30", "90", 100000, 3000000, 3000000, 0, "0"),
      wsProduct("2026010005", "Varkelo稳健增利精选计划", 920, "3", "M", "6", "6", 500000, 20000000, 12000000, 40,
                "0"),
      wsProduct("2026010006", "季享盈已售罄", 780, "1", "M", "3", "3", 100000, 5000000, 0, 100, "0"),
      wsProduct("2026010007", "新手专享已满", 1000, "1", "D", "30", "30", 10000, 1000000, 0, 100, "0"),
      wsProduct("2026010008", "半年盈", 880, "3", "M", "6", "6", 100000, 8000000, 6000000, 25, "0"),
      wsProduct("2026010009", "年年盈", 950, "3", "M", "12", "12", 100000, 10000000, 9000000, 10, "0"),
      wsProduct("2026010010", "稳盈60天", 820, "1", "D", "60", "60", 100000, 4000000, 2000000, 50, "0"),
      wsProduct("2026010011", "周周盈14天", 600, "2", "D", "14", "14", 10000, 1000000, 800000, 20, "0"),
      wsProduct("2026010012", "稳盈2个月", 830, "1", "M", "2", "2", 100000, 6000000, 3000000, 50, "0"),
  };
  // Earlier buyers: twelve of the first product, and the demonstration payee holds one
  // of the sold-out products.
  static const char* names[] = {"王小明", "李华", "张三丰", "赵敏", "钱多多", "孙悟空",
                                "周芷若", "吴用", "郑和", "冯媛", "陈晨", "褚英"};
  // These entries bypass invest(), so they do not lower the product's surplusFen. Their customerId
  // stays empty, which keeps them out of dueRepayments().
  for (int i = 0; i < 12; ++i) {
    WealthInvestment inv;
    inv.orderId = "W0" + std::to_string(100 + i);
    char mobile[16];
    std::snprintf(mobile, sizeof mobile, "1370000%04d", i);
    inv.mobileNo = mobile;
    inv.customerName = names[i];
    inv.customerType = "00";
    inv.productId = "2026010001";
    inv.amountFen = 100000 * (i + 1);
    // 850 and 90 repeat the first product's rate and its three months of 30 days, so they have to
    // change together with the catalogue entry.
    inv.incomeFen = wealthIncomeFen(inv.amountFen, 850, 90);
    char date[16];
    std::snprintf(date, sizeof date, "202601%02d", i + 1);
    inv.tradeDate = date;
    inv.endDate = wealthAddDays(inv.tradeDate, 90);
    investments_.push_back(inv);
  }
  // Built by hand because this product has a surplus of 0 and invest() would refuse it.
  WealthInvestment held;
  held.orderId = "W0200";
  held.mobileNo = "13900139000";
  held.customerName = "收款演示";
  held.customerType = "00";
  held.productId = "2026010006";
  held.amountFen = 500000;
  held.incomeFen = wealthIncomeFen(held.amountFen, 780, 90);
  held.tradeDate = "20260105";
  held.endDate = wealthAddDays(held.tradeDate, 90);
  investments_.push_back(held);
  // The demonstration user's wealth card: its withdrawal card at 工商银行, 北京市.
  cards_["13800138000"] = WealthCard{"102", "102110100001", "6222020200000000018", "1", "已绑定"};
}

// No timer applies a reviewed change; this lookup does, which is why it is not const. Until it is
// called, cards_ still holds the old card even if the review time has passed.
std::optional<WealthCard> WealthBook::card(const std::string& mobileNo, int64_t nowMs) {
  if (auto change = changes_.find(mobileNo); change != changes_.end() && nowMs >= change->second.second) {
    cards_[mobileNo] = change->second.first;
    changes_.erase(change);
  }
  auto it = cards_.find(mobileNo);
  if (it == cards_.end()) return std::nullopt;
  return it->second;
}

// A second request before the review time replaces the first one and its due time. A user without
// a card gets no entry in cards_ until the change is applied.
void WealthBook::requestChange(const std::string& mobileNo, WealthCard newCard, int64_t reviewDueMs) {
  auto it = cards_.find(mobileNo);
  if (it != cards_.end()) {
    it->second.status = "2";
    it->second.statusDesc = "换卡申请审核中";
  }
  // The new card is stored as already bound, so card() can copy it over as it is.
  newCard.status = "1";
  newCard.statusDesc = "已绑定";
  changes_[mobileNo] = {std::move(newCard), reviewDueMs};
}

// The pointer leads into products_, so writing through it changes the book, as invest() does with
// the surplus.
WealthProduct* WealthBook::product(const std::string& productId) {
  for (auto& p : products_)
    if (p.productId == productId) return &p;
  return nullptr;
}

std::optional<WealthInvestment> WealthBook::invest(WealthInvestment investment) {
  WealthProduct* p = product(investment.productId);
  // The checks, including the one for a fixed term, come before the first change, so a refusal
  // leaves the book as it was. An amount equal to the surplus is accepted and sells the product
  // out.
  if (!p || investment.amountFen < p->startPriceFen || investment.amountFen > p->surplusFen) return std::nullopt;
  const std::optional<int64_t> days = p->days();
  if (!days) return std::nullopt;
  p->surplusFen -= investment.amountFen;
  // Income and end date from the caller are overwritten, but tradeDate must already be set, since
  // the end date is counted from it.
  investment.incomeFen = wealthIncomeFen(investment.amountFen, p->rate, *days);
  investment.endDate = wealthAddDays(investment.tradeDate, *days);
  investments_.push_back(investment);
  return investment;
}

// Order follows insertion, not tradeDate; the results are copies, so changing them does not touch
// the book.
std::vector<WealthInvestment> WealthBook::investmentsOf(const std::string& mobileNo) const {
  std::vector<WealthInvestment> out;
  for (const auto& inv : investments_)
    if (inv.mobileNo == mobileNo) out.push_back(inv);
  // Newest first.
  std::reverse(out.begin(), out.end());
  return out;
}

std::vector<WealthInvestment> WealthBook::buyersOf(const std::string& productId) const {
  std::vector<WealthInvestment> out;
  for (const auto& inv : investments_)
    if (inv.productId == productId) out.push_back(inv);
  std::reverse(out.begin(), out.end());
  return out;
}

const WealthInvestment* WealthBook::investment(const std::string& orderId) const {
  for (const auto& inv : investments_)
    if (inv.orderId == orderId) return &inv;
  return nullptr;
}

// Comparing the dates as text works because yyyyMMdd has a fixed width with the year first; an end
// date equal to today counts as due. Results come oldest entry first.
std::vector<WealthInvestment> WealthBook::dueRepayments(const std::string& mobileNo, const std::string& today) const {
  std::vector<WealthInvestment> out;
  for (const auto& inv : investments_)
    if (inv.mobileNo == mobileNo && !inv.repaid && !inv.customerId.empty() && inv.endDate <= today)
      out.push_back(inv);
  return out;
}

// An unknown order number changes nothing. Once repaid is set, dueRepayments() no longer returns
// the investment, which prevents a second repayment.
void WealthBook::markRepaid(const std::string& orderId, const std::string& at) {
  for (auto& inv : investments_)
    if (inv.orderId == orderId) {
      inv.repaid = true;
      inv.repaidAt = at;
    }
}

WealthEnvelope* WealthBook::envelopeOf(const std::string& investmentOrderId) {
  for (auto& e : envelopes_)
    if (e.investmentOrderId == investmentOrderId) return &e;
  return nullptr;
}

WealthEnvelope* WealthBook::envelopeByOrder(const std::string& envelopeOrderId) {
  // Envelopes not yet ordered have an empty order number; without this check a lookup for "" would
  // return one of them.
  for (auto& e : envelopes_)
    if (!e.envelopeOrderId.empty() && e.envelopeOrderId == envelopeOrderId) return &e;
  return nullptr;
}

// The deque keeps references to its elements valid when more are pushed, so the returned reference
// survives later additions.
WealthEnvelope& WealthBook::addEnvelope(WealthEnvelope envelope) {
  envelopes_.push_back(std::move(envelope));
  return envelopes_.back();
}

}  // namespace sim::payment
