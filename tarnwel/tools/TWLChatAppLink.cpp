#include "tarnwel/tools/TWLChatAppLink.h"

#include "kit/device/DeviceServices.h"
#include "tarnwel/tools/TWLTool.h"

#include <charconv>

namespace tarnwel {

namespace {
// The whole text must be one int: "-2" is read, while an empty text, "+1", " 1", "1x" and a number
// out of range give nothing.
std::optional<int> integerValue(std::string_view text) {
  int value = 0;
  if (!text.empty() && text.front() == '+') return std::nullopt;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}
}  // namespace

bool TWLChatAppLink::handleOpenUrl(std::string_view url, const Receiver& receiver) const {
  if (!appId_) return false;
  std::string prefix = callbackScheme() + "://resp?";
  if (!url.starts_with(prefix)) return false;
  std::string_view query = url.substr(prefix.size());
  std::optional<int> type, errCode;
  // The two keys may come in either order, and a repeated key takes its last value. Other keys are
  // skipped, yet their values must be integers too. A trailing "&" is accepted, but an empty pair
  // in the middle has no "=" and refuses the address.
  while (!query.empty()) {
    size_t end = query.find('&');
    std::string_view pair = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return false;
    std::string_view key = pair.substr(0, equals);
    std::optional<int> value = integerValue(pair.substr(equals + 1));
    if (!value) return false;
    if (key == "type") type = value;
    else if (key == "errCode") errCode = value;
  }
  if (!type || !errCode) return false;
  // Called only after the whole address is read, so a bad pair at the end cannot leave the
  // receiver with half an answer. An empty receiver still gives true.
  if (receiver) receiver({*type, *errCode});
  return true;
}

std::string TWLChatAppLink::handBackUrl(std::string_view appId, const ChatAppResponse& response) {
  return callbackScheme(appId) + "://resp?type=" + std::to_string(response.type) +
         "&errCode=" + std::to_string(response.errCode);
}

kit::ShareRequest twlChatAppShareRequest(std::vector<kit::ShareItem> items, bool toTimeline) {
  auto answer = [](int code) { return TWLChatAppLink::handBackUrl(kTWLChatAppId, {0, code}); };
  kit::ShareRequest request;
  request.items = std::move(items);
  request.activities = {{"chatapp.session", "发送给好友", {}, answer}};
  if (toTimeline) request.activities.push_back({"chatapp.timeline", "分享到朋友圈", {}, answer});
  request.excluded = {std::string(kit::kSharePrint),          std::string(kit::kShareCopyToPasteboard),
                      std::string(kit::kShareAssignToContact), std::string(kit::kShareSaveToCameraRoll),
                      std::string(kit::kShareAddToReadingList), std::string(kit::kSharePostToFlickr),
                      std::string(kit::kSharePostToVimeo)};
  return request;
}

void twlShowWelcomeShare() {
  kit::ShareRequest request =
      twlChatAppShareRequest({kit::ShareItem::ofText("欢迎使用" + TWLTool::whiteLabelText(kTWLIPAppName)),
                              kit::ShareItem::ofUrl(TWLTool::whiteLabelText(kTWLWebsite))},
                             true);
  kit::DeviceServices::current().shareSheet().present(std::move(request), [](kit::ShareResult) {});
}

}  // namespace tarnwel
