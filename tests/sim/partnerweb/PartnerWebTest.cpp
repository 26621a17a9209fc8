// The partner web sites against the payment simulator: the movie site's order taken
// with the number the application hands back, its amount ("GetOrderMess"), the service
// order that must ask for exactly that amount and pays it once; the mall's sign-in that
// must decipher and digest right, its order's figures ("GetFarmerOrder") and the nine
// fields of the farm order.
#include "sim/partnerweb/PartnerWebSite.h"
#include "sim/payment/PaymentService.h"
#include "tests/sim/payment/CardReads.h"
#include "tests/sim/payment/SimulatorFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <cctype>
#include <set>

namespace {

using testenv::Reply;

// The outcome of a page request. Status 0 means that no HTTP answer came, so a check for 200, 403
// or 404 fails plainly.
struct PwPage {
  int status = 0;
  std::string body;
};

// Runs the partner web site beside the payment simulator and joins them by two callbacks: the site
// creates its orders in the payment service and looks them up there. An order made by opening a
// page can therefore be asked for and paid through service requests. The callbacks hold a plain
// pointer, so the service must live as long as the site uses them.
class PartnerWebTest : public testenv::SimulatorFixture {
protected:
  void SetUp() override {
    // The base fixture has to run first, because it provides the simulator whose service the site
    // is given.
    SimulatorFixture::SetUp();
    sim::payment::PaymentService* service = simulator->service();
    site = std::make_unique<sim::PartnerWebSite>(sim::PartnerOrderBook{
        [service](char p, sim::payment::PartnerOrderRecord o) { return service->createPartnerOrder(p, std::move(o)); },
        [service](const std::string& id) { return service->partnerOrder(id); }});
    ASSERT_TRUE(site->start());
    login = loginDemo();
  }

  // Each call uses a new client, so no cookie or connection carries over. Whatever the site
  // remembers between pages, such as a phone number or an admitted user, it keeps on its own side.
  PwPage get(const std::string& base, const std::string& path) {
    httplib::Client c(base);
    auto r = c.Get(path);
    return r ? PwPage{r->status, r->body} : PwPage{};
  }
  // Sends the text of a script call to the site, standing in for the application running it inside
  // the page. The reply can name a page to go to next.
  PwPage script(const std::string& base, const std::string& text, const std::string& page = "") {
    httplib::Client c(base);
    auto r = c.Post("/_kit/script", httplib::Headers{{"X-Kit-Page", page}}, text, "text/plain");
    return r ? PwPage{r->status, r->body} : PwPage{};
  }
  // Sends a request of the signed-in demo user with the given fields added, and needs `login` to
  // be set.
  Reply ask(const std::string& code, const std::vector<std::pair<std::string, std::string>>& fields) {
    testenv::Request r = asUser(login, code);
    for (const auto& [key, value] : fields) r.field(key, value);
    return send(r);
  }
  // Asks for a payment order. The amount is fen as text. For the movie merchant the order
  // reference travels in the description, for the mall in the remark, with fields divided by "|".
  Reply order(const char* merchant, const std::string& amount, const std::string& desc, const std::string& remark) {
    return ask("RequestOrder", {{"merchantId", merchant},
                                {"productId", "0000000000"},
                                {"orderAmt", amount},
                                {"orderDesc", desc},
                                {"orderRemark", remark},
                                {"payTool", "01"}});
  }
  // Pays an order just made, using the first test card and its own PIN. The order's reply is
  // passed on because the payment request is built from it.
  Reply payByCard(const Reply& made) {
    const sim::TestCard& card = sim::testCards()[0];
    return send(testenv::cardPayRequest(asUser(login, "KalvoCardPay"), made, testenv::readCard(card, card.pin, false)));
  }

  // The login cipher and digest of a login text, as the application makes them.
  static std::pair<std::string, std::string> pwLogin(const std::string& json, const std::string& salt = sim::kDefaultMallSalt) {
    // Block padding adds one to eight bytes to the text, so 16 spare bytes are enough. The string
    // is cut to the real length once both encryption steps have reported theirs.
    std::string out(json.size() + 16, '\0');
    int n1 = 0, n2 = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_des_ede3_cbc(), nullptr, reinterpret_cast<const unsigned char*>(sim::kDefaultMallKey),
                       reinterpret_cast<const unsigned char*>(sim::kDefaultMallIv));
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n1,
                      reinterpret_cast<const unsigned char*>(json.data()), static_cast<int>(json.size()));
    // The last block goes right after the bytes already written, and its length is added to
    // theirs.
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n1, &n2);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n1 + n2));
    std::string b64(out.size() * 2 + 4, '\0');
    int bn = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()),
                             reinterpret_cast<const unsigned char*>(out.data()), static_cast<int>(out.size()));
    b64.resize(static_cast<size_t>(bn));
    std::string cipher;
    // The three Base64 characters with a meaning of their own in a URL are escaped, so "ab+/"
    // becomes "ab%2B%2F". The cipher can then stand in the script text as it is.
    for (char c : b64) cipher += c == '+' ? "%2B" : c == '/' ? "%2F" : c == '=' ? "%3D" : std::string(1, c);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    // The digest covers the plain login text followed by the salt, not the cipher. A wrong salt
    // therefore spoils the digest and leaves the cipher unchanged.
    std::string salted = json + salt;
    EVP_Digest(salted.data(), salted.size(), md, &len, EVP_md5(), nullptr);
    std::string hex;
    for (unsigned i = 0; i < len; ++i) {
      char two[3];
      std::snprintf(two, sizeof two, "%02x", md[i]);
      hex += two;
    }
    return {cipher, hex};
  }

  // The site keeps the movie and mall numbers and the admitted card user for the length of one
  // test, so the order of the steps within a test matters.
  std::unique_ptr<sim::PartnerWebSite> site;
  Reply login;
};

TEST_F(PartnerWebTest, AMovieOrderIsTakenWithTheHandedBackNumberCheckedAndPaidOnce) {
  const std::string movie = site->movieUrl();
  EXPECT_NE(get(movie, "/movie_home.html?utm_source=tarnwel").body.find("选座购票"), std::string::npos);
  EXPECT_NE(get(movie, "/seats.html").body.find("fetchuserinfo://get"), std::string::npos);
  // Without a number no order is taken; a number that is not digits is not taken.
  EXPECT_NE(get(movie, "/book.html").body.find("请先填写取票手机号"), std::string::npos);
  EXPECT_EQ(script(movie, "tarnwelCallback(alert(1))").body, "{}");
  EXPECT_EQ(site->movieMobileNo(), "");
  // Plain digits are accepted as the phone number, and the reply sends the page on to the seats.
  EXPECT_EQ(nlohmann::json::parse(script(movie, "tarnwelCallback(13800138000)").body).value("navigate", ""),
            "/seats.html");
  EXPECT_EQ(site->movieMobileNo(), "13800138000");
  // Opening this page takes the order. The earlier visit without a number took none, which is why
  // this one is M000001. The link is checked in its HTML form, with "&" written as "&amp;".
  PwPage booked = get(movie, "/book.html");
  EXPECT_NE(booked.body.find("orderpay://pay?orderId=M000001&amp;amount=35.50"), std::string::npos) << booked.body;
  EXPECT_NE(booked.body.find("data-kind=\"confirm\""), std::string::npos);

  Reply mess = ask("GetOrderMess", {{"oldOrderId", "M000001"}});
  ASSERT_EQ(mess.at("respCode"), "0000");
  // The `data` field is JSON held as text inside the reply, so it needs a parse of its own.
  EXPECT_EQ(nlohmann::json::parse(mess.at("data"))["resultBean"][0].value("amount", ""), "35.50");
  EXPECT_EQ(ask("GetOrderMess", {{"oldOrderId", "M999"}}).at("respDesc"), "订单不存在");
  EXPECT_EQ(get(movie, "/mo_Details.html?id=M000001").body.find("已支付"), std::string::npos);

  struct Case {
    std::string amount, desc, code;
  };
  // Each row differs from a valid request in its amount, its order number or the shape of its
  // description. 35.50 yuan is 3550 fen, and its whole yuan 3500; rounding up to 3600 is refused
  // like any other amount.
  const Case refused[] = {
      {"3400", "3400|13800138000|M000001", "2004"},  // neither the order's amount nor its whole yuan
      {"3600", "3600|13800138000|M000001", "2004"},
      {"3550", "3550|13800138000|M000002", "2001"},  // no such order
      {"3550", "3550|13800138000", "2003"},          // not three fields
      {"3550", "3500|13800138000|M000001", "2003"},  // the description's amount differs
  };
  for (const auto& c : refused)
    EXPECT_EQ(order("0002000034", c.amount, c.desc, testenv::kDemo).at("respCode"), c.code) << c.desc;
  // The client asks for the order's whole yuan: 35.50 yuan as 3500 fen.
  Reply made = order("0002000034", "3500", "3500|13800138000|M000001", testenv::kDemo);
  ASSERT_EQ(made.at("respCode"), "0000") << made.at("respDesc");
  ASSERT_EQ(payByCard(made).at("respCode"), "0000");
  // The movie page shows the payment without being told by the test, since it reads the order from
  // the same service.
  EXPECT_NE(get(movie, "/mo_Details.html?id=M000001").body.find("已支付"), std::string::npos);
  // Even the exact amount is refused after payment, with a code different from those for a wrong
  // amount or an unknown order.
  EXPECT_EQ(order("0002000034", "3550", "3550|13800138000|M000001", testenv::kDemo).at("respCode"), "2002");
  EXPECT_EQ(get(movie, "/mo_Details.html?id=M404").status, 404);
}

TEST_F(PartnerWebTest, TheMallSignsInOnlyWithAGoodCipherAndDigestAndItsOrderHasNineFields) {
  const std::string mall = site->mallUrl();
  const std::string json = R"({"O_EXTSTRING":"13800138000","O_USERID":"C1","P_BRDID":"00000001"})";
  auto [cipher, digest] = pwLogin(json);
  // The cipher is the same as the good one and only the digest differs, so its refusal below comes
  // from the digest check.
  auto [cipher2, badSalt] = pwLogin(json, "othersalts");
  EXPECT_EQ(cipher.find_first_of("+/="), std::string::npos);
  // In turn: a digest made with another salt, a missing digest, a cipher that does not fit the
  // digest, and arguments without quotes. None of them may leave a phone number behind, not even
  // for a moment that the next step could use.
  for (const std::string& bad : {"vxlogin('" + cipher + "','" + badSalt + "')", "vxlogin('" + cipher + "')",
                                 "vxlogin('AAAA','" + digest + "')", "vxlogin(" + cipher + "," + digest + ")"}) {
    script(mall, bad);
    EXPECT_EQ(site->mallMobileNo(), "") << bad;
  }
  EXPECT_NE(get(mall, "/membervx/pro_list.jsp").body.find("请登录"), std::string::npos);
  script(mall, "vxlogin('" + cipher + "','" + digest + "')");
  EXPECT_EQ(site->mallMobileNo(), "13800138000");
  EXPECT_NE(get(mall, "/membervx/pro_list.jsp").body.find("欢迎，138****8000"), std::string::npos);
  // Buying needs the sign-in above. The link gives the amount in fen, unlike the movie link, which
  // gives yuan.
  PwPage bought = get(mall, "/membervx/buy.jsp?pro=1");
  EXPECT_NE(bought.body.find("orderpay://buy?orderId=F000001&amp;amount=12345"), std::string::npos) << bought.body;

  Reply figures = ask("GetFarmerOrder", {{"oldOrderId", "F000001"}});
  ASSERT_EQ(figures.at("respCode"), "0000");
  auto data = nlohmann::json::parse(figures.at("data"));
  EXPECT_EQ(data.value("REAL_AMOUNT", ""), "12345");
  EXPECT_EQ(data.value("O_RECIVENAME", ""), "张三");
  for (const char* key : {"RECIVEMOBILENO", "RECIVEADDS", "NX_PROMOTION", "NX_NOPROMOTION", "NX_FREIGHT"})
    EXPECT_TRUE(data.contains(key)) << key;
  // A movie order is not the mall's.
  EXPECT_EQ(ask("GetFarmerOrder", {{"oldOrderId", "M000001"}}).at("respCode"), "2001");

  const std::string address = data.value("RECIVEADDS", "");
  std::string safe = address;
  // The full-width bar looks alike but contains no "|" byte, so each pass removes one divider and
  // the loop ends.
  for (size_t at; (at = safe.find('|')) != std::string::npos;) safe.replace(at, 1, "｜");
  // Completes the nine fields: amount, phone, order number, name and address come first, then the
  // amount again, the figure without promotion and two zeros.
  const std::string tail = "|" + std::string("12345|") + data.value("NX_NOPROMOTION", "") + "|0|0";
  // A "|" left in the address shifts the fields: refused.
  EXPECT_EQ(order("0002000040", "12345", testenv::kDemo, "12345|13800138000|F000001|张三|" + address + tail)
                .at("respCode"),
            "2003");
  Reply made = order("0002000040", "12345", testenv::kDemo, "12345|13800138000|F000001|张三|" + safe + tail);
  ASSERT_EQ(made.at("respCode"), "0000") << made.at("respDesc");
  ASSERT_EQ(payByCard(made).at("respCode"), "0000");
  // The figures can still be asked for after payment, so paying does not remove the order from the
  // service.
  EXPECT_EQ(ask("GetFarmerOrder", {{"oldOrderId", "F000001"}}).at("respCode"), "0000");
}

}  // namespace

namespace {

// Percent-encodes a query value byte by byte, so "+" becomes "%2B", a blank "%20", and a Chinese
// character three escapes. The loop variable is unsigned because `isalnum` must not be given a
// negative value.
std::string pwEncodeValue(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high half of the byte selects the first digit and the low half the second: 0x2B gives
      // "2", then "B".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

TEST_F(PartnerWebTest, TheCardManagerLetsInOnlyTheTokenTheServiceIssued) {
  // The token: only for the configured app id and secret; it holds "+", "/" and "=".
  const std::string appId = sim::payment::kDefaultCreditManagerAppId;
  auto token = [&](const std::string& id, const std::string& secret, const std::string& grant = "client_credential") {
    return ask("GetCreditManagerToken", {{"appId", id}, {"grantType", grant}, {"secret", secret}});
  };
  EXPECT_EQ(token(appId, "wrongse").at("respCode"), "1005");
  // Only the first character is replaced, so the id keeps its length and is refused for its value.
  EXPECT_EQ(token("0" + appId.substr(1), "bremsol").at("respCode"), "1005");
  EXPECT_EQ(token(appId, "bremsol", "password").at("respCode"), "1005");
  Reply issued = token(appId, "bremsol");
  ASSERT_EQ(issued.at("respCode"), "0000");
  const std::string accessToken = nlohmann::json::parse(issued.at("data")).value("accessToken", "");
  // The refusal of the unencoded token further down rests on these characters, above all "+".
  // Without one, the raw token could pass and that check would prove nothing.
  EXPECT_NE(accessToken.find_first_of("+"), std::string::npos);
  EXPECT_NE(accessToken.find_first_of("/"), std::string::npos);
  EXPECT_NE(accessToken.find_first_of("="), std::string::npos);

  const std::string cards = site->cardManagerUrl();
  const std::string customer = login.at("customerId");
  // The token goes into the URL exactly as given, so the caller decides whether it is encoded. The
  // user name is always encoded here, as it contains a blank.
  auto index = [&](const std::string& tokenValue, const std::string& openId) {
    return get(cards, "/credtitCardButler/h5/index?appId=" + appId + "&accessToken=" + tokenValue +
                          "&openId=" + openId + "&userName=" + pwEncodeValue("演示 用户"));
  };
  EXPECT_EQ(get(cards, "/credtitCardButler/h5/card?i=0").status, 403) << "nobody let in yet";
  // The token unencoded ("+" reads as a blank), for another user, or made up: refused.
  EXPECT_EQ(index(accessToken, customer).status, 403);
  EXPECT_EQ(index(pwEncodeValue(accessToken), customer + "9").status, 403);
  EXPECT_EQ(index("abc", customer).status, 403);
  // The right token, encoded and used with the customer it was issued to, opens the list. It also
  // opens the card pages below, which carry no token of their own.
  PwPage list = index(pwEncodeValue(accessToken), customer);
  ASSERT_EQ(list.status, 200);
  EXPECT_NE(list.body.find("欢迎，演示 用户"), std::string::npos);
  EXPECT_NE(list.body.find("backToParentInterface"), std::string::npos);
  EXPECT_NE(list.body.find("gap://ready\">返回"), std::string::npos);
  for (const char* i : {"0", "1"}) {
    PwPage card = get(cards, std::string("/credtitCardButler/h5/card?i=") + i);
    ASSERT_EQ(card.status, 200);
    EXPECT_NE(card.body.find("loadOrderInterface"), std::string::npos);
    EXPECT_NE(card.body.find("gap://ready\">去还款"), std::string::npos);
  }
  EXPECT_EQ(get(cards, "/credtitCardButler/h5/card?i=7").status, 404);
}

// The card dictionary a card page hands to the application (its bridge queue's
// "loadOrderInterface" message), read back from the page's HTML.
nlohmann::json handedOverCard(const std::string& body) {
  const std::string start = "data-script=";
  // If the marker is missing, the inner search gives `npos`, and searching on from there gives
  // `npos` again, so the check below catches that case too.
  size_t open = body.find('>', body.find(start));
  size_t close = body.find("</script>", open);
  if (open == std::string::npos || close == std::string::npos) return {};
  std::string text = body.substr(open + 1, close - open - 1);
  // "&amp;" comes last on purpose. Decoded first, it would turn "&amp;lt;" into "&lt;" and then
  // into "<", although the page meant the text "&lt;".
  const std::pair<const char*, const char*> entities[] = {
      {"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities) {
    // The search goes on after the character just written, so the "&" gained from "&amp;" is not
    // read as the start of another entity.
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::string(entity).size(), plain);
  }
  nlohmann::json messages = nlohmann::json::parse(text, nullptr, false);
  // Text that does not parse gives a value that is not an array and stops at the first test. The
  // later tests look deeper only once the outer shape holds. The caller then gets null, on which
  // `value()` throws, so the test fails.
  if (!messages.is_array() || messages.empty() || messages[0].size() < 4 || messages[0][3].empty()) return {};
  return messages[0][3][0];
}

TEST_F(PartnerWebTest, ACardPageHandsOverTheWholeCardRecordWithItsBillAndANewOrder) {
  Reply issued = ask("GetCreditManagerToken",
                     {{"appId", sim::payment::kDefaultCreditManagerAppId}, {"grantType", "client_credential"},
                      {"secret", "bremsol"}});
  ASSERT_EQ(issued.at("respCode"), "0000");
  const std::string accessToken = nlohmann::json::parse(issued.at("data")).value("accessToken", "");
  const std::string cards = site->cardManagerUrl();
  // The card pages answer 403 until the index has let the user in, so this visit must come before
  // the loop.
  ASSERT_EQ(get(cards, "/credtitCardButler/h5/index?appId=" + std::string(sim::payment::kDefaultCreditManagerAppId) +
                           "&accessToken=" + pwEncodeValue(accessToken) + "&openId=" + login.at("customerId"))
                .status,
            200);
  struct Case {
    const char* index;
    const char* cardNumber;
    const char* paymentMoney;
  };
  // The first card appears twice, so that opening the same page again is also shown to make a new
  // order.
  const Case cases[] = {{"0", "6225 8800 1234 5678", "356.00"}, {"1", "4392 2600 8765 4321", "88.00"},
                        {"0", "6225 8800 1234 5678", "356.00"}};
  std::set<std::string> orderIds;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const nlohmann::json card = handedOverCard(get(cards, std::string("/credtitCardButler/h5/card?i=") + c.index).body);
    EXPECT_EQ(card.value("cardNumber", ""), c.cardNumber);
    EXPECT_EQ(card.value("cardName", ""), "演示用户");
    EXPECT_FALSE(card.value("bankName", "").empty());
    EXPECT_EQ(card.value("paymentMoney", ""), c.paymentMoney);
    const std::string orderId = card.value("orderId", "");
    EXPECT_FALSE(orderId.empty());
    // Each hand-over is an order of its own.
    EXPECT_TRUE(orderIds.insert(orderId).second) << orderId;
  }
}

TEST_F(PartnerWebTest, OnlyAKnownCardIsAnsweredAndItsBankNeedsTheHolderWithoutBlanks) {
  struct Case {
    std::string cardNo, userName, code;
  };
  // Blanks make no difference to this request, in the number or in the name: the first two rows
  // write both differently and find the same card. An empty number is a faulty request, not an
  // unknown card.
  const Case cases[] = {
      {"6225 8800 1234 5678", "演示用户", "0000"},
      {"6225880012345678", "演示 用户", "0000"},
      {"4392 2600 8765 4321", "演示用户", "2005"},  // in the web app, not known to the service
      {"6225 8800 1234 5678", "张三", "2005"},
      {"", "演示用户", "1005"},
  };
  for (const auto& c : cases) {
    Reply info = ask("GetCreditCardInfo", {{"cardNo", c.cardNo}, {"userName", c.userName}});
    ASSERT_EQ(info.at("respCode"), c.code) << c.cardNo << " " << c.userName;
    if (c.code != "0000") continue;
    // The reply gives the service's own spelling, whichever form was asked for: the number in
    // groups of four and the name with its blank.
    EXPECT_EQ(info.at("cardNo"), "6225 8800 1234 5678");
    EXPECT_EQ(info.at("userName"), "演示 用户");
  }
  // The envelope carries the user's mobileNo.
  auto bank = [&](const std::string& realName) {
    return ask("QueryCreditInfo", {{"accountNo", "6225 8800 1234 5678"}, {"realName", realName}});
  };
  Reply found = bank("演示用户");
  ASSERT_EQ(found.at("respCode"), "0000");
  EXPECT_EQ(found.at("bankName"), "招商银行");
  EXPECT_EQ(found.at("bankId"), "0308");
  // The name as the card reply spells it is refused here. A caller passing it on to the bank
  // request has to take the blank out first.
  EXPECT_EQ(bank("演示 用户").at("respCode"), "1009");
}

}  // namespace
