#pragma once
// The chat app's open interface as the application sees it: the application registers
// under its application id, and the chat app hands back the result of a share by
// opening the application with an address "chat<application id>://resp?type=<n>&errCode=<n>".
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwel {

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
  std::string callbackScheme() const { return "chat" + appId_.value_or(""); }

  // Hands a hand-back address to the receiver. False, with nothing called, when no
  // application is registered or the address is not a well-formed hand-back.
  bool handleOpenUrl(std::string_view url, const Receiver& receiver) const;

private:
  std::optional<std::string> appId_;
};

}  // namespace tarnwel
