/*
 * Shows that an envelope went out and turns what is known of it into a share message. The kind and
 * the wealth flag steer everything: a normal envelope can be shared at once, a lucky one first
 * asks the service for its passwords when the screen appears, and a wealth one has its own button.
 * The reply is kept as received, and shareText reads it anew for each share. The main button's tag
 * records whether a tap shares or asks again.
 */
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_PaySucceed.h"
#include "kit/core/Json.h"

#include "kit/core/Defaults.h"
#include "kit/core/JsonValue.h"
#include "kit/core/Runtime.h"
#include "kit/device/DeviceServices.h"
#include "kit/device/ShareSheet.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeLook.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeShareTexts.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_HomePage.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLChatAppLink.h"
#include "tarnwel/tools/TWLTool.h"

#include <nlohmann/json.hpp>

namespace tarnwel {

// The kind and the wealth flag are read here for the title, the captions and the buttons, so the
// opener must set them before the view loads.
void TWLRedEnvelope_Scene_PaySucceed::viewDidLoad() {
  if (isWealth()) setModuleName("FinancialManagement");
  setTitleText(sourceType_ == 0 ? "通知好友" : "获取红包密码");
  setRightMenuImageName("collection_close");
  TWLBottomMenuBaseViewController::viewDidLoad();
  if (bottomMenuView()) bottomMenuView()->setHidden(true);
  if (backButton()) backButton()->setHidden(true);
  isfirst_ = true;
  const double width = kit::UiContext::current().profile().size.width;
  auto root = view();
  root->setBackgroundColor(kTWLRedEnvelopeBackground);
  auto picture = kit::View::make({(width - 180) / 2, 80, 180, 165});
  picture->setBackgroundPattern("redenvelope_finish_succeed");
  root->addSubview(picture);
  auto weak = weakAs<TWLRedEnvelope_Scene_PaySucceed>();
  // Both buttons use this frame, 20 points below the picture, at y 265. The wealth button is added
  // later and so lies on top where both are visible.
  const kit::Rect buttonFrame{25, 80 + 165 + 20, width - 50, 44};
  confirmButton_ = twlRedEnvelopeMenuButton(buttonFrame, sourceType_ == 0 ? "红包已发出，赶快去告诉TA" : "", false);
  confirmButton_->setTag(kShare);
  // Every kind but 0 starts with the button hidden, as there is nothing to share until a reply or
  // a failed send gives it a caption and a tag.
  confirmButton_->setHidden(sourceType_ != 0);
  confirmButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->buttonClicked();
  };
  root->addSubview(confirmButton_);
  if (isWealth()) {
    sendRedEnvelopeButton_ = twlRedEnvelopeMenuButton(buttonFrame, "已获取红包密码，赶快分享给大家", false);
    sendRedEnvelopeButton_->onTap = [weak](kit::Button&) {
      if (auto self = weak.lock()) self->sendButton();
    };
    root->addSubview(sendRedEnvelopeButton_);
  }
}

kit::StatusBarStyle TWLRedEnvelope_Scene_PaySucceed::preferredStatusBarStyle() const {
  return isWealth() ? kit::StatusBarStyle::Default : kit::StatusBarStyle::LightContent;
}

void TWLRedEnvelope_Scene_PaySucceed::viewDidAppear(bool animated) {
  TWLBottomMenuBaseViewController::viewDidAppear(animated);
  // The view can appear again, for instance after a covering screen closes. The flag is cleared
  // before the request goes out, so later appearances do not ask again; only the retry button
  // does.
  if (isfirst_ && sourceType_ == 1 && !isWealth()) {
    isfirst_ = false;
    getRedPackCheckCode();
  }
}

// Serves the first request and each retry alike. The id of a paid order comes first, then the
// separate id that stands for an envelope sent earlier.
void TWLRedEnvelope_Scene_PaySucceed::getRedPackCheckCode() {
  showWaitView();
  Fields fields{{"application", "GetRedPackCheckCode"}};
  if (requestOrder_)
    fields.set("orderId", requestOrder_->orderId());
  else if (!orderId_.empty())
    fields.set("orderId", orderId_);
  // Not sent (no network; the alert says so): the retry button stands at once, so the
  // person is not left without a way to the passwords.
  if (!interface().getRedPackCheckCode(fields)) offerRetry();
}

// The tag matters more than the caption: it is what makes buttonClicked ask again instead of
// sharing.
void TWLRedEnvelope_Scene_PaySucceed::offerRetry() {
  confirmButton_->setTitle("重新获取红包兑换码");
  confirmButton_->setTag(kRetry);
  confirmButton_->setHidden(false);
}

// Ends the waiting view for any reply and keeps the reply's fields for shareText. Only the
// password request goes on to change the button.
void TWLRedEnvelope_Scene_PaySucceed::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  hideWaitView();
  responseData_ = reply.response;
  if (purpose != "GetRedPackCheckCode") return;
  // "0000" counts as success and replaces the retry tag, so the next tap shares. Any other code
  // shows the service's description and leaves the button on retry.
  if (reply.value("respCode") == "0000") {
    confirmButton_->setTitle("已获取红包密码，赶快分享给大家");
    confirmButton_->setTag(kPasswordsReceived);
    confirmButton_->setHidden(false);
  } else {
    showToast("红包兑换码获取失败！" + respDesc());
    offerRetry();
  }
}

// Only the retry tag asks the service; a tap under either of the other tags shares.
void TWLRedEnvelope_Scene_PaySucceed::buttonClicked() {
  if (confirmButton_->tag() == kRetry) {
    getRedPackCheckCode();
    return;
  }
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  // The kind of share is written to the defaults and synchronized before the sheet opens.
  // sendButton writes the same key with another value, so the key holds whichever share was
  // started last.
  defaults.setString("Share", "RedEnvelope");
  defaults.synchronize();
  showShare();
}

void TWLRedEnvelope_Scene_PaySucceed::sendButton() {
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  defaults.setString("Share", "FinancialRedEnvelope");
  defaults.synchronize();
  showShare();
}

// Built afresh at each call from the current fields. The wealth flag is tested first and so
// overrides the kind; then kind 0 needs its order, and gives an empty text without one; every
// other kind is treated as lucky.
std::string TWLRedEnvelope_Scene_PaySucceed::shareText() const {
  const std::string appName = TWLTool::whiteLabelText(kTWLIPAppName);
  const std::string website = TWLTool::whiteLabelText(kTWLWebsite);
  if (isWealth())
    return twlRedEnvelopeWealthShareText(redPacketContentString_, redMoneyString_, appName, website,
                                         redPasswordString_);
  if (sourceType_ == 0) {
    return requestOrder_ ? twlRedEnvelopeNormalShareText(requestOrder_->orderRemark(), appName,
                                                         requestOrder_->realAmt(), website)
                         : std::string();
  }
  TWLRedEnvelopeLuckyShare share;
  auto data = responseData_.find("data");
  // A reply without "data", or with text that does not parse, becomes a null value. The object
  // test below then fails, and the share keeps neither greeting nor passwords.
  const nlohmann::json json =
      data == responseData_.end() ? nlohmann::json() : kit::parseJson(data->second).value_or(nlohmann::json());
  if (json.is_object()) {
    if (std::optional<std::string> greets = kit::jsonvalue::text(kit::jsonvalue::field(json, "greets")))
      share.greeting = *greets;
    if (const nlohmann::json& list = kit::jsonvalue::field(json, "resultBean"); list.is_array()) {
      // One per share, every entry counted; an entry that is not text is written as its
      // JSON text (null as nothing).
      std::vector<std::string> passwords;
      // For example, ["a1", 25, null] gives "a1", "25" and an empty text, and the message counts
      // three envelopes.
      for (const auto& p : list) passwords.push_back(kit::jsonvalue::anyText(p));
      share.passwords = passwords;
    }
  }
  // A paid order supplies the exact fen amount. For an envelope sent earlier the total and the
  // remaining count are used only when both are filled, as the sentence needs the two together.
  if (requestOrder_) {
    share.amountFen = requestOrder_->realAmt();
  } else if (!amountStr_.empty() && !remainingCount_.empty()) {
    share.amountText = amountStr_;
    share.remainingCount = remainingCount_;
  }
  return twlRedEnvelopeLuckyShareText(share, appName, website);
}

// The sheet gets one text item, and the second argument is true only for the lucky kind. The
// outcome is ignored, so a cancelled share leaves the screen as it was and can be started again.
void TWLRedEnvelope_Scene_PaySucceed::showShare() {
  kit::ShareRequest request = twlChatAppShareRequest({kit::ShareItem::ofText(shareText())}, sourceType_ == 1);
  kit::DeviceServices::current().shareSheet().present(std::move(request), [](kit::ShareResult) {});
}

// The order of the tests matters. An id without an order means the screen was opened for an
// envelope sent earlier, so one step back is enough and nothing is asked, whatever the wealth flag
// says.
void TWLRedEnvelope_Scene_PaySucceed::rightMenuClicked() {
  auto stack = navigationStack();
  if (!stack) return;
  if (!requestOrder_ && !orderId_.empty()) {
    stack->pop(true);
    return;
  }
  if (isWealth()) {
    auto alert = kit::Alert::make("确定要放弃吗？", "放弃这个红包后就没有机会了。");
    alert->addButton("不放弃", kit::DialogButtonStyle::Cancel);
    // The alert's button keeps its action until it is tapped, so it holds the stack weakly and
    // does nothing if the stack has gone by then.
    std::weak_ptr<kit::NavigationStack> weakStack = stack;
    alert->addButton("确定放弃", kit::DialogButtonStyle::Default, [weakStack] {
      if (auto s = weakStack.lock()) TWLScreenRegistry::current().popToFirst(*s, kTWLScreenWealth);
    });
    alert->show();
    return;
  }
  // Going back to the home also closes the order and payment screens in between. It needs the home
  // on this stack, which twlRedEnvelopeFoundPaid checks before it pushes this screen.
  if (auto home = stack->firstOfType<TWLRedEnvelope_Scene_HomePage>()) stack->popTo(*home, true);
}

}  // namespace tarnwel
