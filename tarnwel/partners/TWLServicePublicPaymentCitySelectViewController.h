#pragma once
// "选择省市", the bill region picker: provinces ("QueryProvince") beside the cities of
// the selected one ("QueryCity", asked for every province at once). "确定" hands the
// chosen city's row with its province's name and id to the delegate and closes the
// screen; while no city is there to choose it does nothing.
#include "kit/ui/PickerView.h"
#include "tarnwel/controls/TWLCitySelectDelegate.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarnwel {

class TWLServicePublicPaymentCitySelectViewController final : public TWLBaseViewController,
                                                              public kit::PickerDataSource,
                                                              public kit::PickerDelegate {
public:
  TWLServicePublicPaymentCitySelectViewController();

  void setDelegate(std::weak_ptr<TWLCitySelectDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::vector<Dictionary>& provinceList() const { return provinceList_; }
  // The city rows by their province's id.
  const std::map<std::string, std::vector<Dictionary>>& cityDictionary() const { return cityDictionary_; }
  const std::shared_ptr<kit::PickerView>& cityPickerView() const { return cityPickerView_; }

  // "确定": the choice goes to the delegate and the screen closes.
  void rightMenuClicked() override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int pickerNumberOfComponents(kit::PickerView&) override { return 2; }
  int pickerNumberOfRows(kit::PickerView& picker, int component) override;
  std::string pickerTitleForRow(kit::PickerView& picker, int row, int component) override;
  std::shared_ptr<kit::View> pickerViewForRow(kit::PickerView& picker, int row, int component,
                                              std::shared_ptr<kit::View> reusing) override;
  double pickerWidthForComponent(kit::PickerView&, int component) override { return component == 0 ? 120 : 160; }
  double pickerRowHeight(kit::PickerView&, int) override { return 40; }
  void pickerDidSelectRow(kit::PickerView& picker, int row, int component) override;

protected:
  void viewDidLoad() override;

private:
  // The cities of the province selected in the first column; nullptr when none.
  const std::vector<Dictionary>* selectedCities();

  std::weak_ptr<TWLCitySelectDelegate> delegate_;
  std::vector<Dictionary> provinceList_;
  std::map<std::string, std::vector<Dictionary>> cityDictionary_;
  std::shared_ptr<kit::PickerView> cityPickerView_;
};

}  // namespace tarnwel
