#pragma once
// The phone's audio session: what the application means to do with audio (its
// category), whether its audio is active, where sound goes and comes from (the route,
// which follows what is plugged into the jack), the output volume, interruptions and
// the user's permission to record. Route changes and interruptions are reported on
// the session's own serial queue; the record permission answer on the main queue.
//
// One session is current at a time: the newest one created. Queues made while it is
// current play and record through its jack.
#include "kit/core/DispatchQueue.h"
#include "kit/media/RecordPermission.h"
#include "kit/media/VirtualAudioJack.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit {

enum class AudioCategory {
  Ambient,        // plays, mixed with others; cannot record
  Playback,       // plays; cannot record
  Record,         // records; plays nothing
  PlayAndRecord,  // both
};

enum class AudioPortType { Speaker, BuiltInMicrophone, Headphones, HeadsetMicrophone };
// The port type as the platform names it in text: "Speaker", "BuiltInMicrophone",
// "Headphones", "HeadsetMicrophone".
const char* toText(AudioPortType type);

struct AudioPort {
  AudioPortType type = AudioPortType::Speaker;
  std::string name;
  bool operator==(const AudioPort&) const = default;
};

struct AudioRoute {
  std::vector<AudioPort> outputs;
  std::vector<AudioPort> inputs;
  // The route as one name: "HeadsetInOut" for a headset with microphone,
  // "Headphones" for headphones, "Speaker" with nothing plugged in.
  std::string name;

  // A headset with microphone (a card reader is one) is on the route.
  bool hasHeadsetMicrophone() const;
  // Sound goes to something plugged into the jack (headphones or a headset).
  bool hasHeadphones() const;
  bool operator==(const AudioRoute&) const = default;
};

enum class RouteChangeReason {
  Unknown = 0,
  NewDeviceAvailable = 1,    // something was plugged in
  OldDeviceUnavailable = 2,  // what was plugged in was pulled out
  CategoryChange = 3,        // the session's category changed
};

struct RouteChange {
  RouteChangeReason reason = RouteChangeReason::Unknown;
  AudioRoute previousRoute;
  AudioRoute currentRoute;
};

enum class InterruptionPhase { Began, Ended };

class AudioSession final : public std::enable_shared_from_this<AudioSession> {
public:
  // Needs a Runtime. The new session becomes the current one.
  static std::shared_ptr<AudioSession> create();
  // The current session, if one is alive.
  static std::shared_ptr<AudioSession> current();
  ~AudioSession();
  AudioSession(const AudioSession&) = delete;
  AudioSession& operator=(const AudioSession&) = delete;

  AudioCategory category() const;
  // A change of category is reported as a route change with reason CategoryChange.
  bool setCategory(AudioCategory category);
  // Fails (false) while an interruption lasts.
  bool setActive(bool active);
  bool isActive() const;

  AudioRoute currentRoute() const;
  // The output volume, 0 to 1, applied to everything the queues play.
  float outputVolume() const;
  void setOutputVolume(float volume);

  // The person's answer when the device asks them (RecordPermissionAsker), else the
  // stand-in user's.
  RecordPermission recordPermission() const;
  // Whether the input queues hear the line: only with the person's consent when the
  // device asks them; else unless the stand-in user refused. Otherwise they record
  // silence. Any thread.
  bool mayRecord() const;
  // Asks the user once; later requests get the same answer. The answer comes later,
  // on the main queue.
  void requestRecordPermission(std::function<void(bool granted)> done);
  // The stand-in user, when the device asks no person: how the permission prompt will
  // be answered (default: allow).
  void setRecordPermissionAnswer(bool allow);

  // A phone call or an alarm takes the audio: the session becomes inactive. The
  // queues keep running; acting on the interruption is the application's business.
  void beginInterruption();
  void endInterruption();
  bool isInterrupted() const;

  VirtualAudioJack& jack() { return *jack_; }

  // Raised on the session's queue.
  std::function<void(const RouteChange&)> onRouteChange;
  std::function<void(InterruptionPhase)> onInterruption;

private:
  friend class VirtualAudioJack;
  AudioSession();
  // Called by the jack when what is plugged in changes.
  void accessoryChanged(JackAccessory before, JackAccessory after);
  void raiseRouteChange(RouteChangeReason reason, AudioRoute previous, AudioRoute current);
  static AudioRoute routeFor(JackAccessory accessory);

  mutable std::mutex mutex_;
  AudioCategory category_ = AudioCategory::Ambient;
  bool active_ = false;
  bool interrupted_ = false;
  float outputVolume_ = 1.0f;
  RecordPermission permission_ = RecordPermission::Undetermined;
  bool userAllows_ = true;
  std::shared_ptr<DispatchQueue> events_;
  std::unique_ptr<VirtualAudioJack> jack_;
};

}  // namespace kit
