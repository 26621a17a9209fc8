/*
 * Turns the JSON of red-envelope records into what the list and detail screens show.
 * twlRedEnvelopeRecordPage splits a reply into raw records, the received and sent row functions
 * reshape each into a flat JSON row, and the text and detail functions read only such rows. Absent
 * keys carry meaning: a row leaves out what its record lacked, and the readers test for that.
 * Amounts stay fen text inside the rows and become yuan only when formatted. The functions share
 * no state, so they can be called in any order once a row exists.
 */
#include "tarnwel/redenvelope/TWLRedEnvelopeRecords.h"
#include "kit/core/Json.h"

#include "kit/core/JsonValue.h"
#include "tarnwel/tools/TWLTool.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarnwel {

namespace {

// A member's text (a number as its text), empty when missing or neither.
std::string rerText(const nlohmann::json& object, const char* key) { return kit::jsonvalue::string(object, key); }

bool rerHas(const nlohmann::json& object, const char* key) {
  return object.is_object() && object.contains(key);
}

// Reads the leading number, so "12abc" gives 12. Text without a number, an infinity or a NaN gives
// 0, which keeps sums and formatted amounts finite for ordinary input.
double rerNumber(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(value)) return 0;
  return value;
}

std::string rerTwoDecimals(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// Fen text as yuan with two decimals, without the unit.
std::string rerYuanNumber(const std::string& fenText) {
  // Fractions of a fen are dropped: "1999.7" becomes 1999 and prints as 19.99. The small addition
  // keeps a value a hair under a whole fen, such as 1999.9999999, from losing that fen.
  const double fen = std::floor(rerNumber(fenText) + 0.000001);
  return rerTwoDecimals(fen / 100);
}

// The name is preferred, then the mobile number, each passed through its formatter; "土豪" stands in
// when both are empty.
std::string rerSenderName(const std::string& sponsorName, const std::string& sponsor) {
  if (!sponsorName.empty()) return TWLTool::fetchFormattedUserName(sponsorName);
  if (!sponsor.empty()) return TWLTool::fetchFormattedMobileNo(sponsor);
  return "土豪";
}

std::string rerMaskedReceiver(const nlohmann::json& object, const std::string& fallback) {
  const std::string name = rerText(object, "customername");
  if (!name.empty()) return TWLTool::fetchFormattedUserName(name);
  const std::string mobile = rerText(object, "mobileno");
  if (!mobile.empty()) return TWLTool::fetchFormattedMobileNo(mobile);
  return fallback;
}

// A date that does not convert leaves the key out instead of storing an empty text.
void rerSetDate(TWLRedEnvelopeRow& row, const std::string& source) {
  const std::string date = twlRedEnvelopeDate(source);
  if (!date.empty()) row["date"] = date;
}

std::string rerAmount(const nlohmann::json& object) {
  const std::string amount = rerText(object, "amount");
  return amount.empty() ? "0" : amount;
}

const nlohmann::json* rerArray(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it != object.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

std::string twlRedEnvelopeYuan(const std::string& fenText) { return rerYuanNumber(fenText) + "元"; }

// Takes exactly eight digits, so "20240315" gives "2024-03-15" and other shapes give "". The digit
// test must come before std::stoi, which throws on text without a number. A date already converted
// has ten characters and would come back empty, so convert only once.
std::string twlRedEnvelopeDate(const std::string& text) {
  if (text.size() != 8) return {};
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return {};
  const int month = std::stoi(text.substr(4, 2));
  const int day = std::stoi(text.substr(6, 2));
  if (month < 1 || month > 12 || day < 1 || day > 31) return {};
  return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
}

// The merchant id decides the row's type, "00" plain or "01" lucky. With another id the row gets
// no type, sender or date, only the receiver's name and the amount.
TWLRedEnvelopeRow twlRedEnvelopeReceivedRow(const nlohmann::json& record, const std::string& customerId) {
  TWLRedEnvelopeRow row = nlohmann::json::object();
  const std::string merchant = rerText(record, "merchantId");
  if (merchant == "0002000016") {
    row["type"] = "00";
    if (rerHas(record, "remark")) row["remark"] = rerText(record, "remark");
    rerSetDate(row, rerText(record, "localDate"));
    row["sendname"] = rerSenderName(rerText(record, "sponsorName"), rerText(record, "sponsor")) + "的红包";
  } else if (merchant == "0002000018") {
    row["type"] = "01";
    if (auto groups = rerArray(record, "listPackGroupBy")) row["listPackGroupBy"] = *groups;
    if (auto shares = rerArray(record, "listRedPack")) {
      row["listRedPack"] = *shares;
      // Looks for the user's own share by customer id. An empty id is kept from matching, as it
      // would equal the empty text of a share that names no receiver.
      const nlohmann::json* own = nullptr;
      for (const auto& share : *shares)
        if (!customerId.empty() && rerText(share, "reciever") == customerId) {
          own = &share;
          break;
        }
      // Without an own share the last one still supplies the sender's name, but the date is taken
      // only from an own share, since it is the day that share was received.
      const nlohmann::json* named = own ? own : (shares->empty() ? nullptr : &shares->back());
      if (named)
        row["sendname"] = rerSenderName(rerText(*named, "sponsorName"), rerText(record, "sponsor")) + "的红包";
      if (own) rerSetDate(row, rerText(*own, "recvdate"));
    }
  }
  row["minename"] = rerMaskedReceiver(record, "本人");
  row["amount"] = rerAmount(record);
  return row;
}

TWLRedEnvelopeRow twlRedEnvelopeSentRow(const nlohmann::json& record) {
  TWLRedEnvelopeRow row = nlohmann::json::object();
  const std::string merchant = rerText(record, "merchantId");
  if (merchant == "0002000017") {
    row["type"] = "01";
    row["status"] = "01";
    if (rerHas(record, "orderId")) row["orderId"] = rerText(record, "orderId");
    if (auto groups = rerArray(record, "listPackGroupBy")) {
      row["listPackGroupBy"] = *groups;
      // The group with status "2" gives the count taken, and a group with another status gives the
      // package's state. Groups {status 2, count 3} and {status 1, count 2} yield gotcount "3" and
      // packagestatus "1"; with no other group the state stays "2".
      std::string got = "0", status = "2";
      for (const auto& group : *groups) {
        if (!rerHas(group, "status")) continue;
        const std::string s = rerText(group, "status");
        if (s == "2")
          got = rerText(group, "count");
        else
          status = s;
      }
      row["gotcount"] = got;
      row["packagestatus"] = status;
    }
    if (auto shares = rerArray(record, "listRedPack")) {
      row["listRedPack"] = *shares;
      row["packagecount"] = std::to_string(shares->size());
    }
  } else if (merchant == "0002000016") {
    row["type"] = "00";
    row["status"] = "00";
    if (rerHas(record, "remark")) row["remark"] = rerText(record, "remark");
  }
  rerSetDate(row, rerText(record, "localDate"));
  row["sendname"] = rerSenderName(rerText(record, "sponsorName"), rerText(record, "sponsor")) + "的红包";
  row["minename"] = rerMaskedReceiver(record, "本人");
  row["amount"] = rerAmount(record);
  return row;
}

// Text that does not parse to an object yields a page without records. The records are passed on
// raw, for the caller to turn into rows.
TWLRedEnvelopeRecordPage twlRedEnvelopeRecordPage(const std::string& data) {
  TWLRedEnvelopeRecordPage page;
  const nlohmann::json parsed = kit::parseJson(data).value_or(nlohmann::json());
  if (!parsed.is_object()) return page;
  if (auto summary = parsed.find("summary"); summary != parsed.end())
    page.isLast = rerText(*summary, "isLast") == "1";
  if (auto records = rerArray(parsed, "resultBean"))
    for (const auto& record : *records) page.records.push_back(record);
  return page;
}

TWLRedEnvelopeListTexts twlRedEnvelopeReceivedTexts(const TWLRedEnvelopeRow& row) {
  TWLRedEnvelopeListTexts texts;
  const std::string type = rerText(row, "type");
  if (rerHas(row, "sendname"))
    texts.title = rerText(row, "sendname") + (type == "00" ? " (普通红包)" : type == "01" ? " (拼手气红包)" : "");
  texts.amount = twlRedEnvelopeYuan(rerText(row, "amount"));
  texts.date = rerText(row, "date");
  texts.status = "已领取";
  return texts;
}

TWLRedEnvelopeListTexts twlRedEnvelopeSentTexts(const TWLRedEnvelopeRow& row) {
  TWLRedEnvelopeListTexts texts;
  const std::string type = rerText(row, "type");
  if (type == "00") {
    texts.title = "普通红包";
  } else if (type == "01") {
    texts.title = "拼手气红包";
    // Both counts must be present, since they come from two different lists of the record. With 3
    // taken of 5 the title ends in "（3/5）".
    if (rerHas(row, "gotcount") && rerHas(row, "packagecount"))
      texts.title += "（" + rerText(row, "gotcount") + "/" + rerText(row, "packagecount") + "）";
  }
  texts.amount = twlRedEnvelopeYuan(rerText(row, "amount"));
  texts.date = rerText(row, "date");
  const std::string status = rerText(row, "status");
  if (status == "00") {
    texts.status = "已领完";
  } else if (status == "01") {
    const std::string package = rerText(row, "packagestatus");
    texts.status = package == "1" ? "未领完" : package == "2" ? "已领完" : package == "3" ? "已过期" : "";
  }
  return texts;
}

// Keeps the order of the rows. Received rows carry no packagestatus, so they do not pass this
// test.
std::vector<TWLRedEnvelopeRow> twlRedEnvelopeUnfinished(const std::vector<TWLRedEnvelopeRow>& all) {
  std::vector<TWLRedEnvelopeRow> open;
  for (const auto& row : all)
    if (rerText(row, "type") == "01" && rerText(row, "packagestatus") == "1") open.push_back(row);
  return open;
}

// A plain envelope is finished early with a single line made from the row itself. A lucky one is
// built from its groups, which give the state, and its shares, which give the lines and the total.
TWLRedEnvelopeDetail twlRedEnvelopeDetail(const TWLRedEnvelopeRow& row, bool sent, bool lucky) {
  TWLRedEnvelopeDetail detail;
  detail.date = rerText(row, "date");
  if (!lucky) {
    if (sent)
      detail.title = "普通红包";
    else if (rerHas(row, "sendname"))
      detail.title = rerText(row, "sendname") + " (普通红包)";
    detail.statusIcon = "redenvelope_list_send_out";
    detail.greeting = rerText(row, "remark");
    detail.lines.push_back({rerText(row, "minename"), rerText(row, "amount"), rerText(row, "date")});
    return detail;
  }
  detail.title = sent ? "拼手气红包" : rerText(row, "sendname") + " (拼手气红包)";
  const nlohmann::json* groups = rerArray(row, "listPackGroupBy");
  const nlohmann::json* openGroup = nullptr;
  if (groups) {
    // The first group whose status is not "2" stands for the shares still open; when there is
    // none, the envelope counts as fully taken.
    for (const auto& group : *groups)
      if (rerHas(group, "status") && rerText(group, "status") != "2") {
        openGroup = &group;
        break;
      }
    detail.packageStatus = openGroup ? rerText(*openGroup, "status") : "2";
    detail.statusIcon = detail.packageStatus == "1"   ? "redenvelope_list_send_remain"
                        : detail.packageStatus == "2" ? "redenvelope_list_send_out"
                        : detail.packageStatus == "3" ? "redenvelope_list_send_overdue"
                                                      : "";
  }
  detail.hidesAmounts = detail.packageStatus == "1";
  if (const nlohmann::json* shares = rerArray(row, "listRedPack")) {
    if (!shares->empty()) detail.greeting = rerText(shares->front(), "greets");
    double total = 0;
    for (const auto& share : *shares) {
      // The total covers all shares, but only those with status "2" get a line. Shares of 100, 250
      // and 150 fen with two taken give two lines and "已发3个，共5.00元".
      total += rerNumber(rerText(share, "amount"));
      if (rerText(share, "status") == "2")
        detail.lines.push_back(
            {rerMaskedReceiver(share, ""), rerAmount(share), twlRedEnvelopeDate(rerText(share, "recvdate"))});
    }
    const std::string totalText = rerTwoDecimals((total + 0.000001) / 100);
    detail.sentSummary = "已发" + std::to_string(shares->size()) + "个，共" + totalText + "元";
    if (sent) detail.amountStr = totalText;
    if (!sent && !rerText(row, "amount").empty())
      detail.rightSummary = "我领到" + rerYuanNumber(rerText(row, "amount")) + "元";
  }
  // The right-hand summary depends on the side: the receiver's own amount was set above, while the
  // sender sees what is left, so an open group with count "2" reads "有2个未领取".
  if (sent) {
    detail.remainingCount = openGroup ? rerText(*openGroup, "count") : "";
    detail.rightSummary = openGroup ? "有" + detail.remainingCount + "个未领取" : "全部领取";
    // Read from the row's packagestatus, which twlRedEnvelopeSentRow sets, and not from the group
    // found above.
    detail.offersPasswords = rerText(row, "packagestatus") == "1";
  }
  return detail;
}

}  // namespace tarnwel
