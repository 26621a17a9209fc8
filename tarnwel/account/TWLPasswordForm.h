#pragma once
// The new login password as registration, password retrieval and the password change
// ask for it: two secure fields (the password and its confirmation) and a three-bar
// meter with the captions "弱", "中", "强" that rates the password as it is typed, and
// the checks made before the password is sent. The screens place the parts in their
// own layouts and react to edits through onChange.
#include "kit/gfx/Color.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class Button;
class Label;
class TextField;
class TextFieldDelegate;
class View;
}  // namespace kit

namespace tarnwel {

// What the checks found, in the order they are made.
enum class TWLPasswordCheck {
  Empty,      // the password field is empty: nothing is said
  Invalid,    // not 6 to 16 letters, digits or allowed symbols
  Different,  // the confirmation differs (an empty one included)
  Valid,
};

class TWLPasswordForm final : public std::enable_shared_from_this<TWLPasswordForm> {
public:
  static constexpr kit::Color kWeakColor = kit::Color::rgb(230, 123, 107);
  static constexpr kit::Color kModerateColor = kit::Color::rgb(250, 210, 115);
  static constexpr kit::Color kStrongColor = kit::Color::rgb(89, 202, 172);
  static constexpr double kBarWidth = 89;
  static constexpr double kBarHeight = 5;

  // Use make, which also connects the fields' edits to the meter and onChange.
  TWLPasswordForm(std::string passwordPlaceholder, std::string confirmPlaceholder);
  static std::shared_ptr<TWLPasswordForm> make(std::string passwordPlaceholder, std::string confirmPlaceholder);

  const std::shared_ptr<kit::TextField>& userPasswordTextField() const { return userPasswordTextField_; }
  const std::shared_ptr<kit::TextField>& userPasswordConfirmTextField() const { return userPasswordConfirmTextField_; }
  const std::shared_ptr<kit::Label>& weakPasswordStrengthLabel() const { return weakLabel_; }
  const std::shared_ptr<kit::Label>& moderatePasswordStrengthLabel() const { return moderateLabel_; }
  const std::shared_ptr<kit::Label>& strongPasswordStrengthLabel() const { return strongLabel_; }
  const std::shared_ptr<kit::View>& barLeftView() const { return barLeftView_; }
  const std::shared_ptr<kit::View>& barMiddleView() const { return barMiddleView_; }
  const std::shared_ptr<kit::View>& barRightView() const { return barRightView_; }

  // Adds the password field at (25, y) across the panel, the short line under it and
  // the confirmation field under the line: 91 points in all.
  void placeFields(kit::View& panel, double y);
  // Adds the three bars side by side at y, centred across the screen, the outer ends
  // rounded, and each caption under its bar. The bars show red, amber and green.
  void placeMeter(kit::View& parent, double y);

  // The page the registration and retrieval password steps share, built on root: a
  // white panel (the fields between two lines) near the top, the meter under it and a
  // completion button titled buttonTitle centred under the meter. The confirmation
  // field's return key is "Go" and its delegate the given one. Answers the panel and
  // the button.
  struct StepPage {
    std::shared_ptr<kit::View> panel;
    std::shared_ptr<kit::Button> button;
  };
  StepPage placeStepPage(kit::View& root, const std::string& buttonTitle,
                         std::weak_ptr<kit::TextFieldDelegate> confirmDelegate);

  // Rates the password and shows the level: the level's caption black, the others
  // grey; weak one red bar, moderate two amber bars, strong three green bars.
  void checkPasswordStrength();
  // All three bars grey: the meter before the first character.
  void showEmptyMeter();

  // Both fields hold text.
  bool isFilled() const;
  TWLPasswordCheck check() const;
  // check(), telling the user what is wrong (an empty field says nothing): true when
  // the passwords may be sent.
  bool checkAndExplain() const;
  const std::string& password() const;

  // After every edit of either field (after the meter for the password field).
  std::function<void()> onChange;

private:
  std::shared_ptr<kit::TextField> userPasswordTextField_, userPasswordConfirmTextField_;
  std::shared_ptr<kit::Label> weakLabel_, moderateLabel_, strongLabel_;
  std::shared_ptr<kit::View> barLeftView_, barMiddleView_, barRightView_;
};

}  // namespace tarnwel
