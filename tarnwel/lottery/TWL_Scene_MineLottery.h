#pragma once
// The user's lottery bets ("我的彩票"): the orders page by page ("GetUserLotteryBetRecord",
// one page request at a time) under the tabs "全部" (all) and "中奖" (won), and one order's
// detail ("订单详情"). The list keeps every record it received, in order, one entry per
// record (an empty one for a record without its order or lines); the rows of either tab
// are built from those lists, each row knowing its record, and the next page's offset
// counts the records received, whatever the tab shows.
#include "kit/ui/TableView.h"
#include "tarnwel/controls/TWLPagedList.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kit {
class SegmentedControl;
}

namespace tarnwel {

// One row of the list as built from a record.
struct TWLLotteryBetRow {
  std::string icon;     // "" for an unknown game
  std::string issue;    // "第%@期"
  std::string date;     // yyyy-MM-dd
  std::string amount;   // "%d元"
  std::string state;    // "2", "0", "9", "1" or ""
  std::string stateText;
  size_t record = 0;  // the position in the full lists
};

// The order's state: "2" for a void order, else the award state of its first line that
// has one ("" when none has).
std::string twlLotteryOrderState(const nlohmann::json& orderInfo, const nlohmann::json& detailInfo);
// "订单失效", "未中奖", "等待开奖", "中奖%d元" (with the prize; "" for a won record
// without one) or "".
std::string twlLotteryStateText(const std::string& state, const nlohmann::json& orderInfo);
// Fen text as whole yuan, "%d元"; "0元" for no number.
std::string twlLotteryYuanText(const std::string& fen);
// yyyy-MM-dd of a yyyyMMdd... text; "" when it is shorter.
std::string twlLotteryDateText(const std::string& betDate);
// The rows of a tab: every record ("全部"), or those with a prize above 0 ("中奖").
std::vector<TWLLotteryBetRow> twlLotteryBetRows(const std::vector<nlohmann::json>& orderInfos,
                                                const std::vector<nlohmann::json>& detailInfos, bool wonOnly);

class TWL_Scene_MineLotteryViewController final : public TWLBaseViewController,
                                                  public kit::TableDataSource,
                                                  public kit::TableDelegate {
public:
  TWL_Scene_MineLotteryViewController();

  const std::vector<TWLLotteryBetRow>& rows() const { return rows_; }
  const std::vector<nlohmann::json>& orderInfos() const { return orderInfos_; }
  const std::vector<nlohmann::json>& detailInfos() const { return detailInfos_; }
  const TWLPagedList& pager() const { return pager_; }
  const std::shared_ptr<kit::TableView>& table() const { return table_; }
  const std::shared_ptr<kit::SegmentedControl>& tabs() const { return tabs_; }
  // 0 "全部", 1 "中奖".
  void selectTab(int index);

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int numberOfRows(kit::TableView&, int) override { return static_cast<int>(rows_.size()); }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return 75; }
  void didSelectRow(kit::TableView& table, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

private:
  void rebuildRows();

  std::vector<nlohmann::json> orderInfos_;
  std::vector<nlohmann::json> detailInfos_;
  std::vector<TWLLotteryBetRow> rows_;
  std::shared_ptr<kit::TableView> table_;
  std::shared_ptr<kit::SegmentedControl> tabs_;
  TWLPagedList pager_;
  bool wonOnly_ = false;
  bool isfirst_ = true;
};

class TWL_Scene_MineLotteryOrderViewController final : public TWLBaseViewController,
                                                       public kit::TableDataSource,
                                                       public kit::TableDelegate {
public:
  TWL_Scene_MineLotteryOrderViewController();

  // Set before the push: one record's order and bet lines.
  nlohmann::json orderInfo = nlohmann::json::object();
  nlohmann::json detailInfo = nlohmann::json::array();

  // The bet lines as shown: record text, kind ("单式"/"复式"), count, multiple.
  struct Line {
    std::string numbers, kind, count, times;
  };
  const std::vector<Line>& lines() const { return lines_; }
  const std::string& stateText() const { return stateText_; }
  const std::shared_ptr<kit::TableView>& table() const { return table_; }
  // "%d注": the bets of every line.
  std::string betCountText() const;
  // "%@倍" of the first line's multiple.
  std::string multipleText() const;

  int numberOfSections(kit::TableView&) override { return 3; }
  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForHeader(kit::TableView&, int section) override { return section == 1 ? 80 : 40; }
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, int section) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  double linesHeight() const;

  std::vector<Line> lines_;
  std::string state_;
  std::string stateText_;
  std::shared_ptr<kit::TableView> table_;
};

}  // namespace tarnwel
