/*
 * Checks how an order gets its field values, first when built with no input and through its
 * setters, then when built from a reply's key and text pairs. The two routes treat absence
 * differently: a setter given no value puts a default in place, while the reply route leaves an
 * absent product id empty. The pay date is compared with the runtime's clock, so the runtime is
 * constructed before the orders.
 */
#include "tarnwel/models/TWLModelOrder.h"

#include "kit/core/Runtime.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tarnwel {
namespace {

TEST(TWLModelOrderTest, DefaultsAndSetterRules) {
  kit::Runtime runtime;
  TWLModelOrder order;
  EXPECT_FALSE(order.needHandsign());
  EXPECT_EQ(order.realAmt(), 0);
  EXPECT_EQ(order.partner(), "");
  EXPECT_FALSE(order.is_vendor());
  // Exact equality holds because the runtime's clock stands still until the test advances it.
  EXPECT_EQ(order.payDate(), runtime.now());

  order.setProductId(std::nullopt);
  order.setOrderDesc(std::nullopt);
  order.setOrderRemark(std::nullopt);
  order.setFeeCode(std::nullopt);
  EXPECT_EQ(order.productId(), "0000000000");
  EXPECT_EQ(order.orderDesc(), "");
  EXPECT_EQ(order.orderRemark(), "");
  EXPECT_EQ(order.feeCode(), "0");
  // Only a missing value is replaced.
  order.setProductId("");
  EXPECT_EQ(order.productId(), "");

  // One millisecond must be enough to tell two orders apart, and the first keeps the date it was
  // built with.
  runtime.advance(std::chrono::milliseconds(1));
  TWLModelOrder later;
  EXPECT_LT(order.payDate(), later.payDate());
}

TEST(TWLModelOrderTest, ReadFromTheOrderReply) {
  kit::Runtime runtime;
  TWLModelOrder order = TWLModelOrder::orderWithDictionary({{"application", "RequestOrder"},
                                                            {"partnerId", "P01"},
                                                            {"payTool", "01"},
                                                            {"realAmt", "1050"},
                                                            {"orderAmt", "1000"},
                                                            {"merchantId", "0002000030"},
                                                            {"merchantName", "话费充值"},
                                                            {"mobileNo", "13800138000"},
                                                            {"orderRemark", "备注"},
                                                            {"orderId", "2026010100000042"},
                                                            {"orderDesc", "充值 100 元"}});
  EXPECT_EQ(order.partner(), "P01");
  // No key of the reply is a vendor flag, so this has to follow from its other fields. The default
  // order, with an empty partner, gives false.
  EXPECT_TRUE(order.is_vendor());
  EXPECT_EQ(order.payTool(), "01");
  EXPECT_EQ(order.realAmt(), 1050);
  EXPECT_EQ(order.orderAmt(), 1000);
  EXPECT_EQ(order.merchantName(), "话费充值");
  EXPECT_EQ(order.orderId(), "2026010100000042");
  EXPECT_EQ(order.orderDesc(), "充值 100 元");
  // Not in the reply: read as empty, not as the ten-zero default.
  EXPECT_EQ(order.productId(), "");
  EXPECT_FALSE(order.needHandsign());
  EXPECT_TRUE(order.allowPayTools().empty());

  // Leading digits count: "12.5" stops at the dot and gives 12, blanks in front are skipped, and
  // text without digits gives 0. A number too large for 64 bits stays at the maximum and doesn't
  // wrap.
  const std::pair<const char*, int64_t> amounts[] = {
      {"1050", 1050}, {"12.5", 12}, {"  77", 77}, {"", 0}, {"abc", 0}, {"-5", -5}, {"99999999999999999999", INT64_MAX}};
  for (const auto& [text, fen] : amounts)
    EXPECT_EQ(TWLModelOrder::orderWithDictionary({{"realAmt", text}}).realAmt(), fen) << text;
  EXPECT_EQ(TWLModelOrder::orderWithDictionary({}).realAmt(), 0);
}

}  // namespace
}  // namespace tarnwel
