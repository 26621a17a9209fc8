#pragma once
// How every web view of the application shows a page's JavaScript dialogs: an alert is
// a native alert with the message and "确定" (the page goes on at once); a confirm is a
// native alert with "取消" and "确定" whose answer goes back to that confirm alone, so
// two confirms up at once each get their own button's answer; a prompt shows nothing
// and answers the empty text. The application delegate sets one on the ui context.
#include "kit/ui/WebView.h"

namespace tarnwel {

class TWLJavaScriptAlert final : public kit::WebPageDialogs {
public:
  void webAlert(kit::WebView& view, const std::string& message) override;
  void webConfirm(kit::WebView& view, const std::string& message, std::function<void(bool)> answer) override;
  void webPrompt(kit::WebView& view, const std::string& message, const std::string& defaultText,
                 std::function<void(std::optional<std::string>)> answer) override;
};

}  // namespace tarnwel
