#include "tarnwel/service/TWLConnectionTool.h"

#include "../../kit/core/TempFolder.h"
#include "../support/TestApp.h"
#include "kit/core/Defaults.h"
#include "kit/core/Encoding.h"
#include "kit/core/Text.h"
#include "tarnwel/service/TraceNumbers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace tarnwel {
namespace {

using testing::ReceivedRequest;
using testing::TestApp;
using testing::TestAppOptions;

// The device identifier of the test device: MD5 of its vendor identifier and bundle
// identifier, upper case, followed by eight zeros.
constexpr const char* kMac = "11BD50BAA49355EAA4D3E4ACD06734C800000000";

kit::Defaults& defaults() { return kit::Runtime::current().defaults(); }

// Envelopes checked by hand: the expected texts were written out and signed outside
// this code base (percent-encoding with "-._~" kept, "%20" as "+", MD5 upper case).
struct KnownEnvelope {
  const char* name;
  Fields request;
  std::optional<Dictionary> user;
  const char* expected;
};

TEST(EnvelopeTest, KnownEnvelopes) {
  const KnownEnvelope cases[] = {
      {"signed out: every identity is 0000",
       {{"application", "GetUserNote"}, {"instrVersion", "0.0.0"}},
       Dictionary{},
       "<VxPay application=\"GetUserNote.Req\" version=\"2.9.9\" osType=\"iOS7.1\" clientType=\"01\" "
       "appUser=\"dorvatelkimu\" userIP=\"192.168.1.20\" mobileSerialNum=\"11BD50BAA49355EAA4D3E4ACD06734C800000000\" "
       "phone=\"0000\" token=\"0000\" customerId=\"0000\" longitude=\"0\" latitude=\"0\">"
       "<application>GetUserNote</application><instrVersion>0.0.0</instrVersion><mobileNo>0000</mobileNo>"
       "<transDate>20260101</transDate><transTime>080000</transTime><transLogNo>000001</transLogNo>"
       "<sign>B7ECD8A56D37CE9A5DCBBBC73E5451A5</sign></VxPay>"},
      {"signed in: the user's phone, token and customer id",
       {{"application", "UserInfoQuery"}},
       Dictionary{{"mobileNo", "13800138000"}, {"token", "T0K3N"}, {"customerId", "C100"}},
       "<VxPay application=\"UserInfoQuery.Req\" version=\"2.9.9\" osType=\"iOS7.1\" clientType=\"01\" "
       "appUser=\"dorvatelkimu\" userIP=\"192.168.1.20\" mobileSerialNum=\"11BD50BAA49355EAA4D3E4ACD06734C800000000\" "
       "phone=\"13800138000\" token=\"T0K3N\" customerId=\"C100\" longitude=\"0\" latitude=\"0\">"
       "<application>UserInfoQuery</application><mobileNo>13800138000</mobileNo>"
       "<transDate>20260101</transDate><transTime>080000</transTime><transLogNo>000001</transLogNo>"
       "<sign>BF1EFACB329BADFDA8A64C7345AD0DD4</sign></VxPay>"},
      {"the request's own token and phone, its mobileNo where it stands",
       {{"application", "GetMobileMac"}, {"mobileNo", "13900000000"}, {"appType", "UserRegister"}, {"token", "0002"},
        {"phone", "13900000000"}},
       std::nullopt,
       "<VxPay application=\"GetMobileMac.Req\" version=\"2.9.9\" osType=\"iOS7.1\" clientType=\"01\" "
       "appUser=\"dorvatelkimu\" userIP=\"192.168.1.20\" mobileSerialNum=\"11BD50BAA49355EAA4D3E4ACD06734C800000000\" "
       "phone=\"13900000000\" token=\"0002\" customerId=\"0000\" longitude=\"0\" latitude=\"0\">"
       "<application>GetMobileMac</application><mobileNo>13900000000</mobileNo><appType>UserRegister</appType>"
       "<transDate>20260101</transDate><transTime>080000</transTime><transLogNo>000001</transLogNo>"
       "<sign>D2D66F157DA5D2408DE5BA93E2FFEFD0</sign></VxPay>"},
      {"escaped text, spaces hashed as +, a + hashed as %2B, UTF-8 text",
       {{"application", "SaveReceivAddress"}, {"contactName", "张 三"}, {"address", "A<B>&C \"q\" 1+1"}},
       Dictionary{},
       "<VxPay application=\"SaveReceivAddress.Req\" version=\"2.9.9\" osType=\"iOS7.1\" clientType=\"01\" "
       "appUser=\"dorvatelkimu\" userIP=\"192.168.1.20\" mobileSerialNum=\"11BD50BAA49355EAA4D3E4ACD06734C800000000\" "
       "phone=\"0000\" token=\"0000\" customerId=\"0000\" longitude=\"0\" latitude=\"0\">"
       "<application>SaveReceivAddress</application><contactName>张 三</contactName>"
       "<address>A&lt;B&gt;&amp;C \"q\" 1+1</address><mobileNo>0000</mobileNo>"
       "<transDate>20260101</transDate><transTime>080000</transTime><transLogNo>000001</transLogNo>"
       "<sign>B3E6839A7AEE3BBFDFB8C0A7EF4F4279</sign></VxPay>"},
      {"no request code (a code-last request ended early): the bare .Req, no body code",
       {{"tradeRecordDate", "20260101"}},
       Dictionary{},
       "<VxPay application=\".Req\" version=\"2.9.9\" osType=\"iOS7.1\" clientType=\"01\" "
       "appUser=\"dorvatelkimu\" userIP=\"192.168.1.20\" mobileSerialNum=\"11BD50BAA49355EAA4D3E4ACD06734C800000000\" "
       "phone=\"0000\" token=\"0000\" customerId=\"0000\" longitude=\"0\" latitude=\"0\">"
       "<tradeRecordDate>20260101</tradeRecordDate><mobileNo>0000</mobileNo>"
       "<transDate>20260101</transDate><transTime>080000</transTime><transLogNo>000001</transLogNo>"
       "<sign>DA8B7F705376A6F6AC2D7FA438AAC9CB</sign></VxPay>"},
  };
  for (const KnownEnvelope& c : cases) {
    TestApp app;
    Fields request = c.request;
    auto envelope = TWLConnectionTool::parseRequestString(request, c.user ? &*c.user : nullptr);
    ASSERT_TRUE(envelope.ok()) << c.name << ": " << envelope.failure;
    EXPECT_EQ(envelope.text, c.expected) << c.name;
  }
}

struct Identity {
  const char* name;
  Fields request;
  std::optional<Dictionary> user;
  const char* phone;
  const char* token;
  const char* customerId;
  const char* mobileNo;  // the body's
};

TEST(EnvelopeTest, CallerIdentityAndMobileNumber) {
  const Dictionary user{{"mobileNo", "13800138000"}, {"token", "T0K3N"}, {"customerId", "C100"}};
  const Identity cases[] = {
      {"signed out", {{"application", "A"}}, Dictionary{}, "0000", "0000", "0000", "0000"},
      {"signed out, no dictionary at all", {{"application", "A"}}, std::nullopt, "0000", "0000", "0000", "0000"},
      {"signed in", {{"application", "A"}}, user, "13800138000", "T0K3N", "C100", "13800138000"},
      {"an empty token in the request beats the user's", {{"application", "A"}, {"token", ""}}, user, "13800138000",
       "0000", "C100", "13800138000"},
      {"the request's customer id", {{"application", "A"}, {"customerId", "C9"}}, user, "13800138000", "T0K3N", "C9",
       "13800138000"},
      {"mobileNo kept", {{"application", "A"}, {"mobileNo", "13700000000"}}, user, "13800138000", "T0K3N", "C100",
       "13700000000"},
      {"an empty mobileNo takes the user's", {{"application", "A"}, {"mobileNo", ""}}, user, "13800138000", "T0K3N",
       "C100", "13800138000"},
      {"no user mobileNo: the phone", {{"application", "A"}, {"phone", "13711112222"}}, Dictionary{{"token", "T"}},
       "13711112222", "T", "0000", "13711112222"},
      {"the user's empty mobileNo: the phone", {{"application", "A"}}, Dictionary{{"mobileNo", ""}}, "0000", "0000",
       "0000", "0000"},
  };
  for (const Identity& c : cases) {
    TestApp app;
    Fields request = c.request;
    auto envelope = TWLConnectionTool::parseRequestString(request, c.user ? &*c.user : nullptr);
    ASSERT_TRUE(envelope.ok()) << c.name;
    auto sent = ReceivedRequest::read(envelope.text);
    ASSERT_TRUE(sent) << c.name;
    EXPECT_EQ(sent->attribute("phone"), c.phone) << c.name;
    EXPECT_EQ(sent->attribute("token"), c.token) << c.name;
    EXPECT_EQ(sent->attribute("customerId"), c.customerId) << c.name;
    EXPECT_EQ(sent->field("mobileNo"), c.mobileNo) << c.name;
    for (const char* key : {"token", "phone", "customerId"}) EXPECT_FALSE(sent->has(key)) << c.name << " " << key;
    for (const char* key : {"application", "mobileNo", "transDate", "transTime", "transLogNo"})
      EXPECT_TRUE(sent->has(key)) << c.name << " " << key;
    EXPECT_EQ(sent->body.keys().back(), "sign") << c.name;
    EXPECT_EQ(sent->attributes.keys(),
              (std::vector<std::string>{"application", "version", "osType", "clientType", "appUser", "userIP",
                                        "mobileSerialNum", "phone", "token", "customerId", "longitude", "latitude"}))
        << c.name;
  }
}

TEST(EnvelopeTest, ClientTypeFromModelAndBuild) {
  struct Case {
    const char* bundle;
    const char* model;
    const char* clientType;
  };
  const Case cases[] = {{"net.tarnwel.app", "iPhone", "01"},
                        {"net.tarnwel.app", "iPad", "06"},
                        {"net.tarnwel.app", "iPad mini", "01"},
                        {"net.tarnwel.inhouse.pay", "iPhone", "04"},
                        {"net.tarnwel.inhouse.pay", "iPad", "05"}};
  for (const Case& c : cases) {
    TestAppOptions options;
    options.device->bundleIdentifier = c.bundle;
    options.device->model = c.model;
    TestApp app(options);
    Fields request{{"application", "A"}};
    auto sent = ReceivedRequest::read(TWLConnectionTool::parseRequestString(request, nullptr).text);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->attribute("clientType"), c.clientType) << c.bundle << " " << c.model;
  }
}

TEST(EnvelopeTest, TraceCounter) {
  struct Case {
    nlohmann::json stored;  // null: absent
    std::string number;
  };
  // No wrap: after 999999 the number has seven digits, so no trace number comes twice.
  // A stored value that is no count reads as 0, as does one so high that no block of
  // numbers fits above it.
  const std::string top = std::to_string(INT64_MAX - TraceNumbers::kBlock);
  const Case cases[] = {{nullptr, "000001"},
                        {"", "000001"},
                        {"41", "000042"},
                        {" 41abc", "000042"},
                        {41, "000042"},
                        {"999998", "999999"},
                        {"999999", "1000000"},
                        {"1000000", "1000001"},
                        {"-5", "000001"},
                        {"abc", "000001"},
                        {nlohmann::json::array({41}), "000001"},
                        {nlohmann::json::object({{"n", 41}}), "000001"},
                        {"99999999999999999999", "000001"},
                        {top, std::to_string(INT64_MAX - TraceNumbers::kBlock + 1)},
                        {std::to_string(INT64_MAX - TraceNumbers::kBlock + 1), "000001"}};
  for (const Case& c : cases) {
    TestApp app;
    if (c.stored.is_string()) defaults().setString(kTWLTransLogNoKey, c.stored.get<std::string>());
    if (c.stored.is_number()) defaults().setInteger(kTWLTransLogNoKey, c.stored.get<int64_t>());
    if (c.stored.is_array()) defaults().setArray(kTWLTransLogNoKey, c.stored);
    if (c.stored.is_object()) defaults().setDictionary(kTWLTransLogNoKey, c.stored);
    Fields request{{"application", "A"}};
    auto sent = ReceivedRequest::read(TWLConnectionTool::parseRequestString(request, nullptr).text);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->field("transLogNo"), c.number) << c.stored.dump();
    // A block of numbers is reserved in the file before the request goes: an
    // application ended now counts on past it when opened again.
    const std::string reserved = std::to_string(std::stoll(c.number) - 1 + TraceNumbers::kBlock);
    EXPECT_EQ(defaults().string(kTWLTransLogNoKey), reserved) << c.stored.dump();
    kit::Defaults onDisk(defaults().file());
    EXPECT_EQ(onDisk.string(kTWLTransLogNoKey), reserved) << c.stored.dump();
  }

  // A request that brings its own number keeps it and leaves the counter alone; the
  // card-payment counter and the request counter are one.
  TestApp app;
  defaults().setString(kTWLTransLogNoKey, "7");
  Fields own{{"application", "KalvoCardPay"}, {"transLogNo", "000123"}};
  auto sent = ReceivedRequest::read(TWLConnectionTool::parseRequestString(own, nullptr).text);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->field("transLogNo"), "000123");
  EXPECT_EQ(defaults().string(kTWLTransLogNoKey), "7");
  EXPECT_EQ(TWLConnectionTool::getTransLogNo(), "000008");
  EXPECT_EQ(TWLConnectionTool::getTransLogNo(), "000009");
  // A value stored by another writer between two numbers is taken up at the next.
  defaults().setString(kTWLTransLogNoKey, "500");
  EXPECT_EQ(TWLConnectionTool::getTransLogNo(), "000501");
}

// The counter across openings of the application, each run taking some numbers and
// then killed (what its defaults did not write yet is lost) or closed: no number comes
// twice, a killed run's successor starts past its block, a closed one's right after
// its last number, and a number inside a block does not write the file.
TEST(EnvelopeTest, TraceNumbersNeverComeTwiceAcrossKills) {
  kit::testing::TempFolder folder;
  TestAppOptions options;
  options.root = folder.path();
  constexpr int64_t kBlock = TraceNumbers::kBlock;
  struct Run {
    int64_t count;
    bool killed;
    int64_t first;
  };
  const Run runs[] = {{3, true, 1},
                      {kBlock + 1, true, kBlock + 1},  // its last number reserves a second block
                      {2, false, 3 * kBlock + 1},
                      {1, true, 3 * kBlock + 3},
                      {1, false, 4 * kBlock + 3}};
  // The file as written last: every write replaces it with a new one.
  auto written = [] {
    struct stat info {};
    return ::stat(defaults().file().c_str(), &info) == 0 ? info.st_ino : ino_t{0};
  };
  std::set<std::string> seen;
  for (const Run& run : runs) {
    TestApp app(options);
    ino_t file = 0;
    for (int64_t i = 0; i < run.count; ++i) {
      const std::string number = TWLConnectionTool::getTransLogNo();
      if (i == 0) { EXPECT_EQ(number, kit::zeroPadded(run.first, 6)); }
      EXPECT_TRUE(seen.insert(number).second) << number << " came twice";
      if (i == 0) file = written();
      if (i == 1) { EXPECT_EQ(written(), file) << "a number inside a block wrote the file"; }
    }
    if (run.killed) defaults().abandonPending();
  }
}

// Once half of a block is taken the next one is stored and written on the background
// queue, and its numbers go only once the file holds it: written by the background
// write when it ran (the request that opens the block then writes nothing), else by that
// request itself. A run killed at any point counts on past every number it handed out.
TEST(EnvelopeTest, TheNextBlockIsWrittenAheadOnTheBackgroundQueue) {
  constexpr int64_t kBlock = TraceNumbers::kBlock;
  auto onDisk = [] { return kit::Defaults(defaults().file()).string(kTWLTransLogNoKey); };
  auto inode = [] {
    struct stat info {};
    return ::stat(defaults().file().c_str(), &info) == 0 ? info.st_ino : ino_t{0};
  };
  auto takeUpTo = [](int64_t last) {
    std::string number;
    while (number != kit::zeroPadded(last, 6)) number = TWLConnectionTool::getTransLogNo();
  };
  struct Case {
    const char* what;
    bool drained;  // the background queue ran before the block in use ran out
  };
  for (const Case c : {Case{"the background write ran", true}, Case{"the background write did not run", false}}) {
    SCOPED_TRACE(c.what);
    kit::testing::TempFolder folder;
    TestAppOptions options;
    options.root = folder.path();
    {
      TestApp app(options);
      takeUpTo(kBlock / 2);
      EXPECT_EQ(onDisk(), std::to_string(kBlock));
      // The number past half of the block stores the next one; the file follows later.
      takeUpTo(kBlock / 2 + 1);
      EXPECT_EQ(defaults().string(kTWLTransLogNoKey), std::to_string(2 * kBlock));
      EXPECT_EQ(onDisk(), std::to_string(kBlock));
      if (c.drained) {
        app.runtime.drain();
        EXPECT_EQ(onDisk(), std::to_string(2 * kBlock));
      }
      takeUpTo(kBlock);
      const ino_t before = inode();
      takeUpTo(kBlock + 1);
      EXPECT_EQ(onDisk(), std::to_string(2 * kBlock)) << "a number of the block ahead went before the file held it";
      if (c.drained) { EXPECT_EQ(inode(), before) << "the request wrote the file the background had written"; }
      defaults().abandonPending();  // killed
    }
    TestApp reopened(options);
    EXPECT_EQ(TWLConnectionTool::getTransLogNo(), kit::zeroPadded(2 * kBlock + 1, 6));
  }

  // Killed before the background write ran: the next run counts on past the block in
  // use, the only one any number came from.
  kit::testing::TempFolder folder;
  TestAppOptions options;
  options.root = folder.path();
  {
    TestApp app(options);
    takeUpTo(kBlock / 2 + 1);
    defaults().abandonPending();
  }
  TestApp reopened(options);
  EXPECT_EQ(TWLConnectionTool::getTransLogNo(), kit::zeroPadded(kBlock + 1, 6));
}

TEST(EnvelopeTest, DateAndTimeComeFromOneClockReading) {
  // The last microsecond of 1 January in China: both fields name that same second.
  TestAppOptions options;
  options.start = kit::RunLoop::defaultStart() + std::chrono::hours(16) - std::chrono::microseconds(1);
  TestApp app(options);
  Fields request{{"application", "A"}};
  auto sent = ReceivedRequest::read(TWLConnectionTool::parseRequestString(request, nullptr).text);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->field("transDate"), "20260101");
  EXPECT_EQ(sent->field("transTime"), "235959");
  app.runtime.advance(std::chrono::microseconds(1));
  Fields next{{"application", "A"}};
  sent = ReceivedRequest::read(TWLConnectionTool::parseRequestString(next, nullptr).text);
  EXPECT_EQ(sent->field("transDate") + sent->field("transTime"), "20260102000000");
}

TEST(EnvelopeTest, DeviceAddressPositionAndIdentifier) {
  TestApp app;
  defaults().setString(kTWLCurrentLocationLongitude, "121.4737");
  defaults().setString(kTWLCurrentLocationLatitude, "31.2304");
  Fields request{{"application", "A"}};
  auto sent = ReceivedRequest::read(TWLConnectionTool::parseRequestString(request, nullptr).text);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->attribute("longitude"), "121.4737");
  EXPECT_EQ(sent->attribute("latitude"), "31.2304");
  EXPECT_EQ(defaults().string(kTWLIPAddressKey), "192.168.1.20");
  EXPECT_EQ(defaults().string(kTWLMacAddressKey), kMac);
  EXPECT_EQ(defaults().string(kTWLMacOrderIndexKey), "000000");

  // Once stored, the identifier stays whatever the device says later.
  defaults().setString(kTWLMacAddressKey, "A1");
  Fields again{{"application", "A"}};
  sent = ReceivedRequest::read(TWLConnectionTool::parseRequestString(again, nullptr).text);
  EXPECT_EQ(sent->attribute("mobileSerialNum"), "A1");
}

// A request reads the identifier and the position again, and stores the address again,
// only when something changed since the last request: every change between two
// requests shows in the next one.
TEST(EnvelopeTest, ChangesBetweenRequestsShowInTheNext) {
  auto address = std::make_shared<std::string>("192.168.1.20");
  TestAppOptions options;
  options.device->ipAddress = [address] { return *address; };
  TestApp app(options);
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* longitude;
    const char* latitude;
    const char* serial;
    const char* ip;
  };
  const Step steps[] = {
      {"nothing changed", [] {}, "0", "0", kMac, "192.168.1.20"},
      {"a new position", [] { defaults().setString(kTWLCurrentLocationLongitude, "121.4737"); }, "121.4737", "0", kMac,
       "192.168.1.20"},
      {"the position gone", [] { defaults().remove(kTWLCurrentLocationLongitude); }, "0", "0", kMac, "192.168.1.20"},
      {"a new address", [address] { *address = "10.0.0.7"; }, "0", "0", kMac, "10.0.0.7"},
      {"the stored address removed", [] { defaults().remove(kTWLIPAddressKey); }, "0", "0", kMac, "10.0.0.7"},
      {"another identifier", [] { defaults().setString(kTWLMacAddressKey, "B2"); }, "0", "0", "B2", "10.0.0.7"},
      {"the identifier removed: made again", [] { defaults().remove(kTWLMacAddressKey); }, "0", "0", kMac,
       "10.0.0.7"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    Fields request{{"application", "A"}};
    auto sent = ReceivedRequest::read(TWLConnectionTool::parseRequestString(request, nullptr).text);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->attribute("longitude"), step.longitude);
    EXPECT_EQ(sent->attribute("latitude"), step.latitude);
    EXPECT_EQ(sent->attribute("mobileSerialNum"), step.serial);
    EXPECT_EQ(sent->attribute("userIP"), step.ip);
    EXPECT_EQ(defaults().string(kTWLIPAddressKey), step.ip);
  }
}

TEST(EnvelopeTest, WithoutVendorIdentifierARandomOneIsMadeOnce) {
  TestAppOptions options;
  options.device->vendorIdentifier.reset();
  TestApp app(options);
  TWLConnectionTool::setMACAdrress();
  std::string mac = defaults().string(kTWLMacAddressKey);
  ASSERT_EQ(mac.size(), 40u);
  EXPECT_EQ(mac.substr(32), "00000000");
  EXPECT_EQ(mac.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(mac, kMac);
  TWLConnectionTool::setMACAdrress();
  EXPECT_EQ(defaults().string(kTWLMacAddressKey), mac);
}

TEST(EnvelopeTest, GlobalIdentifierIsTheDigestOfTheHardwareAddress) {
  TestAppOptions options;
  options.device->hardwareAddress = [] { return std::optional<std::string>("02:00:5E:10:00:01"); };
  {
    TestApp app(options);
    EXPECT_EQ(TWLConnectionTool::macaddress(), "02:00:5E:10:00:01");
    EXPECT_EQ(TWLConnectionTool::uniqueGlobalDeviceIdentifier(), kit::md5HexUpper("02:00:5E:10:00:01"));
  }
  options.device->hardwareAddress = [] { return std::optional<std::string>(); };
  TestApp app(options);
  EXPECT_EQ(TWLConnectionTool::uniqueGlobalDeviceIdentifier(), std::nullopt);
}

// The GB 18030 encoding takes the same characters through as the sign's: letters,
// digits and "-._~"; every other byte, a space too, is escaped.
TEST(EnvelopeTest, GbPercentEncodingAndAttributeNodes) {
  EXPECT_EQ(TWLConnectionTool::URLGBKEncodedString("中文 a-b_c.d~e+"), "%D6%D0%CE%C4%20a-b_c.d~e%2B");
  EXPECT_EQ(TWLConnectionTool::URLGBKEncodedString("\xff"), std::nullopt);

  XmlElement element{"VxPay", {}, "a<b"};
  TWLConnectionTool::XMLElement(element, "application", "UserLogin.Req");
  element.attributes.push_back(TWLConnectionTool::XMLNodeWithName("note", "\"&"));
  EXPECT_EQ(element.toString(), "<VxPay application=\"UserLogin.Req\" note=\"&quot;&amp;\">a&lt;b</VxPay>");
}

TEST(EnvelopeTest, RequestsThatCannotBeWrittenFailWithoutSideEffects) {
  TestApp app;
  const Fields cases[] = {
      {{"application", "A"}, {"bad key", "x"}},
      {{"application", "A"}, {"<x>", "x"}},
  };
  // The service reserved the first block of trace numbers when it started.
  const std::string reserved = defaults().string(kTWLTransLogNoKey);
  for (const Fields& c : cases) {
    Fields request = c;
    auto envelope = TWLConnectionTool::parseRequestString(request, nullptr);
    EXPECT_FALSE(envelope.ok());
    EXPECT_TRUE(envelope.text.empty());
  }
  // No number was used by them.
  EXPECT_EQ(defaults().string(kTWLTransLogNoKey), reserved);
  EXPECT_EQ(TWLConnectionTool::getTransLogNo(), "000001");
}

}  // namespace
}  // namespace tarnwel
