#pragma once
// What the real-name authentication screens share: the authentication type handed
// along the chain, the grey of their backgrounds, the dark grey of their texts, and
// the write of one reply value into the signed-in user's information.
#include "kit/gfx/Color.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/Screen.h"
#include "tarnwel/service/Fields.h"
#include "tarnwel/service/XRURLResponse.h"

#include <memory>
#include <optional>
#include <string>

namespace tarnwel {

// Chosen on the type screen; selects the agreement, the form, the photo request and
// the fourth photo.
inline constexpr unsigned kTWLAuthenticationTypeIndividual = 0;
inline constexpr unsigned kTWLAuthenticationTypeMerchant = 1;

namespace auth {

inline constexpr kit::Color kBackgroundGrey = kit::Color::rgb(240, 240, 240);
inline constexpr kit::Color kTextDarkGrey = kit::Color::rgb(43, 50, 58);
inline constexpr kit::Color kLineGrey = kit::Color::rgb(220, 220, 220);

// Pushes a new information form of the type with the return route.
template <class Form>
void pushAuthenticationForm(kit::Screen& from, const std::string& returnFlag, bool animated) {
  auto stack = from.navigationStack();
  if (!stack) return;
  auto form = std::make_shared<Form>();
  form->setAuthenticationFlag(returnFlag);
  stack->push(form, animated);
}

// Sets values of the signed-in user's information and stores it; nothing when nobody
// is signed in. An empty authenFlag (an answer without the status) leaves the stored one.
void storeUserInfoValues(const Dictionary& values);

// The "resultBean" object of a "UserInfoQuery" reply, as texts; nothing without one
// (a refusal, a lost reply, an answer without the user's record).
std::optional<Dictionary> userInfoResultBean(const XRURLResponse& reply);
// One value of such a record; "" when absent.
std::string beanValue(const Dictionary& bean, const char* key);

}  // namespace auth
}  // namespace tarnwel
