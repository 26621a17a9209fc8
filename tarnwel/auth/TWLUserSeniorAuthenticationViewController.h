#pragma once
// The senior authentication entry ("我要升级"): one row, "信用卡认证", with the number of
// authenticated credit cards ("已认证N张卡", or "未认证"), asked again with
// "GetAdvancedVipList" each time the screen appears (a count that does not come leaves
// the row as it was and is told); the row opens the credit-card list. Below the row the
// link "了解《信用卡认证及升级规则》" opens the rules page.
#include "kit/ui/TableView.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Label;
class WebView;
}  // namespace kit

namespace tarnwel {

class TWLUserSeniorAuthenticationViewController final : public TWLBaseViewController,
                                                        public kit::TableDataSource,
                                                        public kit::TableDelegate {
public:
  static constexpr int kRulesLinkTag = 99;
  // Told when the count's reply never came (the request layer has no words for it).
  static constexpr const char* kCountNotAnsweredText = "认证信息查询失败，请稍后重试";

  TWLUserSeniorAuthenticationViewController();

  const std::vector<std::string>& tableViewList() const { return tableViewList_; }
  const std::shared_ptr<kit::TableView>& authenticationTableView() const { return authenticationTableView_; }
  const std::shared_ptr<kit::Label>& flagLable() const { return flagLable_; }
  const std::shared_ptr<kit::Label>& rulesLink() const { return rulesLink_; }

  // The rules link's tap, by the tapped view's tag.
  void navigateToUserMenu(int tag);
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int numberOfSections(kit::TableView&) override { return static_cast<int>(tableViewList_.size()); }
  int numberOfRows(kit::TableView&, int) override { return 1; }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView& table, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return 44; }
  double heightForHeader(kit::TableView&, int section) override { return section == 0 ? 27 : 7.5; }
  double heightForFooter(kit::TableView&, int) override { return 7.5; }
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, int section) override;
  std::shared_ptr<kit::View> viewForFooter(kit::TableView&, int section) override;
  void didSelectRow(kit::TableView& table, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  std::vector<std::string> tableViewList_;
  std::shared_ptr<kit::TableView> authenticationTableView_;
  std::shared_ptr<kit::Label> flagLable_;
  std::shared_ptr<kit::Label> rulesLink_;
};

// The rules of credit-card authentication ("信用卡认证及升级规则"): the service's page
// "senioragreement.info".
class TWLUserSeniorAuthenticationCardUpgradingRulesViewController final : public TWLBaseViewController {
public:
  TWLUserSeniorAuthenticationCardUpgradingRulesViewController();
  const std::shared_ptr<kit::WebView>& webView() const { return webView_; }

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<kit::WebView> webView_;
};

}  // namespace tarnwel
