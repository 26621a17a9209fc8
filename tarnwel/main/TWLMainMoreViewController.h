#pragma once
// The more-services list of the older home screen: the service-menu items that are not
// on its grid, as the menu stood when the list was opened. Tapping one puts it on the
// grid and goes back; the partner stock entry is offered only while it is allowed.
#include "kit/ui/TableView.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/tools/TWLMenuTables.h"

#include <memory>
#include <vector>

namespace tarnwel {

class TWLMainMoreViewController final : public TWLBaseViewController,
                                        public kit::TableDataSource,
                                        public kit::TableDelegate {
public:
  TWLMainMoreViewController();

  // Set by the opener before the view loads.
  bool hasPXHVAuthority() const { return hasPXHVAuthority_; }
  void setHasPXHVAuthority(bool authority) { hasPXHVAuthority_ = authority; }
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  const std::vector<TWLHomeMenuItem>& menuUnselectedList() const { return menuUnselectedList_; }

  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return 48; }
  void willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath) override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;

private:
  bool hasPXHVAuthority_ = false;
  std::shared_ptr<kit::TableView> tableView_;
  std::vector<TWLHomeMenuItem> menuUnselectedList_;
};

}  // namespace tarnwel
