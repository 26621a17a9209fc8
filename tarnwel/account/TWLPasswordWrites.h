#pragma once
// What the login learns of a password change or reset whose answer was lost (kept by
// TWLKeptWrites under the number's owner while it may still arrive):
//
//  - the new password signing in shows it made: it is closed;
//  - any password signing in once it can no longer arrive shows what holds for good: it
//    is closed;
//  - a login refused while it is kept is told that the change may have been made.
//
// To tell the new password from the old without keeping either, the kept write holds a
// random salt and a 16-bit tag of each (the first two bytes of SHA-1 over the salt and
// the password): enough to tell two passwords apart, far too little to find one from.
#include <optional>
#include <string>

namespace tarnwel::account {

// The kept write's detail for a change from `oldPassword` (empty for a reset, where the
// old one is not known) to `newPassword`.
std::string passwordWriteDetail(const std::string& oldPassword, const std::string& newPassword);
// The service accepted the login of `mobile` with `password`.
void passwordSignedIn(const std::string& mobile, const std::string& password);
// What a refused login of `mobile` is told besides the service's words: that a change or
// reset kept as not known may have been made (and until when it may still be); nothing
// when none is kept.
std::optional<std::string> passwordRefusalNote(const std::string& mobile);

}  // namespace tarnwel::account
