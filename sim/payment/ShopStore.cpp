// The shops of the payment store: every user's goods with their JPEG pictures, the
// demo payee's shop filled at creation, and the owner's side of a goods sale that
// another user paid.
#include "sim/payment/PaymentStore.h"
#include "sim/payment/SqlStatement.h"

#include "kit/gfx/ImageCodec.h"

#include <cstdio>

namespace sim::payment {
namespace {

// Stores goods in shop_goods and settles the payee's half of a sale. The schema step runs first,
// since every goods query needs the table; it fills the demo payee's shop through the same
// addGoods that serves later additions. A goods item is found by the id text derived from its row
// number, and changes or deletions must also match the owning shop. Listing goes by row number,
// which keeps the order of adding. The payee's settlement touches no goods: it copies the paid
// order into the orders, accounts and payments tables inside a transaction its caller holds.
const char* kShopSchema = R"sql(
CREATE TABLE IF NOT EXISTS shop_goods(
  id INTEGER PRIMARY KEY,
  good_id TEXT UNIQUE,
  shop_id TEXT NOT NULL,
  name TEXT NOT NULL,
  price_fen INTEGER NOT NULL CHECK (price_fen > 0),
  jpeg BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS shop_goods_by_shop ON shop_goods(shop_id, id);
)sql";

// The colour is 0xRRGGBB and stands in for a picture, which shopPicture draws from it.
struct SeedGoods {
  const char* name;
  int64_t priceFen;
  uint32_t colour;
};

// The demo payee's shop: 23 goods, the cheapest 0.01 and the dearest 20000.00 yuan.
constexpr SeedGoods kShopSeed[] = {
    {"明前龙井", 8800, 0x6B8E23},     {"明信片套装", 29, 0xD2691E},    {"青花瓷茶杯", 3500, 0x1E4D8C},
    {"竹编果篮", 4550, 0xC8A165},     {"体验贴纸", 1, 0xE85D75},       {"紫砂茶壶", 2000000, 0x7B3F00},
    {"手工香皂", 1280, 0x9ACD32},     {"蜂蜜一罐", 6800, 0xF4B400},    {"丝绸围巾", 19900, 0xB0306A},
    {"木质书签", 990, 0x8B5A2B},      {"帆布袋", 2500, 0x708090},      {"陶瓷碗", 1850, 0x4682B4},
    {"茉莉花茶", 5600, 0x98C379},     {"剪纸窗花", 1500, 0xCC2222},    {"折扇", 3990, 0x556B2F},
    {"核桃仁", 4200, 0xA0522D},       {"红枣礼盒", 7800, 0x990000},    {"檀香", 2990, 0x6D4C41},
    {"毛笔", 1600, 0x333333},         {"宣纸", 2200, 0xEEE8D5},        {"砚台", 12800, 0x2F4F4F},
    {"印章", 8800, 0xB22222},         {"茶盘", 26800, 0x5D4037},
};

// A goods picture: its colour with a lighter band across the middle, as JPEG.
std::string shopPicture(uint32_t colour) {
  constexpr int kSide = 120;
  const kit::Pixel base{static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                        static_cast<uint8_t>(colour), 255};
  // Halfway to white per channel: a red of 107 becomes (107 + 255) / 2 = 181, so the band shows on
  // dark and light colours alike.
  const kit::Pixel band{static_cast<uint8_t>((base.red + 255) / 2), static_cast<uint8_t>((base.green + 255) / 2),
                        static_cast<uint8_t>((base.blue + 255) / 2), 255};
  std::vector<kit::Pixel> pixels;
  pixels.reserve(kSide * kSide);
  // Rows are appended top to bottom, so the buffer ends with exactly 120 * 120 pixels; rows 48 to
  // 71 form the band.
  for (int y = 0; y < kSide; ++y) pixels.insert(pixels.end(), kSide, y >= 48 && y < 72 ? band : base);
  kit::Bytes jpeg = kit::encodeJpeg(kit::Image::fromPixels(kSide, kSide, std::move(pixels)), 0.8);
  return std::string(jpeg.begin(), jpeg.end());
}

// Ids are 12 digits derived from the row: they lie past 2^31 and begin with zeros.
std::string shopGoodId(int64_t row) {
  char id[24];
  // Row 1 gives 4294967296 + 7919 = 4294975215, written "004294975215". The leading zeros belong
  // to the id, so it must stay text; different rows give different ids.
  std::snprintf(id, sizeof id, "%012lld", static_cast<long long>(4294967296LL + row * 7919));
  return id;
}

// Reads columns by position: a query passed here must select good_id, shop_id, name, price_fen in
// that order.
GoodsRecord shopRecord(const Statement& row) {
  return GoodsRecord{row.text(0), row.text(1), row.text(2), row.integer(3)};
}

}  // namespace

// Needs public_pictures to exist already, and must run outside a transaction, because addGoods
// begins one per item and SQLite does not nest BEGIN.
bool PaymentStore::createShopTables() {
  Statement known(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'shop_goods'");
  // Asked before the schema runs, since afterwards the table exists either way. A shop table found
  // here is left as it is, so goods the users changed or deleted are not seeded again.
  const bool existed = known.step() == SQLITE_ROW;
  if (!exec(kShopSchema)) return false;
  if (existed) return true;
  // The shop banner's pictures, served with the other public pictures.
  if (!exec("INSERT INTO public_pictures(flag, good_name, colour, width, height) VALUES "
            "('shop', 'shop-banner-open', 16341072, 320, 100), ('shop', 'shop-banner-old', 8421504, 320, 100), "
            "('shop', 'shop-banner-tea', 7048739, 320, 100)")) {
    return false;
  }
  for (const SeedGoods& seed : kShopSeed) {
    if (!addGoods(GoodsRecord{"", kPayeeMobileNo, seed.name, seed.priceFen}, shopPicture(seed.colour))) return false;
  }
  return true;
}

// Ignores any goodId passed in and returns the record with the one it made. The id depends on the
// row number, so the row goes in first with a null good_id, which UNIQUE permits, and is updated
// within the same transaction; no reader sees it without an id.
std::optional<GoodsRecord> PaymentStore::addGoods(GoodsRecord goods, const std::string& jpeg) {
  if (!exec("BEGIN IMMEDIATE")) return std::nullopt;
  Statement insert(db_, "INSERT INTO shop_goods(shop_id, name, price_fen, jpeg) VALUES (?, ?, ?, ?)");
  insert.bind(1, goods.shopId).bind(2, goods.name).bind(3, goods.priceFen).bindBlob(4, jpeg);
  bool ok = insert.step() == SQLITE_DONE;
  if (ok) {
    goods.goodId = shopGoodId(sqlite3_last_insert_rowid(db_));
    Statement id(db_, "UPDATE shop_goods SET good_id = ? WHERE id = ?");
    ok = id.bind(1, goods.goodId).bind(2, sqlite3_last_insert_rowid(db_)).step() == SQLITE_DONE;
  }
  if (!ok || !exec("COMMIT")) {
    // The message is copied before ROLLBACK, which would replace it on the connection.
    std::string reason = sqlite3_errmsg(db_);
    exec("ROLLBACK");
    lastError_ = reason;
    return std::nullopt;
  }
  return goods;
}

std::optional<GoodsPage> PaymentStore::shopGoods(const std::string& shopId, const std::string& nameContains,
                                                 int64_t offset, int pageSize) {
  // One more than a page tells whether this page is the last.
  Statement query(db_,
                  "SELECT good_id, shop_id, name, price_fen FROM shop_goods WHERE shop_id = ? "
                  "AND instr(name, ?) > 0 ORDER BY id LIMIT ? OFFSET ?");
  // The offset counts from 1: with pages of ten, offset 1 starts at the first match and offset 11
  // skips ten. An empty nameContains matches every name, as SQLite's instr then returns 1.
  query.bind(1, shopId).bind(2, nameContains).bind(3, static_cast<int64_t>(pageSize + 1)).bind(4, offset - 1);
  GoodsPage page;
  int rc;
  while ((rc = query.step()) == SQLITE_ROW) page.goods.push_back(shopRecord(query));
  if (rc != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  // With a page size of 10, eleven rows mean more follow and the eleventh is dropped; ten or
  // fewer, or none, make this the last page.
  page.last = page.goods.size() <= static_cast<size_t>(pageSize);
  if (!page.last) page.goods.pop_back();
  return page;
}

// A missing item and a failed query both come back as nothing, and lastError_ is not set for
// either.
std::optional<GoodsRecord> PaymentStore::goods(const std::string& goodId) {
  Statement query(db_, "SELECT good_id, shop_id, name, price_fen FROM shop_goods WHERE good_id = ?");
  if (query.bind(1, goodId).step() != SQLITE_ROW) return std::nullopt;
  return shopRecord(query);
}

std::optional<std::string> PaymentStore::goodsPicture(const std::string& goodId) {
  Statement query(db_, "SELECT jpeg FROM shop_goods WHERE good_id = ?");
  if (query.bind(1, goodId).step() != SQLITE_ROW) return std::nullopt;
  return query.blob(0);
}

bool PaymentStore::updateGoods(const GoodsRecord& goods, const std::optional<std::string>& jpeg) {
  // The numbered parameters let both statements share the first four bindings; only the one with a
  // picture has a fifth. Without a picture the stored JPEG stays.
  Statement update(db_, jpeg ? "UPDATE shop_goods SET name = ?1, price_fen = ?2, jpeg = ?5 WHERE good_id = ?3 AND shop_id = ?4"
                             : "UPDATE shop_goods SET name = ?1, price_fen = ?2 WHERE good_id = ?3 AND shop_id = ?4");
  update.bind(1, goods.name).bind(2, goods.priceFen).bind(3, goods.goodId).bind(4, goods.shopId);
  if (jpeg) update.bindBlob(5, *jpeg);
  if (update.step() != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return false;
  }
  // SQLite counts matched rows even when the values are unchanged, so false here means no such
  // item in that shop. lastError_ is not set in that case.
  return sqlite3_changes(db_) == 1;
}

bool PaymentStore::deleteGoods(const std::string& goodId, const std::string& shopId) {
  Statement remove(db_, "DELETE FROM shop_goods WHERE good_id = ? AND shop_id = ?");
  if (remove.bind(1, goodId).bind(2, shopId).step() != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return false;
  }
  return sqlite3_changes(db_) == 1;
}

// Inside settle's transaction: the payee (the shop's owner, the user paid by mobile
// number) gets an order of its own for the payment, paid at once, the order amount on
// its balance and an income record.
SettleResult PaymentStore::settlePayee(const Settlement& settlement) {
  const PaymentRecord& payment = settlement.payment;
  const OrderRecord& sold = payment.order;
  Statement insert(db_,
                   "INSERT INTO orders(customer_id, merchant_id, merchant_name, product_id, order_amt_fen, "
                   "real_amt_fen, order_desc, order_remark, mobile_no, pay_tool, partner_id, status, created_at) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '1', ?)");
  // The order belongs to the payee, and its real amount is the order amount, whatever the payer's
  // own real amount was.
  insert.bind(1, settlement.payeeCustomerId).bind(2, sold.merchantId).bind(3, sold.merchantName);
  insert.bind(4, sold.productId).bind(5, sold.orderAmtFen).bind(6, sold.orderAmtFen).bind(7, sold.orderDesc);
  insert.bind(8, sold.orderRemark).bind(9, sold.mobileNo).bind(10, sold.payTool).bind(11, sold.partnerId);
  insert.bind(12, payment.paidAt);
  if (insert.step() != SQLITE_DONE) return SettleResult::Failed;
  const int64_t row = sqlite3_last_insert_rowid(db_);
  char number[32];
  // The date's eight characters and the row in 12 digits: a paidAt starting "20150102" and row 57
  // give "20150102000000000057".
  std::snprintf(number, sizeof number, "%s%012lld", payment.paidAt.substr(0, 8).c_str(), static_cast<long long>(row));
  Statement id(db_, "UPDATE orders SET order_id = ? WHERE id = ?");
  if (id.bind(1, std::string(number)).bind(2, row).step() != SQLITE_DONE) return SettleResult::Failed;
  // An update that matches no account still ends in SQLITE_DONE, so the change count must be
  // checked too. Failure returns without a rollback here: undoing the order just inserted is left
  // to the holder of the transaction.
  Statement credit(db_, "UPDATE accounts SET available_fen = available_fen + ? WHERE customer_id = ?");
  if (credit.bind(1, sold.orderAmtFen).bind(2, settlement.payeeCustomerId).step() != SQLITE_DONE ||
      sqlite3_changes(db_) != 1) {
    return SettleResult::Failed;
  }
  Statement record(db_,
                   "INSERT INTO payments(order_id, customer_id, kind, pay_type, account, card_expiry, bank_name, "
                   "amount_fen, trans_log_no, paid_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // The income record keeps the payment's trans_log_no and time but points at the payee's own
  // order number.
  record.bind(1, std::string(number)).bind(2, settlement.payeeCustomerId).bind(3, std::string(kRecordIncome));
  record.bind(4, payment.payType).bind(5, payment.account).bind(6, payment.cardExpiry).bind(7, payment.bankName);
  record.bind(8, sold.orderAmtFen).bind(9, payment.transLogNo).bind(10, payment.paidAt);
  return record.step() == SQLITE_DONE ? SettleResult::Settled : SettleResult::Failed;
}

}  // namespace sim::payment
