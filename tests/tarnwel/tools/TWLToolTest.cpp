/*
 * Checks the sign-in state that TWLTool keeps for the running app: the login flag, the user
 * dictionary and the names read from it. Each test builds a TestApp first, then sets the state and
 * reads it back through overloads of the same tool. The dictionary is empty before login but null
 * after sign-out, so code that dereferences it must allow for both.
 */
#include "tarnwel/tools/TWLTool.h"

#include "../support/TestApp.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::TestApp;

TEST(TWLToolTest, SignedOutBeforeLoginWithAnEmptyDictionaryAndNoneAfterSignOut) {
  TestApp app;
  EXPECT_FALSE(TWLTool::hasLogin());
  ASSERT_NE(TWLTool::fetchUserInfo(), nullptr);
  EXPECT_TRUE(TWLTool::fetchUserInfo()->empty());

  TWLTool::userInfo(Dictionary{{"mobileNo", "13800138000"}});
  TWLTool::hasLogin(true);
  // The stored dictionary itself is handed out: an edit is seen by every later reader.
  (*TWLTool::fetchUserInfo())["authKey"] = "Y";
  EXPECT_EQ(TWLTool::fetchUserInfo()->at("authKey"), "Y");

  TWLTool::userInfo(std::nullopt);
  TWLTool::hasLogin(false);
  EXPECT_EQ(TWLTool::fetchUserInfo(), nullptr);
  EXPECT_EQ(TWLTool::fetchUserTypeName(), "");
  EXPECT_EQ(TWLTool::fetchCurrentAuthenStepName(), "");
}

TEST(TWLToolTest, EachContextStartsSignedOut) {
  {
    TestApp app;
    TWLTool::hasLogin(true);
    TWLTool::userInfo(Dictionary{{"token", "T1"}});
  }
  TestApp fresh;
  EXPECT_FALSE(TWLTool::hasLogin());
  EXPECT_TRUE(TWLTool::fetchUserInfo()->empty());
}

TEST(TWLToolTest, UserTypeNames) {
  TestApp app;
  const std::pair<const char*, const char*> cases[] = {
      {"00", "个人经营者"}, {"01", "商户企业"}, {"02", "公共"}, {"03", "其他"}, {"04", ""}, {"", ""}, {" 00", ""}};
  for (const auto& [type, name] : cases) {
    TWLTool::userInfo(Dictionary{{"userType", type}, {"tagDesc", "上传照片"}});
    EXPECT_EQ(TWLTool::fetchUserTypeName(), name) << type;
  }
  // The step name is the tagDesc of the dictionary left by the last case; its unknown userType has
  // no effect.
  EXPECT_EQ(TWLTool::fetchCurrentAuthenStepName(), "上传照片");
}

}  // namespace
}  // namespace tarnwel
