/*
 * Keeps the member's login in the defaults store: a plain flag, plus the token, the profile and
 * the gesture password's digest, which are enciphered with the session's key. Reads decipher the
 * stored text at each call; only the JQUser built from the profile is cached, under the mutex
 * along with the key and the expiry time. Changes of state are announced by notifications, posted
 * after the store has been updated. JQSignedInWatch listens to two of these to clear a screen's
 * data when the token ends and to load it again after the next login.
 */
#include "stock/foundation/JQSession.h"

#include "kit/core/Defaults.h"
#include "kit/core/Json.h"
#include "kit/core/Runtime.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQLog.h"
#include "stock/foundation/JQSessionManager.h"
#include "stock/foundation/JQStringUtils.h"
#include "stock/foundation/JQUser.h"
#include "stock/foundation/JQValue.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace stock {
namespace {

constexpr char kLogined[] = "logined";
constexpr char kToken[] = "token";
constexpr char kUser[] = "user";
constexpr char kGesturePassword[] = "gesture_password";
constexpr char kLastEnterBackground[] = "lastEnterBackground";

kit::Defaults& defaults() { return kit::Runtime::current().defaults(); }

void post(const char* name, nlohmann::json info = nlohmann::json::object()) {
  kit::Runtime::current().notifications().post(name, nullptr, std::move(info));
}

double nowSeconds() {
  return kit::toSeconds(kit::Runtime::current().now().time_since_epoch());
}

}  // namespace

JQSession::JQSession() = default;

JQSession::~JQSession() {
  // The runtime may already be gone, and its notification centre with it, so its existence is
  // checked first.
  if (observer_ && kit::Runtime::exists()) kit::Runtime::current().notifications().removeObserver(observer_);
}

JQSession& JQSession::sharedInstance() { return JQContext::current().session(); }

// The session must already be owned by a shared_ptr, or the weak pointer is empty and the observer
// does nothing. Call it once: a second call would overwrite the observer that the destructor
// removes.
void JQSession::startObserving() {
  std::weak_ptr<JQSession> weak = weak_from_this();
  observer_ = kit::Runtime::current().notifications().addObserver(
      JQNoti_User_Should_Be_Updated, nullptr, [weak](const kit::Notification&) {
        if (auto self = weak.lock()) self->updateUserInfo();
      });
}

std::string JQSession::key() const {
  std::lock_guard lock(mutex_);
  return key_;
}

void JQSession::setKey(std::string key) {
  std::lock_guard lock(mutex_);
  key_ = std::move(key);
}

double JQSession::clientExpiredSeconds() const {
  std::lock_guard lock(mutex_);
  return clientExpiredSeconds_;
}

void JQSession::setClientExpiredSeconds(double seconds) {
  std::lock_guard lock(mutex_);
  clientExpiredSeconds_ = seconds;
}

std::shared_ptr<const JQUser> JQSession::currentUser() const {
  std::lock_guard lock(mutex_);
  return currentUser_;
}

void JQSession::setCurrentUser(std::shared_ptr<const JQUser> user) {
  std::lock_guard lock(mutex_);
  currentUser_ = std::move(user);
}

// Uses the key as it is at the call. Setting another key does not encipher stored values again, so
// the key has to be in place before the first read or write.
void JQSession::storeEnciphered(const std::string& defaultsKey, const std::string& plain) {
  // A value that does not encipher is not kept: the key is removed.
  if (auto cipher = JQStringUtils::jq_encrypt(plain, key())) {
    defaults().setString(defaultsKey, *cipher);
  } else {
    defaults().remove(defaultsKey);
  }
}

std::optional<std::string> JQSession::decipher(const std::string& defaultsKey) const {
  if (!defaults().has(defaultsKey)) return std::nullopt;
  return JQStringUtils::jq_decrypt(defaults().string(defaultsKey), key());
}

// Either part may be absent and then leaves its stored value alone. A token alone sets the flag
// and the token, a profile alone replaces the stored profile, and only both together announce a
// login.
void JQSession::loginWithToken(const std::optional<std::string>& token, const std::optional<nlohmann::json>& profile) {
  if (token) {
    defaults().setBool(kLogined, true);
    storeEnciphered(kToken, *token);
    defaults().synchronize();
  }
  if (profile) {
    // dump() throws on text that is not valid UTF-8. It runs before storeEnciphered(), so the
    // profile stored earlier then stays as it was.
    try {
      storeEnciphered(kUser, profile->dump());
      defaults().synchronize();
    } catch (const nlohmann::json::exception& e) {
      JQ_LOG(std::string("json serialization error! ") + e.what());
    }
  }
  if (token && profile) post(JQNoti_User_Login, {{"token", *token}, {"user", *profile}});
  // The cached user was built from the earlier profile; dropping it lets getUserWithBlock() set a
  // new one.
  if (profile) setCurrentUser(nullptr);
}

std::optional<nlohmann::json> JQSession::profileOf(const nlohmann::json& reply) {
  const nlohmann::json& user = jqvalue::field(reply, "user");
  if (!user.is_object()) return std::nullopt;
  return user;
}

bool JQSession::hasUserLogined() const { return defaults().boolean(kLogined); }

std::optional<std::string> JQSession::currentToken() const { return decipher(kToken); }

// Text that does not parse, or parses to something other than an object, counts as no profile.
std::optional<nlohmann::json> JQSession::storedProfile() const {
  auto text = decipher(kUser);
  if (!text) return std::nullopt;
  auto profile = kit::parseJson(*text);
  if (!profile || !profile->is_object()) return std::nullopt;
  return profile;
}

std::shared_ptr<const JQUser> JQSession::getUserWithBlock(const std::function<JQUser(const nlohmann::json&)>& block) {
  auto profile = storedProfile();
  if (!profile || !block) return nullptr;
  // The block runs without the mutex held, so it may call the session's getters. The caller and
  // the cache share the same read-only user.
  auto user = std::make_shared<const JQUser>(block(*profile));
  setCurrentUser(user);
  return user;
}

void JQSession::updateUserInfo() {
  std::weak_ptr<JQSession> weak = weak_from_this();
  JQSessionManager::sharedInstance().refreshUserProfile([weak](const JQApiResponse& response) {
    auto self = weak.lock();
    if (!self || !response.succeeded()) return;
    const nlohmann::json& user = jqvalue::field(response.response, "user");
    // The token is read when the reply arrives, not when the request was made. Passing it along
    // with the profile also announces a login, which JQSignedInWatch has to tell from a real one.
    self->loginWithToken(self->currentToken(), user.is_object() ? std::optional<nlohmann::json>(user) : std::nullopt);
    post(JQNoti_User_Updated);
  });
}

void JQSession::logout() {
  setCurrentUser(nullptr);
  defaults().remove(kToken);
  defaults().remove(kLogined);
  defaults().remove(kUser);
  defaults().remove(kGesturePassword);
  defaults().synchronize();
  // Posted last, so observers already find no token, profile or flag in the store.
  post(JQNoti_User_Logout);
}

void JQSession::tokenEnded(const std::string& token) {
  // A late report about an older token must not end a newer login: if "A" ended but "B" is stored,
  // nothing happens. With no token stored the comparison is unequal too.
  if (currentToken() != token) return;
  setCurrentUser(nullptr);
  // Unlike logout(), this leaves the gesture password in place and posts a notification of its
  // own.
  defaults().remove(kToken);
  defaults().remove(kLogined);
  defaults().remove(kUser);
  defaults().synchronize();
  post(JQNoti_User_Token_Ended);
}

std::optional<int32_t> JQSession::storedMemberId() const {
  auto profile = storedProfile();
  if (!profile) return std::nullopt;
  const nlohmann::json& stored = jqvalue::field(*profile, "memberId");
  // A missing id gives nothing instead of 0, so it cannot pass for member 0.
  if (stored.is_null()) return std::nullopt;
  return jqvalue::intValue(stored);
}

void JQSession::prepareLoginForMember(int32_t memberId) {
  // With no trace of an earlier login there is nothing to clear, and no logout is announced.
  if (!defaults().has(kToken) && !defaults().has(kUser) && !defaults().has(kLogined)) return;
  // An absent id equals no number, so leftovers whose profile cannot be read are cleared as well.
  // The same member logging in again keeps the gesture password.
  if (storedMemberId() == memberId) return;
  logout();
}

void JQSession::saveGesturePassword(const std::string& password) {
  // Only the digest is kept, so the password cannot be read back and a check has to digest the
  // entered one.
  storeEnciphered(kGesturePassword, JQStringUtils::jq_md5(password));
  defaults().synchronize();
}

bool JQSession::gesturePasswordMatched(const std::string& password) const {
  auto stored = decipher(kGesturePassword);
  // With nothing stored, or nothing that deciphers, no password matches.
  return stored && *stored == JQStringUtils::jq_md5(password);
}

bool JQSession::hasGesturePassword() const { return defaults().has(kGesturePassword); }

void JQSession::clearGesturePassword() {
  defaults().remove(kGesturePassword);
  defaults().synchronize();
}

void JQSession::enterBackground() {
  char text[64];
  std::snprintf(text, sizeof text, "%f", nowSeconds());
  defaults().setString(kLastEnterBackground, text);
}

void JQSession::enterForeground() {
  double since = nowSeconds() - defaults().doubleValue(kLastEnterBackground);
  // The limit itself is still allowed: with 300 seconds set, an absence of 300 passes and one of
  // 301 asks for a new login, provided someone is logged in.
  if (since > clientExpiredSeconds() && hasUserLogined()) post(JQNoti_User_Should_ReLogin);
}

// Both observers share the flag through a shared_ptr, and their callbacks are sent to the main
// thread instead of running inside the post.
JQSignedInWatch::JQSignedInWatch(std::function<void()> clear, std::function<void()> askAgain) {
  kit::NotificationCenter& notifications = kit::Runtime::current().notifications();
  // Only a login after the end asks again: a profile stored with its token (the assets'
  // refresh does so) announces a login too, and must not set off another refresh.
  auto ended = std::make_shared<std::atomic<bool>>(false);
  ended_ = notifications.addObserver(JQNoti_User_Token_Ended, nullptr,
                                     [ended, clear = std::move(clear)](const kit::Notification&) {
                                       ended->store(true);
                                       if (clear) kit::dispatchToMain(clear);
                                     });
  login_ = notifications.addObserver(JQNoti_User_Login, nullptr,
                                     [ended, askAgain = std::move(askAgain)](const kit::Notification&) {
                                       // exchange() reads and resets the flag in one step, so one
                                       // end of a token leads to at most one askAgain, however
                                       // many logins follow.
                                       if (ended->exchange(false) && askAgain) kit::dispatchToMain(askAgain);
                                     });
}

JQSignedInWatch::~JQSignedInWatch() {
  if (!kit::Runtime::exists()) return;
  kit::Runtime::current().notifications().removeObserver(ended_);
  kit::Runtime::current().notifications().removeObserver(login_);
}

}  // namespace stock
