#pragma once
// Where the payment service is and the keys shared with it, from the configuration:
//   payment.host      host name or address          (default 127.0.0.1, the simulator)
//   payment.port      HTTPS port                     (default 7023)
//   payment.ca        PEM bundle of the trusted CAs  (default: the test CA)
//   payment.loginKey  PEM public key of the login-password blocks
//   payment.cardKey   PEM public key of the card-PIN blocks
//   payment.signKey   the 32-character signing key   (default: the simulator's)
// The defaults point at the simulator on loopback and the test keys that the set-up
// script generates. Nothing here is ever written to the log.
#include <filesystem>
#include <string>

namespace kit {
class Config;
}

namespace tarnwel {

struct PaymentSettings {
  std::string host = "127.0.0.1";
  int port = 7023;
  std::filesystem::path caBundle;
  std::filesystem::path loginKey;
  std::filesystem::path cardKey;
  std::string signKey = "tarnwelsimsignkey000000000000000";

  // The defaults above with the test keys of this build.
  static PaymentSettings defaults();
  static PaymentSettings fromConfig(const kit::Config& config);
  // The folder of the generated test keys and certificates.
  static std::filesystem::path testKeyFolder();

  // "https://<host>:<port>/unifiedAction.do"
  std::string endpoint() const;
};

}  // namespace tarnwel
