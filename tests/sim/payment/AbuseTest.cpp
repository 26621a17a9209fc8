// The payment simulator under abuse on loopback: a body sent in chunks past the body
// limit, idle connections held open while a user logs in, and what a stolen database
// file would give away.
#include "sim/TestCards.h"
#include "tests/sim/LoopbackConnection.h"
#include "tests/sim/payment/SimulatorFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

class AbuseTest : public testenv::SimulatorFixture {
protected:
  // Idle connections are held a long while, so that a login that had to wait for them
  // could not be answered before they are dropped, however slow the machine.
  AbuseTest() { readTimeout = std::chrono::seconds(60); }
};

// The server has not closed the connection: nothing to read yet, no end of stream.
bool stillOpen(int fd) {
  char byte;
  ssize_t n = recv(fd, &byte, 1, MSG_DONTWAIT);
  return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

TEST_F(AbuseTest, AChunkedBodyPastTheLimitIsRefused) {
  httplib::SSLClient http("127.0.0.1", simulator->port());
  http.set_ca_cert_path((testenv::keyFolder() / "ca.pem").c_str());
  http.enable_server_certificate_verification(true);
  // 20 MB in chunks of 64 KB, no length announced.
  const std::string chunk(64 * 1024, 'a');
  size_t sent = 0;
  auto result = http.Post(
      "/unifiedAction.do",
      [&](size_t, httplib::DataSink& sink) {
        if (sent >= 20u * 1024 * 1024) {
          sink.done();
          return true;
        }
        sent += chunk.size();
        return sink.write(chunk.data(), chunk.size());
      },
      "application/x-www-form-urlencoded");
  // Refused (413), or cut off before the whole body was taken: never read whole and answered.
  if (result) {
    EXPECT_EQ(result->status, 413);
  }
  EXPECT_EQ(loginDemo()["respCode"], "0000");
}

TEST_F(AbuseTest, IdleConnectionsDoNotHoldUpALogin) {
  std::vector<int> idle;
  for (int i = 0; i < 64; ++i) {
    int fd = simtest::loopbackConnection(simulator->port());  // sends nothing
    ASSERT_GE(fd, 0);
    idle.push_back(fd);
  }
  // The login is answered while every idle connection is still held open: it did not
  // wait for them to time out.
  EXPECT_EQ(loginDemo()["respCode"], "0000");
  int open = 0;
  for (int fd : idle) open += stillOpen(fd);
  EXPECT_EQ(open, 64);
  for (int fd : idle) close(fd);
}


class StoredSecretsTest : public testenv::SimulatorFixture {
protected:
  void SetUp() override {}
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("paysim-secrets-" + std::to_string(::getpid()));
  std::filesystem::path file = folder / "paysim.sqlite";
};

TEST_F(StoredSecretsTest, TheFileIsPrivateAndHoldsNoCardNumberNorFastPasswordHash) {
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  loginDemo();
  simulator->stop();

  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const sim::TestCard& card : sim::testCards())
    EXPECT_EQ(bytes.find(card.pan), std::string::npos) << "card " << card.pan << " in clear";
  const std::string hash = testenv::sqlText(file, "SELECT password_hash FROM users WHERE mobile_no = '13800138000'");
  EXPECT_TRUE(hash.starts_with("pbkdf2-sha256$")) << hash;

  // A file of an earlier version: one salted SHA-256, card numbers in clear. It is made
  // private, the password still logs in and its hash becomes a slow one, and the bank
  // accounts keep their balances under the cards' digests.
  const std::string salt = testenv::sqlText(file, "SELECT password_salt FROM users WHERE mobile_no = '13800138000'");
  const std::string input = salt + "123456";
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  ASSERT_EQ(EVP_Digest(input.data(), input.size(), md, &length, EVP_sha256(), nullptr), 1);
  std::string legacy;
  for (unsigned int i = 0; i < length; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", md[i]);
    legacy += two;
  }
  const sim::TestCard& card = sim::testCards().front();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const std::string sql = "UPDATE users SET password_hash = '" + legacy +
                          "' WHERE mobile_no = '13800138000'; DELETE FROM bank_accounts; "
                          "INSERT INTO bank_accounts(pan, balance_fen) VALUES ('" + card.pan + "', 4321);";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);

  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  loginDemo();
  simulator->stop();
  EXPECT_TRUE(testenv::sqlText(file, "SELECT password_hash FROM users WHERE mobile_no = '13800138000'").starts_with("pbkdf2-sha256$"));
  EXPECT_EQ(testenv::sqlText(file, "SELECT COUNT(*) FROM bank_accounts WHERE pan = '" + card.pan + "'"), "0");
  EXPECT_EQ(testenv::sqlText(file, "SELECT COUNT(*) FROM bank_accounts WHERE balance_fen = 4321"), "1");
}

TEST_F(StoredSecretsTest, PasswordsAreHashedWithTheConfiguredRoundsAndRaisedToThemAtLogin) {
  // Current guidance for PBKDF2-HMAC-SHA256 is 600 000 rounds; the suite lowers it.
  EXPECT_GE(sim::PaymentSimulatorOptions{}.passwordIterations, 600000);
  std::filesystem::create_directories(folder);
  const std::string query = "SELECT password_hash FROM users WHERE mobile_no = '13800138000'";
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  loginDemo();
  simulator->stop();
  EXPECT_TRUE(testenv::sqlText(file, query).starts_with("pbkdf2-sha256$1000$")) << testenv::sqlText(file, query);

  // A file hashed with fewer rounds than configured: the password still logs in and its
  // hash is made again with the configured rounds.
  passwordIterations = 3000;
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  loginDemo();
  simulator->stop();
  EXPECT_TRUE(testenv::sqlText(file, query).starts_with("pbkdf2-sha256$3000$")) << testenv::sqlText(file, query);
}

}  // namespace
