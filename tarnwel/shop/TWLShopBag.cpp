/*
 * Reads goods lists, counts what is chosen and sums it up. twlShopGoodsPage runs each record
 * through twlShopGoods. The bag holds the listed goods and, apart from them, a map of quantities
 * by id; prices are looked up in the list whenever a total is needed. add goes through canAdd, so
 * both limits are checked before a piece goes in. chosen() joins list and map into the pairs that
 * TWLShopCheckout copies into rows, which then change without touching the bag.
 */
#include "tarnwel/shop/TWLShopBag.h"
#include "kit/core/Json.h"

#include "kit/core/Text.h"
#include "kit/core/JsonValue.h"
#include "kit/core/Log.h"
#include "tarnwel/service/TextNumbers.h"

#include <algorithm>

namespace tarnwel {

std::optional<TWLShopGoods> twlShopGoods(const nlohmann::json& record) {
  if (!record.is_object()) return std::nullopt;
  auto text = [&](const char* key) { return kit::jsonvalue::string(record, key); };
  TWLShopGoods goods{text("goodid"), text("goodname"), 0, text("goodpic")};
  std::optional<int64_t> price = parseYuanToFen(text("price"));
  if (goods.goodId.empty() || !price || *price < 0) return std::nullopt;
  goods.priceFen = *price;
  goods.priceText = text("price");
  return goods;
}

TWLShopGoodsPage twlShopGoodsPage(std::string_view data) {
  TWLShopGoodsPage page;
  nlohmann::json json = kit::parseJson(data).value_or(nlohmann::json());
  if (!json.is_object()) return page;
  if (auto list = json.find("listGoods"); list != json.end() && list->is_array()) {
    // Counts every record, readable or not. Of three records, one sound, one with an id but no
    // valid price and one without an id, records is 3, listed gets 2 and goods 1.
    page.records = list->size();
    for (const auto& record : *list) {
      if (std::optional<TWLShopGoods> goods = twlShopGoods(record)) {
        // The copy comes first: after the move in the next line the texts of goods can no longer
        // be relied on.
        page.listed.push_back(*goods);
        page.goods.push_back(std::move(*goods));
        continue;
      }
      // A record without an id could be neither opened, bought nor removed, and one whose
      // price is no exact amount of yuan would be sold at a price it does not state: such
      // a record is left out of the goods, and the log says which one. One with an id is
      // still listed for its owner, unpriced.
      const std::string id = record.is_object() ? kit::jsonvalue::string(record, "goodid") : std::string();
      const std::string price = record.is_object() ? kit::jsonvalue::string(record, "price") : std::string();
      kit::logLine("goods record left out: goodid \"" + id + "\", price \"" + price + "\"");
      if (!id.empty()) {
        TWLShopGoods unpriced{id, kit::jsonvalue::string(record, "goodname"), 0,
                              kit::jsonvalue::string(record, "goodpic"), price};
        unpriced.priced = false;
        page.listed.push_back(std::move(unpriced));
      }
    }
  }
  if (auto summary = json.find("goodSummary"); summary != json.end() && summary->is_object()) {
    page.isLast = kit::jsonvalue::string(*summary, "isLast") == "1";
  }
  return page;
}

std::string twlShopYuan(int64_t fen) { return formatFenAsYuan(fen); }

std::string twlShopDescription(const std::string& name) {
  std::optional<std::u16string> units = kit::utf8ToUtf16(name);
  if (!units || units->size() <= 10) return name;
  // Nine letters, an emoji of two units and one more letter make 12 units: the first 10 end in
  // half the emoji, so that half is dropped and the nine letters and "..." remain.
  std::u16string head = units->substr(0, 10);
  // A character outside the basic plane is not cut in half.
  if (!head.empty() && head.back() >= 0xD800 && head.back() <= 0xDBFF) head.pop_back();
  return kit::utf16ToUtf8(head).value_or(std::string()) + "...";
}

// ---- The bag.

void TWLShopBag::setGoods(std::vector<TWLShopGoods> goods) {
  // Quantities carry over by id: a bag with 2 of A and 1 of B, given a list of A and C, keeps only
  // the 2 of A. Kept pieces count at the new list's price, since quantities_ holds none.
  goods_ = std::move(goods);
  std::map<std::string, int> kept;
  for (const auto& item : goods_) {
    if (auto it = quantities_.find(item.goodId); it != quantities_.end()) kept.insert(*it);
  }
  quantities_ = std::move(kept);
}

void TWLShopBag::appendGoods(const std::vector<TWLShopGoods>& goods) {
  goods_.insert(goods_.end(), goods.begin(), goods.end());
}

bool TWLShopBag::eraseGoods(const std::string& goodId) {
  auto it = std::find_if(goods_.begin(), goods_.end(), [&](const TWLShopGoods& g) { return g.goodId == goodId; });
  if (it == goods_.end()) return false;
  goods_.erase(it);
  // Another listed item with the same id still needs the quantity, so it goes only with the last
  // of them.
  if (!find(goodId)) quantities_.erase(goodId);
  return true;
}

// When an id is listed twice the first item answers, and its price counts. The pointer leads into
// goods_ and must not be kept across setGoods, appendGoods or eraseGoods.
const TWLShopGoods* TWLShopBag::find(const std::string& goodId) const {
  auto it = std::find_if(goods_.begin(), goods_.end(), [&](const TWLShopGoods& g) { return g.goodId == goodId; });
  return it == goods_.end() ? nullptr : &*it;
}

TWLShopRefusal TWLShopBag::canAdd(const std::string& goodId) const {
  const TWLShopGoods* goods = find(goodId);
  if (!goods) return TWLShopRefusal::Kinds;
  // Only a new kind meets this limit: with 5 kinds in the bag, another piece of one of them still
  // passes.
  if (quantity(goodId) == 0 && kinds() >= kTWLMaxCountOfProductType) return TWLShopRefusal::Kinds;
  // A total equal to the limit is allowed: 99999000 fen plus 999 passes, plus 1000 is refused.
  if (totalFen() + goods->priceFen > kTWLMaxProductPriceTotalFen) return TWLShopRefusal::Total;
  return TWLShopRefusal::None;
}

bool TWLShopBag::add(const std::string& goodId) {
  if (canAdd(goodId) != TWLShopRefusal::None) return false;
  ++quantities_[goodId];
  return true;
}

bool TWLShopBag::remove(const std::string& goodId) {
  auto it = quantities_.find(goodId);
  if (it == quantities_.end() || !find(goodId)) return false;
  // An entry that reaches 0 is erased, because kinds() takes the size of the map as the number of
  // kinds in the bag.
  if (--it->second == 0) quantities_.erase(it);
  return true;
}

int TWLShopBag::quantity(const std::string& goodId) const {
  auto it = quantities_.find(goodId);
  return it == quantities_.end() ? 0 : it->second;
}

int64_t TWLShopBag::totalFen() const {
  int64_t total = 0;
  for (const auto& [id, count] : quantities_) {
    if (const TWLShopGoods* goods = find(id)) total += goods->priceFen * count;
  }
  return total;
}

int TWLShopBag::pieces() const {
  int count = 0;
  for (const auto& entry : quantities_) count += entry.second;
  return count;
}

int TWLShopBag::kinds() const { return static_cast<int>(quantities_.size()); }

std::vector<std::pair<TWLShopGoods, int>> TWLShopBag::chosen() const {
  std::vector<std::pair<TWLShopGoods, int>> list;
  // Walks the list and not the map, whose keys sort as text ("10" before "9"), to keep the display
  // order.
  for (const auto& goods : goods_) {
    // The same id listed twice is chosen once, at its first place.
    if (int count = quantity(goods.goodId);
        count > 0 && std::none_of(list.begin(), list.end(), [&](const auto& e) { return e.first.goodId == goods.goodId; }))
      list.emplace_back(goods, count);
  }
  return list;
}

// ---- The checkout.

TWLShopCheckout::TWLShopCheckout(const std::vector<std::pair<TWLShopGoods, int>>& chosen) {
  for (const auto& [goods, count] : chosen) rows_.push_back(Row{goods, count, true});
}

bool TWLShopCheckout::increase(size_t row) {
  // No upper limit is checked here; overLimit() tells afterwards whether the total is too high.
  if (row >= rows_.size() || !rows_[row].selected) return false;
  ++rows_[row].quantity;
  return true;
}

bool TWLShopCheckout::decrease(size_t row) {
  // A row brought to 0 stays in rows_, unlike an entry of the bag, so the indexes of the other
  // rows do not shift.
  if (row >= rows_.size() || !rows_[row].selected || rows_[row].quantity <= 0) return false;
  --rows_[row].quantity;
  return true;
}

bool TWLShopCheckout::toggle(size_t row) {
  if (row >= rows_.size()) return false;
  // The quantity is kept while a row is deselected, so a second toggle brings the same pieces back
  // into the totals.
  rows_[row].selected = !rows_[row].selected;
  return true;
}

int64_t TWLShopCheckout::totalFen() const {
  int64_t total = 0;
  for (const Row& row : rows_) {
    if (row.selected) total += row.goods.priceFen * row.quantity;
  }
  return total;
}

int TWLShopCheckout::pieces() const {
  int count = 0;
  for (const Row& row : rows_) {
    if (row.selected) count += row.quantity;
  }
  return count;
}

std::string TWLShopCheckout::description() const {
  // Named by goods that are bought: a selected row brought to 0 pieces is not one, so
  // the first selected row that counts a piece names the order (a deselected first
  // row, too, gives way to the next).
  for (const Row& row : rows_) {
    if (row.selected && row.quantity > 0) return twlShopDescription(row.goods.name);
  }
  return std::string();
}

}  // namespace tarnwel
