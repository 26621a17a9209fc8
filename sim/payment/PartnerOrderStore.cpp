// The orders of the partner web shops (the movie site and the farm mall) in the
// payment store: the sites create them, "GetOrderMess" and "GetFarmerOrder" read them,
// and paying the service order that names one marks it paid.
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

bool PaymentStore::createPartnerOrderTables() {
  if (exec(kPartnerOrderSchema)) return true;
  return false;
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
