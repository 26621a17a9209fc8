/*
 * Sends key-serial, card-number and payment requests to an audio reader and turns its replies into
 * delegate events. Requests go out through exchange, except the background one, which drives the
 * session directly. Replies come back through dataArrive, which first sorts out link failures,
 * then reader status codes, then slips, and only then reads the payload. What the payload means
 * depends on the current swipe mode, so that mode must be set before the reply arrives.
 */
#include "reader/adapters/CZidizFSKSwiper.h"

#include "reader/HexText.h"
#include "reader/adapters/SwiperSupport.h"
#include "reader/replies/ReplyFields.h"

#include <cstdio>

namespace reader {

void CZidizFSKSwiper::getKSN() {
  exchange([](CommandSet& c) { return c.Request_GetExtKsn(); });
}

void CZidizFSKSwiper::getKSNInBackground() {
  auto s = session();
  if (!s) return;
  // Bypasses exchange, so this method itself has to start the receiver once the command is issued;
  // without a session it does nothing.
  s->commands().Request_GetExtKsn();
  s->StartRec();
}

void CZidizFSKSwiper::getCardNo() {
  exchange([](CommandSet& c) { return c.Request_GetCardNo(10); });
}

void CZidizFSKSwiper::waitForSwipe(const std::string& orderNo, const std::string& transLogNo,
                                   const std::string& cash) {
  const std::string amount = cash.empty() ? "0" : cash;
  auto order = orderNumberBytes(orderNo, 16);
  auto random = traceNumberBytes(transLogNo);
  // The amount travels as its characters, not as a number: "150" becomes the bytes 31 35 30 in
  // hex, and an empty amount the single byte 30.
  std::vector<std::uint8_t> cashBytes(amount.begin(), amount.end());
  exchange([&](CommandSet& c) { return c.Request_ExtCtrlConOper(1, 1, 1, 1, 31, random, cashBytes, order, 30); });
}

void CZidizFSKSwiper::showMessage(const std::string& text) {
  if (auto receiver = delegate()) receiver->showMessage(text);
}

std::string CZidizFSKSwiper::statusText(int status) {
  switch (status) {
    case 1: return "通信超时";
    case 2: return "PSAM卡认证失败";
    case 3: return "Psam卡上电失败或者不存在";
    case 10: return "用户退出";
    case 11: return "MAC校验失败";
    case 12: return "终端加密失败";
    case 14: return "用户按了取消健";
    case 15: return "Psam卡状态异常";
    case 32: return "不匹配的主命令码";
    case 33: return "不匹配的子命令码";
    case 66: return "没有打印机";
    case 80: return "获取电池电量失败";
    case 128: return "数据接收正确";
    case 224: return "重传数据无效";
    case 225: return "终端设置待机信息失败";
    case 240: return "不识别的包头";
    case 241: return "不识别的主命令码";
    case 243: return "该版本不支持此指令";
    case 245: return "不支持的部件";
    case 246: return "不支持的模式";
    case 253: return "终端ID错误";
    case 254: return "MAC_TK校验失败";
    case 255: return "校验和错误";
    // These codes yield an empty text, which dataArrive still passes on to showMessageOnMain.
    case 4:
    case 64:
    case 242:
    case 244:
    case 247:
    case 252: return "";
    default: {
      char text[48];
      std::snprintf(text, sizeof text, "cmd exec error:%d\n", status);
      return text;
    }
  }
}

void CZidizFSKSwiper::dataArrive(const ResultRecord* record, int status) {
  if (auto s = session()) s->StopRec();
  auto receiver = delegate();
  switch (status) {
    case -3:
      trace("通信超时");
      fail(-3, "通信超时");
      return;
    case -2: showMessage("耳机没有插入"); return;
    case -1: showMessage("接收数据的格式错误"); return;
    default: break;
  }
  // A slip the session refused (-4) is reported by print; nothing else comes without a record.
  if (!record) return;
  if (record->status != 0) {
    trace("cmd exec error:" + std::to_string(record->status));
    showMessageOnMain(statusText(record->status));
    return;
  }
  // Tested before the mode, since a slip's answer in payment mode would otherwise be handed up as
  // a card record.
  if (record->cmd[0] == 0x0B) {
    if (receiver) receiver->onPrintFinished();
    return;
  }
  const int mode = tarnWelSwipeMethod();
  // Byte 19 exists only when the reply has at least 20 bytes. An unlisted marker leaves the stored
  // kind unchanged, yet identification still completes below.
  if (mode == kReadModeKsn && record->psamnoLen > 0 && record->rawLen > 19) {
    const std::uint8_t marker = record->raw[19];
    trace(std::string(1, static_cast<char>(marker)));
    trace(std::string(1, static_cast<char>(marker)));
    if (marker == 0x11) storeReaderKind(1);
    if (marker == 0x17 || marker == 0x41) storeReaderKind(2);
  }
  const std::string cardNo = record->cardnoLen > 0 ? asText(valid(record->cardno, record->cardnoLen)) : std::string();
  // Checked only now, so the reader kind is stored even when no delegate listens.
  if (!receiver) return;
  if (mode == kReadModeKsn) {
    receiver->onGetKsnCompleted();
  } else if (mode == kReadModeCardNo) {
    receiver->onSwipeCardCompleted(cardNo);
  } else {
    receiver->onSwipeCardCompleted(handleDataAfterSwipe(hexLower(valid(record->raw, record->rawLen))));
  }
}

void CZidizFSKSwiper::onError(int code, const std::string& message) {
  // Only -3 is passed to fail; other codes are just traced.
  if (code == -3) {
    trace("取ksn失败");
    fail(code, message);
  } else {
    trace("其它错误");
  }
}

void CZidizFSKSwiper::onTimeout() { showMessage("操作超时"); }

}  // namespace reader
