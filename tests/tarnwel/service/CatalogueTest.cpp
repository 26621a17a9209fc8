/*
 * Checks which requests TWLInterface builds, from two ends: a Recorder delegate keeps the fields
 * that each reply answers, and the test app's service keeps the envelopes that reached it. The
 * tests that make calls first build a TestApp, give it a default answer, then call, drain and look
 * at what was recorded. User information and stored defaults shape some requests, so those tests
 * set them before the call that reads them. The last test makes no calls and walks the request
 * table itself.
 */
#include "tarnwel/service/RequestCatalogue.h"
#include "tarnwel/service/TWLInterface.h"

#include "../support/TestApp.h"
#include "kit/core/Defaults.h"
#include "tarnwel/tools/TWLTool.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace tarnwel {
namespace {

using testing::Answer;
using testing::TestApp;

// Asks for the current runtime at each call instead of keeping a reference, so no test holds on to
// the defaults of an earlier runtime.
kit::Defaults& defaults() { return kit::Runtime::current().defaults(); }

// Records the request each reply answers, as the method built it.
class Recorder final : public TWLInterfaceDelegate {
public:
  // Whether the reply succeeded is not looked at: a failed one would be recorded just the same.
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override {
    sent.push_back({purpose, reply.request});
  }
  // One entry per reply, in order of arrival. Tests that read it clear it before each call, so
  // entry 0 belongs to the call just made.
  std::vector<std::pair<std::string, Fields>> sent;
};

struct Call {
  const char* name;
  std::function<void(TWLInterface&)> call;
  // Often the same text as the request code, but not bound to it: the picture upload row has code
  // UserIdentityPicUpload2 and purpose "front".
  const char* purpose;
  Fields fields;  // what the method put into the request, in order
};

TEST(CatalogueTest, MethodsBuildTheirRequests) {
  // The code here is a wrong one, so the requestOrder row can show that it is replaced in its
  // third place rather than added again.
  const Fields screenOrder{{"merchantId", "0002000030"}, {"orderAmt", "1000"}, {"application", "Other"}};
  const Call calls[] = {
      {"login", [](TWLInterface& i) { i.userLogin("13800138000", "abc123", "13900000000"); }, "UserLogin",
       {{"application", "UserLogin"}, {"userName", "13800138000"}, {"password", "abc123"},
        {"encodetype", "userpassword"}, {"token", "0000"}, {"phone", "13900000000"}}},
      {"code first, then fields", [](TWLInterface& i) { i.getMobileMacWithType("KalvoCash", "13800138000"); },
       "GetMobileMac", {{"application", "GetMobileMac"}, {"appType", "KalvoCash"}, {"mobileNo", "13800138000"}}},
      {"code last", [](TWLInterface& i) { i.fetchTransactionInWithFlag("1", "20260101", "120000"); },
       "GetTradeRecordIn2",
       {{"tradeRecordDate", "20260101"}, {"tradeRecordTime", "120000"}, {"flag", "1"},
        {"application", "GetTradeRecordIn2"}}},
      {"fixed value between arguments", [](TWLInterface& i) { i.fetchBankList("1", "10"); }, "GetBankCardList2",
       {{"bindType", "1"}, {"cardIdx", "0"}, {"cardNum", "10"}, {"application", "GetBankCardList2"}}},
      {"token before the code", [](TWLInterface& i) { i.clientUpdate(); }, "ClientUpdate2",
       {{"token", "0000"}, {"application", "ClientUpdate2"}}},
      {"the user's number and customer id", [](TWLInterface& i) { i.getPowerMessage(); }, "GetPowerMessage",
       {{"application", "GetPowerMessage"}, {"mobileNo", "13800138000"}, {"appUser", "dorvatelkimu"},
        {"customerId", "C100"}}},
      {"goodStatus is always 1", [](TWLInterface& i) { i.getProductList("ignored", "20", "1"); }, "GetGoodsList",
       {{"application", "GetGoodsList"}, {"goodStatus", "1"}, {"offset", "20"}, {"synFlag", "1"}}},
      {"goodStatus is always 1 by name", [](TWLInterface& i) { i.fetchProductListByName("大米", "0", "10"); },
       "SelectGoodLikeName",
       {{"application", "SelectGoodLikeName"}, {"simpName", "大米"}, {"goodStatus", "1"}, {"offset", "10"}}},
      {"argument order differs from field order",
       [](TWLInterface& i) { i.queryBalanceWithProviceName("广东", "深圳", "电力", "E01", "2", "C9", "ACC"); },
       "QueryBalance",
       {{"application", "QueryBalance"}, {"provname", "广东"}, {"cityname", "深圳"}, {"type", "2"},
        {"chargecompanyname", "电力"}, {"chargecompanycode", "E01"}, {"cardid", "C9"}, {"account", "ACC"}}},
      {"order: a copy with the code set", [&](TWLInterface& i) { i.requestOrder(screenOrder); }, "RequestOrder",
       {{"merchantId", "0002000030"}, {"orderAmt", "1000"}, {"application", "RequestOrder"}}},
      {"the screen's fields as they are",
       [](TWLInterface& i) { i.deleteBindCard({{"application", "DeleteBindCard"}, {"accountNo", "6222"}}); },
       "DeleteBindCard", {{"application", "DeleteBindCard"}, {"accountNo", "6222"}}},
      {"purpose given by the caller",
       [](TWLInterface& i) {
         // The code travels inside the caller's fields and stays last, where the caller put it;
         // the second argument is the purpose alone.
         i.saveCustomerCollectionReason({{"reason", "货款"}, {"status", "01"}, {"application", "VxCollecReasonUpd"}},
                                        "VxCollecReasonUpd");
       },
       "VxCollecReasonUpd", {{"reason", "货款"}, {"status", "01"}, {"application", "VxCollecReasonUpd"}}},
      {"code and purpose given by the caller",
       [](TWLInterface& i) {
         // The fourth argument becomes the application field and moves to the front. The fifth is
         // only the purpose and appears in no field.
         i.uploadUserIdentityPicWithImageString("FFD8", "1", "SIGN", "UserIdentityPicUpload2", "front");
       },
       "front",
       {{"application", "UserIdentityPicUpload2"}, {"img", "FFD8"}, {"imgApplyType", "1"}, {"imgSign", "SIGN"}}},
      {"the two queries of one code", [](TWLInterface& i) { i.userInfoQuery("13700000000"); }, "UserInfoQuery",
       {{"application", "UserInfoQuery"}, {"mobileNo", "13700000000"}}},
      {"lower-case code", [](TWLInterface& i) { i.getRepaymentFeesLowerCaseCode({{"application", "getRepaymentFees"}}); },
       "getRepaymentFees", {{"application", "getRepaymentFees"}}},
  };
  TestApp app;
  // Without a default answer the calls would have no scripted reply to count on, and the recorder
  // is filled by replies only.
  app.service->onUnscripted = [](const auto&) { return Answer::ok(); };
  // The getPowerMessage row takes its mobileNo and customerId from here, not from arguments.
  TWLTool::userInfo(Dictionary{{"mobileNo", "13800138000"}, {"customerId", "C100"}});
  Recorder screen;
  // Declared after the recorder, so it is destroyed first and its delegate outlives it.
  TWLInterface interface(&screen);
  for (const Call& c : calls) {
    screen.sent.clear();
    c.call(interface);
    app.drain();
    // Must stop the test on failure, since entry 0 is read next. Exactly one also catches a call
    // that is answered twice.
    ASSERT_EQ(screen.sent.size(), 1u) << c.name;
    EXPECT_EQ(screen.sent[0].first, c.purpose) << c.name;
    EXPECT_EQ(screen.sent[0].second, c.fields) << c.name;
  }
  EXPECT_EQ(screenOrder.value("application"), "Other");  // the screen's own fields are left alone
}

// The steps share one app and its defaults, so their order matters: each "nothing stored yet" case
// has to run before the value is set.
TEST(CatalogueTest, UserDefaultsReadAndWritten) {
  TestApp app;
  app.service->onUnscripted = [](const auto&) { return Answer::ok(); };
  Recorder screen;
  TWLInterface interface(&screen);
  // Returns a copy of the fields, so clearing the recorder for the next call does not touch it. If
  // no reply came, at(0) throws instead of reading past the end.
  auto sent = [&](const std::function<void()>& call) {
    screen.sent.clear();
    call();
    app.drain();
    return screen.sent.at(0).second;
  };

  // Signed out: fields from the user information are left out.
  TWLTool::userInfo(std::nullopt);
  EXPECT_EQ(sent([&] { interface.getPowerMessage(); }),
            (Fields{{"application", "GetPowerMessage"}, {"appUser", "dorvatelkimu"}}));
  // No reader yet: the code alone.
  EXPECT_EQ(sent([&] { interface.requestSwiperParameters(); }), (Fields{{"application", "GetPublicKey"}}));
  defaults().setString(kTWLCurrentPsamID, "PSAM01");
  EXPECT_EQ(sent([&] { interface.updateSwipeParamStatus(); }),
            (Fields{{"application", "UpdatePsamid"}, {"psamid", "PSAM01"}}));
  // A fresh installation stores and sends notice code 0; later the stored one.
  EXPECT_EQ(sent([&] { interface.fetchPublicNoticeWithCode(); }),
            (Fields{{"application", "GetPublicNotice"}, {"noticeCode", "0"}}));
  // The test has not set this key so far; the "0" was written by the call above.
  EXPECT_EQ(defaults().string(kTWLPublicMaxNoticeCodeNew), "0");
  defaults().setString(kTWLPublicMaxNoticeCodeNew, "17");
  EXPECT_EQ(sent([&] { interface.fetchPublicNoticeWithCode(); }).value("noticeCode"), "17");
  // The user notes always ask for 0.0.0 and forget the update address first.
  defaults().setString(kTWLHelpInfoVersion, "1.2.0");
  // Set only so that the check after getUserNote has something to find removed.
  defaults().setString(kTWLUpdateUrl, "https://example.invalid/update");
  EXPECT_EQ(sent([&] { interface.getUserNote(); }).value("instrVersion"), "0.0.0");
  EXPECT_FALSE(defaults().has(kTWLUpdateUrl));
  // Sending 1.2.0 here also shows that getUserNote left the stored version as it was.
  EXPECT_EQ(sent([&] { interface.updateHelpInfo(); }).value("instrVersion"), "1.2.0");
  // An empty stored version counts as none and falls back to 0.0.0.
  defaults().setString(kTWLHelpInfoVersion, "");
  EXPECT_EQ(sent([&] { interface.updateHelpInfo(); }).value("instrVersion"), "0.0.0");
}

TEST(CatalogueTest, EnvelopeOfCatalogueRequests) {
  TestApp app;
  app.service->onUnscripted = [](const auto&) { return Answer::ok(); };
  // Token and customer id differ from those in the requests below, so the checks show which one
  // wins: "0000" over "T", and "C777" over "C100".
  TWLTool::userInfo(Dictionary{{"mobileNo", "13800138000"}, {"token", "T"}, {"customerId", "C100"}});
  Recorder screen;
  TWLInterface interface(&screen);

  interface.userLogin("13800138000", "abc123", "13900000000");
  // Both calls are made before the one drain; the service then holds them in call order, login at
  // 0 and binding at 1.
  interface.bindBankCardTXWithAccountNo("6222000011112222", "C777", "13800138000");
  app.drain();
  const auto& login = app.service->requests().at(0);
  EXPECT_EQ(login.attribute("token"), "0000");
  EXPECT_EQ(login.attribute("phone"), "13900000000");
  // Token and phone are fields of the built request, but in the envelope they stand as attributes
  // and must not be repeated in the body.
  EXPECT_FALSE(login.has("token"));
  EXPECT_FALSE(login.has("phone"));
  EXPECT_FALSE(login.has("encodetype"));
  // The six characters of "abc123" arrive as 256, so the body does not carry the password as
  // typed.
  EXPECT_EQ(login.field("password").size(), 256u);
  const auto& bind = app.service->requests().at(1);
  EXPECT_EQ(bind.attribute("customerId"), "C777");
  EXPECT_FALSE(bind.has("customerId"));
}

// The table itself: every selector once, arguments within the selector's count, every
// built request carrying its code.
TEST(CatalogueTest, TableIsConsistent) {
  std::set<std::string_view> selectors;
  for (const catalogue::Request& r : catalogue::kRequests) {
    EXPECT_TRUE(selectors.insert(r.selector).second) << r.selector;
    int arguments = catalogue::argumentCount(r.selector);
    bool hasCode = false;
    for (const catalogue::Field& f : r.fields) {
      if (f.source == catalogue::Source::Argument) {
        // Arguments count from 0: a selector with two arguments allows 0 and 1.
        EXPECT_LT(f.argument, arguments) << r.selector << " " << f.key;
      }
      // A code may also come through a plain "application" field, as when the caller passes it as
      // an argument.
      hasCode = hasCode || f.source == catalogue::Source::Code || f.key == "application";
    }
    if (r.form == catalogue::Form::Fields) {
      EXPECT_TRUE(hasCode) << r.selector;
    } else {
      // Other forms must list no fields of their own; only the first slot is looked at.
      EXPECT_EQ(r.fields[0].source, catalogue::Source::None) << r.selector;
    }
    // Only the two methods that take the code from their caller have none of their own.
    if (r.code.empty()) {
      // Matched by prefix, so every selector that begins with one of these names may go without a
      // code.
      EXPECT_TRUE(r.selector.starts_with("uploadUserIdentityPic") ||
                  r.selector.starts_with("saveCustomerCollectionReason"))
          << r.selector;
    }
  }
}

}  // namespace
}  // namespace tarnwel
