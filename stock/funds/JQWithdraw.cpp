#include "stock/funds/JQWithdraw.h"

#include "kit/core/NotificationCenter.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/ui/NavigationStack.h"
#include "stock/foundation/JQAlertLook.h"
#include "stock/foundation/JQApiRequest.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQValue.h"
#include "stock/screen/JQNavigationController.h"
#include "stock/views/BundleResourceLoader.h"

#include <algorithm>
#include <cmath>

namespace stock {
namespace {

constexpr double wdLimit = 50000;
// The bills' type of a withdrawal.
constexpr int wdBillType = 2;

int64_t wdFen(double yuan) { return std::llround(yuan * 100); }

}  // namespace

std::string jqWithdrawDayWord(int hhmm) { return hhmm <= 1500 ? "一" : "两"; }

double jqWithdrawAmount(const std::string& typed) { return jqLeadingNumber(typed); }

std::string jqWithdrawRefusal(double amount) {
  // The single limit is the one check made here; the service judges everything else
  // (a zero, a sign, more than the balance) and says so in its answer.
  return amount > wdLimit ? "单笔提现限额为50000元，已超额" : "";
}

void JQWithdrawManager::withdrawAmount(double amount, int32_t cardId, JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder()
                     .defaultEnv()
                     .tokenEnv(JQSession::sharedInstance().currentToken())
                     .data(nlohmann::json{{"bankCardId", cardId}, {"amount", amount}})
                     .build();
  jqApi_.post("/withdraw", request, std::move(completion), JQLostReply::CallerTells);
}

void JQWithdrawManager::findWithdrawalBills(JQApiCallback completion) {
  auto request = JQApiRequest::newBuilder()
                     .defaultEnv()
                     .tokenEnv(JQSession::sharedInstance().currentToken())
                     .data(nlohmann::json{{"pageIndex", 1}, {"billType", wdBillType}})
                     .build();
  jqApi_.get("/fund/trade/orders", request, std::move(completion));
}

std::optional<std::vector<JQWithdrawalBill>> jqWithdrawalBillsOf(const JQApiResponse& response) {
  if (!response.succeeded()) return std::nullopt;
  // An answer without its list has no bills.
  const nlohmann::json& items = jqvalue::field(response.response, "items");
  std::vector<JQWithdrawalBill> bills;
  if (!items.is_array()) return bills;
  for (const nlohmann::json& item : items) {
    if (!item.is_object()) continue;
    bills.push_back({jqvalue::longValue(jqvalue::field(item, "fundOrderId")),
                     wdFen(std::fabs(jqvalue::doubleValue(jqvalue::field(item, "amount"))))});
  }
  return bills;
}

JQWithdrawModels jqWithdrawModelsOf(const JQApiResponse& response) {
  JQWithdrawModels result;
  result.orderId = jqvalue::longValue(jqvalue::field(response.response, "orderId"));
  result.withdrawAmount = jqvalue::text(jqvalue::field(response.response, "withdrawAmount")).value_or("");
  result.availableAmount = jqvalue::text(jqvalue::field(response.response, "availableAmount")).value_or("");
  return result;
}

std::string jqWithdrawLandedText(double amount, const std::string& dayWord) {
  return "上一笔提现" + jqTwoDecimals(amount) + "元已提交成功，" + dayWord + "个工作日内届时请查看您的银行卡";
}

std::string jqWithdrawLateRefusedText(const std::string& message) { return "上一笔提现未成功：" + message; }

void JQWithdrawPresenter::findUserBankInfo() {
  auto screen = interface.lock();
  auto user = JQUser::currentUser();
  if (!screen || !user) return;
  if (!user->bankCard) return screen->showNoBankCard();
  JQWithdrawVo vo;
  vo.availableBalance = user->availableBalance;
  vo.bankCardId = user->bankCard->cardId;
  vo.bankCardShortName = "尾号" + jqLastFour(user->bankCard->cardNo);
  vo.bankCardCode = user->bankCard->bankCode;
  vo.bankCardName = user->bankCard->bankName;
  screen->showWithdrawInfoWithWithdrawVo(vo);
}

JQMoneyOutcome& JQWithdrawInteractor::outcome() {
  if (outcome_) return *outcome_;
  sent_ = JQKeptOutcome<Sent>::named("stock.withdrawal");
  std::weak_ptr<JQWithdrawInteractor> weak = std::static_pointer_cast<JQWithdrawInteractor>(shared_from_this());
  auto manager = [weak]() -> JQWithdrawManager* {
    auto self = weak.lock();
    return self ? &self->manager() : nullptr;
  };
  JQMoneyOutcome::Road road;
  // The newest withdrawal bill before sending: a newer one of the amount is the
  // withdrawal's. Without it a lost answer's lookup could not tell this withdrawal's bill
  // from an earlier one of the same amount; so when the bills cannot be read, nothing is
  // sent and the person is told why.
  road.note = [weak, manager](std::function<void(std::optional<std::string>)> done) {
    auto self = weak.lock();
    auto bills = manager();
    if (!self || !bills) return;
    Sent& sent = self->sent_->note;
    sent.amount = self->typedAmount_;
    sent.cardId = self->typedCardId_;
    bills->findWithdrawalBills([weak, done](const JQApiResponse& response) {
      auto self = weak.lock();
      if (!self) return;
      std::optional<std::vector<JQWithdrawalBill>> found = jqWithdrawalBillsOf(response);
      // Nothing was sent: the service's own words, or the network's.
      if (!found) return done(response.message.empty() ? JQApiResponse::clientError().message : response.message);
      int64_t newest = 0;
      for (const JQWithdrawalBill& bill : *found) newest = std::max(newest, bill.fundOrderId);
      self->sent_->note.newestBillBefore = newest;
      done(std::nullopt);
    });
  };
  road.send = [weak, manager](JQApiCallback done) {
    auto self = weak.lock();
    if (auto sender = manager(); self && sender)
      sender->withdrawAmount(self->sent_->note.amount, self->sent_->note.cardId, std::move(done));
  };
  road.lookUp = [weak, manager](JQMoneyOutcome::LookedUp done) {
    auto bills = manager();
    if (!bills) return;
    bills->findWithdrawalBills([weak, done](const JQApiResponse& response) {
      auto self = weak.lock();
      if (!self) return;
      std::optional<std::vector<JQWithdrawalBill>> found = jqWithdrawalBillsOf(response);
      if (!found) return done(JQLookedUp::notKnown());
      const Sent& sent = self->sent_->note;
      for (const JQWithdrawalBill& bill : *found)
        if (bill.fundOrderId > sent.newestBillBefore && bill.amountFen == wdFen(sent.amount))
          return done(JQLookedUp::made());
      // No bill yet says only that it is not known yet: a withdrawal held up on its way
      // can still reach the service and be carried out.
      done(JQLookedUp::notSeenYet(kJQWithdrawNotFoundYetText));
    });
  };
  // The withdrawal in doubt is the one confirmed now when it has its amount and card.
  road.sameAsUnknown = [weak] {
    auto self = weak.lock();
    return self && wdFen(self->sent_->note.amount) == wdFen(self->typedAmount_) &&
           self->sent_->note.cardId == self->typedCardId_;
  };
  // The partner carries out each withdrawal that arrives: while the one in doubt may
  // still arrive, no other goes out.
  road.mayStillArrive = kJQMayStillArrive;
  road.stillArriving = [](kit::TimePoint until) { return jqOutcomeTextAt(kJQWithdrawStillArrivingText, until); };
  road.notArrived = kJQWithdrawNotArrivedText;
  JQMoneyOutcome::Texts texts{kJQWithdrawCheckingText, kJQWithdrawUnknownText, kJQWithdrawUnknownTitle,
                              kJQWithdrawUnknownMessage, kJQWithdrawEarlierMadeText};
  // The answer is read here: a succeeded one is the withdrawal made, with its answer (a
  // withdrawal found made in the bills has none); any other answer of the service's is
  // told with its code and message.
  JQMoneyOutcome::Screen tell;
  tell.made = [weak](const JQApiResponse* reply) {
    auto self = weak.lock();
    auto out = self ? self->output() : nullptr;
    if (!out) return;
    out->withdrawRequestedWithResul(reply && reply->succeeded() ? jqWithdrawModelsOf(*reply) : JQWithdrawModels{});
  };
  tell.told = [weak](const std::string& code, const std::string& text) {
    // The earlier withdrawal was found made: the balances are asked for again.
    if (text == kJQWithdrawEarlierMadeText) JQUser::notifyShouldBeUpdated();
    auto self = weak.lock();
    if (auto out = self ? self->output() : nullptr) out->withdrawRequestFailedWithCode(code, text);
  };
  tell.waiting = [weak](const std::string& text) {
    auto self = weak.lock();
    if (auto out = self ? self->output() : nullptr) out->withdrawLookingUpWithMessage(text);
  };
  outcome_ = JQMoneyOutcome::make(std::move(road), std::move(texts), std::move(tell), sent_);
  return *outcome_;
}

void JQWithdrawInteractor::withdrawAmount(double amount, int32_t bankcardId) {
  // With the last withdrawal's outcome unknown it is looked up first (for the amount
  // sent then); while its bill is not there, this one does not go out.
  typedAmount_ = amount;
  typedCardId_ = bankcardId;
  outcome().confirm();
}

void JQWithdrawPresenter::requestWithdrawWithAmount(double amount) {
  auto user = JQUser::currentUser();
  if (!user || !user->bankCard || !withdrawInteractor || withdrawInteractor->isBusy()) return;
  if (auto screen = interface.lock()) screen->updateUIPrepareWithdraw();
  withdrawInteractor->withdrawAmount(amount, user->bankCard->cardId);
}

// Told on the main queue, as the wait view it keeps up lives there.
void JQWithdrawPresenter::withdrawLookingUpWithMessage(const std::string& message) {
  if (auto screen = interface.lock()) screen->updateUIWithdrawLookingUp(message);
}

void JQWithdrawPresenter::showUserBankCardManager() {
  if (auto wireframe = withdrawWireframe.lock()) wireframe->presentBankCardManageInterface();
}

bool JQWithdrawPresenter::screenLeft() const {
  auto screen = interface.lock();
  return !screen || jqScreenLeft(*screen);
}

void JQWithdrawPresenter::withdrawRequestedWithResul(const JQWithdrawModels& result) {
  std::weak_ptr<JQWithdrawPresenter> weak = weak_from_this();
  jqOnMain([weak, result] {
    auto self = weak.lock();
    if (!self) return;
    // Made after the person closed the screen: told where the withdrawal is next met.
    if (self->screenLeft()) {
      const int now = JQContext::current().marketCenter().currentHourMinuteAsInteger();
      const double amount = result.withdrawAmount.empty() && self->withdrawInteractor
                                ? self->withdrawInteractor->sentAmount()
                                : jqLeadingNumber(result.withdrawAmount);
      JQLateNews::keep(kJQLateWithdrawal, kJQWithdrawLateTitle, jqWithdrawLandedText(amount, jqWithdrawDayWord(now)));
      JQUser::notifyShouldBeUpdated();
      return;
    }
    if (auto screen = self->interface.lock()) {
      screen->updateUIPrepareWithdrawRequested();
      // The partner's balance after the withdrawal, where its answer says it; a withdrawal
      // found made in the bills has none, and the profile asked below brings it.
      if (!result.availableAmount.empty()) screen->showAvailableBalance(result.availableAmount);
    }
    const int now = JQContext::current().marketCenter().currentHourMinuteAsInteger();
    self->alertView_ = jqAlert("订单提交成功", jqWithdrawDayWord(now) + "个工作日内届时请查看您的银行卡");
    self->alertView_->addButton("返回账户", kit::DialogButtonStyle::Destructive, [weak] {
      auto self = weak.lock();
      auto wireframe = self ? self->withdrawWireframe.lock() : nullptr;
      if (wireframe && wireframe->success) wireframe->success();
    });
    self->alertView_->show();
    JQUser::notifyShouldBeUpdated();
  });
}

void JQWithdrawPresenter::withdrawRequestFailedWithCode(const std::string& code, const std::string& message) {
  std::weak_ptr<JQWithdrawPresenter> weak = weak_from_this();
  jqOnMain([weak, code, message] {
    auto self = weak.lock();
    if (!self) return;
    // Settled after the person closed the screen: a refusal in the service's words, or a
    // lookup's answer (its own words). Still not known, the mark stays and the next
    // withdrawal looks it up first.
    if (self->screenLeft()) {
      if (!self->outcomeUnknown() && !message.empty())
        JQLateNews::keep(kJQLateWithdrawal, kJQWithdrawLateTitle,
                         code.empty() ? message : jqWithdrawLateRefusedText(message));
      return;
    }
    if (auto screen = self->interface.lock()) screen->updateUIPrepareWithdrawRequestedFailedWithCode(code, message);
  });
}

void JQWithdrawController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(kit::Color::white(0.96));
  const double width = root->bounds().width();
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<JQWithdrawController>(weak.lock()); };
  JQCardRow card = jqFormCardRow(*root, kJQTopBarsHeight + 10, [self] {
    if (auto s = self(); s && s->eventHandler) s->eventHandler->showUserBankCardManager();
  });
  bankName_ = card.bankName;
  tail_ = card.lastCode;
  auto balance = jqFormPanel(*root, kJQTopBarsHeight + 80, 44);
  auto caption = kit::Label::make({15, 0, 100, 44}, "可用余额(元)");
  caption->setFont(kit::Font::system(15));
  balance->addSubview(caption);
  available_ = kit::Label::make({120, 0, width - 135, 44});
  available_->setTextAlignment(kit::TextAlignment::Right);
  available_->setTextColor(kit::Color::rgb(234, 0, 20));
  balance->addSubview(available_);
  amount_ = jqFormField(*root, kJQTopBarsHeight + 125, "提现金额", "单笔最高50000元", kit::KeyboardKind::DecimalPad);
  // The label takes up to three lines: the outcome notices of a withdrawal in doubt are
  // longer than one line, and a cut notice would hide when a new withdrawal may go.
  errorMessage_ = jqFormErrorLabel(*root, kJQTopBarsHeight + 175);
  errorMessage_->setNumberOfLines(3);
  errorMessage_->setLineBreakMode(kit::LineBreakMode::WordWrap);
  errorMessage_->setFrame({15, kJQTopBarsHeight + 172, width - 30, 48});
  confirm_ = jqFormButton(*root, kJQTopBarsHeight + 245, "确认提现");
  confirm_->onTap = [self](kit::Button&) {
    if (auto s = self()) s->confirmWithdraw();
  };
  if (eventHandler) eventHandler->findUserBankInfo();
  // The balance and card shown are the partner's as they now stand: a profile asked
  // again (after a withdrawal, one found made in the bills, or a card changed in the card
  // manager) shows them here, and a login the partner ended clears the balance.
  auto current = [] {
    auto user = JQUser::currentUser();
    return user ? user->availableBalance : std::string();
  };
  profileObserver_ = kit::Runtime::current().notifications().addObserver(
      JQNoti_User_Updated, nullptr, [self](const kit::Notification&) {
        jqOnMain([self] {
          if (auto s = self(); s && JQUser::currentUser() && s->eventHandler) s->eventHandler->findUserBankInfo();
        });
      });
  signedIn_ = std::make_unique<JQSignedInWatch>(
      [self] {
        if (auto s = self()) s->showAvailableBalance("");
      },
      [self, current] {
        if (auto s = self(); s && JQUser::currentUser()) s->showAvailableBalance(current());
      });
  setCloseBlock([weak] {
    if (auto s = weak.lock()) {
      if (auto stack = s->navigationStack()) stack->dismiss(true);
    }
  });
  lateNews_ = std::make_unique<JQLateNewsTeller>(weak, std::vector<std::string>{kJQLateWithdrawal});
}

void JQWithdrawController::viewWillAppear(bool animated) {
  JQMyViewController::viewWillAppear(animated);
  // Back from the card manager the card may be another.
  if (eventHandler && isViewLoaded()) eventHandler->findUserBankInfo();
}

void JQWithdrawController::viewDidAppear(bool animated) {
  JQMyViewController::viewDidAppear(animated);
  if (lateNews_) lateNews_->screenAppeared();
}

JQWithdrawController::~JQWithdrawController() {
  if (profileObserver_ && kit::Runtime::exists()) kit::Runtime::current().notifications().removeObserver(profileObserver_);
}

void JQWithdrawController::showAvailableBalance(const std::string& balance) { available_->setText(balance); }

void JQWithdrawController::showNoBankCard() {
  bankName_->setTitle("");
  bankName_->setImage({});
  tail_->setText("");
}

void JQWithdrawController::showWithdrawInfoWithWithdrawVo(const JQWithdrawVo& vo) {
  available_->setText(vo.availableBalance);
  bankName_->setTitle(" " + vo.bankCardName);
  bankName_->setImage(jqBankLogo(vo.bankCardCode));
  tail_->setText(vo.bankCardShortName);
}

void JQWithdrawController::updateUIPrepareWithdrawRequestedFailedWithCode(const std::string&,
                                                                          const std::string& message) {
  errorMessage_->setMessage(message);
  wait_.close();
}

void JQWithdrawController::updateUIWithdrawLookingUp(const std::string& message) {
  errorMessage_->setMessage(message);
  wait_.show(*view());
}

void JQWithdrawController::confirmWithdraw() {
  view()->endEditing(true);
  const double amount = jqWithdrawAmount(amount_->text());
  if (std::string refusal = jqWithdrawRefusal(amount); !refusal.empty()) {
    std::weak_ptr<JQErrorMessageLable> label = errorMessage_;
    kit::dispatchToMain([label, refusal] {
      if (auto shown = label.lock()) shown->setText(refusal);
    });
    return;
  }
  if (eventHandler) eventHandler->requestWithdrawWithAmount(amount);
}

void JQWithdrawWireframe::presentWithdrawViewFromViewController(kit::Screen& from, std::function<void()> withdrawSuccess) {
  auto screen = std::dynamic_pointer_cast<JQWithdrawController>(BundleResourceLoader::shareInstance().loadViewControllerWithId(
      "JQWithdrawController", "JQWithdrawController", kChargeWithdrawResources));
  if (!screen) return;
  auto presenter = std::make_shared<JQWithdrawPresenter>();
  presenter->withdrawWireframe = weak_from_this();
  presenter->interface = screen;
  presenter->withdrawInteractor = std::make_shared<JQWithdrawInteractor>();
  presenter->withdrawInteractor->setOutput(presenter);
  screen->eventHandler = presenter;
  auto navigation = std::make_shared<JQNavigationController>();
  navigation->setScreens({screen}, false);
  from.present(navigation, true);
  withdrawVC = screen;
  success = std::move(withdrawSuccess);
}

void JQWithdrawWireframe::presentBankCardManageInterface() {
  if (!withdrawVC) return;
  if (!cardManagerWf_) cardManagerWf_ = std::make_shared<JQCardManagerWireframe>();
  cardManagerWf_->presentBankCardManagerViewfromeViewContrer(*withdrawVC);
}

void JQWithdrawWireframe::dissmissWithdrawInterface(std::function<void()> completion) {
  if (!withdrawVC) return;
  if (auto stack = withdrawVC->navigationStack()) stack->dismiss(true, std::move(completion));
}

// ---- the funds entry ----

JQChargeWithdrwaDependences::JQChargeWithdrwaDependences()
    : chargeWireframe(std::make_shared<JQChargeWireframe>()),
      withdrawWireframe(std::make_shared<JQWithdrawWireframe>()) {}

JQBindBankCardWireframe& JQChargeWithdrwaDependences::bindBankCardWireframe() {
  if (!bindBankCardWireframe_) bindBankCardWireframe_ = std::make_shared<JQBindBankCardWireframe>();
  return *bindBankCardWireframe_;
}

void JQChargeWithdrwaDependences::presentBindBankCardFromViewController(kit::Screen& from, JQBindCardSuccess succeeded,
                                                                        std::function<void()> back) {
  bindBankCardWireframe().presentBindBankCardViewFromViewController(from, std::move(succeeded), std::move(back));
}

void JQChargeWithdrwaDependences::popBindCard() { bindBankCardWireframe().popBindBankCardInterface(); }

bool JQChargeWithdrwaDependences::shouldBindBankCard() {
  auto user = JQUser::currentUser();
  return !user || !user->bankCardBinded;
}

void JQChargeWithdrwaDependences::presenterChargeInterfaceFromViewController(kit::Screen& from) {
  if (shouldBindBankCard()) return bindThenCharge(from);
  open(from, Entry::Charge);
}

void JQChargeWithdrwaDependences::presnterWithdrawInterfaceFormViewController(kit::Screen& from) {
  if (shouldBindBankCard()) return bindThenCharge(from);
  open(from, Entry::Withdraw);
}

void JQChargeWithdrwaDependences::open(kit::Screen& from, Entry entry) {
  std::weak_ptr<JQChargeWithdrwaDependences> weak = weak_from_this();
  if (entry == Entry::Charge) {
    auto dismiss = [weak] {
      if (auto self = weak.lock()) self->chargeWireframe->dismissChargeInterfaceWithCompletion([] {});
    };
    chargeWireframe->presentModalChargeViewFromViewController(from, dismiss, dismiss);
  } else {
    withdrawWireframe->presentWithdrawViewFromViewController(from, [weak] {
      if (auto self = weak.lock()) self->withdrawWireframe->dissmissWithdrawInterface([] {});
    });
  }
}

void JQChargeWithdrwaDependences::bindThenCharge(kit::Screen& from) {
  std::weak_ptr<JQChargeWithdrwaDependences> weak = weak_from_this();
  std::weak_ptr<kit::Screen> opener = from.weak_from_this();
  bindBankCardWireframe().presentBindBankCardViewFromViewController(
      from,
      [weak, opener](const JQBankCard&) {
        auto self = weak.lock();
        if (!self) return;
        jqUpdateCurrentUser([](JQUser& user) { user.bankCardBinded = true; });
        self->popBindCard();
        JQUser::notifyShouldBeUpdated();
        // Once the form has gone the charge opens, whichever entry the binding started
        // from: a member who has just bound a card has no money to withdraw yet.
        kit::Timer::singleShot(std::chrono::milliseconds(200), [weak, opener] {
          auto self = weak.lock();
          auto screen = opener.lock();
          if (self && screen) self->presenterChargeInterfaceFromViewController(*screen);
        });
      },
      [weak] {
        if (auto self = weak.lock()) self->popBindCard();
      });
}

}  // namespace stock
