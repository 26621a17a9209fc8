// The repayment and transfer amount screens.
#include "kit/core/Text.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/cards/TWLCardWrites.h"
#include "tarnwel/cards/TWLCardsSupport.h"
#include "tarnwel/cards/TWLRepaymentScenes.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/tools/TWLTool.h"

#include <utility>

namespace tarnwel {
namespace {

constexpr kit::Color kRaLineGrey = kit::Color::rgb(220, 220, 220);

std::string raValue(const TWLRepaymentCardInfo& card, const std::string& key) {
  auto it = card.find(key);
  return it == card.end() ? std::string() : it->second;
}

bool raHas(const Dictionary& tier, std::string_view key) {
  auto it = tier.find(key);
  return it != tier.end() && !it->second.empty();
}

int64_t raWhole(const Dictionary& tier, std::string_view key) {
  return TWLModelOrder::getIntValueFromDictonary(tier, key, 0);
}

std::shared_ptr<kit::Label> raLabel(kit::Rect frame, std::string text, double size) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setFont(kit::Font::system(size));
  label->setTextColor(cards::kDarkText);
  return label;
}

}  // namespace

TWLRepaymentAmountScene::TWLRepaymentAmountScene(const TWLRepaymentKind& kind) : kind_(kind) {
  setTitleText(kind.title);
  setModuleName("Service");
  setRightMenuImageName("setting_user_instructions");
  identity_.send = [this] {
    showWaitView();
    return interface().bindCreditCard(Fields{{"application", "BindCreditCard"},
                                             {"accountNo", raValue(*cardInfo_, "cardNo")},
                                             {"userName", raValue(*cardInfo_, "cardHolderName")},
                                             {"customerPid", identStr_},
                                             {"merchantId", kTWLRepaymentBindMerchantId},
                                             {"productId", "0000000001"},
                                             {"tradeCode", kind_.tradeCode}});
  };
  // The card list is the service's word on the check: a checked card carries its digits.
  identity_.lookUp = [this] {
    showWaitView(kIdentityCheckingText);
    return interface().getBindCardList(
        Fields{{"application", "GetBindCardList"}, {"cardNum", "100"}, {"tradeCode", kind_.tradeCode}});
  };
}

void TWLRepaymentAmountScene::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  // The check is a write of the kind's card list: kept as not known from before it leaves
  // until its reply or the list settles it; a look-up that does not find it inside the
  // time it may still arrive says until when; a check kept from before (another screen,
  // a restart) makes the first "下一步" look it up first.
  const std::string checkedCardNo = raValue(*cardInfo_, "cardNo");
  identity_.bindWrite(twlBoundCardList(kind_.tradeCode), twlCardWriteItem(kTWLCardCheckWhat, checkedCardNo),
                      kTWLCardCheckWhat, checkedCardNo);
  const double w = cards::screenSize().width;
  view()->setBackgroundColor(cards::kPanelGrey);
  std::weak_ptr<TWLRepaymentAmountScene> weak = weakAs<TWLRepaymentAmountScene>();

  double y = TWLCommon::navigationBarBottom() + 15;
  auto header = cards::whiteBand(y, 60);
  bankIcon_ = kit::ImageView::make({14, 11, 38, 38});
  header->addSubview(bankIcon_);
  bankLabel_ = raLabel({62, 10, 200, 20}, "", 15);
  bankLabel_->setFont(kit::Font::boldSystem(15));
  header->addSubview(bankLabel_);
  tailLabel_ = raLabel({62, 30, 77, 20}, "", 15);
  header->addSubview(tailLabel_);
  holderLabel_ = raLabel({139, 30, 140, 20}, "", 15);
  header->addSubview(holderLabel_);
  view()->addSubview(header);
  refreshHeader();

  y += 75;
  auto amountRow = cards::whiteBand(y, 45);
  amountRow->addSubview(raLabel({15, 0, 80, 45}, kind_.amountCaption, 15));
  amountField_ = TWLMoneyTextField::make({95, 0, w - 95 - 50, 45});
  amountField_->setPlaceholder(kind_.amountPlaceholder);
  amountField_->setKeyboardKind(kit::KeyboardKind::DecimalPad);
  amountField_->setClearButtonMode(kit::ViewMode::WhileEditing);
  amountField_->onEditingChanged = [weak](kit::TextField&) {
    if (auto s = weak.lock()) s->changeNextButtonBackground();
  };
  amountRow->addSubview(amountField_);
  auto tips = kit::Button::make({w - 45, 7.5, 30, 30});
  tips->setImage(kit::ImageRef("tipsicon"));
  tips->onTap = [weak](kit::Button&) {
    if (auto s = weak.lock()) s->tipsClicked();
  };
  amountRow->addSubview(tips);
  view()->addSubview(amountRow);

  y += 50;
  limitLabel_ = raLabel({15, y, w - 30, 20}, "", 13);
  view()->addSubview(limitLabel_);

  y += 30;
  auto kindButton = [&](double x, int tag, const char* name) {
    auto button = kit::Button::make({x, y, w / 2 - 15, 40});
    button->setTag(tag);
    button->setTitle(name);
    button->setTitleColor(cards::kDarkText);
    button->setImage(kit::ImageRef("collection_type"));
    button->setImage(kit::ImageRef("collection_type_selected"), kit::ControlState::Disabled);
    button->onTap = [weak, tag](kit::Button&) {
      if (auto s = weak.lock()) s->payTypeClicked(tag);
    };
    view()->addSubview(button);
    return button;
  };
  fastButton_ = kindButton(15, 0, kind_.fastName);
  ordinaryButton_ = kindButton(w / 2, 1, kind_.ordinaryName);
  fastButton_->setEnabled(false);

  y += 45;
  tierLabel_ = raLabel({15, y, w - 30, 20}, "", 13);
  view()->addSubview(tierLabel_);

  y += 40;
  nextButton_ = kit::Button::make({15, y, w - 30, 45});
  nextButton_->setTitle("下一步");
  nextButton_->setTitleColor(kit::Color::white());
  nextButton_->setCornerRadius(5);
  nextButton_->setBorderWidth(0.5);
  nextButton_->setBorderColor(kRaLineGrey);
  nextButton_->setBackgroundColor(kit::Color::rgb(17, 127, 248));
  nextButton_->onTap = [weak](kit::Button&) {
    if (auto s = weak.lock()) s->confirmClicked();
  };
  view()->addSubview(nextButton_);

  if (kind_.repayment && creditCardRepaymentSource == 1) {
    // The web app's amount, whole yuan.
    const Dictionary record = twlCardManagerRecord(creditCardInfoFromManagement);
    amountField_->setText(std::to_string(TWLModelOrder::getIntValueFromDictonary(record, "paymentMoney", 0)));
  }
  changeNextButtonBackground();
  helpPanel_->build(view(), kind_.helpPageId);
}

void TWLRepaymentAmountScene::viewWillAppear(bool animated) {
  TWLBaseViewController::viewWillAppear(animated);
  fetchFees();
}

void TWLRepaymentAmountScene::fetchFees() {
  const std::string cardNo = raValue(*cardInfo_, "cardNo");
  if (cardNo.empty()) return;
  showWaitView();
  interface().getRepaymentFees(Fields{{"application", "GetRepaymentFees"}, {"accountNo", cardNo}, {"flag", kind_.feeFlag}});
}

void TWLRepaymentAmountScene::refreshHeader() {
  bankIcon_->setImage(kit::ImageRef(TWLTool::fetchBankIconName(raValue(*cardInfo_, "issUsers"))));
  bankLabel_->setText(raValue(*cardInfo_, "bankName"));
  const std::string cardNo = raValue(*cardInfo_, "cardNo");
  tailLabel_->setText(cardNo.empty() ? "" : "尾号" + (cardNo.size() > 4 ? cardNo.substr(cardNo.size() - 4) : cardNo));
  holderLabel_->setText(TWLTool::fetchFormattedUserName(raValue(*cardInfo_, "cardHolderName")));
}

const Dictionary* TWLRepaymentAmountScene::chosenTier() const {
  if (limitArray_.size() != 2) return nullptr;
  const std::string wanted = payType_ == 0 ? kind_.fastName : kind_.ordinaryName;
  for (const Dictionary& tier : limitArray_)
    if (cards::textOf(tier, "name") == wanted) return &tier;
  return nullptr;
}

void TWLRepaymentAmountScene::showTierTexts() {
  const Dictionary* tier = chosenTier();
  if (!tier) return;
  const std::string holder = cards::textOf(*tier, "cardHolder");
  const std::string limit = holder == "0" ? cards::textOf(*tier, "selfLimit")
                            : holder == "1" ? cards::textOf(*tier, "limit")
                                            : "";
  if (!limit.empty()) limitLabel_->setText(limit);
  tierLabel_->setText(cards::textOf(*tier, "paymentDate") + cards::textOf(*tier, "activePoundage"));
}

void TWLRepaymentAmountScene::payTypeClicked(int tag) {
  payType_ = tag == 0 ? 0 : 1;
  fastButton_->setEnabled(payType_ != 0);
  ordinaryButton_->setEnabled(payType_ == 0);
  showTierTexts();
}

void TWLRepaymentAmountScene::changeNextButtonBackground() { nextButton_->setEnabled(amountField_->money() > 0); }

void TWLRepaymentAmountScene::tipsClicked() {
  if (!checkCardPanel_) checkCardPanel_ = MyCheckCardPanel::make();
  checkCardPanel_->show();
}

void TWLRepaymentAmountScene::confirmClicked() {
  view()->endEditing(true);
  // Without two known tiers the amount limit is 0: every positive amount is refused.
  const int64_t amount = amountField_->money();
  int64_t amountLimit = 0;
  // The limits and ids are those of the tier chosen now; a tier without a check limit
  // keeps the check limit there was (0 on a fresh screen: every amount goes by SMS).
  if (const Dictionary* tier = chosenTier()) {
    const std::string holder = cards::textOf(*tier, "cardHolder");
    if (holder == "0") amountLimit = raWhole(*tier, "limitNum2") * 100;
    if (holder == "1") amountLimit = raWhole(*tier, "limitNum3") * 100;
    if (raHas(*tier, "checkLimit")) topLimit_ = raWhole(*tier, "checkLimit") * 100;
    merchantId_ = cards::textOf(*tier, "merchantId");
    productId_ = cards::textOf(*tier, "productId");
  }
  if (kind_.repayment && ServiceContext::exists()) {
    ServiceContext::current().log("amount ==== " + std::to_string(amount));
    ServiceContext::current().log("amountLimit === " + std::to_string(amountLimit));
  }
  if (amount > amountLimit) {
    showToast(kind_.overLimitText);
    return;
  }
  if (payType_ == 0 && raValue(*cardInfo_, "customerPid").empty()) {
    // A check on its way is waited for; one whose answer was lost is looked up first
    // (found done, the repayment goes on; not done, the digits are asked again).
    if (identity_.isSending() || identity_.isUnknown()) {
      identity_.confirm();
      return;
    }
    if (!identityPanel_) {
      identityPanel_ = MyIdentityPanel::make();
      identityPanel_->setDelegate(weakAs<MyIdentityPanel_Delegate>());
    }
    identityPanel_->show();
    return;
  }
  proceed(amount);
}

void TWLRepaymentAmountScene::delegateMethods_MyIdentityPanel_confirm(const std::string& text) {
  // Six characters, counted as the platform counts text, not as bytes.
  if (kit::utf16Length(text) < 6) {
    auto alert = kit::Alert::make("", "请认真填写身份证信息");
    alert->addButton("确认");
    alert->show();
    return;
  }
  identStr_ = text;
  identityPanel_->hideAnimation();
  identity_.confirm();
}

void TWLRepaymentAmountScene::proceed(int64_t amount) {
  if (amount <= topLimit_) {
    orderRequest(amount);
    return;
  }
  // Above the check limit an SMS code is asked next: a payment of the user's left not
  // known is looked up and told first, and the code is asked only once it is final or
  // can no longer arrive. A tap while that look-up runs does nothing.
  if (clearing_) return;
  clearing_ = true;
  auto weak = weakAs<TWLRepaymentAmountScene>();
  auto done = [weak, amount](bool go) {
    auto self = weak.lock();
    if (!self) return;
    self->clearing_ = false;
    if (go) self->openVerify(amount);
  };
  twlClearPayment("", amount, [done] { done(true); }, [done] { done(false); },
                  kind_.repayment ? TWLMoneyRoad::Repayment : TWLMoneyRoad::Transfer);
}

void TWLRepaymentAmountScene::openVerify(int64_t amount) {
  (*cardInfo_)["amount"] = std::to_string(amount);
  (*cardInfo_)["payType"] = std::to_string(payType_);
  if (!merchantId_.empty()) (*cardInfo_)["merchantId"] = merchantId_;
  if (!productId_.empty()) (*cardInfo_)["productId"] = productId_;
  auto stack = navigationStack();
  if (!stack) return;
  std::shared_ptr<TWLRepaymentVerifyScene> verify;
  if (kind_.repayment) {
    verify = std::make_shared<TWLCreditCardRepayment_Scene_Verify>();
  } else {
    verify = std::make_shared<TWLTransfer_Scene_Verify>();
  }
  // The card manager's hand-over stops here: a repayment past the SMS check is paid
  // without telling the web app its order.
  verify->setCardInfo(cardInfo_);
  stack->push(verify, true);
}

void TWLRepaymentAmountScene::orderRequest(int64_t amount) {
  showWaitView("请求中,请稍等...");
  requestOrder_ = twlRepaymentOrder(kind_, *cardInfo_, merchantId_, productId_, amount);
  twlSendRepaymentOrder(interface(), *requestOrder_);
}

void TWLRepaymentAmountScene::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose == "GetRepaymentFees") {
    if (!respOK()) {
      showToast(std::string(kind_.feeFailurePrefix) + respDesc());
      return;
    }
    std::optional<std::vector<Dictionary>> tiers = resultBeanRows(reply.value("data"));
    if (!tiers || tiers->size() != 2) return;
    limitArray_ = std::move(*tiers);
    if (!kind_.repayment && raValue(*cardInfo_, "issUsers").empty()) {
      (*cardInfo_)["issUsers"] = cards::textOf(limitArray_[0], "bankId");
      if (!cards::textOf(limitArray_[0], "bankName").empty()) (*cardInfo_)["bankName"] = cards::textOf(limitArray_[0], "bankName");
    }
    refreshHeader();
    showTierTexts();
    return;
  }
  if (purpose == "BindCreditCard") {
    switch (identity_.replied(reply)) {
      case TWLOrderPayment::Paid:
        (*cardInfo_)["customerPid"] = identStr_;
        proceed(amountField_->money());
        break;
      case TWLOrderPayment::NotPaid: showToast("身份验证失败!" + respDesc()); break;
      // Lost: not said to have failed; the card list is asked now.
      case TWLOrderPayment::Unknown: break;
    }
    return;
  }
  if (purpose == "GetBindCardList") {
    identityLookedUp(reply);
    return;
  }
  if (purpose == "RequestOrder") {
    if (!respOK()) {
      showToast(respDesc());
      return;
    }
    TWLRepaymentCardInfo card = *cardInfo_;
    card["payType"] = std::to_string(payType_);
    twlOpenRepaymentOrder(*this, kind_, reply, card, creditCardRepaymentSource, creditCardInfoFromManagement);
  }
}

void TWLRepaymentAmountScene::identityLookedUp(const XRURLResponse& reply) {
  if (!identity_.isLookingUp()) return;
  // Loaded, the list says whether the service holds digits for the card; otherwise it
  // cannot tell.
  TWLOrderPayment found = TWLOrderPayment::Unknown;
  std::string digits;
  if (respOK()) {
    if (std::optional<std::vector<Dictionary>> rows = resultBeanRows(reply.value("data"))) {
      const std::string cardNo = raValue(*cardInfo_, "cardNo");
      for (const Dictionary& row : *rows)
        if (cards::textOf(row, "cardNo") == cardNo) digits = cards::textOf(row, "customerPid");
      found = digits.empty() ? TWLOrderPayment::NotPaid : TWLOrderPayment::Paid;
    }
  }
  switch (identity_.lookedUp(found)) {
    case TWLOrderPayment::Paid:
      (*cardInfo_)["customerPid"] = digits;
      proceed(amountField_->money());
      break;
    case TWLOrderPayment::NotPaid:
      // Not checked: the digits may go again.
      showToast(kIdentityNotCheckedText);
      if (identityPanel_) identityPanel_->show();
      break;
    // The outcome's alert: look again, or later (the next "下一步" looks first).
    case TWLOrderPayment::Unknown: break;
  }
}

bool TWLRepaymentAmountScene::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  if (purpose == "BindCreditCard" || purpose == "GetBindCardList") {
    // Not carried out: the check may go again, or the look-up is made by the next "下一步".
    hideWaitView();
    identity_.refused();
    if (why != kTWLRequestNotSentOffline) showToast(why);
    return true;
  }
  return false;
}

void TWLRepaymentAmountScene::backToParent() {
  auto stack = navigationStack();
  if (!stack) return;
  if (!(kind_.repayment && creditCardRepaymentSource == 1)) {
    for (const auto& screen : stack->screens()) {
      const bool list = kind_.repayment ? dynamic_cast<TWLCreditCardRepayment_Scene_Home*>(screen.get()) != nullptr
                                        : dynamic_cast<TWLTransfer_Scene_Home*>(screen.get()) != nullptr;
      if (list) {
        stack->popTo(*screen, true);
        return;
      }
    }
  }
  // A hand-over, or no list below: one screen back.
  TWLBaseViewController::backToParent();
}

}  // namespace tarnwel
