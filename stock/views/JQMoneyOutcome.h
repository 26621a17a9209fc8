#pragma once
// One money request to the partner (a charge's confirmation, a withdrawal, a buy, a
// sale) whose answer may be lost on the way. Every money screen of the module goes
// through this one shape:
//  - before sending, the screen notes what its lookup will compare with (the newest
//    bill, the newest held order), when it needs to;
//  - a lost answer (no reply of the service's came) makes the outcome unknown and it is
//    looked up at once;
//  - while the lookup gets no answer either, the outcome stays unknown: the screen's
//    line says so and an alert offers to look again ("重新查询") or later ("稍后查看");
//  - the next confirmation looks up first and then says it was made, or sends once; when
//    the person now confirms another request (another amount, another stock) and the
//    earlier one was made, the person is told that and this one waits for a fresh
//    confirmation: it is neither said made nor sent unseen;
//  - a request the lookup does not show (it never arrived, or has not yet) is sent again
//    at the person's next step when the service carries out one of it at most (the
//    same order, the same ticket); a refusal of that request is looked up before it is
//    told, since the earlier one reaching the service first is the likely reason;
//  - one the service would carry out a second time (nothing in it makes a copy
//    harmless) is not followed by another while it may still arrive: the person is told
//    it is still being checked and from when a new one may go;
//  - the mark and what the lookup compares with are written to the module's database
//    before the request goes out and dropped when an answer or a lookup settles it, so
//    that the application closed and opened again still looks it up first.
// A refusal of the service's (a repeat it refused among them) is shown in its own words
// and leaves nothing unknown. Nothing is ever sent again blind.
//
// Everything here runs on the main queue: answers are brought there before they are
// read, and the screen is told there.
#include "kit/core/Runtime.h"
#include "kit/ui/Alert.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQValue.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace stock {

// What a lookup found.
struct JQLookedUp {
  enum class Kind {
    Made,      // the request was carried out
    NotMade,   // the service says it was not carried out: it may be sent (text: what the screen says of it)
    Ended,     // it reached the service and ended without the money moving (text says how)
    NotKnown,  // no answer, or not settled yet (text: the screen's line; empty for the usual)
    // The service does not show it: it may be on its way still, but the service carries
    // out one of it at most (a second sale of one order, a second request of one
    // transaction is refused), so the person's next step may send it again (text: the
    // screen's line while no step is asked).
    NotArrived,
  };
  Kind kind = Kind::NotKnown;
  std::string text;

  static JQLookedUp made() { return {Kind::Made, {}}; }
  static JQLookedUp notMade(std::string text) { return {Kind::NotMade, std::move(text)}; }
  static JQLookedUp ended(std::string text) { return {Kind::Ended, std::move(text)}; }
  static JQLookedUp notKnown(std::string text = {}) { return {Kind::NotKnown, std::move(text)}; }
  // The lookup does not show the request (no new bill or holding yet, the order still
  // held): that is no answer of the service's that it failed. A request held up on its
  // way can still arrive, so the outcome stays not known; but the service refuses a
  // second of it, so the person's next step sends it again (the same transaction, or
  // the same order) and at most one is carried out. A road is never refused for good.
  // Every money request judged by what its lookup finds uses this for "not found".
  static JQLookedUp notSeenYet(std::string text) { return {Kind::NotArrived, std::move(text)}; }
};

// The signed-in member's id as text ("" without one): kept outcomes are each member's own.
std::string jqKeptOutcomeMember();

// How long a request the service carries out each time it comes (nothing in it makes a
// second copy harmless: the buy, the withdrawal) may still arrive after it went out and
// its lookup does not show it. No request says when it was sent (the envelope carries no
// time), so the partner cannot refuse an old one by its date: what bounds a late copy is
// the partner's front, which lets a request it holds up reach the service only within
// five minutes (a binding's or a charge's ticket runs out then too). A copy reaches the
// front while the module still waits for its answer (10 seconds); the module counts on
// its own clock from the moment it sent, the partner on its own from the copy's arrival,
// and a minute more covers the two clocks (a phone's clock set by the network meanwhile).
inline constexpr std::chrono::seconds kJQPartnerTakesHeldWithin{5 * 60};
inline constexpr std::chrono::seconds kJQAnswerWait = kJQApiTimeout;
inline constexpr std::chrono::seconds kJQClockMargin{60};
inline constexpr std::chrono::seconds kJQMayStillArrive = kJQPartnerTakesHeldWithin + kJQAnswerWait + kJQClockMargin;

// Until when a request of the member's sent at `sentAt` (money or any other write) may
// still reach the partner and be carried out: before it, a lookup that does not show it
// proves nothing; from it on, one that does not show it says it was not carried out.
inline kit::TimePoint jqMayStillArriveUntil(kit::TimePoint sentAt) { return sentAt + kJQMayStillArrive; }

// The pattern with its "%s" replaced by the moment's time of day ("HH:mm", the phone's
// zone): the line that says from when a new request may go.
std::string jqOutcomeTextAt(std::string_view pattern, kit::TimePoint at);

// Told when the mark of a request about to go out could not be written: it is not sent.
inline constexpr const char* kJQOutcomeNotKeptText = "本地数据无法保存，本次请求未发送，请稍后重试";

// What a money request (or any other write of the member's: a favourite, the nickname,
// an objection, the avatar) keeps beyond the screen that sends it: whether its outcome is
// not known (from the moment it goes out until an answer or a lookup tells) and when
// the last one went out, by the phone's clock.
struct JQMoneyOutcomeKept {
  virtual ~JQMoneyOutcomeKept() = default;

  bool unknown() const { return unknown_; }
  std::optional<kit::TimePoint> sentAt() const { return sentAt_; }
  // Not known and still able to reach the partner at `now` (jqMayStillArriveUntil of the
  // moment it went out; one kept without that moment counts as sent at `now`).
  bool mayStillArrive(kit::TimePoint now) const { return unknown_ && now < mayArriveUntil(now); }
  kit::TimePoint mayArriveUntil(kit::TimePoint now) const { return jqMayStillArriveUntil(sentAt_.value_or(now)); }
  // The request goes out now: the mark, what the lookup compares with and the moment
  // are kept first. False when they could not be kept (nothing may be sent then).
  bool sending(kit::TimePoint at);
  // Unknown, or settled; kept, or dropped, as it changes.
  void setUnknown(bool unknown);

protected:
  // A kept outcome of a name: read back from the module's database on first use, and
  // written to it whenever it changes, so that it outlives the application.
  void place(std::string name, std::string member);
  virtual nlohmann::json noteJson() const { return nlohmann::json::object(); }
  virtual void readNote(const nlohmann::json&) {}

private:
  bool store();
  void drop();

  bool unknown_ = false;
  std::optional<kit::TimePoint> sentAt_;
  // Where it is kept: empty for one that lives and ends with its screen.
  std::string name_, member_;
};

// The same with what the request's lookup compares with, kept under the request's name
// and the member's in the module's database (and, while the context lives, in it): a
// screen opened after the one that sent it, also after the application was closed and
// opened again, finds the outcome still unknown and looks it up before it sends
// anything, and another member signing in meanwhile neither sees it nor clears it.
// The note is written and read through to_json and from_json of its type; from_json
// reads tolerantly (a field missing or of another type is its default).
template <class Note>
struct JQKeptOutcome final : JQMoneyOutcomeKept {
  Note note;

  // The one of this name for the signed-in member in the current context, read back
  // on first use. Main thread only.
  static std::shared_ptr<JQKeptOutcome> named(const std::string& name) {
    const std::string member = jqKeptOutcomeMember();
    std::shared_ptr<void>& slot = JQContext::current().moduleObject("JQKeptOutcome." + name + "." + member);
    if (!slot) {
      auto kept = std::make_shared<JQKeptOutcome>();
      kept->place(name, member);
      slot = kept;
    }
    return std::static_pointer_cast<JQKeptOutcome>(slot);
  }

protected:
  nlohmann::json noteJson() const override {
    nlohmann::json out = nlohmann::json::object();
    to_json(out, note);
    return out;
  }
  void readNote(const nlohmann::json& in) override { from_json(in, note); }
};

class JQMoneyOutcome final : public std::enable_shared_from_this<JQMoneyOutcome> {
public:
  using LookedUp = std::function<void(JQLookedUp)>;
  // The screen's three steps. Their completions may come on any queue.
  struct Road {
    // Optional: notes the state before sending; completes with nothing when noted, or
    // with the text shown when it could not be (nothing is sent then).
    std::function<void(std::function<void(std::optional<std::string>)>)> note;
    std::function<void(JQApiCallback)> send;
    std::function<void(LookedUp)> lookUp;
    // Optional: whether what the person confirms now is the request whose outcome is
    // unknown (without it, always: a screen that sends one request only).
    std::function<bool()> sameAsUnknown;
    // For a request the service carries out each time it comes: how long after it went
    // out one the lookup does not show may still arrive (zero: the service carries out
    // one of it at most, and it may go again at once). Until then nothing more goes out
    // and the screen is told the line stillArriving gives for the moment after which a
    // new one may; after it, a lookup that still does not show it lets a new one go
    // (told notArrived when no step waits on it).
    std::chrono::seconds mayStillArrive{0};
    std::function<std::string(kit::TimePoint until)> stillArriving;
    std::string notArrived;
  };
  struct Texts {
    std::string checking;      // the screen's line while a lost answer is looked up
    std::string unknown;       // its line while the outcome stays unknown (one short line)
    std::string alertTitle;    // the alert of an outcome that stays unknown
    std::string alertMessage;
    // Told when the lookup before another request finds the earlier one made (a road
    // with sameAsUnknown only: no other road looks an earlier request up).
    std::string earlierMade{};
  };
  // What the screen is told, on the main queue.
  struct Screen {
    // Made: with the service's reply, or nothing when a lookup found it made.
    std::function<void(const JQApiResponse*)> made;
    // The wait ends with this text: a refusal (its code and message), a lookup's answer
    // or the unknown line (empty code).
    std::function<void(const std::string& code, const std::string& text)> told;
    // The wait goes on with this text.
    std::function<void(const std::string& text)> waiting;
    // Optional: a lookup before the person's next step found the earlier request ended
    // without moving money (or, for one that may still arrive, not shown once it no
    // longer can: the road's notArrived), and the step goes on; the text says what
    // became of it.
    std::function<void(const std::string& text)> goingOn;
  };

  // kept: where the unknown mark lives; without one it lives and ends with this object.
  static std::shared_ptr<JQMoneyOutcome> make(Road road, Texts texts, Screen screen,
                                              std::shared_ptr<JQMoneyOutcomeKept> kept = nullptr);
  JQMoneyOutcome(Road road, Texts texts, Screen screen, std::shared_ptr<JQMoneyOutcomeKept> kept);

  // The person confirms: with the outcome of the last request unknown it is looked up
  // first; otherwise the state is noted and the request sent. While a step runs nothing
  // is sent and the screen is told the earlier request is being checked (waiting), so
  // that it neither stays silent nor keeps a wait view of its own up.
  void confirm();
  // Runs the lookup, then next() when it finds the request not made (when next is empty,
  // the screen is told the lookup's text instead). While a step runs nothing starts, and
  // the screen is told the request is being checked (waiting).
  void lookUpThen(std::function<void()> next);
  // Runs next() at once when no request's outcome is in doubt; otherwise looks it up
  // first, and runs next() only when it was not made (the screen is told otherwise).
  void whenNothingInDoubt(std::function<void()> next);
  // The service took the request, its result comes later: it is followed by the lookup,
  // and stays unknown until that settles it.
  void follow();

  bool outcomeUnknown() const { return kept_->unknown(); }
  // The request on its way was sent again while an earlier one was not shown by the
  // lookup (the note of a road that names its request keeps what it named it by).
  bool isResending() const { return resending_; }
  bool isBusy() const { return busy_; }
  const std::shared_ptr<kit::Alert>& alert() const { return alert_; }

  static constexpr const char* kLookAgain = "重新查询";
  static constexpr const char* kLookLater = "稍后查看";

private:
  void noteThenSend();
  void send();
  void answered(const JQApiResponse& response, bool lost);
  // earlier: the lookup is of an earlier request than the one confirmed now.
  void lookUp(std::function<void()> whenNotMade, bool earlier = false);
  void lookedUp(const JQLookedUp& found, const std::function<void()>& whenNotMade, bool earlier);
  // A request sent again was refused: the lookup tells whether the earlier one was
  // carried out (made) before the refusal's words are told.
  void lookUpRefusal(const std::string& code, const std::string& message);
  // alertMessage: the alert's words in place of the usual ones.
  void stayUnknown(const std::string& line, const std::string& alertMessage = {});
  // A lookup did not show a request the service would carry out a second time.
  void notShown(const JQLookedUp& found, const std::function<void()>& whenNotMade);
  // Runs the step with this object on the main queue, later, while it lives.
  void onMain(std::function<void(JQMoneyOutcome&)> step);

  Road road_;
  Texts texts_;
  Screen screen_;
  std::shared_ptr<JQMoneyOutcomeKept> kept_;
  bool busy_ = false;
  // The request on its way was sent again after a lookup that did not show an earlier
  // one; resendingEarlier_: the earlier one was another request than this.
  bool resending_ = false;
  bool resendingEarlier_ = false;
  std::shared_ptr<kit::Alert> alert_;
};

}  // namespace stock
