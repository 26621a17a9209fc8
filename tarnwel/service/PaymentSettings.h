#pragma once
// Where the payment service is and the keys shared with it, from the configuration:
//   payment.host      host name or address          (default 127.0.0.1, the simulator)
//   payment.port      HTTPS port                     (default 7023)
//   payment.ca        PEM bundle of the trusted CAs  (default: the test CA)
//   payment.loginKey  PEM public key of the login-password blocks
//   payment.cardKey   PEM public key of the card-PIN blocks
//   payment.signKey   the 32-character signing key   (default: the simulator's)
//   payment.wealthEnvelopeCode  the code a wealth red envelope is paid with (default: the simulator's)
//   payment.unchangedPictureDigest  the digest of a kept goods picture (default: the simulator's)
//   payment.release   true: a release, which talks only with production values (default false)
// The defaults point at the simulator on loopback and the test keys that the set-up
// script generates. A release refuses to start while any of the CA, the two public keys
// or the signing key is still the test one. Nothing here is ever written to the log.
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
  // Stands for the password and SMS code when a wealth red envelope is paid from the
  // service's promotion funds; agreed with the service.
  std::string wealthEnvelopeCode = "5820";
  // The digest sent with the marker "goodPic" when a changed goods item keeps its
  // picture, agreed with the service (default: the upper-case MD5 of "goodPic").
  std::string unchangedPictureDigest = "B87B6503C1A224CEB69CD40F9D4C5267";
  // A release build (kTWLIsRelease): the test CA, test keys and the simulator's sign key
  // are refused.
  bool release = false;

  // The defaults above with the test keys of this build.
  static PaymentSettings defaults();
  static PaymentSettings fromConfig(const kit::Config& config);
  // The folder of the generated test keys and certificates.
  static std::filesystem::path testKeyFolder();

  // Why these settings cannot start the application: in a release, the message naming
  // each production value still left at its test one; empty when they can.
  std::string releaseProblem() const;

  // "https://<host>:<port>/unifiedAction.do"
  std::string endpoint() const;
};

}  // namespace tarnwel
