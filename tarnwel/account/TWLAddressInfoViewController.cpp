#include "tarnwel/account/TWLAddressInfoViewController.h"

#include "kit/core/Timer.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/ScrollView.h"
#include "tarnwel/account/TWLAddressModifyViewController.h"
#include "tarnwel/account/TWLAddressWrites.h"
#include "tarnwel/account/TWLUserSideSupport.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"

#include <utility>

namespace tarnwel {

using namespace userside;

TWLAddressInfoViewController::TWLAddressInfoViewController() {
  setTitleText("收货地址");
  setRightMenuText("修改");
  writes_.reload = [this] { return askList(); };
}

bool TWLAddressInfoViewController::askList() {
  showWaitView("请求中,请稍等...");
  return interface().getReceivAddress({{"application", "GetReceivAddress"}});
}

void TWLAddressInfoViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = mainScreenSize();
  const double top = TWLCommon::navigationBarBottom();
  view()->setBackgroundColor(panelGrey());
  scrollView_ = kit::ScrollView::make({0, top, screen.width, screen.height - top});
  scrollView_->setContentSize({screen.width, 550});
  view()->addSubview(scrollView_);

  form_ = TWLAddressForm::make(screen.width, 70, addressInfo_);
  form_.addressInfoLabel->setText(addressInfo_.province + " " + addressInfo_.city + " " + addressInfo_.area);
  for (const auto& field : {form_.nameTextField, form_.phoneTextField, form_.postalCodeTextField})
    field->setEnabled(false);
  form_.addressDetailTextView->setEditable(false);
  scrollView_->addSubview(form_.panel);

  nextStepButton_ = TWLCompletionButton::make();
  nextStepButton_->setTitle("设置为默认收货地址");
  kit::Rect frame = nextStepButton_->frame();
  frame.origin = {(screen.width - frame.width()) / 2, form_.bottom + 30};
  nextStepButton_->setFrame(frame);
  std::weak_ptr<TWLAddressInfoViewController> weak = weakAs<TWLAddressInfoViewController>();
  nextStepButton_->onTap = [weak](kit::Button&) {
    if (auto screen = weak.lock()) screen->next();
  };
  nextStepButton_->setHidden(addressInfo_.status == "1");
  scrollView_->addSubview(nextStepButton_);
}

void TWLAddressInfoViewController::rightMenuClicked() {
  auto editor = std::make_shared<TWLAddressModifyViewController>();
  editor->setAddressInfo(addressInfo_);
  if (auto stack = navigationStack()) stack->push(editor, true);
}

void TWLAddressInfoViewController::next() {
  if (leaving_ || sentWrite_) return;
  form_.nameTextField->setText(removing(form_.nameTextField->text(), " "));
  form_.phoneTextField->setText(removing(form_.phoneTextField->text(), " "));
  // While an earlier write of the address list is not known, the list is looked up
  // first and what became of it told; this one goes only once nothing is open.
  writes_.before(writes_.whileAlive([this] { sendDefault(); }), twlAddressDefaultItem(addressInfo_.addressId),
                 twlTellWriteHeld);
}

void TWLAddressInfoViewController::sendDefault() {
  if (leaving_ || sentWrite_) return;
  sentWrite_ = TWLKeptWrites::sending(kTWLAddressList, twlAddressDefaultItem(addressInfo_.addressId), "default");
  showWaitView("请求中,请稍等...");
  const bool sent = interface().updateReceivAddress({{"application", "UpdateReceivAddress"},
                                   {"contactPhone", addressInfo_.contactPhone},
                                   {"contactName", addressInfo_.contactName},
                                   {"address", addressInfo_.address},
                                   {"postalCode", addressInfo_.postalCode},
                                   {"id", addressInfo_.addressId},
                                   {"status", "1"}});
  // Not sent (no network): nothing changed; the request layer has said so.
  if (!sent) {
    TWLKeptWrites::settled(kTWLAddressList, twlAddressDefaultItem(addressInfo_.addressId));
    sentWrite_.reset();
  }
}

void TWLAddressInfoViewController::goBack() {
  // Only this screen: the user may have left it before the delayed return.
  auto stack = navigationStack();
  if (stack && stack->topScreen().get() == this) stack->pop(true);
}

void TWLAddressInfoViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose == "GetReceivAddress") {
    hideWaitView();
    twlAddressListAnswered(writes_, respCode(), respOK(), reply.value("data"));
    return;
  }
  if (purpose != "UpdateReceivAddress") return;
  hideWaitView();
  const bool lost = twlReplyLost(reply);
  const std::optional<TWLKeptWrite> kept = std::exchange(sentWrite_, std::nullopt);
  // Read (made or refused): final. Lost: kept until the list shows it or it can no
  // longer arrive.
  if (!lost) TWLKeptWrites::settled(kTWLAddressList, twlAddressDefaultItem(addressInfo_.addressId));
  if (!respOK() && !lost) {
    toast(respDesc());
    return;
  }
  // A lost answer is no failure: the address may be the default now. The list the screen
  // goes back to is asked again as it appears and shows the tick where the service has it.
  leaving_ = true;
  if (nextStepButton_) nextStepButton_->setEnabled(false);
  toast(!lost ? std::string("设置默认收货地址成功")
              : kept ? TWLKeptWrites::untilText(kDefaultUnknownText, *kept)
                     : std::string("设置默认收货地址结果未知，它仍可能完成，请稍后再查看地址列表"));
  kit::Timer::singleShot<TWLAddressInfoViewController>(kit::seconds(1.0), weakAs<TWLAddressInfoViewController>(),
                                                       [](TWLAddressInfoViewController& screen) { screen.goBack(); });
}

bool TWLAddressInfoViewController::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  if (purpose == "GetReceivAddress") {
    hideWaitView();
    writes_.listFailed();
    return false;
  }
  if (purpose != "UpdateReceivAddress") return false;
  hideWaitView();
  TWLKeptWrites::settled(kTWLAddressList, twlAddressDefaultItem(addressInfo_.addressId));
  sentWrite_.reset();
  // Without a network the request layer's alert has said so.
  if (why != kTWLRequestNotSentOffline) toast(why);
  return true;
}

}  // namespace tarnwel
