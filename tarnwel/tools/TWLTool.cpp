/*
 * Gives the stateless TWLTool class its access to login state, the shared instance and the shop's
 * reload flags. Login values live in the LoginState of the current ServiceContext, the instance
 * and flags in the ToolState of the current ToolContext, so changing the current context changes
 * what these functions read and write. The user's type name and step text are both looked up in
 * the stored user information through one helper.
 */
#include "tarnwel/tools/TWLTool.h"

#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLConnectionTool.h"
#include "tarnwel/tools/ToolContext.h"
#include "tarnwel/tools/ToolState.h"

namespace tarnwel {

namespace {
LoginState& state() { return ServiceContext::current().login(); }

// No user information and a missing key both give an empty string, so callers need no null check
// of their own.
std::string userValue(const char* key) {
  const Dictionary* info = TWLTool::fetchUserInfo();
  if (!info) return {};
  auto it = info->find(key);
  return it == info->end() ? std::string() : it->second;
}
}  // namespace

bool TWLTool::hasLogin() { return state().hasLogin; }
void TWLTool::hasLogin(bool signedIn) { state().hasLogin = signedIn; }

Dictionary* TWLTool::fetchUserInfo() { return state().info(); }

void TWLTool::userInfo(std::optional<Dictionary> info) { state().setUserInfo(std::move(info)); }

bool TWLTool::firstStart() { return state().firstStart; }
void TWLTool::firstStart(bool value) { state().firstStart = value; }

std::string TWLTool::fetchUserTypeName() {
  std::string type = userValue("userType");
  if (type == kTWLUserTypeIndividual) return "个人经营者";
  if (type == kTWLUserTypeMerchant) return "商户企业";
  if (type == kTWLUserTypePublic) return "公共";
  if (type == kTWLUserTypeOther) return "其他";
  return "";
}

std::string TWLTool::fetchCurrentAuthenStepName() { return userValue("tagDesc"); }

std::string TWLTool::getTransLogNo() { return TWLConnectionTool::getTransLogNo(); }

TWLTool& TWLTool::sharedClient() {
  ToolState& state = ToolContext::current().toolState();
  // The lock spans both the test and the creation; otherwise two first callers could each make an
  // instance.
  std::lock_guard lock(state.sharedClientLock);
  if (!state.sharedClient) state.sharedClient.reset(new TWLTool());
  return *state.sharedClient;
}

// Reading leaves the flag as it is; whoever has acted on it must save false.
bool TWLTool::productListChanged() { return ToolContext::current().toolState().productListChanged; }
void TWLTool::saveProductListChanged(bool changed) { ToolContext::current().toolState().productListChanged = changed; }
bool TWLTool::productEditListChanged() { return ToolContext::current().toolState().productEditListChanged; }
void TWLTool::saveProductEditListChanged(bool changed) {
  ToolContext::current().toolState().productEditListChanged = changed;
}

}  // namespace tarnwel
