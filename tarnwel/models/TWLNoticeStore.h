#pragma once
// The operator's public notices kept on the phone. The home screen adds the notices of
// each "GetPublicNotice" reply and counts the unread ones for its message badge; the
// messages screen lists them and marks one read when the user opens it.
//
// They live in user defaults under kTWLPublicNoticeNew: an array of notice
// dictionaries of texts ("noticeCode", "title", "effectTime", "noticeContent", what
// else the service sent, and "hasRead": "0" unread, "1" opened). The highest code
// received is kept under kTWLPublicMaxNoticeCodeNew and sent with the next request, so
// that the service returns only newer notices.
//
// Notice codes are numbers: "9" is below "10", and "010" is the notice "10". One copy
// is kept per code: a notice that arrives again leaves the stored copy, read flag and
// all, as it is. Both for the same reason: compared as text, the highest code would
// stay "9" while the service goes on sending "10" as newer, and with every notice of
// a reply added, the list and the unread badge would gain a copy on every visit. A code that is not made of decimal digits is kept as text, never
// raises the highest code, and identifies only the same text; notices without a code
// are always added. Entries of the stored array that are not dictionaries are left in
// place and not listed. Every change is written through at once. Main thread only.
#include "tarnwel/service/Fields.h"
#include "tarnwel/service/RequestCatalogue.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarnwel {

inline constexpr const char* kTWLPublicNoticeNew = "kTWLPublicNoticeNew";

// One notice: its texts by key.
using TWLNotice = Dictionary;

class TWLNoticeStore final {
public:
  TWLNoticeStore() = delete;

  // Where new notices go: each one in turn at the front of the list (so the last notice
  // of a reply ends up first), or at the end in reply order.
  enum class Placement { Front, Back };

  // The stored notices, in stored order.
  static std::vector<TWLNotice> notices();
  // Stores the notices not yet kept, unread, and raises the highest code to the
  // highest of theirs. Answers the notices added, in reply order.
  static std::vector<TWLNotice> addNotices(const std::vector<TWLNotice>& received, Placement placement);
  // Marks every unread stored copy of the notice read (no code: the first unread
  // code-less one). False, with nothing written, when none was unread.
  static bool markRead(std::string_view noticeCode);
  // The same for the notice the person opened: one without a code is found by what it
  // holds, so the one opened is marked, not another without a code.
  static bool markRead(const TWLNotice& notice);
  // The stored notices whose "hasRead" is "0".
  static int unreadCount();
  // The highest code received, "0" before any.
  static std::string maxNoticeCode();

  // "hasRead" is "0".
  static bool isUnread(const TWLNotice& notice);
  // The notice's "noticeCode", "" when absent.
  static std::string codeOf(const TWLNotice& notice);
};

}  // namespace tarnwel
