/*
 * Fills a transaction from one of three sources: a list row, a receipt's info, or a sales slip's
 * print lines. The first two share the helpers that look a key up, cut its text at "|" and, for
 * amounts, turn fen into yuan; both also keep a copy of their source and take the branch name from
 * the signed-in user. The slip form uses neither the user nor the fen conversion, since its texts
 * are stored as printed.
 */
#include "tarnwel/models/TWLModelTransaction.h"

#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/tools/TWLTool.h"

#include <vector>

namespace tarnwel {

namespace {

// The result has at least one piece, even for an empty text, which is why the label can take piece
// 0 unchecked. The pieces are views into the text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

std::string entry(const Dictionary& row, std::string_view key) {
  auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}

// The looked-up text is a temporary that lasts until the call returns; the part comes back as its
// own string, so no view into it remains.
std::string value(const Dictionary& row, std::string_view key) { return TWLModelTransaction::splitString(entry(row, key)); }
std::string label(const Dictionary& row, std::string_view key) { return TWLModelTransaction::fetchLabel(entry(row, key)); }

// A value part in fen as yuan with two decimals; a value without a number reads as 0.
std::string yuan(const Dictionary& row, std::string_view key) {
  // An amount whose value part is "1250" becomes 12.50 yuan. A missing key or a text without "|"
  // has an empty value part and ends up as zero yuan.
  DecimalReading fen = readDecimal(value(row, key), 0, ExtraDigits::RoundHalfAway);
  return formatFenAsYuan(fen.overflow ? 0 : fen.value);
}

// Without user info or a real name in it the result is "", and the transaction is still built.
std::string signedInRealName() {
  const Dictionary* info = TWLTool::fetchUserInfo();
  if (!info) return {};
  auto it = info->find("realName");
  return it == info->end() ? std::string() : it->second;
}

}  // namespace

std::string TWLModelTransaction::splitString(std::string_view text) {
  std::vector<std::string_view> pieces = split(text, '|');
  // Pieces after the second are dropped: "a|b|c" gives "b".
  return pieces.size() < 2 ? std::string() : std::string(pieces[1]);
}

std::string TWLModelTransaction::fetchLabel(std::string_view text) { return std::string(split(text, '|')[0]); }

TWLModelTransaction TWLModelTransaction::transactionWithString(const Dictionary& row) {
  TWLModelTransaction t;
  t.totalMoney = yuan(row, "amount");
  t.money = yuan(row, "bizAmount");
  t.handlerFee = value(row, "fee");
  t.date = value(row, "localDate");
  t.apply = value(row, "transName");
  t.status = value(row, "status");
  // The same entry also fills `apply`, so for a list row the two are equal.
  t.transType = value(row, "transName");
  t.account = value(row, "account");
  t.branchId = value(row, "branchId");
  t.branchName = signedInRealName();
  t.localLogNo = value(row, "localLogNo");
  t.localTime = value(row, "localTime");
  t.merchantId = value(row, "merchantId");
  t.orderId = value(row, "orderId");
  t.signPic = value(row, "signPic");
  t.termId = value(row, "termId");
  t.payType = value(row, "payType");
  t.payTag = value(row, "payTag");
  t.data = row;
  return t;
}

TWLModelTransaction TWLModelTransaction::transactionWithInfo(const Dictionary& info) {
  TWLModelTransaction t;
  t.tradeType = value(info, "tradeType");
  t.tradeType2 = value(info, "tradeType2");
  t.valid = value(info, "valid");
  t.operatorNum = value(info, "operatorNum");
  t.hostAuthCode = value(info, "hostAuthCode");
  t.bankName = value(info, "bankName");
  t.date = value(info, "date");
  // A receipt's amount goes into `amount`; `money` and `totalMoney` stay empty here, the reverse
  // of a list row.
  t.amount = yuan(info, "amount");
  t.acqBranchName = value(info, "acqBranchName");
  t.bankNo = value(info, "bankNo");
  t.acqMerchantId = value(info, "acqMerchantId");
  t.acqTermId = value(info, "acqTermId");
  t.hostMerchantName = value(info, "hostMerchantName");
  t.batchNo = value(info, "batchNo");
  t.hostLogNo = value(info, "hostLogNo");
  t.hostRefNo = value(info, "hostRefNo");
  t.account = value(info, "account");
  t.orderId = value(info, "orderId");

  // The labels come from the same entries as the values above, read a second time for the piece
  // before "|". A key that is absent leaves both its value and its label "".
  t.tradeTypeLabel = label(info, "tradeType");
  t.validLabel = label(info, "valid");
  t.operatorNumLabel = label(info, "operatorNum");
  t.hostAuthCodeLabel = label(info, "hostAuthCode");
  t.bankNameLabel = label(info, "bankName");
  t.dateLabel = label(info, "date");
  t.amountLabel = label(info, "amount");
  t.acqBranchNameLabel = label(info, "acqBranchName");
  t.bankNoLabel = label(info, "bankNo");
  t.acqMerchantIdLabel = label(info, "acqMerchantId");
  t.acqTermIdLabel = label(info, "acqTermId");
  t.hostMerchantNameLabel = label(info, "hostMerchantName");
  t.batchNoLabel = label(info, "batchNo");
  t.hostLogNoLabel = label(info, "hostLogNo");
  t.hostRefNoLabel = label(info, "hostRefNo");
  t.accountLabel = label(info, "account");
  t.orderIdLabel = label(info, "orderId");

  t.branchName = signedInRealName();
  t.data = info;
  return t;
}

TWLModelTransaction TWLModelTransaction::transactionWithPringinfo(std::string_view printInfo) {
  TWLModelTransaction t;
  if (printInfo.empty()) return t;
  for (std::string_view line : split(printInfo, ',')) {
    // Only lines that start with "00" are read; the two characters are cut off before the label.
    if (line.size() < 2 || line.substr(0, 2) != "00") continue;
    // The value ends at the next space, so words after the second are not kept. A line with a
    // label but no space has no value and is skipped.
    std::vector<std::string_view> words = split(line.substr(2), ' ');
    if (words.size() < 2) continue;
    std::string_view name = words[0];
    std::string text(words[1]);
    // Labels must match exactly and unknown ones are ignored; a label that comes twice keeps its
    // last value. The printed amount fills both money fields unchanged, and the slip's merchant
    // number goes to `branchId`, not `merchantId`.
    if (name == "终端编号") t.termId = text;
    else if (name == "商户编号") t.branchId = text;
    else if (name == "商户名称") t.branchName = text;
    else if (name == "持卡人卡号") t.account = text;
    else if (name == "日期") t.date = text;
    else if (name == "时间") t.localTime = text;
    else if (name == "交易流水号") t.localLogNo = text;
    else if (name == "交易类型") t.transType = text;
    else if (name == "交易金额") t.money = t.totalMoney = text;
    else if (name == "订单号") t.orderId = text;
  }
  return t;
}

}  // namespace tarnwel
