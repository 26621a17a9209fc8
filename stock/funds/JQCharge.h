#pragma once
// Charging the trading account from the bound card: the four charge requests, the
// charge screen (card, limits, amount checks), the SMS confirmation that polls the
// order, and the result screen. The three screens share one modally presented stack.
//
// Every outcome of a charge is told: created and confirmed, refused, failed at the bank,
// or still under way when polling stops (then the bills will show it).
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQUser.h"
#include "stock/funds/JQBankCard.h"
#include "stock/funds/JQFundsKit.h"
#include "stock/screen/JQModule.h"
#include "stock/screen/JQMyViewController.h"
#include "stock/views/JQErrorMessageLable.h"
#include "stock/views/JQLateNews.h"
#include "stock/views/JQMoneyOutcome.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace stock {

struct JQChargeLimit {
  std::string bankCode;
  bool firstDepositFlag = false;
  std::string firstMax, onceMax, dailyMax, todayTotal;  // yuan, as received
  static JQChargeLimit parse(const nlohmann::json& response);
  // The check of a typed amount against the limits: the text shown, or "" when it passes.
  std::string refusalFor(double amount) const;
};

struct JQChargeResult {
  int32_t orderId = 0;
  int32_t orderStatus = 0;  // 0 under way, 1 succeeded, 2 failed
  std::string chargedAmount, availableAmount;
  static JQChargeResult parse(const nlohmann::json& response);
};

struct JQChargeVOs {
  double chargeAmount = 0;
  std::string chargeTime, bankName, bankCardNo, mobile, chargeAdvanceTicket, otp;
  int32_t bankCardID = 0;
  int32_t chargeOrderID = 0;
};

struct JQChargeResultVO {
  std::string chargeAmount, availableAmount;
};

class JQChargeManager {
public:
  virtual ~JQChargeManager() = default;
  void findChargeLimitWithBankCardID(int32_t cardId, JQApiCallback completion);
  void chargeAmountWithAmount(double amount, int32_t cardId, JQApiCallback completion);
  void advanceChargeOrderWithOrder(int32_t orderId, const std::string& otp, const std::string& ticket,
                                   JQApiCallback completion);
  void queryStatusOfChargeWithOrder(int32_t orderId, JQApiCallback completion);

private:
  JQApi api_;
};

class ChargeInteractorOutput {
public:
  virtual ~ChargeInteractorOutput() = default;
  virtual void foundChargeResult(const JQChargeResult&) {}
  // A status query that failed (transport or refusal): the poll stops and says so.
  virtual void chargeResultFindFailed(const std::string& /*message*/) {}
  virtual void chageLimitFound(const JQChargeLimit&) {}
  virtual void chageLimitFindFailed(const std::string& /*code*/, const std::string& /*message*/) {}
};

class JQChargeInteractor final : public JQInteractor<ChargeInteractorOutput, JQChargeManager> {
public:
  // The state of an order asked by its id, to found (on the request queue): nothing when
  // the service did not say.
  void findEarlierOrder(int32_t orderId, std::function<void(std::optional<JQChargeResult>)> found);
  // success gets the order id and the ticket; a success without either is reported as
  // a failure ("NO_ORDER"), so the screens never wait for nothing. A lost answer is told
  // with lostText when one is given, otherwise with the answer's own words.
  void chargeAmount(double amount, int32_t cardId, std::function<void(int32_t, const std::string&)> success,
                    JQFailure closed, const char* lostText = nullptr);
  void findeStatusOfChargeOrder(int32_t orderId);
  void findeChargeLimit(int32_t cardId);
};

// What a charge keeps beyond its screens, for the member, while its outcome is not
// known: the order a confirmation was sent for. A charge screen opened later finds it
// and settles it before a new order can move money.
struct JQChargeSent {
  int32_t orderId = 0;
  friend void to_json(nlohmann::json& out, const JQChargeSent& sent) { out["orderId"] = sent.orderId; }
  friend void from_json(const nlohmann::json& in, JQChargeSent& sent) {
    sent.orderId = jqvalue::intValue(jqvalue::field(in, "orderId"));
  }
};
inline constexpr const char* kJQChargeKeptName = "stock.charge";

// What the state of an order a confirmation may still reach says for the next charge:
// credited, made; failed or voided, nothing charged and the next one may go on (with
// the line saying so); under way, or its state not had, not known.
JQLookedUp jqEarlierChargeLookedUp(const std::optional<JQChargeResult>& earlier);

class JQChargeWireframe;
class JQChargeViewController;
class JQChargeAdvanceWireframe;
class JQChargeAdvanceController;

class JQChargePresenter final : public ChargeInteractorOutput,
                                public std::enable_shared_from_this<JQChargePresenter> {
public:
  std::weak_ptr<JQChargeViewController> userInterface;
  std::weak_ptr<JQChargeWireframe> chargeWireframe;
  std::shared_ptr<JQChargeInteractor> chargeInteractor;
  std::optional<JQChargeLimit> chargeLimit;

  void findChargeLimit();
  void commitChargeRequest();
  void showUserBankCardManager();
  void chageLimitFound(const JQChargeLimit& limit) override;
  void chageLimitFindFailed(const std::string& code, const std::string& message) override;
  const std::shared_ptr<kit::Alert>& alertView() const { return alertView_; }
  // The earlier charge whose outcome is not known, as it is settled before a new order
  // (made on first use).
  JQMoneyOutcome& earlierCharge();

private:
  // Creates the charge order and opens its confirmation.
  void createOrder(JQChargeVOs vo);

  std::shared_ptr<kit::Alert> alertView_;
  std::shared_ptr<JQMoneyOutcome> earlier_;
  // What the lookup of the earlier order found, and the line the new confirmation opens
  // with when that order ended without money moving.
  std::optional<JQChargeResult> earlierFound_;
  std::string earlierNote_;
};

class JQChargeViewController final : public JQMyViewController {
public:
  explicit JQChargeViewController(const nlohmann::json& = {}) { setTitle("充值"); }
  std::shared_ptr<JQChargePresenter> eventHandler;

  const std::shared_ptr<kit::Button>& bankName() const { return bankName_; }
  const std::shared_ptr<kit::Label>& bankLastCode() const { return bankLastCode_; }
  const std::shared_ptr<kit::TextField>& amountTextfield() const { return amount_; }
  const std::shared_ptr<kit::Button>& confirmBtn() const { return confirm_; }
  const std::shared_ptr<JQErrorMessageLable>& errorMessage() const { return errorMessage_; }
  bool isWaiting() const { return wait_.isShowing(); }

  JQChargeVOs gatherChargeInfo() const;
  double gatherChargeMoney() const { return jqLeadingNumber(amount_->text()); }
  void updateUIWhenPrepareFindChargeLimit(const std::optional<JQBankCard>& card);
  void updateUIWhenSuccessSubmitChargeRequest() { wait_.close(); }
  void updateUIWhenRequestFailedMessage(const std::string& message);
  void updateUIWhenPrepareCommitCharge() { wait_.show(*view()); }
  // The earlier charge in doubt is looked up: the line says so under the wait view.
  void updateUIWhenLookingUpEarlierCharge(const std::string& message);
  void clickCharge();
  // Tells what a charge came to after the person left its confirmation.
  JQLateNewsTeller* lateNews() const { return lateNews_.get(); }

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

private:
  std::unique_ptr<JQLateNewsTeller> lateNews_;
  std::optional<JQBankCard> card_;
  std::shared_ptr<kit::Button> bankName_, confirm_;
  std::shared_ptr<kit::Label> bankLastCode_;
  std::shared_ptr<kit::TextField> amount_;
  std::shared_ptr<JQErrorMessageLable> errorMessage_;
  JQWaitHolder wait_;
};

// What the confirmation says while the order of a confirmation whose answer was lost is
// looked up; its line and alert while the outcome stays unknown; and when a confirmed
// order is still under way after the polls.
inline constexpr const char* kJQChargeCheckingText = "充值结果未知，正在查询订单状态...";
inline constexpr const char* kJQChargeUnknownText = "充值结果未知，可稍后点击确认充值重新查询";
inline constexpr const char* kJQChargeUnknownTitle = "充值结果未知";
inline constexpr const char* kJQChargeUnknownMessage =
    "暂时无法确认本次充值是否成功，请勿重复充值。可稍后点击“确认充值”重新查询，或在账单中查看。";
inline constexpr const char* kJQChargeProcessingText = "充值处理中，请稍后在账单中查看结果";
// A new code came with a new order, and the order before it, to which a code was sent,
// was found voided: nothing was charged by it, and only the new code confirms.
inline constexpr const char* kJQChargeEarlierVoidedText = "上一笔订单已作废，未扣款，请输入新验证码";
// The charge screen settling an earlier charge in doubt before a new one: while it is
// asked, and when it is still open (under way, or no answer); nothing new is charged.
// Found credited, the line names its amount (jqChargeEarlierCreditedText).
// A new order whose answer was lost: it may have been made (and its code sent), but an
// order moves no money until its code is confirmed, and the next order voids it.
inline constexpr const char* kJQChargeOrderUnknownText = "充值订单提交结果未知，未扣款，可重新确认充值";
inline constexpr const char* kJQChargeEarlierCheckingText = "正在查询上一笔充值的结果...";
inline constexpr const char* kJQChargeEarlierOpenText = "上一笔充值结果核实中，本次未充值";
// Found failed or voided: the new charge goes on, and its confirmation opens with this.
inline constexpr const char* kJQChargeEarlierEndedText = "上一笔充值未成功，未扣款";
std::string jqChargeEarlierCreditedText(const JQChargeResult& earlier);
// What a charge came to after the person left its confirmation (told by the charge
// screen and the account, JQLateNews): credited, with the balance when it is known; or
// not, with the refusal's words when the service refused it.
inline constexpr const char* kJQChargeLateTitle = "充值结果";
std::string jqChargeLandedText(const JQChargeResultVO& credited);
std::string jqChargeLateEndedText(const std::string& code, const std::string& text);
// A charge of the member's whose outcome is not known (its confirmation's answer lost,
// or the polls ended with it under way, and the person left) is looked up, without a
// word while it is asked, when the person next meets the charge (the charge screen, the
// account): credited or ended, it is settled and told (JQLateNews); under way or not to
// be had, it stays as it is, and the next charge looks it up first.
void jqLookUpChargeInDoubt();

class JQChargeAdvancePresenter final : public ChargeInteractorOutput,
                                       public std::enable_shared_from_this<JQChargeAdvancePresenter> {
public:
  static constexpr int kMaxRepeatedQueries = 5;
  std::weak_ptr<JQChargeAdvanceController> interface;
  std::weak_ptr<JQChargeAdvanceWireframe> advanceWireframe;
  std::shared_ptr<JQChargeInteractor> chargeInteractor;
  JQChargeVOs chargeVo;
  int32_t queryTimes = 0;
  // The line the screen opens with (what became of the order before this one).
  std::string openingNote;

  void updaeChargeInfo();
  void sendChargeRequsetAgain();
  void advanceCharge();
  void foundChargeResult(const JQChargeResult& result) override;
  void chargeResultFindFailed(const std::string& message) override;
  // The confirmation's outcome is not known (its answer was lost, or the order was still
  // under way when the polls ended): a confirmation looks the order up first.
  bool advanceUnknown() const { return outcome_ && outcome_->outcomeUnknown(); }
  // The confirmation of the current order as a money request (made on first use).
  JQMoneyOutcome& outcome();

private:
  void createNewOrder();
  // The new order exists: the record names it from now on, and the line tells the note.
  void adoptOrder(int32_t orderId, const std::string& ticket, const std::string& note);
  // Before a new order takes the place of one a confirmation was sent for, the earlier
  // order is looked up once: voided (or failed), the new order is taken; credited, it is
  // shown and the new one is left unconfirmed; under way or not to be had, it is followed
  // until it is final and the new order is not used.
  void settleEarlierThenAdopt(int32_t orderId, const std::string& ticket);
  void earlierSettled(const std::optional<JQChargeResult>& earlier, int32_t orderId, const std::string& ticket);
  // A credited order: polling ends, the result is kept for the result screen and the
  // profile is fetched again.
  void noteCredited(const JQChargeResult& result);
  // The credited order is shown: the result screen, or, when the person has left this
  // screen, the news kept for the charge screen and the account.
  void showCredited();
  // The person has left this screen (went back, or closed the module).
  bool screenLeft() const;
  // Polls the current order: at once, then up to five more times 3 seconds apart.
  void pollOrder(JQMoneyOutcome::LookedUp done);
  void polledResult(const JQChargeResult& result);
  void pollEnded(JQLookedUp found);

  std::shared_ptr<JQMoneyOutcome> outcome_;
  std::shared_ptr<JQKeptOutcome<JQChargeSent>> kept_;
  // The poll's answer found the charge already settled by another lookup
  // (jqLookUpChargeInDoubt), which has told it.
  bool settledElsewhere_ = false;
  JQMoneyOutcome::LookedUp polled_;
  // A new code was asked for and its order is not made yet: an outcome told meanwhile
  // (the order before it looked up) frees the button at once, as a failed request would.
  bool newCodeStep_ = false;
  // The order whose confirmation the service took, and what a credited order showed.
  int32_t acceptedOrder_ = 0;
  // A confirmation was sent for the current order and the order has not been seen final
  // (credited, failed or voided): a confirmation held up on its way may still reach the
  // service, so no new order is taken before the service says this one is final.
  bool confirmationOpen_ = false;
  // The person asks for the next step (confirms again, or asks for a new code) while the
  // outcome is unknown, and the poll under way is that step's lookup: the service's word
  // that the order is still unpaid after the polls lets the step go on.
  bool stepAfterLookUp_ = false;
  bool pollLetsStepGoOn_ = false;
  std::optional<JQChargeResultVO> credited_;
};

class JQChargeAdvanceController final : public JQMyViewController {
public:
  explicit JQChargeAdvanceController(const nlohmann::json& = {}) { setTitle("短信验证"); }
  std::shared_ptr<JQChargeAdvancePresenter> eventHandler;

  const std::shared_ptr<kit::Label>& userPhone() const { return userPhone_; }
  const std::shared_ptr<kit::Button>& resetOtp() const { return resetOtp_; }
  const std::shared_ptr<kit::TextField>& verifyCodeTextField() const { return code_; }
  const std::shared_ptr<kit::Button>& confirmBtn() const { return confirm_; }
  const std::shared_ptr<JQErrorMessageLable>& errorMessage() const { return errorMessage_; }
  bool isWaiting() const { return wait_.isShowing(); }
  JQOtpCountdown& countdown() { return *countdown_; }

  void updateUIWithChargeVo(const JQChargeVOs& vo);
  std::string gatherOtp() const { return code_->text(); }
  // The text of an outcome (a refusal, a failed order, a poll that stopped): the wait ends.
  void updateUIWhenChargeOrderEndedWithMessage(const std::string& message);
  void updateUIWhenPrepareAdvanceChargeOrder() { wait_.show(*view()); }
  // The confirmation's answer was lost: the text says so while the order is looked up.
  void updateUIWhenChargeOutcomeUnknown(const std::string& message);
  void updateUIWhenRequestFailedWithCode(const std::string& code, const std::string& message);
  // Restarts the countdown at 60秒: a new code is asked for.
  void updateOTPButton() { countdown_->start(); }
  void resumeOTPButton() { countdown_->resume(); }
  void updateUIWhenPrepareSendOTP() { wait_.show(*view()); }
  // The new order exists: a line about the one before it is no longer true; the note,
  // when there is one, tells what became of it.
  void updateUIWhenOTPSended(const std::string& note = "");
  void getOtp();
  void submitChargeConfirm();

protected:
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override {
    JQMyViewController::viewWillDisappear(animated);
    countdown_->stop();
  }

private:
  std::shared_ptr<kit::Label> userPhone_;
  std::shared_ptr<kit::Button> resetOtp_, confirm_;
  std::shared_ptr<kit::TextField> code_;
  std::shared_ptr<JQErrorMessageLable> errorMessage_;
  std::unique_ptr<JQOtpCountdown> countdown_;
  JQWaitHolder wait_;
};

class JQChargeSuccessWireframe;
class JQChargeSuccessController;

// The result screen's presenter: hands the record to the screen and routes its two ways on.
class JQChargeSuccessPresenter final : public ChargeInteractorOutput {
public:
  std::optional<JQChargeResultVO> chareResult;
  std::weak_ptr<JQChargeSuccessWireframe> successWireframe;
  std::weak_ptr<JQChargeSuccessController> interface;

  void updateChargeResult();
  void chargeOfSuccession();
  void chargeSuccessConfrim();
};

class JQChargeSuccessController final : public kit::Screen {
public:
  explicit JQChargeSuccessController(const nlohmann::json& = {}) { setTitle("充值结果"); }
  std::shared_ptr<JQChargeSuccessPresenter> eventHandler;
  double contentViewWidth = 0;

  const std::shared_ptr<kit::Label>& result() const { return result_; }
  const std::shared_ptr<kit::Label>& availableAmount() const { return available_; }
  const std::shared_ptr<kit::Label>& message1() const { return message1_; }
  const std::shared_ptr<kit::Label>& message2() const { return message2_; }
  void showChargeResult(const JQChargeResultVO& vo);
  // Charge again (back to the charge screen) and finish (the module's success callback).
  void goOnCharge();
  void chargeSuccessConfirm();

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<kit::Label> result_, available_, message1_, message2_;
};

class JQChargeSuccessWireframe final : public std::enable_shared_from_this<JQChargeSuccessWireframe> {
public:
  void presentChargeSuccessViewFromViewController(kit::Screen& from, const JQChargeResultVO& result,
                                                  std::function<void()> chargeSuccess,
                                                  std::function<void()> chargeClosed);
  void returnToChargeInterface();

  const std::shared_ptr<JQChargeSuccessController>& successVC() const { return successVC_; }
  const std::function<void()>& success() const { return success_; }
  // Kept with the success callback; the result screen has no way to close the module.
  const std::function<void()>& failed() const { return failed_; }

private:
  std::shared_ptr<JQChargeSuccessController> successVC_;
  std::function<void()> success_, failed_;
};

class JQChargeAdvanceWireframe final : public std::enable_shared_from_this<JQChargeAdvanceWireframe> {
public:
  // note: the line the confirmation opens with ("" for none).
  void presentChargeAdvanceViewFromViewController(kit::Screen& from, const JQChargeVOs& vo,
                                                  std::function<void()> success, std::function<void()> closed,
                                                  const std::string& note = "");
  void presentChargeSuccessInterfaceWithChargeResult(const JQChargeResultVO& result);
  std::shared_ptr<JQChargeAdvanceController> advanceVC;
  std::function<void()> success, close;

private:
  std::shared_ptr<JQChargeSuccessWireframe> chargeSuccessWf_;
};

class JQChargeWireframe final : public std::enable_shared_from_this<JQChargeWireframe> {
public:
  void presentModalChargeViewFromViewController(kit::Screen& from, std::function<void()> chargeSuccess,
                                                std::function<void()> chargeClosed);
  void dismissChargeInterfaceWithCompletion(std::function<void()> completion);
  void presentChargeAdvanceInterfaceWithChargeVo(const JQChargeVOs& vo, const std::string& note = "");
  void presentBankCardManagerInterface();
  // The confirmation screen is sending its code or following its order.
  bool confirmationBusy() const;

  std::shared_ptr<JQChargeViewController> chargeVC;
  std::function<void()> success, close;

private:
  std::shared_ptr<JQChargeAdvanceWireframe> chargeAdvanceWf_;
  std::shared_ptr<JQCardManagerWireframe> cardManagerWf_;
};

}  // namespace stock
