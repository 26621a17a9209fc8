/*
 * Checks what the trading, funds and bank-card managers put into their requests, by reading the
 * requests back from a scripted transport. The fixture starts the API and logs a session in before
 * each test. A test then calls the managers, drains the runtime so that requests and answers run
 * through, and only afterwards looks at the recorded paths, data and env.
 */
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQStockManager.h"
#include "stock/funds/JQBankCard.h"
#include "stock/funds/JQCharge.h"
#include "stock/funds/JQWithdraw.h"
#include "stock/trade/JQWfdSelector.h"

#include "../support/StockFixture.h"

#include <gtest/gtest.h>

#include <set>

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
  // 3000000000 is above the signed 32-bit limit of 2147483647, so a quantity narrowed on its way
  // into the request would fail the data comparison below.
  manager.selloutStockForMainOrder(42, 3000000000, 12.5, [&](const JQApiResponse& r) { sold = r; });
  manager.buyStockInMarket(1, "000001", "", 500, 12.34, 7, {});
  runtime.drain();
  ASSERT_TRUE(sold);
  EXPECT_EQ(sold->message, "非交易时间");

  auto requests = transport->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[0].path, "/mainOrder/42/sell");
  // The whole object is compared, so an extra or missing field fails as surely as a wrong value;
  // the order of the keys does not matter.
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

// Every request that moves money or binds a card carries the module's channels in env
// "transaction" and "distribute", as every other request does: nothing of its own.
TEST_F(TradeRequests, EveryMoneyRequestCarriesTheChannelsInItsEnv) {
  JQApiRequestBuilder::setTransactionChannel("sdk_vx");
  JQApiRequestBuilder::setDistributeChannel("sdk_vx");
  int answered = 0;
  auto done = [&](const JQApiResponse&) { ++answered; };
  // Each manager from here on is a temporary, destroyed at the end of its statement and so before
  // drain() runs: a request must be able to finish without the manager that made it.
  JQWfdSelectorManager().requestToBuyStock(JQStock::instanceWithMarket(0, "600000"), 100, 10.0, 4, done);
  JQStockManager().buyStockInMarket(0, "600000", "浦发银行", 100, 10.0, 4, done);
  JQStockManager().selloutStockForMainOrder(1, 100, 10.0, done);
  JQWithdrawManager().withdrawAmount(100, 7, done);
  JQChargeManager().chargeAmountWithAmount(100, 7, done);
  JQChargeManager().advanceChargeOrderWithOrder(3, "246810", "ticket", done);
  JQBankCardManager().bindBankCardWithResqust({"6222020200112233445", "ICBC", "工商银行", "北京", "北京", "13911112222", true},
                                              done);
  JQBankCardManager().advanceBindingBankCardWithTicket("ticket", "246810", done);
  runtime.drain();
  const std::set<std::string> paths = {"/stock/buy", "/mainOrder/1/sell", "/withdraw", "/charge", "/charge/advance",
                                       "/bankcard", "/bankcard/advance"};
  std::set<std::string> seen;
  for (const auto& request : transport->requests()) {
    SCOPED_TRACE(request.method + " " + request.path);
    seen.insert(request.path);
    EXPECT_EQ(request.env().value("transaction", ""), "sdk_vx");
    EXPECT_EQ(request.env().value("distribute", ""), "sdk_vx");
  }
  // The loop above checks only what was sent, so it would pass with a request missing; this makes
  // sure that each path was really reached.
  for (const std::string& path : paths) EXPECT_TRUE(seen.contains(path)) << path;
}

}  // namespace
}  // namespace stock
