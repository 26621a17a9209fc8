#pragma once
// The made-up market of the simulated partner: a few thousand listed stocks in the
// Shanghai (6xxxxx) and Shenzhen (00xxxx, 30xxxx) boards with names built from a small
// table of characters and their pinyin initials, and the two market indices. The same
// count and seed always give the same list.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sim::partner {

inline constexpr int kShanghai = 0;
inline constexpr int kShenzhen = 1;

struct ListedStock {
  int id = 0;  // position in the catalogue; the indices come first
  int market = kShanghai;
  std::string code;    // six digits
  std::string name;    // four Chinese characters, or the index's name
  std::string pinyin;  // the name's pinyin initials, upper case
  bool isIndex = false;
  int64_t basePriceFen = 0;  // around where its price lives (index points × 100)
};

class StockCatalogue final {
public:
  // count listed stocks (clamped to 1 .. maxStockCount()) plus the two indices.
  StockCatalogue(int count, uint64_t seed);

  static int maxStockCount();

  // The listed stocks without the indices: Shanghai first, each board by code.
  std::vector<const ListedStock*> listedStocks() const;
  // The indices: Shanghai "000001" and Shenzhen "399001".
  std::vector<const ListedStock*> indices() const;
  // A stock or index by market and code; nothing when there is none.
  const ListedStock* find(int market, std::string_view code) const;
  // Every entry, indices first; an entry's id is its position here.
  const std::vector<ListedStock>& all() const { return entries_; }

private:
  std::vector<ListedStock> entries_;
  std::map<std::pair<int, std::string>, int, std::less<>> byMarketAndCode_;
};

}  // namespace sim::partner
