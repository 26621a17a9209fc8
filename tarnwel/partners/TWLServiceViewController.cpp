/*
 * Shows the service menu as pages of tiles and opens what a tile stands for. The tiles wait for
 * the reply to the access question, because it decides whether the stock tile belongs in the list;
 * they are then built a single time. Each button carries its entry's tag, and navigateToPageTag
 * turns a tag into a screen or an action. The scroll view and the page dots keep each other in
 * step through the scroll callbacks and the dots' change handler.
 */
#include "tarnwel/partners/TWLServiceViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/PageControl.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/main/TWLHomeServerData.h"
#include "tarnwel/partners/TWLPublicPaymentLayout.h"
#include "tarnwel/screen/TWLHomeMainPage.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/tools/TWLTool.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tarnwel {

namespace {

constexpr double kMenuTileWidth = 87;
constexpr double kMenuTileHeight = 108;
// A tile's 87 points plus a gap of 15.
constexpr double kMenuColumnPitch = 102;

// The screens the tiles open, each pushed without animation.
const std::map<int, TWLScreenRole<>>& menuPages() {
  // Built on the first call and kept. Only screens that open without an argument fit in here; tags
  // that need one, or that start something else, are handled in navigateToPageTag's switch.
  static const std::map<int, TWLScreenRole<>> pages = {
      {1001, kTWLScreenShop},
      {1005, kTWLScreenAccountBalance},
      {1006, kTWLScreenCreditCardRepayment},
      {1007, kTWLScreenTransfer},
      {1008, kTWLScreenAlipayRecharge},
      {1009, kTWLScreenFlowCard},
      {1010, kTWLScreenQcoinRecharge},
      {1011, kTWLScreenJDRecharge},
      {1012, kTWLScreenMobileRecharge},
      {1036, kTWLScreenYMXRecharge},
      {1037, kTWLScreenNO1Recharge},
      {1038, kTWLScreenSuningRecharge},
      {1039, kTWLScreenWanMeiDianQuanRecharge},
      {1040, kTWLScreenShiJiTianChengRecharge},
      {1041, kTWLScreenShengDaDianQuanRecharge},
      {1042, kTWLScreenGuangYuBiRecharge},
      {1043, kTWLScreenBoKeBiRecharge},
      {1044, kTWLScreenRefuelRecharge},
      {1046, kTWLScreenPublicPaymentChoose},
      {1047, kTWLScreenShoppingCardRecharge},
      {1048, kTWLScreenGameCoinsRecharge},
      {1049, kTWLScreenWealth},
      {1050, kTWLScreenCreditCardManagement},
      {1051, kTWLScreenBuyMovieTickets},
      // The entries the shared list offers beside the menu's own: what the live home opens.
      {1035, kTWLScreenPersonPayment},
      {5, kTWLScreenUserCenter},
  };
  return pages;
}

}  // namespace

// The list is taken before the access reply is known; buildTiles strikes the stock entry from it
// if need be.
TWLServiceViewController::TWLServiceViewController() : servicMenuList_(TWLTool::fetchServiceMenuList()) {
  setModuleName("Collection");
  setTitleText("便民服务");
  setSelectedBottomMenuIndex(kTWLBottomMenuMain);
}

// Four rows of three on a screen 568 points high, three rows on the others. Both counts are
// multiples of three, which the row counting in buildTiles relies on.
int TWLServiceViewController::tilesPerPage() { return publicpayment::screenSize().height == 568 ? 12 : 9; }

void TWLServiceViewController::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  // Without a network the request layer refuses the question with its alert, and the
  // tiles stay unbuilt.
  interface().whetherAccessToFunction();
}

void TWLServiceViewController::showServiceMenu() { buildTiles(hasPXHVAuthority_); }

void TWLServiceViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  // This reply belongs to the check started by the stock tile, and the partner entry finishes it.
  if (purpose == "WhetherCertification") {
    partnerEntry_.handleCertification(*this, reply);
    return;
  }
  // Once the tiles stand, a further access reply is dropped.
  if (purpose != "WhetherAccessToFunction" || serviceMenuScrollView_) return;
  // A failed question shows its description and builds no tiles: the person leaves by
  // the back button or the bottom menu.
  if (!home::readStockEntryAuthority(*this, reply, hasPXHVAuthority_)) return;
  showServiceMenu();
}

void TWLServiceViewController::buildTiles(bool withStockTile) {
  if (serviceMenuScrollView_) return;
  // The entry goes before anything is counted, so the later tiles close up and the number of pages
  // is right.
  if (!withStockTile) {
    auto stock = std::find_if(servicMenuList_.begin(), servicMenuList_.end(),
                              [](const TWLMenuEntry& entry) { return entry.tag == kStockTag; });
    if (stock != servicMenuList_.end()) servicMenuList_.erase(stock);
  }
  const kit::Size screen = publicpayment::screenSize();
  const bool fourInch = screen.height == 568;
  const int perPage = tilesPerPage();
  const int count = static_cast<int>(servicMenuList_.size());
  // Rounds up so that a partly filled page counts. 28 entries at nine a page give (28 + 8) / 9 = 4
  // pages; at twelve, (28 + 11) / 12 = 3.
  const int pages = (count + perPage - 1) / perPage;
  double rowGap = fourInch ? 5 : 21;
  // The gap falls from 21 to 6 on this short screen. With a height of 480 and the top at 72, 358.5
  // points are left: three rows would end at 366 with the wide gap, but end at 336 with the narrow
  // one.
  if (TWLCommon::screenIsIphone4()) rowGap -= 15;
  const double rowPitch = rowGap + kMenuTileHeight;
  const bool ios7 = TWLCommon::OSVersionIsAtLeastIOS7();
  const double top = ios7 ? 72 : 52;
  // Both systems get the same height, since the 20 points the older one saves at the top are taken
  // off here. For a height of 568 either way gives 446.5.
  const double height = screen.height - top - 49.5 - (ios7 ? 0 : 20);

  serviceMenuScrollView_ = kit::ScrollView::make({0, top, screen.width, height});
  serviceMenuScrollView_->setPagingEnabled(true);
  serviceMenuScrollView_->setShowsHorizontalScrollIndicator(false);
  serviceMenuScrollView_->setBackgroundColor(kit::Color::clear());
  serviceMenuScrollView_->setDelegate(weakAs<kit::ScrollDelegate>());
  // Each page is exactly one screen wide, which paging and the offset sums below depend on.
  serviceMenuScrollView_->setContentSize({screen.width * pages, height});

  // 306 is three column pitches, and the 15 gives back the gap after the last column, leaving 291
  // points of tiles. On a width of 320 that is 29 / 2, cut to 14 so the tiles start on a whole
  // point.
  const double margin = std::floor((screen.width - 306 + 15) / 2);
  auto pagesTo = weakAs<TWLPageNavigation>();
  int row = 0;
  for (int i = 0; i < count; ++i) {
    const TWLMenuEntry& entry = servicMenuList_[static_cast<size_t>(i)];
    const int column = i % 3;
    const int page = i / perPage;
    // The row starts again on each page and otherwise moves on at the first column. With nine a
    // page, tile 9 is row 0 of the second page and tile 12 is row 1.
    if (i % perPage == 0)
      row = 0;
    else if (column == 0)
      ++row;
    auto tile = kit::View::make(
        {screen.width * page + margin + kMenuColumnPitch * column, rowPitch * row, kMenuTileWidth, kMenuTileHeight});
    tile->setBackgroundColor(kit::Color::clear());
    auto button = kit::Button::make({8, 0, 71, 71});
    button->setTag(entry.tag);
    button->setBackgroundImage(kit::ImageRef(entry.image));
    home::setTilePressActions(*button, 0.5, pagesTo);
    tile->addSubview(button);
    tileButtons_.push_back(button);
    auto title = publicpayment::label({0, 79, kMenuTileWidth, 20}, entry.title, 14, kit::Color::rgb(45, 50, 55));
    title->setTextAlignment(kit::TextAlignment::Center);
    tile->addSubview(title);
    serviceMenuScrollView_->addSubview(tile);
  }
  view()->addSubview(serviceMenuScrollView_);

  // The dots lie over the lowest 12 points of the scroll view, so they have to be added after it.
  menuPageControl_ = kit::PageControl::make({0, serviceMenuScrollView_->frame().maxY() - 12, screen.width, 12});
  menuPageControl_->setNumberOfPages(pages);
  menuPageControl_->setCurrentPage(0);
  menuPageControl_->setHidesForSinglePage(true);
  menuPageControl_->setCurrentPageIndicatorTintColor(kit::Color::rgb(76, 81, 91));
  menuPageControl_->setPageIndicatorTintColor(kit::Color::rgb(169, 170, 174));
  menuPageControl_->setDotDiameter(5);
  menuPageControl_->setDotSpacing(5);
  auto weak = weakAs<TWLServiceViewController>();
  // A change made on the dots scrolls to that page with animation. The weak pointer avoids a
  // cycle, as the controller owns the dots.
  menuPageControl_->onChange = [weak](kit::PageControl& dots) {
    auto self = weak.lock();
    if (!self) return;
    kit::ScrollView& scroll = *self->serviceMenuScrollView_;
    scroll.setContentOffset({dots.currentPage() * scroll.frame().width(), scroll.contentOffset().y}, true);
  };
  view()->addSubview(menuPageControl_);
}

void TWLServiceViewController::scrollViewDidScroll(kit::ScrollView& scroll) {
  if (!menuPageControl_ || scroll.frame().width() <= 0) return;
  // The nearest page wins, so the dot changes halfway. On a width of 320, an offset of 150 is
  // still page 0 and 170 is page 1. The width test above keeps the division from meeting zero.
  const int page = static_cast<int>(std::lround(scroll.contentOffset().x / scroll.frame().width()));
  if (page != menuPageControl_->currentPage()) menuPageControl_->setCurrentPage(page);
}

void TWLServiceViewController::scrollViewDidEndScrollingAnimation(kit::ScrollView& scroll) {
  // Sets the dot once more from the final offset when an animated scroll comes to rest.
  scrollViewDidScroll(scroll);
}

void TWLServiceViewController::navigateToPageTag(int tag) {
  auto stack = navigationStack();
  if (!stack) return;
  const TWLScreenRegistry& screens = TWLScreenRegistry::current();
  // The table is asked first, and a tag found there never reaches the switch.
  if (auto page = menuPages().find(tag); page != menuPages().end()) {
    screens.open(*stack, false, page->second);
    return;
  }
  switch (tag) {
    // The two withdrawal tiles share one screen and differ in the type passed to it.
    case 0: screens.open(*stack, false, kTWLScreenWithdrawal, kTWLWithdrawalTypeNormal); break;
    case 1034: screens.open(*stack, false, kTWLScreenWithdrawal, kTWLWithdrawalTypeRealTime); break;
    case 1045: TWLTool::showTipDevelopingView(); break;
    case kStockTag: partnerEntry_.whetherCertification(*this); break;
    // A tag known to neither the table nor the switch does nothing.
    default: break;
  }
}

void TWLServiceViewController::backToParent() {
  // The home screen under the menu comes back on its main page.
  twlSetRootMainPage(true);
  if (auto stack = navigationStack()) stack->popToRoot(true);
}

}  // namespace tarnwel
