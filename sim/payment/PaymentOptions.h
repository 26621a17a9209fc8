#pragma once
// Settings of the simulated payment service.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace sim {

// The shared sign key the client uses unless its configuration names another.
inline constexpr const char* kDefaultPaymentSignKey = "tarnwelsimsignkey000000000000000";

struct PaymentSimulatorOptions {
  // Holds server.pem and server.key (the HTTPS certificate) and login-private.pem and
  // card-private.pem (the keys of the password and PIN blocks).
  std::filesystem::path keyFolder;
  // The SQLite file; ":memory:" keeps everything in memory for one run.
  std::string databasePath = ":memory:";
  // 32 lower-case ASCII letters and digits, shared with the client.
  std::string signKey = kDefaultPaymentSignKey;
  // A session ends when it has not been used for this long.
  std::chrono::seconds tokenLifetime{30 * 60};
  // For demonstrations and scripted runs: every SMS code issued is this one; empty: a
  // fresh random code each time.
  std::string fixedSmsCode;
  // How long the review of a complete set of identity photos takes on the service's
  // clock before it is approved or refused.
  std::chrono::milliseconds reviewDelay{5000};
  // The service's clock; the system clock when empty. Tests pass their own.
  std::function<std::chrono::system_clock::time_point()> clock;
};

}  // namespace sim
