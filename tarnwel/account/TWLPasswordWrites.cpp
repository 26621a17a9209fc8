/*
 * Reduces a password change or reset to salted tags and checks later logins against them. The tags
 * are stored as the detail of a kept write, which both login functions find by the same kind, item
 * and mobile number. An accepted login may close that write; a refused one reads it to word a note
 * and leaves it as it is.
 */
#include "tarnwel/account/TWLPasswordWrites.h"

#include "kit/core/Encoding.h"
#include "kit/core/Random.h"
#include "kit/core/Runtime.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLKeptWrites.h"

#include <vector>

namespace tarnwel::account {

namespace {

constexpr const char* kItem = "password";

std::string tagOf(const std::string& salt, const std::string& password) {
  // Two hash bytes become four hex digits, the length tagsOf requires. The separator makes the
  // salt "ab" with "c" hash differently from "a" with "bc".
  return kit::hexLower(kit::sha1(salt + '\x1f' + password).substr(0, 2));
}

// "salt:old:new" as passwordWriteDetail writes it; nothing for anything else (a write
// kept by an earlier build, a row edited by hand).
struct Tags {
  std::string salt, oldTag, newTag;
};
std::optional<Tags> tagsOf(const std::string& detail) {
  const size_t first = detail.find(':');
  const size_t second = first == std::string::npos ? first : detail.find(':', first + 1);
  if (second == std::string::npos) return std::nullopt;
  // For example "ab12::9f3c" has colons at 4 and 5, giving salt "ab12", an empty oldTag and newTag
  // "9f3c". The empty oldTag is let through because a reset writes one.
  Tags tags{detail.substr(0, first), detail.substr(first + 1, second - first - 1), detail.substr(second + 1)};
  if (tags.salt.empty() || tags.newTag.size() != 4) return std::nullopt;
  return tags;
}

}  // namespace

std::string passwordWriteDetail(const std::string& oldPassword, const std::string& newPassword) {
  const std::vector<uint8_t> bytes = kit::Runtime::current().random().bytes(8);
  const std::string salt = kit::hexLower(bytes);
  return salt + ':' + (oldPassword.empty() ? std::string() : tagOf(salt, oldPassword)) + ':' +
         tagOf(salt, newPassword);
}

void passwordSignedIn(const std::string& mobile, const std::string& password) {
  std::optional<TWLKeptWrite> kept = TWLKeptWrites::kept(kPasswordWrites, kItem, mobile);
  if (!kept) return;
  // Once the write can no longer arrive, it closes even if its detail cannot be read; until then a
  // matching tag is needed.
  bool settled = !TWLKeptWrites::mayStillArrive(*kept);
  if (std::optional<Tags> tags = tagsOf(kept->detail)) {
    const std::string tag = tagOf(tags->salt, password);
    // The new password and not the old one (a change to the same password, or two whose
    // tags meet, proves nothing).
    if (tag == tags->newTag && tag != tags->oldTag) settled = true;
  }
  if (settled) TWLKeptWrites::settled(kPasswordWrites, kItem, mobile);
}

std::optional<std::string> passwordRefusalNote(const std::string& mobile) {
  std::optional<TWLKeptWrite> kept = TWLKeptWrites::kept(kPasswordWrites, kItem, mobile);
  if (!kept) return std::nullopt;
  const bool reset = kept->what == "reset";
  if (!TWLKeptWrites::mayStillArrive(*kept)) return reset ? kPasswordResetMayBeMadeText : kPasswordChangeMayBeMadeText;
  return TWLKeptWrites::untilText(reset ? kPasswordResetUnknownText : kPasswordChangeUnknownText, *kept);
}

}  // namespace tarnwel::account
