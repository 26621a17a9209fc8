#pragma once
// The settings tab: a grouped list of six rows leading to the help page, the about
// page, the service hot line, feedback by mail, sharing the application and the
// version screen. While it loads it asks whether a newer client exists and marks the
// version row.
#include "kit/ui/TableView.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnwel {

class TWLSettingViewController final : public TWLBottomMenuBaseViewController,
                                       public kit::TableDataSource,
                                       public kit::TableDelegate {
public:
  TWLSettingViewController();

  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  const std::string& serviceTel() const { return serviceTel_; }
  bool newVersionChecked() const { return newVersionChecked_; }
  const std::vector<std::string>& phonesArray() const { return phonesArray_; }

  // A newer client is known when an update address is stored.
  void checkClientUpdate();
  void showShare();
  void showEmail();

  int numberOfSections(kit::TableView&) override;
  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return 48.5; }
  double heightForFooter(kit::TableView&, int section) override;
  std::shared_ptr<kit::View> viewForFooter(kit::TableView&, int section) override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  void showHotLine();

  std::shared_ptr<kit::TableView> tableView_;
  std::vector<std::vector<std::string>> cellData_;
  std::vector<std::vector<std::string>> cellDataIcon_;
  std::string serviceTel_;
  bool newVersionChecked_ = false;
  std::vector<std::string> phonesArray_;
};

}  // namespace tarnwel
