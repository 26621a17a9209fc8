// The payment store's application content, payment devices, delivery addresses and
// password changes: their tables, the content a new file starts with, and their queries.
#include "sim/payment/PaymentStore.h"

#include "sim/payment/SqlStatement.h"

#include <sqlite3.h>

namespace sim::payment {
namespace {

// Tables for content that is the same for everybody, then the ones whose rows belong to a customer
// through customer_id. The CHECK clauses are the last guard on values, so a status other than '0'
// or '1' makes the write itself fail. The schema does not limit a customer to one address with
// status '1', the default; saveAddress and deleteAddress look after that. There is no IF NOT
// EXISTS, so running this against a file that already has these tables fails.
const char* kContentSchema = R"sql(
CREATE TABLE client_releases(
  id INTEGER PRIMARY KEY,
  version TEXT NOT NULL,
  must TEXT NOT NULL CHECK (must IN ('y', 'n')),
  update_path TEXT NOT NULL,
  notes TEXT NOT NULL,
  released_at TEXT NOT NULL);
CREATE TABLE service_settings(
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL);
CREATE TABLE help_pages(
  id INTEGER PRIMARY KEY,
  param_id TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL,
  body TEXT NOT NULL);
CREATE TABLE public_notices(
  notice_code INTEGER PRIMARY KEY CHECK (notice_code > 0),
  title TEXT NOT NULL,
  notice_content TEXT NOT NULL,
  effect_time TEXT NOT NULL);
CREATE TABLE public_pictures(
  id INTEGER PRIMARY KEY,
  flag TEXT NOT NULL,
  good_name TEXT NOT NULL UNIQUE,
  colour INTEGER NOT NULL CHECK (colour BETWEEN 0 AND 16777215),
  width INTEGER NOT NULL CHECK (width BETWEEN 1 AND 1024),
  height INTEGER NOT NULL CHECK (height BETWEEN 1 AND 1024));
CREATE TABLE devices(
  id INTEGER PRIMARY KEY,
  customer_id TEXT NOT NULL REFERENCES users(customer_id),
  terminal_id TEXT NOT NULL UNIQUE,
  psam_id TEXT NOT NULL,
  account_no TEXT NOT NULL,
  bound_at TEXT NOT NULL);
CREATE TABLE addresses(
  id INTEGER PRIMARY KEY,
  customer_id TEXT NOT NULL REFERENCES users(customer_id),
  contact_name TEXT NOT NULL,
  contact_phone TEXT NOT NULL,
  address TEXT NOT NULL,
  postal_code TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('0', '1')),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL);
CREATE INDEX addresses_by_customer ON addresses(customer_id);
CREATE TABLE password_changes(
  id INTEGER PRIMARY KEY,
  customer_id TEXT NOT NULL REFERENCES users(customer_id),
  kind TEXT NOT NULL CHECK (kind IN ('change', 'retrieve')),
  changed_at TEXT NOT NULL);
)sql";

// What the service says to everybody when it starts: the current client, the help
// pages (the collection's and the top-ups' among them) with the service phone numbers, three notices, two activity pictures and the
// home banner. Notice codes keep one width so that they order the same as text.
const char* kContentSeed = R"sql(
INSERT INTO client_releases(version, must, update_path, notes, released_at)
  VALUES ('2.9.9', 'n', '/download/tarnwel', '修复部分机型刷卡失败的问题' || char(10) || '优化收货地址管理', :at);
INSERT INTO service_settings(name, value) VALUES
  ('helpVersion', '1.0.0'),
  ('appPhone', '400-820-6688,010-58526688');
INSERT INTO help_pages(param_id, title, body) VALUES
  ('instructionsAll.info', '用户须知', '请妥善保管您的登录密码和短信验证码，不要告诉任何人。刷卡交易请使用本人银行卡。'),
  ('aboutUs.info', '关于我们', 'Tarnwel为您提供刷卡收款、账户余额、转账还款和生活缴费等便民支付服务。'),
  ('UserRegist.Login', '服务协议', '注册即表示您同意遵守本服务协议，并保证所提供的身份信息真实有效。'),
  ('AuthTips.info', '实名认证说明', '实名认证需要上传本人身份证正反面照片和手持身份证照片，审核一般在一个工作日内完成。'),
  ('customerPrompt.info', '温馨提示', '客服热线服务时间为每天9:00至21:00。'),
  ('shouKuan.info', '收款说明', '输入收款金额后请付款人刷卡，款项计入您的账户余额。'),
  ('MobileRecharge.info', '手机充值说明', '支持全国移动、联通、电信手机号充值，一般10分钟内到账。'),
  ('flowCharge.info', '流量充值说明', '流量充值当月有效，充值成功后以运营商短信通知为准。'),
  ('QcoinRecharge.info', 'Q币充值说明', '请确认QQ号码填写正确，充值成功后不可撤销。'),
  ('refuel.info', '加油卡充值说明', '请确认加油卡卡号正确，充值后需到加油站圈存后使用。'),
  ('alipayCharge.info', '支付宝充值说明', '请确认支付宝账户和姓名正确，充值成功后不可撤销。'),
  ('shopcardcharge.info', '购物卡充值说明', '购物卡充值另收1%服务费，充值成功后卡密以短信发送。'),
  ('gameacountcharge.info', '游戏币充值说明', '请确认游戏账号正确，充值成功后不可撤销。'),
  ('JdCharge.info', '京东卡说明', '京东卡购买成功后，卡密以短信发送，请妥善保管。'),
  ('yhdCharge.info', '1号店礼品卡说明', '礼品卡购买成功后，卡密以短信发送，请妥善保管。'),
  ('suningCharge.info', '苏宁易购卡说明', '礼品卡购买成功后，卡密以短信发送，请妥善保管。'),
  ('amazonCharge.info', '亚马逊礼品卡说明', '礼品卡购买成功后，卡密以短信发送，请妥善保管。'),
  ('wanmei.info', '完美点券说明', '点券充值成功后不可撤销，请确认游戏账号正确。'),
  ('shiji.info', '世纪天成点数说明', '点数充值成功后不可撤销，请确认游戏账号正确。'),
  ('shengda.info', '盛大点券说明', '点券充值成功后不可撤销，请确认游戏账号正确。'),
  ('guangyu.info', '光宇币说明', '光宇币充值成功后不可撤销，请确认游戏账号正确。'),
  ('boke.info', '波克币说明', '波克币充值成功后不可撤销，请确认游戏账号正确。'),
  ('korvessaIndex.info', '掌柜入门', '登录后即可使用刷卡收款、余额付款、转账还款和生活缴费等服务。');
INSERT INTO public_notices(notice_code, title, notice_content, effect_time) VALUES
  (1001, '系统升级公告', '为提供更好的服务，系统将于每周二凌晨2:00至4:00进行例行维护，期间部分交易可能暂停。', :at),
  (1002, '春节期间服务安排', '春节期间提现将顺延至节后第一个工作日到账，刷卡收款不受影响。', :at),
  (1003, '谨防诈骗提醒', '工作人员不会以任何理由索要您的密码或短信验证码，请提高警惕。', :at);
INSERT INTO public_pictures(flag, good_name, colour, width, height) VALUES
  ('activePic', 'spring2026', 9462991, 320, 568),
  ('activePic', 'cardday2026', 15105643, 320, 568),
  ('1', 'banner-collect', 9462991, 320, 140),
  ('1', 'banner-repay', 1146874, 320, 140),
  ('1', 'banner-topup', 16437875, 320, 140);
)sql";

}  // namespace

// Called inside the transaction of upgradeSchema.
bool PaymentStore::createContentSchema(const std::string& createdAt) {
  // The tables must exist before the seed is prepared, because SQLite resolves table names at
  // prepare time. On failure here or below the method only returns false and issues no rollback;
  // that stays with the owner of the transaction.
  if (!exec(kContentSchema)) return false;
  // The seed is several statements: each is prepared and stepped in turn with the stamp bound.
  const char* rest = kContentSeed;
  // Each pass handles one statement and ends with rest just behind it, so the loop stops at the
  // terminating zero of the seed text.
  while (*rest) {
    sqlite3_stmt* raw = nullptr;
    const char* next = nullptr;
    // A length of -1 lets SQLite read up to the terminating zero; it compiles only the first
    // statement and sets next to the text after it.
    if (sqlite3_prepare_v2(db_, rest, -1, &raw, &next) != SQLITE_OK) {
      lastError_ = sqlite3_errmsg(db_);
      return false;
    }
    // Advance before the null check: the continue below would otherwise prepare the same trailing
    // white space forever.
    rest = next;
    if (!raw) continue;  // only white space was left
    int at = sqlite3_bind_parameter_index(raw, ":at");
    // The index is 0 for statements without :at, such as the help pages, and those run unbound.
    // Where :at occurs several times, as in the three notices, all occurrences share one index, so
    // a single bind fills them. SQLITE_TRANSIENT makes SQLite take its own copy of the text.
    if (at > 0) sqlite3_bind_text(raw, at, createdAt.c_str(), static_cast<int>(createdAt.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(raw);
    // Finalized before rc is examined so that the error return cannot leak the statement. After a
    // failed step, sqlite3_finalize reports the same error again, so sqlite3_errmsg below still
    // describes it.
    sqlite3_finalize(raw);
    if (rc != SQLITE_DONE) {
      lastError_ = sqlite3_errmsg(db_);
      return false;
    }
  }
  // The demo user, when the file has one, starts with a bound card reader and an address.
  std::optional<UserRecord> demo = userByMobile(kDemoMobileNo);
  // A file without the demo user is complete at this point. The user has to be stored before this
  // method runs, or the device and address are skipped without an error.
  if (!demo) return true;
  Statement device(db_,
                   "INSERT INTO devices(customer_id, terminal_id, psam_id, account_no, bound_at) "
                   "VALUES (?, '88015900012345', '8801590001', '622202*********0018', ?)");
  if (device.bind(1, demo->customerId).bind(2, createdAt).step() != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return false;
  }
  // Inserted directly with status '1', as a customer's first address is the default. saveAddress
  // cannot do this here: its BEGIN IMMEDIATE fails inside a transaction that is already open.
  Statement address(db_,
                    "INSERT INTO addresses(customer_id, contact_name, contact_phone, address, postal_code, status, "
                    "created_at, updated_at) VALUES (?, '演示用户', ?, '北京市|北京市|东城区|东长安街1号东方广场W1座10层', "
                    "'100738', '1', ?, ?)");
  address.bind(1, demo->customerId).bind(2, demo->mobileNo).bind(3, createdAt).bind(4, createdAt);
  if (address.step() != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

// The newest release is the row with the highest id; neither the version text nor released_at is
// compared. An empty table counts as a failure with its own message, since SQLite has no error to
// report then.
std::optional<ClientRelease> PaymentStore::latestClientRelease() {
  Statement query(db_, "SELECT version, must, update_path, notes FROM client_releases ORDER BY id DESC LIMIT 1");
  int rc = query.step();
  if (rc != SQLITE_ROW) {
    lastError_ = rc == SQLITE_DONE ? "no client release" : sqlite3_errmsg(db_);
    return std::nullopt;
  }
  ClientRelease release{query.text(0), query.text(1), query.text(2), {}};
  const std::string notes = query.text(3);
  size_t start = 0;
  // Splits the notes at line feeds and drops empty lines. For "a\n\nb" the pieces start at 0, 2
  // and 3; the one at 2 has end equal to start and is skipped, leaving "a" and "b". Empty notes
  // give an empty list.
  while (start < notes.size()) {
    size_t end = notes.find('\n', start);
    // The last line has no line feed, so it runs to the end of the text; start then becomes size +
    // 1 and ends the loop.
    if (end == std::string::npos) end = notes.size();
    if (end > start) release.notes.push_back(notes.substr(start, end - start));
    start = end + 1;
  }
  return release;
}

// An unknown name gives an empty string and only a database error gives nullopt, so callers cannot
// tell an unknown setting from one stored empty.
std::optional<std::string> PaymentStore::setting(const std::string& name) {
  Statement query(db_, "SELECT value FROM service_settings WHERE name = ?");
  int rc = query.bind(1, name).step();
  if (rc == SQLITE_ROW) return query.text(0);
  if (rc == SQLITE_DONE) return std::string();
  lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

std::optional<std::vector<HelpPage>> PaymentStore::helpPages() {
  Statement query(db_, "SELECT param_id, title, body FROM help_pages ORDER BY id");
  std::vector<HelpPage> pages;
  int rc;
  while ((rc = query.step()) == SQLITE_ROW) pages.push_back({query.text(0), query.text(1), query.text(2)});
  // The loop also ends on an error, so the pages read so far are returned only when SQLite reports
  // that the rows are finished.
  if (rc != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return pages;
}

// param_id is unique, so one step is enough. nullopt covers both an unknown page and a failed
// step.
std::optional<HelpPage> PaymentStore::helpPage(const std::string& paramId) {
  Statement query(db_, "SELECT param_id, title, body FROM help_pages WHERE param_id = ?");
  if (query.bind(1, paramId).step() != SQLITE_ROW) return std::nullopt;
  return HelpPage{query.text(0), query.text(1), query.text(2)};
}

// Pass the highest code already received to get only later notices: with 1001, the seeded 1002 and
// 1003 come back. As codes are positive, 0 asks for every notice in effect. effect_time is
// compared as text, so now must have the same format as the stored stamps, and that format must
// sort by time.
std::optional<std::vector<NoticeRecord>> PaymentStore::noticesAfter(int64_t after, const std::string& now) {
  Statement query(db_,
                  "SELECT notice_code, title, notice_content, effect_time FROM public_notices "
                  "WHERE notice_code > ? AND effect_time <= ? ORDER BY notice_code");
  query.bind(1, after).bind(2, now);
  std::vector<NoticeRecord> notices;
  int rc;
  while ((rc = query.step()) == SQLITE_ROW) {
    notices.push_back({query.integer(0), query.text(1), query.text(2), query.text(3)});
  }
  if (rc != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return notices;
}

namespace {

// Expects the columns flag, good_name, colour, width, height in that order, so both picture
// queries must keep it. The narrowing casts lose nothing, because the table limits colour to
// 16777215 and each side to 1024.
PictureRecord readPicture(const Statement& row) {
  return {row.text(0), row.text(1), static_cast<uint32_t>(row.integer(2)), static_cast<int>(row.integer(3)),
          static_cast<int>(row.integer(4))};
}

}  // namespace

// Pictures come in insertion order: the seeded flag '1' gives banner-collect, banner-repay,
// banner-topup. A flag without pictures gives an empty list, not nullopt.
std::optional<std::vector<PictureRecord>> PaymentStore::pictures(const std::string& flag) {
  Statement query(db_, "SELECT flag, good_name, colour, width, height FROM public_pictures WHERE flag = ? ORDER BY id");
  query.bind(1, flag);
  std::vector<PictureRecord> pictures;
  int rc;
  while ((rc = query.step()) == SQLITE_ROW) pictures.push_back(readPicture(query));
  if (rc != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return pictures;
}

std::optional<PictureRecord> PaymentStore::picture(const std::string& name) {
  Statement query(db_, "SELECT flag, good_name, colour, width, height FROM public_pictures WHERE good_name = ?");
  if (query.bind(1, name).step() != SQLITE_ROW) return std::nullopt;
  return readPicture(query);
}

// Devices are listed in the order they were inserted. A customer without any gets an empty list;
// nullopt is kept for a database error.
std::optional<std::vector<DeviceRecord>> PaymentStore::devices(const std::string& customerId) {
  Statement query(db_,
                  "SELECT terminal_id, psam_id, account_no, bound_at FROM devices WHERE customer_id = ? ORDER BY id");
  query.bind(1, customerId);
  std::vector<DeviceRecord> devices;
  int rc;
  while ((rc = query.step()) == SQLITE_ROW) {
    devices.push_back({query.text(0), query.text(1), query.text(2), query.text(3)});
  }
  if (rc != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return devices;
}

namespace {

// A row of the columns id, customer_id, contact_name, contact_phone, address, postal_code, status.
AddressRecord readAddress(const Statement& row) {
  return {row.integer(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5), row.text(6)};
}

}  // namespace

std::optional<std::vector<AddressRecord>> PaymentStore::addresses(const std::string& customerId) {
  Statement query(db_,
                  "SELECT id, customer_id, contact_name, contact_phone, address, postal_code, status FROM addresses "
                  "WHERE customer_id = ? ORDER BY id");
  query.bind(1, customerId);
  std::vector<AddressRecord> addresses;
  int rc;
  while ((rc = query.step()) == SQLITE_ROW) addresses.push_back(readAddress(query));
  if (rc != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  return addresses;
}

// Both id and customer must match, so another customer's address looks the same as one that does
// not exist. In that case lastError_ keeps its earlier value; it is set only when the query itself
// fails.
std::optional<AddressRecord> PaymentStore::address(int64_t id, const std::string& customerId) {
  Statement query(db_,
                  "SELECT id, customer_id, contact_name, contact_phone, address, postal_code, status FROM addresses "
                  "WHERE id = ? AND customer_id = ?");
  int rc = query.bind(1, id).bind(2, customerId).step();
  if (rc == SQLITE_ROW) return readAddress(query);
  if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
  return std::nullopt;
}

// An id of 0 inserts a new address, any other id updates that row if it belongs to the customer.
// The parameter is a copy that is adjusted on the way, so the returned record carries the assigned
// id and the status actually stored. This method opens its own transaction and must not be called
// inside another.
std::optional<AddressRecord> PaymentStore::saveAddress(AddressRecord address, const std::string& at) {
  // IMMEDIATE takes the write lock at once, so no other connection can add or change an address
  // between the count and the writes below.
  if (!exec("BEGIN IMMEDIATE")) return std::nullopt;
  std::string missing;
  bool ok = true;
  if (address.id == 0) {
    Statement count(db_, "SELECT COUNT(*) FROM addresses WHERE customer_id = ?");
    ok = count.bind(1, address.customerId).step() == SQLITE_ROW;
    // A customer's first address becomes the default whatever status was asked for. This has to
    // precede the next step, which acts on the final status.
    if (ok && count.integer(0) == 0) address.status = "1";
  }
  // The old default gives way before the new one is written. With address 1 as default, saving
  // address 2 with status '1' first sets 1 to '0', then 2 to '1'. Saving the current default again
  // clears it briefly, and the update below restores it.
  if (ok && address.status == "1") {
    Statement clear(db_, "UPDATE addresses SET status = '0', updated_at = ? WHERE customer_id = ? AND status = '1'");
    ok = clear.bind(1, at).bind(2, address.customerId).step() == SQLITE_DONE;
  }
  if (ok && address.id == 0) {
    Statement insert(db_,
                     "INSERT INTO addresses(customer_id, contact_name, contact_phone, address, postal_code, status, "
                     "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, address.customerId).bind(2, address.contactName).bind(3, address.contactPhone);
    insert.bind(4, address.address).bind(5, address.postalCode).bind(6, address.status).bind(7, at).bind(8, at);
    ok = insert.step() == SQLITE_DONE;
    // Must be read before another insert on this connection, which would replace the value.
    if (ok) address.id = sqlite3_last_insert_rowid(db_);
  } else if (ok) {
    Statement update(db_,
                     "UPDATE addresses SET contact_name = ?, contact_phone = ?, address = ?, postal_code = ?, "
                     "status = ?, updated_at = ? WHERE id = ? AND customer_id = ?");
    update.bind(1, address.contactName).bind(2, address.contactPhone).bind(3, address.address);
    update.bind(4, address.postalCode).bind(5, address.status).bind(6, at).bind(7, address.id);
    update.bind(8, address.customerId);
    int rc = update.step();
    // An update that matches no row still ends in SQLITE_DONE, so the change count shows whether
    // the address exists for this customer. SQLite counts matched rows even when the values stay
    // the same, so saving unchanged data passes.
    ok = rc == SQLITE_DONE && sqlite3_changes(db_) == 1;
    if (rc == SQLITE_DONE && !ok) missing = "no such address of the customer";
  }
  // COMMIT runs only if every step succeeded, and a failed COMMIT takes the same way out. The
  // rollback also brings back a default that was cleared before the update found no row.
  if (!ok || !exec("COMMIT")) {
    // Taken before ROLLBACK, which would replace SQLite's message. An unmatched id needs its own
    // text because SQLite sees no error in it.
    std::string reason = missing.empty() ? sqlite3_errmsg(db_) : missing;
    exec("ROLLBACK");
    lastError_ = reason;
    return std::nullopt;
  }
  return address;
}

// Deletes the address and, if needed, appoints a new default in one transaction, so no other
// connection sees the state in between. Like saveAddress, it cannot run inside an open
// transaction.
bool PaymentStore::deleteAddress(int64_t id, const std::string& customerId) {
  if (!exec("BEGIN IMMEDIATE")) return false;
  Statement remove(db_, "DELETE FROM addresses WHERE id = ? AND customer_id = ?");
  int rc = remove.bind(1, id).bind(2, customerId).step();
  bool ok = rc == SQLITE_DONE && sqlite3_changes(db_) == 1;
  const std::string missing = rc == SQLITE_DONE && !ok ? "no such address of the customer" : "";
  if (ok) {
    // The oldest remaining address takes over as the default when the default went.
    Statement promote(db_,
                      "UPDATE addresses SET status = '1' "
                      "WHERE id = (SELECT MIN(id) FROM addresses WHERE customer_id = ?) "
                      "AND NOT EXISTS (SELECT 1 FROM addresses WHERE customer_id = ? AND status = '1')");
    // Changing no row is fine here, so only the result code counts. With addresses 3, 5 and 8 and
    // 3 as default, deleting 3 promotes 5, while deleting 5 leaves 3 in place. After the last
    // address is gone, MIN(id) is NULL and matches nothing.
    ok = promote.bind(1, customerId).bind(2, customerId).step() == SQLITE_DONE;
  }
  if (!ok || !exec("COMMIT")) {
    // As in saveAddress, the reason is saved before ROLLBACK overwrites it and stored in
    // lastError_ afterwards.
    std::string reason = missing.empty() ? sqlite3_errmsg(db_) : missing;
    exec("ROLLBACK");
    lastError_ = reason;
    return false;
  }
  return true;
}

}  // namespace sim::payment
