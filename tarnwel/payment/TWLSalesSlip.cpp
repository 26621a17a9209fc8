#include "tarnwel/payment/TWLSalesSlip.h"

#include <utility>

namespace tarnwel {
namespace {

// A field as it goes on the slip: a "," inside it would split its line. The piece after
// it has no line code of its own: the print packer would take its first two bytes for
// one (so "商品,收款" prints "款" under a made-up code and "收" is lost), or refuse the
// whole slip when the piece is shorter than two bytes. It is printed as the full-width
// comma instead.
std::string slipField(const std::string& field) {
  std::string out;
  out.reserve(field.size());
  for (char c : field) {
    if (c == ',')
      out += "，";
    else
      out += c;
  }
  return out;
}

}  // namespace

std::string salesSlipText(const TWLModelTransaction& t) {
  std::string text =
      "11       中国银联POS签购单,11商户存根             请妥善保管,11,"
      "12       中国银联POS签购单,12持卡人存根           请妥善保管,12,";
  const std::pair<const std::string*, const std::string*> rows[] = {
      {&t.hostMerchantNameLabel, &t.hostMerchantName},
      {&t.acqMerchantIdLabel, &t.acqMerchantId},
      {&t.acqTermIdLabel, &t.acqTermId},
      {&t.operatorNumLabel, &t.operatorNum},
      {&t.accountLabel, &t.account},
      {&t.bankNameLabel, &t.bankName},
      {&t.acqBranchNameLabel, &t.acqBranchName},
      // The caption of the trade type with the second trade-type value.
      {&t.tradeTypeLabel, &t.tradeType2},
      {&t.validLabel, &t.valid},
      {&t.batchNoLabel, &t.batchNo},
      {&t.hostLogNoLabel, &t.hostLogNo},
      {&t.hostAuthCodeLabel, &t.hostAuthCode},
      {&t.dateLabel, &t.date},
      {&t.orderIdLabel, &t.orderId},
      {&t.hostRefNoLabel, &t.hostRefNo},
  };
  for (const auto& [caption, value] : rows) text += "00" + slipField(*caption) + " " + slipField(*value) + ",";
  text += "00" + slipField(t.amountLabel) + " RMB:" + slipField(t.amount);
  text += ",21持卡人签名,21,22";
  return text;
}

std::vector<std::string> salesSlipLines(const TWLModelTransaction& slip) {
  const std::string text = salesSlipText(slip);
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  for (;;) {
    const auto comma = text.find(',', start);
    if (comma == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

}  // namespace tarnwel
