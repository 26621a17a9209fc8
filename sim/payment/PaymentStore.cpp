/*
 * Opens the SQLite file, brings it to the current schema, and reads and writes its users, login
 * passwords, balances and orders. Control enters through open, which prepares the connection, runs
 * the versioned upgrade and then the table-making steps, and hands out a store only when all of it
 * succeeded. The public calls then share one connection and one lastError_, so they must be made
 * in turn. Writes that touch several rows run between BEGIN IMMEDIATE and COMMIT, while helpers
 * such as insertUser rely on their caller's transaction. Password hashing stands apart: it needs
 * only the salt, the password and an iteration count, not the connection.
 */
#include "sim/payment/PaymentStore.h"

#include "sim/payment/SqlStatement.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace sim::payment {
namespace {

// Version 1 holds users, accounts, bank cards and orders; version 2 adds the content,
// device, address and password-change tables.
constexpr int kSchemaVersion = 3;

// Amounts are whole fen, and the CHECK clauses are the last guard on them: an order of 10000 with
// a charge of 10050 is stored, a charge of 9999 fails the insert. customer_id and order_id may be
// NULL because both are derived from the row number, which exists only after the insert; UNIQUE
// lets several NULLs stand side by side.
const char* kSchema = R"sql(
CREATE TABLE users(
  id INTEGER PRIMARY KEY,
  customer_id TEXT UNIQUE,
  mobile_no TEXT NOT NULL UNIQUE,
  user_name TEXT NOT NULL,
  real_name TEXT NOT NULL DEFAULT '',
  customer_name TEXT NOT NULL DEFAULT '',
  user_type TEXT NOT NULL DEFAULT '00',
  authen_flag TEXT NOT NULL DEFAULT '0',
  check_range TEXT NOT NULL DEFAULT '0',
  remark TEXT NOT NULL DEFAULT '',
  vip_level TEXT NOT NULL DEFAULT '',
  cert_pid TEXT NOT NULL DEFAULT '',
  customer_addr TEXT NOT NULL DEFAULT '',
  business_licence TEXT NOT NULL DEFAULT '',
  auth_key TEXT NOT NULL,
  password_salt TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  daily_cash_limit_fen INTEGER NOT NULL DEFAULT 5000000 CHECK (daily_cash_limit_fen >= 0),
  created_at TEXT NOT NULL);
CREATE TABLE accounts(
  customer_id TEXT PRIMARY KEY REFERENCES users(customer_id),
  available_fen INTEGER NOT NULL DEFAULT 0 CHECK (available_fen >= 0),
  cash_available_fen INTEGER NOT NULL DEFAULT 0
    CHECK (cash_available_fen >= 0 AND cash_available_fen <= available_fen));
CREATE TABLE bank_cards(
  id INTEGER PRIMARY KEY,
  customer_id TEXT NOT NULL REFERENCES users(customer_id),
  card_idx TEXT NOT NULL,
  bank_name TEXT NOT NULL,
  account_no TEXT NOT NULL,
  card_type TEXT NOT NULL,
  bind_type TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE (customer_id, card_idx));
CREATE TABLE orders(
  id INTEGER PRIMARY KEY,
  order_id TEXT UNIQUE,
  customer_id TEXT NOT NULL REFERENCES users(customer_id),
  merchant_id TEXT NOT NULL,
  merchant_name TEXT NOT NULL,
  product_id TEXT NOT NULL,
  order_amt_fen INTEGER NOT NULL CHECK (order_amt_fen > 0),
  real_amt_fen INTEGER NOT NULL CHECK (real_amt_fen >= order_amt_fen),
  order_desc TEXT NOT NULL,
  order_remark TEXT NOT NULL,
  mobile_no TEXT NOT NULL,
  pay_tool TEXT NOT NULL,
  partner_id TEXT NOT NULL,
  status TEXT NOT NULL,
  created_at TEXT NOT NULL);
)sql";

// The order is a contract with readUser, which reads by position: a column added or moved here
// must be moved there too. The salt and password hash are left out, so a UserRecord does not carry
// them.
const char* kUserColumns =
    "customer_id, mobile_no, user_name, real_name, customer_name, user_type, authen_flag, check_range, "
    "remark, vip_level, cert_pid, customer_addr, business_licence, auth_key, daily_cash_limit_fen";

// The simulator's own hexadecimal, on purpose: sharing the application's would let a fault in it hide.
std::string hexOf(const unsigned char* data, size_t size) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    // High half first, so 0x3C becomes "3c". Password hashes are compared as text, so changing the
    // case or the order would make stored ones stop matching.
    out += hex[data[i] >> 4];
    out += hex[data[i] & 0x0F];
  }
  return out;
}

// Gives two digits for each byte, so the 16 bytes asked for salts and authentication keys become
// 32 characters.
std::optional<std::string> randomHex(size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  // RAND_bytes reports success only with 1; on any other answer the buffer must not be used, so
  // the caller gets nothing rather than predictable digits.
  if (RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1) return std::nullopt;
  return hexOf(buffer.data(), bytes);
}

// Login passwords are kept as PBKDF2-HMAC-SHA256 of the password under the user's salt,
// slow on purpose, written "pbkdf2-sha256$ITERATIONS$HEX" (the store's configured count).
// Files of earlier versions hold one salted SHA-256 (64 hex digits) or fewer iterations:
// such a hash still verifies, and is replaced by one of the configured count at the next
// successful login.
constexpr const char* kPasswordScheme = "pbkdf2-sha256$";

// The iteration count is written into the result, so a hash can be verified after the configured
// count has changed. With 1000 iterations the text is "pbkdf2-sha256$1000$" and 64 hex digits. The
// salt goes in as its hexadecimal text, not as the bytes it stands for; decoding it would
// invalidate every hash kept. An empty string means the derivation failed.
std::string passwordHash(const std::string& salt, const std::string& password, int iterations) {
  unsigned char key[32];
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                        EVP_sha256(), sizeof key, key) != 1)
    return {};
  return kPasswordScheme + std::to_string(iterations) + "$" + hexOf(key, sizeof key);
}

// The salted SHA-256 of files of earlier versions.
std::string legacyPasswordHash(const std::string& salt, const std::string& password) {
  // Salt first, then password, with nothing between them: the old hashes were made over exactly
  // this text.
  std::string input = salt + password;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(input.data(), input.size(), md, &length, EVP_sha256(), nullptr) != 1) return {};
  return hexOf(md, length);
}

// The iteration count of a stored PBKDF2 hash; 0 for a hash of another scheme or a
// malformed one.
int storedIterations(const std::string& stored) {
  // For "pbkdf2-sha256$1000$ab12" the rest is "1000$ab12", the second dollar sign is at 4 and the
  // count is "1000", giving 1000.
  if (!stored.starts_with(kPasswordScheme)) return 0;
  const std::string rest = stored.substr(std::string(kPasswordScheme).size());
  const size_t dollar = rest.find('$');
  const std::string count = rest.substr(0, dollar);
  // Seven digits at most keep the value at 9999999 or below, which fits an int, so atoi cannot
  // overflow; the digits-only test also rules out signs and spaces.
  if (dollar == std::string::npos || count.empty() || count.size() > 7 ||
      count.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  return std::atoi(count.c_str());
}

// The stored hash computed again for the given password, in the stored hash's scheme.
std::string storedSchemeHash(const std::string& stored, const std::string& salt, const std::string& password) {
  // Anything without the scheme prefix is taken for an old salted SHA-256. A hash with the prefix
  // but no usable count gives an empty string, which passwordMatches treats as no match.
  if (!stored.starts_with(kPasswordScheme)) return legacyPasswordHash(salt, password);
  const int count = storedIterations(stored);
  return count > 0 ? passwordHash(salt, password, count) : std::string();
}

// The positions follow kUserColumns, from 0 for customer_id to 14 for the daily limit; the row
// must come from a query that selects exactly those columns.
UserRecord readUser(const Statement& row) {
  UserRecord user;
  user.customerId = row.text(0);
  user.mobileNo = row.text(1);
  user.userName = row.text(2);
  user.realName = row.text(3);
  user.customerName = row.text(4);
  user.userType = row.text(5);
  user.authenFlag = row.text(6);
  user.checkRange = row.text(7);
  user.remark = row.text(8);
  user.vipLevel = row.text(9);
  user.certPid = row.text(10);
  user.customerAddr = row.text(11);
  user.businessLicence = row.text(12);
  user.authKey = row.text(13);
  user.dailyCashLimitFen = row.integer(14);
  return user;
}

}  // namespace

// Every failure after the connection is opened returns through the store's destructor, which
// closes it, and leaves the reason in error. The table steps after the upgrade run at each open,
// also on a file already at the current version, so each of them must cope with finding its work
// done.
std::unique_ptr<PaymentStore> PaymentStore::open(const std::string& path, const std::string& createdAt,
                                                 std::string& error, const std::string& cardDigestKey,
                                                 int passwordIterations) {
  // Comes before SQLite touches the path, so that a refusal here leaves the database unopened.
  if (!restrictToOwner(path, error)) return nullptr;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails, and it holds the detailed
    // message. Without one, only the result code can be described. The close below is needed in
    // both cases and does nothing for a null pointer.
    error = "cannot open database " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return nullptr;
  }
  // Another process holding the file's lock is waited for up to five seconds before a statement
  // fails as busy.
  sqlite3_busy_timeout(db, 5000);
  // From here the store owns the connection. The constructor is private, so std::make_unique could
  // not call it.
  std::unique_ptr<PaymentStore> store(new PaymentStore(db));
  store->cardDigestKey_ = cardDigestKey;
  // Zero or a negative count means the default.
  store->passwordIterations_ = passwordIterations > 0 ? passwordIterations : kDefaultPasswordIterations;
  // Deleted and overwritten values are zeroed in the file, not left in free pages: card
  // numbers converted from an older file leave no trace.
  if (!store->exec("PRAGMA foreign_keys = ON") || !store->exec("PRAGMA secure_delete = ON")) {
    error = store->lastError_;
    return nullptr;
  }
  // A file is written ahead through its log: a commit is on disk when it is
  // acknowledged, and a process killed mid-transaction leaves the last commit whole.
  if (path != ":memory:" && !store->exec("PRAGMA journal_mode = WAL")) {
    error = store->lastError_;
    return nullptr;
  }
  int64_t found = 0;
  {
    Statement version(db, "PRAGMA user_version");
    if (version.step() != SQLITE_ROW) {
      error = "cannot read database " + path + ": " + sqlite3_errmsg(db);
      return nullptr;
    }
    found = version.integer(0);
  }
  // A version above the known one, such as 4, is refused before anything in the schema is changed,
  // since its tables may have another layout.
  if (found < 0 || found > kSchemaVersion) {
    error = "database " + path + " has unknown schema version " + std::to_string(found);
    return nullptr;
  }
  if (found < kSchemaVersion && !store->upgradeSchema(createdAt)) {
    error = "cannot create the schema in " + path + ": " + store->lastError_;
    return nullptr;
  }
  if (!store->createMoneyTables()) {
    error = "cannot create the money tables in " + path + ": " + store->lastError_;
    return nullptr;
  }
  if (!store->createAuthTables()) {
    error = "cannot create the authentication tables in " + path + ": " + store->lastError_;
    return nullptr;
  }
  if (!store->createBankCardTables(createdAt)) {
    error = "cannot create the bank-card tables in " + path + ": " + store->lastError_;
    return nullptr;
  }
  if (!store->createBillTables()) {
    error = "cannot create the bill tables in " + path + ": " + store->lastError_;
    return nullptr;
  }
  if (!store->createWealthContent()) {
    error = "cannot add the wealth help pages in " + path + ": " + store->lastError_;
    return nullptr;
  }
  if (!store->createRedPackTables()) {
    error = "cannot create the red-envelope tables in " + path + ": " + store->lastError_;
    return nullptr;
  }
  if (!store->createTopUpHelpPages()) {
    error = "cannot add the top-up help pages in " + path + ": " + store->lastError_;
    return nullptr;
  }
  if (!store->createGuardTables()) {
    error = "cannot create the guard table in " + path + ": " + store->lastError_;
    return nullptr;
  }
  if (!store->createRepaymentTables()) {
    error = "cannot create the repayment-card table in " + path + ": " + store->lastError_;
    return nullptr;
  }
  // found was read before the upgrade, so 0 still means a file that was new at this open, although
  // its stored version has been raised since.
  if (!store->createPartnerOrderTables(found == 0)) {
    error = "cannot create the partner order table in " + path + ": " + store->lastError_;
    return nullptr;
  }
  if (!store->createLotteryTables(createdAt)) {
    error = "cannot create the lottery tables in " + path + ": " + store->lastError_;
    return nullptr;
  }
  if (!store->createShopTables()) {
    error = "cannot create the shop tables in " + path + ": " + store->lastError_;
    return nullptr;
  }
  return store;
}

// sqlite3_close refuses while prepared statements remain, so no Statement may outlive the store.
PaymentStore::~PaymentStore() { sqlite3_close(db_); }

// Keeps the error text in lastError_ before freeing SQLite's copy. Success does not clear
// lastError_, so it means something only after a failure.
bool PaymentStore::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    lastError_ = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
  }
  return true;
}

// The statements must not begin or commit a transaction themselves, because SQLite does not nest
// them.
bool PaymentStore::execAtomically(const char* sql) {
  if (!exec("BEGIN IMMEDIATE")) return false;
  const bool ok = exec(sql) && exec("COMMIT");
  if (!ok) {
    // A ROLLBACK that fails would overwrite lastError_, so the first reason is saved and put back.
    std::string reason = lastError_;
    exec("ROLLBACK");
    lastError_ = reason;
  }
  return ok;
}

// Runs each missing step in turn inside one transaction: from 0 all three, from 1 the content and
// the payee, from 2 the payee alone. The new version number is part of the same transaction, so a
// failure leaves both the old tables and the old number, and the next open starts again from
// there.
bool PaymentStore::upgradeSchema(const std::string& createdAt) {
  if (!exec("BEGIN IMMEDIATE")) return false;
  // Another process may have upgraded the file while this one waited for the lock.
  int64_t from = -1;
  {
    Statement version(db_, "PRAGMA user_version");
    if (version.step() == SQLITE_ROW) from = version.integer(0);
  }
  // Nothing was written, but the transaction must still be ended to give up the lock.
  if (from == kSchemaVersion) return exec("COMMIT");
  // from stays -1 when the version could not be read, which fails here and leads to the rollback.
  bool ok = from >= 0 && from < kSchemaVersion;
  if (ok && from < 1) ok = createUserSchema(createdAt);
  if (ok && from < 2) ok = createContentSchema(createdAt);
  if (ok && from < 3) ok = createPayee(createdAt);
  if (ok) ok = exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
  if (ok) ok = exec("COMMIT");
  if (!ok) {
    // A step can fail without filling lastError_; SQLite's own message then serves, and it has to
    // be read before ROLLBACK replaces it.
    std::string reason = lastError_.empty() ? sqlite3_errmsg(db_) : lastError_;
    exec("ROLLBACK");
    lastError_ = reason;
  }
  return ok;
}

namespace {

// A user the simulator makes itself: an individual, authenticated by real name.
UserRecord seededUser(const char* mobileNo, const char* realName, const char* certPid) {
  // The customer number and authentication key stay empty here, because insertUser makes both.
  UserRecord user;
  user.mobileNo = mobileNo;
  user.userName = mobileNo;
  user.realName = realName;
  user.userType = "00";
  user.authenFlag = "3";
  user.checkRange = "5";
  user.vipLevel = "普通会员";
  user.certPid = certPid;
  return user;
}

}  // namespace

// The users, accounts, bank cards and orders, with the demo user and its card.
bool PaymentStore::createUserSchema(const std::string& createdAt) {
  const UserRecord demo = seededUser(kDemoMobileNo, "演示用户", "110101199003070011");
  std::optional<UserRecord> made;
  std::optional<SaltedHash> password = hashNewPassword(kDemoPassword);
  // The order matters: the password is hashed before any table is made, and the user can be
  // inserted only once the schema exists. When ok is true, made holds the user that the statements
  // below refer to.
  bool ok = password && exec(kSchema) && (made = insertUser(demo, *password, createdAt)).has_value();
  if (ok) {
    // 100000 fen is 1000.00 yuan, of which 800.00 may be withdrawn; the table requires the second
    // figure not to exceed the first.
    Statement money(db_, "UPDATE accounts SET available_fen = 100000, cash_available_fen = 80000 WHERE customer_id = ?");
    ok = money.bind(1, made->customerId).step() == SQLITE_DONE;
  }
  if (ok) {
    Statement card(db_,
                   "INSERT INTO bank_cards(customer_id, card_idx, bank_name, account_no, card_type, bind_type, "
                   "created_at) VALUES (?, '1', '中国工商银行', '622202*********0018', '01', 'L', ?)");
    ok = card.bind(1, made->customerId).bind(2, createdAt).step() == SQLITE_DONE;
  }
  return ok;
}

// The payee user, with the demo user's password and an empty balance.
bool PaymentStore::createPayee(const std::string& createdAt) {
  // mobile_no is unique, so inserting over an existing user of this number would fail and undo the
  // whole upgrade.
  if (userByMobile(kPayeeMobileNo)) return true;  // registered by hand before this version
  std::optional<SaltedHash> password = hashNewPassword(kDemoPassword);
  return password &&
         insertUser(seededUser(kPayeeMobileNo, kPayeeRealName, "110101198805120023"), *password, createdAt).has_value();
}

// Adds the user, derives the customer number from the new row and opens an empty account. It
// begins no transaction, so the caller must have one open; otherwise a failure halfway would leave
// a user without a number or account.
std::optional<UserRecord> PaymentStore::insertUser(const UserRecord& user, const SaltedHash& password,
                                                   const std::string& createdAt) {
  std::optional<std::string> authKey = randomHex(16);
  if (!authKey) {
    lastError_ = "no random bytes";
    return std::nullopt;
  }
  Statement insert(db_,
                   "INSERT INTO users(mobile_no, user_name, real_name, customer_name, user_type, authen_flag, "
                   "check_range, vip_level, cert_pid, auth_key, password_salt, password_hash, created_at) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, user.mobileNo).bind(2, user.userName).bind(3, user.realName).bind(4, user.customerName);
  insert.bind(5, user.userType).bind(6, user.authenFlag).bind(7, user.checkRange).bind(8, user.vipLevel);
  insert.bind(9, user.certPid).bind(10, *authKey).bind(11, password.salt).bind(12, password.hash);
  insert.bind(13, createdAt);
  // A mobile number already registered ends here, through the UNIQUE constraint, without a
  // separate lookup beforehand.
  if (insert.step() != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  // Customer numbers are ten digits: 1000000000 plus the row number.
  const int64_t row = sqlite3_last_insert_rowid(db_);
  // Row 1 becomes "1000000001".
  const std::string customerId = std::to_string(1000000000 + row);
  Statement number(db_, "UPDATE users SET customer_id = ? WHERE id = ?");
  Statement account(db_, "INSERT INTO accounts(customer_id) VALUES (?)");
  // The number has to be set first: the account refers to users.customer_id and foreign keys are
  // enforced, so the reverse order would be rejected.
  if (number.bind(1, customerId).bind(2, row).step() != SQLITE_DONE ||
      account.bind(1, customerId).step() != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  // Read back rather than copied from the argument, so that the result includes the number, the
  // key and the column defaults, such as the daily limit of 5000000 fen.
  return userWhere("customer_id", customerId);
}

// No matching row and a failed read both give nothing; a caller that must tell them apart needs
// usersWhere.
std::optional<UserRecord> PaymentStore::userWhere(const char* column, const std::string& value) {
  std::optional<std::vector<UserRecord>> users = usersWhere(column, value);
  if (!users || users->empty()) return std::nullopt;
  return std::move(users->front());
}

std::optional<std::vector<UserRecord>> PaymentStore::usersWhere(const char* column, const std::string& value) {
  std::string sql = "SELECT ";
  // A column name cannot be bound as a parameter, so it is joined into the text and must be a
  // fixed name from the code; the value is bound.
  sql.append(kUserColumns).append(" FROM users WHERE ").append(column).append(" = ? ORDER BY id");
  Statement query(db_, sql);
  query.bind(1, value);
  std::vector<UserRecord> users;
  int rc = query.step();
  for (; rc == SQLITE_ROW; rc = query.step()) users.push_back(readUser(query));
  // The loop also ends on an error. Rows read up to then are dropped, so a partial list is not
  // mistaken for a full one.
  if (rc != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return users;
}

std::optional<UserRecord> PaymentStore::userByMobile(const std::string& mobileNo) {
  return userWhere("mobile_no", mobileNo);
}

std::optional<UserRecord> PaymentStore::userByCustomerId(const std::string& customerId) {
  return userWhere("customer_id", customerId);
}

// Uses no connection and changes no member, lastError_ included, which is what lets it run beside
// other calls.
std::optional<SaltedHash> PaymentStore::hashNewPassword(const std::string& password) const {
  std::optional<std::string> salt = randomHex(16);
  if (!salt) return std::nullopt;
  std::string hash = passwordHash(*salt, password, passwordIterations_);
  if (hash.empty()) return std::nullopt;
  return SaltedHash{*salt, std::move(hash)};
}

std::string PaymentStore::hashLike(const SaltedHash& kept, const std::string& password) {
  return storedSchemeHash(kept.hash, kept.salt, password);
}

std::optional<SaltedHash> PaymentStore::storedPassword(const std::string& mobileNo) {
  Statement query(db_, "SELECT password_salt, password_hash FROM users WHERE mobile_no = ?");
  if (query.bind(1, mobileNo).step() != SQLITE_ROW) return std::nullopt;
  return SaltedHash{query.text(0), query.text(1)};
}

// The slow hash is computed beforehand against kept; this call reads the user's current salt and
// hash again and reuses computed only if neither has changed.
bool PaymentStore::passwordMatches(const std::string& mobileNo, const SaltedHash& kept, const std::string& computed,
                                   const std::string& password) {
  std::optional<SaltedHash> now = storedPassword(mobileNo);
  if (!now) return false;
  // Changed since it was read (the hash was made without the service's lock): made again.
  const std::string given =
      now->salt == kept.salt && now->hash == kept.hash ? computed : storedSchemeHash(now->hash, now->salt, password);
  const std::string& stored = now->hash;
  // An empty result means hashing failed and must not match. The lengths are compared first
  // because CRYPTO_memcmp reads the same number of bytes from both; its time does not depend on
  // where they differ.
  const bool matches = !given.empty() && given.size() == stored.size() &&
                       CRYPTO_memcmp(given.data(), stored.data(), given.size()) == 0;
  // An old SHA-256 hash counts as 0 iterations and so falls below any configured count. A hash
  // with more iterations than configured is left alone. The replacement keeps the salt, and it can
  // be made only here, where the clear password is known to be right.
  if (matches && storedIterations(stored) < passwordIterations_) {
    // A hash of an earlier version or of fewer iterations becomes one of the configured count.
    Statement upgrade(db_, "UPDATE users SET password_hash = ? WHERE mobile_no = ?");
    upgrade.bind(1, passwordHash(now->salt, password, passwordIterations_)).bind(2, mobileNo).step();
  }
  return matches;
}

std::optional<UserRecord> PaymentStore::createUser(const std::string& mobileNo, const std::string& userName,
                                                   const SaltedHash& password, const std::string& createdAt) {
  if (!exec("BEGIN IMMEDIATE")) return std::nullopt;
  UserRecord user;
  user.mobileNo = mobileNo;
  user.userName = userName;
  user.userType = "00";
  user.authenFlag = "0";
  user.checkRange = "0";
  std::optional<UserRecord> made = insertUser(user, password, createdAt);
  // COMMIT is tried only after a complete insert; a failure of either undoes the user and the
  // account together.
  if (!made || !exec("COMMIT")) {
    std::string reason = lastError_;
    exec("ROLLBACK");
    lastError_ = reason;
    return std::nullopt;
  }
  return made;
}

bool PaymentStore::setPassword(const std::string& customerId, const SaltedHash& password, const std::string& kind,
                               const std::string& at) {
  if (!exec("BEGIN IMMEDIATE")) return false;
  Statement update(db_, "UPDATE users SET password_salt = ?, password_hash = ? WHERE customer_id = ?");
  update.bind(1, password.salt).bind(2, password.hash).bind(3, customerId);
  // An UPDATE that matches no row also ends in SQLITE_DONE, so the change count is what detects an
  // unknown customer.
  bool ok = update.step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
  if (ok) {
    // Written in the same transaction, so the password does not change without its record, nor the
    // reverse.
    Statement record(db_, "INSERT INTO password_changes(customer_id, kind, changed_at) VALUES (?, ?, ?)");
    ok = record.bind(1, customerId).bind(2, kind).bind(3, at).step() == SQLITE_DONE;
  }
  if (!ok || !exec("COMMIT")) {
    std::string reason = sqlite3_errmsg(db_);
    exec("ROLLBACK");
    lastError_ = reason;
    return false;
  }
  return true;
}

std::optional<Balance> PaymentStore::balance(const std::string& customerId) {
  Statement query(db_, "SELECT available_fen, cash_available_fen FROM accounts WHERE customer_id = ?");
  int rc = query.bind(1, customerId).step();
  // SQLITE_DONE here means the customer has no account, which is not a store failure and leaves
  // lastError_ as it was.
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return Balance{query.integer(0), query.integer(1)};
}

std::optional<OrderRecord> PaymentStore::createOrder(OrderRecord order) {
  // The first eight characters of createdAt become the start of the order number, so a shorter
  // value is refused before a transaction is begun.
  if (order.createdAt.size() < 8 || !exec("BEGIN IMMEDIATE")) return std::nullopt;
  Statement insert(db_,
                   "INSERT INTO orders(customer_id, merchant_id, merchant_name, product_id, order_amt_fen, "
                   "real_amt_fen, order_desc, order_remark, mobile_no, pay_tool, partner_id, status, created_at) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, order.customerId).bind(2, order.merchantId).bind(3, order.merchantName).bind(4, order.productId);
  insert.bind(5, order.orderAmtFen).bind(6, order.realAmtFen).bind(7, order.orderDesc).bind(8, order.orderRemark);
  insert.bind(9, order.mobileNo).bind(10, order.payTool).bind(11, order.partnerId).bind(12, order.status);
  insert.bind(13, order.createdAt);
  bool ok = insert.step() == SQLITE_DONE;
  if (ok) {
    const int64_t row = sqlite3_last_insert_rowid(db_);
    char number[32];
    // Created at "20240315101500" as row 42, the order gets "20240315000000000042". Twelve digits
    // is a minimum width; even a 19-digit row number after the date fits the 32-byte buffer.
    std::snprintf(number, sizeof number, "%s%012lld", order.createdAt.substr(0, 8).c_str(),
                  static_cast<long long>(row));
    order.orderId = number;
    Statement update(db_, "UPDATE orders SET order_id = ? WHERE id = ?");
    ok = update.bind(1, order.orderId).bind(2, row).step() == SQLITE_DONE;
  }
  if (!ok || !exec("COMMIT")) {
    // Taken before ROLLBACK, which would replace the connection's message with its own result.
    std::string reason = sqlite3_errmsg(db_);
    exec("ROLLBACK");
    lastError_ = reason;
    return std::nullopt;
  }
  // The caller's record with orderId filled in; it is not read back from the table.
  return order;
}

std::optional<OrderRecord> PaymentStore::order(const std::string& orderId) {
  Statement query(db_,
                  "SELECT order_id, customer_id, merchant_id, merchant_name, product_id, order_amt_fen, "
                  "real_amt_fen, order_desc, order_remark, mobile_no, pay_tool, partner_id, status, created_at "
                  "FROM orders WHERE order_id = ?");
  // An unknown order and a failed read look the same to the caller, and lastError_ is not set for
  // either.
  if (query.bind(1, orderId).step() != SQLITE_ROW) return std::nullopt;
  OrderRecord order;
  // The positions follow the SELECT list above, so the two must be changed together.
  order.orderId = query.text(0);
  order.customerId = query.text(1);
  order.merchantId = query.text(2);
  order.merchantName = query.text(3);
  order.productId = query.text(4);
  order.orderAmtFen = query.integer(5);
  order.realAmtFen = query.integer(6);
  order.orderDesc = query.text(7);
  order.orderRemark = query.text(8);
  order.mobileNo = query.text(9);
  order.payTool = query.text(10);
  order.partnerId = query.text(11);
  order.status = query.text(12);
  order.createdAt = query.text(13);
  return order;
}

}  // namespace sim::payment
