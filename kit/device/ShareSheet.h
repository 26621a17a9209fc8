#pragma once
// The share sheet. The application presents items (texts, addresses, pictures) with
// its own activities and the system kinds it excludes; a test or the terminal front
// end chooses one of the kinds offered, or cancels. A chosen application activity
// performs with the items first; then the completion hears the kind chosen and
// whether it completed (nothing chosen and not completed for a cancel). Both arrive on
// the main queue at a later turn of the run loop.
#include "kit/device/Presentation.h"
#include "kit/gfx/Image.h"

#include <functional>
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

// An activity of the application's own, offered after the system's.
struct ShareActivity {
  std::string kind{};
  std::string title{};
  std::function<void(const std::vector<ShareItem>&)> onPerform{};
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
  // False when no sheet waits or the kind is not offered.
  bool choose(std::string_view kind, bool completed = true);
  bool cancel() { return pending_.answer(*this, ShareResult{}); }

private:
  detail::PendingList<ShareRequest, ShareResult> pending_;
};

}  // namespace kit
