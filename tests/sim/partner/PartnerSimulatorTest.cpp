// The partner simulator end to end: signed envelopes over plain HTTP on loopback.
#include "sim/partner/PartnerSimulator.h"
#include "sim/ServerFaults.h"

#include "tests/sim/LoopbackConnection.h"
#include "tests/sim/partner/PartnerTestClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using partnertest::json;
using partnertest::Reply;

constexpr int64_t kThursday10am = 1768442400;  // 2026-01-15 10:00 in China
constexpr int64_t kThursday9am = 1768438800;   // before the opening
constexpr int64_t kSaturday10am = 1768615200;
constexpr int kMember = 880001;

// Whether every character of the text is in the set, and there are count of them.
bool madeOf(const std::string& text, size_t count, std::string_view set) {
  return text.size() == count && text.find_first_not_of(set) == std::string::npos;
}
constexpr std::string_view kDigits = "0123456789";

class PartnerSimulatorTest : public ::testing::Test {
protected:
  void SetUp() override { start(); }

  void start(std::function<void(sim::PartnerSimulatorOptions&)> adjust = {}) {
    sim::PartnerSimulatorOptions options;
    options.stockCount = 1200;
    options.tokenLifetime = std::chrono::minutes(30);
    options.clock = [this] { return std::chrono::system_clock::time_point(std::chrono::seconds(clockSeconds.load())); };
    if (adjust) adjust(options);
    simulator = std::make_unique<sim::PartnerSimulator>(options);
    ASSERT_TRUE(simulator->start()) << simulator->lastError();
    client = std::make_unique<partnertest::Client>(simulator->port(), options.salt);
  }

  void advance(std::chrono::seconds d) { clockSeconds += d.count(); }

  std::string login(int memberId = kMember) {
    Reply reply = client->send("POST", "/refresh/session",
                               json{{"memberId", memberId}, {"token", partnertest::memberToken(memberId)}, {"channel", "sdk_vx"}});
    EXPECT_TRUE(reply.succeeded()) << reply.body.dump();
    if (!reply.succeeded()) return "";
    return reply.response().at("token").get<std::string>();
  }

  json prices(const json& items) {
    Reply reply = client->send("GET", "/stock/latest/price", json{{"items", items}});
    EXPECT_TRUE(reply.succeeded()) << reply.body.dump();
    return reply.succeeded() ? reply.response().at("items") : json::array();
  }

  json favourites(const std::string& token) {
    Reply reply = client->send("GET", "/favourite/stock/list", std::nullopt, token);
    EXPECT_TRUE(reply.succeeded()) << reply.body.dump();
    json codes = json::array();
    if (reply.succeeded()) {
      for (const json& item : reply.response().at("items")) codes.push_back(item.at("stockCode"));
    }
    return codes;
  }

  std::vector<json> allStocks() {
    Reply reply = client->send("GET", "/stocks");
    EXPECT_TRUE(reply.succeeded()) << reply.body.dump();
    return reply.succeeded() ? reply.response().at("items").get<std::vector<json>>() : std::vector<json>{};
  }

  std::atomic<int64_t> clockSeconds{kThursday10am};
  std::unique_ptr<sim::PartnerSimulator> simulator;
  std::unique_ptr<partnertest::Client> client;
};

TEST_F(PartnerSimulatorTest, SignedLoginIssuesASessionTokenThatActsForTheMember) {
  const std::string hostToken = partnertest::memberToken(kMember);
  Reply reply = client->send("POST", "/refresh/session",
                             json{{"memberId", kMember}, {"token", hostToken}, {"channel", "sdk_vx"}});
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.contentType, "application/vnd.korvanel.api; envelope=no");
  ASSERT_TRUE(reply.succeeded()) << reply.body.dump();
  EXPECT_EQ(reply.body["message"], "操作成功");
  const std::string token = reply.response().at("token");
  EXPECT_TRUE(madeOf(token, 32, "0123456789abcdef")) << token;
  const json& user = reply.response().at("user");
  EXPECT_EQ(user["memberId"], kMember);
  EXPECT_TRUE(user["availableBalance"].is_string());
  EXPECT_EQ(user["bankCardBinded"], false);  // a new member binds a card first

  Reply profile = client->send("GET", "/user/profile", std::nullopt, token);
  ASSERT_TRUE(profile.succeeded()) << profile.body.dump();
  EXPECT_EQ(profile.response()["user"], user);

  // A new member has no nickname until one is set: one to sixteen characters.
  EXPECT_EQ(user["nickName"], "");
  auto rename = [&](const std::string& name) {
    return client->send("PUT", "/member/nickName/modification", json{{"newNickName", name}}, token);
  };
  EXPECT_EQ(rename("").code(), "NICKNAME_INVALID");
  EXPECT_EQ(rename("一二三四五六七八九十一二三四五六七").code(), "NICKNAME_INVALID");
  ASSERT_TRUE(rename("一二三四五六七八九十一二三四五六").succeeded());
  ASSERT_TRUE(rename("股海小舟").succeeded());
  EXPECT_EQ(client->send("GET", "/user/profile", std::nullopt, token).response()["user"]["nickName"], "股海小舟");

  // Chinese text in the data is signed over its UTF-8 bytes.
  Reply chinese =
      client->send("POST", "/refresh/session", json{{"memberId", kMember}, {"token", hostToken}, {"channel", "渠道"}});
  EXPECT_TRUE(chinese.succeeded()) << chinese.body.dump();
}

// One way of spoiling a well-formed request, and the answer it must get.
struct Spoiled {
  const char* name;
  int status;
  const char* code;
  std::function<Reply(partnertest::Client&)> send;
};

TEST_F(PartnerSimulatorTest, SpoiledEnvelopesGetTheSharedRefusals) {
  using partnertest::Client;
  const json data = {{"items", json::array({{{"stockMarket", 1}, {"stockCode", "399001"}}})}};
  const std::string salt = client->salt();
  auto envelope = [&] { return partnertest::envelopeOf(data, "", salt); };
  auto get = [](Client& c, const json& e, bool encrypted = true) {
    return c.sendEnvelope("GET", "/stock/latest/price", e, encrypted);
  };
  const std::vector<Spoiled> table = {
      {"sign over another salt", 200, "SIGN_ERROR",
       [&](Client& c) { return get(c, partnertest::envelopeOf(data, "", "0000")); }},
      {"sign in upper case", 200, "SIGN_ERROR",
       [&](Client& c) {
         json e = envelope();
         std::string sign = e["sign"];
         for (char& ch : sign) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
         e["sign"] = sign;
         return get(c, e);
       }},
      {"sign over the Base64 text", 200, "SIGN_ERROR",
       [&](Client& c) {
         json e = envelope();
         e["sign"] = partnertest::md5(e["data"].get<std::string>() + salt);
         return get(c, e);
       }},
      {"data without sign", 200, "SIGN_ERROR",
       [&](Client& c) {
         json e = envelope();
         e.erase("sign");
         return get(c, e);
       }},
      {"sign without data", 400, "BAD_ENVELOPE",
       [&](Client& c) {
         json e = partnertest::envelopeOf(std::nullopt, "", salt);
         e["sign"] = partnertest::md5(salt);
         return c.sendEnvelope("GET", "/trading/day", e, false);
       }},
      {"data not Base64", 400, "BAD_ENVELOPE",
       [&](Client& c) {
         json e = envelope();
         e["data"] = data.dump();
         e["sign"] = partnertest::md5(data.dump() + salt);
         return get(c, e);
       }},
      {"data of an array", 400, "BAD_ENVELOPE",
       [&](Client& c) {
         return get(c, partnertest::envelopeOf(json::array({1, 2}), "", salt));
       }},
      {"unknown env key", 400, "BAD_ENVELOPE",
       [&](Client& c) {
         json e = envelope();
         e["env"]["deviceId"] = "x";
         return get(c, e);
       }},
      {"env value not text", 400, "BAD_ENVELOPE",
       [&](Client& c) {
         json e = envelope();
         e["env"]["osVersion"] = 6;
         return get(c, e);
       }},
      {"env without hardware", 400, "BAD_ENVELOPE",
       [&](Client& c) {
         json e = envelope();
         e["env"].erase("hardware");
         return get(c, e);
       }},
      {"no env", 400, "BAD_ENVELOPE",
       [&](Client& c) {
         json e = envelope();
         e.erase("env");
         return get(c, e);
       }},
      {"encrypted no with data", 400, "BAD_ENVELOPE", [&](Client& c) { return get(c, envelope(), false); }},
      {"envelope no", 400, "BAD_ENVELOPE",
       [&](Client& c) {
         std::string query = partnertest::queryOf(envelope(), true);
         query.replace(query.find("envelope=yes"), 12, "envelope=no");
         return c.raw("GET", "/stock/latest/price?" + query, "");
       }},
      {"args twice", 400, "BAD_ENVELOPE",
       [&](Client& c) {
         return c.raw("GET", "/stock/latest/price?" + partnertest::queryOf(envelope(), true) + "&args=%7B%7D", "");
       }},
      {"bare plus in the query", 400, "BAD_ENVELOPE",
       [&](Client& c) {
         // The Base64 "+" must travel as %2B; a bare "+" reads as a space.
         json e = partnertest::envelopeOf(json{{"k", "~~~"}}, "", salt);
         std::string query = partnertest::queryOf(e, true);
         EXPECT_NE(query.find("%2B"), std::string::npos);
         query.replace(query.find("%2B"), 3, "+");
         return c.raw("GET", "/trading/day?" + query, "");
       }},
      {"body not JSON", 400, "BAD_ENVELOPE", [](Client& c) { return c.raw("POST", "/refresh/session", "{\"env\":"); }},
      {"wrong content type", 415, "UNSUPPORTED_MEDIA_TYPE",
       [&](Client& c) { return c.raw("POST", "/refresh/session", envelope().dump(), "application/json"); }},
      {"unknown path", 404, "NOT_FOUND",
       [&](Client& c) { return c.sendEnvelope("GET", "/stock/nothing", envelope(), true); }},
      {"method the path does not serve", 405, "METHOD_NOT_ALLOWED",
       [&](Client& c) { return c.sendEnvelope("POST", "/stocks", envelope(), true); }},
  };
  for (const Spoiled& row : table) {
    SCOPED_TRACE(row.name);
    Reply reply = row.send(*client);
    EXPECT_EQ(reply.status, row.status);
    EXPECT_EQ(reply.code(), row.code);
    EXPECT_EQ(reply.body.value("success", -1), 0);
    EXPECT_FALSE(reply.body.value("message", std::string()).empty());
  }
  // The unspoiled request passes.
  EXPECT_TRUE(get(*client, envelope()).succeeded());
}

TEST_F(PartnerSimulatorTest, MemberPathsNeedALiveSessionToken) {
  EXPECT_EQ(client->send("GET", "/user/profile").code(), "TOKEN_INVALID");
  EXPECT_EQ(client->send("GET", "/user/profile", std::nullopt, partnertest::memberToken(kMember)).code(), "TOKEN_INVALID");
  EXPECT_EQ(client->send("GET", "/favourite/stock/list", std::nullopt, std::string(32, 'a')).code(), "TOKEN_INVALID");

  std::string token = login();
  // Use keeps the token alive; idleness for the whole lifetime ends it.
  advance(std::chrono::minutes(29));
  EXPECT_TRUE(client->send("GET", "/user/profile", std::nullopt, token).succeeded());
  advance(std::chrono::minutes(29));
  EXPECT_TRUE(client->send("GET", "/user/profile", std::nullopt, token).succeeded());
  advance(std::chrono::minutes(30));
  EXPECT_EQ(client->send("GET", "/user/profile", std::nullopt, token).code(), "TOKEN_INVALID");

  token = login();
  simulator->expireAllTokens();
  EXPECT_EQ(client->send("GET", "/user/profile", std::nullopt, token).code(), "TOKEN_INVALID");
  // Public market paths take no token.
  EXPECT_TRUE(client->send("GET", "/trading/day").succeeded());
}

TEST_F(PartnerSimulatorTest, ConfiguredMembersAreTheOnlyOnesAccepted) {
  start([](sim::PartnerSimulatorOptions& options) { options.members = {{kMember, "right"}}; });
  auto refresh = [&](int member, const char* token) {
    return client->send("POST", "/refresh/session", json{{"memberId", member}, {"token", token}, {"channel", "c"}});
  };
  EXPECT_TRUE(refresh(kMember, "right").succeeded());
  EXPECT_EQ(refresh(kMember, "wrong").code(), "MEMBER_AUTH_FAILED");
  EXPECT_EQ(refresh(kMember + 1, "right").code(), "MEMBER_AUTH_FAILED");
}

TEST_F(PartnerSimulatorTest, StocksListBothMarketsAndPageThroughTheSameList) {
  std::vector<json> all = allStocks();
  ASSERT_EQ(all.size(), 1200u);
  std::set<std::pair<int, std::string>> seen;
  int shanghai = 0;
  for (const json& stock : all) {
    const int market = stock.at("stockMarket");
    const std::string code = stock.at("stockCode");
    if (market == 0) {
      ++shanghai;
      EXPECT_TRUE(madeOf(code, 6, kDigits) && code.starts_with("6")) << code;
    } else {
      EXPECT_EQ(market, 1);
      EXPECT_TRUE(madeOf(code, 6, kDigits) && (code.starts_with("00") || code.starts_with("30"))) << code;
    }
    EXPECT_TRUE(madeOf(stock.at("pinyin"), 4, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    EXPECT_EQ(stock.at("stockName").get<std::string>().size(), 12u);  // four Chinese characters
    EXPECT_TRUE(seen.emplace(market, code).second) << code;
  }
  EXPECT_GT(shanghai, 400);
  EXPECT_LT(shanghai, 800);

  std::vector<json> paged;
  for (int page = 1;; ++page) {
    Reply reply = client->send("GET", "/stocks", json{{"pageIndex", page}, {"pageSize", 500}});
    ASSERT_TRUE(reply.succeeded()) << reply.body.dump();
    const json& pager = reply.response().at("pager");
    EXPECT_EQ(pager["totalCount"], 1200);
    EXPECT_EQ(pager["totalPage"], 3);
    const json& items = reply.response().at("items");
    if (items.empty()) break;
    paged.insert(paged.end(), items.begin(), items.end());
  }
  EXPECT_EQ(paged, all);

  // The same seed makes the same market; another seed another one.
  start();
  EXPECT_EQ(allStocks(), all);
  start([](sim::PartnerSimulatorOptions& options) { options.seed = 7; });
  EXPECT_NE(allStocks(), all);
}

TEST_F(PartnerSimulatorTest, LatestPricesWalkWithTradingTimeAndStayWithinTheLimits) {
  std::vector<json> all = allStocks();
  json items =
      json::array({{{"stockMarket", 0}, {"stockCode", "000001"}}, {{"stockMarket", 1}, {"stockCode", "399001"}}});
  for (size_t i = 0; i < all.size(); i += 100) {
    items.push_back({{"stockMarket", all[i]["stockMarket"]}, {"stockCode", all[i]["stockCode"]}});
  }
  items.push_back({{"stockMarket", 0}, {"stockCode", "999999"}});  // not listed: no price

  json first = prices(items);
  ASSERT_EQ(first.size(), items.size() - 1);
  EXPECT_EQ(prices(items), first);  // the same time gives the same prices
  advance(std::chrono::seconds(3));
  json second = prices(items);
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(first[i].dump());
    EXPECT_EQ(second[i]["stockCode"], items[i]["stockCode"]);
    EXPECT_NE(second[i]["price"], first[i]["price"]);
    EXPECT_EQ(second[i]["initPrice"], first[i]["initPrice"]);
    double init = second[i]["initPrice"];
    double price = second[i]["price"];
    EXPECT_GT(second[i]["openPx"].get<double>(), 0.0);
    EXPECT_LE(price, init * 1.1 + 0.005);
    EXPECT_GE(price, init * 0.9 - 0.005);
  }

  // The walk is a function of the clock: a fresh simulator asked only at the later time
  // gives the same prices.
  advance(std::chrono::hours(1));
  json later = prices(items);
  const int64_t laterTime = clockSeconds;
  start();
  clockSeconds = laterTime;
  EXPECT_EQ(prices(items), later);

  // After the close and before the opening nothing moves; before it the price is the
  // reference and there is no opening price yet.
  clockSeconds = kThursday10am + 6 * 3600;
  json closed = prices(items);
  advance(std::chrono::minutes(5));
  EXPECT_EQ(prices(items), closed);
  clockSeconds = kThursday9am;
  for (const json& quote : prices(items)) {
    EXPECT_EQ(quote["price"], quote["initPrice"]);
    EXPECT_EQ(quote["openPx"], 0.0);
  }
  // A weekend shows a still market.
  clockSeconds = kSaturday10am;
  json weekend = prices(items);
  advance(std::chrono::seconds(30));
  EXPECT_EQ(prices(items), weekend);
}

TEST_F(PartnerSimulatorTest, TradingDayFollowsTheCalendarTheOptionAndTheInjectedFailures) {
  auto tradingDay = [&] { return client->send("GET", "/trading/day"); };
  EXPECT_EQ(tradingDay().response()["tradingDay"], true);
  clockSeconds = kSaturday10am;
  EXPECT_EQ(tradingDay().response()["tradingDay"], false);

  simulator->failNextTradingDayAnswers(2);
  EXPECT_EQ(tradingDay().code(), "SYSTEM_BUSY");
  EXPECT_EQ(tradingDay().status, 200);
  EXPECT_TRUE(tradingDay().succeeded());
  simulator->failNextTradingDayAnswers(1, 503);
  EXPECT_EQ(tradingDay().status, 503);
  EXPECT_TRUE(tradingDay().succeeded());

  start([](sim::PartnerSimulatorOptions& options) { options.tradingDay = true; });
  clockSeconds = kSaturday10am;
  EXPECT_EQ(tradingDay().response()["tradingDay"], true);
}

TEST_F(PartnerSimulatorTest, FavouritesAreAddedRemovedAndListedPerMember) {
  const std::string token = login();
  auto change = [&](const char* method, std::vector<const char*> codes) {
    json items = json::array();
    for (const char* code : codes) items.push_back({{"stockMarket", code[0] == '6' ? 0 : 1}, {"stockCode", code}});
    return client->send(method, "/stock/favourite", json{{"items", items}}, token);
  };
  std::vector<json> all = allStocks();
  const std::string a = all[0]["stockCode"], b = all[700]["stockCode"], c = all[1100]["stockCode"];

  EXPECT_EQ(favourites(token), json::array());
  ASSERT_TRUE(change("POST", {a.c_str(), b.c_str()}).succeeded());
  EXPECT_EQ(favourites(token), json::array({a, b}));
  ASSERT_TRUE(change("POST", {c.c_str()}).succeeded());
  EXPECT_EQ(favourites(token), json::array({c, a, b}));
  ASSERT_TRUE(change("DELETE", {a.c_str()}).succeeded());
  EXPECT_EQ(favourites(token), json::array({c, b}));

  // An unknown stock refuses the whole request.
  EXPECT_EQ(change("POST", {a.c_str(), "699999"}).code(), "STOCK_NOT_FOUND");
  EXPECT_EQ(change("DELETE", {"399001"}).code(), "STOCK_NOT_FOUND");  // an index is no stock
  EXPECT_EQ(favourites(token), json::array({c, b}));
  // Adding a favourite again moves it to the front.
  ASSERT_TRUE(change("POST", {a.c_str()}).succeeded());
  EXPECT_EQ(client->send("POST", "/stock/favourite", json{{"items", json::array()}}, token).code(), "PARAM_ERROR");

  // The list belongs to the member, not the session.
  EXPECT_EQ(favourites(login()), json::array({a, c, b}));
  EXPECT_EQ(favourites(login(kMember + 1)), json::array());
  Reply named = client->send("GET", "/favourite/stock/list", std::nullopt, token);
  EXPECT_FALSE(named.response()["items"][0]["stockName"].get<std::string>().empty());
}

TEST_F(PartnerSimulatorTest, StoppingReleasesAnswersHeldBackByTheDelay) {
  std::mutex mutex;
  std::condition_variable handled;
  bool seen = false;
  simulator->stop();
  simulator->onLog = [&](const std::string&) {
    std::lock_guard lock(mutex);
    seen = true;
    handled.notify_all();
  };
  ASSERT_TRUE(simulator->start());
  client = std::make_unique<partnertest::Client>(simulator->port(), client->salt());
  simulator->setAnswerDelay(std::chrono::hours(1));

  Reply held;
  std::thread request([&] { held = client->send("GET", "/trading/day"); });
  {
    std::unique_lock lock(mutex);
    handled.wait(lock, [&] { return seen; });
  }
  simulator->stop();
  request.join();
  EXPECT_TRUE(held.succeeded());
}

TEST_F(PartnerSimulatorTest, MalformedInputIsRefusedAndTheServerKeepsServing) {
  const std::string token = login();
  const std::string salt = client->salt();
  // Wrong types and ranges in the data of every path.
  const std::vector<std::tuple<const char*, std::string, json>> badData = {
      {"POST", "/refresh/session", {{"memberId", "880001"}, {"token", "t"}, {"channel", "c"}}},
      {"POST", "/refresh/session", {{"memberId", 1.5}, {"token", "t"}, {"channel", "c"}}},
      {"POST", "/refresh/session", {{"memberId", 4294967296LL}, {"token", "t"}, {"channel", "c"}}},
      {"POST", "/refresh/session", {{"memberId", kMember}, {"token", ""}, {"channel", "c"}}},
      {"GET", "/stock/latest/price", {{"items", "600000"}}},
      {"GET", "/stock/latest/price", {{"items", json::array({1, 2})}}},
      {"GET", "/stock/latest/price", {{"items", json::array({{{"stockMarket", nullptr}, {"stockCode", "600000"}}})}}},
      {"POST",
       "/stock/favourite",
       {{"items", json(std::vector<json>(201, {{"stockMarket", 0}, {"stockCode", "600000"}}))}}},
      {"GET", "/stocks", {{"pageIndex", 0}, {"pageSize", 10}}},
      {"GET", "/stocks", {{"pageIndex", 1}}},
      {"GET", "/stocks", {{"pageIndex", 1}, {"pageSize", 1e300}}},
      {"POST", "/stock/buy", {{"wfdSchemeId", 1}, {"stockMarket", 0}, {"stockCode", 600000}}},
      {"PUT", "/mainOrder/1/sell", {{"quantityOfIntent", -100}, {"priceOfIntent", 1}}},
      {"PUT", "/member/nickName/modification", {{"newNickName", 5}}},
  };
  for (const auto& [method, path, data] : badData) {
    SCOPED_TRACE(path + " " + data.dump());
    EXPECT_EQ(client->send(method, path, data, token).code(), "PARAM_ERROR");
  }

  // Bytes that are no envelope at all.
  std::string deep(100000, '[');
  std::string deepData = partnertest::base64(std::string(5000, '[') + std::string(5000, ']'));
  json deepEnvelope = partnertest::envelopeOf(std::nullopt, "", salt);
  deepEnvelope["data"] = deepData;
  const std::vector<std::tuple<std::string, std::string, std::string>> garbage = {
      {"POST", "/refresh/session", deep},
      {"POST", "/refresh/session", deepEnvelope.dump()},
      {"POST", "/refresh/session", std::string("\xff\xfe\x00\x01", 4)},
      {"POST", "/refresh/session", "{\"env\":{\"os\":\"\xc3\x28\"}}"},
      {"POST", "/refresh/session", "null"},
      {"POST", "/refresh/session", ""},
      {"PUT", "/mainOrder/99999999999999999999/sell", "{}"},
      {"PUT", "/mainOrder/-1/sell", "{}"},
      {"GET", "/stocks?args=%ZZ&encrypted=no&envelope=yes", ""},
      {"GET", "/stocks?args", ""},
      {"GET", "/stocks?" + std::string(6000, '&'), ""},
      {"GET", "/" + std::string(6000, 'a'), ""},
      {"DELETE", "/stock/favourite", ""},
      {"PATCH", "/stocks", ""},
      {"OPTIONS", "/stocks", ""},
      {"BREW", "/stocks", ""},
  };
  for (const auto& [method, target, body] : garbage) {
    SCOPED_TRACE(method + " " + target.substr(0, 60));
    Reply reply = client->raw(method, target, body);
    EXPECT_GE(reply.status, 400);
    EXPECT_TRUE(reply.body.is_object());
    EXPECT_EQ(reply.body.value("success", -1), 0);
  }
  EXPECT_TRUE(client->send("GET", "/user/profile", std::nullopt, token).succeeded());
}

// Sends one request over a connection of its own and reads until the server closes
// it: every byte that came back.
std::string rawExchange(int port, const std::string& method, const std::string& path, const std::string& body) {
  const int fd = simtest::loopbackConnection(port);
  std::string received;
  if (fd >= 0) {
    const std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                "Content-Type: application/vnd.korvanel.api+encrypted; envelope=yes\r\n" +
                                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    if (send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) received.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
  }
  return received;
}

TEST(PartnerFaultPathTest, APatternMatchesItsPathWithADecimalIdForPercentLd) {
  struct Case {
    const char* pattern;
    const char* path;
    bool matches;
  };
  const Case cases[] = {
      {"/withdraw", "/withdraw", true},         {"/withdraw", "/withdraw/1", false},
      {"/mainOrder/%ld/sell", "/mainOrder/12/sell", true}, {"/mainOrder/%ld/sell", "/mainOrder//sell", false},
      {"/mainOrder/%ld/sell", "/mainOrder/1x/sell", false}, {"/charge/%ld", "/charge/advance", false},
      {"/charge/%ld", "/charge/77", true},     {"", "/withdraw", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sim::faultPathMatches(c.pattern, c.path), c.matches) << c.pattern << " " << c.path;
}

// The fault switches: the change is made, then its answer is lost after the headers,
// or the connection is closed before any byte; a refusal is answered as usual. While
// the outage file exists nothing is carried out and nothing answered.
TEST_F(PartnerSimulatorTest, FaultSwitchesLoseTheAnswerOfACommittedChange) {
  struct Case {
    const char* name;
    bool closeBefore;
  };
  for (const Case& c : {Case{"lost after the headers", false}, Case{"closed before any byte", true}}) {
    SCOPED_TRACE(c.name);
    start([&](sim::PartnerSimulatorOptions& options) {
      (c.closeBefore ? options.closeBeforeReply : options.dropReplyAfter) = "/stock/favourite";
    });
    const std::string token = login();
    const std::string code = allStocks()[0]["stockCode"];
    const json data{{"items", json::array({{{"stockMarket", code[0] == '6' ? 0 : 1}, {"stockCode", code}}})}};
    const std::string answered =
        rawExchange(simulator->port(), "POST", "/stock/favourite", partnertest::envelopeOf(data, token, sim::kDefaultPartnerSalt).dump());
    if (c.closeBefore) {
      EXPECT_EQ(answered, "");
    } else {
      EXPECT_TRUE(answered.starts_with("HTTP/1.1 200")) << answered;
      EXPECT_EQ(answered.find("\"success\""), std::string::npos) << answered;
    }
    EXPECT_EQ(favourites(token), json::array({code}));
    // A refusal on the same path is answered.
    EXPECT_EQ(client->send("POST", "/stock/favourite", json{{"items", json::array()}}, token).code(), "PARAM_ERROR");
    simulator->stop();
  }

  const std::filesystem::path down = std::filesystem::temp_directory_path() /
                                     ("partner-outage-" + std::to_string(::getpid()));
  std::filesystem::remove(down);
  start([&](sim::PartnerSimulatorOptions& options) { options.outageFile = down.string(); });
  const std::string token = login();
  std::ofstream(down) << "down\n";
  EXPECT_EQ(rawExchange(simulator->port(), "GET", "/user/profile", ""), "");
  EXPECT_EQ(client->send("GET", "/user/profile", std::nullopt, token).status, 0);
  std::filesystem::remove(down);
  EXPECT_TRUE(client->send("GET", "/user/profile", std::nullopt, token).succeeded());
}

}  // namespace

namespace {

// A page of the partner's site held up on its way loads slowly: its connection stays open
// unanswered, and the page comes on it once released, by the console's release file or
// the simulator's own call, released the moment the log says it is held; stopping the
// simulator closes it, and so does the late limit, by the service's clock, as it drops
// any other request held that long.
TEST_F(PartnerSimulatorTest, AHeldPageWaitsForItsReleaseAndThenLoads) {
  enum class End { ConsoleRelease, OwnRelease, Stop, LateLimit };
  struct Case {
    const char* what;
    End end;
    bool loads;
    const char* said;  // the log line that ends the hold
  };
  const std::filesystem::path outage =
      std::filesystem::temp_directory_path() / ("partner-held-page-" + std::to_string(::getpid()));
  for (const Case& c :
       {Case{"released by the console", End::ConsoleRelease, true, "held up on its way: the page is sent now"},
        Case{"released by the simulator's call", End::OwnRelease, true, "held up on its way: the page is sent now"},
        Case{"the simulator stopped", End::Stop, false, nullptr},
        Case{"held past the late limit", End::LateLimit, false, "seconds: its connection closed unanswered"}}) {
    SCOPED_TRACE(c.what);
    std::mutex mutex;
    std::condition_variable logged;
    std::vector<std::string> lines;
    auto said = [&](const std::string& words) {
      return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.starts_with("GET /pages/help.html") && line.find(words) != std::string::npos;
      });
    };
    start([&](sim::PartnerSimulatorOptions& options) { options.outageFile = outage.string(); });
    simulator->stop();
    simulator->onLog = [&](const std::string& line) {
      std::lock_guard lock(mutex);
      lines.push_back(line);
      logged.notify_all();
    };
    ASSERT_TRUE(simulator->start());
    std::ofstream(sim::heldRequestFile(outage.string())) << "/pages/help.html\n";
    httplib::Client http("127.0.0.1", simulator->port());
    // Only a guard: every case ends the hold by itself.
    http.set_read_timeout(std::chrono::minutes(1));
    auto page = std::async(std::launch::async, [&] { return http.Get("/pages/help.html"); });
    {
      std::unique_lock lock(mutex);
      logged.wait(lock, [&] { return said("held up on its way: the page loads once released"); });
    }
    EXPECT_NE(page.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    switch (c.end) {
      case End::ConsoleRelease: std::ofstream(sim::releaseFile(outage.string())) << "release\n"; break;
      case End::OwnRelease: simulator->releaseHeld(); break;
      case End::Stop: simulator->stop(); break;
      case End::LateLimit: advance(simulator->options().lateRequestLimit + std::chrono::seconds(1)); break;
    }
    auto answer = page.get();
    if (c.loads) {
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->status, 200);
      EXPECT_NE(answer->body.find("<h1>"), std::string::npos) << answer->body;
    } else {
      EXPECT_FALSE(answer);
    }
    // A release after the hold has ended sends nothing more.
    simulator->releaseHeld();
    simulator->stop();
    std::lock_guard lock(mutex);
    if (c.said) {
      EXPECT_TRUE(said(c.said));
    }
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("the page is sent now") != std::string::npos; }),
              c.loads ? 1 : 0);
  }
  std::filesystem::remove(sim::releaseFile(outage.string()));
}

}  // namespace
