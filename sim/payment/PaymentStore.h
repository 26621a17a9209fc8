#pragma once
// The simulated payment service's records in one SQLite file: users with their login
// password (salted SHA-256), account balances in fen, bound bank cards and orders;
// the application content (client release, help pages, notices, pictures), payment
// devices, delivery addresses and password changes. A fresh file gets the schema, the
// demo user and the content; a file of an older schema is upgraded. Not thread-safe by
// itself: the service serialises every call.
#include "sim/payment/AccountRecords.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace sim::payment {

// The demo user made with a fresh file.
inline constexpr const char* kDemoMobileNo = "13800138000";
inline constexpr const char* kDemoPassword = "123456";

struct UserRecord {
  std::string customerId;
  std::string mobileNo;
  std::string userName;
  std::string realName;
  std::string customerName;
  std::string userType;    // "00" individual, "01" merchant, "02" public, "03" other
  std::string authenFlag;  // "0" not authenticated ... "3" approved, "4" failed, "5" photos uploading
  std::string checkRange;
  std::string remark;
  std::string vipLevel;
  std::string certPid;
  std::string customerAddr;
  std::string businessLicence;
  std::string authKey;
  int64_t dailyCashLimitFen = 0;
};

struct Balance {
  int64_t availableFen = 0;
  int64_t cashAvailableFen = 0;
};

struct OrderRecord {
  std::string orderId;  // made by the store
  std::string customerId;
  std::string merchantId;
  std::string merchantName;
  std::string productId;
  int64_t orderAmtFen = 0;
  int64_t realAmtFen = 0;
  std::string orderDesc;
  std::string orderRemark;
  std::string mobileNo;
  std::string payTool;
  std::string partnerId;
  std::string status;  // "0" created
  std::string createdAt;  // yyyyMMddHHmmss
};

class PaymentStore final {
public:
  // Opens or creates the file (":memory:" for a private in-memory store); nothing,
  // with the reason in error, when it cannot or the file holds an unknown schema.
  // createdAt (yyyyMMddHHmmss) stamps the demo records of a fresh file.
  static std::unique_ptr<PaymentStore> open(const std::string& path, const std::string& createdAt,
                                            std::string& error);
  ~PaymentStore();
  PaymentStore(const PaymentStore&) = delete;
  PaymentStore& operator=(const PaymentStore&) = delete;

  std::optional<UserRecord> userByMobile(const std::string& mobileNo);
  std::optional<UserRecord> userByCustomerId(const std::string& customerId);
  bool passwordMatches(const std::string& mobileNo, const std::string& password);

  // A new individual user with an empty balance; nothing when the mobile number is
  // taken or the write fails.
  std::optional<UserRecord> createUser(const std::string& mobileNo, const std::string& userName,
                                       const std::string& password, const std::string& createdAt);

  std::optional<Balance> balance(const std::string& customerId);

  // Stores the order and gives it its number: the creation date and the row number in
  // twelve digits. Nothing when the write fails.
  std::optional<OrderRecord> createOrder(OrderRecord order);
  std::optional<OrderRecord> order(const std::string& orderId);

  // Application content, payment devices, delivery addresses and password changes. A
  // list is nothing when the store cannot be read and empty when there is nothing in it.
  std::optional<ClientRelease> latestClientRelease();
  // A service setting ("helpVersion", "appPhone"); "" when it is not set.
  std::optional<std::string> setting(const std::string& name);
  std::optional<std::vector<HelpPage>> helpPages();
  std::optional<HelpPage> helpPage(const std::string& paramId);
  // The notices with a code above `after` that are in effect at `now`, oldest first.
  std::optional<std::vector<NoticeRecord>> noticesAfter(int64_t after, const std::string& now);
  std::optional<std::vector<PictureRecord>> pictures(const std::string& flag);
  std::optional<PictureRecord> picture(const std::string& name);
  std::optional<std::vector<DeviceRecord>> devices(const std::string& customerId);
  std::optional<std::vector<AddressRecord>> addresses(const std::string& customerId);
  // The customer's own address with that id; nothing for an unknown id or another's.
  std::optional<AddressRecord> address(int64_t id, const std::string& customerId);
  // Stores a new address (id 0) or changes the customer's own one. The customer has at
  // most one default: a new default clears the old one, and a customer's first address
  // is the default whatever its status. Nothing when the address is not the
  // customer's or the write fails.
  std::optional<AddressRecord> saveAddress(AddressRecord address, const std::string& at);
  // Deletes the customer's own address; when it was the default the oldest remaining
  // one becomes the default. False when there is no such address of the customer.
  bool deleteAddress(int64_t id, const std::string& customerId);
  // Replaces the login password and records the change ("change" by the user,
  // "retrieve" after a forgotten password).
  bool setPassword(const std::string& customerId, const std::string& password, const std::string& kind,
                   const std::string& at);

  // Text of the last SQLite failure, for the log.
  const std::string& lastError() const { return lastError_; }

private:
  explicit PaymentStore(sqlite3* db) : db_(db) {}
  bool exec(const char* sql);
  // Brings a file of an older schema version (0 for a new file) to the current one.
  bool upgradeSchema(const std::string& createdAt);
  bool createUserSchema(const std::string& createdAt);
  bool createContentSchema(const std::string& createdAt);
  std::optional<UserRecord> userWhere(const char* column, const std::string& value);
  std::optional<UserRecord> insertUser(const UserRecord& user, const std::string& password,
                                       const std::string& createdAt);

  sqlite3* db_ = nullptr;
  std::string lastError_;
};

}  // namespace sim::payment
