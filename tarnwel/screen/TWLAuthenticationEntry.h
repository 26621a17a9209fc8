#pragma once
// The one entry to real-name authentication, by the signed-in user's status
// (`authenFlag`) and type (`userType`): the choice of individual or merchant for an
// unapproved user ("0"), the information form of the user's type (animated) once the
// form was accepted or photos are being uploaded ("1", "5"), and otherwise the status
// screen of the user's type; a user type other than individual or merchant opens
// nothing past the first case. The user centre, the home screen's alert, the status
// screens and the wealth screens all enter here.
//
// The chain carries a return route from screen to screen: where "我知道了" on the
// submitted screen goes. Screens of the chain take it through
// TWLAuthenticationReturnRoute; the investment confirmation, which the chain re-enters
// after a submission, implements TWLAuthenticationOrderStep.
#include <memory>
#include <string>

namespace kit {
class NavigationStack;
class Screen;
}  // namespace kit

namespace tarnwel {

// The tag of the alert that asks for real-name authentication first.
inline constexpr int kTWLAuthenticationAlertTag = 2000001;

// Return routes: back to the investment confirmation, which then orders again; back
// to the wealth list; none: back to the root of the stack.
inline constexpr const char* kTWLAuthenticationReturnInvestment = "00E5";
inline constexpr const char* kTWLAuthenticationReturnWealthList = "Message00E2";

// A screen of the authentication chain: takes the return route before it is pushed.
class TWLAuthenticationReturnRoute {
public:
  virtual ~TWLAuthenticationReturnRoute() = default;
  virtual void setAuthenticationFlag(std::string flag) = 0;
};

// The screen that ordered before the chain began and orders again once the chain has
// been submitted (the investment confirmation).
class TWLAuthenticationOrderStep {
public:
  virtual ~TWLAuthenticationOrderStep() = default;
  virtual void createOrder() = 0;
};

// Which screen the entry opens, and how.
enum class TWLAuthenticationTarget { None, TypeChoice, IndividualForm, MerchantForm, IndividualDetail, MerchantDetail };
TWLAuthenticationTarget authenticationTarget(const std::string& authenFlag, const std::string& userType);

// Pushes the entry's screen for the signed-in user: the type choice without
// animation, the forms with, the status screens without (given the power flag); each
// given the return route ("" none). False when nothing was opened.
bool openAuthenticationEntry(kit::NavigationStack& stack, const std::string& powerFlag,
                             const std::string& returnFlag = {});

// Gives the screen the return route when it is a screen of the chain.
void setAuthenticationReturnRoute(kit::Screen& screen, const std::string& returnFlag);

}  // namespace tarnwel
