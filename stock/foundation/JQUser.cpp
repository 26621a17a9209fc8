#include "stock/foundation/JQUser.h"

#include "kit/core/NotificationCenter.h"
#include "kit/core/Runtime.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQStockDBManager.h"
#include "stock/foundation/JQValue.h"

#include <mutex>
#include <set>
#include <utility>

namespace stock {
namespace {

void post(const char* name) { kit::Runtime::current().notifications().post(name); }
// The selection tab's "favedStockUpdated" (declared with that screen, above this layer).
constexpr char kJQUserFavouritesReplaced[] = "favedStockUpdated";

// Each observer and name stands once in this set; the element's address is the owner
// its observers are added under, so that removing one name's takes none of the
// observer's others, and only from the notification centre of the runtime running now.
std::mutex listenersMutex;
std::set<std::pair<const void*, std::string>> listenerKeys;

const void* listenerOwner(const char* name, const void* observer) {
  std::lock_guard lock(listenersMutex);
  return &*listenerKeys.emplace(observer, name).first;
}

}  // namespace

void jqListen(const char* name, const void* observer, JQListener method) {
  if (!method) return;
  kit::Runtime::current().notifications().addObserver(
      name, nullptr, [method = std::move(method)](const kit::Notification&) { method(); },
      listenerOwner(name, observer));
}

void jqStopListening(const char* name, const void* observer) {
  kit::Runtime::current().notifications().removeObservers(listenerOwner(name, observer));
}

JQUser JQUser::fromProfile(const nlohmann::json& p) {
  using namespace jqvalue;
  auto str = [&](const char* key) { return text(field(p, key)).value_or(""); };
  auto has = [&](const char* key) { return !field(p, key).is_null(); };
  JQUser u;
  if (has("userId")) u.userId = intValue(field(p, "userId"));
  u.nickName = str("nickName");
  if (has("memberId")) u.memberId = intValue(field(p, "memberId"));
  u.mobile = str("mobile");
  u.avatar = str("avatar");
  if (has("level")) u.level = intValue(field(p, "level"));
  u.realName = str("realName");
  u.idNo = str("idNo");
  u.idType = str("idType");
  u.availableBalance = str("availableBalance");
  u.freezeBalance = str("freezeBalance");
  u.totalAssets = str("totalAssets");
  u.stockIncome = str("stockIncome");
  u.yesterdayIncome = str("yesterdayIncome");
  u.totalIncome = str("totalIncome");
  u.sevenDayIncome = str("sevenDayIncome");
  u.realNameAuthed = boolValue(field(p, "realNameAuthed"));
  u.bankCardBinded = boolValue(field(p, "bankCardBinded"));
  u.mobileBinded = boolValue(field(p, "mobileBinded"));
  u.hostedAccountCreated = boolValue(field(p, "hostedAccountCreated"));
  const nlohmann::json& card = field(p, "bankCard");
  if (card.is_object()) u.bankCard = JQBankCard::parse(card);
  return u;
}

JQBankCard JQBankCard::parse(const nlohmann::json& card) {
  using namespace jqvalue;
  JQBankCard c;
  c.cardNo = text(field(card, "cardNo")).value_or("");
  c.bankName = text(field(card, "bankName")).value_or("");
  c.bankCode = text(field(card, "bankCode")).value_or("");
  c.mobile = text(field(card, "mobile")).value_or("");
  c.cardId = intValue(field(card, "cardId"));
  return c;
}

std::shared_ptr<const JQUser> JQUser::currentUser() {
  JQSession& session = JQSession::sharedInstance();
  if (auto cached = session.currentUser()) return cached;
  return session.getUserWithBlock(&JQUser::fromProfile);
}

void JQUser::notifyShouldBeUpdated() { post(JQNoti_User_Should_Be_Updated); }
void JQUser::notifyUpdated() { post(JQNoti_User_Updated); }
void JQUser::notifyShouldReLogin() { post(JQNoti_User_Should_ReLogin); }

void JQUser::downloadFavedStockListWithJQApi(JQApi& api) {
  auto request = JQApiRequest::newBuilder().defaultEnv().tokenEnv(JQSession::sharedInstance().currentToken()).build();
  std::weak_ptr<JQStockDBManager> database = JQContext::current().databasePointer();
  api.get("/favourite/stock/list", request, [database](const JQApiResponse& response) {
    if (!response.succeeded()) return;
    // A list that is not there is a malformed answer, not an empty list of favourites.
    const nlohmann::json& items = jqvalue::field(response.response, "items");
    if (!items.is_array()) return;
    std::vector<JQStock> stocks;
    for (const auto& item : items)
      stocks.push_back(JQStock::instanceWithMarket(jqvalue::intValue(jqvalue::field(item, "stockMarket")),
                                                   jqvalue::text(jqvalue::field(item, "stockCode")).value_or("")));
    auto db = database.lock();
    if (!db) return;
    db->updateFavFromRemote(stocks);
    // The marks were replaced behind the screens that list them (the selection tab loads
    // them as it opens, before this answer comes): they are told, as after a change made
    // on the stock's detail, so that none keeps showing a favourite the list no longer has.
    if (!kit::Runtime::exists()) return;
    kit::dispatchToMain([] { post(kJQUserFavouritesReplaced); });
  });
}

void JQUser::uploadFavedStockListWithJQApi(JQApi& api) {
  auto token = JQSession::sharedInstance().currentToken();
  auto favourites = JQStockDBManager::sharedInstance().findLocalFavedStockListWithPageIndex(0, 5000);
  if (!token || !favourites) return;
  nlohmann::json items = nlohmann::json::array();
  for (const auto& s : *favourites)
    items.push_back({{"stockMarket", s.stockMarket}, {"stockCode", s.stockCode}, {"stockName", s.stockName}});
  auto request = JQApiRequest::newBuilder().defaultEnv().data({{"items", items}}).tokenEnv(token).build();
  api.post("/stock/favourite", request);
}

}  // namespace stock
