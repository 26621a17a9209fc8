/*
 * Lets the user pick a province, a city and, where the picker has them, a district from nested
 * JSON records. provinces_ holds the whole tree, while cities_ and areas_ hold the "sub" lists
 * under the current choice. A selection refills the lists to its right, sends their wheels back to
 * row 0, updates locate_ and then tells the delegate. Pickers must come from make(), since the
 * constructor alone connects neither delegate nor data source.
 */
#include "tarnwel/controls/WQArea2PickerView.h"

#include "kit/core/Bundle.h"
#include "kit/core/JsonValue.h"
#include "kit/core/Log.h"
#include "kit/core/Runtime.h"
#include "kit/ui/UiContext.h"

namespace tarnwel {

namespace {

const nlohmann::json& emptyList() {
  // Static, because the helpers below return references and the list must outlive the call.
  static const nlohmann::json empty = nlohmann::json::array();
  return empty;
}

// The record's "sub" list, or an empty one.
const nlohmann::json& subOf(const nlohmann::json& record) {
  // A null record, as recordAt() gives for a missing row, ends here too and reads as having no
  // children.
  if (!record.is_object()) return emptyList();
  auto it = record.find("sub");
  return it != record.end() && it->is_array() ? *it : emptyList();
}

std::string nameOf(const nlohmann::json& record) { return kit::jsonvalue::string(record, "name"); }

// The name of the first record of the list, absent for an empty list.
std::optional<std::string> firstName(const nlohmann::json& list) {
  // Absent rather than an empty string, so that "nothing to choose at this level" stays distinct
  // from a record with an empty name.
  if (!list.is_array() || list.empty()) return std::nullopt;
  return nameOf(list.front());
}

const nlohmann::json& recordAt(const nlohmann::json& list, int row) {
  static const nlohmann::json none;
  // An out-of-range row gives a shared null record instead of an invalid index. Row 0 of an empty
  // list fails 0 < 0, gives null, and subOf() turns that into an empty list, so calls can be
  // chained without checks.
  return row >= 0 && static_cast<size_t>(row) < list.size() ? list[static_cast<size_t>(row)] : none;
}

}  // namespace

nlohmann::json loadCityList() {
  // With no runtime or no list the result is an empty array, silently; a list of the wrong shape
  // is logged as well. Callers get an array in every case.
  if (!kit::Runtime::exists()) return nlohmann::json::array();
  auto list = kit::Runtime::current().bundle().json("citylist");
  if (!list) return nlohmann::json::array();
  if (!list->is_object() || !list->contains("getCityList") || !(*list)["getCityList"].is_array()) {
    kit::logError("citylist", "no \"getCityList\" array");
    return nlohmann::json::array();
  }
  return (*list)["getCityList"];
}

WQArea2PickerView::WQArea2PickerView(kit::Rect frame) : kit::View(frame) {
  locatePicker_ = kit::PickerView::make(bounds());
  locatePicker_->setAutoresizingMask(kit::FlexibleSize);
  locatePicker_->setShowsSelectionIndicator(true);
  addSubview(locatePicker_);
}

std::shared_ptr<WQArea2PickerView> WQArea2PickerView::make(int style, std::weak_ptr<WQArea2PickerDelegate> delegate,
                                                           std::weak_ptr<WQArea2PickerDatasource> datasource) {
  const double width = kit::UiContext::exists() ? kit::UiContext::current().profile().size.width : 320;
  auto picker = std::make_shared<WQArea2PickerView>(kit::Rect{0, 0, width, kHeight});
  picker->delegate_ = std::move(delegate);
  picker->pickerStyle_ = style;
  picker->datasource_ = std::move(datasource);
  // weakAs needs an object already owned by a shared_ptr, so this is done here and not in the
  // constructor.
  picker->locatePicker_->setDelegate(picker->weakAs<kit::PickerDelegate>());
  if (auto source = picker->datasource_.lock()) {
    // The source is asked once, here, for the whole tree, and is handed a picker that already
    // carries its style and delegate. Anything but an array counts as empty.
    nlohmann::json list = source->areaPickerData(*picker);
    picker->provinces_ = list.is_array() ? std::move(list) : nlohmann::json::array();
  }
  // Follows the first row down each level, to match wheels standing at row 0.
  picker->cities_ = subOf(recordAt(picker->provinces_, 0));
  picker->areas_ = subOf(recordAt(picker->cities_, 0));
  if (!picker->provinces_.empty()) {
    WQLocation& locate = picker->locate_;
    locate.provinceName = nameOf(picker->provinces_.front());
    locate.cityName = firstName(picker->cities_);
    if (!picker->areas_.empty()) locate.areaName = firstName(picker->areas_);
  }
  // Connected only once the lists are filled, so that row counts asked for from here on are the
  // real ones.
  picker->locatePicker_->setDataSource(picker->weakAs<kit::PickerDataSource>());
  return picker;
}

void WQArea2PickerView::showInView(kit::View& view) {
  const kit::Rect own = frame();
  const double bottom = view.bounds().height();
  // Starts just below the visible area and slides up by its own height: in a view 568 high, a
  // picker 200 high moves from y 568 to 368.
  setFrame({0, bottom, own.width(), own.height()});
  view.addSubview(shared_from_this());
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::View::animate(kit::seconds(0.3), [weak, bottom] {
    if (auto self = weak.lock()) {
      kit::Rect f = self->frame();
      self->setFrame({f.x(), bottom - f.height(), f.width(), f.height()});
    }
  });
}

void WQArea2PickerView::cancelPicker() {
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::View::animate(
      kit::seconds(0.3),
      [weak] {
        if (auto self = weak.lock()) {
          kit::Rect f = self->frame();
          self->setFrame({f.x(), f.y() + f.height(), f.width(), f.height()});
        }
      },
      [weak](bool) {
        // Removal waits for the slide to end, or it would not be seen, and happens whether or not
        // the animation finished. The locked pointer keeps the view alive through the call even if
        // the superview was its last owner.
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}

int WQArea2PickerView::pickerNumberOfComponents(kit::PickerView&) { return hasDistricts() ? 3 : 2; }

int WQArea2PickerView::pickerNumberOfRows(kit::PickerView&, int component) {
  switch (component) {
    case 0: return static_cast<int>(provinces_.size());
    case 1: return static_cast<int>(cities_.size());
    case 2: return static_cast<int>(areas_.size());
    default: return 0;
  }
}

std::string WQArea2PickerView::pickerTitleForRow(kit::PickerView&, int row, int component) {
  switch (component) {
    case 0: return nameOf(recordAt(provinces_, row));
    case 1: return nameOf(recordAt(cities_, row));
    case 2: return nameOf(recordAt(areas_, row));
    default: return {};
  }
}

void WQArea2PickerView::pickerDidSelectRow(kit::PickerView& picker, int row, int component) {
  // The delegate may let go of the last outside reference to this view during its callback; this
  // one holds until the method returns.
  auto keep = shared_from_this();
  switch (component) {
    case 0: {
      const nlohmann::json& province = recordAt(provinces_, row);
      // The order matters: areas_ is read from the first row of the new cities_. The province
      // reference stays good because provinces_ is not changed here.
      cities_ = subOf(province);
      areas_ = subOf(recordAt(cities_, 0));
      // The wheels must agree with the names stored below. With the city wheel on row 5, choosing
      // another province puts it back on row 0, the city firstName() reports.
      picker.selectRow(0, 1, true);
      picker.reloadComponent(1);
      // Column 2 exists only with districts, so it is left untouched otherwise.
      if (hasDistricts()) {
        picker.selectRow(0, 2, true);
        picker.reloadComponent(2);
      }
      locate_.provinceName = nameOf(province);
      locate_.cityName = firstName(cities_);
      // A city without districts leaves none chosen (not the last province's).
      locate_.areaName = firstName(areas_);
      break;
    }
    case 1: {
      const nlohmann::json& city = recordAt(cities_, row);
      locate_.cityName = nameOf(city);
      areas_ = subOf(city);
      if (hasDistricts()) {
        picker.selectRow(0, 2, true);
        picker.reloadComponent(2);
        // A city without districts leaves none chosen, not the district of the city
        // chosen before (which would name a place in another city).
        locate_.areaName = firstName(areas_);
      }
      break;
    }
    case 2: locate_.areaName = nameOf(recordAt(areas_, row)); break;
    default: break;
  }
  // Comes last, so that a delegate reading the location sees the new choice with its dependent
  // names already updated.
  if (auto d = delegate_.lock()) d->pickerDidChaneStatus(*this);
}

}  // namespace tarnwel
