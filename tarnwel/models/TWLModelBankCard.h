#pragma once
// A bank card of the withdrawal account list, from one row of a reply.
#include "tarnwel/service/Fields.h"

#include <string>
#include <string_view>

namespace tarnwel {

struct TWLModelBankCard {
  std::string cardIdx;
  std::string cardUserName;
  std::string cardProv;
  std::string cardCity;
  std::string cardBankName;  // "" when the row's bank name is empty or missing
  std::string cardBranchName;
  std::string cardCardNo;
  std::string cardTag;  // the remark, else the last four digits of the account
  std::string cardProvId;
  std::string bankCityId;
  std::string branchBankId;
  std::string bankId;
  std::string remark;
  std::string repaymentDate;

  static TWLModelBankCard cardWithDictionary(const Dictionary& row);
  // Eight comma-separated pieces: index, holder, province, city, bank, branch,
  // account, tag. Any other count gives an empty card.
  static TWLModelBankCard cardWithString(std::string_view text);
};

}  // namespace tarnwel
