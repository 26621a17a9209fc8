/*
 * Follows a member's login through the session, the session manager and the user object: token and
 * profile are stored enciphered in the user defaults, read back from there, announced through
 * notifications and used for later requests. Tests either store a login directly with
 * loginWithToken or go through loginMember and a scripted server answer. Deciphering depends on
 * the key given to the session, so the fixture sets it before a login is stored, and the restart
 * test sets it again on the new session. The last test covers the favourites, which the server's
 * list replaces as a whole.
 */
#include "kit/core/Defaults.h"
#include "kit/core/NotificationCenter.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQSessionManager.h"
#include "stock/foundation/JQStockDBManager.h"
#include "stock/foundation/JQUser.h"

#include "../support/StockFixture.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

using testing::ScriptedTransport;
using testing::StockTest;

// Has no level, and no cardId in the bank card; the first login test relies on both reading as 0.
const nlohmann::json kProfile = {{"userId", 7},
                                 {"memberId", 1001},
                                 {"nickName", "股民小王"},
                                 {"availableBalance", "1234.50"},
                                 {"realNameAuthed", true},
                                 {"bankCard", {{"cardNo", "6222****1234"}, {"bankName", "工商银行"}}}};

class Session : public StockTest {
protected:
  void SetUp() override {
    JQApi::start();
    session().setKey("Vx7m)kT3");
    // The three observers write to one list, so comparing posted checks the order, the number and
    // the absence of notifications at once.
    for (const char* name : {JQNoti_User_Login, JQNoti_User_Logout, JQNoti_User_Updated})
      runtime.notifications().addObserver(name, nullptr, [this](const kit::Notification& n) {
        posted.push_back(n.name);
        lastInfo = n.userInfo;
      });
  }
  JQSession& session() { return JQSession::sharedInstance(); }
  // 16 hex digits are one 8-byte block. The check for empty text is needed because 0 % 16 is 0, so
  // an empty value would otherwise pass.
  static bool isBlockHex(const std::string& text) {
    return !text.empty() && text.size() % 16 == 0 &&
           text.find_first_not_of("0123456789abcdef") == std::string::npos;
  }
  // A successful login goes on to fetch the favourites, so both paths need an answer.
  void answerLogin(const nlohmann::json& token, const nlohmann::json& user) {
    transport->answer("POST", "/refresh/session", ScriptedTransport::ok({{"token", token}, {"user", user}}));
    transport->answer("GET", "/favourite/stock/list", ScriptedTransport::ok({{"items", nlohmann::json::array()}}));
  }

  std::vector<std::string> posted;
  nlohmann::json lastInfo;
};

TEST_F(Session, ALoginIsStoredEncipheredAndAnnouncedOnce) {
  session().loginWithToken("partner-token", kProfile);
  // Storing the profile along with the token posts no JQNoti_User_Updated; the whole login is one
  // notification.
  EXPECT_EQ(posted, (std::vector<std::string>{JQNoti_User_Login}));
  EXPECT_EQ(lastInfo["token"], "partner-token");
  EXPECT_EQ(lastInfo["user"], kProfile);
  EXPECT_TRUE(session().hasUserLogined());
  EXPECT_EQ(session().currentToken(), "partner-token");
  EXPECT_TRUE(isBlockHex(runtime.defaults().string("token")));
  EXPECT_TRUE(isBlockHex(runtime.defaults().string("user")));
  EXPECT_EQ(runtime.defaults().string("user").find("1001"), std::string::npos);

  auto user = JQUser::currentUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->memberId, 1001);
  EXPECT_EQ(user->nickName, "股民小王");
  EXPECT_TRUE(user->realNameAuthed);
  ASSERT_TRUE(user->bankCard);
  EXPECT_EQ(user->bankCard->bankName, "工商银行");
  EXPECT_EQ(user->bankCard->cardId, 0);
  EXPECT_EQ(user->level, 0);
}

// Listeners hear their own notification, any sender; removing one name's listener
// leaves the same observer's others.
TEST_F(Session, ListenersHearTheirNotificationUntilRemoved) {
  std::vector<std::string> heard;
  // Only its address matters: it is the identity under which the listeners are added and removed.
  int observer = 0;
  JQSession::addLoginListener(&observer, [&] { heard.push_back("login"); });
  JQSession::addLogoutListener(&observer, [&] { heard.push_back("logout"); });
  JQUser::listenUserUpdated(&observer, [&] { heard.push_back("updated"); });
  JQUser::listenUserShouldReLogin(&observer, [&] { heard.push_back("relogin"); });
  JQUser::listenShouldBeUpdated(&observer, [&] { heard.push_back("should update"); });
  session().loginWithToken("partner-token", kProfile);
  JQUser::notifyUpdated();
  JQUser::notifyShouldReLogin();
  JQUser::notifyShouldBeUpdated();
  session().logout();
  EXPECT_EQ(heard, (std::vector<std::string>{"login", "updated", "relogin", "should update", "logout"}));

  heard.clear();
  // Four of the five listeners go and the logout one stays, so the next round is heard as a single
  // logout.
  JQSession::removeLoginListener(&observer);
  JQUser::removeUserUpdatedListener(&observer);
  JQUser::removeUserShouldReLoginListener(&observer);
  JQUser::removeUserShouldBeUpdatedListener(&observer);
  session().loginWithToken("partner-token", kProfile);
  JQUser::notifyUpdated();
  session().logout();
  EXPECT_EQ(heard, (std::vector<std::string>{"logout"}));
  // The last of the five; the lambdas refer to the local list, so none may stay registered once
  // the test ends.
  JQSession::removeLogoutListener(&observer);
  session().loginWithToken("partner-token", kProfile);
  session().logout();
  EXPECT_EQ(heard, (std::vector<std::string>{"logout"}));
}

TEST_F(Session, AProfileAloneReplacesTheCachedUserWithoutAnnouncement) {
  session().loginWithToken("partner-token", kProfile);
  auto before = JQUser::currentUser();
  EXPECT_EQ(JQUser::currentUser(), before) << "cached";
  posted.clear();
  // Without a token the call replaces just the profile: nothing is posted and the stored token
  // stays. The new profile is not merged with the old one, which is why the bank card is gone
  // afterwards.
  session().loginWithToken(std::nullopt, nlohmann::json{{"memberId", 1001}, {"nickName", "新名字"}});
  EXPECT_TRUE(posted.empty());
  auto after = JQUser::currentUser();
  ASSERT_TRUE(after);
  EXPECT_NE(after, before);
  EXPECT_EQ(after->nickName, "新名字");
  EXPECT_FALSE(after->bankCard);
  EXPECT_EQ(session().currentToken(), "partner-token");
}

TEST_F(Session, NothingStoredMeansNoTokenAndNoUser) {
  EXPECT_FALSE(session().hasUserLogined());
  EXPECT_EQ(session().currentToken(), std::nullopt);
  EXPECT_EQ(JQUser::currentUser(), nullptr);
  // A stored value that does not decipher under the key reads as nothing.
  runtime.defaults().setString("token", "00112233445566778899aabbccddeeff");
  // The token above has the form of whole blocks but does not decipher; this text is not even
  // hexadecimal. Both have to read as nothing rather than fail.
  runtime.defaults().setString("user", "zz");
  EXPECT_EQ(session().currentToken(), std::nullopt);
  EXPECT_EQ(JQUser::currentUser(), nullptr);
}

TEST_F(Session, TheLoginSurvivesARestartOfTheModule) {
  answerLogin("session-token", kProfile);
  JQSessionManager::sharedInstance().loginMember(1001, "host-token", "sdk_vx", {});
  runtime.drain();
  // The stored token is the one from the server's answer, not the host token sent with the
  // request.
  ASSERT_EQ(session().currentToken(), "session-token");

  context.reset();
  context = makeContext();
  // The new session needs the key again before it can decipher anything. The token and the profile
  // come from the defaults, which belong to the runtime and outlive the context.
  session().setKey("Vx7m)kT3");
  EXPECT_TRUE(session().hasUserLogined());
  EXPECT_EQ(session().currentToken(), "session-token");
  ASSERT_TRUE(JQUser::currentUser());
  EXPECT_EQ(JQUser::currentUser()->memberId, 1001);
}

TEST_F(Session, LoginRequestCarriesTheMemberAsANumberAndNoToken) {
  answerLogin("session-token", kProfile);
  JQSessionManager::sharedInstance().loginMember(1001, "host-token", "sdk_vx", {});
  runtime.drain();
  auto sent = transport->requests("POST", "/refresh/session");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].data, (nlohmann::json{{"memberId", 1001}, {"token", "host-token"}, {"channel", "sdk_vx"}}));
  // The host token travels as a parameter. The env has no token until a session is stored, so of
  // these two requests the favourites one is the first to carry it.
  EXPECT_FALSE(sent[0].env().contains("token"));
  // The favourites are then fetched for the new session.
  auto favourites = transport->requests("GET", "/favourite/stock/list");
  ASSERT_EQ(favourites.size(), 1u);
  EXPECT_EQ(favourites[0].env()["token"], "session-token");
}

TEST_F(Session, ProfileAndNicknameRequestsActForTheMember) {
  // Sent before any login, so env has no token; with no parameters there is no sign either, and
  // encrypted is "no".
  JQSessionManager::sharedInstance().refreshUserProfile({});
  session().loginWithToken("session-token", kProfile);
  JQSessionManager::sharedInstance().setNickName("股民老李", {});
  auto sent = transport->requests();
  // Two requests in all: loginWithToken stores a session without contacting the server and, unlike
  // loginMember, fetches no favourites.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].path, "/user/profile");
  EXPECT_FALSE(sent[0].env().contains("token"));
  EXPECT_FALSE(sent[0].hasSign());
  EXPECT_EQ(sent[0].query.at("encrypted"), "no");
  EXPECT_EQ(sent[1].method, "PUT");
  EXPECT_EQ(sent[1].data, (nlohmann::json{{"newNickName", "股民老李"}}));
  EXPECT_EQ(sent[1].env()["token"], "session-token");
}

TEST_F(Session, EachUpdateRequestRefreshesTheStoredProfile) {
  session().loginWithToken("session-token", kProfile);
  transport->answer("GET", "/user/profile", ScriptedTransport::ok({{"user", {{"memberId", 1001}, {"level", 3}}}}));
  posted.clear();
  JQUser::notifyShouldBeUpdated();
  // Requests are not merged: two notifications give two fetches and two announcements. The answers
  // have no token, so the stored one is left alone.
  JQUser::notifyShouldBeUpdated();
  runtime.drain();
  EXPECT_EQ(transport->count("GET", "/user/profile"), 2u);
  EXPECT_EQ(std::count(posted.begin(), posted.end(), JQNoti_User_Updated), 2);
  EXPECT_EQ(JQUser::currentUser()->level, 3);
  EXPECT_EQ(session().currentToken(), "session-token");
}

// A login for another member must not leave the earlier member's token for the requests
// that follow; a failed login of the same member keeps the stored one (the facade shuts
// the client down after it, so nothing is sent with it until the next login).
TEST_F(Session, AnEarlierMembersLoginIsClearedOnlyWhenTheLoginIsForAnotherMember) {
  struct Case {
    const char* name;
    int32_t member;
    kit::HttpResponse reply;
    bool keeps;  // the earlier login is still there after the answer
  };
  // The success row's answer has no token, so the stored one stays. The pending row gets no answer
  // at all, which shows that the earlier login is cleared without waiting for the server's reply.
  const Case cases[] = {
      {"same member, success", 1001, ScriptedTransport::ok({{"user", kProfile}}), true},
      {"same member, refused", 1001, ScriptedTransport::failure("TOKEN_INVALID", "授权已失效"), true},
      {"same member, no network", 1001, ScriptedTransport::timedOut(), true},
      {"another member, pending", 2002, kit::HttpResponse{}, false},
  };
  for (const auto& c : cases) {
    // Each row starts from the same stored login, whatever the row before it left behind.
    session().loginWithToken("member-1001-token", kProfile);
    // A reply with a status, or one that is not ok, counts as an answer; otherwise the handler
    // returns nothing and the request stays pending.
    bool answered = c.reply.status != 0 || !c.reply.ok();
    if (answered) transport->answer("POST", "/refresh/session", c.reply);
    else transport->on("POST", "/refresh/session", [](const auto&) { return std::nullopt; });
    transport->answer("GET", "/favourite/stock/list", ScriptedTransport::ok({{"items", nlohmann::json::array()}}));
    JQSessionManager::sharedInstance().loginMember(c.member, "host-token", "sdk_vx", {});
    runtime.drain();
    EXPECT_EQ(session().currentToken() == std::optional<std::string>("member-1001-token"), c.keeps) << c.name;
    EXPECT_EQ(session().hasUserLogined(), c.keeps) << c.name;
    EXPECT_EQ(JQUser::currentUser() != nullptr, c.keeps) << c.name;
    // Another member's request never goes out with the earlier member's token.
    JQSessionManager::sharedInstance().refreshUserProfile({});
    // The profile request is the latest one recorded, so back() picks it out from the login and
    // favourites requests before it.
    EXPECT_EQ(transport->requests().back().env().contains("token"), c.keeps) << c.name;
  }
}

TEST_F(Session, FavouritesDownloadReplacesTheLocalMarks) {
  auto& db = JQStockDBManager::sharedInstance();
  db.refillWithItems(nlohmann::json::parse(R"([
      {"stockMarket":0,"stockCode":"600000","stockName":"浦发银行","pinyin":"PFYH"},
      {"stockMarket":1,"stockCode":"000001","stockName":"平安银行","pinyin":"PAYH"},
      {"stockMarket":0,"stockCode":"601318","stockName":"中国平安","pinyin":"ZGPA"}])"),
                     "20260302");
  // This mark is not in the server's list below, so its disappearance shows that the download
  // replaces the marks instead of adding to them.
  db.favStock(0, "601318");
  session().loginWithToken("session-token", kProfile);
  transport->answer("GET", "/favourite/stock/list",
                    ScriptedTransport::ok({{"items", {{{"stockMarket", "1"}, {"stockCode", "000001"}},
                                                      {{"stockMarket", 0}, {"stockCode", "600000"}}}}}));
  // The lists that show the marks are told they were replaced (they may have been loaded
  // before the answer came).
  int told = 0;
  runtime.notifications().addObserver("favedStockUpdated", nullptr, [&](const kit::Notification&) { ++told; });
  JQApi api;
  JQUser::downloadFavedStockListWithJQApi(api);
  runtime.drain();
  EXPECT_EQ(told, 1);
  auto favourites = db.findLocalFavedStockListWithPageIndex(0, 10);
  ASSERT_TRUE(favourites);
  // The two marks come in the order of the answer, and 601318 is gone. The market is understood
  // both as a string, "1", and as a number, 0.
  ASSERT_EQ(favourites->size(), 2u);
  EXPECT_EQ((*favourites)[0].stockCode, "000001");
  EXPECT_EQ((*favourites)[1].stockCode, "600000");

  // An answer without a list is not an empty list: the marks stay.
  transport->answer("GET", "/favourite/stock/list", ScriptedTransport::ok({{"pager", {}}}));
  // The answer has no items key at all, so the two marks stay and told remains 1.
  JQUser::downloadFavedStockListWithJQApi(api);
  runtime.drain();
  EXPECT_EQ(db.findLocalFavedStockListWithPageIndex(0, 10)->size(), 2u);
  EXPECT_EQ(told, 1) << "nothing replaced, nothing told";
}

}  // namespace
}  // namespace stock
