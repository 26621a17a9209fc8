// The shop's bag and checkout in whole fen: the kinds and total limits, exact totals,
// ids kept as text, the selection of checkout rows and the order's description.
#include "tarnwel/shop/TWLShopBag.h"

#include "kit/core/Log.h"

#include <gtest/gtest.h>

namespace {

using tarnwel::TWLShopBag;
using tarnwel::TWLShopCheckout;
using tarnwel::TWLShopGoods;
using tarnwel::TWLShopRefusal;

// The price goes in as whole fen, so a case can sit exactly on a limit with no decimal text to
// parse.
TWLShopGoods sbgGoods(std::string id, int64_t fen, std::string name = "商品") {
  return TWLShopGoods{std::move(id), std::move(name), fen, ""};
}

TEST(TWLShopBagTest, KindsAndTotalLimits) {
  TWLShopBag bag;
  std::vector<TWLShopGoods> goods;
  for (int i = 1; i <= 6; ++i) goods.push_back(sbgGoods("00000000000" + std::to_string(i), 100));
  bag.setGoods(goods);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(bag.add(goods[i].goodId));
  // A sixth kind is refused; more of a chosen kind is not.
  EXPECT_EQ(bag.canAdd(goods[5].goodId), TWLShopRefusal::Kinds);
  // canAdd only asks; add refuses by returning false and changes nothing, which the counts below
  // confirm.
  EXPECT_FALSE(bag.add(goods[5].goodId));
  EXPECT_TRUE(bag.add(goods[0].goodId));
  // Five kinds with one piece each plus a second piece of the first make 6 pieces, and 6 times 100
  // fen is 600.
  EXPECT_EQ(bag.kinds(), 5);
  EXPECT_EQ(bag.pieces(), 6);
  EXPECT_EQ(bag.totalFen(), 600);
  // Removing a kind's last piece frees its place.
  EXPECT_TRUE(bag.remove(goods[4].goodId));
  // The fifth kind had a single piece, so removing it left four kinds and the refused one now
  // fits.
  EXPECT_TRUE(bag.add(goods[5].goodId));

  struct Case {
    int64_t extraFen;
    TWLShopRefusal expected;
  };
  // The limit lies between these two: 99999900 + 99 = 99999999 fen is accepted, while one fen
  // more, 100000000, is refused as Total.
  for (const Case& c : {Case{99, TWLShopRefusal::None}, Case{100, TWLShopRefusal::Total}}) {
    SCOPED_TRACE(c.extraFen);
    TWLShopBag full;
    full.setGoods({sbgGoods("1", 99999900), sbgGoods("2", c.extraFen)});
    ASSERT_TRUE(full.add("1"));  // 999999.00
    EXPECT_EQ(full.canAdd("2"), c.expected);
    EXPECT_EQ(full.add("2"), c.expected == TWLShopRefusal::None);
    EXPECT_EQ(full.totalFen(), c.expected == TWLShopRefusal::None ? 99999999 : 99999900);
  }
}

TEST(TWLShopBagTest, TotalsAreExactSums) {
  struct Case {
    int64_t priceFen;
    int pieces;
    int64_t totalFen;
  };
  // Sums that decimal fractions in a double can miss: 0.29 times 100 comes out just below 29 and
  // would truncate to 28. The first case also shows that 10000 pieces of one kind are allowed.
  for (const Case& c : {Case{1, 10000, 10000}, Case{29, 1, 29}, Case{1250, 2, 2500}}) {
    SCOPED_TRACE(c.priceFen);
    TWLShopBag bag;
    bag.setGoods({sbgGoods("7", c.priceFen)});
    for (int i = 0; i < c.pieces; ++i) ASSERT_TRUE(bag.add("7"));
    EXPECT_EQ(bag.totalFen(), c.totalFen);
    TWLShopCheckout checkout(bag.chosen());
    EXPECT_EQ(checkout.totalFen(), c.totalFen);
  }
}

TEST(TWLShopBagTest, IdsAreTextBeyondIntegersAndLeadingZeros) {
  TWLShopBag bag;
  // The first two ids are equal as numbers but are different goods, and 4294975215 is already past
  // the largest unsigned 32-bit value, 4294967295.
  bag.setGoods({sbgGoods("004294975215", 100), sbgGoods("4294975215", 200), sbgGoods("999999999999", 300)});
  EXPECT_TRUE(bag.add("004294975215"));
  EXPECT_TRUE(bag.add("999999999999"));
  // This would be 1 if ids were compared as numbers.
  EXPECT_EQ(bag.quantity("4294975215"), 0);
  EXPECT_EQ(bag.totalFen(), 400);
  // An id the list does not hold changes nothing.
  EXPECT_FALSE(bag.add("4294975216"));
  EXPECT_FALSE(bag.remove("4294975216"));
  EXPECT_EQ(bag.pieces(), 2);
}

TEST(TWLShopBagTest, CheckoutRowsCountOnlyWhenSelected) {
  TWLShopBag bag;
  // Goods "2" is never added, so the checkout has two rows: index 0 is "1" with two pieces and
  // index 1 is "3" with one. Rows start selected, giving 2 × 1250 + 29 = 2529.
  bag.setGoods({sbgGoods("1", 1250, "演示茶杯"), sbgGoods("2", 99), sbgGoods("3", 29, "明信片")});
  bag.add("1");
  bag.add("1");
  bag.add("3");
  TWLShopCheckout checkout(bag.chosen());
  ASSERT_EQ(checkout.rows().size(), 2u);
  EXPECT_EQ(checkout.totalFen(), 2529);
  EXPECT_EQ(checkout.description(), "演示茶杯");
  // The first row deselected: the description is the next selected row's name.
  EXPECT_TRUE(checkout.toggle(0));
  EXPECT_EQ(checkout.description(), "明信片");
  EXPECT_EQ(checkout.totalFen(), 29);
  EXPECT_FALSE(checkout.increase(0));  // a deselected row keeps its quantity
  // Now neither row is selected, so no pieces count and the checkout is not complete.
  EXPECT_TRUE(checkout.toggle(1));
  EXPECT_FALSE(checkout.completed());
  EXPECT_EQ(checkout.pieces(), 0);
  // Selecting the row again brings back its two pieces, 2 × 1250 = 2500.
  EXPECT_TRUE(checkout.toggle(0));
  EXPECT_EQ(checkout.totalFen(), 2500);
  // Minus stops at 0 and the row stays selected.
  EXPECT_TRUE(checkout.decrease(0));
  EXPECT_TRUE(checkout.decrease(0));
  // The quantity went 2, 1, 0; a further minus reports false. A selected row with no pieces does
  // not complete the checkout either.
  EXPECT_FALSE(checkout.decrease(0));
  EXPECT_FALSE(checkout.completed());
}

TEST(TWLShopBagTest, DescriptionCutsAfterTenCharacters) {
  // The cut counts characters, not bytes: each of these takes three bytes in UTF-8. Ten stay as
  // they are; an eleventh is replaced by the dots.
  EXPECT_EQ(tarnwel::twlShopDescription("一二三四五六七八九十"), "一二三四五六七八九十");
  EXPECT_EQ(tarnwel::twlShopDescription("一二三四五六七八九十壹"), "一二三四五六七八九十...");
  EXPECT_EQ(tarnwel::twlShopDescription("abcdefghijk"), "abcdefghij...");
}

TEST(TWLShopBagTest, PagesOfReplies) {
  std::vector<std::string> logged;
  // The sink writes into `logged` by reference, so `logged` is declared first and outlives it.
  kit::LogSinkScope sink([&logged](std::string_view line) { logged.emplace_back(line); });
  auto page = tarnwel::twlShopGoodsPage(
      R"({"listGoods":[{"goodid":"004294975215","goodname":"杯","price":"12.50","goodpic":"http://x/1.jpg"},)"
      R"({"goodid":"2","goodname":"坏","price":"abc"},{"goodname":"无号","price":"1.00"}],)"
      R"("goodSummary":{"isLast":"1"}})");
  // Each record left out is named in the log.
  EXPECT_EQ(logged, (std::vector<std::string>{R"(goods record left out: goodid "2", price "abc")",
                                              R"(goods record left out: goodid "", price "1.00")"}));
  ASSERT_EQ(page.goods.size(), 1u);
  // `records` counts what the reply held, 3, while `goods` keeps only the one usable record.
  EXPECT_EQ(page.records, 3u) << "the next page starts after the unreadable records too";
  EXPECT_EQ(page.goods[0].goodId, "004294975215");
  EXPECT_EQ(page.goods[0].priceFen, 1250);
  EXPECT_EQ(page.goods[0].priceText, "12.50");
  EXPECT_TRUE(page.isLast);
  // A reply that cannot be parsed gives an empty page that does not claim to be the last.
  EXPECT_TRUE(tarnwel::twlShopGoodsPage("not json").goods.empty());
  EXPECT_FALSE(tarnwel::twlShopGoodsPage("not json").isLast);
}

}  // namespace
