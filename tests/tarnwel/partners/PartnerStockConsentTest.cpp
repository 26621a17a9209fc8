// The stock-trading consent screen against the scripted service: "确认" asks to open the
// partner account, a refusal is a toast and leaves the screen as it was, and the
// agreement link opens the partner's agreement page.
#include "tarnwel/partners/TWLServicePXHVStartViewController.h"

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
}

}  // namespace
}  // namespace tarnwel
