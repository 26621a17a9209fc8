#include "tarnwel/topup/TWLTopUpFormViewController.h"

#include <algorithm>

#include "kit/core/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextField.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLFormRows.h"
#include "tarnwel/controls/TWLPickerBar.h"
#include "tarnwel/models/TWLCollectionMerchants.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/topup/TWLServiceShoppingCardRechargeOrderViewController.h"
#include "tarnwel/service/TWLReplyLog.h"

namespace tarnwel {

namespace {

constexpr double kTopUpPanelY = 99;
constexpr double kTopUpRowHeight = 45;
constexpr double kTopUpGap = 20;
constexpr double kTopUpPickerHeight = 216;
constexpr double kTopUpPickerTopAboveBottom = 181;
constexpr kit::Color kTopUpRateBlue = kit::Color::rgb(17, 127, 250);
constexpr size_t kFuelCardDigits = 19;

kit::Size topUpScreenSize() { return kit::UiContext::current().profile().size; }

std::string joinBars(std::initializer_list<std::string> fields) {
  std::string out;
  bool first = true;
  for (const std::string& field : fields) {
    if (!first) out += '|';
    out += field;
    first = false;
  }
  return out;
}

void setCaption(kit::Label& label, const std::string& text, bool chosen) {
  label.setText(text);
  label.setTextColor(chosen ? kit::Color::black() : kTWLFormGrey);
}

}  // namespace

// ---- The members.

TWLTopUpFormViewController::Member TWLTopUpFormViewController::shoppingCardMember() {
  Member m;
  m.title = "购物卡充值";
  m.flag = "7";
  m.helpPageId = "shopcardcharge.info";
  m.typeRowShown = true;
  m.takesFirstType = false;
  m.orderForm = OrderForm::ShoppingCard;
  m.descriptionPrefix = "购物卡充值-";
  m.panelHeight = 250;
  return m;
}

TWLTopUpFormViewController::Member TWLTopUpFormViewController::alipayMember() {
  Member m = shoppingCardMember();
  m.title = "支付宝充值";
  m.flag = "5";
  m.helpPageId = "alipayCharge.info";
  m.takesFirstType = true;
  m.orderForm = OrderForm::Alipay;
  m.descriptionPrefix.clear();
  // As high as its rows (231), not 185: a shorter panel leaves the pay buttons below its
  // edge, where no tap reaches them, and no order could be made.
  m.panelHeight = 0;
  return m;
}

TWLTopUpFormViewController::Member TWLTopUpFormViewController::refuelMember() {
  Member m;
  m.title = "加油卡充值";
  m.flag = "3";
  m.helpPageId = "refuel.info";
  m.target = Target::FuelCard;
  m.placeholder = "请输入加油卡持卡人手机号";
  m.orderForm = OrderForm::FuelCard;
  m.panelHeight = 300;
  return m;
}

TWLTopUpFormViewController::Member TWLTopUpFormViewController::mobileRechargeMember() {
  Member m;
  m.title = "手机充值";
  m.flag = "1";
  m.helpPageId = "MobileRecharge.info";
  m.orderForm = OrderForm::PhoneCredit;
  m.panelHeight = 185;
  m.drawerClass = "TWLServiceMobileRechargeViewController";
  m.typeRowUnplaced = true;
  return m;
}

TWLTopUpFormViewController::Member TWLTopUpFormViewController::flowCardMember() {
  Member m;
  m.title = "流量充值";
  m.flag = "2";
  m.helpPageId = "flowCharge.info";
  m.dataPackages = true;
  m.priceCaptionBefore = "请选择充值流量";
  m.priceCaptionAfter = "充值流量";
  m.priceLabelWidth = 150;
  m.pickerLeftWidth = 100;
  m.pickerRightWidth = 150;
  m.orderForm = OrderForm::DataPackage;
  m.panelHeight = 185;
  m.drawerClass = "TWLServiceFlowCardViewController";
  m.typeRowUnplaced = true;
  return m;
}

TWLTopUpFormViewController::Member TWLTopUpFormViewController::qcoinMember() {
  Member m;
  m.title = "Q币充值";
  m.flag = "4";
  m.helpPageId = "QcoinRecharge.info";
  m.target = Target::Account;
  m.placeholder = "请输入充值QQ账号";
  m.priceCaptionBefore = "请选择Q币数量";
  m.priceCaptionAfter = "Q币数量";
  m.priceLabelWidth = 0;  // from the caption's start to the arrow
  m.orderForm = OrderForm::Account;
  m.coverTap = TWLHelpSidePanel::CoverTap::RemovesCoverOnly;
  m.panelHeight = 185;
  m.drawerClass = "TWLServiceQcoinRechargeViewController";
  m.typeRowUnplaced = true;
  return m;
}

TWLTopUpFormViewController::Member TWLTopUpFormViewController::gameCoinsMember() {
  Member m;
  m.title = "游戏币充值";
  m.flag = "8";
  m.helpPageId = "gameacountcharge.info";
  m.target = Target::Account;
  m.placeholder = "输入游戏账号";
  m.typeRowShown = true;
  m.takesFirstType = false;
  m.typeCaptionBefore = "请选择游戏币种类";
  m.typeCaptionAfter = "游戏币种类";
  m.pickerRightWidth = 150;
  m.orderForm = OrderForm::Account;
  m.descriptionPrefix = "游戏币充值-";
  m.panelHeight = 250;
  m.drawerClass = "TWLServiceGameCoinsRechargeViewController";
  return m;
}

// ---- Creation and layout.

TWLTopUpFormViewController::TWLTopUpFormViewController(Member member)
    : member_(std::move(member)), helpPanel_(member_.coverTap) {
  setModuleName("Service");
  setTitleText(member_.title);
  setRightMenuImageName("setting_user_instructions_right");
}

void TWLTopUpFormViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kTWLFormBackground);
  buildPanel();
  buildPicker();
  changeNextButtonBackground();
  // The product types of the member's flag, asked once for the screen's life. They go out
  // as the view loads rather than inside the constructor: the wait view needs the view,
  // and the reply needs the screen as the shared object it becomes only once made. The
  // view loads when the new screen is pushed, right after its creation, so nothing comes
  // between the two.
  showWaitView(kWaitTitle);
  interface().getShoppingCardType(member_.flag);
}

std::shared_ptr<kit::TextField> TWLTopUpFormViewController::addField(kit::View& panel, double y, double width,
                                                                    const char* placeholder) {
  auto field = kit::TextField::make();
  styleFormField({13, y, width, kTopUpRowHeight}, *field, placeholder);
  auto weak = weakAs<TWLTopUpFormViewController>();
  field->onEditingChanged = [weak](kit::TextField&) {
    if (auto self = weak.lock()) self->changeNextButtonBackground();
  };
  panel.addSubview(field);
  return field;
}

void TWLTopUpFormViewController::addTypeRow(kit::View* panel, double y) {
  const double w = topUpScreenSize().width;
  auto weak = weakAs<TWLTopUpFormViewController>();
  rechargeTypeSelectLabel_ = makeFormLabel({13, y, 150, kTopUpRowHeight}, member_.typeCaptionBefore);
  rechargeTypeSelectLabel_->setTextColor(kTWLFormGrey);
  if (panel) panel->addSubview(rechargeTypeSelectLabel_);
  rechargeTypeLabel_ = makeFormLabel({w - 35 - 150, y, 150, kTopUpRowHeight}, "");
  rechargeTypeLabel_->setTextColor(kit::Color::black());
  rechargeTypeLabel_->setTextAlignment(kit::TextAlignment::Right);
  auto arrow = kit::ImageView::make({w - 35, y, 35, kTopUpRowHeight}, "common_arrow_more");
  arrow->setContentMode(kit::ContentMode::Center);
  for (const std::shared_ptr<kit::View>& tappable : {std::static_pointer_cast<kit::View>(rechargeTypeLabel_),
                                                 std::static_pointer_cast<kit::View>(arrow)}) {
    tappable->setTag(kTypeTag);
    tappable->setUserInteractionEnabled(true);
    tappable->addGestureRecognizer(tagTapGesture(weak, &TWLTopUpFormViewController::navigateToSelects));
    if (panel) panel->addSubview(tappable);
  }
}

void TWLTopUpFormViewController::addPriceRow(kit::View& panel, double y) {
  const double w = topUpScreenSize().width;
  auto weak = weakAs<TWLTopUpFormViewController>();
  rechargeQuantityLabel_ = makeFormLabel({13, y, 150, kTopUpRowHeight}, member_.priceCaptionBefore);
  rechargeQuantityLabel_->setTextColor(kTWLFormGrey);
  panel.addSubview(rechargeQuantityLabel_);
  const double width = member_.priceLabelWidth > 0 ? member_.priceLabelWidth : w - 48;
  rechargePriceLabel_ = makeFormLabel({w - 35 - width, y, width, kTopUpRowHeight}, "");
  rechargePriceLabel_->setTextColor(kit::Color::black());
  rechargePriceLabel_->setTextAlignment(kit::TextAlignment::Right);
  auto arrow = kit::ImageView::make({w - 35, y, 35, kTopUpRowHeight}, "common_arrow_more");
  arrow->setContentMode(kit::ContentMode::Center);
  for (const std::shared_ptr<kit::View>& tappable : {std::static_pointer_cast<kit::View>(rechargePriceLabel_),
                                                 std::static_pointer_cast<kit::View>(arrow)}) {
    tappable->setTag(kPriceTag);
    tappable->setUserInteractionEnabled(true);
    tappable->addGestureRecognizer(tagTapGesture(weak, &TWLTopUpFormViewController::navigateToSelects));
    panel.addSubview(tappable);
  }
}

void TWLTopUpFormViewController::buildPanel() {
  const double w = topUpScreenSize().width;
  auto weak = weakAs<TWLTopUpFormViewController>();
  topView_ = kit::View::make({0, kTopUpPanelY, w, 0});
  topView_->setBackgroundColor(kit::Color::white());
  view()->addSubview(topView_);
  // The notice drawer comes right after the panel, so that the picker, built later,
  // lies over the drawer's grey band below the screen.
  if (!member_.drawerClass.empty()) helpPanel_.shareOpenFlag(member_.drawerClass);
  helpPanel_.build(view(), member_.helpPageId);
  kit::View& panel = *topView_;
  addFormHairline(panel, 0, 0, w);
  double y = 0.5;
  auto gap = [&] {
    addFormStrip(panel, y, kTopUpGap, w);
    y += kTopUpGap + 1;
  };
  auto line = [&] {
    addFormHairline(panel, 0, y, w);
    y += 0.5;
  };

  if (member_.typeRowUnplaced) addTypeRow(nullptr, 0);
  if (member_.typeRowShown && member_.target == Target::Account) {
    addTypeRow(&panel, y);
    y += kTopUpRowHeight;
    gap();
  }
  switch (member_.target) {
    case Target::OwnMobile: {
      mobileNoTextField_ = addField(panel, y, 200, member_.placeholder.c_str());
      mobileNoTextField_->setKeyboardKind(kit::KeyboardKind::PhonePad);
      mobileNoTextField_->setText(userInfoValue("mobileNo"));
      auto contacts = kit::ImageView::make({w - 50, y, 50, kTopUpRowHeight}, "service_addresslist");
      contacts->setContentMode(kit::ContentMode::Center);
      contacts->setTag(kContactsTag);
      contacts->setUserInteractionEnabled(true);
      contacts->addGestureRecognizer(tagTapGesture(weak, &TWLTopUpFormViewController::navigateToSelectPage));
      panel.addSubview(contacts);
      if (member_.dataPackages) {
        // A new number is priced anew.
        mobileNoTextField_->onEditingEnded = [weak](kit::TextField&) {
          if (auto self = weak.lock()) self->queryPrepaidPhoneInfo();
        };
      }
      y += kTopUpRowHeight;
      break;
    }
    case Target::Account:
      mobileNoTextField_ = addField(panel, y, 200, member_.placeholder.c_str());
      y += kTopUpRowHeight;
      break;
    case Target::FuelCard: {
      realNameTextField_ = addField(panel, y, w - 26, "请输入加油卡持卡人姓名");
      y += kTopUpRowHeight;
      line();
      mobileNoTextField_ = addField(panel, y, w - 26, member_.placeholder.c_str());
      mobileNoTextField_->setKeyboardKind(kit::KeyboardKind::PhonePad);
      y += kTopUpRowHeight;
      line();
      cardNoTextField_ = addField(panel, y, w - 26, "请输入中石化加油卡卡号(19位)");
      y += kTopUpRowHeight;
      line();
      auto info = kit::Label::make({13, y, w - 26, kTopUpRowHeight}, "支持中石化加油卡直充业务");
      info->setFont(kit::Font::named("ArialMT", 14));
      info->setTextColor(kTopUpRateBlue);
      panel.addSubview(info);
      y += kTopUpRowHeight;
      line();
      break;
    }
  }
  if (member_.typeRowShown && member_.target != Target::Account) {
    gap();
    addTypeRow(&panel, y);
    y += kTopUpRowHeight;
    // Alipay's type and price rows are parted by a line only.
    if (member_.takesFirstType)
      line();
    else
      gap();
  } else if (member_.target != Target::FuelCard) {
    gap();
  }
  addPriceRow(panel, y);
  y += kTopUpRowHeight;

  // The pay methods.
  addFormHairline(panel, 0, y, w);
  auto band = kit::View::make({0, y + 0.5, w, 30});
  band->setBackgroundColor(kTWLFormBackground);
  auto header = kit::Label::make({13, 12, 200, 15}, "请选择支付方式");
  header->setFont(kit::Font::named("ArialMT", 13));
  header->setTextColor(kTWLFormDarkGrey);
  band->addSubview(header);
  panel.addSubview(band);
  y += 30.5;
  addFormHairline(panel, 0, y, w);
  y += 12;
  accountPayButton_ = buttonWithImage("collection_type", "账户余额支付");
  cardPayButton_ = buttonWithImage("collection_type", "刷卡支付");
  accountPayButton_->setFrame({0, y, accountPayButton_->frame().width(), accountPayButton_->frame().height()});
  cardPayButton_->setFrame({w / 2, y, cardPayButton_->frame().width(), cardPayButton_->frame().height()});
  accountPayButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->choosePayMethod(true);
  };
  cardPayButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->choosePayMethod(false);
  };
  panel.addSubview(accountPayButton_);
  panel.addSubview(cardPayButton_);
  y += std::max(accountPayButton_->frame().height(), cardPayButton_->frame().height()) + 12;
  // The bottom line runs along the panel's bottom edge, inside a panel of fixed height
  // that is lower than its rows.
  const double height = member_.panelHeight > 0 ? member_.panelHeight : y + 0.5;
  addFormHairline(panel, 0, std::min(y, height - 0.5), w);
  topView_->setFrame({0, kTopUpPanelY, w, height});

  const double below = topView_->frame().maxY();
  rateTipLabel_ = kit::Label::make({14, below + 5, w - 28, 15}, "");
  rateTipLabel_->setFont(kit::Font::named("ArialMT", 13));
  rateTipLabel_->setTextColor(kTopUpRateBlue);
  view()->addSubview(rateTipLabel_);

  nextStepButton_ = TWLCompletionButton::make();
  kit::Rect frame = nextStepButton_->frame();
  frame.origin = {(w - frame.width()) / 2, below + 30};
  nextStepButton_->setFrame(frame);
  nextStepButton_->setTitle("下一步");
  nextStepButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->createOrder();
  };
  view()->addSubview(nextStepButton_);

  auto warning = kit::Label::make({frame.x(), frame.maxY() + 10, frame.width(), 30}, kDuplicateWarning);
  warning->setFont(kit::Font::named("ArialMT", 12));
  warning->setTextColor(kTWLFormLightGrey);
  warning->setNumberOfLines(2);
  view()->addSubview(warning);
}

void TWLTopUpFormViewController::buildPicker() {
  const kit::Size screen = topUpScreenSize();
  rechargePricePicker_ =
      kit::PickerView::make({0, screen.height - kTopUpPickerTopAboveBottom, screen.width, kTopUpPickerHeight});
  rechargePricePicker_->setBackgroundColor(kit::Color::white());
  rechargePricePicker_->setDataSource(weakAs<kit::PickerDataSource>());
  rechargePricePicker_->setDelegate(weakAs<kit::PickerDelegate>());
  rechargePricePicker_->setHidden(true);
  view()->addSubview(rechargePricePicker_);
  auto weak = weakAs<TWLTopUpFormViewController>();
  pickerMenuLabel_ = makePickerBar(
      rechargePricePicker_->frame().y(), screen.width,
      [weak] {
        if (auto self = weak.lock()) self->cancelRechargePriceSelect();
      },
      [weak] {
        if (auto self = weak.lock()) self->confirmRechargePrice();
      });
  view()->addSubview(pickerMenuLabel_);
}

// ---- Target, pickers and pay method.

void TWLTopUpFormViewController::navigateToSelectPage(int tag) {
  if (tag != kContactsTag || member_.target != Target::OwnMobile) return;
  auto weak = weakAs<TWLTopUpFormViewController>();
  contacts_.present([weak](const std::string& number) {
    auto self = weak.lock();
    if (!self) return;
    self->mobileNoTextField_->setText(number);
    self->changeNextButtonBackground();
    if (self->member_.dataPackages) self->queryPrepaidPhoneInfo();
  });
}

void TWLTopUpFormViewController::navigateToSelects(int tag) {
  if (tag == kTypeTag && member_.typeRowShown)
    pickerViewType_ = 0;
  else if (tag == kPriceTag)
    pickerViewType_ = 1;
  else
    return;
  showPickerView();
}

void TWLTopUpFormViewController::showPickerView() {
  rechargePricePicker_->reloadAllComponents();
  rechargePricePicker_->setHidden(false);
  pickerMenuLabel_->setHidden(false);
}

void TWLTopUpFormViewController::hidePicker() {
  rechargePricePicker_->setHidden(true);
  pickerMenuLabel_->setHidden(true);
}

void TWLTopUpFormViewController::cancelRechargePriceSelect() { hidePicker(); }

void TWLTopUpFormViewController::confirmRechargePrice() {
  const int row = rechargePricePicker_->selectedRow(1);
  // An empty list, or a row past it, chooses nothing.
  if (pickerViewType_ == 1) {
    if (row >= 0 && static_cast<size_t>(row) < rechargePriceList_.size()) {
      rechargePriceSelectedIndex_ = static_cast<size_t>(row);
      setCaption(*rechargeQuantityLabel_, member_.priceCaptionAfter, true);
      rechargePriceLabel_->setText(priceRowLabel(rechargePriceList_[*rechargePriceSelectedIndex_]));
    }
  } else if (row >= 0 && static_cast<size_t>(row) < rechargeTypeList_.size()) {
    chooseType(static_cast<size_t>(row));
  }
  hidePicker();
  changeNextButtonBackground();
}

void TWLTopUpFormViewController::chooseType(size_t index) {
  const TWLTopUpType& type = rechargeTypeList_[index];
  const bool sameName = rechargeTypeSelectedIndex_ && rechargeTypeLabel_ &&
                        rechargeTypeLabel_->text() == type.value("gameName");
  rechargeTypeSelectedIndex_ = index;
  if (!member_.dataPackages) rechargePriceList_ = type.prices;
  rateTipLabel_->setText(type.value("rate"));
  if (rechargeTypeSelectLabel_) setCaption(*rechargeTypeSelectLabel_, member_.typeCaptionAfter, true);
  if (rechargeTypeLabel_) rechargeTypeLabel_->setText(type.value("gameName"));
  // The same name keeps the price shown, as the row of the type's list that shows it: a
  // price no row of this type offers any more is chosen again, so that the price shown
  // is always one of the chosen type's (and the one ordered).
  std::optional<size_t> kept;
  if (sameName && rechargePriceSelectedIndex_) {
    const std::string shown = rechargePriceLabel_->text();
    for (size_t i = 0; i < rechargePriceList_.size() && !kept; ++i)
      if (priceRowLabel(rechargePriceList_[i]) == shown) kept = i;
  }
  if (kept)
    rechargePriceSelectedIndex_ = kept;
  else
    clearPrice();
  rechargePricePicker_->reloadAllComponents();
}

void TWLTopUpFormViewController::clearPrice() {
  rechargePriceSelectedIndex_.reset();
  setCaption(*rechargeQuantityLabel_, member_.priceCaptionBefore, false);
  rechargePriceLabel_->setText("");
}

void TWLTopUpFormViewController::choosePayMethod(bool account) {
  payType_ = account ? kTWLOrderPayToolAccount : kTWLOrderPayToolCard;
  for (const auto& [button, chosen] : {std::pair{accountPayButton_, account}, std::pair{cardPayButton_, !account}}) {
    const char* image = chosen ? "collection_type_selected" : "collection_type";
    button->setImage(image, kit::ControlState::Normal);
    button->setImage(image, kit::ControlState::Highlighted);
  }
  changeNextButtonBackground();
}

void TWLTopUpFormViewController::changeNextButtonBackground() {
  if (!nextStepButton_) return;
  const std::string number = mobileNoTextField_->text();
  // The amount as shown: a row chosen with an empty amount leaves the button grey.
  bool ready = !number.empty() && !rechargePriceLabel_->text().empty() && !payType_.empty();
  if (member_.target == Target::FuelCard) {
    // Lengths in characters, whatever their bytes.
    ready = ready && kit::utf16Length(number) == 11 && !realNameTextField_->text().empty() &&
            kit::utf16Length(cardNoTextField_->text()) == kFuelCardDigits;
  }
  looksEnabled_ = ready;
  setNextButtonLook(*nextStepButton_, ready);
}

// ---- The picker.

std::string TWLTopUpFormViewController::priceRowTitle(const Dictionary& row) const {
  return topUpRowValue(row, member_.dataPackages ? "onlinename" : "onlineName");
}

std::string TWLTopUpFormViewController::priceRowLabel(const Dictionary& row) const {
  return topUpRowValue(row, member_.dataPackages ? "onlinename" : "praValue");
}

std::string TWLTopUpFormViewController::priceRowValue(const Dictionary& row) const {
  return topUpRowValue(row, member_.dataPackages ? "parvalue" : "praValue");
}

int TWLTopUpFormViewController::pickerNumberOfRows(kit::PickerView&, int component) {
  if (component == 0) return 1;
  return static_cast<int>(pickerViewType_ == 0 ? rechargeTypeList_.size() : rechargePriceList_.size());
}

std::string TWLTopUpFormViewController::pickerTitleForRow(kit::PickerView&, int row, int component) {
  if (component == 0) return pickerViewType_ == 0 ? member_.typeCaptionBefore : member_.priceCaptionBefore;
  if (row < 0) return "";
  const size_t index = static_cast<size_t>(row);
  if (pickerViewType_ == 0) return index < rechargeTypeList_.size() ? rechargeTypeList_[index].value("gameName") : "";
  return index < rechargePriceList_.size() ? priceRowTitle(rechargePriceList_[index]) : "";
}

std::shared_ptr<kit::View> TWLTopUpFormViewController::pickerViewForRow(kit::PickerView& picker, int row,
                                                                        int component, std::shared_ptr<kit::View>) {
  return makePickerRowLabel(pickerWidthForComponent(picker, component), pickerTitleForRow(picker, row, component),
                            14);
}

double TWLTopUpFormViewController::pickerWidthForComponent(kit::PickerView&, int component) {
  return component == 0 ? member_.pickerLeftWidth : member_.pickerRightWidth;
}

// ---- Prices of the data top-up.

void TWLTopUpFormViewController::queryPrepaidPhoneInfo() {
  if (!member_.dataPackages || rechargeTypeList_.empty()) return;
  showWaitView();
  interface().getFlowCardList({{"application", "GetPrepaidPhoneInfo"},
                               {"gameId", rechargeTypeList_.front().value("gameId")},
                               {"prepaidPhone", mobileNoTextField_->text()}});
}

// ---- The order.

std::string TWLTopUpFormViewController::targetText() const { return mobileNoTextField_->text(); }

void TWLTopUpFormViewController::createOrder() {
  const std::string number = mobileNoTextField_->text();
  const bool typeChosen = rechargeTypeSelectedIndex_ && *rechargeTypeSelectedIndex_ < rechargeTypeList_.size();
  const bool priceChosen = rechargePriceSelectedIndex_ && *rechargePriceSelectedIndex_ < rechargePriceList_.size();
  if (number.empty() || !typeChosen || !priceChosen || payType_.empty()) return;
  // The fuel card's holder name is not tested: an empty one is sent as an empty field.
  const bool fuel = member_.target == Target::FuelCard;
  if (member_.target != Target::Account && !TWLTool::isValidateMobile(number)) {
    tarnwel::showToast(kInvalidNumber);
    // The field is emptied; the button keeps the look it had until the next edit.
    if (!fuel) mobileNoTextField_->setText("");
    return;
  }
  // Of the fuel card number only the length is tested.
  if (fuel && kit::utf16Length(cardNoTextField_->text()) != kFuelCardDigits) {
    tarnwel::showToast(kInvalidFuelCard);
    return;
  }
  // Free text goes into the "|"-joined description: a "|" in it would shift the fields.
  const std::string name = fuel ? realNameTextField_->text() : std::string();
  const std::string card = fuel ? cardNoTextField_->text() : std::string();
  if (name.find('|') != std::string::npos || card.find('|') != std::string::npos ||
      (member_.target == Target::Account && number.find('|') != std::string::npos)) {
    tarnwel::showToast(kBarInText);
    return;
  }
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  const TWLTopUpType& type = rechargeTypeList_[*rechargeTypeSelectedIndex_];
  const Dictionary& price = rechargePriceList_[*rechargePriceSelectedIndex_];
  // The price shown is the one ordered: its whole yuan (a data package: its face value
  // to the fen). A price that comes to no money orders nothing and says so.
  const std::optional<int64_t> fen = member_.dataPackages ? topUpDecimalPriceFen(priceRowValue(price))
                                                          : topUpPriceFen(rechargePriceLabel_->text());
  if (!fen) {
    tarnwel::showToast(kBadPrice);
    return;
  }

  TWLModelOrder order;
  order.setAllowPayTools({kTWLOrderPayToolCard, kTWLOrderPayToolAccount});
  order.setPayTool(payType_);
  order.setMerchantId(type.value("merchantId"));
  order.setProductId(type.value("productId"));
  order.setMerchantName(type.value("gameName"));
  order.setOrderAmt(*fen);
  order.setNeedHandsign(true);
  const std::string amount = std::to_string(*fen);
  switch (member_.orderForm) {
    case OrderForm::ShoppingCard:
    case OrderForm::Account:
      order.setOrderRemark(number);
      order.setOrderDesc(joinBars({type.value("gameId"), amount, number, topUpSupplierAddress()}));
      break;
    case OrderForm::Alipay:
      order.setOrderRemark(number);
      order.setOrderDesc(joinBars({"00", amount, number, "00"}));
      break;
    case OrderForm::FuelCard:
      order.setOrderRemark(cardNoTextField_->text());
      order.setOrderDesc(joinBars({number, amount, cardNoTextField_->text(), name}));
      break;
    case OrderForm::PhoneCredit:
      order.setOrderRemark("");
      order.setOrderDesc(number);
      break;
    case OrderForm::DataPackage:
      order.setOrderRemark(number);
      order.setOrderDesc(
          joinBars({topUpRowValue(price, "flowvalue"), amount, number, topUpRowValue(price, "nettype")}));
      break;
  }
  requestOrder_ = std::move(order);
  showWaitView(kWaitTitle);
  interface().requestOrder(collectionOrderFields(*requestOrder_));
}

// ---- Replies.

void TWLTopUpFormViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose == "GetShoppingCardType")
    handleTypes(reply);
  else if (purpose == "GetPrepaidPhoneInfo")
    handlePrices(reply);
  else if (purpose == "RequestOrder")
    handleOrder(reply);
}

void TWLTopUpFormViewController::handleTypes(const XRURLResponse& reply) {
  twlLogReply(respCode(), respDesc());
  if (!respOK()) {
    tarnwel::showToast(respDesc());
    return;
  }
  rechargeTypeList_ = topUpTypes(reply.value("data")).value_or(std::vector<TWLTopUpType>{});
  rechargeTypeSelectedIndex_.reset();
  rechargePriceList_.clear();
  clearPrice();
  // The arrival confirms the picker in the mode it was last opened in: in type mode (or
  // none opened yet) the first type is chosen; a member with a type row whose amount
  // picker was opened first only has it hidden, and the user chooses the type by hand.
  // The members without a type row always take the first type, whatever picker was
  // opened before the list came, as there is no other way to choose one. An empty list
  // chooses nothing, and the picker is hidden all the same. A member whose user chooses
  // the type only stores the list: an open picker shows it once opened again.
  if (member_.takesFirstType) {
    if (!rechargeTypeList_.empty() && (!member_.typeRowShown || pickerViewType_ == 0)) chooseType(0);
    hidePicker();
  }
  changeNextButtonBackground();
  if (member_.dataPackages) queryPrepaidPhoneInfo();
}

void TWLTopUpFormViewController::handlePrices(const XRURLResponse& reply) {
  if (!respOK()) {
    tarnwel::showToast(respDesc());
    return;
  }
  std::vector<Dictionary> rows = resultBeanRows(reply.value("data")).value_or(std::vector<Dictionary>{});
  if (rows.empty()) return;
  // A new list (the number was edited or taken, or the order screen was pushed, which
  // ends the number's editing): the choice stays while the new list still holds the very
  // row chosen, in everything shown and ordered, at whatever place; otherwise the choice
  // named a row of the old list only, and is cleared.
  std::optional<size_t> kept;
  if (rechargePriceSelectedIndex_ && *rechargePriceSelectedIndex_ < rechargePriceList_.size()) {
    const Dictionary& chosen = rechargePriceList_[*rechargePriceSelectedIndex_];
    const auto same = [&](const Dictionary& row) {
      for (const char* key : {"onlinename", "parvalue", "flowvalue", "nettype"})
        if (topUpRowValue(row, key) != topUpRowValue(chosen, key)) return false;
      return true;
    };
    for (size_t i = 0; i < rows.size() && !kept; ++i)
      if (same(rows[i])) kept = i;
  }
  rechargePriceList_ = std::move(rows);
  if (kept)
    rechargePriceSelectedIndex_ = kept;
  else
    clearPrice();
  rechargePricePicker_->reloadAllComponents();
  changeNextButtonBackground();
}

void TWLTopUpFormViewController::handleOrder(const XRURLResponse& reply) {
  if (!respOK()) {
    tarnwel::showToast(respDesc());
    return;
  }
  if (!rechargeTypeSelectedIndex_ || *rechargeTypeSelectedIndex_ >= rechargeTypeList_.size()) return;
  TWLModelOrder order = TWLModelOrder::orderWithDictionary(reply.response);
  order.setMerchantName(rechargeTypeList_[*rechargeTypeSelectedIndex_].value("gameName"));
  auto screen = std::make_shared<TWLServiceShoppingCardRechargeOrderViewController>();
  screen->setDesc(targetText());
  screen->setDescriptionPrefixString(member_.descriptionPrefix);
  screen->setRequestOrder(std::move(order));
  if (auto stack = navigationStack()) stack->push(screen, false);
}

}  // namespace tarnwel
