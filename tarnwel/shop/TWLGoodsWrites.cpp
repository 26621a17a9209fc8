/*
 * Judges from the shop's goods list whether a kept save, change or deletion has taken effect, and
 * reads that list page by page. After start(), an accepted reply adds its records and asks for the
 * next page, until the last one hands the whole list to onLoaded. A refused reply, an empty page
 * that is not the last or too many pages ends in fail(), which drops what was gathered. Replies
 * that come while running_ is false are ignored.
 */
#include "tarnwel/shop/TWLGoodsWrites.h"

#include "tarnwel/service/XRURLResponse.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace tarnwel {

namespace {

// Separates a goods item's name from its price in a signature: no typed name holds it.
constexpr char kGoodsSignatureSeparator = '\x1e';

std::string signatureOfGoods(const TWLShopGoods& goods) {
  if (!goods.priced) return {};
  return twlGoodsSignature(goods.name, goods.priceFen);
}

}  // namespace

std::string twlGoodsSignature(const std::string& name, int64_t priceFen) {
  return name + kGoodsSignatureSeparator + twlShopYuan(priceFen);
}

bool twlGoodsListShows(const std::vector<TWLShopGoods>& goods, const TWLKeptWrite& kept) {
  const std::string_view item = kept.item;
  // The three prefixes are four characters long, so "del:17" leaves "17".
  const std::string rest(item.size() > 4 ? item.substr(4) : std::string_view());
  if (item.starts_with("add:"))
    return std::any_of(goods.begin(), goods.end(), [&](const TWLShopGoods& g) { return signatureOfGoods(g) == rest; });
  if (item.starts_with("mod:"))
    return std::any_of(goods.begin(), goods.end(), [&](const TWLShopGoods& g) {
      return g.goodId == rest && signatureOfGoods(g) == kept.detail;
    });
  if (item.starts_with("del:"))
    return std::none_of(goods.begin(), goods.end(), [&](const TWLShopGoods& g) { return g.goodId == rest; });
  return false;
}

bool TWLGoodsLookUp::start() {
  if (running_) return true;
  goods_.clear();
  records_ = 0;
  pages_ = 0;
  running_ = askPage();
  return running_;
}

bool TWLGoodsLookUp::askPage() {
  ++pages_;
  return interface_.getProductList("", std::to_string(records_ + 1), "0");
}

void TWLGoodsLookUp::fail() {
  running_ = false;
  goods_.clear();
  if (onFailed) onFailed();
}

void TWLGoodsLookUp::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose != "GetGoodsList" || !running_) return;
  if (!reply.status || reply.value("respCode") != "0000") return fail();
  TWLShopGoodsPage page = twlShopGoodsPage(reply.value("data"));
  goods_.insert(goods_.end(), page.listed.begin(), page.listed.end());
  // The next offset follows page.records, not the size of goods_: after two pages of 10 records
  // the third request asks from 21.
  records_ += page.records;
  if (page.isLast) {
    running_ = false;
    // The records are moved out and running_ is already false, so onLoaded may call start() again
    // without emptying the list it is reading.
    std::vector<TWLShopGoods> all = std::exchange(goods_, {});
    if (onLoaded) onLoaded(all);
    return;
  }
  // A page that is not the last but brings nothing, or a list past the bound, never ends.
  if (page.records == 0 || pages_ >= kMaxPages) return fail();
  // Not sent: the request front has told this look-up already.
  if (!askPage() && running_) fail();
}

bool TWLGoodsLookUp::twlRequestNotSent(const std::string& purpose, const std::string&) {
  if (purpose != "GetGoodsList") return false;
  if (running_) fail();
  return true;
}

}  // namespace tarnwel
