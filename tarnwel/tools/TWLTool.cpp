#include "tarnwel/tools/TWLTool.h"

#include "tarnwel/AppContext.h"
#include "tarnwel/service/TWLConnectionTool.h"
#include "tarnwel/tools/ToolState.h"

namespace tarnwel {

namespace {
LoginState& state() { return AppContext::current().login(); }

std::string userValue(const char* key) {
  const Dictionary* info = TWLTool::fetchUserInfo();
  if (!info) return {};
  auto it = info->find(key);
  return it == info->end() ? std::string() : it->second;
}
}  // namespace

bool TWLTool::hasLogin() { return state().hasLogin; }
void TWLTool::hasLogin(bool signedIn) { state().hasLogin = signedIn; }

Dictionary* TWLTool::fetchUserInfo() {
  auto& info = state().userInfo;
  return info ? &*info : nullptr;
}

void TWLTool::userInfo(std::optional<Dictionary> info) { state().userInfo = std::move(info); }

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

bool TWLTool::productListChanged() { return AppContext::current().toolState().productListChanged; }
void TWLTool::saveProductListChanged(bool changed) { AppContext::current().toolState().productListChanged = changed; }
bool TWLTool::productEditListChanged() { return AppContext::current().toolState().productEditListChanged; }
void TWLTool::saveProductEditListChanged(bool changed) {
  AppContext::current().toolState().productEditListChanged = changed;
}

}  // namespace tarnwel
