// The shop's screens: pages asked once each with the listing's own filter (a search's
// next page does not take what was typed since), the bag's limits through the tiles,
// the checkout's exact order, deletion and reloads in the management list (a failed one
// offering a reload), the goods editor's checks and its kept picture, and the
// demonstration grid that keeps no bag.
#include "kit/core/Encoding.h"
#include "kit/device/DeviceServices.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/TextSize.h"
#include "kit/ui/Ui.h"
#include "tarnwel/shop/TWLSellBagListViewController.h"
#include "tarnwel/shop/TWLShopBag.h"
#include "tarnwel/shop/TWLSellMainViewController.h"
#include "tarnwel/shop/TWLSellOrderViewController.h"
#include "tarnwel/shop/TWLSellPayViewController.h"
#include "tarnwel/shop/TWLSellProductEditListViewController.h"
#include "tarnwel/shop/TWLSellProductEditViewController.h"
#include "tarnwel/shop/TWLSellViewController.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"

#include "../payment/CollectionTestSupport.h"

#include <algorithm>

namespace tarnwel {
namespace {

using nlohmann::json;
using testing::Answer;

json shsGoods(int from, int count, int64_t fen = 100) {
  json list = json::array();
  for (int i = from; i < from + count; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "%012d", i);  // leading zeros, as the service's ids
    list.push_back({{"goodid", std::string("00") + (id + 2)},
                    {"goodname", "商品" + std::to_string(i)},
                    {"price", std::to_string(fen / 100) + "." + (fen % 100 < 10 ? "0" : "") + std::to_string(fen % 100)},
                    {"goodpic", ""}});
  }
  return list;
}

std::string shsPage(const json& goods, bool last) {
  return json{{"listGoods", goods}, {"goodSummary", {{"isLast", last ? "1" : "0"}}}}.dump();
}

struct ShsApp : collectiontest::PaymentApp {
  std::vector<std::string> fields(const std::string& code, const std::string& field) {
    std::vector<std::string> out;
    for (const auto& r : service().requestsFor(code)) out.push_back(r.field(field));
    return out;
  }
  void toEnd(kit::TableView& table) {
    (void)driver().scrollToEnd(table);
    advance(0.3);
  }
  // The goods tiles on screen, left to right, row by row.
  std::vector<std::shared_ptr<TWLSellProductView>> tiles(kit::TableView& table) {
    std::vector<std::shared_ptr<TWLSellProductView>> out;
    for (auto& cell : driver().visibleCells(table)) {
      auto row = std::dynamic_pointer_cast<TWLSellViewCell>(cell);
      if (!row) continue;
      for (auto& side : {row->leftProductView(), row->rightProductView()})
        if (auto tile = std::dynamic_pointer_cast<TWLSellProductView>(side); tile && !tile->isHidden()) out.push_back(tile);
    }
    return out;
  }
  // The names on the management list's goods tiles in view, left to right, row by row.
  std::vector<std::string> editTileNames(kit::TableView& table) {
    std::vector<std::string> out;
    auto cells = driver().visibleCells(table);
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a->frame().minY() < b->frame().minY(); });
    for (auto& cell : cells) {
      auto row = std::dynamic_pointer_cast<TWLSellViewCell>(cell);
      if (!row) continue;
      for (auto& side : {row->leftProductView(), row->rightProductView()}) {
        auto tile = std::dynamic_pointer_cast<TWLSellProductEditView>(side);
        if (tile && !tile->cellForAddProduct() && !tile->productNameLabel()->isHidden() &&
            !tile->productNameLabel()->text().empty())
          out.push_back(tile->productNameLabel()->text());
      }
    }
    return out;
  }
  // The editor of a goods (明信片, 0.29) open with the name 杯 and the price 1.00 typed.
  std::shared_ptr<TWLSellProductEditViewController> changeAPostcardIntoACup() {
    auto editor = std::make_shared<TWLSellProductEditViewController>();
    editor->setEditMode("0");
    editor->setProduct(TWLShopGoods{"004294975215", "明信片", 29, ""});
    push(editor);
    flush();
    editor->productNameTextField()->setText("杯");
    editor->productPriceTextField()->setText("1.00");
    return editor;
  }
  std::shared_ptr<TWLSellSearchProductListViewController> openShop(const std::string& id) {
    auto shop = std::make_shared<TWLSellSearchProductListViewController>();
    shop->setShopID(id);
    push(shop);
    flush();
    return shop;
  }
};

TEST(ShopScreensTest, AnotherShopsTwentyThreeGoodsArePagedOnceEach) {
  ShsApp app;
  app.useSimulator();
  app.signInToSimulator();
  auto shop = app.openShop("13900139000");
  ASSERT_EQ(shop->bag().goods().size(), 10u);
  // A grid row only holds its tiles: no tap selects the row itself.
  EXPECT_FALSE(shop->tableView()->selectsRow({0, 0}));
  // The last row built again before the reply asks nothing twice.
  app.service().hold(true);
  app.toEnd(*shop->tableView());
  (void)app.driver().scrollToTop(*shop->tableView());
  app.toEnd(*shop->tableView());
  app.service().hold(false);
  app.service().releaseAll();
  app.flush();
  for (int i = 0; i < 4; ++i) app.toEnd(*shop->tableView());
  EXPECT_EQ(app.fields("SelectShopInfo", "offset"), (std::vector<std::string>{"1", "11", "21"}));
  EXPECT_EQ(shop->bag().goods().size(), 23u);
  EXPECT_TRUE(shop->allProductsShown());
  EXPECT_EQ(shop->loadingMoreLabel()->text(), "商品已全部显示");
  // An unknown shop: the service's refusal.
  auto unknown = app.openShop("13000000000");
  EXPECT_EQ(app.driver().toastText(), "获取商品列表失败！该微店不存在");
  EXPECT_TRUE(unknown->bag().goods().empty());
}

TEST(ShopScreensTest, AnEmptyOwnShopShowsTheGuideOncePerNumber) {
  ShsApp app;
  app.signIn("13800138000");
  app.service().answerAlways("GetGoodsList", Answer::ok({{"data", shsPage(json::array(), true)}}));
  auto first = std::make_shared<TWLSellProductListViewController>();
  app.push(first);
  app.flush();
  ASSERT_TRUE(first->welcomeImageView());
  ASSERT_TRUE(first->coverView());
  EXPECT_TRUE(first->coverView()->superview());
  // The whole guide is half transparent, its prompt picture with it.
  EXPECT_EQ(first->coverView()->alpha(), 0.5);
  EXPECT_EQ(first->coverView()->backgroundColor(), kit::Color::black());
  ASSERT_EQ(first->coverView()->subviews().size(), 1u);
  auto prompt = std::dynamic_pointer_cast<kit::ImageView>(first->coverView()->subviews()[0]);
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->imageName(), "sell_prompt");
  EXPECT_EQ(prompt->alpha(), 1.0);
  EXPECT_TRUE(first->paymentMenuView()->isHidden());
  auto again = std::make_shared<TWLSellProductListViewController>();
  app.push(again);
  app.flush();
  EXPECT_FALSE(again->coverView());
  EXPECT_EQ(app.driver().toastText(), "暂无商品！");
  // The welcome picture reaches up under the top bar, whose menu stays in front of it.
  ASSERT_TRUE(again->welcomeImageView());
  EXPECT_EQ(again->welcomeImageView()->frame(), (kit::Rect{0, -5, app.window().bounds().width(), 510}));
  auto tapped = app.driver().tapText("管理");
  ASSERT_TRUE(tapped) << tapped.reason;
  app.advance(1);
  EXPECT_TRUE(app.top<TWLSellProductEditListViewController>());
  // Another number sees the guide once too.
  app.signIn("13900139000");
  auto other = std::make_shared<TWLSellProductListViewController>();
  app.push(other);
  app.flush();
  EXPECT_TRUE(other->coverView());
}

TEST(ShopScreensTest, ASearchPagesWithItsOwnFilter) {
  ShsApp app;
  app.signIn("13800138000");
  app.service().answerAlways("SelectShopInfo", Answer::ok({{"data", shsPage(shsGoods(1, 10), false)}}));
  auto shop = app.openShop("13900139000");
  shop->searchBar()->setText("杯");
  shop->searchBarSearchButtonClicked(*shop->searchBar());
  app.flush();
  // Typed after the search, never searched.
  shop->searchBar()->setText("壶");
  app.toEnd(*shop->tableView());
  EXPECT_EQ(app.fields("SelectShopInfo", "simpName"), (std::vector<std::string>{"", "杯", "杯"}));
  EXPECT_EQ(app.fields("SelectShopInfo", "offset"), (std::vector<std::string>{"1", "1", "11"}));

  // A listing started while a page of the search is on its way: that page's reply is
  // dropped, whether it comes before the new listing's first page or after it.
  for (const bool newestFirst : {false, true}) {
    SCOPED_TRACE(newestFirst ? "newest reply first" : "earliest reply first");
    shop->searchBar()->setText("杯");
    shop->searchBarSearchButtonClicked(*shop->searchBar());
    app.flush();
    app.service().hold(true);
    app.toEnd(*shop->tableView());
    ASSERT_EQ(app.service().heldCount(), 1u);
    app.service().answer("SelectShopInfo", Answer::ok({{"data", shsPage(shsGoods(50, 3), true)}}));
    shop->searchBarCancelButtonClicked(*shop->searchBar());
    ASSERT_EQ(app.service().heldCount(), 2u);
    app.service().hold(false);
    if (newestFirst) app.service().releaseLast();
    app.service().releaseAll();
    app.flush();
    ASSERT_EQ(shop->bag().goods().size(), 3u);
    EXPECT_EQ(shop->bag().goods()[0].name, "商品50");
    EXPECT_TRUE(shop->allProductsShown());
  }

  // The same page asked again while the earlier listing's request for it is on its way:
  // it goes once that reply is in, so the two replies are never mistaken.
  app.service().hold(true);
  shop->searchBarCancelButtonClicked(*shop->searchBar());
  const size_t asked = app.service().requestsFor("SelectShopInfo").size();
  shop->searchBarCancelButtonClicked(*shop->searchBar());
  EXPECT_EQ(app.service().requestsFor("SelectShopInfo").size(), asked) << "held back";
  app.service().hold(false);
  app.service().answer("SelectShopInfo", Answer::ok({{"data", shsPage(shsGoods(70, 2), true)}}));
  app.service().releaseAll();
  app.flush();
  EXPECT_EQ(app.service().requestsFor("SelectShopInfo").size(), asked + 1);
  ASSERT_EQ(shop->bag().goods().size(), 2u);
  EXPECT_EQ(shop->bag().goods()[0].name, "商品70");
}

TEST(ShopScreensTest, TilesChangeOnlyWhenTheBagTakesThePiece) {
  ShsApp app;
  app.signIn("13800138000");
  app.service().answer("SelectShopInfo", Answer::ok({{"data", shsPage(shsGoods(1, 6, 1250), true)}}));
  auto shop = app.openShop("13900139000");
  auto tiles = app.tiles(*shop->tableView());
  ASSERT_GE(tiles.size(), 6u);
  for (size_t i = 0; i < 5; ++i) ASSERT_TRUE(app.driver().tap(*tiles[i]->productImageView()));
  ASSERT_TRUE(app.driver().tap(*tiles[0]->productImageView()));
  EXPECT_EQ(shop->quantityLabel()->text(), "6");
  EXPECT_EQ(shop->totalLabel()->text(), "合计：¥75.00");
  (void)app.driver().tap(*tiles[5]->productImageView());
  EXPECT_EQ(app.driver().toastText(), "商品种类最多只能选5种!");
  EXPECT_TRUE(tiles[5]->productQuantityLabel()->isHidden());
  EXPECT_EQ(shop->bag().pieces(), 6);
  // The minus mark takes a piece out; the last piece hides the strip.
  ASSERT_TRUE(app.driver().tap(*tiles[1]->rightMinusImageView()));
  EXPECT_TRUE(tiles[1]->productQuantityLabel()->isHidden());
  EXPECT_EQ(shop->quantityLabel()->text(), "5");

  // The checkout orders the exact sum and the first selected row's name.
  shop->pay();
  app.flush();
  auto checkout = app.top<TWLSellPayViewController>();
  ASSERT_TRUE(checkout);
  EXPECT_EQ(checkout->totalLabel()->text(), "¥62.50");
  checkout->selectProduct(0);
  app.service().answer("RequestOrder", Answer::ok({{"orderId", "O9"}, {"orderAmt", "3750"}, {"realAmt", "3769"},
                                                   {"orderDesc", "13900139000"}, {"mobileNo", "13800138000"}}));
  checkout->nextStep();
  app.flush();
  const auto orders = app.service().requestsFor("RequestOrder");
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].field("orderAmt"), "3750");
  EXPECT_EQ(orders[0].field("orderDesc"), "13900139000");
  EXPECT_EQ(orders[0].field("orderRemark"), "商品3");
  EXPECT_EQ(orders[0].field("merchantId"), "0003000001");
  EXPECT_EQ(orders[0].field("productId"), "0000000001");
  auto confirm = app.top<TWLSellOrderViewController>();
  ASSERT_TRUE(confirm);
  EXPECT_TRUE(confirm->requestOrder()->needHandsign());
  // The order is the reply's, with the checkout's description and the signature asked.
  EXPECT_EQ(confirm->requestOrder()->orderRemark(), "商品3");
  EXPECT_TRUE(confirm->requestOrder()->allowPayTools().empty());
  EXPECT_EQ(collectiontest::textsOf(confirm->valueLabels()),
            (std::vector<std::string>{"O9", "商品3", "13900139000", "13800138000"}));
}

TEST(ShopScreensTest, OnTheShownStripOnlyThePlusMarkAddsAndEachPieceFliesIntoTheBag) {
  ShsApp app;
  app.signIn("13800138000");
  app.service().answer("SelectShopInfo", Answer::ok({{"data", shsPage(shsGoods(1, 2, 1250), true)}}));
  auto shop = app.openShop("13900139000");
  auto tiles = app.tiles(*shop->tableView());
  ASSERT_GE(tiles.size(), 1u);
  TWLSellProductView& tile = *tiles[0];
  const kit::ImageView& picture = *tile.productImageView();
  const double side = picture.bounds().width();
  // At 0 the hidden strip's area is the picture's like any other.
  ASSERT_TRUE(app.driver().tap(picture, {side / 2, side - 10}));
  EXPECT_EQ(tile.productQuantityLabel()->text(), "1");
  auto flying = tile.flyingImageView();
  ASSERT_TRUE(flying);
  EXPECT_TRUE(flying->window());
  app.advance(1.1);
  EXPECT_TRUE(flying->isHidden()) << "the copy is hidden where the move ends";
  EXPECT_EQ(flying->frame(), (kit::Rect{30, app.window().bounds().height() - 24.5, 5, 5}));
  // The quantity label and the strip between the marks take no piece.
  const kit::Point taps[] = {{side / 2, side - 15}, {side / 2 - 25, side - 15}, {side / 2 + 25, side - 5}};
  for (const kit::Point& p : taps) (void)app.driver().tap(picture, p);
  EXPECT_EQ(tile.productQuantityLabel()->text(), "1");
  EXPECT_EQ(shop->bag().pieces(), 1);
  // The plus mark does.
  ASSERT_TRUE(app.driver().tap(picture, {side - 18, side - 15}));
  EXPECT_EQ(tile.productQuantityLabel()->text(), "2");
  ASSERT_TRUE(app.driver().tap(picture, {side / 2, side / 2}));
  EXPECT_EQ(tile.productQuantityLabel()->text(), "3");
  EXPECT_EQ(shop->bag().pieces(), 3);
}

// The article number stands directly under the name, the same size, its 14-point line
// (centred in the label) clear of the quantity signs.
TEST(ShopScreensTest, CheckoutRowKeepsItsQuantitySignsClearOfTheArticleNumber) {
  ShsApp app;
  auto cell = TWLSellPayCell::make();
  const kit::Rect name = cell->productNameLabel()->frame();
  const kit::Rect article = cell->productArticleNumberLabel()->frame();
  EXPECT_EQ(article.minY(), name.maxY()) << "directly under the name";
  EXPECT_EQ(article.size, name.size);
  for (const auto& sign : {cell->minusImageView(), cell->plusImageView()})
    EXPECT_LE(article.midY() + 7, sign->frame().minY()) << "the sign touches the article number's line";
}

TEST(ShopScreensTest, AllRowsDeselectedLeaveTheCheckoutInactive) {
  ShsApp app;
  app.signIn("13800138000");
  auto checkout = std::make_shared<TWLSellPayViewController>();
  checkout->setShopID("13800138000");
  checkout->setChosen({{TWLShopGoods{"004294975215", "明信片", 29, ""}, 1}});
  app.push(checkout);
  app.flush();
  checkout->selectProduct(0);
  checkout->nextStep();
  app.flush();
  EXPECT_TRUE(app.service().requestsFor("RequestOrder").empty());
  EXPECT_EQ(checkout->quantityLabel()->text(), "0");
  // The panel stays on the screen.
  EXPECT_LE(checkout->contentView()->frame().maxY(), kit::UiContext::current().profile().size.height);
}

// On a 568-point screen the table shows four whole rows (64 to 420): the panel stands
// under the last of fewer rows and one point above the table's lower edge from five on;
// each caption stays beside its figure as the figures grow.
TEST(ShopScreensTest, CheckoutPanelStandsUnderTheRowsWithEachCaptionBesideItsFigure) {
  struct Case {
    int rows;
    double panelY;
  };
  const Case cases[] = {{1, 64 + 89}, {4, 420}, {5, 419}, {6, 419}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    ShsApp app;
    app.signIn("13800138000");
    std::vector<std::pair<TWLShopGoods, int>> chosen;
    for (int i = 0; i < c.rows; ++i)
      chosen.push_back({TWLShopGoods{std::to_string(100 + i), "杯" + std::to_string(i), 900, ""}, 1});
    auto checkout = std::make_shared<TWLSellPayViewController>();
    checkout->setShopID("13800138000");
    checkout->setChosen(chosen);
    app.push(checkout);
    app.flush();
    EXPECT_DOUBLE_EQ(checkout->contentView()->frame().y(), c.panelY);
    const double width = checkout->contentView()->frame().width();
    for (int step = 0; step < 3; ++step) {
      SCOPED_TRACE(checkout->totalLabel()->text());
      EXPECT_DOUBLE_EQ(checkout->quantityLabel()->frame().minX(), checkout->quantityTitleLabel()->frame().maxX());
      EXPECT_GE(checkout->quantityLabel()->frame().width(),
                kit::textWidth(checkout->quantityLabel()->text(), checkout->quantityLabel()->font()));
      EXPECT_DOUBLE_EQ(checkout->totalTitleLabel()->frame().maxX(), checkout->totalLabel()->frame().minX());
      EXPECT_DOUBLE_EQ(checkout->totalLabel()->frame().maxX(), width - 15);
      EXPECT_GE(checkout->totalLabel()->frame().width(),
                kit::textWidth(checkout->totalLabel()->text(), checkout->totalLabel()->font()));
      for (int i = 0; i < 10; ++i) checkout->increaseProductQuantity(0);
    }
  }
}

TEST(ShopScreensTest, ManagementDeletesAndReloadsEveryPageAfterAChange) {
  ShsApp app;
  app.useSimulator();
  app.signInToSimulator();
  // Twelve goods of the demo user's own shop.
  auto probe = std::make_shared<collectiontest::ReplyProbe>();
  std::vector<kit::Pixel> pixels(20 * 20, kit::Pixel{200, 100, 50, 255});
  const kit::Bytes jpeg = kit::encodeJpeg(kit::Image::fromPixels(20, 20, pixels), 0.5);
  const std::string_view bytes(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
  for (int i = 1; i <= 12; ++i) {
    probe->interface().addGood(Fields{{"application", "SaveGood"}, {"goodPic", kit::base64Encode(bytes)},
                                      {"imgSign", kit::md5HexUpper(bytes)}, {"goodName", "杯" + std::to_string(i)},
                                      {"price", "1.00"}, {"goodStatus", "1"}});
    app.flush();
  }
  auto own = std::make_shared<TWLSellProductListViewController>();
  app.push(own);
  app.flush();
  ASSERT_EQ(own->bag().goods().size(), 10u);
  own->rightMenuClicked();
  app.flush();
  auto manage = app.top<TWLSellProductEditListViewController>();
  ASSERT_TRUE(manage);
  ASSERT_EQ(manage->bag().goods().size(), 10u);

  // A goods of the first page deleted before the next page is asked: the service's list
  // moves up by one, so the next page starts one record earlier and skips nothing.
  const std::string first = manage->bag().goods()[0].goodId;
  manage->didSelectProductByProductId(first, "2");
  auto sheet = kit::ActionSheet::shown();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet->press("确定"));
  app.flush();
  EXPECT_EQ(app.driver().toastText(), "删除商品成功！");
  EXPECT_EQ(manage->bag().goods().size(), 9u);
  EXPECT_FALSE(manage->bag().find(first));
  app.toEnd(*manage->tableView());
  EXPECT_EQ(manage->bag().goods().size(), 11u) << "every goods left is shown";
  EXPECT_TRUE(manage->allProductsShown());

  // A change: the list starts again and pages to its end.
  manage->refetchListWithUpdatedProduct();
  app.push(std::make_shared<collectiontest::RootScreen>());
  app.flush();
  app.stack->pop(false);
  app.flush();
  EXPECT_FALSE(manage->allProductsShown());
  EXPECT_EQ(manage->bag().goods().size(), 10u);
  app.toEnd(*manage->tableView());
  EXPECT_EQ(manage->bag().goods().size(), 11u);
  EXPECT_EQ(app.fields("GetGoodsList", "offset"), (std::vector<std::string>{"1", "10", "1", "11"}));
}

// A goods whose price is no amount of yuan is not sold: the own shop's list leaves it
// out, and hands it to the management list, which shows it to its owner (its price as
// it reads as a number) to be changed or removed; so do the management list's own pages.
TEST(ShopScreensTest, GoodsWithoutAPriceAreShownOnlyToTheirOwnerInTheManagementList) {
  ShsApp app;
  app.signIn("13800138000");
  json goods = shsGoods(1, 2);
  goods[1]["price"] = "abc";
  app.service().answer("GetGoodsList", Answer::ok({{"data", shsPage(goods, true)}}));
  auto own = std::make_shared<TWLSellProductListViewController>();
  app.push(own);
  app.flush();
  ASSERT_EQ(own->bag().goods().size(), 1u);
  own->rightMenuClicked();
  app.flush();
  auto manage = app.top<TWLSellProductEditListViewController>();
  ASSERT_TRUE(manage);
  ASSERT_EQ(manage->bag().goods().size(), 2u);
  EXPECT_FALSE(manage->bag().goods()[1].priced);
  EXPECT_TRUE(app.driver().findText("¥ 0.00", kit::TextMatch::Exact, manage->tableView().get()));
  EXPECT_TRUE(app.driver().findText("¥ 1.00", kit::TextMatch::Exact, manage->tableView().get()));

  goods[1]["price"] = "12.345";
  app.service().answer("GetGoodsList", Answer::ok({{"data", shsPage(goods, true)}}));
  manage->refetchListWithUpdatedProduct();
  app.push(std::make_shared<collectiontest::RootScreen>());
  app.flush();
  app.stack->pop(false);
  app.flush();
  ASSERT_EQ(manage->bag().goods().size(), 2u);
  EXPECT_FALSE(manage->bag().goods()[1].priced);
  EXPECT_EQ(manage->bag().goods()[1].priceText, "12.345");
}

// The delete sheet: "确定" plain, "取消" the cancel button drawn red. A deletion the
// service refuses keeps the tile; one whose answer is lost (no reply, or the service
// saying it had it already) is never told as failed: the list is loaded again so it shows
// the goods as the service has them (the goods list too when next shown), and what it
// shows is told, the deletion made.
TEST(ShopScreensTest, ADeletionWhoseAnswerIsLostIsToldWhatTheListReloadedShows) {
  struct Case {
    const char* what;
    Answer answer;
    const char* toast;  // nullptr: told as not known
  };
  const Case cases[] = {
      {"refused", Answer::code("9001", "商品不存在"), "删除商品失败！商品不存在"},
      {"no reply", Answer::failure(), nullptr},
      {"already had it", Answer::code(kTWLRepeatedRequestCode, "重复交易"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShsApp app;
    app.signIn("13800138000");
    TWLTool::saveProductListChanged(false);
    auto manage = std::make_shared<TWLSellProductEditListViewController>();
    const json three = shsGoods(1, 3);
    manage->setProductList(twlShopGoodsPage(shsPage(three, true)).goods);
    manage->setAllProductsShown(true);
    app.push(manage);
    app.flush();
    ASSERT_EQ(manage->bag().goods().size(), 3u);
    const std::string first = manage->bag().goods()[0].goodId;

    manage->didSelectProductByProductId(first, "2");
    auto sheet = kit::ActionSheet::shown();
    ASSERT_TRUE(sheet);
    testing::expectConfirmationSheet(*sheet, "删除商品");
    // The service deleted it, whatever reached the phone.
    app.service().answer("DeleteGood", c.answer);
    app.service().answerAlways("GetGoodsList", Answer::ok({{"data", shsPage(shsGoods(2, 2), true)}}));
    ASSERT_TRUE(sheet->press("确定"));
    app.flush();
    ASSERT_EQ(app.service().requestsFor("DeleteGood").size(), 1u);
    EXPECT_EQ(app.service().requestsFor("DeleteGood")[0].field("goodId"), first);
    EXPECT_FALSE(manage->isShowWaitView());
    if (c.toast) {
      EXPECT_EQ(app.driver().toastText(), c.toast);
      EXPECT_FALSE(app.driver().alert());
      EXPECT_TRUE(app.service().requestsFor("GetGoodsList").empty());
      EXPECT_EQ(manage->bag().goods().size(), 3u) << "the tile stays";
      EXPECT_FALSE(TWLTool::productListChanged());
      continue;
    }
    EXPECT_EQ(app.driver().toastText(), "");
    auto alert = app.driver().alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), kTWLDeletionDoneTitle);
    EXPECT_EQ(alert->message(), kTWLGoodsDeletionDoneMessage);
    // The listing from its first page, and the whole list read for the deletion.
    ASSERT_EQ(app.service().requestsFor("GetGoodsList").size(), 2u);
    for (const auto& asked : app.service().requestsFor("GetGoodsList")) EXPECT_EQ(asked.field("offset"), "1");
    EXPECT_EQ(manage->bag().goods().size(), 2u);
    EXPECT_FALSE(manage->bag().find(first)) << "shown as the service has it";
    EXPECT_TRUE(TWLTool::productListChanged()) << "the goods list reloads when shown";
    // Settled: nothing is left to look up, and the next deletion goes at once.
    EXPECT_FALSE(alert->press(kTWLPaymentCheckAgain));
    ASSERT_TRUE(alert->press("确定"));
    app.flush();
    EXPECT_EQ(app.service().requestsFor("GetGoodsList").size(), 2u);
    manage->didSelectProductByProductId(manage->bag().goods()[0].goodId, "2");
    app.service().answer("DeleteGood", Answer::ok());
    ASSERT_TRUE(kit::ActionSheet::shown() && kit::ActionSheet::shown()->press("确定"));
    app.flush();
    EXPECT_EQ(app.service().requestsFor("DeleteGood").size(), 2u);
  }
}

// The service down: a deletion goes unanswered and the list asked again cannot load.
// The goods stay shown under the alert and after "稍后查看"; once the service answers,
// the screen shown again reads the list and shows it as the service has it, with the
// goods deleted there or still held.
TEST(ShopScreensTest, ALostDeletionWhileTheListCannotLoadLeavesTheGoodsShown) {
  for (bool deletedThere : {true, false}) {
    SCOPED_TRACE(deletedThere ? "deleted at the service" : "not deleted");
    ShsApp app;
    app.signIn("13800138000");
    auto manage = std::make_shared<TWLSellProductEditListViewController>();
    manage->setProductList(twlShopGoodsPage(shsPage(shsGoods(1, 22), true)).goods);
    manage->setAllProductsShown(true);
    app.push(manage);
    app.flush();
    ASSERT_EQ(manage->bag().goods().size(), 22u);
    const std::string first = manage->bag().goods()[0].goodId;

    // Nothing answered: every request loses its reply.
    manage->didSelectProductByProductId(first, "2");
    ASSERT_TRUE(kit::ActionSheet::shown() && kit::ActionSheet::shown()->press("确定"));
    app.flush();
    ASSERT_EQ(app.service().requestsFor("DeleteGood").size(), 1u);
    auto alert = app.driver().alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), kTWLGoodsDeletionListFailedMessage);
    EXPECT_EQ(manage->bag().goods().size(), 22u) << "the goods stay under the alert";
    ASSERT_TRUE(alert->press(kTWLPaymentCheckLater));
    app.flush();
    EXPECT_EQ(manage->bag().goods().size(), 22u);
    const std::vector<std::string> names = app.editTileNames(*manage->tableView());
    ASSERT_FALSE(names.empty()) << "the grid shows the goods, not the add tile alone";
    EXPECT_EQ(names[0], "商品1");
    EXPECT_EQ(manage->loadingMoreLabel()->text(), "商品已全部显示");

    // The service answers again; the person comes back to the screen.
    app.service().answerAlways("GetGoodsList",
                               Answer::ok({{"data", shsPage(shsGoods(deletedThere ? 2 : 1, deletedThere ? 21 : 22), true)}}));
    const size_t asked = app.service().requestsFor("GetGoodsList").size();
    app.push(std::make_shared<collectiontest::RootScreen>());
    app.flush();
    app.stack->pop(false);
    app.flush();
    EXPECT_GT(app.service().requestsFor("GetGoodsList").size(), asked);
    EXPECT_EQ(manage->bag().goods().size(), deletedThere ? 21u : 22u);
    EXPECT_EQ(manage->bag().find(first) != nullptr, !deletedThere);
    ASSERT_FALSE(app.editTileNames(*manage->tableView()).empty());
    EXPECT_EQ(app.editTileNames(*manage->tableView())[0], deletedThere ? "商品2" : "商品1");
    EXPECT_EQ(app.service().requestsFor("DeleteGood").size(), 1u) << "never sent again blind";
  }
}

// Deletions and reloads of the management list run under no wait view. Two deletions on
// their way at once each take away the goods they were sent for, whatever tile was
// tapped since.
TEST(ShopScreensTest, DeletionsOnTheirWayEachTakeTheirOwnGoods) {
  ShsApp app;
  app.signIn("13800138000");
  auto manage = std::make_shared<TWLSellProductEditListViewController>();
  manage->setProductList(twlShopGoodsPage(shsPage(shsGoods(1, 3), true)).goods);
  manage->setAllProductsShown(true);
  app.push(manage);
  app.flush();
  ASSERT_EQ(manage->bag().goods().size(), 3u);
  const std::string first = manage->bag().goods()[0].goodId;
  const std::string second = manage->bag().goods()[1].goodId;
  const std::string third = manage->bag().goods()[2].goodId;
  app.service().answer("DeleteGood", Answer::ok());
  app.service().answer("DeleteGood", Answer::ok());
  app.service().hold(true);
  for (const std::string& id : {first, second}) {
    manage->didSelectProductByProductId(id, "2");
    auto sheet = kit::ActionSheet::shown();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->press("确定"));
    app.flush();
    EXPECT_FALSE(manage->isShowWaitView());
  }
  // The first goods deleted again while its deletion is on its way: nothing goes, the
  // list is looked up; it shows the first deletion made, and the person is told so.
  app.service().answerAlways("GetGoodsList", Answer::ok({{"data", shsPage(json::array({shsGoods(1, 3)[2]}), true)}}));
  manage->didSelectProductByProductId(first, "2");
  ASSERT_TRUE(kit::ActionSheet::shown());
  ASSERT_TRUE(kit::ActionSheet::shown()->press("确定"));
  app.flush();
  EXPECT_EQ(app.service().requestsFor("DeleteGood").size(), 2u);
  // The remove mark of the third goods tapped, its sheet cancelled.
  manage->didSelectProductByProductId(third, "2");
  ASSERT_TRUE(kit::ActionSheet::shown());
  ASSERT_TRUE(kit::ActionSheet::shown()->press("取消"));
  app.service().releaseAll();
  app.service().hold(false);
  app.flush();
  EXPECT_EQ(app.service().requestsFor("DeleteGood").size(), 2u) << "the first goods deleted once";
  ASSERT_TRUE(app.driver().alert());
  EXPECT_EQ(app.driver().alert()->title(), kTWLListChangeDoneTitle);
  ASSERT_TRUE(app.driver().pressAlertButton("确定"));
  ASSERT_EQ(manage->bag().goods().size(), 1u);
  EXPECT_EQ(manage->bag().goods()[0].goodId, third);

  // A change made in the editor: the list is asked again, without a wait view.
  const size_t listsBefore = app.service().requestsFor("GetGoodsList").size();
  app.service().hold(true);
  manage->refetchListWithUpdatedProduct();
  app.push(std::make_shared<collectiontest::RootScreen>());
  app.flush();
  app.stack->pop(false);
  app.flush();
  EXPECT_EQ(app.service().requestsFor("GetGoodsList").size(), listsBefore + 1);
  EXPECT_FALSE(manage->isShowWaitView());
  app.service().hold(false);
}

// The management list reloads after an addition or a change made in the editor; when
// that load fails (the service down, a refusal, no network) the failure is told once,
// the goods shown before stay with the footer as it read ("商品已全部显示"), nothing asks
// by itself, and the next appearance asks again, whatever had started the reload.
TEST(ShopScreensTest, AFailedReloadOfTheManagementListKeepsTheGoodsAndAsksAgainLater) {
  enum class Fault { Lost, Refused, NotSent };
  for (bool addition : {true, false}) {
    for (Fault fault : {Fault::Lost, Fault::Refused, Fault::NotSent}) {
      SCOPED_TRACE(std::string(addition ? "addition, " : "change, ") + std::to_string(static_cast<int>(fault)));
      ShsApp app;
      app.signIn("13800138000");
      auto manage = std::make_shared<TWLSellProductEditListViewController>();
      manage->setProductList({TWLShopGoods{"000000000001", "杯", 1250, ""}, TWLShopGoods{"000000000002", "碗", 900, ""}});
      manage->setAllProductsShown(true);
      app.push(manage);
      app.flush();
      ASSERT_EQ(manage->bag().goods().size(), 2u);
      const size_t loaded = app.service().requestsFor("GetGoodsList").size();
      if (addition) {
        TWLTool::saveProductEditListChanged(true);
      } else {
        manage->refetchListWithUpdatedProduct();
      }
      if (fault == Fault::Lost) app.service().answer("GetGoodsList", Answer::failure());
      if (fault == Fault::Refused) app.service().answer("GetGoodsList", Answer::code("9999", "系统繁忙"));
      if (fault == Fault::NotSent) app.app.app.network->setStatus(kit::ReachabilityStatus::None);
      app.push(std::make_shared<collectiontest::RootScreen>());
      app.flush();
      app.stack->pop(false);
      app.flush();
      const auto label = manage->loadingMoreLabel();
      EXPECT_EQ(manage->bag().goods().size(), 2u) << "the goods shown stay";
      EXPECT_EQ(app.editTileNames(*manage->tableView()), (std::vector<std::string>{"杯", "碗"}));
      EXPECT_FALSE(label->isHidden());
      EXPECT_EQ(label->text(), "商品已全部显示");
      EXPECT_FALSE(manage->isShowWaitView());
      if (fault == Fault::Refused) {
        EXPECT_EQ(app.driver().toastText(), "获取商品列表失败！系统繁忙");
      }
      if (fault == Fault::Lost) {
        EXPECT_TRUE(app.driver().toastText().starts_with("获取商品列表失败！"));
      }
      app.toEnd(*manage->tableView());  // the last row built again: nothing asks by itself
      const size_t asked = app.service().requestsFor("GetGoodsList").size();
      EXPECT_EQ(asked, loaded + (fault == Fault::NotSent ? 0u : 1u));

      app.app.app.network->setStatus(kit::ReachabilityStatus::Wifi);
      app.service().answer("GetGoodsList", Answer::ok({{"data", shsPage(shsGoods(1, 3), true)}}));
      app.push(std::make_shared<collectiontest::RootScreen>());
      app.flush();
      app.stack->pop(false);
      app.flush();
      ASSERT_EQ(app.service().requestsFor("GetGoodsList").size(), asked + 1);
      EXPECT_EQ(app.service().requestsFor("GetGoodsList").back().field("offset"), "1");
      EXPECT_EQ(manage->bag().goods().size(), 3u) << "the first page replaces the goods shown";
      EXPECT_FALSE(label->isHidden());
      EXPECT_EQ(label->text(), "商品已全部显示");
    }
  }
}

// A next page that does not come leaves the goods and the bag as they were, the footer
// idle instead of "加载中......", and the next build of the last row asks the same page.
TEST(ShopScreensTest, AFailedNextPageLeavesTheFooterIdleAndTheNextScrollAsksAgain) {
  ShsApp app;
  app.signIn("13800138000");
  app.service().answer("SelectShopInfo", Answer::ok({{"data", shsPage(shsGoods(1, 2), false)}}));
  app.service().answer("SelectShopInfo", Answer::code("9999", "系统繁忙"));
  auto shop = app.openShop("13900139000");
  app.advance(1);
  app.flush();
  ASSERT_EQ(app.service().requestsFor("SelectShopInfo").size(), 2u);
  EXPECT_EQ(app.service().requestsFor("SelectShopInfo").back().field("offset"), "3");
  EXPECT_EQ(app.driver().toastText(), "获取商品列表失败！系统繁忙");
  EXPECT_EQ(shop->bag().goods().size(), 2u);
  EXPECT_TRUE(shop->loadingMoreLabel()->isHidden());
  EXPECT_FALSE(shop->paymentMenuView()->isHidden());

  app.service().answer("SelectShopInfo", Answer::ok({{"data", shsPage(shsGoods(3, 2), true)}}));
  shop->tableView()->reloadData();  // the last row built again, as a scroll does
  app.advance(1);
  app.flush();
  ASSERT_EQ(app.service().requestsFor("SelectShopInfo").size(), 3u);
  EXPECT_EQ(app.service().requestsFor("SelectShopInfo").back().field("offset"), "3");
  EXPECT_EQ(shop->bag().goods().size(), 4u);
  EXPECT_FALSE(shop->loadingMoreLabel()->isHidden());
  EXPECT_EQ(shop->loadingMoreLabel()->text(), "商品已全部显示");
}

TEST(ShopScreensTest, EditorChecksInOrderAndKeepsAPicture) {
  ShsApp app;
  app.signIn("13800138000");
  struct Case {
    const char* name;
    const char* price;
    const char* toast;  // nullptr: sent
  };
  const Case cases[] = {
      {"", "12.50", "请输入商品名称！"},          {"杯", "0.09", "商品价格至少为0.1元！"},
      {"杯", "0.10", nullptr},                    {"杯", "20000.00", nullptr},
      {"杯", "20000.01", "商品价格超过限额！"},  {"杯", "", "商品价格至少为0.1元！"},
  };
  // Each change answered: none is left not known to hold the next back.
  app.service().answerAlways("UpdateGood", Answer::ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.price);
    auto editor = std::make_shared<TWLSellProductEditViewController>();
    editor->setEditMode("0");
    editor->setProduct(*twlShopGoods({{"goodid", "004294975215"}, {"goodname", "明信片"}, {"price", "0.5"}}));
    app.push(editor);
    app.flush();
    // The price starts as the record's text, not one formatted again from fen.
    EXPECT_EQ(editor->productPriceTextField()->text(), "0.5");
    editor->productNameTextField()->setText(c.name);
    editor->productPriceTextField()->setText(c.price);
    const size_t before = app.service().requestsFor("UpdateGood").size();
    editor->save();
    app.advance(1.1);
    const auto sent = app.service().requestsFor("UpdateGood");
    if (c.toast) {
      EXPECT_EQ(app.driver().toastText(), c.toast);
      EXPECT_EQ(sent.size(), before);
    } else {
      ASSERT_EQ(sent.size(), before + 1);
      EXPECT_EQ(sent.back().field("goodPic"), "goodPic");
      EXPECT_EQ(sent.back().field("imgSign"), "B87B6503C1A224CEB69CD40F9D4C5267");
      EXPECT_EQ(sent.back().field("goodId"), "004294975215");
      EXPECT_EQ(sent.back().field("price"), c.price);
    }
  }
  // A new goods item without a picture: asked for one only after name and price pass.
  auto add = std::make_shared<TWLSellProductEditViewController>();
  app.push(add);
  app.flush();
  add->productNameTextField()->setText("杯");
  add->productPriceTextField()->setText("1.00");
  add->save();
  app.advance(1.1);
  EXPECT_EQ(app.driver().toastText(), "请上传商品图片！");
  EXPECT_TRUE(app.service().requestsFor("SaveGood").empty());
}

TEST(ShopScreensTest, TheDemonstrationGridKeepsNoBag) {
  ShsApp app;
  auto demo = std::make_shared<TWLSellViewController>();
  app.push(demo);
  app.flush();
  auto tiles = app.tiles(*demo->tableView());
  ASSERT_FALSE(tiles.empty());
  ASSERT_GE(tiles.size(), 2u);
  EXPECT_EQ(tiles[1]->productImageView()->tag(), 1);  // the goods' id
  (void)app.driver().tap(*tiles[0]->productImageView());
  EXPECT_TRUE(tiles[0]->productQuantityLabel()->isHidden());
  EXPECT_EQ(demo->countLabel()->text(), "0");
  // Its payment bar is drawn as the goods lists' is.
  EXPECT_EQ(demo->countLabel()->textColor(), kit::Color::rgb(43, 50, 58));
  EXPECT_EQ(demo->totalLabel()->textColor(), kit::Color::rgb(43, 50, 58));
  EXPECT_EQ(demo->payButton()->titleLabel()->font(), kit::Font::named("ArialMT", 17));
  EXPECT_EQ(demo->payButton()->backgroundImage(kit::ControlState::Highlighted),
            kit::ImageRef(TWLCommon::imageWithColor(kit::Color::rgb(131, 88, 193)), ""));
  // Its rows lie on the screen's grey, and only their tiles take a tap.
  EXPECT_FALSE(demo->tableView()->selectsRow({0, 0}));
  for (auto& cell : app.driver().visibleCells(*demo->tableView()))
    EXPECT_EQ(cell->contentView()->backgroundColor(), kit::Color::rgb(240, 240, 240));
  for (int i = 0; i < 10; ++i) app.toEnd(*demo->tableView());
  EXPECT_EQ(demo->cellData().size(), 27u);
  EXPECT_EQ(demo->loadingMoreLabel()->text(), "商品已全部显示");
}

// The demonstration adds its fixed page once for every build of its last row; the
// network activity indicator turns from that build until the page is added, and "管理"
// stops it.
TEST(ShopScreensTest, TheDemonstrationAddsAPageForEachBuildOfItsLastRow) {
  ShsApp app;
  auto demo = std::make_shared<TWLSellViewController>();
  app.push(demo);
  app.flush();
  auto& flags = kit::DeviceServices::current().flags();
  const size_t before = demo->cellData().size();
  const int last = static_cast<int>((before + 1) / 2) - 1;
  kit::TableView& table = *demo->tableView();
  flags.setNetworkActivityVisible(false);
  (void)demo->cellForRow(table, {0, last});
  EXPECT_TRUE(flags.networkActivityVisible());
  demo->rightMenuClicked();
  EXPECT_FALSE(flags.networkActivityVisible());
  (void)demo->cellForRow(table, {0, last});
  EXPECT_TRUE(flags.networkActivityVisible());
  app.advance(0.2);
  EXPECT_GE(demo->cellData().size(), before + 4);
  EXPECT_FALSE(flags.networkActivityVisible());
}

// The goods lists' last row turns the network activity indicator on until a reply
// comes, whatever the reply; the lists with a bag keep the keyboard manager's toolbar
// off while they show, and the goods editor turns it on.
TEST(ShopScreensTest, TheIndicatorTurnsUntilAReplyAndTheToolbarIsOffOverTheBagLists) {
  ShsApp app;
  app.signIn("13800138000");
  auto& flags = kit::DeviceServices::current().flags();
  const auto page = [](int from, int count, bool last) {
    return Answer::ok({{"data", shsPage(shsGoods(from, count), last)}});
  };

  // Another shop's goods: a refused next page stops the indicator as a page does.
  app.service().answer("SelectShopInfo", page(0, 10, false));
  auto shop = app.openShop("13900139000");
  ASSERT_EQ(shop->bag().goods().size(), 10u);
  EXPECT_FALSE(flags.keyboardToolbarEnabled());
  EXPECT_FALSE(flags.networkActivityVisible());
  app.service().answer("SelectShopInfo", Answer::code("9990", "系统繁忙"));
  app.service().hold(true);
  (void)app.driver().scrollToEnd(*shop->tableView());
  EXPECT_TRUE(flags.networkActivityVisible());
  app.advance(0.3);
  EXPECT_EQ(app.service().heldCount(), 1u);
  EXPECT_TRUE(flags.networkActivityVisible());
  app.service().hold(false);
  app.service().releaseAll();
  app.flush();
  EXPECT_FALSE(flags.networkActivityVisible());
  app.stack->pop(false);
  app.flush();
  EXPECT_TRUE(flags.keyboardToolbarEnabled());

  // The own shop: the toolbar is off each time it shows, on while another screen is over
  // it.
  app.service().answer("GetGoodsList", page(0, 10, false));
  auto own = std::make_shared<TWLSellProductListViewController>();
  app.push(own);
  app.flush();
  ASSERT_EQ(own->bag().goods().size(), 10u);
  EXPECT_FALSE(flags.keyboardToolbarEnabled());
  app.service().answer("GetGoodsList", page(10, 2, true));
  app.toEnd(*own->tableView());
  ASSERT_EQ(own->bag().goods().size(), 12u);
  EXPECT_FALSE(flags.networkActivityVisible());
  own->rightMenuClicked();
  app.flush();
  auto manage = app.top<TWLSellProductEditListViewController>();
  ASSERT_TRUE(manage);
  EXPECT_TRUE(flags.keyboardToolbarEnabled());

  // The management list: a deletion's reply stops the indicator as a page's does.
  manage->didSelectProductByProductId(manage->bag().goods()[0].goodId, "2");
  flags.setNetworkActivityVisible(true);
  app.service().answer("DeleteGood", Answer::ok());
  auto sheet = kit::ActionSheet::shown();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet->press("确定"));
  app.flush();
  EXPECT_EQ(app.driver().toastText(), "删除商品成功！");
  EXPECT_FALSE(flags.networkActivityVisible());

  // The goods editor turns the toolbar on.
  flags.setKeyboardToolbarEnabled(false);
  auto editor = std::make_shared<TWLSellProductEditViewController>();
  app.push(editor);
  app.flush();
  EXPECT_TRUE(flags.keyboardToolbarEnabled());
  app.stack->pop(false);
  app.stack->pop(false);
  app.flush();
  EXPECT_FALSE(flags.keyboardToolbarEnabled()) << "the own shop shows again";
}

TEST(ShopScreensTest, MainScreenShowsTheBannerAndOpensAShopById) {
  ShsApp app;
  app.useSimulator();
  app.signInToSimulator();
  auto main = std::make_shared<TWLSellMainViewController>();
  app.push(main);
  app.flush();
  EXPECT_EQ(main->bannerScrollView()->imagesArray().size(), 2u);
  main->searchBar()->setText("13900139000");
  main->searchBarSearchButtonClicked(*main->searchBar());
  app.flush();
  auto shop = app.top<TWLSellSearchProductListViewController>();
  ASSERT_TRUE(shop);
  EXPECT_EQ(shop->shopID(), "13900139000");
}

// Each banner page shows the banner's default picture while its own picture loads, and
// keeps it where the picture cannot be had.
TEST(ShopScreensTest, BannerPagesShowTheDefaultPictureWhileLoadingAndOnFailure) {
  ShsApp app;
  app.signIn("13800138000");
  // Nothing listens on port 9 of the loopback: both pictures fail.
  const json pictures = json::array({{{"goodstatus", "4"}, {"goodpic", "http://127.0.0.1:9/a.png"}},
                                     {{"goodstatus", "4"}, {"goodpic", "http://127.0.0.1:9/b.png"}}});
  app.service().answerAlways("SelectPublicPic", Answer::ok({{"data", json{{"listGoods", pictures}}.dump()}}));
  auto main = std::make_shared<TWLSellMainViewController>();
  app.push(main);
  app.flush();
  auto& banner = *main->bannerScrollView();
  ASSERT_EQ(banner.imagesArray().size(), 2u);
  for (auto* page : {banner.firstImageView().get(), banner.secondImageView().get(), banner.thirdImageView().get()})
    EXPECT_EQ(page->imageName(), "shop_banner_default") << "while loading";
  app.advance(2);
  app.flush();
  for (auto* page : {banner.firstImageView().get(), banner.secondImageView().get(), banner.thirdImageView().get()})
    EXPECT_EQ(page->imageName(), "shop_banner_default") << "after the failure";
}

// The banner and a listing read the goods' values whatever their type: a status or price
// that is a number counts as its text, a null or a list as absent; nothing crashes.
TEST(ShopScreensTest, GoodsValuesOfAnyTypeAreReadAsTextOrAbsent) {
  ShsApp app;
  app.signIn("13800138000");
  const json banner = json::array({{{"goodstatus", 4}, {"goodpic", "a.png"}},
                                   {{"goodstatus", "4"}, {"goodpic", 7}},
                                   {{"goodstatus", nullptr}, {"goodpic", "c.png"}},
                                   {{"goodstatus", json::array({4})}, {"goodpic", "d.png"}},
                                   {{"goodstatus", "4"}, {"goodpic", nullptr}}});
  app.service().answer("SelectPublicPic", Answer::ok({{"data", json{{"listGoods", banner}}.dump()}}));
  auto main = std::make_shared<TWLSellMainViewController>();
  app.push(main);
  app.flush();
  EXPECT_EQ(main->bannerScrollView()->imagesArray(), (std::vector<std::string>{"a.png", "7"}));

  const json goods = json::array({{{"goodid", 12}, {"goodname", "甲"}, {"price", 1.5}, {"goodpic", nullptr}},
                                  {{"goodid", "13"}, {"goodname", nullptr}, {"price", "2.00"}, {"goodpic", ""}},
                                  {{"goodid", "14"}, {"goodname", "丙"}, {"price", nullptr}, {"goodpic", ""}}});
  const TWLShopGoodsPage page =
      twlShopGoodsPage(json{{"listGoods", goods}, {"goodSummary", {{"isLast", 1}}}}.dump());
  ASSERT_EQ(page.goods.size(), 2u);
  EXPECT_EQ(page.goods[0].goodId, "12");
  EXPECT_EQ(page.goods[0].priceFen, 150);
  EXPECT_EQ(page.goods[1].name, "");
  EXPECT_TRUE(page.isLast);
}

// Without a network a page or a save is not sent (the request layer says so and no
// reply comes): nothing stays marked as running, so the next reply is not dropped as
// stale and "保存" works again once the network is back.
TEST(ShopScreensTest, ARequestNotSentLeavesTheListingAndTheEditorUsable) {
  ShsApp app;
  app.signIn("13800138000");
  app.service().answerAlways("SelectShopInfo", Answer::ok({{"data", shsPage(shsGoods(1, 10), false)}}));
  auto shop = app.openShop("13900139000");
  ASSERT_EQ(shop->bag().goods().size(), 10u);
  app.app.app.network->setStatus(kit::ReachabilityStatus::None);
  shop->searchBar()->setText("杯");
  shop->searchBarSearchButtonClicked(*shop->searchBar());
  app.flush();
  EXPECT_EQ(app.service().requestsFor("SelectShopInfo").size(), 1u);
  app.app.app.network->setStatus(kit::ReachabilityStatus::Wifi);
  app.service().answer("SelectShopInfo", Answer::ok({{"data", shsPage(shsGoods(50, 3), true)}}));
  shop->searchBarSearchButtonClicked(*shop->searchBar());
  app.flush();
  ASSERT_EQ(shop->bag().goods().size(), 3u);
  EXPECT_EQ(shop->bag().goods()[0].name, "商品50");

  auto editor = app.changeAPostcardIntoACup();
  app.app.app.network->setStatus(kit::ReachabilityStatus::None);
  editor->save();
  app.advance(1.1);
  EXPECT_TRUE(app.service().requestsFor("UpdateGood").empty());
  app.app.app.network->setStatus(kit::ReachabilityStatus::Wifi);
  app.service().answer("UpdateGood", Answer::ok());
  editor->save();
  app.advance(1.1);
  EXPECT_EQ(app.service().requestsFor("UpdateGood").size(), 1u);
}

// A change whose answer is lost may have been saved: it is not told as failed but as not
// known; the editor does not stay to send it again, but goes back to the list, which
// loads afresh as it shows again.
TEST(ShopScreensTest, ALostSaveIsToldNotKnownAndGoesBackToTheList) {
  ShsApp app;
  app.signIn("13800138000");
  auto root = std::make_shared<collectiontest::RootScreen>();
  app.push(root);
  auto editor = app.changeAPostcardIntoACup();
  TWLTool::saveProductListChanged(false);
  app.service().answer("UpdateGood", Answer::failure());
  editor->save();
  app.advance(1.1);
  app.flush();
  EXPECT_EQ(app.service().requestsFor("UpdateGood").size(), 1u);
  // Not known, with the time until which it may still be carried out.
  EXPECT_TRUE(app.driver().toastText().starts_with("修改商品结果未知，它仍可能在")) << app.driver().toastText();
  EXPECT_TRUE(app.driver().toastText().ends_with("前完成，请勿重复修改，请在商品列表中查看"));
  EXPECT_TRUE(TWLTool::productListChanged());
  // A second later, the words read; "保存" meanwhile sends nothing more.
  editor->save();
  app.advance(1.1);
  app.flush();
  EXPECT_EQ(app.service().requestsFor("UpdateGood").size(), 1u);
  EXPECT_EQ(app.stack->topScreen(), root);
}

// A change whose reply was lost, then the same change again from a new editor: nothing
// goes before the whole goods list was read, page after page. Not shown on the first
// page and the list read to its end: held, and told until when. Shown on a later page:
// told done, and not sent twice. A list that could not be read to its end proves
// nothing: held.
TEST(ShopScreensTest, ASecondSaveLooksTheWholeListUpFirst) {
  struct Case {
    const char* what;
    bool changedOnPageTwo;  // the lost change landed (shown on the second page)
    bool pageTwoLost;
    const char* told;
  };
  const Case cases[] = {
      {"landed, on page two", true, false, kTWLListChangeDoneText},
      {"not shown, may still arrive", false, false, nullptr},
      {"page two lost", true, true, kTWLListChangeHeldUnreadText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShsApp app;
    app.signIn("13800138000");
    app.push(std::make_shared<collectiontest::RootScreen>());
    auto editor = app.changeAPostcardIntoACup();
    app.service().answer("UpdateGood", Answer::failure());
    editor->save();
    app.advance(1.1);
    app.flush();
    ASSERT_EQ(app.service().requestsFor("UpdateGood").size(), 1u);

    json last = shsGoods(11, 2);
    if (c.changedOnPageTwo) last.push_back({{"goodid", "004294975215"}, {"goodname", "杯"}, {"price", "1.00"}, {"goodpic", ""}});
    app.service().answer("GetGoodsList", Answer::ok({{"data", shsPage(shsGoods(1, 10), false)}}));
    app.service().answer("GetGoodsList", c.pageTwoLost ? Answer::failure() : Answer::ok({{"data", shsPage(last, true)}}));
    auto again = app.changeAPostcardIntoACup();
    again->save();
    app.advance(1.1);
    app.flush();
    EXPECT_EQ(app.service().requestsFor("UpdateGood").size(), 1u) << "nothing went twice";
    const auto pages = app.fields("GetGoodsList", "offset");
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "11"}));
    auto alert = app.driver().alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), c.told == kTWLListChangeDoneText ? kTWLListChangeDoneTitle : kTWLListChangeHeldTitle);
    if (c.told) {
      EXPECT_EQ(alert->message(), c.told);
    } else {
      const std::optional<TWLKeptWrite> kept = TWLKeptWrites::find(kTWLGoodsList, twlGoodsChangeItem("004294975215"));
      ASSERT_TRUE(kept);
      EXPECT_EQ(alert->message(), TWLKeptWrites::untilText(kTWLListChangeHeldText, *kept));
    }
    EXPECT_EQ(TWLKeptWrites::find(kTWLGoodsList, twlGoodsChangeItem("004294975215")).has_value(), !c.told || c.pageTwoLost);
  }
}

// What the whole goods list shows of each kind of kept write.
TEST(ShopScreensTest, TheGoodsListShowsWhatBecameOfAWrite) {
  const std::vector<TWLShopGoods> goods = {TWLShopGoods{"8", "茶杯", 1250, "", "12.5"},
                                           TWLShopGoods{"9", "怪价", 0, "", "abc", false}};
  const std::string cup = twlGoodsSignature("茶杯", 1250);
  struct Case {
    std::string item, detail;
    bool shown;
  };
  const Case cases[] = {
      {twlGoodsAddItem(cup), "", true},
      {twlGoodsAddItem(twlGoodsSignature("茶杯", 1300)), "", false},
      {twlGoodsChangeItem("8"), cup, true},
      {twlGoodsChangeItem("8"), twlGoodsSignature("水杯", 1250), false},
      {twlGoodsChangeItem("9"), twlGoodsSignature("怪价", 0), false},
      {twlGoodsDeleteItem("8"), "", false},
      {twlGoodsDeleteItem("10"), "", true},
      {"other:8", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(twlGoodsListShows(goods, TWLKeptWrite{kTWLGoodsList, c.item, "w", {}, c.detail}), c.shown);
  }
}

}  // namespace
}  // namespace tarnwel
