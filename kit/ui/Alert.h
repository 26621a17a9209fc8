#pragma once
// An alert: a title, a message and buttons in a box over a dimmed window. The dim
// covers the window and takes its touches while the alert shows. A styled alert has a
// look of its own instead (AlertStyle).
#include "kit/gfx/Color.h"
#include "kit/gfx/Font.h"
#include "kit/ui/Dialog.h"

#include <optional>

namespace kit {

class Label;

// How a styled alert is meant to come on screen.
enum class AlertTransition { SlideFromBottom = 0, SlideFromTop = 1, Fade = 2, Bounce = 3, DropDown = 4 };

// The look of a styled alert: the box's colour and corners, the title's and the message's
// fonts and colours, and per button style the title's font and colour and the button's
// face (the buttons are rounded faces inside the box, two side by side, more one under
// another). The alert comes and goes at once whatever transition says: the kit's dialogs
// appear without an animation; the transition is kept for whoever asks.
struct AlertStyle {
  AlertTransition transition = AlertTransition::SlideFromBottom;
  Color dimColor = Color::black().withAlpha(0.4);
  Color viewBackgroundColor = Color::white();
  double cornerRadius = 2;
  Font titleFont = Font::boldSystem(20);
  Color titleColor = Color::white(0.2);
  Font messageFont = Font::system(16);
  Color messageColor = Color::white(0.2);
  double buttonCornerRadius = 4;
  Font buttonFont = Font::system(17);
  Color buttonColor = Color::white(0.4);
  Color buttonBackgroundColor = Color::white(0.9);
  Font cancelButtonFont = Font::boldSystem(17);
  Color cancelButtonColor = Color::white();
  Color cancelButtonBackgroundColor = Color::white(0.6);
  Font destructiveButtonFont = Font::system(17);
  Color destructiveButtonColor = Color::white();
  Color destructiveButtonBackgroundColor = Color::rgb(229, 57, 53);
};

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
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<Label>& messageLabel() const { return messageLabel_; }

  // With a style the alert takes its look; without one (the default) the platform's.
  void setStyle(AlertStyle style);
  const std::optional<AlertStyle>& style() const { return style_; }

  // The front-most alert on the key window, if any; and all of them, front-most last.
  static std::shared_ptr<Alert> shown();
  static std::vector<std::shared_ptr<Alert>> allShown() { return shownOnKeyWindow<Alert>(); }

  void layoutSubviews() override;

private:
  void layoutPlain();
  void layoutStyled(const AlertStyle& style);

  std::string title_, message_;
  std::shared_ptr<View> box_;
  std::shared_ptr<Label> titleLabel_, messageLabel_;
  std::optional<AlertStyle> style_;
};

}  // namespace kit
