// The authentication part of the payment store: the signature under the real-name
// agreement, the identity data of the information form, the identity photos and the
// review each complete set of photos starts.
#include "sim/payment/PaymentStore.h"
#include "sim/payment/SqlStatement.h"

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
INSERT OR IGNORE INTO help_pages(param_id, title, body) VALUES
  ('signPersonText.info', '个体户认证规则', '个体户认证需本人身份证。<br>审核通过后可提高收款和提现额度。'),
  ('signmerchantText.info', '商户认证规则', '商户认证需法人身份证和营业执照。<br>审核通过后可享受商户费率。'),
  ('signPerson.info', '个体户实名认证协议', '本人确认所提交的身份信息真实、准确、完整，并授权平台核验。'),
  ('signmerchant.info', '商户实名认证协议', '本商户确认所提交的经营信息和法人身份信息真实、准确、完整，并授权平台核验。');
)sql";

}  // namespace

bool PaymentStore::createAuthTables() { return exec(kAuthSchema); }

bool PaymentStore::saveIdentitySignature(const std::string& customerId, const std::string& png,
                                         const std::string& at) {
  Statement save(db_, "INSERT OR REPLACE INTO identity_signatures(customer_id, png, uploaded_at) VALUES (?, ?, ?)");
  save.bind(1, customerId).bindBlob(2, png).bind(3, at);
  if (save.step() == SQLITE_DONE) return true;
  lastError_ = sqlite3_errmsg(db_);
  return false;
}

std::optional<bool> PaymentStore::hasIdentitySignature(const std::string& customerId) {
  Statement query(db_, "SELECT 1 FROM identity_signatures WHERE customer_id = ?");
  int rc = query.bind(1, customerId).step();
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

bool PaymentStore::saveIdentity(const std::string& customerId, const IdentityData& identity) {
  if (!exec("BEGIN IMMEDIATE")) return false;
  Statement update(db_,
                   "UPDATE users SET real_name = ?, customer_name = ?, user_type = ?, cert_pid = ?, "
                   "customer_addr = ?, business_licence = ?, authen_flag = '1', check_range = '0', remark = '' "
                   "WHERE customer_id = ?");
  update.bind(1, identity.realName).bind(2, identity.customerName).bind(3, identity.userType);
  update.bind(4, identity.certPid).bind(5, identity.customerAddr).bind(6, identity.businessLicence);
  update.bind(7, customerId);
  bool ok = update.step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
  // New data asks for a new set of photos and a new review.
  if (ok) {
    Statement pictures(db_, "DELETE FROM identity_pictures WHERE customer_id = ?");
    ok = pictures.bind(1, customerId).step() == SQLITE_DONE;
  }
  if (ok) {
    Statement review(db_, "DELETE FROM identity_reviews WHERE customer_id = ?");
    ok = review.bind(1, customerId).step() == SQLITE_DONE;
  }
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
  Statement save(db_,
                 "INSERT OR REPLACE INTO identity_pictures(customer_id, slot, jpeg, uploaded_at) VALUES (?, ?, ?, ?)");
  save.bind(1, customerId).bind(2, slot).bindBlob(3, jpeg).bind(4, at);
  if (save.step() != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  Statement query(db_, "SELECT slot FROM identity_pictures WHERE customer_id = ? ORDER BY slot");
  query.bind(1, customerId);
  std::vector<std::string> slots;
  int rc;
  while ((rc = query.step()) == SQLITE_ROW) slots.push_back(query.text(0));
  if (rc != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return slots;
}

std::optional<std::string> PaymentStore::identityPicture(const std::string& customerId, const std::string& slot) {
  Statement query(db_, "SELECT jpeg FROM identity_pictures WHERE customer_id = ? AND slot = ?");
  int rc = query.bind(1, customerId).bind(2, slot).step();
  if (rc == SQLITE_ROW) return query.blob(0);
  if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

bool PaymentStore::setAuthentication(const std::string& customerId, const std::string& authenFlag,
                                     const std::string& checkRange, const std::string& remark,
                                     std::optional<int64_t> reviewDueMs) {
  if (!exec("BEGIN IMMEDIATE")) return false;
  // An approved user without a level becomes an ordinary member.
  Statement update(db_,
                   "UPDATE users SET authen_flag = ?1, check_range = ?2, remark = ?3, vip_level = CASE "
                   "WHEN ?1 = '3' AND vip_level = '' THEN '普通会员' ELSE vip_level END WHERE customer_id = ?4");
  update.bind(1, authenFlag).bind(2, checkRange).bind(3, remark).bind(4, customerId);
  bool ok = update.step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
  if (ok) {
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

std::optional<int64_t> PaymentStore::identityReviewDue(const std::string& customerId) {
  Statement query(db_, "SELECT due_ms FROM identity_reviews WHERE customer_id = ?");
  int rc = query.bind(1, customerId).step();
  if (rc == SQLITE_ROW) return query.integer(0);
  if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

}  // namespace sim::payment
