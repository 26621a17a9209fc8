/*
 * Keeps the received notices as a JSON array in the defaults, with the highest notice code seen
 * under a second key. Each change loads the whole array, edits the copy and writes it back, so
 * nothing is cached between calls. Notices are matched by code, with numeric codes compared as
 * numbers, and new ones start unread until one of the `markRead` forms sets their flag to "1".
 */
#include "tarnwel/models/TWLNoticeStore.h"

#include "kit/core/Defaults.h"
#include "kit/core/JsonValue.h"
#include "kit/core/Runtime.h"
#include "tarnwel/models/TWLReplyRows.h"

#include <algorithm>
#include <optional>

namespace tarnwel {

namespace {

constexpr const char* kCode = "noticeCode";
constexpr const char* kHasRead = "hasRead";

kit::Defaults& defaults() { return kit::Runtime::current().defaults(); }

// A code of decimal digits without its leading zeros ("0" for zeros only); nothing
// for any other code.
std::optional<std::string> numericCode(std::string_view code) {
  // An empty code must be turned away first, or it would pass the digit loop and become "0".
  if (code.empty()) return std::nullopt;
  for (char c : code)
    if (c < '0' || c > '9') return std::nullopt;
  size_t first = code.find_first_not_of('0');
  return std::string(first == std::string_view::npos ? "0" : code.substr(first));
}

// What identifies a notice: its numeric code, else its code as text.
std::string identity(std::string_view code) {
  // "007" and "7" are thus the same notice, while "A7" only matches itself.
  auto number = numericCode(code);
  return number ? *number : std::string(code);
}

// True when both codes are numbers and the first is the greater.
bool numericallyAbove(std::string_view code, std::string_view than) {
  auto a = numericCode(code);
  if (!a) return false;
  auto b = numericCode(than);
  if (!b) return true;  // a stored highest code that is no number is replaced
  // With leading zeros gone, the longer number is the greater, and equal lengths compare as text:
  // "10" is above "9". Codes of any length work, as nothing is converted to an integer.
  return a->size() != b->size() ? a->size() > b->size() : *a > *b;
}

std::string textOf(const nlohmann::json& entry, const char* key) {
  return kit::jsonvalue::anyText(kit::jsonvalue::field(entry, key));
}

nlohmann::json storedList() {
  nlohmann::json list = defaults().array(kTWLPublicNoticeNew);
  return list.is_array() ? list : nlohmann::json::array();
}

void store(nlohmann::json list) {
  defaults().setArray(kTWLPublicNoticeNew, std::move(list));
  defaults().synchronize();
}

}  // namespace

std::string TWLNoticeStore::codeOf(const TWLNotice& notice) {
  auto it = notice.find(kCode);
  return it == notice.end() ? std::string() : it->second;
}

bool TWLNoticeStore::isUnread(const TWLNotice& notice) {
  auto it = notice.find(kHasRead);
  // A notice without the flag counts as read.
  return it != notice.end() && it->second == "0";
}

std::vector<TWLNotice> TWLNoticeStore::notices() {
  std::vector<TWLNotice> out;
  // Entries that are not objects are left out here but stay in the stored list.
  for (const nlohmann::json& entry : storedList())
    if (entry.is_object()) out.push_back(textDictionary(entry));
  return out;
}

std::vector<TWLNotice> TWLNoticeStore::addNotices(const std::vector<TWLNotice>& received, Placement placement) {
  nlohmann::json list = storedList();
  std::vector<std::string> kept;
  for (const nlohmann::json& entry : list)
    if (entry.is_object() && !textOf(entry, kCode).empty()) kept.push_back(identity(textOf(entry, kCode)));

  std::string highest = maxNoticeCode();
  std::vector<TWLNotice> added;
  for (TWLNotice notice : received) {
    const std::string code = codeOf(notice);
    // Notices without a code cannot be recognised as duplicates, so each one received is added.
    if (!code.empty()) {
      std::string id = identity(code);
      if (std::find(kept.begin(), kept.end(), id) != kept.end()) continue;
      // Recording the id at once also drops a second copy within the same batch.
      kept.push_back(std::move(id));
    }
    // Replaces any flag that came with the notice.
    notice.insert_or_assign(std::string(kHasRead), std::string(1, '0'));
    // Inserting one by one at the front reverses the batch: A, B ends up as B, A before the older
    // ones. The returned list keeps the received order.
    if (placement == Placement::Front)
      list.insert(list.begin(), jsonObject(notice));
    else
      list.push_back(jsonObject(notice));
    if (numericallyAbove(code, highest)) highest = code;
    added.push_back(std::move(notice));
  }
  if (added.empty()) return added;
  // Set before `store`, whose synchronize then covers both keys.
  if (highest != maxNoticeCode()) defaults().setString(kTWLPublicMaxNoticeCodeNew, highest);
  store(std::move(list));
  return added;
}

bool TWLNoticeStore::markRead(std::string_view noticeCode) {
  nlohmann::json list = storedList();
  const std::string id = identity(noticeCode);
  bool changed = false;
  for (nlohmann::json& entry : list) {
    if (!entry.is_object() || textOf(entry, kHasRead) != "0") continue;
    const std::string code = textOf(entry, kCode);
    // An empty code looks for entries without a code; any other skips those and compares
    // identities.
    if (noticeCode.empty() ? !code.empty() : code.empty() || identity(code) != id) continue;
    entry[kHasRead] = "1";
    changed = true;
    // Copies of one code are one notice; notices without a code are each their own, so
    // opening one marks the first unread of them only.
    if (noticeCode.empty()) break;
  }
  if (changed) store(std::move(list));
  return changed;
}

bool TWLNoticeStore::markRead(const TWLNotice& notice) {
  if (!codeOf(notice).empty()) return markRead(codeOf(notice));
  nlohmann::json list = storedList();
  for (nlohmann::json& entry : list) {
    if (!entry.is_object() || textOf(entry, kHasRead) != "0" || !textOf(entry, kCode).empty()) continue;
    // Without a code the whole content must match, the flag included, so the notice passed in must
    // still be marked unread.
    if (textDictionary(entry) != notice) continue;
    entry[kHasRead] = "1";
    // The list is moved away here, so the loop has to end at once.
    store(std::move(list));
    return true;
  }
  return false;
}

int TWLNoticeStore::unreadCount() {
  int count = 0;
  for (const nlohmann::json& entry : storedList())
    if (entry.is_object() && textOf(entry, kHasRead) == "0") ++count;
  return count;
}

std::string TWLNoticeStore::maxNoticeCode() {
  // Starting from "0" lets the first code above zero become the highest.
  if (!defaults().has(kTWLPublicMaxNoticeCodeNew)) return "0";
  return defaults().string(kTWLPublicMaxNoticeCodeNew);
}

}  // namespace tarnwel
