#pragma once
// The mail composer. The application checks that mail can be sent, presents a draft
// and hears how the composer finished (cancelled, saved, sent, failed) on the main
// queue at a later turn of the run loop. When mail cannot be sent nothing is
// presented and the completion is never called. The driver finishes the composer on
// top and reads the draft it shows.
#include "kit/device/Presentation.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit {

struct MailAttachment {
  std::vector<uint8_t> data{};
  std::string mimeType{};  // "image/jpeg", ...
  std::string fileName{};
};

struct MailDraft {
  std::string subject{};
  std::vector<std::string> to{};
  std::vector<std::string> cc{};
  std::vector<std::string> bcc{};
  std::string body{};
  bool bodyIsHtml = false;
  std::vector<MailAttachment> attachments{};
};

enum class MailResult { Cancelled, Saved, Sent, Failed };

class MailComposer final : public Anchored {
public:
  using Completion = std::function<void(MailResult)>;

  MailComposer() = default;
  MailComposer(const MailComposer&) = delete;
  MailComposer& operator=(const MailComposer&) = delete;

  // The application's side.
  bool canSend() const { return canSend_; }
  // 0 (nothing presented) when mail cannot be sent.
  PresentationId present(MailDraft draft, Completion completion);
  void dismiss(PresentationId id) { pending_.remove(id); }

  // The driver's side: answers go to the composer on top.
  void setCanSend(bool can) { canSend_ = can; }
  std::vector<PendingPresentation> pending() const;
  const MailDraft* top() const;
  bool finish(MailResult result) { return pending_.answer(*this, result); }

private:
  bool canSend_ = true;
  detail::PendingList<MailDraft, MailResult> pending_;
};

}  // namespace kit
