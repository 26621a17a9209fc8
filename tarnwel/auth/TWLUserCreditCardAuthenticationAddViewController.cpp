/*
 * Takes a credit card from the swipe to its expiry date and hands both to the photograph screen.
 * Two panels share the space below the step indicator: the swipe panel shows until the service
 * accepts the card, then the expiry panel replaces it. The card reader returns the number through
 * onGetCardNoCompleted, checkCreditInfo sends it, and twlNetworkResponse swaps the panels, offers
 * another check when no answer came, or pushes the failure screen. After that the text field
 * callbacks filter month and year, pad the month and move the focus on, until next passes the
 * values along.
 */
#include "tarnwel/auth/TWLUserCreditCardAuthenticationAddViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextRange.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/auth/TWLAuthenticationSupport.h"
#include "tarnwel/auth/TWLCreditCardSupport.h"
#include "tarnwel/auth/TWLUserCreditCardOutcomeViewControllers.h"
#include "tarnwel/auth/TWLUserCreditCardPhotographViewController.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/ServiceContext.h"

#include <algorithm>

namespace tarnwel {

namespace {

constexpr const char* kCcAddCheckRequest = "CheckAdvancedVip";
constexpr kit::Color kCcAddBlue = kit::Color::rgb(100, 192, 252);
constexpr kit::Color kCcAddGrey = kit::Color::white(0.5);

// Text in grey with `count` characters from `from` in blue.
kit::AttributedText ccAddParagraph(const std::string& text, size_t from, size_t count) {
  // Positions count characters, not bytes: a Chinese character takes three bytes in UTF-8, and a
  // cut between them would break it. `from` must not lie beyond the end of the text, or substr
  // throws.
  const std::u32string points = kit::toCodepoints(text);
  kit::AttributedText out;
  out.append(kit::fromCodepoints(points.substr(0, from)), kCcAddGrey);
  out.append(kit::fromCodepoints(points.substr(from, count)), kCcAddBlue);
  // The min keeps a `count` that runs past the end from making substr throw; the grey tail is then
  // empty.
  out.append(kit::fromCodepoints(points.substr(std::min(points.size(), from + count))), kCcAddGrey);
  out.lineSpacing = 2;
  return out;
}

// The integer value of leading digits, as a text's intValue reads it (0 for none).
int ccAddIntValue(const std::string& text) {
  // Reading stops at the first character that is not a digit, so "12a" gives 12. The stop above
  // 1000 keeps a long paste from overflowing: "99999" ends at 9999, which is enough for callers
  // that compare with 0, 1 and 12.
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > 1000) break;
  }
  return value;
}

size_t ccAddLength(const std::string& text) { return kit::toCodepoints(text).size(); }

}  // namespace

TWLUserCreditCardAuthenticationAddViewController::TWLUserCreditCardAuthenticationAddViewController() {
  setTitleText("信用卡认证");
  setModuleName(auth::kVIPApplyModule);
}

void TWLUserCreditCardAuthenticationAddViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(auth::kBackgroundGrey);
  const double w = screenWidth();
  const double h = kit::UiContext::current().profile().size.height;
  const double top = topBarView() ? topBarView()->frame().size.height : 64;
  auto weak = weakAs<TWLUserCreditCardAuthenticationAddViewController>();

  topView_ = TWLCommon::initWith("process1", 1);
  kit::Rect indicator = topView_->frame();
  indicator.origin = {0, top};
  topView_->setFrame(indicator);
  view()->addSubview(topView_);
  const double below = indicator.maxY();

  // The swipe panel.
  blowView_ = kit::View::make({0, below + 25, w, h - below - 25});
  view()->addSubview(blowView_);
  swipeButton_ = TWLCompletionButton::make();
  swipeButton_->setFrame({30, 0, w - 60, 35});
  swipeButton_->setTitle("进行刷卡认证", kit::ControlState::Normal);
  swipeButton_->setTitleColor(kit::Color::white(), kit::ControlState::Normal);
  swipeButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->goSwipeButtonChange();
  };
  blowView_->addSubview(swipeButton_);
  auto paragraph = [&](double y, kit::AttributedText text) {
    auto label = kit::Label::make({30, y, w - 60, 100});
    label->setNumberOfLines(5);
    label->setFont(kit::Font::named("ArialMT", 14));
    label->setAttributedText(std::move(text));
    blowView_->addSubview(label);
  };
  // Characters 9 to 15, counted from 0, turn blue: "您本人的信用卡". The numbers belong to this wording
  // and must change with it.
  paragraph(50, ccAddParagraph("刷卡验证时需要使用您本人的信用卡，我们只验证信用卡的真实性及有效性，不会扣除你任何费用，"
                               "也不涉及您的信用卡安全问题。",
                               9, 7));
  // Here the blue part is characters 35 to 54, from "会员费标准" to the closing "》".
  paragraph(160, ccAddParagraph("会员费只从账户余额中扣除，请确保进行认证前，账户中有足够余额进行支付，会员费标准请参照"
                                "《信用卡认证及升级规则》。如认证未通过，系统会自动将会员费退回您的账户余额。",
                                35, 20));

  // The expiry panel, shown once the card is accepted.
  scrollView_ = kit::ScrollView::make({0, below, w, h - below});
  // The button starts at 198 + 90 + 30 = 318, so a content height of 450 lets a short screen
  // scroll to it.
  scrollView_->setContentSize({w, 450});
  scrollView_->setHidden(true);
  view()->addSubview(scrollView_);
  auto panel = kit::View::make({0, 15, w, 150});
  panel->setBackgroundColor(kit::Color::white());
  scrollView_->addSubview(panel);
  auto caption = [&](double y, const char* text) {
    auto label = kit::Label::make({15, y, 60, 44}, text);
    label->setFont(kit::Font::named("ArialMT", 15));
    label->setTextColor(auth::kTextDarkGrey);
    panel->addSubview(label);
  };
  caption(0, "卡号");
  cardNumberLable_ = kit::Label::make({80, 0, w - 95, 44});
  cardNumberLable_->setFont(kit::Font::named("ArialMT", 15));
  panel->addSubview(cardNumberLable_);
  auto band = account::makeBand({0, 44, w, 30});
  auto note = kit::Label::make({15, 0, w - 30, 30}, "该信用卡已校验为您本人持有");
  note->setFont(kit::Font::named("ArialMT", 13));
  note->setTextColor(kCcAddGrey);
  band->addSubview(note);
  panel->addSubview(band);
  caption(74, "有效期");
  // Both fields report to this screen, and the callbacks tell them apart by address.
  auto field = [&](double x, const char* placeholder) {
    auto f = kit::TextField::make({x, 74, 50, 44});
    f->setPlaceholder(placeholder);
    f->setKeyboardKind(kit::KeyboardKind::NumberPad);
    f->setFont(kit::Font::boldSystem(15));
    f->setTextAlignment(kit::TextAlignment::Center);
    f->setDelegate(weakAs<kit::TextFieldDelegate>());
    panel->addSubview(f);
    return f;
  };
  monthTextField_ = field(80, "月");
  auto slash = kit::Label::make({130, 74, 20, 44}, "/");
  slash->setTextAlignment(kit::TextAlignment::Center);
  panel->addSubview(slash);
  yearTextField_ = field(150, "年");
  auto hint = kit::Label::make({15, 165 + 8, w - 30, 20}, "信用卡有效期不小于6个月");
  hint->setFont(kit::Font::named("ArialMT", 13));
  hint->setTextColor(kCcAddGrey);
  scrollView_->addSubview(hint);
  auto goodThru = kit::ImageView::make({15, 198, 200, 90}, "good_thru");
  scrollView_->addSubview(goodThru);
  nextStepButton_ = TWLCompletionButton::make();
  kit::Rect frame = nextStepButton_->frame();
  frame.origin = {(w - frame.size.width) / 2, goodThru->frame().maxY() + 30};
  nextStepButton_->setFrame(frame);
  nextStepButton_->setTitle("下一步", kit::ControlState::Normal);
  nextStepButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->next();
  };
  scrollView_->addSubview(nextStepButton_);
  // Needs both fields and the button, so it runs at the end; with the fields still empty the
  // button starts in its disabled look.
  changeNextButtonBackground();
}

void TWLUserCreditCardAuthenticationAddViewController::viewWillAppear(bool animated) {
  TWLBaseViewController::viewWillAppear(animated);
  // Renewed on each appearance; next passes this copy on, not addflag1_ itself.
  addflagStatus_ = addflag1_;
}

void TWLUserCreditCardAuthenticationAddViewController::goSwipeButtonChange() { getCardNoBySwipe(); }

void TWLUserCreditCardAuthenticationAddViewController::getCardNoBySwipe() {
  auto stack = navigationStack();
  if (!stack) return;
  TWLScreenRegistry::current().open(*stack, false, kTWLScreenCardReading,
                                    TWLCardReadingOptions::cardNumber(weakAs<TWLCardNumberDelegate>()));
}

void TWLUserCreditCardAuthenticationAddViewController::onGetCardNoCompleted(const std::string& cardNo) {
  // Stored before the check, because checkCreditInfo takes the number from here; a repeated check
  // and next use the same value.
  swipeCardNumber_ = cardNo;
  checkCreditInfo();
}

void TWLUserCreditCardAuthenticationAddViewController::checkCreditInfo() {
  showWaitView();
  interface().checkAdvancedVip("01", swipeCardNumber_);
}

void TWLUserCreditCardAuthenticationAddViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                          const std::string& purpose) {
  if (purpose != kCcAddCheckRequest) return;
  hideWaitView();
  auto stack = navigationStack();
  // Both conditions are needed. "0000" with another payStatus is an answer that refuses the card,
  // and it runs on to the refusal below.
  if (respCode() == "0000" && reply.value("payStatus") == "0") {
    // The swap goes one way: nothing below brings the swipe panel back.
    blowView_->setHidden(true);
    scrollView_->setHidden(false);
    // The number read is shown whole: the user checks it is the card meant.
    cardNumberLable_->setText(swipeCardNumber_);
    return;
  }
  // Not answered: the card may have passed, and it has not been refused either. The check
  // changes nothing a second one would harm, so the person may check again at once (the
  // card number read is kept) or read the card later; no failure screen.
  if (twlReplyLost(reply)) {
    // The dialog may outlast the screen, so its retry holds the screen weakly and does nothing
    // once it is gone.
    auto weak = weakAs<TWLUserCreditCardAuthenticationAddViewController>();
    twlShowOutcomeUnknown(kCardCheckUnknownTitle, kCardCheckUnknownMessage, [weak] {
      if (auto self = weak.lock()) self->checkCreditInfo();
    });
    return;
  }
  // Refused: the failure screen gives the reason, and its "取消" leads back to read the
  // card again.
  std::string reason = respDesc();
  // With "0000" the request itself went well, so respDesc is not the reason; the refusal is
  // explained in oldText. The toast comes before the stack test, so this reason appears even if no
  // failure screen can be pushed.
  if (respCode() == "0000") {
    reason = reply.value("oldText");
    showToast(reason);
  }
  if (!stack) return;
  auto failure = std::make_shared<TWLUserAuthenticationFailureViewController>();
  failure->setResonMessage(reason);
  stack->push(failure, true);
}

bool TWLUserCreditCardAuthenticationAddViewController::textFieldShouldChange(kit::TextField& field,
                                                                             kit::TextRange range,
                                                                             const std::string& replacement) {
  if (&field != monthTextField_.get() && &field != yearTextField_.get()) return true;
  // The text as it would stand after the edit, which lets typing, pasting and deleting pass
  // through the same limits. If the replacement cannot be made, the present text is judged
  // instead.
  const std::string candidate = kit::replaceUtf16(field.text(), range, replacement).value_or(field.text());
  // The year, as the month, is digits only: a letter would reach the service as an
  // expiry no card has.
  if (&field == yearTextField_.get()) {
    // A deletion cannot break the year's limits, so it passes at once. For input the limit is on
    // the result: "7" after "2" is taken, a third digit is not.
    if (replacement.empty()) return true;
    const bool digits = std::all_of(replacement.begin(), replacement.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits && ccAddLength(candidate) <= 2;
  }
  // The month is at most two digits, whatever the caret's place or the text pasted: a
  // third digit typed after "01" would make "011", which no card's expiry reads.
  const bool digitsOnly = std::all_of(candidate.begin(), candidate.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Once the text is known to be ASCII digits, its size in bytes is its number of characters.
  if (!digitsOnly || candidate.size() > 2) return false;
  const int value = ccAddIntValue(candidate);
  // A single "0" passes because "01" to "09" begin with it, and an empty text passes so that the
  // month can be cleared; "00" and "13" are refused.
  if ((ccAddLength(candidate) == 2 && value < 1) || value > 12) return false;
  if (replacement.empty()) return true;
  // The focus moves on after a second digit, or after input worth more than 0. A "1" in an empty
  // field therefore starts the timer too: unless another digit follows within 0.3 seconds it
  // becomes "01". A leading "0" starts no timer and waits for its second digit.
  const bool secondDigit = ccAddLength(field.text()) == 1 && field.selection().length == 0;
  if (secondDigit || ccAddIntValue(replacement) > 0) {
    // The field takes the new text only after this method has returned true. The delay lets
    // handleMonthTextString read the month with the new digit in it.
    focusTimers_.push_back(kit::Timer::singleShot<TWLUserCreditCardAuthenticationAddViewController>(
        kit::seconds(0.3), weakAs<TWLUserCreditCardAuthenticationAddViewController>(),
        [](TWLUserCreditCardAuthenticationAddViewController& self) { self.changeFirstResponder(); }));
    return true;
  }
  // Reached by a zero that is not a second digit: in an empty field it is accepted and the focus
  // stays on the month.
  return ccAddLength(field.text()) <= 1;
}

void TWLUserCreditCardAuthenticationAddViewController::changeFirstResponder() {
  // The month is padded before the focus leaves. Should the end of editing pad it again, nothing
  // changes, since the month no longer has one character.
  handleMonthTextString();
  monthTextField_->resignFirstResponder();
  yearTextField_->becomeFirstResponder();
}

void TWLUserCreditCardAuthenticationAddViewController::handleMonthTextString() {
  const std::string month = monthTextField_->text();
  // "5" becomes "05" and a lone "0" is cleared, as no month has that number; an empty or two-digit
  // month stays.
  if (ccAddLength(month) != 1) return;
  monthTextField_->setText(month == "0" ? std::string() : "0" + month);
}

// Leaving a field: the look says whether 下一步 will go on (a month and a two-digit year).
void TWLUserCreditCardAuthenticationAddViewController::textFieldDidEndEditing(kit::TextField& field) {
  // Has to come before the look is set: a lone "0" is cleared here, and the month then counts as
  // empty.
  if (&field == monthTextField_.get()) handleMonthTextString();
  setNextLook(!monthTextField_->text().empty() && ccAddLength(yearTextField_->text()) == 2);
}

// Coloured when both expiry fields hold text.
void TWLUserCreditCardAuthenticationAddViewController::changeNextButtonBackground() {
  // The pointers are tested first, so a call before the fields exist gives the disabled look.
  setNextLook(monthTextField_ && yearTextField_ && !monthTextField_->text().empty() &&
              !yearTextField_->text().empty());
}

void TWLUserCreditCardAuthenticationAddViewController::setNextLook(bool enabled) {
  // This records and shows a look; next does not read it and tests the fields itself.
  nextLooksEnabled_ = enabled;
  if (nextStepButton_) account::colourMainButton(*nextStepButton_, nextLooksEnabled_);
}

void TWLUserCreditCardAuthenticationAddViewController::next() {
  const std::string month = monthTextField_->text();
  const std::string year = yearTextField_->text();
  // Logs how many characters the year has, not the year.
  if (ServiceContext::exists()) ServiceContext::current().log("_yearTextField.text=" + std::to_string(ccAddLength(year)));
  // The input filter allows at most two digits, so a year that gets past this line has exactly
  // two.
  if (month.empty() || year.empty() || ccAddLength(year) == 1) return;
  auto stack = navigationStack();
  if (!stack) return;
  // The values are set before the push, so the photograph screen has them from the start.
  auto photograph = std::make_shared<TWLUserCreditCardPhotographViewController>();
  photograph->setCardNo(swipeCardNumber_);
  photograph->setMonthStr(month);
  photograph->setYearStr(year);
  photograph->setAddflag2(addflagStatus_);
  photograph->setCardIdInfo(cardID_);
  photograph->setIsRenewal(isRenewal_);
  stack->push(photograph, true);
}

void TWLUserCreditCardAuthenticationAddViewController::backToParent() {
  auto stack = navigationStack();
  if (!stack) return;
  // The constructor sets this module name, so going back one screen is the default; under another
  // name the whole stack unwinds to its root.
  if (moduleName() == auth::kVIPApplyModule)
    stack->pop(true);
  else
    stack->popToRoot(true);
}

}  // namespace tarnwel
