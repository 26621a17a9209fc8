#pragma once
// Small switches the application sets on the system around it: the network activity
// indicator in the status bar, the keyboard manager (which moves a field above the
// keyboard) and the automatic toolbar it puts above the keyboard, and the number on
// the application's icon.
#include <cstdint>

namespace kit {

class ApplicationFlags final {
public:
  bool networkActivityVisible() const { return networkActivity_; }
  void setNetworkActivityVisible(bool visible) { networkActivity_ = visible; }

  bool keyboardManagerEnabled() const { return keyboardManager_; }
  void setKeyboardManagerEnabled(bool enabled) { keyboardManager_ = enabled; }

  bool keyboardToolbarEnabled() const { return keyboardToolbar_; }
  void setKeyboardToolbarEnabled(bool enabled) { keyboardToolbar_ = enabled; }

  // Zero hides the badge; a negative number is taken as zero.
  int64_t badgeNumber() const { return badge_; }
  void setBadgeNumber(int64_t number) { badge_ = number < 0 ? 0 : number; }

private:
  bool networkActivity_ = false;
  bool keyboardManager_ = true;
  bool keyboardToolbar_ = true;
  int64_t badge_ = 0;
};

}  // namespace kit
