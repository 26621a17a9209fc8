#include "tarnwel/shop/TWLSellViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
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

  auto bar = kit::View::make({0, screen.height - 49.5, screen.width, 49.5});
  bar->setBackgroundColor(kit::Color::white(1, 0.95));
  auto line = kit::View::make({0, 0, screen.width, 0.5});
  line->setBackgroundColor(kit::Color::rgb(128, 128, 137));
  bar->addSubview(line);
  auto bag = kit::ImageView::make({15, (49.5 - 33) / 2, 30, 33}, "sell_shoppingbag");
  countLabel_ = kit::Label::make({0, 0, 30, 33}, "0");
  countLabel_->setTextAlignment(kit::TextAlignment::Center);
  countLabel_->setFont(kit::Font::named("ArialMT", 14));
  bag->addSubview(countLabel_);
  bag->addSubview(kit::ImageView::make({23, -1, 17, 17}, "sell_bag_clear"));
  bar->addSubview(bag);
  totalLabel_ = kit::Label::make({60, 0, screen.width - 120, 49.5}, "合计：¥21800.12");
  totalLabel_->setTextAlignment(kit::TextAlignment::Center);
  totalLabel_->setFont(kit::Font::named("Arial-BoldMT", 16));
  bar->addSubview(totalLabel_);
  auto checkout = kit::Button::make({screen.width - 75, (49.5 - 35) / 2, 60, 35});
  checkout->setTitle("结账");
  checkout->setBackgroundImage(kit::ImageRef(TWLCommon::imageWithColor(kit::Color::rgb(144, 100, 207)), ""));
  checkout->setCornerRadius(2.5);
  checkout->setClipsToBounds(true);
  auto weak = weakAs<TWLSellViewController>();
  checkout->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->pay();
  };
  bar->addSubview(checkout);
  view()->addSubview(bar);
}

void TWLSellViewController::pay() {
  if (auto stack = navigationStack()) stack->push(std::make_shared<TWLSellPayViewController>(), false);
}

std::shared_ptr<kit::TableCell> TWLSellViewController::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = TWLSellViewCell::make(0);
  const size_t first = static_cast<size_t>(path.row) * 2;
  for (size_t side = 0; side < 2; ++side) {
    auto tile = std::static_pointer_cast<TWLSellProductView>(side == 0 ? cell->leftProductView()
                                                                       : cell->rightProductView());
    tile->setDelegate(weakAs<TWLSellProductDelegate>());
    if (first + side >= cellData_.size()) continue;
    const Sample& sample = cellData_[first + side];
    tile->setGoodId(std::to_string(sample.productId));
    tile->productNameLabel()->setText(sample.productName);
    tile->productPriceLabel()->setText(sample.productPrice);
    tile->productImageView()->setImage(side == 0 ? "user_menu_message" : "user_menu_password");
  }
  // Each build of the last row while more may follow asks for one more page.
  if (path.row + 1 == cellCount() && !allProductsShown_) {
    kit::Timer::singleShot<TWLSellViewController>(kit::seconds(0.2), weakAs<TWLSellViewController>(),
                                                  [](TWLSellViewController& self) { self.addMore(); });
  }
  return cell;
}

void TWLSellViewController::addMore() {
  if (cellCount() > 12) allProductsShown_ = true;
  cellData_.push_back({999, "iphone6++", "+3038.00元"});
  cellData_.push_back({888, "iphone6s", "+2038.00元"});
  tableView_->reloadData();
  if (cellCount() > 12) loadingMoreLabel_->setText("商品已全部显示");
}

}  // namespace tarnwel
