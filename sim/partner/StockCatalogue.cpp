/*
 * Builds a seeded list of stocks once, in the constructor, and then answers look-ups from it. The
 * requested count is split over the boards in the table, codes are drawn within each board's
 * range, and each code gets a name, initials and a base price before the whole list is indexed by
 * market and code. A single generator feeds every draw, so adding, removing or reordering one
 * changes everything drawn after it for the same seed. The look-ups hand out pointers into the
 * catalogue's own entries, which are valid only as long as those entries stay in place.
 */
#include "sim/partner/StockCatalogue.h"

#include "kit/core/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <set>

namespace sim::partner {
namespace {

struct Syllable {
  const char* text;
  char initial;
};

// Characters that open a company name, with their pinyin initials.
constexpr std::array<Syllable, 72> kLeading = {{
    {"中", 'Z'}, {"华", 'H'}, {"东", 'D'}, {"南", 'N'}, {"西", 'X'}, {"北", 'B'}, {"海", 'H'}, {"天", 'T'}, {"金", 'J'},
    {"新", 'X'}, {"长", 'C'}, {"国", 'G'}, {"宏", 'H'}, {"恒", 'H'}, {"万", 'W'}, {"大", 'D'}, {"广", 'G'}, {"深", 'S'},
    {"浦", 'P'}, {"江", 'J'}, {"山", 'S'}, {"云", 'Y'}, {"光", 'G'}, {"明", 'M'}, {"安", 'A'}, {"福", 'F'}, {"泰", 'T'},
    {"鑫", 'X'}, {"瑞", 'R'}, {"博", 'B'}, {"康", 'K'}, {"盛", 'S'}, {"通", 'T'}, {"信", 'X'}, {"达", 'D'}, {"汇", 'H'},
    {"隆", 'L'}, {"丰", 'F'}, {"兴", 'X'}, {"航", 'H'}, {"远", 'Y'}, {"联", 'L'}, {"创", 'C'}, {"力", 'L'}, {"科", 'K'},
    {"智", 'Z'}, {"德", 'D'}, {"美", 'M'}, {"宝", 'B'}, {"龙", 'L'}, {"凯", 'K'}, {"嘉", 'J'}, {"永", 'Y'}, {"利", 'L'},
    {"成", 'C'}, {"和", 'H'}, {"合", 'H'}, {"正", 'Z'}, {"方", 'F'}, {"鸿", 'H'}, {"星", 'X'}, {"亚", 'Y'}, {"飞", 'F'},
    {"威", 'W'}, {"晶", 'J'}, {"辉", 'H'}, {"顺", 'S'}, {"荣", 'R'}, {"峰", 'F'}, {"源", 'Y'}, {"润", 'R'}, {"泽", 'Z'},
}};

// Two-character endings naming the trade.
struct Ending {
  const char* text;
  const char* initials;
};
constexpr std::array<Ending, 40> kEndings = {{
    {"科技", "KJ"}, {"股份", "GF"}, {"电子", "DZ"}, {"医药", "YY"}, {"能源", "NY"}, {"控股", "KG"}, {"银行", "YH"},
    {"证券", "ZQ"}, {"地产", "DC"}, {"实业", "SY"}, {"集团", "JT"}, {"材料", "CL"}, {"电气", "DQ"}, {"环保", "HB"},
    {"传媒", "CM"}, {"食品", "SP"}, {"化工", "HG"}, {"机械", "JX"}, {"物流", "WL"}, {"汽车", "QC"}, {"软件", "RJ"},
    {"通信", "TX"}, {"生物", "SW"}, {"新材", "XC"}, {"重工", "ZG"}, {"钢铁", "GT"}, {"电力", "DL"}, {"矿业", "KY"},
    {"农业", "NY"}, {"航空", "HK"}, {"建设", "JS"}, {"智能", "ZN"}, {"光电", "GD"}, {"信息", "XX"}, {"精工", "JG"},
    {"药业", "YY"}, {"酒业", "JY"}, {"水务", "SW"}, {"港口", "GK"}, {"旅游", "LY"},
}};

// Both ends of the code range are included, so a board holds lastCode - firstCode + 1 stocks.
struct Board {
  int market;
  int firstCode;
  int lastCode;
  int sharePercent;  // of the listed stocks
};
// Row order matters: it sets the order of the list, the last row receives the remainder of the
// split, and spare stocks are offered to the first row first. Ranges within one market must not
// overlap, or two stocks would share a key.
constexpr std::array<Board, 3> kBoards = {{
    {kShanghai, 600000, 605999, 50},
    {kShenzhen, 1, 3999, 35},
    {kShenzhen, 300001, 301999, 15},
}};

// Pads with leading zeros: 1 becomes "000001". The min keeps the unsigned subtraction from
// wrapping if the number has more than six digits.
std::string sixDigits(int code) {
  std::string text = std::to_string(code);
  return std::string(6 - std::min<size_t>(6, text.size()), '0') + text;
}

}  // namespace

// 6000 + 3999 + 1999 = 11998 with the present table.
int StockCatalogue::maxStockCount() {
  int total = 0;
  for (const Board& board : kBoards) total += board.lastCode - board.firstCode + 1;
  return total;
}

StockCatalogue::StockCatalogue(int count, uint64_t seed) {
  count = std::clamp(count, 1, maxStockCount());
  kit::Random random(seed);

  // The ids are written out and must equal the positions 0 and 1. Levels are points times 100, so
  // this one starts between 2700.00 and 3300.00.
  entries_.push_back({0, kShanghai, "000001", "上证指数", "SZZS", true, 300000 + random.uniform(-30000, 30000)});
  entries_.push_back({1, kShenzhen, "399001", "深证成指", "SZCZ", true, 1000000 + random.uniform(-100000, 100000)});

  // How many codes each board gets; the last board takes what rounding left over.
  std::array<int, kBoards.size()> shares{};
  int assigned = 0;
  for (size_t b = 0; b < kBoards.size(); ++b) {
    const Board& board = kBoards[b];
    // Integer division rounds down: a count of 1 gives 0, 0 and 1, while 3000 gives 1500, 1050 and
    // 450.
    int share = b + 1 == kBoards.size() ? count - assigned : count * board.sharePercent / 100;
    shares[b] = std::min(share, board.lastCode - board.firstCode + 1);
    assigned += shares[b];
  }
  // Boards that were full hand their rest to the first board with room.
  for (size_t b = 0; b < kBoards.size() && assigned < count; ++b) {
    // At the full 11998 the split is 5999, 3999 (capped from 4199) and 1999 (capped from 2000),
    // which leaves one stock; the first board still has room for it.
    int room = kBoards[b].lastCode - kBoards[b].firstCode + 1 - shares[b];
    int extra = std::min(room, count - assigned);
    shares[b] += extra;
    assigned += extra;
  }

  // Shared by all boards, so a name is unique across the whole catalogue.
  std::set<std::string> names;
  for (size_t b = 0; b < kBoards.size(); ++b) {
    const Board& board = kBoards[b];
    // A seeded partial shuffle picks the board's codes; they are listed in code order.
    std::vector<int> codes(board.lastCode - board.firstCode + 1);
    std::iota(codes.begin(), codes.end(), board.firstCode);
    // Each step draws from the codes not yet picked, so none repeats and only as many draws are
    // made as stocks are needed.
    for (int i = 0; i < shares[b]; ++i) {
      std::swap(codes[i], codes[random.uniform(i, static_cast<int64_t>(codes.size()) - 1)]);
    }
    codes.resize(shares[b]);
    std::sort(codes.begin(), codes.end());

    for (int code : codes) {
      ListedStock stock;
      stock.id = static_cast<int>(entries_.size());
      stock.market = board.market;
      stock.code = sixDigits(code);
      // Draw until the name is new: the table has far more names than any list needs.
      do {
        // 72 × 72 × 40 gives 207360 combinations against at most 11998 stocks, so repeats are rare
        // and the loop ends soon. Shrinking the tables would bring more redraws.
        const Syllable& first = kLeading[random.uniform(0, kLeading.size() - 1)];
        const Syllable& second = kLeading[random.uniform(0, kLeading.size() - 1)];
        const Ending& ending = kEndings[random.uniform(0, kEndings.size() - 1)];
        stock.name = std::string(first.text) + second.text + ending.text;
        stock.pinyin = std::string{first.initial, second.initial} + ending.initials;
      } while (!names.insert(stock.name).second);
      // Mostly cheap stocks, a few dear ones: 2.00 to 80.00 yuan.
      double u = random.unit();
      // Squaring u pulls prices towards the low end: u = 0.5 gives 200 + 1950 = 2150 fen, or 21.50
      // yuan.
      stock.basePriceFen = 200 + static_cast<int64_t>(std::llround(7800.0 * u * u));
      entries_.push_back(std::move(stock));
    }
  }
  // The market belongs in the key because code "000001" is both the Shanghai index and a possible
  // Shenzhen stock.
  for (const ListedStock& stock : entries_)
    byMarketAndCode_.emplace(std::make_pair(stock.market, stock.code), stock.id);
}

std::vector<const ListedStock*> StockCatalogue::listedStocks() const {
  std::vector<const ListedStock*> list;
  list.reserve(entries_.size());
  for (const ListedStock& stock : entries_) {
    if (!stock.isIndex) list.push_back(&stock);
  }
  return list;
}

std::vector<const ListedStock*> StockCatalogue::indices() const {
  std::vector<const ListedStock*> list;
  for (const ListedStock& stock : entries_) {
    if (stock.isIndex) list.push_back(&stock);
  }
  return list;
}

// The code must match in full, leading zeros included: "1" does not find "000001".
const ListedStock* StockCatalogue::find(int market, std::string_view code) const {
  auto it = byMarketAndCode_.find(std::make_pair(market, std::string(code)));
  return it == byMarketAndCode_.end() ? nullptr : &entries_[it->second];
}

}  // namespace sim::partner
