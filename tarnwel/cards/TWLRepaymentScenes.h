#pragma once
// Credit-card repayment and bank transfer: twin screens, one implementation each over
// the kind's table of differences (TWLRepaymentKind). The card list ("GetBindCardList",
// delete by swiping), adding a card (bound with "BindCreditCard"; the repayment asks the
// card's bank first, the transfer has the user confirm the payee), the amount screen
// with the two fee tiers of "GetRepaymentFees" (the fast tier asks the holder's identity
// digits once per card; amounts above the tier's check limit go through the SMS check),
// the SMS check with its resend countdown, and the order confirmation, paid by card.
//
// A binding whose answer is lost may have been made: the add screen goes back to the
// card list, which asks for the cards again and then says what it shows (bound, or not
// known while it may still arrive) (TWLListChangeInDoubt); the binding is kept as not known until
// the list shows it or it can no longer arrive, and while a write of the list is not
// known, the next binding looks the list up first (TWLCardWrites). An identity check (a binding with the
// holder's digits) whose answer is lost is looked up in the card list, where a checked
// card carries its digits, before anything is asked or sent again (TWLUnknownOutcome).
//
// A repayment may start from the card-manager web app, which hands its own record of the
// card over (creditCardRepaymentSource 1, creditCardInfoFromManagement): the record's
// amount fills the amount field, and the order screen tells the service the web app's
// order number with the new order's before the card payment, when the card number it
// shows (masked) ends with the web app's number for the card. An amount that goes
// through the SMS check leaves the hand-over behind: that order is paid without telling.
//
// A payment left not known before, of any kind, is the payment gate's to look up and tell
// when the order's "确认支付" is tapped, before the card and PIN are asked for.
#include "kit/ui/TableView.h"
#include "tarnwel/cards/TWLRepaymentPanels.h"
#include "tarnwel/controls/TLSwipeForOptionsCell.h"
#include "tarnwel/controls/TWLCardNumberField.h"
#include "tarnwel/controls/TWLHelpSidePanel.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/screen/TWLBaseOrderViewController.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/screen/TWLScreenRoles.h"
#include "tarnwel/service/Fields.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
class TextField;
class View;
}  // namespace kit

namespace tarnwel {

class TWLInterface;
class TWLMoneyTextField;
class TWLVerificationCodeCountdown;

// The card dictionary handed from screen to screen (`cardNo`, `bankName`, `issUsers`,
// `bankId`, `cardHolderName`, `customerPid`; before the SMS check also `amount`,
// `payType`, `merchantId`, `productId`).
using TWLRepaymentCardInfo = std::map<std::string, std::string>;

// What tells the repayment screens from the transfer screens.
struct TWLRepaymentKind {
  bool repayment;
  const char* title;
  const char* addTitle;
  const char* welcomeImage;
  const char* helpPageId;
  const char* tradeCode;
  const char* numberPlaceholder;
  const char* namePlaceholder;
  const char* feeFlag;
  const char* fastName;
  const char* ordinaryName;
  const char* amountCaption;
  const char* amountPlaceholder;
  const char* overLimitText;
  // Put before the reply's text when the tiers cannot be had; "" for none.
  const char* feeFailurePrefix;
};

inline constexpr TWLRepaymentKind kTWLRepaymentKind{
    true,        "信用卡还款", "添加信用卡", "service_creditcard_welcome", "CreditCardPayment.PaymentInfo",
    "01",        "请输入信用卡卡号或刷卡获取", "请输入持卡人姓名", "10", "即时还款", "随心还款", "还款金额",
    "请输入还款金额", "还款金额不能超过最高还款额", ""};
inline constexpr TWLRepaymentKind kTWLTransferKind{
    false,       "转账汇款", "添加银行卡", "service_transfer_welcome", "Transfer.TransferInfo",
    "02",        "请输入收款账号或刷卡识别", "请输入收款人姓名", "11", "超级转账", "普通转账", "转账金额",
    "请输入转账金额", "转账金额不能超过最高限额", "获取转账汇款额度信息失败!"};

inline constexpr const char* kTWLRepaymentBindMerchantId = "0002000030";

// The fee of an order as the order screens show it: "免手续费" for none, else "%.2f元".
std::string twlRepaymentFeeText(int64_t realAmt, int64_t orderAmt);
// The web app's record of the card (a JSON object) as texts; empty for anything else.
Dictionary twlCardManagerRecord(const std::string& json);

// ---- Card lists

class TWLRepaymentCardListScene : public TWLBaseViewController,
                                  public kit::TableDataSource,
                                  public kit::TableDelegate,
                                  public TLSwipeForOptionsCellDelegate {
public:
  static constexpr double kRowHeight = 60;

  explicit TWLRepaymentCardListScene(const TWLRepaymentKind& kind);

  const TWLRepaymentKind& kind() const { return kind_; }
  // Each card a row of its own, handed itself to the amount screen.
  const std::vector<std::shared_ptr<TWLRepaymentCardInfo>>& bankList() const { return bankList_; }
  const std::shared_ptr<kit::TableView>& list() const { return list_; }
  const std::shared_ptr<kit::ImageView>& tipsImage() const { return tipsImg_; }
  // The note above the list of a binding not known that the list does not show yet.
  const std::shared_ptr<kit::View>& listNote() const { return listNote_; }
  const std::shared_ptr<kit::Button>& addButton() const { return addBt_; }
  const std::shared_ptr<TWLHelpSidePanel>& helpPanel() const { return helpPanel_; }

  // Asks the service for the cards again; false when the request did not go out.
  bool fetchCards();
  // A card's binding whose answer was lost, on the add screen above: the list, asked
  // again as it comes back into view, shows whether the card was bound, and once it
  // answers the person is told that the binding's result is not known.
  void bindingLost() { changes_.awaitList(TWLListChangeInDoubt::kCardBinding); }
  void addClicked();
  // Opens the amount screen for the card at the index.
  void openCard(size_t index);
  void rightMenuClicked() override { helpPanel_->toggle(); }

  void cellDidSelect(TLSwipeForOptionsCell& cell) override;
  void cellDidSelectDelete(TLSwipeForOptionsCell& cell) override;
  void cellDidSelectBind(TLSwipeForOptionsCell&) override {}

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  // A deletion that will get no reply leaves the list free for the next one; a list
  // that was not asked is the list's answer to a change in doubt.
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;

  int numberOfSections(kit::TableView&) override { return static_cast<int>(bankList_.size()); }
  int numberOfRows(kit::TableView&, int) override { return 1; }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return kRowHeight; }
  double heightForHeader(kit::TableView&, int section) override { return section == 0 ? 28 : 15; }
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, int) override;
  double heightForFooter(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForFooter(kit::TableView& table, int section) override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

private:
  void deleteCard(const std::string& cardNo);
  void showTips(bool shown);

  // Where the rows start under the top bar.
  static constexpr double kListTop = 65;

  const TWLRepaymentKind& kind_;
  std::vector<std::shared_ptr<TWLRepaymentCardInfo>> bankList_;
  std::shared_ptr<kit::TableView> list_;
  std::shared_ptr<kit::ImageView> tipsImg_;
  std::shared_ptr<kit::View> listNote_;
  std::shared_ptr<kit::Button> addBt_;
  std::shared_ptr<TWLHelpSidePanel> helpPanel_ =
      std::make_shared<TWLHelpSidePanel>(TWLHelpSidePanel::CoverTap::Closes, TWLHelpSidePanel::Form::Animated);
  // The card whose deletion is on its way: its reply removes this card wherever it is.
  std::optional<std::string> deletingCardNo_;
  // The list's writes (deletions here, bindings and identity checks on the screens
  // above): a lost one told once the list answers, and kept until the list shows what
  // became of it (TWLCardWrites).
  // What the line under a card's row says, if anything.
  std::optional<std::string> rowNote(int section) const;
  TWLListChangeInDoubt changes_{TWLListChangeInDoubt::kCards};
};

class TWLCreditCardRepayment_Scene_Home final : public TWLRepaymentCardListScene {
public:
  TWLCreditCardRepayment_Scene_Home() : TWLRepaymentCardListScene(kTWLRepaymentKind) {}
};

class TWLTransfer_Scene_Home final : public TWLRepaymentCardListScene {
public:
  TWLTransfer_Scene_Home() : TWLRepaymentCardListScene(kTWLTransferKind) {}
};

// ---- Adding a card

class TWLRepaymentAddCardScene : public TWLBaseViewController,
                                 public TWLCardNumberDelegate,
                                 public MyConfirmPanel_Delegate {
public:
  explicit TWLRepaymentAddCardScene(const TWLRepaymentKind& kind);

  // Card-manager hand-over (repayment only); set before the view loads.
  int creditCardRepaymentSource = 0;
  // The web app's record of the card, as it handed it over (JSON object text).
  std::string creditCardInfoFromManagement;

  const TWLRepaymentKind& kind() const { return kind_; }
  const std::shared_ptr<kit::TextField>& cardNoTextField() const { return cardNoTextField_; }
  const std::shared_ptr<kit::TextField>& cardOwnerTextField() const { return cardOwnerTextField_; }
  const std::shared_ptr<kit::Button>& nextButton() const { return nextButton_; }
  const std::shared_ptr<kit::ImageView>& readerButton() const { return readerButton_; }
  const std::shared_ptr<TWLCardNumberFieldDelegate>& numberDelegate() const { return numberDelegate_; }
  const std::shared_ptr<MyConfirmPanel>& confirmPanel() const { return confirmPanel_; }
  const TWLRepaymentCardInfo& cardInfo() const { return cardInfo_; }
  // A query or a binding is on its way: Next takes no tap.
  bool busy() const { return busy_; }

  void confirmClicked();
  void swipeCard();
  void changeNextButtonBackground();
  void onGetCardNoCompleted(const std::string& cardNo) override;
  void delegateMethods_MyConfirmPanel_confirm() override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  // A query or binding that will get no reply gives Next back.
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;

protected:
  void viewDidLoad() override;

private:
  void bind();
  void sendBinding();
  bool askCardList();
  void setBusy(bool busy);
  // The binding's answer was lost: back to the card list, which tells.
  void bindingLost();

  const TWLRepaymentKind& kind_;
  std::shared_ptr<kit::TextField> cardNoTextField_;
  std::shared_ptr<kit::TextField> cardOwnerTextField_;
  std::shared_ptr<kit::Button> nextButton_;
  std::shared_ptr<kit::ImageView> readerButton_;
  std::shared_ptr<TWLCardNumberFieldDelegate> numberDelegate_ = std::make_shared<TWLCardNumberFieldDelegate>();
  std::shared_ptr<MyConfirmPanel> confirmPanel_;
  TWLRepaymentCardInfo cardInfo_;
  // The number and name as Next took them: what is queried, confirmed and bound.
  std::string takenCardNo_;
  std::string takenName_;
  bool busy_ = false;
  // The binding on its way: its kept item. The binding is a write of the kind's card
  // list (TWLCardWrites), which goes only once no write of that list is open.
  std::string bindingItem_;
  std::unique_ptr<TWLListWrites> writes_;
};

class TWLCreditCardRepayment_Scene_AddCard final : public TWLRepaymentAddCardScene {
public:
  TWLCreditCardRepayment_Scene_AddCard() : TWLRepaymentAddCardScene(kTWLRepaymentKind) {}
};

class TWLTransfer_Scene_AddCard final : public TWLRepaymentAddCardScene {
public:
  TWLTransfer_Scene_AddCard() : TWLRepaymentAddCardScene(kTWLTransferKind) {}
};

// ---- Amount

class TWLRepaymentAmountScene : public TWLBaseViewController, public MyIdentityPanel_Delegate {
public:
  // An identity check whose answer was lost: the wait view while the card list is asked,
  // the alert while it cannot tell, and the toast when the list shows no check.
  static constexpr const char* kIdentityCheckingText = "身份验证结果未知，正在查询...";
  static constexpr const char* kIdentityUnknownTitle = "身份验证结果未知";
  static constexpr const char* kIdentityUnknownMessage = "暂时无法确认身份信息是否已验证，请稍后重新查询。";
  static constexpr const char* kIdentityNotCheckedText = "身份验证未完成，请重新输入身份证后六位";

  explicit TWLRepaymentAmountScene(const TWLRepaymentKind& kind);

  // The card: a list's row itself, so that what this screen writes into it (the holder's
  // checked identity, the amount and ids ordered) stays with the list's card; or a card
  // of its own.
  void setCardInfo(std::shared_ptr<TWLRepaymentCardInfo> card) { cardInfo_ = std::move(card); }
  void setCardInfo(TWLRepaymentCardInfo card) { cardInfo_ = std::make_shared<TWLRepaymentCardInfo>(std::move(card)); }
  const TWLRepaymentCardInfo& cardInfo() const { return *cardInfo_; }
  // Card-manager hand-over (repayment only).
  int creditCardRepaymentSource = 0;
  std::string creditCardInfoFromManagement;

  const TWLRepaymentKind& kind() const { return kind_; }
  int payType() const { return payType_; }
  const std::vector<Dictionary>& limitArray() const { return limitArray_; }
  int64_t topLimit() const { return topLimit_; }
  const std::shared_ptr<TWLMoneyTextField>& amountField() const { return amountField_; }
  const std::shared_ptr<kit::Label>& limitLabel() const { return limitLabel_; }
  const std::shared_ptr<kit::Label>& tierLabel() const { return tierLabel_; }
  const std::shared_ptr<kit::Label>& bankLabel() const { return bankLabel_; }
  const std::shared_ptr<kit::Button>& kindButton(int tag) const { return tag == 0 ? fastButton_ : ordinaryButton_; }
  const std::shared_ptr<kit::Button>& nextButton() const { return nextButton_; }
  const std::shared_ptr<MyIdentityPanel>& identityPanel() const { return identityPanel_; }
  const std::shared_ptr<MyCheckCardPanel>& checkCardPanel() const { return checkCardPanel_; }
  const std::shared_ptr<TWLHelpSidePanel>& helpPanel() const { return helpPanel_; }
  const std::optional<TWLModelOrder>& requestOrder() const { return requestOrder_; }
  // The identity check of the card (a binding with the holder's digits) and what is known
  // of its outcome.
  const TWLUnknownOutcome& identityCheck() const { return identity_; }

  void payTypeClicked(int tag);
  void changeNextButtonBackground();
  void confirmClicked();
  void tipsClicked();
  void rightMenuClicked() override { helpPanel_->toggle(); }
  void backToParent() override;
  void delegateMethods_MyIdentityPanel_confirm(const std::string& text) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  // The tier of the chosen kind among two known ones; nullptr otherwise.
  const Dictionary* chosenTier() const;
  void showTierTexts();
  void refreshHeader();
  // Asks for the fee tiers.
  void fetchFees();
  // After the identity check or straight from Next: the SMS check above the check
  // limit (once the payment gate has let it through), else the order.
  void proceed(int64_t amount);
  // Opens the SMS check for the amount.
  void openVerify(int64_t amount);
  void orderRequest(int64_t amount);
  void pushOrderScreen(const XRURLResponse& reply);
  // The card list's answer to the look-up of an identity check in doubt.
  void identityLookedUp(const XRURLResponse& reply);

  const TWLRepaymentKind& kind_;
  std::shared_ptr<TWLRepaymentCardInfo> cardInfo_ = std::make_shared<TWLRepaymentCardInfo>();
  int payType_ = 0;
  std::vector<Dictionary> limitArray_;
  int64_t topLimit_ = 0;
  std::string merchantId_;
  std::string productId_;
  std::string identStr_;
  std::optional<TWLModelOrder> requestOrder_;
  std::shared_ptr<kit::ImageView> bankIcon_;
  std::shared_ptr<kit::Label> bankLabel_;
  std::shared_ptr<kit::Label> tailLabel_;
  std::shared_ptr<kit::Label> holderLabel_;
  std::shared_ptr<TWLMoneyTextField> amountField_;
  std::shared_ptr<kit::Label> limitLabel_;
  std::shared_ptr<kit::Label> tierLabel_;
  std::shared_ptr<kit::Button> fastButton_;
  std::shared_ptr<kit::Button> ordinaryButton_;
  std::shared_ptr<kit::Button> nextButton_;
  std::shared_ptr<MyIdentityPanel> identityPanel_;
  std::shared_ptr<MyCheckCardPanel> checkCardPanel_;
  std::shared_ptr<TWLHelpSidePanel> helpPanel_ =
      std::make_shared<TWLHelpSidePanel>(TWLHelpSidePanel::CoverTap::Closes, TWLHelpSidePanel::Form::Animated);
  // The identity check: "done" once the service holds the digits for the card.
  TWLUnknownOutcome identity_{TWLOutcomeTexts{kIdentityUnknownTitle, kIdentityUnknownMessage}};
  // The payment gate is looking an earlier payment up before the SMS check opens.
  bool clearing_ = false;
};

class TWLCreditCardRepayment_Scene_Repayment final : public TWLRepaymentAmountScene {
public:
  TWLCreditCardRepayment_Scene_Repayment() : TWLRepaymentAmountScene(kTWLRepaymentKind) {}
};

class TWLTransfer_Scene_Repayment final : public TWLRepaymentAmountScene {
public:
  TWLTransfer_Scene_Repayment() : TWLRepaymentAmountScene(kTWLTransferKind) {}
};

// ---- SMS check

class TWLRepaymentVerifyScene : public TWLBaseViewController, public kit::TextFieldDelegate {
public:
  static constexpr size_t kCodeLength = 4;
  // A check whose answer was lost.
  static constexpr const char* kCheckUnknownText = "短信验证结果未知，请重新点击下一步";

  explicit TWLRepaymentVerifyScene(const TWLRepaymentKind& kind);
  ~TWLRepaymentVerifyScene() override;

  // The amount screen's own card dictionary, the same object, with the order data it
  // wrote; read only here.
  void setCardInfo(std::shared_ptr<TWLRepaymentCardInfo> card) { cardInfo_ = std::move(card); }
  void setCardInfo(TWLRepaymentCardInfo card) { cardInfo_ = std::make_shared<TWLRepaymentCardInfo>(std::move(card)); }
  const TWLRepaymentCardInfo& cardInfo() const { return *cardInfo_; }

  const std::shared_ptr<kit::TextField>& verifyCodeField() const { return verifyCodeTf_; }
  const std::shared_ptr<kit::Label>& refetchVerificationCodeLabel() const { return refetchLabel_; }
  const std::shared_ptr<kit::Button>& confirmButton() const { return confirmBt_; }
  const std::shared_ptr<TWLVerificationCodeCountdown>& countdown() const { return countdown_; }
  const std::optional<TWLModelOrder>& requestOrder() const { return requestOrder_; }

  void refetchVerificationCode();
  void changeNextButtonBackground();
  void confirmClicked();
  bool textFieldShouldChange(kit::TextField& field, kit::TextRange range, const std::string& replacement) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;

protected:
  void viewDidLoad() override;

private:
  void orderRequest();
  // Runs `go` once the payment gate has let the payment through (a payment of the
  // user's left not known is looked up and told first); nothing when it holds it, or
  // while it is looking up for an earlier tap.
  void afterGate(std::function<void()> go);

  const TWLRepaymentKind& kind_;
  bool clearing_ = false;
  std::shared_ptr<TWLRepaymentCardInfo> cardInfo_ = std::make_shared<TWLRepaymentCardInfo>();
  std::shared_ptr<kit::TextField> verifyCodeTf_;
  std::shared_ptr<kit::Label> refetchLabel_;
  std::shared_ptr<kit::Button> confirmBt_;
  std::shared_ptr<TWLVerificationCodeCountdown> countdown_;
  std::optional<TWLModelOrder> requestOrder_;
};

class TWLCreditCardRepayment_Scene_Verify final : public TWLRepaymentVerifyScene {
public:
  TWLCreditCardRepayment_Scene_Verify() : TWLRepaymentVerifyScene(kTWLRepaymentKind) {}
};

class TWLTransfer_Scene_Verify final : public TWLRepaymentVerifyScene {
public:
  TWLTransfer_Scene_Verify() : TWLRepaymentVerifyScene(kTWLTransferKind) {}
};

// ---- Order confirmation

// The order of a repayment or transfer of the amount to the card: the holder and the
// number in the remark, the number as description, paid by card.
TWLModelOrder twlRepaymentOrder(const TWLRepaymentKind& kind, const TWLRepaymentCardInfo& card, std::string merchantId,
                                std::string productId, int64_t amount);
// Sends "RequestOrder" with the order's six fields.
void twlSendRepaymentOrder(TWLInterface& interface, const TWLModelOrder& order);
// Opens the card reader for the screen's card number (the screen hears of it).
void twlReadCardNumber(kit::Screen& screen, std::weak_ptr<TWLCardNumberDelegate> delegate, bool animated);

// The order screen a repayment or transfer order opens, with its rows filled; the
// amount and SMS screens share it.
std::shared_ptr<TWLBaseOrderViewController> twlRepaymentOrderScreen(const TWLRepaymentKind& kind,
                                                                    const XRURLResponse& reply,
                                                                    const TWLRepaymentCardInfo& cardInfo,
                                                                    int source, const std::string& record);

// A "RequestOrder" reply of a repayment or transfer: its order screen is opened.
void twlOpenRepaymentOrder(TWLBaseViewController& screen, const TWLRepaymentKind& kind, const XRURLResponse& reply,
                           const TWLRepaymentCardInfo& cardInfo, int source, const std::string& record);

class TWLServiceCreditCardOrderViewController final : public TWLBaseOrderViewController {
public:
  // The notice of the order to the card manager got no reply: it may have arrived. The
  // service takes the same notice again as the first, so "确认支付" may send it again.
  static constexpr const char* kNoticeUnknownText = "订单通知结果未知，请再次点击确认支付";

  TWLServiceCreditCardOrderViewController();

  int creditCardRepaymentSource = 0;
  std::string creditCardInfoFromManagement;

  void confirmPay() override;
  void navigateToSwipePage();
  void sendCreditManagerOrderId();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
};

class TWLTransfer_Scene_Order final : public TWLBaseOrderViewController {
public:
  TWLTransfer_Scene_Order();
  void confirmPay() override;
};

}  // namespace tarnwel
