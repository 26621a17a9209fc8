#pragma once
// The lottery home ("彩票"): a banner, "我的彩票" and "开奖大厅", and one row per game. The
// double colour ball's row shows the current issue ("GetLotteryCurrentPeriod", asked
// once on the first appearance) and opens the number picker for it; "福彩3D" is not on
// sale yet. Also the draw-results hall ("开奖大厅"): the latest draw
// ("GetLotteryAwardNumber"), whose row opens the draw history.
#include "kit/ui/TableView.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
}  // namespace kit

namespace tarnwel {

class TWL_Scene_LotteryHome final : public TWLBaseViewController,
                                    public kit::TableDataSource,
                                    public kit::TableDelegate {
public:
  TWL_Scene_LotteryHome();

  const std::vector<std::string>& issues() const { return issue_array_; }
  const std::vector<std::string>& endTimes() const { return end_Time_array_; }
  const std::shared_ptr<kit::Label>& issueLine() const { return double_time_; }
  const std::shared_ptr<kit::TableView>& table() const { return table_; }

  void mineCicked();
  void lobbyCicked();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int numberOfSections(kit::TableView&) override { return 3; }
  int numberOfRows(kit::TableView&, int) override { return 1; }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForHeader(kit::TableView&, int section) override { return section == 2 ? 15 : 0; }
  void didSelectRow(kit::TableView& table, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

private:
  void resetLotteryInfo();

  std::vector<std::string> issue_array_;
  std::vector<std::string> end_Time_array_;
  std::shared_ptr<kit::Label> double_time_;
  std::shared_ptr<kit::Button> mine_bt_, lobby_bt_;
  std::shared_ptr<kit::TableView> table_;
  bool isfirst_ = true;
};

class TWL_Scene_Lobby final : public TWLBaseViewController, public kit::TableDataSource, public kit::TableDelegate {
public:
  TWL_Scene_Lobby();

  // Per draw shown: the issue text "第%@期" and the winning numbers.
  const std::vector<std::string>& times() const { return times_array_; }
  const std::vector<std::string>& numbers() const { return info_array_; }

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int numberOfRows(kit::TableView&, int) override { return 1; }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return 70; }
  double heightForHeader(kit::TableView&, int) override { return 20; }
  void didSelectRow(kit::TableView& table, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

private:
  std::vector<std::string> lotteryName_array_, iconName_array_, times_array_, info_array_;
  std::shared_ptr<kit::TableView> table_;
  bool isfirst_ = true;
};

}  // namespace tarnwel
