#pragma once
// The member's profile and balances as the screens read them, rebuilt from the stored
// profile, and the bank card bound to the account. Fields missing from the profile keep
// 0, false or the empty text; a profile without "bankCard" has no card.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace stock {

class JQApi;

inline constexpr char JQNoti_User_Login[] = "JQSimpleSession.User_Login";
inline constexpr char JQNoti_User_Logout[] = "JQSimpleSession.User_Logout";
inline constexpr char JQNoti_User_Updated[] = "JQUser.USER_UPDATED";
inline constexpr char JQNoti_User_Should_ReLogin[] = "JQUser.USER_SHOULD_RELOGIN";
inline constexpr char JQNoti_User_Should_Be_Updated[] = "JQUser.SHOULD_BE_UPDATED";
// Posted on the main queue when the partner has refused the member's token
// (TOKEN_INVALID): the stored login and profile are gone, and every screen that shows the
// member's figures clears them until the next login (JQNoti_User_Login).
inline constexpr char JQNoti_User_Token_Ended[] = "JQUser.TOKEN_ENDED";

// An observer of one of the member notifications above: added with its method (any
// sender), removed by the observer and the notification's name.
using JQListener = std::function<void()>;
void jqListen(const char* name, const void* observer, JQListener method);
void jqStopListening(const char* name, const void* observer);

// The fields of a new member's registration.
struct JQUserCreationRequest {
  std::string loginName;
  std::string nickName;
  std::string password;
  std::string vCodeId;
  std::string vCode;
  std::string registerChannel;
};

struct JQBankCard {
  std::string cardNo;
  std::string bankName;
  std::string bankCode;
  std::string mobile;
  int32_t cardId = 0;

  // A card read from its object: a profile's "bankCard" or a binding's confirmation.
  static JQBankCard parse(const nlohmann::json& card);
};

struct JQUser {
  int32_t userId = 0;
  std::string nickName;
  int32_t memberId = 0;
  std::string mobile;
  std::string avatar;
  int32_t level = 0;
  std::string realName;
  std::string idNo;
  std::string idType;
  std::string availableBalance;
  std::string freezeBalance;
  std::string totalAssets;
  std::string stockIncome;
  std::string yesterdayIncome;
  std::string totalIncome;
  std::string sevenDayIncome;
  bool realNameAuthed = false;
  bool bankCardBinded = false;
  bool mobileBinded = false;
  bool hostedAccountCreated = false;
  std::optional<JQBankCard> bankCard;

  // A user read from a profile object (texts unconverted, numbers as text).
  static JQUser fromProfile(const nlohmann::json& profile);

  // The session's cached user, or one read from the stored profile; nothing when no
  // profile is stored or it cannot be read.
  static std::shared_ptr<const JQUser> currentUser();

  static void notifyShouldBeUpdated();
  static void notifyUpdated();
  static void notifyShouldReLogin();
  static void listenShouldBeUpdated(const void* observer, JQListener method) {
    jqListen(JQNoti_User_Should_Be_Updated, observer, std::move(method));
  }
  static void listenUserUpdated(const void* observer, JQListener method) {
    jqListen(JQNoti_User_Updated, observer, std::move(method));
  }
  static void listenUserShouldReLogin(const void* observer, JQListener method) {
    jqListen(JQNoti_User_Should_ReLogin, observer, std::move(method));
  }
  static void removeUserShouldBeUpdatedListener(const void* observer) {
    jqStopListening(JQNoti_User_Should_Be_Updated, observer);
  }
  static void removeUserUpdatedListener(const void* observer) { jqStopListening(JQNoti_User_Updated, observer); }
  static void removeUserShouldReLoginListener(const void* observer) {
    jqStopListening(JQNoti_User_Should_ReLogin, observer);
  }

  // GET /favourite/stock/list for the member; on success the server's list replaces
  // the local favourite marks. A failed answer changes nothing.
  static void downloadFavedStockListWithJQApi(JQApi& api);
  // POST /stock/favourite with the local favourites, when there are a token and a list.
  // The answer is not awaited.
  static void uploadFavedStockListWithJQApi(JQApi& api);
};

}  // namespace stock
