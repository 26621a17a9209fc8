#include "tarnwel/controls/TWLJavaScriptAlert.h"

#include "kit/ui/Alert.h"

namespace tarnwel {

void TWLJavaScriptAlert::webAlert(kit::WebView&, const std::string& message) {
  auto alert = kit::Alert::make("", message);
  alert->addButton("确定", kit::DialogButtonStyle::Cancel);
  alert->show();
}

void TWLJavaScriptAlert::webConfirm(kit::WebView&, const std::string& message, std::function<void(bool)> answer) {
  // The answer belongs to this alert: button 1 ("确定") is true, anything else false.
  // An alert taken away without a press answers false, once.
  auto alert = kit::Alert::make("", message);
  alert->addButton("取消", kit::DialogButtonStyle::Cancel);
  alert->addButton("确定");
  auto once = std::make_shared<std::function<void(bool)>>(std::move(answer));
  alert->onDismiss = [once](int index) {
    if (!*once) return;
    auto reply = std::move(*once);
    *once = nullptr;
    reply(index == 1);
  };
  alert->show();
}

void TWLJavaScriptAlert::webPrompt(kit::WebView&, const std::string&, const std::string&,
                                   std::function<void(std::optional<std::string>)> answer) {
  answer(std::string{});
}

}  // namespace tarnwel
