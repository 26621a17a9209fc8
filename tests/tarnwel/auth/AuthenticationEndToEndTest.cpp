// Real-name authentication against the payment simulator in this process, on the
// virtual clock: the chain from the type choice to the submitted screen for an
// individual and for a merchant, the status the user information goes through (0, 1,
// 5, 2, then 3 or 4 once the service's review delay has passed), the status screens
// afterwards with the refusal's reason and "重新认证", a refused photo restarting the
// chain at slot 01, and a network lost in the middle of the chain.
#include "AuthPhone.h"
#include "tarnwel/auth/TWLUserAuthenticationAgreementViewController.h"
#include "tarnwel/auth/TWLUserAuthenticationCommitViewController.h"
#include "tarnwel/auth/TWLUserAuthenticationFailRemarkViewController.h"
#include "tarnwel/auth/TWLUserAuthenticationSignatureAgreementViewController.h"
#include "tarnwel/auth/TWLUserAuthenticationTypeViewController.h"
#include "tarnwel/auth/TWLUserIndividualAuthenticationDetailViewController.h"
#include "tarnwel/auth/TWLUserIndividualRegisterViewController.h"
#include "tarnwel/auth/TWLUserMerchantAuthenticationDetailViewController.h"
#include "tarnwel/auth/TWLUserMerchantRegisterViewController.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLSignatureView.h"
#include "tarnwel/screen/TWLAuthenticationEntry.h"
#include "kit/ui/ScrollView.h"

#include <mutex>

namespace tarnwel {
namespace {

using testing::AuthPhone;
using Photos = TWLUserIdentificationPhotoUploadViewController;

class AuthenticationEndToEndTest : public ::testing::Test {
protected:
  void start(const std::string& mobileNo) {
    phone = std::make_unique<AuthPhone>(mobileNo);
    phone->transport->service().onLog = [this](const std::string& line) {
      std::lock_guard lock(mutex);
      log.push_back(line);
    };
  }
  kit::Driver& driver() { return phone->app.driver; }
  void settle() { phone->app.settle(); }
  template <class T>
  std::shared_ptr<T> top() {
    return phone->app.topAs<T>();
  }
  // The codes sent since the user signed in.
  std::vector<std::string> codesSinceLogin() const {
    const auto& codes = phone->transport->codes();
    auto login = std::find(codes.rbegin(), codes.rend(), "UserLogin");
    return {login.base(), codes.end()};
  }
  // The slots the service took, in order.
  std::vector<std::string> slotsTaken() {
    std::lock_guard lock(mutex);
    std::vector<std::string> slots;
    for (const auto& line : log)
      if (line.starts_with("UserIdentityPicUpload") && line.find(" 0000 ") != std::string::npos)
        slots.push_back(line.substr(line.find(" 0000 ") + 6, 2));
    return slots;
  }

  // From the entry to the form: the type, the agreement and the signature.
  void signAgreement(const char* type) {
    ASSERT_TRUE(openAuthenticationEntry(phone->app.stack(), "1"));
    settle();
    ASSERT_TRUE(top<TWLUserAuthenticationTypeViewController>());
    ASSERT_TRUE(driver().tapText(type));
    settle();
    ASSERT_TRUE(top<TWLUserAuthenticationAgreementViewController>());
    ASSERT_TRUE(driver().tapText("签名确认"));
    settle();
    auto signature = top<TWLUserAuthenticationSignatureAgreementViewController>();
    ASSERT_TRUE(signature);
    // An empty pad sends nothing.
    ASSERT_TRUE(driver().tap(*signature->signatureConfirmButton()));
    settle();
    EXPECT_EQ(top<TWLUserAuthenticationSignatureAgreementViewController>(), signature);
    ASSERT_TRUE(driver().drawSignature(*signature->signatureCanvasView()));
    ASSERT_TRUE(driver().tap(*signature->signatureConfirmButton()));
    settle();
  }
  std::shared_ptr<Photos> fillIndividualForm(const std::string& name, const std::string& pid) {
    auto form = top<TWLUserIndividualRegisterViewController>();
    EXPECT_TRUE(form);
    if (!form) return nullptr;
    EXPECT_TRUE(driver().type(*form->realNameTextField(), name));
    EXPECT_TRUE(driver().type(*form->certPidTextField(), pid));
    EXPECT_TRUE(driver().tap(*form->nextStepButton()));
    settle();
    return top<Photos>();
  }
  void takeAll(Photos& photos) {
    for (int slot = 1; slot <= photos.requiredSlots(); ++slot) phone->takePhoto(photos, slot);
  }
  void submit(Photos& photos) {
    driver().scrollToEnd(*photos.scrollView());  // the merchant's button is below the fold
    settle();
    ASSERT_TRUE(driver().tap(*photos.nextStepButton()));
    phone->app.advance(0.3);
    settle();
  }

  std::unique_ptr<AuthPhone> phone;
  std::mutex mutex;
  std::vector<std::string> log;
};

TEST_F(AuthenticationEndToEndTest, IndividualIsApprovedOnceTheReviewHasRun) {
  start("13911110001");
  EXPECT_EQ(phone->info("authenFlag"), "0");
  signAgreement("我是个体户");
  auto photos = fillIndividualForm("张三", "11010119900307123X");
  ASSERT_TRUE(photos);
  EXPECT_EQ(photos->requiredSlots(), 3);
  EXPECT_EQ(phone->info("authenFlag"), "1");
  EXPECT_EQ(phone->info("realName"), "张三");
  EXPECT_EQ(phone->info("customerName"), "张三");
  EXPECT_EQ(phone->info("certPid"), "11010119900307123X");
  EXPECT_EQ(phone->info("userType"), "00");

  // "提 交" with a slot empty does nothing.
  phone->takePhoto(*photos, 1);
  phone->takePhoto(*photos, 2);
  EXPECT_FALSE(photos->infomationCompleted());
  submit(*photos);
  EXPECT_FALSE(photos->photoUploading());
  EXPECT_TRUE(slotsTaken().empty());
  phone->takePhoto(*photos, 3);
  ASSERT_TRUE(photos->slotImage(1));
  EXPECT_EQ(std::min(photos->slotImage(1)->width(), photos->slotImage(1)->height()), 600);  // scaled to 600

  // One upload at a time: each answer sends the next; the status goes 5, 5, 2.
  phone->transport->hold = true;
  submit(*photos);
  std::vector<std::string> statuses;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(photos->photoUploading());
    // While the chain runs the slots take no new picture.
    if (i == 0 && driver().tap(*photos->slotButton(1))) {
      EXPECT_FALSE(driver().actionSheet());
    }
    phone->transport->releaseAll();
    settle();
    statuses.push_back(phone->info("authenFlag"));
  }
  phone->transport->hold = false;
  EXPECT_EQ(statuses, (std::vector<std::string>{"5", "5", "2"}));
  EXPECT_EQ(slotsTaken(), (std::vector<std::string>{"01", "02", "03"}));
  EXPECT_EQ(codesSinceLogin(),
            (std::vector<std::string>{"UserSignatureUpload", "UserUpdateInfo", "UserIdentityPicUpload2",
                                      "UserIdentityPicUpload2", "UserIdentityPicUpload2"}));
  ASSERT_TRUE(top<TWLUserAuthenticationCommitViewController>());

  // "我知道了" without a return route: back to the root.
  ASSERT_TRUE(driver().tapText("我知道了"));
  settle();
  EXPECT_EQ(phone->app.stack().screens().size(), 1u);

  // Under review, then approved once five seconds have passed on the service's clock.
  ASSERT_TRUE(openAuthenticationEntry(phone->app.stack(), "1"));
  settle();
  auto review = top<TWLUserIndividualAuthenticationDetailViewController>();
  ASSERT_TRUE(review);
  EXPECT_EQ(review->rowTitles().size(), 4u);
  EXPECT_EQ(review->userProgressDescLabel()->text(), "审核中");
  phone->app.stack().popToRoot(false);
  phone->app.advance(5);
  ASSERT_TRUE(openAuthenticationEntry(phone->app.stack(), "0"));
  settle();
  auto approved = top<TWLUserIndividualAuthenticationDetailViewController>();
  ASSERT_TRUE(approved);
  EXPECT_EQ(approved->userProgressDescLabel()->text(), "审核通过");
  EXPECT_EQ(phone->info("authenFlag"), "3");
  // The rows stay those of the status on file when it opened (under review: four); the
  // next visit lays out from the approved status just read.
  EXPECT_EQ(approved->rowTitles().size(), 4u);
  EXPECT_TRUE(driver().findText("未认证"));
  phone->app.stack().popToRoot(false);
  ASSERT_TRUE(openAuthenticationEntry(phone->app.stack(), "0"));
  settle();
  auto laidOutApproved = top<TWLUserIndividualAuthenticationDetailViewController>();
  ASSERT_TRUE(laidOutApproved);
  EXPECT_EQ(laidOutApproved->rowTitles(),
            (std::vector<std::string>{"认证类型", "姓名", "身份证", "证件审核", "用户等级", "我要升级"}));
  EXPECT_EQ(laidOutApproved->userLevelLabel()->text(), "普通会员");
  EXPECT_TRUE(driver().findText("110101********123X"));
}

TEST_F(AuthenticationEndToEndTest, MerchantRefusedReadsTheReasonAndStartsAgain) {
  start("13911110002");
  signAgreement("我是商户");
  auto form = top<TWLUserMerchantRegisterViewController>();
  ASSERT_TRUE(form);
  ASSERT_TRUE(driver().type(*form->realNameTextField(), "王五"));
  ASSERT_TRUE(driver().type(*form->certPidTextField(), "110101199003070000"));
  ASSERT_TRUE(driver().type(*form->merchantNameTextField(), "王五 小吃店"));
  ASSERT_TRUE(driver().type(*form->businessLiceneNoTextField(), "11010 50001 23456"));
  ASSERT_TRUE(driver().type(*form->businessAddrTextField(), "北京市朝阳区 建国路8号"));
  // The address field's return key sends the form.
  ASSERT_TRUE(driver().pressReturn(*form->businessAddrTextField()));
  settle();
  auto photos = top<Photos>();
  ASSERT_TRUE(photos);
  EXPECT_EQ(phone->info("realName"), "王五 小吃店");
  EXPECT_EQ(phone->info("customerName"), "王五");
  EXPECT_EQ(phone->info("businessLicence"), "110105000123456");
  EXPECT_EQ(phone->info("userType"), "01");
  takeAll(*photos);
  submit(*photos);
  EXPECT_EQ(slotsTaken(), (std::vector<std::string>{"01", "02", "03", "04"}));
  EXPECT_EQ(phone->transport->count("UserIdentityPicUpload3"), 4);
  EXPECT_EQ(phone->info("authenFlag"), "2");
  ASSERT_TRUE(top<TWLUserAuthenticationCommitViewController>());
  phone->app.stack().popToRoot(false);

  phone->app.advance(5);
  ASSERT_TRUE(openAuthenticationEntry(phone->app.stack(), "1"));
  settle();
  // Opened with the status on file (under review): its rows, the upgrade row among them,
  // stay while the reply brings the refusal, which the next visit lays out from.
  auto underReview = top<TWLUserMerchantAuthenticationDetailViewController>();
  ASSERT_TRUE(underReview);
  EXPECT_EQ(underReview->rowTitles().size(), 8u);
  EXPECT_FALSE(driver().findText("重新认证"));
  EXPECT_EQ(phone->info("authenFlag"), "4");
  phone->app.stack().popToRoot(false);
  ASSERT_TRUE(openAuthenticationEntry(phone->app.stack(), "1"));
  settle();
  auto detail = top<TWLUserMerchantAuthenticationDetailViewController>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->valueLabel(TWLUserMerchantAuthenticationDetailViewController::kReviewTag)->text(), "审核未通过");
  EXPECT_EQ(detail->valueLabel(TWLUserMerchantAuthenticationDetailViewController::kNameTag)->text(), "*五");
  EXPECT_EQ(detail->valueLabel(TWLUserMerchantAuthenticationDetailViewController::kLicenceTag)->text(),
            "110105*****3456");
  EXPECT_EQ(detail->valueLabel(TWLUserMerchantAuthenticationDetailViewController::kMerchantNameTag)->text(),
            "王五 小吃店");
  EXPECT_EQ(detail->rowTitles().size(), 7u);  // refused: no upgrade row

  ASSERT_TRUE(driver().tap(*detail->valueLabel(TWLUserMerchantAuthenticationDetailViewController::kReviewTag)));
  settle();
  auto reason = top<TWLUserAuthenticationFailRemarkViewController>();
  ASSERT_TRUE(reason);
  EXPECT_EQ(reason->remarkLabel()->text(), "身份证照片不清晰");
  phone->app.stack().pop(false);
  settle();
  ASSERT_TRUE(driver().tapText("重新认证"));
  settle();
  EXPECT_TRUE(top<TWLUserMerchantRegisterViewController>());
}

TEST_F(AuthenticationEndToEndTest, ARefusedPhotoEndsTheChainAndTheNextSubmitStartsAtTheFirst) {
  start("13911110003");
  signAgreement("我是个体户");
  auto photos = fillIndividualForm("李四", "110101199003071234");
  ASSERT_TRUE(photos);
  takeAll(*photos);
  int answered = 0;
  phone->transport->replyEdits["UserIdentityPicUpload2"] = [&answered](std::string& reply) {
    if (++answered != 2) return;
    const std::string ok = "respCode=\"0000\"";
    reply.replace(reply.find(ok), ok.size(), "respCode=\"3008\"");
    const auto desc = reply.find("respDesc=\"") + 10;
    reply.replace(desc, reply.find('"', desc) - desc, "证件照片校验失败");
  };
  submit(*photos);
  EXPECT_EQ(driver().toastText(), "上传照片到服务器失败！证件照片校验失败");
  EXPECT_FALSE(photos->photoUploading());
  EXPECT_EQ(photos->replyCount(), 0);
  EXPECT_TRUE(photos->slotUploaded(1));
  EXPECT_FALSE(photos->slotUploaded(2));
  EXPECT_EQ(top<Photos>(), photos);

  submit(*photos);
  EXPECT_EQ(slotsTaken(), (std::vector<std::string>{"01", "02", "01", "02", "03"}));
  EXPECT_TRUE(top<TWLUserAuthenticationCommitViewController>());
}

TEST_F(AuthenticationEndToEndTest, ANetworkLostInTheChainEndsItWithTheAlert) {
  start("13911110004");
  signAgreement("我是个体户");
  auto photos = fillIndividualForm("赵六", "110101199003075678");
  ASSERT_TRUE(photos);
  takeAll(*photos);
  phone->transport->hold = true;
  submit(*photos);
  // The first upload is on its way when the network goes.
  phone->app.app.network->setStatus(kit::ReachabilityStatus::None);
  phone->transport->hold = false;
  phone->transport->releaseAll();
  settle();
  EXPECT_FALSE(photos->photoUploading());
  EXPECT_FALSE(phone->app.app.alerts->shown.empty());
  EXPECT_EQ(phone->app.app.alerts->shown.back().message, "请检查您的网络是否可用，然后重试！");
  EXPECT_EQ(slotsTaken(), std::vector<std::string>{"01"});
  // The screen is alive: back on the network, "提 交" runs the chain again.
  phone->app.app.network->setStatus(kit::ReachabilityStatus::Wifi);
  ASSERT_TRUE(driver().tap(*photos->slotButton(1)));
  settle();
  ASSERT_TRUE(driver().pressSheetButton("取消"));
  submit(*photos);
  EXPECT_EQ(slotsTaken(), (std::vector<std::string>{"01", "01", "02", "03"}));
  EXPECT_TRUE(top<TWLUserAuthenticationCommitViewController>());
}

}  // namespace
}  // namespace tarnwel
