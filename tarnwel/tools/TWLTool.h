#pragma once
// Process-wide helpers of the application, as class methods over the application
// context: the signed-in flag and the signed-in user's information.
#include "tarnwel/service/Fields.h"

#include <optional>
#include <string>

namespace tarnwel {

inline constexpr const char* kTWLUserTypeIndividual = "00";
inline constexpr const char* kTWLUserTypeMerchant = "01";
inline constexpr const char* kTWLUserTypePublic = "02";
inline constexpr const char* kTWLUserTypeOther = "03";

class TWLTool final {
public:
  TWLTool() = delete;

  static bool hasLogin();
  static void hasLogin(bool signedIn);

  // The stored user information itself (changes made through it are seen by every
  // later reader), or nullptr after a sign-out. Empty before the first login.
  static Dictionary* fetchUserInfo();
  // Replaces the user information; nothing clears it.
  static void userInfo(std::optional<Dictionary> info);

  static bool firstStart();
  static void firstStart(bool value);

  // "个人经营者", "商户企业", "公共" or "其他" for the user type "00" to "03"; "" otherwise.
  static std::string fetchUserTypeName();
  // The current authentication step's text (`tagDesc`), "" when absent.
  static std::string fetchCurrentAuthenStepName();
};

}  // namespace tarnwel
