#pragma once
// The province and city of a bank branch, on two wheels over the bundle's "Cities"
// table; the right menu "确定" hands the picked names and codes (provinceName,
// provinceCode, cityName, cityCode, as the table has them) to the delegate and goes
// back. Going back otherwise reports nothing.
#include "tarnwel/controls/TWLCitySelectDelegate.h"
#include "tarnwel/controls/WQArea2PickerView.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/service/Fields.h"

#include <memory>

namespace tarnwel {

// The bundle resource "Cities" (json) as wheel records: each province and city with
// its "name", "code" and (provinces) "sub" cities; empty when it is missing.
nlohmann::json loadBranchCities();

class TWLCitySelectViewController final : public TWLBaseViewController,
                                          public WQArea2PickerDelegate,
                                          public WQArea2PickerDatasource {
public:
  TWLCitySelectViewController();

  void setDelegate(std::weak_ptr<TWLCitySelectDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<WQArea2PickerView>& locatePicker() const { return locatePicker_; }
  // The names and codes of the province and city on the wheels.
  Dictionary pickedLocation() const;

  void rightMenuClicked() override;
  nlohmann::json areaPickerData(WQArea2PickerView& picker) override;
  // The wheels moved: the province and city now picked are logged.
  void pickerDidChaneStatus(WQArea2PickerView& picker) override;

protected:
  void viewDidLoad() override;

private:
  std::weak_ptr<TWLCitySelectDelegate> delegate_;
  std::shared_ptr<WQArea2PickerView> locatePicker_;
};

}  // namespace tarnwel
