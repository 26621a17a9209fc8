#pragma once
// "选择企业开户名或法人姓名": a merchant's withdrawal account is held in the legal
// person's name (first row, owner type "00") or the enterprise's (second row, "01"),
// the two names the service keeps for the user ("UserInfoQuery"). The two rows are
// there, empty, before the reply; a name the reply lacks reads "".
#include "kit/ui/TableView.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <array>
#include <memory>
#include <string>

namespace tarnwel {

class TWLWithdrawalMerchantCardOwnerSelectDelegate {
public:
  virtual ~TWLWithdrawalMerchantCardOwnerSelectDelegate() = default;
  virtual void didSelectMerchantCardOwner(const std::string& name, const std::string& userType) = 0;
};

class TWLWithdrawalMerchantCardOwnerViewController final : public TWLBaseViewController,
                                                           public kit::TableDataSource,
                                                           public kit::TableDelegate {
public:
  TWLWithdrawalMerchantCardOwnerViewController();

  void setDelegate(std::weak_ptr<TWLWithdrawalMerchantCardOwnerSelectDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::array<std::string, 2>& cardOwnerList() const { return cardOwnerList_; }
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  int numberOfRows(kit::TableView&, int) override { return 2; }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return 40; }
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;

private:
  std::weak_ptr<TWLWithdrawalMerchantCardOwnerSelectDelegate> delegate_;
  std::array<std::string, 2> cardOwnerList_;
  std::shared_ptr<kit::TableView> tableView_;
};

}  // namespace tarnwel
