// The payment simulator's shops: the banner, pages of the demo payee's 23 goods, the own
// shop's name search, adding, changing and deleting goods with their JPEG pictures and
// the checks on them, and a checkout paid by card crediting the shop's owner once.
#include "sim/TestCards.h"
#include "sim/payment/MoneyRules.h"
#include "tests/sim/payment/CardReads.h"
#include "tests/sim/payment/SimulatorFixture.h"

#include "kit/gfx/ImageCodec.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <openssl/evp.h>

namespace {

using testenv::Reply;
using testenv::Request;

constexpr const char* kShcPayee = "13900139000";

// A small JPEG picture of one colour.
std::string shcJpeg(uint8_t red) {
  std::vector<kit::Pixel> pixels(40 * 40, kit::Pixel{red, 80, 40, 255});
  kit::Bytes bytes = kit::encodeJpeg(kit::Image::fromPixels(40, 40, std::move(pixels)), 0.5);
  return std::string(bytes.begin(), bytes.end());
}

// Every three bytes begun become four characters, so 13 bytes give 4 * 5 = 20. EVP_EncodeBlock
// also writes a closing zero, which falls on the string's own terminator and needs no extra room.
std::string shcBase64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
  return out;
}

// Works with two logins: the demo user, whose shop starts empty, and the payee, whose shop comes
// stocked. The helpers send one request each and take the acting user as a parameter where
// ownership matters.
class ShopCodesTest : public testenv::SimulatorFixture {
protected:
  void SetUp() override {
    SimulatorFixture::SetUp();
    demo = loginDemo();
    payee = send(loginRequest(kShcPayee, "123456"));
    ASSERT_EQ(payee["respCode"], "0000");
  }

  // Sends only the fields that belong to the given code, so name and shop are ignored where they
  // do not apply. It expects success, so a test of a refusal has to build its own request.
  nlohmann::json page(const Reply& who, const std::string& code, const std::string& offset,
                      const std::string& name = "", const std::string& shop = "") {
    Request r = asUser(who, code);
    if (code == "GetGoodsList") r.field("goodStatus", "1").field("offset", offset).field("synFlag", "0");
    if (code == "SelectGoodLikeName") r.field("simpName", name).field("goodStatus", "1").field("offset", offset);
    if (code == "SelectShopInfo") r.field("shopName", shop).field("simpName", name).field("offset", offset);
    Reply reply = send(r);
    EXPECT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    return nlohmann::json::parse(reply["data"], nullptr, false);
  }

  // Picture and digest are passed separately so that a test can make them disagree. The goodId is
  // sent only when given, as for a change, and without a user the demo user acts.
  Reply save(const std::string& code, const std::string& name, const std::string& price, const std::string& picture,
             const std::string& digest, const std::string& goodId = "", const Reply* who = nullptr) {
    Request r = asUser(who ? *who : demo, code);
    r.field("goodPic", picture).field("imgSign", digest).field("goodName", name).field("price", price);
    r.field("goodStatus", "1");
    if (!goodId.empty()) r.field("goodId", goodId);
    return send(r);
  }

  Reply add(const std::string& name, const std::string& price, const std::string& jpeg) {
    // The digest is taken over the JPEG bytes themselves, not over their Base64 text.
    return save("SaveGood", name, price, shcBase64(jpeg), sim::payment::md5Upper(jpeg));
  }

  // Keeps only the path of the address and fetches it from the local simulator's port over TLS,
  // trusting the test's own authority. Any failure gives an empty string, so a digest comparison
  // with the real picture then fails.
  std::string picture(const std::string& url) {
    const size_t path = url.find("/goods/");
    httplib::SSLClient http("127.0.0.1", simulator->port());
    http.set_ca_cert_path((testenv::keyFolder() / "ca.pem").c_str());
    auto result = http.Get(url.substr(path));
    return result && result->status == 200 ? result->body : "";
  }

  // Left as text, which is enough to see that a balance has not moved. Tests that need a
  // difference convert it themselves.
  std::string balance(const Reply& who) {
    Request r = asUser(who, "KalvoAcctEnquiry");
    r.field("acctType", "00");
    return send(r)["availableAmt"];
  }

  size_t records(const Reply& who, const char* code) {
    Request r = asUser(who, code);
    r.field("tradeRecordDate", "20991231").field("tradeRecordTime", "235959");
    return nlohmann::json::parse(send(r)["data"], nullptr, false)["resultBean"].size();
  }

  Reply demo;
  Reply payee;
};

TEST_F(ShopCodesTest, BannerNamesTwoShownPicturesAndOneOther) {
  Request r = asUser(demo, "SelectPublicPic");
  r.field("flag", "");
  Reply reply = send(r);
  ASSERT_EQ(reply["respCode"], "0000");
  nlohmann::json list = nlohmann::json::parse(reply["data"])["listGoods"];
  ASSERT_EQ(list.size(), 3u);
  int shown = 0;
  // The comparison adds 1 for a record with status 4 and 0 for any other.
  for (const auto& record : list) shown += record["goodstatus"] == "4";
  EXPECT_EQ(shown, 2);
}

TEST_F(ShopCodesTest, PayeeShopComesInPagesOfTenWithTwelveDigitIds) {
  std::vector<std::string> prices;
  std::set<std::string> ids;
  // Offsets count from 1, so the pages start at 1, 11 and 21 and hold 10 + 10 + 3 = 23 goods. Only
  // the third says it is the last.
  for (const auto& [offset, count, last] : {std::tuple{"1", 10u, "0"}, {"11", 10u, "0"}, {"21", 3u, "1"}}) {
    SCOPED_TRACE(offset);
    nlohmann::json data = page(demo, "SelectShopInfo", offset, "", kShcPayee);
    ASSERT_EQ(data["listGoods"].size(), count);
    EXPECT_EQ(data["goodSummary"]["isLast"], last);
    for (const auto& goods : data["listGoods"]) {
      const std::string id = goods["goodid"];
      EXPECT_EQ(id.size(), 12u);
      ids.insert(id);
      prices.push_back(goods["price"]);
    }
  }
  // The set drops repeats, so 23 ids mean that no goods came on two pages and none were left out
  // between them.
  EXPECT_EQ(ids.size(), 23u);
  for (const char* price : {"0.29", "0.01", "20000.00"})
    EXPECT_NE(std::find(prices.begin(), prices.end(), price), prices.end()) << price;
  // The filter of a shop's page, and a shop that is no user's.
  EXPECT_EQ(page(demo, "SelectShopInfo", "1", "茶", kShcPayee)["listGoods"].size(), 4u);
  // Built by hand because page() would report the expected refusal as a failure.
  Request unknown = asUser(demo, "SelectShopInfo");
  unknown.field("shopName", "13000000000").field("simpName", "").field("offset", "1");
  Reply refused = send(unknown);
  EXPECT_EQ(refused["respCode"], "5201");
  EXPECT_EQ(refused["respDesc"], "该微店不存在");
}

TEST_F(ShopCodesTest, GoodsAreAddedWithinTheirLimitsChangedAndDeleted) {
  nlohmann::json empty = page(demo, "GetGoodsList", "1");
  EXPECT_TRUE(empty["listGoods"].empty());
  // An empty shop still answers with a page, and that page is the last.
  EXPECT_EQ(empty["goodSummary"]["isLast"], "1");

  const std::string jpeg = shcJpeg(200);
  struct Case {
    const char* name;
    const char* price;
    const char* respCode;
  };
  // Both ends of the price range are allowed: 0.10 and 20000.00 pass, while 0.09 and 20000.01 do
  // not. A price needs two decimals, so 12.5 is refused although it lies within the range. Two
  // cases succeed, which is the count checked below.
  for (const Case& c : {Case{"演示茶杯", "0.09", "5203"}, Case{"演示茶杯", "0.10", "0000"},
                        Case{"演示茶杯", "20000.00", "0000"}, Case{"演示茶杯", "20000.01", "5203"},
                        Case{"", "1.00", "5202"}, Case{"演示茶杯", "12.5", "5203"}}) {
    SCOPED_TRACE(std::string(c.name) + " " + c.price);
    EXPECT_EQ(add(c.name, c.price, jpeg)["respCode"], c.respCode);
  }
  // A picture whose digest is not its own, and one that is no JPEG.
  EXPECT_EQ(save("SaveGood", "杯", "1.00", shcBase64(jpeg), sim::payment::md5Upper("other"))["respCode"], "5204");
  // Here the digest does match the bytes, so the refusal can only be about their not being a JPEG.
  EXPECT_EQ(save("SaveGood", "杯", "1.00", shcBase64("not a picture"), sim::payment::md5Upper("not a picture"))["respCode"],
            "5204");

  nlohmann::json own = page(demo, "GetGoodsList", "1");
  ASSERT_EQ(own["listGoods"].size(), 2u);
  const std::string id = own["listGoods"][0]["goodid"];
  EXPECT_EQ(sim::payment::md5Upper(picture(own["listGoods"][0]["goodpic"])), sim::payment::md5Upper(jpeg));

  // A change keeping the picture sends the marker and the agreed digest.
  EXPECT_EQ(save("UpdateGood", "明信片", "0.29", "goodPic", "B87B6503C1A224CEB69CD40F9D4C5267", id)["respCode"], "0000");
  // Finding the goods by the new name shows that the change was stored. The checks below add the
  // new price and the picture left as it was.
  nlohmann::json changed = page(demo, "SelectGoodLikeName", "1", "明信");
  ASSERT_EQ(changed["listGoods"].size(), 1u);
  EXPECT_EQ(changed["listGoods"][0]["price"], "0.29");
  EXPECT_EQ(sim::payment::md5Upper(picture(changed["listGoods"][0]["goodpic"])), sim::payment::md5Upper(jpeg));
  // The marker with another digest is no picture; another's goods cannot be changed or deleted.
  EXPECT_EQ(save("UpdateGood", "明信片", "0.29", "goodPic", sim::payment::md5Upper("x"), id)["respCode"], "5204");
  // Marker and digest are the accepted ones, so 5205 is about the owner and nothing else.
  EXPECT_EQ(save("UpdateGood", "明信片", "0.29", "goodPic", "B87B6503C1A224CEB69CD40F9D4C5267", id, &payee)["respCode"],
            "5205");
  Request foreign = asUser(payee, "DeleteGood");
  foreign.field("goodId", id).field("goodStatus", "1");
  EXPECT_EQ(send(foreign)["respCode"], "5205");
  Request remove = asUser(demo, "DeleteGood");
  remove.field("goodId", id).field("goodStatus", "1");
  EXPECT_EQ(send(remove)["respCode"], "0000");
  // One of the two goods is left: the payee's refused attempt removed nothing and the owner's
  // removed just one.
  EXPECT_EQ(page(demo, "GetGoodsList", "1")["listGoods"].size(), 1u);
}

TEST_F(ShopCodesTest, CheckoutPaidByCardCreditsTheOwnerOnce) {
  auto order = [&](const std::string& shop, const std::string& fen) {
    Request r = asUser(demo, "RequestOrder");
    r.field("merchantId", "0003000001").field("productId", "0000000001").field("orderAmt", fen);
    r.field("orderDesc", shop).field("orderRemark", "紫砂茶壶").field("payTool", "01");
    return send(r);
  };
  EXPECT_EQ(order("13000000000", "2529")["respCode"], "5201");
  // An amount too large, here 1000000.00 yuan, is refused when the order is asked for, before any
  // payment.
  EXPECT_EQ(order(kShcPayee, "100000000")["respCode"], "5206");
  Reply made = order(kShcPayee, "2529");
  ASSERT_EQ(made["respCode"], "0000") << made["respDesc"];
  // Both balances are read once, here, and serve for every comparison to the end of the test.
  const std::string payeeBefore = balance(payee);
  const std::string demoBefore = balance(demo);
  const sim::TestCard& card = sim::testCards()[1];
  Reply paid = send(testenv::cardPayRequest(asUser(demo, "KalvoCardPay"), made, testenv::readCard(card, "123456", false)));
  ASSERT_EQ(paid["respCode"], "0000") << paid["respDesc"];
  EXPECT_EQ(std::stoll(balance(payee)) - std::stoll(payeeBefore), 2529);
  // The card pays, so the buyer's balance stays as it was. The sale is an income record for the
  // owner and a detail record for the buyer.
  EXPECT_EQ(balance(demo), demoBefore);
  EXPECT_EQ(records(payee, "GetTradeRecordIn2"), 1u);
  EXPECT_EQ(records(demo, "GetTradeRecordDetail2"), 1u);
  EXPECT_EQ(records(demo, "GetTradeRecordIn2"), 0u);
  // Paid once: the same order again is refused and credits nothing.
  Reply again =
      send(testenv::cardPayRequest(asUser(demo, "KalvoCardPay"), made, testenv::readCard(card, "123456", false)));
  EXPECT_NE(again["respCode"], "0000");
  EXPECT_EQ(std::stoll(balance(payee)) - std::stoll(payeeBefore), 2529);

  // The own shop: an income of the buyer, as a collection.
  Reply own = order(testenv::kDemo, "29");
  ASSERT_EQ(own["respCode"], "0000");
  ASSERT_EQ(send(testenv::cardPayRequest(asUser(demo, "KalvoCardPay"), own, testenv::readCard(card, "123456", false)))["respCode"],
            "0000");
  // The earlier purchase left the demo user's balance alone, so the first reading still serves and
  // the whole difference is these 29 fen.
  EXPECT_EQ(std::stoll(balance(demo)) - std::stoll(demoBefore), 29);
  EXPECT_EQ(records(demo, "GetTradeRecordIn2"), 1u);
}

}  // namespace
