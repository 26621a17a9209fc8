#pragma once
// "选择开户银行": the head-office banks the payment service accepts
// ("GetBankHeadQuarter"); a tap hands the bank's row, whole, to the delegate and goes
// back. Opened by the account-add and wealth-card screens.
#include "kit/ui/TableView.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/service/Fields.h"

#include <memory>
#include <vector>

namespace tarnwel {

class TWLBankSelectDelegate {
public:
  virtual ~TWLBankSelectDelegate() = default;
  // The bank's row: bankId, bankName and whatever else the service sent.
  virtual void didSelectBank(const Dictionary& bank) = 0;
};

class TWLBankListViewController final : public TWLBaseViewController,
                                        public kit::TableDataSource,
                                        public kit::TableDelegate {
public:
  TWLBankListViewController();

  void setDelegate(std::weak_ptr<TWLBankSelectDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::vector<Dictionary>& bankList() const { return bankList_; }
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }

  void fetchBankCardList();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int numberOfRows(kit::TableView&, int) override { return static_cast<int>(bankList_.size()); }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return 40; }
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;

private:
  std::weak_ptr<TWLBankSelectDelegate> delegate_;
  std::vector<Dictionary> bankList_;
  std::shared_ptr<kit::TableView> tableView_;
};

}  // namespace tarnwel
