#pragma once
// The simulator's test fixture: a payment simulator on loopback with an in-memory
// store and its own clock, and a client that sends signed envelopes over HTTPS.
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentSimulator.h"

#include "tests/sim/payment/TestEnvelope.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testenv {

// One text value of a database file, read directly on a read-only connection ("" when
// the file, the row or the value is not there).
inline std::string sqlText(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string value;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
      value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return value;
}

inline constexpr const char* kKey = "tarnwelsimsignkey000000000000000";
inline constexpr const char* kDemo = "13800138000";

class SimulatorFixture : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(startSimulator(":memory:")) << simulator->lastError(); }

  bool startSimulator(const std::string& database) {
    sim::PaymentSimulatorOptions options;
    options.passwordIterations = passwordIterations;
    options.keyFolder = testenv::keyFolder();
    options.databasePath = database;
    options.tokenLifetime = std::chrono::minutes(10);
    options.dropReplyAfter = dropReplyAfter;
    options.readTimeout = readTimeout;
    options.requestTimeout = requestTimeout;
    options.fixedSmsCode = fixedSmsCode;
    options.clock = testenv::simulatorClock();
    options.whileHashing = whileHashing;
    options.mostConnections = mostConnections;
    options.outageFile = outageFile;
    simulator = std::make_unique<sim::PaymentSimulator>(options);
    simulator->onLog = [this](const std::string& line) {
      std::lock_guard lock(logMutex);
      log.push_back(line);
    };
    simulator->onSmsSent = [this](const std::string& mobileNo, const std::string& appType, const std::string& code) {
      std::lock_guard lock(smsMutex);
      sms.push_back(mobileNo + "/" + appType + "/" + code);
    };
    if (!simulator->start()) return false;
    client = std::make_unique<testenv::Client>(simulator->port());
    return true;
  }

  void advance(std::chrono::seconds d) { clockSeconds += d.count(); }

  Reply send(const Request& request) { return client->postXml(testenv::signedEnvelope(request, kKey)); }

  Request loginRequest(const std::string& mobile, const std::string& password) {
    Request r{.code = "UserLogin", .phone = mobile, .mobileNo = mobile};
    r.field("userName", mobile).field("password", r.passwordBlock(password));
    return r;
  }

  // A request of a signed-in user, carrying its session as the client does.
  Request asUser(const Reply& login, std::string code) {
    return Request{.code = std::move(code),
                   .phone = login.at("mobileNo"),
                   .token = login.at("token"),
                   .customerId = login.at("customerId"),
                   .mobileNo = login.at("mobileNo")};
  }

  Reply loginDemo() {
    Reply reply = send(loginRequest(kDemo, "123456"));
    EXPECT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    return reply;
  }

  // A newly registered user, signed in with the password "abc123"; not authenticated.
  Reply registerUser(const std::string& mobile) {
    Request code{.code = "GetMobileMac", .phone = mobile, .token = "0002", .mobileNo = mobile};
    code.field("appType", "UserRegister");
    EXPECT_EQ(send(code)["respCode"], "0000");
    Request r{.code = "UserRegister", .phone = mobile, .token = "0001", .mobileNo = mobile};
    r.field("userName", mobile).field("password", r.passwordBlock("abc123")).field("certType", "01");
    r.field("mobileMac", simulator->smsCode(mobile, "UserRegister").value_or("")).field("referrerMobileNo", "");
    EXPECT_EQ(send(r)["respCode"], "0000");
    return send(loginRequest(mobile, "abc123"));
  }

  // Registers a user who signs the agreement and sends the individual form with this
  // name and identity number; returns its session, signed in again.
  Reply namedUser(const std::string& mobile, const std::string& realName, const std::string& certPid) {
    Reply login = registerUser(mobile);
    const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(30, 'p');
    Request agreement = asUser(login, "UserSignatureUpload");
    agreement.field("longitude", "0").field("latitude", "0").field("merchantId", "0").field("orderId", "IDSIGN");
    agreement.field("signPicAscii", sim::payment::hexUpper(png)).field("picSign", md5Upper(png));
    EXPECT_EQ(send(agreement)["respCode"], "0000");
    Request form = asUser(login, "UserUpdateInfo");
    form.field("realName", realName).field("certPid", certPid).field("certType", "01");
    form.field("email", "named@tarnwel.example").field("userType", "00").field("merchantName", "");
    form.field("merchantAddres", "").field("businessLicence", "");
    EXPECT_EQ(send(form)["respCode"], "0000");
    return send(loginRequest(mobile, "abc123"));
  }

  // The simulator's fault switch and read time-out, set before SetUp.
  std::string dropReplyAfter;
  std::chrono::seconds readTimeout{5};
  std::chrono::milliseconds requestTimeout{30000};
  // Few PBKDF2 rounds keep the many logins of the suite fast (set before SetUp).
  int passwordIterations = sim::kFastPasswordIterations;
  // A fixed SMS code makes a demonstration run (set before SetUp).
  std::string fixedSmsCode;
  // Connections served at once (set before SetUp).
  size_t mostConnections = 1024;
  // The outage file of the console's service switches; none when empty.
  std::string outageFile;
  // Called while a request hashes a password (set before SetUp).
  std::function<void()> whileHashing;
  // The shared simulator clock, which dates the requests too; each test starts at
  // 2026-01-15 10:00:00 in China.
  std::atomic<int64_t>& clockSeconds = (testenv::simulatorSeconds = 1768442400, testenv::simulatorSeconds);
  std::unique_ptr<sim::PaymentSimulator> simulator;
  std::unique_ptr<testenv::Client> client;
  std::mutex smsMutex;
  std::vector<std::string> sms;
  // The simulator's log lines, in the order written.
  std::mutex logMutex;
  std::vector<std::string> log;
};

}  // namespace testenv
