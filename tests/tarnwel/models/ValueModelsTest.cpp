// The value models built from reply rows, on complete, missing and malformed fields.
#include "tarnwel/models/TWLModeDetail.h"
#include "tarnwel/models/TWLModelAddress.h"
#include "tarnwel/models/TWLModelBankCard.h"
#include "tarnwel/models/TWLModelFinancialList.h"
#include "tarnwel/models/TWLModelTransaction.h"
#include "tarnwel/tools/TWLTool.h"

#include "../support/TestApp.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::TestApp;

// The text is cut at the bars: the first piece is the label, the second the value. Without a bar
// the whole text is the label and the value is empty, so "1050" alone yields no amount. Pieces
// after the second are dropped, as "a|b|c" shows.
TEST(TWLModelTransactionTest, ValueAndLabelParts) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"交易金额|1050", "1050", "交易金额"}, {"1050", "", "1050"}, {"a|b|c", "b", "a"},
      {"订单号|", "", "订单号"},             {"", "", ""},         {"|x", "x", ""},
  };
  for (const auto& [text, value, label] : cases) {
    EXPECT_EQ(TWLModelTransaction::splitString(text), value) << text;
    EXPECT_EQ(TWLModelTransaction::fetchLabel(text), label) << text;
  }
}

TEST(TWLModelTransactionTest, ListRowReadsValuesAndTheSignedInName) {
  TestApp app;
  // Set before the row is converted, since the branch name checked below comes from the signed-in
  // user and not from the row.
  TWLTool::userInfo(Dictionary{{"realName", "李雷"}});
  Dictionary row{{"amount", "金额|1050"}, {"bizAmount", "1000"}, {"fee", "手续费|0.50"},
                 {"localDate", "日期|20260301"}, {"transName", "名称|手机充值|x"}, {"status", "状态|成功"},
                 {"orderId", "订单|A001"}, {"payTag", "标记|1"}};
  TWLModelTransaction t = TWLModelTransaction::transactionWithString(row);
  // The amount is a count of fen, so 1050 becomes 10.50, while the fee already has its decimal
  // point and passes through unchanged.
  EXPECT_EQ(t.totalMoney, "10.50");
  EXPECT_EQ(t.money, "0.00");  // no "|": no value
  EXPECT_EQ(t.handlerFee, "0.50");
  EXPECT_EQ(t.date, "20260301");
  EXPECT_EQ(t.apply, "手机充值");
  // One source field, transName, fills both apply and transType.
  EXPECT_EQ(t.transType, "手机充值");
  EXPECT_EQ(t.status, "成功");
  EXPECT_EQ(t.orderId, "A001");
  EXPECT_EQ(t.payTag, "1");
  EXPECT_EQ(t.branchName, "李雷");
  EXPECT_EQ(t.termId, "");
  // The source row is kept whole, with the labels still in it.
  EXPECT_EQ(t.data, row);

  // Malformed amounts read as none, a negative one keeps its sign; signed out: no name.
  TWLTool::userInfo(std::nullopt);
  TWLModelTransaction odd =
      TWLModelTransaction::transactionWithString({{"amount", "金额|abc"}, {"bizAmount", "金额|-250"}});
  EXPECT_EQ(odd.totalMoney, "0.00");
  EXPECT_EQ(odd.money, "-2.50");
  EXPECT_EQ(odd.branchName, "");
}

TEST(TWLModelTransactionTest, ReceiptReadsLabelsToo) {
  TestApp app;
  // Receipts keep the label beside the value, and either half may be empty on its own: "订单号|" has
  // a label without a value, "|消费" a value without a label. A field that isn't sent, such as
  // hostRefNo, leaves both empty.
  TWLModelTransaction r = TWLModelTransaction::transactionWithInfo(
      {{"amount", "交易金额|12345"}, {"orderId", "订单号|"}, {"bankName", "发卡行|工商银行"}, {"tradeType2", "|消费"}});
  EXPECT_EQ(r.amount, "123.45");
  EXPECT_EQ(r.amountLabel, "交易金额");
  EXPECT_EQ(r.orderId, "");
  EXPECT_EQ(r.orderIdLabel, "订单号");
  EXPECT_EQ(r.bankName, "工商银行");
  EXPECT_EQ(r.bankNameLabel, "发卡行");
  EXPECT_EQ(r.tradeType2, "消费");
  EXPECT_EQ(r.hostRefNo, "");
  EXPECT_EQ(r.hostRefNoLabel, "");
}

TEST(TWLModelTransactionTest, SlipPrintLines) {
  // Commas separate the print lines, and a space separates a caption from its value. The "01" line
  // is passed over, so the shop name comes from the later "00" line, and from that only the word
  // up to the next space. The short "0", the empty entry and the date without a value must do no
  // harm.
  TWLModelTransaction t = TWLModelTransaction::transactionWithPringinfo(
      "00终端编号 12345678,01商户名称 不读,00交易金额 100.00,00商户名称 小店 分店,0,,00日期,00订单号 A1 B2,");
  EXPECT_EQ(t.termId, "12345678");
  EXPECT_EQ(t.money, "100.00");
  // One amount line fills both money fields.
  EXPECT_EQ(t.totalMoney, "100.00");
  EXPECT_EQ(t.branchName, "小店");
  EXPECT_EQ(t.date, "");
  EXPECT_EQ(t.orderId, "A1");
  EXPECT_EQ(TWLModelTransaction::transactionWithPringinfo("").termId, "");
}

TEST(TWLModelBankCardTest, RowsAndTheCardTag) {
  Dictionary row{{"cardIdx", "3"}, {"name", "韩梅梅"}, {"bankProvince", "北京市"}, {"bankProvinceId", "110000"},
                 {"bankCity", "北京市"}, {"bankCityId", "110100"}, {"bankName", ""}, {"accountNo", "6222021234567890123"},
                 {"remark", ""}};
  TWLModelBankCard card = TWLModelBankCard::cardWithDictionary(row);
  EXPECT_EQ(card.cardIdx, "3");
  EXPECT_EQ(card.cardUserName, "韩梅梅");
  EXPECT_EQ(card.cardProvId, "110000");
  EXPECT_EQ(card.bankCityId, "110100");
  EXPECT_EQ(card.cardBankName, "");
  // With an empty remark the tag falls back to the last four digits of the account number, here
  // 0123 from 6222021234567890123.
  EXPECT_EQ(card.cardTag, "0123");
  EXPECT_EQ(card.repaymentDate, "");

  row["remark"] = "工资卡";
  // A remark that isn't empty takes precedence over the digits.
  EXPECT_EQ(TWLModelBankCard::cardWithDictionary(row).cardTag, "工资卡");
  row["remark"] = "";
  // Four digits are the whole number here, and that is too short for the fallback: the tag stays
  // empty.
  row["accountNo"] = "6222";
  EXPECT_EQ(TWLModelBankCard::cardWithDictionary(row).cardTag, "");
  EXPECT_EQ(TWLModelBankCard::cardWithDictionary({}).cardTag, "");

  TWLModelBankCard parsed = TWLModelBankCard::cardWithString("1,韩梅梅,北京市,北京市,工商银行,西单支行,6222,工资");
  EXPECT_EQ(parsed.cardBranchName, "西单支行");
  EXPECT_EQ(parsed.cardTag, "工资");
  // The text form needs its eight fields. With three or nine the card stays empty instead of being
  // filled in part.
  EXPECT_EQ(TWLModelBankCard::cardWithString("1,2,3").cardIdx, "");
  EXPECT_EQ(TWLModelBankCard::cardWithString("1,2,3,4,5,6,7,8,9").cardIdx, "");
}

TEST(TWLModelFinancialListTest, AmountsProgressAndRatio) {
  TWLModelFinancialList p = TWLModelFinancialList::financialList(
      {{"productName", "稳盈30天"}, {"productPrice", "1000000"}, {"surplus", "250000"}, {"saleRatio", "75"},
       {"pdesc", "说明"}, {"redPacketsFlag", "1"}});
  EXPECT_EQ(p.productPrice, "10000.00");
  EXPECT_EQ(p.financialListSurplusStr, "2500.00");
  // Progress is the share already sold: (1000000 - 250000) / 1000000 = 0.75, written with ten
  // decimals. The sale ratio arrives as a percentage, so 75 is divided by 100.
  EXPECT_EQ(p.financialListProgressNumber, "0.7500000000");
  EXPECT_EQ(p.saleRatio, "0.7500000000");
  EXPECT_EQ(p.productDesc, "说明");
  EXPECT_EQ(p.redPacketFlag, "1");

  // A missing or malformed price counts as zero and must give zero progress, not a division by
  // zero. With price 3 and surplus 1 the share is 2/3, rounded up in the tenth decimal. "1e5" is
  // 100000 fen, or 1000.00.
  const std::tuple<Dictionary, const char*, const char*> cases[] = {
      {{}, "0.00", "0.0000000000"},                                           // nothing sent
      {{{"productPrice", "abc"}, {"surplus", "x"}}, "0.00", "0.0000000000"},  // malformed
      {{{"productPrice", "3"}, {"surplus", "1"}}, "0.03", "0.6666666667"},
      {{{"productPrice", "300"}, {"surplus", "300"}}, "3.00", "0.0000000000"},
      {{{"productPrice", "1e5"}, {"surplus", "2.5E4"}}, "1000.00", "0.7500000000"},  // decimal numbers with exponents
  };
  for (const auto& [row, price, progress] : cases) {
    TWLModelFinancialList q = TWLModelFinancialList::financialList(row);
    EXPECT_EQ(q.productPrice, price);
    EXPECT_EQ(q.financialListProgressNumber, progress);
  }
  EXPECT_EQ(TWLModelFinancialList::financialList({{"saleRatio", "33.3"}}).saleRatio, "0.3330000000");
  // This second way of building the product leaves the surplus text empty even though the row
  // carries a surplus.
  EXPECT_EQ(TWLModelFinancialList::initWithFinancialList({{"productName", "A"}, {"surplus", "1"}}).financialListSurplusStr,
            "");
}

TEST(TWLModelAddressTest, TheWholeAddressInPieces) {
  auto three = TWLModelAddress::addressWithDictonary({{"id", "9"}, {"address", "广东省|深圳市|南山区"}});
  EXPECT_EQ(three.addressId, "9");
  EXPECT_EQ(three.province, "广东省");
  EXPECT_EQ(three.city, "深圳市");
  EXPECT_EQ(three.area, "南山区");
  EXPECT_EQ(three.detailAddress, "");
  // The fourth piece is the detail address and a fifth is ignored. With three pieces, as above,
  // the detail stays empty.
  auto five = TWLModelAddress::addressWithDictonary({{"address", "a|b|c|d|e"}});
  EXPECT_EQ(five.detailAddress, "d");
  auto none = TWLModelAddress::addressWithDictonary({{"contactName", "王"}});
  EXPECT_EQ(none.contactName, "王");
  EXPECT_EQ(none.province, "");
}

TEST(TWLModeDetailTest, BuyerRow) {
  TWLModeDetail d = TWLModeDetail::financialList({{"userName", "u1"}, {"fanchMoney", "100"}, {"tradeDate", "t"}});
  EXPECT_EQ(d.name, "u1");
  // The price is passed on as sent: "100" isn't turned from fen into yuan here.
  EXPECT_EQ(d.price, "100");
  EXPECT_EQ(d.timeStr, "t");
  EXPECT_EQ(d.customerName, "");
}

}  // namespace
}  // namespace tarnwel
