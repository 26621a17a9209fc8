#include "tarnwel/shop/TWLSellBaseProductListViewController.h"

#include "kit/core/Log.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/service/XRURLResponse.h"

#include <algorithm>
#include <utility>

namespace tarnwel {

TWLSellBaseProductListViewController::TWLSellBaseProductListViewController() : pager_(makePager()) {
  setModuleName("Sell");
  setTitleText("商品销售");
  setRightMenuText("管理");
  setSelectedBottomMenuIndex(kTWLBottomMenuSell);
}

std::unique_ptr<TWLPagedList> TWLSellBaseProductListViewController::makePager() {
  // The filter is the listing's, fixed when it started.
  return std::make_unique<TWLPagedList>([this](int offset) { return sendTagged(offset); });
}

bool TWLSellBaseProductListViewController::sendTagged(int offset) {
  // An earlier listing's request for the same page is still on its way: the two replies
  // could not be told apart, so this one goes once that reply has arrived.
  if (pageOnItsWay(filter_, offset)) {
    waitingOffset_ = offset;
    return true;
  }
  if (!sendPage(offset, filter_)) return false;
  sentPages_.push_back({listing_, filter_, std::to_string(offset)});
  return true;
}

bool TWLSellBaseProductListViewController::pageOnItsWay(const std::string& filter, int offset) const {
  const std::string at = std::to_string(offset);
  return std::any_of(sentPages_.begin(), sentPages_.end(),
                     [&](const SentPage& page) { return page.filter == filter && page.offset == at; });
}

void TWLSellBaseProductListViewController::sendWaitingPage() {
  if (!waitingOffset_ || pageOnItsWay(filter_, *waitingOffset_)) return;
  const int offset = *std::exchange(waitingOffset_, std::nullopt);
  if (listingWaits_ && offset == 1) showWaitView();
  if (sendPage(offset, filter_)) {
    sentPages_.push_back({listing_, filter_, std::to_string(offset)});
    return;
  }
  // Not sent (no network; the request layer has said so): no page is on its way.
  pager_->replyArrived();
  listPageFailed();
}

void TWLSellBaseProductListViewController::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  view()->setBackgroundColor(kit::Color::rgb(240, 240, 240));
  if (bottomMenuView()) bottomMenuView()->setHidden(true);
  tableView_ = kit::TableView::make({0, 64, screen.width, screen.height - 64});
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  tableView_->setSeparatorStyle(kit::SeparatorStyle::None);
  tableView_->setBackgroundColor(kit::Color::rgb(240, 240, 240));
  // The grid and what lies over it stay under the top bar and its buttons.
  if (topBarView()) view()->insertSubviewBelow(tableView_, *topBarView());
  else view()->addSubview(tableView_);
  addBottomMore();
}

void TWLSellBaseProductListViewController::viewWillDisappear(bool animated) {
  TWLBottomMenuBaseViewController::viewWillDisappear(animated);
  if (coverView_) coverView_->removeFromSuperview();
}

int TWLSellBaseProductListViewController::numberOfRows(kit::TableView&, int) {
  kit::logLine("count:" + std::to_string(tileCount()));
  return cellCount();
}

void TWLSellBaseProductListViewController::didSelectProductByProductId(const std::string& goodId) {
  kit::logLine("productid from base:" + goodId);
}

void TWLSellBaseProductListViewController::willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath) {
  cell.contentView()->setBackgroundColor(kit::Color::rgb(240, 240, 240));
}

void TWLSellBaseProductListViewController::addBottomMore() {
  const double w = kit::UiContext::current().profile().size.width;
  auto footer = kit::View::make({0, 0, w, 40});
  loadingMoreLabel_ = kit::Label::make({0, 0, w, 35}, "加载中......");
  loadingMoreLabel_->setBackgroundColor(kit::Color::clear());
  loadingMoreLabel_->setFont(kit::Font::named("ArialMT", 14));
  loadingMoreLabel_->setTextAlignment(kit::TextAlignment::Center);
  loadingMoreLabel_->setHidden(true);
  footer->addSubview(loadingMoreLabel_);
  tableView_->setTableFooterView(footer);
}

void TWLSellBaseProductListViewController::showWelcome() {
  const double w = kit::UiContext::current().profile().size.width;
  if (welcomeImageView_) welcomeImageView_->removeFromSuperview();
  welcomeImageView_ = kit::ImageView::make({0, -5, w, 510}, "sell_welcome");
  welcomeImageView_->setContentMode(kit::ContentMode::Center);
  // Over the grid; its top 5 points lie under the top bar.
  view()->insertSubviewAbove(welcomeImageView_, *tableView_);
}

void TWLSellBaseProductListViewController::showCoverView() {
  auto window = view()->window();
  if (!window) return;
  const kit::Size screen = kit::UiContext::current().profile().size;
  coverView_ = kit::View::make({0, 0, screen.width, screen.height});
  // The whole overlay is half transparent, the prompt picture on it as well.
  coverView_->setBackgroundColor(kit::Color::black());
  coverView_->setAlpha(0.5);
  coverView_->setUserInteractionEnabled(true);
  coverView_->addSubview(kit::ImageView::make({screen.width - 220, 69, 195, 89}, "sell_prompt"));
  coverView_->addGestureRecognizer(kit::TapGesture::make([](kit::TapGesture& tap) {
    if (auto cover = tap.view()) cover->removeFromSuperview();
  }));
  window->addSubview(coverView_);
}

void TWLSellBaseProductListViewController::startListing(std::string filter, bool wait) {
  std::string user = userInfoValue("mobileNo");
  // The listing shown asked again: its goods stay until its first page has come.
  keepingGoods_ = keepsGoodsWhenAskedAgain() && filter == filter_ && user == listingUser_ && !listedGoods_.empty();
  // A page still on its way belongs to the listing being left: its reply is dropped.
  ++listing_;
  waitingOffset_.reset();
  listingWaits_ = wait;
  pager_ = makePager();
  filter_ = std::move(filter);
  listingUser_ = std::move(user);
  firstPageOwed_ = true;
  clearFailure();
  if (!keepingGoods_) {
    listedGoods_.clear();
    bag_.setGoods({});
    recordsListed_ = 0;
    allProductsShown_ = false;
    if (tableView_) tableView_->reloadData();
  }
  if (wait) showWaitView();
  if (!pager_->requestNext(0)) listPageFailed();
}

void TWLSellBaseProductListViewController::startListingWith(std::string filter, std::vector<TWLShopGoods> goods) {
  ++listing_;
  waitingOffset_.reset();
  listingWaits_ = false;
  pager_ = makePager();
  filter_ = std::move(filter);
  listingUser_ = userInfoValue("mobileNo");
  keepingGoods_ = false;
  firstPageOwed_ = false;
  recordsListed_ = goods.size();
  listedGoods_ = goods;
  if (!showsUnpricedGoods()) std::erase_if(goods, [](const TWLShopGoods& item) { return !item.priced; });
  bag_.setGoods(std::move(goods));
  allProductsShown_ = false;
  clearFailure();
}

bool TWLSellBaseProductListViewController::acceptListReply(const XRURLResponse& reply) {
  // The reply is told by the page it asked for (the filter as "simpName", none for the
  // whole list, and the offset), which names the listing that sent it.
  const std::string filter = reply.request.value("simpName");
  const std::string offset = reply.request.value("offset");
  auto sent = std::find_if(sentPages_.begin(), sentPages_.end(), [&](const SentPage& page) {
    return page.filter == filter && page.offset == offset;
  });
  if (sent == sentPages_.end()) return false;
  const bool current = sent->listing == listing_;
  sentPages_.erase(sent);
  if (!current) {
    sendWaitingPage();
    return false;
  }
  return pager_->replyArrived();
}

TWLShopGoodsPage TWLSellBaseProductListViewController::appendPage(const XRURLResponse& reply) {
  clearFailure();
  firstPageOwed_ = false;
  TWLShopGoodsPage page = twlShopGoodsPage(reply.value("data"));
  if (std::exchange(keepingGoods_, false)) {
    // The first page of the listing asked again: its goods replace those shown.
    listedGoods_.clear();
    bag_.setGoods({});
    recordsListed_ = 0;
    allProductsShown_ = false;
  }
  listedGoods_.insert(listedGoods_.end(), page.listed.begin(), page.listed.end());
  bag_.appendGoods(showsUnpricedGoods() ? page.listed : page.goods);
  recordsListed_ += page.records;
  // Before the grid is reloaded: it builds its last row at once, which must find the
  // list ended.
  if (page.isLast) markAllShown();
  return page;
}

void TWLSellBaseProductListViewController::listPageFailed() {
  pageFailed_ = true;
  // Mends a stale state: the footer would go on reading "加载中......" under goods whose
  // next page is no longer on its way. It goes back to how it was built, hidden; a page
  // that comes later shows it again.
  if (loadingMoreLabel_ && loadingMoreLabel_->text() == "加载中......") loadingMoreLabel_->setHidden(true);
  if (!std::exchange(keepingGoods_, false)) return;
  // The listing asked again did not come: the goods shown stay, and with them the end
  // of the list and the paging after them (the new paging starts after those goods).
  if (allProductsShown_) {
    markAllShown();
    if (loadingMoreLabel_) loadingMoreLabel_->setHidden(false);
  }
}

void TWLSellBaseProductListViewController::markAllShown() {
  allProductsShown_ = true;
  pager_->setLast();
  if (loadingMoreLabel_) loadingMoreLabel_->setText("商品已全部显示");
}

void TWLSellBaseProductListViewController::goodsDeleted(const std::string& goodId) {
  std::erase_if(listedGoods_, [&](const TWLShopGoods& goods) { return goods.goodId == goodId; });
  if (bag_.eraseGoods(goodId) && recordsListed_ > 0) --recordsListed_;
}

void TWLSellBaseProductListViewController::lastRowBuilt() {
  if (allProductsShown_) return;
  // Until a reply comes (every reply of these lists switches it off).
  kit::setNetworkActivityVisible(true);
  auto weak = weakAs<TWLSellBaseProductListViewController>();
  pager_->lastRowShown([weak] {
    auto self = weak.lock();
    return self ? static_cast<int>(self->recordsListed_) : 0;
  });
}

}  // namespace tarnwel
