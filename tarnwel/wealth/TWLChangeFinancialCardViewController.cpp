/*
 * Collects the new card's details and photos, and drives one application from the confirm tap to
 * its settled result. The typed number, pickers_ and photos_ feed isComplete(), which gates both
 * the tap and send(). outcome_ stands between the tap and the network: it calls back into send()
 * or the wealth card look-up, and the replies are handed back to it in twlNetworkResponse().
 * sentAccountNo_ and reviewBefore_ describe the application last sent, not the form, because
 * taken() judges the wealth card by them. setOldCardNo() comes before the first confirmation,
 * since the old card's number keys the kept record.
 */
#include "tarnwel/wealth/TWLChangeFinancialCardViewController.h"

#include "kit/core/Encoding.h"
#include "kit/core/Json.h"
#include "tarnwel/controls/TWLKeptWrites.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/wealth/MyUtil.h"
#include "tarnwel/wealth/TWLMyManageFinancialViewController.h"
#include "tarnwel/service/TWLReplyLog.h"

#include <nlohmann/json.hpp>

namespace tarnwel {

namespace {
// Set apart from the slot tags 1 to 3, so that looking for the mark inside a button cannot hit a
// slot's tag.
constexpr int kCfcMarkTag = 1000;
constexpr kit::Color kCfcRed = kit::Color::rgb(232, 73, 54);
// Index 0 is the commitment letter, 1 and 2 the faces. photoButtons_, photos_ and the slot names
// share this order, and a slot's tag is its index plus 1; send() picks the request fields by it.
const char* const kCfcPlaceholders[] = {"changeFinancialcard_plegePhoto", "changeFinancialcard_face1",
                                        "changeFinancialcard_face2"};
// What the screen reader calls each photo slot, with or without its photo.
const char* const kCfcSlotNames[] = {"卡片承诺函照", "第一张正脸照", "第二张正脸照"};
}  // namespace

TWLChangeFinancialCardViewController::TWLChangeFinancialCardViewController() {
  setModuleName("FinancialManagement");
  setTitleText("更换理财卡");
  // Both callbacks tell outcome_ whether a request really went out. They may hold a plain this
  // because outcome_ is a member of the screen.
  outcome_.send = [this] { return send(); };
  outcome_.lookUp = [this] {
    showWaitView(kCheckingText);
    const bool sent = twlAskWealthCard(interface());
    if (!sent) hideWaitView();
    return sent;
  };
}

void TWLChangeFinancialCardViewController::setOldCardNo(std::string cardNo) {
  oldCardNo_ = std::move(cardNo);
  // An application for this card left not known (by an earlier screen, or before a
  // restart): this screen starts not known, and its first confirmation looks it up.
  outcome_.bindWrite("wealthCard", oldCardNo_, "change");
  // Text that is absent or does not parse becomes a null value, and both fields then keep what
  // they had. Each field is also checked for its type, so a damaged record cannot throw here. A
  // kept {"accountNo":"2222","reviewBefore":true} makes taken() look for card 2222 and disregard a
  // review of the old card.
  const nlohmann::json kept = kit::parseJson(outcome_.keptDetail()).value_or(nlohmann::json());
  if (kept.is_object()) {
    if (auto it = kept.find("accountNo"); it != kept.end() && it->is_string()) sentAccountNo_ = it->get<std::string>();
    if (auto it = kept.find("reviewBefore"); it != kept.end() && it->is_boolean()) reviewBefore_ = it->get<bool>();
  }
}

void TWLChangeFinancialCardViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  const double w = screen.width;
  view()->setBackgroundColor(kit::Color::white(240.0 / 255));
  // The closures below are held by views this screen owns; a strong pointer in them would keep the
  // screen alive for good.
  auto weak = weakAs<TWLChangeFinancialCardViewController>();

  // The 180 points are four rows of 45: the number field, then the three choosers.
  auto panel = MyUtil::createImageView({0, 74, w, 180}, "my_manage_financial_whitebg");
  panel->setBackgroundColor(kit::Color::white());
  panel->setUserInteractionEnabled(true);
  accountNo_ = std::make_shared<kit::TextField>(kit::Rect{10, 0, w - 20, 45});
  accountNo_->setPlaceholder("请输入新绑定卡卡号，仅支持借记卡");
  accountNo_->setFont(kit::Font::named("Arial-BoldMT", 17.5));
  accountNo_->setTextColor(kit::Color::white(1.0 / 3));
  accountNo_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  accountNo_->setClearButtonMode(kit::ViewMode::WhileEditing);
  accountNo_->setTag(1);
  // The number is typed without the enlarged tip; the button is repainted when the
  // typing ends, not on every key.
  numberDelegateHolder_ = std::make_shared<TWLCardNumberFieldDelegate>();
  numberDelegateHolder_->setShowsTip(false);
  numberDelegateHolder_->onEndEditing = [weak](kit::TextField&) {
    if (auto self = weak.lock()) self->changeButtonBackground();
  };
  accountNo_->setDelegate(numberDelegateHolder_);
  panel->addSubview(accountNo_);
  const char* titles[] = {"请选择开户银行", "请选择开户城市", "请选择开户行支行"};
  // Chooser i has tag i + 1 and sits in choosers_[i]; the tap hands that tag to
  // navigateToSelect().
  for (int i = 0; i < 3; ++i) {
    panel->addSubview(account::makeLine({10, 45.0 * (i + 1), w - 10, 0.5}));
    auto label = MyUtil::createLabel({10, 45.0 * (i + 1), w - 20, 45}, titles[i], 17.5, kit::Color::white(2.0 / 3));
    label->setTag(i + 1);
    label->setUserInteractionEnabled(true);
    label->addGestureRecognizer(tagTapGesture(weak, &TWLChangeFinancialCardViewController::navigateToSelect));
    choosers_[static_cast<size_t>(i)] = label;
    panel->addSubview(label);
  }
  view()->addSubview(panel);
  const double branchBottom = 74 + 180;
  view()->addSubview(MyUtil::createLabel({10, branchBottom + 10, w - 20, 20}, "上传卡片承诺函照以及正脸照两张", 16,
                                         kit::Color::black()));
  // The 112 points taken off are 40 above the first row of photos, 12 between the rows, 16 below
  // them and 44 for the confirm button. On a 320 by 568 screen bw is 144 and bh is 101: the second
  // row starts at 407 and ends at 508, and the button starts at 524.
  const double bw = (w - 32) / 2, bh = (screen.height - branchBottom - 112) / 2;
  const kit::Rect frames[] = {{10, branchBottom + 40, bw, bh},
                              {22 + bw, branchBottom + 40, bw, bh},
                              {10, branchBottom + 52 + bh, bw, bh}};
  for (int i = 0; i < 3; ++i) {
    auto button = MyUtil::createBtnFrame(frames[i], kCfcPlaceholders[i], "", "", [weak, i] {
      if (auto self = weak.lock()) self->uploadPhoto(i + 1);
    });
    button->setTag(i + 1);
    button->setAccessibilityLabel(kCfcSlotNames[i]);
    photoButtons_[static_cast<size_t>(i)] = button;
    view()->addSubview(button);
  }
  confirmBtn_ = kit::Button::make({0, screen.height - 44, w, 44});
  confirmBtn_->setTitle("确认更换");
  confirmBtn_->setTitleColor(kit::Color::white());
  confirmBtn_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->confirmBtnClick();
  };
  view()->addSubview(confirmBtn_);
  // Nothing is filled in yet, so this first paint is the grey one.
  changeButtonBackground();
}

// open() gives back a text when there is something to tell the user, and that text is shown as a
// toast.
void TWLChangeFinancialCardViewController::navigateToSelect(int tag) {
  auto stack = navigationStack();
  if (!stack) return;
  if (auto toast = pickers_.open(*stack, tag, weakAs<TWLBankSelectDelegate>(), weakAs<TWLCitySelectDelegate>(),
                                 weakAs<TWLBankBranchSelectDelegate>()))
    showToast(*toast);
}

// pickers_ keeps the choice for send(), the label only shows its name. The labels do not exist
// until the view has loaded, hence the check here and in the two methods below.
void TWLChangeFinancialCardViewController::didSelectBank(const Dictionary& bank) {
  pickers_.didSelectBank(bank);
  if (choosers_[0]) choosers_[0]->setText(pickers_.bankName);
}

void TWLChangeFinancialCardViewController::didSelectCity(const Dictionary& location) {
  pickers_.didSelectCity(location);
  if (choosers_[1]) choosers_[1]->setText(pickers_.cityName);
}

void TWLChangeFinancialCardViewController::didSelectBankBranch(const Dictionary& branch) {
  pickers_.didSelectBankBranch(branch);
  if (choosers_[2]) choosers_[2]->setText(pickers_.branchName);
}

void TWLChangeFinancialCardViewController::uploadPhoto(int tag) {
  if (tag < 1 || tag > 3) return;
  // The picker's callback brings an image but no slot, so the slot is remembered here before
  // anything opens.
  selectedImageTag_ = tag;
  auto sheet = kit::ActionSheet::make("选取照片来源");
  auto weak = weakAs<TWLChangeFinancialCardViewController>();
  sheet->addButton("拍照", kit::DialogButtonStyle::Default, [weak] {
    if (auto self = weak.lock()) self->takePhoto(true);
  });
  sheet->addButton("从手机相册选择", kit::DialogButtonStyle::Default, [weak] {
    if (auto self = weak.lock()) self->takePhoto(false);
  });
  sheet->addButton("取消", kit::DialogButtonStyle::Cancel);
  sheet->show();
  // The slot's present photo, at its own size, stands on the sheet until a button closes it.
  if (const std::optional<kit::Image>& photo = photos_[static_cast<size_t>(tag - 1)]) {
    // The sheet's position is read just below, so its layout is brought up to date first.
    sheet->layoutSubviews();
    const kit::Size size = photo->size();
    const double sheetTop = sheet->sheet() ? sheet->sheet()->frame().origin.y : sheet->bounds().height();
    // Centred, with its bottom edge on the sheet's top: a 300 by 200 photo over a sheet starting
    // at 400 on a 320 wide screen goes to x 10, y 200.
    auto preview = kit::ImageView::make({(sheet->bounds().width() - size.width) / 2, sheetTop - size.height,
                                              size.width, size.height},
                                             toImageRef(*photo));
    sheet->addSubview(preview);
  }
}

void TWLChangeFinancialCardViewController::takePhoto(bool camera) {
  // Each pick gets a new picker, and the member keeps it alive while the user is choosing.
  imagePicker_ = Lumetta::make();
  imagePicker_->setDelegate(weakAs<LumettaDelegate>());
  imagePicker_->cropper().cropSize = {300, 200};
  // An unavailable source opens nothing.
  if (camera)
    imagePicker_->showCameraImagePicker();
  else
    imagePicker_->showGalleryImagePicker();
}

void TWLChangeFinancialCardViewController::imagePickerDidFinish(Lumetta&, const kit::Image& image) {
  handleUploadImage(image);
}

void TWLChangeFinancialCardViewController::handleUploadImage(const kit::Image& image) {
  // Slot 0 means no slot was chosen yet. An empty image is ignored as well, so the photo already
  // in the slot stays.
  if (selectedImageTag_ < 1 || selectedImageTag_ > 3 || image.isEmpty()) return;
  const size_t slot = static_cast<size_t>(selectedImageTag_ - 1);
  photos_[slot] = TWLTool::resizeImage(image, 600);
  if (auto& button = photoButtons_[slot]) {
    // The photo goes by its slot's name, so the slot is still called what it holds.
    // The photo itself, under no picture's name: the placeholder's words are gone with it.
    button->setBackgroundImage(toImageRef(*photos_[slot]), kit::ControlState::Normal);
    // The pressed state gets the photo too, so the picture does not change under the finger.
    button->setBackgroundImage(toImageRef(*photos_[slot]), kit::ControlState::Highlighted);
    // Without this, replacing a photo would stack a second mark on the first.
    if (auto old = button->viewWithTag(kCfcMarkTag)) old->removeFromSuperview();
    // The mark lies 4.5 points in from the right and bottom edges: 26 less its own 21.5.
    auto mark = kit::ImageView::make({button->frame().size.width - 26, button->frame().size.height - 26, 21.5, 21.5},
                                     "common_photo_selected");
    mark->setTag(kCfcMarkTag);
    button->addSubview(mark);
  }
  changeButtonBackground();
}

bool TWLChangeFinancialCardViewController::isComplete() const {
  // send() dereferences all three photos on the strength of this check.
  return pickers_.complete() && accountNo_ && !accountNo_->text().empty() && photos_[0] && photos_[1] && photos_[2];
}

void TWLChangeFinancialCardViewController::changeButtonBackground() {
  if (!confirmBtn_) return;
  const bool complete = isComplete();
  // A single pixel is enough, as the fill is one flat colour. It is set for both states so that a
  // press keeps the colour.
  const kit::ImageRef fill = kit::Image::solid({1, 1}, complete ? kCfcRed : kit::Color::white(0.5));
  confirmBtn_->setBackgroundColor(complete ? kCfcRed : kit::Color::white(0.5));
  confirmBtn_->setBackgroundImage(fill, kit::ControlState::Normal);
  confirmBtn_->setBackgroundImage(fill, kit::ControlState::Highlighted);
}

// The button stays tappable while grey, so completeness is tested here and not inferred from its
// colour. confirm() then chooses between sending and looking up first.
void TWLChangeFinancialCardViewController::confirmBtnClick() {
  if (!isComplete()) return;
  // Taken already: the success screen is what comes next, never a second application.
  if (outcome_.isDone()) {
    showSuccess();
    return;
  }
  outcome_.confirm();
}

bool TWLChangeFinancialCardViewController::send() {
  // Tested again because outcome_ can also call this after a look-up, some time after the tap.
  if (!isComplete()) return false;
  showWaitView();
  // Two upper-case hex digits for each byte of the PNG file, so every photo string starts with
  // 89504E47, the start of the PNG signature.
  auto hex = [](const kit::Image& image) { return kit::hexUpper(kit::encodePng(image)); };
  // The same digits go into the request, the kept record and the comparison in taken(). Should
  // they differ, a change that was accepted would not be recognised.
  sentAccountNo_ = cardNumberDigits(accountNo_->text());
  // Taken from the status the earlier screen passed in, and fixed before sending: afterwards a "2"
  // could come from this very application.
  reviewBefore_ = oldCardStatus_ == "2";
  // Kept with the application, so that a later screen's look-up knows what to look for.
  outcome_.bindWrite("wealthCard", oldCardNo_, "change",
                     nlohmann::json{{"accountNo", sentAccountNo_}, {"reviewBefore", reviewBefore_}}.dump());
  // Mind the names: bankId carries the branch's id and cardIdx the bank's. The letter goes as pic,
  // the two faces as pidImg and pidAntiImg.
  const bool sent = interface().uplodFinancingPic(Fields{{"application", "UplodFinancingPic"},
                                                         {"tradeCode", "200001"},
                                                         {"userName", userInfoValue("realName")},
                                                         {"bankId", pickers_.bankBranchId.value_or("")},
                                                         {"cardIdx", pickers_.bankId.value_or("")},
                                                         {"bindType", "L"},
                                                         {"cardNo", oldCardNo_},
                                                         {"accountNo", sentAccountNo_},
                                                         {"pidImg", hex(*photos_[1])},
                                                         {"pidAntiImg", hex(*photos_[2])},
                                                         {"pic", hex(*photos_[0])},
                                                         {"cityid", pickers_.bankCityId.value_or("")},
                                                         {"certPid", userInfoValue("certPid")}});
  if (!sent) hideWaitView();
  return sent;
}

TWLOrderPayment TWLChangeFinancialCardViewController::taken(const XRURLResponse& list) const {
  // Only a successful reply is evidence; any other says nothing about the application.
  if (!list.status || list.value("respCode") != "0000") return TWLOrderPayment::Unknown;
  std::optional<TWLWealthCard> card = twlWealthCard(list.value("data"));
  if (!card) return TWLOrderPayment::NotPaid;
  // Status "2": a change of this card is under review; after the review the new card
  // is the wealth card.
  // One under review before this application went says nothing of this one.
  const bool underReview = card->cardNo == oldCardNo_ && card->status == "2";
  if (underReview && reviewBefore_) return TWLOrderPayment::Unknown;
  // With old card 1111 and 2222 sent, 1111 at status "2" or a card 2222 means taken, while 1111 at
  // another status means not taken. The test for an empty number keeps a card without a number
  // from matching when nothing is known to have been sent.
  return underReview || (!sentAccountNo_.empty() && card->cardNo == sentAccountNo_) ? TWLOrderPayment::Paid
                                                                                      : TWLOrderPayment::NotPaid;
}

void TWLChangeFinancialCardViewController::showSuccess() {
  if (auto stack = navigationStack())
    stack->push(std::make_shared<TWLFinancialCardChangedSuccessedViewController>(), true);
}

void TWLChangeFinancialCardViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  // Comes first, because replied() may start a look-up that puts up its own wait view, which must
  // stay.
  hideWaitView();
  if (purpose == "UplodFinancingPic") {
    twlLogReply(respCode(), respDesc());
    switch (outcome_.replied(reply)) {
      case TWLOrderPayment::Paid: showSuccess(); return;
      // The wealth card is being looked up (its wait view says so).
      case TWLOrderPayment::Unknown: return;
      case TWLOrderPayment::NotPaid: showToast(respDesc()); return;
    }
    return;
  }
  if (purpose == "BindFinancingCard") {
    // Not sent by this screen; a reply of that name is read the same way.
    twlLogReply(respCode(), respDesc());
    if (respCode() == "0000")
      showSuccess();
    else
      showToast(respDesc());
    return;
  }
  // The wealth card's reply counts only while a look-up is waiting for it.
  if (purpose != "GetFinancingCardList" || !outcome_.isLookingUp()) return;
  const TWLOrderPayment found = taken(reply);
  // taken() answers Unknown to a successful reply in one case only: the old card is under review
  // and already was before sending. An unreadable reply is Unknown too, but goes on to lookedUp()
  // below.
  if (found == TWLOrderPayment::Unknown && reply.status && reply.value("respCode") == "0000") {
    // The card is under review, as it was before: told as it is, still not known.
    outcome_.lookedUpArriving(kReviewBeforeText);
    return;
  }
  // The switch is on the answer of outcome_, not on found: a card that shows no change settles
  // nothing while the application may still arrive.
  switch (outcome_.lookedUp(found)) {
    case TWLOrderPayment::Paid: showSuccess(); return;
    case TWLOrderPayment::NotPaid:
      // A confirmation that looked first goes on and sends, as it was tapped to.
      if (!outcome_.sendAfterLookUp()) showToast(kNotTakenText);
      return;
    case TWLOrderPayment::Unknown: return;  // the alert: look again, or later
  }
}

bool TWLChangeFinancialCardViewController::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  // False tells the caller that this screen did not deal with the request.
  if (purpose != "UplodFinancingPic" && purpose != "GetFinancingCardList") return false;
  hideWaitView();
  // Nothing went out: the application may be sent again, or the look-up made again.
  outcome_.refused();
  // A failed look-up and the offline case bring no toast from here.
  if (why != kTWLRequestNotSentOffline && purpose == "UplodFinancingPic") showToast(why);
  return true;
}

void TWLFinancialCardChangedSuccessedViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  view()->setBackgroundColor(kit::Color::white(240.0 / 255));
  // With the back button hidden, the way on is the menu's "关闭", not back to the form just sent.
  if (backButton()) backButton()->setHidden(true);
  view()->addSubview(
      MyUtil::createImageView({(screen.width - 200) / 2, (screen.height - 200) / 2, 200, 200}, "financial_success"));
}

void TWLFinancialCardChangedSuccessedViewController::rightMenuClicked() {
  auto stack = navigationStack();
  if (!stack) return;
  // Drops the form and this screen together. When my wealth is not on the stack, nothing happens.
  if (auto mine = stack->firstOfType<TWLMyManageFinancialViewController>()) stack->popTo(*mine, false);
}

}  // namespace tarnwel
