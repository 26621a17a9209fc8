#include "stock/standins/JQMarketStandIns.h"

#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "stock/foundation/JQStockDBManager.h"

namespace stock {
namespace {

std::shared_ptr<kit::Screen> pushStandIn(kit::NavigationStack& navigation, const std::string& wireframe,
                                         const std::string& title, std::optional<JQStock> stock, bool animated) {
  auto screen = std::make_shared<JQMarketStandInScreen>(wireframe, std::move(stock));
  screen->setTitle(title);
  navigation.push(screen, animated);
  return screen;
}

std::shared_ptr<kit::Screen> pushStandInFrom(kit::Screen& from, const std::string& wireframe, const std::string& title,
                                             bool animated) {
  auto navigation = from.navigationStack();
  if (!navigation) return nullptr;
  return pushStandIn(*navigation, wireframe, title, std::nullopt, animated);
}

}  // namespace

void JQMarketStandInScreen::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::white(0.96));
  auto label = kit::Label::make({0, 0, view()->bounds().width(), 30}, title());
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setTextColor(kit::Color::white(0.6));
  label->setCenter({view()->bounds().width() / 2, view()->bounds().height() / 2});
  view()->addSubview(label);
}

std::shared_ptr<kit::Screen> JQStockDetailWireframe::pushStockDetail(const JQStock& stock,
                                                                     kit::NavigationStack& navigation) {
  JQStockDBManager::sharedInstance().updateViewTime(stock.stockMarket, stock.stockCode);
  return pushStandIn(navigation, "JQStockDetailWireframe", stock.stockName, stock, true);
}

std::shared_ptr<kit::Screen> JQStockIndexDetailWireframe::pushStockIndexDetail(const JQStock& stock,
                                                                               kit::NavigationStack& navigation) {
  return pushStandIn(navigation, "JQStockIndexDetailWireframe", stock.stockName, stock, true);
}

std::shared_ptr<kit::Screen> JQFavListWireframe::presentFavListViewFormViewController(kit::Screen& from, bool animated,
                                                                                    const std::string& title) {
  return pushStandInFrom(from, "JQFavListWireframe", title, animated);
}

}  // namespace stock
