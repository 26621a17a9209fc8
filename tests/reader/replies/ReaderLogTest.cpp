// With the debug switch on, the parser and the builders name what they read and send;
// no card number, track, PIN block, chip data or key reaches the log in clear.
#include "ReplyHarness.h"

#include "kit/core/Log.h"
#include "reader/ReaderLog.h"

#include <gtest/gtest.h>

namespace reader::testing {
namespace {

// Captures the log lines written while replies are parsed and requests are built, and checks them
// both ways: the expected field lines must be there, and the known secrets must not. The constants
// are distinctive byte patterns, so a leak can be found by a plain text search. A last test checks
// the line masking on its own.
const std::string kNumberHex = "36323232303231323334353637383930";  // "6222021234567890"
const std::string kPan = "1111222233334444";
const std::string kTrack = "b1b2b3b4b5b6b7b8";
const std::string kPin = "c1c2c3c4c5c6c7c8";

// A masked byte keeps its width, two stars for each, so 8 bytes are expected as stars(16).
std::string stars(std::size_t n) { return std::string(n, '*'); }

TEST(ReaderLogTest, CardReadsNameTheirFieldsAndMaskTheSecrets) {
  struct Case {
    const char* name;
    int communicationMode;
    int emvMode;
    std::vector<std::uint8_t> reply;
    std::vector<std::string> lines;  // among the lines written
  };
  // Dates, card type, CVM and KSN are expected in clear. The two modes also differ in spacing
  // around the equals sign, and lines are compared whole.
  const Case cases[] = {
      {"chip read, mode 2", 2, 0,
       reply(0x02, 0xA0, 0x00,
             "10000000" "01" "08" "a1a2a3a4a5a6a7a8" "32363132" "10" + kNumberHex + kPan +
                 "00" "01" "420300" "0004" "9f260102" "02" "0102"),
       {"len=8 cdmw = " + stars(16), "len=4 carddate = 32363132", "len=16 cardPlaintext = " + stars(32),
        "len=8 pan = " + stars(16), "len=1 cardType = 01", "len=3 cvmData = 420300", "len=4 data55 = " + stars(8),
        "len=2 ksn = 0102"}},
      {"payment read, mode 1", 1, 1,
       reply(0x02, 0xA0, 0x00, "00080400" "00" "10" + kNumberHex + "14" + kTrack + kPan + "32363132" "08" + kPin + "00"),
       {"len=16 cardPlaintext=" + stars(32), "len=8 trackEncryption=" + stars(16), "len=8 pan=" + stars(16),
        "len=4 carddate=32363132", "len=8 pin=" + stars(16)}},
      {"chip failure, mode 2", 2, 0, reply(0x02, 0xA0, 0x86, ""), {"ic卡操作失败"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> logged;
    // The sink refers to logged, which is declared first so that it outlives the sink.
    kit::LogSinkScope sink([&logged](std::string_view line) { logged.emplace_back(line); });
    ParserHarness h;
    h.commands.setDebug(true);
    h.modes.communicationMode = c.communicationMode;
    h.commands.state().emvMode = c.emvMode;
    h.parse(c.reply);
    for (const std::string& line : c.lines)
      EXPECT_NE(std::find(logged.begin(), logged.end(), line), logged.end()) << line;
    // Every line is searched, not just the expected ones. The card number is looked for both as
    // hexadecimal and as digits.
    for (const std::string& line : logged)
      for (const std::string& secret : {kNumberHex, std::string("6222021234567890"), kPan, kTrack, kPin,
                                        std::string("a1a2a3a4a5a6a7a8"), std::string("9f260102")})
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
}

TEST(ReaderLogTest, BuildersLogTheirRecordsHeadOnly) {
  std::vector<std::string> logged;
  kit::LogSinkScope sink([&logged](std::string_view line) { logged.emplace_back(line); });
  ParserHarness h;
  h.commands.Request_GetKsn();  // debug off: nothing
  EXPECT_TRUE(logged.empty());
  h.commands.setDebug(true);
  h.commands.Request_GetKsn();
  // The PIN pattern serves as key bytes here.
  h.commands.Request_ReNewKey(1, hexBytes(kPin), {}, {});
  ASSERT_EQ(logged.size(), 2u);
  // A request without data is just its 6-byte head, 12 digits, and is logged in full.
  EXPECT_EQ(logged[0], "000200030000");
  EXPECT_EQ(logged[1].find(kPin), std::string::npos) << logged[1];
  // Past those 12 digits nothing but stars may follow.
  EXPECT_EQ(logged[1].substr(12), stars(logged[1].size() - 12));
}

TEST(ReaderLogTest, LinesAreMaskedWhole) {
  // Of the 34 frame digits the first 14 stay and 20 become stars; short numbers are left alone.
  const std::pair<const char*, const char*> cases[] = {
      {"recv f2f len=20 6d0010000200000000a1a2a3a4a5a6a7a8", "recv f2f len=20 6d001000020000********************"},
      {"cardno 6222021234567890", "cardno ****************"},
      {"cpage=2 total=3", "cpage=2 total=3"},
  };
  for (const auto& [line, masked] : cases) EXPECT_EQ(maskedReaderLine(line), masked) << line;
}

}  // namespace
}  // namespace reader::testing
