/*
 * Shows the stored notices as table rows and opens the detail screen for a tapped one. The rows
 * come from cellData_, a copy of what TWLNoticeStore holds, so a change in the store is seen only
 * after the copy is taken again and the table reloaded. That happens when the screen appears and
 * when a "GetPublicNotice" reply has been handled; new notices go into the store first and reach
 * the rows from there.
 */
#include "tarnwel/account/TWLUserMesasgeViewController.h"

#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TableCell.h"
#include "tarnwel/account/TWLUserMesasgeDetailViewController.h"
#include "tarnwel/account/TWLUserSideSupport.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLCircleView.h"
#include "tarnwel/models/TWLReplyRows.h"

namespace tarnwel {

using namespace userside;

namespace {

std::string valueOf(const TWLNotice& notice, std::string_view key) {
  auto it = notice.find(key);
  return it == notice.end() ? std::string() : it->second;
}

}  // namespace

// Cuts by position without checking for digits: "20240315103000" becomes "2024-03-15", and
// "abcdefgh" would become "abcd-ef-gh". Lengths are counted in UTF-16 units, and text that can't
// be converted to them is returned as it is.
std::string noticeDateText(const TWLNotice& notice) {
  auto it = notice.find("effectTime");
  if (it == notice.end()) return {};
  auto units = kit::utf8ToUtf16(it->second);
  if (!units || units->size() < 8) return it->second;
  // A cut that leaves a piece which can't be converted back gives an empty part.
  auto part = [&](size_t from, size_t length) { return kit::utf16ToUtf8(units->substr(from, length)).value_or(""); };
  return part(0, 4) + "-" + part(4, 2) + "-" + part(6, 2);
}

TWLUserMesasgeViewController::TWLUserMesasgeViewController() {
  setModuleName("Registration");
  setTitleText("消息");
}

void TWLUserMesasgeViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = mainScreenSize();
  view()->setBackgroundColor(panelGrey());

  tableView_ = kit::TableView::make({0, TWLCommon::navigationBarBottom(), screen.width, screen.height - 64});
  // The table's own separators are off because cellForRow draws a line in each row.
  tableView_->setSeparatorStyle(kit::SeparatorStyle::None);
  tableView_->setBackgroundColor(kit::Color::clear());
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  view()->addSubview(tableView_);
}

// didSelectRow marks a notice read in the store and not in cellData_, so the copy is renewed here
// for the red dot to be gone on return from the detail screen.
void TWLUserMesasgeViewController::viewWillAppear(bool animated) {
  TWLBaseViewController::viewWillAppear(animated);
  cellData_ = TWLNoticeStore::notices();
  if (tableView_) tableView_->reloadData();
}

void TWLUserMesasgeViewController::fetchMesasgeList() { interface().fetchPublicNoticeWithCode(); }

void TWLUserMesasgeViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  // Replies to other requests are left alone, and the wait view stays up for them.
  if (purpose != "GetPublicNotice") return;
  hideWaitView();
  logReply(respCode(), respDesc());
  if (respCode() != "0000") {
    toast("获取消息列表失败！" + respDesc());
    return;
  }
  const std::string data = reply.value("data");
  log("GetPublicNotice bankData:" + data);
  // When the data can't be read the store is left as it was, and the rows below are simply
  // refreshed from it.
  if (auto rows = resultBeanRows(data)) {
    TWLNoticeStore::addNotices(*rows, TWLNoticeStore::Placement::Back);
  } else {
    log("GetPublicNotice: the reply's data is not a JSON object");
  }
  cellData_ = TWLNoticeStore::notices();
  if (tableView_) tableView_->reloadData();
}

int TWLUserMesasgeViewController::numberOfRows(kit::TableView&, int) { return static_cast<int>(cellData_.size()); }

std::shared_ptr<kit::TableCell> TWLUserMesasgeViewController::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  // A row outside the copy gets a bare cell instead of reading past the end of the vector.
  if (path.row < 0 || static_cast<size_t>(path.row) >= cellData_.size()) return cell;
  const TWLNotice& notice = cellData_[static_cast<size_t>(path.row)];
  const double width = mainScreenSize().width;
  cell->setSelectionStyle(kit::SelectionStyle::None);
  cell->setAccessoryKind(kit::AccessoryKind::DisclosureIndicator);
  const auto& content = cell->contentView();

  auto titleLabel = kit::Label::make();
  // An unread notice's title starts at 20 instead of 15 to make room for the dot, which is 5 wide.
  // The title's frame has to be set before the dot is centred on it: the dot's centre then moves
  // to y = 17.5.
  if (TWLNoticeStore::isUnread(notice)) {
    auto dot = TWLCircleView::make({15, 5, 5, 5});
    dot->setBackgroundColor(kit::Color::clear());
    dot->setFillColor(kit::Color::rgb(255, 0, 0));
    content->addSubview(dot);
    titleLabel->setFrame({20, 5, 180, 25});
    dot->setCenter({dot->center().x, titleLabel->center().y});
  } else {
    titleLabel->setFrame({15, 5, 180, 25});
  }
  titleLabel->setBackgroundColor(kit::Color::clear());
  titleLabel->setText(valueOf(notice, "title"));
  titleLabel->setTextColor(kit::Color::rgb(85, 85, 85));
  titleLabel->setFont(kit::Font::named("ArialMT", 16));
  content->addSubview(titleLabel);

  auto dateLabel = kit::Label::make({}, noticeDateText(notice));
  dateLabel->setBackgroundColor(kit::Color::clear());
  dateLabel->setTextColor(grey());
  dateLabel->setFont(kit::Font::named("ArialMT", 14));
  dateLabel->sizeToFit();
  // Keeps 30 points free on the right, where the disclosure indicator sits. On a screen 320 wide,
  // a date 70 wide is centred at 255 and ends at 290.
  dateLabel->setCenter({width - dateLabel->frame().width() / 2 - 30, titleLabel->center().y});
  content->addSubview(dateLabel);

  const double titleBottom = titleLabel->frame().maxY();
  auto contentLabel = kit::Label::make(
      {15, titleBottom + 5, width - 30, content->frame().height() - titleBottom - 0.5}, valueOf(notice, "noticeContent"));
  contentLabel->setBackgroundColor(kit::Color::clear());
  contentLabel->setTextColor(grey());
  contentLabel->setFont(kit::Font::named("ArialMT", 14));
  content->addSubview(contentLabel);

  // At y = 58 and 0.5 high, the line ends exactly at kRowHeight, 58.5; a change of the row height
  // has to move it too.
  auto line = kit::View::make({15, 58, width - 14, 0.5});
  line->setBackgroundColor(grey());
  content->addSubview(line);
  return cell;
}

void TWLUserMesasgeViewController::willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath) {
  cell.contentView()->setBackgroundColor(kit::Color::clear());
}

void TWLUserMesasgeViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
  if (path.row < 0 || static_cast<size_t>(path.row) >= cellData_.size()) return;
  const TWLNotice& notice = cellData_[static_cast<size_t>(path.row)];
  auto detail = std::make_shared<TWLUserMesasgeDetailViewController>();
  // The detail screen gets its own copy, taken before the notice is marked read, so it doesn't
  // depend on cellData_, which is replaced when this screen appears again.
  detail->setCellData(notice);
  if (TWLNoticeStore::isUnread(notice)) TWLNoticeStore::markRead(notice);
  if (auto stack = navigationStack()) stack->push(detail, false);
}

}  // namespace tarnwel
