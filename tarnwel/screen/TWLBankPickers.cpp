// The bank, branch and city pickers of the account-add and wealth-card screens.
#include "kit/core/Bundle.h"
#include "kit/core/Json.h"
#include "kit/core/JsonValue.h"
#include "kit/core/Log.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/screen/TWLBankBranchListViewController.h"
#include "tarnwel/screen/TWLBankListViewController.h"
#include "tarnwel/screen/TWLCitySelectViewController.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {
namespace {

constexpr kit::Color kBankPickerGrey = kit::Color::rgb(240, 240, 240);
constexpr kit::Color kBankPickerText = kit::Color::rgb(45, 50, 55);

kit::Size bankPickerScreen() {
  return kit::UiContext::exists() ? kit::UiContext::current().profile().size : kit::Size{320, 568};
}

// A field the service left out reads as empty text; find is used because operator[] cannot work on
// a const row.
std::string bankPickerText(const Dictionary& row, std::string_view key) {
  auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}

// The table fills the screen from top down: with top 64 on a 568-point screen it is 504 points
// high. The branch picker later replaces the empty footer with its loading label.
std::shared_ptr<kit::TableView> bankPickerTable(kit::View& root, double top) {
  const kit::Size screen = bankPickerScreen();
  root.setBackgroundColor(kBankPickerGrey);
  auto table = kit::TableView::make({0, top, screen.width, screen.height - top});
  table->setBackgroundColor(kBankPickerGrey);
  table->setTableFooterView(kit::View::make());
  root.addSubview(table);
  return table;
}

std::shared_ptr<kit::Label> bankPickerRowLabel(kit::Rect frame, std::string text) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setFont(kit::Font::named("Arial-BoldMT", 15));
  label->setTextColor(kBankPickerText);
  return label;
}

}  // namespace

// ---- Bank picker

TWLBankListViewController::TWLBankListViewController() { setTitleText("选择开户银行"); }

// The table is made before the request goes out, because the reply handler reloads tableView_
// without a null check.
void TWLBankListViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  tableView_ = bankPickerTable(*view(), TWLCommon::navigationBarBottom());
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  fetchBankCardList();
}

void TWLBankListViewController::fetchBankCardList() {
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  interface().getBankHeadQuarter();
}

// A refused reply shows the service's text and keeps the rows already listed. An accepted one
// replaces the whole list, and data without readable rows empties it.
void TWLBankListViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose != "GetBankHeadQuarter") return;
  if (!respOK()) {
    showToast("获取开户银行信息失败！" + respDesc());
    return;
  }
  std::optional<std::vector<Dictionary>> rows = resultBeanRows(reply.value("data"));
  bankList_ = rows ? std::move(*rows) : std::vector<Dictionary>{};
  tableView_->reloadData();
}

// A path outside the list gets a blank cell instead of indexing past bankList_. On a 320-point
// screen the name is 275 points wide, from 40 to 315, which leaves the same 5-point margin as the
// icon has.
std::shared_ptr<kit::TableCell> TWLBankListViewController::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  cell->setSelectionStyle(kit::SelectionStyle::None);
  if (path.row < 0 || static_cast<size_t>(path.row) >= bankList_.size()) return cell;
  const Dictionary& bank = bankList_[static_cast<size_t>(path.row)];
  cell->contentView()->addSubview(
      kit::ImageView::make({5, 5, 30, 30}, kit::ImageRef(TWLTool::fetchBankIconName(bankPickerText(bank, "bankId")))));
  cell->contentView()->addSubview(
      bankPickerRowLabel({40, 0, bankPickerScreen().width - 45, 40}, bankPickerText(bank, "bankName")));
  return cell;
}

// The row is copied so that it stays whole whatever the delegate does to this screen or its list.
// The delegate is told before the pop, and no member is used afterwards, since popping may release
// the screen.
void TWLBankListViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
  if (path.row < 0 || static_cast<size_t>(path.row) >= bankList_.size()) return;
  const Dictionary bank = bankList_[static_cast<size_t>(path.row)];
  if (auto d = delegate_.lock()) d->didSelectBank(bank);
  if (auto stack = navigationStack()) stack->pop(true);
}

// ---- Branch picker

TWLBankBranchListViewController::TWLBankBranchListViewController() { setTitleText("选择支行"); }

void TWLBankBranchListViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double width = bankPickerScreen().width;
  tableView_ = bankPickerTable(*view(), TWLCommon::navigationBarBottom());
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  auto footer = kit::View::make({0, 0, width, 40});
  loadingMoreLabel_ = kit::Label::make({0, 0, width, 35}, kLoadingText);
  loadingMoreLabel_->setFont(kit::Font::named("ArialMT", 14));
  loadingMoreLabel_->setTextAlignment(kit::TextAlignment::Center);
  footer->addSubview(loadingMoreLabel_);
  tableView_->setTableFooterView(footer);
  searchBar_ = kit::SearchBar::make({0, 0, width, 44});
  searchBar_->setPlaceholder("输入支行关键词");
  searchBar_->setBackgroundColor(kit::Color::white());
  searchBar_->setTintColor(kit::Color::rgb(0, 0, 255));
  searchBar_->setDelegate(weakAs<kit::SearchBarDelegate>());
  tableView_->setTableHeaderView(searchBar_);
  // The keyboard manager's toolbar stays off over the search keyboard while the list shows.
  kit::setKeyboardToolbarEnabled(false);
  fetchBankCardList();
}

void TWLBankBranchListViewController::viewWillDisappear(bool animated) {
  TWLBaseViewController::viewWillDisappear(animated);
  kit::setKeyboardToolbarEnabled(true);
}

// viewDidLoad calls this with no rows held, so the offset goes out as 0. The keyword is cleared
// before sendPage, which reads it.
void TWLBankBranchListViewController::fetchBankCardList() {
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  showWaitView();
  condition_.clear();
  sendPage();
}

// Builds the request for first and further pages alike from the screen's state. The offset is the
// number of rows held: with 20 listed, the next page is asked from 20. Callers must therefore
// settle bankList_ and condition_ first.
void TWLBankBranchListViewController::sendPage() {
  Fields fields;
  fields.set("application", "GetBankBranch");
  fields.set("bankId", bankId_);
  fields.set("bankProvinceId", bankProvinceId_);
  fields.set("bankCityId", bankCityId_);
  fields.set("condition", condition_);
  fields.set("offset", std::to_string(bankList_.size()));
  // Running only once sent: a page that could not go out (no network) is asked again
  // at the next scroll or search.
  pageInFlight_ = interface().fetchBankBranch(fields);
}

// Runs from the timer that cellForRow arms. The timer is dropped even when no page is sent,
// because cellForRow arms no other while one is held.
void TWLBankBranchListViewController::addMore() {
  addMoreTimer_.reset();
  // One page on its way at a time: the same rows asked twice would be listed twice.
  if (allProductsShown_ || pageInFlight_) return;
  sendPage();
}

// Does not wait for a page still on its way: sendPage runs whatever pageInFlight_ says, and the
// reply handler drops the old page when it comes. The list is emptied before sendPage so that the
// offset is 0, and the old listing's timer is cancelled so that the new listing's last row can arm
// its own.
void TWLBankBranchListViewController::searchBarSearchButtonClicked(kit::SearchBar& bar) {
  condition_ = bar.text();
  showWaitView();
  if (addMoreTimer_) addMoreTimer_->invalidate();
  addMoreTimer_.reset();
  bankList_.clear();
  allProductsShown_ = false;
  loadingMoreLabel_->setText(kLoadingText);
  tableView_->reloadData();
  sendPage();
  bar.endEditing(true);
}

void TWLBankBranchListViewController::searchBarCancelButtonClicked(kit::SearchBar& bar) { bar.endEditing(true); }

// A reply is matched by the keyword and offset its own request carried. Searching one keyword
// twice sends offset 0 twice: if the first reply brings 20 rows, the second no longer matches,
// since 0 is not 20, and no row is listed twice.
void TWLBankBranchListViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose != "GetBankBranch") return;
  // A page of an earlier listing, or one already taken, belongs to no row of this one.
  const bool current = reply.request.value("condition") == condition_ &&
                       reply.request.value("offset") == std::to_string(bankList_.size());
  if (!current) {
    // The reply dropped here is not the awaited one, so the wait view is shown again while the new
    // listing's first page is pending.
    if (pageInFlight_ && bankList_.empty()) showWaitView();
    return;
  }
  // Cleared before the failure check, so a failed page can be asked for again, and before the
  // reload, during which cellForRow may arm the next page's timer.
  pageInFlight_ = false;
  if (!respOK()) {
    showToast("获取银行信息失败！" + respDesc());
    return;
  }
  // resultBeanRows gives only the rows, so the data is parsed once more for the summary. Only the
  // text "1" in isLast ends the listing; a missing summary or flag leaves it open.
  auto parsed = kit::parseJson(reply.value("data"));
  std::optional<std::vector<Dictionary>> rows = resultBeanRows(reply.value("data"));
  if (rows && !rows->empty()) bankList_.insert(bankList_.end(), rows->begin(), rows->end());
  bool last = false;
  if (parsed && parsed->is_object()) {
    auto summary = parsed->find("summary");
    if (summary != parsed->end() && summary->is_object())
      last = textDictionary(*summary)["isLast"] == "1";
  }
  if (last) {
    allProductsShown_ = true;
    // The indicator turned on at the last row stops when the list has ended.
    kit::setNetworkActivityVisible(false);
    loadingMoreLabel_->setText(kAllShownText);
  }
  tableView_->reloadData();
}

std::shared_ptr<kit::TableCell> TWLBankBranchListViewController::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  cell->setSelectionStyle(kit::SelectionStyle::None);
  if (path.row < 0 || static_cast<size_t>(path.row) >= bankList_.size()) return cell;
  const double width = bankPickerScreen().width;
  cell->contentView()->addSubview(
      bankPickerRowLabel({15, 0, width - 30, 40}, bankPickerText(bankList_[static_cast<size_t>(path.row)], "bankName")));
  // Building the last row's cell is the sign that the end of the list is in view. The conditions
  // allow one timer at a time, however often the cell is rebuilt within the 0.2 seconds, and none
  // while a page is pending or after the last page. The timer gets the screen weakly, so it does
  // not keep a closed picker alive.
  const bool lastRow = static_cast<size_t>(path.row) + 1 == bankList_.size();
  if (lastRow && !allProductsShown_ && !pageInFlight_ && !addMoreTimer_) {
    kit::setNetworkActivityVisible(true);
    addMoreTimer_ = kit::Timer::singleShot(kit::seconds(kAddMoreDelaySeconds), weakAs<TWLBankBranchListViewController>(),
                                           std::function<void(TWLBankBranchListViewController&)>(
                                               [](TWLBankBranchListViewController& screen) { screen.addMore(); }));
  }
  return cell;
}

void TWLBankBranchListViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
  if (path.row < 0 || static_cast<size_t>(path.row) >= bankList_.size()) return;
  const Dictionary branch = bankList_[static_cast<size_t>(path.row)];
  if (auto d = delegate_.lock()) d->didSelectBankBranch(branch);
  if (auto stack = navigationStack()) stack->pop(true);
}

// ---- City picker

nlohmann::json loadBranchCities() {
  // Turns the bundle's province records into the picker's shape: provinceName "A", provinceCode
  // "1" and one city "B" with code "2" become name "A", code "1" and sub [{name "B", code "2"}].
  // Without a runtime, or with a malformed table, the result is an empty array; only the malformed
  // table is logged.
  nlohmann::json provinces = nlohmann::json::array();
  if (!kit::Runtime::exists()) return provinces;
  auto table = kit::Runtime::current().bundle().json("Cities");
  if (!table || !table->is_object() || !table->contains("resultBean") || !(*table)["resultBean"].is_array()) {
    kit::logError("Cities", "no \"resultBean\" array");
    return provinces;
  }
  auto text = [](const nlohmann::json& record, const char* key) { return kit::jsonvalue::string(record, key); };
  for (const nlohmann::json& province : (*table)["resultBean"]) {
    // Records that are not objects are skipped, but a province without a "citys" array is kept
    // with an empty "sub".
    if (!province.is_object()) continue;
    nlohmann::json cities = nlohmann::json::array();
    auto list = province.find("citys");
    if (list != province.end() && list->is_array())
      for (const nlohmann::json& city : *list)
        if (city.is_object()) cities.push_back({{"name", text(city, "cityName")}, {"code", text(city, "cityCode")}});
    provinces.push_back(
        {{"name", text(province, "provinceName")}, {"code", text(province, "provinceCode")}, {"sub", cities}});
  }
  return provinces;
}

TWLCitySelectViewController::TWLCitySelectViewController() { setRightMenuText("确定"); }

void TWLCitySelectViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kBankPickerGrey);
  // If the view loads again, the earlier picker is taken out first, so two are not stacked.
  if (locatePicker_) locatePicker_->removeFromSuperview();
  // The picker goes with the screen: the kit unloads no view on a memory warning, so
  // there is no earlier moment to cancel it.
  locatePicker_ = WQArea2PickerView::make(0, weakAs<WQArea2PickerDelegate>(), weakAs<WQArea2PickerDatasource>());
  locatePicker_->setFrame({0, TWLCommon::navigationBarBottom(), bankPickerScreen().width, WQArea2PickerView::kHeight});
  view()->addSubview(locatePicker_);
}

nlohmann::json TWLCitySelectViewController::areaPickerData(WQArea2PickerView&) { return loadBranchCities(); }

// Reads the rows the wheels show now, province on wheel 0 and city on wheel 1. With a picker the
// four keys are present, empty where a field is missing; before the view has loaded the result has
// no keys.
Dictionary TWLCitySelectViewController::pickedLocation() const {
  Dictionary location;
  if (!locatePicker_) return location;
  // A row outside its list, such as -1 or row 0 of a province without cities, gives an empty
  // object instead of an index error.
  auto entry = [](const nlohmann::json& list, int row) -> nlohmann::json {
    if (!list.is_array() || row < 0 || static_cast<size_t>(row) >= list.size()) return nlohmann::json::object();
    return list[static_cast<size_t>(row)];
  };
  const auto& wheels = locatePicker_->locatePicker();
  const nlohmann::json province = entry(locatePicker_->provinces(), wheels->selectedRow(0));
  const nlohmann::json city = entry(locatePicker_->cities(), wheels->selectedRow(1));
  Dictionary names = textDictionary(province);
  Dictionary cityNames = textDictionary(city);
  location["provinceName"] = names["name"];
  location["provinceCode"] = names["code"];
  location["cityName"] = cityNames["name"];
  location["cityCode"] = cityNames["code"];
  return location;
}

// Only logs the choice; nothing is stored, since rightMenuClicked reads the wheels itself.
void TWLCitySelectViewController::pickerDidChaneStatus(WQArea2PickerView&) {
  Dictionary picked = pickedLocation();
  ServiceContext::current().log("province:" + picked["provinceName"] + "," + picked["provinceCode"] +
                                " city:" + picked["cityName"] + "," + picked["cityCode"]);
}

// The wheels are read at the tap, so an untouched picker hands over its initial rows. The delegate
// is told before the pop, as in the other pickers.
void TWLCitySelectViewController::rightMenuClicked() {
  const Dictionary location = pickedLocation();
  if (auto d = delegate_.lock()) d->didSelectCity(location);
  if (auto stack = navigationStack()) stack->pop(true);
}

}  // namespace tarnwel
