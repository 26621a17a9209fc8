/*
 * Checks that each field is kept as hex text of tag, length and value, starting from the clock and
 * fixed defaults, and that getString() joins four of them behind one length byte.
 */
#include "reader/commands/Transactioninfo.h"

#include "kit/core/Runtime.h"

#include <gtest/gtest.h>

namespace reader {
namespace {

TEST(TransactioninfoTest, DefaultsComeFromTheClock) {
  kit::Runtime runtime;
  Transactioninfo info;
  std::string now = localDateTimeDigits();
  EXPECT_EQ(info.date(), "9A04" + now.substr(0, 8));
  EXPECT_EQ(info.time(), "9F2103" + now.substr(8, 6));
  EXPECT_EQ(info.type(), "9C0100");
  EXPECT_EQ(info.currencyCode(), "5F2A020156");
  EXPECT_EQ(info.transactionNum(), "");
  // Date 6 bytes, time 6, type 3, currency 5: twenty bytes.
  EXPECT_EQ(info.getString(), "14" + info.date() + info.time() + "9C0100" + "5F2A020156");
}

TEST(TransactioninfoTest, Setters) {
  kit::Runtime runtime;
  Transactioninfo info;
  info.setTransactionNum("00000012");
  EXPECT_EQ(info.transactionNum(), "9F410400000012");
  // An empty number drops tag and length too, so no bare 9F4104 is left.
  info.setTransactionNum("");
  EXPECT_EQ(info.transactionNum(), "");
  info.setCurrencyCode("0840");
  EXPECT_EQ(info.currencyCode(), "5F2A020840");
  info.setDate("151209");
  EXPECT_EQ(info.date(), "9A04151209");  // the length stays 04

  info.setDate("20151209");
  info.setTime("123456");
  info.setType("31");
  const std::string block = info.getString();
  EXPECT_EQ(block, "14" "9A0420151209" "9F2103123456" "9C0131" "5F2A020840");
  // The block must come out unchanged: the transaction number is not part of it, and the fourteen
  // digits below split into the same date (first eight) and time (last six) as set above.
  info.setTransactionNum("0001");
  info.setDateTimeString("20151209123456");
  EXPECT_EQ(info.getString(), block);
}

}  // namespace
}  // namespace reader
