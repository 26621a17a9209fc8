#pragma once
// The simulated payment service's records in one SQLite file: users with their login
// password (salted SHA-256), account balances in fen, bound bank cards and orders.
// A fresh file gets the schema and the demo user. Not thread-safe by itself: the
// service serialises every call.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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

  // Text of the last SQLite failure, for the log.
  const std::string& lastError() const { return lastError_; }

private:
  explicit PaymentStore(sqlite3* db) : db_(db) {}
  bool exec(const char* sql);
  bool createSchema(const std::string& createdAt);
  std::optional<UserRecord> userWhere(const char* column, const std::string& value);
  std::optional<UserRecord> insertUser(const UserRecord& user, const std::string& password,
                                       const std::string& createdAt);

  sqlite3* db_ = nullptr;
  std::string lastError_;
};

}  // namespace sim::payment
