// The orders of the partner web shops (the movie site and the farm mall) in the
// payment store: the sites create them, "GetOrderMess" and "GetFarmerOrder" read them,
// and paying the service order that names one marks it paid. Also the stock partner's
// member number of each customer that opened the partner's service.
#include "sim/payment/PaymentStore.h"
#include "sim/payment/SqlStatement.h"

#include <cstdio>

namespace sim::payment {
namespace {

const char* kPartnerOrderSchema = R"sql(
CREATE TABLE IF NOT EXISTS partner_orders(
  order_id TEXT PRIMARY KEY,
  amount_fen INTEGER NOT NULL CHECK (amount_fen > 0),
  mobile_no TEXT NOT NULL,
  receive_mobile_no TEXT NOT NULL DEFAULT '',
  receive_name TEXT NOT NULL DEFAULT '',
  receive_address TEXT NOT NULL DEFAULT '',
  promotion TEXT NOT NULL DEFAULT '',
  no_promotion TEXT NOT NULL DEFAULT '',
  freight TEXT NOT NULL DEFAULT '',
  paid_order_id TEXT NOT NULL DEFAULT '');
INSERT OR IGNORE INTO help_pages(param_id, title, body) VALUES
  ('Pellixhaven.info', '沛立港湾服务协议', '沛立港湾为用户提供证券行情和交易服务。开通即表示用户同意以本应用的用户信息开通沛立港湾账户，并遵守证券交易的相关规定。');
)sql";

// Member numbers are never reused: AUTOINCREMENT never gives a number below the highest
// ever issued, and rows are never deleted.
const char* kPartnerMemberSchema = R"sql(
CREATE TABLE partner_members(
  member_id INTEGER PRIMARY KEY AUTOINCREMENT CHECK (member_id BETWEEN 1 AND 2147483647),
  customer_id TEXT NOT NULL UNIQUE REFERENCES users(customer_id),
  opened_at TEXT NOT NULL);
)sql";

// The third "|" field of a text; empty when it has fewer than three.
std::string poThirdField(const std::string& text) {
  size_t start = 0;
  for (int field = 0; field < 2; ++field) {
    start = text.find('|', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return text.substr(start, text.find('|', start) - start);
}

}  // namespace

std::string partnerOrderIdOf(const OrderRecord& order) {
  if (order.merchantId == kMovieMerchantId) return poThirdField(order.orderDesc);
  if (order.merchantId == kFarmMerchantId) return poThirdField(order.orderRemark);
  return {};
}

bool PaymentStore::createPartnerOrderTables(bool freshFile) {
  if (!exec(kPartnerOrderSchema) || !exec("BEGIN IMMEDIATE")) return false;
  bool ok = true;
  bool made = false;
  {
    Statement exists(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'partner_members'");
    const int rc = exists.step();
    ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    made = rc == SQLITE_DONE;
  }
  if (ok && made) ok = exec(kPartnerMemberSchema);
  if (ok && made) {
    // The demo user has always been the first member. Files older than this table had
    // their numbers handed out anew by each run, at most one per user: numbering goes on
    // past all of those, so no number a partner may know for someone is given again.
    Statement demo(db_,
                   "INSERT INTO partner_members(member_id, customer_id, opened_at) "
                   "SELECT ?, customer_id, created_at FROM users WHERE mobile_no = ?");
    ok = demo.bind(1, int64_t{kFirstPartnerMember}).bind(2, std::string(kDemoMobileNo)).step() == SQLITE_DONE;
    if (ok && !freshFile) {
      Statement past(db_,
                     "UPDATE sqlite_sequence SET seq = MAX(seq, ? + (SELECT COUNT(*) FROM users)) "
                     "WHERE name = 'partner_members'");
      ok = past.bind(1, int64_t{kFirstPartnerMember - 1}).step() == SQLITE_DONE;
      if (ok && sqlite3_changes(db_) == 0) {
        Statement first(db_,
                        "INSERT INTO sqlite_sequence(name, seq) "
                        "SELECT 'partner_members', ? + (SELECT COUNT(*) FROM users)");
        ok = first.bind(1, int64_t{kFirstPartnerMember - 1}).step() == SQLITE_DONE;
      }
    }
  }
  if (!ok) lastError_ = sqlite3_errmsg(db_);
  if (ok && exec("COMMIT")) return true;
  const std::string reason = lastError_;
  exec("ROLLBACK");
  lastError_ = reason;
  return false;
}

std::optional<int32_t> PaymentStore::partnerMember(const std::string& customerId) {
  Statement query(db_, "SELECT member_id FROM partner_members WHERE customer_id = ?");
  const int rc = query.bind(1, customerId).step();
  if (rc == SQLITE_ROW) return static_cast<int32_t>(query.integer(0));
  if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

std::optional<int32_t> PaymentStore::openPartnerMember(const std::string& customerId, const std::string& at) {
  // The number is taken and written in one transaction: two requests of one customer
  // get the same number, and a number once written is never given again.
  if (!exec("BEGIN IMMEDIATE")) return std::nullopt;
  Statement insert(db_,
                   "INSERT INTO partner_members(customer_id, opened_at) VALUES (?, ?) "
                   "ON CONFLICT(customer_id) DO NOTHING");
  std::optional<int32_t> member;
  if (insert.bind(1, customerId).bind(2, at).step() == SQLITE_DONE) member = partnerMember(customerId);
  else lastError_ = sqlite3_errmsg(db_);
  if (member && exec("COMMIT")) return member;
  const std::string reason = lastError_;
  exec("ROLLBACK");
  lastError_ = reason;
  return std::nullopt;
}

std::optional<PartnerOrderRecord> PaymentStore::createPartnerOrder(char prefix, PartnerOrderRecord order) {
  if (!exec("BEGIN IMMEDIATE")) return std::nullopt;
  Statement count(db_, "SELECT COUNT(*) FROM partner_orders WHERE substr(order_id, 1, 1) = ?");
  if (count.bind(1, std::string(1, prefix)).step() != SQLITE_ROW) {
    lastError_ = sqlite3_errmsg(db_);
    exec("ROLLBACK");
    return std::nullopt;
  }
  char id[32];
  std::snprintf(id, sizeof id, "%c%06lld", prefix, static_cast<long long>(count.integer(0) + 1));
  order.orderId = id;
  order.paidOrderId.clear();
  Statement insert(db_,
                   "INSERT INTO partner_orders(order_id, amount_fen, mobile_no, receive_mobile_no, receive_name, "
                   "receive_address, promotion, no_promotion, freight) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, order.orderId)
      .bind(2, order.amountFen)
      .bind(3, order.mobileNo)
      .bind(4, order.receiveMobileNo)
      .bind(5, order.receiveName)
      .bind(6, order.receiveAddress)
      .bind(7, order.promotion)
      .bind(8, order.noPromotion)
      .bind(9, order.freight);
  if (insert.step() != SQLITE_DONE || !exec("COMMIT")) {
    lastError_ = sqlite3_errmsg(db_);
    exec("ROLLBACK");
    return std::nullopt;
  }
  return order;
}

std::optional<PartnerOrderRecord> PaymentStore::partnerOrder(const std::string& orderId) {
  Statement query(db_,
                  "SELECT order_id, amount_fen, mobile_no, receive_mobile_no, receive_name, receive_address, "
                  "promotion, no_promotion, freight, paid_order_id FROM partner_orders WHERE order_id = ?");
  int rc = query.bind(1, orderId).step();
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  PartnerOrderRecord order;
  order.orderId = query.text(0);
  order.amountFen = query.integer(1);
  order.mobileNo = query.text(2);
  order.receiveMobileNo = query.text(3);
  order.receiveName = query.text(4);
  order.receiveAddress = query.text(5);
  order.promotion = query.text(6);
  order.noPromotion = query.text(7);
  order.freight = query.text(8);
  order.paidOrderId = query.text(9);
  return order;
}

SettleResult PaymentStore::settlePartnerOrder(const OrderRecord& order) {
  std::string partnerId = partnerOrderIdOf(order);
  if (partnerId.empty()) return SettleResult::Settled;
  Statement settle(db_, "UPDATE partner_orders SET paid_order_id = ? WHERE order_id = ? AND paid_order_id = ''");
  if (settle.bind(1, order.orderId).bind(2, partnerId).step() != SQLITE_DONE) return SettleResult::Failed;
  if (sqlite3_changes(db_) == 1) return SettleResult::Settled;
  // Another service order paid the partner's order first.
  lastError_ = "the partner order " + partnerId + " of order " + order.orderId + " is paid";
  return SettleResult::AlreadyPaid;
}

}  // namespace sim::payment
