#pragma once
// The operator's notices kept on the phone (TWLNoticeStore), in stored order, a red dot
// before each one not yet opened. Opening a notice marks it read and shows it in full
// on the detail screen; coming back shows the new read state.
#include "kit/ui/TableView.h"
#include "tarnwel/models/TWLNoticeStore.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnwel {

// A notice's "effectTime" as shown: its leading "yyyyMMdd" as "yyyy-MM-dd", a value
// of fewer than eight characters unchanged, "" without one.
std::string noticeDateText(const TWLNotice& notice);

class TWLUserMesasgeViewController final : public TWLBaseViewController,
                                           public kit::TableDataSource,
                                           public kit::TableDelegate {
public:
  static constexpr double kRowHeight = 58.5;

  TWLUserMesasgeViewController();

  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  // The rows: the stored notices as they were when the screen last appeared.
  const std::vector<TWLNotice>& cellData() const { return cellData_; }

  // Asks the service for the notices newer than the highest code received; they are
  // kept at the end of the stored list.
  void fetchMesasgeList();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return kRowHeight; }
  void willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath) override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  std::shared_ptr<kit::TableView> tableView_;
  std::vector<TWLNotice> cellData_;
};

}  // namespace tarnwel
