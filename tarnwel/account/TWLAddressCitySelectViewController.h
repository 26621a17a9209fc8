#pragma once
// "选择省市": the province, city and district wheels over the application's region list
// (the bundle resource "citylist"). "确定" reports the wheels' current choice to the
// delegate and closes the screen; the back button closes it without a choice.
#include "tarnwel/controls/WQArea2PickerView.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>

namespace tarnwel {

// Told of the region picked.
class TWLAgencyCitySelectDelegate {
public:
  virtual ~TWLAgencyCitySelectDelegate() = default;
  // The picker's current choice; any of its names may be absent.
  virtual void didSelectCity(const WQLocation& locate) = 0;
};

class TWLAddressCitySelectViewController final : public TWLBaseViewController,
                                                 public WQArea2PickerDelegate,
                                                 public WQArea2PickerDatasource {
public:
  TWLAddressCitySelectViewController();

  // Held weakly.
  void setDelegate(std::weak_ptr<TWLAgencyCitySelectDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TWLAgencyCitySelectDelegate> delegate() const { return delegate_.lock(); }
  const std::shared_ptr<WQArea2PickerView>& locatePicker() const { return locatePicker_; }

  // "确定".
  void rightMenuClicked() override;
  // Slides the wheels away and lets them go.
  void cancelLocatePicker();

  // The province list, read afresh for each picker made.
  nlohmann::json areaPickerData(WQArea2PickerView& picker) override;
  void pickerDidChaneStatus(WQArea2PickerView& picker) override;

protected:
  void viewDidLoad() override;

private:
  void logChoice(const WQLocation& locate) const;

  std::weak_ptr<TWLAgencyCitySelectDelegate> delegate_;
  std::shared_ptr<WQArea2PickerView> locatePicker_;
};

}  // namespace tarnwel
