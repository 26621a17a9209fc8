/*
 * Parses a small configuration text and checks the values, defaults and log lines that Config
 * yields. Config::parse takes the text itself and Config::load a file path; both also take a map
 * of environment variables, which the tests fill by hand and whose entries win over the text. The
 * last test follows sensitive values through the log and describe(), where they must not show.
 */
#include "kit/core/Config.h"

#include "tests/kit/core/TempFolder.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

constexpr std::string_view kFile = R"(# Tarnwel configuration
payment.host = 127.0.0.1
payment.port=8443
  reader-timeout =  30
tls.verify = yes
update.url = http://example.invalid/app#v=2
signing.key = TEST-SIGNING-KEY-123
partner.salt = pepper-456
client-secret = s3cr3t-789

this line has no equals sign
= value-without-key
)";

TEST(Config, ReadsKeyValueLinesWithTypedGettersAndDefaults) {
  ::testing::internal::CaptureStderr();
  Config config = Config::parse(kFile, {});
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("line 11"), std::string::npos);
  EXPECT_NE(log.find("line 12"), std::string::npos);

  EXPECT_EQ(config.string("payment.host"), "127.0.0.1");
  EXPECT_EQ(config.integer("payment.port"), 8443);
  EXPECT_EQ(config.integer("reader-timeout"), 30);
  EXPECT_TRUE(config.boolean("tls.verify"));
  // The line splits at its first equals sign, and a '#' inside a value starts no comment, so the
  // address keeps "#v=2".
  EXPECT_EQ(config.string("update.url"), "http://example.invalid/app#v=2");
  EXPECT_EQ(config.string("missing", "fallback"), "fallback");
  EXPECT_EQ(config.integer("missing", 7), 7);
  EXPECT_TRUE(config.boolean("missing", true));
  EXPECT_FALSE(config.has("this line has no equals sign"));

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(config.integer("payment.host", -1), -1);  // not a number: the default, logged
  EXPECT_FALSE(config.boolean("payment.port", false));
  EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
}

TEST(Config, EnvironmentOverridesTheFile) {
  // Letters are upper-cased, and dots and hyphens both become underscores, so two different keys
  // can share one variable name.
  const std::pair<const char*, const char*> names[] = {
      {"payment.host", "TARNWEL_PAYMENT_HOST"}, {"reader-timeout", "TARNWEL_READER_TIMEOUT"}, {"x", "TARNWEL_X"}};
  for (const auto& [key, name] : names) EXPECT_EQ(Config::environmentName(key), name);

  testing::TempFolder folder;
  auto file = folder.write("tarnwel.conf", kFile);
  Config config = Config::load(file, {{"TARNWEL_PAYMENT_HOST", "10.0.0.8"},
                                      {"TARNWEL_READER_TIMEOUT", "5"},
                                      {"TARNWEL_NEW_FLAG", "on"}});
  EXPECT_EQ(config.string("payment.host"), "10.0.0.8");
  EXPECT_EQ(config.integer("reader-timeout"), 5);
  EXPECT_TRUE(config.boolean("new.flag"));  // set only in the environment
  EXPECT_EQ(config.integer("payment.port"), 8443);
}

TEST(Config, MissingFileGivesDefaultsAndTheEnvironment) {
  testing::TempFolder folder;
  ::testing::internal::CaptureStderr();
  Config config = Config::load(folder / "absent.conf", {{"TARNWEL_PAYMENT_PORT", "9000"}});
  EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
  // The variable beats the caller's default as well: 9000 is returned, not 8443.
  EXPECT_EQ(config.integer("payment.port", 8443), 9000);
  EXPECT_EQ(config.string("payment.host", "127.0.0.1"), "127.0.0.1");
}

TEST(Config, SecretsNeverAppearInTheDescriptionOrTheLog) {
  // The match ignores case and also finds the word inside a longer key, as in "RSA-PublicKey".
  for (const char* key : {"signing.key", "partner.salt", "client-secret", "RSA-PublicKey", "SALT"})
    EXPECT_TRUE(Config::isSecret(key)) << key;
  EXPECT_FALSE(Config::isSecret("payment.host"));

  ::testing::internal::CaptureStderr();
  // The appended line lacks an equals sign, so it is malformed. Its report must not quote the
  // line, because the value would go into the log with it.
  Config config = Config::parse(std::string(kFile) + "signing.key TEST-SIGNING-KEY-123\n",
                                {{"TARNWEL_PARTNER_SALT", "env-salt-000"}, {"TARNWEL_API_KEY", "env-key-111"}});
  std::string log = ::testing::internal::GetCapturedStderr();
  std::string text = config.describe();
  for (const char* secret : {"TEST-SIGNING-KEY-123", "pepper-456", "s3cr3t-789", "env-salt-000", "env-key-111"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
  EXPECT_NE(text.find("payment.host = 127.0.0.1\n"), std::string::npos);
  EXPECT_NE(text.find("signing.key = <hidden>"), std::string::npos);
  EXPECT_EQ(config.string("signing.key"), "TEST-SIGNING-KEY-123");  // readable, just never shown
  EXPECT_EQ(config.string("partner.salt"), "env-salt-000");
}

}  // namespace
}  // namespace kit
