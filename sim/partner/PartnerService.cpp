/*
 * Turns one request of the stock partner API into one answer, from path matching to the saved
 * change. handle takes mutex_, finds the route and calls answer, which checks the envelope and the
 * token, brings orders and charges up to now and passes the call to the route's method. Those
 * methods change members, sessions and orders in memory and mark the changed ids in changes_.
 * handle queues the marked rows before it gives up the lock, then waits outside the lock until
 * they are on disk, and only then returns the answer. Market answers are worked out from the
 * seeded catalogue, the price walk and the clock, so they mark no change of their own.
 */
#include "sim/partner/PartnerService.h"

#include "sim/PartnerMemberToken.h"
#include "sim/partner/PartnerFields.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>

namespace sim::partner {
namespace {

// Bounds that keep one request's work and the session table small.
constexpr size_t kMaxItemsPerRequest = 200;
// A new session beyond this bound pushes out the one unused for the longest time, so its member
// has to refresh; the newcomer is not refused.
constexpr size_t kMaxSessions = 10000;
// A session's last use is written back once it has moved on by this much: a restart may
// end a session this much early, and a busy session costs no write per request.
constexpr auto kSessionUseStep = std::chrono::seconds(60);

// Whether a nickname holds a character that is no text: a control character (NUL among
// them) or one that turns the direction of the text around it (embeddings, overrides,
// isolates and marks), which would make the name show as something else.
bool hiddenCharacterIn(const std::string& name) {
  // Decodes the UTF-8 text one character at a time, the lead byte giving the length and the first
  // bits of the code, and each further byte adding six bits. The bytes E2 80 AE give 2, then 0x80,
  // then 0x202E, a direction override, so that name is refused.
  for (size_t i = 0; i < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // A character cut off by the end of the name counts as hidden; without this check the loop
    // below would read past the end of the string.
    if (i + length > name.size()) return true;
    uint32_t code = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(name[i + k]) & 0x3F);
    i += length;
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return true;
    if (code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
        (code >= 0x2066 && code <= 0x2069))
      return true;
  }
  return false;
}

}  // namespace

// A profile answer gives the key in the picture's address; only its digest is kept.
std::string avatarViewKey(const std::string& token) { return sha256Hex("avatar-view:" + token).substr(0, 32); }

// prices_ is built from the size of catalogue_, and C++ initialises members in the order the class
// declares them, so catalogue_ has to stay declared before prices_. openState runs in the body,
// when both exist.
PartnerService::PartnerService(PartnerSimulatorOptions options)
    : options_(std::move(options)),
      catalogue_(options_.stockCount, options_.seed),
      prices_(options_.seed, options_.priceTick, catalogue_.all().size(), options_.openAllHours) {
  openState();
}

PartnerService::~PartnerService() = default;

// The one source of time for sessions, trading hours, prices and the feed. Reading the system
// clock directly elsewhere would break runs that set options_.clock.
std::chrono::system_clock::time_point PartnerService::now() const {
  return options_.clock ? options_.clock() : std::chrono::system_clock::now();
}

// openAllHours wins over the tradingDay option, and that option, once set, wins over the weekday.
// The fixed answer holds for past days too, so dailyData sees either no trading day or nothing but
// trading days when it is set.
bool PartnerService::isTradingDay(const ChinaTime& time) const {
  if (options_.openAllHours) return true;
  return options_.tradingDay.value_or(time.isWeekday());
}

bool PartnerService::isTradingDay(int64_t chinaDay) const {
  ChinaTime time;
  time.day = chinaDay;
  // Day 0 gives 4, a Thursday with Sunday as 0. C++ keeps the sign in a remainder, so 7 is added
  // first: day -1 gives (-1 + 7 + 4) % 7 = 3, a Wednesday, where a bare remainder could end up
  // negative.
  time.weekday = static_cast<int>(((chinaDay % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  return isTradingDay(time);
}

// banners puts this text in front of its picture and page addresses while handle holds the same
// lock, so a change is seen whole or not at all.
void PartnerService::setPublicBase(std::string base) {
  std::lock_guard lock(mutex_);
  publicBase_ = std::move(base);
}

// Ends every session at once. The change is queued under the lock, so it keeps its place among the
// changes of other requests, and the wait for the disk comes after the lock is released so that
// requests are not held up by it.
void PartnerService::expireAllTokens() {
  PartnerStore::Ticket ticket;
  {
    std::lock_guard lock(mutex_);
    sessions_.clear();
    changes_.allSessionsRemoved = changes_.any = true;
    ticket = store_.queue(takeChanges());
  }
  saveChanges(ticket);
}

void PartnerService::failNextStateWrite() { store_.failNextWrite(); }

void PartnerService::failStateLogSyncs() { store_.failLogSyncs(); }

// Sets how many of the next "/trading/day" answers fail; tradingDay counts the number down. A new
// call replaces what was left of an earlier one, and a negative count becomes 0, which switches
// the fault off.
void PartnerService::failNextTradingDayAnswers(int count, int httpStatus) {
  std::lock_guard lock(mutex_);
  failingTradingDays_ = std::max(0, count);
  failingTradingDayStatus_ = httpStatus;
}

// Tries the exact paths first, then the patterns with an id. "/mainOrder/42/sell" has 18
// characters; taking off the prefix of 11 and the suffix of 5 leaves "42", so the result is the
// Sell route with id 42.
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
      {"/stock/detail", Route::StockDetail},
      {"/market/best/stocks", Route::BestStocks},
      {"/stock/minute/datas", Route::MinuteData},
      {"/stock/daily/datas", Route::DailyData},
      {"/banner", Route::Banner},
      {"/global/stock/amount", Route::GlobalAmount},
      {"/hot/stock/list", Route::HotList},
      {"/heavy/stock/list", Route::HeavyList},
      {"/stock/trade/info", Route::TradeInfo},
      {"/wfdSchemes", Route::Schemes},
      {"/stockOrderList/holding", Route::HoldingList},
      {"/stockOrderList/settlement", Route::SettlementList},
      {"/objection", Route::Objection},
  };
  for (const auto& [fixed, route] : kFixed) {
    if (path == fixed) return RouteMatch{route};
  }
  // Paths with an id in decimal: "/mainOrder/%ld/sell", "/stockOrder/%ld/detail",
  // "/objection/%ld".
  static const std::tuple<std::string_view, std::string_view, Route> kWithId[] = {
      {"/mainOrder/", "/sell", Route::Sell},
      {"/stockOrder/", "/detail", Route::OrderDetail},
      {"/objection/", "", Route::ObjectionDetail},
  };
  for (const auto& [prefix, suffix, route] : kWithId) {
    // A path no longer than prefix and suffix together has no digit between them. Passing over it
    // here also keeps the length worked out below from wrapping around, since these sizes are
    // unsigned.
    if (path.size() <= prefix.size() + suffix.size() || !path.starts_with(prefix) || !path.ends_with(suffix)) continue;
    std::string_view digits = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    // Eighteen nines are still below the largest int64_t, about 9.2e18, so the sum below cannot
    // overflow. A longer id is no match rather than a wrong number, and the search ends because no
    // other prefix fits the same path.
    if (digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    int64_t id = 0;
    for (char c : digits) id = id * 10 + (c - '0');
    return RouteMatch{route, id};
  }
  return std::nullopt;
}

// Has no default case, so a compiler that warns about unhandled enum values points at a route
// added without a method. A refusal here becomes status 405 in handle, before the envelope is
// read.
bool PartnerService::allows(Route route, std::string_view method) {
  switch (route) {
    case Route::RefreshSession:
    case Route::Buy:
    case Route::Objection:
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
    case Route::StockDetail:
    case Route::BestStocks:
    case Route::MinuteData:
    case Route::DailyData:
    case Route::Banner:
    case Route::GlobalAmount:
    case Route::HotList:
    case Route::HeavyList:
    case Route::TradeInfo:
    case Route::Schemes:
    case Route::HoldingList:
    case Route::SettlementList:
    case Route::OrderDetail:
    case Route::ObjectionDetail:
      return method == "GET";
  }
  return false;
}

// Routes that return true may use call.member without a null check, because answer refuses the
// request when the token names no member. Moving a route to the false group means its method must
// cope with a null member.
bool PartnerService::needsToken(Route route) {
  switch (route) {
    case Route::UserProfile:
    case Route::NickName:
    case Route::FavouriteList:
    case Route::Favourite:
    case Route::Sell:
    case Route::Buy:
    case Route::HoldingList:
    case Route::SettlementList:
    case Route::OrderDetail:
    case Route::Objection:
    case Route::ObjectionDetail:
      return true;
    case Route::RefreshSession:
    case Route::TradingDay:
    case Route::Stocks:
    case Route::LatestPrice:
    case Route::StockDetail:
    case Route::BestStocks:
    case Route::MinuteData:
    case Route::DailyData:
    case Route::Banner:
    case Route::GlobalAmount:
    case Route::HotList:
    case Route::HeavyList:
    case Route::TradeInfo:
    case Route::Schemes:
      return false;
  }
  // A value outside the enum is treated as needing a token, the stricter of the two choices.
  return true;
}

// Routes that answer with or without a member. A valid token sent to one of them is looked up in
// the same way as elsewhere, so it also counts as a use of the session and puts off its end.
bool PartnerService::takesToken(Route route) {
  return route == Route::StockDetail || route == Route::HotList || route == Route::HeavyList;
}

// Serves one request from start to end. Everything that reads or changes the service's state
// happens in the locked block; waiting for the disk and writing the log line come after it, so a
// slow disk or a slow log does not hold mutex_.
Answer PartnerService::handle(std::string_view method, std::string_view path, const QueryFields& query,
                              std::string_view body, std::string_view contentType) {
  Answer result;
  std::string problem;
  PartnerStore::Ticket ticket;
  bool changed = false;
  {
    std::lock_guard lock(mutex_);
    std::optional<RouteMatch> match = matchPath(path);
    // The fund paths have a table of their own, asked only when the stock paths do not match, so a
    // path listed in both would go to the stock route.
    std::optional<FundsMatch> funds = match ? std::nullopt : matchFundsPath(path);
    if (funds) {
      if (!fundsAllows(funds->route, method)) {
        result = failureAnswer(kMethodNotAllowed, 405);
        problem = "method not served on this path";
      } else {
        result = fundsAnswer(method, path, *funds, query, body, contentType, problem);
      }
    } else if (!match) {
      result = failureAnswer(kNotFound, 404);
      problem = "unknown path";
    } else if (!allows(match->route, method)) {
      result = failureAnswer(kMethodNotAllowed, 405);
      problem = "method not served on this path";
    } else {
      result = answer(method, path, *match, query, body, contentType, problem);
    }
    // Taken even when the answer is a refusal, since a refused request can still have changed
    // something, for example by removing an expired session. Queueing under the same lock keeps
    // the written order equal to the order in which memory changed.
    std::vector<PartnerStore::Row> rows = takeChanges();
    changed = !rows.empty();
    ticket = store_.queue(std::move(rows));
  }
  // Nothing is answered before what it changed, and every change the answer may show,
  // is committed and on disk. Other requests are served meanwhile.
  std::string why;
  // The ticket is waited for even if this request changed nothing, because its answer may show
  // another request's change that is still on its way to the disk.
  switch (store_.settle(ticket, why)) {
    case PartnerStore::Outcome::Durable:
      break;
    // The finished answer is dropped and the client is told the service is busy, whatever the
    // method had decided, because a success must not be reported for a change that was not
    // written.
    case PartnerStore::Outcome::NotWritten:
      result = failureAnswer(kSystemBusy);
      problem = "state not saved: " + why;
      break;
    case PartnerStore::Outcome::NotSynced:
      if (changed) {
        // Its change is made and stays for as long as the simulator runs, so "not done"
        // would be untrue, and "done" is not sure to outlive a crash of the machine: no
        // answer, and the client looks up what became of the request.
        result = Answer{};
        result.unanswered = true;
        problem = "state committed but not synced to disk, so not answered: " + why;
      } else {
        // This request made no change itself, so calling it failed is true and the client can
        // simply ask again.
        result = failureAnswer(kSystemBusy);
        problem = "state not synced to disk: " + why;
      }
      break;
  }
  // Runs without mutex_ held, so a callback can be entered by several requests at the same time
  // and has to do its own locking.
  if (onLog) {
    // Long paths are cut: the line is for a person reading the console.
    std::string shown(path.substr(0, 120));
    if (path.size() > 120) shown += "...";
    // JSON answers are logged with their "code"; other bodies, such as a picture, have none and
    // are logged with their content type. The method is cut to 16 characters because it is the
    // client's text.
    std::string line = std::string(method.substr(0, 16)) + " " + shown + " " + std::to_string(result.status) + " " +
                       (result.body.is_object() ? result.body.value("code", std::string()) : result.contentType);
    if (!problem.empty()) line += " (" + problem + ")";
    onLog(line);
  }
  return result;
}

// The order of the steps matters: the envelope is checked before its token is believed, the token
// before any order moves, and the orders are brought up to date before the route's method reads
// them. On a refusal, problem gets the reason for the log line, while the client sees just the
// code.
Answer PartnerService::answer(std::string_view method, std::string_view path, const RouteMatch& match,
                              const QueryFields& query, std::string_view body, std::string_view contentType,
                              std::string& problem) {
  Answer refusal;
  std::optional<ReceivedEnvelope> envelope = readEnvelope(method, query, body, contentType, problem, refusal);
  if (!envelope) return refusal;
  Member* member = nullptr;
  if (needsToken(match.route)) {
    std::string token = envelope->token();
    member = memberOfToken(token);
    // The same code covers a missing token and an unknown or expired one; just the log line tells
    // them apart.
    if (!member) {
      problem = token.empty() ? "no token in env" : "unknown or expired token";
      return failureAnswer(kTokenInvalid);
    }
  } else if (takesToken(match.route)) {
    // An unknown or expired token here only means the answer shows no member's marks.
    member = memberOfToken(envelope->token());
  }
  // Orders fill, stop, end and settle as time passes; every request sees them brought
  // up to now.
  advanceOrders();
  // Comes before the dispatch so that balances, order states and the trade feed read below belong
  // to the same moment. A request refused above does not get this far and moves nothing.
  advanceCharges();
  Call call{*envelope, member, match.orderId};
  // Both routes need a token, so member is set here. The work is handed over as a callback, which
  // lets moneyRequestOnce decide whether it runs at all: a copy of a request already carried out
  // must not move the money twice.
  if (match.route == Route::Buy || match.route == Route::Sell) {
    return moneyRequestOnce(member->memberId, method, path, *envelope, problem, [&] {
      return match.route == Route::Buy ? buy(call, problem) : sell(call, problem);
    });
  }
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
    case Route::StockDetail:
      return stockDetail(call, problem);
    case Route::BestStocks:
      return bestStocks(call, problem);
    case Route::MinuteData:
      return minuteData(call, problem);
    case Route::DailyData:
      return dailyData(call, problem);
    case Route::Banner:
      return banners(call, problem);
    case Route::GlobalAmount:
      return globalAmount();
    case Route::HotList:
      return rankedList(call, false, problem);
    case Route::HeavyList:
      return rankedList(call, true, problem);
    case Route::TradeInfo:
      return tradeInfo(call, problem);
    case Route::Schemes:
      return schemes();
    case Route::HoldingList:
      return holdingList(call, false, problem);
    case Route::SettlementList:
      return holdingList(call, true, problem);
    case Route::OrderDetail:
      return orderDetail(call, problem);
    case Route::Objection:
      return submitObjection(call, problem);
    case Route::ObjectionDetail:
      return objectionDetail(call, problem);
  }
  return failureAnswer(kNotFound, 404);
}

// Gives the checked envelope, or nothing with problem and refusal both filled in, so the caller
// can return refusal as it stands.
std::optional<ReceivedEnvelope> PartnerService::readEnvelope(std::string_view method, const QueryFields& query,
                                                             std::string_view body, std::string_view contentType,
                                                             std::string& problem, Answer& refusal) {
  if (!isRequestContentType(contentType)) {
    problem = "Content-Type is not the envelope media type";
    refusal = failureAnswer(kBadContentType, 415);
    return std::nullopt;
  }
  // GET and DELETE carry the envelope in the query and the other methods in the body. Removing
  // favourites is a DELETE, so its items arrive in the query while the same items for adding
  // arrive in the body.
  const bool inQuery = method == "GET" || method == "DELETE";
  EnvelopeResult read = inQuery ? readQueryEnvelope(query, options_.salt) : readBodyEnvelope(body, options_.salt);
  if (!read.envelope) {
    problem = read.problem;
    refusal = read.refusal;
  }
  return std::move(read.envelope);
}

// Finds the member behind a session token and renews the session. Sessions are stored under the
// digest of the token, so neither the table nor the saved rows hold a token that could be used.
// Returns null for an empty, unknown or expired token and for a session whose member has no
// record.
PartnerService::Member* PartnerService::memberOfToken(const std::string& token) {
  if (token.empty()) return nullptr;
  const std::string digest = sha256Hex(token);
  auto it = sessions_.find(digest);
  if (it == sessions_.end()) return nullptr;
  const auto time = now();
  // The limit itself already counts as expired: with the default of two hours, a token unused for
  // 7199 seconds still works and one unused for 7200 does not. The removal is marked too, or a
  // restart could bring the session back from the saved state.
  if (time - it->second.lastUsed >= options_.tokenLifetime) {
    sessions_.erase(it);
    changes_.sessionsRemoved.insert(digest);
    changes_.any = true;
    return nullptr;
  }
  // Taking the later of the two times keeps a clock that was set back from moving the last use
  // into the past.
  it->second.lastUsed = std::max(it->second.lastUsed, time);
  // The use is always noted in memory but marked for saving just once it is 60 seconds past the
  // saved one: with the last save at 0, uses at 20 and 59 seconds write nothing and one at 61
  // does.
  if (it->second.lastUsed - it->second.savedLastUsed >= kSessionUseStep) {
    changes_.sessions.insert(digest);
    changes_.any = true;
  }
  auto member = members_.find(it->second.memberId);
  return member == members_.end() ? nullptr : &member->second;
}

// Makes a token of 32 hex digits from 16 random bytes and opens a session for it. An empty result
// means the random source failed; nothing has been changed then, and the caller has to check for
// it.
std::string PartnerService::issueToken(int32_t memberId) {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    // The high half of the byte comes first, so 0xA7 becomes "a7" and every byte gives exactly two
    // digits.
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  const auto time = now();
  // Sessions that have run out are swept first, so a live one is pushed out below just when the
  // table is full of live ones. The digests are marked as removed in the same pass, which keeps
  // the saved table in step.
  std::erase_if(sessions_, [&](const auto& entry) {
    if (time - entry.second.lastUsed < options_.tokenLifetime) return false;
    changes_.sessionsRemoved.insert(entry.first);
    return true;
  });
  // Dropping one entry is enough, because the table grows by one session per call and so never
  // passes the bound.
  if (sessions_.size() >= kMaxSessions) {
    auto oldest = std::min_element(sessions_.begin(), sessions_.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
    changes_.sessionsRemoved.insert(oldest->first);
    sessions_.erase(oldest);
  }
  const std::string digest = sha256Hex(token);
  sessions_[digest] = Session{memberId, time, time, sha256Hex(avatarViewKey(token))};
  // Keeps the new session from being marked as removed and as saved in one batch, where the
  // removal could undo the save.
  changes_.sessionsRemoved.erase(digest);
  changes_.sessions.insert(digest);
  changes_.any = true;
  return token;
}

// Notes just the id, so marking a member several times in one request still means one entry. Any
// code that changes a member has to call this before handle takes the changes, or the change lives
// in memory alone.
void PartnerService::touch(const Member& member) {
  changes_.members.insert(member.memberId);
  changes_.any = true;
}

void PartnerService::touchOrder(const Order& order) {
  changes_.orders.insert(order.orderId);
  changes_.any = true;
}

void PartnerService::touchCharge(const ChargeOrder& order) {
  changes_.charges.insert(order.orderId);
  changes_.any = true;
}

// Adds up what the member would gain or lose at the latest prices. An order of 1000 shares bought
// at 1050 fen and quoted at 1080 adds 1080 * 1000 - 1050 * 1000 = 30000 fen, or 300 yuan; a fall
// in price makes the sum negative.
int64_t PartnerService::holdingsProfitFen(const Member& member) {
  const ChinaTime time = ChinaTime::of(now());
  const bool trading = isTradingDay(time);
  int64_t profit = 0;
  for (const auto& [id, order] : orders_) {
    if (order.memberId != member.memberId || !order.buyFilled) continue;
    // An order being sold still counts until it settles. Orders that have ended are left out,
    // since their result is no longer a matter of the latest price.
    if (order.status != kOrderHolding && order.status != kOrderSelling) continue;
    // A suspended stock has no latest price: its order counts nothing until it trades.
    const StockKey key{order.stock->market, order.stock->code};
    if (std::find(suspended_.begin(), suspended_.end(), key) != suspended_.end()) continue;
    const Quote quote = prices_.quote(*order.stock, time, trading);
    // The worth now uses the shares held and the cost uses the shares bought; they are separate
    // fields, and mixing them up changes the result as soon as they differ.
    profit += quote.priceFen * order.quantityOfHold - order.priceOfBuyFen * order.quantityOfBuy;
  }
  return profit;
}

// Builds the "user" object shared by the session and the profile answers. The token is needed just
// to derive the key in the avatar's address, so the address belongs to that session. totalAssets
// is available plus frozen money and leaves out the open profit, which stands in stockIncome.
json PartnerService::profileOf(const Member& member, const std::string& token) {
  const MemberFunds& funds = member.funds;
  json profile{
      {"userId", member.userId},
      {"nickName", member.nickName},
      {"memberId", member.memberId},
      {"mobile", funds.mobile},
      {"avatar", avatarAddress(member, avatarViewKey(token))},
      {"level", 1},
      {"realName", funds.realName},
      {"idNo", funds.idNo},
      {"idType", "身份证"},
      {"availableBalance", fenText(member.availableFen)},
      {"freezeBalance", fenText(member.frozenFen)},
      {"totalAssets", fenText(member.availableFen + member.frozenFen)},
      {"stockIncome", fenText(holdingsProfitFen(member))},
      {"yesterdayIncome", fenText(funds.yesterdayIncomeFen)},
      {"totalIncome", fenText(funds.totalIncomeFen)},
      {"sevenDayIncome", fenText(funds.sevenDayIncomeFen)},
      {"realNameAuthed", true},
      {"bankCardBinded", funds.card.has_value()},
      {"mobileBinded", true},
      {"hostedAccountCreated", true},
  };
  // Without a bound card the "bankCard" key is absent, not null; "bankCardBinded" says which case
  // it is.
  if (funds.card) {
    profile["bankCard"] = json{{"cardNo", funds.card->cardNo},
                               {"bankName", funds.card->bankName},
                               {"bankCode", funds.card->bankCode},
                               {"mobile", funds.card->mobile},
                               {"cardId", funds.card->cardId}};
  }
  return profile;
}

// Exchanges the host's member token for a session token of this service. The member's record is
// made on the first accepted call and kept on later ones, and each call opens a further session
// without ending the earlier ones.
Answer PartnerService::refreshSession(const Call& call, std::string& problem) {
  const json& data = call.envelope.data;
  auto memberId = int32Field(data, "memberId", 1);
  auto token = textField(data, "token");
  auto channel = textField(data, "channel");
  if (!memberId || !token || token->empty() || !channel) {
    return paramError(problem, "memberId (positive number), token (non-empty text) and channel (text) are needed");
  }
  // Only the member the token was made for: one the payment service bound to this
  // member id, or (when the options list members) the token listed for it.
  bool accepted = false;
  // A non-empty list replaces the key check altogether: a member missing from it is refused even
  // with a token that is valid under memberKey.
  if (!options_.members.empty()) {
    auto known = options_.members.find(*memberId);
    accepted = known != options_.members.end() && known->second == *token;
  } else {
    accepted = partnerMemberTokenValid(*memberId, *token, options_.memberKey);
  }
  if (!accepted) {
    problem = "member " + std::to_string(*memberId) + " not accepted: the token is not the member's";
    return failureAnswer(kMemberAuthFailed);
  }
  // Runs after the token was accepted, so refused calls cannot fill the member table with made-up
  // ids. For a known member try_emplace changes nothing and the record keeps its balances, orders
  // and name.
  auto [it, added] = members_.try_emplace(*memberId);
  if (added) {
    it->second.memberId = *memberId;
    it->second.userId = nextUserId_++;
    startFunds(it->second);
    touch(it->second);
  }
  std::string session = issueToken(*memberId);
  // A member created just above stays and is saved although no session came of it; the next call
  // finds the record and tries again.
  if (session.empty()) {
    problem = "no random bytes for a token";
    return failureAnswer(kSystemBusy);
  }
  return successAnswer(json{{"token", session}, {"user", profileOf(it->second, session)}});
}

Answer PartnerService::userProfile(const Call& call) {
  return successAnswer(json{{"user", profileOf(*call.member, call.envelope.token())}});
}

// Checks the length first and the characters second, and stores the name just when both pass, so a
// refusal leaves the old name in place.
Answer PartnerService::setNickName(const Call& call, std::string& problem) {
  auto name = textField(call.envelope.data, "newNickName");
  if (!name) return paramError(problem, "newNickName (text) is needed");
  // Characters, not bytes: every byte but a UTF-8 continuation byte starts one.
  size_t characters = std::count_if(name->begin(), name->end(), [](char c) { return (c & 0xC0) != 0x80; });
  // The limit is 16 characters whatever their size in bytes: "稳健投资" takes 12 bytes but counts as
  // 4. The empty name fails the lower bound.
  if (characters < 1 || characters > 16) {
    problem = "nickname of " + std::to_string(characters) + " characters";
    return failureAnswer(kNickNameInvalid);
  }
  if (hiddenCharacterIn(*name)) {
    problem = "nickname with a control or direction character";
    return failureAnswer(kNickNameInvalid);
  }
  call.member->nickName = *name;
  touch(*call.member);
  return successAnswer();
}

Answer PartnerService::tradingDay() {
  // Each failed answer uses up one of the ordered failures, so after the set number the true
  // answer comes back without a further call.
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

// Prices the stocks asked for, in the order given. One malformed item refuses the whole request,
// but an unlisted stock is just left out, so the answer can be shorter than the question and
// clients must match rows by market and code, not by position.
Answer PartnerService::latestPrice(const Call& call, std::string& problem) {
  auto items = call.envelope.data.find("items");
  if (items == call.envelope.data.end() || !items->is_array() || items->empty() ||
      items->size() > kMaxItemsPerRequest) {
    return paramError(problem, "items must list 1 to 200 stocks");
  }
  // Time and trading state are read once, so every price in the answer belongs to the same moment.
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
    // A stock without a price (suspended) is listed with a price of 0.
    if (std::find(suspended_.begin(), suspended_.end(), StockKey{*market, *code}) != suspended_.end()) {
      // initPrice keeps its value, so a client still has the previous close to show beside a price
      // of 0.
      quote.priceFen = quote.offerFen = quote.openFen = 0;
    }
    prices.push_back(json{{"stockMarket", stock->market},
                          {"stockCode", stock->code},
                          {"price", yuan(quote.priceFen)},
                          {"initPrice", yuan(quote.initPriceFen)},
                          {"offerPx", yuan(quote.offerFen)},
                          {"openPx", yuan(quote.openFen)}});
  }
  return successAnswer(json{{"items", std::move(prices)}});
}

// Lists the favourites in their stored order, which is the newest addition first. One the
// catalogue does not know is still listed, with an empty name, so the page counts match the stored
// list.
Answer PartnerService::favouriteList(const Call& call, std::string& problem) {
  std::optional<Paging> paging = readPaging(call.envelope.data);
  if (!paging) return paramError(problem, "pageIndex (from 1) and pageSize (0 to 5000) go together");
  return successAnswer(pagedAnswer(call.member->favourites, *paging, [this](const StockKey& key) {
    const ListedStock* stock = catalogue_.find(key.market, key.code);
    return json{{"stockMarket", key.market}, {"stockCode", key.code}, {"stockName", stock ? stock->name : ""}};
  }));
}

// Adds or removes a group of favourites, all or none. With favourites A, B, C, adding C and D
// gives C, D, A, B; removing C and D from that gives A, B again. Removing a stock that is no
// favourite succeeds and changes nothing.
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
    // The catalogue also finds indices, which have a price but cannot be favourites, so they are
    // refused like an unknown code.
    if (!stock || stock->isIndex) {
      problem = "no stock " + std::to_string(*market) + "/" + *code;
      return failureAnswer(kStockNotFound);
    }
    StockKey key{*market, *code};
    // A stock named twice in one request keeps its first place and is taken once; without this,
    // adding would insert it twice.
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
  }
  std::vector<StockKey>& favourites = call.member->favourites;
  // Done for adding as well as removing: a stock added again is taken out of its old place first,
  // so it moves to the front and the list holds no stock twice.
  std::erase_if(favourites,
                [&](const StockKey& key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); });
  // Added stocks come first, in the order given.
  if (add) favourites.insert(favourites.begin(), keys.begin(), keys.end());
  changes_.favourites.insert(call.member->memberId);
  changes_.any = true;
  return successAnswer();
}

// ---- Market data -------------------------------------------------------------------

namespace {

// Seeded nicknames of the members whose trades fill the feed.
constexpr const char* kFeedNickNames[] = {"股海明灯", "稳健投资", "小李飞刀", "价值猎手", "长线王", "短线快手",
                                          "红盘常在", "慢慢变富", "老张看盘", "牛市阿强", "追风少年", "静水流深"};
// Scheme amounts of the feed: the amount in yuan and its label.
constexpr std::pair<const char*, const char*> kFeedAmounts[] = {
    {"5000", "5千"}, {"10000", "1万"}, {"20000", "2万"}, {"50000", "5万"}, {"100000", "10万"}, {"300000", "30万"}};
// Lengths of the made-up or cut lists: the seeded trades in the feed, the stocks of the hot and
// heavy rankings, the top risers, and the trading days of the daily chart. They bound the lists
// before any paging is applied.
constexpr int kSeededTrades = 35;
constexpr int kRankedStocks = 40;
constexpr int kBestStocks = 10;
constexpr int kDailyDays = 60;

// "HHmmss" text, as the minute request bounds its series; nothing for other text or none.
std::optional<int> clockSeconds(const std::optional<std::string>& field) {
  if (!field) return std::nullopt;
  const std::string& text = *field;
  // Six digits are made sure of before the conversion, because std::stoi throws on text that does
  // not start with a number. "093015" gives 9 * 3600 + 30 * 60 + 15 = 34215.
  if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int h = std::stoi(text.substr(0, 2)), m = std::stoi(text.substr(2, 2)), sec = std::stoi(text.substr(4, 2));
  // "240000" is refused, so a series up to the end of the day has to ask for "235959".
  if (h > 23 || m > 59 || sec > 59) return std::nullopt;
  return h * 3600 + m * 60 + sec;
}

// "yyyyMMdd" of a day counted from 1970-01-01.
std::string dayText(int64_t day) {
  // The calendar types of the standard library deal with month lengths and leap years: day 19875
  // becomes "20240601".
  std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

// "MM-dd HH:mm" of a China time.
std::string feedTime(const ChinaTime& time) {
  // Takes month and day out of the "yyyyMMdd" text, leaving off the year. Second 34215 of day
  // 19875 gives "06-01 09:30"; seconds are cut, not rounded.
  std::string date = dayText(time.day);
  char text[16];
  std::snprintf(text, sizeof text, "%s-%s %02d:%02d", date.substr(4, 2).c_str(), date.substr(6, 2).c_str(),
                time.secondOfDay / 3600, time.secondOfDay / 60 % 60);
  return text;
}

// A well-mixed number from a few others, for the seeded parts of the answers.
uint64_t marketHash(uint64_t a, uint64_t b, uint64_t c = 0) {
  // Unsigned arithmetic wraps around by definition, so the same inputs give the same number on
  // every run and machine. The answers built on it repeat for the same seed, which random numbers
  // would not.
  uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) * 0xBF58476D1CE4E5B9ull ^ c;
  x ^= x >> 31;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 29);
}

}  // namespace

// Finds the stock a request names, or returns null with refusal and problem filled in. Indices are
// found as well, so a caller that treats them differently has to look at isIndex itself.
const ListedStock* PartnerService::stockOf(const json& data, std::string& problem, Answer& refusal) const {
  auto market = int32Field(data, "stockMarket");
  auto code = textField(data, "stockCode");
  if (!market || !code) {
    refusal = paramError(problem, "stockMarket (number) and stockCode (text) are needed");
    return nullptr;
  }
  const ListedStock* stock = catalogue_.find(*market, *code);
  if (!stock) {
    problem = "no stock " + std::to_string(*market) + "/" + *code;
    refusal = failureAnswer(kStockNotFound);
  }
  return stock;
}

Answer PartnerService::stockDetail(const Call& call, std::string& problem) {
  Answer refusal;
  const ListedStock* stock = stockOf(call.envelope.data, problem, refusal);
  if (!stock) return refusal;
  const ChinaTime time = ChinaTime::of(now());
  const Quote quote = prices_.quote(*stock, time, isTradingDay(time));
  // The day's price limits are a tenth above and below the previous close, rounded to whole fen:
  // 1234 gives 1357 and 1111.
  const int64_t upper = std::llround(static_cast<double>(quote.initPriceFen) * 1.1);
  const int64_t lower = std::llround(static_cast<double>(quote.initPriceFen) * 0.9);
  // Without a token, or with one that has ended, call.member is null and the answer says the stock
  // is no favourite instead of refusing.
  bool favourite = call.member && std::find(call.member->favourites.begin(), call.member->favourites.end(),
                                            StockKey{stock->market, stock->code}) != call.member->favourites.end();
  // The book: five bids below the price and five offers from the best offer up, one fen
  // apart, with sizes that change at every step of the walk. An index has no book.
  json book = json::object();
  for (int level = 1; level <= 5; ++level) {
    const std::string n = std::to_string(level);
    int64_t bid = 0, offer = 0, bidSize = 0, offerSize = 0;
    if (!stock->isIndex) {
      // Level 1 is the price itself and each further level is a fen away. The daily limits cap
      // both sides, so near a limit the levels repeat: at a price of 1112 with a lower limit of
      // 1111 the bids are 1112 and then 1111 four times.
      bid = std::max<int64_t>(lower, quote.priceFen - (level - 1));
      offer = std::min<int64_t>(upper, quote.offerFen + (level - 1));
      // Sizes run from 100 to 30000 in steps of 100. The volume is part of the hash, so they
      // change as trading goes on, and level + 5 gives the offers inputs 6 to 10, so they do not
      // mirror the bids, which use 1 to 5.
      bidSize = 100 * static_cast<int64_t>(1 + marketHash(options_.seed, quote.volume + stock->id, level) % 300);
      offerSize = 100 * static_cast<int64_t>(1 + marketHash(options_.seed, quote.volume + stock->id, level + 5) % 300);
    }
    // All five levels are written for an index too, with zeros, so the answer has the same keys
    // for every kind of stock.
    book["bidPx" + n] = yuan(bid);
    book["bidSize" + n] = bidSize;
    book["offerPx" + n] = yuan(offer);
    book["offerSize" + n] = offerSize;
  }
  // The day's turnover in yuan: the shares traded at the middle of the day's range (an
  // index's points standing for its price). Volumes and turnover often pass 2^31 and go
  // out whole, as 64-bit numbers.
  const int64_t valueTraded = quote.volume * (quote.highFen + quote.lowFen) / 200;
  // The day's range as a share of the previous close, with 0 when there is no close to divide by.
  // A range of 20 fen on a close of 1055 is 0.01896 and goes out as 0.019 after rounding to four
  // decimals.
  const double amplitude =
      quote.initPriceFen > 0 ? static_cast<double>(quote.highFen - quote.lowFen) / static_cast<double>(quote.initPriceFen) : 0;
  // The inside volume is half the total rounded down and the outside volume is the rest, so the
  // two add up to the total for odd numbers as well: 101 splits into 50 and 51.
  return successAnswer(json{{"stockMarket", stock->market},
                            {"stockCode", stock->code},
                            {"stockName", stock->name},
                            {"haveFavourite", favourite},
                            {"lastPrice", yuan(quote.priceFen)},
                            {"openPrice", yuan(quote.openFen)},
                            {"totalVolumeTrade", quote.volume},
                            {"totalValueTrade", valueTraded},
                            {"preClosePrice", yuan(quote.initPriceFen)},
                            {"upperLimit", yuan(upper)},
                            {"lowerLimit", yuan(lower)},
                            {"highPrice", yuan(quote.highFen)},
                            {"lowPrice", yuan(quote.lowFen)},
                            {"amplitude", std::round(amplitude * 10000.0) / 10000.0},
                            {"volInside", quote.volume / 2},
                            {"volOutside", quote.volume - quote.volume / 2},
                            {"stockPosition", std::move(book)}});
}

// Ranks the stocks of one market by their relative rise since the previous close. A rise from 1000
// to 1050 (0.05) comes before one from 5000 to 5100 (0.02). A market without stocks gives an empty
// list, not a refusal.
Answer PartnerService::bestStocks(const Call& call, std::string& problem) {
  auto market = int32Field(call.envelope.data, "stockMarket");
  if (!market) return paramError(problem, "stockMarket (number) is needed");
  const ChinaTime time = ChinaTime::of(now());
  const bool trading = isTradingDay(time);
  struct Riser {
    const ListedStock* stock;
    Quote quote;
    double change;
  };
  std::vector<Riser> risers;
  for (const ListedStock* stock : catalogue_.listedStocks()) {
    if (stock->market != *market) continue;
    Quote quote = prices_.quote(*stock, time, trading);
    risers.push_back({stock, quote,
                      static_cast<double>(quote.priceFen - quote.initPriceFen) / static_cast<double>(quote.initPriceFen)});
  }
  const size_t count = std::min<size_t>(kBestStocks, risers.size());
  // Just the first ten places are put in order, which is less work than sorting the whole market.
  // count is cut to the number of risers, because the middle iterator must not pass the end.
  std::partial_sort(risers.begin(), risers.begin() + static_cast<std::ptrdiff_t>(count), risers.end(),
                    [](const Riser& a, const Riser& b) {
                      // Equal changes fall back to the id, so stocks that stand level do not swap
                      // places between two requests.
                      return a.change != b.change ? a.change > b.change : a.stock->id < b.stock->id;
                    });
  json items = json::array();
  for (size_t i = 0; i < count; ++i) {
    items.push_back(json{{"stockMarket", risers[i].stock->market},
                         {"stockCode", risers[i].stock->code},
                         {"stockName", risers[i].stock->name},
                         {"initPrice", yuan(risers[i].quote.initPriceFen)},
                         {"price", yuan(risers[i].quote.priceFen)}});
  }
  return successAnswer(json{{"items", std::move(items)}});
}

Answer PartnerService::minuteData(const Call& call, std::string& problem) {
  Answer refusal;
  const ListedStock* stock = stockOf(call.envelope.data, problem, refusal);
  if (!stock) return refusal;
  const std::optional<int> from = clockSeconds(textField(call.envelope.data, "startTime"));
  const std::optional<int> to = clockSeconds(textField(call.envelope.data, "endTime"));
  // Both ends belong to the series, and equal times are allowed and ask for a single minute. A
  // missing field is refused like a malformed one.
  if (!from || !to || *from > *to) return paramError(problem, "startTime and endTime are HHmmss, start first");
  const ChinaTime time = ChinaTime::of(now());
  json items = json::array();
  double weighted = 0;
  int64_t traded = 0;
  for (const MinutePoint& point : prices_.minutes(*stock, time, isTradingDay(time))) {
    const std::string clock = MarketPrices::axisTime(point.minute);
    // The axis text has its minutes from the fourth character, after a separator, and is turned
    // into seconds of the day to be compared with the bounds of the request.
    const int second = std::stoi(clock.substr(0, 2)) * 3600 + std::stoi(clock.substr(3, 2)) * 60;
    // The average runs over the whole day, whatever part of it is asked for.
    weighted += yuan(point.priceFen) * static_cast<double>(std::max<int64_t>(point.quantity, 1));
    traded += std::max<int64_t>(point.quantity, 1);
    // Has to come after the two sums: a minute outside the range is not sent, but it still belongs
    // to the running average of the later ones.
    if (second < *from || second > *to) continue;
    items.push_back(json{{"time", clock},
                         {"avgPrice", std::round(weighted / static_cast<double>(traded) * 1000.0) / 1000.0},
                         {"tradePrice", yuan(point.priceFen)},
                         {"tradeQty", point.quantity}});
  }
  return successAnswer(json{{"items", std::move(items)}});
}

// Collects up to 60 trading days from today backwards and sends them from the oldest to the
// newest, as a chart draws them.
Answer PartnerService::dailyData(const Call& call, std::string& problem) {
  Answer refusal;
  const ListedStock* stock = stockOf(call.envelope.data, problem, refusal);
  if (!stock) return refusal;
  const ChinaTime time = ChinaTime::of(now());
  // Today counts once it has traded; the days before it back to the sixtieth.
  std::vector<std::pair<int64_t, Quote>> days;
  // elapsedAt is negative before the day's trading has begun; today is left out then, so the
  // series ends with the last finished trading day.
  if (isTradingDay(time) && prices_.elapsedAt(time.secondOfDay) >= 0) {
    days.emplace_back(time.day, prices_.quote(*stock, time, true));
  }
  // The second condition stops the search after 239 days. It is needed when the tradingDay option
  // is set to false: no day counts as a trading day then, and the loop would otherwise never end.
  for (int64_t day = time.day - 1; days.size() < kDailyDays && day > time.day - 4 * kDailyDays; --day) {
    if (isTradingDay(day)) days.emplace_back(day, prices_.closeOf(*stock, day));
  }
  json items = json::array();
  for (auto it = days.rbegin(); it != days.rend(); ++it) {
    const Quote& quote = it->second;
    items.push_back(json{{"date", dayText(it->first)},
                         {"volToday", quote.volume},
                         {"preClosePx", yuan(quote.initPriceFen)},
                         {"openPx", yuan(quote.openFen)},
                         {"highPx", yuan(quote.highFen)},
                         {"lowPx", yuan(quote.lowFen)},
                         {"closePx", yuan(quote.priceFen)}});
  }
  return successAnswer(json{{"items", std::move(items)}});
}

// Builds three fixed banners. The size asked for goes into the query of each picture's address, so
// its bounds keep the pictures asked for later to at most 4096 pixels a side.
Answer PartnerService::banners(const Call& call, std::string& problem) {
  auto width = int32Field(call.envelope.data, "width", 1, 4096);
  auto height = int32Field(call.envelope.data, "height", 1, 4096);
  if (!width || !height) return paramError(problem, "width and height (1 to 4096 pixels) are needed");
  static constexpr const char* kTitles[] = {"新手指南", "沛众热买", "交易规则"};
  json items = json::array();
  for (int i = 1; i <= 3; ++i) {
    items.push_back(json{
        {"imageUrl", publicBase_ + "/pictures/banner" + std::to_string(i) + ".png?width=" + std::to_string(*width) +
                         "&height=" + std::to_string(*height)},
        {"actionType", "web"},
        {"actionParam", {{"url", publicBase_ + "/pages/banner" + std::to_string(i) + ".html"}, {"title", kTitles[i - 1]}}}});
  }
  return successAnswer(json{{"items", std::move(items)}});
}

Answer PartnerService::globalAmount() {
  // The platform's totals grow a little every minute; numeric text with two decimals.
  const int64_t minutes = std::chrono::duration_cast<std::chrono::minutes>(now().time_since_epoch()).count();
  // The total depends on the clock alone, so it needs no saved state and does not fall back after
  // a restart. It grows by 12345 fen, or 123.45 yuan, a minute; the remainder starts it over after
  // ten million minutes, about 19 years.
  const int64_t borrowFen = 152'347'890'00 + (minutes % 10'000'000) * 12'345;
  const int64_t profitFen = 8'765'432'10 + (minutes % 10'000'000) * 1'234;
  auto text = [](int64_t fen) {
    // Cents below ten need a leading zero: 12305 fen is "123.05", and without it the text would
    // read "123.5".
    std::string cents = std::to_string(fen % 100);
    return std::to_string(fen / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
  };
  return successAnswer(json{{"globalBorrowAmount", text(borrowFen)}, {"globalProfitAmount", text(profitFen)}});
}

// Serves the hot and the heavy list from one ranking, with heavy choosing the seeded start and
// what an order adds. The list is cut to 40 stocks before paging, so later pages run out there,
// however many stocks are listed.
Answer PartnerService::rankedList(const Call& call, bool heavy, std::string& problem) {
  std::optional<Paging> paging = readPaging(call.envelope.data);
  if (!paging) return paramError(problem, "pageIndex (from 1) and pageSize (0 to 5000) go together");
  // Seeded standing of every stock, topped by what the members buy (hot: the number of
  // orders) and hold (heavy: the shares held).
  const std::vector<const ListedStock*> listed = catalogue_.listedStocks();
  std::map<int, double> score;
  for (const ListedStock* stock : listed) {
    // The seeded part stays below one million, and the different last input gives the two lists
    // different orders.
    score[stock->id] = static_cast<double>(marketHash(options_.seed, stock->id, heavy ? 2 : 1) % 1000000);
  }
  for (const auto& [id, order] : orders_) {
    if (order.status == kOrderBuyFailed) continue;
    if (heavy) {
      // One order lifts a stock above all that have just a seeded score, since it adds at least a
      // million: 1000 shares held add 1,010,000. Among the stocks with orders, the shares held
      // then count ten points each.
      score[order.stock->id] += 1e6 + static_cast<double>(order.quantityOfHold) * 10.0;
    } else {
      score[order.stock->id] += 1e7;
    }
  }
  std::vector<const ListedStock*> ranked = listed;
  std::sort(ranked.begin(), ranked.end(), [&](const ListedStock* a, const ListedStock* b) {
    double sa = score[a->id], sb = score[b->id];
    return sa != sb ? sa > sb : a->id < b->id;
  });
  // Cut before the quotes are worked out, so a request costs 40 quotes at most and not one per
  // listed stock.
  if (ranked.size() > kRankedStocks) ranked.resize(kRankedStocks);
  const ChinaTime time = ChinaTime::of(now());
  const bool trading = isTradingDay(time);
  std::vector<std::pair<const ListedStock*, Quote>> rows;
  for (const ListedStock* stock : ranked) rows.emplace_back(stock, prices_.quote(*stock, time, trading));
  return successAnswer(pagedAnswer(rows, *paging, [](const std::pair<const ListedStock*, Quote>& row) {
    return json{{"stockMarket", row.first->market},
                {"stockCode", row.first->code},
                {"stockName", row.first->name},
                {"initPrice", yuan(row.second.initPriceFen)}};
  }));
}

// Mixes the members' real orders with made-up trades into one feed, newest first. Rows are
// gathered with their full time, because the text in "tradeTime" has neither year nor seconds and
// could not be sorted by.
Answer PartnerService::tradeInfo(const Call& call, std::string& problem) {
  std::optional<Paging> paging = readPaging(call.envelope.data);
  if (!paging) return paramError(problem, "pageIndex (from 1) and pageSize (0 to 5000) go together");
  const auto time = now();
  const std::vector<const ListedStock*> listed = catalogue_.listedStocks();
  struct Trade {
    std::chrono::system_clock::time_point at;
    json row;
  };
  std::vector<Trade> trades;
  // The members' own scheme orders: a buy when made, a sell when sold.
  for (const auto& [id, order] : orders_) {
    if (order.status == kOrderBuyFailed) continue;
    auto member = members_.find(order.memberId);
    // A member without a nickname, or an order whose member has no record, is shown under a name
    // made from the member id.
    std::string nickName = member != members_.end() && !member->second.nickName.empty() ? member->second.nickName
                                                                                        : "会员" + std::to_string(order.memberId);
    // The cost is cut to whole yuan: 910 shares at 1055 fen are 960050 fen and show as 9600.
    const int64_t amountYuan = order.priceOfBuyFen * order.quantityOfBuy / 100;
    json row{{"id", order.orderId},
             {"stockMarket", order.stock->market},
             {"stockCode", order.stock->code},
             {"stockName", order.stock->name},
             {"memberId", order.memberId},
             {"nickName", nickName},
             {"amount", std::to_string(amountYuan)},
             {"amountLabel", std::to_string(amountYuan) + "元"},
             {"expert", 0}};
    row["tradeType"] = "B";
    row["profit"] = 0;
    row["tradeTime"] = feedTime(ChinaTime::of(order.boughtAt));
    // The row is copied here, not moved, because the sale below reuses it and overwrites just the
    // type, the profit and the time. Both rows of a sold order therefore carry the same id.
    trades.push_back({order.boughtAt, row});
    if (order.status == kOrderSelling || order.status == kOrderSettled) {
      row["tradeType"] = "S";
      row["profit"] = yuan(order.partnerProfitFen);
      row["tradeTime"] = feedTime(ChinaTime::of(order.soldAt));
      trades.push_back({order.soldAt, std::move(row)});
    }
  }
  // The seeded trades, seven to twenty minutes apart back from the last whole quarter hour.
  const int64_t quarter = std::chrono::duration_cast<std::chrono::minutes>(time.time_since_epoch()).count() / 15;
  auto at = std::chrono::system_clock::time_point(std::chrono::minutes(quarter * 15));
  for (int i = 0; i < kSeededTrades && !listed.empty(); ++i) {
    const uint64_t h = marketHash(options_.seed, static_cast<uint64_t>(quarter), static_cast<uint64_t>(i) + 100);
    // h % 14 runs from 0 to 13, which gives the gaps of 7 to 20 minutes. at keeps moving back
    // through the loop, so the seeded trades are made in falling order of time.
    at -= std::chrono::minutes(7 + static_cast<int64_t>(h % 14));
    // Different bits of the same hash choose the stock, the amount, the direction and the rest, so
    // one hash serves the whole row without tying these choices closely together.
    const ListedStock* stock = listed[(h >> 8) % listed.size()];
    const auto& amount = kFeedAmounts[(h >> 20) % std::size(kFeedAmounts)];
    const bool buy = (h >> 28) % 3 != 0;
    // The remainder is made signed before 150000 is taken off, since an unsigned result would wrap
    // instead of going negative. Sales thus show between -1500.00 and 2499.99 yuan, and buys show
    // 0.
    const double profit = buy ? 0.0 : static_cast<double>(static_cast<int64_t>((h >> 32) % 400000) - 150000) / 100.0;
    // i stays below 100, so the seeded ids within one feed differ: a quarter ending in 123 with i
    // at 7 gives 900000 + 12300 + 7 = 912307.
    trades.push_back({at, json{{"id", 900000 + quarter % 1000 * 100 + i},
                               {"stockMarket", stock->market},
                               {"stockCode", stock->code},
                               {"stockName", stock->name},
                               {"memberId", 2001 + static_cast<int>((h >> 40) % 500)},
                               {"nickName", kFeedNickNames[(h >> 44) % std::size(kFeedNickNames)]},
                               {"tradeType", buy ? "B" : "S"},
                               {"amount", amount.first},
                               {"amountLabel", amount.second},
                               {"profit", profit},
                               {"tradeTime", feedTime(ChinaTime::of(at))},
                               {"expert", (h >> 52) % 4 == 0 ? 1 : 0}}});
  }
  // The sort is stable, so rows of the same moment keep the order they were added in: members'
  // orders before seeded trades, and an order's buy before its sale.
  std::stable_sort(trades.begin(), trades.end(), [](const Trade& a, const Trade& b) { return a.at > b.at; });
  return successAnswer(pagedAnswer(trades, *paging, [](const Trade& trade) { return trade.row; }));
}

}  // namespace sim::partner
