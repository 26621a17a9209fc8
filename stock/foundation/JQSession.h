#pragma once
// The stock module's login across launches: the partner token and the member's profile,
// each enciphered with the session key (DES-CBC, lower-case hexadecimal) in the user
// defaults under "token" and "user", with "logined" once a token was stored.
//
// A login that fails leaves what is stored. A login that starts for another member than
// the stored profile's clears it first: another member must never ride the stored login
// of the last one (the earlier member's token would go out, and the earlier member's
// profile and favourites would show, should the new login fail).
#include "kit/core/NotificationCenter.h"
#include "stock/foundation/JQUser.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace stock {

struct JQUser;

class JQSession final : public std::enable_shared_from_this<JQSession> {
public:
  // Refreshes the profile on JQNoti_User_Should_Be_Updated once the context has called
  // startObserving().
  JQSession();
  ~JQSession();
  JQSession(const JQSession&) = delete;
  JQSession& operator=(const JQSession&) = delete;

  static JQSession& sharedInstance();

  void startObserving();

  // Stores the token (and "logined") and the profile that are given; with both, posts
  // JQNoti_User_Login with "token" and "user". A new profile drops the cached user.
  void loginWithToken(const std::optional<std::string>& token, const std::optional<nlohmann::json>& profile);
  // The profile under "user" of a reply, when it is an object: a reply without one must
  // not replace the stored profile.
  static std::optional<nlohmann::json> profileOf(const nlohmann::json& reply);
  bool hasUserLogined() const;
  // The stored token deciphered, or nothing.
  std::optional<std::string> currentToken() const;
  // The stored profile deciphered and parsed, or nothing.
  std::optional<nlohmann::json> storedProfile() const;
  // The member id of the stored profile, or nothing when there is none to be read.
  std::optional<int32_t> storedMemberId() const;
  // The block's user of the stored profile, kept as the cached user; nothing when no
  // profile is stored or it does not decipher or parse as an object.
  std::shared_ptr<const JQUser> getUserWithBlock(const std::function<JQUser(const nlohmann::json&)>& block);
  std::shared_ptr<const JQUser> currentUser() const;
  void setCurrentUser(std::shared_ptr<const JQUser> user);

  std::string key() const;
  void setKey(std::string key);
  double clientExpiredSeconds() const;
  void setClientExpiredSeconds(double seconds);

  // Asks for the profile (GET /user/profile) and stores it on success, then posts
  // JQNoti_User_Updated. A failed answer changes nothing.
  void updateUserInfo();
  // Forgets the login: cached user, "token", "logined", "user" and "gesture_password";
  // posts JQNoti_User_Logout.
  void logout();
  // The partner refused this token (TOKEN_INVALID). When it is still the stored one,
  // the login and the profile with its figures are forgotten as at a logout, and
  // JQNoti_User_Token_Ended is posted; the gesture password and the member's marks stay,
  // since the same member signs in again. A token already replaced changes nothing.
  // Main thread.
  void tokenEnded(const std::string& token);
  // Observers of the login and logout notifications, any sender.
  static void addLoginListener(const void* observer, JQListener method) {
    jqListen(JQNoti_User_Login, observer, std::move(method));
  }
  static void removeLoginListener(const void* observer) { jqStopListening(JQNoti_User_Login, observer); }
  static void addLogoutListener(const void* observer, JQListener method) {
    jqListen(JQNoti_User_Logout, observer, std::move(method));
  }
  static void removeLogoutListener(const void* observer) { jqStopListening(JQNoti_User_Logout, observer); }
  // Before a login for a member: clears the stored login when it belongs to another
  // member (or to one that cannot be told), so that no member rides another's login.
  void prepareLoginForMember(int32_t memberId);

  void saveGesturePassword(const std::string& password);
  bool gesturePasswordMatched(const std::string& password) const;
  bool hasGesturePassword() const;
  void clearGesturePassword();

  // "lastEnterBackground" keeps the time; coming back after clientExpiredSeconds with a
  // login posts JQNoti_User_Should_ReLogin.
  void enterBackground();
  void enterForeground();

private:
  std::optional<std::string> decipher(const std::string& key) const;
  void storeEnciphered(const std::string& defaultsKey, const std::string& plain);

  mutable std::mutex mutex_;
  std::shared_ptr<const JQUser> currentUser_;
  std::string key_;
  double clientExpiredSeconds_ = 900;
  kit::ObserverId observer_ = 0;
};

// What a screen shows of the member holds while the login does. The watch clears it when
// the partner ends the member's token (JQNoti_User_Token_Ended), and asks again at the
// login that follows (JQNoti_User_Login). Both run on the main queue, while the watch lives:
// the screen that owns it holds it, and its callbacks hold the screen weakly.
class JQSignedInWatch final {
public:
  JQSignedInWatch(std::function<void()> clear, std::function<void()> askAgain);
  ~JQSignedInWatch();
  JQSignedInWatch(const JQSignedInWatch&) = delete;
  JQSignedInWatch& operator=(const JQSignedInWatch&) = delete;

private:
  uint64_t ended_ = 0, login_ = 0;
};

}  // namespace stock
