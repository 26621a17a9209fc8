#include "tarnwel/cards/TWLWithdrawalPasswordViewController.h"

#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextField.h"
#include "tarnwel/cards/TWLCardsSupport.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

using namespace cards;

TWLWithdrawalPasswordViewController::TWLWithdrawalPasswordViewController() {
  setTitleText("输入密码");
  setModuleName("Withdrawal");
}

void TWLWithdrawalPasswordViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double w = screenSize().width;
  view()->setBackgroundColor(kPanelGrey);
  std::weak_ptr<TWLWithdrawalPasswordViewController> weak = weakAs<TWLWithdrawalPasswordViewController>();
  auto band = whiteBand(cards::barBottom() + 15, 45);
  passwordTextField_ = kit::TextField::make({15, 0, w - 30, 45});
  passwordTextField_->setPlaceholder("请输入账户登录密码，非银行卡密码");
  passwordTextField_->setFont(kit::Font::named("ArialMT", 17));
  passwordTextField_->setSecureTextEntry(true);
  passwordTextField_->setClearButtonMode(kit::ViewMode::WhileEditing);
  passwordTextField_->onEditingChanged = [weak](kit::TextField&) {
    if (auto screen = weak.lock()) screen->passwordChanged();
  };
  band->addSubview(passwordTextField_);
  view()->addSubview(band);

  doneButton_ = TWLCompletionButton::make();
  doneButton_->setTitle("确认提款");
  const kit::Rect frame = doneButton_->frame();
  doneButton_->setFrame({(w - frame.width()) / 2, cards::barBottom() + 85, frame.width(), frame.height()});
  doneButton_->onTap = [weak](kit::Button&) {
    if (auto screen = weak.lock()) screen->confirmWithdrawal();
  };
  view()->addSubview(doneButton_);
  passwordChanged();
  passwordTextField_->becomeFirstResponder();
}

void TWLWithdrawalPasswordViewController::passwordChanged() {
  infomationCompleted_ = !passwordTextField_->text().empty();
  account::colourMainButton(*doneButton_, infomationCompleted_);
}

void TWLWithdrawalPasswordViewController::confirmWithdrawal() {
  if (!infomationCompleted_ || sending_ || outcomeUnknown_) return;
  Dictionary* user = TWLTool::fetchUserInfo();
  Fields fields;
  fields.set("application", "KalvoCash");
  fields.set("mobileNo", user ? textOf(*user, "mobileNo") : "");
  fields.set("password", passwordTextField_->text());
  fields.set("cashAmt", std::to_string(cashAmt_));
  fields.set("cashType", cashType_);
  fields.set("cardIdx", bankCard_.cardIdx);
  fields.set("cardTag", bankCard_.cardTag);
  fields.set("mobileMac", "0000");
  fields.set("encodetype", "userpassword");
  sending_ = true;
  showWaitView();
  interface().withDrawal(fields);
}

void TWLWithdrawalPasswordViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose != "KalvoCash") return;
  sending_ = false;
  if (respOK()) {
    if (auto stack = navigationStack()) stack->push(std::make_shared<TWLWithdrawalPaymentCompletionViewController>(), true);
    return;
  }
  if (!reply.status) {
    // No reply: the service may have taken the money out all the same.
    outcomeUnknown_ = true;
    auto alert = kit::Alert::make("提示", kOutcomeUnknownText);
    alert->addButton("确定", kit::DialogButtonStyle::Cancel);
    alert->show();
    return;
  }
  showToast(kFailedPrefix + respDesc());
}

TWLWithdrawalPaymentCompletionViewController::TWLWithdrawalPaymentCompletionViewController() {
  setTitleText("提款完成");
  setModuleName("Withdrawal");
}

void TWLWithdrawalPaymentCompletionViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double w = screenSize().width;
  view()->setBackgroundColor(kPanelGrey);
  if (backButton()) backButton()->setHidden(true);
  const double y = cards::barBottom() + 30;
  view()->addSubview(kit::ImageView::make({40, y, 60, 60}, kit::ImageRef("registration_completion")));
  for (auto [line, text] : {std::pair{0, "您已提款成功,"}, std::pair{1, "请留意银行卡余额！"}}) {
    auto label = kit::Label::make({110, y + 5 + line * 25, w - 130, 25}, text);
    label->setFont(kit::Font::boldSystem(18));
    label->setTextColor(kDarkText);
    view()->addSubview(label);
  }
  doneButton_ = TWLCompletionButton::make();
  doneButton_->setTitle("返回首页");
  const kit::Rect frame = doneButton_->frame();
  doneButton_->setFrame({(w - frame.width()) / 2, y + 100, frame.width(), frame.height()});
  std::weak_ptr<TWLWithdrawalPaymentCompletionViewController> weak =
      weakAs<TWLWithdrawalPaymentCompletionViewController>();
  doneButton_->onTap = [weak](kit::Button&) {
    if (auto screen = weak.lock()) screen->backToFirstScreen();
  };
  view()->addSubview(doneButton_);
}

void TWLWithdrawalPaymentCompletionViewController::backToFirstScreen() {
  if (auto stack = navigationStack()) stack->popToRoot(true);
}

}  // namespace tarnwel
