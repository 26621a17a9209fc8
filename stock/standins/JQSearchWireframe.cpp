#include "stock/standins/JQSearchWireframe.h"

#include "stock/shell/BundleResourceLoader.h"
#include "stock/shell/JQNavigationController.h"

namespace stock {

std::shared_ptr<JQStockSearchViewController> JQSearchWireframe::presentInViewController(
    kit::Screen& from, std::weak_ptr<JQStockSearchViewControllerDelegate> delegate) {
  auto search = std::dynamic_pointer_cast<JQStockSearchViewController>(
      BundleResourceLoader::shareInstance().loadViewControllerWithId(
          "JQStockSearchViewController", "JQSelectStockViewController", kMarketStocksResources));
  if (!search) return nullptr;
  search->setDelegate(std::move(delegate));
  search->setPresentedFrom(from.weak_from_this());
  std::weak_ptr<JQStockSearchViewController> weak = search;
  search->setCloseBlock([weak] {
    if (auto screen = weak.lock()) screen->cancel();
  });
  auto navigation = std::make_shared<JQNavigationController>();
  navigation->setScreens({search}, false);
  from.present(navigation, true);
  return search;
}

}  // namespace stock
