/*
 * Fills in what the card list base leaves to its subclasses, the add button and the row tap, and
 * runs a form for a credit card that is paid without being bound. A tapped row passes its shared
 * dictionary on to a repayment screen, while the form builds a new dictionary from the service's
 * reply and what was typed. Both credit-card ways meet in twlOlderRepaymentScreen. In the form,
 * nextStep stores the number and name before it sends the query, and twlNetworkResponse reads them
 * back. Callbacks hold their screen weakly, so one that fires after the screen is gone does
 * nothing.
 */
#include "tarnwel/cards/TWLServiceOlderCardLists.h"

#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TextField.h"
#include "tarnwel/cards/TWLCardsSupport.h"
#include "tarnwel/cards/TWLRepaymentScenes.h"
#include "tarnwel/cards/TWLServiceOlderRepayment.h"
#include "tarnwel/cards/TWLWithdrawalAccountAddStepOneViewController.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLFormRows.h"
#include "tarnwel/controls/TWLPickerBar.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {
namespace {

// Used for the picker's frame and again for the bar's position, so the two stay flush: on a screen
// 568 high the picker starts at 352 and the bar kTWLPickerBarHeight above that.
constexpr double kOclPickerHeight = 216;

}  // namespace

// The card is set before the screen is returned, so callers can push the result at once. The flag
// is tested with an ordinary if, so both classes must keep compiling whatever its value; with 1
// the first is made.
std::shared_ptr<TWLServiceBaseRepaymentViewController> twlOlderRepaymentScreen(std::shared_ptr<Dictionary> card) {
  std::shared_ptr<TWLServiceBaseRepaymentViewController> screen;
  if (kTWLCreditcardRepaymentFlag != 0) {
    screen = std::make_shared<TWLServiceCreditCardRepaymentViewController>();
  } else {
    screen = std::make_shared<TWLServiceCreditCardRepaymentDefaultViewController>();
  }
  screen->setCardInfo(std::move(card));
  return screen;
}

void TWLServiceOlderAccountList::viewDidLoad() {
  TWLServiceBaseAccountListViewController::viewDidLoad();
  // helpPageId is pure virtual here, so it can be asked for now but not from this class's
  // constructor, where the subclass part does not exist yet.
  helpPanel_->build(view(), helpPageId());
  // The screen owns the panel and the panel keeps this callback; a strong pointer in it would keep
  // both alive for good.
  std::weak_ptr<TWLServiceOlderAccountList> weak = weakAs<TWLServiceOlderAccountList>();
  helpPanel_->setOnChange([weak](bool open) {
    auto screen = weak.lock();
    if (screen && screen->addImageView()) screen->addImageView()->setHidden(open);
  });
}

void TWLServiceOlderAccountList::removeCovers() {
  TWLServiceBaseAccountListViewController::removeCovers();
  // The panel's cover is separate from the guide cover the base takes away, and it may be absent,
  // hence the test.
  if (helpPanel_->coverView()) helpPanel_->coverView()->removeFromSuperview();
}

TWLServiceTransferAccountListViewController::TWLServiceTransferAccountListViewController() {
  setTitleText("转账账户列表");
  // Without this the base keeps its default "01" and would list withdrawal cards.
  setBindType(kTWLBankCardTypeTransfer);
  setWelcomeImageName("service_transfer_welcome");
  setPromptImageName("service_creditcard_prompt");
}

void TWLServiceTransferAccountListViewController::addMenuClicked() {
  auto stack = navigationStack();
  if (!stack) return;
  auto add = std::make_shared<TWLWithdrawalAccountAddStepOneViewController>();
  // Set before the push, so the screen knows its account type by the time its view loads.
  add->setAccountType(kTWLAccountTypeTransfer);
  stack->push(add, false);
}

void TWLServiceTransferAccountListViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
  // Each card is a section with a single row, so the section is the card's index: the third card
  // is section 2, row 0. An index out of range gives null and the tap does nothing.
  std::shared_ptr<Dictionary> card = cardEntryAt(path.section);
  auto stack = navigationStack();
  if (!card || !stack) return;
  auto amount = std::make_shared<TWLServiceTransferRepaymentViewController>();
  amount->setCardInfo(card);
  stack->push(amount, false);
}

TWLServiceCreditCardAccountListViewController::TWLServiceCreditCardAccountListViewController() {
  setTitleText("信用卡列表");
  setBindType(kTWLBankCardTypeCreditCard);
  setWelcomeImageName("service_creditcard_welcome");
  setPromptImageName("service_creditcard_prompt");
}

void TWLServiceCreditCardAccountListViewController::addMenuClicked() {
  if (auto stack = navigationStack()) stack->push(std::make_shared<TWLServiceCreditCardAddViewController>(), false);
}

void TWLServiceCreditCardAccountListViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
  std::shared_ptr<Dictionary> card = cardEntryAt(path.section);
  auto stack = navigationStack();
  if (!card || !stack) return;
  // The row's own dictionary goes along, not a copy.
  stack->push(twlOlderRepaymentScreen(card), false);
}

// ---- Add screen

TWLServiceCreditCardAddViewController::TWLServiceCreditCardAddViewController() {
  setModuleName("Service");
  setTitleText("信用卡添加");
}

void TWLServiceCreditCardAddViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = cards::screenSize();
  const double w = screen.width;
  view()->setBackgroundColor(cards::kPanelGrey);
  std::weak_ptr<TWLServiceCreditCardAddViewController> weak = weakAs<TWLServiceCreditCardAddViewController>();
  const double top = TWLCommon::navigationBarBottom() + 14;
  // The band is 163 high: three rows of 45 at 0, 59 and 118, with two gaps of 14 between them. The
  // y values of the fields, caption, label and strips below all depend on this sum.
  auto band = cards::whiteBand(top, 45 * 3 + 28);
  auto field = [&](double y, const char* placeholder, double width) {
    auto f = kit::TextField::make({13, y, width, 45});
    f->setPlaceholder(placeholder);
    f->setFont(kit::Font::named("ArialMT", 15));
    f->setTextColor(cards::kDarkText);
    f->setClearButtonMode(kit::ViewMode::WhileEditing);
    // The outer lambda captures by reference because it is used only within this method; this one
    // outlives the method and so must hold its own copy of weak.
    f->onEditingChanged = [weak](kit::TextField&) {
      if (auto s = weak.lock()) s->changeNextButtonBackground();
    };
    band->addSubview(f);
    return f;
  };
  // Ends where the card-reader picture begins: at a width of 320 the field runs from 13 to 265.
  creditCardNoTextField_ = field(0, "请输入信用卡卡号或刷卡获取", w - 13 - 55);
  creditCardNoTextField_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  creditCardNoTextField_->setDelegate(numberDelegate_);
  numberDelegate_->onChange = [weak](kit::TextField&) {
    if (auto s = weak.lock()) s->changeNextButtonBackground();
  };
  swipingcardImageView_ = kit::ImageView::make({w - 55, 5, 40, 35}, kit::ImageRef("service_swipingcard"));
  swipingcardImageView_->setUserInteractionEnabled(true);
  swipingcardImageView_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto s = weak.lock()) s->swipeCard();
  }));
  band->addSubview(swipingcardImageView_);
  cardOwnerTextField_ = field(59, "输入持卡人姓名", w - 26);
  auto caption = kit::Label::make({13, 118, 90, 45}, "还款日设置");
  caption->setFont(kit::Font::named("ArialMT", 15));
  caption->setTextColor(cards::kDarkText);
  band->addSubview(caption);
  repaymentDateLabel_ = kit::Label::make({103, 118, 100, 45}, "");
  repaymentDateLabel_->setTextColor(cards::kDarkText);
  // The tap counts only while the switch is on, since switchChanged turns the label's interaction
  // on and off.
  repaymentDateLabel_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto s = weak.lock()) s->showDayPicker();
  }));
  band->addSubview(repaymentDateLabel_);
  repaymentDateSwitch_ = kit::Switch::make({w - 65, 125, 51, 31});
  repaymentDateSwitch_->onChange = [weak](kit::Switch&) {
    if (auto s = weak.lock()) s->switchChanged();
  };
  band->addSubview(repaymentDateSwitch_);
  // Grey gaps part the three rows.
  addFormStrip(*band, 45, 13, w);
  addFormStrip(*band, 104, 13, w);
  view()->addSubview(band);

  nextStepButton_ = TWLCompletionButton::make();
  nextStepButton_->setTitle("下一步");
  const kit::Rect frame = nextStepButton_->frame();
  nextStepButton_->setFrame({(w - frame.width()) / 2, top + 45 * 3 + 28 + 20, frame.width(), frame.height()});
  nextStepButton_->onTap = [weak](kit::Button&) {
    if (auto s = weak.lock()) s->nextStep();
  };
  view()->addSubview(nextStepButton_);

  repaymentDatePicker_ = kit::PickerView::make({0, screen.height - kOclPickerHeight, w, kOclPickerHeight});
  repaymentDatePicker_->setBackgroundColor(kit::Color::white());
  repaymentDatePicker_->setDataSource(weakAs<kit::PickerDataSource>());
  repaymentDatePicker_->setDelegate(weakAs<kit::PickerDelegate>());
  // Comes after the data source is set, so the 31 day rows are known. Day 5 is row 4 of component
  // 1; component 0 holds only the fixed word.
  repaymentDatePicker_->selectRow(repaymentDay_ - 1, 1);
  repaymentDatePicker_->setHidden(true);
  view()->addSubview(repaymentDatePicker_);
  pickerMenuLabel_ = makePickerBar(
      screen.height - kOclPickerHeight - kTWLPickerBarHeight, w,
      [weak] {
        if (auto s = weak.lock()) s->cancelDay();
      },
      [weak] {
        if (auto s = weak.lock()) s->confirmDay();
      });
  view()->addSubview(pickerMenuLabel_);
  // Reads both fields and colours the button, so it must run after all three are made.
  changeNextButtonBackground();
  // Held weakly: coverView() gives null once the cover has been let go.
  if (auto cover = cards::showCardSwipingGuide(swipingcardImageView_)) coverView_ = cover;
}

std::string TWLServiceCreditCardAddViewController::pickerTitleForRow(kit::PickerView&, int row, int component) {
  return component == 0 ? "每月" : std::to_string(row + 1) + " 日";
}

// Looks only at whether both texts are filled; the number's length is not checked until nextStep.
void TWLServiceCreditCardAddViewController::changeNextButtonBackground() {
  account::colourMainButton(*nextStepButton_,
                            !creditCardNoTextField_->text().empty() && !cardOwnerTextField_->text().empty());
  if (creditCardNoTextField_->text().empty()) numberDelegate_->dismissTip();
}

void TWLServiceCreditCardAddViewController::showDayText() {
  repaymentDateLabel_->setText("每月" + std::to_string(repaymentDay_) + " 日");
}

// Switching off empties the label but keeps the day and the picker's row. So with day 5 confirmed,
// the picker turned to 20 and cancelled, switching off and on again shows and takes 20.
void TWLServiceCreditCardAddViewController::switchChanged() {
  const bool on = repaymentDateSwitch_->isOn();
  repaymentDatePicker_->setHidden(!on);
  pickerMenuLabel_->setHidden(!on);
  repaymentDateLabel_->setUserInteractionEnabled(on);
  if (on) {
    view()->endEditing(true);
    // An empty label shows the day the picker stands on, and that is the day sent.
    if (repaymentDateLabel_->text().empty()) {
      const int row = repaymentDatePicker_->selectedRow(1);
      // A row outside 0 to 30 leaves the earlier day standing.
      if (row >= 0 && row < 31) repaymentDay_ = row + 1;
      showDayText();
    }
  } else {
    repaymentDateLabel_->setText("");
  }
}

void TWLServiceCreditCardAddViewController::showDayPicker() {
  repaymentDatePicker_->setHidden(false);
  pickerMenuLabel_->setHidden(false);
}

// The day sent is the day the label shows (confirmed here, or filled in when the switch
// went on), never a row the picker was turned to and left with "取消": the card's
// repayment day is the one the person saw.
void TWLServiceCreditCardAddViewController::confirmDay() {
  const int row = repaymentDatePicker_->selectedRow(1);
  if (row >= 0 && row < 31) repaymentDay_ = row + 1;
  showDayText();
  // Called only to hide the picker and bar; it does not touch the day just taken.
  cancelDay();
  view()->endEditing(true);
}

// The picker stays on the row it was turned to, so it reopens there even though the label still
// shows the earlier day.
void TWLServiceCreditCardAddViewController::cancelDay() {
  repaymentDatePicker_->setHidden(true);
  pickerMenuLabel_->setHidden(true);
}

// The number read comes back through onGetCardNoCompleted.
void TWLServiceCreditCardAddViewController::swipeCard() {
  twlReadCardNumber(*this, weakAs<TWLCardNumberDelegate>(), false);
}

void TWLServiceCreditCardAddViewController::onGetCardNoCompleted(const std::string& cardNo) {
  creditCardNoTextField_->setText(cardNo);
  // Called outright, so the button is right whether or not setText reports an edit.
  changeNextButtonBackground();
}

void TWLServiceCreditCardAddViewController::nextStep() {
  // Repeats the test behind the button's colour, so a tap with a field empty sends nothing.
  if (creditCardNoTextField_->text().empty() || cardOwnerTextField_->text().empty()) return;
  const std::string number = cardNumberDigits(creditCardNoTextField_->text());
  if (!cardNumberLengthValid(number)) {
    showToast(kTWLCardNumberLengthText);
    return;
  }
  // Kept apart from the fields, which may be edited before the reply comes; the repayment screen
  // must get the pair that was queried.
  queriedNo_ = number;
  queriedName_ = cardOwnerTextField_->text();
  Dictionary* user = TWLTool::fetchUserInfo();
  showWaitView();
  // With no user record the mobile number goes out empty.
  interface().fetchCreditInfoWithAccountNo(queriedNo_, queriedName_, user ? cards::textOf(*user, "mobileNo") : "");
}

void TWLServiceCreditCardAddViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose != "QueryCreditInfo") return;
  // On failure the form stays as filled in, so the person can correct it and try again.
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  auto stack = navigationStack();
  if (!stack) return;
  // The bank comes from the reply, the number and name from the query. The day is read only now,
  // so a change made while the query was out counts: "5" for day 5, or an empty text with the
  // switch off.
  stack->push(twlOlderRepaymentScreen(std::make_shared<Dictionary>(Dictionary{
                  {"bankId", reply.value("bankId")},
                  {"bankName", reply.value("bankName")},
                  {"accountNo", queriedNo_},
                  {"name", queriedName_},
                  {"repaymentDate", repaymentDateSwitch_->isOn() ? std::to_string(repaymentDay_) : ""}})),
              false);
}

}  // namespace tarnwel
