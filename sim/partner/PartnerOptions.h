#pragma once
// Settings of the simulated stock partner API.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace sim {

// The port and signing salts the stock module's client uses unless its configuration
// names others: the test environment's and the production one's.
inline constexpr int kDefaultPartnerPort = 7030;
inline constexpr const char* kDefaultPartnerSalt = "tarnwelpartnersalt";
inline constexpr const char* kDefaultPartnerProductionSalt = "Kv7%";

struct PartnerSimulatorOptions {
  // The salt appended to the data text before it is digested into the sign.
  std::string salt = kDefaultPartnerSalt;
  // Which of the partner's two environments the simulator plays: the production one
  // when true, the test one when false. Only the log lines show it.
  bool product = false;
  // How many stocks "/stocks" lists (the two indices come on top). At least 1.
  int stockCount = 3000;
  // Seeds the made-up stock list and the price walks: the same seed gives the same
  // stocks and, at the same clock times, the same prices.
  uint64_t seed = 20240607;
  // The service's clock; the system clock when empty. Tests pass their own.
  std::function<std::chrono::system_clock::time_point()> clock;
  // A session token ends when it has not been used for this long.
  std::chrono::seconds tokenLifetime{2 * 60 * 60};
  // The answer of "/trading/day"; when unset, Monday to Friday in China are trading
  // days. Prices move only in the trading hours of a trading day.
  std::optional<bool> tradingDay;
  // Prices take one step of their walk per this many seconds of trading time.
  std::chrono::seconds priceTick{3};
  // When not empty, "/refresh/session" accepts only these member ids, each with its
  // host token; when empty, any positive member id with a non-empty token.
  std::map<int32_t, std::string> members;
  // Every day is a trading day and the market trades around the clock, so prices move
  // at any hour (demonstrations and script runs outside the exchange's hours).
  bool openAllHours = false;
  // When not empty, the members' nicknames, favourites and scheme orders are read from
  // this file at start and written back after each change, so they outlive the run.
  std::string statePath;
  // The code every SMS of the card binding and the charges carries; when empty, each
  // SMS gets six random digits, written to the log.
  std::string smsCode;
  // Fault switches for tests and demonstrations. The path of a request ("%ld" standing
  // for a decimal id, as in "/mainOrder/%ld/sell") whose successful answer (the change
  // made) is lost: after dropReplyAfter the connection breaks once the headers are out,
  // after closeBeforeReply it is closed before any byte of the answer. Empty: every
  // answer is sent.
  std::string dropReplyAfter;
  std::string closeBeforeReply;
  // While a file of this name exists the service is down: every request's connection is
  // closed before the request is carried out or anything is answered. Empty: never.
  std::string outageFile;
};

}  // namespace sim
