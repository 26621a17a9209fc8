/*
 * Turns the reader stack's numbers into what the user is told: parse results into listener errors,
 * result codes and arrival statuses into a ResultMessage. The functions keep no state and show
 * nothing themselves; they return the action for the caller to carry out. The adapter matters
 * because the audio one often has a text where the Bluetooth one has none.
 */
#include "reader/ReaderResult.h"

#include <cstdio>

namespace reader {

namespace {

using Action = ResultMessage::Action;

ResultMessage text(const char* t) { return {Action::showText, t, 0}; }
ResultMessage noText() { return {Action::showNoText, {}, 0}; }
ResultMessage timeoutError() { return {Action::error, "通信超时", -3}; }

std::string defaultText(int code) {
  // The longest int, -2147483648, makes 27 characters with the prefix and line feed, so 48 bytes
  // hold it.
  char t[48];
  std::snprintf(t, sizeof t, "cmd exec error:%d\n", code);
  return t;
}

}  // namespace

// The error codes are the reply's status byte in decimal: 0x81 is 129, 0x86 is 134. An empty
// result does not mean success: kParseMalformed and kParseReaderTimeout also end there.
std::optional<ReaderError> parseResultError(int parseResult) {
  switch (parseResult) {
    case kParseIcFailed: return ReaderError{kErrorIcFailed, "ic卡操作失败，请重新插卡"};
    case kParseTrackUnreadable: return ReaderError{129, "磁道数据解析失败，请重新刷卡"};
    case kParseUnknownSubCode: return ReaderError{242, "不识别的子命令"};
    case kParseCommandFailed: return ReaderError{252, "命令失败"};
    default: return std::nullopt;
  }
}

ResultMessage resultCodeMessage(int code, ResultAdapter adapter, int readMode) {
  const bool audio = adapter == ResultAdapter::audioModeOne;
  switch (code) {
    case 0x00: return {Action::silent, {}, 0};
    case 0x01: return text("通信超时");
    case 0x02: return text("PSAM卡认证失败");
    case 0x03: return text("Psam卡上电失败或者不存在");
    case 0x04: return noText();
    case 0x0A: return text("用户退出");
    case 0x0B: return text("MAC校验失败");
    case 0x0C: return text("终端加密失败");
    case 0x0E: return text("用户取消");
    case 0x0F: return text("Psam卡状态异常");
    case 0x20: return text("不匹配的主命令码");
    case 0x21: return text("不匹配的子命令码");
    case 0x40: return noText();
    case 0x42: return audio ? text("没有打印机") : noText();
    case 0x50: return text("获取电池电量失败");
    case 0x80: return text("数据接收正确");
    case 0x81: return audio ? ResultMessage{Action::showText, defaultText(code), 0} : text("操作失败");
    case 0xE0: return text("重传数据无效");
    case 0xE1: return text("终端设置待机信息失败");
    case 0xF0: return text("不识别的包头");
    case 0xF1: return text("不识别的主命令码");
    case 0xF2:
      // A reader that does not know the identification question is still a reader.
      if (audio) return readMode == 0 ? ResultMessage{Action::nextStep, {}, 0} : timeoutError();
      // Each adapter goes on in one mode only, audio in 0 and Bluetooth in 5. In other modes audio
      // reports a time-out and Bluetooth shows no text.
      return readMode == 5 ? ResultMessage{Action::nextStep, {}, 0} : noText();
    case 0xF3: return text("该版本不支持此指令");
    case 0xF4: return noText();
    case 0xF5: return text("不支持的部件");
    case 0xF6: return text("不支持的模式");
    case 0xF7: return noText();
    case 0xFC: return {Action::silent, {}, 0};
    case 0xFD: return text("终端ID错误");
    case 0xFE: return text("MAC_TK校验失败");
    case 0xFF: return text("校验和错误");
    // An unlisted code such as 0x05 gives "cmd exec error:5" on audio.
    default: return audio ? ResultMessage{Action::showText, defaultText(code), 0} : noText();
  }
}

ResultMessage arrivalStatusMessage(int status, ResultAdapter adapter) {
  const bool audio = adapter == ResultAdapter::audioModeOne;
  switch (status) {
    case kArriveNoReply: return timeoutError();
    // A default ResultMessage is silent, so Bluetooth does nothing here, which differs from
    // noText().
    case kArriveNoReader: return audio ? text("耳机没有插入") : ResultMessage{};
    case kArriveMalformed: return audio ? text("接收数据的格式错误") : ResultMessage{};
    default: return {};
  }
}

}  // namespace reader
