/*
 * Copies the unselected service-menu items once, at construction, and serves a one-section table
 * from that copy. Loading the view takes the partner stock item out of the copy unless its
 * permission was set beforehand, and only then builds the table that asks this object for rows. A
 * tap maps the row back to its item's tag, then either shows a tip or adds the tag to the selected
 * menu and pops the screen. Row count, cells and taps index the same vector, so it must not change
 * under a showing table without a reload.
 */
#include "tarnwel/main/TWLMainMoreViewController.h"

#include "kit/ui/Ui.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/tools/TWLTool.h"

#include <algorithm>

namespace tarnwel {

namespace {

// The partner stock entry, and the item that is only announced.
constexpr int kPartnerStockTag = 1052;
constexpr int kDevelopingTag = 1013;

// With three items, rows 0 to 2 of section 0 pass and row 3 fails; an empty list has no valid row.
bool validRow(const std::vector<TWLHomeMenuItem>& items, kit::IndexPath path) {
  return path.section == 0 && path.row >= 0 && static_cast<size_t>(path.row) < items.size();
}

}  // namespace

TWLMainMoreViewController::TWLMainMoreViewController() {
  setModuleName("Main");
  setTitleText("更多");
  // The list as it stands now: later changes to the menu do not show here.
  menuUnselectedList_ = TWLTool::fetchMenuListUnSelected();
}

void TWLMainMoreViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::white());
  // The permission is read once here, so setting it after the view has loaded leaves the list as
  // it is.
  if (!hasPXHVAuthority_) {
    auto partner = std::find_if(menuUnselectedList_.begin(), menuUnselectedList_.end(),
                                [](const TWLHomeMenuItem& item) { return item.tag == kPartnerStockTag; });
    if (partner != menuUnselectedList_.end()) menuUnselectedList_.erase(partner);
  }
  const kit::Size screen = kit::UiContext::current().profile().size;
  const double top = TWLCommon::navigationBarBottom();
  tableView_ = kit::TableView::make({0, top, screen.width, screen.height - 64});
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  tableView_->setBackgroundColor(kit::Color::clear());
  // An empty footer: no separator lines under the last row.
  auto footer = kit::View::make();
  footer->setBackgroundColor(kit::Color::clear());
  tableView_->setTableFooterView(footer);
  view()->addSubview(tableView_);
}

int TWLMainMoreViewController::numberOfRows(kit::TableView&, int section) {
  return section == 0 ? static_cast<int>(menuUnselectedList_.size()) : 0;
}

std::shared_ptr<kit::TableCell> TWLMainMoreViewController::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = kit::TableCell::make(kit::CellStyle::Default, "CellIdentifier");
  cell->setSelectionStyle(kit::SelectionStyle::None);
  // A path outside the list gets a blank cell instead of an out-of-range read.
  if (!validRow(menuUnselectedList_, path)) return cell;
  const TWLHomeMenuItem& item = menuUnselectedList_[static_cast<size_t>(path.row)];
  auto content = cell->contentView();
  auto icon = kit::ImageView::make({15, 9.5, 29, 29}, item.moreImage);
  icon->setContentMode(kit::ContentMode::Center);
  icon->setBackgroundColor(kit::Color::white());
  content->addSubview(icon);
  const double w = kit::UiContext::current().profile().size.width;
  auto title = kit::Label::make({59, 0, w - 59, 48}, item.title);
  title->setBackgroundColor(kit::Color::white());
  title->setTextColor(kit::Color::rgb(85, 85, 85));
  title->setFont(kit::Font::named("ArialMT", 17));
  content->addSubview(title);
  return cell;
}

void TWLMainMoreViewController::willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath) {
  cell.contentView()->setBackgroundColor(kit::Color::clear());
}

void TWLMainMoreViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
  if (!validRow(menuUnselectedList_, path)) return;
  const int tag = menuUnselectedList_[static_cast<size_t>(path.row)].tag;
  if (tag == kDevelopingTag) {
    TWLTool::showTipDevelopingView();
    return;
  }
  // The selection changes before the pop, so the screen that comes back can already read it.
  TWLTool::addMenuListSelected(tag);
  if (auto stack = navigationStack()) stack->pop(true);
}

}  // namespace tarnwel
