#include "sim/partner/PartnerService.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sim::partner {
namespace {

using nlohmann::json;

// Scheme order states: held and sellable, and sale requested.
constexpr int kHolding = 2000;
constexpr int kSelling = 2001;
constexpr const char* kHoldingName = "持仓中";
constexpr const char* kSellingName = "卖出中";

// Bounds that keep one request's work and the session table small.
constexpr size_t kMaxItemsPerRequest = 200;
constexpr int kMaxPageSize = 5000;
constexpr size_t kMaxSessions = 10000;

std::optional<int64_t> integerField(const json& object, const char* key, int64_t min, int64_t max) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned()) {
    uint64_t value = it->get<uint64_t>();
    if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    int64_t signedValue = static_cast<int64_t>(value);
    if (signedValue < min || signedValue > max) return std::nullopt;
    return signedValue;
  }
  int64_t value = it->get<int64_t>();
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<int32_t> int32Field(const json& object, const char* key,
                                  int32_t min = std::numeric_limits<int32_t>::min(),
                                  int32_t max = std::numeric_limits<int32_t>::max()) {
  auto value = integerField(object, key, min, max);
  if (!value) return std::nullopt;
  return static_cast<int32_t>(*value);
}

std::optional<double> numberField(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  double value = it->get<double>();
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::string> textField(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

double yuan(int64_t fen) { return static_cast<double>(fen) / 100.0; }

Answer paramError(std::string& problem, std::string why) {
  problem = std::move(why);
  return failureAnswer(kParamError);
}

struct Paging {
  bool whole = true;  // no paging asked for: every row in one answer
  int pageIndex = 1;
  int pageSize = 0;
};

// Optional "pageIndex" (from 1) and "pageSize" (0 asks only for the counts), both or
// neither.
std::optional<Paging> readPaging(const json& data) {
  bool hasIndex = data.contains("pageIndex");
  bool hasSize = data.contains("pageSize");
  if (!hasIndex && !hasSize) return Paging{};
  auto index = int32Field(data, "pageIndex", 1, 1000000);
  auto size = int32Field(data, "pageSize", 0, kMaxPageSize);
  if (!index || !size) return std::nullopt;
  return Paging{false, *index, *size};
}

// One page of rows and the "pager" that describes it.
template <typename Row, typename Write>
json pagedAnswer(const std::vector<Row>& rows, const Paging& paging, Write write) {
  const int total = static_cast<int>(rows.size());
  int pageIndex = 1;
  int pageSize = total;
  size_t first = 0;
  size_t count = rows.size();
  if (!paging.whole) {
    pageIndex = paging.pageIndex;
    pageSize = paging.pageSize;
    first = std::min(rows.size(), static_cast<size_t>(pageIndex - 1) * static_cast<size_t>(pageSize));
    count = std::min(rows.size() - first, static_cast<size_t>(pageSize));
  }
  int totalPage = pageSize > 0 ? (total + pageSize - 1) / pageSize : 0;
  json items = json::array();
  for (size_t i = first; i < first + count; ++i) items.push_back(write(rows[i]));
  return json{
      {"items", std::move(items)},
      {"pager", {{"pageIndex", pageIndex}, {"pageSize", pageSize}, {"totalPage", totalPage}, {"totalCount", total}}}};
}

}  // namespace

PartnerService::PartnerService(PartnerSimulatorOptions options)
    : options_(std::move(options)),
      catalogue_(options_.stockCount, options_.seed),
      prices_(options_.seed, options_.priceTick, catalogue_.all().size()) {}

std::chrono::system_clock::time_point PartnerService::now() const {
  return options_.clock ? options_.clock() : std::chrono::system_clock::now();
}

bool PartnerService::isTradingDay(const ChinaTime& time) const {
  return options_.tradingDay.value_or(time.isWeekday());
}

void PartnerService::expireAllTokens() {
  std::lock_guard lock(mutex_);
  sessions_.clear();
}

void PartnerService::failNextTradingDayAnswers(int count, int httpStatus) {
  std::lock_guard lock(mutex_);
  failingTradingDays_ = std::max(0, count);
  failingTradingDayStatus_ = httpStatus;
}

std::optional<PartnerService::RouteMatch> PartnerService::matchPath(std::string_view path) {
  static const std::pair<std::string_view, Route> kFixed[] = {
      {"/refresh/session", Route::RefreshSession},
      {"/user/profile", Route::UserProfile},
      {"/member/nickName/modification", Route::NickName},
      {"/trading/day", Route::TradingDay},
      {"/stocks", Route::Stocks},
      {"/stock/latest/price", Route::LatestPrice},
      {"/favourite/stock/list", Route::FavouriteList},
      {"/stock/favourite", Route::Favourite},
      {"/stock/buy", Route::Buy},
  };
  for (const auto& [fixed, route] : kFixed) {
    if (path == fixed) return RouteMatch{route};
  }
  // "/mainOrder/%ld/sell": the order id in decimal.
  constexpr std::string_view kPrefix = "/mainOrder/";
  constexpr std::string_view kSuffix = "/sell";
  if (path.size() > kPrefix.size() + kSuffix.size() && path.starts_with(kPrefix) && path.ends_with(kSuffix)) {
    std::string_view digits = path.substr(kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size());
    if (digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    int64_t id = 0;
    for (char c : digits) id = id * 10 + (c - '0');
    return RouteMatch{Route::Sell, id};
  }
  return std::nullopt;
}

bool PartnerService::allows(Route route, std::string_view method) {
  switch (route) {
    case Route::RefreshSession:
    case Route::Buy:
      return method == "POST";
    case Route::Sell:
    case Route::NickName:
      return method == "PUT";
    case Route::Favourite:
      return method == "POST" || method == "DELETE";
    case Route::UserProfile:
    case Route::TradingDay:
    case Route::Stocks:
    case Route::LatestPrice:
    case Route::FavouriteList:
      return method == "GET";
  }
  return false;
}

bool PartnerService::needsToken(Route route) {
  switch (route) {
    case Route::UserProfile:
    case Route::NickName:
    case Route::FavouriteList:
    case Route::Favourite:
    case Route::Sell:
    case Route::Buy:
      return true;
    case Route::RefreshSession:
    case Route::TradingDay:
    case Route::Stocks:
    case Route::LatestPrice:
      return false;
  }
  return true;
}

Answer PartnerService::handle(std::string_view method, std::string_view path, const QueryFields& query,
                              std::string_view body, std::string_view contentType) {
  Answer result;
  std::string problem;
  {
    std::lock_guard lock(mutex_);
    std::optional<RouteMatch> match = matchPath(path);
    if (!match) {
      result = failureAnswer(kNotFound, 404);
      problem = "unknown path";
    } else if (!allows(match->route, method)) {
      result = failureAnswer(kMethodNotAllowed, 405);
      problem = "method not served on this path";
    } else {
      result = answer(method, *match, query, body, contentType, problem);
    }
  }
  if (onLog) {
    // Long paths are cut: the line is for a person reading the console.
    std::string shown(path.substr(0, 120));
    if (path.size() > 120) shown += "...";
    std::string line = std::string(method.substr(0, 16)) + " " + shown + " " + std::to_string(result.status) + " " +
                       result.body.value("code", std::string());
    if (!problem.empty()) line += " (" + problem + ")";
    onLog(line);
  }
  return result;
}

Answer PartnerService::answer(std::string_view method, const RouteMatch& match, const QueryFields& query,
                              std::string_view body, std::string_view contentType, std::string& problem) {
  if (!isRequestContentType(contentType)) {
    problem = "Content-Type is not the envelope media type";
    return failureAnswer(kBadContentType, 415);
  }
  const bool inQuery = method == "GET" || method == "DELETE";
  EnvelopeResult read = inQuery ? readQueryEnvelope(query, options_.salt) : readBodyEnvelope(body, options_.salt);
  if (!read.envelope) {
    problem = read.problem;
    return read.refusal;
  }
  Member* member = nullptr;
  if (needsToken(match.route)) {
    std::string token = read.envelope->token();
    member = memberOfToken(token);
    if (!member) {
      problem = token.empty() ? "no token in env" : "unknown or expired token";
      return failureAnswer(kTokenInvalid);
    }
  }
  Call call{*read.envelope, member, match.orderId};
  switch (match.route) {
    case Route::RefreshSession:
      return refreshSession(call, problem);
    case Route::UserProfile:
      return userProfile(call);
    case Route::NickName:
      return setNickName(call, problem);
    case Route::TradingDay:
      return tradingDay();
    case Route::Stocks:
      return stocks(call, problem);
    case Route::LatestPrice:
      return latestPrice(call, problem);
    case Route::FavouriteList:
      return favouriteList(call, problem);
    case Route::Favourite:
      return changeFavourites(call, method == "POST", problem);
    case Route::Buy:
      return buy(call, problem);
    case Route::Sell:
      return sell(call, problem);
  }
  return failureAnswer(kNotFound, 404);
}

PartnerService::Member* PartnerService::memberOfToken(const std::string& token) {
  if (token.empty()) return nullptr;
  auto it = sessions_.find(token);
  if (it == sessions_.end()) return nullptr;
  const auto time = now();
  if (time - it->second.lastUsed >= options_.tokenLifetime) {
    sessions_.erase(it);
    return nullptr;
  }
  it->second.lastUsed = std::max(it->second.lastUsed, time);
  auto member = members_.find(it->second.memberId);
  return member == members_.end() ? nullptr : &member->second;
}

std::string PartnerService::issueToken(int32_t memberId) {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  const auto time = now();
  std::erase_if(sessions_, [&](const auto& entry) { return time - entry.second.lastUsed >= options_.tokenLifetime; });
  if (sessions_.size() >= kMaxSessions) {
    auto oldest = std::min_element(sessions_.begin(), sessions_.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
    sessions_.erase(oldest);
  }
  sessions_[token] = Session{memberId, time};
  return token;
}

json PartnerService::profileOf(const Member& member) const {
  return json{
      {"userId", member.userId},
      {"nickName", member.nickName},
      {"memberId", member.memberId},
      {"mobile", "138****8000"},
      {"avatar", ""},
      {"level", 1},
      {"realName", "测试会员"},
      {"idNo", "110***********0011"},
      {"idType", "身份证"},
      {"availableBalance", "100000.00"},
      {"freezeBalance", "0.00"},
      {"totalAssets", "100000.00"},
      {"stockIncome", "0.00"},
      {"yesterdayIncome", "0.00"},
      {"totalIncome", "0.00"},
      {"sevenDayIncome", "0.00"},
      {"realNameAuthed", true},
      {"bankCardBinded", true},
      {"mobileBinded", true},
      {"hostedAccountCreated", true},
      {"bankCard",
       {{"cardNo", "6222****1234"},
        {"bankName", "中国工商银行"},
        {"bankCode", "ICBC"},
        {"mobile", "138****8000"},
        {"cardId", 1}}},
  };
}

Answer PartnerService::refreshSession(const Call& call, std::string& problem) {
  const json& data = call.envelope.data;
  auto memberId = int32Field(data, "memberId", 1);
  auto token = textField(data, "token");
  auto channel = textField(data, "channel");
  if (!memberId || !token || token->empty() || !channel) {
    return paramError(problem, "memberId (positive number), token (non-empty text) and channel (text) are needed");
  }
  if (!options_.members.empty()) {
    auto known = options_.members.find(*memberId);
    if (known == options_.members.end() || known->second != *token) {
      problem = "member " + std::to_string(*memberId) + " not accepted";
      return failureAnswer(kMemberAuthFailed);
    }
  }
  auto [it, added] = members_.try_emplace(*memberId);
  if (added) {
    it->second.memberId = *memberId;
    it->second.userId = nextUserId_++;
  }
  std::string session = issueToken(*memberId);
  if (session.empty()) {
    problem = "no random bytes for a token";
    return failureAnswer(kSystemBusy);
  }
  return successAnswer(json{{"token", session}, {"user", profileOf(it->second)}});
}

Answer PartnerService::userProfile(const Call& call) { return successAnswer(json{{"user", profileOf(*call.member)}}); }

Answer PartnerService::setNickName(const Call& call, std::string& problem) {
  auto name = textField(call.envelope.data, "newNickName");
  if (!name) return paramError(problem, "newNickName (text) is needed");
  // Characters, not bytes: every byte but a UTF-8 continuation byte starts one.
  size_t characters = std::count_if(name->begin(), name->end(), [](char c) { return (c & 0xC0) != 0x80; });
  if (characters < 1 || characters > 16) {
    problem = "nickname of " + std::to_string(characters) + " characters";
    return failureAnswer(kNickNameInvalid);
  }
  call.member->nickName = *name;
  return successAnswer();
}

Answer PartnerService::tradingDay() {
  if (failingTradingDays_ > 0) {
    --failingTradingDays_;
    return failureAnswer(kSystemBusy, failingTradingDayStatus_);
  }
  return successAnswer(json{{"tradingDay", isTradingDay(ChinaTime::of(now()))}});
}

Answer PartnerService::stocks(const Call& call, std::string& problem) {
  std::optional<Paging> paging = readPaging(call.envelope.data);
  if (!paging) return paramError(problem, "pageIndex (from 1) and pageSize (0 to 5000) go together");
  return successAnswer(pagedAnswer(catalogue_.listedStocks(), *paging, [](const ListedStock* stock) {
    return json{{"stockMarket", stock->market},
                {"stockCode", stock->code},
                {"stockName", stock->name},
                {"pinyin", stock->pinyin}};
  }));
}

Answer PartnerService::latestPrice(const Call& call, std::string& problem) {
  auto items = call.envelope.data.find("items");
  if (items == call.envelope.data.end() || !items->is_array() || items->empty() ||
      items->size() > kMaxItemsPerRequest) {
    return paramError(problem, "items must list 1 to 200 stocks");
  }
  const ChinaTime time = ChinaTime::of(now());
  const bool trading = isTradingDay(time);
  json prices = json::array();
  for (const json& item : *items) {
    if (!item.is_object()) return paramError(problem, "an item is not an object");
    auto market = int32Field(item, "stockMarket");
    auto code = textField(item, "stockCode");
    if (!market || !code) return paramError(problem, "an item lacks stockMarket or stockCode");
    // Codes that are not listed get no price, as a suspended stock gets none.
    const ListedStock* stock = catalogue_.find(*market, *code);
    if (!stock) continue;
    Quote quote = prices_.quote(*stock, time, trading);
    prices.push_back(json{{"stockMarket", stock->market},
                          {"stockCode", stock->code},
                          {"price", yuan(quote.priceFen)},
                          {"initPrice", yuan(quote.initPriceFen)},
                          {"offerPx", yuan(quote.offerFen)},
                          {"openPx", yuan(quote.openFen)}});
  }
  return successAnswer(json{{"items", std::move(prices)}});
}

Answer PartnerService::favouriteList(const Call& call, std::string& problem) {
  std::optional<Paging> paging = readPaging(call.envelope.data);
  if (!paging) return paramError(problem, "pageIndex (from 1) and pageSize (0 to 5000) go together");
  return successAnswer(pagedAnswer(call.member->favourites, *paging, [this](const StockKey& key) {
    const ListedStock* stock = catalogue_.find(key.market, key.code);
    return json{{"stockMarket", key.market}, {"stockCode", key.code}, {"stockName", stock ? stock->name : ""}};
  }));
}

Answer PartnerService::changeFavourites(const Call& call, bool add, std::string& problem) {
  auto items = call.envelope.data.find("items");
  if (items == call.envelope.data.end() || !items->is_array() || items->empty() ||
      items->size() > kMaxItemsPerRequest) {
    return paramError(problem, "items must list 1 to 200 stocks");
  }
  // Every item is checked before anything changes.
  std::vector<StockKey> keys;
  for (const json& item : *items) {
    if (!item.is_object()) return paramError(problem, "an item is not an object");
    auto market = int32Field(item, "stockMarket");
    auto code = textField(item, "stockCode");
    if (!market || !code) return paramError(problem, "an item lacks stockMarket or stockCode");
    if (item.contains("stockName") && !item["stockName"].is_string()) {
      return paramError(problem, "stockName is not text");
    }
    const ListedStock* stock = catalogue_.find(*market, *code);
    if (!stock || stock->isIndex) {
      problem = "no stock " + std::to_string(*market) + "/" + *code;
      return failureAnswer(kStockNotFound);
    }
    StockKey key{*market, *code};
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
  }
  std::vector<StockKey>& favourites = call.member->favourites;
  std::erase_if(favourites,
                [&](const StockKey& key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); });
  // Added stocks come first, in the order given.
  if (add) favourites.insert(favourites.begin(), keys.begin(), keys.end());
  return successAnswer();
}

Answer PartnerService::buy(const Call& call, std::string& problem) {
  const json& data = call.envelope.data;
  auto scheme = int32Field(data, "wfdSchemeId", 1);
  auto market = int32Field(data, "stockMarket");
  auto code = textField(data, "stockCode");
  auto name = textField(data, "stockName");
  auto price = numberField(data, "priceOfIntent");
  auto quantity = int32Field(data, "quantityOfIntent", 1);
  if (!scheme || !market || !code || !name || !price || !quantity) {
    return paramError(problem,
                      "wfdSchemeId, stockMarket, stockCode, stockName, priceOfIntent and quantityOfIntent "
                      "are needed");
  }
  if (*quantity % 100 != 0) return paramError(problem, "quantityOfIntent is not whole lots of 100");
  if (*price <= 0 || *price > 1e7) return paramError(problem, "priceOfIntent out of range");
  const ListedStock* stock = catalogue_.find(*market, *code);
  if (!stock || stock->isIndex) {
    problem = "no stock " + std::to_string(*market) + "/" + *code;
    return failureAnswer(kStockNotFound);
  }
  Order order;
  order.orderId = nextOrderId_++;
  order.memberId = call.member->memberId;
  order.wfdSchemeId = *scheme;
  order.stock = stock;
  order.quantityOfBuy = *quantity;
  order.priceOfBuyFen = std::max<int64_t>(1, std::llround(*price * 100.0));
  order.quantityOfHold = *quantity;
  order.status = kHolding;
  order.sellable = true;
  orders_[order.orderId] = order;
  return successAnswer(json{{"orderId", order.orderId}, {"status", order.status}, {"statusName", kHoldingName}});
}

Answer PartnerService::sell(const Call& call, std::string& problem) {
  const json& data = call.envelope.data;
  auto quantity = int32Field(data, "quantityOfIntent", 1);
  auto price = numberField(data, "priceOfIntent");
  if (!quantity || !price) return paramError(problem, "quantityOfIntent and priceOfIntent are needed");
  if (*price <= 0 || *price > 1e7) return paramError(problem, "priceOfIntent out of range");
  auto it = orders_.find(call.orderId);
  if (it == orders_.end() || it->second.memberId != call.member->memberId) {
    problem = "no order " + std::to_string(call.orderId) + " of this member";
    return failureAnswer(kOrderNotFound);
  }
  Order& order = it->second;
  if (!order.sellable || order.status != kHolding) {
    problem = "order " + std::to_string(order.orderId) + " is not held";
    return failureAnswer(kOrderNotSellable);
  }
  // A scheme order is sold as a whole.
  if (*quantity != order.quantityOfHold) return paramError(problem, "quantityOfIntent is not the quantity held");
  order.quantityOfSell += *quantity;
  order.quantityOfHold = 0;
  order.priceOfSellFen = std::max<int64_t>(1, std::llround(*price * 100.0));
  order.status = kSelling;
  order.sellable = false;
  return successAnswer(json{{"orderId", order.orderId}, {"status", order.status}, {"statusName", kSellingName}});
}

}  // namespace sim::partner
