#pragma once
// The chat app's open interface as the application sees it: the application registers
// under its application id, its share sheets offer the chat app's two activities (to a
// chat, to the timeline), and the chat app hands back the result of a share by opening
// the application with an address "chat<application id>://resp?type=<n>&errCode=<n>".
#include "kit/device/ShareSheet.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwel {

// The chat app's application id in this build.
inline constexpr const char* kTWLChatAppId = "";

// The chat app's answer to a share: its kind and its result code (0 done, -2 cancelled).
struct ChatAppResponse {
  int type = 0;
  int errCode = 0;
  bool operator==(const ChatAppResponse&) const = default;
};

class TWLChatAppLink final {
public:
  using Receiver = std::function<void(const ChatAppResponse&)>;

  void registerApp(std::string appId) { appId_ = std::move(appId); }
  const std::optional<std::string>& registeredAppId() const { return appId_; }
  // The scheme of the hand-back addresses: "chat" and the registered id.
  std::string callbackScheme() const { return callbackScheme(appId_.value_or("")); }
  static std::string callbackScheme(std::string_view appId) { return "chat" + std::string(appId); }
  // The address the chat app opens the application of that id with after a share.
  static std::string handBackUrl(std::string_view appId, const ChatAppResponse& response);

  // Hands a hand-back address to the receiver. False, with nothing called, when no
  // application is registered or the address is not a well-formed hand-back.
  bool handleOpenUrl(std::string_view url, const Receiver& receiver) const;

private:
  std::optional<std::string> appId_;
};

// A share sheet of the items through the chat app: its activity to a chat and, with
// `toTimeline`, to the timeline, none of the system's but message and mail. The chat
// app answers to this build's application id.
kit::ShareRequest twlChatAppShareRequest(std::vector<kit::ShareItem> items, bool toTimeline);

// Presents the share sheet that recommends the application: "欢迎使用" with the
// application's name and its web-site address, to a chat or to the timeline.
void twlShowWelcomeShare();

}  // namespace tarnwel
