// The payment store's bound bank cards and withdrawals: the cards each user has bound
// for withdrawal, transfer or credit-card repayment, and withdrawals of the balance,
// kept as paid orders with a withdrawal record.
#include "sim/payment/BankBranches.h"
#include "sim/payment/PaymentStore.h"
#include "sim/payment/SqlStatement.h"

#include <sqlite3.h>

#include <cstdio>

namespace sim::payment {
namespace {

// The UNIQUE rule allows the same card under several purposes or customers, but once per customer
// and purpose. It works on the digest in account_no, so equal numbers must always give equal
// digests. withdrawals.card_idx has no REFERENCES, which lets a user unbind a card that has
// withdrawals.
const char* kBankCardSchema = R"sql(
CREATE TABLE IF NOT EXISTS bound_cards(
  card_idx INTEGER PRIMARY KEY,
  customer_id TEXT NOT NULL REFERENCES users(customer_id),
  bind_type TEXT NOT NULL CHECK (bind_type IN ('01', '02', '04')),
  account_no TEXT NOT NULL,
  holder_name TEXT NOT NULL,
  branch_id TEXT NOT NULL,
  flag_info TEXT NOT NULL DEFAULT '',
  remark TEXT NOT NULL DEFAULT '',
  bound_at TEXT NOT NULL,
  account_sealed TEXT NOT NULL DEFAULT '',
  UNIQUE (customer_id, bind_type, account_no));
CREATE TABLE IF NOT EXISTS withdrawals(
  order_id TEXT PRIMARY KEY REFERENCES orders(order_id),
  customer_id TEXT NOT NULL REFERENCES users(customer_id),
  card_idx INTEGER NOT NULL,
  cash_type TEXT NOT NULL CHECK (cash_type IN ('0', '1')),
  day TEXT NOT NULL,
  amount_fen INTEGER NOT NULL CHECK (amount_fen > 0));
CREATE INDEX IF NOT EXISTS withdrawals_by_day ON withdrawals(customer_id, cash_type, day);
)sql";

// The withdrawal help pages; a file that has them keeps its own text.
const char* kWithdrawalHelp = R"sql(
INSERT OR IGNORE INTO help_pages(param_id, title, body) VALUES
  ('MobileDrawings.DrawingInfo', '提款说明',
   '普通结算单笔最高50万元，下一个工作日到账；提款前请先添加本人的提款银行卡。'),
  ('TwWithdraw.info', '实时提款说明',
   '实时结算单笔最高5000元，每日累计不超过您的T+0限额，一般2小时内到账。');
)sql";

// The merchant and the service identity of withdrawals.
constexpr const char* kWithdrawalMerchantId = "0005000001";
constexpr const char* kWithdrawalMerchantName = "余额提现";
constexpr const char* kWithdrawalProductId = "0000000000";
constexpr const char* kDemoCardNo = "6222020200000000018";

// account_no holds the card number's digest (one card bound once), account_sealed the
// number itself, enciphered: the card list gives it back.
const char* kCardColumns = "card_idx, customer_id, bind_type, account_sealed, holder_name, branch_id, flag_info, remark";

// The positions follow kCardColumns, so change both together. Column 3 is account_sealed:
// accountNo holds the enciphered number until the caller replaces it with the result of
// openCardNo.
BoundCardRecord readCard(const Statement& row) {
  BoundCardRecord card;
  card.cardIdx = row.integer(0);
  card.customerId = row.text(1);
  card.bindType = row.text(2);
  card.accountNo = row.text(3);
  card.holderName = row.text(4);
  card.branchId = row.text(5);
  card.flagInfo = row.text(6);
  card.remark = row.text(7);
  return card;
}

// The condition is pasted into the SQL as it stands, so pass only fixed text and bind values
// through its question marks.
std::string cardQuery(const char* where) {
  return std::string("SELECT ") + kCardColumns + " FROM bound_cards WHERE " + where;
}

}  // namespace

// Creates the tables, converts older rows and adds the demo data in a single transaction, so a
// failure at any step leaves the file as it was. It has to be repeatable: each step either checks
// whether its work is done or changes nothing the second time.
bool PaymentStore::createBankCardTables(const std::string& createdAt) {
  if (!exec("BEGIN IMMEDIATE")) return false;
  bool fresh = false;
  {
    // This must be asked before the schema runs, since afterwards the table exists in every case.
    // The answer limits the demo card to a new table; otherwise a demo card the user has unbound
    // would come back at the next open.
    Statement known(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'bound_cards'");
    fresh = known.step() == SQLITE_DONE;
  }
  // The schema goes first because protectStoredCardNumbers reads and updates bound_cards.
  bool ok = exec(kBankCardSchema) && exec(kWithdrawalHelp) && protectStoredCardNumbers();
  if (ok && fresh) {
    // The demo user starts with the card it has always had, as its withdrawal card.
    Statement card(db_,
                   "INSERT INTO bound_cards(customer_id, bind_type, account_no, account_sealed, holder_name, branch_id, "
                   "bound_at) SELECT customer_id, '01', ?, ?, real_name, ?, ? FROM users WHERE mobile_no = ?");
    card.bind(1, cardDigest(kDemoCardNo)).bind(2, sealCardNo(kDemoCardNo)).bind(3, std::string(kDemoCardBranchId));
    // The INSERT takes its customer from a SELECT, so without a demo user it adds no row and still
    // ends in SQLITE_DONE. The user has to exist before this runs.
    ok = card.bind(4, createdAt).bind(5, std::string(kDemoMobileNo)).step() == SQLITE_DONE;
  }
  if (ok) {
    // A file made before the merchant's names were the right way round holds them crossed:
    // put them back, as long as they are still the ones the simulator wrote.
    Statement names(db_,
                    "UPDATE users SET real_name = ?, customer_name = ? "
                    "WHERE mobile_no = ? AND real_name = ? AND customer_name = ?");
    // Parameters 1 and 2 are the right names, 4 and 5 the same two crossed over. Once corrected,
    // the row no longer matches, and an UPDATE that matches nothing also ends in SQLITE_DONE.
    names.bind(1, std::string(kMerchantRealName)).bind(2, std::string(kMerchantCustomerName));
    names.bind(3, std::string(kMerchantMobileNo)).bind(4, std::string(kMerchantCustomerName));
    ok = names.bind(5, std::string(kMerchantRealName)).step() == SQLITE_DONE;
  }
  // Looked up by mobile number, so an existing merchant keeps its present password, balance and
  // limit.
  if (ok && !userByMobile(kMerchantMobileNo)) {
    UserRecord merchant;
    merchant.mobileNo = kMerchantMobileNo;
    merchant.userName = kMerchantMobileNo;
    merchant.realName = kMerchantRealName;
    merchant.customerName = kMerchantCustomerName;
    // Together with customerName this lets the merchant bind a card with userType "01" in
    // bindBankCard.
    merchant.userType = "01";
    merchant.authenFlag = "3";
    merchant.checkRange = "5";
    merchant.vipLevel = "普通会员";
    merchant.certPid = "110101198001010035";
    std::optional<SaltedHash> password = hashNewPassword(kDemoPassword);
    std::optional<UserRecord> made = password ? insertUser(merchant, *password, createdAt) : std::nullopt;
    ok = made.has_value();
    if (ok) {
      // A small real-time limit, 200.00 yuan a day, that the balance can reach.
      Statement money(db_, "UPDATE accounts SET available_fen = 50000, cash_available_fen = 50000 WHERE customer_id = ?");
      Statement limit(db_, "UPDATE users SET daily_cash_limit_fen = 20000 WHERE customer_id = ?");
      ok = money.bind(1, made->customerId).step() == SQLITE_DONE &&
           limit.bind(1, made->customerId).step() == SQLITE_DONE;
    }
  }
  if (ok) ok = exec("COMMIT");
  if (!ok) {
    // Read before the ROLLBACK, because sqlite3_errmsg describes the latest call on the connection
    // and exec may set lastError_ itself. A failed COMMIT comes through here as well.
    std::string reason = lastError_.empty() ? sqlite3_errmsg(db_) : lastError_;
    exec("ROLLBACK");
    lastError_ = reason;
  }
  return ok;
}

// Inside createBankCardTables' transaction, on every open: the payment devices and the
// card table keep a card number masked (the service gives no more of it back); a bound
// card keeps its digest and its sealed number. Rows already converted are left alone.
bool PaymentStore::protectStoredCardNumbers() {
  bool hasSealed = false;
  {
    // CREATE TABLE IF NOT EXISTS does not touch a table that is already there, so an older
    // bound_cards gets the column through ALTER TABLE.
    Statement column(db_, "SELECT 1 FROM pragma_table_info('bound_cards') WHERE name = 'account_sealed'");
    hasSealed = column.step() == SQLITE_ROW;
  }
  if (!hasSealed && !exec("ALTER TABLE bound_cards ADD COLUMN account_sealed TEXT NOT NULL DEFAULT ''")) return false;
  // Six first digits, a star for each hidden one, the last four.
  for (const char* table : {"devices", "bank_cards"}) {
    // Either table may be absent from the file, and an UPDATE on a missing table would fail the
    // whole opening.
    Statement known(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    if (known.bind(1, std::string(table)).step() != SQLITE_ROW) continue;
    // A 19-digit number has 9 hidden digits: zeroblob(9) in hex is 18 zeros, and replacing each
    // "00" gives 9 stars, so 6222020200000000018 becomes 622202*********0018. Numbers of ten
    // characters or fewer have nothing between the two ends and stay as they are. The test for a
    // star keeps masked rows from being written again.
    const std::string mask = std::string("UPDATE ") + table +
                             " SET account_no = substr(account_no, 1, 6) || "
                             "replace(hex(zeroblob(length(account_no) - 10)), '00', '*') || substr(account_no, -4) "
                             "WHERE length(account_no) > 10 AND instr(account_no, '*') = 0";
    if (!exec(mask.c_str())) return false;
  }
  // The rows are collected first and updated afterwards, so that the SELECT does not walk over a
  // table that is changing under it.
  std::vector<std::pair<int64_t, std::string>> clear;
  {
    // The filter relies on every digest beginning with "hmac:". Without that prefix a converted
    // row would be taken for a clear number and its digest digested again at the next open.
    Statement rows(db_, "SELECT card_idx, account_no FROM bound_cards WHERE account_no NOT LIKE 'hmac:%'");
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) clear.emplace_back(rows.integer(0), rows.text(1));
    // The loop ends at the last row or on an error, and only rc tells which; without this test a
    // broken read would pass for a finished conversion.
    if (rc != SQLITE_DONE) {
      lastError_ = sqlite3_errmsg(db_);
      return false;
    }
  }
  for (const auto& [cardIdx, number] : clear) {
    const std::string sealed = sealCardNo(number);
    Statement update(db_, "UPDATE bound_cards SET account_no = ?, account_sealed = ? WHERE card_idx = ?");
    // An empty seal is tested first, so the clear number is not replaced by a digest, which cannot
    // be turned back, unless its sealed form is saved with it. Returning false makes the caller
    // roll back the rows already converted.
    if (sealed.empty() || update.bind(1, cardDigest(number)).bind(2, sealed).bind(3, cardIdx).step() != SQLITE_DONE) {
      lastError_ = sealed.empty() ? "cannot seal a card number" : sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

std::optional<std::vector<BoundCardRecord>> PaymentStore::boundCards(const std::string& customerId,
                                                                    const std::string& bindType) {
  Statement query(db_, cardQuery("customer_id = ? AND bind_type = ? ORDER BY card_idx"));
  query.bind(1, customerId).bind(2, bindType);
  std::vector<BoundCardRecord> cards;
  int rc;
  while ((rc = query.step()) == SQLITE_ROW) {
    cards.push_back(readCard(query));
    // At this point accountNo is the sealed text. One number that does not open fails the whole
    // list, so the caller never mistakes a shortened list for the full one.
    std::optional<std::string> number = openCardNo(cards.back().accountNo);
    if (!number) {
      lastError_ = "a bound card's number does not open under the card key";
      return std::nullopt;
    }
    cards.back().accountNo = *number;
  }
  if (rc != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return cards;
}

std::optional<BoundCardRecord> PaymentStore::boundCard(const std::string& customerId, int64_t cardIdx) {
  // The customer is part of the condition, so another user's card index finds nothing. A card that
  // is not there leaves lastError_ as it was; a failed read or a number that does not open sets
  // it.
  Statement query(db_, cardQuery("customer_id = ? AND card_idx = ?"));
  int rc = query.bind(1, customerId).bind(2, cardIdx).step();
  if (rc == SQLITE_ROW) {
    BoundCardRecord card = readCard(query);
    std::optional<std::string> number = openCardNo(card.accountNo);
    if (number) {
      card.accountNo = *number;
      return card;
    }
    lastError_ = "a bound card's number does not open under the card key";
    return std::nullopt;
  }
  if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

BindResult PaymentStore::bindCard(BoundCardRecord& card, const std::string& at) {
  Statement insert(db_,
                   "INSERT INTO bound_cards(customer_id, bind_type, account_no, holder_name, branch_id, remark, "
                   "bound_at, account_sealed) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  // Sealed before anything is written, so a failure here leaves no row behind. The digest below
  // serves for comparing, the seal for getting the number back.
  const std::string sealed = sealCardNo(card.accountNo);
  if (sealed.empty()) {
    lastError_ = "cannot seal the card number";
    return BindResult::Failed;
  }
  insert.bind(1, card.customerId).bind(2, card.bindType).bind(3, cardDigest(card.accountNo)).bind(4, card.holderName);
  insert.bind(5, card.branchId).bind(6, card.remark).bind(7, at).bind(8, sealed);
  const int rc = insert.step();
  if (rc == SQLITE_DONE) {
    // card_idx is an INTEGER PRIMARY KEY, which SQLite makes the rowid, so the last rowid is the
    // new card's index.
    card.cardIdx = sqlite3_last_insert_rowid(db_);
    return BindResult::Bound;
  }
  lastError_ = sqlite3_errmsg(db_);
  // The extended code separates a broken UNIQUE rule from a broken CHECK or foreign key, which the
  // plain SQLITE_CONSTRAINT would lump together. Read it before any further statement runs on the
  // connection.
  return sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE ? BindResult::Duplicate : BindResult::Failed;
}

std::optional<bool> PaymentStore::unbindCard(const std::string& customerId, int64_t cardIdx) {
  Statement remove(db_, "DELETE FROM bound_cards WHERE customer_id = ? AND card_idx = ?");
  if (remove.bind(1, customerId).bind(2, cardIdx).step() != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  // A DELETE that matches nothing also ends in SQLITE_DONE, so the row count tells whether the
  // card was there.
  return sqlite3_changes(db_) == 1;
}

std::optional<bool> PaymentStore::markSettlementCard(const std::string& customerId, int64_t cardIdx) {
  // Test and update are one statement, so no other mark can slip in between. The subquery looks at
  // all cards of the customer, whatever their purpose. The mark is part of the card's row:
  // unbinding that card removes it and lets another be marked.
  Statement mark(db_,
                 "UPDATE bound_cards SET flag_info = '01' WHERE customer_id = ?1 AND card_idx = ?2 AND NOT EXISTS "
                 "(SELECT 1 FROM bound_cards WHERE customer_id = ?1 AND flag_info = '01')");
  if (mark.bind(1, customerId).bind(2, cardIdx).step() != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return sqlite3_changes(db_) == 1;
}

// Runs limit check, debit, order, payment and withdrawal record in one transaction. Each step runs
// only while result is still Done, and the end commits or rolls back everything, so money never
// leaves the account without its order.
WithdrawResult PaymentStore::withdraw(const WithdrawalRecord& withdrawal) {
  const int64_t amount = withdrawal.amountFen;
  // A negative amount would turn the debit into a credit. BEGIN stands last in the condition, so
  // this return never leaves a transaction open.
  if (amount <= 0 || withdrawal.at.size() != 14 || !exec("BEGIN IMMEDIATE")) return WithdrawResult::Failed;
  const std::string day = withdrawal.at.substr(0, 8);
  WithdrawResult result = WithdrawResult::Done;
  // Keeps the first reason only. For Failed it saves SQLite's message at once, before a later call
  // replaces it; a refusal for funds or the limit is no error and sets no message.
  auto fail = [&](WithdrawResult why) {
    if (result != WithdrawResult::Done) return;
    result = why;
    if (why == WithdrawResult::Failed && lastError_.empty()) lastError_ = sqlite3_errmsg(db_);
  };
  lastError_.clear();
  // With a limit of 20000 fen and 15000 withdrawn today, another 6000 makes 21000 and is refused,
  // while 5000 reaches exactly 20000 and passes. BEGIN IMMEDIATE already holds the write lock, so
  // no other connection can add a withdrawal between this sum and the debit.
  if (withdrawal.cashType == "1") {
    Statement today(db_,
                    "SELECT COALESCE(SUM(amount_fen), 0) FROM withdrawals "
                    "WHERE customer_id = ? AND cash_type = '1' AND day = ?");
    if (today.bind(1, withdrawal.customerId).bind(2, day).step() != SQLITE_ROW) {
      fail(WithdrawResult::Failed);
    } else if (today.integer(0) + amount > withdrawal.realTimeLimitFen) {
      fail(WithdrawResult::OverDailyLimit);
    }
  }
  if (result == WithdrawResult::Done) {
    // The balance test sits in the UPDATE itself: with 5000 fen available and 6000 asked for, no
    // row matches, the change count is 0 and the result is NoFunds. Both balances fall by the same
    // amount.
    Statement debit(db_,
                    "UPDATE accounts SET available_fen = available_fen - ?1, cash_available_fen = cash_available_fen - ?1 "
                    "WHERE customer_id = ?2 AND cash_available_fen >= ?1");
    if (debit.bind(1, amount).bind(2, withdrawal.customerId).step() != SQLITE_DONE) {
      fail(WithdrawResult::Failed);
    } else if (sqlite3_changes(db_) != 1) {
      fail(WithdrawResult::NoFunds);
    }
  }
  std::string orderId;
  if (result == WithdrawResult::Done) {
    const std::string& number = withdrawal.card.accountNo;
    const std::string tail = number.size() > 4 ? number.substr(number.size() - 4) : number;
    // Inserted without an order_id, because the number is built from the row's id, which exists
    // only after the insert.
    Statement order(db_,
                    "INSERT INTO orders(customer_id, merchant_id, merchant_name, product_id, order_amt_fen, "
                    "real_amt_fen, order_desc, order_remark, mobile_no, pay_tool, partner_id, status, created_at) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '02', '', '1', ?)");
    order.bind(1, withdrawal.customerId).bind(2, std::string(kWithdrawalMerchantId));
    order.bind(3, std::string(kWithdrawalMerchantName)).bind(4, std::string(kWithdrawalProductId));
    order.bind(5, amount).bind(6, amount).bind(7, "提现至" + withdrawal.bankName + "尾号" + tail);
    order.bind(8, std::string(withdrawal.cashType == "1" ? "实时结算" : "普通结算")).bind(9, withdrawal.mobileNo);
    order.bind(10, withdrawal.at);
    if (order.step() != SQLITE_DONE) {
      fail(WithdrawResult::Failed);
    } else {
      char text[32];
      // The eight-character day and the id padded to twelve digits make 20 characters, well within
      // the buffer: id 42 ends the number in 000000000042.
      std::snprintf(text, sizeof text, "%s%012lld", day.c_str(), static_cast<long long>(sqlite3_last_insert_rowid(db_)));
      orderId = text;
      // The UPDATE finds the new row only because orders.id equals the rowid. The two rows below
      // need the number in place, as withdrawals.order_id refers to it.
      Statement number(db_, "UPDATE orders SET order_id = ? WHERE id = ?");
      if (number.bind(1, orderId).bind(2, sqlite3_last_insert_rowid(db_)).step() != SQLITE_DONE)
        fail(WithdrawResult::Failed);
    }
  }
  if (result == WithdrawResult::Done) {
    Statement record(db_,
                     "INSERT INTO payments(order_id, customer_id, kind, pay_type, account, card_expiry, bank_name, "
                     "amount_fen, trans_log_no, paid_at) VALUES (?, ?, ?, '02', ?, '', ?, ?, ?, ?)");
    // The account column takes the user's mobile number here, not the card number; the card shows
    // only as its last digits in the order's description.
    record.bind(1, orderId).bind(2, withdrawal.customerId).bind(3, std::string(kRecordWithdrawal));
    record.bind(4, withdrawal.mobileNo).bind(5, withdrawal.bankName).bind(6, amount);
    record.bind(7, withdrawal.transLogNo).bind(8, withdrawal.at);
    // This row is what the daily sum above reads on the next real-time withdrawal. Normal ones are
    // recorded too, but their cash_type keeps them out of that sum.
    Statement kept(db_,
                   "INSERT INTO withdrawals(order_id, customer_id, card_idx, cash_type, day, amount_fen) "
                   "VALUES (?, ?, ?, ?, ?, ?)");
    kept.bind(1, orderId).bind(2, withdrawal.customerId).bind(3, withdrawal.card.cardIdx);
    kept.bind(4, withdrawal.cashType).bind(5, day).bind(6, amount);
    if (record.step() != SQLITE_DONE || kept.step() != SQLITE_DONE) fail(WithdrawResult::Failed);
  }
  // Until COMMIT succeeds nothing counts as paid, so its failure turns Done into Failed and goes
  // through the rollback below.
  if (result == WithdrawResult::Done && !exec("COMMIT")) result = WithdrawResult::Failed;
  if (result != WithdrawResult::Done) {
    // Saved across the ROLLBACK, since exec may overwrite lastError_ and the caller puts it in its
    // refusal.
    std::string reason = lastError_;
    exec("ROLLBACK");
    lastError_ = reason;
  }
  return result;
}

}  // namespace sim::payment
