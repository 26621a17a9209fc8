/*
 * Shows a shop's goods two to a row, lets the user fill a bag from them and hands the choice to
 * the checkout. The bag is the shared state: tiles, payment bar and limits are read from it. A
 * fresh listing, a search and its cancel each clear the bag and call startListing(); the reply
 * arrives in twlNetworkResponse(), which reloads the table after showListed() or showEmpty(). Two
 * subclasses supply the request and the empty state, one for the own shop and one for another
 * shop.
 */
#include "tarnwel/shop/TWLSellBagListViewController.h"

#include "kit/device/DeviceServices.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextField.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/shop/TWLSellPayViewController.h"
#include "tarnwel/shop/TWLSellProductEditListViewController.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

namespace {

std::string sblTotal(int64_t fen) { return "合计：¥" + twlShopYuan(fen); }

}  // namespace

void TWLSellBagListViewController::viewDidLoad() {
  TWLSellBaseProductListViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  addPaymentMenu();
  searchBar_ = kit::SearchBar::make({0, 0, screen.width, 44});
  searchBar_->setDelegate(weakAs<kit::SearchBarDelegate>());
  searchBar_->setPlaceholder("输入商品名称");
  searchBar_->setBackgroundColor(kit::Color::clear());
  searchBar_->setShowsCancelButton(true);
  // The table starts at 64 and leaves 49.5 free at the bottom: on a screen 568 high it is 454.5
  // high.
  tableView_->setFrame({0, 64, screen.width, screen.height - 64 - 49.5});
}

void TWLSellBagListViewController::addPaymentMenu() {
  const kit::Size screen = kit::UiContext::current().profile().size;
  TWLSellPaymentBar bar = twlSellPaymentBar(screen, {1, 6, 30, 33}, sblTotal(0));
  paymentMenuView_ = bar.view;
  paymentMenuView_->setUserInteractionEnabled(true);
  // Stays hidden until a reply leaves goods in the list; showEmpty() may hide it again.
  paymentMenuView_->setHidden(true);
  shoppingbag_ = bar.shoppingbag;
  quantityLabel_ = bar.quantityLabel;
  totalLabel_ = bar.totalLabel;
  payButton_ = bar.payButton;

  auto weak = weakAs<TWLSellBagListViewController>();
  // Makes a new recognizer per call, one for the bag and one for the clear picture. The weak
  // pointer keeps views the controller owns from owning the controller in turn.
  auto clearOnTap = [weak] {
    return kit::TapGesture::make([weak](kit::TapGesture&) {
      if (auto self = weak.lock()) self->clearShoppingbag();
    });
  };
  shoppingbag_->setUserInteractionEnabled(true);
  shoppingbag_->addGestureRecognizer(clearOnTap());
  shoppingbagClearImageView_ =
      kit::ImageView::make({shoppingbag_->frame().maxX() - 18, shoppingbag_->frame().y() - 8, 30, 30}, "sell_bag_clear");
  shoppingbagClearImageView_->setContentMode(kit::ContentMode::Right);
  shoppingbagClearImageView_->setUserInteractionEnabled(true);
  shoppingbagClearImageView_->setHidden(true);
  shoppingbagClearImageView_->addGestureRecognizer(clearOnTap());
  // The picture's frame is computed from the bag's frame, so it has to go into the bag's own
  // parent, above it.
  paymentMenuView_->insertSubviewAbove(shoppingbagClearImageView_, *shoppingbag_);
  payButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->pay();
  };
  view()->addSubview(paymentMenuView_);
}

void TWLSellBagListViewController::viewWillAppear(bool animated) {
  TWLSellBaseProductListViewController::viewWillAppear(animated);
  // No keyboard manager's toolbar over the search keyboard while the list shows.
  kit::setKeyboardToolbarEnabled(false);
  // The flag is cleared only by a successful list reply, so after a failed listing the next
  // appearance tries again.
  if (TWLTool::productListChanged()) reloadFromStart();
}

void TWLSellBagListViewController::viewWillDisappear(bool animated) {
  TWLSellBaseProductListViewController::viewWillDisappear(animated);
  // The setting is not tied to this screen, so it is put back for the others.
  kit::setKeyboardToolbarEnabled(true);
}

// Drops the search as well, so the listing is the whole shop again.
void TWLSellBagListViewController::reloadFromStart() {
  bag_.clear();
  resetProductList();
  if (searchBar_) searchBar_->setText("");
  isSearch_ = false;
  loadingMoreLabel_->setText("加载中......");
  startListing("", true);
}

// Resets only the labels and the clear picture. The callers clear the bag themselves, and
// addPaymentMenu() must have run, as the labels are used unchecked.
void TWLSellBagListViewController::resetProductList() {
  quantityLabel_->setText("0");
  totalLabel_->setText(sblTotal(0));
  shoppingbagClearImageView_->setHidden(true);
  loadingMoreLabel_->setHidden(true);
}

void TWLSellBagListViewController::refreshBag() {
  quantityLabel_->setText(std::to_string(bag_.pieces()));
  totalLabel_->setText(sblTotal(bag_.totalFen()));
  shoppingbagClearImageView_->setHidden(bag_.pieces() == 0);
}

void TWLSellBagListViewController::clearShoppingbag() {
  bag_.clear();
  resetProductList();
  tableView_->reloadData();
}

// An empty bag gives a toast and no checkout. The shop, the chosen goods and the picture loader
// are all set before the push.
void TWLSellBagListViewController::pay() {
  if (bag_.pieces() == 0) {
    showToast("请选择商品！");
    return;
  }
  auto stack = navigationStack();
  if (!stack) return;
  auto checkout = std::make_shared<TWLSellPayViewController>();
  checkout->setShopID(shopId());
  checkout->setChosen(bag_.chosen());
  checkout->setPictureLoader(pictures_);
  stack->push(checkout, false);
}

std::shared_ptr<kit::TableCell> TWLSellBagListViewController::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = TWLSellViewCell::make(0);
  const auto& goods = bag_.goods();
  // Row 2 holds goods 4 and 5; with five goods in the list, its right tile stays empty.
  const size_t first = static_cast<size_t>(path.row) * 2;
  for (size_t side = 0; side < 2; ++side) {
    auto tile = std::static_pointer_cast<TWLSellProductView>(side == 0 ? cell->leftProductView()
                                                                       : cell->rightProductView());
    if (first + side >= goods.size()) {
      // The last row's right tile of an odd count: no texts, no picture, and its name,
      // price and picture hidden.
      tile->productNameLabel()->setText("");
      tile->productPriceLabel()->setText("");
      tile->productNameLabel()->setHidden(true);
      tile->productPriceLabel()->setHidden(true);
      tile->productImageView()->setHidden(true);
      continue;
    }
    const TWLShopGoods& item = goods[first + side];
    tile->setDelegate(weakAs<TWLSellProductDelegate>());
    tile->setGoodId(item.goodId);
    tile->productNameLabel()->setText(item.name);
    tile->productPriceLabel()->setText("¥ " + twlShopYuan(item.priceFen));
    pictures_->load(tile->productImageView(), item.picture);
    // The count comes from the bag, so a tile built again by a reload still shows what was chosen.
    tile->setQuantity(bag_.quantity(item.goodId));
  }
  // Rows count from zero: with three rows, building row 2 reports the end of the list.
  if (path.row + 1 == cellCount()) lastRowBuilt();
  return cell;
}

void TWLSellBagListViewController::scrollViewDidScroll(kit::ScrollView& scrollView) {
  // Pulling the list down by more than 5 attaches the search bar: an offset of -6 does, -5 does
  // not. The last test keeps later scroll events from attaching it again.
  if (scrollView.contentOffset().y < -5 && !bag_.goods().empty() && tableView_->tableHeaderView() != searchBar_)
    tableView_->setTableHeaderView(searchBar_);
  if (searchCoverView_ && searchCoverView_->superview()) hideSearchCoverView();
}

// Asks whether one more piece may go in, without changing the bag. An id not in the list is
// refused without a toast; a limit on kinds or on the total is named in one.
bool TWLSellBagListViewController::productWillSelected(const std::string& goodId) {
  if (!bag_.find(goodId)) return false;
  switch (bag_.canAdd(goodId)) {
    case TWLShopRefusal::Kinds:
      showToast("商品种类最多只能选" + std::to_string(kTWLMaxCountOfProductType) + "种!");
      return false;
    case TWLShopRefusal::Total:
      showToast("合计金额不得超过" + twlShopYuan(kTWLMaxProductPriceTotalFen) + "元!");
      return false;
    case TWLShopRefusal::None: return true;
  }
  return false;
}

// Mode "1" adds a piece and "2" takes one out; any other mode changes nothing. The result says
// whether the bag took the change, and the bar is redrawn only then.
bool TWLSellBagListViewController::didSelectProductByProductId(const std::string& goodId, int, const std::string& mode) {
  bool taken = false;
  if (mode == "1")
    taken = bag_.add(goodId);
  else if (mode == "2")
    taken = bag_.remove(goodId);
  if (taken) refreshBag();
  return taken;
}

bool TWLSellBagListViewController::searchBarShouldBeginEditing(kit::SearchBar& bar) {
  // The cover is built on first use and kept; hiding only takes it out of the table, so each start
  // of editing adds the same view again.
  if (!searchCoverView_) {
    const kit::Size screen = kit::UiContext::current().profile().size;
    searchCoverView_ = kit::View::make({0, bar.frame().maxY(), screen.width, screen.height});
    searchCoverView_->setBackgroundColor(kit::Color::black().withAlpha(0.5));
    auto weak = weakAs<TWLSellBagListViewController>();
    searchCoverView_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
      if (auto self = weak.lock()) self->hideSearchCoverView();
    }));
  }
  tableView_->addSubview(searchCoverView_);
  return true;
}

// Can be called at any time, also before the cover exists or when it is already gone.
void TWLSellBagListViewController::hideSearchCoverView() {
  if (searchBar_) searchBar_->textField()->resignFirstResponder();
  if (searchCoverView_) searchCoverView_->removeFromSuperview();
}

void TWLSellBagListViewController::searchBarSearchButtonClicked(kit::SearchBar& bar) {
  hideSearchCoverView();
  // With no text, the list and the bag stay as they were.
  if (bar.text().empty()) return;
  bag_.clear();
  resetProductList();
  isSearch_ = true;
  // The text is set while the label is hidden; it appears once a reply has brought goods.
  loadingMoreLabel_->setText("加载中......");
  loadingMoreLabel_->setHidden(true);
  startListing(bar.text(), true);
}

// Lists the whole shop again even if no search was made, and the chosen goods are dropped with it.
void TWLSellBagListViewController::searchBarCancelButtonClicked(kit::SearchBar& bar) {
  hideSearchCoverView();
  bar.setText("");
  bag_.clear();
  resetProductList();
  isSearch_ = false;
  loadingMoreLabel_->setText("加载中......");
  startListing("", true);
}

void TWLSellBagListViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  kit::setNetworkActivityVisible(false);
  if (!isListCode(purpose) || !acceptListReply(reply)) return;
  // A failed page leaves the rows already listed and the changed flag untouched.
  if (!respOK()) {
    showToast(failureText(purpose) + respDesc());
    listPageFailed();
    return;
  }
  TWLTool::saveProductListChanged(false);
  appendPage(reply);
  // Tested on the whole list, not on the page: an empty page after a full one still counts as
  // listed.
  if (!bag_.goods().empty()) {
    loadingMoreLabel_->setHidden(false);
    paymentMenuView_->setHidden(false);
    showListed();
  } else {
    showEmpty();
  }
  tableView_->reloadData();
}

// ---- The own shop.

std::string TWLSellProductListViewController::shopId() const { return userInfoValue("mobileNo"); }

void TWLSellProductListViewController::viewDidLoad() {
  // Set before the first appearance, which then loads the list.
  TWLTool::saveProductListChanged(true);
  TWLSellBagListViewController::viewDidLoad();
}

bool TWLSellProductListViewController::sendPage(int offset, const std::string& filter) {
  if (filter.empty()) return interface().getProductList("", std::to_string(offset), "0");
  return interface().fetchProductListByName(filter, "1", std::to_string(offset));
}

// An empty search keeps the search bar, so the words can be changed or cancelled. An empty shop
// shows the welcome picture, with the guide cover the first time and a toast from then on.
void TWLSellProductListViewController::showEmpty() {
  if (isSearch_) {
    showToast("没有查询到商品！");
    loadingMoreLabel_->setHidden(true);
    return;
  }
  showWelcome();
  if (TWLTool::fetchProductGuideMapShown()) {
    showToast("暂无商品！");
  } else {
    showCoverView();
    TWLTool::saveProductGuideMapShown(true);
  }
  // scrollViewDidScroll() does not bring the bar back while the list is empty.
  tableView_->setTableHeaderView(nullptr);
  paymentMenuView()->setHidden(true);
}

void TWLSellProductListViewController::showListed() {
  if (welcomeImageView_) welcomeImageView_->setHidden(true);
}

void TWLSellProductListViewController::rightMenuClicked() {
  hideSearchCoverView();
  auto stack = navigationStack();
  if (!stack) return;
  auto manage = std::make_shared<TWLSellProductEditListViewController>();
  manage->setProductList(listedGoods_);
  manage->setAllProductsShown(allProductsShown_);
  manage->setIsSearch(isSearch_);
  // Hands over the filter of the current listing, not the bar's text, which may hold words typed
  // but not yet searched.
  manage->setSearchText(listingFilter());
  stack->push(manage, false);
}

// ---- Another shop.

void TWLSellSearchProductListViewController::viewDidLoad() {
  setRightMenuText("");
  TWLTool::saveProductListChanged(true);
  TWLSellBagListViewController::viewDidLoad();
}

bool TWLSellSearchProductListViewController::sendPage(int offset, const std::string& filter) {
  // One request serves both cases; an empty filter goes out as it is.
  return interface().selectShopInfoShopName(shopID_, filter, std::to_string(offset));
}

// Unlike the own shop, a search without a match and a shop without goods end the same way.
void TWLSellSearchProductListViewController::showEmpty() {
  showToast("暂无商品！");
  tableView_->setTableHeaderView(nullptr);
  paymentMenuView()->setHidden(true);
}

}  // namespace tarnwel
