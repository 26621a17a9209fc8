#pragma once
// The transaction records of one kind (0 income, 1 expenditure, 2 withdrawal, 3
// convenience services), newest first, as a table without a top bar that lives in the
// records home. Pages come from the payment service before a date-and-time cursor:
// the first page before the current moment, each further one before the last row
// held, requested when the last row comes into view until the service says it sent
// the last page. Pulling the table down starts again from the current moment: the rows
// shown stay until that newest page has loaded and are then replaced by it; a refresh
// or a page that does not come (refused, lost, not sent) leaves the rows as they were,
// and the person can pull again. A tap on a row opens the record's detail.
//
// Each page request is answered once: a reply for another cursor than the one last
// asked for (a page that was on its way when the list was refreshed) is dropped, and
// while a page is on its way the same page is not asked for again. The table is
// reloaded only for a page that holds records, so an empty page that is not the last
// asks for nothing more; a page whose rows leave the cursor where it was (the service
// answered the same moment again) is not followed automatically either, so the list
// never asks for one page over and over.
#include "kit/ui/TableView.h"
#include "tarnwel/models/TWLModelTransaction.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class RefreshHeader;
}

namespace tarnwel {

class TWLTransactionListViewController final : public TWLBaseViewController,
                                               public kit::TableDataSource,
                                               public kit::TableDelegate {
public:
  static constexpr double kRowHeight = 50.5;

  TWLTransactionListViewController();

  // The request code of a record kind's pages; "" for an unknown kind.
  static std::string requestCode(int transactionType);

  // Set before the view loads.
  int transactionType() const { return transactionType_; }
  void setTransactionType(int type) { transactionType_ = type; }

  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<kit::RefreshHeader>& refreshHeaderView() const { return refreshHeaderView_; }
  // One record model per row and, at the same index, the record as received.
  const std::vector<TWLModelTransaction>& cellData() const { return cellData_; }
  const std::vector<Dictionary>& detailCellData() const { return detailCellData_; }
  // The service said no older records exist.
  bool isLast() const { return isLast_; }
  // A pull to refresh is under way.
  bool isReloading() const { return reloading_; }

  // Shows the wait view and asks for the page before the cursor: the last row's date
  // and time, or the current moment when no row is held.
  void fetchTransactionList();
  // The next page, unless a refresh is on its way (its page replaces the rows).
  void addMore();
  // A pull to refresh: asks for the newest page, which replaces the rows once it loaded.
  void reloadTableViewDataSource();
  // The newest page of a pull to refresh is on its way.
  bool isRefreshing() const { return refreshing_; }
  void doneLoadingTableViewData();

  void willReceivedData(const std::optional<std::string>& respCode, const std::optional<std::string>& respDesc,
                        const std::string& purpose) override;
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
  // The cursor "yyyyMMdd" and "HHmmss" of the next page.
  std::pair<std::string, std::string> cursor() const;
  void setNetworkActivity(bool visible);
  // A page (or the refresh's) that did not load.
  void pageFailed();

  int transactionType_ = 0;
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::RefreshHeader> refreshHeaderView_;
  std::vector<TWLModelTransaction> cellData_;
  std::vector<Dictionary> detailCellData_;
  bool isLast_ = false;
  bool reloading_ = false;
  // The page asked for is the newest page of a pull to refresh, which replaces the rows.
  bool refreshing_ = false;
  // The user signed in when the rows came: whose records they are.
  std::string rowsUser_;
  // The cursor (date and time joined) of the page last asked for, until its rows are
  // taken; and whether its reply is still awaited.
  std::optional<std::string> requestedCursor_;
  bool requestInFlight_ = false;
  // The cursor of a page whose rows did not move it; automatic loading stops there.
  std::optional<std::string> stalledCursor_;
};

}  // namespace tarnwel
