#pragma once
// The simulated stock partner API without its transport: routes one request by method
// and path, checks its media type, its envelope and (where the path acts for the
// member) its session token, and answers from the made-up market and the members'
// sessions, favourites, funds and scheme orders. Their working copy is in memory; every
// change a request makes is committed to the state database (PartnerState.cpp) before
// the request is answered. Thread-safe: requests from several threads are worked out one
// at a time, and their changes written to the database in that order once the service
// has moved on to the next (PartnerStore).
#include "sim/partner/MarketPrices.h"
#include "sim/partner/PartnerFunds.h"
#include "sim/partner/PartnerEnvelope.h"
#include "sim/partner/PartnerOptions.h"
#include "sim/partner/PartnerStore.h"
#include "sim/partner/StockCatalogue.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sim::partner {

// The key of a session's avatar addresses, made from its token (PartnerService.cpp).
std::string avatarViewKey(const std::string& token);

class PartnerService final {
public:
  explicit PartnerService(PartnerSimulatorOptions options);
  ~PartnerService();
  PartnerService(const PartnerService&) = delete;
  PartnerService& operator=(const PartnerService&) = delete;

  // Answers one request. query holds the fields of the URL query, body the request
  // body, contentType the Content-Type header ("" when absent).
  Answer handle(std::string_view method, std::string_view path, const QueryFields& query, std::string_view body,
                std::string_view contentType);

  // Ends every session token: the next request with any of them gets "TOKEN_INVALID".
  void expireAllTokens();
  // The next count answers of "/trading/day" fail with "SYSTEM_BUSY" under the HTTP
  // status given (200 for a business failure, or an error status).
  void failNextTradingDayAnswers(int count, int httpStatus = 200);
  // The next "/charge" (or "/charge/advance") is refused with the code (its message the
  // service's own for it), whatever it asks.
  void failNextCharge(std::string code);
  void failNextChargeAdvance(std::string code);
  // The next buy (or sale) is refused with this code and message.
  void refuseNextBuy(AnswerCode code);
  void refuseNextSale(AnswerCode code);
  // The next fill of a buy or a sale fails: a buy ends as status -1 with its deposit and
  // fee given back, a sale leaves the order held and sellable again.
  void failNextFill();
  // The stock gets no price any more (suspended) until the price is given back: no
  // latest price, no buy, no fill, no stop-loss.
  void removePrice(int market, const std::string& code);
  void restorePrice(int market, const std::string& code);
  // The state database's faults: the next request's changes cannot be committed (a full
  // disk); the log can no longer be synced (a failing disk).
  void failNextStateWrite();
  void failStateLogSyncs();
  // The member's balances in fen (available, frozen deposits); {0, 0} for an unknown member.
  std::pair<int64_t, int64_t> balancesOf(int32_t memberId);

  const StockCatalogue& catalogue() const { return catalogue_; }

  // Where the simulator is reached ("http://127.0.0.1:PORT"): the banners' pictures and
  // pages point there.
  void setPublicBase(std::string base);
  // Why the state file named in the options could not be opened as this simulator's
  // ("" when it could, or none is named). The service then keeps its state in a
  // database in memory and never writes over the file.
  const std::string& stateError() const { return stateError_; }

  // The plain pages of the partner's site (help, agreements, rules, limits, the banners'
  // pages) and the banners' pictures, outside the envelope: nothing for another path.
  std::optional<Answer> servePage(std::string_view path, const QueryFields& query);

  // One line per request: method, path, status, code and the reason of a refusal.
  // Never a token or the salt. Called on the serving thread.
  std::function<void(const std::string&)> onLog;

private:
  enum class Route {
    RefreshSession,
    UserProfile,
    NickName,
    TradingDay,
    Stocks,
    LatestPrice,
    FavouriteList,
    Favourite,
    Sell,
    Buy,
    StockDetail,
    BestStocks,
    MinuteData,
    DailyData,
    Banner,
    GlobalAmount,
    HotList,
    HeavyList,
    TradeInfo,
    Schemes,
    HoldingList,
    SettlementList,
    OrderDetail,
    Objection,
    ObjectionDetail,
  };
  struct RouteMatch {
    Route route;
    int64_t orderId = 0;  // of "/mainOrder/%ld/sell", "/stockOrder/%ld/detail", "/objection/%ld"
  };
  struct StockKey {
    int market = 0;
    std::string code;
    bool operator==(const StockKey&) const = default;
  };
  struct Member {
    int32_t memberId = 0;
    int32_t userId = 0;
    std::string nickName;              // empty until the member chooses one
    std::vector<StockKey> favourites;  // newest first
    MemberFunds funds;
    // The member's money, in fen: what is free to spend, and the deposits frozen by
    // orders not yet settled. Every move of money goes through these two (and the
    // order that caused it), so the account and the trades always agree.
    int64_t availableFen = 1'000'000;
    int64_t frozenFen = 0;
  };
  // A session, kept under the SHA-256 of its token (the token itself is never stored).
  struct Session {
    int32_t memberId = 0;
    std::chrono::system_clock::time_point lastUsed;
    std::chrono::system_clock::time_point savedLastUsed;  // as the database has it
    std::string viewDigest;  // SHA-256 of the key in the session's avatar addresses
  };
  // One scheme order (the main order) with its buy and its sale. Money in fen.
  struct Order {
    int64_t orderId = 0;
    int32_t memberId = 0;
    int32_t wfdSchemeId = 0;
    const ListedStock* stock = nullptr;
    int32_t quantityOfBuy = 0;     // asked for; bought once filled
    int64_t priceOfBuyFen = 0;     // the intent price until filled, then the fill price
    int32_t quantityOfHold = 0;
    int32_t quantityOfSell = 0;
    int64_t priceOfSellFen = 0;    // the intent price until filled, then the fill price
    int status = 0;                // 1000 buying, 2000 held, 2001 selling, 3000 settled, -1 buy failed
    bool sellable = false;         // (unused: worked out from the status and the market)
    std::chrono::system_clock::time_point boughtAt, soldAt;
    int64_t marginFen = 0;         // the deposit frozen for the order
    int64_t feeFen = 0;            // the fee taken at the buy
    int reasonOfSell = 0;          // 1 the member, 2 stop-loss, 3 end of the period
    int64_t terminationDay = 0;    // China day the period ends (sold at 14:50 that day)
    bool buyFilled = false;
    int64_t partnerProfitFen = 0;  // once settled: the member's share and the investor's
    int64_t investorProfitFen = 0;
    std::chrono::system_clock::time_point filledAt, settledAt;
    int32_t buyObjectionId = 0, sellObjectionId = 0;
  };
  // One objection against a buy or a sale.
  struct Objection {
    int32_t objectionId = 0;
    int32_t memberId = 0;
    int64_t orderId = 0;
    std::string tradeType;  // "B" or "S"
    std::string content;
    std::chrono::system_clock::time_point submittedAt;
  };
  // What a handler is given: the checked envelope and, for member paths, the member.
  struct Call {
    const ReceivedEnvelope& envelope;
    Member* member = nullptr;
    int64_t orderId = 0;
  };

  // The account and funds paths (PartnerFunds.cpp).
  enum class FundsRoute {
    Avatar,
    Feedback,
    FundOrders,
    Messages,
    Areas,
    Banks,
    BindCard,
    BindCardAdvance,
    ChargeLimit,
    Charge,
    ChargeAdvance,
    ChargeStatus,
    Withdraw,
    TradeOrders,
    Objections,
  };
  struct FundsMatch {
    FundsRoute route;
    int64_t id = 0;  // of "/chargeLimit/%ld" and "/charge/%ld"
  };
  struct PendingBinding {
    int32_t memberId = 0;
    BoundCard card;
    std::string code;
    std::chrono::system_clock::time_point issued;
  };
  struct ChargeOrder {
    int64_t orderId = 0;
    int32_t memberId = 0;
    int32_t cardId = 0;
    int64_t amountFen = 0;
    // The ticket and the SMS code live in memory only: a restart voids them, and the
    // member asks for a new code.
    std::string ticket, code;
    // 0 waiting for its code, 1 confirmed and under way, 2 succeeded, 3 failed, 4 voided:
    // never confirmed, and no code confirms it any more (a newer order of the member's
    // took its place, or its ticket ran out). Only 0 may still become 1.
    int state = 0;
    std::chrono::system_clock::time_point at;  // made; once confirmed, the confirmation
  };
  // What the request under way changed, committed together before it is answered.
  struct Changes {
    std::set<int32_t> members, favourites;
    std::set<int64_t> orders, charges;
    std::vector<std::pair<int32_t, FundBill>> bills;
    std::vector<std::pair<int32_t, MemberMessage>> messages;
    std::vector<int32_t> objections;
    std::vector<std::pair<std::string, int32_t>> avatarsAdded;  // name, member
    std::vector<std::string> avatarsRemoved;
    std::set<std::string> sessions, sessionsRemoved;  // token digests
    bool allSessionsRemoved = false;
    std::vector<std::pair<int32_t, std::string>> feedback;
    std::vector<std::pair<std::string, std::chrono::system_clock::time_point>> moneyRequests;  // key digest
    // Money requests carried out before this no longer make a repeat: they go.
    std::optional<std::chrono::system_clock::time_point> moneyRequestsBefore;
    bool any = false;
  };
  static std::optional<FundsMatch> matchFundsPath(std::string_view path);
  static bool fundsAllows(FundsRoute route, std::string_view method);
  Answer fundsAnswer(std::string_view method, std::string_view path, const FundsMatch& match,
                     const QueryFields& query, std::string_view body, std::string_view contentType,
                     std::string& problem);
  // The checked envelope of a request, or the refusal in refusal.
  std::optional<ReceivedEnvelope> readEnvelope(std::string_view method, const QueryFields& query, std::string_view body,
                                               std::string_view contentType, std::string& problem, Answer& refusal);
  void startFunds(Member& member);
  // Records a money movement and a message for the member (bills and messages lists).
  void addBill(Member& member, BillType type, int fundCommand, const char* name, int64_t fen, int status,
               std::optional<std::chrono::system_clock::time_point> at = std::nullopt);
  void addMessage(Member& member, std::string title, std::string summary,
                  std::optional<std::chrono::system_clock::time_point> at = std::nullopt);
  std::string smsCodeFor(const std::string& mobile);
  Answer avatar(Member& member, const ReceivedEnvelope& envelope, std::string& problem);
  Answer feedback(Member& member, const ReceivedEnvelope& envelope, std::string& problem);
  Answer fundOrders(Member& member, const ReceivedEnvelope& envelope, std::string& problem);
  Answer messages(Member& member, const ReceivedEnvelope& envelope, std::string& problem);
  Answer areas();
  Answer banks(const ReceivedEnvelope& envelope, std::string& problem);
  Answer bindCard(Member& member, const ReceivedEnvelope& envelope, std::string& problem);
  Answer bindCardAdvance(Member& member, const ReceivedEnvelope& envelope, std::string& problem);
  Answer chargeLimit(Member& member, int64_t cardId, std::string& problem);
  Answer charge(Member& member, const ReceivedEnvelope& envelope, std::string& problem);
  Answer chargeAdvance(Member& member, const ReceivedEnvelope& envelope, std::string& problem);
  Answer chargeStatus(Member& member, int64_t orderId, std::string& problem);
  // Credits every confirmed charge whose bank processing time has passed on the
  // service's clock, dated when it passed, and voids every order left unconfirmed past
  // its ticket's lifetime.
  void advanceCharges();
  Answer withdraw(Member& member, const ReceivedEnvelope& envelope, std::string& problem);
  Answer tradeOrders(Member& member, const ReceivedEnvelope& envelope, std::string& problem);
  Answer objectionRecords(Member& member, const ReceivedEnvelope& envelope, std::string& problem);
  // An objection as the service shows it, with its reply once it has come.
  nlohmann::json objectionJson(const Objection& objection) const;
  int64_t chargedTodayFen(const Member& member) const;
  // The amount in fen of a request naming the member's own card ("bankCardId") and a
  // yuan "amount" of at most two decimals; otherwise nothing, with the refusal.
  std::optional<int64_t> cardAmount(const Member& member, const ReceivedEnvelope& envelope, std::string& problem,
                                    Answer& refusal);
  // The member's avatar to a session of the member that names its view key ("v").
  std::optional<Answer> serveAvatar(std::string_view path, const QueryFields& query);
  // The avatar's address as a session with this view key sees it.
  std::string avatarAddress(const Member& member, const std::string& viewKey) const;

  static std::optional<RouteMatch> matchPath(std::string_view path);
  static bool allows(Route route, std::string_view method);
  static bool needsToken(Route route);
  // Paths whose env may carry the member's token; the answer then shows the member's
  // own marks (a favourite) and the token is not required.
  static bool takesToken(Route route);

  Answer answer(std::string_view method, std::string_view path, const RouteMatch& match, const QueryFields& query,
                std::string_view body, std::string_view contentType, std::string& problem);
  // A money request is carried out once: carryOut runs unless the request repeats one
  // carried out within its window, which is refused in words and changes nothing.
  Answer moneyRequestOnce(int32_t memberId, std::string_view method, std::string_view path,
                          const ReceivedEnvelope& envelope, std::string& problem,
                          const std::function<Answer()>& carryOut);
  // The key a money request is known by: its member, method, path and data.
  std::string repeatKey(int32_t memberId, std::string_view method, std::string_view path,
                        const ReceivedEnvelope& envelope) const;
  std::chrono::system_clock::time_point now() const;
  bool isTradingDay(const ChinaTime& time) const;
  Member* memberOfToken(const std::string& token);
  std::string issueToken(int32_t memberId);
  // The member's profile as the session of this token sees it.
  nlohmann::json profileOf(const Member& member, const std::string& token);
  // The live profit of the member's held orders at the latest prices: what each held
  // row shows (its shares at the latest price less what the buy cost), summed.
  int64_t holdingsProfitFen(const Member& member);
  // Marks what a request changed, for the commit before its answer.
  void touch(const Member& member);
  void touchOrder(const Order& order);
  void touchCharge(const ChargeOrder& order);

  Answer refreshSession(const Call& call, std::string& problem);
  Answer userProfile(const Call& call);
  Answer setNickName(const Call& call, std::string& problem);
  Answer tradingDay();
  Answer stocks(const Call& call, std::string& problem);
  Answer latestPrice(const Call& call, std::string& problem);
  Answer favouriteList(const Call& call, std::string& problem);
  Answer changeFavourites(const Call& call, bool add, std::string& problem);
  Answer buy(const Call& call, std::string& problem);
  Answer sell(const Call& call, std::string& problem);
  Answer stockDetail(const Call& call, std::string& problem);
  Answer bestStocks(const Call& call, std::string& problem);
  Answer minuteData(const Call& call, std::string& problem);
  Answer dailyData(const Call& call, std::string& problem);
  Answer banners(const Call& call, std::string& problem);
  Answer globalAmount();
  Answer rankedList(const Call& call, bool heavy, std::string& problem);
  Answer tradeInfo(const Call& call, std::string& problem);
  // Scheme trading (TradeBook.cpp).
  Answer schemes();
  Answer holdingList(const Call& call, bool settled, std::string& problem);
  Answer orderDetail(const Call& call, std::string& problem);
  Answer submitObjection(const Call& call, std::string& problem);
  Answer objectionDetail(const Call& call, std::string& problem);
  // Brings every order up to now: fills, stop-losses, ends of period, settlements.
  void advanceOrders();
  bool isMarketOpen(const ChinaTime& time) const;
  // The order as the lists show it.
  nlohmann::json orderJson(const Order& order, const ChinaTime& time);
  void settle(Order& order);

  // The stock an envelope's "stockMarket" and "stockCode" name, or the refusal.
  const ListedStock* stockOf(const nlohmann::json& data, std::string& problem, Answer& refusal) const;
  bool isTradingDay(int64_t chinaDay) const;
  // The state database (PartnerState.cpp): opened (or made) at start and read into
  // memory. Each request's changes are queued under mutex_ for their own transaction,
  // and the request is answered once the store has settled it (saveChanges).
  void openState();
  bool loadState(std::string& error);
  // What the request under way changed, as the rows that write it, from the working
  // copy as it is now; the changes are then taken.
  std::vector<PartnerStore::Row> takeChanges();
  // Settles the changes queued under the ticket, logging why they were not saved.
  void saveChanges(const PartnerStore::Ticket& ticket);
  // After a transaction failed, none queued after it is written either, and the working
  // copy is read back from the database, so it holds only what was committed.
  void readBackAfterFailedWrite();
  void clearWorkingCopy();

  PartnerSimulatorOptions options_;
  StockCatalogue catalogue_;
  std::mutex mutex_;
  MarketPrices prices_;
  std::map<int32_t, Member> members_;
  std::map<std::string, Session> sessions_;  // by token digest
  std::map<int64_t, Order> orders_;
  int32_t nextUserId_ = 10001;
  int64_t nextOrderId_ = 1001;
  int failingTradingDays_ = 0;
  int failingTradingDayStatus_ = 200;
  std::map<int32_t, Objection> objections_;
  int32_t nextObjectionId_ = 1;
  std::optional<AnswerCode> refuseBuy_, refuseSale_;
  bool failFill_ = false;
  std::vector<StockKey> suspended_;
  std::string publicBase_ = "http://127.0.0.1";
  std::map<std::string, PendingBinding> bindings_;  // by ticket
  std::map<int64_t, ChargeOrder> charges_;
  std::map<std::string, std::string> avatars_;  // file name to JPEG bytes
  std::vector<std::pair<int32_t, std::string>> feedback_;
  int32_t nextCardId_ = 501;
  int64_t nextChargeId_ = 70001;
  int64_t nextFundsId_ = 1;  // bills, messages, withdrawals, avatars
  std::string failNextCharge_, failNextChargeAdvance_;
  // When each money request carried out recently was, by key digest.
  std::map<std::string, std::chrono::system_clock::time_point> moneyRequests_;
  size_t moneyRequestsPruneAt_ = 1024;
  std::string stateError_;
  Changes changes_;
  PartnerStore store_;
};

}  // namespace sim::partner
