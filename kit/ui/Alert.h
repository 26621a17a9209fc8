#pragma once
// An alert: a title, a message and buttons in a box over a dimmed window. The dim
// covers the window and takes its touches while the alert shows.
#include "kit/ui/Dialog.h"

namespace kit {

class Label;

class Alert final : public Dialog {
public:
  Alert(std::string title, std::string message);
  static std::shared_ptr<Alert> make(std::string title, std::string message) {
    return std::make_shared<Alert>(std::move(title), std::move(message));
  }
  std::string_view kind() const override { return "Alert"; }

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  const std::shared_ptr<View>& box() const { return box_; }

  // The front-most alert on the key window, if any; and all of them, front-most last.
  static std::shared_ptr<Alert> shown();
  static std::vector<std::shared_ptr<Alert>> allShown() { return shownOnKeyWindow<Alert>(); }

  void layoutSubviews() override;

private:
  std::string title_, message_;
  std::shared_ptr<View> box_;
  std::shared_ptr<Label> titleLabel_, messageLabel_;
};

}  // namespace kit
