/*
 * Builds the shop screen once in viewDidLoad and fills its banner from a service reply. Loading
 * ends by asking for the public pictures; the reply comes back through twlNetworkResponse, which
 * picks out the usable addresses and hands them to the banner. The banner then calls imageLoader
 * for its pages, and that goes through the shared picture loader. The search bar and the right
 * menu lead away by pushing further screens on the navigation stack.
 */
#include "tarnwel/shop/TWLSellMainViewController.h"
#include "kit/core/Json.h"

#include "kit/core/JsonValue.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/shop/TWLSellBagListViewController.h"

#include <nlohmann/json.hpp>

namespace tarnwel {

namespace {

constexpr kit::Color kSmvRed = kit::Color::rgb(250, 88, 80);

}  // namespace

TWLSellMainViewController::TWLSellMainViewController() {
  setModuleName("Sell");
  setRightMenuImageName("shop_top_mine");
  setSelectedBottomMenuIndex(kTWLBottomMenuSell);
}

void TWLSellMainViewController::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  if (bottomMenuView()) bottomMenuView()->setHidden(false);
  if (backButton()) {
    backButton()->setImage("shop_top_category");
    backButton()->setImage("shop_top_category", kit::ControlState::Highlighted);
  }
  if (topBarView()) {
    topBarView()->setBackgroundPattern("");
    topBarView()->setBackgroundColor(kSmvRed);
  }
  if (separationTopBarLineView()) separationTopBarLineView()->setBackgroundColor(kit::Color::clear());

  searchBar_ = kit::SearchBar::make({50, 25, screen.width - 100, 30});
  searchBar_->setPlaceholder("寻找微店（输入微店ID）");
  searchBar_->setBackgroundColor(kSmvRed);
  searchBar_->setCornerRadius(4);
  searchBar_->setClipsToBounds(true);
  searchBar_->setBorderWidth(8);
  searchBar_->setBorderColor(kit::Color::white());
  searchBar_->setDelegate(weakAs<kit::SearchBarDelegate>());
  if (topBarView()) topBarView()->addSubview(searchBar_);

  // The recogniser and the banner's loader are kept by views this screen owns, so both capture it
  // weakly; a strong capture would keep the screen alive through its own views.
  auto weak = weakAs<TWLSellMainViewController>();
  auto tap = kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto self = weak.lock()) self->cancelSearch();
  });
  // The recogniser covers the whole view, so it must let touches through to the controls beneath
  // it; it only puts the keyboard away.
  tap->setCancelsTouchesInView(false);
  view()->addGestureRecognizer(tap);

  // The banner starts one point under the top bar's lower edge. Without a top bar the edge counts
  // as 64, so the banner runs from 63 to 163.
  const double bannerY = (topBarView() ? topBarView()->frame().maxY() : 64) - 1;
  bannerScrollView_ = KKScrollView::make({0, bannerY, screen.width, 100}, std::nullopt, true, "shop_banner_default");
  // Each page keeps the banner's default picture while its own loads, and where it fails.
  bannerScrollView_->imageLoader = [weak](kit::ImageView& page, const std::string& address) {
    auto self = weak.lock();
    if (!self || address.empty() || !self->bannerScrollView_) return;
    // The loader takes shared ownership of a view, while the banner passes a plain reference, so
    // the page's own shared pointer is recovered first.
    auto shared = std::dynamic_pointer_cast<kit::ImageView>(page.shared_from_this());
    self->pictures_->load(shared, address, self->bannerScrollView_->defaultImageName());
  };
  view()->addSubview(bannerScrollView_);

  const double introY = bannerScrollView_->frame().maxY();
  const double bottom = screen.height - 49.5;
  // The introduction fills what is left above the bottom 49.5 points and scrolls its 405 high
  // picture. The lower bound of 0 keeps a short screen from giving a negative height.
  auto intro = kit::ScrollView::make({0, introY, screen.width, std::max(0.0, bottom - introY)});
  intro->setShowsVerticalScrollIndicator(false);
  intro->addSubview(kit::ImageView::make({0, 0, screen.width, 405}, "shop_pic"));
  intro->setContentSize({screen.width, 405});
  view()->addSubview(intro);
  // The banner and the introduction were added after the bottom menu, so the menu has to be raised
  // above them again.
  if (bottomMenuView()) view()->bringSubviewToFront(*bottomMenuView());

  // Comes last because a reply is dropped while there is no banner to fill.
  searchBannerImage();
}

void TWLSellMainViewController::searchBannerImage() {
  showWaitView();
  interface().selectPublicPic("");
}

void TWLSellMainViewController::rightMenuClicked() {
  if (auto stack = navigationStack()) stack->push(std::make_shared<TWLSellProductListViewController>(), true);
}

void TWLSellMainViewController::cancelSearch() {
  if (searchBar_) searchBar_->textField()->resignFirstResponder();
}

void TWLSellMainViewController::searchBarSearchButtonClicked(kit::SearchBar& bar) {
  auto stack = navigationStack();
  if (!stack) return;
  // The service decides whether the id names a shop.
  auto shop = std::make_shared<TWLSellSearchProductListViewController>();
  shop->setShopID(bar.text());
  stack->push(shop, true);
}

void TWLSellMainViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  // Checked before the purpose, so a failed reply to any request of this screen shows its
  // description, if it has one, and leaves the banner as it was.
  if (!respOK()) {
    if (!respDesc().empty()) showToast(respDesc());
    return;
  }
  if (purpose != "SelectPublicPic" || !bannerScrollView_) return;
  std::vector<std::string> pictures;
  // The data field is itself JSON text. If it does not parse, the value becomes null, fails the
  // object check below and yields no pictures.
  nlohmann::json data = kit::parseJson(reply.value("data")).value_or(nlohmann::json());
  if (data.is_object() && data.contains("listGoods") && data["listGoods"].is_array()) {
    for (const auto& record : data["listGoods"]) {
      if (kit::jsonvalue::string(record, "goodstatus") != "4") continue;
      if (std::optional<std::string> picture = kit::jsonvalue::text(kit::jsonvalue::field(record, "goodpic")))
        pictures.push_back(*picture);
    }
  }
  bannerScrollView_->setImagesArray(std::move(pictures));
  bannerScrollView_->refreshScrollView();
}

}  // namespace tarnwel
