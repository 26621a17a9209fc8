/*
 * Finds the attached card reader, keeps one adapter for it current in the context, and carries
 * operations down to it and its events up to the delegate. Detection starts in checkDevice, which
 * picks audio or Bluetooth; readid swaps in an adapter and queries it, and onError or onTimeout
 * move on to another class while no reader is identified. Once one is, deviceChecked_ turns the
 * same failures into a read time-out message. Operations act on the current adapter, so they have
 * an effect only after readid has set one.
 */
#include "reader/frontend/VexraSwipe.h"

#include "kit/core/Defaults.h"
#include "kit/core/Log.h"
#include "kit/core/Runtime.h"
#include "kit/media/AudioSession.h"
#include "reader/adapters/SwiperSupport.h"

namespace reader {

// The object has to be owned by a shared_ptr, because weak_from_this, used for the adapter's
// delegate and the queued work, gives an empty pointer otherwise.
std::shared_ptr<VexraSwipe> VexraSwipe::create(ReaderContext& context) {
  return std::shared_ptr<VexraSwipe>(new VexraSwipe(context));
}

void VexraSwipe::setDelegate(std::weak_ptr<VexraSwipeDelegate> delegate) {
  std::lock_guard lock(delegateMutex_);
  delegate_ = std::move(delegate);
}

std::shared_ptr<VexraSwipeDelegate> VexraSwipe::delegate() const {
  std::lock_guard lock(delegateMutex_);
  // Returns a strong reference and releases the mutex, so the receiver stays alive during a
  // callback and may itself call setDelegate without deadlock.
  return delegate_.lock();
}

// The front end's diagnostic lines (adapters tried, errors, tries, time-outs) always go
// to the process's log; they carry no card data.
void VexraSwipe::trace(const std::string& line) const { kit::logError("reader.frontend", line); }

void VexraSwipe::letGo(std::shared_ptr<CSwiper> swiper) {
  if (!swiper) return;
  swiper->setDelegate({});
  // The empty task carries this reference to the main queue and drops it there. An adapter can
  // reach this point through its own onError, by way of readid, and dropping its last reference at
  // once would destroy an object whose method is still running.
  kit::dispatchToMain([swiper = std::move(swiper)] {});
}

// --- Detection ---------------------------------------------------------------------

void VexraSwipe::checkDevice() {
  // The answer may come after the front end is gone, hence the weak reference. A refused
  // permission leads to Bluetooth even with a headset plugged in.
  context_.audioSession().requestRecordPermission([weak = weak_from_this()](bool granted) {
    auto self = weak.lock();
    if (!self) return;
    if (granted && self->hasHeadset())
      self->audioDetection();
    else
      self->blueToothDetection();
  });
}

void VexraSwipe::audioDetection() {
  const int kind = storedReaderKind();
  // Stored kinds 1 and 2 start at pool entry 1; any other value, such as 3 after a Bluetooth try,
  // starts at 0.
  const int index = kind == 1 || kind == 2 ? 1 : 0;
  deviceType_ = index;
  readid(index, kDevicePool[static_cast<std::size_t>(index)]);
}

void VexraSwipe::blueToothDetection() {
  deviceType_ = 3;
  readid(3, kBlueToothDevicePool);
}

void VexraSwipe::readidnext() {
  // The remainder keeps the index inside the pool, both after its last entry and after the 3 left
  // by blueToothDetection.
  const int next = (deviceType_ + 1) % static_cast<int>(kDevicePool.size());
  deviceType_ = next;
  readid(next, kDevicePool[static_cast<std::size_t>(next)]);
}

void VexraSwipe::readid(int kind, const std::string& className) {
  // Stored before anything is tried, because the choice between search and KSN request below, and
  // later onError and closeDevice, read the kind back.
  storeReaderKind(kind);
  trace("try " + className);
  if (auto previous = swiper()) {
    previous->closeDevice();
    context_.setCurrentSwiper(nullptr);
    letGo(std::move(previous));
  }
  auto created = context_.registry().create(className, context_);
  if (!created) {
    // No adapter of that class here: as good as a reader that did not answer.
    trace("no adapter " + className);
    // While no reader is identified this can call readid again for another class, so missing
    // adapters are passed over within the one call.
    onError(kErrorNoReader, "");
    return;
  }
  created->setIsICType(false);
  created->setDelegate(weak_from_this());
  context_.setCurrentSwiper(created);
  const bool connected = className == kCZidizBlueToothSwiper && created->isBlueToothDeviceConnected();
  if (connected || isBlueToothKind(storedReaderKind())) {
    created->searchBlueToothDevices();
  } else {
    created->setTarnWelSwipeMethod(kReadModeKsn);
    created->getKSN();
  }
}

// --- Operations --------------------------------------------------------------------

void VexraSwipe::openDevice(const std::string& index) {
  // As with the other operations, nothing happens and no error is reported when no adapter is
  // current.
  if (auto s = swiper()) s->openDevice(index);
}

void VexraSwipe::getCardNo() {
  if (auto s = swiper()) {
    s->setTarnWelSwipeMethod(kReadModeCardNo);
    s->getCardNo();
  }
}

void VexraSwipe::waitForSwipe(const std::string& orderNo, const std::string& transLogNo, const std::string& cash) {
  if (auto s = swiper()) {
    s->setTarnWelSwipeMethod(kReadModePayment);
    // Only the log number is converted for the reader; order number and cash pass unchanged.
    s->waitForSwipe(orderNo, readerTraceNumber(transLogNo), cash);
  }
}

void VexraSwipe::secondIssuance(const std::string& issuerData, const std::string& responseCode) {
  if (auto s = swiper()) {
    s->setTarnWelSwipeMethod(kReadModeSecondIssuance);
    s->secondIssuance(issuerData, responseCode);
  }
}

void VexraSwipe::startUpdateTerminalParameters() {
  if (auto s = swiper()) s->startUpdateTerminalParameters();
}

void VexraSwipe::print(const std::vector<std::string>& lines) {
  if (auto s = swiper()) s->print(lines);
}

void VexraSwipe::closeDevice() {
  // This local reference keeps the adapter usable after the context lets go of it below, until
  // letGo takes it over.
  auto s = swiper();
  if (!s) return;
  s->closeDevice();
  if (isHeldBlueToothKind(storedReaderKind())) {
    // The Bluetooth link stays up for the next detection; the adapter stays with it.
    s->setDelegate({});
    return;
  }
  context_.setCurrentSwiper(nullptr);
  letGo(std::move(s));
}

// This and the three queries below also answer false when no adapter is current.
bool VexraSwipe::hasKeyboard() const {
  auto s = swiper();
  return s && s->hasKeyboard();
}

bool VexraSwipe::hasPrinter() const {
  auto s = swiper();
  return s && s->hasPrinter();
}

bool VexraSwipe::isICSwiper() const {
  auto s = swiper();
  return s && s->isICSwiper();
}

bool VexraSwipe::isICType() const {
  auto s = swiper();
  return s && s->isICCardType();
}

bool VexraSwipe::hasHeadset() const {
  auto route = context_.audioSession().currentRoute();
  // Guards the front() call below; only the first output of the route is examined.
  if (route.outputs.empty()) return false;
  const std::string port = kit::toText(route.outputs.front().type);
  return port.find("Headphone") != std::string::npos || port.find("Headset") != std::string::npos;
}

// --- The adapter's events ----------------------------------------------------------

void VexraSwipe::showMessage(const std::string& text) {
  // Without a receiver the caller need not wait for the main queue. The delegate is looked up
  // again inside the task, since it may have changed by then.
  if (!delegate()) return;
  kit::Runtime::current().mainQueue().sync([weak = weak_from_this(), text] {
    auto self = weak.lock();
    if (!self) return;
    if (auto receiver = self->delegate()) receiver->showMessage(text);
  });
}

void VexraSwipe::onError(int code, const std::string& message) {
  if (code != kErrorNoReader) {
    showMessage(message);
    return;
  }
  trace("Error " + std::to_string(code) + ": " + message);
  if (deviceChecked_) {
    // The reader has been identified: its silence is a read that timed out, not a sign
    // to look for another reader (nor to forget the kind stored for this one).
    showMessage(kReadTimedOut);
    return;
  }
  // Example with a pool of two, counting from 0 with a headset in: the first failure tries the
  // next entry, the second equals the pool size and tries Bluetooth, the third gives up and resets
  // the count. Without a headset, a stored held Bluetooth kind ends detection earlier, even at the
  // first failure.
  const int tries = ++retry_;
  trace("try num:" + std::to_string(tries));
  const int pool = static_cast<int>(kDevicePool.size());
  if (tries == pool) {
    blueToothDetection();
  } else if (tries > pool || (!hasHeadset() && isHeldBlueToothKind(storedReaderKind()))) {
    retry_ = 0;
    showMessage(kDetectionFailed);
  } else {
    readidnext();
  }
}

void VexraSwipe::onTimeout() {
  trace("Timeout");
  if (deviceChecked_)
    showMessage(kReadTimedOut);
  else
    readidnext();
}

void VexraSwipe::onGetKsnCompleted() {
  // Set before the receiver is told, so a read it starts from the callback and that fails is
  // already treated as a time-out, not as a reason to change adapters.
  deviceChecked_ = true;
  kit::Runtime::current().defaults().synchronize();
  if (auto receiver = delegate()) receiver->onGetSwiperKsnCompleted();
}

void VexraSwipe::onBlueToothDiscoverCompleted() {
  // A reader identified this way is identified too: a later -3 or time-out is a read
  // that timed out, not a sign to close this reader and look for another mid-payment.
  deviceChecked_ = true;
  if (auto receiver = delegate()) receiver->onGetSwiperKsnCompleted();
}

// Card data alone: the chip data, card type and serial number reach the receiver as empty strings.
void VexraSwipe::onSwipeCardCompleted(const std::string& card) {
  if (auto receiver = delegate()) receiver->onSwipeCardCompleted(card, "", "", "");
}

void VexraSwipe::onSwipeCardCompleted(const std::string& cardInfo, const std::string& icData,
                                      const std::string& cardType, const std::string& serialNum) {
  if (auto receiver = delegate()) receiver->onSwipeCardCompleted(cardInfo, icData, cardType, serialNum);
}

// Only logged; plugging in starts no detection here.
void VexraSwipe::onDevicePlugged() { trace("onDevicePlugged"); }

void VexraSwipe::onPrintFinished() {
  if (auto receiver = delegate()) receiver->onPrintFinished();
}

void VexraSwipe::onBlueToothSearchCompleted(const std::vector<std::string>& names) {
  if (auto receiver = delegate()) receiver->onBlueToothSearchCompleted(names);
}

void VexraSwipe::onICResponse() {
  if (auto receiver = delegate()) receiver->onICResponse();
}

void VexraSwipe::onStartUpdateTerminalParameters() {
  if (auto receiver = delegate()) receiver->onStartUpdateTerminalParameters();
}

void VexraSwipe::onLoadParamProgress(float progress) {
  if (auto receiver = delegate()) receiver->onLoadParamProgress(progress);
}

void VexraSwipe::onUploadParamFinished() {
  if (auto receiver = delegate()) receiver->onUploadParamFinished();
}

// Unlike showMessage, this calls the receiver directly on the adapter's calling thread, as the
// other forwarded events do.
void VexraSwipe::showICMessage(const std::string& text) {
  if (auto receiver = delegate()) receiver->showICMessage(text);
}

}  // namespace reader
