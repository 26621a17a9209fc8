#include "stock/funds/JQCharge.h"

#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "stock/foundation/JQAlertLook.h"
#include "stock/foundation/JQApiRequest.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQValue.h"
#include "stock/screen/JQNavigationController.h"
#include "stock/views/BundleResourceLoader.h"

#include <cstdio>
#include <utility>

namespace stock {
namespace {

constexpr auto chPollInterval = std::chrono::seconds(3);

std::string chText(const nlohmann::json& object, std::string_view key) {
  return jqvalue::text(jqvalue::field(object, key)).value_or("");
}

JQApiRequest chRequest(const std::optional<nlohmann::json>& data = std::nullopt) {
  auto builder = JQApiRequest::newBuilder();
  builder.defaultEnv().tokenEnv(JQSession::sharedInstance().currentToken());
  if (data) builder.data(*data);
  return builder.build();
}

// What the confirmation shows for the bank's refusals of a code.
std::string chAdvanceRefusalText(const std::string& code, const std::string& message) {
  static const std::pair<const char*, const char*> kTexts[] = {
      {"CHARGE_TRADER_ERROR", "交易失败，详情需咨询发卡行"},
      {"CARDHOLDER_MOBILE_ERROR", "持卡人身份信息或手机号输入不正确。请重新设置银行卡"},
      {"BANK_NOT_SUPPORT_TRADER", "该银行暂不支持交易，请更换其他银行卡或咨询客服"},
      {"NOT_SUPPORT_CARD", "不支持的卡类型，请务必使用储蓄卡"},
      {"BANK_CARD_NOT_OPEN_QPAY", "本卡未开通快捷支付业务，需联系发卡行处理。或请更换其他银行卡"},
  };
  for (const auto& [known, text] : kTexts)
    if (code == known) return text;
  return message;
}

}  // namespace

JQChargeLimit JQChargeLimit::parse(const nlohmann::json& r) {
  JQChargeLimit limit;
  limit.bankCode = chText(r, "bankCode");
  limit.firstDepositFlag = jqvalue::boolValue(jqvalue::field(r, "firstDepositFlag"));
  limit.firstMax = chText(r, "firstMax");
  limit.onceMax = chText(r, "onceMax");
  limit.dailyMax = chText(r, "dailyMax");
  limit.todayTotal = chText(r, "todayTotal");
  return limit;
}

std::string JQChargeLimit::refusalFor(double amount) const {
  if (amount < 10) return "充值金额不能小于10元";
  const std::string& cap = firstDepositFlag ? firstMax : onceMax;
  if (amount > jqLeadingNumber(cap)) return "超过本次最大限额" + cap + "元";
  const double daily = jqLeadingNumber(dailyMax);
  if (jqLeadingNumber(todayTotal) + amount > daily) {
    char text[96];
    std::snprintf(text, sizeof text, "超过今日充值的最大限额%f元", daily);
    return text;
  }
  return "";
}

JQChargeResult JQChargeResult::parse(const nlohmann::json& r) {
  JQChargeResult result;
  result.orderId = jqvalue::intValue(jqvalue::field(r, "orderId"));
  result.orderStatus = jqvalue::intValue(jqvalue::field(r, "orderStatus"));
  result.chargedAmount = chText(r, "chargedAmount");
  result.availableAmount = chText(r, "availableAmount");
  return result;
}

// ---- requests ----

void JQChargeManager::findChargeLimitWithBankCardID(int32_t cardId, JQApiCallback completion) {
  api_.get("/chargeLimit/" + std::to_string(cardId), chRequest(), std::move(completion));
}

void JQChargeManager::chargeAmountWithAmount(double amount, int32_t cardId, JQApiCallback completion) {
  api_.post("/charge", chRequest(nlohmann::json{{"bankCardId", cardId}, {"amount", amount}}), std::move(completion),
            JQLostReply::CallerTells);
}

void JQChargeManager::advanceChargeOrderWithOrder(int32_t orderId, const std::string& otp, const std::string& ticket,
                                                  JQApiCallback completion) {
  api_.post("/charge/advance", chRequest(nlohmann::json{{"orderId", orderId}, {"vCode", otp}, {"ticket", ticket}}),
            std::move(completion), JQLostReply::CallerTells);
}

void JQChargeManager::queryStatusOfChargeWithOrder(int32_t orderId, JQApiCallback completion) {
  api_.get("/charge/" + std::to_string(orderId), chRequest(), std::move(completion));
}

void JQChargeInteractor::chargeAmount(double amount, int32_t cardId,
                                      std::function<void(int32_t, const std::string&)> success, JQFailure closed,
                                      const char* lostText) {
  manager().chargeAmountWithAmount(amount, cardId, [success, closed, lostText](const JQApiResponse& response) {
    if (!response.succeeded()) {
      // No answer of the service's: the order may have been made, which moves nothing
      // until its code, and the next order voids it.
      if (closed) closed(response.code, response.replyLost() && lostText ? lostText : response.message);
      return;
    }
    const int32_t orderId = jqvalue::intValue(jqvalue::field(response.response, "orderId"));
    auto ticket = jqvalue::text(jqvalue::field(response.response, "ticket"));
    if (orderId != 0 && ticket && !ticket->empty()) {
      if (success) success(orderId, *ticket);
    } else if (closed) {
      closed("NO_ORDER", "充值订单未能创建，请稍后重试");
    }
  });
}

void JQChargeInteractor::findEarlierOrder(int32_t orderId, std::function<void(std::optional<JQChargeResult>)> found) {
  manager().queryStatusOfChargeWithOrder(orderId, [found = std::move(found)](const JQApiResponse& response) {
    if (!found) return;
    if (!response.succeeded()) return found(std::nullopt);
    found(JQChargeResult::parse(response.response));
  });
}

JQLookedUp jqEarlierChargeLookedUp(const std::optional<JQChargeResult>& earlier) {
  if (earlier && earlier->orderStatus == 1) return JQLookedUp::made();
  // Failed, or voided (by a newer order, or because its code ran out): final, nothing
  // charged, and no confirmation can charge it any more.
  if (earlier && earlier->orderStatus == 2) return JQLookedUp::notMade(kJQChargeEarlierVoidedText);
  return JQLookedUp::notKnown();
}

std::string jqChargeEarlierCreditedText(const JQChargeResult& earlier) {
  return "上一笔充值" + jqTwoDecimals(jqLeadingNumber(earlier.chargedAmount)) + "元已到账，本次未充值";
}

std::string jqChargeLandedText(const JQChargeResultVO& credited) {
  std::string text = "上一笔充值" + jqTwoDecimals(jqLeadingNumber(credited.chargeAmount)) + "元已到账";
  if (!credited.availableAmount.empty())
    text += "，账户可用余额" + jqTwoDecimals(jqLeadingNumber(credited.availableAmount)) + "元";
  return text;
}

void jqLookUpChargeInDoubt() {
  auto kept = JQKeptOutcome<JQChargeSent>::named(kJQChargeKeptName);
  if (!kept->unknown() || kept->note.orderId == 0) return;
  const int32_t orderId = kept->note.orderId;
  const std::string member = jqKeptOutcomeMember();
  // The client's requests outlive the manager that sent them.
  JQChargeManager().queryStatusOfChargeWithOrder(orderId, [kept, orderId, member](const JQApiResponse& response) {
    std::optional<JQChargeResult> earlier;
    if (response.succeeded()) earlier = JQChargeResult::parse(response.response);
    jqOnMain([kept, orderId, member, earlier] {
      // Settled meanwhile by a confirmation's own lookup (which tells it), another order
      // in doubt now, or another member signed in: nothing here to tell.
      if (!kept->unknown() || kept->note.orderId != orderId || jqKeptOutcomeMember() != member) return;
      const JQLookedUp found = jqEarlierChargeLookedUp(earlier);
      if (found.kind == JQLookedUp::Kind::Made) {
        kept->setUnknown(false);
        JQUser::notifyShouldBeUpdated();
        JQLateNews::keep(kJQLateCharge, kJQChargeLateTitle,
                         jqChargeLandedText({earlier->chargedAmount, earlier->availableAmount}));
      } else if (found.kind == JQLookedUp::Kind::NotMade) {
        kept->setUnknown(false);
        JQLateNews::keep(kJQLateCharge, kJQChargeLateTitle, kJQChargeEarlierEndedText);
      }
    });
  });
}

std::string jqChargeLateEndedText(const std::string& code, const std::string& text) {
  // The lookup's own words say the same as the line; a refusal adds its reason.
  if (code.empty() || text.empty()) return kJQChargeEarlierEndedText;
  return std::string(kJQChargeEarlierEndedText) + "：" + text;
}

void JQChargeInteractor::findeStatusOfChargeOrder(int32_t orderId) {
  manager().queryStatusOfChargeWithOrder(
      orderId, whileAlive<JQChargeInteractor>([](JQChargeInteractor& self, const JQApiResponse& response) {
        auto out = self.output();
        if (!out) return;
        if (!response.succeeded()) return out->chargeResultFindFailed(response.message);
        out->foundChargeResult(JQChargeResult::parse(response.response));
      }));
}

void JQChargeInteractor::findeChargeLimit(int32_t cardId) {
  manager().findChargeLimitWithBankCardID(
      cardId, whileAlive<JQChargeInteractor>([](JQChargeInteractor& self, const JQApiResponse& response) {
        auto out = self.output();
        if (!out) return;
        if (!response.succeeded()) return out->chageLimitFindFailed(response.code, response.message);
        out->chageLimitFound(JQChargeLimit::parse(response.response));
      }));
}

// ---- the charge screen ----

void JQChargePresenter::findChargeLimit() {
  auto screen = userInterface.lock();
  if (!screen) return;
  auto user = JQUser::currentUser();
  std::optional<JQBankCard> card = user ? user->bankCard : std::nullopt;
  screen->updateUIWhenPrepareFindChargeLimit(card);
  if (!card || card->cardId == 0) return screen->updateUIWhenRequestFailedMessage("尚未绑定银行卡");
  chargeInteractor->findeChargeLimit(card->cardId);
}

void JQChargePresenter::chageLimitFound(const JQChargeLimit& limit) {
  std::weak_ptr<JQChargePresenter> weak = weak_from_this();
  jqOnMain([weak, limit] {
    auto self = weak.lock();
    if (!self) return;
    self->chargeLimit = limit;
    const std::string text = limit.firstDepositFlag ? "首次充值限额" + limit.firstMax + "元,单日最高" + limit.dailyMax + "元"
                                                    : "单次充值限额" + limit.onceMax + "元,单日最高" + limit.dailyMax + "元";
    if (auto screen = self->userInterface.lock()) screen->updateUIWhenRequestFailedMessage(text);
  });
}

void JQChargePresenter::chageLimitFindFailed(const std::string&, const std::string& message) {
  std::weak_ptr<JQChargePresenter> weak = weak_from_this();
  jqOnMain([weak, message] {
    auto self = weak.lock();
    if (!self) return;
    if (auto screen = self->userInterface.lock()) screen->updateUIWhenRequestFailedMessage(message);
  });
}

void JQChargePresenter::commitChargeRequest() {
  auto screen = userInterface.lock();
  if (!screen) return;
  // Without limits (no card, or their query failed and said so in the message label) the
  // tap does nothing; the next appearance of the screen asks for them again.
  if (!chargeLimit) return;
  JQChargeVOs vo = screen->gatherChargeInfo();
  if (std::string refusal = chargeLimit->refusalFor(vo.chargeAmount); !refusal.empty()) {
    return screen->updateUIWhenRequestFailedMessage(refusal);
  }
  // A charge whose outcome is not known (its confirmation's answer lost, or the person
  // left while it was under way) may still be credited: it is settled by its order first.
  // Credited, it is shown and nothing new is charged; failed or voided, the new order
  // goes on; still open, nothing new is charged.
  std::weak_ptr<JQChargePresenter> weak = weak_from_this();
  earlierCharge().whenNothingInDoubt([weak, vo] {
    if (auto self = weak.lock()) self->createOrder(vo);
  });
}

JQMoneyOutcome& JQChargePresenter::earlierCharge() {
  if (earlier_) return *earlier_;
  auto kept = JQKeptOutcome<JQChargeSent>::named(kJQChargeKeptName);
  std::weak_ptr<JQChargePresenter> weak = weak_from_this();
  JQMoneyOutcome::Road road;
  // This screen sends no money request: a new order moves nothing until its code.
  road.send = [](JQApiCallback) {};
  road.lookUp = [weak, kept](JQMoneyOutcome::LookedUp done) {
    auto self = weak.lock();
    if (!self) return;
    self->chargeInteractor->findEarlierOrder(kept->note.orderId, [weak, done](std::optional<JQChargeResult> earlier) {
      jqOnMain([weak, done, earlier] {
        auto self = weak.lock();
        if (!self) return;
        self->earlierFound_ = earlier;
        JQLookedUp found = jqEarlierChargeLookedUp(earlier);
        if (found.kind == JQLookedUp::Kind::NotMade) found.text = kJQChargeEarlierEndedText;
        done(std::move(found));
      });
    });
  };
  JQMoneyOutcome::Texts texts{kJQChargeEarlierCheckingText, kJQChargeEarlierOpenText, kJQChargeUnknownTitle,
                              kJQChargeUnknownMessage};
  auto screen = [weak] {
    auto self = weak.lock();
    return self ? self->userInterface.lock() : nullptr;
  };
  JQMoneyOutcome::Screen tell;
  tell.made = [weak, screen](const JQApiResponse*) {
    auto self = weak.lock();
    if (!self || !self->earlierFound_) return;
    JQUser::notifyShouldBeUpdated();
    auto shown = screen();
    // The person closed the module while it was looked up: the account tells it.
    if (!shown || jqScreenLeft(*shown)) {
      const JQChargeResult& found = *self->earlierFound_;
      return JQLateNews::keep(kJQLateCharge, kJQChargeLateTitle,
                              jqChargeLandedText({found.chargedAmount, found.availableAmount}));
    }
    shown->updateUIWhenRequestFailedMessage(jqChargeEarlierCreditedText(*self->earlierFound_));
  };
  tell.told = [screen](const std::string&, const std::string& text) {
    if (auto shown = screen()) shown->updateUIWhenRequestFailedMessage(text);
  };
  tell.waiting = [screen](const std::string& text) {
    if (auto shown = screen()) shown->updateUIWhenLookingUpEarlierCharge(text);
  };
  tell.goingOn = [weak](const std::string& text) {
    if (auto self = weak.lock()) self->earlierNote_ = text;
  };
  earlier_ = JQMoneyOutcome::make(std::move(road), std::move(texts), std::move(tell), kept);
  return *earlier_;
}

void JQChargePresenter::createOrder(JQChargeVOs vo) {
  auto screen = userInterface.lock();
  if (!screen) return;
  const std::string note = std::exchange(earlierNote_, {});
  // The earlier charge was looked up first and the person closed the module meanwhile:
  // no order is made for a screen that has gone; what the earlier one came to is told
  // where the person next meets the charge.
  if (jqScreenLeft(*screen)) {
    if (!note.empty()) JQLateNews::keep(kJQLateCharge, kJQChargeLateTitle, note);
    return;
  }
  screen->updateUIWhenPrepareCommitCharge();
  std::weak_ptr<JQChargePresenter> weak = weak_from_this();
  chargeInteractor->chargeAmount(
      screen->gatherChargeMoney(), vo.bankCardID,
      [weak, vo, note](int32_t orderId, const std::string& ticket) mutable {
        vo.chargeOrderID = orderId;
        vo.chargeAdvanceTicket = ticket;
        jqOnMain([weak, vo, note] {
          auto self = weak.lock();
          if (!self) return;
          if (auto screen = self->userInterface.lock()) screen->updateUIWhenSuccessSubmitChargeRequest();
          if (auto wireframe = self->chargeWireframe.lock()) wireframe->presentChargeAdvanceInterfaceWithChargeVo(vo, note);
        });
      },
      [weak](const std::string& code, const std::string& message) {
        jqOnMain([weak, code, message] {
          auto self = weak.lock();
          auto screen = self ? self->userInterface.lock() : nullptr;
          if (!screen) return;
          if (code != "MOBILE_NOT_MATCH_ERROR" && code != "CHARGE_TRADER_ERROR") {
            return screen->updateUIWhenRequestFailedMessage(message);
          }
          screen->updateUIWhenSuccessSubmitChargeRequest();
          self->alertView_ = jqAlert("交易失败", code == "MOBILE_NOT_MATCH_ERROR"
                                                               ? "该银行暂不支持交易，请更换其他银行卡或咨询客服"
                                                               : "银行卡信息不正确，请重新设置银行卡");
          self->alertView_->addButton("设置银行卡", kit::DialogButtonStyle::Destructive, [weak] {
            if (auto self = weak.lock()) self->showUserBankCardManager();
          });
          self->alertView_->addButton("取消", kit::DialogButtonStyle::Cancel);
          self->alertView_->show();
        });
      },
      kJQChargeOrderUnknownText);
}

void JQChargePresenter::showUserBankCardManager() {
  if (auto wireframe = chargeWireframe.lock()) wireframe->presentBankCardManagerInterface();
}

void JQChargeViewController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(kit::Color::white(0.96));
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<JQChargeViewController>(weak.lock()); };
  JQCardRow card = jqFormCardRow(*root, kJQTopBarsHeight + 10, [self] {
    if (auto s = self(); s && s->eventHandler) s->eventHandler->showUserBankCardManager();
  });
  bankName_ = card.bankName;
  bankLastCode_ = card.lastCode;
  amount_ = jqFormField(*root, kJQTopBarsHeight + 80, "充值金额", "请输入充值金额", kit::KeyboardKind::DecimalPad);
  errorMessage_ = jqFormErrorLabel(*root, kJQTopBarsHeight + 130);
  confirm_ = jqFormButton(*root, kJQTopBarsHeight + 160, "确认充值");
  confirm_->onTap = [self](kit::Button&) {
    if (auto s = self()) s->clickCharge();
  };
  setCloseBlock([weak] {
    if (auto s = weak.lock()) {
      if (auto stack = s->navigationStack()) stack->dismiss(true);
    }
  });
  lateNews_ = std::make_unique<JQLateNewsTeller>(weak, std::vector<std::string>{kJQLateCharge});
}

void JQChargeViewController::viewWillAppear(bool animated) {
  JQMyViewController::viewWillAppear(animated);
  if (eventHandler) eventHandler->findChargeLimit();
}

void JQChargeViewController::viewDidAppear(bool animated) {
  JQMyViewController::viewDidAppear(animated);
  if (lateNews_) lateNews_->screenAppeared();
  // A charge in doubt whose screens have gone is looked up now; its confirmation, when
  // it is still at work on it, tells it itself.
  auto wireframe = eventHandler ? eventHandler->chargeWireframe.lock() : nullptr;
  if (!wireframe || !wireframe->confirmationBusy()) jqLookUpChargeInDoubt();
}

JQChargeVOs JQChargeViewController::gatherChargeInfo() const {
  JQChargeVOs vo;
  vo.chargeAmount = jqLeadingNumber(amount_->text());
  vo.chargeTime = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                     kit::Runtime::current().now().time_since_epoch())
                                     .count());
  if (card_) {
    vo.bankName = card_->bankName;
    vo.bankCardID = card_->cardId;
    vo.bankCardNo = card_->cardNo;
    vo.mobile = card_->mobile;
    vo.chargeOrderID = card_->cardId;
  }
  return vo;
}

void JQChargeViewController::updateUIWhenPrepareFindChargeLimit(const std::optional<JQBankCard>& card) {
  card_ = card;
  if (card) {
    bankName_->setTitle(" " + card->bankName);
    bankName_->setImage(jqBankLogo(card->bankCode));
    bankLastCode_->setText("尾号" + jqLastFour(card->cardNo));
  }
  wait_.show(*view());
}

void JQChargeViewController::updateUIWhenRequestFailedMessage(const std::string& message) {
  errorMessage_->setMessage(message);
  wait_.close();
}

void JQChargeViewController::updateUIWhenLookingUpEarlierCharge(const std::string& message) {
  errorMessage_->setMessage(message);
  if (!wait_.isShowing()) wait_.show(*view());
}

void JQChargeViewController::clickCharge() {
  view()->endEditing(true);
  if (eventHandler) eventHandler->commitChargeRequest();
}

// ---- the SMS confirmation ----

void JQChargeAdvancePresenter::updaeChargeInfo() {
  auto screen = interface.lock();
  if (!screen) return;
  screen->updateUIWithChargeVo(chargeVo);
  if (!openingNote.empty()) screen->updateUIWhenOTPSended(std::exchange(openingNote, {}));
}

JQMoneyOutcome& JQChargeAdvancePresenter::outcome() {
  if (outcome_) return *outcome_;
  std::weak_ptr<JQChargeAdvancePresenter> weak = weak_from_this();
  // The mark of a confirmation in doubt outlives this screen: the charge screen settles
  // its order before it makes another.
  auto kept = JQKeptOutcome<JQChargeSent>::named(kJQChargeKeptName);
  kept_ = kept;
  JQMoneyOutcome::Road road;
  // The order the confirmation is for is kept with its mark, before it goes out.
  road.note = [weak, kept](std::function<void(std::optional<std::string>)> done) {
    auto self = weak.lock();
    if (!self) return;
    kept->note.orderId = self->chargeVo.chargeOrderID;
    done(std::nullopt);
  };
  road.send = [weak](JQApiCallback done) {
    auto self = weak.lock();
    if (!self) return;
    const JQChargeVOs& vo = self->chargeVo;
    self->confirmationOpen_ = true;
    self->chargeInteractor->manager().advanceChargeOrderWithOrder(vo.chargeOrderID, vo.otp, vo.chargeAdvanceTicket,
                                                                  std::move(done));
  };
  road.lookUp = [weak](JQMoneyOutcome::LookedUp done) {
    if (auto self = weak.lock()) self->pollOrder(std::move(done));
  };
  JQMoneyOutcome::Texts texts{kJQChargeCheckingText, kJQChargeUnknownText, kJQChargeUnknownTitle,
                              kJQChargeUnknownMessage};
  auto screen = [weak] {
    auto self = weak.lock();
    return self ? self->interface.lock() : nullptr;
  };
  JQMoneyOutcome::Screen tell;
  tell.made = [weak, screen](const JQApiResponse* reply) {
    auto self = weak.lock();
    if (!self) return;
    self->newCodeStep_ = false;
    if (reply) {
      // The service took the code: the order is followed until it is credited or fails.
      self->acceptedOrder_ = self->chargeVo.chargeOrderID;
      self->outcome_->follow();
      return;
    }
    if (auto shown = screen()) shown->updateUIWhenOTPSended();
    self->showCredited();
  };
  tell.told = [weak, screen](const std::string& code, const std::string& text) {
    auto self = weak.lock();
    auto shown = screen();
    if (!self || !shown) return;
    // Settled after the person left: told where the charge is next met. Still not known,
    // the mark stays and the next charge looks it up first.
    if (self->screenLeft()) {
      if (!self->advanceUnknown() && !std::exchange(self->settledElsewhere_, false))
        JQLateNews::keep(kJQLateCharge, kJQChargeLateTitle,
                         jqChargeLateEndedText(code, code.empty() ? text : chAdvanceRefusalText(code, text)));
      return;
    }
    // A refused confirmation leaves the countdown running. A new code asked for and not
    // sent (the lookup of the order before it ended here) frees the button at once.
    if (std::exchange(self->newCodeStep_, false)) shown->resumeOTPButton();
    shown->updateUIWhenChargeOrderEndedWithMessage(chAdvanceRefusalText(code, text));
  };
  tell.waiting = [screen](const std::string& text) {
    if (auto shown = screen()) shown->updateUIWhenChargeOutcomeUnknown(text);
  };
  outcome_ = JQMoneyOutcome::make(std::move(road), std::move(texts), std::move(tell), kept);
  return *outcome_;
}

void JQChargeAdvancePresenter::sendChargeRequsetAgain() {
  auto screen = interface.lock();
  if (!screen) return;
  // While the order is being looked up ("重新查询") no new code is asked for: the person
  // is told so, and the button stays as it was, with no countdown for a code not sent.
  if (outcome().isBusy()) return screen->updateUIWhenChargeOutcomeUnknown(kJQChargeCheckingText);
  screen->updateOTPButton();
  screen->updateUIWhenPrepareSendOTP();
  // An order whose confirmation is unknown is looked up before another is made: a
  // credited order is shown, never charged twice; one the service still holds unpaid
  // after the polls lets the new order and its code come, and the new order is taken
  // once the service says the earlier one is final.
  std::weak_ptr<JQChargeAdvancePresenter> weak = weak_from_this();
  stepAfterLookUp_ = true;
  newCodeStep_ = true;
  outcome().whenNothingInDoubt([weak] {
    if (auto self = weak.lock()) self->createNewOrder();
  });
  stepAfterLookUp_ = false;
}

void JQChargeAdvancePresenter::createNewOrder() {
  newCodeStep_ = false;
  std::weak_ptr<JQChargeAdvancePresenter> weak = weak_from_this();
  chargeInteractor->chargeAmount(
      chargeVo.chargeAmount, chargeVo.bankCardID,
      [weak](int32_t orderId, const std::string& ticket) {
        jqOnMain([weak, orderId, ticket] {
          auto self = weak.lock();
          if (!self) return;
          // An order no confirmation was sent for can be confirmed by nothing but its
          // code: the new one takes its place at once.
          if (!self->confirmationOpen_) return self->adoptOrder(orderId, ticket, "");
          self->settleEarlierThenAdopt(orderId, ticket);
        });
      },
      [weak](const std::string& code, const std::string& message) {
        jqOnMain([weak, code, message] {
          auto self = weak.lock();
          auto screen = self ? self->interface.lock() : nullptr;
          if (!screen) return;
          screen->resumeOTPButton();
          screen->updateUIWhenRequestFailedWithCode(code, message);
        });
      });
}

void JQChargeAdvancePresenter::adoptOrder(int32_t orderId, const std::string& ticket, const std::string& note) {
  chargeVo.chargeOrderID = orderId;
  chargeVo.chargeAdvanceTicket = ticket;
  confirmationOpen_ = false;
  if (auto screen = interface.lock()) screen->updateUIWhenOTPSended(note);
}

void JQChargeAdvancePresenter::settleEarlierThenAdopt(int32_t orderId, const std::string& ticket) {
  // The service voids an order still waiting for its code when it makes a new one, so a
  // confirmation of the earlier order arriving late cannot charge beside the new one. The
  // earlier order's state says which one can charge; the screen's wait goes on meanwhile.
  std::weak_ptr<JQChargeAdvancePresenter> weak = weak_from_this();
  chargeInteractor->findEarlierOrder(chargeVo.chargeOrderID,
                                     [weak, orderId, ticket](std::optional<JQChargeResult> earlier) {
                                       jqOnMain([weak, earlier, orderId, ticket] {
                                         if (auto self = weak.lock()) self->earlierSettled(earlier, orderId, ticket);
                                       });
                                     });
}

void JQChargeAdvancePresenter::earlierSettled(const std::optional<JQChargeResult>& earlier, int32_t orderId,
                                              const std::string& ticket) {
  const JQLookedUp found = jqEarlierChargeLookedUp(earlier);
  if (found.kind == JQLookedUp::Kind::NotMade) return adoptOrder(orderId, ticket, found.text);
  if (found.kind == JQLookedUp::Kind::Made) {
    // Its confirmation reached the service after all: that is the charge. The new order
    // is never confirmed; the service voids it in its time.
    noteCredited(*earlier);
    if (auto screen = interface.lock()) screen->updateUIWhenOTPSended();
    showCredited();
    return;
  }
  // Under way at the bank (its confirmation came first), or its state not to be had: the
  // new order is not used, and the earlier one is followed until it is final.
  if (earlier && earlier->orderStatus == 0) acceptedOrder_ = chargeVo.chargeOrderID;
  if (auto screen = interface.lock()) screen->updateUIWhenChargeOutcomeUnknown(kJQChargeCheckingText);
  outcome().follow();
}

void JQChargeAdvancePresenter::noteCredited(const JQChargeResult& result) {
  queryTimes = kMaxRepeatedQueries;
  confirmationOpen_ = false;
  credited_ = JQChargeResultVO{result.chargedAmount, result.availableAmount};
  JQUser::notifyShouldBeUpdated();
}

void JQChargeAdvancePresenter::showCredited() {
  if (!credited_) return;
  if (screenLeft()) {
    if (!std::exchange(settledElsewhere_, false))
      JQLateNews::keep(kJQLateCharge, kJQChargeLateTitle, jqChargeLandedText(*credited_));
    return;
  }
  if (auto wireframe = advanceWireframe.lock()) wireframe->presentChargeSuccessInterfaceWithChargeResult(*credited_);
}

bool JQChargeAdvancePresenter::screenLeft() const {
  auto screen = interface.lock();
  return !screen || jqScreenLeft(*screen);
}

void JQChargeAdvancePresenter::advanceCharge() {
  auto screen = interface.lock();
  if (!screen || outcome().isBusy()) return;
  chargeVo.otp = screen->gatherOtp();
  screen->updateUIWhenPrepareAdvanceChargeOrder();
  // With the last confirmation's outcome unknown the order is looked up first: a credited
  // order is shown; one still at 0 is confirmed once more (the service confirms an
  // order once, whatever comes again).
  stepAfterLookUp_ = true;
  outcome().confirm();
  stepAfterLookUp_ = false;
}

void JQChargeAdvancePresenter::pollOrder(JQMoneyOutcome::LookedUp done) {
  // Each follow polls its own order from the start.
  queryTimes = 0;
  polled_ = std::move(done);
  pollLetsStepGoOn_ = std::exchange(stepAfterLookUp_, false);
  chargeInteractor->findeStatusOfChargeOrder(chargeVo.chargeOrderID);
}

void JQChargeAdvancePresenter::pollEnded(JQLookedUp found) {
  if (auto done = std::exchange(polled_, {})) done(std::move(found));
}

void JQChargeAdvancePresenter::foundChargeResult(const JQChargeResult& result) {
  // The answer comes on the request queue: the poll is kept on the main queue.
  std::weak_ptr<JQChargeAdvancePresenter> weak = weak_from_this();
  jqOnMain([weak, result] {
    if (auto self = weak.lock()) self->polledResult(result);
  });
}

void JQChargeAdvancePresenter::polledResult(const JQChargeResult& result) {
  // Followed, the charge is in doubt until this answer; not so, another lookup has
  // settled and told it.
  settledElsewhere_ = kept_ && !kept_->unknown();
  switch (result.orderStatus) {
    case 0:
      if (queryTimes < kMaxRepeatedQueries) {
        ++queryTimes;
        std::weak_ptr<JQChargeAdvancePresenter> weak = weak_from_this();
        const int32_t orderId = chargeVo.chargeOrderID;
        kit::Timer::singleShot(chPollInterval, [weak, orderId] {
          if (auto self = weak.lock()) self->chargeInteractor->findeStatusOfChargeOrder(orderId);
        });
        return;
      }
      // Still under way: a confirmed order is being credited.
      if (acceptedOrder_ == chargeVo.chargeOrderID) return pollEnded(JQLookedUp::notKnown(kJQChargeProcessingText));
      // The order of a lost confirmation shows the same while the bank works on it, and
      // also when the confirmation never arrived. Looked up on its own (after the lost
      // answer, or "重新查询") the outcome stays unknown. Looked up before the person's
      // next step, the service's word that the order is still unpaid lets the step go
      // on: a confirmation is sent again for this order (the service confirms an order
      // once, whatever comes again), or a new code makes a new order, which the service
      // makes by voiding this one, and which is taken once this one is seen final
      // (settleEarlierThenAdopt); the person is never left with only the alert.
      if (pollLetsStepGoOn_) return pollEnded(JQLookedUp::notMade(""));
      return pollEnded(JQLookedUp::notKnown());
    case 1:
      noteCredited(result);
      return pollEnded(JQLookedUp::made());
    case 2:
      // Failed, or voided before its code came: final either way, nothing charged.
      queryTimes = kMaxRepeatedQueries;
      confirmationOpen_ = false;
      return pollEnded(JQLookedUp::ended("充值失败，款项未从银行卡扣除，请稍后重试"));
    default:
      return pollEnded(JQLookedUp::notKnown());
  }
}

void JQChargeAdvancePresenter::chargeResultFindFailed(const std::string&) {
  std::weak_ptr<JQChargeAdvancePresenter> weak = weak_from_this();
  jqOnMain([weak] {
    if (auto self = weak.lock()) self->pollEnded(JQLookedUp::notKnown());
  });
}

void JQChargeAdvanceController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(kit::Color::white(0.96));
  const double width = root->bounds().width();
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<JQChargeAdvanceController>(weak.lock()); };
  userPhone_ = jqFormCaption(*root, kJQTopBarsHeight + 10, "");
  code_ = jqFormField(*root, kJQTopBarsHeight + 40, "验证码", "请输入短信验证码", kit::KeyboardKind::NumberPad);
  resetOtp_ = kit::Button::withTitle("60秒", {width - 100, kJQTopBarsHeight + 47, 88, 30});
  resetOtp_->setTitleColor(kit::Color::rgb(234, 0, 20));
  resetOtp_->setTitleColor(kit::Color::white(0.6), kit::ControlState::Disabled);
  resetOtp_->onTap = [self](kit::Button&) {
    if (auto s = self()) s->getOtp();
  };
  root->addSubview(resetOtp_);
  errorMessage_ = jqFormErrorLabel(*root, kJQTopBarsHeight + 90);
  confirm_ = jqFormButton(*root, kJQTopBarsHeight + 120, "确认充值");
  confirm_->onTap = [self](kit::Button&) {
    if (auto s = self()) s->submitChargeConfirm();
  };
  countdown_ = std::make_unique<JQOtpCountdown>(resetOtp_);
  countdown_->start();
  if (eventHandler) eventHandler->updaeChargeInfo();
}

void JQChargeAdvanceController::updateUIWithChargeVo(const JQChargeVOs& vo) {
  userPhone_->setText("已向手机" + vo.mobile + "发送验证短信");
  wait_.close();
}

void JQChargeAdvanceController::updateUIWhenChargeOrderEndedWithMessage(const std::string& message) {
  errorMessage_->setMessage(message);
  wait_.close();
}

void JQChargeAdvanceController::updateUIWhenChargeOutcomeUnknown(const std::string& message) {
  errorMessage_->setMessage(message);
}

void JQChargeAdvanceController::updateUIWhenOTPSended(const std::string& note) {
  if (!note.empty() || !errorMessage_->message().empty()) errorMessage_->setMessage(note);
  wait_.close();
}

void JQChargeAdvanceController::updateUIWhenRequestFailedWithCode(const std::string&, const std::string& message) {
  errorMessage_->setMessage(message);
  wait_.close();
}

void JQChargeAdvanceController::getOtp() {
  view()->endEditing(true);
  if (eventHandler) eventHandler->sendChargeRequsetAgain();
}

void JQChargeAdvanceController::submitChargeConfirm() {
  view()->endEditing(true);
  if (eventHandler) eventHandler->advanceCharge();
}

// ---- the result screen ----

void JQChargeSuccessPresenter::updateChargeResult() {
  if (auto screen = interface.lock(); screen && chareResult) screen->showChargeResult(*chareResult);
}

void JQChargeSuccessPresenter::chargeOfSuccession() {
  if (auto wireframe = successWireframe.lock()) wireframe->returnToChargeInterface();
}

void JQChargeSuccessPresenter::chargeSuccessConfrim() {
  auto wireframe = successWireframe.lock();
  if (wireframe && wireframe->success()) wireframe->success()();
}

void JQChargeSuccessController::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(kit::Color::white(0.96));
  const double width = root->bounds().width();
  contentViewWidth = kit::UiContext::exists() ? kit::UiContext::current().profile().size.width : width;
  result_ = kit::Label::make({15, kJQTopBarsHeight + 30, width - 30, 30});
  result_->setFont(kit::Font::boldSystem(20));
  result_->setTextAlignment(kit::TextAlignment::Center);
  root->addSubview(result_);
  available_ = kit::Label::make({15, kJQTopBarsHeight + 70, width - 30, 24});
  available_->setTextAlignment(kit::TextAlignment::Center);
  available_->setTextColor(kit::Color::white(0.4));
  root->addSubview(available_);
  message1_ = kit::Label::make({15, kJQTopBarsHeight + 110, width - 30, 20});
  message2_ = kit::Label::make({15, kJQTopBarsHeight + 132, width - 30, 20});
  for (const auto& label : {message1_, message2_}) {
    label->setFont(kit::Font::system(12));
    label->setTextColor(kit::Color::white(0.55));
    label->setTextAlignment(kit::TextAlignment::Center);
    root->addSubview(label);
  }
  // The two names in black; the rest in the labels' own grey.
  message1_->setAttributedText(
      kit::AttributedText().append("基金产品由 ").append("汇添富", kit::Color::black()).append(" 提供"));
  message2_->setAttributedText(
      kit::AttributedText().append("账户资金由 ").append("新浪支付", kit::Color::black()).append(" 托管"));
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<JQChargeSuccessController>(weak.lock()); };
  auto again = jqFormButton(*root, kJQTopBarsHeight + 170, "继续充值");
  again->setBackgroundColor(kit::Color::white(1));
  again->setTitleColor(kit::Color::rgb(234, 0, 20));
  again->onTap = [self](kit::Button&) {
    if (auto s = self()) s->goOnCharge();
  };
  auto done = jqFormButton(*root, kJQTopBarsHeight + 225, "完成");
  done->onTap = [self](kit::Button&) {
    if (auto s = self()) s->chargeSuccessConfirm();
  };
  if (eventHandler) eventHandler->updateChargeResult();
  // The person leaves only by the two buttons.
  navigationItem().hidesBackButton = true;
  navigationItem().leftItems.clear();
}

void JQChargeSuccessController::goOnCharge() {
  if (eventHandler) eventHandler->chargeOfSuccession();
}

void JQChargeSuccessController::chargeSuccessConfirm() {
  if (eventHandler) eventHandler->chargeSuccessConfrim();
}

void JQChargeSuccessController::showChargeResult(const JQChargeResultVO& vo) {
  // Each amount in orange, the rest of its line in the label's own colour.
  const kit::Color highlight{0.996, 0.612, 0.11, 1};
  auto line = [&](const char* before, const std::string& amount) {
    return kit::AttributedText().append(before).append(amount, highlight).append("元");
  };
  result_->setAttributedText(line("成功充值", jqTwoDecimals(jqLeadingNumber(vo.chargeAmount))));
  available_->setAttributedText(line("账户可用余额:", jqTwoDecimals(jqLeadingNumber(vo.availableAmount))));
}

// ---- wireframes ----

void JQChargeAdvanceWireframe::presentChargeAdvanceViewFromViewController(kit::Screen& from, const JQChargeVOs& vo,
                                                                         std::function<void()> onSuccess,
                                                                         std::function<void()> closed,
                                                                         const std::string& note) {
  auto screen = std::dynamic_pointer_cast<JQChargeAdvanceController>(
      BundleResourceLoader::shareInstance().loadViewControllerWithId(
          "JQChargeAdvanceController", "JQChargeAdvanceController", kChargeWithdrawResources));
  auto stack = from.navigationStack();
  if (!screen || !stack) return;
  auto presenter = std::make_shared<JQChargeAdvancePresenter>();
  presenter->interface = screen;
  presenter->advanceWireframe = weak_from_this();
  presenter->chargeVo = vo;
  presenter->openingNote = note;
  presenter->chargeInteractor = std::make_shared<JQChargeInteractor>();
  presenter->chargeInteractor->setOutput(presenter);
  screen->eventHandler = presenter;
  stack->push(screen, true);
  advanceVC = screen;
  success = std::move(onSuccess);
  close = std::move(closed);
}

void JQChargeAdvanceWireframe::presentChargeSuccessInterfaceWithChargeResult(const JQChargeResultVO& result) {
  if (!advanceVC) return;
  if (!chargeSuccessWf_) chargeSuccessWf_ = std::make_shared<JQChargeSuccessWireframe>();
  chargeSuccessWf_->presentChargeSuccessViewFromViewController(*advanceVC, result, success, close);
}

void JQChargeSuccessWireframe::presentChargeSuccessViewFromViewController(kit::Screen& from,
                                                                         const JQChargeResultVO& result,
                                                                         std::function<void()> chargeSuccess,
                                                                         std::function<void()> chargeClosed) {
  auto screen = std::dynamic_pointer_cast<JQChargeSuccessController>(
      BundleResourceLoader::shareInstance().loadViewControllerWithId(
          "JQChargeSuccessController", "JQChargeSuccessController", kChargeWithdrawResources));
  if (!screen) return;
  auto presenter = std::make_shared<JQChargeSuccessPresenter>();
  presenter->chareResult = result;
  presenter->successWireframe = weak_from_this();
  presenter->interface = screen;
  screen->eventHandler = presenter;
  if (auto stack = from.navigationStack()) stack->push(screen, true);
  successVC_ = screen;
  success_ = std::move(chargeSuccess);
  failed_ = std::move(chargeClosed);
}

void JQChargeSuccessWireframe::returnToChargeInterface() {
  if (!successVC_) return;
  if (auto stack = successVC_->navigationStack()) stack->popToRoot(true);
}

void JQChargeWireframe::presentModalChargeViewFromViewController(kit::Screen& from, std::function<void()> chargeSuccess,
                                                                 std::function<void()> chargeClosed) {
  auto screen = std::dynamic_pointer_cast<JQChargeViewController>(
      BundleResourceLoader::shareInstance().loadViewControllerWithId("JQChargeViewController", "JQChargeViewController",
                                                                     kChargeWithdrawResources));
  if (!screen) return;
  auto presenter = std::make_shared<JQChargePresenter>();
  presenter->userInterface = screen;
  presenter->chargeWireframe = weak_from_this();
  presenter->chargeInteractor = std::make_shared<JQChargeInteractor>();
  presenter->chargeInteractor->setOutput(presenter);
  screen->eventHandler = presenter;
  auto navigation = std::make_shared<JQNavigationController>();
  navigation->setScreens({screen}, false);
  from.present(navigation, true);
  chargeVC = screen;
  success = std::move(chargeSuccess);
  close = std::move(chargeClosed);
}

void JQChargeWireframe::dismissChargeInterfaceWithCompletion(std::function<void()> completion) {
  if (!chargeVC) return;
  auto stack = chargeVC->navigationStack();
  if (stack) stack->dismiss(true, std::move(completion));
}

void JQChargeWireframe::presentChargeAdvanceInterfaceWithChargeVo(const JQChargeVOs& vo, const std::string& note) {
  if (!chargeVC) return;
  if (!chargeAdvanceWf_) chargeAdvanceWf_ = std::make_shared<JQChargeAdvanceWireframe>();
  chargeAdvanceWf_->presentChargeAdvanceViewFromViewController(*chargeVC, vo, success, close, note);
}

bool JQChargeWireframe::confirmationBusy() const {
  auto screen = chargeAdvanceWf_ ? chargeAdvanceWf_->advanceVC : nullptr;
  return screen && screen->eventHandler && screen->eventHandler->outcome().isBusy();
}

void JQChargeWireframe::presentBankCardManagerInterface() {
  if (!chargeVC) return;
  if (!cardManagerWf_) cardManagerWf_ = std::make_shared<JQCardManagerWireframe>();
  cardManagerWf_->presentBankCardManagerViewfromeViewContrer(*chargeVC);
}

}  // namespace stock
