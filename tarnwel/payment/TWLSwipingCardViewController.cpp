#include "tarnwel/payment/TWLSwipingCardViewController.h"

#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Alert.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "reader/adapters/CSwiper.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/payment/TWLCardPromptViews.h"
#include "tarnwel/payment/TWLCollectionSignedPurchaseViewController.h"
#include "tarnwel/payment/TWLMainThreadSwipeDelegate.h"
#include "tarnwel/payment/TWLSalesSlip.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/tools/ToolContext.h"

namespace tarnwel {

TWLSwipingCardViewController::TWLSwipingCardViewController() {
  setModuleName("SwipingCard");
  setTitleText("请刷卡");
  outcome_.send = [this] { return sendCardPay(); };
  outcome_.lookUp = [this] { return lookUpOrder(); };
}

void TWLSwipingCardViewController::setRequestOrder(std::optional<TWLModelOrder> order) {
  requestOrder_ = std::move(order);
  if (requestOrder_) outcome_.bindOrder(requestOrder_->orderId());
}

TWLSwipingCardViewController::~TWLSwipingCardViewController() {
  if (unplugObserver_ && kit::Runtime::exists()) kit::Runtime::current().notifications().removeObserver(unplugObserver_);
  // The prompts live on the key window, not in this screen's view.
  removeAllPromptViews();
  if (swiper_) {
    swiper_->setDelegate({});
    // A screen that leaves without going back (its stack dropped it) lets its reader go;
    // at the application's end, after the runtime, there is nothing left to close.
    if (!readerClosed_ && kit::Runtime::exists()) swiper_->closeDevice();
  }
}

// --- Life cycle --------------------------------------------------------------------

void TWLSwipingCardViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  instructionLabel_ =
      kit::Label::make({40, TWLCommon::OSVersionIsAtLeastIOS7() ? 64.0 : 59.0, screen.width - 80, 80}, kInstruction);
  instructionLabel_->setFont(kit::Font::named("Arial-BoldMT", 16));
  instructionLabel_->setNumberOfLines(3);
  instructionLabel_->setTextAlignment(kit::TextAlignment::Center);
  instructionLabel_->setBackgroundColor(kit::Color::clear());
  view()->addSubview(instructionLabel_);
  const double pictureY = screen.height - (screenIs640x1136() ? 388 : 300);
  instructionImageView_ = kit::ImageView::make({0, pictureY, 320, 388}, "common_swiping_blue");
  view()->addSubview(instructionImageView_);

  // Posted from the audio session's thread with the adapter as sender.
  std::weak_ptr<TWLSwipingCardViewController> weak = weakAs<TWLSwipingCardViewController>();
  unplugObserver_ = kit::Runtime::current().notifications().addObserver(
      reader::kDeviceUnPluggedNotification, nullptr, [weak](const kit::Notification&) {
        kit::dispatchToMain([weak] {
          if (auto s = weak.lock()) s->readerUnplugged();
        });
      });
  isNeedCheckDevice_ = true;
}

void TWLSwipingCardViewController::viewDidAppear(bool animated) {
  TWLBaseViewController::viewDidAppear(animated);
  if (!isNeedCheckDevice_) return;
  isNeedCheckDevice_ = false;
  // An earlier visit left this order's outcome not known: the records tell first
  // whether it is paid, before any card is asked for.
  if (requestOrder_ && outcome_.isUnknown()) {
    lookingUpFirst_ = true;
    outcome_.lookUpNow();
    return;
  }
  if (!requestOrder_) {
    startReader();
    return;
  }
  // A payment of the user's left not known (another order's) is looked up and told
  // before the reader asks for a card; while it is not final the reader is not asked,
  // and once the person has read why, the screen goes back to the order.
  // An earlier try of this order that may have paid it is looked up first too (the gate
  // marks the order not known then).
  auto weak = weakAs<TWLSwipingCardViewController>();
  twlClearPayment(
      requestOrder_->orderId(), requestOrder_->realAmt(),
      [weak] {
        auto self = weak.lock();
        if (!self || self->isOver()) return;
        self->outcome_.bindOrder(self->requestOrder_->orderId());
        if (self->outcome_.isUnknown()) {
          self->lookingUpFirst_ = true;
          self->outcome_.lookUpNow();
          return;
        }
        self->startReader();
      },
      [weak] {
        if (auto self = weak.lock(); self && !self->isOver()) self->backToParent();
      });
}

void TWLSwipingCardViewController::startReader() {
  prepareReader();
  checkDevice();
}

void TWLSwipingCardViewController::viewWillDisappear(bool animated) {
  TWLBaseViewController::viewWillDisappear(animated);
  removeAllPromptViews();
}

// --- Finding the reader ------------------------------------------------------------

void TWLSwipingCardViewController::prepareReader() {
  transLogNo_ = TWLTool::getTransLogNo();
  readerOrderNo_ = requestOrder_ && !requestOrder_->orderId().empty() ? requestOrder_->orderId() : kNoOrderNumber;
  swiper_ = reader::VexraSwipe::create(ToolContext::current().readerContext());
  swiperEvents_ = std::make_shared<TWLMainThreadSwipeDelegate>(weakAs<reader::VexraSwipeDelegate>());
  swiper_->setDelegate(swiperEvents_);
}

void TWLSwipingCardViewController::checkDevice() {
  if (isCheckingDevice_ || isOver()) return;
  stage_ = Stage::Detecting;
  showWaitView(kChecking);
  isCheckingDevice_ = true;
  swiper_->checkDevice();
}

void TWLSwipingCardViewController::onBlueToothSearchCompleted(const std::vector<std::string>& names) {
  if (stage_ != Stage::Detecting) return;
  blueToothDevices_ = names;
  hideWaitView();
  if (names.empty()) {
    showToast(kNoDevice);
    return;
  }
  stage_ = Stage::ChoosingReader;
  auto sheet = kit::ActionSheet::make();
  for (const auto& name : names) sheet->addButton(name);
  sheet->addButton("取消", kit::DialogButtonStyle::Cancel);
  std::weak_ptr<TWLSwipingCardViewController> weak = weakAs<TWLSwipingCardViewController>();
  sheet->onDismiss = [weak](int index) {
    if (auto s = weak.lock()) s->chooseBlueToothDevice(index);
  };
  sheet->show();
}

void TWLSwipingCardViewController::chooseBlueToothDevice(int index) {
  if (stage_ != Stage::ChoosingReader) return;
  if (index < 0 || static_cast<size_t>(index) >= blueToothDevices_.size()) {
    backToParent();
    return;
  }
  stage_ = Stage::Detecting;
  showWaitView(kConnecting);
  // Opening a Bluetooth reader blocks its caller until the link is up.
  kit::Runtime::current().globalQueue().async(
      [swiper = swiper_, index] { swiper->openDevice(std::to_string(index)); });
}

void TWLSwipingCardViewController::onGetSwiperKsnCompleted() {
  if (stage_ != Stage::Detecting) return;
  isCheckingDevice_ = false;
  hideWaitView();
  if (swiper_->isICSwiper()) {
    requestSwiperParameters();
    return;
  }
  showSwipingView();
  startRead();
}

// --- Reading the card --------------------------------------------------------------

void TWLSwipingCardViewController::startRead() {
  stage_ = Stage::WaitingForCard;
  if (isCardNoMode()) {
    swiper_->getCardNo();
    return;
  }
  const int64_t amount = requestOrder_ ? requestOrder_->realAmt() : 0;
  swiper_->waitForSwipe(readerOrderNo_, transLogNo_, std::to_string(amount));
}

void TWLSwipingCardViewController::onSwipeCardCompleted(const std::string& cardInfo, const std::string& icData,
                                                        const std::string& cardType, const std::string& serialNum) {
  if (stage_ != Stage::WaitingForCard) return;
  hideWaitView();
  removeSwipingView();
  if (isCardNoMode()) {
    stage_ = Stage::Finished;
    // After this event has run its course.
    std::weak_ptr<TWLSwipingCardViewController> weak = weakAs<TWLSwipingCardViewController>();
    kit::dispatchToMain([weak, cardInfo] {
      auto s = weak.lock();
      if (!s) return;
      if (auto d = s->delegate()) d->onGetCardNoCompleted(cardInfo);
      if (auto d = s->cardNumberDelegate_.lock()) d->onGetCardNoCompleted(cardInfo);
      s->backToParent();
    });
    return;
  }
  cardInfo_ = cardInfo;
  icData_ = icData;
  cardType_ = cardType;
  serialNum_ = serialNum;
  if (swiper_->hasKeyboard()) {
    // The reader took the PIN on its own keypad; it travels in the card record.
    password_ = "000000";
    swipeCardFinished();
    return;
  }
  stage_ = Stage::EnteringPin;
  showPasswordView();
}

void TWLSwipingCardViewController::inputPasswordFinished(const std::string& pin) {
  if (stage_ != Stage::EnteringPin) return;
  removePasswordView();
  password_ = pin;
  swipeCardFinished();
}

void TWLSwipingCardViewController::cancelInputPassword() {
  removePasswordView();
  backToParent();
}

void TWLSwipingCardViewController::swipeCardFinished() {
  removeICSwipingView();
  removeSwipingView();
  // On a printing reader the cardholder signs the printed slip instead.
  if (requestOrder_ && requestOrder_->needHandsign() && !swiper_->hasPrinter()) {
    stage_ = Stage::Signing;
    auto signature = std::make_shared<TWLCollectionUserSignatureViewController>();
    signature->setOrderId(requestOrder_->orderId());
    signature->setMerchantId(requestOrder_->merchantId());
    signature->setTotal(std::to_string(requestOrder_->realAmt()));
    signature->setDelegate(weakAs<TWLCollectionUserSignatureViewControllerDelegate>());
    if (auto stack = navigationStack()) stack->push(signature, true);
    return;
  }
  sendRequest();
}

void TWLSwipingCardViewController::userSignatureFinished(const kit::Image& image) {
  if (stage_ != Stage::Signing) return;
  signImage_ = image;
  sendRequest();
}

bool TWLSwipingCardViewController::userSignatureOrderPaid() {
  if (stage_ != Stage::Signing || !requestOrder_) return false;
  // No payment is sent for it: the records tell whether an earlier try paid it.
  outcome_.answeredPaid();
  return true;
}

// --- The request and its answer ----------------------------------------------------

void TWLSwipingCardViewController::sendRequest() {
  stage_ = Stage::Sending;
  showWaitView(kSending);
  if (requestOrder_) {
    // A request that does not go out is told in twlRequestNotSent.
    outcome_.confirm();
    return;
  }
  interface().queryCardBalance({{"application", "BankCardBalance"},
                                {"cardInfo", cardInfo_},
                                {"cardPassword", password_},
                                {"transLogNo", transLogNo_},
                                {"orderId", kNoOrderNumber},
                                {"icData", icData_},
                                {"cardType", cardType_},
                                {"serialNum", serialNum_},
                                {"encodetype", "bankpassword"}});
}

bool TWLSwipingCardViewController::sendCardPay() {
  const TWLModelOrder& order = *requestOrder_;
  return interface().sendCardPay({{"application", "KalvoCardPay"},
                                  {"cardInfo", cardInfo_},
                                  {"cardPassword", password_},
                                  {"icData", icData_},
                                  {"provname", ""},
                                  {"cityname", ""},
                                  {"cardType", cardType_},
                                  {"serialNum", serialNum_},
                                  {"merchantId", order.merchantId()},
                                  {"productId", order.productId()},
                                  {"partnerId", order.partner()},
                                  {"orderAmt", std::to_string(order.orderAmt())},
                                  {"orderId", order.orderId()},
                                  {"transLogNo", transLogNo_},
                                  {"encodetype", "bankpassword"}});
}

bool TWLSwipingCardViewController::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  // A screen that has ended waits for nothing.
  if (isOver()) return true;
  if (purpose == "KalvoCardPay" && stage_ == Stage::Sending) {
    // Nothing went to the service, so nothing was taken: the order may be paid again
    // from the order screen.
    outcome_.refused();
    // Held by the payment gate, whose alert has said why: nothing more is said; refused by
    // it for a reason of its own: that reason.
    fail(twlGateNotSentWords(why, kTWLPaymentNotSentText));
  } else if ((purpose == "BankCardBalance" && stage_ == Stage::Sending) ||
             ((purpose == "GetPublicKey" || purpose == "UpdatePsamid") && stage_ == Stage::LoadingKeys)) {
    // A balance enquiry or the key download that never went out changes nothing: the
    // request layer has told why (no network, or the login left), and the screen goes back
    // without words of its own.
    fail(std::string());
  } else if (purpose == "GetSignSalesSlipInfo" && stage_ == Stage::FetchingSlip) {
    // The money has been taken: without a slip the visit still ends in success.
    hideWaitView();
    paymentSuccessed(kSlipUnavailable);
  } else if (purpose == "GetSignSalesSlipInfo" && stage_ == Stage::CheckingOrder) {
    // Still not known: the person may look again, or leave and look later.
    outcome_.refused();
    hideWaitView();
    twlShowPaymentUnknown([weak = weakAs<TWLSwipingCardViewController>()] {
      if (auto self = weak.lock(); self && self->stage_ == Stage::CheckingOrder) self->outcome_.lookUpNow();
    });
  }
  // Any other request belongs to a stage that is over: nothing waits for it.
  return true;
}

void TWLSwipingCardViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (isOver()) return;
  responseData_ = reply.response;
  if (purpose == "GetSignSalesSlipInfo") {
    if (stage_ == Stage::FetchingSlip) slipReplied(reply);
    if (stage_ == Stage::CheckingOrder) orderLookedUp(reply);
    return;
  }
  const bool expected = ((purpose == "GetPublicKey" || purpose == "UpdatePsamid") && stage_ == Stage::LoadingKeys) ||
                        ((purpose == "KalvoCardPay" || purpose == "BankCardBalance") && stage_ == Stage::Sending);
  if (!expected) return;
  if (purpose == "KalvoCardPay") {
    switch (outcome_.replied(reply)) {
      case TWLOrderPayment::Paid: paymentReplied(); return;
      // The card may have been charged: the service's records tell, not a failure toast.
      case TWLOrderPayment::Unknown: return;
      case TWLOrderPayment::NotPaid: break;
    }
  }
  if (purpose == "BankCardBalance" && twlReplyLost(reply)) {
    balanceNotAnswered();
    return;
  }
  if (respCode() != "0000") {
    hideWaitView();
    fail(respDesc());
    return;
  }
  if (purpose == "GetPublicKey") {
    swiperParametersReplied(reply);
  } else if (purpose == "UpdatePsamid") {
    swiperParametersUpdated();
  } else {
    paymentReplied();
  }
}

bool TWLSwipingCardViewController::chipCard() const { return swiper_ && swiper_->isICType(); }

void TWLSwipingCardViewController::paymentReplied() {
  stage_ = Stage::WritingBack;
  if (!chipCard()) {
    onICResponse();
    return;
  }
  showWaitView(kWritingBack);
  auto it = responseData_.find("icData");
  std::string issuerData = it == responseData_.end() || it->second == "null" ? std::string() : it->second;
  swiper_->secondIssuance(issuerData, respCode());
}

void TWLSwipingCardViewController::onICResponse() {
  if (stage_ != Stage::WritingBack) return;
  hideWaitView();
  if (!requestOrder_) {
    balanceSuccessed();
    return;
  }
  paymentTaken();
}

std::string TWLSwipingCardViewController::chipMessage() const {
  if (chipNotUpdated_) return kICNotUpdated;
  return chipCard() ? kICPaid : "";
}

void TWLSwipingCardViewController::paymentTaken() {
  auto desc = responseData_.find("tradeDesc");
  successfulMessage_ = desc == responseData_.end() ? std::string() : desc->second;
  if (requestOrder_->needHandsign()) {
    stage_ = Stage::FetchingSlip;
    showWaitView();
    interface().fetchSignatureInfoWith(requestOrder_->orderId(), "0");
    return;
  }
  paymentSuccessed();
}

bool TWLSwipingCardViewController::lookUpOrder() {
  stage_ = Stage::CheckingOrder;
  // No card is asked for, and the reader is left alone while the records tell whether
  // the payment went through.
  if (instructionLabel_) instructionLabel_->setText(kCheckingPayment);
  if (instructionImageView_) instructionImageView_->setHidden(true);
  showWaitView(kTWLPaymentCheckingText);
  return interface().fetchSignatureInfoWith(requestOrder_->orderId(), "0");
}

void TWLSwipingCardViewController::orderLookedUp(const XRURLResponse& reply) {
  hideWaitView();
  switch (outcome_.lookedUp(twlOrderPaymentFrom(reply))) {
    case TWLOrderPayment::Paid:
      // The issuer's answer for a chip card was lost with the reply: there is nothing
      // to write back, and the records' slip is the receipt.
      successfulMessage_ = twlPaidFromRecordsText(requestOrder_->realAmt());
      if (requestOrder_->needHandsign()) {
        stage_ = Stage::FetchingSlip;
        slipReplied(reply);
      } else {
        paymentSuccessed();
      }
      return;
    case TWLOrderPayment::NotPaid:
      if (lookingUpFirst_) {
        // Looked up before paying: nothing was taken, so this visit may pay it once.
        lookingUpFirst_ = false;
        offerPayment();
        return;
      }
      fail(kTWLPaymentNotMadeText);
      return;
    case TWLOrderPayment::Unknown:
      // The outcome's alert: look again (lookUpOrder once more), or later.
      return;
  }
}

void TWLSwipingCardViewController::offerPayment() {
  stage_ = Stage::OfferingPayment;
  // The person learns that the earlier attempt took nothing before any card or PIN is
  // asked for.
  if (instructionLabel_) instructionLabel_->setText(kTWLPaymentNotMadeText);
  auto weak = weakAs<TWLSwipingCardViewController>();
  auto alert = kit::Alert::make(kTWLPaymentNotMadeText, kPayNowOffer);
  alert->addButton(kPayNow, kit::DialogButtonStyle::Default, [weak] {
    auto self = weak.lock();
    if (!self || self->stage_ != Stage::OfferingPayment) return;
    self->stage_ = Stage::Created;
    if (self->instructionLabel_) self->instructionLabel_->setText(kInstruction);
    if (self->instructionImageView_) self->instructionImageView_->setHidden(false);
    self->startReader();
  });
  alert->addButton(kPayLater, kit::DialogButtonStyle::Cancel, [weak] {
    if (auto self = weak.lock(); self && self->stage_ == Stage::OfferingPayment) self->backToParent();
  });
  alert->show();
}

void TWLSwipingCardViewController::slipReplied(const XRURLResponse& reply) {
  hideWaitView();
  // The money has been taken: without a slip the visit still ends in success.
  if (respCode() != "0000") {
    paymentSuccessed(kSlipUnavailable);
    return;
  }
  auto rows = resultBeanRows(reply.value("data"));
  if (!rows || rows->empty()) {
    paymentSuccessed(kSlipUnavailable);
    return;
  }
  TWLModelTransaction slip = TWLModelTransaction::transactionWithInfo(rows->front());
  // Looked up before the reader was used, there is no reader to print on.
  if (swiper_ && swiper_->hasPrinter())
    printSlip(slip);
  else
    showReceipt(slip);
}

void TWLSwipingCardViewController::printSlip(const TWLModelTransaction& slip) {
  std::vector<std::string> lines = salesSlipLines(slip);
  if (lines.empty() || (lines.size() == 1 && lines.front().empty())) {
    paymentSuccessed();
    return;
  }
  stage_ = Stage::Printing;
  showWaitView(kPrinting);
  swiper_->print(lines);
}

void TWLSwipingCardViewController::onPrintFinished() {
  if (stage_ != Stage::Printing) return;
  hideWaitView();
  paymentSuccessed();
}

// --- The end of a visit ------------------------------------------------------------

void TWLSwipingCardViewController::paymentSuccessed(const std::string& slipNotice) {
  stage_ = Stage::Finished;
  const std::string chipMessage = this->chipMessage();
  closeReader();
  const TWLScreenRegistry& screens = TWLScreenRegistry::current();
  std::shared_ptr<kit::Screen> next;
  if (strFlag_ == kInvestmentCardPayFlag) {
    next = screens.make(kTWLScreenInvestmentSuccess, "0");
  } else if (strFlag_ == kBuyVossanGoodsFlag) {
    next = screens.make(kTWLScreenPayFinish);
  } else {
    // The success screen shows the chip-card message as a toast of its own, which would
    // hide the slip notice: it carries both.
    next = screens.make(kTWLScreenPaymentCompletion, successfulMessage_,
                        slipNotice.empty() || chipMessage.empty() ? chipMessage : slipNotice + "，" + chipMessage,
                        paySuccessfulType_);
  }
  if (auto stack = navigationStack(); stack && next) stack->push(next, true);
  if (!slipNotice.empty()) showToast(slipNotice);
}

void TWLSwipingCardViewController::showReceipt(const TWLModelTransaction& slip) {
  stage_ = Stage::Finished;
  const std::string chipMessage = this->chipMessage();
  closeReader();
  auto receipt = std::make_shared<TWLCollectionSignedPurchaseViewController>();
  receipt->setSignedPurchaseType("0");
  receipt->setShowBottomMenu(true);
  receipt->setSignImage(signImage_);
  receipt->setTransaction(slip);
  receipt->setIcTransactionCompletedMessage(chipMessage);
  receipt->setPaySuccessfulType(paySuccessfulType_);
  if (auto stack = navigationStack()) stack->push(receipt, true);
}

void TWLSwipingCardViewController::balanceSuccessed() {
  stage_ = Stage::Finished;
  const std::string message = chipCard() ? kICQueried : "";
  closeReader();
  auto balance = responseData_.find("balance");
  if (auto d = delegate()) d->paymentSuccessed(balance == responseData_.end() ? std::string() : balance->second, message);
  leave(true);
}

void TWLSwipingCardViewController::closeReader() {
  if (!swiper_ || readerClosed_) return;
  readerClosed_ = true;
  swiper_->closeDevice();
}

void TWLSwipingCardViewController::backToParent() {
  if (hasBacked_) return;
  hasBacked_ = true;
  if (stage_ != Stage::Finished) stage_ = Stage::GoneBack;
  if (backTimer_) backTimer_->invalidate();
  removeAllPromptViews();
  hideWaitView();
  closeReader();
  // The balance screen's flow leaves with the screen that opened this one.
  const bool fromBalance =
      TWLScreenRegistry::current().plays(dynamic_cast<const kit::Screen*>(delegate().get()), kTWLScreenAccountBalance);
  leave(false, fromBalance ? 1 : 0);
}

void TWLSwipingCardViewController::leave(bool animated, int below) {
  auto stack = navigationStack();
  if (!stack) return;
  const auto& screens = stack->screens();
  std::ptrdiff_t at = -1;
  for (std::size_t i = 0; i < screens.size(); ++i)
    if (screens[i].get() == this) at = static_cast<std::ptrdiff_t>(i);
  if (at <= 0) return;
  std::ptrdiff_t target = at - 1 - below;
  if (target < 0) target = at - 1;
  // This screen may be running its last call: it is released on the next turn.
  auto self = shared_from_this();
  stack->popTo(*screens[static_cast<std::size_t>(target)], animated);
  kit::dispatchToMain([self] {});
}

// --- Failures ----------------------------------------------------------------------

void TWLSwipingCardViewController::fail(const std::string& text) {
  if (isOver()) return;
  stage_ = Stage::Failed;
  removeAllPromptViews();
  hideWaitView();
  // A reader's code that carries no text of its own ends the payment without a toast. The
  // toast lies on this screen's view, so it goes with the screen.
  if (!text.empty()) showToast(*view(), text);
  backTimer_ = kit::Timer::singleShot<TWLSwipingCardViewController>(
      kit::seconds(kBackDelaySeconds), weakAs<TWLSwipingCardViewController>(),
      [](TWLSwipingCardViewController& s) { s.backToParent(); });
}

void TWLSwipingCardViewController::balanceNotAnswered() {
  // The request layer has no words for a reply that never came: the person is told in an
  // alert that stays until read, and leaves as after any failed enquiry.
  stage_ = Stage::Failed;
  removeAllPromptViews();
  hideWaitView();
  auto weak = weakAs<TWLSwipingCardViewController>();
  auto alert = kit::Alert::make(kBalanceNotAnsweredTitle, kBalanceNotAnsweredMessage);
  alert->addButton("确定", kit::DialogButtonStyle::Cancel, [weak] {
    if (auto self = weak.lock()) self->backToParent();
  });
  alert->show();
}

void TWLSwipingCardViewController::showMessage(const std::string& text) {
  switch (stage_) {
    case Stage::Printing:
      // The money has been taken: the slip is lost, the payment is not.
      hideWaitView();
      paymentSuccessed(kSlipNotPrinted);
      return;
    case Stage::WritingBack:
      // The chip card did not take the issuer's answer (or never heard it). A balance
      // enquiry ends there, in the reader's words; a payment the service has taken stays
      // made, and the cardholder is told the chip was not updated.
      if (!requestOrder_) {
        fail(text);
        return;
      }
      hideWaitView();
      chipNotUpdated_ = true;
      paymentTaken();
      return;
    default:
      if (readerIdle()) return;
      fail(text);
  }
}

void TWLSwipingCardViewController::readerUnplugged() {
  // While the request is out, writing back or printing, the failure the reader itself
  // reports (if any) decides; before, pulling the reader out cancels.
  if (readerIdle() || stage_ == Stage::WritingBack || stage_ == Stage::Printing) return;
  fail(kUserCancelled);
}

void TWLSwipingCardViewController::cancelSwipe() { fail(kUserCancelled); }

void TWLSwipingCardViewController::showICMessage(const std::string& text) {
  if (isOver()) return;
  // From now on a tap on the cover no longer cancels the read.
  if (coverView_) coverView_->removeTapAction();
  showToast(text, kICMessageSeconds);
}

}  // namespace tarnwel
