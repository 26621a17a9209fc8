#pragma once
// The shop tab's screen: the shop banner announced by the payment service
// ("SelectPublicPic" with the empty flag: its pictures of status "4"), the fixed
// introduction picture, a search bar in the top bar that opens another user's shop by
// its id, and the right menu to the user's own goods list. The bottom menu appends one
// new instance to the shop tab's stack at every visit; the left button pops it.
#include "kit/ui/SearchBar.h"
#include "tarnwel/controls/KKScrollView.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"
#include "tarnwel/shop/TWLSellGoodsViews.h"
#include "tarnwel/tools/TWLMenuTables.h"

namespace tarnwel {

class TWLSellMainViewController final : public TWLBottomMenuBaseViewController, public kit::SearchBarDelegate {
public:
  TWLSellMainViewController();

  const std::shared_ptr<kit::SearchBar>& searchBar() const { return searchBar_; }
  const std::shared_ptr<KKScrollView>& bannerScrollView() const { return bannerScrollView_; }

  void searchBannerImage();
  void rightMenuClicked() override;
  void cancelSearch();
  void searchBarSearchButtonClicked(kit::SearchBar& bar) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<kit::SearchBar> searchBar_;
  std::shared_ptr<KKScrollView> bannerScrollView_;
  std::shared_ptr<TWLShopPictureLoader> pictures_ = TWLShopPictureLoader::make();
};

}  // namespace tarnwel
