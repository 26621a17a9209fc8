#pragma once
// Settings of the simulated stock partner API.
#include "sim/PartnerMemberToken.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace sim {

// The port and signing salts the stock module's client uses unless its configuration
// names others: the test environment's and the production one's.
inline constexpr int kDefaultPartnerPort = 7030;
inline constexpr const char* kDefaultPartnerSalt = "4817";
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
  // host token; when empty, a member whose token was made under memberKey.
  std::map<int32_t, std::string> members;
  // The key shared with the payment service, which hands out the members' tokens
  // (sim/PartnerMemberToken.h).
  std::string memberKey = kDefaultPartnerMemberKey;
  // Every day is a trading day and the market trades around the clock, so prices move
  // at any hour (demonstrations and script runs outside the exchange's hours).
  bool openAllHours = false;
  // When not empty, the SQLite file (write-ahead log, owner-only) that keeps the
  // members' data: every change is committed before it is answered, so it outlives the
  // run and a kill. When empty, the same database lives in memory for one run.
  std::string statePath;
  // A money request ("/withdraw", "/stock/buy", a sale, "/charge", "/charge/advance")
  // that repeats one carried out is refused ("REPEATED_REQUEST") and not carried out:
  // the same member, path and data within repeatWindow (long enough to catch a double
  // tap or a copy sent alongside, short enough that a person's second request of the
  // same amount a little later is carried out). The env's "transaction" is the client's
  // channel and names no request.
  std::chrono::seconds repeatWindow{5};
  // A request held up in the partner's front (the gateway every request passes, where
  // a request can wait while its client's wait runs out) reaches the service only within
  // this time of reaching the front; one held longer is dropped there, never carried
  // out. Nothing in a request says when it was sent (the envelope carries no time), so
  // this is what bounds how late a copy can land: a client that got no answer knows that
  // after this time, its own wait for an answer and a margin for the clocks, a request
  // still not shown never will be.
  std::chrono::seconds lateRequestLimit{5 * 60};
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
  // Each connection is served on a worker of its own, up to this many at once; beyond
  // them a new connection is answered at once that the service is busy (status 503,
  // "SYSTEM_BUSY") and closed.
  size_t mostConnections = 1024;
  // A client must have sent a request's head and body within this time, counted from
  // the connection's opening or from the reply to its previous request, or it is
  // closed: one that sends a header line now and then holds its worker no longer.
  std::chrono::milliseconds requestTimeout{30000};
  // While a file of this name exists the service is down: every request's connection is
  // closed before the request is carried out or anything is answered. Empty: never.
  std::string outageFile;
  // A slow disk under the state file: each turn of writing the queued changes waits this
  // long first. Every answer waits for its change to be written, so only a kill
  // meanwhile can show whether one went out early (tests). Zero: no wait.
  std::chrono::milliseconds slowStateWrites{0};
};

}  // namespace sim
