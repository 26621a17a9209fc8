// Red envelopes: the check of the normal ("0002000016") and lucky ("0002000017")
// envelope orders, the shares and passwords a paid lucky envelope makes, the wallet
// top-up by card, opening a share by its password ("CashRedPack", "0002000018"), the
// passwords of an own lucky envelope and the pages of sent and received envelopes.
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"
#include "sim/payment/RequestFields.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace sim::payment {
namespace {

// The 510x codes refuse an envelope order before payment, the 511x codes answer opening an
// envelope or asking for its passwords. Several texts repeat limits that the constants below
// enforce (50 shares, 50 characters, 1 yuan, 30 minutes), so a changed constant needs its text
// changed too.
inline constexpr ReplyCode kRpNoReceiver{"5101", "红包接收人未注册"};
inline constexpr ReplyCode kRpTooLittle{"5102", "红包金额不能少于1元"};
inline constexpr ReplyCode kRpBadCount{"5103", "红包数量是1-50"};
inline constexpr ReplyCode kRpShareTooLittle{"5104", "单个红包不能少于1元"};
inline constexpr ReplyCode kRpBadGreeting{"5105", "祝福语最多50个字"};
inline constexpr ReplyCode kRpWrongPassword{"5111", "红包密码不正确"};
inline constexpr ReplyCode kRpTaken{"5112", "该红包已被领取"};
inline constexpr ReplyCode kRpSameBatch{"5113", "同一批次的红包只能兑换一次"};
inline constexpr ReplyCode kRpExpired{"5114", "该红包已过期"};
inline constexpr ReplyCode kRpUnknown{"5115", "红包不存在"};
inline constexpr ReplyCode kRpPasswordLocked{"5116", "红包密码错误次数过多，请30分钟后再试"};
// The fifth wrong password is itself already answered with the lock code, not with "wrong
// password".
constexpr int kRpWrongPasswords = 5;
constexpr std::chrono::minutes kRpPasswordLockTime{30};
// The key under which wrong tries are kept; checking, counting and clearing must all use the same
// one, or the lock would never take effect.
constexpr const char* kRpPasswordGuard = "redpack-password";

// Amounts are in fen, so 100 is 1 yuan. The 64-bit type also makes `count * kRpMinShareFen` a
// 64-bit product.
constexpr int64_t kRpMinShareFen = 100;
constexpr int kRpMaxShares = 50;
constexpr size_t kRpMaxGreeting = 50;
constexpr int kRpPageSize = 10;

// The share count of a lucky order's remark "n|greeting"; 0 when it is malformed.
int rpShareCount(const std::string& remark) {
  // The text before the first bar must pass the digit check before std::stoi sees it, because stoi
  // throws on text that is no number. "5|Hello" gives 5; "51|Hello", "0|Hello" and a remark
  // without a bar give 0, which callers take as malformed.
  const size_t bar = remark.find('|');
  if (bar == std::string::npos || !allDigits(remark.substr(0, bar), 1, 2)) return 0;
  const int count = std::stoi(remark.substr(0, bar));
  return count >= 1 && count <= kRpMaxShares ? count : 0;
}

// A random number from OpenSSL, or nullopt when the generator fails. The callers then give up the
// whole issue, so no amount or password is made from the zero that `value` starts with.
std::optional<uint32_t> rpRandom() {
  uint32_t value = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) return std::nullopt;
  return value;
}

// The date part of a yyyyMMddHHmmss stamp.
std::string rpDate(const std::string& stamp) { return stamp.size() >= 8 ? stamp.substr(0, 8) : std::string(); }

// Counts the shares by status. The map keeps the groups sorted by status, and a status that no
// share has is left out instead of being listed with 0.
nlohmann::json rpShareGroups(const RedPackRecord& pack) {
  std::map<std::string, int> counts;
  for (const RedPackShareRecord& share : pack.shares) ++counts[share.status];
  nlohmann::json groups = nlohmann::json::array();
  for (const auto& [status, count] : counts) groups.push_back({{"status", status}, {"count", std::to_string(count)}});
  return groups;
}

// The shares of a lucky envelope, without their passwords.
nlohmann::json rpShareList(const RedPackRecord& pack) {
  nlohmann::json shares = nlohmann::json::array();
  for (const RedPackShareRecord& share : pack.shares) {
    shares.push_back({{"status", share.status},
                      {"reciever", share.receiverId},
                      {"recvdate", rpDate(share.receivedAt)},
                      {"amount", std::to_string(share.amountFen)},
                      {"customername", share.receiverName},
                      {"mobileno", share.receiverMobile},
                      {"sponsorName", pack.senderName},
                      {"greets", pack.greeting}});
  }
  return shares;
}

// Builds one row of the record pages. A normal envelope gives the same row to both sides; a lucky
// one shows the sender the whole amount, and the receiver only the amount of the share they
// opened.
nlohmann::json rpRecord(const RedPackRecord& pack, bool sent) {
  const bool normal = pack.merchantId == kRedPackNormalMerchantId;
  // Only a sent lucky envelope names its order (its passwords are asked by it); a
  // received record names no envelope.
  nlohmann::json record = {{"sponsorName", pack.senderName}, {"sponsor", pack.senderMobile}};
  // Points into `pack.shares`, so it is valid only while `pack` lives. It stays null when no share
  // has the own number, and a received record then shows amount 0 and empty names.
  const RedPackShareRecord* own = nullptr;
  for (const RedPackShareRecord& share : pack.shares) {
    if (share.shareNo == pack.ownShareNo) own = &share;
  }
  // A normal envelope is issued with exactly one share, so the first share is its receiver.
  // Returning here keeps the share lists out of its record.
  if (normal) {
    const RedPackShareRecord* receiver = pack.shares.empty() ? nullptr : &pack.shares.front();
    record["merchantId"] = kRedPackNormalMerchantId;
    record["amount"] = std::to_string(pack.amountFen);
    record["localDate"] = rpDate(pack.paidAt);
    record["remark"] = pack.greeting;
    record["customername"] = receiver ? receiver->receiverName : "";
    record["mobileno"] = receiver ? receiver->receiverMobile : "";
    return record;
  }
  // A received lucky envelope is listed under the opening merchant's id, not under the one it was
  // bought with.
  record["merchantId"] = sent ? kRedPackLuckyMerchantId : kRedPackOpenMerchantId;
  record["amount"] = std::to_string(sent ? pack.amountFen : (own ? own->amountFen : 0));
  if (sent) {
    record["orderId"] = pack.orderId;
    record["localDate"] = rpDate(pack.paidAt);
    record["customername"] = "";
    record["mobileno"] = "";
  } else {
    record["customername"] = own ? own->receiverName : "";
    record["mobileno"] = own ? own->receiverMobile : "";
  }
  record["listPackGroupBy"] = rpShareGroups(pack);
  record["listRedPack"] = rpShareList(pack);
  return record;
}

}  // namespace

// Returns the refusal to send, or nullopt when the order may go on, which includes orders that
// have nothing to do with envelopes. The first rule broken decides the reply code.
std::optional<std::string> PaymentService::redPackOrderRefusal(const ReceivedRequest& request,
                                                                const OrderRecord& order, Effects& effects) {
  if (order.merchantId == kRedPackNormalMerchantId) {
    std::optional<UserRecord> receiver =
        validMobile(order.orderDesc) ? store_->userByMobile(order.orderDesc) : std::nullopt;
    if (!receiver) return refuse(request, kRpNoReceiver, "orderDesc " + order.orderDesc, effects);
    if (order.orderAmtFen < kRpMinShareFen) return refuse(request, kRpTooLittle, "orderAmt", effects);
    // The limit is on characters, not bytes. A greeting whose characters cannot be counted is
    // refused like one that is too long.
    std::optional<size_t> length = characterCount(order.orderRemark);
    if (!length || *length > kRpMaxGreeting) return refuse(request, kRpBadGreeting, "orderRemark", effects);
    return std::nullopt;
  }
  if (order.merchantId == kRedPackLuckyMerchantId) {
    const int count = rpShareCount(order.orderRemark);
    if (count == 0) return refuse(request, kRpBadCount, "orderRemark " + order.orderRemark, effects);
    // Each share must be able to hold its minimum: 5 shares need at least 500 fen. issueRedPack
    // relies on the same rule when it sets the minimum aside.
    if (order.orderAmtFen < count * kRpMinShareFen) return refuse(request, kRpShareTooLittle, "orderAmt", effects);
    // A nonzero count proves there is a bar, so find() cannot fail here. Only the first bar
    // separates; later ones belong to the greeting and count towards its length.
    std::optional<size_t> length = characterCount(order.orderRemark.substr(order.orderRemark.find('|') + 1));
    if (!length || *length > kRpMaxGreeting) return refuse(request, kRpBadGreeting, "orderRemark", effects);
    return std::nullopt;
  }
  if (order.merchantId == kRedPackOpenMerchantId) {
    return refuse(request, kBadField, "red envelopes are opened by CashRedPack", effects);
  }
  return std::nullopt;
}

// A normal envelope is one share for its receiver. A lucky one of n shares gives each
// share 1.00 yuan and splits the rest at random (each share up to twice the mean of what
// is left); in demonstration runs (a fixed SMS code) the shares are even, the first ones
// taking the odd fen, and the passwords are HB000001, HB000002 ... in issue order.
// Otherwise a password is 8 random capital letters and digits, unique in the store.
bool PaymentService::issueRedPack(const OrderRecord& order, std::vector<RedPackShare>& shares) {
  // On false, `shares` may be partly filled and must not be used. An order that is no envelope
  // succeeds with an empty list.
  shares.clear();
  if (order.merchantId == kRedPackNormalMerchantId) {
    shares.push_back({"", order.orderAmtFen});
    return true;
  }
  if (order.merchantId != kRedPackLuckyMerchantId) return true;
  const int count = rpShareCount(order.orderRemark);
  // Checked again here because the code below divides by `count` and needs `whole` not to be
  // negative.
  if (count == 0 || order.orderAmtFen < count * kRpMinShareFen) return false;
  const bool demo = !options_.fixedSmsCode.empty();
  const int64_t whole = order.orderAmtFen - count * kRpMinShareFen;
  int64_t rest = whole;
  // The last share takes whatever is left, so the random shares add up to the order amount
  // exactly. In the even split, 1000 fen for 3 shares leaves `whole` at 700, and the shares become
  // 334, 333 and 333.
  for (int i = 0; i < count; ++i) {
    const int left = count - i;
    int64_t extra = rest;
    if (demo) {
      extra = whole / count + (i < whole % count ? 1 : 0);
    } else if (left > 1) {
      std::optional<uint32_t> draw = rpRandom();
      if (!draw) return false;
      // With 700 fen left for 3 shares the extra is drawn from 0 to 466. The + 1 includes the
      // upper bound and keeps the divisor from being zero once nothing is left.
      extra = std::min(rest, static_cast<int64_t>(*draw % static_cast<uint32_t>(2 * rest / left + 1)));
    }
    rest -= extra;
    shares.push_back({"", kRpMinShareFen + extra});
  }
  // Exactly 32 characters, without I, O, 0 and 1, which are easily misread. The `% 32` below
  // depends on that length, and as 32 divides the range of a 32-bit draw, each character is
  // equally likely.
  static const char* alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::optional<bool> taken;
  // Demonstration serials go on from the number of passwords already in the store: with 7 there,
  // the next is HB000008. Random passwords do not use the serial.
  std::optional<int64_t> issued = demo ? store_->redPackPasswordCount() : std::optional<int64_t>(0);
  if (!issued) return false;
  int64_t serial = *issued;
  for (RedPackShare& share : shares) {
    // A collision leads to a new try, and in demonstration runs the serial moves on with each one.
    // After 100 collisions the password is left empty, which fails the issue below.
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (demo) {
        char text[32];
        std::snprintf(text, sizeof text, "HB%06lld", static_cast<long long>(++serial));
        share.password = text;
      } else {
        share.password.clear();
        for (int c = 0; c < 8; ++c) {
          std::optional<uint32_t> draw = rpRandom();
          if (!draw) return false;
          share.password += alphabet[*draw % 32];
        }
      }
      bool repeated = false;
      // The store is not given this batch's passwords here, so repeats within the batch have to be
      // looked for separately.
      for (const RedPackShare& other : shares) repeated = repeated || (&other != &share && other.password == share.password);
      taken = store_->redPackPasswordTaken(share.password);
      // No answer from the store is not the same as "free": the issue stops, since uniqueness
      // could not be confirmed.
      if (!taken) return false;
      if (!*taken && !repeated) break;
      share.password.clear();
    }
    if (share.password.empty()) return false;
  }
  return true;
}

// Lists the passwords of all shares of the envelope, whatever their status, for its sender only.
std::string PaymentService::redPackCheckCode(const ReceivedRequest& request, const UserRecord& user,
                                             Effects& effects) {
  const std::string orderId = request.field("orderId");
  std::optional<RedPackRecord> pack = orderId.empty() ? std::nullopt : store_->redPack(orderId);
  // An unknown order, another user's envelope and a normal envelope all get the same reply code,
  // so it does not tell which case applied.
  if (!pack || pack->senderId != user.customerId || pack->merchantId != kRedPackLuckyMerchantId) {
    return refuse(request, kRpUnknown, "orderId " + orderId + " is no own paid lucky envelope", effects);
  }
  nlohmann::json passwords = nlohmann::json::array();
  for (const RedPackShareRecord& share : pack->shares) passwords.push_back(share.password);
  nlohmann::json data = {{"greets", pack->greeting}, {"resultBean", passwords}};
  effects.log.push_back("GetRedPackCheckCode 0000 " + orderId + " " + std::to_string(pack->shares.size()));
  return writeReply(request.code, kOk, {{"data", dataText(data)}});
}

// Opens the share that a password names, for the asking user. The lock is checked before the store
// is asked, so during a lock even a right password opens nothing.
std::string PaymentService::cashRedPack(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  if (request.field("merchantId") != kRedPackOpenMerchantId || request.field("productId") != "0000000000") {
    return refuse(request, kBadField, "merchantId or productId", effects);
  }
  const std::string password = request.field("checkCode");
  // Wrong passwords are counted per user: five lock the opening of envelopes for half
  // an hour, so that passwords cannot be tried one after another.
  if (guardLocked(kRpPasswordGuard, user.customerId)) {
    return refuse(request, kRpPasswordLocked, user.mobileNo + " may not open envelopes now", effects);
  }
  const int64_t nowEpoch = epochMs() / 1000;
  // Filled by the store and read only after the outcome Opened.
  RedPackShareRecord opened;
  const RedPackOpen outcome = store_->openRedPack(user.customerId, password, nowEpoch, stamp(), opened);
  // A wrong password adds to the count, and a store failure leaves it as it is, since it says
  // nothing about the password. The other outcomes, refusals such as Taken or Expired included,
  // set the count back.
  if (outcome == RedPackOpen::WrongPassword) {
    const int wrong = countWrongTry(kRpPasswordGuard, user.customerId, kRpWrongPasswords, now() + kRpPasswordLockTime);
    if (wrong >= kRpWrongPasswords) return refuse(request, kRpPasswordLocked, "wrong passwords, locked", effects);
  } else if (outcome != RedPackOpen::Failed) {
    clearWrongTries(kRpPasswordGuard, user.customerId);
  }
  // Only Opened leaves the switch; every other outcome returns its own refusal.
  switch (outcome) {
    case RedPackOpen::WrongPassword: return refuse(request, kRpWrongPassword, "no share " + password, effects);
    case RedPackOpen::Taken: return refuse(request, kRpTaken, password, effects);
    case RedPackOpen::SameBatch: return refuse(request, kRpSameBatch, password, effects);
    case RedPackOpen::Expired: return refuse(request, kRpExpired, password, effects);
    case RedPackOpen::Failed:
      return refuse(request, kSystemError, "cannot open the share: " + store_->lastError(), effects);
    case RedPackOpen::Opened: break;
  }
  effects.log.push_back("CashRedPack 0000 " + user.mobileNo + " " + yuanText(opened.amountFen));
  // The reply gives the amount in fen, while the log line above uses the yuan text.
  return writeReply(request.code, kOk, {{"orderAmt", std::to_string(opened.amountFen)}});
}

// One method serves both directions: "GetRedPackRecordOut" lists sent envelopes, any other code
// routed here lists received ones.
std::string PaymentService::redPackRecords(const ReceivedRequest& request, const UserRecord& user,
                                           Effects& effects) {
  const bool sent = request.code == "GetRedPackRecordOut";
  const std::string offsetText = request.field("offset");
  // The digit check runs first because std::stoll throws on other text. Callers count from 1 and
  // the store from 0, so offset "1" is passed on as 0 and "0" is refused.
  if (!allDigits(offsetText, 1, 9) || std::stoll(offsetText) < 1) {
    return refuse(request, kBadField, "offset " + offsetText, effects);
  }
  // Overdue envelopes are expired before the page is read, so that the statuses it shows fit the
  // present moment. If that fails, the request is refused instead of answered with outdated
  // statuses.
  if (!store_->expireRedPacks(epochMs() / 1000)) {
    return refuse(request, kSystemError, "cannot expire envelopes: " + store_->lastError(), effects);
  }
  std::optional<RedPackPage> page =
      store_->redPackRecords(user.customerId, sent, std::stoll(offsetText) - 1, kRpPageSize);
  if (!page) return refuse(request, kSystemError, "cannot read the envelopes: " + store_->lastError(), effects);
  nlohmann::json rows = nlohmann::json::array();
  for (const RedPackRecord& pack : page->rows) rows.push_back(rpRecord(pack, sent));
  nlohmann::json data = {{"summary", {{"isLast", page->last ? "1" : "0"}}}, {"resultBean", rows}};
  effects.log.push_back(request.code + " 0000 " + user.mobileNo + " offset " + offsetText + ": " +
                        std::to_string(page->rows.size()));
  return writeReply(request.code, kOk, {{"data", dataText(data)}});
}

}  // namespace sim::payment
