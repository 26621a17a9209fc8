/*
 * Lets the user enter a target, pick a denomination and order it for card payment. A Member record
 * holds what differs between products, so one screen class serves gift cards, game points and 3G
 * cards. Loading builds the form and asks for the denominations; the reply fills the picker, and
 * confirming a row stores its index. The next button then turns target and index into an order,
 * and the reply to that order opens the member's own confirmation screen. The price list and the
 * confirmed index are shared by these steps, so the list may grow but must not be reordered.
 */
#include "tarnwel/topup/TWLTopUpDenominationViewController.h"

#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextField.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLFormRows.h"
#include "tarnwel/controls/TWLPickerBar.h"
#include "tarnwel/models/TWLCollectionMerchants.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/models/TWLTopUpProducts.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/topup/TWLTopUpCardOrderViewController.h"
#include "tarnwel/service/TWLReplyLog.h"

namespace tarnwel {

namespace {

// The panel starts at y 99 and by default is 2 * 45 + 20 = 110 high, so it ends at 209. The picker
// is 216 high but starts 181 above the screen's bottom, so its last 35 points hang below the edge.
constexpr double kDenominationPanelY = 99;
constexpr double kDenominationRowHeight = 45;
constexpr double kDenominationPickerHeight = 216;
constexpr double kDenominationPickerTopAboveBottom = 181;
// The same product id goes into every order of this screen; the game id, the amount and the
// merchant id tell the products apart.
constexpr const char* kDenominationProductId = "0000000000";

kit::Size denominationScreenSize() { return kit::UiContext::current().profile().size; }

// Gives back a factory instead of a screen, so each successful order reply gets a fresh
// confirmation screen with no state left from an earlier order.
template <class Screen>
std::function<std::shared_ptr<TWLTopUpCardOrderViewController>()> orderScreenOf() {
  return [] { return std::make_shared<Screen>(); };
}

// Fills the fields that gift cards and game points have in common. The order screen, the drawer
// class and any separate merchant name are left to the caller. All parameters are strings, so two
// swapped arguments still compile.
TWLTopUpDenominationViewController::Member giftCard(std::string title, std::string gameId, std::string merchantId,
                                                    std::string helpPageId, std::string captionBefore,
                                                    std::string pickerCaption) {
  TWLTopUpDenominationViewController::Member m;
  m.title = std::move(title);
  m.gameId = std::move(gameId);
  m.merchantId = std::move(merchantId);
  m.helpPageId = std::move(helpPageId);
  m.captionBefore = std::move(captionBefore);
  m.pickerCaption = std::move(pickerCaption);
  return m;
}

// Builds on giftCard and then turns mobileTarget off, which hides the contacts button, leaves the
// field without a prefilled number and skips the mobile number check. The placeholder stands
// before the two captions here, so the argument order is not simply that of giftCard with one more
// at the end.
TWLTopUpDenominationViewController::Member gamePoints(std::string title, std::string gameId, std::string merchantId,
                                                      std::string helpPageId, std::string placeholder,
                                                      std::string captionBefore, std::string pickerCaption) {
  TWLTopUpDenominationViewController::Member m =
      giftCard(std::move(title), std::move(gameId), std::move(merchantId), std::move(helpPageId),
               std::move(captionBefore), std::move(pickerCaption));
  m.mobileTarget = false;
  m.placeholder = std::move(placeholder);
  return m;
}

}  // namespace

// ---- The members.

TWLTopUpDenominationViewController::Member TWLTopUpDenominationViewController::jdMember() {
  Member m = giftCard("京东卡", "CARD60261", "0002000006", "JdCharge.info", "请选择京东卡", "选择京东卡");
  m.orderScreen = orderScreenOf<TWLServiceJDRechargeOrderViewController>();
  m.drawerClass = "TWLServiceJDRechargeViewController";
  return m;
}

TWLTopUpDenominationViewController::Member TWLTopUpDenominationViewController::no1Member() {
  Member m =
      giftCard("1号店礼品卡", "CARD60320", "0002000007", "yhdCharge.info", "请选择1号店礼品卡", "选择礼品卡");
  m.orderScreen = orderScreenOf<TWLServiceNO1RechargeOrderViewController>();
  m.drawerClass = "TWLServiceNO1RechargeViewController";
  return m;
}

TWLTopUpDenominationViewController::Member TWLTopUpDenominationViewController::suningMember() {
  Member m =
      giftCard("苏宁易购卡", "CARD60280", "0002000008", "suningCharge.info", "请选择苏宁易购卡", "选择易购卡");
  m.orderScreen = orderScreenOf<TWLServiceSuningRechargeOrderViewController>();
  m.drawerClass = "TWLServiceSuningRechargeViewController";
  return m;
}

TWLTopUpDenominationViewController::Member TWLTopUpDenominationViewController::ymxMember() {
  Member m = giftCard("亚马逊礼品卡", "CARD60303", "0002000009", "amazonCharge.info", "请选择亚马逊礼品卡",
                      "选择礼品卡");
  m.orderScreen = orderScreenOf<TWLServiceYMXRechargeOrderViewController>();
  m.drawerClass = "TWLServiceYMXRechargeViewController";
  return m;
}

TWLTopUpDenominationViewController::Member TWLTopUpDenominationViewController::wanMeiMember() {
  Member m = gamePoints("完美点券", "GAME52182", "0002000010", "wanmei.info", "请输入完美账号", "请选择完美点券",
                        "选择点券");
  m.orderScreen = orderScreenOf<TWLServiceWanMeiDianQuanRechargeOrderViewController>();
  m.drawerClass = "TWLServiceWanMeiDianQuanRechargeViewController";
  return m;
}

TWLTopUpDenominationViewController::Member TWLTopUpDenominationViewController::shiJiTianChengMember() {
  Member m = gamePoints("世纪天成点数", "GAME1983", "0002000011", "shiji.info", "请输入世纪天成账号",
                        "请选择世纪天成点券", "选择点券");
  // The order carries this name while the screen's title stays 世纪天成点数; members without a
  // merchantName order under their title.
  m.merchantName = "世纪天成点券充值";
  // With no drawerClass set, viewDidLoad builds the help drawer without calling shareOpenFlag.
  m.orderScreen = orderScreenOf<TWLServiceShiJiTianChengRechargeOrderViewController>();
  return m;
}

TWLTopUpDenominationViewController::Member TWLTopUpDenominationViewController::shengDaMember() {
  Member m = gamePoints("盛大点券", "GAME3993", "0002000012", "shengda.info", "请输入盛大账号", "请选择盛大点券",
                        "选择点券");
  m.orderScreen = orderScreenOf<TWLServiceShengDaDianQuanRechargeOrderViewController>();
  m.drawerClass = "TWLServiceShengDaDianQuanRechargeViewController";
  return m;
}

TWLTopUpDenominationViewController::Member TWLTopUpDenominationViewController::guangYuMember() {
  Member m = gamePoints("光宇币", "GAME1066", "0002000013", "guangyu.info", "请输入光宇账号", "请选择光宇币",
                        "选择光宇币");
  m.orderScreen = orderScreenOf<TWLServiceGuangYuBiRechargeOrderViewController>();
  m.drawerClass = "TWLServiceGuangYuBiRechargeViewController";
  return m;
}

TWLTopUpDenominationViewController::Member TWLTopUpDenominationViewController::boKeMember() {
  Member m = gamePoints("波克城市(波克币)", "GAME24180", "0002000014", "boke.info", "请输入波克城市账号",
                        "请选择波克币", "选择波克币");
  m.orderScreen = orderScreenOf<TWLServiceBoKeBiRechargeOrderViewController>();
  m.drawerClass = "TWLServiceBoKeBiRechargeViewController";
  return m;
}

TWLTopUpDenominationViewController::Member TWLTopUpDenominationViewController::threeGMember() {
  // Leaving gameId empty is what makes this member different: loading sends no request and
  // createOrder stops before building an order. The empty helpPageId likewise means no menu image
  // and no drawer.
  Member m;
  m.title = "3G卡";
  m.captionBefore = "请选择3G卡";
  m.pickerCaption = "选择3G卡";
  const std::pair<const char*, const char*> cards[] = {{"3G一元", "1"},     {"3G十元", "10"},
                                                       {"3G五十元", "50"},  {"3G一百元", "100"},
                                                       {"3G二百元", "200"}, {"3G三百元", "300"}};
  // The keys are the ones read from the service's rows, so the picker and confirmRechargePrice
  // treat fixed and fetched denominations alike.
  for (const auto& [name, price] : cards) m.fixedDenominations.push_back({{"onlinename", name}, {"parvalue", price}});
  // Replaces the default 110, so the panel ends at 99 + 238 = 337 and the next button moves down
  // with it.
  m.panelHeight = 238;
  m.priceLabelWidth = 100;
  m.stripHairlineX = 10;
  return m;
}

// ---- Creation and layout.

TWLTopUpDenominationViewController::TWLTopUpDenominationViewController(Member member)
    : member_(std::move(member)), rechargePriceList_(member_.fixedDenominations) {
  setModuleName("Service");
  setTitleText(member_.title);
  if (!member_.helpPageId.empty()) setRightMenuImageName("setting_user_instructions_right");
}

void TWLTopUpDenominationViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kTWLFormBackground);
  // The panel comes first because the later steps use its views: the button look reads the field,
  // and the denominations reply reloads the picker.
  buildPanel();
  changeNextButtonBackground();
  // The drawer is built as loading ends, over the picker: with the form shrunk, its grey
  // band below the screen lies over the picker's lowest 35 points.
  if (!member_.helpPageId.empty()) {
    if (!member_.drawerClass.empty()) helpPanel_.shareOpenFlag(member_.drawerClass);
    helpPanel_.build(view(), member_.helpPageId);
  }
  if (member_.gameId.empty()) return;
  // The wait view stays exactly while the denominations are asked for.
  showWaitView(kWaitTitle);
  interface().getQcoinList({{"application", "GetGameMoney"}, {"gameId", member_.gameId}});
}

void TWLTopUpDenominationViewController::buildPanel() {
  const kit::Size screen = denominationScreenSize();
  const double w = screen.width;
  // The callbacks below are stored in views that this screen holds. They capture it weakly, since
  // a strong capture would form a cycle and keep the screen alive after it is closed.
  auto weak = weakAs<TWLTopUpDenominationViewController>();
  // Two rows and the strip between them; the hairlines lie on the rows' edges.
  const double rowsHeight = 2 * kDenominationRowHeight + 20;
  topView_ = kit::View::make({0, kDenominationPanelY, w, member_.panelHeight > 0 ? member_.panelHeight : rowsHeight});
  topView_->setBackgroundColor(kit::Color::white());
  view()->addSubview(topView_);
  kit::View& panel = *topView_;
  addFormHairline(panel, 0, 0, w);

  double y = 0;
  mobileNoTextField_ = kit::TextField::make();
  styleFormField({13, y, member_.mobileTarget ? 200.0 : 300.0, kDenominationRowHeight}, *mobileNoTextField_,
                 member_.placeholder.c_str());
  // A mobile target starts with the user's own number, so only the denomination may be left to
  // choose. A game account starts empty.
  if (member_.mobileTarget) mobileNoTextField_->setText(userInfoValue("mobileNo"));
  mobileNoTextField_->onEditingChanged = [weak](kit::TextField&) {
    if (auto self = weak.lock()) self->changeNextButtonBackground();
  };
  panel.addSubview(mobileNoTextField_);
  auto contacts = kit::ImageView::make({w - 50, y, 50, kDenominationRowHeight}, "service_addresslist");
  contacts->setContentMode(kit::ContentMode::Center);
  contacts->setTag(kContactsTag);
  contacts->setUserInteractionEnabled(true);
  // The view is created for every member and just hidden for game accounts, so contactsView_ is
  // set in both cases.
  contacts->setHidden(!member_.mobileTarget);
  contacts->addGestureRecognizer(tagTapGesture(weak, &TWLTopUpDenominationViewController::navigateToSelectPage));
  panel.addSubview(contacts);
  contactsView_ = contacts;
  y += kDenominationRowHeight;

  // The first row fills 0 to 45 and the strip takes the next 20, so the second row starts at 65
  // and ends at 110. The half point offsets put the lines on the rows' edges.
  addFormStrip(panel, y - 0.5, 20, w, member_.stripHairlineX);
  y += 20;

  rechargeQuantityLabel_ = makeFormLabel({13, y, 150, kDenominationRowHeight}, member_.captionBefore);
  rechargeQuantityLabel_->setTextColor(kTWLFormGrey);
  panel.addSubview(rechargeQuantityLabel_);
  // On a screen 320 wide the default width is 272, which puts the label at x 13, across the
  // caption's place as well. A member width of 100 puts it at x 185 instead.
  const double priceWidth = member_.priceLabelWidth > 0 ? member_.priceLabelWidth : w - 48;
  rechargePriceLabel_ = makeFormLabel({w - 35 - priceWidth, y, priceWidth, kDenominationRowHeight}, "");
  rechargePriceLabel_->setTextColor(kit::Color::black());
  rechargePriceLabel_->setTextAlignment(kit::TextAlignment::Right);
  auto arrow = kit::ImageView::make({w - 35, y, 35, kDenominationRowHeight}, "common_arrow_more");
  arrow->setContentMode(kit::ContentMode::Center);
  // The price and the arrow each get their own recogniser, and both open the picker.
  for (const std::shared_ptr<kit::View>& tappable : {std::static_pointer_cast<kit::View>(rechargePriceLabel_),
                                                     std::static_pointer_cast<kit::View>(arrow)}) {
    tappable->setTag(kPriceTag);
    tappable->setUserInteractionEnabled(true);
    tappable->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
      if (auto self = weak.lock()) self->selectrechargePrice();
    }));
    panel.addSubview(tappable);
  }
  y += kDenominationRowHeight;
  addFormHairline(panel, 0, y - 0.5, w);

  nextStepButton_ = TWLCompletionButton::make();
  kit::Rect frame = nextStepButton_->frame();
  // Centred, and placed relative to the panel's bottom so that it follows a member's own height: y
  // is 235.5 for the default panel and 363.5 for a height of 238.
  frame.origin = {(w - frame.width()) / 2, topView_->frame().maxY() + 26.5};
  nextStepButton_->setFrame(frame);
  nextStepButton_->setTitle("下一步");
  nextStepButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->createOrder();
  };
  view()->addSubview(nextStepButton_);

  rechargePricePicker_ = kit::PickerView::make(
      {0, screen.height - kDenominationPickerTopAboveBottom, w, kDenominationPickerHeight});
  rechargePricePicker_->setBackgroundColor(kit::Color::white());
  rechargePricePicker_->setDataSource(weakAs<kit::PickerDataSource>());
  rechargePricePicker_->setDelegate(weakAs<kit::PickerDelegate>());
  view()->addSubview(rechargePricePicker_);
  // The bar takes its position from the picker's frame, so the picker must exist first. Only the
  // bar's two actions close the picker.
  pickerMenuLabel_ = makePickerBar(
      rechargePricePicker_->frame().y(), w,
      [weak] {
        if (auto self = weak.lock()) self->cancelRechargePriceSelect();
      },
      [weak] {
        if (auto self = weak.lock()) self->confirmRechargePrice();
      });
  view()->addSubview(pickerMenuLabel_);
  // Must follow the creation of both picker and bar, because showPicker uses them without a null
  // check.
  showPicker(false);
}

// ---- Target and picker.

void TWLTopUpDenominationViewController::navigateToSelectPage(int tag) {
  // The tag test keeps out taps from other views, and the second test holds even if the hidden
  // contacts view were to call in.
  if (tag != kContactsTag || !member_.mobileTarget) return;
  auto weak = weakAs<TWLTopUpDenominationViewController>();
  contacts_.present([weak](const std::string& number) {
    if (auto self = weak.lock()) {
      self->mobileNoTextField_->setText(number);
      // The button look depends on the field's text, so it is refreshed here along with the new
      // number.
      self->changeNextButtonBackground();
    }
  });
}

void TWLTopUpDenominationViewController::showPicker(bool shown) {
  rechargePricePicker_->setHidden(!shown);
  pickerMenuLabel_->setHidden(!shown);
}

void TWLTopUpDenominationViewController::selectrechargePrice() {
  showPicker(true);
}

// Closing this way leaves confirmedIndex_ and both labels as they were, even if the wheel was
// turned.
void TWLTopUpDenominationViewController::cancelRechargePriceSelect() { showPicker(false); }

void TWLTopUpDenominationViewController::confirmRechargePrice() {
  // Component 0 holds just the caption, so the denomination is the selected row of component 1.
  const int row = rechargePricePicker_->selectedRow(1);
  // An empty picker confirms nothing.
  if (row >= 0 && static_cast<size_t>(row) < rechargePriceList_.size()) {
    const Dictionary& chosen = rechargePriceList_[static_cast<size_t>(row)];
    // From here on the order depends on this index and no longer on the wheel. It is a position in
    // rechargePriceList_, which stays valid because replies only append to the list.
    confirmedIndex_ = static_cast<size_t>(row);
    rechargeQuantityLabel_->setText(topUpRowValue(chosen, "onlinename"));
    rechargeQuantityLabel_->setTextColor(kit::Color::black());
    rechargePriceLabel_->setText(topUpFaceValueText(topUpRowValue(chosen, "parvalue")));
    rechargePriceLabel_->setTextColor(kTWLFormGrey);
  }
  showPicker(false);
  changeNextButtonBackground();
}

void TWLTopUpDenominationViewController::changeNextButtonBackground() {
  // The field is created before the button, so once the button exists the field can be read
  // without a test of its own.
  if (!nextStepButton_) return;
  // Needs some text and a confirmed row; the text's form is not judged here. A malformed mobile
  // number therefore still gives the enabled look and is turned down in createOrder.
  looksEnabled_ = !mobileNoTextField_->text().empty() && confirmedIndex_.has_value();
  setNextButtonLook(*nextStepButton_, looksEnabled_);
}

int TWLTopUpDenominationViewController::pickerNumberOfRows(kit::PickerView&, int component) {
  ServiceContext::current().log("count:" + std::to_string(rechargePriceList_.size()));
  // The first column is a fixed caption with one row; the second has one row for each
  // denomination, and none until the reply arrives for members that fetch them.
  return component == 0 ? 1 : static_cast<int>(rechargePriceList_.size());
}

std::string TWLTopUpDenominationViewController::pickerTitleForRow(kit::PickerView&, int row, int component) {
  if (component == 0) return member_.pickerCaption;
  // A row outside the list gives an empty title instead of reading past its end.
  if (row < 0 || static_cast<size_t>(row) >= rechargePriceList_.size()) return "";
  return topUpRowValue(rechargePriceList_[static_cast<size_t>(row)], "onlinename");
}

std::shared_ptr<kit::View> TWLTopUpDenominationViewController::pickerViewForRow(kit::PickerView& picker, int row,
                                                                                int component,
                                                                                std::shared_ptr<kit::View>) {
  // The view offered for reuse is ignored and a new label is made on each call, with its text from
  // pickerTitleForRow so both callbacks agree.
  return makePickerRowLabel(100, pickerTitleForRow(picker, row, component), 14);
}

// ---- The order.

void TWLTopUpDenominationViewController::createOrder() {
  const std::string target = mobileNoTextField_->text();
  // Repeats the conditions behind the button's look, and also checks the index against the list
  // before it is used below.
  if (target.empty() || !confirmedIndex_ || *confirmedIndex_ >= rechargePriceList_.size()) return;
  if (member_.mobileTarget && !TWLTool::isValidateMobile(target)) {
    // The button keeps its look until the number is edited again.
    tarnwel::showToast(kInvalidNumber);
    mobileNoTextField_->setText("");
    return;
  }
  // A 3G card has no order to ask for.
  if (member_.gameId.empty()) return;
  // The account goes into the "|"-joined description: a "|" in it would shift the fields.
  if (target.find('|') != std::string::npos) {
    tarnwel::showToast(kBarInText);
    return;
  }
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  // The denomination confirmed, not the row the wheel was turned to since.
  // Its whole yuan: 9.5 shows 9.50 元 and orders 900 fen. A face value that comes to no
  // money orders nothing and says so.
  const std::optional<int64_t> fen =
      topUpPriceFen(topUpRowValue(rechargePriceList_[*confirmedIndex_], "parvalue"));
  if (!fen) {
    tarnwel::showToast(kBadPrice);
    return;
  }
  TWLModelOrder order;
  // Card is the sole pay tool allowed, which fits the confirmation screens of these members: they
  // open the card payment whatever the order names.
  order.setAllowPayTools({kTWLOrderPayToolCard});
  order.setPayTool(kTWLOrderPayToolCard);
  order.setMerchantId(member_.merchantId);
  order.setMerchantName(member_.merchantName.empty() ? member_.title : member_.merchantName);
  order.setProductId(kDenominationProductId);
  order.setOrderAmt(*fen);
  // The target travels twice, alone as the remark and as the third field of the description.
  order.setOrderRemark(target);
  // For BoKe coins with a face value of 50 and the account "player7" this starts
  // "GAME24180|5000|player7|", followed by the supplier address.
  order.setOrderDesc(member_.gameId + "|" + std::to_string(*fen) + "|" + target + "|" + topUpSupplierAddress());
  order.setNeedHandsign(true);
  // The local order is moved from here, so the request fields below must be read from
  // requestOrder_.
  requestOrder_ = std::move(order);
  showWaitView(kWaitTitle);
  interface().requestOrder(collectionOrderFields(*requestOrder_));
}

// ---- Replies.

void TWLTopUpDenominationViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  // The purpose tells which request is being answered; a reply with another purpose is ignored.
  if (purpose == "GetGameMoney")
    handleDenominations(reply);
  else if (purpose == "RequestOrder")
    handleOrder(reply);
}

void TWLTopUpDenominationViewController::handleDenominations(const XRURLResponse& reply) {
  twlLogReply(respCode(), respDesc());
  // A failed request shows the service's text and leaves the list as it was, so the picker gains
  // no rows.
  if (!respOK()) {
    tarnwel::showToast(respDesc());
    return;
  }
  // Data that cannot be read as rows counts as an empty list, which ends here without touching the
  // picker.
  std::vector<Dictionary> rows = resultBeanRows(reply.value("data")).value_or(std::vector<Dictionary>{});
  if (rows.empty()) return;
  // Appending keeps the earlier positions, so an index that was already confirmed still names the
  // same denomination.
  rechargePriceList_.insert(rechargePriceList_.end(), rows.begin(), rows.end());
  // Component 0 shows a fixed caption and needs no reload.
  rechargePricePicker_->reloadComponent(1);
}

void TWLTopUpDenominationViewController::handleOrder(const XRURLResponse& reply) {
  if (!respOK()) {
    tarnwel::showToast(respDesc());
    return;
  }
  // A member without a factory, such as the 3G card, has no screen to open, and calling an empty
  // std::function would throw.
  if (!member_.orderScreen) return;
  auto screen = member_.orderScreen();
  screen->setDesc(mobileNoTextField_->text());
  // The confirmation gets the order built from the reply, not the one kept in requestOrder_.
  // Target and order are set before the push because the screen reads both while it loads.
  screen->setRequestOrder(TWLModelOrder::orderWithDictionary(reply.response));
  // Without a navigation stack the new screen is simply dropped.
  if (auto stack = navigationStack()) stack->push(screen, false);
}

}  // namespace tarnwel
