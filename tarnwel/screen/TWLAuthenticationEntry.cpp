/*
 * Decides which authentication screen the signed-in user's stored status and type call for, has
 * the screen registry make it and pushes it on the stack. The decision depends on its two strings
 * alone, so openAuthenticationEntry only turns its result into a registry key and an animation
 * flag. The return route is set between making and pushing. The stack stays untouched when there
 * is no target or no screen.
 */
#include "tarnwel/screen/TWLAuthenticationEntry.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

TWLAuthenticationTarget authenticationTarget(const std::string& authenFlag, const std::string& userType) {
  const bool individual = userType == kTWLUserTypeIndividual, merchant = userType == kTWLUserTypeMerchant;
  // Tested before the type, so an unapproved user whose type is not yet known still reaches the
  // choice.
  if (authenFlag == kTWLAuthenticateStatusUnapproved) return TWLAuthenticationTarget::TypeChoice;
  if (authenFlag == kTWLAuthenticateStatusProfileCompleted || authenFlag == kTWLAuthenticateStatusPhotoUploading) {
    if (individual) return TWLAuthenticationTarget::IndividualForm;
    if (merchant) return TWLAuthenticationTarget::MerchantForm;
    return TWLAuthenticationTarget::None;
  }
  // Every other status lands here, an unknown one included: "9" with the individual type gives
  // IndividualDetail.
  if (individual) return TWLAuthenticationTarget::IndividualDetail;
  if (merchant) return TWLAuthenticationTarget::MerchantDetail;
  return TWLAuthenticationTarget::None;
}

void setAuthenticationReturnRoute(kit::Screen& screen, const std::string& returnFlag) {
  // The two types are unrelated bases, so the cast gives null for a screen outside the chain,
  // which is left as it is.
  if (auto* chain = dynamic_cast<TWLAuthenticationReturnRoute*>(&screen)) chain->setAuthenticationFlag(returnFlag);
}

bool openAuthenticationEntry(kit::NavigationStack& stack, const std::string& powerFlag,
                             const std::string& returnFlag) {
  const TWLScreenRegistry& screens = TWLScreenRegistry::current();
  std::shared_ptr<kit::Screen> screen;
  bool animated = false;
  switch (authenticationTarget(userInfoValue("authenFlag"), userInfoValue("userType"))) {
    case TWLAuthenticationTarget::None: return false;
    case TWLAuthenticationTarget::TypeChoice: screen = screens.make(kTWLScreenAuthenticationType); break;
    case TWLAuthenticationTarget::IndividualForm:
      screen = screens.make(kTWLScreenIndividualRegister);
      animated = true;
      break;
    case TWLAuthenticationTarget::MerchantForm:
      screen = screens.make(kTWLScreenMerchantRegister);
      animated = true;
      break;
    case TWLAuthenticationTarget::IndividualDetail:
      screen = screens.make(kTWLScreenIndividualAuthenticationDetail, powerFlag);
      break;
    case TWLAuthenticationTarget::MerchantDetail:
      screen = screens.make(kTWLScreenMerchantAuthenticationDetail, powerFlag);
      break;
  }
  if (!screen) return false;
  setAuthenticationReturnRoute(*screen, returnFlag);
  stack.push(screen, animated);
  return true;
}

}  // namespace tarnwel
