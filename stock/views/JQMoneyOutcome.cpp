#include "stock/views/JQMoneyOutcome.h"

#include "kit/core/Runtime.h"
#include "stock/foundation/JQAlertLook.h"
#include "stock/foundation/JQSession.h"

#include <utility>

namespace stock {

std::string jqKeptOutcomeMember() {
  auto member = JQContext::current().session().storedMemberId();
  return member ? std::to_string(*member) : std::string();
}

std::shared_ptr<JQMoneyOutcome> JQMoneyOutcome::make(Road road, Texts texts, Screen screen,
                                                     std::shared_ptr<JQMoneyOutcomeKept> kept) {
  return std::make_shared<JQMoneyOutcome>(std::move(road), std::move(texts), std::move(screen), std::move(kept));
}

JQMoneyOutcome::JQMoneyOutcome(Road road, Texts texts, Screen screen, std::shared_ptr<JQMoneyOutcomeKept> kept)
    : road_(std::move(road)),
      texts_(std::move(texts)),
      screen_(std::move(screen)),
      kept_(kept ? std::move(kept) : std::make_shared<JQMoneyOutcomeKept>()) {}

void JQMoneyOutcome::onMain(std::function<void(JQMoneyOutcome&)> step) {
  if (!kit::Runtime::exists()) return;
  std::weak_ptr<JQMoneyOutcome> weak = weak_from_this();
  kit::dispatchToMain([weak, step = std::move(step)] {
    if (auto self = weak.lock()) step(*self);
  });
}

void JQMoneyOutcome::confirm() {
  if (busy_) {
    if (screen_.waiting) screen_.waiting(texts_.checking);
    return;
  }
  busy_ = true;
  if (kept_->unknown) {
    // The last request may have been carried out: it is looked up, never sent again blind.
    if (screen_.waiting) screen_.waiting(texts_.checking);
    std::weak_ptr<JQMoneyOutcome> weak = weak_from_this();
    const bool earlier = road_.sameAsUnknown && !road_.sameAsUnknown();
    lookUp(
        [weak] {
          auto self = weak.lock();
          if (!self) return;
          self->busy_ = true;
          self->noteThenSend();
        },
        earlier);
    return;
  }
  resending_ = false;
  noteThenSend();
}

void JQMoneyOutcome::lookUpThen(std::function<void()> next) {
  if (busy_) {
    if (screen_.waiting) screen_.waiting(texts_.checking);
    return;
  }
  busy_ = true;
  if (screen_.waiting) screen_.waiting(texts_.checking);
  lookUp(std::move(next));
}

void JQMoneyOutcome::whenNothingInDoubt(std::function<void()> next) {
  if (kept_->unknown) return lookUpThen(std::move(next));
  if (next) next();
}

void JQMoneyOutcome::follow() {
  kept_->unknown = true;
  busy_ = true;
  lookUp(nullptr);
}

void JQMoneyOutcome::noteThenSend() {
  if (!road_.note) return send();
  road_.note([weak = weak_from_this()](std::optional<std::string> failure) {
    auto self = weak.lock();
    if (!self) return;
    self->onMain([failure](JQMoneyOutcome& me) {
      if (!failure) return me.send();
      // Nothing was sent: the person may try again.
      me.busy_ = false;
      me.resending_ = false;
      if (me.screen_.told) me.screen_.told("", *failure);
    });
  });
}

void JQMoneyOutcome::send() {
  // Until an answer says otherwise the request may have been carried out: a screen that
  // goes meanwhile leaves it unknown for the next one.
  kept_->unknown = true;
  road_.send([weak = weak_from_this()](const JQApiResponse& response) {
    auto self = weak.lock();
    if (!self) return;
    // The shared error answers are known by their address: read it before the copy.
    const bool lost = response.replyLost();
    self->onMain([response, lost](JQMoneyOutcome& me) { me.answered(response, lost); });
  });
}

void JQMoneyOutcome::answered(const JQApiResponse& response, bool lost) {
  const bool resent = std::exchange(resending_, false);
  if (response.succeeded()) {
    busy_ = false;
    kept_->unknown = false;
    if (screen_.made) screen_.made(&response);
    return;
  }
  if (lost) {
    kept_->unknown = true;
    if (screen_.waiting) screen_.waiting(texts_.checking);
    lookUp(nullptr);
    return;
  }
  // Sent again and refused: the earlier one may have reached the service first (the
  // reason it refuses a second); the lookup says whether it did before anything is told.
  if (resent) return lookUpRefusal(response.code, response.message);
  // A refusal in the service's words: nothing was carried out.
  kept_->unknown = false;
  busy_ = false;
  if (screen_.told) screen_.told(response.code, response.message);
}

void JQMoneyOutcome::lookUp(std::function<void()> whenNotMade, bool earlier) {
  road_.lookUp([weak = weak_from_this(), whenNotMade = std::move(whenNotMade), earlier](JQLookedUp found) {
    auto self = weak.lock();
    if (!self) return;
    self->onMain([found = std::move(found), whenNotMade, earlier](JQMoneyOutcome& me) {
      me.lookedUp(found, whenNotMade, earlier);
    });
  });
}

void JQMoneyOutcome::lookUpRefusal(const std::string& code, const std::string& message) {
  road_.lookUp([weak = weak_from_this(), code, message, earlier = resendingEarlier_](JQLookedUp found) {
    auto self = weak.lock();
    if (!self) return;
    self->onMain([found = std::move(found), code, message, earlier](JQMoneyOutcome& me) {
      switch (found.kind) {
        case JQLookedUp::Kind::Made:
          return me.lookedUp(found, nullptr, earlier);
        case JQLookedUp::Kind::NotKnown:
          // No word on the earlier one: it stays in doubt.
          return me.stayUnknown(found.text.empty() ? me.texts_.unknown : found.text);
        default:
          // Nothing was carried out, by this one or (as far as the service shows) the
          // earlier one, which can no longer be: the refusal is told in its words.
          me.kept_->unknown = false;
          me.busy_ = false;
          if (me.screen_.told) me.screen_.told(code, message);
          return;
      }
    });
  });
}

void JQMoneyOutcome::lookedUp(const JQLookedUp& found, const std::function<void()>& whenNotMade, bool earlier) {
  switch (found.kind) {
    case JQLookedUp::Kind::Made:
      kept_->unknown = false;
      busy_ = false;
      // The earlier request went through, not the one confirmed now: the person learns
      // it before deciding on this one, which goes out at the next confirmation.
      if (earlier) {
        if (screen_.told) screen_.told("", texts_.earlierMade);
        return;
      }
      if (screen_.made) screen_.made(nullptr);
      return;
    case JQLookedUp::Kind::NotMade:
      kept_->unknown = false;
      busy_ = false;
      if (whenNotMade) {
        if (!found.text.empty() && screen_.goingOn) screen_.goingOn(found.text);
        return whenNotMade();
      }
      if (screen_.told) screen_.told("", found.text);
      return;
    case JQLookedUp::Kind::Ended:
      kept_->unknown = false;
      busy_ = false;
      if (screen_.told) screen_.told("", found.text);
      return;
    case JQLookedUp::Kind::NotKnown:
      stayUnknown(found.text.empty() ? texts_.unknown : found.text);
      return;
    case JQLookedUp::Kind::NotArrived:
      if (!whenNotMade) return stayUnknown(found.text.empty() ? texts_.unknown : found.text);
      // Not shown, and the service carries out one of it at most: the step goes on and
      // sends it again (kept unknown until its answer comes).
      busy_ = false;
      resending_ = true;
      resendingEarlier_ = earlier;
      return whenNotMade();
  }
}

void JQMoneyOutcome::stayUnknown(const std::string& line) {
  kept_->unknown = true;
  busy_ = false;
  if (screen_.told) screen_.told("", line);
  if (alert_ && alert_->isShowing()) alert_->dismiss(alert_->cancelButtonIndex());
  alert_ = jqAlert(texts_.alertTitle, texts_.alertMessage);
  std::weak_ptr<JQMoneyOutcome> weak = weak_from_this();
  alert_->addButton(kLookAgain, kit::DialogButtonStyle::Default, [weak] {
    if (auto self = weak.lock()) self->lookUpThen(nullptr);
  });
  // The person may leave: the next confirmation looks up first.
  alert_->addButton(kLookLater, kit::DialogButtonStyle::Cancel);
  alert_->show();
}

}  // namespace stock
