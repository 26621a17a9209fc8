/*
 * Rewrites a label once a second from a repeating timer until the count reaches zero.
 * secondsCountDown_ is the state the rest turns on: at zero, ticks and cancel() do nothing. A
 * restart, the last tick and cancel() go through stop(), which gives up the timer and the
 * background time together. The object must be owned by a shared_ptr, since the timer and the
 * expiry callback are given weak references to it.
 */
#include "tarnwel/controls/TWLVerificationCodeCountdown.h"

#include "kit/core/Timer.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"
#include "tarnwel/controls/TWLAccountSupport.h"

namespace tarnwel {

TWLVerificationCodeCountdown::TWLVerificationCodeCountdown(std::shared_ptr<kit::Label> label,
                                                           std::string resendText)
    : label_(std::move(label)), resendText_(std::move(resendText)) {}

TWLVerificationCodeCountdown::~TWLVerificationCodeCountdown() {
  if (countDownTimer_) countDownTimer_->invalidate();
  endBackgroundTask();
}

void TWLVerificationCodeCountdown::startVerificationCodeTimer() {
  // Stopping first keeps a restart from leaving two timers on one count, or from overwriting the
  // id of a background task still held.
  stop();
  secondsCountDown_ = secondsCountInitialized_;
  if (label_) label_->setTextColor(account::kGrey);
  takesTaps(false);

  // Background running time, so that the count goes on in the background. Should
  // the system's limit come first, the time is handed back rather than overrun.
  if (kit::DeviceServices::exists()) {
    std::weak_ptr<TWLVerificationCodeCountdown> weak = weak_from_this();
    backgroundTask_ = kit::DeviceServices::current().backgroundTasks().begin([weak] {
      if (auto self = weak.lock()) self->endBackgroundTask();
    });
  }

  countDownTimer_ = kit::Timer::repeating<TWLVerificationCodeCountdown>(
      kit::seconds(1), weak_from_this(), [](TWLVerificationCodeCountdown& self) { self.timeFireMethod(); });
}

void TWLVerificationCodeCountdown::timeFireMethod() {
  if (secondsCountDown_ == 0) return;
  if (label_) label_->setText(resendText_ + "(" + std::to_string(secondsCountDown_) + ")");
  // The count is shown before it drops: the first tick writes 59 and leaves 58. The 59th writes 1,
  // leaves 0 and goes on to replace that text at once, so "(1)" does not stay.
  --secondsCountDown_;
  if (secondsCountDown_ != 0) return;
  stop();
  if (label_) {
    label_->setText(resendText_);
    label_->setTextColor(account::kBlue);
  }
  takesTaps(true);
}

void TWLVerificationCodeCountdown::cancel() {
  // Without a running count the label is left alone, so a cancel() before the first start does not
  // overwrite its text.
  if (secondsCountDown_ == 0) return;
  secondsCountDown_ = 0;
  stop();
  if (label_) {
    label_->setText(resendText_);
    label_->setTextColor(account::kBlue);
  }
  takesTaps(true);
}

void TWLVerificationCodeCountdown::stop() {
  if (countDownTimer_) countDownTimer_->invalidate();
  countDownTimer_.reset();
  endBackgroundTask();
}

void TWLVerificationCodeCountdown::takesTaps(bool taps) {
  if (!label_) return;
  // The recognizers are looked up at each call, so ones the screen added after construction are
  // switched too.
  for (auto& gesture : label_->gestureRecognizers()) gesture->setEnabled(taps);
}

void TWLVerificationCodeCountdown::endBackgroundTask() {
  // An id of 0 means no task is held. Clearing it below lets the expiry callback and a later
  // stop() both come here while the task is ended once.
  if (backgroundTask_ != 0 && kit::DeviceServices::exists())
    kit::DeviceServices::current().backgroundTasks().end(backgroundTask_);
  backgroundTask_ = 0;
}

}  // namespace tarnwel
