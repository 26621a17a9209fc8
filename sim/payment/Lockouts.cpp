// Limits on guessing and on replaying: wrong passwords lock a login for a while, wrong
// PINs block a card, wrong identity digits and red-envelope passwords lock their user
// (and card), unused SMS codes for one number and purpose are spaced, codes to numbers
// without a session are limited per source and overall, and an envelope must be dated
// near the service's clock and carry a trace number its device has not used that date.
// Every count and instant is kept in the store, so a restart forgets none of them.
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"

#include <chrono>

namespace sim::payment {
namespace {

// Five wrong passwords in a row lock the login for half an hour.
constexpr int kLockoutWrongPasswords = 5;
constexpr std::chrono::minutes kLoginLockTime{30};
// Three wrong PINs block the card until the next day.
constexpr int kWrongPinsToBlock = 3;
// The client offers a new code 59 seconds after asking; an unused code's successor asked
// for sooner than this is refused.
constexpr std::chrono::seconds kSmsSpacing{50};
// SMS codes to numbers without a session (registration, a forgotten password): per
// source device and for all sources together, within one minute. A person registering
// asks for one or two; the whole service seldom sees more than a few a minute.
constexpr int64_t kSmsPerSourcePerMinute = 3;
constexpr int64_t kSmsOverallPerMinute = 30;
constexpr std::chrono::minutes kSmsRateWindow{1};
// The seen trace numbers and the SMS counts are swept of expired ones every so many
// envelopes.
constexpr int64_t kGuardSweepEvery = 512;

// Guard kinds in the store.
constexpr const char* kPasswordGuard = "password";
constexpr const char* kPinGuard = "pin";
constexpr const char* kSmsSentGuard = "sms-sent";
constexpr const char* kSmsSourceGuard = "sms-source";
constexpr const char* kSmsOverallGuard = "sms-overall";
constexpr const char* kTraceGuard = "trace";

int64_t lockoutsMs(std::chrono::system_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

// The instant that a transDate and transTime in China time name; nothing for a date or
// time that does not exist.
std::optional<std::chrono::system_clock::time_point> lockoutsChinaInstant(const std::string& date,
                                                                          const std::string& time) {
  using namespace std::chrono;
  if (date.size() != 8 || time.size() != 6) return std::nullopt;
  for (char c : date + time)
    if (c < '0' || c > '9') return std::nullopt;
  const year_month_day ymd{year(std::stoi(date.substr(0, 4))), month(static_cast<unsigned>(std::stoi(date.substr(4, 2)))),
                           day(static_cast<unsigned>(std::stoi(date.substr(6, 2))))};
  const int h = std::stoi(time.substr(0, 2));
  const int m = std::stoi(time.substr(2, 2));
  const int s = std::stoi(time.substr(4, 2));
  if (!ymd.ok() || h > 23 || m > 59 || s > 59) return std::nullopt;
  return sys_days(ymd) + hours(h) + minutes(m) + seconds(s) - hours(8);
}

std::string lockoutsEnvelopeKey(const ReceivedRequest& request) {
  return request.attribute("mobileSerialNum") + "|" + request.field("transDate") + "|" + request.field("transLogNo");
}

}  // namespace

std::chrono::system_clock::time_point PaymentService::startOfNextDay() const {
  // The service's day is China's (UTC+8).
  const auto moment = now();
  const auto sinceMidnight = (moment + std::chrono::hours(8)).time_since_epoch() % std::chrono::days(1);
  return moment - sinceMidnight + std::chrono::days(1);
}

bool PaymentService::guardLocked(const char* kind, const std::string& key) {
  std::optional<GuardRecord> record = store_->guard(kind, key);
  // A store that cannot tell keeps the lock: guessing is never let through by a failure.
  return !record || record->untilMs > epochMs();
}

int PaymentService::countWrongTry(const char* kind, const std::string& key, int most,
                                  std::chrono::system_clock::time_point lockUntil) {
  GuardRecord record = store_->guard(kind, key).value_or(GuardRecord{});
  const int count = static_cast<int>(++record.count);
  if (count >= most) record = GuardRecord{0, lockoutsMs(lockUntil)};
  store_->setGuard(kind, key, record);
  return count;
}

void PaymentService::clearWrongTries(const char* kind, const std::string& key) { store_->clearGuard(kind, key); }

std::optional<std::string> PaymentService::passwordRefusal(const ReceivedRequest& request, const std::string& mobileNo,
                                                           const std::string& given, ReplyCode wrongReply,
                                                           Effects& effects) {
  if (guardLocked(kPasswordGuard, mobileNo)) return refuse(request, kLoginLocked, mobileNo + " is locked", effects);
  // The slow hash is made without the service's lock; other requests go on meanwhile, and
  // a lock they set stands whatever this password is, so guesses sent at once gain nothing.
  std::optional<SaltedHash> kept = store_->storedPassword(mobileNo);
  std::string computed;
  if (kept) withoutLock(effects, [&] { computed = PaymentStore::hashLike(*kept, given); });
  if (guardLocked(kPasswordGuard, mobileNo)) return refuse(request, kLoginLocked, mobileNo + " is locked", effects);
  if (kept && store_->passwordMatches(mobileNo, *kept, computed, given)) {
    clearWrongTries(kPasswordGuard, mobileNo);
    return std::nullopt;
  }
  const int wrong = countWrongTry(kPasswordGuard, mobileNo, kLockoutWrongPasswords, now() + kLoginLockTime);
  if (wrong >= kLockoutWrongPasswords) {
    return refuse(request, kLoginLocked, "wrong password, " + mobileNo + " locked", effects);
  }
  return refuse(request, wrongReply, "wrong password " + std::to_string(wrong), effects);
}

std::optional<std::string> PaymentService::pinRefusal(const ReceivedRequest& request, const TestCard& card,
                                                      Effects& effects) {
  const std::string key = store_->cardDigest(card.pan);
  if (guardLocked(kPinGuard, key)) return refuse(request, kCardLocked, maskedCardNo(card.pan) + " is blocked", effects);
  switch (checkCardPin(request, card)) {
    case PinCheck::Unreadable:
      return refuse(request, kBadSecretBlock, "cardPassword unreadable or not bound to the order", effects);
    case PinCheck::Good: clearWrongTries(kPinGuard, key); return std::nullopt;
    case PinCheck::Wrong: break;
  }
  const int wrong = countWrongTry(kPinGuard, key, kWrongPinsToBlock, startOfNextDay());
  if (wrong < kWrongPinsToBlock) {
    return refuse(request, kWrongPin, "wrong PIN " + std::to_string(wrong) + " for " + maskedCardNo(card.pan), effects);
  }
  return refuse(request, kCardLocked, "wrong PIN, " + maskedCardNo(card.pan) + " blocked", effects);
}

std::optional<std::string> PaymentService::smsSpacingRefusal(const ReceivedRequest& request,
                                                             const std::string& mobileNo, const std::string& appType,
                                                             Effects& effects) {
  std::optional<GuardRecord> last = store_->guard(kSmsSentGuard, mobileNo + "|" + appType);
  if (!last) return refuse(request, kSystemError, "cannot read the SMS guards: " + store_->lastError(), effects);
  const int64_t spacingMs = std::chrono::duration_cast<std::chrono::milliseconds>(kSmsSpacing).count();
  if (last->untilMs == 0 || epochMs() - last->untilMs >= spacingMs) return std::nullopt;
  return refuse(request, kSmsTooSoon, "a code for " + mobileNo + " " + appType + " was sent just now", effects);
}

void PaymentService::noteSmsSent(const std::string& mobileNo, const std::string& appType) {
  store_->setGuard(kSmsSentGuard, mobileNo + "|" + appType, GuardRecord{0, epochMs()});
}

void PaymentService::forgetSmsSent(const std::string& mobileNo, const std::string& appType) {
  store_->clearGuard(kSmsSentGuard, mobileNo + "|" + appType);
}

std::optional<std::string> PaymentService::smsRateRefusal(const ReceivedRequest& request, Effects& effects) {
  // Counted per minute of the service's clock: one guard per source and minute, one per
  // minute for all.
  const int64_t nowMs = epochMs();
  const int64_t windowMs = std::chrono::duration_cast<std::chrono::milliseconds>(kSmsRateWindow).count();
  const std::string minute = std::to_string(nowMs / windowMs);
  const std::string source = request.attribute("mobileSerialNum") + "|" + minute;
  std::optional<GuardRecord> bySource = store_->guard(kSmsSourceGuard, source);
  std::optional<GuardRecord> overall = store_->guard(kSmsOverallGuard, minute);
  if (!bySource || !overall) {
    return refuse(request, kSystemError, "cannot read the SMS guards: " + store_->lastError(), effects);
  }
  if (bySource->count >= kSmsPerSourcePerMinute || overall->count >= kSmsOverallPerMinute) {
    return refuse(request, kSmsTooSoon,
                  "SMS codes without a session: " + std::to_string(bySource->count) + " from this source, " +
                      std::to_string(overall->count) + " in all this minute",
                  effects);
  }
  const int64_t windowEnd = (nowMs / windowMs + 1) * windowMs;
  store_->setGuard(kSmsSourceGuard, source, GuardRecord{bySource->count + 1, windowEnd});
  store_->setGuard(kSmsOverallGuard, minute, GuardRecord{overall->count + 1, windowEnd});
  return std::nullopt;
}

std::optional<std::string> PaymentService::envelopeRefusal(const ReceivedRequest& request, Effects& effects) {
  std::optional<std::chrono::system_clock::time_point> dated =
      lockoutsChinaInstant(request.field("transDate"), request.field("transTime"));
  if (!dated) return refuse(request, kMalformed, "transDate or transTime names no instant", effects);
  const auto moment = now();
  const auto apart = *dated > moment ? *dated - moment : moment - *dated;
  if (apart > options_.envelopeWindow) {
    return refuse(request, kEnvelopeOutOfTime,
                  "dated " + request.field("transDate") + request.field("transTime") + ", the service's clock " + stamp(),
                  effects);
  }
  std::optional<GuardRecord> seen = store_->guard(kTraceGuard, lockoutsEnvelopeKey(request));
  if (!seen) return refuse(request, kSystemError, "cannot read the trace numbers: " + store_->lastError(), effects);
  if (seen->untilMs != 0 && seen->untilMs >= lockoutsMs(moment)) {
    return refuse(request, kRepeatedEnvelope, "trace number " + request.field("transLogNo") + " seen before", effects);
  }
  return std::nullopt;
}

void PaymentService::rememberEnvelope(const ReceivedRequest& request) {
  std::optional<std::chrono::system_clock::time_point> dated =
      lockoutsChinaInstant(request.field("transDate"), request.field("transTime"));
  if (!dated) return;
  // Past the window the date check refuses the envelope anyway.
  store_->setGuard(kTraceGuard, lockoutsEnvelopeKey(request), GuardRecord{0, lockoutsMs(*dated + options_.envelopeWindow)});
  if (++envelopesSinceSweep_ >= kGuardSweepEvery) {
    envelopesSinceSweep_ = 0;
    const int64_t nowMs = epochMs();
    for (const char* kind : {kTraceGuard, kSmsSourceGuard, kSmsOverallGuard}) store_->sweepGuards(kind, nowMs);
  }
}

}  // namespace sim::payment
