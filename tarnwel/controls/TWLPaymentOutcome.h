#pragma once
// A payment whose reply was lost on the way: the service may have taken the money or
// not. The paying screen says that the result is not known, looks the order up in the
// service's records (its sales slip, which exists only once the order is paid) and
// then shows paid or not paid. While the records cannot be reached it offers to look
// again or to look later (the person may leave), never to pay again.
//
// TWLUnknownOutcome is that shape once, for every screen that moves money through the
// payment service: each screen gives it how to send its request and how to look its
// outcome up, and tells it what the replies said.
#include "kit/core/WeakRef.h"
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLOrderOutcomes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarnwel {

// The wait view's text while the order is looked up.
inline constexpr const char* kTWLPaymentCheckingText = "支付结果未知，正在查询订单状态...";
// The alert when the lookup got no answer either.
inline constexpr const char* kTWLPaymentUnknownTitle = "支付结果未知";
inline constexpr const char* kTWLPaymentUnknownMessage = "暂时无法确认订单是否已支付，请勿重复支付，稍后重新查询。";
inline constexpr const char* kTWLPaymentCheckAgain = "重新查询";
// Closes that alert: the outcome stays unknown and nothing is sent again.
inline constexpr const char* kTWLPaymentCheckLater = "稍后查看";
// The records hold no payment of the order yet. That proves nothing while the payment
// whose reply was lost may still reach the service; but the service takes one payment
// of an order, so paying it again cannot pay twice: the person may confirm again.
inline constexpr const char* kTWLPaymentNotMadeText = "暂未查到该订单的付款，可再次确认支付，同一订单只会扣款一次";
// The wait view's text while a confirmation that looked the order up first pays it.
inline constexpr const char* kTWLPaymentPayingAgainText = "暂未查到上次付款，正在重新支付，同一订单只会扣款一次...";
// The service's reply code for an order without a payment.
inline constexpr const char* kTWLOrderUnpaidCode = "2011";
// The service's refusal of a payment for an order that is already paid.
inline constexpr const char* kTWLOrderPaidCode = "2002";
// A money request that never went out (no network, or held for a login the person
// left): nothing was taken.
inline constexpr const char* kTWLPaymentNotSentText = "支付请求未发出，本次未扣款";

enum class TWLOrderPayment { Paid, NotPaid, Unknown };

// An order ("RequestOrder") whose reply was lost: it may have been made, unpaid, which
// costs nothing; the person may order again.
inline constexpr const char* kTWLOrderUnknownText = kTWLOrderReplyLostDesc;
// A signature upload whose reply was lost: it may be stored, or still be until the time
// in "%s" (TWLPaymentGate::untilText with when it was sent). A second upload of the same
// order's signature replaces it, so confirming again may go at once.
inline constexpr const char* kTWLSignatureUnknownText = "签名保存结果未知，它仍可能在%s前保存；重新提交签名将替换它";

// The service's answer to a trace number it has seen before. Every request carries a
// trace number of its own, so this answers a second sending of the same request (the
// connection broke after the first went out and it was sent again): the first one
// arrived, and its reply was lost.
inline constexpr const char* kTWLRepeatedRequestCode = "9994";

// No reply document came back for a request (the connection broke, the reply could
// not be read), or the service says an earlier sending of it arrived: whether the
// service carried it out is not known. Every reply without a document counts, one
// whose request never left the phone too: "not known" then says less than is known,
// but never that something was not done when it may have been.
inline bool twlReplyLost(const XRURLResponse& reply) {
  return !reply.status || reply.value("respCode") == kTWLRepeatedRequestCode;
}

// The service answered a request of an order (its payment, or a step before it such as
// the cardholder's signature) that the order is paid already: perhaps by an earlier try
// whose reply was lost. Not a failure: the order is looked up
// (TWLUnknownOutcome::answeredPaid).
inline bool twlAnsweredPaid(const XRURLResponse& reply) {
  return reply.status && reply.value("respCode") == kTWLOrderPaidCode;
}

// The order's state from the reply of its lookup (GetSignSalesSlipInfo).
TWLOrderPayment twlOrderPaymentFrom(const XRURLResponse& reply);

// What the success screen says of an order the records show paid, its reply (with the
// service's own words) having been lost: "支付成功，金额10.50元" for 1050 fen.
std::string twlPaidFromRecordsText(int64_t realAmtFen);

// Shows the alert of an order whose state is still not known: "重新查询" calls
// lookAgain, "稍后查看" closes it.
void twlShowPaymentUnknown(std::function<void()> lookAgain);
// The same with a title and message of the caller's.
void twlShowOutcomeUnknown(const std::string& title, const std::string& message, std::function<void()> lookAgain);

// A change to a list of the service's (a deletion, a binding) whose reply was lost: the
// card (or goods) may be gone, or bound, or not, and making the change again would only
// be refused once it was made. The list is asked afresh at once, so that its rows show
// what the service holds, and once the list answers the person is told that the result
// is not known: the list is the service's word, or it could not be loaded either (its
// own failure is shown too). "重新查询" asks the list again; while it has not loaded,
// its next answer is told the same way.
inline constexpr const char* kTWLCardDeletionUnknownTitle = "删除结果未知";
inline constexpr const char* kTWLCardDeletionUnknownMessage = "暂时无法确认该卡是否已删除，已重新查询卡片列表，请以列表为准。";
inline constexpr const char* kTWLCardDeletionListFailedMessage =
    "暂时无法确认该卡是否已删除，卡片列表也未能加载，请稍后重新查询。";
inline constexpr const char* kTWLGoodsDeletionUnknownMessage =
    "暂时无法确认该商品是否已删除，已重新查询商品列表，请以列表为准。";
inline constexpr const char* kTWLGoodsDeletionInDoubtMessage = "暂时无法确认该商品是否已删除。";
inline constexpr const char* kTWLGoodsDeletionListFailedMessage =
    "暂时无法确认该商品是否已删除，商品列表也未能加载，请稍后重新查询。";
inline constexpr const char* kTWLCardDeletionInDoubtMessage = "暂时无法确认该卡是否已删除。";
inline constexpr const char* kTWLCardBindingUnknownTitle = "绑定结果未知";
inline constexpr const char* kTWLCardBindingUnknownMessage = "暂时无法确认该卡是否已绑定，已重新查询卡片列表，请以列表为准。";
inline constexpr const char* kTWLCardBindingInDoubtMessage = "暂时无法确认该卡是否已绑定。";
inline constexpr const char* kTWLCardBindingListFailedMessage =
    "暂时无法确认该卡是否已绑定，卡片列表也未能加载，请稍后重新查询。";
// A binding told not known, once the list shows what became of it: bound, or not (it is
// not listed and can no longer arrive).
inline constexpr const char* kTWLCardBindingDoneTitle = "绑定成功";
inline constexpr const char* kTWLCardBindingDoneMessage = "本次绑定已完成，卡片列表已更新。";
inline constexpr const char* kTWLCardBindingNotDoneTitle = "绑定未完成";
inline constexpr const char* kTWLCardBindingNotDoneMessage =
    "卡片列表中未查到本次绑定，它已不会再被受理，该卡未绑定，可重新绑定。";
inline constexpr const char* kTWLAddressDeletionUnknownMessage =
    "暂时无法确认该地址是否已删除，已重新查询地址列表，请以列表为准。";
inline constexpr const char* kTWLAddressDeletionInDoubtMessage = "暂时无法确认该地址是否已删除。";
inline constexpr const char* kTWLAddressDeletionListFailedMessage =
    "暂时无法确认该地址是否已删除，地址列表也未能加载，请稍后重新查询。";

// A deletion told not known, once the list shows what became of it: gone, or still
// listed once it can no longer arrive.
inline constexpr const char* kTWLDeletionDoneTitle = "删除成功";
inline constexpr const char* kTWLCardDeletionDoneMessage = "该卡已删除，卡片列表已更新。";
inline constexpr const char* kTWLGoodsDeletionDoneMessage = "该商品已删除，商品列表已更新。";
inline constexpr const char* kTWLAddressDeletionDoneMessage = "该地址已删除，地址列表已更新。";
inline constexpr const char* kTWLDeletionNotDoneTitle = "删除未完成";
inline constexpr const char* kTWLCardDeletionNotDoneMessage = "该卡仍在卡片列表中，本次删除已不会再被受理，可重新删除。";
inline constexpr const char* kTWLGoodsDeletionNotDoneMessage = "该商品仍在商品列表中，本次删除已不会再被受理，可重新删除。";
inline constexpr const char* kTWLAddressDeletionNotDoneMessage = "该地址仍在地址列表中，本次删除已不会再被受理，可重新删除。";

// A change of a list not shown done while it may still arrive, and the row's note.
inline constexpr const char* kTWLListChangeArrivingText = "列表暂未显示不代表未完成：它仍可能在%s前完成，届时将重新查询列表。";
inline constexpr const char* kTWLListChangeRowNote = "结果未知，%s前仍可能完成";
// An alert's title and message.
struct TWLAlertWords {
  const char* title = nullptr;
  const char* message = nullptr;
};
// The alert's title, and what it says once the list loaded and once it did not.
struct TWLListChangeTexts {
  const char* title;
  const char* listed;
  const char* notListed;
  // Said in place of `listed` when the list loaded but a change is still not known
  // (the list proves nothing yet: "go by the list" would be wrong words then).
  const char* inDoubt;
  // What is said of the changes the person hears of (the one just lost, or those told
  // not known) once an answer of the list shows them all carried out (done), or one not
  // carried out and no longer arriving (notDone). Without words, an answer asked for
  // says `listed`, and an answer nobody asked for says nothing.
  TWLAlertWords done{};
  TWLAlertWords notDone{};
};

class TWLListChangeInDoubt final : public kit::Anchored {
public:
  using Words = TWLAlertWords;
  using Texts = TWLListChangeTexts;
  static constexpr Texts kCards{kTWLCardDeletionUnknownTitle,
                                kTWLCardDeletionUnknownMessage,
                                kTWLCardDeletionListFailedMessage,
                                kTWLCardDeletionInDoubtMessage,
                                {kTWLDeletionDoneTitle, kTWLCardDeletionDoneMessage},
                                {kTWLDeletionNotDoneTitle, kTWLCardDeletionNotDoneMessage}};
  static constexpr Texts kGoods{kTWLCardDeletionUnknownTitle,
                                kTWLGoodsDeletionUnknownMessage,
                                kTWLGoodsDeletionListFailedMessage,
                                kTWLGoodsDeletionInDoubtMessage,
                                {kTWLDeletionDoneTitle, kTWLGoodsDeletionDoneMessage},
                                {kTWLDeletionNotDoneTitle, kTWLGoodsDeletionNotDoneMessage}};
  static constexpr Texts kCardBinding{kTWLCardBindingUnknownTitle,
                                      kTWLCardBindingUnknownMessage,
                                      kTWLCardBindingListFailedMessage,
                                      kTWLCardBindingInDoubtMessage,
                                      {kTWLCardBindingDoneTitle, kTWLCardBindingDoneMessage},
                                      {kTWLCardBindingNotDoneTitle, kTWLCardBindingNotDoneMessage}};
  static constexpr Texts kAddresses{kTWLCardDeletionUnknownTitle,
                                    kTWLAddressDeletionUnknownMessage,
                                    kTWLAddressDeletionListFailedMessage,
                                    kTWLAddressDeletionInDoubtMessage,
                                    {kTWLDeletionDoneTitle, kTWLAddressDeletionDoneMessage},
                                    {kTWLDeletionNotDoneTitle, kTWLAddressDeletionNotDoneMessage}};

  explicit TWLListChangeInDoubt(Texts texts) : texts_(texts), told_(texts), toldTexts_(texts) {}

  // Asks the list afresh (false when the request did not go out); set before lost().
  std::function<bool()> reload;

  // The changes are kept beyond the screen and the run under the list named
  // (TWLKeptWrites), for the user signed in: each from before it leaves until its reply
  // is read or the list shows what became of it. While one is kept, a list that does
  // not show it done proves nothing until it can no longer arrive; the list is asked
  // again then; and the next change of the list looks the list up first.
  void keepUnder(std::string list);
  // A change of the item is to go (keepUnder first).
  void sending(const std::string& item, const std::string& what, const std::string& detail = {});
  // Its reply was read (done or refused in words), or it never left the phone.
  void settled(const std::string& item);
  // The list loaded (its rows in place): `shows` says whether they show a kept change
  // done. Judges what is kept, then tells as listAnswered(true) does, with until when a
  // change not shown may still be carried out.
  void listLoaded(const std::function<bool(const TWLKeptWrite&)>& shows);
  // The item's change is kept as not known: the text its row shows ("%s": until when),
  // or nothing.
  std::optional<std::string> rowNote(const std::string& item) const;
  // A change is to go: at once (true) when none of the list's changes is kept;
  // otherwise the list is asked first and `go` runs once its answer settles every
  // earlier change (the same item's too) without finding this one made; else the
  // person is told why nothing went.
  bool before(const std::string& item, std::function<void()> go);

  // The change's reply was lost: the list is asked afresh, and its answer is told.
  void lost() { lost(texts_); }
  // The same where the list is being asked afresh already (a fresh list screen asks as
  // it appears): its answer is told.
  void awaitList() { awaitList(texts_); }
  // The same for a change of another kind to the same list (a binding where the list
  // deletes too): one keeper of the list's changes, the alert in the words given.
  void lost(Texts texts);
  void awaitList(Texts texts) {
    tellOfKept(texts);
    told_ = texts;
    awaiting_ = true;
  }
  // The list answered: loaded (its rows are the service's) or not (a refusal, no reply,
  // not sent). Tells the person when a change is in doubt; nothing otherwise.
  // "重新查询" asks the list again and its answer is told the same way: still not known
  // (until when), not loaded, or, once every change told not known is settled, what
  // became of them. An answer nobody asked for (the list asked again when they could no
  // longer arrive) tells that too, where the texts have words for it.
  void listAnswered(bool loaded);
  // A lost change waits for the list's answer.
  bool awaitingList() const { return awaiting_; }
  // The kept changes the list's last answer did not show while they may still arrive
  // (oldest first): what a list screen says of them as it loads.
  const std::vector<TWLKeptWrite>& notShown() const { return notKnown_; }

private:
  void askList();
  // A change of its own was lost: the person hears of the list's kept changes (the lost
  // one among them), in the texts given. An answer that shows them done is told so, not
  // "not known"; one that cannot be read, or does not show them while they may still
  // arrive, is told as such, and each later answer is read for them.
  void tellOfKept(Texts texts);
  // "重新查询": the list asked again, its answer told in the texts given.
  void lookAgain(Texts texts);
  // Tells what became of the changes told not known (final_), in their texts' words;
  // false when those texts have none for it.
  bool tellSettled();

  Texts texts_;
  // The words of the alert that waits on the list's answer.
  Texts told_;
  bool awaiting_ = false;
  std::unique_ptr<TWLListWrites> writes_;
  // A kept change not shown by the list's last answer: its words, told with the alert.
  std::string arriving_;
  // The changes the person was told are not known, with the texts they were told in:
  // each later answer of the list is read for them.
  std::vector<TWLKeptWrite> toldWrites_;
  Texts toldTexts_;
  // What became of them was told (an answer nobody asked for tells it once).
  bool settledTold_ = false;
  std::vector<TWLKeptWrite> notKnown_;
  // What the list's last answer showed of them, once none is still not known: all
  // carried out (true) or one not (false).
  std::optional<bool> final_;
};

// The deletion screens' name for it.
using TWLDeletionInDoubt = TWLListChangeInDoubt;

// A write (not money) not found by its look-up while it may still be carried out.
inline constexpr const char* kTWLWriteArrivingText =
    "暂未查到本次提交的结果，它仍可能被受理，请勿重复提交；%s后仍未查到可重新提交。";

// The alert of an outcome that is still not known.
struct TWLOutcomeTexts {
  std::string title = kTWLPaymentUnknownTitle;
  std::string message = kTWLPaymentUnknownMessage;
  // A write's look-up found nothing while the write may still arrive: "%s" is the time
  // from which it can no longer (HH:mm, China time).
  std::string arriving = kTWLWriteArrivingText;
};

// One money request of a screen and what is known of its outcome:
//  - the state the look-up needs is noted before sending (the screen's send);
//  - a lost reply makes the outcome not known, and it is looked up at once (lookUp);
//  - while the look-up cannot tell, the alert offers to look again or later; leaving
//    it leaves the outcome not known, and the next confirmation looks up first;
//  - paid ends it (nothing is sent any more), not made lets the person send again;
//    a confirmation that looked up first then sends at once (sendAfterLookUp).
// Nothing is ever sent twice blind, and no confirmation is ever without effect but
// while a request is on its way or once the money went through.
//
// Bound to an order (bindOrder), the outcome is kept per order beyond the screen and
// beyond the run (TWLOrderOutcomes, for the user signed in when it was bound): the
// order is stored not known before its request goes out, so a new screen paying it,
// in this run or after the application was closed or killed, starts not known and its
// first confirmation looks the order up; and while the order is in doubt, a refusal as
// already paid is looked up, never shown as a failure. Only a reply or a look-up's
// answer (paid, not paid, refused) clears it.

class TWLUnknownOutcome final : public kit::Anchored {
public:
  enum class State {
    Ready,      // nothing on its way: a confirmation sends
    Sending,    // the request (or what the screen sends before it) is on its way
    LookingUp,  // its reply was lost: the look-up is on its way
    Unknown,    // the look-up could not tell (or was not sent): a confirmation looks up
    Done,       // the money went through
  };

  explicit TWLUnknownOutcome(TWLOutcomeTexts texts = {}) : texts_(std::move(texts)) {}

  // The order this outcome pays: what is known of it from earlier screens applies
  // (not known: the next confirmation looks it up), and what this one learns is kept.
  void bindOrder(std::string orderId);

  // The outcome is a write's (not money) to an item of a list of the service
  // (TWLKeptWrites): it is kept as not known beyond the screen and the run from before
  // its request goes out until a reply or a look-up settles it; a screen bound to one
  // kept starts not known (its first confirmation looks up); and a look-up that finds
  // it not done while it may still arrive leaves it not known, the alert telling until
  // when. `detail` is kept with it (what the look-up needs on a later screen).
  void bindWrite(std::string list, std::string item, std::string what, std::string detail = {});
  // The write's kept detail when a kept one was found at binding; empty otherwise.
  const std::string& keptDetail() const { return keptDetail_; }

  // Notes what the look-up needs and sends the request; false when it did not go out
  // (no network: the request layer has said so).
  std::function<bool()> send;
  // Sends the look-up, with its wait view; false when it did not go out.
  std::function<bool()> lookUp;

  // The person confirms: sends when ready, looks up first while the outcome is not
  // known, does nothing while a request is on its way or once done. True when a
  // request went out.
  bool confirm();
  // The request's reply: Paid for "0000" (done), Unknown when it was lost (the look-up
  // goes out now), NotPaid for a refusal (ready again; the screen shows the reason).
  TWLOrderPayment replied(const XRURLResponse& reply);
  // What the look-up found: Paid (done), NotPaid (ready again; the screen says nothing
  // was taken) or Unknown (the alert: look again, or later).
  TWLOrderPayment lookedUp(TWLOrderPayment found);
  // The look-up found nothing, but the request may still reach the service and be
  // carried out: still not known, and the alert says so in the words given.
  void lookedUpArriving(const std::string& message);
  // The look-up could not tell (no answer, records unreadable) of a request sent at
  // `sentAt`: while it may still arrive the alert says until when (`pattern`'s "%s", as
  // the payment gate gives it); later, or with no time known, as lookedUp(Unknown).
  void lookedUpUnknown(std::optional<kit::TimePoint> sentAt, const std::string& pattern);
  // The request or its look-up was not carried out and no reply will come (not sent,
  // or held for a login the person left): the request may be sent again, the look-up
  // is made again by the next confirmation.
  void refused();
  // The money went through, as the screen learnt some other way.
  void finished() { setState(State::Done); }
  // The service answered a step of the order's payment that the order is paid already
  // (twlAnsweredPaid): the order is looked up now, as after a lost reply, and the screen
  // ends as its records say. True when the look-up went out.
  bool answeredPaid();

  State state() const { return state_; }
  bool isSending() const { return state_ == State::Sending; }
  bool isLookingUp() const { return state_ == State::LookingUp; }
  // The outcome of the last request is not known: looking it up, or waiting to.
  bool isUnknown() const { return state_ == State::LookingUp || state_ == State::Unknown; }
  bool isDone() const { return state_ == State::Done; }

  // Looks the outcome up now when it is not known. True when the look-up went out.
  bool lookUpNow();

  // After a look-up that found nothing taken: the confirmation that asked for it goes
  // on and sends, in the same tap (the person confirmed to pay, not only to look).
  // Nothing is sent when the look-up was not a confirmation's (it followed a lost
  // reply, or "重新查询") or found anything else. True when the request went out.
  bool sendAfterLookUp();
  // The last look-up was asked for by a confirmation, which may go on (sendAfterLookUp).
  bool lookUpConfirmed() const { return confirmedLookUp_; }

private:
  bool startLookUp(bool forConfirmation);
  // Every change of state goes here, so the order's record follows it.
  void setState(State state);

  // The order's request goes out: it is stored not known first, and what was stored of
  // it before is remembered.
  void noteSending();
  // The request was refused, or did not go out: the order is stored as it was before.
  void restoreBefore(const std::string& orderId);

  TWLOutcomeTexts texts_;
  State state_ = State::Ready;
  std::string orderId_;
  // The write bound (bindWrite): its list, item, what it does and its detail.
  std::string writeList_, writeItem_, writeWhat_, writeDetail_, keptDetail_;
  // Whose outcomes the order's are: the user signed in when it was bound.
  std::string owner_;
  // What was stored of the order before its request went out: nothing, or whether its
  // outcome was not known. An order in doubt before stays in doubt after a refusal.
  std::optional<bool> before_;
  // The last look-up was asked for by a confirmation.
  bool confirmedLookUp_ = false;
};

}  // namespace tarnwel
