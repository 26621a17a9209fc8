// The utility bills of the payment store: the bills of the demo accounts, their
// settlement when a bill order is paid, and the help texts of the bill and payment
// pages.
#include "sim/payment/PaymentStore.h"
#include "sim/payment/SqlStatement.h"

namespace sim::payment {
namespace {

// Added to files of every schema version; IF NOT EXISTS and OR IGNORE keep what a file
// already holds (a bill paid in an earlier run stays paid).
const char* kBillSchema = R"sql(
CREATE TABLE IF NOT EXISTS bills(
  account TEXT PRIMARY KEY,
  unit_code TEXT NOT NULL,
  product_id TEXT NOT NULL,
  account_name TEXT NOT NULL,
  balance_fen INTEGER NOT NULL CHECK (balance_fen > 0),
  contract_no TEXT NOT NULL,
  paid_order_id TEXT NOT NULL DEFAULT '');
INSERT OR IGNORE INTO bills(account, unit_code, product_id, account_name, balance_fen, contract_no) VALUES
  ('0755001', '440301', '44030101', '张三', 5678, 'HT0001'),
  ('0755002', '440301', '44030101', '李四', 1230, '');
INSERT OR IGNORE INTO help_pages(param_id, title, body) VALUES
  ('TwapyMuch.info', '大额付款', '大额付款按交易金额的1%收取手续费，单笔最高35元，资金实时到达收款人账户。'),
  ('TwpayLittle.info', '小额付款', '小额付款按交易金额的0.49%收取手续费，适合日常小额转账。'),
  ('TwapySuper.info', '超级付款', '超级付款按交易金额的0.78%收取手续费，到账快捷。'),
  ('TwapyFree.info', '自由付', '自由付按交易金额的1.25%收取手续费，不限收款人类型。'),
  ('TwPay.info', '我要付款', '选择商户类型及商户名称，输入收款人手机号和金额，刷卡即可完成付款。'),
  ('MobileAccPay.info', '手机号付款', '使用账户余额向已注册用户付款，需验证登录密码和短信验证码。'),
  ('publicrecharge.info', '公共缴费', '支持部分城市的水费、电费和燃气费缴纳。缴费收取账单金额1%的手续费，缴费成功后一般在两个工作日内销账。'),
  ('pubreagreement.info', '自助缴费服务协议', '用户应核对户号、户名和缴费单位，确认无误后再付款。因用户提供的户号错误造成的损失由用户自行承担。');
)sql";

// The account field of a bill order's description (the third of its eight fields).
std::string billOrderAccount(const std::string& orderDesc) {
  size_t start = 0;
  for (int field = 0; field < 2; ++field) {
    start = orderDesc.find('|', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  const size_t end = orderDesc.find('|', start);
  return end == std::string::npos ? std::string() : orderDesc.substr(start, end - start);
}

}  // namespace

bool PaymentStore::createBillTables() {
  return execAtomically(kBillSchema);
}

std::optional<BillRecord> PaymentStore::bill(const std::string& account) {
  Statement query(db_,
                  "SELECT account, unit_code, product_id, account_name, balance_fen, contract_no, paid_order_id "
                  "FROM bills WHERE account = ?");
  int rc = query.bind(1, account).step();
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  BillRecord bill;
  bill.account = query.text(0);
  bill.unitCode = query.text(1);
  bill.productId = query.text(2);
  bill.accountName = query.text(3);
  bill.balanceFen = query.integer(4);
  bill.contractNo = query.text(5);
  bill.paidOrderId = query.text(6);
  return bill;
}

SettleResult PaymentStore::settleBill(const OrderRecord& order) {
  if (order.merchantId != kBillMerchantId) return SettleResult::Settled;
  Statement settle(db_, "UPDATE bills SET paid_order_id = ? WHERE account = ? AND paid_order_id = ''");
  if (settle.bind(1, order.orderId).bind(2, billOrderAccount(order.orderDesc)).step() != SQLITE_DONE)
    return SettleResult::Failed;
  if (sqlite3_changes(db_) == 1) return SettleResult::Settled;
  // Another order paid the bill first: this one must not charge it again.
  lastError_ = "the bill of order " + order.orderId + " is paid";
  return SettleResult::AlreadyPaid;
}

}  // namespace sim::payment
