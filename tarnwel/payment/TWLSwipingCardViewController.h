#pragma once
// The card-payment screen: the one screen through which a bank card is used on a card
// reader. Service screens push it to pay an order by card ("KalvoCardPay"), to ask a
// card's balance (no order: "BankCardBalance", the balance goes to the delegate) or to
// read a card number (linkSource kTWLGetCardNo: the number goes to the delegate,
// nothing is sent).
//
// The flow: find the reader (audio jack, or a Bluetooth reader the user picks), load
// the chip-card keys into a chip reader, wait for the card, take the PIN on the PIN pad
// (readers with a keypad take it themselves), collect the cardholder's signature when
// the order needs one and the reader cannot print, send the request, write the issuer's
// answer back to a chip card, print the slip (printing readers) or show the electronic
// receipt, and open the success screen. Every failure shows its text as a toast and the
// screen goes back 1.5 seconds later; after the money has been taken, a chip card that
// does not take the issuer's answer, or a slip that cannot be fetched or printed, does
// not stop the way to the success screen: it is told there. When the payment's
// reply is lost, the order is looked up in the service's records (TWLPaymentOutcome.h)
// and the visit ends as paid or not paid; an order whose outcome an earlier visit left
// not known is looked up before the reader is used, and paid only when the records
// show no payment. A request that never went out ends the visit with what it means:
// a payment not sent took nothing, a look-up not sent leaves the outcome not known
// and offers to look again.
//
// The reader's events reach the screen on the main thread (TWLMainThreadSwipeDelegate).
#include "reader/frontend/VexraSwipe.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/models/TWLModelTransaction.h"
#include "tarnwel/payment/TWLCollectionUserSignatureViewController.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/screen/TWLScreenRoles.h"
#include "tarnwel/screen/TWLSwipingCardViewControllerDelegate.h"

#include "kit/core/NotificationCenter.h"
#include "kit/gfx/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class ImageView;
class Label;
class Timer;
}  // namespace kit

namespace tarnwel {

class TWLDimmedCover;
class TWLMainThreadSwipeDelegate;
class TWLPasswordPadView;
class TWLSwipePromptView;
class TWLSwipeProgressView;

class TWLSwipingCardViewController final : public TWLBaseViewController,
                                           public reader::VexraSwipeDelegate,
                                           public TWLCollectionUserSignatureViewControllerDelegate {
public:
  // strFlag values that choose the success screen: the investment success screen, the
  // partner-shop payment-finished screen; any other: the transaction-success screen.
  static constexpr const char* kInvestmentCardPayFlag = "kTWLPaySuccessfulTypeInvestmentCardPay";
  static constexpr const char* kBuyVossanGoodsFlag = "BuyVossanGoods";

  // Texts of the screen.
  static constexpr const char* kInstruction =
      "请将POS机连接至手机音频接口\r\n或开启手机蓝牙连接到终端\r\n并在POS机上完成刷卡...";
  static constexpr const char* kChecking = "检测中,请稍等...";
  static constexpr const char* kConnecting = "连接中,请稍等...";
  static constexpr const char* kOperating = "操作中, 请稍等...";
  static constexpr const char* kSending = "请求中,请稍等...";
  static constexpr const char* kWritingBack = "数据回写中，请稍等...";
  static constexpr const char* kPrinting = "打印中，请稍等...";
  static constexpr const char* kNoDevice = "没有检测到匹配的设备.";
  static constexpr const char* kUserCancelled = "用户取消刷卡";
  static constexpr const char* kICPaid = "交易成功，请移出卡片！";
  static constexpr const char* kICQueried = "查询成功，请移出卡片！";
  // A balance enquiry whose reply never came: no balance is known, and nothing changed.
  static constexpr const char* kBalanceNotAnsweredTitle = "余额查询失败";
  static constexpr const char* kBalanceNotAnsweredMessage = "未收到银行应答，未能查到卡内余额，请稍后再次查询。";
  // The payment went through, but the issuer's answer never reached the chip card.
  static constexpr const char* kICNotUpdated = "交易成功，IC卡数据未能写回，请移出卡片！";
  // The payment's outcome is being looked up in the service's records.
  static constexpr const char* kCheckingPayment = "正在确认支付结果，请勿重复支付";
  // The records show the order unpaid (looked up before the reader): the alert titled
  // kTWLPaymentNotMadeText offers to pay it by card now, or to leave.
  static constexpr const char* kPayNowOffer = "暂未查到上次付款，可以重新刷卡支付本订单，同一订单只会扣款一次。";
  static constexpr const char* kPayNow = "继续支付";
  static constexpr const char* kPayLater = "取消";
  // After the money was taken: the slip could not be printed, or not be fetched.
  static constexpr const char* kSlipNotPrinted = "签购单打印失败";
  static constexpr const char* kSlipUnavailable = "签购单获取失败";
  // The order number the reader gets when there is no order (or it has no number).
  static constexpr const char* kNoOrderNumber = "0000000000000000";
  static constexpr double kBackDelaySeconds = 1.5;
  static constexpr double kICMessageSeconds = 6;

  enum class Stage {
    Created,
    Detecting,
    ChoosingReader,
    LoadingKeys,
    WaitingForCard,
    EnteringPin,
    Signing,
    Sending,
    CheckingOrder,  // the payment's reply was lost: the order is looked up in the records
    OfferingPayment,  // looked up first, nothing was taken: the person may pay it now
    WritingBack,
    FetchingSlip,
    Printing,
    Finished,  // success screen or receipt pushed, or the delegate told
    Failed,    // the failure's toast shows; back soon
    GoneBack,
  };

  TWLSwipingCardViewController();
  ~TWLSwipingCardViewController() override;

  // Set by the caller before the push.
  // The order to pay; none asks the card's balance.
  const std::optional<TWLModelOrder>& requestOrder() const { return requestOrder_; }
  void setRequestOrder(std::optional<TWLModelOrder> order);
  const std::string& linkSource() const { return linkSource_; }
  void setLinkSource(std::string value) { linkSource_ = std::move(value); }
  // Chooses the success screen.
  const std::string& strFlag() const { return strFlag_; }
  void setStrFlag(std::string value) { strFlag_ = std::move(value); }
  // 0 ordinary, 1 credit-card authentication fee, 2 back to the credit-card payment page.
  int paySuccessfulType() const { return paySuccessfulType_; }
  void setPaySuccessfulType(int value) { paySuccessfulType_ = value; }
  void setDelegate(std::weak_ptr<TWLSwipingCardViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TWLSwipingCardViewControllerDelegate> delegate() const { return delegate_.lock(); }
  // Another area's screen that asked for a card number by role; told after the delegate.
  void setCardNumberDelegate(std::weak_ptr<TWLCardNumberDelegate> delegate) { cardNumberDelegate_ = std::move(delegate); }
  // The mark of the page the payment came from: kept as the caller set it, read by nothing.
  const std::string& toNextPageMarkStr() const { return toNextPageMarkStr_; }
  void setToNextPageMarkStr(std::string value) { toNextPageMarkStr_ = std::move(value); }

  // Working state.
  Stage stage() const { return stage_; }
  // The trace number of this visit; empty until the reader is prepared.
  const std::string& transLogNo() const { return transLogNo_; }
  // The order number the reader was given.
  const std::string& readerOrderNo() const { return readerOrderNo_; }
  const std::shared_ptr<reader::VexraSwipe>& swiper() const { return swiper_; }
  const std::vector<std::string>& blueToothDevices() const { return blueToothDevices_; }
  const std::optional<kit::Image>& signImage() const { return signImage_; }
  const std::string& successfulMessage() const { return successfulMessage_; }

  // The views over the key window (none while not shown).
  const std::shared_ptr<TWLDimmedCover>& coverView() const { return coverView_; }
  const std::shared_ptr<TWLSwipePromptView>& swipingView() const { return swipingView_; }
  const std::shared_ptr<TWLSwipePromptView>& icSwipingView() const { return icSwipingView_; }
  const std::shared_ptr<TWLDimmedCover>& coverProgressView() const { return coverProgressView_; }
  const std::shared_ptr<TWLSwipeProgressView>& swipeProgressView() const { return swipeProgressView_; }
  const std::shared_ptr<TWLPasswordPadView>& inputPasswordView() const { return inputPasswordView_; }
  const std::shared_ptr<kit::Label>& instructionLabel() const { return instructionLabel_; }

  // Goes back once: closes the reader and leaves (two screens when the balance
  // screen asked), without animation.
  void backToParent() override;

  // The reader's events (main thread).
  void showMessage(const std::string& text) override;
  void onGetSwiperKsnCompleted() override;
  void onBlueToothSearchCompleted(const std::vector<std::string>& names) override;
  void onSwipeCardCompleted(const std::string& cardInfo, const std::string& icData, const std::string& cardType,
                            const std::string& serialNum) override;
  void onICResponse() override;
  void onPrintFinished() override;
  void onStartUpdateTerminalParameters() override;
  void onLoadParamProgress(float progress) override;
  void onUploadParamFinished() override;
  void showICMessage(const std::string& text) override;

  // The signature screen's answer.
  void userSignatureFinished(const kit::Image& image) override;
  // The signature was refused as the order is paid already: the order is looked up and
  // the visit ends as paid (receipt and slip) or not paid, as the records say.
  bool userSignatureOrderPaid() override;

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;
  // What is known of the order's payment.
  const TWLUnknownOutcome& outcome() const { return outcome_; }

  // The prompts (TWLSwipingCardPrompts.cpp).
  void showSwipingView();
  void showICSwipingView();
  void showProgressView();
  void showPasswordView();
  void removeSwipingView();
  void removeICSwipingView();
  void removeSwipeProgressView();
  void removePasswordView();
  // The PIN pad's buttons.
  void inputPasswordFinished(const std::string& pin);
  void cancelInputPassword();
  // A tap on the cover around a prompt.
  void cancelSwipe();

protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

private:
  bool isCardNoMode() const { return linkSource_ == kTWLGetCardNo; }
  // Leaves through the failure path: toast, back 1.5 seconds later.
  void fail(const std::string& text);
  void balanceNotAnswered();
  bool isOver() const { return stage_ == Stage::Finished || stage_ == Stage::Failed || stage_ == Stage::GoneBack; }
  // The reader is idle while the request is out or the slip is fetched: its failures
  // (a dropped link, the reader pulled out) cannot undo the payment then, and the
  // request's answer decides how the visit ends. While the payment is offered the
  // reader has not been started yet.
  bool readerIdle() const {
    return stage_ == Stage::Sending || stage_ == Stage::CheckingOrder || stage_ == Stage::FetchingSlip ||
           stage_ == Stage::OfferingPayment;
  }
  // Looks the order up in the records (after a lost payment reply, or before the
  // reader when an earlier visit left the outcome not known); false when not sent.
  bool lookUpOrder();
  // Ends as paid, not paid (or, looked up first, offers the payment), or (while the
  // records cannot be reached) with the offer to look again.
  void orderLookedUp(const XRURLResponse& reply);
  // Looked up first and nothing was taken: says so, and pays by card only once the
  // person chooses to (the reader starts then), or leaves.
  void offerPayment();
  bool sendCardPay();
  void readerUnplugged();

  // The flow.
  void startReader();
  void prepareReader();
  void checkDevice();
  void chooseBlueToothDevice(int index);
  void startRead();
  void swipeCardFinished();
  void sendRequest();
  void paymentReplied();
  void slipReplied(const XRURLResponse& reply);
  void printSlip(const TWLModelTransaction& slip);
  // The payment is done: close the reader and open the success screen; a slip notice,
  // when given, is shown as a toast over it.
  void paymentSuccessed(const std::string& slipNotice = {});
  void showReceipt(const TWLModelTransaction& slip);
  void balanceSuccessed();
  void closeReader();
  // Pops this screen (and, with `below`, that many screens under it).
  void leave(bool animated, int below = 0);
  bool chipCard() const;
  // What the end of a paid visit tells the cardholder about the chip card: taken, not
  // updated, or nothing (a stripe card).
  std::string chipMessage() const;
  // The payment went through: the chip write-back (if any) is over, one way or the other.
  void paymentTaken();

  // The chip-key download (TWLSwipingCardKeyDownload.cpp).
  void requestSwiperParameters();
  void swiperParametersReplied(const XRURLResponse& reply);
  void swiperParametersUpdated();

  void removeAllPromptViews();

  std::optional<TWLModelOrder> requestOrder_;
  std::string linkSource_;
  std::string strFlag_;
  int paySuccessfulType_ = 0;
  std::weak_ptr<TWLSwipingCardViewControllerDelegate> delegate_;
  std::weak_ptr<TWLCardNumberDelegate> cardNumberDelegate_;
  std::string toNextPageMarkStr_;

  Stage stage_ = Stage::Created;
  TWLUnknownOutcome outcome_;
  // The order is being looked up before the reader is used.
  bool lookingUpFirst_ = false;
  std::shared_ptr<reader::VexraSwipe> swiper_;
  std::shared_ptr<TWLMainThreadSwipeDelegate> swiperEvents_;
  std::string readerOrderNo_;
  std::string transLogNo_;
  std::string cardInfo_, icData_, cardType_, serialNum_;
  std::string password_;
  std::optional<kit::Image> signImage_;
  Dictionary responseData_;
  std::string successfulMessage_;
  std::vector<std::string> blueToothDevices_;
  bool isCheckingDevice_ = false;
  bool isNeedCheckDevice_ = false;
  bool hasBacked_ = false;
  bool readerClosed_ = false;
  // The write-back to the chip card failed after the service had taken the money.
  bool chipNotUpdated_ = false;
  kit::ObserverId unplugObserver_ = 0;
  std::shared_ptr<kit::Timer> backTimer_;

  std::shared_ptr<kit::Label> instructionLabel_;
  std::shared_ptr<kit::ImageView> instructionImageView_;
  std::shared_ptr<TWLDimmedCover> coverView_;
  std::shared_ptr<TWLSwipePromptView> swipingView_;
  std::shared_ptr<TWLSwipePromptView> icSwipingView_;
  std::shared_ptr<TWLDimmedCover> coverProgressView_;
  std::shared_ptr<TWLSwipeProgressView> swipeProgressView_;
  std::shared_ptr<TWLPasswordPadView> inputPasswordView_;
};

}  // namespace tarnwel
