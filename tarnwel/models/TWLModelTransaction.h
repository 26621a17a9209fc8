#pragma once
// One transaction as the record list and the receipt screens show it. Server values
// are texts made of a display label, a "|" and the value; a list row reads the values,
// a receipt reads the values and their labels, and the slip constructor reads the
// comma-separated print lines of a sales slip.
#include "tarnwel/service/Fields.h"

#include <string>
#include <string_view>

namespace tarnwel {

struct TWLModelTransaction {
  std::string money;       // business amount in yuan, two decimals
  std::string date;
  std::string transNo;     // no constructor fills it
  std::string status;
  std::string apply;       // the transaction's name
  std::string orderNo;     // no constructor fills it
  std::string handlerFee;
  std::string totalMoney;  // total amount in yuan, two decimals
  Dictionary data;         // the source dictionary
  std::string branchId;
  std::string branchName;
  std::string localLogNo;
  std::string localTime;
  std::string merchantId;
  std::string signPic;
  std::string termId;
  std::string transType;
  std::string payType;
  std::string hostMerchantName;
  std::string acqMerchantId;
  std::string acqTermId;
  std::string account;
  std::string bankName;
  std::string bankNo;
  std::string acqBranchName;
  std::string tradeType;
  std::string tradeType2;
  std::string valid;
  std::string batchNo;
  std::string hostLogNo;
  std::string hostAuthCode;
  std::string operatorNum;
  std::string orderId;
  std::string hostRefNo;
  std::string amount;  // receipt: amount in yuan, two decimals

  std::string tradeTypeLabel, validLabel, operatorNumLabel, hostAuthCodeLabel, bankNameLabel, dateLabel,
      amountLabel, acqBranchNameLabel, bankNoLabel, acqMerchantIdLabel, acqTermIdLabel, hostMerchantNameLabel,
      batchNoLabel, hostLogNoLabel, hostRefNoLabel, accountLabel, orderIdLabel;
  std::string payTag;

  // The value part: the second piece of the text split at "|" ("" without a "|").
  static std::string splitString(std::string_view text);
  // The label part: the first piece (the whole text without a "|").
  static std::string fetchLabel(std::string_view text);

  // A row of the transaction list; the branch name is the signed-in user's real name.
  static TWLModelTransaction transactionWithString(const Dictionary& row);
  // A receipt, with a label for every field; the branch name as above.
  static TWLModelTransaction transactionWithInfo(const Dictionary& info);
  // A sales slip's print information: lines "00<label> <value>" separated by ",".
  static TWLModelTransaction transactionWithPringinfo(std::string_view printInfo);
};

}  // namespace tarnwel
