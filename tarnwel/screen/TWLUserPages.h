#pragma once
// What the screens that show the signed-in user share (the user centre, the older
// home's user panel, the payment forms): the user's own pages and the one dispatcher
// that opens them by role, the user's information, the name shown for the user, the two
// balances, the power flag of an approved user, and the avatar chosen from the camera
// or the photo library and kept on the phone.
#include "kit/gfx/Image.h"
#include "kit/ui/Dialog.h"
#include "kit/ui/TextStyle.h"
#include "tarnwel/controls/Lumetta.h"
#include "tarnwel/service/XRURLResponse.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class NavigationStack;
}

namespace tarnwel {

// The user's own pages.
enum class TWLUserPage {
  Transactions,    // the transaction records
  Withdrawal,      // the withdrawal account list, normal settlement
  Messages,        // the operator's notices
  PasswordType,    // the password menu
  Authentication,  // real-name authentication, by the user's status and type
  PaymentDevices,  // the bound card readers
  Addresses,       // the delivery addresses
  MyWealth,        // the user's wealth products
};

// Pushes the page. Authentication opens the choice of individual or merchant for an
// unapproved user, the information form of the user's type (animated) while the
// profile is completed or photos are being uploaded, and otherwise the status screen
// of the user's type with the power flag; a user type other than individual or
// merchant opens nothing.
void openUserPage(kit::NavigationStack& stack, TWLUserPage page, const std::string& powerFlag);

// A value of the signed-in user's information; "" when absent or signed out.
std::string userInfoValue(const char* key);
// The user's real name, or the application's name followed by "用户" without one.
std::string userDisplayName();

// A balance in two lines: the fen amount as yuan with two decimals (a missing or
// unreadable amount reads 0.00), a line break and the caption; lines 3 points apart.
kit::AttributedText balanceText(const std::string& fen, const std::string& caption);

// The "FLAG" of a "0000" "GetPowerMessage" reply, the empty text when it carries none
// (the flag is then not known: no approved mark). Nothing for an error reply, which
// shows its description as a toast, so the flag kept before stays.
std::optional<std::string> readPowerFlag(const XRURLResponse& reply);

// The logout sheet "安全退出" (tag 1000000): "确定" runs the action; "取消", the cancel
// button drawn in the destructive style, does nothing.
void showLogoutSheet(std::function<void()> confirmed);

// The avatar of the signed-in user: "userPicture<customerId>.png" in the temporary folder.
std::string userPictureFileName();

// The avatar change: the sheet "选取照片来源" with the camera, the photo library and
// "取消"; the chosen source opens in a new picker whose cropped 300 x 300 picture goes
// to the delegate. A source the phone lacks opens nothing.
class TWLUserPictureChooser final {
public:
  void changeUserPicture(std::weak_ptr<LumettaDelegate> delegate);
  // The picker of the last choice, nothing before one.
  std::shared_ptr<Lumetta> imagePicker() const { return *picker_; }
  // Scales the picture to 200 points, keeps it as the user's avatar and answers it.
  static kit::Image keepUserPicture(const kit::Image& picture);

private:
  std::shared_ptr<std::shared_ptr<Lumetta>> picker_ = std::make_shared<std::shared_ptr<Lumetta>>();
};

}  // namespace tarnwel
