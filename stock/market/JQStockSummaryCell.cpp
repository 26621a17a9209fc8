/*
 * Builds a table cell from three stacked areas and routes data into the views they hold.
 * Construction makes the placeholders and buttons, then make connects the taps and calls
 * awakeFromNib, which fills the placeholders. The setters keep the latest data in the cell and
 * forward it only to a view that already exists. Button taps update both selection states, then
 * install the matching chart in the shared container.
 */
#include "stock/market/JQStockSummaryCell.h"

#include "stock/views/BundleResourceLoader.h"
#include "stock/views/JQViewUtils.h"

namespace stock {
namespace {

constexpr double kSummaryHeight = 92;
constexpr double kButtonHeight = 30;

}  // namespace

JQStockSummaryCell::JQStockSummaryCell(const nlohmann::json& interface)
    : kit::TableCell(kit::CellStyle::Default, "JQStockSummaryCell") {
  setFrame({0, 0, 320, 360});
  sumaryPlaceHolder_ = kit::View::make();
  contentView()->addSubview(sumaryPlaceHolder_);
  // A missing key gives an empty title, while a value that is not a string makes the JSON library
  // throw.
  auto button = [&](const char* key) {
    auto made = JQColorButton::make();
    made->setTitle(interface.value(key, ""));
    made->setTitleColor(kit::Color::white(0.4));
    made->setTitleColor({0.918, 0, 0.078, 1}, kit::ControlState::Selected);
    made->setBottomBorderColorSelected({0.918, 0, 0.078, 1});
    made->setBottomBorderWidthSelected(4);
    contentView()->addSubview(made);
    return made;
  };
  btnMinute_ = button("minuteTitle");
  btnDaily_ = button("dailyTitle");
  const bool minuteSelected = interface.value("minuteSelected", true);
  btnMinute_->setSelected(minuteSelected);
  btnDaily_->setSelected(!minuteSelected);
  chartContainer_ = kit::View::make();
  contentView()->addSubview(chartContainer_);
  layoutSubviews();
}

std::shared_ptr<JQStockSummaryCell> JQStockSummaryCell::make(const nlohmann::json& interface) {
  auto cell = std::make_shared<JQStockSummaryCell>(interface);
  // The taps are connected here because a weak pointer needs the shared owner, which does not
  // exist inside the constructor. Holding it weakly also avoids a cycle of cell, button and
  // handler that would keep the cell alive.
  std::weak_ptr<JQStockSummaryCell> weak = cell;
  cell->btnMinute_->onTap = [weak](kit::Button&) {
    if (auto c = weak.lock()) c->viewMinuteViewAction();
  };
  cell->btnDaily_->onTap = [weak](kit::Button&) {
    if (auto c = weak.lock()) c->viewDailyViewAction();
  };
  cell->awakeFromNib();
  return cell;
}

void JQStockSummaryCell::awakeFromNib() {
  if (!summaryView_) {
    summaryView_ = std::dynamic_pointer_cast<JQStockSummaryView>(
        BundleResourceLoader::shareInstance().loadViewWithIndex(0, "JQStockSummaryView", kMarketStocksResources));
    if (summaryView_) JQViewUtils::installView(summaryView_, *sumaryPlaceHolder_);
  }
  showMinuteDataView();
}

void JQStockSummaryCell::setStockDetail(std::shared_ptr<const JQStockDetail> detail) {
  // This compares pointers, not contents, so equal data in a new object is still forwarded.
  if (detail == stockDetail_) return;
  stockDetail_ = std::move(detail);
  if (summaryView_) summaryView_->setStockDetail(stockDetail_);
}

void JQStockSummaryCell::setMinuteDataVO(std::shared_ptr<const JQStockMinuteDataVO> data) {
  minuteDataVO_ = std::move(data);
  if (minuteDataView_) minuteDataView_->setStockMinuteDataVO(minuteDataVO_);
}

void JQStockSummaryCell::setStockDailyVO(std::shared_ptr<const JQStockDailyDataVO> data) {
  stockDailyVO_ = std::move(data);
  if (dailyDataView_) dailyDataView_->setStockDailyDataVO(stockDailyVO_);
}

void JQStockSummaryCell::viewMinuteViewAction() {
  btnDaily_->setSelected(false);
  btnMinute_->setSelected(true);
  showMinuteDataView();
}

void JQStockSummaryCell::viewDailyViewAction() {
  btnDaily_->setSelected(true);
  btnMinute_->setSelected(false);
  showDailyDataView();
}

void JQStockSummaryCell::showMinuteDataView() {
  if (!minuteDataView_) minuteDataView_ = JQStockMinuteDataView::make();
  // The chart is reused between showings, so it leaves its old place before being installed again.
  minuteDataView_->removeFromSuperview();
  JQViewUtils::installView(minuteDataView_, *chartContainer_);
}

void JQStockSummaryCell::showDailyDataView() {
  if (!dailyDataView_) dailyDataView_ = JQStockDailyDataView::make();
  dailyDataView_->removeFromSuperview();
  JQViewUtils::installView(dailyDataView_, *chartContainer_);
  // The setter skips a chart not yet made, so a series that came earlier is handed over here; it
  // is null if none came.
  dailyDataView_->setStockDailyDataVO(stockDailyVO_);
}

void JQStockSummaryCell::layoutSubviews() {
  kit::TableCell::layoutSubviews();
  const double width = bounds().width(), height = bounds().height();
  sumaryPlaceHolder_->setFrame({0, 0, width, kSummaryHeight});
  btnMinute_->setFrame({0, kSummaryHeight, width / 2, kButtonHeight});
  btnDaily_->setFrame({width / 2, kSummaryHeight, width / 2, kButtonHeight});
  // The chart takes what is left below the first two areas: at the initial height of 360, 360 - 92
  // - 30 = 238.
  chartContainer_->setFrame({0, kSummaryHeight + kButtonHeight, width, height - kSummaryHeight - kButtonHeight});
}

}  // namespace stock
