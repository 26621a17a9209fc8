#pragma once
// Writes of the payment service that are not money (save, delete, bind, set, change,
// upload) whose outcome is not known, one rule for every screen that makes one:
//
//  - Before a write leaves it is noted with its list and the time it went (in the
//    outcome store, for the user signed in: a restart while its reply is out finds it).
//    Its reply read (done, or refused in words) or a request that never left the phone
//    settles it. A lost reply leaves it kept.
//  - When the list it changes is asked, the list's rows say what became of each kept
//    write: shown carried out, it is done; not shown, it proves nothing while the write
//    may still arrive (the service takes requests up to ten minutes old by its clock,
//    which may stand ten minutes behind the phone's), so it stays not known until then,
//    and only after that is it not done.
//  - A second write to the same list while one is kept looks the list up first and
//    tells what became of the earlier before anything goes (TWLListWrites::before).
//  - The list is asked again once the earliest kept write can no longer arrive
//    (TWLListWrites::watch), so that what it shows then is the truth.
#include "kit/core/Time.h"
#include "kit/core/Timer.h"
#include "kit/core/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwel {

// A second change of the list while an earlier is not known: nothing went.
inline constexpr const char* kTWLListChangeHeldTitle = "上一次操作结果未知";
inline constexpr const char* kTWLListChangeHeldText =
    "上一次操作暂未在列表中查到，它仍可能在%s前完成，请勿重复操作；本次未提交。";
inline constexpr const char* kTWLListChangeHeldUnreadText = "上一次操作的结果仍未确认，列表未能加载，请稍后重新查询；本次未提交。";
// The earlier change was found made: the title says so, not "not known".
inline constexpr const char* kTWLListChangeDoneTitle = "上一次操作已完成";
inline constexpr const char* kTWLListChangeDoneText = "上一次操作已完成，列表已更新；本次未提交，如需继续请重新操作。";
// The same change again while an earlier one that no list shows (a password, a
// registration) may still arrive: nothing went.
inline constexpr const char* kTWLWriteHeldText = "上一次提交的结果未知，它仍可能在%s前完成，请勿重复提交；本次未提交。";

struct TWLKeptWrite;
// Tells the person why a second write of a list did not go (TWLListWrites::before):
// what is still not known and until when, or that the list could not be read, or that
// the same change was found made already.
void twlTellWriteHeld(const std::vector<TWLKeptWrite>& notKnown, bool loaded);
// Tells the person why a change that no list shows did not go: the earlier one may
// still arrive, until the time given.
void twlTellOpenWriteHeld(const TWLKeptWrite& earlier);

struct TWLKeptWrite {
  std::string list;  // the list it changes ("address", "withdrawalCards", "wealthCard"...)
  std::string item;  // what it changes there (a card number, an address's id or text)
  std::string what;  // what it does ("save", "delete", "change"...)
  kit::TimePoint sentAt;
  // Anything the look-up needs beside (what the list showed before it went...).
  std::string detail;
};

class TWLKeptWrites final {
public:
  // The outcome store's kind for them.
  static constexpr const char* kKind = "write";

  // Noted as on its way, now, before the request leaves. `owner`: whose write it is where
  // nobody is signed in (the number a registration or a password reset is for); empty,
  // the user signed in.
  static TWLKeptWrite sending(const std::string& list, const std::string& item, const std::string& what,
                              const std::string& detail = {}, const std::string& owner = {});
  // Its reply was read, or it never left the phone: final either way.
  static void settled(const std::string& list, const std::string& item, const std::string& owner = {});
  // A write that no list shows (a password, a registration): the item's kept write while
  // it may still arrive. Once it can no longer, nothing can tell more of it and a new one
  // cannot meet it on its way: it is dropped, and nothing is returned.
  static std::optional<TWLKeptWrite> stillOpen(const std::string& list, const std::string& item,
                                               const std::string& owner = {});
  // The item's kept write as it is, whether or not it may still arrive (nothing is
  // dropped): for what learns its outcome otherwise (a login with the new password).
  static std::optional<TWLKeptWrite> kept(const std::string& list, const std::string& item,
                                          const std::string& owner = {});
  // The signed-in user's kept writes of the list, oldest first.
  static std::vector<TWLKeptWrite> of(const std::string& list);
  static std::optional<TWLKeptWrite> find(const std::string& list, const std::string& item);

  // Until when, by the phone's clock, it may still be carried out.
  static kit::TimePoint mayArriveUntil(const TWLKeptWrite& write);
  static bool mayStillArrive(const TWLKeptWrite& write);
  // `pattern` with its "%s" replaced by that time (HH:mm, China time).
  static std::string untilText(const std::string& pattern, const TWLKeptWrite& write);

  // What a list that loaded says of its kept writes: `shows` answers whether the list
  // shows a write carried out. Shown: done and dropped. Not shown once it can no longer
  // arrive: not done and dropped. Otherwise still not known. Each judged write is
  // returned with what was found.
  enum class Found { Done, NotDone, NotKnown };
  struct Judged {
    TWLKeptWrite write;
    Found found;
  };
  static std::vector<Judged> judge(const std::string& list, const std::function<bool(const TWLKeptWrite&)>& shows);
};

// A screen's hold on one list of the service and its kept writes.
class TWLListWrites final : public kit::Anchored {
public:
  explicit TWLListWrites(std::string list) : list_(std::move(list)) {}
  ~TWLListWrites();
  TWLListWrites(const TWLListWrites&) = delete;
  TWLListWrites& operator=(const TWLListWrites&) = delete;
  const std::string& list() const { return list_; }

  // Asks the list again (false when the request did not go out).
  std::function<bool()> reload;

  // A write of the item to the list is to go: when none is kept, `go` runs at once
  // (true). Otherwise the list is asked first (false); once the screen hands its answer
  // to listLoaded, `go` runs when every earlier write is settled and none of the item's
  // was found done; else `told` hears what is still not known (loaded: the list's
  // answer; not loaded: it could not be read, and nothing is known).
  // The item's own earlier write holds it back like any other: a deletion sent again
  // after the first was carried out is refused, and the person would be told "failed"
  // of a deletion that happened.
  using Told = std::function<void(const std::vector<TWLKeptWrite>& notKnown, bool loaded)>;
  bool before(std::function<void()> go, std::string item, Told told);
  // The list answered and loaded: its kept writes are judged (`shows`), whatever waits
  // on it is told, and the list is asked again when the earliest still not known can no
  // longer arrive. Returns what is still not known.
  std::vector<TWLKeptWrite> listLoaded(const std::function<bool(const TWLKeptWrite&)>& shows);
  // The list could not be read: a write waiting on it does not go, and is told so.
  void listFailed();
  // Asks the list again once the earliest kept write can no longer arrive (nothing when
  // none is kept). listLoaded calls it.
  void watch();
  bool waiting() const { return static_cast<bool>(pendingGo_); }
  // The last answer told a held write why it did not go (what the earlier became).
  bool heldTold() const { return heldTold_; }

private:
  std::string list_;
  std::function<void()> pendingGo_;
  std::string pendingItem_;
  // The item's own earlier write, kept when the new one was held: settled by its reply
  // before the list answered, the list still says whether it was made.
  std::optional<TWLKeptWrite> pendingOwn_;
  Told pendingTold_;
  bool heldTold_ = false;
  std::shared_ptr<kit::Timer> timer_;
};

}  // namespace tarnwel
