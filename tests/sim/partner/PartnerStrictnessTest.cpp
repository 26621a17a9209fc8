// The partner simulator checks what it receives as the service would and keeps what it
// acknowledged: a money request that comes again at once is refused and not carried
// out, sessions only for a member whose token it can verify, avatars only to their
// member's sessions and only as whole JPEG pictures, charges credited on the service's own clock, nicknames
// without hidden characters, and the state in an owner-only SQLite file with no card or
// identity number in it.
#include "sim/partner/PartnerService.h"
#include "sim/partner/PartnerSimulator.h"

#include "tests/sim/partner/PartnerMemberFixture.h"

#include "kit/gfx/ImageCodec.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using partnertest::json;
using partnertest::Reply;

// The first value a query of a state file gives, as text ("" when it gives none).
std::string firstValue(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  std::string text;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
    text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  sqlite3_finalize(statement);
  return text;
}

constexpr int64_t kStrictMonday10am = 1772416800;  // 2026-03-02 10:00 in China
constexpr int kStrictMember = 880500;
constexpr const char* kStrictCode = partnertest::MemberFixture::kSmsCode;

// Public: the rows of the repeat table drive the fixture.
class PartnerStrictnessTest : public partnertest::MemberFixture {
public:
  PartnerStrictnessTest() : MemberFixture(kStrictMember, kStrictMonday10am, "partner-strict", true) {}
  int bind(const std::string& cardNo = "6222021234567890123") {
    return MemberFixture::bind(json{{"cardNo", cardNo}, {"bankCode", "ICBC"}, {"bankName", "中国工商银行"},
                                    {"province", "北京市"}, {"city", "北京市"}, {"mobile", "13912345678"}});
  }
  int64_t available() { return simulator->balancesOf(kStrictMember).first; }
  size_t bills() { return ok("GET", "/fund/trade/orders", json{{"pageIndex", 1}})["pager"]["totalCount"].get<size_t>(); }
  json someStock() { return client->send("GET", "/stocks").response()["items"][7]; }
  json buyData() {
    const json stock = someStock();
    json prices = client->send("GET", "/stock/latest/price",
                               json{{"items", {{{"stockMarket", stock["stockMarket"]}, {"stockCode", stock["stockCode"]}}}}})
                      .response()["items"];
    const double latest = prices[0]["price"];
    return json{{"wfdSchemeId", 4},
                {"stockMarket", stock["stockMarket"]},
                {"stockCode", stock["stockCode"]},
                {"stockName", stock["stockName"]},
                {"priceOfIntent", latest},
                {"quantityOfIntent", static_cast<int>(20000 / latest / 100) * 100}};
  }
  std::string picture(std::string_view url) {
    httplib::Client http("127.0.0.1", simulator->port());
    auto answer = http.Get(std::string(url.substr(url.find("/avatars/"))));
    return answer && answer->status == 200 ? answer->body : std::string();
  }

};

// One money request sent again: at once it is refused and moves nothing; a little later
// it is a new request, carried out, whatever the path.
struct MoneyRepeat {
  const char* name;
  // Sends the request once, given what was set up; the setup returns the data to send.
  std::function<json(PartnerStrictnessTest&)> setUp;
  const char* method;
  std::function<std::string(const json&)> path;
  // Whether the same request a little later is carried out again (a charge's code
  // confirms its order once).
  bool againLater;
};

constexpr const char* kRepeatMessage = "重复的请求，本次未执行；如需再做一次，请5秒后再试";

TEST_F(PartnerStrictnessTest, AMoneyRequestThatComesAgainAtOnceIsRefusedInWordsAndALaterOneIsCarriedOut) {
  const int cardId = bind();
  auto fixed = [](const char* path) { return [path](const json&) { return std::string(path); }; };
  const std::vector<MoneyRepeat> table = {
      {"withdrawal", [&](PartnerStrictnessTest&) { return json{{"bankCardId", cardId}, {"amount", 100}}; }, "POST",
       fixed("/withdraw"), true},
      {"buy", [](PartnerStrictnessTest& t) { return t.buyData(); }, "POST", fixed("/stock/buy"), true},
      {"sale",
       [](PartnerStrictnessTest& t) {
         const int64_t orderId = t.ok("POST", "/stock/buy", t.buyData())["orderId"];
         t.clockSeconds += 3;  // filled at the next price step
         json held = t.ok("GET", "/stockOrderList/holding", json{{"pageIndex", 1}, {"pageSize", 15}})["items"][0];
         return json{{"orderId", orderId}, {"quantityOfIntent", held["quantityOfHold"]}, {"priceOfIntent", 10.0}};
       },
       "PUT",
       [](const json& data) { return "/mainOrder/" + std::to_string(data["orderId"].get<int64_t>()) + "/sell"; },
       false},
      {"charge", [&](PartnerStrictnessTest&) { return json{{"bankCardId", cardId}, {"amount", 100}}; }, "POST",
       fixed("/charge"), true},
      {"charge confirmation",
       [&](PartnerStrictnessTest& t) {
         json order = t.ok("POST", "/charge", json{{"bankCardId", cardId}, {"amount", 200}});
         return json{{"orderId", order["orderId"]}, {"vCode", kStrictCode}, {"ticket", order["ticket"]}};
       },
       "POST", fixed("/charge/advance"), false},
  };
  auto orders = [&] {
    return ok("GET", "/stockOrderList/holding", json{{"pageIndex", 1}, {"pageSize", 15}})["pager"]["totalCount"];
  };
  for (const MoneyRepeat& row : table) {
    SCOPED_TRACE(row.name);
    clockSeconds += 120;  // apart from the rows before
    json data = row.setUp(*this);
    const std::string path = row.path(data);
    if (row.method == std::string("PUT")) data.erase("orderId");
    const json envelope = partnertest::envelopeOf(data, token, client->salt());
    Reply first = client->sendEnvelope(row.method, path, envelope, true);
    ASSERT_TRUE(first.succeeded()) << first.body.dump();
    const int64_t balance = available();
    const size_t billCount = bills();
    const json orderCount = orders();
    // A double tap, a copy sent alongside: refused, in words that say so.
    for (int i = 0; i < 3; ++i) {
      Reply again = client->sendEnvelope(row.method, path, envelope, true);
      EXPECT_EQ(again.status, 200);
      EXPECT_EQ(again.code(), "REPEATED_REQUEST");
      EXPECT_EQ(again.body["message"], kRepeatMessage);
      EXPECT_EQ(again.body["success"], 0);
      EXPECT_FALSE(again.body.contains("response"));
    }
    EXPECT_EQ(available(), balance);
    EXPECT_EQ(bills(), billCount);
    EXPECT_EQ(orders(), orderCount);
    // The person asks for the same again a few seconds later: a new request.
    clockSeconds += 5;
    Reply later = client->sendEnvelope(row.method, path, envelope, true);
    EXPECT_NE(later.code(), "REPEATED_REQUEST");
    EXPECT_EQ(later.succeeded(), row.againLater) << later.body.dump();
    if (row.againLater) {
      EXPECT_NE(later.body, first.body);
    }
  }
}

TEST_F(PartnerStrictnessTest, TwoDeliberateMoneyRequestsOfTheSameAmountSecondsApartAreBothCarriedOut) {
  const int cardId = bind();
  const int64_t opening = available();
  ASSERT_TRUE(call("POST", "/withdraw", json{{"bankCardId", cardId}, {"amount", 100}}).succeeded());
  clockSeconds += 10;
  ASSERT_TRUE(call("POST", "/withdraw", json{{"bankCardId", cardId}, {"amount", 100}}).succeeded());
  EXPECT_EQ(available(), opening - 20000);

  // Two charges of 100.00 ten seconds apart: two orders, each credited once confirmed.
  auto charge = [&] {
    json order = ok("POST", "/charge", json{{"bankCardId", cardId}, {"amount", 100.00}});
    ok("POST", "/charge/advance", json{{"orderId", order["orderId"]}, {"vCode", kStrictCode}, {"ticket", order["ticket"]}});
    return order["orderId"];
  };
  const json one = charge();
  clockSeconds += 10;
  const json two = charge();
  EXPECT_NE(one, two);
  clockSeconds += 60;  // past the bank's processing time
  for (const json& id : {one, two})
    EXPECT_EQ(ok("GET", "/charge/" + std::to_string(id.get<int64_t>()))["orderStatus"], 1);
  EXPECT_EQ(available(), opening);

  // Two buys of the same stock, price and quantity: two orders.
  const json buy = buyData();
  const int64_t firstOrder = ok("POST", "/stock/buy", buy)["orderId"];
  clockSeconds += 10;
  const int64_t secondOrder = ok("POST", "/stock/buy", buy)["orderId"];
  EXPECT_NE(firstOrder, secondOrder);
}

// The env's "transaction" is the client's channel, the same on every request: it names
// no request, so two withdrawals that carry the same one, or one of their own, are two
// withdrawals. A repeat is known by its member, path and data within its window, also
// across a restart, and a refusal moved nothing.
TEST_F(PartnerStrictnessTest, RepeatsAreKnownByTheirDataAndOutliveARestartButNotTheirWindow) {
  start(statePath());
  const int cardId = bind();
  const int64_t opening = available();
  auto withdraw = [&](double amount, const std::string& transaction) {
    json envelope = partnertest::envelopeOf(json{{"bankCardId", cardId}, {"amount", amount}}, token, client->salt());
    envelope["env"]["transaction"] = transaction;
    return client->sendEnvelope("POST", "/withdraw", envelope, true);
  };
  auto refusedAsRepeat = [](const Reply& reply) {
    return reply.code() == "REPEATED_REQUEST" && reply.body.value("success", 1) == 0;
  };
  ASSERT_TRUE(withdraw(10, "sdk_vx").succeeded());
  ASSERT_TRUE(withdraw(11, "sdk_vx").succeeded()) << "the channel names no request";
  clockSeconds += 10;
  ASSERT_TRUE(withdraw(10, "c-0001").succeeded());
  clockSeconds += 10;
  ASSERT_TRUE(withdraw(10, "c-0001").succeeded()) << "nor does a client's own id";
  EXPECT_EQ(available(), opening - 4100);

  Reply plain = call("POST", "/withdraw", json{{"bankCardId", cardId}, {"amount", 20}});
  ASSERT_TRUE(plain.succeeded());
  // Killed and started again on the same file: still a repeat within its window.
  start(statePath());
  EXPECT_EQ(call("POST", "/withdraw", json{{"bankCardId", cardId}, {"amount", 20}}).body["message"], kRepeatMessage);
  EXPECT_EQ(available(), opening - 6100);

  // The same data seconds later is a new withdrawal.
  clockSeconds += 5;
  Reply later = call("POST", "/withdraw", json{{"bankCardId", cardId}, {"amount", 20}});
  ASSERT_TRUE(later.succeeded());
  EXPECT_NE(later.body, plain.body);
  EXPECT_EQ(available(), opening - 8100);
  // A refusal moved nothing: its repeat is judged again.
  EXPECT_EQ(call("POST", "/withdraw", json{{"bankCardId", cardId}, {"amount", 60000}}).code(), "WITHDRAW_OVER_LIMIT");
  EXPECT_EQ(call("POST", "/withdraw", json{{"bankCardId", cardId}, {"amount", 60000}}).code(), "WITHDRAW_OVER_LIMIT");
  EXPECT_FALSE(refusedAsRepeat(withdraw(60000, "c-0002")));
  EXPECT_EQ(available(), opening - 8100);
}

TEST_F(PartnerStrictnessTest, AStateFileOfTheLayoutBeforeIsBroughtUpToDateWithItsRepeatsAndBills) {
  const std::string path = statePath();
  start(path);
  const int cardId = bind();
  const json withdrawal{{"bankCardId", cardId}, {"amount", 12.5}};
  ASSERT_TRUE(call("POST", "/withdraw", withdrawal).succeeded());
  const size_t billed = bills();
  simulator.reset();

  // The file as the layout before kept it: the money requests in a table of rows with
  // an index by time, the bills with an index by member.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  auto exec = [&](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
  auto one = [&](const char* sql) { return firstValue(db, sql); };
  ASSERT_TRUE(exec("BEGIN;"
                   "CREATE TABLE earlier(key_digest TEXT PRIMARY KEY, at INTEGER NOT NULL);"
                   "INSERT INTO earlier SELECT key_digest, at FROM money_requests;"
                   "DROP TABLE money_requests;"
                   "ALTER TABLE earlier RENAME TO money_requests;"
                   "CREATE INDEX money_requests_by_time ON money_requests(at);"
                   "CREATE INDEX bills_by_member ON bills(member_id, id);"
                   "PRAGMA user_version = 2;"
                   "COMMIT;"));
  ASSERT_EQ(sqlite3_close(db), SQLITE_OK);

  start(path);
  ASSERT_EQ(simulator->stateError(), "");
  EXPECT_EQ(call("POST", "/withdraw", withdrawal).body["message"], kRepeatMessage);
  EXPECT_EQ(bills(), billed);
  simulator.reset();
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(one("PRAGMA user_version"), "3");
  EXPECT_NE(one("SELECT sql FROM sqlite_master WHERE name = 'money_requests'").find("WITHOUT ROWID"), std::string::npos);
  EXPECT_EQ(one("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), "0");
  EXPECT_EQ(one("SELECT count(*) FROM money_requests"), "1");
  sqlite3_close(db);
}

TEST_F(PartnerStrictnessTest, ASessionIsGrantedOnlyForATokenMadeForTheMember) {
  const std::string good = partnertest::memberToken(kStrictMember);
  std::string flipped = good;
  flipped.back() = flipped.back() == '0' ? '1' : '0';
  const struct {
    const char* name;
    int memberId;
    std::string token;
  } refused[] = {
      {"any text", kStrictMember, "host-token"},
      {"another member's token", kStrictMember, partnertest::memberToken(kStrictMember + 1)},
      {"one digit changed", kStrictMember, flipped},
      {"upper case", kStrictMember, [&] {
         std::string upper = good;
         for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return upper;
       }()},
      {"made under another key", kStrictMember, *sim::issuePartnerMemberToken(kStrictMember, "another key")},
      {"cut short", kStrictMember, good.substr(0, 63)},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    Reply reply = refresh(row.memberId, row.token);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.code(), "MEMBER_AUTH_FAILED");
    EXPECT_EQ(reply.body["message"], "会员身份验证失败");
    EXPECT_EQ(reply.body["success"], 0);
    EXPECT_FALSE(reply.body.contains("response"));
  }
  EXPECT_TRUE(refresh(kStrictMember, good).succeeded());
}

TEST_F(PartnerStrictnessTest, AnAvatarGoesOnlyToItsMembersSessionsUnderANameNobodyGuesses) {
  const kit::Bytes encoded = kit::encodeJpeg(kit::Image(48, 48), 0.8);
  const std::string jpeg(encoded.begin(), encoded.end());
  const std::string url = ok("POST", "/avatar", json{{"avatarData", partnertest::base64(jpeg)}})["avatar"];
  const std::string name = url.substr(url.find("/avatars/") + 9, url.find('?') - url.find("/avatars/") - 9);
  EXPECT_EQ(name.size(), 36u) << name;  // sixteen random bytes in hex, ".jpg"
  EXPECT_EQ(name.find(std::to_string(kStrictMember)), std::string::npos);
  EXPECT_EQ(picture(url), jpeg);

  // Another member's session, the address without its key, a session that has ended:
  // nothing.
  const std::string other = login(kStrictMember + 1);
  const std::string otherUrl =
      client->send("GET", "/user/profile", std::nullopt, other).response()["user"]["avatar"].get<std::string>();
  EXPECT_EQ(otherUrl, "");
  const std::string bare = url.substr(0, url.find('?'));
  const std::string withOtherKey = bare + "?v=" + sim::partner::avatarViewKey(other);
  EXPECT_EQ(picture(bare), "");
  EXPECT_EQ(picture(withOtherKey), "");
  EXPECT_EQ(picture(bare + "?v=" + sim::partner::avatarViewKey(token) + "&v=x"), "");
  simulator->expireAllTokens();
  EXPECT_EQ(picture(url), "");
  token = login(kStrictMember);
  const std::string fresh = ok("GET", "/user/profile")["user"]["avatar"];
  EXPECT_EQ(picture(fresh), jpeg);
}

TEST_F(PartnerStrictnessTest, AnAvatarThatIsNoWholeJpegIsRefused) {
  const kit::Bytes encoded = kit::encodeJpeg(kit::Image(48, 48), 0.8);
  const std::string jpeg(encoded.begin(), encoded.end());
  const kit::Bytes png = kit::encodePng(kit::Image(8, 8));
  const struct {
    const char* name;
    std::string bytes;
  } refused[] = {
      {"markers around nothing", "\xFF\xD8\xFF\xE0" + std::string(100, 'x') + "\xFF\xD9"},
      {"cut in half", jpeg.substr(0, jpeg.size() / 2)},
      {"a PNG picture", std::string(png.begin(), png.end())},
      {"its start only", jpeg.substr(0, 2)},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(call("POST", "/avatar", json{{"avatarData", partnertest::base64(row.bytes)}}).code(), "AVATAR_INVALID");
  }
  EXPECT_EQ(ok("GET", "/user/profile")["user"]["avatar"], "");
  EXPECT_TRUE(call("POST", "/avatar", json{{"avatarData", partnertest::base64(jpeg)}}).succeeded());
}

TEST_F(PartnerStrictnessTest, AConfirmedChargeIsCreditedOnTheServicesClockAskedOrNot) {
  const int cardId = bind();
  const int64_t opening = available();
  json order = ok("POST", "/charge", json{{"bankCardId", cardId}, {"amount", 500}});
  ok("POST", "/charge/advance", json{{"orderId", order["orderId"]}, {"vCode", kStrictCode}, {"ticket", order["ticket"]}});
  // Nobody asks after the order; the bank's processing time passes.
  clockSeconds += 4;
  EXPECT_EQ(available(), opening);
  clockSeconds += 1;
  EXPECT_EQ(available(), opening + 50000);
  json limit = ok("GET", "/chargeLimit/" + std::to_string(cardId));
  EXPECT_EQ(limit["todayTotal"], "500.00");
  EXPECT_EQ(limit["firstDepositFlag"], false);
  // Asked afterwards, the order says so and credits nothing more.
  json status = ok("GET", "/charge/" + std::to_string(order["orderId"].get<int64_t>()));
  EXPECT_EQ(status["orderStatus"], 1);
  EXPECT_EQ(available(), opening + 50000);
}

TEST_F(PartnerStrictnessTest, NicknamesWithHiddenCharactersAreRefused) {
  const struct {
    const char* name;
    std::string nickName;
  } refused[] = {
      {"NUL", std::string("股神\0", 7)},
      {"NUL inside", std::string("a\0b", 3)},
      {"right-to-left override", "股神\u202Egpj.exe"},
      {"left-to-right override", "\u202D股神"},
      {"right-to-left embedding", "\u202B股神\u202C"},
      {"first strong isolate", "股神\u2068x\u2069"},
      {"right-to-left mark", "\u200F股神"},
      {"arabic letter mark", "\u061C股神"},
      {"bell", "股神\a"},
      {"line break", "股\n神"},
      {"C1 control", "股神\u0085"},
      {"delete", "股神\x7F"},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(call("PUT", "/member/nickName/modification", json{{"newNickName", row.nickName}}).code(),
              "NICKNAME_INVALID");
  }
  EXPECT_EQ(ok("GET", "/user/profile")["user"]["nickName"], "");
  EXPECT_TRUE(call("PUT", "/member/nickName/modification", json{{"newNickName", "股海 Alice"}}).succeeded());
}

TEST_F(PartnerStrictnessTest, TheStateIsAnOwnerOnlySqliteFileWithoutCardOrIdentityNumbers) {
  const std::string path = statePath();
  start(path);
  const int cardId = bind("6222021234567890123");
  json order = ok("POST", "/charge", json{{"bankCardId", cardId}, {"amount", 700}});
  ok("POST", "/charge/advance", json{{"orderId", order["orderId"]}, {"vCode", kStrictCode}, {"ticket", order["ticket"]}});
  const std::string idNo = ok("GET", "/user/profile")["user"]["idNo"];
  EXPECT_NE(idNo.find('*'), std::string::npos);

  // Confirmed but not yet credited when the simulator goes: credited after the restart.
  start(path);
  clockSeconds += 5;
  EXPECT_EQ(ok("GET", "/user/profile")["user"]["availableBalance"], "10700.00");

  for (const char* suffix : {"", "-wal"}) {
    struct stat info{};
    ASSERT_EQ(stat((path + suffix).c_str(), &info), 0) << suffix;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << suffix;
  }
  simulator.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  auto one = [&](const char* sql) { return firstValue(db, sql); };
  EXPECT_EQ(one("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(one("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(one("SELECT card_no FROM members"), "622202*********0123");
  sqlite3_close(db);
  for (const char* suffix : {"", "-wal"}) {
    std::ifstream in(path + suffix, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("6222021234567890123"), std::string::npos) << suffix;
    EXPECT_EQ(bytes.find("1234567890123"), std::string::npos) << suffix;
    EXPECT_EQ(bytes.find(token), std::string::npos) << suffix;
  }
}

}  // namespace
