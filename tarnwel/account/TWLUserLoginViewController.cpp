/*
 * Signs a user in by mobile number and password, then takes them where the opener of the screen
 * asked. login checks the input, clears the stored user and keeps what it sent in loginMobile_ and
 * loginPassword_; twlNetworkResponse works from those, stores the new user and routes by
 * loginPageId_. The list of earlier numbers is a second strand: mobileHistroyArray_ holds them,
 * createMobileView draws them with the array index as tag, and a deletion redraws the list so that
 * the tags fit again. Showing, hiding and redrawing it must shift the parts below by matching
 * amounts.
 */
#include "tarnwel/account/TWLUserLoginViewController.h"

#include "kit/core/Runtime.h"
#include "kit/core/Text.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/Toast.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/account/TWLPasswordWrites.h"
#include "tarnwel/account/TWLRegistrationStepForMobileViewController.h"
#include "tarnwel/account/TWLUserPasswordRetrieveStepForMobileViewController.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/tools/TWLTool.h"

#include <algorithm>
#include <utility>
#include <initializer_list>

namespace tarnwel {

namespace {

const kit::Color kRowGrey = kit::Color::white(0.5);

void moveBy(kit::View& view, double dy) {
  kit::Rect frame = view.frame();
  frame.origin.y += dy;
  view.setFrame(frame);
}

void growBy(kit::View& view, double dh) {
  kit::Rect frame = view.frame();
  frame.size.height += dh;
  view.setFrame(frame);
}

// The bar under a text field: 1 point high, from the end of its caption to 10 points
// short of the field's end.
std::shared_ptr<kit::View> underline(const kit::TextField& field) {
  const kit::Rect f = field.frame();
  // The 60 is the width of the caption view in makeInputField. For its field of 200 by 30 at y 1
  // the bar runs from 60 to 190 at y 25.
  auto line = kit::View::make({60, f.maxY() - 6, f.width() - 70, 1});
  line->setBackgroundColor(kit::Color::rgb(183, 160, 211));
  return line;
}

// The tag decides what a tap does (navigateToMenu), but the caller has to add the recogniser.
std::shared_ptr<kit::Label> whiteLink(kit::Rect frame, std::string text, int tag) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setTextColor(kit::Color::white());
  label->setFont(kit::Font::named("ArialMT", 15));
  label->setTextAlignment(kit::TextAlignment::Left);
  label->setBackgroundColor(kit::Color::clear());
  label->setTag(tag);
  label->setUserInteractionEnabled(true);
  return label;
}

// For these two ids both a successful login and the way back go to the root screen instead of the
// opener.
bool isRootReturn(int pageId) {
  return pageId == kTWLLoginPageRegistered || pageId == kTWLLoginPagePasswordChanged;
}

}  // namespace

TWLUserLoginViewController::TWLUserLoginViewController() { setModuleName("login"); }

std::shared_ptr<kit::TextField> TWLUserLoginViewController::makeInputField(const std::string& caption) {
  auto field = kit::TextField::make({0, 1, 200, 30});
  field->setPlaceholder("");
  field->setFont(kit::Font::named("ArialMT", 17));
  field->setTextAlignment(kit::TextAlignment::Left);
  field->setContentHorizontalAlignment(kit::HorizontalAlignment::Left);
  field->setClearButtonMode(kit::ViewMode::WhileEditing);
  auto left = kit::View::make({0, 0, 60, 30});
  left->setBackgroundColor(kit::Color::clear());
  auto label = kit::Label::make({12, 8, 60, 17}, caption);
  label->setTextColor(kit::Color::white());
  label->setFont(kit::Font::named("ArialMT", 19));
  label->setBackgroundColor(kit::Color::clear());
  left->addSubview(label);
  field->setLeftView(left);
  field->setLeftViewMode(kit::ViewMode::Always);
  return field;
}

void TWLUserLoginViewController::viewDidLoad() {
  const kit::ScreenProfile& profile = kit::UiContext::current().profile();
  const double w = profile.size.width;
  const double h = profile.size.height;
  const bool tall = profile.pixelSize() == kit::Size{640, 1136};
  const double t = TWLCommon::OSVersionIsAtLeastIOS7() ? 40 : 0;
  auto root = view();

  // The picture first, so the base's back button lies above it.
  root->addSubview(kit::ImageView::make({0, 0, w, h}, "login_bg5"));
  TWLBaseViewController::viewDidLoad();
  mobileHistroyArray_ = TWLTool::fetchMobileHistory();

  // The header overlaps the lower half of the back button; it only shows the icon, so
  // it lets touches through to the button.
  auto header = kit::View::make({0, t, w, 150});
  header->setBackgroundColor(kit::Color::clear());
  header->setUserInteractionEnabled(false);
  auto iconFrame = kit::View::make({w / 2 - 45, tall ? 15.0 : 10.0, 91, 102});
  iconFrame->setClipsToBounds(true);
  iconFrame->addSubview(kit::ImageView::make({0, 10, 100, 100}, "Icon-57"));
  header->addSubview(iconFrame);
  root->addSubview(header);

  // On a tall screen with iOS 7 this starts at 40 + 150 + 70 = 260 and ends at 362, which puts the
  // lower block at 422.
  loginView_ = kit::View::make({40, t + 150 + (tall ? 70 : 30), w - 80, 102});
  loginView_->setBackgroundColor(kit::Color::clear());
  auto numberBar = kit::View::make({20, 0, 200, 35});
  numberBar->setBackgroundPattern("loginView");
  blowView_ = kit::View::make({20, 65, 200, 35});
  blowView_->setBackgroundPattern("loginView");
  loginView_->addSubview(numberBar);
  loginView_->addSubview(blowView_);
  root->addSubview(loginView_);

  std::weak_ptr<TWLUserLoginViewController> weak = weakAs<TWLUserLoginViewController>();
  userNameTextField_ = makeInputField("账号:");
  userNameTextField_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  userNameTextField_->onEditingChanged = [weak](kit::TextField&) {
    if (auto s = weak.lock()) s->changeUserName();
  };
  numberBar->addSubview(userNameTextField_);
  numberBar->addSubview(underline(*userNameTextField_));
  userNameTextField_->becomeFirstResponder();

  // The arrow that opens the list sits in a holder that is never placed on screen.
  arrowHolder_ = kit::View::make({0, 0, 20, 30});
  expandOrShrinkImageView_ = kit::ImageView::make({0, 5, 20, 20}, "login_expand");
  expandOrShrinkImageView_->setTag(kTWLLoginMenuExpand);
  expandOrShrinkImageView_->setHidden(true);
  expandOrShrinkImageView_->setUserInteractionEnabled(true);
  expandOrShrinkImageView_->addGestureRecognizer(getMenuTapGesture());
  arrowHolder_->addSubview(expandOrShrinkImageView_);
  // Needs loginView_, the number field and the history loaded above. It just builds the list;
  // expandMobileView puts it on the screen.
  createMobileView();

  userPasswordTextField_ = makeInputField("密码:");
  userPasswordTextField_->setSecureTextEntry(true);
  userPasswordTextField_->setReturnKeyKind(kit::ReturnKeyKind::Go);
  userPasswordTextField_->setKeyboardKind(kit::KeyboardKind::Default);
  // The number field gets no delegate; this one's Go key logs in through textFieldShouldReturn.
  userPasswordTextField_->setDelegate(weakAs<kit::TextFieldDelegate>());
  blowView_->addSubview(userPasswordTextField_);
  blowView_->addSubview(underline(*userPasswordTextField_));

  auto lower = kit::View::make({40, loginView_->frame().maxY() + 60, w - 80, 132});
  lower->setBackgroundColor(kit::Color::clear());
  loginButton_ = kit::Button::make({55, 0, 141, 44});
  loginButton_->setTitle("登录");
  loginButton_->titleLabel()->setFont(kit::Font::boldSystem(19.5));
  loginButton_->setBackgroundImage("login_button1", kit::ControlState::Normal);
  loginButton_->setBackgroundImage("login_button1_a", kit::ControlState::Highlighted);
  loginButton_->setCornerRadius(2);
  loginButton_->setClipsToBounds(true);
  loginButton_->onTap = [weak](kit::Button&) {
    if (auto s = weak.lock()) s->login();
  };
  lower->addSubview(loginButton_);

  registrationLabel_ = whiteLink({55, 54, 60, 35}, "注册用户", kTWLLoginMenuRegistration);
  registrationLabel_->addGestureRecognizer(getMenuTapGesture());
  lower->addSubview(registrationLabel_);
  auto divider = kit::View::make({125, 66, 1, 10});
  divider->setBackgroundColor(kit::Color::white());
  lower->addSubview(divider);
  forgetpasswordLable_ = whiteLink({136, 54, 120, 35}, "忘记密码", kTWLLoginMenuPasswordRetrieve);
  forgetpasswordLable_->addGestureRecognizer(getMenuTapGesture());
  lower->addSubview(forgetpasswordLable_);
  root->addSubview(lower);

  // The front entry is the latest login still in the list, since saveMobileHistroyAfterLogin
  // inserts there.
  if (!mobileHistroyArray_.empty()) userNameTextField_->setText(mobileHistroyArray_.front());
}

// The tag is read at the tap, not when the recogniser is made. That lets the arrow keep one
// recogniser while its tag changes between expand and shrink.
std::shared_ptr<kit::TapGesture> TWLUserLoginViewController::getMenuTapGesture() {
  auto weak = weakAs<TWLUserLoginViewController>();
  return kit::TapGesture::make([weak](kit::TapGesture& tap) {
    auto screen = weak.lock();
    auto view = tap.view();
    if (screen && view) screen->navigateToMenu(view->tag());
  });
}

// Here the tag is the row's index in mobileHistroyArray_.
std::shared_ptr<kit::TapGesture> TWLUserLoginViewController::getMobileSelectTapGesture() {
  auto weak = weakAs<TWLUserLoginViewController>();
  return kit::TapGesture::make([weak](kit::TapGesture& tap) {
    auto screen = weak.lock();
    auto view = tap.view();
    if (screen && view) screen->navigateToMobileSelect(view->tag());
  });
}

std::shared_ptr<kit::TapGesture> TWLUserLoginViewController::getMobileDeleteTapGesture() {
  auto weak = weakAs<TWLUserLoginViewController>();
  return kit::TapGesture::make([weak](kit::TapGesture& tap) {
    auto screen = weak.lock();
    auto view = tap.view();
    if (screen && view) screen->navigateToMobileDelete(view->tag());
  });
}

// The checks run from connection to number to password and stop at the first that fails; nothing
// stored is touched until all have passed.
void TWLUserLoginViewController::login() {
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  const std::string mobile = userNameTextField_->text();
  const std::string password = userPasswordTextField_->text();
  if (!TWLTool::isValidateMobile(mobile)) {
    kit::Toast::show("请输入有效的11位手机号！");
    return;
  }
  if (password.empty()) {
    kit::Toast::show("密码不能为空！");
    return;
  }
  // Counted as the platform counts text: in UTF-16 units.
  const size_t length = kit::utf16Length(password);
  // Both limits are themselves allowed. Six Chinese characters count as 6 though they take 18
  // bytes in UTF-8; an emoji outside the basic plane counts as 2.
  if (length < size_t(kTWLMinPasswordLength) || length > size_t(kTWLMaxPasswordLength)) {
    kit::Toast::show("请输入6到16位密码!");
    return;
  }
  // The previous user's information goes before the login is sent, and the signed-in
  // flag with it. Kept set, the flag would say someone is signed in while no screen can
  // read who (every request reads the number, the session and the user's records from
  // the information): a login that fails leaves nobody signed in, on an expired
  // session's login too. A successful login sets both again.
  TWLTool::userInfo(std::nullopt);
  TWLTool::hasLogin(false);
  // The reply is handled with what was sent, whatever the fields hold by then.
  loginMobile_ = mobile;
  loginPassword_ = password;
  userNameTextField_->resignFirstResponder();
  userPasswordTextField_->resignFirstResponder();
  showWaitView("登录中...");
  interface().userLogin(mobile, password, mobile);
}

bool TWLUserLoginViewController::textFieldShouldReturn(kit::TextField& field) {
  field.resignFirstResponder();
  login();
  return true;
}

void TWLUserLoginViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  TWLBaseViewController::twlNetworkResponse(reply, purpose);
  if (purpose != "UserLogin") return;
  // Taken out before the outcome is looked at, so the member is empty after a refusal as well as
  // after a success.
  const std::string password = std::exchange(loginPassword_, {});
  if (!respOK()) {
    // Refused in words while a change of this number's password may have been made: the
    // old password may be what was refused, and the person is told so.
    std::optional<std::string> note = twlReplyLost(reply) ? std::nullopt : account::passwordRefusalNote(loginMobile_);
    // A lost reply is no refusal in words, so it has no note and gets the toast. A note comes in
    // an alert with a button to dismiss it.
    if (note) {
      auto alert = kit::Alert::make("登录失败！" + respDesc(), *note);
      alert->addButton("确定", kit::DialogButtonStyle::Cancel, [] {});
      alert->show();
    } else {
      kit::Toast::show("登录失败！" + respDesc());
    }
    return;
  }
  account::passwordSignedIn(loginMobile_, password);
  saveMobileHistroyAfterLogin();
  // The flag and the information are both set before the routing below, because the page opened
  // next may read them.
  TWLTool::hasLogin(true);

  // A copy to change; valueOf goes on reading the reply, so an entry altered here does not affect
  // the ones set after it.
  Dictionary info = reply.response;
  // No value removes the key, so a missing entry is not stored as an empty string.
  auto setOrRemove = [&info](const char* key, const std::optional<std::string>& value) {
    if (value)
      info[key] = *value;
    else
      info.erase(key);
  };
  auto valueOf = [&reply](const char* key) -> std::optional<std::string> {
    auto it = reply.response.find(key);
    if (it == reply.response.end()) return std::nullopt;
    return it->second;
  };
  const std::optional<std::string> userName = valueOf("userName");
  // An empty realName is replaced by userName, or removed if there is none. A missing realName
  // stays missing, since an optional without a value does not equal "".
  if (valueOf("realName") == "") setOrRemove("realName", userName);
  setOrRemove("customerName", userName);
  setOrRemove("openUserAuthKey", valueOf("AuthKey"));
  TWLTool::userInfo(std::move(info));

  // Routing by the page id the opener gave.
  if (isRootReturn(loginPageId_)) {
    if (auto stack = navigationStack()) {
      auto popped = stack->popToRoot(true);
      // The popped screens can include this one, whose method is still running. The empty task
      // holds them until a later turn of the main loop, so the screen is not destroyed before the
      // method returns.
      kit::dispatchToMain([popped] {});
    }
    return;
  }
  const int pageId = loginPageId_;
  // The shared pointer, taken before this screen leaves the stack, keeps the opener alive through
  // the call below.
  std::shared_ptr<TWLInterfaceViewController> opener = delegate();
  popSelf();
  if (pageId == kTWLLoginPageReturnOnly) return;
  if (auto* navigation = dynamic_cast<TWLPageNavigation*>(opener.get())) navigation->navigateToPage(pageId);
}

void TWLUserLoginViewController::popSelf() {
  auto stack = navigationStack();
  if (!stack) return;
  std::shared_ptr<kit::Screen> self = shared_from_this();
  // Another screen may lie on top by the time the reply comes; then this one is taken out from
  // beneath it and that one stays.
  if (stack->topScreen() == self) {
    stack->pop(false);
  } else {
    std::vector<std::shared_ptr<kit::Screen>> rest = stack->screens();
    std::erase(rest, self);
    stack->setScreens(std::move(rest), false);
  }
  // Keeps this screen alive until the methods running on it have returned.
  kit::dispatchToMain([self] {});
}

void TWLUserLoginViewController::backToParent() {
  // The login an expired session brought up, left after an attempt that failed (which
  // signed the earlier user out): the screens under it are his and close, and what they
  // would say of his held requests goes with them. Nobody signed in sees nobody's
  // figures.
  if (!TWLTool::hasLogin() && ServiceContext::current().sessionExpiry().isExpiryLogin(interface())) {
    interface().loginScreenGone();
    closeEarlierUserScreens();
    return;
  }
  // Logout joins the two root ids just for the way back; after a successful login
  // twlNetworkResponse does not count it among them.
  if (loginPageId_ == kTWLLoginPageLogout || isRootReturn(loginPageId_)) {
    if (auto stack = navigationStack()) stack->popToRoot(true);
    return;
  }
  TWLBaseViewController::backToParent();
}

void TWLUserLoginViewController::navigateToMenu(int tag) {
  ServiceContext::current().log("tag:" + std::to_string(tag));
  switch (tag) {
    case kTWLLoginMenuPasswordRetrieve:
      if (auto stack = navigationStack())
        stack->push(std::make_shared<TWLUserPasswordRetrieveStepForMobileViewController>(), false);
      break;
    case kTWLLoginMenuRegistration:
      if (auto stack = navigationStack())
        stack->push(std::make_shared<TWLRegistrationStepForMobileViewController>(), false);
      break;
    case kTWLLoginMenuExpand:
      expandMobileView();
      break;
    case kTWLLoginMenuShrink:
      shrinkMobileView();
      break;
    default:
      break;
  }
}

void TWLUserLoginViewController::saveMobileHistroyAfterLogin() {
  // The number the login was sent with.
  const std::string mobile = loginMobile_.empty() ? userNameTextField_->text() : loginMobile_;
  // Removing the number first keeps it from standing twice: A, B, C and a login with B give B, A,
  // C. Past mobileHistroyLength_ the oldest drop off the end.
  std::erase(mobileHistroyArray_, mobile);
  mobileHistroyArray_.insert(mobileHistroyArray_.begin(), mobile);
  if (mobileHistroyArray_.size() > mobileHistroyLength_) mobileHistroyArray_.resize(mobileHistroyLength_);
  TWLTool::saveMobileHistory(mobileHistroyArray_);
}

// Builds the list anew but does not take an old one off the screen; refreshMobileView does that
// first. With no numbers mobilesView_ stays null, which the other methods take as no list.
void TWLUserLoginViewController::createMobileView() {
  mobileLabels_.clear();
  mobilesView_.reset();
  if (mobileHistroyArray_.empty()) return;
  const double w = screenWidth();
  const double row = mobileCellHeight_;
  const double height = row * double(mobileHistroyArray_.size()) + 1;
  mobilesView_ = kit::View::make({0, userNameTextField_->frame().maxY() + 1, w, height});
  mobilesView_->setBackgroundColor(kit::Color::white());
  for (size_t i = 0; i < mobileHistroyArray_.size(); ++i) {
    const double y = row * double(i);
    // Ends at 66 + w - 121 = w - 55, where the delete icon begins.
    auto label = kit::Label::make({66, y, w - 121, row}, mobileHistroyArray_[i]);
    label->setTextColor(kRowGrey);
    label->setFont(kit::Font::named("ArialMT", 16));
    label->setTag(int(i));
    label->setUserInteractionEnabled(true);
    label->addGestureRecognizer(getMobileSelectTapGesture());
    mobilesView_->addSubview(label);
    mobileLabels_.push_back(label);

    deleteImageView_ = kit::ImageView::make({w - 55, y, row, row}, "login_delete");
    deleteImageView_->setContentMode(kit::ContentMode::Center);
    deleteImageView_->setTag(int(i));
    deleteImageView_->setUserInteractionEnabled(true);
    deleteImageView_->addGestureRecognizer(getMobileDeleteTapGesture());
    mobilesView_->addSubview(deleteImageView_);
  }
  auto line = kit::View::make({0, height - 1, loginView_->frame().width() - leftMargin_, 1});
  line->setBackgroundColor(kit::Color::rgb(142, 199, 234));
  mobilesView_->addSubview(line);
}

void TWLUserLoginViewController::moveLowerParts(double dy) {
  const std::initializer_list<kit::View*> parts{blowView_.get(), loginButton_.get(), registrationLabel_.get(),
                                                forgetpasswordLable_.get()};
  for (kit::View* view : parts)
    if (view) moveBy(*view, dy);
}

void TWLUserLoginViewController::expandMobileView() {
  // Expanding twice would grow loginView_ and shift the parts a second time, so a list already on
  // screen is left alone.
  if (!mobilesView_ || mobilesView_->superview()) return;
  userNameTextField_->resignFirstResponder();
  userPasswordTextField_->resignFirstResponder();
  const double h = mobilesView_->frame().height();
  growBy(*loginView_, h);
  expandOrShrinkImageView_->setImage("login_shrink");
  expandOrShrinkImageView_->setTag(kTWLLoginMenuShrink);
  loginView_->addSubview(mobilesView_);
  moveLowerParts(h);
}

void TWLUserLoginViewController::shrinkMobileView() {
  if (!mobilesView_ || !mobilesView_->superview()) return;
  // The present list's height is the right amount even after deletions, because refreshMobileView
  // takes off just what each one removed.
  const double h = mobilesView_->frame().height();
  growBy(*loginView_, -h);
  expandOrShrinkImageView_->setImage("login_expand");
  expandOrShrinkImageView_->setTag(kTWLLoginMenuExpand);
  mobilesView_->removeFromSuperview();
  moveLowerParts(-h);
}

// Made for one row removed at a time. With three rows of height r the layout has grown by 3r + 1.
// Deleting one takes off r and leaves 2r + 1, the height of the new list; deleting the last takes
// off r + 1, its bottom rule included, and the growth is back to 0. A hidden list is rebuilt
// without moving anything.
void TWLUserLoginViewController::refreshMobileView() {
  // Read before the old list is removed, since its superview is what tells that it was open.
  const bool shown = mobilesView_ && mobilesView_->superview();
  if (mobilesView_) mobilesView_->removeFromSuperview();
  createMobileView();
  if (!shown) return;
  double step = mobileCellHeight_ + 1;
  if (mobilesView_) {
    loginView_->addSubview(mobilesView_);
    step = mobileCellHeight_;
  } else {
    // No numbers are left, so the arrow is set back here; shrinkMobileView returns early when
    // there is no list.
    expandOrShrinkImageView_->setImage("login_expand");
    expandOrShrinkImageView_->setTag(kTWLLoginMenuExpand);
  }
  growBy(*loginView_, -step);
  moveLowerParts(-step);
}

void TWLUserLoginViewController::navigateToMobileSelect(int tag) {
  ServiceContext::current().log("navigateToMobileSelect tag:" + std::to_string(tag));
  if (tag < 0 || size_t(tag) >= mobileHistroyArray_.size()) return;
  userNameTextField_->setText(mobileHistroyArray_[size_t(tag)]);
  shrinkMobileView();
}

void TWLUserLoginViewController::navigateToMobileDelete(int tag) {
  if (tag < 0 || size_t(tag) >= mobileHistroyArray_.size()) return;
  mobileHistroyArray_.erase(mobileHistroyArray_.begin() + tag);
  // Saved at once, so the number stays gone even if no login follows.
  TWLTool::saveMobileHistory(mobileHistroyArray_);
  std::string list;
  for (const std::string& number : mobileHistroyArray_) list += (list.empty() ? "" : ", ") + number;
  ServiceContext::current().log("arr new:(" + list + ")");
  // Comes after the erase, as it draws from the shortened array and gives the rows new tags: with
  // row 0 deleted, the old row 1 gets tag 0.
  refreshMobileView();
}

// Runs at each edit of the number. A label turns black when it equals the whole typed text, so a
// partly typed number leaves the longer ones grey.
void TWLUserLoginViewController::changeUserName() {
  const std::string& typed = userNameTextField_->text();
  for (const auto& label : mobileLabels_) label->setTextColor(label->text() == typed ? kit::Color::black() : kRowGrey);
}

}  // namespace tarnwel
