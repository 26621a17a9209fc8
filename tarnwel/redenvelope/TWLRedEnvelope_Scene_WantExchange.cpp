/*
 * Opens a red envelope by password and shows what came of it on one of two result screens. A
 * confirmation passes the local checks, then outcome_ starts either a new attempt or a look-up of
 * the last one. A new attempt reads the received envelopes page by page into countsBefore_, and
 * only after the last page sends CashRedPack. When the reply leaves the outcome unknown, the list
 * is read again into rowsAfter_ and the two are compared. records_ says which reading a page
 * belongs to, since both use the same request and come back through twlNetworkResponse.
 */
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_WantExchange.h"

#include "kit/core/Random.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/device/DeviceServices.h"
#include "kit/device/ShareSheet.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextRange.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeLook.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeShareTexts.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_HomePage.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLChatAppLink.h"
#include "tarnwel/tools/TWLTool.h"

#include <utility>

namespace tarnwel {

namespace {

constexpr kit::Color kRweDarkGrey = kit::Color::rgb(85, 85, 85);
// The received envelopes' reply code, and the merchant id of a received row that is a
// share of a lucky envelope opened by its password.
constexpr const char* kRweRecordsCode = "GetRedPackRecordIn";
// The same id goes out as merchantId in sendOpening. endLookUp takes only received rows that carry
// it, so an envelope of another kind that arrives in the meantime is not mistaken for this
// opening.
constexpr const char* kRweOpenedShareMerchant = "0002000018";
constexpr const char* kRweMerchantKey = "merchantId";
// When the received envelopes cannot be read before an opening (no reason given).
constexpr const char* kRweRecordsUnreadable = "网络异常，请稍后重试！";

// A missing key reads as empty text, so a row that lacks a field can still be keyed and counted.
std::string rweText(const Dictionary& row, std::string_view key) {
  auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}

// What a received row says that does not change once it is listed: its kind, sender,
// amount and date. The service names no envelope in a received row, so two shares of
// one sender and one amount read alike: they are counted, never told apart.
std::string rweShareKey(const Dictionary& row) {
  // The bars keep neighbouring fields apart: without them "1" then "23" would read like "12" then
  // "3". Add no field here that can change between two readings: an old row would get a new key,
  // stand at 1 against 0 before, and pass for the share just opened.
  return rweText(row, "merchantId") + "|" + rweText(row, "sponsor") + "|" + rweText(row, "sponsorName") + "|" +
         rweText(row, "amount") + "|" + rweText(row, "localDate");
}

std::shared_ptr<kit::TextField> rweField(kit::Rect frame, const char* placeholder) {
  auto field = kit::TextField::make(frame);
  field->setPlaceholder(placeholder);
  field->setFont(kit::Font::system(14));
  field->setTextColor(kRweDarkGrey);
  field->setReturnKeyKind(kit::ReturnKeyKind::Done);
  field->setClearButtonMode(kit::ViewMode::WhileEditing);
  // A 10-point empty margin before the text.
  field->setLeftView(kit::View::make({0, 0, 10, frame.size.height}));
  field->setLeftViewMode(kit::ViewMode::Always);
  return field;
}

// Back to the red-envelope home on the stack; nothing when it is not there.
void rweBackHome(kit::Screen& screen) {
  auto stack = screen.navigationStack();
  if (!stack) return;
  if (auto home = stack->firstOfType<TWLRedEnvelope_Scene_HomePage>()) stack->popTo(*home, true);
}

std::shared_ptr<kit::View> rweCard(double width, const char* pattern) {
  // The card is centred: a 320-point screen puts it at x = 15. Its lower edge is at 80 + 240 =
  // 320, and both result screens place what follows from that edge.
  auto card = kit::View::make({(width - 290) / 2, 80, 290, 240});
  card->setBackgroundPattern(pattern);
  return card;
}

}  // namespace

TWLRedEnvelope_Scene_WantExchange::TWLRedEnvelope_Scene_WantExchange() {
  setModuleName("Service");
  setTitleText("我要兑换红包");
  // Sending begins with the list, not with the opening itself: CashRedPack leaves from
  // baselineArrived once the last page is counted.
  outcome_.send = [this] { return readBaseline(); };
  outcome_.lookUp = [this] {
    // Pages are appended to rowsAfter_, so each look-up must start empty. Rows left from an
    // earlier look-up would be counted twice, and a share that stood once before would show 2
    // against 1 and pass for a new one. countsBefore_ is kept, because it is what every look-up of
    // this opening compares with.
    rowsAfter_.clear();
    return readRecords(Records::Lookup, 0);
  };
}

void TWLRedEnvelope_Scene_WantExchange::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  if (bottomMenuView()) bottomMenuView()->setHidden(true);
  secondsCountInitialized_ = 60;
  const double width = kit::UiContext::current().profile().size.width;
  auto root = view();
  root->setBackgroundColor(kTWLRedEnvelopeBackground);
  auto card = kit::View::make({(width - 280) / 2, 80, 280, 370});
  card->setBackgroundPattern("redenvelope_exchange_envelope");
  root->addSubview(card);
  // The screen owns the buttons and the buttons own their handlers, so a strong pointer in a
  // handler would keep the screen alive for good.
  auto weak = weakAs<TWLRedEnvelope_Scene_WantExchange>();

  pwdField_ = rweField({30, 168, 220, 33}, "请输入红包开启密码");
  pwdField_->setBackgroundColor(kit::Color::white());
  pwdField_->setBorderWidth(0.5);
  pwdField_->setBorderColor(kTWLRedEnvelopeFieldBorder);
  pwdField_->setCornerRadius(3);
  pwdField_->setDelegate(weakAs<kit::TextFieldDelegate>());
  card->addSubview(pwdField_);

  // The box draws one border round the code field and the code button, which lie over it as
  // siblings: the field covers x 30 to 180, the button 180 to 250, and the box 30 to 250.
  auto box = kit::View::make({30, 216, 220, 33});
  box->setBackgroundColor(kit::Color::white());
  box->setBorderWidth(0.5);
  box->setBorderColor(kTWLRedEnvelopeFieldBorder);
  box->setCornerRadius(3);
  card->addSubview(box);
  verifyField_ = rweField({30, 216, 150, 33}, "请输入右侧验证码");
  verifyField_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  verifyField_->setDelegate(weakAs<kit::TextFieldDelegate>());
  card->addSubview(verifyField_);
  verifyButton_ = kit::Button::make({180, 216, 70, 33});
  verifyButton_->setBackgroundColor(kit::Color::rgb(191, 195, 204));
  verifyButton_->setCornerRadius(3);
  verifyButton_->titleLabel()->setFont(kit::Font::system(10));
  // Only the disabled state gets a title colour and, later, a title: while the button can be
  // tapped it shows the drawn digits instead.
  verifyButton_->setTitleColor(kit::Color::black(), kit::ControlState::Disabled);
  verifyButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->startVerificationCodeTimer();
  };
  card->addSubview(verifyButton_);

  auto hint = kit::Label::make({40, 257, 220, 20}, "同一批次的红包只能兑换一次哦");
  hint->setFont(kit::Font::system(10));
  card->addSubview(hint);

  confirmButton_ = twlRedEnvelopeYellowButton({30, 285, 220, 33}, "立即验证", kit::Color::rgb(254, 221, 63));
  confirmButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->confirmClicked();
  };
  card->addSubview(confirmButton_);
}

void TWLRedEnvelope_Scene_WantExchange::viewDidAppear(bool animated) {
  TWLBottomMenuBaseViewController::viewDidAppear(animated);
  // A fresh code is drawn each time the screen appears, so coming back from a screen pushed on top
  // also asks for a new one.
  getRandomNumber();
}

void TWLRedEnvelope_Scene_WantExchange::getRandomNumber() {
  // The digits are appended below, so without this a second draw would leave eight digits that no
  // typed code could match.
  verifyNum_.clear();
  kit::Random& random = kit::Runtime::current().random();
  // The overlay and its four pictures are made on the first draw and reused afterwards. They take
  // their size from verifyButton_, so viewDidLoad must have run before.
  if (!overlayView_) {
    const kit::Rect frame = verifyButton_->frame();
    overlayView_ = kit::View::make({0, 0, frame.size.width, frame.size.height});
    // The overlay covers the whole button and would otherwise take the taps meant for it.
    overlayView_->setUserInteractionEnabled(false);
    verifyButton_->addSubview(overlayView_);
    // The centres are 15 points apart and each picture is 13 wide, which leaves 2 points between
    // digits inside the 70-point button.
    for (double x : {12.0, 27.0, 42.0, 57.0}) {
      auto digit = kit::ImageView::make({0, 0, 13, 20});
      digit->setCenter({x, frame.size.height / 2});
      overlayView_->addSubview(digit);
      randomImages_.push_back(digit);
    }
  }
  for (auto& digit : randomImages_) {
    // The remainder is 0 to 9. Picture and text come from the same number: draws of 4, 0, 7 and 2
    // show code_4, code_0, code_7 and code_2 and make verifyNum_ "4072".
    const int d = static_cast<int>(random.draw32() % 10);
    digit->setImage(kit::ImageRef("code_" + std::to_string(d)));
    verifyNum_ += std::to_string(d);
  }
}

void TWLRedEnvelope_Scene_WantExchange::startVerificationCodeTimer() {
  // A countdown that is still running is left alone, so there is one timer at a time and the wait
  // is not started over.
  if (secondsCountDown_ != 0) return;
  verifyButton_->setEnabled(false);
  if (overlayView_) overlayView_->setHidden(true);
  secondsCountDown_ = secondsCountInitialized_;
  verifyButton_->setTitle("请等候(" + std::to_string(secondsCountDown_) + ")", kit::ControlState::Disabled);
  // The timer is given only a weak pointer, so a running countdown does not hold on to the screen.
  countDownTimer_ = kit::Timer::repeating<TWLRedEnvelope_Scene_WantExchange>(
      kit::seconds(1), weakAs<TWLRedEnvelope_Scene_WantExchange>(),
      [](TWLRedEnvelope_Scene_WantExchange& self) { self.timeFireMethod(); });
}

void TWLRedEnvelope_Scene_WantExchange::timeFireMethod() {
  // The count is unsigned: taking one from 0 would wrap round to a huge number and the wait would
  // not end.
  if (secondsCountDown_ > 0) --secondsCountDown_;
  verifyButton_->setTitle("请等候(" + std::to_string(secondsCountDown_) + ")", kit::ControlState::Disabled);
  // From 60 the first 59 ticks stop here, having only changed the title. The 60th reaches 0, draws
  // new digits, uncovers them, ends the timer and gives the button back.
  if (secondsCountDown_ != 0) return;
  getRandomNumber();
  if (overlayView_) overlayView_->setHidden(false);
  if (countDownTimer_) countDownTimer_->invalidate();
  countDownTimer_.reset();
  verifyButton_->setEnabled(true);
  verifyButton_->setTitle("", kit::ControlState::Disabled);
}

bool TWLRedEnvelope_Scene_WantExchange::textFieldShouldChange(kit::TextField& field, kit::TextRange range,
                                                              const std::string& replacement) {
  (void)range;
  // An empty replacement is a deletion and is let through, so a full code can still be corrected.
  // The password field has no length limit here.
  if (&field != verifyField_.get() || replacement.empty()) return true;
  // No insertion while the field holds four characters. A paste into a shorter field goes
  // in whole: a code of more than four characters never equals the one drawn, and is
  // refused when it is checked.
  return kit::utf16Length(field.text()) != 4;
}

bool TWLRedEnvelope_Scene_WantExchange::textFieldShouldReturn(kit::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void TWLRedEnvelope_Scene_WantExchange::confirmClicked() {
  if (pwdField_->text().empty()) {
    showToast("请输入红包密码！");
    return;
  }
  // The codes are compared as text, so leading zeros count: for "0472" an entry of "472" is
  // refused.
  if (verifyField_->text() != verifyNum_) {
    showToast("验证码输入不正确！");
    return;
  }
  // A tap while a page of the list is on its way is dropped, because another reading would
  // overwrite records_ and recordsRead_ under the first. Once CashRedPack has gone out records_ is
  // None again, and what a tap does is left to outcome_.
  if (records_ != Records::None) return;
  outcome_.confirm();
}

bool TWLRedEnvelope_Scene_WantExchange::readBaseline() {
  // The received envelopes first, the whole list: a lost reply is looked up against it.
  countsBefore_.clear();
  return readRecords(Records::Baseline, 0);
}

bool TWLRedEnvelope_Scene_WantExchange::sendOpening() {
  showWaitView();
  // The time is taken before the request goes out. endLookUp measures from it how long the opening
  // may still arrive.
  sentAt_ = kit::Runtime::current().now();
  return interface().cashRedPack(Fields{{"application", "CashRedPack"},
                                        {"merchantId", "0002000018"},
                                        {"productId", "0000000000"},
                                        {"checkCode", pwdField_->text()}});
}

// The offset is the number of rows already read, while the request names the first row wanted,
// counted from 1: offset 0 asks from "1", and after 20 rows offset 20 asks from "21". The return
// value tells whether the request was started, and callers must end or keep open their attempt
// when it is false.
bool TWLRedEnvelope_Scene_WantExchange::readRecords(Records purpose, int64_t offset) {
  records_ = purpose;
  recordsRead_ = offset;
  if (purpose == Records::Lookup)
    showWaitView(kCheckingText);
  else
    showWaitView();
  if (interface().getRedPackRecordIn(Fields{{"application", kRweRecordsCode}, {"offset", std::to_string(offset + 1)}}))
    return true;
  // Without this a request that did not start would leave records_ set, and confirmClicked would
  // drop every later tap.
  records_ = Records::None;
  return false;
}

void TWLRedEnvelope_Scene_WantExchange::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  // The wait view goes first, because handling a page may ask for the next one or send the
  // opening, and both put it up again.
  hideWaitView();
  if (purpose == kRweRecordsCode) {
    recordsArrived(reply);
    return;
  }
  if (purpose != "CashRedPack") return;
  // An orderAmt that cannot be read does not turn an opening into a failure: the success screen
  // still opens, with the amount for 0 fen.
  switch (outcome_.replied(reply)) {
    case TWLOrderPayment::Paid: showOpened(parseFen(reply.value("orderAmt")).value_or(0)); break;
    case TWLOrderPayment::NotPaid: showNotOpened(respDesc()); break;
    // The share may have been opened and credited all the same: looked up.
    case TWLOrderPayment::Unknown: break;
  }
}

void TWLRedEnvelope_Scene_WantExchange::recordsArrived(const XRURLResponse& reply) {
  // The purpose is taken out before the handlers run, since they may call readRecords for the next
  // page. Clearing it afterwards would wipe the purpose just set, and that page's reply would be
  // ignored.
  const Records asked = std::exchange(records_, Records::None);
  // No value means the page could not be had; an empty list means it was read and holds no rows.
  // The handlers treat the two differently: the first breaks off the reading, the second completes
  // it.
  std::optional<std::vector<Dictionary>> rows =
      reply.status && respOK() ? resultBeanRows(reply.value("data")) : std::nullopt;
  // A page counts only if outcome_ is still at the stage that asked for it; otherwise it is
  // dropped.
  if (asked == Records::Baseline && outcome_.isSending()) baselineArrived(reply, rows);
  if (asked == Records::Lookup && outcome_.isLookingUp()) lookupArrived(reply, rows);
}

void TWLRedEnvelope_Scene_WantExchange::baselineArrived(const XRURLResponse& reply,
                                                        const std::optional<std::vector<Dictionary>>& rows) {
  if (!rows) {
    // Nothing was sent: the user may confirm again.
    outcome_.refused();
    showToast(respDesc().empty() ? std::string(kRweRecordsUnreadable) : respDesc());
    return;
  }
  // The counts add up over all pages, so they are cleared in readBaseline and not here.
  for (const Dictionary& row : *rows) ++countsBefore_[rweShareKey(row)];
  const int64_t read = recordsRead_ + static_cast<int64_t>(rows->size());
  // An empty page ends the list even when it is not marked as the last: it moves the offset no
  // further, so asking on would fetch the same place again and again.
  if (!rows->empty() && !resultIsLastPage(reply.value("data"))) {
    if (!readRecords(Records::Baseline, read)) outcome_.refused();
    return;
  }
  // Only here, with the whole list counted, does the password go out. If the request does not
  // start, the attempt is ended so that the user may confirm again.
  if (!sendOpening()) outcome_.refused();
}

void TWLRedEnvelope_Scene_WantExchange::lookupArrived(const XRURLResponse& reply,
                                                      const std::optional<std::vector<Dictionary>>& rows) {
  // A page that cannot be read leaves the outcome unknown and never counts as not opened, since
  // the credited share may stand on that very page.
  if (!rows) {
    outcome_.lookedUpUnknown(sentAt_, kUnknownUntilMessage);
    return;
  }
  rowsAfter_.insert(rowsAfter_.end(), rows->begin(), rows->end());
  const int64_t read = recordsRead_ + static_cast<int64_t>(rows->size());
  if (!rows->empty() && !resultIsLastPage(reply.value("data"))) {
    // A list read only in part proves as little as none, so this too stays unknown.
    if (!readRecords(Records::Lookup, read)) outcome_.lookedUpUnknown(sentAt_, kUnknownUntilMessage);
    return;
  }
  endLookUp();
}

void TWLRedEnvelope_Scene_WantExchange::endLookUp() {
  // The whole list again: an opened share it holds more often than before is the one
  // this opening credited (the newest such row: the list comes newest first).
  std::map<std::string, int> countsAfter;
  // All rows are counted before any is compared, because the test below needs the full number for
  // each key.
  for (const Dictionary& row : rowsAfter_) ++countsAfter[rweShareKey(row)];
  for (const Dictionary& row : rowsAfter_) {
    if (rweText(row, kRweMerchantKey) != kRweOpenedShareMerchant) continue;
    const std::string key = rweShareKey(row);
    auto before = countsBefore_.find(key);
    // A key that stood twice before and three times now has one new row; a key not seen before
    // needs just one, 1 against 0. Rows with the same key have the same amount, so it does not
    // matter which of them is taken.
    if (countsAfter[key] > (before == countsBefore_.end() ? 0 : before->second)) {
      outcome_.lookedUp(TWLOrderPayment::Paid);
      showOpened(parseFen(rweText(row, "amount")).value_or(0));
      return;
    }
  }
  // Not in the list proves nothing while the opening may still arrive and be credited.
  const kit::TimePoint now = kit::Runtime::current().now();
  // The end of the window is not part of it: at exactly sentAt_ plus kMayStillArrive, a share
  // missing from the list is taken as not opened.
  if (sentAt_ && now < *sentAt_ + TWLPaymentGate::kMayStillArrive) {
    outcome_.lookedUpArriving(TWLPaymentGate::untilText(kStillArrivingText, *sentAt_));
    return;
  }
  outcome_.lookedUp(TWLOrderPayment::NotPaid);
  showNotOpened(kNotOpenedText);
}

void TWLRedEnvelope_Scene_WantExchange::showOpened(int64_t fen) {
  auto stack = navigationStack();
  if (!stack) return;
  auto done = std::make_shared<TWLRedEnvelope_Scene_ExchangeSucceed>();
  // The amount must be set before the push, as the success screen reads it when it is about to
  // appear. Without a navigation stack nothing is shown.
  done->setAmountStr(formatFenAsYuan(fen));
  stack->push(done, true);
}

void TWLRedEnvelope_Scene_WantExchange::showNotOpened(const std::string& reason) {
  auto stack = navigationStack();
  if (!stack) return;
  auto failed = std::make_shared<TWLRedEnvelope_Scene_ExchangeFailed>();
  failed->setReasonStr(reason);
  stack->push(failed, true);
}

// ---- Opened.

TWLRedEnvelope_Scene_ExchangeSucceed::TWLRedEnvelope_Scene_ExchangeSucceed() {
  setModuleName("Service");
  setTitleText("兑换完成");
  setRightMenuImageName("collection_close");
}

void TWLRedEnvelope_Scene_ExchangeSucceed::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  if (bottomMenuView()) bottomMenuView()->setHidden(true);
  if (backButton()) backButton()->setHidden(true);
  const double width = kit::UiContext::current().profile().size.width;
  auto root = view();
  root->setBackgroundColor(kTWLRedEnvelopeBackground);
  auto card = rweCard(width, "redenvelope_exchange_finish_succeed");
  root->addSubview(card);
  amountLabel_ = kit::Label::make({60, 80, 170, 40});
  amountLabel_->setFont(kit::Font::system(30));
  amountLabel_->setTextAlignment(kit::TextAlignment::Center);
  amountLabel_->setTextColor(kit::Color::rgb(252, 82, 64));
  card->addSubview(amountLabel_);
  auto note = kit::Label::make({60, 120, 170, 30}, "恭喜您成功开启红包!");
  note->setFont(kit::Font::system(14));
  note->setTextAlignment(kit::TextAlignment::Center);
  card->addSubview(note);
  // The note starts at the card's lower edge, y = 320, and is 50 high, so the share button below
  // it starts at 370 + 10 = 380.
  auto wallet = kit::Label::make({50, card->frame().maxY(), width - 100, 50},
                                 "抢到的红包金额会存入您的钱包余额，\r\n您可将其提款至自己的银行卡。");
  wallet->setFont(kit::Font::system(12));
  wallet->setTextColor(kit::Color::rgb(170, 170, 170));
  wallet->setTextAlignment(kit::TextAlignment::Center);
  // Zero lifts the limit on lines; the text has a line break of its own and may wrap further on a
  // narrow screen.
  wallet->setNumberOfLines(0);
  root->addSubview(wallet);
  shareButton_ = twlRedEnvelopeMenuButton({25, wallet->frame().maxY() + 10, width - 50, 44}, "兑换成功，得瑟一下");
  auto weak = weakAs<TWLRedEnvelope_Scene_ExchangeSucceed>();
  shareButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->showShare();
  };
  root->addSubview(shareButton_);
}

void TWLRedEnvelope_Scene_ExchangeSucceed::viewWillAppear(bool animated) {
  TWLBottomMenuBaseViewController::viewWillAppear(animated);
  // The unit is added only on the label: amountStr_ stays a bare number text, and showShare passes
  // it on in that form. With an empty amount the label stays blank.
  if (!amountStr_.empty()) amountLabel_->setText(amountStr_ + "元");
}

void TWLRedEnvelope_Scene_ExchangeSucceed::showShare() {
  kit::ShareRequest request = twlChatAppShareRequest({kit::ShareItem::ofText(twlRedEnvelopeOpenedShareText(
                                                          TWLTool::whiteLabelText(kTWLIPAppName), amountStr_,
                                                          TWLTool::whiteLabelText(kTWLWebsite)))},
                                                      true);
  kit::DeviceServices::current().shareSheet().present(std::move(request), [](kit::ShareResult) {});
}

// The back button is hidden, so this menu button is the way out. It goes past the password screen,
// straight to the home screen.
void TWLRedEnvelope_Scene_ExchangeSucceed::rightMenuClicked() { rweBackHome(*this); }

// ---- Not opened.

TWLRedEnvelope_Scene_ExchangeFailed::TWLRedEnvelope_Scene_ExchangeFailed() {
  setModuleName("Service");
  setTitleText("兑换完成");
  setRightMenuImageName("collection_close");
}

void TWLRedEnvelope_Scene_ExchangeFailed::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  if (bottomMenuView()) bottomMenuView()->setHidden(true);
  if (backButton()) backButton()->setHidden(true);
  const double width = kit::UiContext::current().profile().size.width;
  auto root = view();
  root->setBackgroundColor(kTWLRedEnvelopeBackground);
  auto card = rweCard(width, "redenvelope_exchange_finish_fall");
  root->addSubview(card);
  auto result = kit::Label::make({60, 80, 170, 40}, "再接再厉");
  result->setFont(kit::Font::system(30));
  result->setTextAlignment(kit::TextAlignment::Center);
  card->addSubview(result);
  reasonLabel_ = kit::Label::make({60, 120, 170, 30});
  reasonLabel_->setFont(kit::Font::system(14));
  reasonLabel_->setTextAlignment(kit::TextAlignment::Center);
  card->addSubview(reasonLabel_);
  sendButton_ = twlRedEnvelopeMenuButton({25, card->frame().maxY() + 30, width - 50, 44}, "我也要发红包");
  auto weak = weakAs<TWLRedEnvelope_Scene_ExchangeFailed>();
  sendButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) rweBackHome(*self);
  };
  root->addSubview(sendButton_);
}

void TWLRedEnvelope_Scene_ExchangeFailed::viewWillAppear(bool animated) {
  TWLBottomMenuBaseViewController::viewWillAppear(animated);
  // The label is made without text, so an empty reason leaves the line under the headline blank.
  if (!reasonStr_.empty()) reasonLabel_->setText(reasonStr_);
}

void TWLRedEnvelope_Scene_ExchangeFailed::rightMenuClicked() { rweBackHome(*this); }

}  // namespace tarnwel
