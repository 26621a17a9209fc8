/*
 * Keeps the state of the phone's audio: category, activation, interruption, volume, record
 * permission and the jack that sound goes through. The newest session made by create() is the
 * current one. The session's fields are read and changed under its mutex, but category, accessory
 * and interruption events are raised without holding it, by posting a copy of the handler to one
 * serial queue, so they run in the order they were posted. A registered asker, shared by all
 * sessions, takes precedence over the stored permission.
 */
#include "kit/media/AudioSession.h"

#include "kit/core/Runtime.h"

#include <algorithm>
#include <optional>

namespace kit {

namespace {
std::mutex gCurrentMutex;
// Weak, so being current keeps no session alive: current() gives null once the last owner has let
// go.
std::weak_ptr<AudioSession> gCurrent;
// Held while the asker is read or changed, so that a recording thread never asks one
// that is going.
std::mutex gAskerMutex;
// Not owned; null means nobody answers, and the session's stored permission is used.
RecordPermissionAsker* gAsker = nullptr;

// The person's answer, when someone answers for them.
std::optional<RecordPermission> personsAnswer() {
  // The lock stays held through answered(), so removing the asker waits for that call to finish;
  // answered() must not call setRecordPermissionAsker(), which would lock the same mutex again.
  std::lock_guard lock(gAskerMutex);
  if (!gAsker) return std::nullopt;
  return gAsker->answered();
}

RecordPermissionAsker* asker() {
  std::lock_guard lock(gAskerMutex);
  return gAsker;
}
}  // namespace

void setRecordPermissionAsker(RecordPermissionAsker* asker) {
  std::lock_guard lock(gAskerMutex);
  gAsker = asker;
}

const char* toText(AudioPortType type) {
  switch (type) {
    case AudioPortType::Speaker: return "Speaker";
    case AudioPortType::BuiltInMicrophone: return "BuiltInMicrophone";
    case AudioPortType::Headphones: return "Headphones";
    case AudioPortType::HeadsetMicrophone: return "HeadsetMicrophone";
  }
  return "";
}

bool AudioRoute::hasHeadsetMicrophone() const {
  return std::any_of(inputs.begin(), inputs.end(), [](auto& p) { return p.type == AudioPortType::HeadsetMicrophone; });
}

bool AudioRoute::hasHeadphones() const {
  return std::any_of(outputs.begin(), outputs.end(), [](auto& p) { return p.type == AudioPortType::Headphones; });
}

std::shared_ptr<AudioSession> AudioSession::create() {
  std::shared_ptr<AudioSession> session(new AudioSession());
  std::lock_guard lock(gCurrentMutex);
  // An earlier session lives on for its holders, but current() no longer finds it.
  gCurrent = session;
  return session;
}

std::shared_ptr<AudioSession> AudioSession::current() {
  std::lock_guard lock(gCurrentMutex);
  return gCurrent.lock();
}

AudioSession::AudioSession()
    : events_(Runtime::current().serialQueue("kit.audio.session")), jack_(std::make_unique<VirtualAudioJack>(*this)) {}

AudioSession::~AudioSession() = default;

AudioRoute AudioSession::routeFor(JackAccessory accessory) {
  AudioRoute route;
  switch (accessory) {
    case JackAccessory::None:
      route.outputs = {{AudioPortType::Speaker, "Speaker"}};
      route.inputs = {{AudioPortType::BuiltInMicrophone, "Microphone"}};
      route.name = "Speaker";
      break;
    case JackAccessory::Headphones:
      route.outputs = {{AudioPortType::Headphones, "Headphones"}};
      // Plain headphones bring no microphone, so the input stays the built-in one.
      route.inputs = {{AudioPortType::BuiltInMicrophone, "Microphone"}};
      route.name = "Headphones";
      break;
    case JackAccessory::HeadsetWithMicrophone:
      route.outputs = {{AudioPortType::Headphones, "Headset"}};
      route.inputs = {{AudioPortType::HeadsetMicrophone, "Headset Microphone"}};
      route.name = "HeadsetInOut";
      break;
  }
  return route;
}

AudioCategory AudioSession::category() const {
  std::lock_guard lock(mutex_);
  return category_;
}

bool AudioSession::setCategory(AudioCategory category) {
  {
    std::lock_guard lock(mutex_);
    if (category_ == category) return true;
    category_ = category;
  }
  // The category does not move the route, so the event carries the same route as previous and
  // current.
  auto route = currentRoute();
  raiseRouteChange(RouteChangeReason::CategoryChange, route, route);
  return true;
}

bool AudioSession::setActive(bool active) {
  std::lock_guard lock(mutex_);
  // Only activation is refused during an interruption; deactivating still works.
  if (active && interrupted_) return false;
  active_ = active;
  return true;
}

bool AudioSession::isActive() const {
  std::lock_guard lock(mutex_);
  return active_;
}

// Worked out from the jack at each call, so there is no stored route to keep in step.
AudioRoute AudioSession::currentRoute() const { return routeFor(jack_->accessory()); }

float AudioSession::outputVolume() const {
  std::lock_guard lock(mutex_);
  return outputVolume_;
}

void AudioSession::setOutputVolume(float volume) {
  std::lock_guard lock(mutex_);
  outputVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

RecordPermission AudioSession::recordPermission() const {
  if (std::optional<RecordPermission> answer = personsAnswer()) return *answer;
  std::lock_guard lock(mutex_);
  return permission_;
}

// Undetermined is treated differently in the two cases: with an asker it does not allow recording,
// without one it does.
bool AudioSession::mayRecord() const {
  // The person's consent, and nothing less, lets the line in.
  if (std::optional<RecordPermission> answer = personsAnswer()) return *answer == RecordPermission::Granted;
  // The stand-in user allows until it has refused.
  std::lock_guard lock(mutex_);
  return permission_ != RecordPermission::Denied;
}

void AudioSession::setRecordPermissionAnswer(bool allow) {
  std::lock_guard lock(mutex_);
  // Used only when a request finds the permission Undetermined; changing it later does not alter
  // an answer already given.
  userAllows_ = allow;
}

void AudioSession::requestRecordPermission(std::function<void(bool granted)> done) {
  // The user answers the prompt later; the answer is kept for every later request.
  Runtime::current().mainQueue().async([weak = weak_from_this(), done = std::move(done)] {
    auto self = weak.lock();
    // The person answers, through the device's question, when there is one to ask.
    if (RecordPermissionAsker* person = self ? asker() : nullptr) {
      person->ask([done](bool granted) {
        if (done) done(granted);
      });
      return;
    }
    // If the session is gone by now, the request still gets an answer, and it is false.
    bool granted = false;
    if (self) {
      std::lock_guard lock(self->mutex_);
      if (self->permission_ == RecordPermission::Undetermined)
        self->permission_ = self->userAllows_ ? RecordPermission::Granted : RecordPermission::Denied;
      granted = self->permission_ == RecordPermission::Granted;
    }
    // Called after the lock is released, so it may use the session without deadlocking.
    if (done) done(granted);
  });
}

void AudioSession::beginInterruption() {
  {
    std::lock_guard lock(mutex_);
    if (interrupted_) return;
    interrupted_ = true;
    active_ = false;
  }
  if (auto handler = onInterruption) events_->async([handler] { handler(InterruptionPhase::Began); });
}

void AudioSession::endInterruption() {
  {
    std::lock_guard lock(mutex_);
    if (!interrupted_) return;
    // active_ stays false: the application has to call setActive(true) itself once the
    // interruption is over.
    interrupted_ = false;
  }
  if (auto handler = onInterruption) events_->async([handler] { handler(InterruptionPhase::Ended); });
}

bool AudioSession::isInterrupted() const {
  std::lock_guard lock(mutex_);
  return interrupted_;
}

void AudioSession::accessoryChanged(JackAccessory before, JackAccessory after) {
  // A change of accessory passes through the speaker route: swapping headphones for a headset
  // raises headphones to speaker, then speaker to headset, while plugging into an empty jack
  // raises only the second kind.
  auto speaker = routeFor(JackAccessory::None);
  if (before != JackAccessory::None) raiseRouteChange(RouteChangeReason::OldDeviceUnavailable, routeFor(before), speaker);
  if (after != JackAccessory::None) raiseRouteChange(RouteChangeReason::NewDeviceAvailable, speaker, routeFor(after));
}

void AudioSession::raiseRouteChange(RouteChangeReason reason, AudioRoute previous, AudioRoute current) {
  // The listener registered when the change happens hears it.
  auto handler = onRouteChange;
  if (!handler) return;
  events_->async([handler, change = RouteChange{reason, std::move(previous), std::move(current)}] { handler(change); });
}

}  // namespace kit
