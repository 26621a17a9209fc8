#include "tarnwel/auth/TWLAuthenticationSupport.h"

#include "tarnwel/tools/TWLTool.h"

namespace tarnwel::auth {

void storeUserInfoValues(const Dictionary& values) {
  Dictionary* info = TWLTool::fetchUserInfo();
  if (!info) return;
  Dictionary updated = *info;
  for (const auto& [key, value] : values) updated[key] = value;
  TWLTool::userInfo(std::move(updated));
}

}  // namespace tarnwel::auth
