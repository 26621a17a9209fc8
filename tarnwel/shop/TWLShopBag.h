#pragma once
// The shop's money and choice, as pure logic in whole fen: the goods records of a
// list, the bag of a goods list (a quantity per goods id, at most 5 kinds and at most
// 999999.99 yuan in all) and the rows of the checkout (a quantity and a selection mark
// per row). Goods are known by their id text exactly as the service sent it, so an id
// beyond 2^31 or with leading zeros is found like any other; totals are exact sums of
// exact prices.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwel {

// Kinds of goods in one bag, and the highest total of one bag or order in fen.
inline constexpr int kTWLMaxCountOfProductType = 5;
inline constexpr int64_t kTWLMaxProductPriceTotalFen = 99999999;
// The highest unit price and the lowest, in fen.
inline constexpr int64_t kTWLMaxProductPriceFen = 2000000;
inline constexpr int64_t kTWLMinProductPriceFen = 10;
// The shop checkout's service identity.
inline constexpr const char* kTWLShopMerchantId = "0003000001";
inline constexpr const char* kTWLShopProductId = "0000000001";

// One goods record of a list reply.
struct TWLShopGoods {
  std::string goodId;
  std::string name;
  int64_t priceFen = 0;
  std::string picture;  // the picture's address
  std::string priceText{};  // the price as the record gives it, in yuan ("12.5")
  // The price is an exact, non-negative amount of yuan; when not, priceFen is 0 and the
  // goods is shown only to its owner, to be changed or removed, never sold.
  bool priced = true;
};

// A goods record of a reply; nothing without an id or with a price that is not an
// exact, non-negative yuan amount.
std::optional<TWLShopGoods> twlShopGoods(const nlohmann::json& record);

// One page of a goods list reply's data text: its goods (records that cannot be read
// are left out, each with a log line naming its id and price) and whether it is the
// last page. Text that is no JSON is a page
// without goods that is not the last.
struct TWLShopGoodsPage {
  std::vector<TWLShopGoods> goods;
  // Every record with an id, in reply order: the goods, and those without a price
  // (priced false) among them.
  std::vector<TWLShopGoods> listed;
  size_t records = 0;  // records the page came with, the unreadable ones left out of goods too
  bool isLast = false;
};
TWLShopGoodsPage twlShopGoodsPage(std::string_view data);

// Fen as "%.2f" yuan ("12.50").
std::string twlShopYuan(int64_t fen);
// The goods description of an order: a name of 11 or more UTF-16 units cut to its
// first 10 and "...".
std::string twlShopDescription(const std::string& name);

// Why one more piece may not go into the bag.
enum class TWLShopRefusal { None, Kinds, Total };

// The bag of a goods list: a quantity per goods id of the listed goods.
class TWLShopBag final {
public:
  // The goods listed, in display order; quantities of goods no longer listed go.
  void setGoods(std::vector<TWLShopGoods> goods);
  void appendGoods(const std::vector<TWLShopGoods>& goods);
  // Takes the first goods item with the id off the list (and out of the bag).
  // Answers whether the goods was there.
  bool eraseGoods(const std::string& goodId);
  const std::vector<TWLShopGoods>& goods() const { return goods_; }
  const TWLShopGoods* find(const std::string& goodId) const;

  // Whether one more piece of the goods may go in: a sixth kind or a total past the
  // limit is refused, and so is an id the list does not hold (as Kinds; the lists ask
  // find() first and tell the user nothing then).
  TWLShopRefusal canAdd(const std::string& goodId) const;
  // One piece in or out; false (nothing changed) for an id not listed, a refused piece
  // or a quantity already 0.
  bool add(const std::string& goodId);
  bool remove(const std::string& goodId);
  void clear() { quantities_.clear(); }

  int quantity(const std::string& goodId) const;
  int64_t totalFen() const;
  int pieces() const;
  int kinds() const;
  // The chosen goods with their quantities, in display order.
  std::vector<std::pair<TWLShopGoods, int>> chosen() const;

private:
  std::vector<TWLShopGoods> goods_;
  std::map<std::string, int> quantities_;
};

// The rows of the checkout: the chosen goods, each with its quantity and a selection
// mark; only selected rows count.
class TWLShopCheckout final {
public:
  struct Row {
    TWLShopGoods goods;
    int quantity = 0;
    bool selected = true;
  };

  TWLShopCheckout() = default;
  explicit TWLShopCheckout(const std::vector<std::pair<TWLShopGoods, int>>& chosen);

  const std::vector<Row>& rows() const { return rows_; }
  // Plus and minus act on a selected row only; minus stops at 0. The mark flips.
  bool increase(size_t row);
  bool decrease(size_t row);
  bool toggle(size_t row);

  int64_t totalFen() const;
  int pieces() const;
  // At least one piece counted.
  bool completed() const { return pieces() > 0; }
  bool overLimit() const { return totalFen() > kTWLMaxProductPriceTotalFen; }
  // The order's description: the first selected row's name, cut to 10 characters.
  std::string description() const;

private:
  std::vector<Row> rows_;
};

}  // namespace tarnwel
