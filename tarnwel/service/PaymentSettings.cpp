#include "tarnwel/service/PaymentSettings.h"

#include "kit/core/Config.h"
#include "kit/core/Log.h"

#ifndef TARNWEL_TEST_KEYS_DIR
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
  return s;
}

std::string PaymentSettings::endpoint() const {
  return "https://" + host + ":" + std::to_string(port) + "/unifiedAction.do";
}

}  // namespace tarnwel
