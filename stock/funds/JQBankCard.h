#pragma once
// The bank-card side of the funds screens: the four card requests (areas, banks, the
// binding that sends an SMS code, its confirmation), the binding form, the region and
// bank selectors, the SMS step, and the card manager that shows the bound card and lets
// it change while the account holds no money.
//
// A binding ends thus: the SMS step leaves the stack, then the opener's bind-success
// callback runs with the bound card (the opener takes the form away). A confirmation
// whose answer is lost is not known until the profile says whether the card was bound:
// it is looked up there, never confirmed again blind (JQMoneyOutcome).
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQUser.h"
#include "stock/funds/JQFundsKit.h"
#include "stock/screen/JQModule.h"
#include "stock/screen/JQMyViewController.h"
#include "stock/views/JQErrorMessageLable.h"
#include "stock/views/JQMoneyOutcome.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stock {

struct JQCity {
  std::string cityCode, cityName;
};
struct JQProvince {
  std::string provinceCode, provinceName;
  std::vector<JQCity> cities;
};
struct JQBank {
  std::string bankCode, bankName;
};
// What the form sends: province and city are the names chosen, not their codes.
struct JQBindCardRequest {
  std::string cardNo, bankCode, bankName, province, city, mobile;
  bool protocolAccepted = false;
};

using JQBindCardSuccess = std::function<void(const JQBankCard&)>;
using JQFailure = std::function<void(const std::string& code, const std::string& message)>;

class JQBankCardManager {
public:
  virtual ~JQBankCardManager() = default;
  void findAreasWithCompletion(JQApiCallback completion);
  void findBanksInCityWithCode(const std::string& cityCode, JQApiCallback completion);
  // Sends nothing (and answers nothing) without a session token.
  void bindBankCardWithResqust(const JQBindCardRequest& request, JQApiCallback completion);
  void advanceBindingBankCardWithTicket(const std::string& ticket, const std::string& vCode, JQApiCallback completion);

private:
  JQApi jqApi_;
};

class JQBankCardInteractorOutput {
public:
  virtual ~JQBankCardInteractorOutput() = default;
  virtual void fetchAreas(std::vector<JQProvince>) {}
  virtual void foundBanks(std::vector<JQBank>, const std::string& /*cityCode*/) {}
  // A list request failed: the selectors stop waiting and say so.
  virtual void listFindFailed(const std::string& /*message*/) {}
};

class JQBankCardInteractor final : public JQInteractor<JQBankCardInteractorOutput, JQBankCardManager> {
public:
  void findAreas();
  void findBanksInCityWithCode(const std::string& cityCode);
  // The success callback gets the ticket; a success without a ticket is reported as a
  // failure, so the form never waits for nothing.
  void sendBindeCardRequest(const JQBindCardRequest& request, std::function<void(const std::string&)> success,
                            JQFailure failed);
  void advanceBindingBankCardWithTicket(const std::string& ticket, const std::string& vCode,
                                        std::function<void(const JQBankCard&)> success, JQFailure failed);
  static std::vector<JQProvince> parseAreas(const nlohmann::json& response);
};

// What the screen says of a confirmation whose answer was lost: while the profile is
// looked up; its line and alert while the outcome stays unknown; and when the profile
// shows the card not bound (not known yet; the next confirmation looks again and sends
// the code again, which the partner takes once).
inline constexpr const char* kJQBindCheckingText = "绑卡结果未知，正在查询银行卡...";
inline constexpr const char* kJQBindUnknownText = "绑卡结果未知，可稍后点击确认绑定重新查询";
inline constexpr const char* kJQBindUnknownTitle = "绑卡结果未知";
inline constexpr const char* kJQBindUnknownMessage =
    "暂时无法确认银行卡是否绑定成功，请勿更换银行卡。可稍后点击“确认绑定”重新查询。";
inline constexpr const char* kJQBindNotMadeText = "绑卡结果未知，暂未查到该卡绑定成功";

// What the binding form says of a new binding asked for while an earlier binding's
// confirmation is not known: while the earlier one is looked up; when it cannot be; and
// while it may still arrive (the partner would bind it after the new one). Nothing new
// is sent meanwhile.
inline constexpr const char* kJQBindEarlierCheckingText = "正在查询此前提交的绑卡结果...";
inline constexpr const char* kJQBindEarlierUnknownText = "此前绑卡结果未知，本次未提交，请稍后重试";
inline constexpr const char* kJQBindEarlierUnknownMessage =
    "暂时无法确认此前提交的银行卡是否绑定成功，本次绑卡请求未发送，请稍后重试。";
// The earlier card's last four digits and the time from which another card may be bound.
inline constexpr const char* kJQBindEarlierStillArrivingText = "此前提交的尾号%1绑卡结果未知，%s后仍未绑定可绑定其他银行卡";
// Said when a lookup finds the earlier card not bound once it can no longer be: the new
// binding goes on.
inline constexpr const char* kJQBindEarlierNotMadeText = "此前提交的银行卡未绑定";
// The alert of an earlier binding found made: its card is the account's, the one typed
// now was not sent.
inline constexpr const char* kJQBindEarlierMadeTitle = "绑卡结果";
std::string jqBindEarlierMadeText(const std::string& earlierLastFour, const std::string& typedLastFour);

// The lookup of a lost confirmation in the profile's answer: made (with the card) when it
// holds a card that was not the one bound before (cardIdBefore, none for none) with the
// sent card's last four digits and bank; not shown yet when it holds none such; not
// known when the profile could not be had.
JQLookedUp jqBindingLookedUp(const JQApiResponse& profile, std::optional<int32_t> cardIdBefore,
                             const JQBindCardRequest& sent,
                             std::optional<JQBankCard>& bound);

// What a binding's confirmation keeps until its outcome is known, also across a restart:
// the card bound before it (none for none) and the last four digits and bank of the card
// sent (the number itself is not kept).
struct JQBindingSent {
  std::optional<int32_t> cardIdBefore;
  std::string cardLastFour, bankCode;
  friend void to_json(nlohmann::json& out, const JQBindingSent& sent) {
    out = {{"cardLastFour", sent.cardLastFour}, {"bankCode", sent.bankCode}};
    if (sent.cardIdBefore) out["cardIdBefore"] = *sent.cardIdBefore;
  }
  friend void from_json(const nlohmann::json& in, JQBindingSent& sent) {
    const nlohmann::json& before = jqvalue::field(in, "cardIdBefore");
    sent.cardIdBefore.reset();
    if (before.is_number_integer()) sent.cardIdBefore = jqvalue::intValue(before);
    sent.cardLastFour = jqvalue::string(in, "cardLastFour");
    sent.bankCode = jqvalue::string(in, "bankCode");
  }
};
inline constexpr const char* kJQBindingKeptName = "stock.binding";

// The binding kept in doubt, looked up in the profile asked again: what was found, and
// the card when it was bound (the answer comes on the API client's queue).
void jqLookUpKeptBinding(std::shared_ptr<JQKeptOutcome<JQBindingSent>> kept,
                         std::function<void(JQLookedUp, std::optional<JQBankCard>)> done);

// A binding found made (by its answer or a lookup): the current user holds the card and
// the profile is fetched again.
void jqBindingBound(const JQBankCard& card);

// ---- region and bank selectors ----

class JQRegionSelectorController;
class JQBankSelectorController;

class JQSelectorPresenter : public JQBankCardInteractorOutput,
                            public std::enable_shared_from_this<JQSelectorPresenter> {
public:
  std::shared_ptr<JQBankCardInteractor> interactor;
  virtual void load() = 0;
};

class JQRegionSelectorPresenter final : public JQSelectorPresenter {
public:
  using Selected = std::function<void(const JQCity&, const JQProvince&)>;
  Selected selected;
  std::weak_ptr<JQRegionSelectorController> interface;
  void load() override { interactor->findAreas(); }
  void fetchAreas(std::vector<JQProvince> provinces) override;
  void listFindFailed(const std::string& message) override;
};

class JQBankSelectorPresenter final : public JQSelectorPresenter {
public:
  std::function<void(const JQBank&)> success;
  std::string cityCode;
  std::weak_ptr<JQBankSelectorController> interface;
  void load() override {
    if (!cityCode.empty()) interactor->findBanksInCityWithCode(cityCode);
  }
  void foundBanks(std::vector<JQBank> banks, const std::string& cityCode) override;
  void listFindFailed(const std::string& message) override;
};

// One list screen of the selectors: loads through its pull-down header at once.
class JQSelectorController : public JQMyViewController,
                             public kit::TableDataSource,
                             public kit::TableDelegate {
public:
  std::shared_ptr<JQSelectorPresenter> eventHandler;
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  // The list failed to come: the header stops and the list stays as it was. The
  // module's failure toast tells why.
  void updateUIWhenListFailed(const std::string& message);

protected:
  void viewDidLoad() override;
  void listArrived();
  std::shared_ptr<kit::TableView> tableView_;
};

class JQRegionSelectorController final : public JQSelectorController {
public:
  explicit JQRegionSelectorController(const nlohmann::json& = {}) { setTitle("选择发卡地区"); }
  void updateProviceVOs(std::vector<JQProvince> provinces);
  const std::vector<JQProvince>& provinces() const { return provinces_; }
  // First character of each province's name, one a section.
  std::vector<std::string> provinceNameFirstLetters() const;

  int numberOfSections(kit::TableView&) override { return static_cast<int>(provinces_.size()); }
  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  std::string titleForHeader(kit::TableView&, int section) override;
  std::vector<std::string> sectionIndexTitles(kit::TableView&) override { return provinceNameFirstLetters(); }
  int sectionForIndexTitle(kit::TableView&, const std::string& title, int index) override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;

private:
  std::vector<JQProvince> provinces_;
};

class JQBankSelectorController final : public JQSelectorController {
public:
  explicit JQBankSelectorController(const nlohmann::json& = {}) { setTitle("选择发卡银行"); }
  void updateBankVOs(std::vector<JQBank> banks);
  const std::vector<JQBank>& banks() const { return banks_; }

  int numberOfRows(kit::TableView&, int) override { return static_cast<int>(banks_.size()); }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

private:
  std::vector<JQBank> banks_;
};

class JQRegionSelectorWireframe final {
public:
  void presentRegionSelectorViewFormViewController(kit::Screen& from, JQRegionSelectorPresenter::Selected selected);
  void popRegionSelectedView();
  std::shared_ptr<JQRegionSelectorController> regionVC;
};

class JQBankSelectorWireframe final {
public:
  void presentBankSeletedViewFromViewController(kit::Screen& from, const std::string& cityCode,
                                                std::function<void(const JQBank&)> success);
  void popBankSelectedView();
  std::shared_ptr<JQBankSelectorController> bankSelectedVC;
};

// ---- the SMS step ----

class JQAdvanceBindCardWireframe;
class JQAdvanceBindCardController;

class JQAdvanceBindCardPresenter final : public JQBankCardInteractorOutput,
                                         public std::enable_shared_from_this<JQAdvanceBindCardPresenter> {
public:
  std::shared_ptr<JQBankCardInteractor> interactor;
  std::weak_ptr<JQAdvanceBindCardController> interface;
  std::weak_ptr<JQAdvanceBindCardWireframe> bindCardWireframe;
  std::string ticket;
  JQBindCardRequest requset;
  JQBindCardSuccess success;

  // Sends the kept request again for a new code (with the last confirmation's outcome
  // unknown, it is looked up first: a bound card ends the step).
  void requsetBindCard();
  // Confirms once; with the last confirmation's outcome unknown it is looked up first.
  void advanceBindingCardWithVcode(const std::string& vCode);
  bool outcomeUnknown() const { return outcome_ && outcome_->outcomeUnknown(); }

private:
  JQMoneyOutcome& outcome();
  void sendAgain();
  // The card is bound: the user holds it, the profile is fetched again and the step ends.
  void bound(const JQBankCard& card);
  std::shared_ptr<JQMoneyOutcome> outcome_;
  std::string vCode_;
  std::shared_ptr<JQKeptOutcome<JQBindingSent>> sent_;
  std::optional<JQBankCard> lookedUpCard_;
};

class JQAdvanceBindCardController final : public JQMyViewController {
public:
  explicit JQAdvanceBindCardController(const nlohmann::json& = {}) { setTitle("短信验证"); }
  std::shared_ptr<JQAdvanceBindCardPresenter> eventHandler;

  const std::shared_ptr<kit::Button>& reGetOtp() const { return reGetOtp_; }
  const std::shared_ptr<kit::TextField>& vCode() const { return vCode_; }
  const std::shared_ptr<JQErrorMessageLable>& info() const { return info_; }
  const std::shared_ptr<kit::Button>& confirmButton() const { return confirm_; }
  JQOtpCountdown& countdown() { return *countdown_; }

  void reGetVCodeAction();
  void clickCofirm();
  void updateUIWhenPrepareToRequestBindCard() { wait_.show(*view()); }
  void updateUIWhenRequestBindCardSucceeded();
  void updateUIWhenRequestBindCardFailedWithMessage(const std::string& message);
  // A lost confirmation is being looked up: the line says so under the wait overlay.
  void updateUIWhenBindingLookingUp(const std::string& message);
  bool isWaiting() const { return wait_.isShowing(); }

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<kit::Button> reGetOtp_, confirm_;
  std::shared_ptr<kit::TextField> vCode_;
  std::shared_ptr<JQErrorMessageLable> info_;
  std::unique_ptr<JQOtpCountdown> countdown_;
  JQWaitHolder wait_;
  // The line says what a look-up of a lost confirmation found (set by
  // updateUIWhenBindingLookingUp).
  bool lookUpLineShown_ = false;
};

class JQAdvanceBindCardWireframe final : public std::enable_shared_from_this<JQAdvanceBindCardWireframe> {
public:
  void presentAdvanceBindCardViewFormViewController(kit::Screen& from, const std::string& ticket,
                                                    const JQBindCardRequest& request, JQBindCardSuccess success);
  // Takes the SMS screen off its stack (the form stays).
  void popAdvanceInterface();
  std::shared_ptr<JQAdvanceBindCardController> advanceVC;
};

// ---- the binding form ----

class JQBindBankCardWireframe;
class JQBindBankCardController;

struct JQBindCardInterfaceVO {
  std::string cardNo, mobile;
  bool protocolAccepted = false;
};

class JQBindBandCardPresenter final : public JQBankCardInteractorOutput,
                                      public std::enable_shared_from_this<JQBindBandCardPresenter> {
public:
  std::weak_ptr<JQBindBankCardWireframe> bindCardWireframe;
  std::shared_ptr<JQBankCardInteractor> bindCardInteractor;
  std::weak_ptr<JQBindBankCardController> bindCardInterface;
  std::function<void()> failed;
  std::string provinceCode, provinceName, cityCode, cityName, bankCode, bankName, ticket;
  const std::shared_ptr<kit::Alert>& alertView() const { return alertView_; }

  void dismiss() {
    if (failed) failed();
  }
  void showBankCardRegional();
  void showBankCarSource();
  void showQuickPayAgrument();
  // Checks the form in order and sends the binding.
  void requsetBindCard();
  // The first failing check's text, or "".
  static std::string checkRequest(const JQBindCardRequest& request, const std::string& provinceCode,
                                  const std::string& cityCode);

private:
  // An earlier binding whose confirmation is not known (kept, also across a restart) is
  // looked up before a new one goes: found bound, the person is told so and the binding
  // ends with that card; while it may still arrive, nothing new is sent.
  JQMoneyOutcome& earlierBinding();
  void sendBinding(const JQBindCardRequest& request);
  void earlierFoundBound(const JQBindCardRequest& typed);
  std::shared_ptr<JQMoneyOutcome> earlier_;
  std::shared_ptr<JQKeptOutcome<JQBindingSent>> earlierKept_;
  std::optional<JQBankCard> earlierCard_;
  JQBindCardRequest typed_;
  std::shared_ptr<kit::Alert> alertView_;
};

class JQBindBankCardController final : public JQMyViewController {
public:
  explicit JQBindBankCardController(const nlohmann::json& = {}) { setTitle("绑定银行卡"); }
  std::shared_ptr<JQBindBandCardPresenter> eventHandler;

  const std::shared_ptr<kit::Label>& nickName() const { return nickName_; }
  const std::shared_ptr<kit::TextField>& cardNo() const { return cardNo_; }
  const std::shared_ptr<kit::TextField>& mobile() const { return mobile_; }
  const std::shared_ptr<kit::Button>& region() const { return region_; }
  const std::shared_ptr<kit::Button>& bank() const { return bank_; }
  const std::shared_ptr<kit::Button>& protocolTick() const { return tick_; }
  const std::shared_ptr<kit::Button>& nextButton() const { return next_; }
  const std::shared_ptr<JQErrorMessageLable>& errorMessage() const { return errorMessage_; }
  bool protocolAccepted() const { return protocolAccepted_; }
  bool isWaiting() const { return wait_.isShowing(); }

  JQBindCardInterfaceVO gatherCardNoAndMobile() const;
  void showSelectedCity(const std::string& name);
  void showSelectedBank(const std::string& name);
  void updateUIWhenRequestBindCardFailedWithMessage(const std::string& message);
  void updateUIWhenRequestBindCardSucceeded() { wait_.close(); }
  // An earlier binding is being looked up: the line says so under the wait overlay.
  void updateUIWhenEarlierBindingLookingUp(const std::string& message);
  void nextStep();
  void clickReadProtocolAction();

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<kit::Label> nickName_;
  std::shared_ptr<kit::TextField> cardNo_, mobile_;
  std::shared_ptr<kit::Button> region_, bank_, tick_, protocolLink_, next_;
  std::shared_ptr<JQErrorMessageLable> errorMessage_;
  bool protocolAccepted_ = true;
  JQWaitHolder wait_;
};

class JQBindBankCardWireframe final : public std::enable_shared_from_this<JQBindBankCardWireframe> {
public:
  // Pushes the form on the caller's stack (nothing without one). success runs with the
  // bound card after the SMS step has left; back runs on the form's back button.
  void presentBindBankCardViewFromViewController(kit::Screen& from, JQBindCardSuccess success,
                                                 std::function<void()> back);
  // Pops the top screen of the form's stack.
  void popBindBankCardInterface();

  void presentBankCardRegionalInterface(JQRegionSelectorPresenter::Selected selected);
  void popFormRegionalInterface() { regionWireframe().popRegionSelectedView(); }
  void presentSelectedBankCardInterfaceWithCityCode(const std::string& cityCode,
                                                     std::function<void(const JQBank&)> selected);
  void popFormSelectedBankCardInterface() { bankSelectedWireframe().popBankSelectedView(); }
  void presentAdvanceBindCardViewInterfaceWithTicket(const std::string& ticket, const JQBindCardRequest& request);
  void presentWebH5Agrument();

  std::shared_ptr<JQBindBankCardController> bindCardVC;
  JQBindCardSuccess success;
  std::function<void()> failed;

private:
  JQRegionSelectorWireframe& regionWireframe();
  JQBankSelectorWireframe& bankSelectedWireframe();
  std::unique_ptr<JQRegionSelectorWireframe> regionWireframe_;
  std::unique_ptr<JQBankSelectorWireframe> bankSelectedWireframe_;
  std::shared_ptr<JQAdvanceBindCardWireframe> advaceWireframe_;
};

// ---- the card manager ----

class JQCardManagerWireframe;
class JQWithdrawWireframe;

// What the presenter asks of the card manager's screen, and what the screen asks of it.
class JQCardManagerInterface {
public:
  virtual ~JQCardManagerInterface() = default;
  virtual void updateUI() = 0;
};
class JQCardManagerModuleInterface {
public:
  virtual ~JQCardManagerModuleInterface() = default;
  virtual void showBankCardAmountLimit() = 0;
  virtual void changeBankCard() = 0;
};

class JQCardManagerController final : public JQMyViewController, public JQCardManagerInterface {
public:
  explicit JQCardManagerController(const nlohmann::json& = {}) { setTitle("银行卡"); }
  std::shared_ptr<JQCardManagerModuleInterface> eventHandler;

  const std::shared_ptr<kit::Button>& bankName() const { return bankName_; }
  const std::shared_ptr<kit::Label>& bankLastCode() const { return bankLastCode_; }
  const std::shared_ptr<kit::Button>& changeButton() const { return change_; }
  const std::shared_ptr<kit::Button>& limitButton() const { return limit_; }
  // Shows the current user's card again (later, on the main queue).
  void updateUI() override;
  // The screen's two actions: the limits link and the change button.
  void checkBankCardAmountLimit();
  void changeBankCard();

protected:
  void viewDidLoad() override;

private:
  void showCard();
  std::shared_ptr<kit::Button> bankName_, change_, limit_;
  std::shared_ptr<kit::Label> bankLastCode_;
};

// Changing the card is refused while the account holds money; otherwise the binding form
// opens over the manager.
class JQCardManagerPresenter final : public JQCardManagerModuleInterface,
                                     public std::enable_shared_from_this<JQCardManagerPresenter> {
public:
  std::weak_ptr<JQCardManagerWireframe> cardManagerWireframe;
  std::weak_ptr<JQCardManagerInterface> cardManagerInterface;
  // Run by the refusal's "去提现": the first that is set.
  std::function<void()> chargeCloseBlock, bankManagerBlock;
  const std::shared_ptr<kit::Alert>& alertView() const { return alertView_; }

  void showBankCardAmountLimit() override;
  void changeBankCard() override;

private:
  std::shared_ptr<kit::Alert> alertView_;
};

class JQCardManagerWireframe final : public std::enable_shared_from_this<JQCardManagerWireframe> {
public:
  void presentBankCardManagerViewfromeViewContrer(kit::Screen& from);
  void presentBankCardAmountLimitInterface();
  // The binding form over the manager; both callbacks end it with popBindBankCardInterface.
  void presentBindCardInterfaceWithBindCardSuccess(std::function<void(const JQBankCard&)> success,
                                                   std::function<void()> close);
  void popBindBankCardInterface();
  // "去提现" of the refusal to change a card that money is held against: back to the
  // withdrawal when the manager was opened from it, else the withdrawal over the manager.
  void presentWithdrawInterface();
  std::shared_ptr<JQCardManagerController> cardManagerVC;
  JQBindBankCardWireframe& bindCardWireframe();

private:
  std::shared_ptr<JQBindBankCardWireframe> bindCardWireframe_;
  std::shared_ptr<JQWithdrawWireframe> withdrawWireframe_;
};

}  // namespace stock
