#pragma once
// "管理收货地址": the signed-in user's delivery addresses as the service keeps them, a
// tick at the default one. A tap opens the address, a swipe deletes it after a
// confirmation, the add icon opens the editor for a new one. The list is asked for
// again each time the screen comes into view and after each deletion. A deletion whose
// answer is lost may have been carried out: the list is asked again at once and, once
// it answers, the person is told what it shows (deleted, or not known while the
// deletion may still arrive) or that it could not load (TWLListChangeInDoubt); nothing
// is sent again.
#include "kit/ui/TableView.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/service/Fields.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnwel {

class TWLAddressListViewController final : public TWLBaseViewController,
                                           public kit::TableDataSource,
                                           public kit::TableDelegate {
public:
  static constexpr double kRowHeight = 80;
  // The plain table's standard section header height, which each address's clear
  // header takes, so the addresses stand apart as cards.
  static constexpr double kHeaderHeight = 22;

  TWLAddressListViewController();

  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  // The rows of the last list reply, in reply order.
  const std::vector<Dictionary>& addressArray() const { return addressArray_; }
  // The section last chosen for deletion.
  size_t deletedIndex() const { return deletedIndex_; }

  // Asks the service for the addresses; false when the request did not go out.
  bool queryAddress();
  // Deletes the address chosen for deletion.
  void deleteAddress();
  // The add icon: the editor for a new address.
  void rightMenuClicked() override;

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  // A deletion that was not sent changed nothing (its reason is shown); a list that was
  // not asked is the list's answer to a deletion in doubt.
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;

  int numberOfSections(kit::TableView&) override { return static_cast<int>(addressArray_.size()); }
  int numberOfRows(kit::TableView&, int) override { return 1; }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  bool canEditRow(kit::TableView&, kit::IndexPath) override { return true; }
  void commitEditing(kit::TableView&, kit::EditingStyle style, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return kRowHeight; }
  double heightForHeader(kit::TableView&, int) override { return kHeaderHeight; }
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, int section) override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  static void setExtraCellLineHidden(kit::TableView& table);

  std::shared_ptr<kit::TableView> tableView_;
  std::vector<Dictionary> addressArray_;
  size_t deletedIndex_ = 0;
  // The id of the address chosen for deletion, taken when it was chosen: a list reply
  // arriving while the confirmation shows may move the rows.
  std::string deletedId_;
  // The signed-in user whose addresses are shown.
  std::string shownUser_;
  // The kept item of the deletion on its way.
  std::string deletingItem_;
  // A deletion whose answer was lost, told once the list answers.
  TWLListChangeInDoubt deletion_{TWLListChangeInDoubt::kAddresses};
};

}  // namespace tarnwel
