#pragma once
// Withdrawal to the bound card (one modally presented screen) and the funds entry
// through which the account screens open charge and withdrawal, binding a card first
// when none is bound.
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQUser.h"
#include "stock/funds/JQBankCard.h"
#include "stock/funds/JQCharge.h"
#include "stock/funds/JQFundsKit.h"
#include "stock/screen/JQModule.h"
#include "stock/screen/JQMyViewController.h"
#include "stock/views/JQErrorMessageLable.h"
#include "stock/views/JQLateNews.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stock {

struct JQWithdrawVo {
  std::string availableBalance;
  int32_t bankCardId = 0;
  std::string bankCardShortName, bankCardCode, bankCardName;
};

struct JQWithdrawModels {
  int64_t orderId = 0;
  std::string withdrawAmount, availableAmount;
};

// One withdrawal of the bills: its bill id and amount in fen (its size: the bills may
// write a withdrawal with a minus sign).
struct JQWithdrawalBill {
  int64_t fundOrderId = 0;
  int64_t amountFen = 0;
};

class JQWithdrawManager {
public:
  virtual ~JQWithdrawManager() = default;
  void withdrawAmount(double amount, int32_t cardId, JQApiCallback completion);
  // The first page of the withdrawal bills, newest first.
  void findWithdrawalBills(JQApiCallback completion);

private:
  JQApi jqApi_;
};

class JQWithdrawInteractorInput {
public:
  virtual ~JQWithdrawInteractorInput() = default;
  virtual void withdrawAmount(double amount, int32_t bankcardId) = 0;
};

class JQWithdrawInteractorOutput {
public:
  virtual ~JQWithdrawInteractorOutput() = default;
  virtual void withdrawRequestedWithResul(const JQWithdrawModels& result) = 0;
  virtual void withdrawRequestFailedWithCode(const std::string& code, const std::string& message) = 0;
  // The answer did not come, or an earlier withdrawal in doubt is looked up first: the
  // wait goes on with this text.
  virtual void withdrawLookingUpWithMessage(const std::string& message) = 0;
};

// The withdrawal bills of an answer (nothing when the service refused the query; none
// when the answer lists nothing), and the withdrawal's answer.
std::optional<std::vector<JQWithdrawalBill>> jqWithdrawalBillsOf(const JQApiResponse& response);
JQWithdrawModels jqWithdrawModelsOf(const JQApiResponse& response);

// Sends the withdrawal through its manager and reads the answer: a succeeded one
// becomes the JQWithdrawModels of withdrawRequestedWithResul, any other answer of the
// service's is told with its code and message. An answer that did not come leaves the
// withdrawal not known: it is a money request (JQMoneyOutcome), looked up in the bills
// and never sent again blind (see outcomeUnknown).
class JQWithdrawInteractor final : public JQInteractor<JQWithdrawInteractorOutput, JQWithdrawManager>,
                                   public JQWithdrawInteractorInput {
public:
  void withdrawAmount(double amount, int32_t bankcardId) override;
  // The answer to the last withdrawal was lost and the bills have not shown it yet: a
  // confirmation looks again first, also on a withdrawal screen opened later or after
  // the application was opened again (what the lookup needs is kept in the module's
  // database); found, it is said made; not shown, nothing goes out while it may still
  // arrive (the partner would carry out both), and the person is told from when a new
  // one may go; after that, a lookup that still does not show it lets it go.
  bool outcomeUnknown() { return outcome().outcomeUnknown(); }
  // A withdrawal or its lookup is on its way.
  bool isBusy() { return outcome().isBusy(); }
  // The amount of the withdrawal last sent (0 before one).
  double sentAmount() { return outcome(), sent_->note.amount; }
  // The withdrawal as a money request (made on first use).
  JQMoneyOutcome& outcome();

private:
  // The withdrawal on its way: its amount and card, and the newest withdrawal bill
  // before it was sent (a later bill of its amount is the withdrawal's).
  struct Sent {
    double amount = 0;
    int32_t cardId = 0;
    int64_t newestBillBefore = 0;
    friend void to_json(nlohmann::json& out, const Sent& sent) {
      out = {{"amount", sent.amount}, {"cardId", sent.cardId}, {"newestBillBefore", sent.newestBillBefore}};
    }
    friend void from_json(const nlohmann::json& in, Sent& sent) {
      sent.amount = jqvalue::doubleValue(jqvalue::field(in, "amount"));
      sent.cardId = jqvalue::intValue(jqvalue::field(in, "cardId"));
      sent.newestBillBefore = jqvalue::longValue(jqvalue::field(in, "newestBillBefore"));
    }
  };
  std::shared_ptr<JQMoneyOutcome> outcome_;
  std::shared_ptr<JQKeptOutcome<Sent>> sent_;
  // The amount and card last confirmed.
  double typedAmount_ = 0;
  int32_t typedCardId_ = 0;
};

class JQWithdrawWireframe;
class JQWithdrawController;

// The day word of the success alert by China time "HHmm": up to 1500 "一", later "两".
std::string jqWithdrawDayWord(int hhmm);
// The amount of the typed text: its leading decimal number (0 when there is none).
double jqWithdrawAmount(const std::string& typed);
// The check of an amount before it is sent: the text shown, or "" when it may be sent.
std::string jqWithdrawRefusal(double amount);

// What a withdrawal came to after the person left its screen (told by the withdrawal
// screen and the account, JQLateNews).
inline constexpr const char* kJQWithdrawLateTitle = "提现结果";
std::string jqWithdrawLandedText(double amount, const std::string& dayWord);
std::string jqWithdrawLateRefusedText(const std::string& message);

class JQWithdrawPresenter final : public JQWithdrawInteractorOutput,
                                  public std::enable_shared_from_this<JQWithdrawPresenter> {
public:
  // The card and balance shown, and the card a withdrawal is sent to, are the current
  // user's as they stand when shown or sent: the card manager opened from this screen
  // may change the card meanwhile.
  std::weak_ptr<JQWithdrawWireframe> withdrawWireframe;
  std::weak_ptr<JQWithdrawController> interface;
  std::shared_ptr<JQWithdrawInteractor> withdrawInteractor;

  void findUserBankInfo();
  void requestWithdrawWithAmount(double amount);
  void showUserBankCardManager();
  void withdrawRequestedWithResul(const JQWithdrawModels& result) override;
  void withdrawRequestFailedWithCode(const std::string& code, const std::string& message) override;
  void withdrawLookingUpWithMessage(const std::string& message) override;
  const std::shared_ptr<kit::Alert>& alertView() const { return alertView_; }
  // The last withdrawal's outcome is not known (JQWithdrawInteractor::outcomeUnknown).
  bool outcomeUnknown() { return withdrawInteractor && withdrawInteractor->outcomeUnknown(); }

private:
  // The person has left the screen (closed it): what a withdrawal comes to is kept.
  bool screenLeft() const;
  std::shared_ptr<kit::Alert> alertView_;
};

// What the withdrawal screen says while a withdrawal whose answer was lost is looked
// up, its line and alert when the lookup got no answer either, and its line when the
// bills do not show it yet (it may still be carried out: not known, and looked up again
// at the next confirmation); while it may still arrive ("%s": the time after which a new
// withdrawal may go), and when after that the bills still do not show it.
inline constexpr const char* kJQWithdrawCheckingText = "提现结果未知，正在查询账单...";
inline constexpr const char* kJQWithdrawUnknownText = "提现结果未知，可稍后点击确认提现重新查询";
inline constexpr const char* kJQWithdrawUnknownTitle = "提现结果未知";
inline constexpr const char* kJQWithdrawUnknownMessage =
    "暂时无法确认本次提现是否成功，请勿重复提现。可稍后点击“确认提现”重新查询，或在账单中查看。";
inline constexpr const char* kJQWithdrawNotFoundYetText = "账单中暂未查到本次提现，结果核实中";
inline constexpr const char* kJQWithdrawStillArrivingText = "账单中暂未查到该笔提现，结果核实中，请勿重复提现；%s后仍未查到可再次提现";
inline constexpr const char* kJQWithdrawNotArrivedText = "账单中仍未查到该笔提现，可再次确认提现";
// When the withdrawal in doubt turns out made as another is confirmed: that one is not sent.
inline constexpr const char* kJQWithdrawEarlierMadeText = "上一笔提现已提交成功，本次提现未提交，请核对余额后再确认提现";

class JQWithdrawController final : public JQMyViewController {
public:
  explicit JQWithdrawController(const nlohmann::json& = {}) { setTitle("提现"); }
  ~JQWithdrawController() override;
  std::shared_ptr<JQWithdrawPresenter> eventHandler;

  const std::shared_ptr<kit::Label>& availableAmount() const { return available_; }
  const std::shared_ptr<kit::TextField>& amountTextfiled() const { return amount_; }
  const std::shared_ptr<kit::Label>& tailNumber() const { return tail_; }
  const std::shared_ptr<kit::Button>& bankName() const { return bankName_; }
  const std::shared_ptr<JQErrorMessageLable>& errorMessage() const { return errorMessage_; }
  const std::shared_ptr<kit::Button>& confirmButton() const { return confirm_; }
  bool isWaiting() const { return wait_.isShowing(); }

  void showWithdrawInfoWithWithdrawVo(const JQWithdrawVo& vo);
  // No card is bound any more: the card row is empty.
  void showNoBankCard();
  void updateUIPrepareWithdraw() { wait_.show(*view()); }
  void updateUIPrepareWithdrawRequested() { wait_.close(); }
  void updateUIPrepareWithdrawRequestedFailedWithCode(const std::string& code, const std::string& message);
  // The text while the wait goes on (a withdrawal being looked up).
  void updateUIWithdrawLookingUp(const std::string& message);
  // The partner's available balance as it now stands (after a withdrawal, or a profile
  // asked again); "" when it no longer holds (the login ended).
  void showAvailableBalance(const std::string& balance);
  void confirmWithdraw();
  // Tells what a withdrawal came to after the person left the screen.
  JQLateNewsTeller* lateNews() const { return lateNews_.get(); }

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

private:
  std::unique_ptr<JQLateNewsTeller> lateNews_;
  std::shared_ptr<kit::Label> available_, tail_;
  std::unique_ptr<JQSignedInWatch> signedIn_;
  uint64_t profileObserver_ = 0;
  std::shared_ptr<kit::TextField> amount_;
  std::shared_ptr<kit::Button> bankName_, confirm_;
  std::shared_ptr<JQErrorMessageLable> errorMessage_;
  JQWaitHolder wait_;
};

class JQWithdrawWireframe final : public std::enable_shared_from_this<JQWithdrawWireframe> {
public:
  void presentWithdrawViewFromViewController(kit::Screen& from, std::function<void()> withdrawSuccess);
  void presentBankCardManageInterface();
  void dissmissWithdrawInterface(std::function<void()> completion);

  std::function<void()> success;
  std::shared_ptr<JQWithdrawController> withdrawVC;

private:
  std::shared_ptr<JQCardManagerWireframe> cardManagerWf_;
};

// The one way the account screens open the money screens.
class JQChargeWithdrwaDependences final : public std::enable_shared_from_this<JQChargeWithdrwaDependences> {
public:
  JQChargeWithdrwaDependences();
  void presenterChargeInterfaceFromViewController(kit::Screen& from);
  void presnterWithdrawInterfaceFormViewController(kit::Screen& from);
  // Opens the card binding with the caller's two callbacks, passed on unchanged.
  void presentBindBankCardFromViewController(kit::Screen& from, JQBindCardSuccess succeeded, std::function<void()> back);
  // True while the current user has no bound card (or there is no user).
  static bool shouldBindBankCard();
  // Takes the binding form off the navigation stack.
  void popBindCard();

  std::shared_ptr<JQChargeWireframe> chargeWireframe;
  std::shared_ptr<JQWithdrawWireframe> withdrawWireframe;
  JQBindBankCardWireframe& bindBankCardWireframe();

private:
  enum class Entry { Charge, Withdraw };
  // Binds a card first; once bound, the charge opens, from either entry.
  void bindThenCharge(kit::Screen& from);
  void open(kit::Screen& from, Entry entry);
  std::shared_ptr<JQBindBankCardWireframe> bindBankCardWireframe_;
};

}  // namespace stock
