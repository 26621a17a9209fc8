#pragma once
// A demonstration of the goods grid with fixed sample goods and no requests: 15
// goods, two more at every page until the table passes 12 rows, a payment bar with
// fixed texts whose "结账" opens an empty checkout. Its tiles ask and report to a
// screen that keeps no bag: every increase is refused and nothing changes.
#include "kit/core/Timer.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"
#include "tarnwel/shop/TWLSellGoodsViews.h"
#include "tarnwel/tools/TWLMenuTables.h"

namespace tarnwel {

class TWLSellViewController final : public TWLBottomMenuBaseViewController,
                                    public kit::TableDataSource,
                                    public kit::TableDelegate,
                                    public TWLSellProductDelegate {
public:
  struct Sample {
    int productId;
    std::string productName;
    std::string productPrice;
  };

  TWLSellViewController();

  const std::vector<Sample>& cellData() const { return cellData_; }
  bool allProductsShown() const { return allProductsShown_; }
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<kit::Label>& loadingMoreLabel() const { return loadingMoreLabel_; }
  const std::shared_ptr<kit::Label>& totalLabel() const { return totalLabel_; }
  const std::shared_ptr<kit::Label>& countLabel() const { return countLabel_; }
  const std::shared_ptr<kit::Button>& payButton() const { return payButton_; }
  int cellCount() const { return static_cast<int>((cellData_.size() + 1) / 2); }

  void addMore();
  void pay();
  // "管理" only stops the network activity indicator.
  void rightMenuClicked() override;

  int numberOfRows(kit::TableView&, int) override { return cellCount(); }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return 180; }
  // A grid row only holds its two tiles: the row itself opens nothing.
  bool canSelectRow(kit::TableView&, kit::IndexPath) override { return false; }
  // Rows lie on the screen's grey.
  void willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath) override;

  // The sample goods keep no bag: no is the answer, nothing changes.
  bool didSelectProductByProductId(const std::string&, int, const std::string&) override { return false; }
  bool productWillSelected(const std::string&) override { return false; }

protected:
  void viewDidLoad() override;

private:
  std::vector<Sample> cellData_;
  bool allProductsShown_ = false;
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::Label> loadingMoreLabel_, totalLabel_, countLabel_;
  std::shared_ptr<kit::Button> payButton_;
};

}  // namespace tarnwel
