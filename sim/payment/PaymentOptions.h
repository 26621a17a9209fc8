#pragma once
// Settings of the simulated payment service.
#include "sim/PartnerMemberToken.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace sim {

// The shared sign key the client uses unless its configuration names another.
inline constexpr const char* kDefaultPaymentSignKey = "tarnwelsimsignkey000000000000000";
// The key of the digest under which the store keeps a card's bank account, unless the
// configuration names another.
inline constexpr const char* kDefaultCardDigestKey = "tarnwelsimcardkey000000000000000";

// Rounds of PBKDF2-HMAC-SHA256 over a login password: what current guidance asks for
// that digest. A login or registration spends about half a second on it.
inline constexpr int kDefaultPasswordIterations = 600000;
// Few rounds, for test suites and scripted runs that log in hundreds of times: never for
// a store that keeps real passwords.
inline constexpr int kFastPasswordIterations = 1000;

struct PaymentSimulatorOptions {
  // Holds server.pem and server.key (the HTTPS certificate) and login-private.pem and
  // card-private.pem (the keys of the password and PIN blocks).
  std::filesystem::path keyFolder;
  // The SQLite file; ":memory:" keeps everything in memory for one run.
  std::string databasePath = ":memory:";
  // 32 lower-case ASCII letters and digits, shared with the client.
  std::string signKey = kDefaultPaymentSignKey;
  // The store keeps no card number in clear: a card's bank account is found by the
  // HMAC-SHA256 of its number under this key, a payment keeps the number masked.
  std::string cardDigestKey = kDefaultCardDigestKey;
  // Rounds of PBKDF2 over each login password stored; a stored hash of fewer rounds is
  // replaced at its next successful login.
  int passwordIterations = kDefaultPasswordIterations;
  // A session ends when it has not been used for this long.
  std::chrono::seconds tokenLifetime{30 * 60};
  // The key shared with the stock partner: the partner member tokens handed out when the
  // partner's service is opened are made under it (sim/PartnerMemberToken.h).
  std::string partnerMemberKey = kDefaultPartnerMemberKey;
  // For demonstrations and scripted runs: every SMS code issued is this one (a payment
  // code, of four digits, its first four); empty: a fresh random code each time.
  std::string fixedSmsCode;
  // How long the review of a complete set of identity photos takes on the service's
  // clock before it is approved or refused.
  std::chrono::milliseconds reviewDelay{5000};
  // A fault for tests: every reply to this request code that the service carried out
  // (respCode "0000", the change committed) is lost on the way, as when the connection
  // breaks just after the commit. Empty: every reply is sent.
  std::string dropReplyAfter;
  // While a file of this name exists the service is down: every request's connection is
  // closed before the request is read or anything is answered. Empty: never.
  std::string outageFile;
  // Each connection has a worker of its own, up to this many at once: idle or slow
  // connections, each holding one until its read or its request times out, do not keep
  // others waiting. Beyond them a new connection takes the worker of the one that has
  // been sending its request longest, or is refused at once.
  size_t mostConnections = 1024;
  // A connection that sends nothing for this long is closed; until then it holds one of
  // the server's workers, of which there are enough for many such connections.
  std::chrono::seconds readTimeout{5};
  // A connection must send each request's head and body within this long, counted from
  // its opening or from the reply to its previous request, or it is closed: a client
  // that sends a header line now and then holds its worker no longer. A picture upload
  // of a few megabytes on a slow mobile line takes well under it.
  std::chrono::milliseconds requestTimeout{30000};
  // An envelope whose transDate and transTime (China time) are further than this from
  // the service's clock is refused, and so is a device's trace number seen again on the
  // same date while its envelope is within this window.
  std::chrono::seconds envelopeWindow{10 * 60};
  // The credit-card manager web app's id and client secret, shared with the client.
  std::string creditManagerAppId = "3f9c0d7e1b2a64c8f5e0d3b7a91c6e42";
  std::string creditManagerSecret = "bremsol";
  // The code a wealth red envelope's order is paid with from the promotion funds, in
  // place of a password and an SMS code; shared with the client, never logged.
  std::string wealthEnvelopeCode = "5820";
  // The digest a client sends with the marker "goodPic" when a changed goods item keeps
  // its picture (32 upper-case hexadecimal digits, shared with the client).
  std::string unchangedPictureDigest = "B87B6503C1A224CEB69CD40F9D4C5267";
  // The service's clock; the system clock when empty. Tests pass their own.
  std::function<std::chrono::system_clock::time_point()> clock;
  // For tests: called on a request's thread while it hashes a password, which it does
  // without the service's lock.
  std::function<void()> whileHashing;

  // The defaults with few PBKDF2 rounds (kFastPasswordIterations).
  static PaymentSimulatorOptions withFastPasswords() {
    PaymentSimulatorOptions options;
    options.passwordIterations = kFastPasswordIterations;
    return options;
  }
};

}  // namespace sim
