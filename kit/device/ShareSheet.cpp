/*
 * Lists share sheets, works out which kinds the top one offers and carries out a choice. choose()
 * checks the kind against offered(), then queues the activity's work, the sheet's result and the
 * other application's answer, in that order.
 */
#include "kit/device/ShareSheet.h"

#include "kit/core/Log.h"

#include <algorithm>

namespace kit {

const std::vector<std::string>& systemShareKinds() {
  static const std::vector<std::string> kinds{
      std::string(kShareMessage),          std::string(kShareMail),
      std::string(kSharePrint),            std::string(kShareCopyToPasteboard),
      std::string(kShareAssignToContact),  std::string(kShareSaveToCameraRoll),
      std::string(kShareAddToReadingList), std::string(kSharePostToFlickr),
      std::string(kSharePostToVimeo)};
  return kinds;
}

// Matches whole words in lower case; "Sent" gives nothing.
std::optional<int> shareAnswerCode(std::string_view word) {
  if (word == "sent") return kShareAnswerSent;
  if (word == "cancelled") return kShareAnswerCancelled;
  if (word == "failed") return kShareAnswerFailed;
  return std::nullopt;
}

PresentationId ShareSheet::present(ShareRequest request, Completion completion) {
  return pending_.add(std::move(request), std::move(completion));
}

std::vector<PendingPresentation> ShareSheet::pending() const {
  std::vector<PendingPresentation> out;
  for (auto& e : pending_.entries()) {
    std::string text = "share";
    // The first item follows a colon and later ones a comma: share: text "Hi", picture 640 x 480.
    // Without items the line is just "share".
    const char* separator = ": ";
    for (auto& item : e.request.items) {
      text += separator;
      separator = ", ";
      switch (item.kind) {
        case ShareItem::Kind::Text: text += "text \"" + item.text + "\""; break;
        case ShareItem::Kind::Url: text += "address " + item.text; break;
        case ShareItem::Kind::Image:
          text += "picture " + std::to_string(item.image.width()) + " x " + std::to_string(item.image.height());
          break;
      }
    }
    out.push_back({PresentationKind::ShareSheet, e.id, std::move(text)});
  }
  return out;
}

const ShareRequest* ShareSheet::top() const {
  auto e = pending_.top();
  return e ? &e->request : nullptr;
}

std::vector<std::string> ShareSheet::offered() const {
  auto request = top();
  if (!request) return {};
  std::vector<std::string> kinds;
  for (auto& kind : systemShareKinds())
    if (std::ranges::find(request->excluded, kind) == request->excluded.end()) kinds.push_back(kind);
  // Exclusions apply to system kinds only. With one of the nine excluded and two activities added,
  // ten kinds are offered.
  for (auto& activity : request->activities) kinds.push_back(activity.kind);
  return kinds;
}

bool ShareSheet::choose(std::string_view kind, bool completed, int answer) {
  auto request = top();
  if (!request) return false;
  auto kinds = offered();
  if (kind.empty() || std::ranges::find(kinds, kind) == kinds.end()) {
    logError("share sheet", "the sheet does not offer \"" + std::string(kind) + "\"");
    return false;
  }
  // Kept outside the loop because request points into the pending list, and answering removes that
  // entry; nothing may read request after that.
  std::string answerAddress;
  for (auto& activity : request->activities) {
    if (activity.kind != kind) continue;
    // The application's activity does its work before the sheet reports back.
    if (activity.onPerform)
      detail::deliverLater(*this, [perform = activity.onPerform, items = request->items] { perform(items); });
    // Runs at once, inside choose(), unlike onPerform, which is queued with its own copy of the
    // items. The first activity of the chosen kind is the one used.
    if (activity.answerAddress) answerAddress = activity.answerAddress(answer);
    break;
  }
  if (!pending_.answer(*this, ShareResult{std::string(kind), completed})) return false;
  // The other application answers once the sheet has gone.
  if (!answerAddress.empty() && answerEntry_)
    detail::deliverLater(*this, [entry = answerEntry_, url = std::move(answerAddress)] { entry(url); });
  return true;
}

}  // namespace kit
