// The money part of the payment store: the test cards' bank accounts, payments of
// orders with their records, cardholder signatures, the chip readers that have their
// parameters, and collection reasons.
#include "sim/TestCards.h"
#include "sim/payment/PaymentStore.h"
#include "sim/payment/MoneyRules.h"
#include "sim/payment/SqlStatement.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <vector>

namespace sim::payment {
namespace {

// Tables added to files of every schema version; IF NOT EXISTS keeps a file's money.
const char* kMoneySchema = R"sql(
CREATE TABLE IF NOT EXISTS bank_accounts(
  pan TEXT PRIMARY KEY,
  balance_fen INTEGER NOT NULL CHECK (balance_fen >= 0));
CREATE TABLE IF NOT EXISTS payments(
  id INTEGER PRIMARY KEY,
  order_id TEXT NOT NULL UNIQUE REFERENCES orders(order_id),
  customer_id TEXT NOT NULL REFERENCES users(customer_id),
  kind TEXT NOT NULL CHECK (kind IN ('IN', 'OUT', 'DEAW', 'DETAIL')),
  pay_type TEXT NOT NULL,
  account TEXT NOT NULL,
  card_expiry TEXT NOT NULL,
  bank_name TEXT NOT NULL,
  amount_fen INTEGER NOT NULL CHECK (amount_fen > 0),
  trans_log_no TEXT NOT NULL,
  paid_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS payments_by_time ON payments(customer_id, kind, paid_at);
CREATE TABLE IF NOT EXISTS signatures(
  order_id TEXT PRIMARY KEY REFERENCES orders(order_id),
  png BLOB NOT NULL,
  longitude TEXT NOT NULL,
  latitude TEXT NOT NULL,
  uploaded_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS loaded_terminals(
  psam_id TEXT PRIMARY KEY,
  loaded_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS collection_reasons(
  id INTEGER PRIMARY KEY,
  customer_id TEXT NOT NULL REFERENCES users(customer_id),
  reason TEXT NOT NULL,
  status TEXT NOT NULL,
  updated_at TEXT NOT NULL);
)sql";

const char* kRecordQuery =
    "SELECT p.id, p.kind, p.pay_type, p.account, p.card_expiry, p.bank_name, p.amount_fen, p.trans_log_no, p.paid_at, "
    "s.order_id IS NOT NULL, o.order_id, o.customer_id, o.merchant_id, o.merchant_name, o.product_id, "
    "o.order_amt_fen, o.real_amt_fen, o.order_desc, o.order_remark, o.mobile_no, o.pay_tool, o.partner_id, "
    "o.status, o.created_at, COALESCE(w.cash_type, '') "
    "FROM payments p JOIN orders o ON o.order_id = p.order_id LEFT JOIN signatures s ON s.order_id = p.order_id "
    "LEFT JOIN withdrawals w ON w.order_id = p.order_id ";

// The record query with its conditions and order.
std::string recordQuery(std::string_view rest) {
  std::string sql = kRecordQuery;
  sql.append(rest);
  return sql;
}

PaymentRecord readRecord(const Statement& row) {
  PaymentRecord record;
  record.serial = row.integer(0);
  record.kind = row.text(1);
  record.payType = row.text(2);
  record.account = row.text(3);
  record.cardExpiry = row.text(4);
  record.bankName = row.text(5);
  record.amountFen = row.integer(6);
  record.transLogNo = row.text(7);
  record.paidAt = row.text(8);
  record.hasSignature = row.integer(9) != 0;
  OrderRecord& order = record.order;
  order.orderId = row.text(10);
  order.customerId = row.text(11);
  order.merchantId = row.text(12);
  order.merchantName = row.text(13);
  order.productId = row.text(14);
  order.orderAmtFen = row.integer(15);
  order.realAmtFen = row.integer(16);
  order.orderDesc = row.text(17);
  order.orderRemark = row.text(18);
  order.mobileNo = row.text(19);
  order.payTool = row.text(20);
  order.partnerId = row.text(21);
  order.status = row.text(22);
  order.createdAt = row.text(23);
  record.cashType = row.text(24);
  return record;
}

}  // namespace

std::string PaymentStore::cardDigest(const std::string& pan) const {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), cardDigestKey_.data(), static_cast<int>(cardDigestKey_.size()),
            reinterpret_cast<const unsigned char*>(pan.data()), pan.size(), md, &length))
    return {};
  static const char* hex = "0123456789abcdef";
  std::string out = "hmac:";
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 0x0F];
  }
  return out;
}

namespace {

constexpr const char* kSealedPrefix = "aes256gcm:";
constexpr size_t kSealIvBytes = 12;
constexpr size_t kSealTagBytes = 16;

int ledgerHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// The key of sealed card numbers is derived from the configured card key, so that one
// setting protects both the digests and the sealed numbers.
std::vector<unsigned char> PaymentStore::sealKey() const {
  static const std::string purpose = "bound-card-seal";
  std::vector<unsigned char> key(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), cardDigestKey_.data(), static_cast<int>(cardDigestKey_.size()),
            reinterpret_cast<const unsigned char*>(purpose.data()), purpose.size(), key.data(), &length))
    return {};
  key.resize(length);
  return key;
}

std::string PaymentStore::sealCardNo(const std::string& pan) const {
  std::vector<unsigned char> key = sealKey();
  unsigned char iv[kSealIvBytes];
  if (key.size() != 32 || RAND_bytes(iv, sizeof iv) != 1) return {};
  std::vector<unsigned char> out(pan.size() + 16);
  unsigned char tag[kSealTagBytes];
  int length = 0, last = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), iv) == 1 &&
            EVP_EncryptUpdate(ctx, out.data(), &length, reinterpret_cast<const unsigned char*>(pan.data()),
                              static_cast<int>(pan.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx, out.data() + length, &last) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, sizeof tag, tag) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return {};
  static const char* hex = "0123456789abcdef";
  std::string text = kSealedPrefix;
  auto append = [&text](const unsigned char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      text += hex[data[i] >> 4];
      text += hex[data[i] & 0x0F];
    }
  };
  append(iv, sizeof iv);
  append(out.data(), static_cast<size_t>(length + last));
  append(tag, sizeof tag);
  return text;
}

std::optional<std::string> PaymentStore::openCardNo(const std::string& sealed) const {
  const std::string prefix = kSealedPrefix;
  if (!sealed.starts_with(prefix) || (sealed.size() - prefix.size()) % 2 != 0) return std::nullopt;
  std::vector<unsigned char> bytes;
  for (size_t i = prefix.size(); i < sealed.size(); i += 2) {
    const int high = ledgerHexValue(sealed[i]);
    const int low = ledgerHexValue(sealed[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<unsigned char>(high * 16 + low));
  }
  std::vector<unsigned char> key = sealKey();
  if (key.size() != 32 || bytes.size() < kSealIvBytes + kSealTagBytes) return std::nullopt;
  const size_t size = bytes.size() - kSealIvBytes - kSealTagBytes;
  std::vector<unsigned char> out(size + 16);
  int length = 0, last = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), bytes.data()) == 1 &&
            EVP_DecryptUpdate(ctx, out.data(), &length, bytes.data() + kSealIvBytes, static_cast<int>(size)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kSealTagBytes,
                                bytes.data() + kSealIvBytes + size) == 1 &&
            EVP_DecryptFinal_ex(ctx, out.data() + length, &last) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(length + last));
}

bool PaymentStore::createMoneyTables() {
  if (!exec("BEGIN IMMEDIATE")) return false;
  bool ok = exec(kMoneySchema);
  for (const TestCard& card : testCards()) {
    if (!ok) break;
    // Files of earlier versions keep the card number in clear: it becomes its digest,
    // the balance stays.
    Statement clear(db_, "UPDATE bank_accounts SET pan = ? WHERE pan = ?");
    ok = clear.bind(1, cardDigest(card.pan)).bind(2, card.pan).step() == SQLITE_DONE;
    Statement bank(db_, "INSERT OR IGNORE INTO bank_accounts(pan, balance_fen) VALUES (?, ?)");
    ok = ok && bank.bind(1, cardDigest(card.pan)).bind(2, card.bankBalanceFen).step() == SQLITE_DONE;
    Statement paid(db_, "UPDATE payments SET account = ? WHERE account = ?");
    ok = ok && paid.bind(1, maskedCardNo(card.pan)).bind(2, card.pan).step() == SQLITE_DONE;
  }
  if (ok) ok = exec("COMMIT");
  if (!ok) {
    std::string reason = lastError_.empty() ? sqlite3_errmsg(db_) : lastError_;
    exec("ROLLBACK");
    lastError_ = reason;
  }
  return ok;
}

std::optional<int64_t> PaymentStore::cardBalance(const std::string& pan) {
  Statement query(db_, "SELECT balance_fen FROM bank_accounts WHERE pan = ?");
  int rc = query.bind(1, cardDigest(pan)).step();
  if (rc == SQLITE_ROW) return query.integer(0);
  if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

SettleResult PaymentStore::settle(const Settlement& settlement) {
  const PaymentRecord& payment = settlement.payment;
  const int64_t amount = payment.amountFen;
  if (amount <= 0 || settlement.creditFen < 0 || !exec("BEGIN IMMEDIATE")) return SettleResult::Failed;
  SettleResult result = SettleResult::Settled;
  auto fail = [&](SettleResult why) {
    if (result == SettleResult::Settled) result = why;
    if (why == SettleResult::Failed) lastError_ = sqlite3_errmsg(db_);
  };

  Statement paid(db_, "UPDATE orders SET status = '1' WHERE order_id = ? AND customer_id = ? AND status = '0'");
  if (paid.bind(1, payment.order.orderId).bind(2, payment.order.customerId).step() != SQLITE_DONE) {
    fail(SettleResult::Failed);
  } else if (sqlite3_changes(db_) != 1) {
    Statement known(db_, "SELECT 1 FROM orders WHERE order_id = ? AND customer_id = ? AND status = '1'");
    bool already = known.bind(1, payment.order.orderId).bind(2, payment.order.customerId).step() == SQLITE_ROW;
    if (!already) lastError_ = "no such unpaid order";
    fail(already ? SettleResult::AlreadyPaid : SettleResult::Failed);
  }
  if (result == SettleResult::Settled) {
    const SettleResult bill = settleBill(payment.order);
    if (bill != SettleResult::Settled) fail(bill);
  }
  if (result == SettleResult::Settled) {
    const SettleResult partner = settlePartnerOrder(payment.order);
    if (partner != SettleResult::Settled) fail(partner);
  }
  if (result == SettleResult::Settled) {
    const SettleResult lottery = settleLotteryBet(settlement);
    if (lottery != SettleResult::Settled) fail(lottery);
  }
  if (result == SettleResult::Settled && !settlement.cardPan.empty()) {
    Statement debit(db_, "UPDATE bank_accounts SET balance_fen = balance_fen - ?1 WHERE pan = ?2 AND balance_fen >= ?1");
    if (debit.bind(1, amount).bind(2, cardDigest(settlement.cardPan)).step() != SQLITE_DONE) {
      fail(SettleResult::Failed);
    } else if (sqlite3_changes(db_) != 1) {
      fail(SettleResult::NoFunds);
    }
  }
  if (result == SettleResult::Settled && !settlement.creditPan.empty()) {
    Statement credit(db_, "UPDATE bank_accounts SET balance_fen = balance_fen + ? WHERE pan = ?");
    if (credit.bind(1, payment.order.orderAmtFen).bind(2, cardDigest(settlement.creditPan)).step() != SQLITE_DONE) {
      fail(SettleResult::Failed);
    }
  }
  if (result == SettleResult::Settled && settlement.debitBalance) {
    // What may be withdrawn never exceeds what is left.
    Statement debit(db_,
                    "UPDATE accounts SET available_fen = available_fen - ?1, "
                    "cash_available_fen = MIN(cash_available_fen, available_fen - ?1) "
                    "WHERE customer_id = ?2 AND available_fen >= ?1");
    if (debit.bind(1, amount).bind(2, payment.order.customerId).step() != SQLITE_DONE) {
      fail(SettleResult::Failed);
    } else if (sqlite3_changes(db_) != 1) {
      fail(SettleResult::NoFunds);
    }
  }
  if (result == SettleResult::Settled && settlement.creditFen > 0) {
    Statement credit(db_, "UPDATE accounts SET available_fen = available_fen + ? WHERE customer_id = ?");
    if (credit.bind(1, settlement.creditFen).bind(2, payment.order.customerId).step() != SQLITE_DONE ||
        sqlite3_changes(db_) != 1) {
      fail(SettleResult::Failed);
    }
  }
  if (result == SettleResult::Settled && !settlement.redPackShares.empty()) {
    const SettleResult redPack = settleRedPack(settlement);
    if (redPack != SettleResult::Settled) fail(redPack);
  }
  if (result == SettleResult::Settled && !settlement.payeeCustomerId.empty()) {
    const SettleResult sale = settlePayee(settlement);
    if (sale != SettleResult::Settled) fail(sale);
  }
  if (result == SettleResult::Settled && !settlement.wealthState.empty() && !writeWealthState(settlement.wealthState)) {
    fail(SettleResult::Failed);
  }
  if (result == SettleResult::Settled) {
    Statement record(db_,
                     "INSERT INTO payments(order_id, customer_id, kind, pay_type, account, card_expiry, bank_name, "
                     "amount_fen, trans_log_no, paid_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    record.bind(1, payment.order.orderId).bind(2, payment.order.customerId).bind(3, payment.kind);
    record.bind(4, payment.payType).bind(5, payment.account).bind(6, payment.cardExpiry).bind(7, payment.bankName);
    record.bind(8, amount).bind(9, payment.transLogNo).bind(10, payment.paidAt);
    if (record.step() != SQLITE_DONE) fail(SettleResult::Failed);
  }
  if (result == SettleResult::Settled && !exec("COMMIT")) result = SettleResult::Failed;
  if (result != SettleResult::Settled) {
    std::string reason = lastError_;
    exec("ROLLBACK");
    lastError_ = reason;
  }
  return result;
}

std::optional<PaymentRecord> PaymentStore::payment(const std::string& orderId) {
  Statement query(db_, recordQuery("WHERE p.order_id = ?"));
  int rc = query.bind(1, orderId).step();
  if (rc == SQLITE_ROW) return readRecord(query);
  if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

std::optional<RecordPage> PaymentStore::records(const std::string& customerId, const std::string& kind,
                                                const std::string& before, int pageSize) {
  RecordPage page;
  auto readAll = [&](Statement& query) {
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) page.rows.push_back(readRecord(query));
    if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
    return rc == SQLITE_DONE;
  };
  Statement first(db_, recordQuery("WHERE p.customer_id = ? AND p.kind = ? AND p.paid_at < ? "
                                   "ORDER BY p.paid_at DESC, p.id DESC LIMIT ?"));
  first.bind(1, customerId).bind(2, kind).bind(3, before).bind(4, static_cast<int64_t>(pageSize));
  if (!readAll(first)) return std::nullopt;
  if (page.rows.size() >= static_cast<size_t>(pageSize) && !page.rows.empty()) {
    // Finish the last record's second, then see whether anything older remains.
    const PaymentRecord boundary = page.rows.back();
    Statement rest(db_, recordQuery("WHERE p.customer_id = ? AND p.kind = ? AND p.paid_at = ? AND p.id < ? "
                                    "ORDER BY p.id DESC"));
    rest.bind(1, customerId).bind(2, kind).bind(3, boundary.paidAt).bind(4, boundary.serial);
    if (!readAll(rest)) return std::nullopt;
    Statement older(db_, "SELECT 1 FROM payments WHERE customer_id = ? AND kind = ? AND paid_at < ? LIMIT 1");
    int rc = older.bind(1, customerId).bind(2, kind).bind(3, boundary.paidAt).step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return std::nullopt;
    page.last = rc == SQLITE_DONE;
  }
  Statement total(db_, "SELECT COALESCE(SUM(amount_fen), 0) FROM payments WHERE customer_id = ? AND kind = ?");
  if (total.bind(1, customerId).bind(2, kind).step() != SQLITE_ROW) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  page.totalFen = total.integer(0);
  return page;
}

bool PaymentStore::saveSignature(const std::string& orderId, const std::string& png, const std::string& longitude,
                                 const std::string& latitude, const std::string& at) {
  Statement save(db_,
                 "INSERT OR REPLACE INTO signatures(order_id, png, longitude, latitude, uploaded_at) "
                 "VALUES (?, ?, ?, ?, ?)");
  save.bind(1, orderId).bindBlob(2, png).bind(3, longitude).bind(4, latitude).bind(5, at);
  if (save.step() == SQLITE_DONE) return true;
  lastError_ = sqlite3_errmsg(db_);
  return false;
}

std::optional<std::string> PaymentStore::signature(const std::string& orderId) {
  Statement query(db_, "SELECT png FROM signatures WHERE order_id = ?");
  int rc = query.bind(1, orderId).step();
  if (rc == SQLITE_ROW) return query.blob(0);
  if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

std::optional<bool> PaymentStore::terminalLoaded(const std::string& psamId) {
  Statement query(db_, "SELECT 1 FROM loaded_terminals WHERE psam_id = ?");
  int rc = query.bind(1, psamId).step();
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

bool PaymentStore::markTerminalLoaded(const std::string& psamId, const std::string& at) {
  Statement mark(db_, "INSERT OR REPLACE INTO loaded_terminals(psam_id, loaded_at) VALUES (?, ?)");
  if (mark.bind(1, psamId).bind(2, at).step() == SQLITE_DONE) return true;
  lastError_ = sqlite3_errmsg(db_);
  return false;
}

std::optional<int64_t> PaymentStore::addCollectionReason(const std::string& customerId, const std::string& reason,
                                                         const std::string& status, const std::string& at) {
  Statement add(db_, "INSERT INTO collection_reasons(customer_id, reason, status, updated_at) VALUES (?, ?, ?, ?)");
  if (add.bind(1, customerId).bind(2, reason).bind(3, status).bind(4, at).step() == SQLITE_DONE) {
    return sqlite3_last_insert_rowid(db_);
  }
  lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

std::optional<bool> PaymentStore::updateCollectionReason(const std::string& customerId, int64_t reasonId,
                                                         const std::string& reason, const std::string& status,
                                                         const std::string& at) {
  Statement update(db_,
                   "UPDATE collection_reasons SET reason = ?, status = ?, updated_at = ? "
                   "WHERE id = ? AND customer_id = ?");
  update.bind(1, reason).bind(2, status).bind(3, at).bind(4, reasonId).bind(5, customerId);
  if (update.step() != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return sqlite3_changes(db_) == 1;
}

}  // namespace sim::payment
