#pragma once
// The login screen. The user types a mobile number and a password; the screen checks
// both, sends "UserLogin" through its own interface and, on success, signs the user in,
// stores the reply as the user information and remembers the number among the last
// three used. Where it goes afterwards, and where back leads, depends on the page id
// its opener gave it: the opener (its delegate) gets the page id back through
// TWLPageNavigation, or one of the special ids below returns to the root of the stack
// or only closes the screen. After a session expiry the request front signs the user
// in itself and the inherited reply steps close the screen and send the refused
// requests again. The screen also leads to registration and password retrieval.
#include "kit/ui/TextField.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class ImageView;
class Label;
class TapGesture;
}  // namespace kit

namespace tarnwel {

// The page ids with a meaning of their own (kTWLLoginPageLogout...) are declared with
// the login screen role in TWLInterfaceViewController.h.

// Tags of the screen's links and of the history list's arrow.
inline constexpr int kTWLLoginMenuPasswordRetrieve = 100;
inline constexpr int kTWLLoginMenuRegistration = 101;
inline constexpr int kTWLLoginMenuExpand = 102;
inline constexpr int kTWLLoginMenuShrink = 103;

class TWLUserLoginViewController final : public TWLBaseViewController,
                                         public TWLLoginScreenRole,
                                         public kit::TextFieldDelegate {
public:
  TWLUserLoginViewController();

  // The opener, held weakly; it gets the page id back after a login.
  void setDelegate(std::weak_ptr<TWLInterfaceViewController> delegate) override { delegate_ = std::move(delegate); }
  std::shared_ptr<TWLInterfaceViewController> delegate() const override { return delegate_.lock(); }
  // 0 unless the opener sets it.
  void setLoginPageId(int pageId) override { loginPageId_ = pageId; }
  int loginPageId() const { return loginPageId_; }

  // Checks the number and the password (the first failing check is told in a toast)
  // and sends the login.
  void login();
  // The password field's return key: logs in.
  bool textFieldShouldReturn(kit::TextField& field) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  // Back: to the root of the stack after a logout, a registration or a password
  // change; otherwise this screen is popped.
  void backToParent() override;
  // A tapped link or arrow by its tag: password retrieval, registration, open or close
  // the history list; other tags do nothing.
  void navigateToMenu(int tag);

  // The drop-down list of remembered numbers. Its arrow is never placed on screen, so
  // only code opens it.
  void createMobileView();
  void refreshMobileView();
  void expandMobileView();
  void shrinkMobileView();
  // A row of the list: take its number, or forget it.
  void navigateToMobileSelect(int tag);
  void navigateToMobileDelete(int tag);
  // Marks the row equal to the typed number in black, the others grey.
  void changeUserName();
  // The typed number goes first in the history, its older copy dropped, the list cut
  // to its length, and saved.
  void saveMobileHistroyAfterLogin();

  const std::vector<std::string>& mobileHistroyArray() const { return mobileHistroyArray_; }
  const std::shared_ptr<kit::View>& loginView() const { return loginView_; }
  const std::shared_ptr<kit::View>& blowView() const { return blowView_; }
  const std::shared_ptr<kit::TextField>& userNameTextField() const { return userNameTextField_; }
  const std::shared_ptr<kit::TextField>& userPasswordTextField() const { return userPasswordTextField_; }
  const std::shared_ptr<kit::Button>& loginButton() const { return loginButton_; }
  const std::shared_ptr<kit::Label>& registrationLabel() const { return registrationLabel_; }
  const std::shared_ptr<kit::Label>& forgetpasswordLable() const { return forgetpasswordLable_; }
  const std::shared_ptr<kit::View>& mobilesView() const { return mobilesView_; }
  const std::shared_ptr<kit::ImageView>& expandOrShrinkImageView() const { return expandOrShrinkImageView_; }

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<kit::TapGesture> getMenuTapGesture();
  std::shared_ptr<kit::TapGesture> getMobileSelectTapGesture();
  std::shared_ptr<kit::TapGesture> getMobileDeleteTapGesture();
  std::shared_ptr<kit::TextField> makeInputField(const std::string& caption);
  // Moves the password bar, the login button and the two links down (or up).
  void moveLowerParts(double dy);
  // Pops this screen without animation; it is released on the main queue's next turn,
  // since its own reply handler may be running.
  void popSelf();

  std::weak_ptr<TWLInterfaceViewController> delegate_;
  int loginPageId_ = 0;
  std::string loginMobile_;
  // The password the login went with, until its answer: what signed in tells whether a
  // password change kept as not known was made (account::passwordSignedIn).
  std::string loginPassword_;
  std::vector<std::string> mobileHistroyArray_;
  std::shared_ptr<kit::View> loginView_;
  std::shared_ptr<kit::View> blowView_;
  std::shared_ptr<kit::TextField> userNameTextField_;
  std::shared_ptr<kit::TextField> userPasswordTextField_;
  std::shared_ptr<kit::Button> loginButton_;
  std::shared_ptr<kit::Label> registrationLabel_;
  std::shared_ptr<kit::Label> forgetpasswordLable_;
  std::shared_ptr<kit::View> mobilesView_;
  std::shared_ptr<kit::View> arrowHolder_;
  std::shared_ptr<kit::ImageView> expandOrShrinkImageView_;
  std::shared_ptr<kit::ImageView> deleteImageView_;
  std::vector<std::shared_ptr<kit::Label>> mobileLabels_;
  double mobileCellHeight_ = 38;
  size_t mobileHistroyLength_ = 3;
  double leftMargin_ = 25;
};

}  // namespace tarnwel
