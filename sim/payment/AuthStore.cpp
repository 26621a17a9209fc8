// The authentication part of the payment store: the signature under the real-name
// agreement, the identity data of the information form, the identity photos and the
// review each complete set of photos starts.
#include "sim/payment/PaymentStore.h"
#include "sim/payment/SqlStatement.h"
#include "sim/payment/MoneyRules.h"

namespace sim::payment {
namespace {

// Tables added to files of every schema version; IF NOT EXISTS keeps what a file holds.
const char* kAuthSchema = R"sql(
CREATE TABLE IF NOT EXISTS identity_signatures(
  customer_id TEXT PRIMARY KEY REFERENCES users(customer_id),
  png BLOB NOT NULL,
  uploaded_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS identity_pictures(
  customer_id TEXT NOT NULL REFERENCES users(customer_id),
  slot TEXT NOT NULL CHECK (slot IN ('01', '02', '03', '04')),
  jpeg BLOB NOT NULL,
  uploaded_at TEXT NOT NULL,
  PRIMARY KEY (customer_id, slot));
CREATE TABLE IF NOT EXISTS identity_reviews(
  customer_id TEXT PRIMARY KEY REFERENCES users(customer_id),
  due_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS credit_card_checks(
  customer_id TEXT PRIMARY KEY REFERENCES users(customer_id),
  pan_digest TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS credit_cards(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  customer_id TEXT NOT NULL REFERENCES users(customer_id),
  pan_digest TEXT NOT NULL,
  masked_pan TEXT NOT NULL,
  bank_name TEXT NOT NULL,
  expiry TEXT NOT NULL,
  card_expiry TEXT NOT NULL,
  png BLOB NOT NULL,
  status INTEGER NOT NULL CHECK (status IN (-1, 0, 1, 2)),
  reject_reason TEXT NOT NULL DEFAULT '',
  fee_fen INTEGER NOT NULL DEFAULT 0,
  orders_seen INTEGER NOT NULL DEFAULT 0,
  review_due_ms INTEGER,
  valid_until_ms INTEGER,
  uploaded_at TEXT NOT NULL);
INSERT OR IGNORE INTO help_pages(param_id, title, body) VALUES
  ('senioragreement.info', '信用卡认证及升级规则', '添加本人信用卡并缴纳会员费，审核通过后升级为高级会员，有效期一年。' || char(10) || '审核未通过的会员费退回账户余额。'),
  ('senior.info', '信用卡认证须知', '仅可认证本人名下的信用卡。' || char(10) || '会员费从账户余额中扣除，到期前一个月可续费。');
INSERT OR IGNORE INTO help_pages(param_id, title, body) VALUES
  ('signPersonText.info', '个体户认证规则', '个体户认证需本人身份证。' || char(10) || '审核通过后可提高收款和提现额度。'),
  ('signmerchantText.info', '商户认证规则', '商户认证需法人身份证和营业执照。' || char(10) || '审核通过后可享受商户费率。'),
  ('signPerson.info', '个体户实名认证协议', '本人确认所提交的身份信息真实、准确、完整，并授权平台核验。'),
  ('signmerchant.info', '商户实名认证协议', '本商户确认所提交的经营信息和法人身份信息真实、准确、完整，并授权平台核验。');
-- Page bodies are plain text with line breaks; files made before kept them as markup.
UPDATE help_pages SET body = replace(body, '<br>', char(10))
  WHERE param_id IN ('senioragreement.info', 'senior.info', 'signPersonText.info', 'signmerchantText.info');
)sql";

}  // namespace

// The script can run again on a file that already has the tables: existing tables and pages are
// kept, and the replacement finds nothing more to change in converted text. The users and
// help_pages tables belong to other parts of the schema, and help_pages must exist before this
// runs.
bool PaymentStore::createAuthTables() { return exec(kAuthSchema); }

// The customer id is the primary key, so a new signature replaces the old row with its time.
bool PaymentStore::saveIdentitySignature(const std::string& customerId, const std::string& png,
                                         const std::string& at) {
  Statement save(db_, "INSERT OR REPLACE INTO identity_signatures(customer_id, png, uploaded_at) VALUES (?, ?, ?)");
  save.bind(1, customerId).bindBlob(2, png).bind(3, at);
  if (save.step() == SQLITE_DONE) return true;
  lastError_ = sqlite3_errmsg(db_);
  return false;
}

// True and false are answers; an empty result means that the query failed and lastError_ holds the
// reason.
std::optional<bool> PaymentStore::hasIdentitySignature(const std::string& customerId) {
  Statement query(db_, "SELECT 1 FROM identity_signatures WHERE customer_id = ?");
  int rc = query.bind(1, customerId).step();
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

// Writes the form and discards what belonged to the previous one in a single transaction, so new
// data is not left standing beside old photos or an old review.
bool PaymentStore::saveIdentity(const std::string& customerId, const IdentityData& identity) {
  if (!exec("BEGIN IMMEDIATE")) return false;
  // The flag returns to '1' and the remark is emptied, so the result of an earlier refusal does
  // not linger beside the new data.
  Statement update(db_,
                   "UPDATE users SET real_name = ?, customer_name = ?, user_type = ?, cert_pid = ?, "
                   "customer_addr = ?, business_licence = ?, authen_flag = '1', check_range = '0', remark = '' "
                   "WHERE customer_id = ?");
  update.bind(1, identity.realName).bind(2, identity.customerName).bind(3, identity.userType);
  update.bind(4, identity.certPid).bind(5, identity.customerAddr).bind(6, identity.businessLicence);
  update.bind(7, customerId);
  // An UPDATE that matches no row also ends in SQLITE_DONE; the count of changed rows is what
  // reveals an unknown customer.
  bool ok = update.step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
  // New data asks for a new set of photos and a new review.
  if (ok) {
    // Left in place, old photos would count towards the new set: three old ones and a single new
    // upload would start a review at once. Deleting no rows is fine, so the count is not checked
    // here.
    Statement pictures(db_, "DELETE FROM identity_pictures WHERE customer_id = ?");
    ok = pictures.bind(1, customerId).step() == SQLITE_DONE;
  }
  if (ok) {
    Statement review(db_, "DELETE FROM identity_reviews WHERE customer_id = ?");
    ok = review.bind(1, customerId).step() == SQLITE_DONE;
  }
  // COMMIT is tried only when each step succeeded. The message is copied before ROLLBACK, which
  // would replace it, and stored afterwards so that the original reason is the one kept.
  if (!ok || !exec("COMMIT")) {
    std::string reason = sqlite3_errmsg(db_);
    exec("ROLLBACK");
    lastError_ = reason;
    return false;
  }
  return true;
}

std::optional<std::vector<std::string>> PaymentStore::saveIdentityPicture(const std::string& customerId,
                                                                         const std::string& slot,
                                                                         const std::string& jpeg,
                                                                         const std::string& at) {
  // The key is customer and slot, so sending a photo again replaces it and the number of slots
  // stays the same.
  Statement save(db_,
                 "INSERT OR REPLACE INTO identity_pictures(customer_id, slot, jpeg, uploaded_at) VALUES (?, ?, ?, ?)");
  save.bind(1, customerId).bind(2, slot).bindBlob(3, jpeg).bind(4, at);
  if (save.step() != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  // Read after the write, so the list includes the slot just saved. If this query fails the photo
  // is still stored; sending it again merely replaces it.
  Statement query(db_, "SELECT slot FROM identity_pictures WHERE customer_id = ? ORDER BY slot");
  query.bind(1, customerId);
  std::vector<std::string> slots;
  int rc;
  while ((rc = query.step()) == SQLITE_ROW) slots.push_back(query.text(0));
  // A loop ended by an error has a partial list, which would make the set look less complete than
  // it is, so it is dropped.
  if (rc != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return slots;
}

// Empty both when there is no such photo and when the query fails; lastError_ is set in the second
// case only.
std::optional<std::string> PaymentStore::identityPicture(const std::string& customerId, const std::string& slot) {
  Statement query(db_, "SELECT jpeg FROM identity_pictures WHERE customer_id = ? AND slot = ?");
  int rc = query.bind(1, customerId).bind(2, slot).step();
  if (rc == SQLITE_ROW) return query.blob(0);
  if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

// Changes the flag and the review row in one transaction. A flag "2" stored without its due time
// would stay pending, since finishDueReview returns when it finds none.
bool PaymentStore::setAuthentication(const std::string& customerId, const std::string& authenFlag,
                                     const std::string& checkRange, const std::string& remark,
                                     std::optional<int64_t> reviewDueMs) {
  if (!exec("BEGIN IMMEDIATE")) return false;
  // An approved user without a level becomes an ordinary member.
  Statement update(db_,
                   "UPDATE users SET authen_flag = ?1, check_range = ?2, remark = ?3, vip_level = CASE "
                   "WHEN ?1 = '3' AND vip_level = '' THEN '普通会员' ELSE vip_level END WHERE customer_id = ?4");
  // The statement uses ?1 twice, for the flag and for the level, so numbered parameters let one
  // binding serve both.
  update.bind(1, authenFlag).bind(2, checkRange).bind(3, remark).bind(4, customerId);
  bool ok = update.step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
  if (ok) {
    // A due time writes or replaces the customer's review; without one the row is deleted. The
    // second parameter exists only in the first statement, hence the condition on its binding.
    Statement review(db_, reviewDueMs ? "INSERT OR REPLACE INTO identity_reviews(customer_id, due_ms) VALUES (?, ?)"
                                      : "DELETE FROM identity_reviews WHERE customer_id = ?");
    review.bind(1, customerId);
    if (reviewDueMs) review.bind(2, *reviewDueMs);
    ok = review.step() == SQLITE_DONE;
  }
  if (!ok || !exec("COMMIT")) {
    std::string reason = sqlite3_errmsg(db_);
    exec("ROLLBACK");
    lastError_ = reason;
    return false;
  }
  return true;
}

// Empty both when no review is pending and on a failed query, so a caller that treats it as "not
// due" simply tries again later.
std::optional<int64_t> PaymentStore::identityReviewDue(const std::string& customerId) {
  Statement query(db_, "SELECT due_ms FROM identity_reviews WHERE customer_id = ?");
  int rc = query.bind(1, customerId).step();
  if (rc == SQLITE_ROW) return query.integer(0);
  if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

namespace {

// The indexes follow the order of kAuthCardColumns; a column added or moved there has to be
// changed here too.
CreditCardRecord authCardOfRow(Statement& row) {
  CreditCardRecord card;
  card.id = row.integer(0);
  card.customerId = row.text(1);
  card.panDigest = row.text(2);
  card.maskedPan = row.text(3);
  card.bankName = row.text(4);
  card.expiry = row.text(5);
  card.cardExpiry = row.text(6);
  card.status = static_cast<int>(row.integer(7));
  card.rejectReason = row.text(8);
  card.feeFen = row.integer(9);
  card.ordersSeen = row.integer(10);
  // Absent times are read as -1.
  if (row.integer(11) >= 0) card.reviewDueMs = row.integer(11);
  if (row.integer(12) >= 0) card.validUntilMs = row.integer(12);
  return card;
}

// The picture is left out, so listing cards does not load it. IFNULL turns a missing time into -1,
// which no real time since the epoch takes, and authCardOfRow turns it back into an empty
// optional.
constexpr const char* kAuthCardColumns =
    "id, customer_id, pan_digest, masked_pan, bank_name, expiry, card_expiry, status, reject_reason, fee_fen, "
    "orders_seen, IFNULL(review_due_ms, -1), IFNULL(valid_until_ms, -1)";

}  // namespace

// One row per customer, so each accepted check replaces the one before. What is kept is the
// digest, not the card number.
bool PaymentStore::saveCreditCardCheck(const std::string& customerId, const std::string& panDigest) {
  Statement save(db_, "INSERT OR REPLACE INTO credit_card_checks(customer_id, pan_digest) VALUES (?, ?)");
  save.bind(1, customerId).bind(2, panDigest);
  if (save.step() == SQLITE_DONE) return true;
  lastError_ = sqlite3_errmsg(db_);
  return false;
}

// Empty when no check was stored and also when the query fails; uploadAdvancedVip refuses in both
// cases.
std::optional<std::string> PaymentStore::lastCreditCardCheck(const std::string& customerId) {
  Statement query(db_, "SELECT pan_digest FROM credit_card_checks WHERE customer_id = ?");
  int rc = query.bind(1, customerId).step();
  if (rc == SQLITE_ROW) return query.text(0);
  if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

// Ordered by id, so the cards come in the order they were first put forward; one uploaded again
// keeps its row and its place.
std::optional<std::vector<CreditCardRecord>> PaymentStore::creditCards(const std::string& customerId) {
  Statement query(db_, std::string("SELECT ") + kAuthCardColumns + " FROM credit_cards WHERE customer_id = ? ORDER BY id");
  query.bind(1, customerId);
  std::vector<CreditCardRecord> cards;
  int rc;
  while ((rc = query.step()) == SQLITE_ROW) cards.push_back(authCardOfRow(query));
  if (rc != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return cards;
}

// An id above zero overwrites that row of the customer, otherwise a new row is made. Either way
// the result is the id of the card's row.
std::optional<int64_t> PaymentStore::saveCreditCard(const CreditCardRecord& card, const std::string& png,
                                                    const std::string& at) {
  // Numbered parameters let both statements share the bindings below; ?10, the id, occurs only in
  // the UPDATE. The UPDATE clears the reason, the fee and both times by hand, while a new row gets
  // the same state from the table's defaults.
  Statement save(db_, card.id > 0
                          ? "UPDATE credit_cards SET pan_digest = ?1, masked_pan = ?2, bank_name = ?3, expiry = ?4, "
                            "card_expiry = ?5, png = ?6, status = ?7, reject_reason = '', fee_fen = 0, orders_seen = ?8, "
                            "review_due_ms = NULL, valid_until_ms = NULL, uploaded_at = ?9 "
                            "WHERE id = ?10 AND customer_id = ?11"
                          : "INSERT INTO credit_cards(pan_digest, masked_pan, bank_name, expiry, card_expiry, png, "
                            "status, orders_seen, uploaded_at, customer_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?11)");
  save.bind(1, card.panDigest).bind(2, card.maskedPan).bind(3, card.bankName).bind(4, card.expiry);
  save.bind(5, card.cardExpiry).bindBlob(6, png).bind(7, static_cast<int64_t>(card.status));
  save.bind(8, card.ordersSeen).bind(9, at).bind(11, card.customerId);
  if (card.id > 0) save.bind(10, card.id);
  // The count also catches an UPDATE whose id does not belong to this customer: it changes
  // nothing, yet ends without an error.
  if (save.step() != SQLITE_DONE || sqlite3_changes(db_) != 1) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return card.id > 0 ? card.id : sqlite3_last_insert_rowid(db_);
}

// Writes back only what changes during a card's life; number, bank, expiry dates and picture stay
// as uploaded. It opens no transaction of its own, so refuseCreditCard can call it inside one.
bool PaymentStore::updateCreditCard(const CreditCardRecord& card) {
  Statement update(db_,
                   "UPDATE credit_cards SET status = ?, reject_reason = ?, fee_fen = ?, orders_seen = ?, "
                   "review_due_ms = ?, valid_until_ms = ? WHERE id = ? AND customer_id = ?");
  update.bind(1, static_cast<int64_t>(card.status)).bind(2, card.rejectReason).bind(3, card.feeFen);
  update.bind(4, card.ordersSeen);
  // A parameter left unbound is NULL in SQLite, so an absent time clears its column. This is how a
  // decided review loses its due time.
  if (card.reviewDueMs) update.bind(5, *card.reviewDueMs);
  if (card.validUntilMs) update.bind(6, *card.validUntilMs);
  update.bind(7, card.id).bind(8, card.customerId);
  if (update.step() == SQLITE_DONE && sqlite3_changes(db_) == 1) return true;
  lastError_ = sqlite3_errmsg(db_);
  return false;
}

// The customer id in the condition keeps one user from deleting another's card. A card that is
// already gone counts as a failure.
bool PaymentStore::deleteCreditCard(const std::string& customerId, int64_t id) {
  Statement remove(db_, "DELETE FROM credit_cards WHERE id = ? AND customer_id = ?");
  remove.bind(1, id).bind(2, customerId);
  if (remove.step() == SQLITE_DONE && sqlite3_changes(db_) == 1) return true;
  lastError_ = sqlite3_errmsg(db_);
  return false;
}

// Finds the oldest order with status '1' after the given row that names the card, and returns its
// row id and amount in fen. With afterRow 41 and matching orders in rows 40, 45 and 50, the result
// is row 45; the caller passes 45 next time and gets 50.
std::optional<std::pair<int64_t, int64_t>> PaymentStore::paidMembershipFee(const std::string& customerId,
                                                                          const std::string& merchantId,
                                                                          const std::string& productId,
                                                                          const CreditCardRecord& card,
                                                                          int64_t afterRow) {
  Statement query(db_,
                  "SELECT id, order_desc, order_amt_fen FROM orders WHERE customer_id = ? AND merchant_id = ? "
                  "AND product_id = ? AND status = '1' AND id > ? ORDER BY id");
  query.bind(1, customerId).bind(2, merchantId).bind(3, productId).bind(4, afterRow);
  int rc;
  while ((rc = query.step()) == SQLITE_ROW) {
    const std::string desc = query.text(1);
    // The description may hold the masked or the whole number. The digest has to be computed here,
    // so this part of the match is not in the SQL.
    if (desc == card.maskedPan || md5Upper(desc) == card.panDigest) return std::pair{query.integer(0), query.integer(2)};
  }
  if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

std::optional<int64_t> PaymentStore::lastOrderRow() {
  // MAX over an empty table is NULL, which becomes 0, a value below the rows SQLite numbers by
  // itself. An aggregate yields one row even then, so any other result is an error.
  Statement query(db_, "SELECT IFNULL(MAX(id), 0) FROM orders");
  if (query.step() == SQLITE_ROW) return query.integer(0);
  lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

// Refusal and refund share a transaction: a card is not left refused with its fee kept, nor a fee
// returned for a card still under review, which the next pass would refund again.
bool PaymentStore::refuseCreditCard(const CreditCardRecord& card) {
  if (!exec("BEGIN IMMEDIATE")) return false;
  bool ok = updateCreditCard(card);
  // A fee of 10000 adds 10000 fen to the available balance. With no fee recorded the account is
  // not touched; otherwise exactly one account must change, or the refusal is rolled back too.
  if (ok && card.feeFen > 0) {
    Statement refund(db_, "UPDATE accounts SET available_fen = available_fen + ? WHERE customer_id = ?");
    ok = refund.bind(1, card.feeFen).bind(2, card.customerId).step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
  }
  if (!ok || !exec("COMMIT")) {
    std::string reason = sqlite3_errmsg(db_);
    exec("ROLLBACK");
    lastError_ = reason;
    return false;
  }
  return true;
}

}  // namespace sim::payment
