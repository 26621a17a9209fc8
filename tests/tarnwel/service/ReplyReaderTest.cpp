/*
 * Feeds reply texts to the two static parsers of TWLConnectionTool and checks what they give back.
 * One parser flattens the root's attributes and child elements into a single dictionary; the other
 * returns the same entries as JSON text. Both yield an empty result for input they refuse. Fixed
 * tables cover accepted and refused input, and a seeded loop then damages good replies at random.
 * The tests share only the constant login reply.
 */
#include "tarnwel/service/TWLConnectionTool.h"

#include "../support/TestApp.h"
#include "kit/core/Json.h"
#include "kit/core/Random.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarnwel {
namespace {

constexpr const char* kLoginReply =
    "<VxPay application=\"UserLogin.Rsp\" respCode=\"0000\" respDesc=\"登录成功\">"
    "<data>[{\"a\":1,\"b\":\"&lt;x&gt;\"}]</data></VxPay>";

TEST(ReplyReaderTest, ReadsAttributesAndChildren) {
  struct Case {
    const char* name;
    const char* reply;
    // Attributes and children share one key space, and a trailing ".Rsp" is dropped from the
    // application: "UserLogin.Rsp" becomes "UserLogin", while a plain "A" stays "A".
    Dictionary expected;
  };
  const Case cases[] = {
      {"the login reply: four entries", kLoginReply,
       {{"application", "UserLogin"}, {"respCode", "0000"}, {"respDesc", "登录成功"},
        {"data", "[{\"a\":1,\"b\":\"<x>\"}]"}}},
      {"declaration, comments and blanks around the root",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- reply -->\n<VxPay application=\"KalvoCardPay.Rsp\">\n"
       "  <respCode>0000</respCode>\n</VxPay>\n",
       {{"application", "KalvoCardPay"}, {"respCode", "0000"}}},
      {"a child overwrites the attribute; of two children the later wins",
       "<R application=\"A.Rsp\" respCode=\"9\"><respCode>1</respCode><x>a</x><x>b</x></R>",
       {{"application", "A"}, {"respCode", "1"}, {"x", "b"}}},
      {"all text below a child, CDATA included, and empty children",
       "<R application=\"A\"><list><i>1</i><i>2</i></list><c><![CDATA[<b>&]]></c><e/><f></f></R>",
       {{"application", "A"}, {"list", "12"}, {"c", "<b>&"}, {"e", ""}, {"f", ""}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TWLConnectionTool::parseResponseStringToDic(c.reply), c.expected) << c.name;
  }
}

TEST(ReplyReaderTest, RefusesWhatIsNotAReply) {
  // Held as std::string because one entry is a cut reply: its first 60 bytes end right after
  // "respDesc=", inside the root's start tag. The entity entry would expand to 4 * 8 * 10 = 320
  // characters.
  const std::string cases[] = {
      "<!DOCTYPE html><html><head><title>500 Internal Server Error</title></head><body><h1>Error</h1></body></html>",
      "<html><body>Service unavailable<br></body></html>",
      std::string(kLoginReply).substr(0, 60),
      "<VxPay respCode=\"0000\"><data>x</data></VxPay>",  // no application
      "",
      "{\"respCode\":\"0000\"}",
      "<VxPay application=\"A\">\xff\xfe</VxPay>",  // not UTF-8
      "<VxPay application=\"A\"></VxPay><second/>",
      "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
      "<VxPay application=\"A\"><d>&b;&b;&b;&b;</d></VxPay>",
      "<!-- x --><!DOCTYPE r SYSTEM \"file:///etc/passwd\"><VxPay application=\"A\"/>",
  };
  for (const std::string& reply : cases) {
    EXPECT_FALSE(TWLConnectionTool::parseResponseStringToDic(reply)) << reply;
    EXPECT_FALSE(TWLConnectionTool::parseResponseString(reply)) << reply;
  }
}

TEST(ReplyReaderTest, JsonFormOfTheReply) {
  auto json = TWLConnectionTool::parseResponseString(kLoginReply);
  // Has to stop the test here, since the next line dereferences the result.
  ASSERT_TRUE(json);
  auto parsed = kit::parseJson(*json);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->size(), 4u);
  EXPECT_EQ((*parsed)["application"], "UserLogin");
  // The data entry stays a string although its text is itself JSON; its quotes must survive the
  // escaping and parsing round trip.
  EXPECT_EQ((*parsed)["data"], "[{\"a\":1,\"b\":\"<x>\"}]");
}

// Mutated replies, seeded: whatever comes back, reading never crashes and a
// dictionary always holds the request code.
TEST(ReplyReaderTest, MutatedRepliesNeverCrash) {
  kit::Random random(20260101);
  const std::string seeds[] = {
      kLoginReply,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VxPay application=\"RequestOrder.Rsp\" respCode=\"0000\" "
      "respDesc=\"ok\"><orderId>2026</orderId><realAmt>1050</realAmt><orderDesc>话费 &amp; 流量</orderDesc>"
      "<data><![CDATA[[1,2]]]></data></VxPay>",
  };
  const char inserts[] = {'<', '>', '&', '"', '/', '!', '?', '\0', '\xff', '\xe4', ';', '#', '[', ']'};
  int read = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string reply = seeds[round % 2];
    int edits = static_cast<int>(random.uniform(1, 6));
    // A cut at position 0 empties the reply, and the index range below would then end at -1, so
    // the edits stop.
    for (int e = 0; e < edits && !reply.empty(); ++e) {
      size_t at = static_cast<size_t>(random.uniform(0, static_cast<int64_t>(reply.size()) - 1));
      switch (random.uniform(0, 4)) {
        case 0: reply[at] = static_cast<char>(random.uniform(0, 255)); break;
        // The array is built from single characters with no terminating null, so its 14 entries
        // have 13 as last index.
        case 1: reply.insert(at, 1, inserts[random.uniform(0, sizeof inserts - 1)]); break;
        // Near the end, erase and substr take just the characters that are left, so the lengths
        // need no clamping.
        case 2: reply.erase(at, static_cast<size_t>(random.uniform(1, 8))); break;
        case 3: reply.resize(at); break;
        default: reply.insert(at, reply.substr(at, static_cast<size_t>(random.uniform(1, 40)))); break;
      }
    }
    auto dictionary = TWLConnectionTool::parseResponseStringToDic(reply);
    // A refusal is a valid outcome for a damaged reply; only accepted ones are checked further.
    if (dictionary) {
      ++read;
      EXPECT_TRUE(dictionary->contains("application")) << reply;
    }
  }
  EXPECT_GT(read, 0);  // some mutations keep a readable document
}

}  // namespace
}  // namespace tarnwel
