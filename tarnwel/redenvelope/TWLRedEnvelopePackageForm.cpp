/*
 * Runs the send form for a red envelope, in a plain and a lucky variant chosen by lucky_, from
 * entry to order confirmation. viewDidLoad builds the fields, whose edits come back through the
 * delegate methods; these filter input and start the receiver check. Requests go out through
 * interface(), and their replies meet in twlNetworkResponse, which sorts them by purpose. The
 * replies fill availableFen_ and checkedNumber_, which refusal() weighs the input against. Only
 * when refusal() finds nothing does confirmButtonClicked store requestOrder_ and send it, and
 * orderMade needs that stored order to open the next screen.
 */
#include "tarnwel/redenvelope/TWLRedEnvelopePackageForm.h"
#include "kit/core/Json.h"

#include "kit/core/JsonValue.h"
#include "kit/core/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextRange.h"
#include "kit/ui/TextStyle.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeLook.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_OrderViewController.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLTool.h"

#include <algorithm>
#include <climits>

#include <nlohmann/json.hpp>

namespace tarnwel {

namespace {

constexpr kit::Color kRepDarkGrey = kit::Color::rgb(85, 85, 85);

// The box is only a bordered backdrop. The input view is added after it as a sibling, slightly
// inset, so that it lies on top.
std::shared_ptr<kit::View> repBox(kit::Rect frame) {
  auto box = kit::View::make(frame);
  box->setBackgroundColor(kit::Color::white());
  box->setBorderWidth(0.5);
  box->setBorderColor(kTWLRedEnvelopeFieldBorder);
  box->setCornerRadius(3);
  return box;
}

std::shared_ptr<kit::Label> repHint(kit::Rect frame, std::string text) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setFont(kit::Font::system(10));
  label->setTextColor(kit::Color::black());
  return label;
}

// The text of "key" in the object "outer" of a JSON object; "" when it is not there.
std::string repInner(const nlohmann::json& object, const char* outer, const char* key) {
  return kit::jsonvalue::string(kit::jsonvalue::field(object, outer), key);
}

}  // namespace

namespace {

// A character the greeting never takes: the "|" that separates the lucky envelope's
// order remark, and every control character and line break (the escapes and bells of a
// paste, carriage returns, tabs, the line and paragraph separators), which the greeting's
// readers would take as commands or lines of their own.
bool repRefusedInGreeting(char32_t c) {
  return c == U'|' || c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

// Judges a change before it is made: the replacement alone is tested for refused characters and
// emoji, then the whole text as it would read afterwards is tested for length.
bool twlRedEnvelopeGreetingAccepts(const std::string& greeting, kit::TextRange range, const std::string& replacement) {
  // Deletions pass ahead of the other tests, so a text can be shortened whatever it holds.
  if (replacement.empty()) return true;
  const std::u32string typed = kit::toCodepoints(replacement);
  if (std::any_of(typed.begin(), typed.end(), repRefusedInGreeting)) return false;
  if (kit::containsEmoji(replacement)) return false;
  // The range counts UTF-16 units while the limit counts code points, so the length is taken from
  // the edited text. Replacing 3 characters of a 45-character greeting by 8 leaves 50 and passes;
  // by 9 it leaves 51 and is refused. A range that yields no edited text is refused too.
  std::optional<std::string> after = kit::replaceUtf16(greeting, range, replacement);
  return after && kit::toCodepoints(*after).size() <= TWLRedEnvelopePackageForm::kGreetingLimit;
}

TWLRedEnvelopePackageForm::TWLRedEnvelopePackageForm(bool lucky) : lucky_(lucky) {
  setModuleName("Service");
  setTitleText(lucky ? "拼手气红包" : "普通红包");
}

void TWLRedEnvelopePackageForm::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  if (bottomMenuView()) bottomMenuView()->setHidden(true);
  const kit::Size screen = kit::UiContext::current().profile().size;
  // Screens under 500 points high get a shorter panel, placed higher and with its own background.
  // The greeting box shrinks by the same flag, so the two heights belong together.
  const bool small = screen.height < 500;
  auto root = view();
  root->setBackgroundColor(kit::Color::rgb(51, 51, 51));
  auto panel = kit::View::make({(screen.width - 280) / 2, small ? 65.0 : 80.0, 282, small ? 415.0 : 435.0});
  panel->setBackgroundPattern(small ? "redenvelope_general_envelope4" : "redenvelope_general_envelope5");
  root->addSubview(panel);
  // The button handlers hold the form weakly: it keeps the buttons alive through its views, so a
  // strong pointer in onTap would close a cycle and the form would not be freed.
  auto weak = weakAs<TWLRedEnvelopePackageForm>();

  auto firstBox = repBox({30, 50, 220, 33});
  panel->addSubview(firstBox);
  firstField_ = kit::TextField::make({40, 50, 180, 33});
  firstField_->setPlaceholder(lucky_ ? "发多少个红包" : "请输入红包接收人手机号");
  firstField_->setFont(kit::Font::system(14));
  firstField_->setTextColor(kRepDarkGrey);
  firstField_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  firstField_->setReturnKeyKind(kit::ReturnKeyKind::Done);
  firstField_->setClearButtonMode(kit::ViewMode::WhileEditing);
  firstField_->setDelegate(weakAs<kit::TextFieldDelegate>());
  panel->addSubview(firstField_);
  if (lucky_) {
    auto pieces = kit::Label::make({250 - 33, 50, 33, 33}, "个");
    pieces->setFont(kit::Font::system(14));
    panel->addSubview(pieces);
    panel->addSubview(repHint({40, 85, 220, 20}, "红包个数范围为1-50"));
  } else {
    auto contact = kit::Button::make({250 - 33, 50, 33, 33});
    contact->setImage(kit::ImageRef("redenvelope_general_contact"));
    contact->onTap = [weak](kit::Button&) {
      if (auto self = weak.lock()) self->mobileButtonClicked();
    };
    panel->addSubview(contact);
    panel->addSubview(repHint({40, 85, 220, 20}, "接收人必须是已注册用户"));
    // Shares the row of the hint above, aligned right, and stays empty until receiverChecked fills
    // it. The lucky form does not create it, so realNameLabel_ is null there.
    realNameLabel_ = repHint({40, 85, 282 - 80, 20}, "");
    realNameLabel_->setTextAlignment(kit::TextAlignment::Right);
    panel->addSubview(realNameLabel_);
  }

  const double amountY = 85 + 20 + 5;
  panel->addSubview(repBox({30, amountY, 220, 33}));
  amountField_ = TWLMoneyTextField::make({40, amountY, 180, 33});
  amountField_->setPlaceholder(lucky_ ? "共发多少金额" : "请输入红包金额");
  amountField_->setFont(kit::Font::system(14));
  amountField_->setTextColor(kRepDarkGrey);
  panel->addSubview(amountField_);
  auto yuan = kit::Label::make({250 - 33, amountY, 33, 33}, "元");
  yuan->setFont(kit::Font::system(14));
  panel->addSubview(yuan);

  balanceLabel_ = repHint({40, amountY + 33 + 2, 220, 20}, "");
  panel->addSubview(balanceLabel_);
  // Runs before a reply is in, so the line starts with a zero balance. balanceLabel_ must exist by
  // now, as showBalance does not test it.
  showBalance();

  // Each row is placed from the one above, so a change here moves all that follows. With amountY
  // at 110 the greeting box starts at 170; its height of 98 or 115 puts the button at 294 or 311,
  // ending at 327 or 344 within the panel's 415 or 435.
  const double greetingY = amountY + 33 + 2 + 20 + 5;
  const double greetingHeight = small ? 98 : 115;
  panel->addSubview(repBox({30, greetingY, 220, greetingHeight}));
  greetingView_ = kit::TextView::make({35, greetingY, 210, greetingHeight - 10});
  // The default is real text, not a placeholder. The user may clear it, and confirmButtonClicked
  // then puts it back into the order.
  greetingView_->setText(kDefaultGreeting);
  greetingView_->setFont(kit::Font::system(14));
  greetingView_->setTextColor(kRepDarkGrey);
  greetingView_->setDelegate(weakAs<kit::TextViewDelegate>());
  panel->addSubview(greetingView_);
  const double hintY = greetingY + greetingHeight + 2;
  panel->addSubview(repHint({40, hintY, 220, 20}, "最多可输入50字祝福语"));

  confirmButton_ = twlRedEnvelopeYellowButton({30, hintY + 20 + 4, 220, 33}, "塞钱进红包", kit::Color::rgb(238, 200, 18));
  confirmButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->confirmButtonClicked();
  };
  panel->addSubview(confirmButton_);
}

// Asking on each appearance rather than once on loading also renews the balance when the user
// comes back from the order screen pushed over the form.
void TWLRedEnvelopePackageForm::viewDidAppear(bool animated) {
  TWLBottomMenuBaseViewController::viewDidAppear(animated);
  interface().fetchKalvoAcct("00");
}

kit::AttributedText twlRedEnvelopeBalanceLine(int64_t availableFen) {
  return kit::AttributedText()
      .append("您目前账户的可用余额为：", kit::Color::black())
      .append(formatFenAsYuan(availableFen), kit::Color::rgb(17, 127, 250))
      .append("元", kit::Color::black());
}

void TWLRedEnvelopePackageForm::showBalance() { balanceLabel_->setAttributedText(twlRedEnvelopeBalanceLine(availableFen_)); }

// ---- Receiver.

void TWLRedEnvelopePackageForm::mobileButtonClicked() {
  auto weak = weakAs<TWLRedEnvelopePackageForm>();
  contacts_.present([weak](const std::string& number) {
    auto self = weak.lock();
    if (!self) return;
    self->firstField_->setText(number);
    // The picked number is set from code, so the old check is dropped here by hand. checkReceiver
    // then asks about the new number without waiting for the field to lose focus.
    self->checkedNumber_.clear();
    self->checkReceiver();
  });
}

// Starts the check but does not settle it: only a well-formed number is sent, and the answer
// arrives in receiverChecked. An empty field ends quietly, so leaving it untouched brings no
// toast.
void TWLRedEnvelopePackageForm::checkReceiver() {
  if (lucky_) return;
  // Asked again each time the number is left, also for a number already found.
  realNameLabel_->setText("");
  const std::string number = firstField_->text();
  if (number.empty()) return;
  if (!TWLTool::isValidateMobile(number)) {
    showToast("请输入有效的11位手机号！");
    return;
  }
  showWaitView(kWaitTitle);
  interface().userInfoQuery(number);
}

// A positive check needs two successes: the reply itself must be OK, and the result code inside
// its data must be "0000".
void TWLRedEnvelopePackageForm::receiverChecked(const XRURLResponse& reply) {
  // A reply counts only for the number still in the field.
  if (reply.request.value("mobileNo") != firstField_->text()) return;
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  // Data that does not parse becomes a JSON null, whose result code reads as "", so it ends in the
  // not-registered branch.
  const nlohmann::json data = kit::parseJson(reply.value("data")).value_or(nlohmann::json());
  if (repInner(data, "result", "resultCode") == "0000") {
    checkedNumber_ = firstField_->text();
    const std::string realName = repInner(data, "resultBean", "realName");
    // A registered user without a real name gets a substitute ending in "用户". The label's text
    // matters beyond display, because orderMade hands it on as the receiver's name.
    realNameLabel_->setText(realName.empty() ? TWLTool::whiteLabelText(kTWLIPAppName) + "用户" : realName);
  } else {
    checkedNumber_.clear();
    showToast("抱歉,此手机号用户暂未注册!");
  }
}

bool TWLRedEnvelopePackageForm::textFieldShouldChange(kit::TextField& field, kit::TextRange,
                                                      const std::string& replacement) {
  if (&field != firstField_.get()) return true;
  if (lucky_) {
    // Deletions always; no decimal point; nothing more while the field holds three
    // characters. The 1-to-50 range is checked on confirmation, on the count as read.
    if (replacement.empty()) return true;
    if (replacement == ".") return false;
    // With "50" in the field a further digit still passes and makes "500"; refusal() then turns
    // that count away.
    return kit::utf16Length(field.text()) != 3;
  }
  // Any edit of the number voids the name and the check shown for it.
  checkedNumber_.clear();
  if (realNameLabel_) realNameLabel_->setText("");
  return true;
}

// Leaving the field triggers the check, so no request goes out while digits are still being typed.
// On the lucky form checkReceiver returns at once.
void TWLRedEnvelopePackageForm::textFieldDidEndEditing(kit::TextField& field) {
  if (&field == firstField_.get()) checkReceiver();
}

bool TWLRedEnvelopePackageForm::textFieldShouldReturn(kit::TextField& field) {
  field.resignFirstResponder();
  return true;
}

// The return key means "done" here: a lone line break closes the keyboard and is not inserted. A
// line break inside a longer paste reaches twlRedEnvelopeGreetingAccepts, which refuses the whole
// paste.
bool TWLRedEnvelopePackageForm::textViewShouldChange(kit::TextView& view, kit::TextRange range,
                                                     const std::string& replacement) {
  if (replacement == "\n") {
    // A full greeting takes nothing, the return key included: the keyboard stays.
    if (kit::toCodepoints(view.text()).size() >= kGreetingLimit) return false;
    view.resignFirstResponder();
    return false;
  }
  return twlRedEnvelopeGreetingAccepts(view.text(), range, replacement);
}

// ---- Confirmation.

int TWLRedEnvelopePackageForm::shareCount() const {
  // The field's leading integer ("12.5" and "12a" count 12, no digits 0), held in an
  // int's range so that a long pasted number stays out of the 1-to-50 range.
  return static_cast<int>(std::clamp<int64_t>(leadingInteger(firstField_->text()), INT32_MIN, INT32_MAX));
}

// The checks follow the form's rows downwards and the first failure wins. Until a balance has
// arrived availableFen_ is 0, so any positive amount is refused.
std::optional<std::string> TWLRedEnvelopePackageForm::refusal() const {
  const int64_t fen = amountField_->money();
  if (lucky_) {
    if (firstField_->text().empty()) return "请输入红包数量！";
    const int count = shareCount();
    if (count < 1 || count > 50) return "红包数量是1-50！";
    if (amountField_->text().empty()) return "请输入红包金额！";
    if (fen > availableFen_) return "红包金额不能超过您当前的可用余额！";
    // The range check above keeps count at 1 or more, so the division cannot be by zero. It rounds
    // down: 499 fen over 5 shares gives 99 and is refused, 500 gives 100 and passes.
    if (fen / count < 100) return "单个红包不能少于1元！";
    return std::nullopt;
  }
  const std::string& number = firstField_->text();
  if (number.empty() || !TWLTool::isValidateMobile(number)) return "请输入有效的11位手机号！";
  // This also fails while a new number's check is still under way, since only a positive reply
  // sets checkedNumber_.
  if (!isValidUser()) return "接收人必须是已注册用户！";
  if (amountField_->text().empty()) return "请输入红包金额！";
  if (fen > availableFen_) return "红包金额不能超过您当前的可用余额！";
  if (fen < 100) return "红包金额不能少于1元！";
  return std::nullopt;
}

void TWLRedEnvelopePackageForm::confirmButtonClicked() {
  if (std::optional<std::string> problem = refusal()) {
    showToast(*problem);
    return;
  }
  const std::string greeting = greetingView_->text().empty() ? kDefaultGreeting : greetingView_->text();
  const int64_t fen = amountField_->money();
  TWLModelOrder order;
  order.setAllowPayTools({"01"});
  order.setPayTool("01");
  order.setMerchantId(lucky_ ? "0002000017" : "0002000016");
  order.setProductId("0000000000");
  order.setOrderAmt(fen);
  // The lucky remark carries the share count in front, as in "5|恭喜发财，大吉大利！". The greeting filter
  // keeps "|" out of typed text so that the first one ends the count.
  order.setOrderRemark(lucky_ ? std::to_string(shareCount()) + "|" + greeting : greeting);
  // A lucky envelope has no single receiver, so the user's own mobile number stands in both
  // fields.
  const std::string desc = lucky_ ? userInfoValue("mobileNo") : firstField_->text();
  order.setOrderDesc(desc);
  order.setMobileNo(desc);
  order.setNeedHandsign(true);
  // Kept before the request goes out, because orderMade reads the remark and the hand-sign flag
  // back from it. The flag is not among the fields sent.
  requestOrder_ = order;
  showWaitView(kWaitTitle);
  interface().requestOrder(Fields{{"merchantId", order.merchantId()},
                                  {"productId", order.productId()},
                                  {"orderAmt", std::to_string(fen)},
                                  {"orderDesc", order.orderDesc()},
                                  {"orderRemark", order.orderRemark()},
                                  {"payTool", order.payTool()}});
}

void TWLRedEnvelopePackageForm::orderMade(const XRURLResponse& reply) {
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  if (!requestOrder_) return;
  Dictionary copy = reply.response;
  // The plain form shows the greeting exactly as it was sent, whatever remark the reply holds; the
  // lucky form keeps the reply's.
  if (!lucky_) copy["orderRemark"] = requestOrder_->orderRemark();
  TWLModelOrder order = TWLModelOrder::orderWithDictionary(copy);
  order.setNeedHandsign(requestOrder_->needHandsign());
  auto next = std::make_shared<TWLRedEnvelope_Scene_OrderViewController>();
  next->setRequestOrder(order);
  if (lucky_) {
    next->setReceivePersonName(std::to_string(shareCount()) + "个");
    next->setPayDesc("拼手气红包");
    next->setOrderReceiverLabelText("红包数量");
    next->setSourceType(TWLRedEnvelope_Scene_OrderViewController::kLucky);
  } else {
    next->setReceivePersonName(realNameLabel_->text());
    next->setPayDesc("普通红包");
    next->setSourceType(TWLRedEnvelope_Scene_OrderViewController::kNormal);
  }
  if (auto stack = navigationStack()) stack->push(next, true);
}

// The wait view goes first, before success is looked at, so a failed request ends the wait too.
void TWLRedEnvelopePackageForm::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  hideWaitView();
  if (purpose == "KalvoAcctEnquiry") {
    // A failed enquiry, refused or unanswered, is silent: the line keeps its last balance.
    if (!respOK()) return;
    // The reply's balance as a number reader reads it: its leading number, to the fen;
    // no number at all is 0.
    const DecimalReading fen = readDecimal(reply.value("availableAmt"), 0, ExtraDigits::RoundHalfAway);
    // A balance too large to hold counts as 0, which blocks sending instead of allowing an amount
    // against a wrong figure.
    availableFen_ = fen.overflow ? 0 : fen.value;
    showBalance();
  } else if (purpose == "UserInfoQuery") {
    receiverChecked(reply);
  } else if (purpose == "RequestOrder") {
    orderMade(reply);
  }
}

}  // namespace tarnwel
