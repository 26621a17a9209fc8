#include "tarnwel/shop/TWLSellProductEditListViewController.h"

#include "kit/device/DeviceServices.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLTool.h"

#include <algorithm>

namespace tarnwel {

TWLSellProductEditListViewController::TWLSellProductEditListViewController() {
  setRightMenuText("完成");
  deletion_.keepUnder(kTWLGoodsList);
  // The listing shows the goods afresh; what a kept write became is judged against the
  // whole list, which the listing's first page is not.
  deletion_.reload = [this] {
    reloadListing();
    return lookUp_.start();
  };
  lookUp_.onLoaded = [this](const std::vector<TWLShopGoods>& goods) {
    const size_t keptBefore = TWLKeptWrites::of(kTWLGoodsList).size();
    const bool asked = deletion_.awaitingList();
    deletion_.listLoaded([&](const TWLKeptWrite& kept) { return twlGoodsListShows(goods, kept); });
    // A write settled by this reading (found done, or no longer arriving) while the
    // listing was not asked with it: the listing shows the goods afresh.
    if (!asked && TWLKeptWrites::of(kTWLGoodsList).size() != keptBefore) {
      TWLTool::saveProductListChanged(true);
      reloadListing();
    } else if (firstPageFailed()) {
      // The grid still shows the goods from before a reload that did not come: the
      // service answers again, so the listing is asked again to show what it holds.
      reloadListing();
    }
  };
  lookUp_.onFailed = [this] { deletion_.listAnswered(false); };
}

void TWLSellProductEditListViewController::viewDidLoad() {
  TWLSellBaseProductListViewController::viewDidLoad();
  if (backButton()) backButton()->setHidden(true);
  TWLTool::saveProductEditListChanged(false);
  // The goods the list had loaded, shown at once; paging goes on with its filter.
  const bool shown = allProductsShown_;
  startListingWith(isSearch_ ? searchText_ : std::string(), productList_);
  loadingMoreLabel_->setHidden(false);
  if (shown) markAllShown();
  tableView_->reloadData();
}

void TWLSellProductEditListViewController::viewWillAppear(bool animated) {
  TWLSellBaseProductListViewController::viewWillAppear(animated);
  // A write of the list left not known (a save of the editor, a deletion, before a
  // restart too) is looked up: what the list shows settles it, and the list is asked
  // again once it can no longer arrive.
  if (!TWLKeptWrites::of(kTWLGoodsList).empty() && !lookUp_.running()) lookUp_.start();
  if (!loaded_) {
    loaded_ = true;
    return;
  }
  if (productUpdated_) {
    productUpdated_ = false;
    reloadListing();
  } else if (TWLTool::productEditListChanged()) {
    isSearch_ = false;
    loadingMoreLabel_->setText("加载中......");
    startListing("", false);
  } else if (firstPageFailed()) {
    // A reload that did not come (the goods shown are from before it): asked again.
    reloadListing();
  }
}

void TWLSellProductEditListViewController::reloadListing() {
  // Every page again, the listing's filter kept, the paging and its label reset.
  loadingMoreLabel_->setText("加载中......");
  startListing(isSearch_ ? searchText_ : std::string(), false);
}

bool TWLSellProductEditListViewController::sendPage(int offset, const std::string& filter) {
  if (filter.empty()) return interface().getProductList("", std::to_string(offset), "0");
  return interface().fetchProductListByName(filter, "1", std::to_string(offset));
}

void TWLSellProductEditListViewController::rightMenuClicked() {
  if (auto stack = navigationStack()) stack->pop(true);
}

std::shared_ptr<kit::TableCell> TWLSellProductEditListViewController::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = TWLSellViewCell::make(1);
  const auto& goods = bag_.goods();
  const size_t first = static_cast<size_t>(path.row) * 2;
  for (size_t side = 0; side < 2; ++side) {
    auto tile = std::static_pointer_cast<TWLSellProductEditView>(side == 0 ? cell->leftProductView()
                                                                           : cell->rightProductView());
    const size_t entry = first + side;
    tile->setDelegate(weakAs<TWLSellProductEditDelegate>());
    if (entry == 0) {
      tile->productImageView()->setImage("sell_product_add");
      tile->productImageView()->setContentMode(kit::ContentMode::Center);
      tile->setCellForAddProduct(true);
      tile->hideEditMenu();
      continue;
    }
    if (entry > goods.size()) {
      // The last row's right tile of an odd count: no texts, no picture, and its name,
      // price and picture hidden.
      tile->productNameLabel()->setText("");
      tile->productPriceLabel()->setText("");
      tile->productNameLabel()->setHidden(true);
      tile->productPriceLabel()->setHidden(true);
      tile->productImageView()->setHidden(true);
      continue;
    }
    const TWLShopGoods& item = goods[entry - 1];
    tile->setGoodId(item.goodId);
    tile->productNameLabel()->setText(item.name);
    // A price that is no exact amount of yuan is shown as it reads as a number.
    tile->productPriceLabel()->setText("¥ " + (item.priced ? twlShopYuan(item.priceFen)
                                                           : twoDecimalsOfNumberText(item.priceText)));
    pictures_->load(tile->productImageView(), item.picture);
    tile->showEditMenu();
  }
  if (path.row + 1 == cellCount()) lastRowBuilt();
  return cell;
}

void TWLSellProductEditListViewController::didSelectProductByProductId(const std::string& goodId,
                                                                      const std::string& mode) {
  selectedProductId_ = goodId;
  auto stack = navigationStack();
  if (mode == "2") {
    auto sheet = kit::ActionSheet::make("删除商品");
    auto weak = weakAs<TWLSellProductEditListViewController>();
    sheet->addButton("确定", kit::DialogButtonStyle::Default, [weak] {
      if (auto self = weak.lock()) self->deleteSelected();
    });
    sheet->setDestructiveButtonIndex(sheet->addButton("取消", kit::DialogButtonStyle::Cancel));
    sheet->show();
    return;
  }
  if (!stack) return;
  auto editor = std::make_shared<TWLSellProductEditViewController>();
  if (mode == "0") {
    // Edit marks stand only on tiles of this list's records, so the goods is always
    // found; were it not, an editor in change mode would have no goods to change and
    // its save would name none, so nothing opens.
    const TWLShopGoods* goods = bag_.find(goodId);
    if (!goods) return;
    editor->setEditMode("0");
    editor->setProduct(*goods);
    editor->setProductListDelegate(weakAs<TWLSellProductListDelegate>());
  }
  stack->push(editor, false);
}

void TWLSellProductEditListViewController::deleteSelected() {
  const std::string goodId = selectedProductId_;
  const std::string item = twlGoodsDeleteItem(goodId);
  auto go = deletion_.whileAlive([this, goodId, item] {
    deletion_.sending(item, "delete");
    // Not sent (no network, which the request front has said): nothing to keep.
    if (!interface().deleteGood(goodId)) deletion_.settled(item);
  });
  // Deletions of other goods never make a second copy of anything: with only deletions
  // of other goods kept, this one goes at once. While a save or a change of the list, or
  // a deletion of these goods, is not known the whole list is looked up first: these
  // goods deleted already would be refused, and told as a failure.
  const std::vector<TWLKeptWrite> kept = TWLKeptWrites::of(kTWLGoodsList);
  if (std::all_of(kept.begin(), kept.end(),
                  [&](const TWLKeptWrite& k) { return k.item.starts_with("del:") && k.item != item; })) {
    go();
    return;
  }
  deletion_.before(item, std::move(go));
}

void TWLSellProductEditListViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  kit::setNetworkActivityVisible(false);  // whatever the reply
  if (purpose == "DeleteGood") {
    const std::string item = twlGoodsDeleteItem(reply.request.value("goodId"));
    if (twlReplyLost(reply)) {
      // The goods may be gone or not: both lists show the goods as the service has them,
      // this one at once, and the person is told it is not known.
      TWLTool::saveProductListChanged(true);
      deletion_.lost();
      return;
    }
    deletion_.settled(item);
    if (!respOK()) {
      showToast("删除商品失败！" + respDesc());
      return;
    }
    TWLTool::saveProductListChanged(true);
    showToast("删除商品成功！");
    // The goods this deletion was sent for: a later tap on another tile's mark, or another
    // deletion on its way, names other goods.
    goodsDeleted(reply.request.value("goodId"));
    tableView_->reloadData();
    return;
  }
  if (purpose != "GetGoodsList" && purpose != "SelectGoodLikeName") return;
  if (!acceptListReply(reply)) return;
  if (!respOK()) {
    showToast("获取商品列表失败！" + respDesc());
    listPageFailed();
    return;
  }
  TWLTool::saveProductEditListChanged(false);
  TWLShopGoodsPage page = appendPage(reply);
  if (!page.goods.empty()) loadingMoreLabel_->setHidden(false);
  tableView_->reloadData();
}

}  // namespace tarnwel
