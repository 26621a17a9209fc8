#pragma once
// The first screen of real-name authentication ("实名认证"): two blocks, "我是个体户"
// and "我是商户", each with a header that starts the chain of its type (the agreement
// page; the individual one animated, the merchant one not) and a row "查看业务规则"
// that opens or closes the block's rules, a web page the service names by help-page
// id ("signPersonText.info", "signmerchantText.info"). Opening the individual rules
// moves the merchant block down by the rules' height and 80 points; the merchant
// rules open in place. The return route is handed on to the agreement page.
//
// Each rules page is read as text when the screen loads and shown as HTML; the wait
// view covers the screen until both reads have answered, so the screen is shown with
// its rules in place. A read that fails (or a page that is not UTF-8 text) leaves its
// rules area empty.
#include "tarnwel/screen/TWLAuthenticationEntry.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>

namespace kit {
class ImageView;
class WebView;
}  // namespace kit

namespace tarnwel {

class TWLUserAuthenticationTypeViewController final : public TWLBaseViewController,
                                                      public TWLAuthenticationReturnRoute {
public:
  // Tags of the four tappable areas.
  static constexpr int kIndividualHeaderTag = 0;
  static constexpr int kIndividualRuleTag = 1;
  static constexpr int kMerchantHeaderTag = 2;
  static constexpr int kMerchantRuleTag = 3;

  TWLUserAuthenticationTypeViewController();

  const std::string& flagId() const { return flagId_; }
  void setFlagId(std::string flag) { flagId_ = std::move(flag); }
  void setAuthenticationFlag(std::string flag) override { setFlagId(std::move(flag)); }

  unsigned individualRuleCount() const { return individualRuleCount_; }
  unsigned merchantRuleCount() const { return merchantRuleCount_; }
  const std::shared_ptr<kit::View>& individualRuleView() const { return individualRuleView_; }
  const std::shared_ptr<kit::View>& individualRuleDetailView() const { return individualRuleDetailView_; }
  const std::shared_ptr<kit::ImageView>& individualExpandImageView() const { return individualExpandImageView_; }
  const std::shared_ptr<kit::View>& merchantBackgrouondView() const { return merchantBackgrouondView_; }
  const std::shared_ptr<kit::View>& merchantRuleView() const { return merchantRuleView_; }
  const std::shared_ptr<kit::View>& merchantRuleDetailView() const { return merchantRuleDetailView_; }
  const std::shared_ptr<kit::ImageView>& merchantExpandImageView() const { return merchantExpandImageView_; }
  const std::shared_ptr<kit::WebView>& individualRuleWebView() const { return individualWebView_; }
  const std::shared_ptr<kit::WebView>& merchantRuleWebView() const { return merchantWebView_; }

  // A tap on one of the four areas, by its tag.
  void navigateToMenu(int tag);
  // Closes both rule areas.
  void shrinkRule();
  // Rules pages read and not yet answered.
  int rulePagesReading() const { return rulePagesReading_; }

  // The number of pieces the stored help value splits into at "\r\n"; 0 without one.
  static unsigned ruleCount(const std::string& stored);

protected:
  void viewDidLoad() override;

private:
  struct Block {
    std::shared_ptr<kit::View> block, ruleView, ruleDetailView;
    std::shared_ptr<kit::ImageView> expand;
    std::shared_ptr<kit::WebView> web;
  };
  Block makeBlock(double y, kit::Color colour, int headerTag, const char* picture, const char* title, int ruleTag,
                  const char* helpId, unsigned count);
  void openAgreement(unsigned type, bool animated);
  void moveMerchantBlock(double dy);
  void readRules(const std::shared_ptr<kit::WebView>& web, const char* helpId);

  std::string flagId_;
  int rulePagesReading_ = 0;
  unsigned individualRuleCount_ = 0;
  unsigned merchantRuleCount_ = 0;
  bool individualOpen_ = false;
  bool merchantOpen_ = false;
  std::shared_ptr<kit::View> individualRuleView_, individualRuleDetailView_;
  std::shared_ptr<kit::ImageView> individualExpandImageView_;
  std::shared_ptr<kit::View> merchantBackgrouondView_, merchantRuleView_, merchantRuleDetailView_;
  std::shared_ptr<kit::ImageView> merchantExpandImageView_;
  std::shared_ptr<kit::WebView> individualWebView_, merchantWebView_;
};

}  // namespace tarnwel
