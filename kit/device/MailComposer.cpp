/*
 * Presents mail drafts through the pending list and describes them to the driver, one summary line
 * per waiting composer.
 */
#include "kit/device/MailComposer.h"

#include "kit/core/Log.h"

namespace kit {

PresentationId MailComposer::present(MailDraft draft, Completion completion) {
  if (!canSend_) {
    logError("mail", "this device cannot send mail; nothing presented");
    return 0;
  }
  return pending_.add(std::move(draft), std::move(completion));
}

std::vector<PendingPresentation> MailComposer::pending() const {
  std::vector<PendingPresentation> out;
  for (auto& e : pending_.entries()) {
    std::string text = "mail to ";
    // Recipients a and b with subject Hi give: mail to a, b: "Hi".
    for (size_t i = 0; i < e.request.to.size(); ++i) text += (i ? ", " : "") + e.request.to[i];
    if (e.request.to.empty()) text += "nobody yet";
    text += ": \"" + e.request.subject + "\"";
    out.push_back({PresentationKind::MailComposer, e.id, std::move(text)});
  }
  return out;
}

const MailDraft* MailComposer::top() const {
  // Points into the list's storage, so don't keep it across a present, finish or dismiss.
  auto e = pending_.top();
  return e ? &e->request : nullptr;
}

}  // namespace kit
