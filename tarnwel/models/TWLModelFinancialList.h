#pragma once
// A wealth product of the product list, from one row of a reply. Amounts arrive in fen
// and are kept as yuan text with two decimals; the sold fraction and the sale ratio as
// fractions with ten decimals.
#include "tarnwel/service/Fields.h"

#include <string>

namespace tarnwel {

struct TWLModelFinancialList {
  std::string financialListproductTypeStr;      // product name
  std::string financialListExpectedRateNumber;  // expected annual return
  std::string financialListProgressNumber;      // sold fraction, 0 to 1
  std::string financialListTypeStateStr;
  std::string financialListTimeLimitNumberStr;  // minimum term
  std::string timeMaxTermNumberStr;             // maximum term
  std::string financialListSurplusStr;          // still for sale, yuan
  std::string productIdStr;
  std::string moneyFlowStr;  // minimum purchase
  std::string countDownStr;  // time to the start of sale
  std::string productPrice;  // the product's whole size, yuan
  std::string securityInfo;
  std::string financingInfo;
  std::string saleRatio;  // fraction
  std::string termType;
  std::string productDesc;
  std::string timesDesc;
  std::string redPacketFlag;

  // The sold fraction is (size - surplus) / size; a product of size 0 shows none sold.
  static TWLModelFinancialList financialList(const Dictionary& row);
  // Only the product name.
  static TWLModelFinancialList initWithFinancialList(const Dictionary& row);
};

}  // namespace tarnwel
