#include "tarnwel/account/TWLAddressListViewController.h"

#include "tarnwel/account/TWLAddressWrites.h"

#include "kit/ui/Alert.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TableCell.h"
#include "tarnwel/account/TWLAddressInfoViewController.h"
#include "tarnwel/account/TWLAddressModifyViewController.h"
#include "tarnwel/account/TWLUserSideSupport.h"
#include "tarnwel/models/TWLModelAddress.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/screen/TWLUserPages.h"

#include <utility>

namespace tarnwel {

using namespace userside;

namespace {

// Every occurrence, taken from left to right without overlap.
std::string replacing(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  size_t start = 0;
  for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
    out.append(text.substr(start, at - start)).append(to);
    start = at + from.size();
  }
  return out.append(text.substr(start));
}

}  // namespace

TWLAddressListViewController::TWLAddressListViewController() {
  setTitleText("管理收货地址");
  setRightMenuImageName("service_nav_add");
  deletion_.reload = [this] { return queryAddress(); };
  // Saves, changes and deletions left not known are kept beyond the screens that made
  // them; this list's answers settle them.
  deletion_.keepUnder(kTWLAddressList);
}

void TWLAddressListViewController::setExtraCellLineHidden(kit::TableView& table) {
  auto footer = kit::View::make();
  footer->setBackgroundColor(kit::Color::clear());
  table.setTableFooterView(footer);
}

void TWLAddressListViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = mainScreenSize();
  tableView_ = kit::TableView::make({0, 64, screen.width, screen.height - 64});
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  tableView_->setBackgroundColor(panelGrey());
  view()->addSubview(tableView_);
  addressArray_.clear();
  setExtraCellLineHidden(*tableView_);
}

void TWLAddressListViewController::viewWillAppear(bool animated) {
  TWLBaseViewController::viewWillAppear(animated);
  if (const std::string user = userInfoValue("mobileNo"); user != shownUser_) {
    // Another user has signed in (on a login the list brought up): the previous user's
    // addresses go before his own are asked for.
    shownUser_ = user;
    addressArray_.clear();
    if (tableView_) tableView_->reloadData();
  }
  queryAddress();
}

bool TWLAddressListViewController::queryAddress() {
  showWaitView("请求中，请稍等...");
  return interface().getReceivAddress({{"application", "GetReceivAddress"}});
}

void TWLAddressListViewController::deleteAddress() {
  // While an earlier write of the list is not known, the list is looked up first.
  const std::string item = twlAddressDeleteItem(deletedId_);
  deletion_.before(item, deletion_.whileAlive([this, item, id = deletedId_] {
    deletingItem_ = item;
    deletion_.sending(item, "delete");
    showWaitView("请求中，请稍等...");
    interface().deleteReceivAddress({{"application", "DeleteReceivAddress"}, {"id", id}});
  }));
}

void TWLAddressListViewController::rightMenuClicked() {
  if (auto stack = navigationStack()) stack->push(std::make_shared<TWLAddressModifyViewController>(), true);
}

void TWLAddressListViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  hideWaitView();
  logReply(respCode(), respDesc());
  if (purpose == "DeleteReceivAddress") {
    const std::string item = std::exchange(deletingItem_, std::string());
    if (twlReplyLost(reply)) {
      // The address may be gone or not, and deleting it again would only be refused once
      // it is gone: the list, asked again at once, shows which.
      deletion_.lost();
      return;
    }
    deletion_.settled(item);
    // Refused (an address deleted elsewhere is no longer the service's), the list is
    // asked again too, so that no row stays that the service does not hold.
    if (!respOK()) toast(respDesc());
    queryAddress();
    return;
  }
  if (respCode() != "0000") {
    toast(respDesc());
    // "8895": the service holds no address, which the list shows.
    const bool none = respCode() == "8895";
    if (none) {
      addressArray_.clear();
      if (tableView_) tableView_->reloadData();
      deletion_.listLoaded([](const TWLKeptWrite& kept) { return twlAddressListShows({}, kept); });
    } else {
      deletion_.listAnswered(false);
    }
    return;
  }
  // The service writes "(null)" for a value it does not have.
  if (auto rows = resultBeanRows(removing(reply.value("data"), "(null)"))) {
    addressArray_ = std::move(*rows);
  } else {
    log("GetReceivAddress: the reply's data is not a JSON object");
  }
  if (tableView_) tableView_->reloadData();
  deletion_.listLoaded([this](const TWLKeptWrite& kept) { return twlAddressListShows(addressArray_, kept); });
}

bool TWLAddressListViewController::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  if (purpose == "GetReceivAddress") {
    deletion_.listAnswered(false);
    return false;
  }
  if (purpose != "DeleteReceivAddress") return false;
  deletion_.settled(std::exchange(deletingItem_, std::string()));
  // Nothing was deleted: the row stays, and may be deleted again. Without a network the
  // request layer's alert has said so.
  hideWaitView();
  if (why != kTWLRequestNotSentOffline) toast(why);
  return true;
}

std::shared_ptr<kit::View> TWLAddressListViewController::viewForHeader(kit::TableView&, int) {
  auto header = kit::View::make({0, 0, mainScreenSize().width, 30});
  header->setBackgroundColor(kit::Color::clear());
  return header;
}

std::shared_ptr<kit::TableCell> TWLAddressListViewController::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  if (path.section < 0 || static_cast<size_t>(path.section) >= addressArray_.size()) return cell;
  const TWLModelAddress address = TWLModelAddress::addressWithDictonary(addressArray_[static_cast<size_t>(path.section)]);
  const double width = mainScreenSize().width;
  cell->setSelectionStyle(kit::SelectionStyle::None);
  const auto& content = cell->contentView();

  auto nameLabel = kit::Label::make({10, 10, 100, 30}, address.contactName);
  nameLabel->setFont(kit::Font::named("Arial-BoldMT", 16));
  content->addSubview(nameLabel);

  auto phoneLabel = kit::Label::make({width - 140, 10, 100, 30}, address.contactPhone);
  phoneLabel->setFont(kit::Font::named("Arial-BoldMT", 16));
  content->addSubview(phoneLabel);

  auto addressLabel = kit::Label::make({10, 30, 270, 50}, replacing(replacing(address.address, "|", " "), "  ", " "));
  addressLabel->setFont(kit::Font::named("ArialMT", 14));
  addressLabel->setNumberOfLines(2);
  addressLabel->setTextColor(lightGrey());
  content->addSubview(addressLabel);

  if (address.status == "1") content->addSubview(kit::ImageView::make({width - 30, 34, 20, 20}, "user_address_tick.png"));

  for (double y : {0.0, 80.0}) {
    auto line = kit::View::make({0, y, width * 2, 0.5});
    line->setBackgroundColor(lightGrey());
    content->addSubview(line);
  }
  return cell;
}

void TWLAddressListViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
  if (path.section < 0 || static_cast<size_t>(path.section) >= addressArray_.size()) return;
  auto info = std::make_shared<TWLAddressInfoViewController>();
  info->setAddressInfo(TWLModelAddress::addressWithDictonary(addressArray_[static_cast<size_t>(path.section)]));
  if (auto stack = navigationStack()) stack->push(info, true);
}

void TWLAddressListViewController::commitEditing(kit::TableView&, kit::EditingStyle style, kit::IndexPath path) {
  if (style != kit::EditingStyle::Delete) return;
  if (path.section < 0 || static_cast<size_t>(path.section) >= addressArray_.size()) return;
  deletedIndex_ = static_cast<size_t>(path.section);
  const Dictionary& row = addressArray_[deletedIndex_];
  auto id = row.find("id");
  deletedId_ = id == row.end() ? std::string() : id->second;

  auto alert = kit::Alert::make("提示", "确认删除该地址，此操作不可逆!");
  alert->addButton("取消", kit::DialogButtonStyle::Cancel);
  std::weak_ptr<TWLAddressListViewController> weak = weakAs<TWLAddressListViewController>();
  alert->addButton("确认", kit::DialogButtonStyle::Default, [weak] {
    if (auto screen = weak.lock()) screen->deleteAddress();
  });
  alert->show();
}

}  // namespace tarnwel
