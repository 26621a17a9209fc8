/*
 * Gathers replies behind a single question while the permission is undetermined, and answers
 * straight from the stored permission afterwards. An answer or a changed setting stores the
 * permission first and then releases the waiting replies through replyAll().
 */
#include "kit/device/MicrophonePermission.h"

namespace kit {

void MicrophonePermission::request(Reply reply) {
  if (permission_.load() == RecordPermission::Undetermined) {
    if (!asking_) asking_ = nextQuestion_++;
    // An empty reply still opens the question; replyAll() skips it.
    waiting_.push_back(std::move(reply));
    return;
  }
  if (!reply) return;
  bool granted = permission_.load() == RecordPermission::Granted;
  detail::deliverLater(*this, [reply = std::move(reply), granted] { reply(granted); });
}

std::vector<PendingPresentation> MicrophonePermission::pending() const {
  if (!asking_) return {};
  return {{PresentationKind::MicrophonePermission, asking_, "allow the application to use the microphone?"}};
}

bool MicrophonePermission::answer(bool granted) {
  if (!asking_) return false;
  permission_ = granted ? RecordPermission::Granted : RecordPermission::Denied;
  replyAll();
  return true;
}

void MicrophonePermission::setPermission(RecordPermission permission) {
  permission_ = permission;
  if (asking_ && permission != RecordPermission::Undetermined) replyAll();
}

void MicrophonePermission::replyAll() {
  asking_ = 0;
  bool granted = permission_.load() == RecordPermission::Granted;
  // The exchange leaves waiting_ empty before the replies are queued, so each is used for one
  // question only.
  for (auto& reply : std::exchange(waiting_, {}))
    if (reply) detail::deliverLater(*this, [reply = std::move(reply), granted] { reply(granted); });
}

}  // namespace kit
