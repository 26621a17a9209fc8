#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQStockManager.h"

#include "../support/StockFixture.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

using testing::ScriptedTransport;
using testing::StockTest;

class TradeRequests : public StockTest {
protected:
  void SetUp() override {
    JQApi::start();
    JQSession::sharedInstance().setKey("Vx7m)kT3");
    JQSession::sharedInstance().loginWithToken("session-token", std::nullopt);
  }
};

TEST_F(TradeRequests, SellAndBuyCarryTheirFieldsForTheMember) {
  transport->answer("PUT", "/mainOrder/42/sell", ScriptedTransport::failure("NOT_SELLABLE", "非交易时间"));
  JQStockManager manager;
  std::optional<JQApiResponse> sold;
  manager.selloutStockForMainOrder(42, 3000000000, 12.5, [&](const JQApiResponse& r) { sold = r; });
  manager.buyStockInMarket(1, "000001", "", 500, 12.34, 7, {});
  runtime.drain();
  ASSERT_TRUE(sold);
  EXPECT_EQ(sold->message, "非交易时间");

  auto requests = transport->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[0].path, "/mainOrder/42/sell");
  EXPECT_EQ(requests[0].data, (nlohmann::json{{"quantityOfIntent", 3000000000}, {"priceOfIntent", 12.5}}));
  EXPECT_EQ(requests[1].path, "/stock/buy");
  EXPECT_EQ(requests[1].data, (nlohmann::json{{"wfdSchemeId", 7},
                                              {"stockMarket", 1},
                                              {"stockCode", "000001"},
                                              {"stockName", ""},
                                              {"priceOfIntent", 12.34},
                                              {"quantityOfIntent", 500}}));
  for (const auto& r : requests) EXPECT_EQ(r.env()["token"], "session-token");
}

}  // namespace
}  // namespace stock
