#pragma once
// "便民服务", the convenience-service menu of the older home: the shared service list as
// tiles, three to a row, 9 to a page (12 on a 4-inch screen) on horizontal pages with
// page dots under them. It first asks whether the partner stock entry is allowed
// ("WhetherAccessToFunction") and leaves the stock tile out when not; a question that
// fails or cannot go out builds no tiles. A tile opens the screen of its page tag; the stock tile asks for the
// user's certification first.
#include "kit/ui/ScrollView.h"
#include "tarnwel/main/TWLPartnerStockEntry.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"
#include "tarnwel/tools/TWLMenuTables.h"

#include <memory>
#include <vector>

namespace kit {
class Button;
class PageControl;
}  // namespace kit

namespace tarnwel {

class TWLServiceViewController final : public TWLBottomMenuBaseViewController, public kit::ScrollDelegate {
public:
  static constexpr int kStockTag = 1052;

  TWLServiceViewController();

  // The partner stock tile may be shown; the opener hands over what it knows.
  bool hasPXHVAuthority() const { return hasPXHVAuthority_; }
  void setHasPXHVAuthority(bool authority) { hasPXHVAuthority_ = authority; }

  // The tiles per page: 12 on a screen 568 points high, else 9.
  static int tilesPerPage();

  const std::vector<TWLMenuEntry>& servicMenuList() const { return servicMenuList_; }
  const std::shared_ptr<kit::ScrollView>& serviceMenuScrollView() const { return serviceMenuScrollView_; }
  const std::shared_ptr<kit::PageControl>& menuPageControl() const { return menuPageControl_; }
  // The tile buttons in list order; none before the tiles are built.
  const std::vector<std::shared_ptr<kit::Button>>& tileButtons() const { return tileButtons_; }
  const TWLPartnerStockEntry& partnerEntry() const { return partnerEntry_; }

  // Builds the tiles once; the stock tile only while the stock entry is allowed.
  void showServiceMenu();
  void backToParent() override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  void scrollViewDidScroll(kit::ScrollView& scroll) override;
  void scrollViewDidEndScrollingAnimation(kit::ScrollView& scroll) override;

protected:
  void viewDidLoad() override;
  void navigateToPageTag(int tag) override;

private:
  void buildTiles(bool withStockTile);

  bool hasPXHVAuthority_ = false;
  std::vector<TWLMenuEntry> servicMenuList_;
  std::shared_ptr<kit::ScrollView> serviceMenuScrollView_;
  std::shared_ptr<kit::PageControl> menuPageControl_;
  std::vector<std::shared_ptr<kit::Button>> tileButtons_;
  TWLPartnerStockEntry partnerEntry_{kTWLServiceMenuAuthenticationAlertTag};
};

}  // namespace tarnwel
