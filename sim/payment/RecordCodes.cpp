// Transaction records: the user's paid orders of one kind, newest first, a page at a
// time before a date-and-time cursor ("GetTradeRecordIn2", "GetTradeRecordOut2",
// "GetTradeRecordDeaw2", "GetTradeRecordDetail2"; "GetTradeRecord" names the kind in
// its flag; the older codes without "2" answer the same). Every field of a record is
// a caption, "|", the value and "|". A withdrawal's record also carries its stage; a
// paid prepaid card's number and password are asked for by order ("GetCardPassword").
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"

#include <array>
#include <chrono>
#include <string_view>

namespace sim::payment {
namespace {

constexpr int kRecordsPerPage = 10;

// The merchants whose paid orders deliver a prepaid card with a number and a password:
// the gift cards of the denominations and the shopping card.
constexpr std::array<std::string_view, 6> kCardMerchants{"0002000006", "0002000007", "0002000008",
                                                         "0002000009", "0002000020", "0002000031"};

// A withdrawal's stages: 1 submitted, 2 with the bank, 3 arrived (4, failed, needs a
// person and does not happen here). A real-time withdrawal reaches the bank at once and
// arrives within two hours; a normal one goes to the bank within the hour and arrives
// the next day.
struct WithdrawalTimes {
  std::chrono::minutes toBank;
  std::chrono::minutes toArrival;
};
constexpr WithdrawalTimes kRealTimeWithdrawal{std::chrono::minutes(10), std::chrono::hours(2)};
constexpr WithdrawalTimes kNormalWithdrawal{std::chrono::hours(1), std::chrono::hours(24)};

bool digits(const std::string& text, size_t length) {
  if (text.size() != length) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The record kind a code asks for; "" when the code leaves it to the flag.
std::string kindOfCode(const std::string& code) {
  if (code == "GetTradeRecordIn2" || code == "GetTradeRecordIn") return kRecordIncome;
  if (code == "GetTradeRecordOut2" || code == "GetTradeRecordOut") return kRecordExpense;
  if (code == "GetTradeRecordDeaw2" || code == "GetTradeRecordDeaw") return kRecordWithdrawal;
  if (code == "GetTradeRecordDetail2" || code == "GetTradeRecordDetail") return kRecordService;
  return "";
}

bool isKind(const std::string& flag) {
  return flag == kRecordIncome || flag == kRecordExpense || flag == kRecordWithdrawal || flag == kRecordService;
}

// `digits` decimal digits drawn from a hexadecimal digest (after its "hmac:" mark).
std::string digitsOfDigest(const std::string& digest, size_t digits) {
  std::string out;
  for (size_t at = digest.find(':') + 1; at + 1 < digest.size() && out.size() < digits; at += 2)
    out += static_cast<char>('0' + std::stoi(digest.substr(at, 2), nullptr, 16) % 10);
  return out;
}

nlohmann::json recordRow(const PaymentRecord& paid, const std::string& signatureAddress) {
  const OrderRecord& order = paid.order;
  const bool byCard = paid.payType == "01";
  const bool collection = paid.kind == kRecordIncome;
  // An order that pays another user names the receiving account in its description; the
  // payer's number is the order's mobile number, on both sides' records.
  const bool toAnother = (isCollectionMerchant(order.merchantId) || paysMobileNumber(order.merchantId)) &&
                         order.orderDesc != order.mobileNo;
  std::string note = order.orderRemark.empty() ? order.orderDesc : order.orderRemark;
  if (note.empty()) note = byCard ? "刷卡支付" : "账户支付";
  return {
      {"orderId", captioned("订单号", order.orderId)},
      {"transName", captioned("交易名称", order.merchantName)},
      {"merchantId", captioned("商户编号", order.merchantId)},
      {"localDate", captioned("交易日期", paid.paidAt.substr(0, 8))},
      {"localTime", captioned("交易时间", paid.paidAt.size() == 14 ? paid.paidAt.substr(8) : "")},
      {"amount", captioned("交易金额", std::to_string(paid.amountFen))},
      {"bizAmount", captioned("订单金额", std::to_string(order.orderAmtFen))},
      {"fee", captioned("手续费", std::to_string(paid.amountFen - order.orderAmtFen))},
      {"realityAmount", captioned(collection ? "到账金额" : "实付金额",
                                  std::to_string(collection ? order.orderAmtFen : paid.amountFen))},
      {"payType", captioned("支付方式", paid.payType)},
      {"account", captioned("付款账户", byCard ? maskedCardNo(paid.account) : maskedMobileNo(paid.account))},
      {"account2", toAnother ? captioned("收款账户", order.orderDesc)
                             : captioned(collection ? "收款账户" : "充值账号", order.mobileNo)},
      {"mobileno", captioned("手机号码", order.mobileNo)},
      {"status", captioned("交易状态", "交易成功")},
      {"payTag", captioned("交易说明", note)},
      {"localLogNo", captioned("流水号", paid.transLogNo)},
      {"termId", captioned("终端编号", byCard ? kAcquirerTerminalId : "")},
      {"branchId", captioned("商户号", byCard ? kAcquirerMerchantId : "")},
      {"signPic", captioned("签名", paid.hasSignature ? signatureAddress : "")},
  };
}

}  // namespace

// The stage of a withdrawal at the service's clock, from when it was made.
int PaymentService::withdrawalStage(const PaymentRecord& withdrawal) const {
  const WithdrawalTimes& times = withdrawal.cashType == "1" ? kRealTimeWithdrawal : kNormalWithdrawal;
  if (withdrawal.paidAt <= stampOf(now() - times.toArrival)) return 3;
  if (withdrawal.paidAt <= stampOf(now() - times.toBank)) return 2;
  return 1;
}

// The number and password of the prepaid card a paid order of the user delivered. They
// are drawn from the order id under the service's card key, so the store keeps neither
// and the same order always shows the same card.
std::string PaymentService::cardPassword(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string orderId = request.field("orderId");
  std::optional<OrderRecord> order = orderId.empty() ? std::nullopt : store_->order(orderId);
  if (!order || order->customerId != user.customerId) return refuse(request, kOrderUnknown, "orderId " + orderId, effects);
  bool delivers = false;
  for (std::string_view merchant : kCardMerchants) delivers = delivers || merchant == order->merchantId;
  if (!delivers) return refuse(request, kOrderMismatch, "order " + orderId + " delivers no prepaid card", effects);
  if (!store_->payment(orderId)) return refuse(request, kOrderUnpaid, "order " + orderId + " has no payment", effects);
  const std::string cardNo = digitsOfDigest(store_->cardDigest("prepaid-card-number:" + orderId), 16);
  const std::string password = digitsOfDigest(store_->cardDigest("prepaid-card-password:" + orderId), 8);
  if (cardNo.size() != 16 || password.size() != 8) return refuse(request, kSystemError, "no card digest", effects);
  effects.log.push_back("GetCardPassword 0000 " + orderId);
  nlohmann::json data = {{"resultBean", {{"cardNo", cardNo}, {"cardPassword", password}}}};
  return writeReply(request.code, kOk, {{"data", dataText(data)}});
}

std::string PaymentService::tradeRecords(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  std::string kind = kindOfCode(request.code);
  const std::string flag = request.field("flag");
  if (kind.empty()) {
    if (!isKind(flag)) return refuse(request, kBadField, "flag " + flag, effects);
    kind = flag;
  } else if (request.hasField("flag") && flag != kind) {
    return refuse(request, kBadField, "flag " + flag + " for " + request.code, effects);
  }
  const std::string date = request.field("tradeRecordDate");
  const std::string time = request.field("tradeRecordTime");
  if (!digits(date, 8) || !digits(time, 6)) {
    return refuse(request, kBadField, "tradeRecordDate or tradeRecordTime malformed", effects);
  }
  std::optional<RecordPage> page = store_->records(user.customerId, kind, date + time, kRecordsPerPage);
  if (!page) return refuse(request, kSystemError, "cannot read the records: " + store_->lastError(), effects);
  nlohmann::json rows = nlohmann::json::array();
  for (const PaymentRecord& paid : page->rows) {
    nlohmann::json row = recordRow(paid, signatureAddress(paid.order.orderId, request.attribute("token")));
    if (paid.kind == kRecordWithdrawal) row["deawstatus"] = captioned("提现状态", std::to_string(withdrawalStage(paid)));
    rows.push_back(std::move(row));
  }
  nlohmann::json data = {{"summary", {{"isLast", page->last ? "1" : "0"}}},
                         {"sumAmount", std::to_string(page->totalFen)},
                         {"resultBean", rows}};
  effects.log.push_back(request.code + " 0000 " + user.mobileNo + " " + std::to_string(page->rows.size()) +
                        " before " + date + time);
  return writeReply(request.code, kOk, {{"data", dataText(data)}});
}

}  // namespace sim::payment
