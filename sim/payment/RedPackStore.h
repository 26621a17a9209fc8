#pragma once
// The red envelopes the payment store keeps: one envelope per paid order of the normal
// ("0002000016") or lucky ("0002000017") red-envelope merchant, with its shares. A
// normal envelope has one share, received by its receiver when it is paid; a lucky one
// has 1 to 50 shares, each opened once by its password; what is left open 24 hours
// after the payment goes back to the sender.
#include <cstdint>
#include <string>
#include <vector>

namespace sim::payment {

inline constexpr const char* kRedPackNormalMerchantId = "0002000016";
inline constexpr const char* kRedPackLuckyMerchantId = "0002000017";
inline constexpr const char* kRedPackOpenMerchantId = "0002000018";
// A lucky envelope's shares can be opened for this long after the payment.
inline constexpr int64_t kRedPackLifetimeSeconds = 24 * 3600;

// One share as it is issued: its opening password ("" for a normal envelope) and amount.
struct RedPackShare {
  std::string password;
  int64_t amountFen = 0;
};

struct RedPackShareRecord {
  int64_t shareNo = 0;  // from 1, in issue order
  std::string password;
  int64_t amountFen = 0;
  std::string status;  // "1" open, "2" received, "3" expired
  std::string receiverId;
  std::string receiverName;
  std::string receiverMobile;
  std::string receivedAt;  // yyyyMMddHHmmss, "" while open
};

struct RedPackRecord {
  std::string orderId;
  std::string merchantId;
  std::string senderId;
  std::string senderName;
  std::string senderMobile;
  int64_t amountFen = 0;
  std::string greeting;
  std::string paidAt;  // yyyyMMddHHmmss, China time
  std::vector<RedPackShareRecord> shares;
  // In a page of received envelopes: the user's own share.
  int64_t ownShareNo = 0;
};

// One page of envelopes, newest first.
struct RedPackPage {
  std::vector<RedPackRecord> rows;
  bool last = true;
};

enum class RedPackOpen { Opened, WrongPassword, Taken, Expired, SameBatch, Failed };

}  // namespace sim::payment
