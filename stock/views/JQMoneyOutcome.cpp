#include "stock/views/JQMoneyOutcome.h"

#include "kit/core/Dates.h"
#include "kit/core/Json.h"
#include "kit/core/Runtime.h"
#include "stock/foundation/JQAlertLook.h"
#include "stock/foundation/JQLog.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQStockDBManager.h"
#include "stock/foundation/JQValue.h"

#include <utility>

namespace stock {

std::string jqKeptOutcomeMember() {
  auto member = JQContext::current().session().storedMemberId();
  return member ? std::to_string(*member) : std::string();
}

namespace {

int64_t keptMillis(kit::TimePoint at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

kit::TimePoint keptNow() { return kit::Runtime::exists() ? kit::Runtime::current().now() : kit::TimePoint{}; }

std::shared_ptr<JQStockDBManager> keptStore() {
  return JQContext::exists() ? JQContext::current().databasePointer() : nullptr;
}

}  // namespace

std::string jqOutcomeTextAt(std::string_view pattern, kit::TimePoint at) {
  std::string text(pattern);
  // China time, as the partner's own times and the market's hours are read: the person
  // is told the time on his clock, whatever zone the host running the module is set to.
  // The minute shown is the first whole one at or after the moment: a person who comes
  // back at the time read is never told to wait again.
  const kit::TimePoint minute = std::chrono::ceil<std::chrono::minutes>(at);
  if (auto mark = text.find("%s"); mark != std::string::npos)
    text.replace(mark, 2, kit::formatDate(minute, "HH:mm", kit::TimeZone::china()));
  return text;
}

void JQMoneyOutcomeKept::place(std::string name, std::string member) {
  name_ = std::move(name);
  member_ = std::move(member);
  auto store = keptStore();
  std::optional<std::string> record = store ? store->keptOutcome(name_, member_) : std::nullopt;
  if (!record) return;
  // Only an outcome in doubt is kept: whatever else the record holds, it is one.
  unknown_ = true;
  const nlohmann::json read = kit::parseJson(*record).value_or(nlohmann::json());
  const nlohmann::json& at = jqvalue::field(read, "sentAt");
  // A record that cannot be read counts as a request that went out just now: nothing
  // more goes out until its lookup, or the time it may still arrive in, says so.
  sentAt_ = at.is_number() ? kit::TimePoint(std::chrono::milliseconds(jqvalue::longValue(at))) : keptNow();
  if (!read.is_object()) {
    JQ_LOG("kept outcome unreadable: " + name_);
    return;
  }
  readNote(jqvalue::field(read, "note"));
}

bool JQMoneyOutcomeKept::sending(kit::TimePoint at) {
  const bool was = unknown_;
  const std::optional<kit::TimePoint> sentBefore = sentAt_;
  unknown_ = true;
  sentAt_ = at;
  if (store()) return true;
  // Nothing goes out: what was kept before stands.
  unknown_ = was;
  sentAt_ = sentBefore;
  return false;
}

void JQMoneyOutcomeKept::setUnknown(bool unknown) {
  const bool was = unknown_;
  unknown_ = unknown;
  if (unknown && !was) store();
  if (!unknown && was) drop();
}

bool JQMoneyOutcomeKept::store() {
  if (name_.empty()) return true;
  auto store = keptStore();
  if (!store) return false;
  nlohmann::json record = {{"unknown", true}, {"note", noteJson()}};
  if (sentAt_) record["sentAt"] = keptMillis(*sentAt_);
  std::string text;
  try {
    text = record.dump();
  } catch (const nlohmann::json::exception& e) {
    JQ_LOG(std::string("kept outcome not written: ") + e.what());
    return false;
  }
  if (store->keepOutcome(name_, member_, text)) return true;
  JQ_LOG("kept outcome not written: " + name_);
  return false;
}

void JQMoneyOutcomeKept::drop() {
  if (name_.empty()) return;
  if (auto store = keptStore(); !store || !store->forgetOutcome(name_, member_))
    JQ_LOG("kept outcome not dropped: " + name_);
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
  if (kept_->unknown()) {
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
  if (kept_->unknown()) return lookUpThen(std::move(next));
  if (next) next();
}

void JQMoneyOutcome::follow() {
  kept_->setUnknown(true);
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
  // goes meanwhile, or the application closed, leaves it unknown for the next one. A
  // mark that could not be kept sends nothing.
  if (!kept_->sending(keptNow())) {
    busy_ = false;
    resending_ = false;
    if (screen_.told) screen_.told("", kJQOutcomeNotKeptText);
    return;
  }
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
    kept_->setUnknown(false);
    if (screen_.made) screen_.made(&response);
    return;
  }
  if (lost) {
    kept_->setUnknown(true);
    if (screen_.waiting) screen_.waiting(texts_.checking);
    lookUp(nullptr);
    return;
  }
  // Sent again and refused: the earlier one may have reached the service first (the
  // reason it refuses a second); the lookup says whether it did before anything is told.
  if (resent) return lookUpRefusal(response.code, response.message);
  // A refusal in the service's words: nothing was carried out.
  kept_->setUnknown(false);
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
          me.kept_->setUnknown(false);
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
      kept_->setUnknown(false);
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
      kept_->setUnknown(false);
      busy_ = false;
      if (whenNotMade) {
        if (!found.text.empty() && screen_.goingOn) screen_.goingOn(found.text);
        return whenNotMade();
      }
      if (screen_.told) screen_.told("", found.text);
      return;
    case JQLookedUp::Kind::Ended:
      kept_->setUnknown(false);
      busy_ = false;
      if (screen_.told) screen_.told("", found.text);
      return;
    case JQLookedUp::Kind::NotKnown:
      stayUnknown(found.text.empty() ? texts_.unknown : found.text);
      return;
    case JQLookedUp::Kind::NotArrived:
      if (road_.mayStillArrive.count() > 0) return notShown(found, whenNotMade);
      if (!whenNotMade) return stayUnknown(found.text.empty() ? texts_.unknown : found.text);
      // Not shown, and the service carries out one of it at most: the step goes on and
      // sends it again (kept unknown until its answer comes).
      busy_ = false;
      resending_ = true;
      resendingEarlier_ = earlier;
      return whenNotMade();
  }
}

void JQMoneyOutcome::notShown(const JQLookedUp& found, const std::function<void()>& whenNotMade) {
  const kit::TimePoint now = keptNow();
  const kit::TimePoint until = kept_->sentAt().value_or(now) + road_.mayStillArrive;
  if (now < until) {
    // It may still arrive and would be carried out beside a new one: nothing goes out.
    std::string line = road_.stillArriving ? road_.stillArriving(until) : found.text;
    if (line.empty()) line = texts_.unknown;
    // The alert says it too: from when a new one may go is what the person needs.
    return stayUnknown(line, line);
  }
  // Past the time it could arrive in, and still not shown: it never arrived.
  kept_->setUnknown(false);
  busy_ = false;
  if (whenNotMade) {
    if (!road_.notArrived.empty() && screen_.goingOn) screen_.goingOn(road_.notArrived);
    return whenNotMade();
  }
  if (screen_.told) screen_.told("", road_.notArrived.empty() ? found.text : road_.notArrived);
}

void JQMoneyOutcome::stayUnknown(const std::string& line, const std::string& alertMessage) {
  kept_->setUnknown(true);
  busy_ = false;
  if (screen_.told) screen_.told("", line);
  if (alert_ && alert_->isShowing()) alert_->dismiss(alert_->cancelButtonIndex());
  alert_ = jqAlert(texts_.alertTitle, alertMessage.empty() ? texts_.alertMessage : alertMessage);
  std::weak_ptr<JQMoneyOutcome> weak = weak_from_this();
  alert_->addButton(kLookAgain, kit::DialogButtonStyle::Default, [weak] {
    if (auto self = weak.lock()) self->lookUpThen(nullptr);
  });
  // The person may leave: the next confirmation looks up first.
  alert_->addButton(kLookLater, kit::DialogButtonStyle::Cancel);
  alert_->show();
}

}  // namespace stock
