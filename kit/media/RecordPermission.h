#pragma once
// The user's answer to the application's question whether it may record: asked by the
// audio session and by the microphone-permission stand-in alike.
#include <functional>

namespace kit {

enum class RecordPermission { Undetermined, Granted, Denied };

// Who answers the question for the person: the device's microphone permission while
// the device services exist. The audio session asks it and records only what it
// grants; without one, each audio session stands in for the user with an answer of its
// own.
class RecordPermissionAsker {
public:
  // The person's answer so far. Any thread.
  virtual RecordPermission answered() const = 0;
  // Asks the person unless they have answered; the reply comes later on the main queue.
  // Main thread.
  virtual void ask(std::function<void(bool granted)> reply) = 0;

protected:
  ~RecordPermissionAsker() = default;
};

// Installs the one asker, or with nullptr takes it away (before it goes). Main thread.
void setRecordPermissionAsker(RecordPermissionAsker* asker);

}  // namespace kit
