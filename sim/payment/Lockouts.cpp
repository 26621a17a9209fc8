// Limits on guessing and on replaying: wrong passwords lock a login for a while, unused
// SMS codes for one number and purpose are spaced, and an envelope must be dated near the
// service's clock and carry a trace number its device has not used that date.
#include "sim/payment/PaymentService.h"

#include <chrono>

namespace sim::payment {
namespace {

// Five wrong passwords in a row lock the login for half an hour.
constexpr int kLockoutWrongPasswords = 5;
constexpr std::chrono::minutes kLoginLockTime{30};
// The client offers a new code 59 seconds after asking; an unused code's successor asked
// for sooner than this is refused.
constexpr std::chrono::seconds kSmsSpacing{50};
// The list of seen trace numbers is swept of expired ones every so many envelopes.
constexpr size_t kEnvelopeSweepEvery = 512;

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

std::optional<std::string> PaymentService::passwordRefusal(const ReceivedRequest& request, const std::string& mobileNo,
                                                           const std::string& given, ReplyCode wrongReply,
                                                           Effects& effects) {
  const auto moment = now();
  Strikes& strikes = passwordStrikes_[mobileNo];
  if (moment < strikes.lockedUntil) return refuse(request, kLoginLocked, mobileNo + " is locked", effects);
  if (store_->passwordMatches(mobileNo, given)) {
    passwordStrikes_.erase(mobileNo);
    return std::nullopt;
  }
  if (++strikes.wrong >= kLockoutWrongPasswords) {
    strikes.wrong = 0;
    strikes.lockedUntil = moment + kLoginLockTime;
    return refuse(request, kLoginLocked, "wrong password, " + mobileNo + " locked", effects);
  }
  return refuse(request, wrongReply, "wrong password " + std::to_string(strikes.wrong), effects);
}

std::optional<std::string> PaymentService::smsSpacingRefusal(const ReceivedRequest& request,
                                                             const std::string& mobileNo, const std::string& appType,
                                                             Effects& effects) {
  auto last = lastCodeAt_.find({mobileNo, appType});
  if (last == lastCodeAt_.end() || now() - last->second >= kSmsSpacing) return std::nullopt;
  return refuse(request, kSmsTooSoon, "a code for " + mobileNo + " " + appType + " was sent just now", effects);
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
  if (seenEnvelopes_.count(lockoutsEnvelopeKey(request)) != 0) {
    return refuse(request, kRepeatedEnvelope, "trace number " + request.field("transLogNo") + " seen before", effects);
  }
  return std::nullopt;
}

void PaymentService::rememberEnvelope(const ReceivedRequest& request) {
  std::optional<std::chrono::system_clock::time_point> dated =
      lockoutsChinaInstant(request.field("transDate"), request.field("transTime"));
  if (!dated) return;
  // Past the window the date check refuses the envelope anyway.
  seenEnvelopes_[lockoutsEnvelopeKey(request)] = *dated + options_.envelopeWindow;
  if (seenEnvelopes_.size() % kEnvelopeSweepEvery == 0) {
    const auto moment = now();
    std::erase_if(seenEnvelopes_, [moment](const auto& seen) { return seen.second < moment; });
  }
}

}  // namespace sim::payment
