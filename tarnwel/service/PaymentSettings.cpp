/*
 * Assembles the payment settings in layers: member initialisers, then the test key paths from
 * defaults, then the configured values from fromConfig. releaseProblem later compares the result
 * with a fresh defaults(), so a changed default also changes what a release refuses.
 */
#include "tarnwel/service/PaymentSettings.h"

#include "kit/core/Config.h"
#include "kit/core/Log.h"

#ifndef TARNWEL_TEST_KEYS_DIR
// Used when the build defines no folder; being relative, it depends on the process's working
// directory.
#define TARNWEL_TEST_KEYS_DIR "build/testkeys"
#endif

namespace tarnwel {

std::filesystem::path PaymentSettings::testKeyFolder() { return TARNWEL_TEST_KEYS_DIR; }

PaymentSettings PaymentSettings::defaults() {
  PaymentSettings s;
  std::filesystem::path keys = testKeyFolder();
  s.caBundle = keys / "ca.pem";
  s.loginKey = keys / "login-public.pem";
  s.cardKey = keys / "card-public.pem";
  return s;
}

PaymentSettings PaymentSettings::fromConfig(const kit::Config& config) {
  PaymentSettings s = defaults();
  s.host = config.string("payment.host", s.host);
  // Kept in 64 bits until the range check, so a large number cannot wrap into a valid port. 65535
  // passes; 0 or 70000 is logged and the default 7023 stays.
  int64_t port = config.integer("payment.port", s.port);
  if (port > 0 && port < 65536) {
    s.port = static_cast<int>(port);
  } else {
    kit::logError("payment", "payment.port is not a port number; using " + std::to_string(s.port));
  }
  s.caBundle = config.string("payment.ca", s.caBundle.string());
  s.loginKey = config.string("payment.loginKey", s.loginKey.string());
  s.cardKey = config.string("payment.cardKey", s.cardKey.string());
  s.signKey = config.string("payment.signKey", s.signKey);
  s.wealthEnvelopeCode = config.string("payment.wealthEnvelopeCode", s.wealthEnvelopeCode);
  s.unchangedPictureDigest = config.string("payment.unchangedPictureDigest", s.unchangedPictureDigest);
  s.release = config.boolean("payment.release", s.release);
  return s;
}

namespace {
// Two names of one file, or of one file that is not there yet.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  // Compares resolved paths, so "build/testkeys/../testkeys/ca.pem" still counts as the test CA;
  // the error_code overload reports failures without throwing.
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}
}  // namespace

std::string PaymentSettings::releaseProblem() const {
  if (!release) return {};
  const PaymentSettings test = defaults();
  std::string missing;
  // Collects every offending key, so one message names them all, such as "payment.ca,
  // payment.signKey". An empty value counts as offending too.
  auto need = [&missing](bool isTest, const char* key) {
    if (!isTest) return;
    missing += missing.empty() ? "" : ", ";
    missing += key;
  };
  need(caBundle.empty() || samePath(caBundle, test.caBundle), "payment.ca");
  need(loginKey.empty() || samePath(loginKey, test.loginKey), "payment.loginKey");
  need(cardKey.empty() || samePath(cardKey, test.cardKey), "payment.cardKey");
  need(signKey.empty() || signKey == test.signKey, "payment.signKey");
  if (missing.empty()) return {};
  return "payment.release is set, but these still hold the test value: " + missing +
         "; a release needs the production ones";
}

std::string PaymentSettings::endpoint() const {
  return "https://" + host + ":" + std::to_string(port) + "/unifiedAction.do";
}

}  // namespace tarnwel
