// The red envelopes of the payment store: the envelopes and shares made when a
// red-envelope order is paid, opening a share by its password, the return of what is
// left open after 24 hours, and the pages of sent and received envelopes.
#include "sim/payment/PaymentStore.h"
#include "sim/payment/SqlStatement.h"

#include <ctime>

namespace sim::payment {
namespace {

// Added to files of every schema version; IF NOT EXISTS and OR IGNORE keep what a file
// already holds.
const char* kRedPackSchema = R"sql(
CREATE TABLE IF NOT EXISTS red_packs(
  order_id TEXT PRIMARY KEY,
  merchant_id TEXT NOT NULL,
  sender_id TEXT NOT NULL,
  amount_fen INTEGER NOT NULL CHECK (amount_fen > 0),
  greeting TEXT NOT NULL,
  paid_at TEXT NOT NULL,
  paid_epoch INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS red_pack_shares(
  id INTEGER PRIMARY KEY,
  order_id TEXT NOT NULL REFERENCES red_packs(order_id),
  share_no INTEGER NOT NULL,
  password TEXT NOT NULL,
  amount_fen INTEGER NOT NULL CHECK (amount_fen > 0),
  status TEXT NOT NULL,
  receiver_id TEXT NOT NULL DEFAULT '',
  received_at TEXT NOT NULL DEFAULT '');
CREATE UNIQUE INDEX IF NOT EXISTS red_pack_passwords ON red_pack_shares(password) WHERE password <> '';
CREATE INDEX IF NOT EXISTS red_pack_receivers ON red_pack_shares(receiver_id);
INSERT OR IGNORE INTO help_pages(param_id, title, body) VALUES
  ('gift.info', '玩法规则', '普通红包：向一位已注册用户发红包，金额从账户余额支付，付款后立即存入对方账户余额。拼手气红包：一次发1到50个红包，每个不少于1元，金额随机；付款后获得每个红包的开启密码，分享给好友，输入密码即可领取。同一批次的红包每人只能领取一个，24小时内未领取的金额退回发红包人的账户余额。'),
  ('qagift.info', '常见问题', '问：领到的红包在哪里？答：领取的金额存入您的账户余额，可在“收到的红包”中查看，也可提款至银行卡。问：红包过期了怎么办？答：拼手气红包自付款起24小时内有效，过期未领取的金额自动退回发红包人的账户余额。');
)sql";

// Seconds since the epoch of a yyyyMMddHHmmss stamp in China time (UTC+8); 0 when the
// stamp is malformed.
int64_t rpsEpochOfStamp(const std::string& stamp) {
  // The checks on length and digits come first so that std::stoi below can neither throw nor see a
  // sign or blank.
  if (stamp.size() != 14) return 0;
  for (char c : stamp) {
    if (c < '0' || c > '9') return 0;
  }
  std::tm parts{};
  // std::tm counts years from 1900 and months from 0, hence the two corrections.
  parts.tm_year = std::stoi(stamp.substr(0, 4)) - 1900;
  parts.tm_mon = std::stoi(stamp.substr(4, 2)) - 1;
  parts.tm_mday = std::stoi(stamp.substr(6, 2));
  parts.tm_hour = std::stoi(stamp.substr(8, 2));
  parts.tm_min = std::stoi(stamp.substr(10, 2));
  parts.tm_sec = std::stoi(stamp.substr(12, 2));
  // timegm reads the fields as UTC, eight hours too late for a China-time stamp. So 20240101080000
  // first gives 1704096000 and, less 28800, becomes 1704067200, which is midnight UTC of that day.
  return static_cast<int64_t>(timegm(&parts)) - 8 * 3600;
}

// The greeting of an order: a lucky order's remark is "n|greeting".
std::string rpsGreeting(const OrderRecord& order) {
  // Other orders use the whole remark as the greeting. A lucky remark is cut at its first bar
  // only, so "10|a|b" gives "a|b"; without a bar the greeting is empty, which the NOT NULL column
  // accepts.
  if (order.merchantId != kRedPackLuckyMerchantId) return order.orderRemark;
  const size_t bar = order.orderRemark.find('|');
  return bar == std::string::npos ? std::string() : order.orderRemark.substr(bar + 1);
}

}  // namespace

// The script fills help_pages without creating it, so that table must exist before this call.
bool PaymentStore::createRedPackTables() {
  return execAtomically(kRedPackSchema);
}

// Writes the envelope, then its shares, then credits the receiver of a normal envelope. It opens
// no transaction of its own: after Failed, rows already written are undone only if the caller
// holds a transaction and rolls it back. The sender's balance is not touched here.
SettleResult PaymentStore::settleRedPack(const Settlement& settlement) {
  const OrderRecord& order = settlement.payment.order;
  const bool normal = order.merchantId == kRedPackNormalMerchantId;
  std::string receiverId;
  // A normal order names its receiver by mobile number in orderDesc. For a lucky order receiverId
  // stays empty, which marks its shares below as not yet received.
  if (normal) {
    std::optional<UserRecord> receiver = userByMobile(order.orderDesc);
    if (!receiver || settlement.redPackShares.size() != 1) {
      lastError_ = "no receiver " + order.orderDesc;
      return SettleResult::Failed;
    }
    receiverId = receiver->customerId;
  }
  const std::string& at = settlement.payment.paidAt;
  // order_id is the primary key, so settling the same order twice fails here, before a second set
  // of shares or a second credit.
  Statement pack(db_,
                 "INSERT INTO red_packs(order_id, merchant_id, sender_id, amount_fen, greeting, paid_at, paid_epoch) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)");
  pack.bind(1, order.orderId).bind(2, order.merchantId).bind(3, order.customerId).bind(4, order.orderAmtFen);
  // paid_epoch is the start of the lifetime that expireRedPacks measures; paid_at keeps the same
  // moment as text for display and sorting.
  pack.bind(5, rpsGreeting(order)).bind(6, at).bind(7, rpsEpochOfStamp(at));
  if (pack.step() != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return SettleResult::Failed;
  }
  int64_t shareNo = 0;
  for (const RedPackShare& share : settlement.redPackShares) {
    Statement insert(db_,
                     "INSERT INTO red_pack_shares(order_id, share_no, password, amount_fen, status, receiver_id, "
                     "received_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // The unique index leaves out empty passwords, so normal shares can all carry "", while a
    // lucky password that was issued before makes this insert fail.
    insert.bind(1, order.orderId).bind(2, ++shareNo).bind(3, share.password).bind(4, share.amountFen);
    // A normal share is born received ("2") at the payment time; a lucky one starts open ("1")
    // with no receiver or time.
    insert.bind(5, std::string(normal ? "2" : "1")).bind(6, receiverId).bind(7, normal ? at : std::string());
    if (insert.step() != SQLITE_DONE) {
      lastError_ = sqlite3_errmsg(db_);
      return SettleResult::Failed;
    }
  }
  if (normal) {
    Statement credit(db_, "UPDATE accounts SET available_fen = available_fen + ? WHERE customer_id = ?");
    // An UPDATE that matches no account still ends in SQLITE_DONE, so only the change count shows
    // that the money arrived.
    if (credit.bind(1, order.orderAmtFen).bind(2, receiverId).step() != SQLITE_DONE || sqlite3_changes(db_) != 1) {
      lastError_ = "cannot credit the receiver";
      return SettleResult::Failed;
    }
  }
  return SettleResult::Settled;
}

// Looks at shares of every status, as the unique index does, so an opened or expired password
// still counts as taken. A failed read gives nullopt, which the caller must not take for a free
// password.
std::optional<bool> PaymentStore::redPackPasswordTaken(const std::string& password) {
  Statement query(db_, "SELECT 1 FROM red_pack_shares WHERE password = ?");
  int rc = query.bind(1, password).step();
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

std::optional<int64_t> PaymentStore::redPackPasswordCount() {
  Statement query(db_, "SELECT COUNT(*) FROM red_pack_shares WHERE password <> ''");
  // COUNT(*) yields a row even for an empty table, so any other result is an error.
  if (query.step() == SQLITE_ROW) return query.integer(0);
  lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

// Loads the envelope with the sender's name, then its shares in issue order. Both an unknown order
// and a failed read return nullopt, but only the failed read sets lastError_. ownShareNo stays 0
// for redPackRecords to fill.
std::optional<RedPackRecord> PaymentStore::redPack(const std::string& orderId) {
  Statement query(db_,
                  "SELECT p.order_id, p.merchant_id, p.sender_id, u.real_name, u.mobile_no, p.amount_fen, p.greeting, "
                  "p.paid_at FROM red_packs p LEFT JOIN users u ON u.customer_id = p.sender_id WHERE p.order_id = ?");
  int rc = query.bind(1, orderId).step();
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  RedPackRecord record;
  record.orderId = query.text(0);
  record.merchantId = query.text(1);
  record.senderId = query.text(2);
  record.senderName = query.text(3);
  record.senderMobile = query.text(4);
  record.amountFen = query.integer(5);
  record.greeting = query.text(6);
  record.paidAt = query.text(7);
  // The test for an empty receiver_id belongs to the join and not to WHERE, so open shares stay in
  // the list, with empty names.
  Statement shares(db_,
                   "SELECT s.share_no, s.password, s.amount_fen, s.status, s.receiver_id, "
                   "COALESCE(u.real_name, ''), COALESCE(u.mobile_no, ''), s.received_at FROM red_pack_shares s "
                   "LEFT JOIN users u ON u.customer_id = s.receiver_id AND s.receiver_id <> '' "
                   "WHERE s.order_id = ? ORDER BY s.share_no");
  shares.bind(1, orderId);
  while ((rc = shares.step()) == SQLITE_ROW) {
    RedPackShareRecord share;
    share.shareNo = shares.integer(0);
    share.password = shares.text(1);
    share.amountFen = shares.integer(2);
    share.status = shares.text(3);
    share.receiverId = shares.text(4);
    share.receiverName = shares.text(5);
    share.receiverMobile = shares.text(6);
    share.receivedAt = shares.text(7);
    record.shares.push_back(std::move(share));
  }
  // A read that breaks off midway discards the record, so a caller never gets a shortened list of
  // shares.
  if (rc != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return record;
}

// Closes the open shares of all envelopes past their lifetime and returns their sum to each
// sender, in one transaction: either every due envelope is settled or none. Of shares of 300, 300
// and 400 fen with the first one opened, 700 go back.
bool PaymentStore::expireRedPacks(int64_t nowEpoch) {
  struct Due {
    std::string orderId;
    std::string senderId;
    int64_t openFen = 0;
  };
  std::vector<Due> due;
  {
    Statement query(db_,
                    "SELECT p.order_id, p.sender_id, SUM(s.amount_fen) FROM red_packs p "
                    "JOIN red_pack_shares s ON s.order_id = p.order_id "
                    "WHERE s.status = '1' AND p.paid_epoch + ? <= ? GROUP BY p.order_id");
    // The limit is inclusive: an envelope paid at 1000000 is due from 1086400 on. Normal envelopes
    // never match, since their share is already "2".
    query.bind(1, kRedPackLifetimeSeconds).bind(2, nowEpoch);
    int rc = SQLITE_ROW;
    while ((rc = query.step()) == SQLITE_ROW) due.push_back({query.text(0), query.text(1), query.integer(2)});
    if (rc != SQLITE_DONE) {
      lastError_ = sqlite3_errmsg(db_);
      return false;
    }
  }
  // Every attempt to open a share passes through here, so the usual case ends without taking the
  // write lock.
  if (due.empty()) return true;
  if (!exec("BEGIN IMMEDIATE")) return false;
  bool ok = true;
  for (const Due& pack : due) {
    Statement expire(db_, "UPDATE red_pack_shares SET status = '3' WHERE order_id = ? AND status = '1'");
    Statement back(db_, "UPDATE accounts SET available_fen = available_fen + ? WHERE customer_id = ?");
    ok = ok && expire.bind(1, pack.orderId).step() == SQLITE_DONE;
    ok = ok && back.bind(1, pack.openFen).bind(2, pack.senderId).step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
  }
  if (ok && exec("COMMIT")) return true;
  // The reason is saved first because ROLLBACK replaces the connection's message and exec may
  // overwrite lastError_.
  std::string reason = ok ? lastError_ : std::string(sqlite3_errmsg(db_));
  exec("ROLLBACK");
  lastError_ = reason;
  return false;
}

// Expires what is due, checks the share, then takes it and credits the user in one transaction.
// nowEpoch decides expiry only, while at is stored as the receiving time. opened is filled only on
// Opened, and its receiver name and mobile are left as they were.
RedPackOpen PaymentStore::openRedPack(const std::string& customerId, const std::string& password, int64_t nowEpoch,
                                      const std::string& at, RedPackShareRecord& opened) {
  // Normal shares are stored with an empty password, so an empty input would find one of them.
  if (password.empty()) return RedPackOpen::WrongPassword;
  // This commits before the lookup, so a share past its lifetime already reads "3" below.
  if (!expireRedPacks(nowEpoch)) return RedPackOpen::Failed;
  int64_t id = 0;
  int64_t shareNo = 0;
  int64_t amount = 0;
  {
    Statement find(db_, "SELECT id, order_id, share_no, amount_fen, status FROM red_pack_shares WHERE password = ?");
    int rc = find.bind(1, password).step();
    if (rc == SQLITE_DONE) return RedPackOpen::WrongPassword;
    if (rc != SQLITE_ROW) {
      lastError_ = sqlite3_errmsg(db_);
      return RedPackOpen::Failed;
    }
    id = find.integer(0);
    shareNo = find.integer(2);
    amount = find.integer(3);
    const std::string orderId = find.text(1);
    const std::string status = find.text(4);
    if (status == "3") return RedPackOpen::Expired;
    // Status is tested before the batch, so a user who enters the password of a share already
    // received gets Taken, not SameBatch.
    if (status != "1") return RedPackOpen::Taken;
    // One user may hold one share per envelope: whoever has share 2 and enters the password of
    // share 5 gets SameBatch.
    Statement mine(db_, "SELECT 1 FROM red_pack_shares WHERE order_id = ? AND receiver_id = ?");
    rc = mine.bind(1, orderId).bind(2, customerId).step();
    if (rc == SQLITE_ROW) return RedPackOpen::SameBatch;
    if (rc != SQLITE_DONE) {
      lastError_ = sqlite3_errmsg(db_);
      return RedPackOpen::Failed;
    }
  }
  if (!exec("BEGIN IMMEDIATE")) return RedPackOpen::Failed;
  Statement take(db_,
                 "UPDATE red_pack_shares SET status = '2', receiver_id = ?, received_at = ? "
                 "WHERE id = ? AND status = '1'");
  Statement credit(db_, "UPDATE accounts SET available_fen = available_fen + ? WHERE customer_id = ?");
  // The update tests the status again, so a share taken since the lookup changes no row and the
  // attempt ends as Failed without a credit.
  bool ok = take.bind(1, customerId).bind(2, at).bind(3, id).step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
  ok = ok && credit.bind(1, amount).bind(2, customerId).step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
  if (!ok || !exec("COMMIT")) {
    lastError_ = ok ? lastError_ : std::string(sqlite3_errmsg(db_));
    std::string reason = lastError_;
    exec("ROLLBACK");
    lastError_ = reason;
    return RedPackOpen::Failed;
  }
  opened.shareNo = shareNo;
  opened.password = password;
  opened.amountFen = amount;
  opened.status = "2";
  opened.receiverId = customerId;
  opened.receivedAt = at;
  return RedPackOpen::Opened;
}

// Collects one page of order ids first, then loads each envelope through redPack. Stamps of fixed
// width sort as text in time order, and the row id settles ties within a second so that pages do
// not shuffle.
std::optional<RedPackPage> PaymentStore::redPackRecords(const std::string& customerId, bool sent, int64_t offset,
                                                        int pageSize) {
  // One more than the page tells whether older envelopes follow.
  Statement query(db_, sent ? "SELECT order_id, 0 FROM red_packs WHERE sender_id = ? "
                              "ORDER BY paid_at DESC, rowid DESC LIMIT ? OFFSET ?"
                            : "SELECT order_id, share_no FROM red_pack_shares WHERE receiver_id = ? "
                              "ORDER BY received_at DESC, id DESC LIMIT ? OFFSET ?");
  query.bind(1, customerId).bind(2, static_cast<int64_t>(pageSize) + 1).bind(3, offset);
  std::vector<std::pair<std::string, int64_t>> keys;
  int rc = SQLITE_ROW;
  while ((rc = query.step()) == SQLITE_ROW) keys.emplace_back(query.text(0), query.integer(1));
  if (rc != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  RedPackPage page;
  // With a page size of 10, 11 keys mean more follow and the eleventh is dropped; 10 or fewer make
  // this the last page.
  page.last = keys.size() <= static_cast<size_t>(pageSize);
  if (!page.last) keys.pop_back();
  for (const auto& [orderId, shareNo] : keys) {
    std::optional<RedPackRecord> record = redPack(orderId);
    // One envelope that cannot be loaded fails the whole page instead of leaving a gap in it.
    if (!record) return std::nullopt;
    // The query for sent envelopes selects a constant 0 here, so only received ones point to a
    // share.
    record->ownShareNo = shareNo;
    page.rows.push_back(std::move(*record));
  }
  return page;
}

}  // namespace sim::payment
