/*
 * Loads provinces and their cities and lets the user pick one pair. The province reply fills the
 * first column and triggers one city request per province; each city reply is filed in
 * cityDictionary_ under its province id, and the picker methods find the second column's rows
 * through selectedCities. City replies may come in any order, since the id in their rows decides
 * where they go. Confirming merges the two selected rows into one region record for the delegate.
 */
#include "tarnwel/partners/TWLServicePublicPaymentCitySelectViewController.h"

#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/partners/TWLPublicPaymentLayout.h"

namespace tarnwel {

using namespace publicpayment;

TWLServicePublicPaymentCitySelectViewController::TWLServicePublicPaymentCitySelectViewController() {
  setModuleName("Service");
  setTitleText("选择省市");
  setRightMenuText("确定");
}

void TWLServicePublicPaymentCitySelectViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kBackground);
  const double top = topBarView() ? topBarView()->frame().maxY() : 64;
  cityPickerView_ = kit::PickerView::make({0, top, screenSize().width, 216});
  cityPickerView_->setBackgroundColor(kit::Color::white());
  cityPickerView_->setDataSource(weakAs<kit::PickerDataSource>());
  cityPickerView_->setDelegate(weakAs<kit::PickerDelegate>());
  view()->addSubview(cityPickerView_);
  showWaitView();
  interface().fetchProvince();
}

void TWLServicePublicPaymentCitySelectViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                         const std::string& purpose) {
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  std::vector<Dictionary> rows = resultBeanRows(reply.value("data")).value_or(std::vector<Dictionary>{});
  if (purpose == "QueryProvince") {
    // The provinces have to be stored before the first column reloads, because the picker reads
    // its row count and titles from provinceList_.
    provinceList_ = std::move(rows);
    cityPickerView_->reloadComponent(0);
    // With 30 provinces this sends 30 city requests up front, so turning the first column later
    // needs no request.
    for (const Dictionary& province : provinceList_) {
      showWaitView();
      interface().fetchCityWithProvinceId(valueOf(province, "provinceid"));
    }
    return;
  }
  // The rows name their province.
  if (!rows.empty()) cityDictionary_[valueOf(rows.front(), "provinceid")] = std::move(rows);
  // The reply may belong to the province now selected, so the second column is read again. An
  // empty reply adds no entry to the map.
  cityPickerView_->reloadComponent(1);
}

const std::vector<Dictionary>* TWLServicePublicPaymentCitySelectViewController::selectedCities() {
  // -1 stands for a picker that is not built yet and fails the range check below.
  const int row = cityPickerView_ ? cityPickerView_->selectedRow(0) : -1;
  if (row < 0 || static_cast<size_t>(row) >= provinceList_.size()) return nullptr;
  auto it = cityDictionary_.find(valueOf(provinceList_[static_cast<size_t>(row)], "provinceid"));
  // A missing entry means the cities have not arrived or the reply held none; callers treat both
  // as an empty column. The pointer leads into the map, so use it at once and do not keep it
  // across a reply.
  return it == cityDictionary_.end() ? nullptr : &it->second;
}

int TWLServicePublicPaymentCitySelectViewController::pickerNumberOfRows(kit::PickerView&, int component) {
  if (component == 0) return static_cast<int>(provinceList_.size());
  const std::vector<Dictionary>* cities = selectedCities();
  return cities ? static_cast<int>(cities->size()) : 0;
}

std::string TWLServicePublicPaymentCitySelectViewController::pickerTitleForRow(kit::PickerView&, int row,
                                                                               int component) {
  // Both columns share the range check below, so an unknown row gives an empty title and not a
  // read past the end.
  const std::vector<Dictionary>* rows = component == 0 ? &provinceList_ : selectedCities();
  if (!rows || row < 0 || static_cast<size_t>(row) >= rows->size()) return {};
  return valueOf((*rows)[static_cast<size_t>(row)], component == 0 ? "provincename" : "cityname");
}

std::shared_ptr<kit::View> TWLServicePublicPaymentCitySelectViewController::pickerViewForRow(
    kit::PickerView& picker, int row, int component, std::shared_ptr<kit::View>) {
  auto text = label({0, 0, pickerWidthForComponent(picker, component), 40}, pickerTitleForRow(picker, row, component),
                    15, kit::Color::black());
  text->setTextAlignment(kit::TextAlignment::Center);
  return text;
}

void TWLServicePublicPaymentCitySelectViewController::pickerDidSelectRow(kit::PickerView& picker, int, int component) {
  // The second column shows the cities of the selected province, so its rows are stale once the
  // first column moves.
  if (component == 0) picker.reloadComponent(1);
}

void TWLServicePublicPaymentCitySelectViewController::rightMenuClicked() {
  const int provinceRow = cityPickerView_ ? cityPickerView_->selectedRow(0) : -1;
  const std::vector<Dictionary>* cities = selectedCities();
  const int cityRow = cityPickerView_ ? cityPickerView_->selectedRow(1) : -1;
  // Nothing to choose yet: the bill home never gets an empty region.
  if (!cities || cityRow < 0 || static_cast<size_t>(cityRow) >= cities->size()) return;
  // provinceRow needs no range check of its own: selectedCities read the same picker row and
  // returns a list only for a row inside provinceList_.
  const Dictionary& province = provinceList_[static_cast<size_t>(provinceRow)];
  // The province fields go into a copy, so the stored city rows stay as they arrived. A row with
  // cityid 7 under province 3 leaves with both ids, the pair the bill home sends in its query.
  Dictionary region = (*cities)[static_cast<size_t>(cityRow)];
  region["provincename"] = valueOf(province, "provincename");
  region["provinceid"] = valueOf(province, "provinceid");
  // The delegate is told before the screen is popped. If it no longer exists, the screen still
  // closes.
  if (auto delegate = delegate_.lock()) delegate->didSelectCity(region);
  if (auto stack = navigationStack()) stack->pop(true);
}

}  // namespace tarnwel
