#include "tarnwel/payment/TWLTransactionListViewController.h"

#include "kit/core/Dates.h"
#include "kit/core/Json.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLRecordsWindow.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/payment/TWLTransactionDetailViewController.h"
#include "tarnwel/payment/TWLTransactionViewCell.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLNetwork.h"

#include <utility>

namespace tarnwel {

namespace {

void log(std::string_view line) {
  if (ServiceContext::exists()) ServiceContext::current().log(line);
}

// A record's "yyyyMMdd" and "HHmmss" as "yyyy-MM-dd HH:mm:ss"; "" when they are no date.
std::string shownDate(const TWLModelTransaction& record) {
  auto at = kit::parseDate(record.date + record.localTime, "yyyyMMddHHmmss", kit::TimeZone::utc());
  return at ? kit::formatDate(*at, "yyyy-MM-dd HH:mm:ss", kit::TimeZone::utc()) : std::string();
}

}  // namespace

TWLTransactionListViewController::TWLTransactionListViewController() {
  setModuleName("Transaction");
  setHasNoneNavigationBar(true);
}

std::string TWLTransactionListViewController::requestCode(int transactionType) {
  switch (transactionType) {
    case 0: return "GetTradeRecordIn2";
    case 1: return "GetTradeRecordOut2";
    case 2: return "GetTradeRecordDeaw2";
    case 3: return "GetTradeRecordDetail2";
    default: return "";
  }
}

void TWLTransactionListViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(kit::Color::white());
  setAutomaticallyAdjustsScrollViewInsets(false);
  if (auto stack = navigationStack()) stack->setAutomaticallyAdjustsScrollViewInsets(false);

  const kit::Size screen = kit::UiContext::current().profile().size;
  tableView_ = kit::TableView::make({0, 0, screen.width, screen.height});
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  tableView_->setSeparatorStyle(kit::SeparatorStyle::None);
  auto footer = kit::View::make();
  footer->setBackgroundColor(kit::Color::clear());
  tableView_->setTableFooterView(footer);
  tableView_->setBackgroundColor(kit::Color::rgb(240, 240, 240));
  root->addSubview(tableView_);

  cellData_.clear();
  detailCellData_.clear();

  std::weak_ptr<TWLTransactionListViewController> weak = weakAs<TWLTransactionListViewController>();
  refreshHeaderView_ = kit::RefreshHeader::make([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->reloadTableViewDataSource();
    kit::Timer::singleShot<TWLTransactionListViewController>(
        kit::seconds(0.1), weak, [](TWLTransactionListViewController& s) { s.doneLoadingTableViewData(); });
  });
  tableView_->setRefreshHeader(refreshHeaderView_);

  fetchTransactionList();
}

void TWLTransactionListViewController::viewWillAppear(bool animated) {
  TWLBaseViewController::viewWillAppear(animated);
  if (tableView_) tableView_->reloadData();
}

std::pair<std::string, std::string> TWLTransactionListViewController::cursor() const {
  if (!cellData_.empty() && !refreshing_) return {cellData_.back().date, cellData_.back().localTime};
  // The service answers records strictly before the cursor, stamped by its own clock:
  // the first page reaches past the phone's moment, so that the newest record is on it
  // even when the service's clock runs ahead (a withdrawal whose reply was lost is
  // looked for here too).
  return TWLRecordsWindow::newestCursor();
}

void TWLTransactionListViewController::addMore() {
  // The refresh on its way replaces the rows; paging goes on after its page.
  if (refreshing_) return;
  fetchTransactionList();
}

void TWLTransactionListViewController::fetchTransactionList() {
  const std::string code = requestCode(transactionType_);
  if (code.empty()) return;
  auto [date, time] = cursor();
  const std::string joined = date + time;
  // That page is on its way already.
  if (requestInFlight_ && requestedCursor_ == joined) return;
  showWaitView();
  requestedCursor_ = joined;
  TWLInterface& requests = interface();
  requestInFlight_ = false;
  switch (transactionType_) {
    case 0: requestInFlight_ = requests.fetchTransactionInWithFlag("IN", date, time); break;
    case 1: requestInFlight_ = requests.fetchTransactionOutWithFlag("OUT", date, time); break;
    case 2: requestInFlight_ = requests.fetchTransactionDrawalWithFlag("DEAW", date, time); break;
    case 3: requestInFlight_ = requests.fetchTransactionServiceWithFlag("DETAIL", date, time); break;
    default: break;
  }
  // Without a network the request layer alerts and sends nothing: no reply will end the
  // pull-down refresh, and the rows shown stay as they are.
  if (!requestInFlight_) {
    refreshing_ = false;
    if (reloading_) doneLoadingTableViewData();
  }
}

void TWLTransactionListViewController::reloadTableViewDataSource() {
  reloading_ = true;
  // The rows shown stay until the newest page has loaded: a refresh that fails leaves
  // them, and the paging after them, as they were. Rows of another user than the one
  // signed in now go at once.
  if (!cellData_.empty() && rowsUser_ != userInfoValue("mobileNo")) {
    cellData_.clear();
    detailCellData_.clear();
    isLast_ = false;
    stalledCursor_.reset();
    if (tableView_) tableView_->reloadData();
  }
  refreshing_ = true;
  fetchTransactionList();
}

void TWLTransactionListViewController::doneLoadingTableViewData() {
  reloading_ = false;
  if (refreshHeaderView_) refreshHeaderView_->endRefreshing();
}

void TWLTransactionListViewController::setNetworkActivity(bool visible) {
  kit::setNetworkActivityVisible(visible);
}

void TWLTransactionListViewController::willReceivedData(const std::optional<std::string>& respCode,
                                                        const std::optional<std::string>& respDesc,
                                                        const std::string& purpose) {
  TWLBaseViewController::willReceivedData(respCode, respDesc, purpose);
  // A page refused for an expired session is sent again after the login, if there is
  // one; until then the list may ask for it itself.
  if (purpose == requestCode(transactionType_) && (respCode == "0001" || respCode == "0002"))
    requestInFlight_ = false;
}

void TWLTransactionListViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose != requestCode(transactionType_)) return;
  const std::string replied = reply.request.value("tradeRecordDate") + reply.request.value("tradeRecordTime");
  if (replied != requestedCursor_) {
    log(purpose + ": a reply for a page no longer asked for (" + replied + ") is dropped");
    if (requestInFlight_) showWaitView();
    return;
  }
  requestInFlight_ = false;
  log("respCode :" + respCode() + ",respDesc:" + respDesc());
  if (!respOK()) {
    pageFailed();
    showToast(respDesc());
    return;
  }
  auto data = kit::parseJson(reply.value("data"));
  if (!data || !data->is_object()) {
    log(purpose + ": the reply's data is not a JSON object");
    pageFailed();
    return;
  }
  requestedCursor_.reset();
  rowsUser_ = userInfoValue("mobileNo");
  // The newest page of a refresh: its rows replace those shown, none of them too.
  const bool replacing = std::exchange(refreshing_, false);
  if (replacing) {
    cellData_.clear();
    detailCellData_.clear();
    stalledCursor_.reset();
  }
  auto summary = data->find("summary");
  if (summary != data->end()) {
    Dictionary fields = textDictionary(*summary);
    isLast_ = fields["isLast"] == "1";
  } else {
    isLast_ = false;
  }
  // The indicator turned on at the last row stops only when the list has ended.
  if (isLast_) setNetworkActivity(false);
  std::vector<Dictionary> rows;
  if (auto bean = data->find("resultBean"); bean != data->end() && bean->is_array())
    for (const nlohmann::json& entry : *bean)
      if (entry.is_object()) rows.push_back(textDictionary(entry));
  if (rows.empty()) {
    if (replacing && tableView_) tableView_->reloadData();
    return;
  }
  for (Dictionary& row : rows) {
    cellData_.push_back(TWLModelTransaction::transactionWithString(row));
    detailCellData_.push_back(std::move(row));
  }
  auto [date, time] = cursor();
  if (date + time == replied) {
    log(purpose + ": the page's last row is the cursor it was asked for; no further page is asked for");
    stalledCursor_ = replied;
  }
  if (tableView_) tableView_->reloadData();
}

void TWLTransactionListViewController::pageFailed() {
  // Nothing is loading any more: the rows shown stay, the next page follows them.
  refreshing_ = false;
  setNetworkActivity(false);
}

int TWLTransactionListViewController::numberOfRows(kit::TableView&, int) { return static_cast<int>(cellData_.size()); }

std::shared_ptr<kit::TableCell> TWLTransactionListViewController::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = std::make_shared<TWLTransactionViewCell>();
  cell->setSelectionStyle(kit::SelectionStyle::None);
  cell->setAccessoryKind(kit::AccessoryKind::None);
  // A row asked for beyond the records held.
  if (path.row < 0 || static_cast<size_t>(path.row) >= cellData_.size()) return cell;
  const TWLModelTransaction& record = cellData_[static_cast<size_t>(path.row)];
  cell->setTransactionType(transactionType_);
  cell->setTransactionTitle(record.apply);
  cell->setPrice(record.totalMoney);
  cell->setDescription(record.payTag);
  cell->setGoodFarmFlag(record.merchantId);
  cell->setDate(shownDate(record));

  if (static_cast<size_t>(path.row) + 1 == cellData_.size() && !isLast_ &&
      stalledCursor_ != record.date + record.localTime) {
    setNetworkActivity(true);
    kit::Timer::singleShot<TWLTransactionListViewController>(
        kit::seconds(0.2), weakAs<TWLTransactionListViewController>(),
        [](TWLTransactionListViewController& s) { s.addMore(); });
  }
  return cell;
}

void TWLTransactionListViewController::willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath) {
  cell.contentView()->setBackgroundColor(kit::Color::clear());
}

void TWLTransactionListViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
  // A row beyond the records held opens nothing.
  if (path.row < 0 || static_cast<size_t>(path.row) >= cellData_.size()) return;
  auto detail = std::make_shared<TWLTransactionDetailViewController>();
  detail->setTransactionType(transactionType_);
  detail->setTransactionData(cellData_[static_cast<size_t>(path.row)]);
  detail->setCellData(detailCellData_[static_cast<size_t>(path.row)]);
  if (auto stack = navigationStack()) stack->push(detail, true);
}

}  // namespace tarnwel
