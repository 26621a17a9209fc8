// The stock-trading consent screen against the scripted service: "确认" asks to open the
// partner account, a refusal is a toast and leaves the screen as it was, and the
// agreement link opens the partner's agreement page; an opened account presents the stock
// module over the screen, and closing the module returns to it.
#include "tarnwel/partners/TWLServicePXHVStartViewController.h"

#include "kit/net/Reachability.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Toast.h"
#include "kit/ui/WebView.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQContext.h"
#include "stock/shell/JQMainSlotController.h"
#include "stock/views/JQWaitView.h"

#include "../../stock/support/ScriptedTransport.h"
#include "../payment/CollectionTestSupport.h"

namespace tarnwel {
namespace {

using collectiontest::PaymentApp;
using testing::Answer;

TEST(PartnerStockConsentTest, ConfirmAsksToOpenTheAccountAndARefusalIsAToast) {
  PaymentApp app;
  app.signIn("13800138000");
  auto consent = app.open<TWLServicePXHVStartViewController>();
  EXPECT_TRUE(app.driver().findText("用户信息开通本服务"));
  app.service().answer("AuthorizeOpenAccount", Answer::code("9990", "系统繁忙，请稍后再试"));
  ASSERT_TRUE(app.driver().tap(*consent->nextButton()));
  app.flush();
  ASSERT_EQ(app.sent("AuthorizeOpenAccount").size(), 1u);
  EXPECT_EQ(app.driver().toastText(), "系统繁忙，请稍后再试");
  EXPECT_FALSE(consent->entry().wait());
  EXPECT_EQ(app.top<TWLServicePXHVStartViewController>(), consent);
}

// The consent screen's "确认" answered with an opened account (member 2002): the screen,
// once the hand-over to the module has had its second; nothing when the tap failed.
std::shared_ptr<TWLServicePXHVStartViewController> openAccountFromConsent(PaymentApp& app) {
  auto consent = app.open<TWLServicePXHVStartViewController>();
  app.service().answer("AuthorizeOpenAccount", Answer::ok({{"token", "opened-token"}, {"memberId", "2002"}}));
  if (!app.driver().tap(*consent->nextButton())) return nullptr;
  app.flush();
  app.advance(1);
  return consent;
}

TEST(PartnerStockConsentTest, AnOpenedAccountPresentsTheModuleAndClosingItReturns) {
  using stock::testing::ScriptedTransport;
  PaymentApp app;
  app.signIn("13900139000");
  auto transport = std::make_shared<ScriptedTransport>();
  transport->answer("POST", "/refresh/session",
                    ScriptedTransport::ok({{"token", "partner-token"}, {"user", {{"memberId", 2002}}}}, "登录成功"));
  transport->answer("GET", "/trading/day", ScriptedTransport::ok({{"isTradingDay", true}}));
  transport->answer("GET", "/stocks", ScriptedTransport::ok({{"items", nlohmann::json::array()}}));
  transport->answer("GET", "/favourite/stock/list", ScriptedTransport::ok({{"items", nlohmann::json::array()}}));
  auto reachability = std::make_shared<kit::FixedReachability>(kit::ReachabilityStatus::Wifi);
  stock::JQContext module(stock::JQContextOptions{transport, [reachability] { return reachability; }});
  stock::JQSdkFacade facade;

  auto consent = openAccountFromConsent(app);
  ASSERT_TRUE(consent);

  // The module signs in with the member id and token of the opened account.
  auto login = transport->requests("POST", "/refresh/session");
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(login[0].data["memberId"], 2002);
  EXPECT_EQ(login[0].data["token"], "opened-token");
  auto slot = std::dynamic_pointer_cast<stock::JQMainSlotController>(consent->presentedScreen());
  ASSERT_TRUE(slot) << "the module is presented over the consent screen";
  EXPECT_FALSE(consent->entry().wait());
  EXPECT_TRUE(app.driver().findAll<stock::JQWaitView>().empty()) << "the wait view closed";

  // The module's close button asks first; "确定" closes it, and the consent screen shows
  // again as it was.
  auto tab = std::dynamic_pointer_cast<stock::JQMainViewController>(slot->topScreen());
  ASSERT_TRUE(tab && tab->closeButton());
  // A first visit shows the module's guide over it; a tap at its middle closes it.
  ASSERT_TRUE(app.driver().tapAt({160, 320}));
  app.advance(1);
  auto tapped = app.driver().tap(*tab->closeButton());
  ASSERT_TRUE(tapped) << tapped.reason;
  ASSERT_TRUE(kit::Alert::shown());
  ASSERT_TRUE(kit::Alert::shown()->press("确定"));
  app.advance(1);
  EXPECT_FALSE(consent->presentedScreen());
  EXPECT_EQ(app.top<TWLServicePXHVStartViewController>(), consent);
  EXPECT_TRUE(consent->isShown());
  EXPECT_TRUE(app.driver().findText("用户信息开通本服务"));
  EXPECT_EQ(app.sent("AuthorizeOpenAccount").size(), 1u);
  stock::JQApi::shutdown();
}

// The module's own sign-in refuses the member, or gets no answer: the overlay closes, the
// refusal is said by the module's own failure toast at the bottom, the host adding none,
// and the consent screen stays for another try.
TEST(PartnerStockConsentTest, AModuleThatRefusesTheMemberSaysSo) {
  using stock::testing::ScriptedTransport;
  const std::pair<kit::HttpResponse, const char*> cases[] = {
      {ScriptedTransport::failure("member.invalid", "会员信息有误"), "会员信息有误"},
      {ScriptedTransport::timedOut(), "网络连接不稳定，请重试"},
  };
  for (const auto& [answer, said] : cases) {
    SCOPED_TRACE(said);
    PaymentApp app;
    app.signIn("13900139000");
    auto transport = std::make_shared<ScriptedTransport>();
    transport->answer("POST", "/refresh/session", answer);
    auto reachability = std::make_shared<kit::FixedReachability>(kit::ReachabilityStatus::Wifi);
    stock::JQContext module(stock::JQContextOptions{transport, [reachability] { return reachability; }});
    stock::JQSdkFacade facade;

    auto consent = openAccountFromConsent(app);
    ASSERT_TRUE(consent);
    EXPECT_FALSE(consent->presentedScreen());
    EXPECT_FALSE(consent->entry().wait());
    auto toast = kit::Toast::shown();
    ASSERT_TRUE(toast) << "the refusal is said";
    EXPECT_EQ(toast->text(), said);
    EXPECT_EQ(toast->position(), kit::Toast::Position::Bottom);
    EXPECT_EQ(app.top<TWLServicePXHVStartViewController>(), consent);
    stock::JQApi::shutdown();
  }
}

// The reply's member id as the module is handed it, the same from the consent screen and
// from the home screens: any id an int holds, ten digits too; 0 for what is no number.
TEST(PartnerStockConsentTest, MemberIdsAreReadWhole) {
  const std::pair<const char*, int> cases[] = {
      {"2002", 2002}, {"1234567890", 1234567890}, {"2147483647", 2147483647}, {"-7", -7},
      {"", 0},        {"abc", 0},                 {"99999999999", 0},
  };
  for (auto [text, id] : cases) EXPECT_EQ(TWLPartnerStockEntry::memberIdOf(text), id) << text;
}

TEST(PartnerStockConsentTest, TheAgreementLinkOpensThePartnersAgreement) {
  PaymentApp app;
  app.signIn("13800138000");
  auto consent = app.open<TWLServicePXHVStartViewController>();
  ASSERT_TRUE(app.driver().tap(*consent->agreementLink()));
  app.advance(1);
  auto agreement = app.top<TWLServicePXHVAgreementViewController>();
  ASSERT_TRUE(agreement);
  EXPECT_EQ(agreement->titleText(), "沛立港湾服务协议");
  EXPECT_EQ(agreement->urlKey(), "Pellixhaven.info");
  // The page lies on the grey ground of the consent screen, not on white.
  ASSERT_TRUE(agreement->webView());
  EXPECT_EQ(agreement->view()->backgroundColor(), kit::Color::rgb(240, 240, 240));
  EXPECT_EQ(agreement->webView()->backgroundColor(), kit::Color::rgb(240, 240, 240));
}

}  // namespace
}  // namespace tarnwel
