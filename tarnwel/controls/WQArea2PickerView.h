#pragma once
// The province, city and (in style 1) district wheels that slide up from the bottom
// of a screen. The place list comes from a data source: an array of records, each an
// object with "name" (the text shown) and "sub" (the next level's records; absent for
// a district). Turning a wheel moves the wheels to its right to their first rows,
// reloads them and updates `locate`; the delegate hears of every change.
// A record that is not an object, a "name" that is not text or a "sub" that is not an
// array reads as empty.
#include "kit/ui/PickerView.h"
#include "kit/ui/View.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace tarnwel {

class WQArea2PickerView;

// The current choice. The picker sets only the three names; a name is absent when
// the list has no such level there.
struct WQLocation {
  std::optional<std::string> provinceName;
  std::optional<std::string> provinceCode;
  std::optional<std::string> cityName;
  std::optional<std::string> cityCode;
  std::optional<std::string> areaName;
  std::optional<std::string> areaCode;
};

class WQArea2PickerDatasource {
public:
  virtual ~WQArea2PickerDatasource() = default;
  // The province records.
  virtual nlohmann::json areaPickerData(WQArea2PickerView& picker) = 0;
};

class WQArea2PickerDelegate {
public:
  virtual ~WQArea2PickerDelegate() = default;
  virtual void pickerDidChaneStatus(WQArea2PickerView& /*picker*/) {}
};

// The bundle resource "citylist" (json): its "getCityList" array of provinces. An
// empty array (and a logged error) when the resource is missing or malformed.
nlohmann::json loadCityList();

class WQArea2PickerView final : public kit::View, public kit::PickerDataSource, public kit::PickerDelegate {
public:
  // 1: province, city and district; anything else: province and city.
  static constexpr int kStyleWithDistricts = 1;
  static constexpr double kHeight = 216;

  explicit WQArea2PickerView(kit::Rect frame = {});
  // Asks the data source for the list and selects the first province, its first city
  // and that city's first district. The picker is as wide as the screen, 216 high.
  static std::shared_ptr<WQArea2PickerView> make(int style, std::weak_ptr<WQArea2PickerDelegate> delegate,
                                                 std::weak_ptr<WQArea2PickerDatasource> datasource);

  // Placed just below the view's bottom edge, added to it and slid up in 0.3 s until
  // its bottom meets the view's.
  void showInView(kit::View& view);
  // Slid down by its height in 0.3 s, then removed.
  void cancelPicker();

  int pickerStyle() const { return pickerStyle_; }
  void setPickerStyle(int style) { pickerStyle_ = style; }
  WQLocation& locate() { return locate_; }
  const std::shared_ptr<kit::PickerView>& locatePicker() const { return locatePicker_; }
  void setDelegate(std::weak_ptr<WQArea2PickerDelegate> delegate) { delegate_ = std::move(delegate); }
  void setDatasource(std::weak_ptr<WQArea2PickerDatasource> datasource) { datasource_ = std::move(datasource); }

  const nlohmann::json& provinces() const { return provinces_; }
  const nlohmann::json& cities() const { return cities_; }
  const nlohmann::json& areas() const { return areas_; }

  int pickerNumberOfComponents(kit::PickerView&) override;
  int pickerNumberOfRows(kit::PickerView&, int component) override;
  std::string pickerTitleForRow(kit::PickerView&, int row, int component) override;
  void pickerDidSelectRow(kit::PickerView&, int row, int component) override;

private:
  bool hasDistricts() const { return pickerStyle_ == kStyleWithDistricts; }

  int pickerStyle_ = 0;
  std::weak_ptr<WQArea2PickerDelegate> delegate_;
  std::weak_ptr<WQArea2PickerDatasource> datasource_;
  nlohmann::json provinces_ = nlohmann::json::array();
  nlohmann::json cities_ = nlohmann::json::array();
  nlohmann::json areas_ = nlohmann::json::array();
  WQLocation locate_;
  std::shared_ptr<kit::PickerView> locatePicker_;
};

}  // namespace tarnwel
