#include "stock/standins/JQMarketStandIns.h"

#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "stock/foundation/JQStockMarketCenter.h"

namespace stock {

void JQMarketStandInScreen::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::white(0.96));
  auto label = kit::Label::make({0, 0, view()->bounds().width(), 30}, title());
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setTextColor(kit::Color::white(0.6));
  label->setCenter({view()->bounds().width() / 2, view()->bounds().height() / 2});
  view()->addSubview(label);
}

std::shared_ptr<kit::Screen> JQWfdSelectorWireframe::pushWfdSelectorWithStock(const JQStock& stock,
                                                                             kit::NavigationStack& navigation) {
  JQStockMarketCenter::shareInstance().addStockWithMarket(stock.stockMarket, stock.stockCode);
  auto screen = std::make_shared<JQMarketStandInScreen>("JQWfdSelectorWireframe", stock);
  screen->setTitle("选择方案");
  navigation.push(screen, true);
  return screen;
}

}  // namespace stock
