#pragma once
// The base of the shop's goods lists (the own shop, another shop, the management
// list): the grid of two tiles a row under the top bar, the loading-more footer, the
// welcome picture of an empty shop and the one-time guide overlay, and the listing
// itself. A listing is one filter asked page by page through TWLPagedList: one
// request at a time, each page asked with the listing's own filter. Each page request
// is kept with the listing that sent it, and a reply is matched to its request by the
// page it asked for: the reply of an earlier listing (a search or a reload started
// while a page was on its way) is dropped, whenever it comes. A listing that would ask
// for the very page an earlier one is still waiting for asks once that reply is in.
// The listing shown asked again (the same filter, for the same user) keeps its goods
// until its first page has come and replaces them; a first page that does not come
// leaves the goods, the end of the list and the paging after them as they were. A list
// may start afresh instead (keepsGoodsWhenAskedAgain), and a listing of another filter
// or for another user never shows the earlier goods.
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "tarnwel/controls/TWLPagedList.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"
#include "tarnwel/shop/TWLSellGoodsViews.h"
#include "tarnwel/shop/TWLShopBag.h"
#include "tarnwel/tools/TWLMenuTables.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwel {

class XRURLResponse;

class TWLSellBaseProductListViewController : public TWLBottomMenuBaseViewController,
                                             public kit::TableDataSource,
                                             public kit::TableDelegate {
public:
  static constexpr double kRowHeight = 180;

  bool allProductsShown() const { return allProductsShown_; }
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<kit::Label>& loadingMoreLabel() const { return loadingMoreLabel_; }
  const std::shared_ptr<kit::ImageView>& welcomeImageView() const { return welcomeImageView_; }
  const std::shared_ptr<kit::View>& coverView() const { return coverView_; }
  // The goods listed and, in the lists with a bag, the choice.
  const TWLShopBag& bag() const { return bag_; }
  // Every goods the service listed, those without a readable price too (the bag of a
  // list that sells holds only priced goods).
  const std::vector<TWLShopGoods>& listedGoods() const { return listedGoods_; }
  const TWLPagedList& pager() const { return *pager_; }
  const std::string& listingFilter() const { return filter_; }
  int cellCount() const { return (tileCount() + 1) / 2; }

  // Logs "count:" and the number of tiles.
  int numberOfRows(kit::TableView&, int) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return kRowHeight; }
  // A grid row only holds its two tiles, which take the taps: the row itself opens nothing.
  bool canSelectRow(kit::TableView&, kit::IndexPath) override { return false; }
  void willDisplayCell(kit::TableView&, kit::TableCell& cell, kit::IndexPath) override;

protected:
  TWLSellBaseProductListViewController();
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void addBottomMore();
  void showWelcome();
  void showCoverView();
  // A goods reported to the base itself: only logged (the lists handle their tiles).
  void didSelectProductByProductId(const std::string& goodId);

  // A new listing: forgets the goods listed and the paging, then asks the first page.
  // The listing shown asked again keeps its goods until its first page replaces them
  // (where keepsGoodsWhenAskedAgain says so).
  void startListing(std::string filter, bool wait);
  // Whether the listing shown, asked again, keeps its goods until the first page has
  // come; otherwise they go as it is asked.
  virtual bool keepsGoodsWhenAskedAgain() const { return true; }
  // The listing's first page was asked and did not come (refused, lost or not sent),
  // and none is on its way since: the goods shown, if any, are those from before.
  bool firstPageFailed() const { return firstPageOwed_ && pageFailed_; }
  // A listing whose first goods are already here: paging goes on after them.
  void startListingWith(std::string filter, std::vector<TWLShopGoods> goods);
  // Sends the page from the offset for the filter; answers whether it went out.
  virtual bool sendPage(int offset, const std::string& filter) = 0;
  // A list reply: false when it belongs to an earlier listing or to no request of this
  // screen; otherwise true (the caller reads respOK and the page).
  bool acceptListReply(const XRURLResponse& reply);
  // The page of an accepted successful reply, its goods appended and, when it was the
  // last, every goods shown (before the grid is reloaded).
  TWLShopGoodsPage appendPage(const XRURLResponse& reply);
  // A page that did not come (refused, lost or not sent; the caller has said so): the
  // footer goes back to its idle state, hidden, instead of reading "加载中......" for a
  // page nobody is loading. The paging stays armed: the next build of the last row, or
  // the next listing, asks again.
  void listPageFailed();
  // The last page asked for did not come, and none is on its way since.
  bool pageFailed() const { return pageFailed_; }
  // The grid built its last row: the next page follows, unless one is on its way.
  void lastRowBuilt();
  void markAllShown();
  // A goods the service deleted: its tile goes, and the next page starts one record
  // earlier, since the service's list moved up by one.
  void goodsDeleted(const std::string& goodId);
  // The grid shows goods without a readable price too (the owner's management list,
  // where they are changed or removed); the lists that sell leave them out.
  virtual bool showsUnpricedGoods() const { return false; }
  // Tiles of the grid: the goods, plus the add tile in the management list.
  virtual int tileCount() const { return static_cast<int>(bag_.goods().size()); }

  TWLShopBag bag_;
  std::vector<TWLShopGoods> listedGoods_;
  // Records the service has listed so far, unreadable ones too: the next page starts after
  // them, so a record left out is not asked for again.
  size_t recordsListed_ = 0;
  std::shared_ptr<TWLShopPictureLoader> pictures_ = TWLShopPictureLoader::make();
  bool allProductsShown_ = false;
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::Label> loadingMoreLabel_;
  std::shared_ptr<kit::ImageView> welcomeImageView_;
  std::shared_ptr<kit::View> coverView_;

private:
  std::unique_ptr<TWLPagedList> makePager();
  // Sends the page of the listing and keeps it with the listing; or holds it while an
  // earlier listing's request for the same page is on its way.
  bool sendTagged(int offset);
  bool pageOnItsWay(const std::string& filter, int offset) const;
  // The held page, once no earlier request for it is on its way.
  void sendWaitingPage();
  // A new listing started or a page came: no failure stands.
  void clearFailure() { pageFailed_ = false; }
  std::unique_ptr<TWLPagedList> pager_;
  std::string filter_;
  // A page request on its way: the listing that sent it and the page it asked for.
  struct SentPage {
    int listing;
    std::string filter;
    std::string offset;
  };
  std::vector<SentPage> sentPages_;
  // The listing shown; each new one takes the next number.
  int listing_ = 0;
  // The page held back for an earlier listing's request for the same page.
  std::optional<int> waitingOffset_;
  // The listing's first page is asked under the wait view.
  bool listingWaits_ = false;
  bool pageFailed_ = false;
  // The user signed in when the listing started: whose goods it lists.
  std::string listingUser_;
  // The goods shown stay until the first page of the listing asked again has come.
  bool keepingGoods_ = false;
  // The listing's first page has not come yet.
  bool firstPageOwed_ = false;
};

}  // namespace tarnwel
