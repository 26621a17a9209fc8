#pragma once
// The red-envelope records as the lists and their details show them: one record of
// "GetRedPackRecordIn"/"GetRedPackRecordOut" becomes a record row (a JSON object of
// texts, with the lucky envelope's share groups and shares copied), and the rows become
// the texts of the list rows and of the detail screens. All pure.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tarnwel {

using TWLRedEnvelopeRow = nlohmann::json;

// Fen as decimal text, shown in yuan: the integer part of (fen + 0.000001) over 100 with
// two decimals and "元" ("12345" gives "123.45元"; missing or not a number, "0.00元").
std::string twlRedEnvelopeYuan(const std::string& fenText);
// "yyyyMMdd" as "yyyy-MM-dd"; empty when the text is not such a date.
std::string twlRedEnvelopeDate(const std::string& yyyymmdd);

// The row of a received record; customerId is the signed-in user's, to find their share.
TWLRedEnvelopeRow twlRedEnvelopeReceivedRow(const nlohmann::json& record, const std::string& customerId);
// The row of a sent record.
TWLRedEnvelopeRow twlRedEnvelopeSentRow(const nlohmann::json& record);
// The rows of a reply's `data` text: its records, and whether its page is the last.
struct TWLRedEnvelopeRecordPage {
  std::vector<nlohmann::json> records;
  bool isLast = false;
};
TWLRedEnvelopeRecordPage twlRedEnvelopeRecordPage(const std::string& data);

// The texts of one list row.
struct TWLRedEnvelopeListTexts {
  std::string title;   // top left; empty when absent
  std::string amount;  // top right
  std::string date;    // bottom left; empty when absent
  std::string status;  // bottom right
};
TWLRedEnvelopeListTexts twlRedEnvelopeReceivedTexts(const TWLRedEnvelopeRow& row);
TWLRedEnvelopeListTexts twlRedEnvelopeSentTexts(const TWLRedEnvelopeRow& row);
// The sent rows still open: lucky, with shares not received yet.
std::vector<TWLRedEnvelopeRow> twlRedEnvelopeUnfinished(const std::vector<TWLRedEnvelopeRow>& all);

// What a detail screen shows of a row.
struct TWLRedEnvelopeDetailLine {
  std::string name, amount, date;  // amount in fen as text
};
struct TWLRedEnvelopeDetail {
  std::string title;
  std::string date;
  std::string greeting;
  std::string statusIcon;      // empty: none
  std::string packageStatus;   // lucky: "1", "2", "3" or empty
  std::vector<TWLRedEnvelopeDetailLine> lines;
  bool hidesAmounts = false;   // lucky, shares still open: "金额暂未公开"
  std::string sentSummary;     // lucky with shares: "已发%d个，共%@元"
  std::string rightSummary;    // lucky: "我领到%@元" or "有%@个未领取" / "全部领取"
  std::string amountStr;       // sent lucky: the total, "%.2f"
  std::string remainingCount;  // sent lucky
  bool offersPasswords = false;  // sent lucky: "重发密码"
};
TWLRedEnvelopeDetail twlRedEnvelopeDetail(const TWLRedEnvelopeRow& row, bool sent, bool lucky);

}  // namespace tarnwel
