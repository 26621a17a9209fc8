#pragma once
// The resend countdown of the SMS-code forms. Once a code has been asked for, the
// send control turns grey and a new code can be asked for only after 59 seconds: one
// second after the start it reads the resend text with "(59)", then counts down once a
// second to "(2)"; the tick at 59 seconds puts back the resend text in blue and the
// countdown is over. The account and payment forms write "     重新发送" (five blanks
// before it); the repayment and transfer SMS check writes "重新发送". While it counts it holds background running time from the system, so the
// count goes on while the application is in the background; the time is handed back
// when the count ends or the countdown goes away, never left to run out. While it counts
// the label takes no tap (a tap then would do nothing), as its grey shows.
#include "kit/device/BackgroundTasks.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kit {
class Label;
class Timer;
}  // namespace kit

namespace tarnwel {

class TWLVerificationCodeCountdown final : public std::enable_shared_from_this<TWLVerificationCodeCountdown> {
public:
  static constexpr uint32_t kSecondsCountInitialized = 59;
  static constexpr const char* kIndentedResendText = "     重新发送";

  // The label shows the count; its text and colour are changed only by the count.
  explicit TWLVerificationCodeCountdown(std::shared_ptr<kit::Label> label,
                                        std::string resendText = kIndentedResendText);
  static std::shared_ptr<TWLVerificationCodeCountdown> make(std::shared_ptr<kit::Label> label,
                                                            std::string resendText = kIndentedResendText) {
    return std::make_shared<TWLVerificationCodeCountdown>(std::move(label), std::move(resendText));
  }
  ~TWLVerificationCodeCountdown();
  TWLVerificationCodeCountdown(const TWLVerificationCodeCountdown&) = delete;
  TWLVerificationCodeCountdown& operator=(const TWLVerificationCodeCountdown&) = delete;

  uint32_t secondsCountInitialized() const { return secondsCountInitialized_; }
  // Seconds left; 0 when no countdown runs (a code may be asked for).
  uint32_t secondsCountDown() const { return secondsCountDown_; }
  bool isCounting() const { return secondsCountDown_ != 0; }
  // The running countdown's timer; nothing when none runs.
  const std::shared_ptr<kit::Timer>& countDownTimer() const { return countDownTimer_; }

  // Starts a countdown: the label turns grey (its text stays for the first second)
  // and a one-second repeating timer runs the ticks. A countdown already running is
  // started again from the top.
  void startVerificationCodeTimer();
  // One tick: shows the count, counts down, and at 0 stops and shows the resend text.
  void timeFireMethod();
  // Ends a running countdown at once, as its last tick does: the resend text in blue,
  // and a code may be asked for again (the request for the last one failed).
  void cancel();

private:
  void stop();
  void endBackgroundTask();
  // Turns the label's taps on or off.
  void takesTaps(bool taps);

  std::shared_ptr<kit::Label> label_;
  std::string resendText_;
  uint32_t secondsCountInitialized_ = kSecondsCountInitialized;
  uint32_t secondsCountDown_ = 0;
  std::shared_ptr<kit::Timer> countDownTimer_;
  kit::BackgroundTaskId backgroundTask_ = 0;
};

}  // namespace tarnwel
