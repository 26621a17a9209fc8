/*
 * Shows the region picker and hands its choice on. The screen is both data source and delegate of
 * the picker: it supplies the city list and logs each reported change, while the confirm button
 * reads the choice straight from the picker, so no copy is kept here between events.
 */
#include "tarnwel/account/TWLAddressCitySelectViewController.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/account/TWLUserSideSupport.h"
#include "tarnwel/common/TWLCommon.h"

namespace tarnwel {

using namespace userside;

TWLAddressCitySelectViewController::TWLAddressCitySelectViewController() {
  setRightMenuText("确定");
  setTitleText("选择省市");
}

void TWLAddressCitySelectViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(panelGrey());
  // The screen owns the picker, so the picker gets weak references back; strong ones would keep
  // both alive.
  locatePicker_ = WQArea2PickerView::make(WQArea2PickerView::kStyleWithDistricts, weakAs<WQArea2PickerDelegate>(),
                                          weakAs<WQArea2PickerDatasource>());
  locatePicker_->setFrame({0, TWLCommon::navigationBarBottom(), mainScreenSize().width, WQArea2PickerView::kHeight});
  log("pstart");
  view()->addSubview(locatePicker_);
  log("pend");
}

nlohmann::json TWLAddressCitySelectViewController::areaPickerData(WQArea2PickerView&) { return loadCityList(); }

void TWLAddressCitySelectViewController::logChoice(const WQLocation& locate) const {
  auto text = [](const std::optional<std::string>& value) { return value.value_or("(null)"); };
  log("city:" + text(locate.provinceName) + " " + text(locate.provinceCode));
  log("city:" + text(locate.cityName) + " " + text(locate.cityCode));
}

void TWLAddressCitySelectViewController::pickerDidChaneStatus(WQArea2PickerView& picker) { logChoice(picker.locate()); }

void TWLAddressCitySelectViewController::rightMenuClicked() {
  TWLBaseViewController::rightMenuClicked();
  if (!locatePicker_) return;
  // Copied before the delegate runs, so the value stays good even if the delegate lets the picker
  // go.
  const WQLocation choice = locatePicker_->locate();
  logChoice(choice);
  if (auto delegate = delegate_.lock()) delegate->didSelectCity(choice);
  auto stack = navigationStack();
  // Pops only while this screen is on top; otherwise the pop would remove another screen.
  if (stack && stack->topScreen().get() == this) stack->pop(true);
}

void TWLAddressCitySelectViewController::cancelLocatePicker() {
  if (!locatePicker_) return;
  locatePicker_->cancelPicker();
  // The delegate is cleared before the reference is dropped, in case the picker outlives it. From
  // then on the confirm button does nothing further, as there is no picker to read.
  locatePicker_->setDelegate({});
  locatePicker_.reset();
}

}  // namespace tarnwel
