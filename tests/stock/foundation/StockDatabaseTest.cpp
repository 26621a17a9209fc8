#include "kit/core/Directories.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQStockDBManager.h"

#include "../support/StockFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace stock {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedTransport;
using testing::StockTest;

nlohmann::json item(int market, const std::string& code, const std::string& name, const std::string& pinyin) {
  return {{"stockMarket", market}, {"stockCode", code}, {"stockName", name}, {"pinyin", pinyin}};
}

const nlohmann::json kListedStocks = {
    item(0, "600000", "浦发银行", "PFYH"), item(1, "000001", "平安银行", "PAYH"), item(0, "601318", "中国平安", "ZGPA"),
    item(1, "000002", "万科A", "WKA"),     item(0, "600036", "招商银行", "ZSYH"),
};

std::vector<std::string> codes(const std::optional<std::vector<JQStock>>& stocks) {
  std::vector<std::string> out;
  if (stocks)
    for (const auto& s : *stocks) out.push_back(s.stockCode);
  return out;
}

class StockDatabase : public StockTest {
protected:
  void SetUp() override {
    JQApi::start();
    transport->answer("GET", "/stocks", ScriptedTransport::ok({{"items", kListedStocks}}));
  }
  JQStockDBManager& db() { return JQStockDBManager::sharedInstance(); }
  void refill() {
    db().syncStockDatabase();
    runtime.drain();
  }
};

TEST_F(StockDatabase, RefillsOncePerDayAndKeepsMarks) {
  refill();
  EXPECT_EQ(transport->count("GET", "/stocks"), 1u);
  EXPECT_TRUE(context->database().file().filename() == "stock.sqlite");
  EXPECT_EQ(context->database().file().parent_path(), runtime.directories().documents());
  EXPECT_EQ(codes(db().queryStock("")).size(), 5u);
  db().favStock(1, "000002");

  refill();  // the same day: today's list is there
  EXPECT_EQ(transport->count("GET", "/stocks"), 1u);

  // The next day's list renames one stock and no longer lists another.
  runtime.advance(24h);
  transport->answer("GET", "/stocks",
                    ScriptedTransport::ok({{"items", {item(1, "000002", "万科Ａ股", "WKAG"), item(0, "600000", "浦发银行", "PFYH")}}}));
  refill();
  EXPECT_EQ(transport->count("GET", "/stocks"), 2u);
  EXPECT_EQ(codes(db().queryStock("")).size(), 5u) << "rows are never deleted";
  EXPECT_TRUE(db().favedStock(1, "000002"));
  EXPECT_EQ(codes(db().queryStock("WKAG")), std::vector<std::string>{"000002"});
}

TEST_F(StockDatabase, AFailedOrEmptyDownloadIsTriedAgainByTheNextRefill) {
  transport->answer("GET", "/stocks", ScriptedTransport::reply(500, "{}"));
  refill();
  transport->answer("GET", "/stocks", ScriptedTransport::ok({{"items", nlohmann::json::array()}}));
  refill();
  EXPECT_TRUE(codes(db().queryStock("")).empty());
  transport->answer("GET", "/stocks", ScriptedTransport::ok({{"items", kListedStocks}}));
  refill();
  EXPECT_EQ(transport->count("GET", "/stocks"), 3u);
  EXPECT_EQ(codes(db().queryStock("")).size(), 5u);
}

TEST_F(StockDatabase, SearchByCodeNameOrPinyin) {
  refill();
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"6000", {"600000", "600036"}},
      {"银行", {"600000", "000001", "600036"}},
      {"payh", {"000001"}},  // ASCII letters match in either case
      {"平安", {"000001", "601318"}},
      {"0000_", {"600000", "000001", "000002"}},  // "_" is a wildcard
      // A lone "_" or "%" lists every stock with a character in its code, pinyin or name.
      {"_", {"600000", "000001", "601318", "000002", "600036"}},
      {"%", {"600000", "000001", "601318", "000002", "600036"}},
      {"XYZ", {}},
  };
  for (const auto& [keyword, expected] : cases) EXPECT_EQ(codes(db().queryStock(keyword)), expected) << keyword;
  auto found = db().queryStock("601318");
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ((*found)[0].stockName, "中国平安");
  EXPECT_EQ((*found)[0].stockMarket, 0);
}

TEST_F(StockDatabase, SearchHistoryNewestFirstWithinItsLimit) {
  refill();
  for (const char* code : {"600000", "601318", "600036"}) {
    db().updateSearchTimeForStock(0, code);
    runtime.advance(1s);
  }
  db().updateSearchTimeForStock(0, "600000");  // picked again: newest
  const std::pair<int, std::vector<std::string>> cases[] = {
      {0, {}}, {1, {"600000"}}, {2, {"600000", "600036"}}, {10, {"600000", "600036", "601318"}}};
  for (const auto& [limit, expected] : cases) EXPECT_EQ(codes(db().querySearchHistoryStock(limit)), expected);
  EXPECT_TRUE(codes(db().findViewedStockListWithPageIndex(0, 10)).empty());
}

TEST_F(StockDatabase, FavouriteMarksLocalBeforeServerOrder) {
  refill();
  EXPECT_FALSE(db().favedStock(0, "999999"));
  db().favStock(0, "600000");
  EXPECT_TRUE(db().favedStock(0, "600000"));
  db().deFavStock(0, "600000");
  EXPECT_FALSE(db().favedStock(0, "600000"));

  db().favStock(0, "600036");
  db().updateFavFromRemote({JQStock::instanceWithMarket(1, "000002"), JQStock::instanceWithMarket(9, "none"),
                            JQStock::instanceWithMarket(0, "601318")});
  EXPECT_FALSE(db().favedStock(0, "600036")) << "the server's list replaces every mark";
  runtime.advance(1s);
  db().favStock(1, "000001");
  EXPECT_EQ(codes(db().findLocalFavedStockListWithPageIndex(0, 10)),
            (std::vector<std::string>{"000001", "000002", "601318"}));
  EXPECT_EQ(codes(db().findLocalFavedStockListWithPageIndex(1, 1)), std::vector<std::string>{"000002"});

  // The marks themselves: 50000 downward, one per listed stock whether it has a row or not.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db().file().c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(raw, "select fav from stock_index where stockCode = '601318'", -1, &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(stmt, 0), 49998);
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
}

// The server's list replaces the marks statement by statement, without a transaction:
// a mark refused halfway (here a trigger refuses the second) is dropped, and the
// clearing and the other marks stand.
TEST_F(StockDatabase, TheServersFavouritesApplyStatementByStatement) {
  refill();
  db().updateFavFromRemote({JQStock::instanceWithMarket(0, "600000"), JQStock::instanceWithMarket(0, "600036")});
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db().file().c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw,
                         "create trigger refuse before update of fav on stock_index when new.fav = 49999 "
                         "begin select raise(abort, 'refused'); end",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  db().updateFavFromRemote({JQStock::instanceWithMarket(1, "000001"), JQStock::instanceWithMarket(1, "000002"),
                            JQStock::instanceWithMarket(0, "601318")});
  EXPECT_EQ(codes(db().findLocalFavedStockListWithPageIndex(0, 10)), (std::vector<std::string>{"000001", "601318"}));
}

// The refill writes in one long transaction on a background queue while screens mark
// favourites: no mark may be lost to the busy file.
TEST_F(StockDatabase, FavouritesMarkedDuringARefillAreKept) {
  nlohmann::json many = nlohmann::json::array();
  for (int i = 0; i < 5000; ++i) many.push_back(item(i % 2, std::to_string(300000 + i), "股票", "GP"));
  transport->answer("GET", "/stocks", ScriptedTransport::ok({{"items", many}}));
  refill();
  runtime.advance(24h);
  db().syncStockDatabase();
  runtime.mainQueue().drain();  // answered; the writing waits on the background queue

  std::atomic<bool> done{false};
  std::thread refiller([&] {
    runtime.globalQueue().drain();
    done = true;
  });
  std::vector<int> marked;
  for (int i = 0; !done || marked.size() < 50; ++i) {
    db().favStock(i % 2, std::to_string(300000 + i % 5000));
    marked.push_back(i % 5000);
  }
  refiller.join();
  for (int i : marked) ASSERT_TRUE(db().favedStock(i % 2, std::to_string(300000 + i))) << i;
  // Nor may the refill be lost to the marks: today's list is stored, so no new download.
  refill();
  EXPECT_EQ(transport->count("GET", "/stocks"), 2u);
}

// A file the module cannot use is written to the console, and reads give nothing.
TEST_F(StockDatabase, AFileItCannotUseIsLoggedAndReadsGiveNothing) {
  const std::filesystem::path file = db().file();
  std::filesystem::create_directories(file);  // a folder where the file should be
  ::testing::internal::CaptureStderr();
  db().syncStockDatabase();
  runtime.drain();
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("] 无法打开数据库:" + file.string()));
  EXPECT_EQ(transport->count("GET", "/stocks"), 0u);
  EXPECT_FALSE(db().queryStock("6000"));

  // Something else already named stock_index: the table cannot be made.
  std::filesystem::remove(file);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "create view stock_index as select 1 as stockCode", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(codes(db().queryStock("6000")).empty());
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("] 创建表错误，或许已经存在:"));
}

// Another connection to the file (another process, say) holding the write lock: a mark
// made meanwhile is refused as busy at once and dropped like any failed statement; once
// the other writer is done, marks are written again.
TEST_F(StockDatabase, AMarkWhileAnotherWriterHoldsTheFileIsDropped) {
  refill();
  db().favedStock(0, "600000");  // opens the module's connection
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db().file().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  db().favStock(0, "600000");
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_FALSE(db().favedStock(0, "600000"));
  db().favStock(0, "600000");
  EXPECT_TRUE(db().favedStock(0, "600000"));
}

}  // namespace
}  // namespace stock
