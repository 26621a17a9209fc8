#pragma once
// The double-colour-ball draw history ("双色球开奖"): every past draw with its issue and
// winning numbers, newest first as the service sends them, page by page
// ("GetLotteryAwardNumber", queryFlag "1") as the list reaches its end (TWLPagedList:
// one page request at a time). A draw without its issue or numbers keeps its row, empty
// where the value is missing.
#include "kit/ui/TableView.h"
#include "tarnwel/controls/TWLPagedList.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnwel {

class TWLDoubleChromosphereLotteryViewController final : public TWLBaseViewController,
                                                         public kit::TableDataSource,
                                                         public kit::TableDelegate {
public:
  TWLDoubleChromosphereLotteryViewController();

  const std::vector<std::string>& numbers() const { return doubleChromosphereLotteryArray_; }
  const std::vector<std::string>& issues() const { return mineLotteryDateArray_; }
  const TWLPagedList& pager() const { return pager_; }
  const std::shared_ptr<kit::TableView>& table() const { return doubleLotteryTableView_; }

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int numberOfRows(kit::TableView&, int) override { return static_cast<int>(doubleChromosphereLotteryArray_.size()); }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  // The rows only show the draws: selecting one opens nothing.
  bool canSelectRow(kit::TableView&, kit::IndexPath) override { return false; }
  double heightForRow(kit::TableView&, kit::IndexPath) override { return 75; }

protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

private:
  std::vector<std::string> doubleChromosphereLotteryArray_;
  std::vector<std::string> mineLotteryDateArray_;
  std::shared_ptr<kit::TableView> doubleLotteryTableView_;
  TWLPagedList pager_;
  bool isfirst_ = true;
};

}  // namespace tarnwel
