// The payment store's repayment and payee cards: the credit cards a user repays and
// the bank cards a user transfers to, each bound per purpose ("01" repayment, "02"
// transfer) with the holder's name, the bank and, once the holder's identity digits
// have been checked, those digits.
#include "sim/payment/PaymentStore.h"
#include "sim/payment/SqlStatement.h"

#include <sqlite3.h>

namespace sim::payment {
namespace {

// Each card number is held in two forms: account_no takes its digest, so that the UNIQUE rule and
// the lookups can compare it, and account_sealed takes the sealed number, which can be opened
// again for display. The batch may run on a database that has the tables already; they are then
// left as they are, so a column changed here does not reach them.
const char* kRepaymentCardSchema = R"sql(
CREATE TABLE IF NOT EXISTS repayment_cards(
  id INTEGER PRIMARY KEY,
  customer_id TEXT NOT NULL REFERENCES users(customer_id),
  trade_code TEXT NOT NULL CHECK (trade_code IN ('01', '02')),
  account_no TEXT NOT NULL,
  account_sealed TEXT NOT NULL,
  holder_name TEXT NOT NULL,
  bank_name TEXT NOT NULL,
  bank_id TEXT NOT NULL,
  customer_pid TEXT NOT NULL DEFAULT '',
  bound_at TEXT NOT NULL,
  UNIQUE (customer_id, trade_code, account_no));
CREATE TABLE IF NOT EXISTS repayment_order_cards(
  order_id TEXT PRIMARY KEY,
  card_sealed TEXT NOT NULL);
INSERT OR IGNORE INTO help_pages(param_id, title, body) VALUES
  ('CreditCardPayment.PaymentInfo', '信用卡还款说明',
   '即时还款实时到账，每笔手续费2.00元；随心还款次日到账，免手续费。本人卡单笔最高50000元，他人卡单笔最高5000元。'),
  ('Transfer.TransferInfo', '转账汇款说明',
   '超级转账实时到账，每笔手续费2.00元；普通转账次日到账，免手续费。本人卡单笔最高50000元，他人卡单笔最高5000元。');
)sql";

}  // namespace

bool PaymentStore::createRepaymentTables() { return exec(kRepaymentCardSchema); }

// Keeps one card per order: a second call for the same orderId replaces the card kept before.
bool PaymentStore::keepRepaymentCard(const std::string& orderId, const std::string& cardNo) {
  const std::string sealed = sealCardNo(cardNo);
  // An empty result is the sign that sealing failed. It has to be caught here, because NOT NULL
  // would accept an empty text.
  if (sealed.empty()) {
    lastError_ = "cannot seal the card number";
    return false;
  }
  Statement keep(db_, "INSERT OR REPLACE INTO repayment_order_cards(order_id, card_sealed) VALUES (?, ?)");
  if (keep.bind(1, orderId).bind(2, sealed).step() == SQLITE_DONE) return true;
  lastError_ = sqlite3_errmsg(db_);
  return false;
}

// An unknown order and a failed query both end in nullopt, and neither sets lastError_ here.
std::optional<std::string> PaymentStore::repaymentCard(const std::string& orderId) {
  Statement query(db_, "SELECT card_sealed FROM repayment_order_cards WHERE order_id = ?");
  if (query.bind(1, orderId).step() != SQLITE_ROW) return std::nullopt;
  return openCardNo(query.text(0));
}

std::optional<std::vector<UserRecord>> PaymentStore::usersByRealName(const std::string& realName) {
  return usersWhere("real_name", realName);
}

std::optional<std::vector<RepaymentCardRecord>> PaymentStore::repaymentCards(const std::string& customerId,
                                                                            const std::string& tradeCode) {
  // The column order must match the rows.text(0) to rows.text(4) reads below. Sorting by id lists
  // the cards in the order of their first binding, since binding again keeps the row.
  Statement rows(db_,
                 "SELECT account_sealed, holder_name, bank_name, bank_id, customer_pid FROM repayment_cards "
                 "WHERE customer_id = ? AND trade_code = ? ORDER BY id");
  rows.bind(1, customerId).bind(2, tradeCode);
  std::vector<RepaymentCardRecord> cards;
  int step = SQLITE_ROW;
  while ((step = rows.step()) == SQLITE_ROW) {
    std::optional<std::string> number = openCardNo(rows.text(0));
    // One number that does not open fails the whole call, so the caller never takes a shortened
    // list for the full one.
    if (!number) {
      lastError_ = "a repayment card's number does not open";
      return std::nullopt;
    }
    RepaymentCardRecord card;
    card.customerId = customerId;
    card.tradeCode = tradeCode;
    card.cardNo = *number;
    card.holderName = rows.text(1);
    card.bankName = rows.text(2);
    card.bankId = rows.text(3);
    card.customerPid = rows.text(4);
    cards.push_back(std::move(card));
  }
  // The loop stops on any result but a row. Only SQLITE_DONE means that the list is complete;
  // after an error the cards read so far are dropped. No cards at all is a success with an empty
  // vector.
  if (step != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return cards;
}

// On a repeated binding only the holder, the bank and perhaps customer_pid change; account_sealed
// and bound_at stay from the first one. A card saved with digits and then again with an empty
// customerPid keeps its digits.
bool PaymentStore::saveRepaymentCard(const RepaymentCardRecord& card, const std::string& at) {
  const std::string sealed = sealCardNo(card.cardNo);
  if (sealed.empty()) {
    lastError_ = "cannot seal the card number";
    return false;
  }
  // Binding a card again keeps its row; digits checked once stay unless new ones come.
  Statement save(db_,
                 "INSERT INTO repayment_cards(customer_id, trade_code, account_no, account_sealed, holder_name, "
                 "bank_name, bank_id, customer_pid, bound_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
                 "ON CONFLICT (customer_id, trade_code, account_no) DO UPDATE SET holder_name = ?5, bank_name = ?6, "
                 "bank_id = ?7, customer_pid = CASE WHEN ?8 = '' THEN customer_pid ELSE ?8 END");
  // The parameters are numbered because ?5 to ?8 appear in both the insert and the update part,
  // yet are bound once.
  save.bind(1, card.customerId).bind(2, card.tradeCode).bind(3, cardDigest(card.cardNo)).bind(4, sealed);
  save.bind(5, card.holderName).bind(6, card.bankName).bind(7, card.bankId).bind(8, card.customerPid).bind(9, at);
  if (save.step() != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

std::optional<bool> PaymentStore::deleteRepaymentCard(const std::string& customerId, const std::string& tradeCode,
                                                      const std::string& cardNo) {
  Statement remove(db_, "DELETE FROM repayment_cards WHERE customer_id = ? AND trade_code = ? AND account_no = ?");
  // The digest must be made just as in saveRepaymentCard, or the row is not found.
  remove.bind(1, customerId).bind(2, tradeCode).bind(3, cardDigest(cardNo));
  if (remove.step() != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  // False means that no such card was bound, nullopt that the statement failed. The count belongs
  // to the connection's latest change, so read it before any other write.
  return sqlite3_changes(db_) == 1;
}

}  // namespace sim::payment
