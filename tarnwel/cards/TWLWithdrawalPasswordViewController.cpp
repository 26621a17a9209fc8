#include "tarnwel/cards/TWLWithdrawalPasswordViewController.h"

#include "kit/core/Dates.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextField.h"
#include "tarnwel/cards/TWLCardsSupport.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/controls/TWLRecordsWindow.h"
#include "tarnwel/models/TWLModelTransaction.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/tools/ToolContext.h"

namespace tarnwel {

using namespace cards;

namespace {

// The withdrawal records' reply code.
constexpr const char* kWithdrawalRecordsPurpose = "GetTradeRecordDeaw2";

}  // namespace

TWLWithdrawalPasswordViewController::TWLWithdrawalPasswordViewController() {
  setTitleText("输入密码");
  setModuleName("Withdrawal");
  outcome_.send = [this] { return sendWithdrawal(); };
  outcome_.lookUp = [this] { return lookUp(sent_); };
}

void TWLWithdrawalPasswordViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double w = screenSize().width;
  view()->setBackgroundColor(kPanelGrey);
  std::weak_ptr<TWLWithdrawalPasswordViewController> weak = weakAs<TWLWithdrawalPasswordViewController>();
  auto band = whiteBand(TWLCommon::navigationBarBottom() + 15, 45);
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
  const double buttonY = TWLCommon::navigationBarBottom() + 85;
  doneButton_->setFrame({(w - frame.width()) / 2, buttonY, frame.width(), frame.height()});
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
  if (done_) return;
  // While the last withdrawal's outcome is not known it is looked up, never sent again
  // blind; while one is on its way, or its look-up, the tap does nothing.
  if (outcome_.state() != TWLUnknownOutcome::State::Ready) {
    outcome_.confirm();
    return;
  }
  if (!infomationCompleted_) return;
  outcome_.confirm();
}

bool TWLWithdrawalPasswordViewController::sendWithdrawal() {
  Dictionary* user = TWLTool::fetchUserInfo();
  const std::string mobileNo = user ? textOf(*user, "mobileNo") : "";
  Fields fields;
  fields.set("application", "KalvoCash");
  fields.set("mobileNo", mobileNo);
  fields.set("password", passwordTextField_->text());
  fields.set("cashAmt", std::to_string(cashAmt_));
  fields.set("cashType", cashType_);
  fields.set("cardIdx", bankCard_.cardIdx);
  fields.set("cardTag", bankCard_.cardTag);
  fields.set("mobileMac", "0000");
  fields.set("encodetype", "userpassword");
  // The withdrawal's own trace number, which its record shows: a lost reply is looked up
  // by it.
  TWLRecordsWindow window;
  window.sending();
  sent_ = {TWLTool::getTransLogNo(), cashAmt_, window.sentAt()};
  fields.set("transLogNo", sent_.orderId);
  outcome_.bindOrder(sent_.orderId);
  showWaitView();
  // Not sent (no network): nothing left, so the form may be sent again.
  return interface().withDrawal(fields);
}

void TWLWithdrawalPasswordViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose == kWithdrawalRecordsPurpose) {
    if (outcome_.isLookingUp()) recordsLookedUp(reply);
    return;
  }
  if (purpose != "KalvoCash") return;
  switch (outcome_.replied(reply)) {
    case TWLOrderPayment::Paid: withdrawalDone(); break;
    case TWLOrderPayment::NotPaid: showToast(kFailedPrefix + respDesc()); break;
    // No reply: the service may have taken the money out all the same; looked up.
    case TWLOrderPayment::Unknown: break;
  }
}

bool TWLWithdrawalPasswordViewController::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  if (purpose != "KalvoCash" && purpose != kWithdrawalRecordsPurpose) return false;
  const bool withdrawal = outcome_.isSending();
  outcome_.refused();
  hideWaitView();
  // Held back by the payment gate, whose alert has said why and that no new withdrawal
  // went: nothing failed, and nothing more is said.
  // Without a network the request layer's alert has said it.
  // Refused by the gate for a reason of its own (the withdrawal's row could not be
  // written): that reason.
  const std::string words = twlGateNotSentWords(why, kFailedPrefix + std::string(kNotSentText));
  if (withdrawal && why != kTWLRequestNotSentOffline && !words.empty()) showToast(words);
  return true;
}

bool TWLWithdrawalPasswordViewController::lookUp(const TWLOrderOutcomes::UsedOrder& withdrawal) {
  sought_ = withdrawal;
  showWaitView(kCheckingText);
  // The newest withdrawals first, whatever the service's clock stamped them with.
  auto [date, time] = TWLRecordsWindow::newestCursor();
  return lookUpRecords(date, time);
}

bool TWLWithdrawalPasswordViewController::lookUpRecords(const std::string& date, const std::string& time) {
  return interface().fetchTransactionDrawalWithFlag("DEAW", date, time);
}

void TWLWithdrawalPasswordViewController::recordsLookedUp(const XRURLResponse& reply) {
  TWLWithdrawalSearch search = twlSearchWithdrawals(reply, sought_.orderId, sought_.realAmt, sought_.sentAt);
  if (!search.more) return found(search.payment);
  // Newer withdrawals filled the page: the next one, before its oldest record.
  showWaitView(kCheckingText);
  if (!lookUpRecords(search.date, search.time)) found(TWLOrderPayment::Unknown);
}

void TWLWithdrawalPasswordViewController::found(TWLOrderPayment payment) {
  // Not in the records yet proves nothing while the withdrawal may still reach the
  // service and be carried out: it stays not known, and the person hears until when.
  const bool arriving = payment == TWLOrderPayment::NotPaid && sought_.sentAt &&
                        kit::Runtime::current().now() < *sought_.sentAt + TWLPaymentGate::kMayStillArrive;
  if (arriving && outcome_.isLookingUp()) {
    hideWaitView();
    outcome_.lookedUpArriving(TWLPaymentGate::untilText(kStillArrivingText, *sought_.sentAt));
    return;
  }
  if (!outcome_.isLookingUp()) return;
  switch (payment) {
    case TWLOrderPayment::Paid:
      outcome_.lookedUp(TWLOrderPayment::Paid);
      withdrawalDone();
      return;
    case TWLOrderPayment::Unknown:
      hideWaitView();
      outcome_.lookedUpUnknown(sought_.sentAt, kOutcomeUnknownUntilText);
      return;
    case TWLOrderPayment::NotPaid: break;
  }
  outcome_.lookedUp(TWLOrderPayment::NotPaid);
  hideWaitView();
  // Nothing was taken, which is no failure. The confirmation that looked the records
  // up first sends the withdrawal now, once, and its wait view says why; after a lost
  // reply or "重新查询" the person is told and confirms again.
  if (infomationCompleted_ && outcome_.lookUpConfirmed()) {
    if (outcome_.sendAfterLookUp()) {
      hideWaitView();
      showWaitView(kSendingAgainText);
    }
  } else {
    showToast(kNotMadeText);
  }
}

void TWLWithdrawalPasswordViewController::withdrawalDone() {
  outcome_.finished();
  hideWaitView();
  if (done_) return;
  done_ = true;
  if (auto stack = navigationStack())
    stack->push(std::make_shared<TWLWithdrawalPaymentCompletionViewController>(), true);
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
  const double y = TWLCommon::navigationBarBottom() + 30;
  view()->addSubview(kit::ImageView::make({40, y, 60, 60}, kit::ImageRef("registration_completion")));
  const std::pair<int, const char*> lines[] = {{0, "您已提款成功,"}, {1, "请留意银行卡余额！"}};
  for (auto [line, text] : lines) {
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
