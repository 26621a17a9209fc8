/*
 * Collects what a bill query needs and turns its answer into the bill handed to the confirmation
 * screen. Loading the screen asks for the charging units, and each successful class reply asks for
 * the next unit's classes until the list is used up. The picker reads those lists while they are
 * still filling, and confirming a choice in it stores the unit and the class's product id. That
 * id, the typed number and the agreement tick decide whether the button leads to a query. The
 * replies meet in twlNetworkResponse, which tells them apart by their purpose.
 */
#include "tarnwel/partners/TWLServicePublicPaymentViewController.h"

#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextField.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLPickerBar.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/partners/TWLPublicPaymentLayout.h"
#include "tarnwel/partners/TWLServicePublicPaymentConfirmViewController.h"

namespace tarnwel {

using namespace publicpayment;

namespace {

constexpr const char* kBillNotAgreedImage = "registration_disagreement";
constexpr const char* kBillAgreedImage = "registration_agreement";
constexpr double kUnitPickerHeight = 216;
// Must differ from 0 and 1, which the tick image uses for its state, and from the 2 of the text
// beside it, because responseToTap treats every other tag as a toggle.
constexpr int kBillAgreementPageTag = 3;

}  // namespace

TWLServicePublicPaymentViewController::TWLServicePublicPaymentViewController() { setModuleName("Service"); }

bool TWLServicePublicPaymentViewController::agreed() const {
  // The image view's tag is the one place where the agreement is kept: 1 is ticked. Before the
  // form is built there is no image, and the answer is false.
  return agreementImageView_ && agreementImageView_->tag() == 1;
}

void TWLServicePublicPaymentViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kBackground);
  // The region is copied out first because buildForm draws the city's name and the unit query
  // needs both ids.
  provinceId_ = valueOf(cityInfo_, "provinceid");
  cityId_ = valueOf(cityInfo_, "cityid");
  provinceName_ = valueOf(cityInfo_, "provincename");
  cityName_ = valueOf(cityInfo_, "cityname");
  buildForm();
  buildPicker();
  changeButtonBackground();
  // This toggles the tag of 0 set by buildForm, so the screen opens with the agreement ticked. It
  // has to follow buildForm, since makeAgreement uses the image view without a check.
  makeAgreement();
  showWaitView();
  interface().queryPayUnitWithProvinceId(provinceId_, cityId_, payProjectType_);
}

void TWLServicePublicPaymentViewController::buildForm() {
  kit::View& root = *view();
  const double w = screenSize().width;
  const double top = topBarView() ? topBarView()->frame().maxY() : 64;
  auto weak = weakAs<TWLServicePublicPaymentViewController>();

  // Two rows of 44.5 with the half point between them, where the hairline lies, make 89.5; that is
  // why the second row starts at 45.
  auto units = addPanel(root, top + 30, 89.5);
  units->addSubview(label({15, 0, 100, 44.5}, "缴费城市", 15, kDarkGrey));
  auto city = label({w - 215, 0, 200, 44.5}, cityName_, 15, kLightGrey);
  city->setTextAlignment(kit::TextAlignment::Right);
  units->addSubview(city);
  addHairline(*units, 15, 44.5, w - 15);
  units->addSubview(label({15, 45, 100, 44.5}, "选择单位", 15, kDarkGrey));
  // The unit's name and the arrow both open the picker. Each gets a recogniser of its own, and the
  // weak pointer keeps the views from holding the controller that owns them.
  auto showPicker = [weak](kit::View& view) {
    view.setUserInteractionEnabled(true);
    view.addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
      if (auto self = weak.lock()) self->showCompanyPickerView();
    }));
  };
  companyNameLabel_ = label({w - 235, 45, 200, 44.5}, "", 15, kLightGrey);
  companyNameLabel_->setTextAlignment(kit::TextAlignment::Right);
  showPicker(*companyNameLabel_);
  units->addSubview(companyNameLabel_);
  auto arrow = kit::ImageView::make({w - 35, 45, 35, 44.5}, "common_arrow_more");
  arrow->setContentMode(kit::ContentMode::Center);
  showPicker(*arrow);
  units->addSubview(arrow);

  const double accountY = units->frame().maxY() + 20;
  auto account = addPanel(root, accountY, 45);
  account->addSubview(label({15, 0, 50, 45}, "户号", 15, kDarkGrey));
  numberTextField_ = kit::TextField::make({w - 265, 0, 260, 45});
  numberTextField_->setPlaceholder("请查看纸质账单");
  numberTextField_->setFont(kit::Font::named("ArialMT", 15));
  numberTextField_->setTextColor(kDarkGrey);
  numberTextField_->setClearButtonMode(kit::ViewMode::WhileEditing);
  // Each edit works out the button's state again, so clearing the number turns it back.
  numberTextField_->onEditingChanged = [weak](kit::TextField&) {
    if (auto self = weak.lock()) self->changeButtonBackground();
  };
  account->addSubview(numberTextField_);

  const double lineY = account->frame().maxY() + 21;
  // The tag given here is what tells responseToTap which part of the agreement line was touched.
  auto tapTag = [weak](kit::View& view, int tag) {
    view.setTag(tag);
    view.setUserInteractionEnabled(true);
    view.addGestureRecognizer(tagTapGesture(weak, &TWLServicePublicPaymentViewController::responseToTap));
  };
  agreementImageView_ = kit::ImageView::make({15, lineY, 25, 25}, kBillNotAgreedImage);
  // This tag is also the agreement's state, so it becomes 1 once ticked. Both values lead to the
  // toggle.
  tapTag(*agreementImageView_, 0);
  root.addSubview(agreementImageView_);
  auto accept = label({45, lineY, 0, 25}, "我已阅读并同意", 15, kit::Color::white(0.5));
  // The text is cut to its measured width so that the agreement's title, placed at its right edge,
  // follows without a gap.
  accept->setFrame({45, lineY, accept->sizeThatFits({1000, 25}).width, 25});
  tapTag(*accept, 2);
  root.addSubview(accept);
  auto agreement = label({accept->frame().maxX(), lineY, 0, 25}, "《自助缴费服务协议》", 15, kit::Color::rgb(17, 127, 250));
  agreement->setFrame({accept->frame().maxX(), lineY, agreement->sizeThatFits({1000, 25}).width, 25});
  tapTag(*agreement, kBillAgreementPageTag);
  root.addSubview(agreement);

  nextButton_ = TWLCompletionButton::make();
  kit::Rect frame = nextButton_->frame();
  frame.origin = {(w - frame.width()) / 2, lineY + 25 + 25.5};
  nextButton_->setFrame(frame);
  nextButton_->setTitle("查询账单");
  nextButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->next();
  };
  root.addSubview(nextButton_);
}

void TWLServicePublicPaymentViewController::buildPicker() {
  const kit::Size screen = screenSize();
  // The picker's top 181 points above the screen's bottom, its lowest 35 points below it;
  // its bar is laid over its top edge. The wheel's selection line stays on the screen, so
  // every row can be turned to it.
  companyPickerView_ = kit::PickerView::make(
      {0, screen.height - kUnitPickerHeight + kTWLPickerBarHeight, screen.width, kUnitPickerHeight});
  companyPickerView_->setBackgroundColor(kit::Color::white());
  // The picker is owned by this controller, so it gets the controller only as a weak data source
  // and delegate.
  companyPickerView_->setDataSource(weakAs<kit::PickerDataSource>());
  companyPickerView_->setDelegate(weakAs<kit::PickerDelegate>());
  companyPickerView_->setHidden(true);
  view()->addSubview(companyPickerView_);
  // Added after the picker, so it lies over the picker's top edge.
  auto weak = weakAs<TWLServicePublicPaymentViewController>();
  pickerViewMenuLabel_ = makePickerBar(
      companyPickerView_->frame().y(), screen.width,
      [weak] {
        if (auto self = weak.lock()) self->cancelCompanySelect();
      },
      [weak] {
        if (auto self = weak.lock()) self->confirmCompanySelect();
      });
  // The bill screen is set in ArialMT 15 throughout, its picker bar's words too.
  for (const auto& word : pickerViewMenuLabel_->subviews())
    if (auto label = std::dynamic_pointer_cast<kit::Label>(word)) label->setFont(kit::Font::named("ArialMT", 15));
  view()->addSubview(pickerViewMenuLabel_);
}

// ---- The form.

void TWLServicePublicPaymentViewController::changeButtonBackground() {
  // The product id is empty until a unit with a class has been confirmed, so a number and a tick
  // alone do not complete the form. The test for the field comes first because its text is read
  // right after it.
  infomationCompleted_ = numberTextField_ && !numberTextField_->text().empty() && agreed() && !cardId_.empty();
  if (nextButton_) account::colourMainButton(*nextButton_, infomationCompleted_);
}

void TWLServicePublicPaymentViewController::makeAgreement() {
  const bool tick = !agreed();
  // The tag and the image have to change together: agreed() reads the tag, while the user sees the
  // image.
  agreementImageView_->setTag(tick ? 1 : 0);
  agreementImageView_->setImage(tick ? kBillAgreedImage : kBillNotAgreedImage);
}

void TWLServicePublicPaymentViewController::responseToTap(int tag) {
  if (tag != kBillAgreementPageTag) {
    makeAgreement();
    return;
  }
  if (auto stack = navigationStack()) stack->push(std::make_shared<TWLServicePublicPaymentAgreementViewController>(), true);
}

void TWLServicePublicPaymentViewController::next() {
  // An incomplete form ends here without a message; the button's colour is the only sign.
  if (!infomationCompleted_) return;
  // The flag above was worked out at the last edit or unit choice, and the tick may have been
  // taken away since, so it is read afresh.
  if (!agreed()) {
    showToast(kNoAgreement);
    return;
  }
  showWaitView();
  interface().queryBalanceWithProviceName(provinceName_, cityName_, chargeCompanyName_, chargeCompanyCode_,
                                          payProjectType_, cardId_, numberTextField_->text());
}

// ---- Units and their classes.

void TWLServicePublicPaymentViewController::queryClassId() {
  // One step of the class chain. count_ is the index of the next unit to ask and moves on before
  // the reply arrives. With three units it goes from 0 to 3 over three requests, and the call
  // after the last reply returns here. An empty unit list ends it at once.
  if (count_ >= payCompanyList_.size()) return;
  payUnitId_ = valueOf(payCompanyList_[count_], "payunitid");
  ++count_;
  showWaitView();
  interface().queryClassIdWithProvinceId(provinceId_, cityId_, payProjectType_, payUnitId_);
}

const std::vector<Dictionary>* TWLServicePublicPaymentViewController::classesOfUnit(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= payCompanyList_.size()) return nullptr;
  // The pointer handed back leads into the map itself, so callers use it at once and do not keep
  // it: a later reply for the same unit replaces those rows.
  auto it = payDetailDictonary_.find(valueOf(payCompanyList_[static_cast<size_t>(row)], "payunitid"));
  return it == payDetailDictonary_.end() ? nullptr : &it->second;
}

void TWLServicePublicPaymentViewController::showCompanyPickerView() {
  // The number's keyboard would cover the picker, which rises from the same bottom edge.
  numberTextField_->resignFirstResponder();
  companyPickerView_->setHidden(false);
  pickerViewMenuLabel_->setHidden(false);
}

void TWLServicePublicPaymentViewController::cancelCompanySelect() {
  companyPickerView_->setHidden(true);
  pickerViewMenuLabel_->setHidden(true);
}

void TWLServicePublicPaymentViewController::confirmCompanySelect() {
  const int row = companyPickerView_->selectedRow(0);
  // No unit listed (yet): nothing to take.
  if (row < 0 || static_cast<size_t>(row) >= payCompanyList_.size()) return;
  const Dictionary& unit = payCompanyList_[static_cast<size_t>(row)];
  const std::vector<Dictionary>* classes = classesOfUnit(row);
  const int classRow = companyPickerView_->selectedRow(1);
  chargeCompanyName_ = valueOf(unit, "payunitname");
  chargeCompanyCode_ = valueOf(unit, "payunitid");
  // Without a class the product id is emptied, not left as it was. Otherwise a newly chosen unit
  // could be queried with the class of the one before it.
  cardId_ = classes && classRow >= 0 && static_cast<size_t>(classRow) < classes->size()
                ? valueOf((*classes)[static_cast<size_t>(classRow)], "productid")
                : std::string();
  companyNameLabel_->setText(chargeCompanyName_);
  // Has to come after the product id is set, because the button's state depends on it.
  changeButtonBackground();
  cancelCompanySelect();
}

int TWLServicePublicPaymentViewController::pickerNumberOfRows(kit::PickerView& picker, int component) {
  if (component == 0) return static_cast<int>(payCompanyList_.size());
  // The second column depends on the row selected in the first. It has no rows while that unit's
  // classes have not arrived, or when it has none.
  const std::vector<Dictionary>* classes = classesOfUnit(picker.selectedRow(0));
  return classes ? static_cast<int>(classes->size()) : 0;
}

std::string TWLServicePublicPaymentViewController::pickerTitleForRow(kit::PickerView& picker, int row, int component) {
  const std::vector<Dictionary>* rows = component == 0 ? &payCompanyList_ : classesOfUnit(picker.selectedRow(0));
  // Also covers a row number left over from a longer list: it gives an empty title instead of
  // reading past the end.
  if (!rows || row < 0 || static_cast<size_t>(row) >= rows->size()) return {};
  return valueOf((*rows)[static_cast<size_t>(row)], component == 0 ? "payunitname" : "productname");
}

std::shared_ptr<kit::View> TWLServicePublicPaymentViewController::pickerViewForRow(kit::PickerView& picker, int row,
                                                                                 int component,
                                                                                 std::shared_ptr<kit::View>) {
  // A unit's label is 110 wide, the column's 120 less the inset of 10; a class's label fills its
  // 200. A new holder is made for each request, and the view offered for reuse is not taken.
  const double width = pickerWidthForComponent(picker, component);
  const double inset = component == 0 ? 10 : 0;
  auto holder = kit::View::make({0, 0, width, 40});
  holder->addSubview(label({inset, 0, width - inset, 40}, pickerTitleForRow(picker, row, component), 15,
                           kit::Color::black()));
  return holder;
}

void TWLServicePublicPaymentViewController::pickerDidSelectRow(kit::PickerView& picker, int, int component) {
  // Another unit means another class list, so the second column is read again; turning the second
  // column changes nothing in the first.
  if (component == 0) picker.reloadComponent(1);
}

// ---- Replies.

void TWLServicePublicPaymentViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  // Failure is dealt with before the purpose is looked at, so it stops every kind of request in
  // the same way.
  if (!respOK()) {
    // A failed class list ends the chain: the units after it are not asked.
    showToast(respDesc());
    return;
  }
  // A reply without readable rows counts as an empty list, so the branches below need no separate
  // case for it.
  std::vector<Dictionary> rows = resultBeanRows(reply.value("data")).value_or(std::vector<Dictionary>{});
  if (purpose == "QueryPayUnit") {
    payCompanyList_ = std::move(rows);
    companyPickerView_->reloadComponent(0);
    // The units are in place now, so the chain of class queries can start.
    queryClassId();
  } else if (purpose == "QueryClassId") {
    // The unit is read from the request this reply belongs to, which files the rows under the unit
    // that was asked.
    const std::string unit = reply.request.value("chargecompanycode");
    // A unit without classes gets no entry. classesOfUnit then gives nullptr for it, and
    // confirming it leaves the product id empty.
    if (!rows.empty()) payDetailDictonary_[unit] = std::move(rows);
    // The unit just answered may be the one now selected, whose classes would otherwise stay
    // unseen until the wheel is turned.
    companyPickerView_->reloadComponent(1);
    queryClassId();
  } else if (purpose == "QueryBalance") {
    if (rows.empty()) {
      showToast(kNoBill);
      return;
    }
    // Only the first row is used, even if the reply brings more.
    Dictionary bill = std::move(rows.front());
    // These six come from the user's choices and replace fields of the same name in the reply. The
    // confirmation looks them up under exactly these keys when it shows the unit and joins the
    // order's description.
    bill["chargeCompanyName"] = chargeCompanyName_;
    bill["chargeCompanyCode"] = chargeCompanyCode_;
    bill["provinceId"] = provinceId_;
    bill["cityId"] = cityId_;
    bill["productId"] = cardId_;
    bill["projectType"] = payProjectType_;
    auto confirm = std::make_shared<TWLServicePublicPaymentConfirmViewController>();
    confirm->setOrderInfo(std::move(bill));
    // This screen's title is the bill's name; it travels through the confirmation to the order
    // screen as the payment's description.
    confirm->setPaymentDesc(titleText());
    if (auto stack = navigationStack()) stack->push(confirm, true);
  }
}

// ---- The agreement page.

TWLServicePublicPaymentAgreementViewController::TWLServicePublicPaymentAgreementViewController() {
  // The page consists of these settings alone; the base class does the rest.
  setModuleName("PublicPaymentAgreement");
  setTitleValue("自助缴费服务协议");
  setUrlKey("pubreagreement.info");
  setPageBackground(kBackground);
}

}  // namespace tarnwel
