// The payment simulator's content and user-account requests end to end: signed
// envelopes over real HTTPS on loopback, and the pictures and help pages it serves.
#include "sim/payment/PaymentSimulator.h"
#include "sim/payment/PaymentStore.h"

#include "kit/gfx/ImageCodec.h"
#include "tests/sim/payment/TestEnvelope.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>

namespace {

using nlohmann::json;
using testenv::Reply;
using testenv::Request;

// Goes to signedEnvelope with each request in these tests, both through send and in the upgrade
// test, which has no fixture.
constexpr const char* kKey = "tarnwelsimsignkey000000000000000";
// The account that the simulator's database holds from its first start. Its password is 123456
// until a test changes it, and password retrieval is granted for this number with the name and
// certificate number below.
constexpr const char* kDemo = "13800138000";
constexpr const char* kDemoName = "演示用户";
constexpr const char* kDemoCertPid = "110101199003070011";

// Gives each test its own simulator on an in-memory database, so a password or address changed in
// one test is not seen by the next. A test fills a Request, usually through asUser with the reply
// of a login, and send signs and posts it. The Reply is a flat map of text fields, of which "data"
// is itself JSON that data() parses.
class AccountContentTest : public ::testing::Test {
protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs with the client
  // still null.
  void SetUp() override { ASSERT_TRUE(start(":memory:")) << simulator->lastError(); }

  // The order matters: the client and base both need the port, so they are made once the simulator
  // has started. On failure the simulator object stays in place, because the caller reads
  // lastError from it.
  bool start(const std::string& database) {
    sim::PaymentSimulatorOptions options = sim::PaymentSimulatorOptions::withFastPasswords();
    options.keyFolder = testenv::keyFolder();
    options.databasePath = database;
    options.clock = testenv::simulatorClock();
    simulator = std::make_unique<sim::PaymentSimulator>(options);
    if (!simulator->start()) return false;
    client = std::make_unique<testenv::Client>(simulator->port());
    base = "https://127.0.0.1:" + std::to_string(simulator->port());
    return true;
  }

  Reply send(const Request& request) { return client->postXml(testenv::signedEnvelope(request, kKey)); }

  // A reply without "data" gives a JSON null and an unreadable one a discarded value, because the
  // last argument of parse turns exceptions off. Indexing the returned null by a key gives null
  // again, with size 0, so a refused request shows up as a wrong count.
  static json data(const Reply& reply) {
    auto it = reply.find("data");
    return it == reply.end() ? json() : json::parse(it->second, nullptr, false);
  }

  // Returns the reply whatever its respCode, so tests can also expect a refusal. No token or
  // customerId is set, since the reply of a successful login is what supplies them to asUser.
  Reply login(const std::string& mobile, const std::string& password) {
    Request r{.code = "UserLogin", .phone = mobile, .mobileNo = mobile};
    r.field("userName", mobile).field("password", r.passwordBlock(password));
    return send(r);
  }

  // Each call is a login of its own, so calling it twice gives two sessions of the same user. The
  // check is EXPECT because the ASSERT macros cannot be used in a function that returns a value.
  Reply loginDemo() {
    Reply reply = login(kDemo, "123456");
    EXPECT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    return reply;
  }

  // Reads the session with at(), which throws when a field is missing, so the reply of a failed
  // login cannot quietly become a request with empty values.
  static Request asUser(const Reply& session, std::string code) {
    return Request{.code = std::move(code),
                   .phone = session.at("mobileNo"),
                   .token = session.at("token"),
                   .customerId = session.at("customerId"),
                   .mobileNo = session.at("mobileNo")};
  }

  // Has the service send an SMS code for the purpose and returns it.
  std::string smsCode(const Request& codeRequest, const std::string& appType) {
    // Works on a copy, keeping the caller's phone, token and customer. The same helper therefore
    // serves a signed-in user and someone who has no account yet.
    Request r = codeRequest;
    r.code = "GetMobileMac";
    // Fields left over from the caller's own request must not travel with the code request.
    r.fields.clear();
    r.field("appType", appType);
    Reply reply = send(r);
    EXPECT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    // The code is read from the simulator directly, as the reply is checked for success alone. A
    // missing code becomes an empty string, which the tests catch by asserting a length of 6.
    return simulator->smsCode(r.mobileNo, appType).value_or("");
  }

  // Registers a second user, who has no devices and no addresses.
  Reply otherUser() {
    // The code has to be requested first, for the same number and under the purpose UserRegister,
    // because the registration sends it back as mobileMac. The reply returned is that of the
    // login, and the caller checks its respCode.
    const std::string mobile = "13912340000";
    Request anyone{.code = "", .phone = mobile, .token = "0002", .mobileNo = mobile};
    const std::string code = smsCode(anyone, "UserRegister");
    Request r{.code = "UserRegister", .phone = mobile, .token = "0001", .mobileNo = mobile};
    r.field("userName", mobile).field("password", r.passwordBlock("other88")).field("mobileMac", code);
    EXPECT_EQ(send(r)["respCode"], "0000");
    return login(mobile, "other88");
  }

  // Builds a request that is valid by default, so a test can spoil one value at a time. The
  // address is one text with three bars, province|city|district|street.
  static Request addressRequest(const Reply& session, const std::string& code, const std::string& id,
                                const std::string& postalCode = "200000",
                                const std::string& address = "上海市|上海市|黄浦区|南京东路100号5楼",
                                const std::string& status = "0") {
    Request r = asUser(session, code);
    // A new address has no id yet, so SaveReceivAddress passes an empty one and the field is left
    // out.
    if (!id.empty()) r.field("id", id);
    r.field("contactName", "李小明").field("contactPhone", "13700001111").field("address", address);
    // Status "1" marks the user's default address and "0" any other.
    r.field("postalCode", postalCode).field("status", status);
    return r;
  }

  // The size of the result is 0 when the reply carries no data, so callers can compare sizes
  // without checking the respCode first.
  json addressList(const Reply& session) { return data(send(asUser(session, "GetReceivAddress")))["resultBean"]; }

  // Fetches a path or a full address on the simulator: the status and the body.
  std::pair<int, std::string> get(const std::string& address) {
    // rfind with position 0 can match at the very start alone, so this is a prefix test. With base
    // in front, "/help/aboutUs.info" is what remains; a bare path passes through unchanged.
    std::string path = address.rfind(base, 0) == 0 ? address.substr(base.size()) : address;
    httplib::SSLClient http("127.0.0.1", simulator->port());
    http.set_ca_cert_path((testenv::keyFolder() / "ca.pem").c_str());
    http.enable_server_certificate_verification(true);
    auto result = http.Get(path);
    // A failed connection or certificate check gives status -1, which equals neither 200 nor 404,
    // so a test that expects a 404 cannot pass because the server was out of reach. The body then
    // carries the error text for the failure message.
    if (!result) return {-1, httplib::to_string(result.error())};
    return {result->status, result->body};
  }

  // The shared simulator clock, which dates the requests too.
  std::atomic<int64_t>& clockSeconds = (testenv::simulatorSeconds = 1768442400, testenv::simulatorSeconds);
  // Declared before the client, and members are destroyed in reverse order, so the client goes
  // away while the simulator still exists.
  std::unique_ptr<sim::PaymentSimulator> simulator;
  std::unique_ptr<testenv::Client> client;
  std::string base;
};

// Sends one request per row of the table against a single simulator and session. The rows run in
// order and some depend on it: the address list is read while it has one entry, and the address
// saved after that is the one updated and then deleted.
TEST_F(AccountContentTest, EachRequestOfTheHomeSettingsAndAccountScreensIsAnswered) {
  const Reply demo = loginDemo();
  // Carries the demo user's number but the token "0000" in place of a session's; the rows with
  // signedIn false start from a copy of it.
  const Request anonymous{.code = "", .phone = kDemo, .token = "0000", .mobileNo = kDemo};
  // Written by the check of the save row and read by the rows after it. The lambdas capture it by
  // reference because the table is built before any request has been sent.
  std::string savedId;
  // fill adds the fields of the request, and check gets the whole reply together with its parsed
  // data. Some answers, such as availableAmt or the address id, stand in the reply itself and not
  // in data.
  struct Case {
    const char* code;
    bool signedIn;
    std::function<void(Request&)> fill;
    std::function<void(const Reply&, const json&)> check;
  };
  const Case cases[] = {
      {"ClientUpdate2", false, [](Request&) {},
       [&](const Reply&, const json& d) {
         EXPECT_EQ(d["summary"]["version"], "2.9.9");
         EXPECT_EQ(d["summary"]["must"], "n");
         // A match at position 0 means that the update address lies on this simulator.
         EXPECT_EQ(d["summary"]["updateUrl"].get<std::string>().rfind(base + "/", 0), 0u);
         ASSERT_FALSE(d["resultBean"].empty());
         for (const json& line : d["resultBean"]) EXPECT_FALSE(line["updateContent"].get<std::string>().empty());
       }},
      {"GetUserNote", false, [](Request& r) { r.field("instrVersion", "0.0.0"); },
       [&](const Reply&, const json& d) {
         EXPECT_FALSE(d["summary"]["version"].get<std::string>().empty());
         EXPECT_NE(d["summary"]["appPhone"].get<std::string>().find(','), std::string::npos);
         std::map<std::string, std::string> pages;
         // Keyed by paramId, so the order of the pages does not matter. Looking up an id that was
         // not sent gives an empty address, which fails the comparison below.
         for (const json& page : d["resultBean"]) pages[page["paramId"]] = page["insUrl"];
         for (const char* id : {"instructionsAll.info", "aboutUs.info", "UserRegist.Login", "AuthTips.info"}) {
           EXPECT_EQ(pages[id], base + "/help/" + id);
         }
       }},
      {"GetPublicNotice", false, [](Request& r) { r.field("noticeCode", "0"); },
       [&](const Reply&, const json& d) {
         ASSERT_EQ(d["resultBean"].size(), 3u);
         std::string previous = "0";
         for (const json& notice : d["resultBean"]) {
           const std::string code = notice["noticeCode"];
           // Both orders are checked because they can differ: 1000 is greater than 999 as a
           // number, but "1000" sorts before "999" as text.
           EXPECT_GT(std::stoll(code), std::stoll(previous));
           EXPECT_GT(code, previous);  // the client compares codes as text
           previous = code;
           EXPECT_FALSE(notice["title"].get<std::string>().empty());
           EXPECT_FALSE(notice["noticeContent"].get<std::string>().empty());
           EXPECT_EQ(notice["effectTime"].get<std::string>().size(), 14u);
         }
       }},
      {"GetPublicNotice", false, [](Request& r) { r.field("noticeCode", "1002"); },
       [&](const Reply&, const json& d) {
         // The request names the last notice the client has, and the reply holds those after it.
         // With three notices, 0 brings them all and 1002 leaves just 1003.
         ASSERT_EQ(d["resultBean"].size(), 1u);
         EXPECT_EQ(d["resultBean"][0]["noticeCode"], "1003");
       }},
      {"GetActivePictures", false, [](Request& r) { r.field("flag", "activePic"); },
       [&](const Reply&, const json& d) {
         ASSERT_EQ(d["resultBean"].size(), 2u);
         for (const json& picture : d["resultBean"]) {
           EXPECT_EQ(picture["goodpic"], base + "/pictures/" + picture["goodname"].get<std::string>() + ".png");
         }
       }},
      {"SelectPublicPic", false, [](Request& r) { r.field("flag", "1"); },
       [&](const Reply&, const json& d) { EXPECT_EQ(d["listGoods"].size(), 3u); }},
      {"KalvoAcctEnquiry", true, [](Request& r) { r.field("acctType", "00"); },
       [&](const Reply& reply, const json&) { EXPECT_EQ(reply.at("availableAmt"), "100000"); }},
      {"GetPowerMessage", true, [](Request& r) { r.field("appUser", "dorvatelkimu"); },
       [&](const Reply&, const json& d) { EXPECT_EQ(d["FLAG"], "0"); }},
      {"WhetherCertification", true, [](Request&) {},
       [&](const Reply&, const json& d) {
         // The demo user's partner service is open from the start, as member 1001.
         EXPECT_EQ(d["resultBean"]["certificationFlag"], "3");
         EXPECT_EQ(d["resultBean"]["memberId"], "1001");
         EXPECT_FALSE(d["resultBean"]["token"].get<std::string>().empty());
       }},
      {"WhetherAccessToFunction", true, [](Request&) {},
       [&](const Reply&, const json& d) { EXPECT_EQ(d["resultBean"]["gpFlag"], "1"); }},
      {"QueryBindTerminalAndCard", true, [](Request&) {},
       [&](const Reply&, const json& d) {
         ASSERT_EQ(d["resultBean"].size(), 1u);
         const std::string terminal = d["resultBean"][0]["terminalId"];
         EXPECT_EQ(terminal.substr(4, 2), "59");  // a Bluetooth reader
         // The first six and last four digits are shown, with nine stars between them for a
         // 19-digit number.
         EXPECT_EQ(d["resultBean"][0]["accountNo"], "622202*********0018");
       }},
      {"GetReceivAddress", true, [](Request&) {},
       [&](const Reply&, const json& d) {
         // Holds because this row comes before the save; the demo user starts with one address,
         // the default.
         ASSERT_EQ(d["resultBean"].size(), 1u);
         EXPECT_EQ(d["resultBean"][0]["status"], "1");
         EXPECT_EQ(d["resultBean"][0]["postalCode"].get<std::string>().size(), 6u);
       }},
      {"SaveReceivAddress", true,
       [&](Request& r) { r.fields = addressRequest(demo, "SaveReceivAddress", "").fields; },
       [&](const Reply& reply, const json&) {
         savedId = reply.at("id");
         // The demo user already has a default address, so the new one keeps the status "0" it was
         // sent with.
         EXPECT_EQ(reply.at("status"), "0");
       }},
      {"UpdateReceivAddress", true,
       [&](Request& r) {
         // savedId is read when the row runs, by which time the save has filled it in. Status "1"
         // also asks for the default mark.
         r.fields = addressRequest(demo, "UpdateReceivAddress", savedId, "200001",
                                   "上海市|上海市|黄浦区|南京东路100号6楼", "1")
                        .fields;
       },
       [&](const Reply& reply, const json&) { EXPECT_EQ(reply.at("id"), savedId); }},
      {"DeleteReceivAddress", true, [&](Request& r) { r.field("id", savedId); },
       [&](const Reply& reply, const json&) { EXPECT_EQ(reply.at("id"), savedId); }},
  };
  for (const Case& c : cases) {
    Request request = c.signedIn ? asUser(demo, c.code) : anonymous;
    // Needed for the anonymous requests, whose template has an empty code.
    request.code = c.code;
    c.fill(request);
    Reply reply = send(request);
    // Stops the whole table at the first refusal, since later rows may need what this one stored.
    // An ASSERT inside a check is weaker: it leaves that lambda, and the loop goes on.
    ASSERT_EQ(reply["respCode"], "0000") << c.code << ": " << reply["respDesc"];
    EXPECT_EQ(reply["application"], std::string(c.code) + ".Rsp");
    c.check(reply, data(reply));
  }
}

// Follows the addresses exactly as the replies give them, so a reply that points to a page or
// picture the server does not have fails here.
TEST_F(AccountContentTest, PicturesAndHelpPagesAreServedWhereTheRepliesPoint) {
  Request pictures{.code = "GetActivePictures"};
  pictures.field("flag", "activePic");
  const json pictureList = data(send(pictures))["resultBean"];
  ASSERT_EQ(pictureList.size(), 2u);
  for (const json& picture : pictureList) {
    auto [status, body] = get(picture["goodpic"]);
    ASSERT_EQ(status, 200) << body;
    // The body is decoded as a PNG, so an error page sent with status 200 would not pass for a
    // picture.
    std::optional<kit::Image> image = kit::decodePng({reinterpret_cast<const uint8_t*>(body.data()), body.size()});
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), 320);
    EXPECT_EQ(image->height(), 568);
  }
  Request note{.code = "GetUserNote"};
  note.field("instrVersion", "0.0.0");
  const json pages = data(send(note))["resultBean"];
  ASSERT_FALSE(pages.empty());
  for (const json& page : pages) {
    auto [status, body] = get(page["insUrl"]);
    EXPECT_EQ(status, 200) << page["paramId"];
    EXPECT_NE(body.find("<title>"), std::string::npos);
  }
  EXPECT_EQ(get("/pictures/nothing.png").first, 404);
  // %2F is an encoded slash. Once decoded, the name reads "../x.png" and would lead out of the
  // picture folder, so it has to be answered like an unknown picture.
  EXPECT_EQ(get("/pictures/..%2Fx.png").first, 404);
  EXPECT_EQ(get("/help/unknown.info").first, 404);
}

// A line break in a help text must reach the page as a tag. If the text were escaped, the reader
// would see the tag itself, and the body would contain &lt; and &gt;.
TEST_F(AccountContentTest, HelpPagesShowTheirLineBreaksAndNoEscapedMarkup) {
  Request note{.code = "GetUserNote"};
  note.field("instrVersion", "0.0.0");
  const json pages = data(send(note))["resultBean"];
  ASSERT_FALSE(pages.empty());
  for (const json& page : pages) {
    const std::string body = get(page["insUrl"]).second;
    EXPECT_EQ(body.find("&lt;"), std::string::npos) << page["paramId"];
    EXPECT_EQ(body.find("&gt;"), std::string::npos) << page["paramId"];
  }
  // The authentication's rules and notices, two lines each.
  struct Case {
    const char* paramId;
    // The end of one line, the break and the start of the next, so the text matches only if the
    // break stands between the two.
    const char* lines;
  };
  const Case cases[] = {
      {"senioragreement.info", "有效期一年。<br>审核未通过"},
      {"senior.info", "本人名下的信用卡。<br>会员费"},
      {"signPersonText.info", "本人身份证。<br>审核通过"},
      {"signmerchantText.info", "营业执照。<br>审核通过"},
  };
  for (const Case& c : cases) {
    auto [status, body] = get(std::string("/help/") + c.paramId);
    ASSERT_EQ(status, 200) << c.paramId;
    EXPECT_NE(body.find(c.lines), std::string::npos) << c.paramId << ": " << body;
  }
}

// The requests carry the right customer and number and a full set of fields, with an id for the
// codes that need one. The token is the one thing wrong, so the refusal can come from nothing
// else.
TEST_F(AccountContentTest, RequestsOfTheSignedInUserNeedASession) {
  const Reply demo = loginDemo();
  for (const char* code : {"UserUpdatePwd", "GetPowerMessage", "WhetherCertification", "WhetherAccessToFunction",
                           "QueryBindTerminalAndCard",
                           "GetReceivAddress", "SaveReceivAddress", "UpdateReceivAddress", "DeleteReceivAddress"}) {
    Request request = addressRequest(demo, code, "1");
    request.token = "0000";
    Reply reply = send(request);
    EXPECT_EQ(reply["respCode"], "0001") << code;
    // A refusal must not carry any of the user's data along.
    EXPECT_EQ(reply.count("data"), 0u) << code;
  }
  // The user's address is untouched.
  EXPECT_EQ(addressList(demo).size(), 1u);
}

TEST_F(AccountContentTest, PasswordChangeNeedsTheSmsCodeAndTheOldPasswordAndEndsTheSessions) {
  const Reply demo = loginDemo();
  // A second session of the same user, to show that the change ends more than the session that
  // asked for it.
  const Reply otherDevice = loginDemo();
  auto change = [&](const std::string& code, const std::string& old, const std::string& next) {
    Request r = asUser(demo, "UserUpdatePwd");
    r.field("password", r.passwordBlock(old)).field("newPassword", r.passwordBlock(next)).field("mobileMac", code);
    return send(r);
  };
  const std::string code = smsCode(asUser(demo, ""), "UserUpdatePwd");
  ASSERT_EQ(code.size(), 6u);
  // Differs from the real code whatever that is: 000000, or 111111 in the one case where the code
  // happens to be 000000.
  const std::string wrong = code == "000000" ? "111111" : "000000";
  // Three refusals with the same code: a wrong SMS code, a wrong old password and a new password
  // of five characters. None of them uses the code up, as the change below still succeeds with it.
  EXPECT_EQ(change(wrong, "123456", "newpass1")["respCode"], "1003");
  EXPECT_EQ(change(code, "654321", "newpass1")["respCode"], "1008");
  EXPECT_EQ(change(code, "123456", "short")["respCode"], "1007");
  EXPECT_EQ(login(kDemo, "123456")["respCode"], "0000");  // nothing changed yet

  Reply changed = change(code, "123456", "newpass1");
  ASSERT_EQ(changed["respCode"], "0000") << changed["respDesc"];
  // The code is spent by now as well, but the answer is 0001 and not 1003: the session is checked
  // before the code.
  EXPECT_EQ(change(code, "newpass1", "newpass2")["respCode"], "0001");  // this session has ended
  EXPECT_EQ(send(asUser(otherDevice, "GetReceivAddress"))["respCode"], "0001");  // and every other one
  EXPECT_EQ(login(kDemo, "123456")["respCode"], "1001");
  Reply again = login(kDemo, "newpass1");
  ASSERT_EQ(again["respCode"], "0000");
  // The code was spent.
  Request reuse = asUser(again, "UserUpdatePwd");
  // Sent from a new session with the right current password, so the spent code is the sole reason
  // left for a refusal.
  reuse.field("password", reuse.passwordBlock("newpass1")).field("newPassword", reuse.passwordBlock("newpass2"));
  reuse.field("mobileMac", code);
  EXPECT_EQ(send(reuse)["respCode"], "1003");
}

// The caller is not signed in, so the SMS code, the real name and the certificate number together
// take the place of a session. All three must match before the password changes.
TEST_F(AccountContentTest, PasswordRetrievalChecksTheCodeTheNameAndTheIdentityCard) {
  const Request anyone{.code = "", .phone = kDemo, .token = "0000", .mobileNo = kDemo};
  const std::string code = smsCode(anyone, "RetrievePassword");
  ASSERT_EQ(code.size(), 6u);
  auto retrieve = [&](const std::string& smsCode, const std::string& name, const std::string& certPid) {
    Request r{.code = "RetrievePassword", .phone = kDemo, .mobileNo = kDemo};
    r.field("realName", name).field("newPassword", r.passwordBlock("found123")).field("mobileMac", smsCode);
    r.field("certType", "01").field("certPid", certPid);
    return send(r);
  };
  const std::string wrong = code == "000000" ? "111111" : "000000";
  EXPECT_EQ(retrieve(wrong, kDemoName, kDemoCertPid)["respCode"], "1003");
  // A wrong name and a certificate number with one wrong digit get the same code, 1009, so the
  // reply does not tell which of the two was wrong. Neither attempt spends the SMS code.
  EXPECT_EQ(retrieve(code, "张三", kDemoCertPid)["respCode"], "1009");
  EXPECT_EQ(retrieve(code, kDemoName, "110101199003070012")["respCode"], "1009");
  EXPECT_EQ(login(kDemo, "123456")["respCode"], "0000");

  Reply done = retrieve(code, kDemoName, kDemoCertPid);
  ASSERT_EQ(done["respCode"], "0000") << done["respDesc"];
  EXPECT_EQ(login(kDemo, "found123")["respCode"], "0000");
  // The same request that succeeded a moment ago, refused because its code has been used.
  EXPECT_EQ(retrieve(code, kDemoName, kDemoCertPid)["respCode"], "1003");  // spent

  // A number without an account gets no code and no new password.
  Request stranger = anyone;
  // Both numbers must change, since the copied request still names the demo user in each.
  stranger.phone = stranger.mobileNo = "13600000000";
  stranger.code = "GetMobileMac";
  stranger.field("appType", "RetrievePassword");
  EXPECT_EQ(send(stranger)["respCode"], "1006");
}

TEST_F(AccountContentTest, AnSmsCodeIsVoidAfterFiveWrongTries) {
  const Reply demo = loginDemo();
  const std::string code = smsCode(asUser(demo, ""), "UserUpdatePwd");
  const std::string wrong = code == "000000" ? "111111" : "000000";
  auto change = [&](const std::string& given) {
    Request r = asUser(demo, "UserUpdatePwd");
    r.field("password", r.passwordBlock("123456")).field("newPassword", r.passwordBlock("newpass1"));
    r.field("mobileMac", given);
    return send(r)["respCode"];
  };
  for (int i = 0; i < 5; ++i) EXPECT_EQ(change(wrong), "1003");
  // The right code now gets the same answer as a wrong one. Within five tries it would have been
  // accepted, as the password change test shows after one wrong try.
  EXPECT_EQ(change(code), "1003");
  EXPECT_FALSE(simulator->smsCode(kDemo, "UserUpdatePwd").has_value());
}

TEST_F(AccountContentTest, AddressesBelongToTheirUserAndKeepOneDefault) {
  const Reply demo = loginDemo();
  const Reply other = otherUser();
  ASSERT_EQ(other.at("respCode"), "0000");

  // A user without addresses gets the code on which the client empties its list.
  Reply none = send(asUser(other, "GetReceivAddress"));
  EXPECT_EQ(none["respCode"], "8895");
  EXPECT_FALSE(none["respDesc"].empty());
  // The first address becomes the default whatever its status.
  Reply first = send(addressRequest(other, "SaveReceivAddress", ""));
  ASSERT_EQ(first["respCode"], "0000") << first["respDesc"];
  EXPECT_EQ(first["status"], "1");

  // An id that exists but belongs to the demo user. The loop compares it with 999, which belongs
  // to nobody, and both must give 1013.
  const std::string demoAddress = addressList(demo)[0]["id"];
  // Another user's address can be neither changed nor deleted, nor told apart from none.
  for (const Request& r : {addressRequest(other, "UpdateReceivAddress", demoAddress),
                           [&] {
                             Request d = asUser(other, "DeleteReceivAddress");
                             d.field("id", demoAddress);
                             return d;
                           }(),
                           addressRequest(other, "UpdateReceivAddress", "999")}) {
    EXPECT_EQ(send(r)["respCode"], "1013") << r.code;
  }
  ASSERT_EQ(addressList(demo).size(), 1u);
  // The refused requests carried another address, so finding the original text shows that nothing
  // was written before the refusal.
  EXPECT_EQ(addressList(demo)[0]["address"], "北京市|北京市|东城区|东长安街1号东方广场W1座10层");

  // A new default takes the mark from the old one; deleting the default hands it to the oldest left.
  Reply second = send(addressRequest(demo, "SaveReceivAddress", "", "200000",
                                     "上海市|上海市|黄浦区|南京东路100号5楼", "1"));
  ASSERT_EQ(second["respCode"], "0000");
  json list = addressList(demo);
  ASSERT_EQ(list.size(), 2u);
  // The list keeps the older address first, so the mark has moved from entry 0 to entry 1 and is
  // held by one address at a time.
  EXPECT_EQ(list[0]["status"], "0");
  EXPECT_EQ(list[1]["status"], "1");
  Request remove = asUser(demo, "DeleteReceivAddress");
  remove.field("id", second["id"]);
  ASSERT_EQ(send(remove)["respCode"], "0000");
  list = addressList(demo);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["status"], "1");
  // The other user's address is still there after the changes to the demo user's list.
  EXPECT_EQ(addressList(other).size(), 1u);
}

// Each case spoils one field of an otherwise valid address and expects the code for that field:
// 1010 for the contact, 1011 for the postal code, 1012 for the address and 1005 for the status.
TEST_F(AccountContentTest, BadAddressesAreRefused) {
  const Reply demo = loginDemo();
  struct Case {
    const char* what;
    std::function<void(Request&)> change;
    const char* respCode;
  };
  // Overwrites a field that the request already has. A name that is not among its fields changes
  // nothing and raises no error, so a misspelt one would send the valid address.
  auto set = [](const char* name, std::string value) {
    // Captures by value, because the returned function is called after set has returned and its
    // parameters are gone.
    return [name, value](Request& r) {
      for (auto& field : r.fields) {
        if (field.first == name) field.second = value;
      }
    };
  };
  // Lengths count characters and not bytes: the four-character street takes 12 bytes in UTF-8 and
  // is still too short, and the single-character name takes three.
  const Case cases[] = {
      {"postal code of five digits", set("postalCode", "20000"), "1011"},
      {"postal code with a letter", set("postalCode", "20000A"), "1011"},
      {"postal code of seven digits", set("postalCode", "2000001"), "1011"},
      {"no district separator", set("address", "上海市|上海市|南京东路100号5楼"), "1012"},
      {"no province", set("address", "|上海市|黄浦区|南京东路100号5楼"), "1012"},
      {"street of four characters", set("address", "上海市|上海市|黄浦区|南京东路"), "1012"},
      {"street of 51 characters", set("address", "上海市|上海市|黄浦区|" + std::string(51, 'a')), "1012"},
      {"control character in the street", set("address", "上海市|上海市|黄浦区|南京东路\t100号"), "1012"},
      {"one-character name", set("contactName", "李"), "1010"},
      {"phone of ten digits", set("contactPhone", "1370000111"), "1010"},
      {"status 2", set("status", "2"), "1005"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that the changes do not add up.
    Request request = addressRequest(demo, "SaveReceivAddress", "");
    c.change(request);
    Reply reply = send(request);
    EXPECT_EQ(reply["respCode"], c.respCode) << c.what;
    EXPECT_FALSE(reply["respDesc"].empty()) << c.what;
  }
  Request fine = addressRequest(demo, "SaveReceivAddress", "");
  set("address", "上海市|上海市||" + std::string(50, 'a'))(fine);
  // An empty district between two bars is accepted, whereas leaving out the bar is refused above.
  // 50 characters pass and 51 do not.
  EXPECT_EQ(send(fine)["respCode"], "0000");  // no district, the longest street
  // The address from the start plus the one just accepted: none of the eleven refused requests
  // stored anything.
  EXPECT_EQ(addressList(demo).size(), 2u);
}

TEST_F(AccountContentTest, BadContentRequestsAreRefused) {
  // The 19-digit notice code still fits a signed 64-bit integer, so it has to be refused by a rule
  // of its own and not because the number overflows.
  const std::pair<const char*, std::pair<const char*, const char*>> cases[] = {
      {"GetPublicNotice", {"noticeCode", "abc"}},
      {"GetPublicNotice", {"noticeCode", "-1"}},
      {"GetPublicNotice", {"noticeCode", "1234567890123456789"}},
      {"GetActivePictures", {"flag", "banner"}},
  };
  for (const auto& [code, field] : cases) {
    Request request{.code = code};
    request.field(field.first, field.second);
    EXPECT_EQ(send(request)["respCode"], "1005") << code << " " << field.second;
  }
}

// Works without the fixture, because it needs a database file that outlives one simulator and is
// opened by a second. The file is created by a normal start, turned back with SQL and started
// again.
TEST(AccountContentStore, AFileOfTheEarlierSchemaGetsTheNewTablesAndKeepsItsUsers) {
  const auto file =
      std::filesystem::temp_directory_path() / ("paysim-upgrade-" + std::to_string(::getpid()) + ".sqlite");
  // A run that was cut short could have left a file under the same process id, and the test must
  // begin with none.
  std::filesystem::remove(file);
  sim::PaymentSimulatorOptions options = sim::PaymentSimulatorOptions::withFastPasswords();
  options.keyFolder = testenv::keyFolder();
  options.databasePath = file.string();
  options.clock = testenv::simulatorClock();
  {
    // The inner scope ends this simulator before the test opens the file itself.
    sim::PaymentSimulator simulator(options);
    ASSERT_TRUE(simulator.start()) << simulator.lastError();
  }
  // Turn the file back into one of the first schema, with a changed demo balance.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // The account is deleted before its user, because the subquery finds it through the users row.
  // The balance of 142424 differs from the 100000 of a new database, so it can be recognised after
  // the upgrade. user_version is set back along with the tables, so that the file matches the
  // schema number it states.
  const char* downgrade =
      "DROP TABLE client_releases; DROP TABLE service_settings; DROP TABLE help_pages; DROP TABLE public_notices; "
      "DROP TABLE public_pictures; DROP TABLE devices; DROP TABLE addresses; DROP TABLE password_changes; "
      "DELETE FROM accounts WHERE customer_id = (SELECT customer_id FROM users WHERE mobile_no = '13900139000'); "
      "DELETE FROM users WHERE mobile_no = '13900139000'; "
      "UPDATE accounts SET available_fen = 142424; PRAGMA user_version = 1;";
  ASSERT_EQ(sqlite3_exec(db, downgrade, nullptr, nullptr, nullptr), SQLITE_OK);
  // Closed before the second simulator opens the same file.
  sqlite3_close(db);

  sim::PaymentSimulator simulator(options);
  ASSERT_TRUE(simulator.start()) << simulator.lastError();
  testenv::Client client(simulator.port());
  Request login{.code = "UserLogin", .phone = kDemo, .mobileNo = kDemo};
  login.field("userName", kDemo).field("password", login.passwordBlock("123456"));
  Reply session = client.postXml(testenv::signedEnvelope(login, kKey));
  ASSERT_EQ(session["respCode"], "0000");
  Request balance{.code = "KalvoAcctEnquiry", .phone = kDemo, .token = session["token"],
                  .customerId = session["customerId"], .mobileNo = kDemo};
  balance.field("acctType", "00");
  // 100000 here would mean that the accounts had been made anew and not kept.
  EXPECT_EQ(client.postXml(testenv::signedEnvelope(balance, kKey))["availableAmt"], "142424");
  Request addresses = balance;
  addresses.code = "GetReceivAddress";
  addresses.fields.clear();
  // A user without addresses would get 8895, so 0000 shows that the upgrade also filled the new
  // table for the existing demo user.
  EXPECT_EQ(client.postXml(testenv::signedEnvelope(addresses, kKey))["respCode"], "0000");
  Request notices{.code = "GetPublicNotice"};
  notices.field("noticeCode", "0");
  auto noticeData = json::parse(client.postXml(testenv::signedEnvelope(notices, kKey))["data"]);
  EXPECT_EQ(noticeData["resultBean"].size(), 3u);
  // The payee the demo user pays by mobile number came with the upgrade.
  Request payee = balance;
  payee.code = "UserInfoQuery";
  payee.fields.clear();
  // Here mobileNo names the user being looked up, while phone, token and customerId remain those
  // of the signed-in demo user.
  payee.mobileNo = sim::payment::kPayeeMobileNo;
  Reply payeeReply = client.postXml(testenv::signedEnvelope(payee, kKey));
  ASSERT_EQ(payeeReply["respCode"], "0000") << payeeReply["respDesc"];
  auto payeeData = json::parse(payeeReply["data"]);
  EXPECT_EQ(payeeData["resultBean"]["realName"], sim::payment::kPayeeRealName);
  // Stopped before the file is removed, so that it is not deleted under a running simulator.
  simulator.stop();
  std::filesystem::remove(file);
}

}  // namespace
