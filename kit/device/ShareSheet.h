#pragma once
// The share sheet. The application presents items (texts, addresses, pictures) with
// its own activities and the system kinds it excludes; a test or the terminal front
// end chooses one of the kinds offered, or cancels. A chosen application activity
// performs with the items first; then the completion hears the kind chosen and
// whether it completed (nothing chosen and not completed for a cancel). Both arrive on
// the main queue at a later turn of the run loop. An activity that hands the items to
// another application (a chat app) ends there: the person sends or cancels in it, and
// it opens this application with an address telling how the share ended, after the
// sheet's completion.
#include "kit/device/Presentation.h"
#include "kit/gfx/Image.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The kinds of the system's own activities, in the order the sheet offers them.
inline constexpr std::string_view kShareMessage = "message";
inline constexpr std::string_view kShareMail = "mail";
inline constexpr std::string_view kSharePrint = "print";
inline constexpr std::string_view kShareCopyToPasteboard = "copy-to-pasteboard";
inline constexpr std::string_view kShareAssignToContact = "assign-to-contact";
inline constexpr std::string_view kShareSaveToCameraRoll = "save-to-camera-roll";
inline constexpr std::string_view kShareAddToReadingList = "add-to-reading-list";
inline constexpr std::string_view kSharePostToFlickr = "post-to-flickr";
inline constexpr std::string_view kSharePostToVimeo = "post-to-vimeo";
const std::vector<std::string>& systemShareKinds();

struct ShareItem {
  enum class Kind { Text, Url, Image };
  Kind kind = Kind::Text;
  std::string text{};  // Text and Url
  kit::Image image{};  // Image

  static ShareItem ofText(std::string text) { return {Kind::Text, std::move(text), {}}; }
  static ShareItem ofUrl(std::string url) { return {Kind::Url, std::move(url), {}}; }
  static ShareItem ofImage(kit::Image image) { return {Kind::Image, {}, std::move(image)}; }
};

// How the person leaves the other application an activity handed the items to, as the
// result code that application hands back.
inline constexpr int kShareAnswerSent = 0;
inline constexpr int kShareAnswerCancelled = -2;
inline constexpr int kShareAnswerFailed = -3;
// The code of an answer as a person says it: "sent", "cancelled" or "failed".
std::optional<int> shareAnswerCode(std::string_view word);

// An activity of the application's own, offered after the system's.
struct ShareActivity {
  std::string kind{};
  std::string title{};
  std::function<void(const std::vector<ShareItem>&)> onPerform{};
  // For an activity that hands the items to another application: the address that
  // application opens this one with for the person's answer (a result code above).
  // Unset for an activity done within the application.
  std::function<std::string(int answer)> answerAddress{};
};

struct ShareRequest {
  std::vector<ShareItem> items{};
  std::vector<ShareActivity> activities{};
  std::vector<std::string> excluded{};  // system kinds not to offer
};

struct ShareResult {
  std::string activity{};  // the kind chosen; empty when cancelled
  bool completed = false;
};

class ShareSheet final : public Anchored {
public:
  using Completion = std::function<void(ShareResult)>;

  ShareSheet() = default;
  ShareSheet(const ShareSheet&) = delete;
  ShareSheet& operator=(const ShareSheet&) = delete;

  // The application's side.
  PresentationId present(ShareRequest request, Completion completion);
  void dismiss(PresentationId id) { pending_.remove(id); }

  // The driver's side: answers go to the sheet on top.
  std::vector<PendingPresentation> pending() const;
  const ShareRequest* top() const;
  // The kinds the sheet on top offers: the system's not excluded, then the application's.
  std::vector<std::string> offered() const;
  // False when no sheet waits or the kind is not offered. An activity that hands the
  // items on to another application hears `answer` back from it.
  bool choose(std::string_view kind, bool completed = true, int answer = kShareAnswerSent);
  bool cancel() { return pending_.answer(*this, ShareResult{}); }

  // Where another application's answer goes: the application's address entry.
  void setAnswerEntry(std::function<void(std::string url)> entry) { answerEntry_ = std::move(entry); }

private:
  detail::PendingList<ShareRequest, ShareResult> pending_;
  std::function<void(std::string)> answerEntry_;
};

}  // namespace kit
