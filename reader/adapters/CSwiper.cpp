/*
 * Answers capability questions from the stored reader kind, builds card records and passes adapter
 * events on. The kind lives in the user defaults and not in the adapter, so a newly stored kind
 * changes the next answer. The delegate is held weakly behind a mutex and locked afresh for each
 * event, so a receiver that has gone is skipped.
 */
#include "reader/adapters/CSwiper.h"

#include "kit/core/Defaults.h"
#include "kit/core/Log.h"
#include "reader/ReaderLog.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Runtime.h"
#include "reader/HexText.h"

#include <algorithm>
#include <cctype>

namespace reader {

int storedReaderKind() {
  return static_cast<int>(kit::Runtime::current().defaults().integer(DEVICE_TYPE_KEY));
}

void storeReaderKind(int kind) { kit::Runtime::current().defaults().setInteger(DEVICE_TYPE_KEY, kind); }

// This test names the kinds it refuses, so a stored value outside 0 to 12 counts as having a
// keypad.
bool kindHasKeyboard(int kind) { return kind != 0 && kind != 7 && kind != 12; }
bool kindIsICSwiper(int kind) { return kind >= 7 && kind <= 12; }
bool kindHasPrinter(int kind) { return kind == 2 || kind == 4 || kind == 9 || kind == 11; }
bool isBlueToothKind(int kind) { return isHeldBlueToothKind(kind) || kind == 12; }
bool isHeldBlueToothKind(int kind) { return kind == 3 || kind == 4 || kind == 8 || kind == 9; }

// The mask keeps the result at two digits: -1 gives "ff" and 300 gives "2c".
void dec2hex(int value, std::string& out) { out = hexNumber(static_cast<std::uint64_t>(value & 0xFF)); }

std::string BinToHex99(Bytes bytes, std::size_t start, std::size_t length) {
  // The text buffer of the readers' helpers holds 4096 characters: 2047 bytes and its end.
  constexpr std::size_t kMaxBytes = 2047;
  return hexRange(bytes, start, std::min(length, kMaxBytes));
}

void CSwiper::setDelegate(std::weak_ptr<CSwiperDelegate> delegate) {
  std::lock_guard lock(delegateMutex_);
  delegate_ = std::move(delegate);
}

std::shared_ptr<CSwiperDelegate> CSwiper::delegate() const {
  std::lock_guard lock(delegateMutex_);
  // The mutex is released on return, before the caller uses the receiver, so a receiver may call
  // setDelegate from inside an event without deadlock.
  return delegate_.lock();
}

std::string CSwiper::hexValue(int value) { return hexNumber(static_cast<std::uint64_t>(value & 0xFF)); }

std::string CSwiper::hexValue(Bytes bytes) { return hexLower(bytes); }

std::string CSwiper::handleDataAfterSwipe(const std::string& replyHex) {
  // A shorter text has no record in it: cutting 14 characters from it would run past its
  // start, so it gives no record rather than a broken one.
  if (replyHex.size() < 14) return {};
  // The marker follows the kind stored at this moment, so an adapter must store its reader's kind
  // before it builds a record.
  const int kind = storedReaderKind();
  std::string record = kind == 2 || kind == 4 ? "FD" : kind == 0 ? "FF" : "FE";
  // A reply of 20 characters gives its characters 12 to 17 after the marker; one of exactly 14
  // gives the marker alone.
  record += replyHex.substr(12, replyHex.size() - 14);
  for (char& c : record) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return record;
}

void CSwiper::showMessageOnMain(const std::string& text) {
  // The receiver is chosen now, not when the main thread runs this; if it has gone by then, the
  // text is dropped.
  kit::dispatchToMain([weak = std::weak_ptr<CSwiperDelegate>(delegate()), text] {
    if (auto receiver = weak.lock()) receiver->showMessage(text);
  });
}

void CSwiper::devicePlugged() {
  kit::logLine("onDevicePlugged");
  if (auto receiver = delegate()) receiver->onDevicePlugged();
}

void CSwiper::deviceUnPlugged() {
  kit::logLine("onDeviceUnPlugged");
  kit::Runtime::current().notifications().post(kDeviceUnPluggedNotification, this);
}

void CSwiper::trace(const std::string& line) const {
  if (debug_) kit::logError("reader.swiper", maskedReaderLine(line));
}

}  // namespace reader
