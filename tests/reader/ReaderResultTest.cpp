// Result codes and their messages.
#include "reader/ReaderResult.h"

#include <gtest/gtest.h>

namespace reader {
namespace {

using Action = ResultMessage::Action;

// One call and its outcome: code, adapter and readMode go in, the other three are expected back.
// errorCode is non-zero only in the row whose action is error.
struct MessageCase {
  int code;
  ResultAdapter adapter;
  int readMode;
  Action action;
  const char* text;
  int errorCode;
};

// Codes are repeated with another adapter or read mode because the code alone does not settle the
// message. 0x42 has a text for audioModeOne but none for blueTooth, and 0xF2 on audioModeOne is
// nextStep in read mode 0 but error -3 in read mode 3. A code without wording of its own appears
// in decimal, so 0x99 gives "cmd exec error:153\n".
TEST(ReaderResultTest, ResultCodeMessages) {
  constexpr auto bt = ResultAdapter::blueTooth;
  constexpr auto audio = ResultAdapter::audioModeOne;
  const MessageCase cases[] = {
      {0x01, bt, 3, Action::showText, "通信超时", 0},
      {0x02, audio, 3, Action::showText, "PSAM卡认证失败", 0},
      {0x03, bt, 3, Action::showText, "Psam卡上电失败或者不存在", 0},
      {0x04, audio, 3, Action::showNoText, "", 0},
      {0x0B, bt, 3, Action::showText, "MAC校验失败", 0},
      {0x0E, audio, 3, Action::showText, "用户取消", 0},
      {0x42, audio, 3, Action::showText, "没有打印机", 0},
      {0x42, bt, 3, Action::showNoText, "", 0},
      {0x81, bt, 3, Action::showText, "操作失败", 0},
      {0x81, audio, 3, Action::showText, "cmd exec error:129\n", 0},
      {0xF2, bt, 5, Action::nextStep, "", 0},
      {0xF2, bt, 3, Action::showNoText, "", 0},
      {0xF2, audio, 0, Action::nextStep, "", 0},
      {0xF2, audio, 3, Action::error, "通信超时", -3},
      {0xF3, audio, 3, Action::showText, "该版本不支持此指令", 0},
      {0xFC, bt, 3, Action::silent, "", 0},
      {0xFC, audio, 3, Action::silent, "", 0},
      {0xFF, bt, 3, Action::showText, "校验和错误", 0},
      {0x99, audio, 3, Action::showText, "cmd exec error:153\n", 0},
      {0x99, bt, 3, Action::showNoText, "", 0},
  };
  for (const auto& c : cases) {
    // Prints the code in decimal, so a failing 0xF2 row is reported as code 242.
    SCOPED_TRACE(::testing::Message() << "code " << c.code << " adapter " << static_cast<int>(c.adapter));
    ResultMessage m = resultCodeMessage(c.code, c.adapter, c.readMode);
    EXPECT_EQ(m.action, c.action);
    EXPECT_EQ(m.text, c.text);
    EXPECT_EQ(m.errorCode, c.errorCode);
  }
}

// The same status can differ by adapter: kArriveNoReader has a text on audioModeOne and is silent
// on blueTooth. Each line checks either the action or the text, not both.
TEST(ReaderResultTest, ArrivalStatusMessages) {
  EXPECT_EQ(arrivalStatusMessage(kArriveNoReply, ResultAdapter::blueTooth).action, Action::error);
  EXPECT_EQ(arrivalStatusMessage(kArriveNoReply, ResultAdapter::audioModeOne).text, "通信超时");
  EXPECT_EQ(arrivalStatusMessage(kArriveNoReader, ResultAdapter::audioModeOne).text, "耳机没有插入");
  EXPECT_EQ(arrivalStatusMessage(kArriveNoReader, ResultAdapter::blueTooth).action, Action::silent);
  EXPECT_EQ(arrivalStatusMessage(kArriveMalformed, ResultAdapter::audioModeOne).text, "接收数据的格式错误");
}

// The numeric codes match reply bytes used elsewhere in these tests: 134 is 0x86 and 242 is 0xF2.
TEST(ReaderResultTest, ParseResultErrors) {
  EXPECT_EQ(parseResultError(kParseIcFailed)->code, 134);
  EXPECT_EQ(parseResultError(kParseIcFailed)->message, "ic卡操作失败，请重新插卡");
  EXPECT_EQ(parseResultError(kParseTrackUnreadable)->message, "磁道数据解析失败，请重新刷卡");
  EXPECT_EQ(parseResultError(kParseUnknownSubCode)->code, 242);
  EXPECT_EQ(parseResultError(kParseCommandFailed)->message, "命令失败");
  // An empty result means there is no error to report from here. That holds for a finished parse
  // and also for a malformed one, so a caller cannot take empty as success.
  EXPECT_FALSE(parseResultError(kParseDone));
  EXPECT_FALSE(parseResultError(kParseMalformed));
}

}  // namespace
}  // namespace reader
