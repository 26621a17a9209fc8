#pragma once
// Permission to record from the microphone. The application asks; when the user has
// not answered before, the question waits for a test or the terminal front end, and
// every request made meanwhile hears the one answer. The reply always arrives on the
// main queue at a later turn of the run loop. It answers the audio session's question
// too (the device services install it), so the line is recorded only as the person
// answered.
#include "kit/device/Presentation.h"
#include "kit/media/RecordPermission.h"

#include <atomic>
#include <functional>
#include <vector>

namespace kit {

class MicrophonePermission final : public Anchored, public RecordPermissionAsker {
public:
  using Reply = std::function<void(bool granted)>;

  MicrophonePermission() = default;
  MicrophonePermission(const MicrophonePermission&) = delete;
  MicrophonePermission& operator=(const MicrophonePermission&) = delete;

  // The application's side.
  RecordPermission permission() const { return permission_.load(); }
  void request(Reply reply);

  // The audio session's side.
  RecordPermission answered() const override { return permission_.load(); }
  void ask(Reply reply) override { request(std::move(reply)); }

  // The driver's side.
  std::vector<PendingPresentation> pending() const;
  bool isAsking() const { return asking_ != 0; }
  // Answers the waiting question and remembers the answer. False when none waits.
  bool answer(bool granted);
  // Sets what the user decided earlier. Undetermined makes the next request ask;
  // a decision answers a waiting question.
  void setPermission(RecordPermission permission);

private:
  void replyAll();

  std::atomic<RecordPermission> permission_ = RecordPermission::Undetermined;
  PresentationId asking_ = 0;
  PresentationId nextQuestion_ = 1;
  std::vector<Reply> waiting_;
};

}  // namespace kit
