// The payment simulator end to end: signed envelopes over real HTTPS on loopback.
#include "sim/PartnerMemberToken.h"
#include "sim/ServerFaults.h"
#include "sim/payment/PaymentSimulator.h"

#include "tests/sim/payment/SimulatorFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {

using testenv::Reply;
using testenv::Request;

using testenv::kDemo;
using testenv::kKey;
using PaymentSimulatorTest = testenv::SimulatorFixture;

TEST_F(PaymentSimulatorTest, LoginWithEncipheredPasswordReturnsTheUserInformation) {
  // The reader stores the root element's name under the key <root>, beside the attributes and body
  // fields, which is why all of them can be looked up the same way.
  Reply reply = loginDemo();
  EXPECT_EQ(reply["<root>"], "VxPay");
  EXPECT_EQ(reply["application"], "UserLogin.Rsp");
  EXPECT_EQ(reply["mobileNo"], kDemo);
  EXPECT_EQ(reply["userName"], kDemo);
  // Generated values differ from run to run, so just their lengths are checked.
  EXPECT_EQ(reply["customerId"].size(), 10u);
  EXPECT_EQ(reply["token"].size(), 32u);
  EXPECT_EQ(reply["AuthKey"].size(), 32u);
  EXPECT_EQ(reply["userType"], "00");
  EXPECT_EQ(reply["authenFlag"], "3");
  EXPECT_EQ(reply["tagDesc"], "审核通过");
  // Presence is what counts here; an empty value passes.
  for (const char* key : {"realName", "certPid", "businessLicence"}) EXPECT_TRUE(reply.count(key)) << key;

  // Each login opens its own session.
  EXPECT_NE(loginDemo()["token"], reply["token"]);
}

TEST_F(PaymentSimulatorTest, BadLoginsAreRefused) {
  // Each row alters one valid login, so the reply code can be put down to that one change. The
  // rows rely on the order of the request's fields: position 0 is the user name and position 1 the
  // password block.
  struct Case {
    const char* what;
    std::function<void(Request&)> change;
    const char* respCode;
  };
  const Case cases[] = {
      {"wrong password", [](Request& r) { r.fields[1].second = r.passwordBlock("654321"); }, "1001"},
      {"unknown user",
       [](Request& r) {
         // The phone is changed before the block is built, because the block takes its phone from
         // the request. The block therefore reads well and the refusal concerns the user. The code
         // is the same as for a wrong password, so the reply does not tell which of the two was
         // wrong.
         r.phone = r.mobileNo = r.fields[0].second = "13900000000";
         r.fields[1].second = r.passwordBlock("123456");
       },
       "1001"},
      {"block bound to another phone",
       [](Request& r) {
         // The block is built from a copy with another phone and then carried by the unchanged
         // request. It opens under the key but its tail does not match the envelope, hence 9995
         // although the password is right.
         Request other = r;
         other.phone = "13900000000";
         r.fields[1].second = other.passwordBlock("123456");
       },
       "9995"},
      {"block of another second",
       [](Request& r) {
         // One second of difference is enough: the block holds 100001 while the envelope says
         // otherwise.
         Request other = r;
         other.transTime = "100001";
         r.fields[1].second = other.passwordBlock("123456");
       },
       "9995"},
      {"password in clear", [](Request& r) { r.fields[1].second = "123456"; }, "9995"},
      {"password empty (no block could be made)", [](Request& r) { r.fields[1].second = ""; }, "9995"},
      {"block under the card key",
       [](Request& r) {
         // The layout is correct and just the key is wrong, so this row exercises the deciphering
         // step rather than the layout check.
         r.fields[1].second = testenv::encipher("card-public.pem", "0000000006123456" + r.transDate + r.transTime + r.phone);
       },
       "9995"},
  };
  for (const Case& c : cases) {
    Request request = loginRequest(kDemo, "123456");
    c.change(request);
    Reply reply = send(request);
    EXPECT_EQ(reply["respCode"], c.respCode) << c.what;
    EXPECT_FALSE(reply["respDesc"].empty()) << c.what;
    // A refused login must not carry the token element at all, not even an empty one.
    EXPECT_EQ(reply.count("token"), 0u) << c.what;
  }
}

TEST_F(PaymentSimulatorTest, EnvelopesWithABadSignAreRefused) {
  // This envelope is the base of the altered ones and is itself sent at the end. Its success there
  // shows that the alterations, and nothing else in the envelope, caused the refusals.
  const std::string good = testenv::signedEnvelope(loginRequest(kDemo, "123456"), kKey);
  struct Case {
    const char* what;
    std::string xml;
  };
  std::string tampered = good;
  // The tag <transLogNo> is 12 characters long, so the replacement starts at the value. Six digits
  // replace six, which leaves the XML well formed and makes the digest the one thing that no
  // longer fits.
  tampered.replace(tampered.find("<transLogNo>") + 12, 6, "999999");
  std::string lowerSign = good;
  // Skips the six characters of <sign> to reach the 32 hex digits. The sign is compared with its
  // letter case, so the same digest in lower case does not pass.
  size_t at = lowerSign.find("<sign>") + 6;
  for (size_t i = at; i < at + 32; ++i) lowerSign[i] = static_cast<char>(std::tolower(lowerSign[i]));
  const Case cases[] = {
      {"a body field changed after signing", tampered},
      {"the sign in lower case", lowerSign},
      {"signed with another key", testenv::signedEnvelope(loginRequest(kDemo, "123456"), std::string(32, 'x'))},
      {"the key itself as sign", testenv::unsignedEnvelope(loginRequest(kDemo, "123456"), kKey)},
  };
  for (const Case& c : cases) {
    Reply reply = client->postXml(c.xml);
    EXPECT_EQ(reply["respCode"], "9998") << c.what;
    EXPECT_EQ(reply["respDesc"], "签名错误") << c.what;
    // The reply still names the request it answers, though the sign was refused.
    EXPECT_EQ(reply["application"], "UserLogin.Rsp") << c.what;
  }
  EXPECT_EQ(client->postXml(good)["respCode"], "0000");
}

TEST_F(PaymentSimulatorTest, MalformedRequestsGetAnErrorReply) {
  // Where a row wraps this login, it is otherwise valid, so the defect named in the row is the one
  // that counts.
  const std::string login = testenv::signedEnvelope(loginRequest(kDemo, "123456"), kKey);
  auto withToken = loginRequest(kDemo, "123456");
  // The token has its place in the envelope but may not appear as a body field, even when the sign
  // covers it.
  withToken.field("token", "abc");
  auto twice = loginRequest(kDemo, "123456");
  // A repeated field is refused even with the same value, so the service never has to choose
  // between two.
  twice.field("userName", kDemo);
  auto mismatch = loginRequest(kDemo, "123456");
  mismatch.code = "UserInfoQuery";
  std::string mismatched = testenv::signedEnvelope(mismatch, kKey);
  // The search text starts with the tag and is 26 characters long, 13 for the tag and 13 for the
  // code, so the attribute on the root keeps UserInfoQuery while the body now says UserLogin. This
  // also spoils the sign, yet the expected code is 9997 and not 9998: the form is judged before
  // the sign.
  mismatched.replace(mismatched.find("<application>UserInfoQuery"), 26, "<application>UserLogin");
  // In the row with the sign not last, the final 8 characters, the closing root tag, are cut off
  // so that another element can follow the sign. In the bad escape, G is not a hex digit.
  const std::pair<const char*, std::string> bodies[] = {
      {"empty body", ""},
      {"no requestXml", "requestXmx=" + testenv::formEncode(login)},
      {"bad escape", "requestXml=%G1"},
      {"not XML", "requestXml=" + testenv::formEncode("<html><body>hello")},
      {"wrong root", "requestXml=" + testenv::formEncode("<Other application=\"UserLogin.Req\"><sign>A</sign></Other>")},
      {"no application", "requestXml=" + testenv::formEncode("<VxPay><sign>A</sign></VxPay>")},
      {"sign not last", "requestXml=" + testenv::formEncode(login.substr(0, login.size() - 8) + "<x>1</x></VxPay>")},
      {"token in the body", "requestXml=" + testenv::formEncode(testenv::signedEnvelope(withToken, kKey))},
      {"field twice", "requestXml=" + testenv::formEncode(testenv::signedEnvelope(twice, kKey))},
      {"body code differs", "requestXml=" + testenv::formEncode(mismatched)},
      {"entity declaration",
       "requestXml=" + testenv::formEncode("<!DOCTYPE VxPay [<!ENTITY e \"x\">]><VxPay application=\"UserLogin.Req\">"
                                           "<a>&e;</a><sign>A</sign></VxPay>")},
  };
  for (const auto& [what, body] : bodies) {
    Reply reply = client->postBody(body);
    // The client sets error when it gets no usable reply. Checking it first tells a broken
    // connection from a refusal with another code.
    EXPECT_EQ(reply.count("error"), 0u) << what << ": " << reply["error"];
    EXPECT_EQ(reply["respCode"], "9997") << what;
    EXPECT_EQ(reply["respDesc"], "请求报文格式错误") << what;
  }
  // The service goes on serving.
  EXPECT_EQ(client->postXml(login)["respCode"], "0000");
}

TEST_F(PaymentSimulatorTest, EnvelopeRootOtherThanTheClientsIsRefusedThoughSigned) {
  // The text is altered before it is signed, unlike in the sign test above. The sign is then
  // correct for the altered text, which leaves the root as the reason for the refusal.
  const std::string login = testenv::unsignedEnvelope(loginRequest(kDemo, "123456"), kKey);
  // Works on a copy, so the rows do not build on each other. The text to replace must occur in the
  // envelope: if find returned npos, replace would throw std::out_of_range.
  auto changed = [&](const std::string& from, const std::string& to) {
    std::string xml = login;
    xml.replace(xml.find(from), from.size(), to);
    return xml;
  };
  const std::pair<const char*, std::string> envelopes[] = {
      {"attributes reordered", changed("version=\"2.9.9\" osType=\"iOS9.3\"", "osType=\"iOS9.3\" version=\"2.9.9\"")},
      {"an extra attribute", changed(" latitude=\"0\">", " latitude=\"0\" extra=\"1\">")},
      {"a missing attribute", changed(" latitude=\"0\">", ">")},
      {"another appUser", changed("appUser=\"dorvatelkimu\"", "appUser=\"otherapp\"")},
      {"another version", changed("version=\"2.9.9\"", "version=\"3.0.0\"")},
  };
  for (const auto& [what, xml] : envelopes) {
    // Guards against a row whose replacement changes nothing, which would send a valid login and
    // test nothing.
    ASSERT_NE(xml, login) << what;
    Reply reply = client->postXml(testenv::signEnvelopeText(xml, kKey));
    EXPECT_EQ(reply["respCode"], "9997") << what;
    EXPECT_EQ(reply["respDesc"], "请求报文格式错误") << what;
    EXPECT_EQ(reply["application"], "UserLogin.Rsp") << what;
  }
  // The unaltered text, signed the same way, is accepted, so the helper's signing is not what the
  // rows above trip over.
  EXPECT_EQ(client->postXml(testenv::signEnvelopeText(login, kKey))["respCode"], "0000");
}

TEST_F(PaymentSimulatorTest, UnknownRequestCodeIsRefused) {
  // The request carries the token of a live session, so the refusal concerns the code and not the
  // login.
  Reply reply = send(asUser(loginDemo(), "UserLoginExit"));
  EXPECT_EQ(reply["application"], "UserLoginExit.Rsp");
  EXPECT_EQ(reply["respCode"], "9996");
}

class DroppedReplyTest : public testenv::SimulatorFixture {
protected:
  // Set in the constructor because gtest runs it before SetUp, so the value is in place before the
  // fixture prepares anything.
  DroppedReplyTest() { dropReplyAfter = "GetMobileMac"; }
};

// The fault switch: the chosen request is carried out and the connection then breaks
// before its reply; a refusal of it, and every other request, is answered as ever.
TEST_F(DroppedReplyTest, TheChosenRequestIsCarriedOutAndItsReplyLost) {
  const std::string mobile = "13912345678";
  // This request is made before the phone has an account, so it carries a fixed token instead of
  // one from a login.
  Request r{.code = "GetMobileMac", .phone = mobile, .token = "0002", .mobileNo = mobile};
  r.field("appType", "UserRegister");
  Reply lost = send(r);
  // With the connection broken there is no reply to read, and the client reports that under the
  // error key.
  EXPECT_TRUE(lost.count("error")) << lost["respCode"];
  // The code exists inside the simulator, which proves that the work was done although the client
  // never heard of it.
  EXPECT_TRUE(simulator->smsCode(mobile, "UserRegister").has_value());

  r.field("appType", "NoSuchPurpose");
  EXPECT_FALSE(send(r)["respCode"].empty());
  EXPECT_EQ(loginDemo()["respCode"], "0000");
}

TEST_F(PaymentSimulatorTest, RegistrationWithTheIssuedSmsCode) {
  const std::string mobile = "13912345678";
  // Builds a new request per call, so the one sent at the end does not depend on the first.
  auto codeRequest = [&] {
    Request r{.code = "GetMobileMac", .phone = mobile, .token = "0002", .mobileNo = mobile};
    r.field("appType", "UserRegister");
    return r;
  };
  // The password block is made from the same request that carries it, so phone, date and time
  // agree. Code and password are parameters, so each refusal below differs from the accepted
  // registration in one value.
  auto registration = [&](const std::string& code, const std::string& password) {
    Request r{.code = "UserRegister", .phone = mobile, .token = "0001", .mobileNo = mobile};
    r.field("userName", mobile).field("password", r.passwordBlock(password)).field("certType", "01");
    r.field("mobileMac", code).field("referrerMobileNo", "");
    return r;
  };

  ASSERT_EQ(send(codeRequest())["respCode"], "0000");
  // The test has no phone to receive the message, so it asks the simulator for the code it issued.
  std::optional<std::string> code = simulator->smsCode(mobile, "UserRegister");
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(code->size(), 6u);
  {
    // The list is shared with whatever records the messages, so it is read under its mutex.
    // Comparing the whole list also proves that exactly one message went out, in the form
    // phone/purpose/code.
    std::lock_guard lock(smsMutex);
    EXPECT_EQ(sms, std::vector<std::string>{mobile + "/UserRegister/" + *code});
  }
  // Codes are generated, so a fixed wrong one could happen to be right. If 000000 was issued,
  // 111111 is tried instead.
  const std::string wrongCode = (*code == "000000") ? "111111" : "000000";
  EXPECT_EQ(send(registration(wrongCode, "abc123"))["respCode"], "1003");
  // The right code with too short a password gives its own reply code. Neither this attempt nor
  // the one with the wrong code uses up the code, since the registration below succeeds with it.
  EXPECT_EQ(send(registration(*code, "abc"))["respCode"], "1007");

  Reply made = send(registration(*code, "abc123"));
  ASSERT_EQ(made["respCode"], "0000") << made["respDesc"];
  EXPECT_EQ(made["mobileNo"], mobile);

  Reply login = send(loginRequest(mobile, "abc123"));
  EXPECT_EQ(login["respCode"], "0000");
  // A new account starts with flag 0 and no real name, where the demo user has 3 and a name check
  // that passed.
  EXPECT_EQ(login["authenFlag"], "0");
  EXPECT_EQ(login["realName"], "");
  // The customer id handed out at registration is the one the login returns, so a client may keep
  // it.
  EXPECT_EQ(login["customerId"], made["customerId"]);

  // The number is taken now, both for a new code and for a second registration.
  EXPECT_EQ(send(registration(*code, "abc123"))["respCode"], "1002");
  EXPECT_EQ(send(codeRequest())["respCode"], "1002");
}

TEST_F(PaymentSimulatorTest, SmsCodeExpires) {
  const std::string mobile = "13912345679";
  Request r{.code = "GetMobileMac", .phone = mobile, .token = "0002", .mobileNo = mobile};
  r.field("appType", "UserRegister");
  ASSERT_EQ(send(r)["respCode"], "0000");
  // The code is copied before the clock moves, since afterwards the simulator no longer gives it
  // out. If none was issued, the empty text lets the test go on to its checks instead of throwing.
  std::string code = simulator->smsCode(mobile, "UserRegister").value_or("");
  // Moves the fixture's clock, not the host's, so six minutes pass without waiting.
  advance(std::chrono::minutes(6));
  EXPECT_FALSE(simulator->smsCode(mobile, "UserRegister").has_value());
  Request reg{.code = "UserRegister", .phone = mobile, .token = "0001", .mobileNo = mobile};
  reg.field("userName", mobile).field("password", reg.passwordBlock("abc123")).field("mobileMac", code);
  // An expired code gets the same reply code as a wrong one.
  EXPECT_EQ(send(reg)["respCode"], "1003");
}

TEST_F(PaymentSimulatorTest, RequestOrderReturnsTheOrder) {
  Reply login = loginDemo();
  // Amounts travel as text in fen, so the refused amounts below can be texts that are not numbers.
  auto order = [&](const std::string& amount) {
    Request r = asUser(login, "RequestOrder");
    r.field("merchantId", "0002000001").field("productId", "0000000000").field("orderAmt", amount);
    // The description holds Chinese, angle brackets and an ampersand. It has to survive escaping
    // in the request and again in the reply, where it is compared unchanged.
    r.field("orderDesc", "点券 <100> & more").field("orderRemark", "game account 42").field("payTool", "01");
    return r;
  };
  Reply first = send(order("1050"));
  ASSERT_EQ(first["respCode"], "0000") << first["respDesc"];
  EXPECT_EQ(first["application"], "RequestOrder.Rsp");
  EXPECT_EQ(first["orderId"].size(), 20u);
  // An order id is the service's date followed by twelve more characters, here 20260115 from the
  // fixture's clock.
  EXPECT_EQ(first["orderId"].substr(0, 8), "20260115");
  EXPECT_EQ(first["orderAmt"], "1050");
  EXPECT_EQ(first["realAmt"], "1050");
  EXPECT_EQ(first["merchantId"], "0002000001");
  EXPECT_EQ(first["merchantName"], "特约商户");
  EXPECT_EQ(first["productId"], "0000000000");
  EXPECT_EQ(first["orderDesc"], "点券 <100> & more");
  EXPECT_EQ(first["orderRemark"], "game account 42");
  EXPECT_EQ(first["mobileNo"], kDemo);
  EXPECT_EQ(first["payTool"], "01");
  EXPECT_EQ(first["partnerId"], "");
  EXPECT_NE(send(order("1"))["orderId"], first["orderId"]);

  // Zero is a readable amount for parseFen but not one that can be ordered. The last text is 2^31,
  // one above the largest signed 32-bit value.
  for (const char* amount : {"0", "12.5", "-5", "", "abc", "2147483648"}) {
    EXPECT_EQ(send(order(amount))["respCode"], "1005") << amount;
  }
  Request noMerchant = order("100");
  // Position 0 is the merchant id, the first field the lambda adds. Two digits do not make a
  // merchant id, and the reply code is that of a bad amount.
  noMerchant.fields[0].second = "12";
  EXPECT_EQ(send(noMerchant)["respCode"], "1005");
}

TEST_F(PaymentSimulatorTest, BalanceAndUserInformation) {
  Reply login = loginDemo();
  Request balance = asUser(login, "KalvoAcctEnquiry");
  balance.field("acctType", "00");
  Reply amounts = send(balance);
  EXPECT_EQ(amounts["respCode"], "0000");
  EXPECT_EQ(amounts["availableAmt"], "100000");
  EXPECT_EQ(amounts["cashAvailableAmt"], "80000");

  Reply own = send(asUser(login, "UserInfoQuery"));
  ASSERT_EQ(own["respCode"], "0000");
  // The data field is JSON text inside an XML element, so it is parsed a second time after the
  // envelope has been read. It has a result code of its own beside the envelope's respCode.
  auto data = nlohmann::json::parse(own["data"]);
  EXPECT_EQ(data["result"]["resultCode"], "0000");
  EXPECT_EQ(data["resultBean"]["authenFlag"], "3");
  EXPECT_EQ(data["resultBean"]["checkrange"], "5");
  EXPECT_EQ(data["resultBean"]["accountday"], "5000000");
  EXPECT_EQ(data["resultBean"]["realName"], login["realName"]);

  Request payee = asUser(login, "UserInfoQuery");
  // Session and token stay those of the demo user while the number asked about changes. That the
  // number is unknown is reported in the inner result code, so the check looks there.
  payee.mobileNo = "13700000000";
  auto unknown = nlohmann::json::parse(send(payee)["data"]);
  EXPECT_NE(unknown["result"]["resultCode"], "0000");
}

TEST_F(PaymentSimulatorTest, RequestsWithoutAValidSessionGetSessionTimedOut) {
  Reply login = loginDemo();
  // Sends three kinds of request with one token and returns their codes in order. All three carry
  // the same set of fields, since those a request has no use for do no harm. A successful call
  // counts as use of the session and so restarts its idle time.
  auto all = [&](const std::string& token) {
    std::vector<std::string> codes;
    for (const char* code : {"UserInfoQuery", "KalvoAcctEnquiry", "RequestOrder"}) {
      Request r = asUser(login, code);
      r.token = token;
      r.field("acctType", "00").field("merchantId", "0002000001").field("orderAmt", "100").field("payTool", "01");
      codes.push_back(send(r)["respCode"]);
    }
    return codes;
  };
  const std::vector<std::string> ok(3, "0000"), timedOut(3, "0001");
  EXPECT_EQ(all(login["token"]), ok);
  EXPECT_EQ(all("0000"), timedOut);
  // This token has the length of a real one but was never issued, whereas the one before it is
  // wrong in length as well.
  EXPECT_EQ(all(std::string(32, 'f')), timedOut);

  // Idle time ends a session; use keeps it alive.
  advance(std::chrono::minutes(9));
  EXPECT_EQ(all(login["token"]), ok);
  advance(std::chrono::minutes(9));
  // Eighteen minutes have now passed since the login but nine since the last use, so the limit is
  // measured from use. The next step shows that ten idle minutes are enough to end the session.
  EXPECT_EQ(all(login["token"]), ok);
  advance(std::chrono::minutes(10));
  EXPECT_EQ(all(login["token"]), timedOut);

  Reply again = loginDemo();
  EXPECT_EQ(all(again["token"]), ok);
  // Ends a session that was used a moment ago, with the clock standing still.
  simulator->expireAllSessions();
  EXPECT_EQ(all(again["token"]), timedOut);
}

// The console's "service expire payment" leaves a file beside the outage file: every
// session ends once, before the next answer, and a login after it holds.
TEST_F(PaymentSimulatorTest, TheExpiryFileEndsEverySessionOnce) {
  // The process id in the name keeps test runs at the same time from sharing a folder and taking
  // each other's expiry file.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("payment-expiry-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The running simulator was started without this path, so it is stopped and a new one started
  // once the path is set.
  simulator->stop();
  outageFile = (folder / "payment").string();
  ASSERT_TRUE(startSimulator(":memory:")) << simulator->lastError();
  // A cheap request that needs a session; its reply code tells whether the login still holds.
  auto balance = [&](const Reply& login) {
    Request r = asUser(login, "KalvoAcctEnquiry");
    r.field("acctType", "00");
    return send(r)["respCode"];
  };
  Reply login = loginDemo();
  EXPECT_EQ(balance(login), "0000");
  // The stream is a temporary and closes at the end of the statement, so the file is complete on
  // disk before the next request is sent.
  std::ofstream(sim::sessionExpiryFile(outageFile)) << "expire\n";
  EXPECT_EQ(balance(login), "0001");
  // The simulator removes the file once it has acted on it. If the file stayed, the login below
  // would be ended as well.
  EXPECT_FALSE(std::filesystem::exists(sim::sessionExpiryFile(outageFile)));
  Reply again = loginDemo();
  EXPECT_EQ(balance(again), "0000");
  EXPECT_EQ(balance(again), "0000");
  std::filesystem::remove_all(folder);
}

TEST_F(PaymentSimulatorTest, ConcurrentClientsAreAllServed) {
  // Atomic, because four threads add to it.
  std::atomic<int> succeeded{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // Each thread has a client of its own, so the simulator is what the threads share, not a
      // connection.
      testenv::Client own(simulator->port());
      for (int i = 0; i < 5; ++i) {
        Reply login = own.postXml(testenv::signedEnvelope(loginRequest(kDemo, "123456"), kKey));
        Request order = asUser(login, "RequestOrder");
        order.field("merchantId", "0001000003").field("orderAmt", "200").field("payTool", "02");
        order.field("orderDesc", kDemo);  // a top-up of the own balance
        // A failed login yields no usable token and so fails the order too. Reaching 20, which is
        // 4 threads times 5 rounds, therefore needs each login and each order to succeed.
        if (own.postXml(testenv::signedEnvelope(order, kKey))["respCode"] == "0000") ++succeeded;
      }
    });
  }
  // The threads use locals of the test by reference, so they must end before the counter is read
  // and before the test returns.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(succeeded.load(), 20);
}

TEST_F(PaymentSimulatorTest, UsersSurviveARestartWithAFile) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("paysim-" + std::to_string(::getpid()) + "-" + std::to_string(clockSeconds.load()) + ".sqlite");
  // A file left by an earlier run could already hold this phone number, and the registration would
  // then be refused with 1002.
  std::filesystem::remove(file);
  simulator->stop();
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  const std::string mobile = "13512345678";
  Request codeRequest{.code = "GetMobileMac", .phone = mobile, .token = "0002", .mobileNo = mobile};
  codeRequest.field("appType", "UserRegister");
  ASSERT_EQ(send(codeRequest)["respCode"], "0000");
  Request reg{.code = "UserRegister", .phone = mobile, .token = "0001", .mobileNo = mobile};
  reg.field("userName", mobile).field("password", reg.passwordBlock("secret88"));
  reg.field("mobileMac", simulator->smsCode(mobile, "UserRegister").value_or(""));
  ASSERT_EQ(send(reg)["respCode"], "0000");
  // Noted before the restart. If the demo user were made anew at each start, its customer id could
  // not be relied on to match.
  const std::string demoCustomer = loginDemo()["customerId"];

  // The second simulator shares nothing with the first but the file, so a login that works now
  // must have been read from it.
  simulator->stop();
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  EXPECT_EQ(send(loginRequest(mobile, "secret88"))["respCode"], "0000");
  EXPECT_EQ(loginDemo()["customerId"], demoCustomer);  // the demo user is made once
  // Stopped before the removal so that the database is no longer in use when its file goes.
  simulator->stop();
  std::filesystem::remove(file);
}

TEST(PaymentSimulatorStart, ReportsWhatIsMissing) {
  struct Case {
    const char* what;
    std::function<void(sim::PaymentSimulatorOptions&)> change;
  };
  // Each row spoils one option. The upper-case key has the full 32 characters, so its letter case
  // alone is at fault, and the database row names a folder that does not exist.
  const Case cases[] = {
      {"no key folder", [](auto& o) { o.keyFolder = "/nonexistent"; }},
      {"short sign key", [](auto& o) { o.signKey = "short"; }},
      {"upper-case sign key", [](auto& o) { o.signKey = "TARNWELSIMSIGNKEY000000000000000"; }},
      {"database in a missing folder", [](auto& o) { o.databasePath = "/nonexistent/dir/x.sqlite"; }},
  };
  for (const Case& c : cases) {
    sim::PaymentSimulatorOptions options = sim::PaymentSimulatorOptions::withFastPasswords();
    // The key folder is set first so that the row's change can overwrite it.
    options.keyFolder = testenv::keyFolder();
    c.change(options);
    sim::PaymentSimulator simulator(options);
    // A failed start returns false and leaves a text in lastError instead of throwing, and the
    // simulator does not count as running.
    EXPECT_FALSE(simulator.start()) << c.what;
    EXPECT_FALSE(simulator.lastError().empty()) << c.what;
    EXPECT_FALSE(simulator.isRunning()) << c.what;
  }
}

}  // namespace

TEST_F(PaymentSimulatorTest, AuthorizeOpenAccountGivesTheStockPartnerMemberAndAFreshToken) {
  Reply login = loginDemo();
  // The opening needs a session but no further fields; the service takes the customer from the
  // login.
  Reply first = send(asUser(login, "AuthorizeOpenAccount"));
  ASSERT_EQ(first["respCode"], "0000") << first["respDesc"];
  EXPECT_EQ(first["application"], "AuthorizeOpenAccount.Rsp");
  EXPECT_EQ(first["memberId"], "1001");
  // A token the partner can verify for that member, and for no other.
  EXPECT_TRUE(sim::partnerMemberTokenValid(1001, first["token"], sim::kDefaultPartnerMemberKey));
  // The key is the same and just the member differs, so the token is bound to its member id.
  EXPECT_FALSE(sim::partnerMemberTokenValid(1002, first["token"], sim::kDefaultPartnerMemberKey));

  // The same customer keeps its member id; each opening issues a new token.
  Reply again = send(asUser(login, "AuthorizeOpenAccount"));
  // The member id belongs to the customer while the token belongs to the opening, so a repeated
  // opening is no error.
  EXPECT_EQ(again["memberId"], "1001");
  EXPECT_NE(again["token"], first["token"]);

  // Without a valid session the service is not opened.
  Request stranger = asUser(login, "AuthorizeOpenAccount");
  // Everything else in the request stays valid, so the reply code is about the session.
  stranger.token = "0000";
  Reply refused = send(stranger);
  EXPECT_EQ(refused["respCode"], "0001");
  // The refusal must not reveal the member id.
  EXPECT_EQ(refused.count("memberId"), 0u);
}
