/*
 * Shows goods in a two-column table that grows by itself when its end is reached. viewDidLoad
 * fills cellData_ and builds the table, its footer and the payment bar; cellForRow turns a row
 * into two tiles. Building the last row starts a timer for addMore, which appends goods and
 * reloads the table, so the two methods drive each other until allProductsShown_ is set. The row
 * count is derived from cellData_, so a change there needs a reloadData.
 */
#include "tarnwel/shop/TWLSellViewController.h"

#include "kit/device/DeviceServices.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/shop/TWLSellPayViewController.h"

namespace tarnwel {

TWLSellViewController::TWLSellViewController() {
  setModuleName("Sell");
  setTitleText("商品销售");
  setRightMenuText("管理");
  setSelectedBottomMenuIndex(kTWLBottomMenuSell);
}

void TWLSellViewController::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  view()->setBackgroundColor(kit::Color::rgb(240, 240, 240));
  if (bottomMenuView()) bottomMenuView()->setHidden(true);
  for (int i = 0; i < 15; ++i) cellData_.push_back({i, "iphone5 " + std::to_string(i), "+1038.00元"});
  tableView_ = kit::TableView::make({0, 64, screen.width, screen.height - 64});
  tableView_->setSeparatorStyle(kit::SeparatorStyle::None);
  tableView_->setBackgroundColor(kit::Color::rgb(240, 240, 240));
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  auto footer = kit::View::make({0, 0, 320, 40});
  loadingMoreLabel_ = kit::Label::make({0, 0, 320, 35}, "加载中......");
  loadingMoreLabel_->setFont(kit::Font::named("ArialMT", 14));
  loadingMoreLabel_->setTextAlignment(kit::TextAlignment::Center);
  footer->addSubview(loadingMoreLabel_);
  tableView_->setTableFooterView(footer);
  view()->addSubview(tableView_);

  TWLSellPaymentBar bar = twlSellPaymentBar(screen, {0, 0, 30, 33}, "合计：¥21800.12");
  countLabel_ = bar.quantityLabel;
  totalLabel_ = bar.totalLabel;
  payButton_ = bar.payButton;
  bar.shoppingbag->addSubview(kit::ImageView::make({23, -1, 17, 17}, "sell_bag_clear"));
  // The screen owns the button and the button owns this closure: a strong capture would close a
  // ring that is never freed. Once the screen is gone, a tap does nothing.
  auto weak = weakAs<TWLSellViewController>();
  payButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->pay();
  };
  view()->addSubview(bar.view);
}

// A timer already started by cellForRow is left alone, so its addMore still runs.
void TWLSellViewController::rightMenuClicked() { kit::setNetworkActivityVisible(false); }

void TWLSellViewController::pay() {
  if (auto stack = navigationStack()) stack->push(std::make_shared<TWLSellPayViewController>(), false);
}

std::shared_ptr<kit::TableCell> TWLSellViewController::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = TWLSellViewCell::make(0);
  // Row r shows goods 2r and 2r + 1. With 15 goods there are 8 rows, and row 7 asks for 14 and 15:
  // the second is past the end, so the right tile gets a delegate but no goods.
  const size_t first = static_cast<size_t>(path.row) * 2;
  for (size_t side = 0; side < 2; ++side) {
    auto tile = std::static_pointer_cast<TWLSellProductView>(side == 0 ? cell->leftProductView()
                                                                       : cell->rightProductView());
    tile->setDelegate(weakAs<TWLSellProductDelegate>());
    if (first + side >= cellData_.size()) continue;
    const Sample& sample = cellData_[first + side];
    tile->setGoodId(std::to_string(sample.productId));
    tile->productImageView()->setTag(sample.productId);
    tile->productNameLabel()->setText(sample.productName);
    tile->productPriceLabel()->setText(sample.productPrice);
    tile->productImageView()->setImage(side == 0 ? "user_menu_message" : "user_menu_password");
  }
  // Each build of the last row while more may follow asks for one more page.
  if (path.row + 1 == cellCount() && !allProductsShown_) {
    kit::setNetworkActivityVisible(true);
    // The goods are added later, not here, because addMore reloads the table, which is still
    // waiting for this cell.
    kit::Timer::singleShot<TWLSellViewController>(kit::seconds(0.2), weakAs<TWLSellViewController>(),
                                                  [](TWLSellViewController& self) { self.addMore(); });
  }
  return cell;
}

void TWLSellViewController::willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath) {
  cell.contentView()->setBackgroundColor(kit::Color::rgb(240, 240, 240));
}

void TWLSellViewController::addMore() {
  if (cellCount() > 12) allProductsShown_ = true;
  // Switched off before the reload: if that builds the last row again, cellForRow switches the
  // indicator on for the next page.
  kit::setNetworkActivityVisible(false);
  cellData_.push_back({999, "iphone6++", "+3038.00元"});
  cellData_.push_back({888, "iphone6s", "+2038.00元"});
  tableView_->reloadData();
  // From 15 goods the fifth call makes 25, and (25 + 1) / 2 = 13 is the first row count past 12.
  if (cellCount() > 12) loadingMoreLabel_->setText("商品已全部显示");
}

}  // namespace tarnwel
