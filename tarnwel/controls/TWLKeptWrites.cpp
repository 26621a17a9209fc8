/*
 * Keeps a record of list changes that were sent but whose outcome is not known, and holds back new
 * changes meanwhile. Rows lie in the outcome store by user, list and item: sending() writes one,
 * settled() removes it, and the readers check it before use. TWLListWrites builds on this:
 * before() runs a change at once when nothing is kept, and otherwise asks for the list, after
 * which listLoaded() or listFailed() decides its fate. watch() asks for the list again once the
 * oldest record can no longer arrive.
 */
#include "tarnwel/controls/TWLKeptWrites.h"

#include "kit/core/Runtime.h"
#include "kit/ui/Alert.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLOutcomeStore.h"
#include "tarnwel/tools/TWLOrderOutcomes.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tarnwel {

namespace {

// Null without a service context; the functions below then store nothing and find nothing.
TWLOutcomeStore* keptStore() { return ServiceContext::exists() ? &ServiceContext::current().outcomeStore() : nullptr; }

// The row key: the list, a separator no list name holds, the item.
std::string rowKey(const std::string& list, const std::string& item) { return list + '\x1f' + item; }

// A stored row read as outside input: nothing when it is not one written here.
std::optional<TWLKeptWrite> readRow(const std::string& key, const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  auto text = [&](const char* name) -> std::optional<std::string> {
    auto it = value.find(name);
    if (it == value.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto sentAt = value.find("sentAt");
  std::optional<std::string> list = text("list"), item = text("item"), what = text("what"), detail = text("detail");
  if (!list || !item || !what || !detail || sentAt == value.end() || !sentAt->is_number_integer()) return std::nullopt;
  // The key is rebuilt from the fields, so a row filed under another list or item is refused.
  if (rowKey(*list, *item) != key) return std::nullopt;
  // Converting milliseconds to a finer clock multiplies them, by 1,000,000 for nanoseconds; this
  // bound keeps the product within 64 bits.
  constexpr int64_t kLimit = INT64_MAX / 1000000;
  const int64_t ms = sentAt->get<int64_t>();
  if (ms > kLimit || ms < -kLimit) return std::nullopt;
  return TWLKeptWrite{*list, *item, *what,
                      kit::TimePoint(std::chrono::duration_cast<kit::Duration>(std::chrono::milliseconds(ms))),
                      *detail};
}

}  // namespace

// Records the moment of sending. An empty owner means the current user; without a user or a store
// the record is still returned, but not kept.
TWLKeptWrite TWLKeptWrites::sending(const std::string& list, const std::string& item, const std::string& what,
                                    const std::string& detail, const std::string& owner) {
  TWLKeptWrite write{list, item, what, kit::Runtime::current().now(), detail};
  const std::string user = owner.empty() ? TWLOrderOutcomes::currentUser() : owner;
  if (TWLOutcomeStore* rows = keptStore(); rows && !user.empty()) {
    rows->put(user, kKind, rowKey(list, item),
              {{"list", list},
               {"item", item},
               {"what", what},
               {"detail", detail},
               {"sentAt",
                std::chrono::duration_cast<std::chrono::milliseconds>(write.sentAt.time_since_epoch()).count()}});
  }
  return write;
}

void TWLKeptWrites::settled(const std::string& list, const std::string& item, const std::string& owner) {
  const std::string user = owner.empty() ? TWLOrderOutcomes::currentUser() : owner;
  if (TWLOutcomeStore* rows = keptStore(); rows && !user.empty()) rows->erase(user, kKind, rowKey(list, item));
}

// Finds a write only while it may still arrive. A matching row that is unreadable or past its time
// is erased on the way, so this lookup can change the store.
std::optional<TWLKeptWrite> TWLKeptWrites::stillOpen(const std::string& list, const std::string& item,
                                                     const std::string& owner) {
  const std::string user = owner.empty() ? TWLOrderOutcomes::currentUser() : owner;
  TWLOutcomeStore* rows = keptStore();
  if (!rows || user.empty()) return std::nullopt;
  const std::string key = rowKey(list, item);
  for (const TWLOutcomeStore::Row& row : rows->rows(user, kKind)) {
    if (row.key != key) continue;
    std::optional<TWLKeptWrite> write = readRow(row.key, row.value);
    if (write && mayStillArrive(*write)) return write;
    rows->erase(user, kKind, key);
  }
  return std::nullopt;
}

// Returns the row whatever its age and erases nothing, unlike stillOpen().
std::optional<TWLKeptWrite> TWLKeptWrites::kept(const std::string& list, const std::string& item,
                                                const std::string& owner) {
  const std::string user = owner.empty() ? TWLOrderOutcomes::currentUser() : owner;
  TWLOutcomeStore* rows = keptStore();
  if (!rows || user.empty()) return std::nullopt;
  const std::string key = rowKey(list, item);
  std::optional<nlohmann::json> value = rows->get(user, kKind, key);
  return value ? readRow(key, *value) : std::nullopt;
}

std::vector<TWLKeptWrite> TWLKeptWrites::of(const std::string& list) {
  std::vector<TWLKeptWrite> found;
  const std::string user = TWLOrderOutcomes::currentUser();
  TWLOutcomeStore* rows = keptStore();
  if (!rows || user.empty()) return found;
  for (const TWLOutcomeStore::Row& row : rows->rows(user, kKind)) {
    std::optional<TWLKeptWrite> write = readRow(row.key, row.value);
    if (write && write->list == list) found.push_back(std::move(*write));
  }
  // Oldest first: watch() takes the front as the first to run out, and twlTellWriteHeld() takes
  // the back as the last.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.sentAt < b.sentAt; });
  return found;
}

std::optional<TWLKeptWrite> TWLKeptWrites::find(const std::string& list, const std::string& item) {
  for (TWLKeptWrite& write : of(list))
    if (write.item == item) return std::move(write);
  return std::nullopt;
}

kit::TimePoint TWLKeptWrites::mayArriveUntil(const TWLKeptWrite& write) {
  return write.sentAt + TWLPaymentGate::kMayStillArrive;
}

// The end moment itself already counts as too late.
bool TWLKeptWrites::mayStillArrive(const TWLKeptWrite& write) {
  return kit::Runtime::current().now() < mayArriveUntil(write);
}

std::string TWLKeptWrites::untilText(const std::string& pattern, const TWLKeptWrite& write) {
  return TWLPaymentGate::untilText(pattern, write.sentAt);
}

// A write the list shows is done. One it does not show is judged not done only when its time has
// passed; until then it stays not known. Decided rows are removed here, so a second call no longer
// reports them.
std::vector<TWLKeptWrites::Judged> TWLKeptWrites::judge(const std::string& list,
                                                        const std::function<bool(const TWLKeptWrite&)>& shows) {
  std::vector<Judged> judged;
  for (TWLKeptWrite& write : of(list)) {
    Found found = Found::NotKnown;
    if (shows(write)) {
      found = Found::Done;
    } else if (!mayStillArrive(write)) {
      found = Found::NotDone;
    }
    // Must come before the move below, which takes the strings out of the write.
    if (found != Found::NotKnown) settled(write.list, write.item);
    judged.push_back({std::move(write), found});
  }
  return judged;
}

TWLListWrites::~TWLListWrites() {
  if (timer_) timer_->invalidate();
}

// True means go has run. False means it was held: go or told runs from listLoaded() or
// listFailed(), possibly before this returns.
bool TWLListWrites::before(std::function<void()> go, std::string item, Told told) {
  std::vector<TWLKeptWrite> kept = TWLKeptWrites::of(list_);
  if (kept.empty()) {
    go();
    return true;
  }
  pendingGo_ = std::move(go);
  pendingItem_ = std::move(item);
  // A copy of the item's own earlier write is kept, because its row may be settled before the list
  // arrives.
  pendingOwn_.reset();
  for (TWLKeptWrite& write : kept)
    if (write.item == pendingItem_) pendingOwn_ = std::move(write);
  pendingTold_ = std::move(told);
  // Not sent (no network): nothing can be learnt, and nothing goes.
  if (!reload || !reload()) listFailed();
  return false;
}

// Judges the kept writes against a freshly read list, then releases or refuses the held change.
// Returns the writes still not known, oldest first.
std::vector<TWLKeptWrite> TWLListWrites::listLoaded(const std::function<bool(const TWLKeptWrite&)>& shows) {
  heldTold_ = false;
  std::vector<TWLKeptWrite> notKnown;
  bool itemDone = false;
  for (TWLKeptWrites::Judged& judged : TWLKeptWrites::judge(list_, shows)) {
    if (judged.found == TWLKeptWrites::Found::NotKnown) notKnown.push_back(std::move(judged.write));
    else if (judged.found == TWLKeptWrites::Found::Done && judged.write.item == pendingItem_) itemDone = true;
  }
  // The same change held behind its own earlier one, whose reply came before the list:
  // shown made, the new one is not sent again.
  if (pendingGo_ && pendingOwn_ && !TWLKeptWrites::find(list_, pendingItem_) && shows(*pendingOwn_)) itemDone = true;
  pendingOwn_.reset();
  // Runs after the judging, so that settled rows no longer set the timer.
  watch();
  if (pendingGo_) {
    // Both callbacks are taken out before either is called, so one that calls before() again does
    // not have its new pending change cleared.
    auto go = std::exchange(pendingGo_, nullptr);
    auto told = std::exchange(pendingTold_, nullptr);
    // The earlier is told before anything goes; the new write goes only once nothing of
    // the list is open and the same change was not found made already.
    if (!notKnown.empty() || itemDone) {
      heldTold_ = true;
      if (told) told(notKnown, true);
    } else {
      go();
    }
  }
  return notKnown;
}

// Drops the held change unsent, since without the list nothing shows whether the earlier writes
// arrived; told gets them with false.
void TWLListWrites::listFailed() {
  if (!pendingGo_) return;
  pendingGo_ = nullptr;
  pendingOwn_.reset();
  if (auto told = std::exchange(pendingTold_, nullptr)) told(TWLKeptWrites::of(list_), false);
}

// Loaded with nothing unknown means the change was found made already. Otherwise the newest
// unknown write gives the time, as it is the last that may still arrive.
void twlTellWriteHeld(const std::vector<TWLKeptWrite>& notKnown, bool loaded) {
  const std::string message = !loaded            ? std::string(kTWLListChangeHeldUnreadText)
                              : !notKnown.empty() ? TWLKeptWrites::untilText(kTWLListChangeHeldText, notKnown.back())
                                                  : std::string(kTWLListChangeDoneText);
  const bool foundDone = loaded && notKnown.empty();
  auto alert = kit::Alert::make(foundDone ? kTWLListChangeDoneTitle : kTWLListChangeHeldTitle, message);
  alert->addButton("确定", kit::DialogButtonStyle::Cancel, [] {});
  alert->show();
}

void twlTellOpenWriteHeld(const TWLKeptWrite& earlier) {
  auto alert = kit::Alert::make(kTWLListChangeHeldTitle, TWLKeptWrites::untilText(kTWLWriteHeldText, earlier));
  alert->addButton("确定", kit::DialogButtonStyle::Cancel, [] {});
  alert->show();
}

void TWLListWrites::watch() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  std::vector<TWLKeptWrite> kept = TWLKeptWrites::of(list_);
  if (kept.empty()) return;
  // Negative when the time has already passed; the clamp below then asks after one second. With 30
  // seconds left it asks after 31.
  const kit::Duration left = TWLKeptWrites::mayArriveUntil(kept.front()) - kit::Runtime::current().now();
  // A second past the end, so that the list asked then judges it no longer arriving.
  timer_ = kit::Timer::singleShot(std::max(left, kit::Duration::zero()) + std::chrono::seconds(1),
                                  whileAlive([this] {
                                    // Cleared first, because the reload may lead back to watch(),
                                    // which sets a new timer.
                                    timer_.reset();
                                    if (reload) reload();
                                  }));
}

}  // namespace tarnwel
