/*
 * Offers the account forms stateless helpers of two kinds. The builders make styled views, which
 * the caller places itself, except that makeCodeRow adds its parts to the panel it is given. The
 * others turn a service reply into text for the person or into log lines, and send messages out:
 * alerts and logs through the current ServiceContext, toasts through the kit's UI context.
 */
#include "tarnwel/controls/TWLAccountSupport.h"

#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toast.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLBaseInterface.h"
#include "tarnwel/service/TWLAlertPresenter.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel::account {

std::shared_ptr<kit::View> makeLine(kit::Rect frame) {
  auto line = kit::View::make(frame);
  line->setBackgroundColor(kLineColor);
  return line;
}

std::shared_ptr<kit::View> makeBand(kit::Rect frame) {
  auto band = kit::View::make(frame);
  band->setBackgroundColor(kBandColor);
  return band;
}

// Sets both states on each call, so a button going back to grey also loses its purple pressed
// image. Grey is used for both states, so a press on an unfilled form shows no change.
void colourMainButton(kit::Button& button, bool filled) {
  const kit::Color normal = filled ? kButtonPurple : kGrey;
  const kit::Color pressed = filled ? kButtonPurplePressed : kGrey;
  button.setBackgroundImage(toImageRef(TWLCommon::imageWithColor(normal)), kit::ControlState::Normal);
  button.setBackgroundImage(toImageRef(TWLCommon::imageWithColor(pressed)), kit::ControlState::Highlighted);
}

std::shared_ptr<kit::TextField> makeInputField(kit::Rect frame, std::string placeholder, double spacerWidth) {
  auto field = kit::TextField::make(frame);
  field->setPlaceholder(std::move(placeholder));
  field->setFont(kit::Font::named("ArialMT", 17));
  field->setContentVerticalAlignment(kit::VerticalAlignment::Center);
  // As the field's left view, the spacer moves the start of the text in from the edge by
  // spacerWidth.
  auto spacer = kit::View::make({0, 0, spacerWidth, frame.size.height});
  spacer->setBackgroundColor(kit::Color::clear());
  field->setLeftView(std::move(spacer));
  field->setLeftViewMode(kit::ViewMode::Always);
  field->setClearButtonMode(kit::ViewMode::WhileEditing);
  return field;
}

// The columns split at a fixed 159.5 whatever the width: with x at 10 the field is 149.5 wide, and
// in a 320-point row the label gets 159.5. The closing line sits at y + height, so the row takes
// height + 1 points in all.
CodeRow makeCodeRow(kit::View& panel, double x, double y, double height, double width, std::function<void()> onTap) {
  CodeRow row;
  row.field = makeInputField({x, y, 159.5 - x, height}, "请输入短信验证码", 8);
  // The code field's spacer is 8 by 48 whatever the row's height.
  auto spacer = kit::View::make({0, 0, 8, 48});
  spacer->setBackgroundColor(kit::Color::clear());
  row.field->setLeftView(std::move(spacer));
  row.field->setBackgroundColor(kit::Color::white());
  row.field->setKeyboardKind(kit::KeyboardKind::NumberPad);
  panel.addSubview(row.field);
  panel.addSubview(makeLine({159.5, y, 1, height}));
  row.label = kit::Label::make({160.5, y, width - 160.5, height}, kSendCodeText);
  row.label->setTextColor(kBlue);
  row.label->setBackgroundColor(kit::Color::white());
  row.label->setUserInteractionEnabled(true);
  // The handler lives as long as the label's gesture, so a form that keeps the row should capture
  // itself weakly in onTap. An empty onTap is accepted and the tap does nothing.
  row.label->addGestureRecognizer(
      kit::TapGesture::make([onTap = std::move(onTap)](kit::TapGesture&) { if (onTap) onTap(); }));
  panel.addSubview(row.label);
  panel.addSubview(makeLine({0, y + height, width, 1}));
  return row;
}

std::string codeSentText(const std::string& mobileNo) { return "短信验证码已下发到至" + mobileNo + "，\r\n请注意查收"; }

// Tests in order: success needs both a good status and respCode "0000"; then a lost answer gives
// the unknown text; the rest is reported as a failure with its reason. A refusal whose reason is
// "(null)" shows the failure prefix alone.
std::string codeReplyText(const XRURLResponse& reply, const std::string& mobileNo) {
  if (reply.status && reply.value("respCode") == "0000") return codeSentText(mobileNo);
  // The screen's respDesc: "null" or "(null)", what the service writes for a reason it
  // does not give, is stored as the empty text.
  std::string reason = reply.value("respDesc");
  if (reason == "null" || reason == "(null)") reason.clear();
  // A request held for a login that did not come was never sent: its reason says so.
  const bool notSent = reason == kTWLRequestNotSentDesc || reason == kTWLRequestNotSentOtherUser ||
                       reason == kTWLRequestNotSentOffline;
  // A reply may count as lost although the request never left. Those cases go on to the failure
  // text, because no code can be on its way and the reason tells the person why.
  if (twlReplyLost(reply) && !notSent) return kCodeUnknownText;
  return kCodeFailedPrefix + reason;
}

// Builds the limits from the constants, so the message follows a change to them.
std::string invalidPasswordText() {
  return "请输入" + std::to_string(kTWLMinPasswordLength) + "到" + std::to_string(kTWLMaxPasswordLength) +
         "位密码，密码为数字、字母、特殊符号字符!";
}

void logReply(const std::string& name, const XRURLResponse& reply) {
  ServiceContext& context = ServiceContext::current();
  context.log("twlNetworkResponse respone");
  std::string text = "{";
  // The text's length tells the first entry from later ones: a=1 and b=2 give "{ a = 1, b = 2 }",
  // and an empty reply gives "{ }".
  for (const auto& [key, value] : reply.response) text += (text.size() > 1 ? ", " : " ") + key + " = " + value;
  context.log(name + " dic:" + text + " }");
}

void showAlert(const std::string& title, const std::string& message, const std::string& button) {
  ServiceContext& context = ServiceContext::current();
  // The presenter may be null; the alert's title and message then go to the log, so that they
  // leave a trace.
  if (TWLAlertPresenter* presenter = context.alertPresenter())
    presenter->showAlert(title, message, button);
  else
    context.log("no alert presenter for: " + title + " " + message);
}

// Without a UI context the text is dropped silently, unlike an alert, which is logged.
void showToast(const std::string& text) {
  if (kit::UiContext::exists()) kit::Toast::show(text);
}

}  // namespace tarnwel::account
