#include "reader/audio/Vcom.h"

#include "reader/ReaderLog.h"
#include "kit/core/Log.h"
#include "kit/core/Runtime.h"
#include "reader/HexText.h"
#include "reader/ReaderResult.h"
#include "reader/audio/CSwiperStateChangedListener.h"
#include "reader/link/FskEncode.h"
#include "reader/link/Hex.h"
#include "reader/link/LinkStatus.h"
#include "reader/link/Modem1000.h"
#include "reader/link/Zidiz4k.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace reader {

namespace {

using icAqRecorder::Receiver;

constexpr const char* kNoHeadset = "耳机未插入";
constexpr const char* kCommandFailed = "命令获取失败";

// A 1000 bit/s reply with this status is handed up as a record carrying only it.
constexpr std::uint8_t kReplyStatusOnly = 0x0A;

// The reply this thread is handing up: its session and the recording it was heard on.
struct ReplyInHand {
  const vcom* session = nullptr;
  icAqRecorder::AQRecorder::Recording recording = 0;
};
thread_local ReplyInHand tReplyInHand;

// Marks the reply as in hand for the length of its handling on this thread.
class HoldingReply final {
public:
  HoldingReply(const vcom* session, icAqRecorder::AQRecorder::Recording recording) : previous_(tReplyInHand) {
    tReplyInHand = {session, recording};
  }
  ~HoldingReply() { tReplyInHand = previous_; }
  HoldingReply(const HoldingReply&) = delete;
  HoldingReply& operator=(const HoldingReply&) = delete;

private:
  ReplyInHand previous_;
};

}  // namespace

std::shared_ptr<vcom> vcom::create(std::shared_ptr<kit::AudioSession> audio) {
  std::shared_ptr<vcom> session(new vcom(std::move(audio)));
  session->init();
  return session;
}

vcom::vcom(std::shared_ptr<kit::AudioSession> audio)
    : audio_(std::move(audio)),
      playQueue_(kit::Runtime::current().serialQueue("reader.audio.play")),
      timerQueue_(kit::Runtime::current().serialQueue("reader.audio.timer")),
      fourKTransmitter_(std::make_unique<zidiz_4k>()),
      fskTransmitter_(std::make_unique<fskencode>()),
      thousandTransmitter_(std::make_unique<Modem1000>()) {}

void vcom::init() {
  // The parser is a member: it never outlives the session it stops.
  parser_.onStopRecording = [this] { StopRec(); };
  parser_.onNoAnswerExpected = [this] { stopCommandTimer(); };
  // The modems' and audio queues' own lines go out under the session's debug switch.
  auto traceLine = [weak = weak_from_this()](std::string_view line) {
    if (auto self = weak.lock()) self->trace(std::string(line));
  };
  fourKTransmitter_->trace = traceLine;
  fskTransmitter_->trace = traceLine;
  player_->trace = traceLine;
  recorder_->setTrace(traceLine);
  recorder_->onReply = [weak = weak_from_this()](Receiver receiver, Bytes frame,
                                                  icAqRecorder::AQRecorder::Recording recording) {
    if (auto self = weak.lock()) self->replyReceived(receiver, frame, recording);
  };
  if (!audio_) {
    kit::logError("reader.audio", "ERROR INITIALIZING AUDIO SESSION! -1");
    return;
  }
  // An interruption that begins is recorded for the receive path; nothing acts on it:
  // playback and recording go on, and the end of an interruption is not acted on.
  audio_->onInterruption = [weak = weak_from_this()](kit::InterruptionPhase phase) {
    if (phase != kit::InterruptionPhase::Began) return;
    if (auto self = weak.lock()) self->threadStateBeginInterruption();
  };
  if (!audio_->setCategory(kit::AudioCategory::PlayAndRecord))
    kit::logError("reader.audio", "Couldn't Set Audio Category!");
  if (!audio_->setActive(true)) kit::logError("reader.audio", "AudioSessionSetActive (true) failed");
}

vcom::~vcom() {
  if (audio_ && listening_) audio_->onRouteChange = nullptr;
  if (audio_) audio_->onInterruption = nullptr;
  player_->DisposeQueue();
  recorder_->StopRecord();
  if (itTimer_ && kit::Runtime::exists() && kit::Runtime::current().runLoop().isMainThread()) itTimer_->invalidate();
}

// Masked: the receive lines carry whole replies, card data among them.
void vcom::trace(const std::string& line) const { readerLog(zidizLog_ != 0, line); }

void vcom::threadStateBeginInterruption() {
  {
    std::lock_guard lock(mutex_);
    interruptionBegan_ = true;
  }
  recorder_->ThreadStateBeginInterruption();
}

bool vcom::interruptionBegan() const {
  std::lock_guard lock(mutex_);
  return interruptionBegan_;
}

// --- The audio session and its routes --------------------------------------------

void vcom::open() { reportPlugState(openRoutes(), eventListener()); }

bool vcom::openRoutes() {
  if (audio_) {
    audio_->onRouteChange = [weak = weak_from_this()](const kit::RouteChange& change) {
      if (auto self = weak.lock()) self->routeChanged(change);
    };
    listening_ = true;
    audio_->setActive(false);
    audio_->setActive(true);
  }
  if (hasHeadset() != 1) return false;
  std::lock_guard lock(mutex_);
  micIn_ = true;
  return true;
}

void vcom::reportPlugState(bool plugged, CSwiperStateChangedListener* listener) {
  if (!listener) return;
  if (plugged)
    listener->onDevicePlugged();
  else
    listener->onDeviceUnPlugged();
}

void vcom::close() {
  recorder_->StopRecord();
  if (!audio_) return;
  if (listening_) audio_->onRouteChange = nullptr;
  listening_ = false;
  audio_->setActive(false);
}

void vcom::openFor(CSwiperStateChangedListener* listener) {
  bool plugged = false;
  CSwiperStateChangedListener* previous = nullptr;
  {
    std::lock_guard hold(holdMutex_);
    plugged = openRoutes();
    previous = eventListener();
    setEventListener(listener);
  }
  // The opening is told to the listener the session had when it was opened, as open()
  // tells it, once the session is the new listener's: a listener may run queued work
  // (an adapter letting go) before it returns.
  reportPlugState(plugged, previous);
}

bool vcom::closeFor(CSwiperStateChangedListener* listener) {
  std::lock_guard hold(holdMutex_);
  if (eventListener() != listener) return false;
  setEventListener(nullptr);
  close();
  return true;
}

int vcom::hasHeadset() const {
  if (!audio_) return 0;
  return audio_->currentRoute().name.find("HeadsetInOut") != std::string::npos ? 1 : 0;
}

void vcom::setVloumn(int volume) {
  if (audio_) audio_->setOutputVolume(static_cast<float>(volume) / 100.0f);
}

float vcom::getVloumn() const { return audio_ ? audio_->outputVolume() * 100.0f : 0.0f; }

void vcom::routeChanged(const kit::RouteChange& change) {
  int count = 0;
  {
    std::lock_guard lock(mutex_);
    count = ++routeChanges_;
  }
  trace("执行了一次监听 " + std::to_string(count));
  switch (change.reason) {
    case kit::RouteChangeReason::OldDeviceUnavailable:
      // The listener hears it while the reader still counts as plugged in.
      trace(" 断开设备  rp == " + change.previousRoute.name);
      if (auto* listener = eventListener()) listener->onDeviceUnPlugged();
      {
        std::lock_guard lock(mutex_);
        micIn_ = false;
      }
      break;
    case kit::RouteChangeReason::NewDeviceAvailable:
      {
        std::lock_guard lock(mutex_);
        micIn_ = true;
      }
      if (auto* listener = eventListener()) listener->onDevicePlugged();
      break;
    case kit::RouteChangeReason::CategoryChange:
      if (audio_ && audio_->category() == kit::AudioCategory::PlayAndRecord) {
        {
          std::lock_guard lock(mutex_);
          ++routeChanges_;
        }
        trace(" rp == " + change.previousRoute.name);
      }
      break;
    case kit::RouteChangeReason::Unknown:
      break;
  }
}

void vcom::MicIn() {
  if (auto* listener = eventListener()) listener->onDevicePlugged();
}

void vcom::MicOut() {
  if (auto* listener = eventListener()) listener->onDeviceUnPlugged();
}

bool vcom::micIn() const {
  std::lock_guard lock(mutex_);
  return micIn_;
}

// --- Modes -------------------------------------------------------------------------

// mode  send  receive  4000 bit/s  link
//  0     1     0        off        FSK commands, 1000 bit/s replies
//  1     0     0        on         4000 bit/s both ways
//  2     0     0        on         4000 bit/s both ways (reports as errors)
//  3     1     1        off        FSK both ways
void vcom::setCommmunicatinMode(int mode) {
  modes_.communicationMode = mode;
  switch (mode) {
    case 0:
      setF2F4k(false);
      setMode(1, 0);
      break;
    case 1:
    case 2:
      setF2F4k(true);
      break;
    case 3:
      setF2F4k(false);
      setMode(1, 1);
      break;
    default:
      break;
  }
}

void vcom::setMode(int sendMode, int recvMode) {
  modes_.sendMode = sendMode;
  player_->setMode(sendMode);
  recorder_->setMode(recvMode);
}

void vcom::setF2F4k(bool on) {
  modes_.fourK = on;
  if (on) setMode(0, 0);
}

// --- Commands ----------------------------------------------------------------------

int vcom::playCmd(std::string_view recordHex) {
  {
    // The record printed with its head only: its data may be a PIN block, a key or card data.
    std::string shown(recordHex);
    for (std::size_t i = 12; i < shown.size(); ++i) shown[i] = '*';
    trace("Excute cmd start.\n" + shown);
  }
  if (!micIn()) {
    if (auto* listener = eventListener()) {
      if (modes_.communicationMode != 2) listener->dataArrive(nullptr, kArriveNoReader);
      listener->onError(kArriveNoReader, kNoHeadset);
    }
    return -1;
  }

  // The time-out is the record's fourth byte, in seconds.
  std::array<std::uint8_t, 4> head{};
  int timeoutSeconds = 0;
  if (recordHex.size() >= 8 && HexToBin(recordHex.substr(0, 8), head) == 4) timeoutSeconds = head[3];
  trace("超时时间：" + std::to_string(timeoutSeconds));

  std::vector<std::int16_t> samples;
  int rate = 0;
  {
    std::lock_guard lock(transmitting_);
    std::span<const std::int16_t> signal;
    int built = 0;
    if (modes_.fourK) {
      built = fourKTransmitter_->GetCmdData(recordHex);
      signal = fourKTransmitter_->playbuffer();
    } else if (modes_.sendMode != 0) {
      built = fskTransmitter_->GetCmdData(recordHex);
      signal = fskTransmitter_->playbuffer();
    } else {
      built = thousandTransmitter_->GetCmdData(recordHex);
      signal = thousandTransmitter_->playbuffer();
    }
    if (built < 0) return built;
    samples.assign(signal.begin(), signal.end());
    rate = icAQPlayer::AQPlayer::sampleRate(modes_.fourK);
  }

  std::uint64_t command = 0;
  {
    std::lock_guard lock(mutex_);
    command = ++command_;
    commandOpen_ = true;
    commandTimeout_ = kit::seconds(timeoutSeconds);
  }
  onMain([weak = weak_from_this(), command, timeout = kit::seconds(timeoutSeconds)] {
    if (auto self = weak.lock()) self->armCommandTimer(command, timeout);
  });

  // Every command is played from one serial queue, not from a thread of its own: a
  // command's stop-and-start can then never overtake the next command's and play the
  // older command last.
  auto mbuf = std::make_shared<const std::vector<std::int16_t>>(std::move(samples));
  playQueue_->async([weak = weak_from_this(), player = std::weak_ptr(player_), mbuf, rate] {
    auto self = weak.lock();
    auto p = player.lock();
    if (!self || !p) return;
    kit::logLine("playVocBufThread");
    p->StopQueue();
    if (p->StartQueue(mbuf, rate) != kit::AudioStatus::Ok) kit::logError("reader.audio", "OSStatus Error");
  });
  return 0;
}

void vcom::playVocBuf(std::span<const std::int16_t> samples) {
  auto mbuf = std::make_shared<const std::vector<std::int16_t>>(samples.begin(), samples.end());
  playQueue_->async([player = std::weak_ptr(player_), mbuf, rate = icAQPlayer::AQPlayer::sampleRate(modes_.fourK)] {
    auto p = player.lock();
    if (!p) return;
    p->StopQueue();
    if (p->StartQueue(mbuf, rate) != kit::AudioStatus::Ok) kit::logError("reader.audio", "OSStatus Error");
  });
}

void vcom::stopPlayQueue() { player_->StopQueue(); }
void vcom::pausePlayQueue() { player_->PauseQueue(); }

void vcom::StartRec() {
  if (!micIn()) {
    kit::logLine("Mic Not In,Recording Not Start");
    if (auto* listener = eventListener()) listener->onError(kArriveNoReader, kNoHeadset);
    return;
  }
  recorder_->StopRecord();
  recorder_->StartRecord(modes_.fourK);
}

void vcom::StopRec() {
  if (tReplyInHand.session == this)
    recorder_->StopRecord(tReplyInHand.recording);
  else
    recorder_->StopRecord();
}

// --- The command's time-out --------------------------------------------------------

void vcom::onMain(std::function<void()> task) {
  kit::RunLoop& loop = kit::Runtime::current().runLoop();
  if (loop.isMainThread())
    task();
  else
    loop.post(std::move(task));
}

void vcom::armCommandTimer(std::uint64_t command, kit::Duration timeout) {
  {
    std::lock_guard lock(mutex_);
    // Answered (or superseded) before the timer could be set.
    if (command != command_ || !commandOpen_) return;
  }
  if (itTimer_) itTimer_->invalidate();
  timerCommand_ = command;
  itTimer_ = kit::Timer::singleShot<vcom>(timeout, weak_from_this(),
                                          [command](vcom& self) { self.commandTimerFired(command); });
}

void vcom::commandTimerFired(std::uint64_t command) {
  timerQueue_->async([weak = weak_from_this(), command] {
    if (auto self = weak.lock()) self->updateStatus1(command);
  });
}

void vcom::stopCommandTimer() {
  std::uint64_t command = 0;
  {
    std::lock_guard lock(mutex_);
    if (!commandOpen_) return;
    commandOpen_ = false;
    command = command_;
  }
  onMain([weak = weak_from_this(), command] {
    auto self = weak.lock();
    if (!self || !self->itTimer_ || self->timerCommand_ != command) return;
    self->itTimer_->invalidate();
    self->itTimer_.reset();
  });
}

void vcom::replyHeard(Bytes frame) {
  if (!chipReadUnderWay(frame)) {
    stopCommandTimer();
    return;
  }
  std::uint64_t command = 0;
  kit::Duration timeout{};
  {
    std::lock_guard lock(mutex_);
    if (!commandOpen_) return;
    command = command_;
    timeout = commandTimeout_;
  }
  trace("IC卡读取中，超时重新计时");
  onMain([weak = weak_from_this(), command, timeout] {
    if (auto self = weak.lock()) self->armCommandTimer(command, timeout);
  });
}

void vcom::updateStatus1(std::uint64_t command) {
  {
    std::lock_guard lock(mutex_);
    if (command != command_ || !commandOpen_) return;
    commandOpen_ = false;
  }
  CommandState& state = commands_.state();
  if (state.pendingKsn) {
    state.pendingKsn = false;
    trace("getksn error");
    reportOnMain([](CSwiperStateChangedListener& l) { l.onError(-3, kCommandFailed); });
  } else if (modes_.communicationMode != 2) {
    if (auto* listener = eventListener()) listener->dataArrive(nullptr, kArriveNoReply);
  } else {
    reportOnMain([](CSwiperStateChangedListener& l) { l.onTimeout(); });
  }
}

void vcom::reportOnMain(std::function<void(CSwiperStateChangedListener&)> call) {
  kit::Runtime::current().mainQueue().sync([slot = commands_.listenerSlot(), call = std::move(call)] {
    auto held = slot.lock();
    if (held && *held) call(**held);
  });
}

// --- The receive path --------------------------------------------------------------

void vcom::setRetdata(Bytes frame) {
  std::lock_guard lock(mutex_);
  retdata_.assign(frame.begin(), frame.end());
}

std::vector<std::uint8_t> vcom::retdata() const {
  std::lock_guard lock(mutex_);
  return retdata_;
}

int vcom::retdatalen() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(retdata_.size());
}

std::string vcom::HexValue(Bytes bytes) { return hexLower(bytes); }

void vcom::HexPrint(Bytes bytes) { (void)hexLower(bytes); }

bool vcom::GetExtKsnRetData(std::array<std::uint8_t, 8>& ksn, std::array<std::uint8_t, 10>& hardNo) const {
  std::lock_guard lock(mutex_);
  // Bytes 9 to 16 of the reply are the KSN, bytes 17 to 26 the hardware serial number.
  if (retdata_.size() < 27) return false;
  std::copy_n(retdata_.begin() + 9, ksn.size(), ksn.begin());
  std::copy_n(retdata_.begin() + 17, hardNo.size(), hardNo.begin());
  return true;
}

std::string vcom::GetKsnRetData() const {
  std::lock_guard lock(mutex_);
  // As long as the last frame of the 1000 bit/s receiver (none since a KSN request:
  // the empty text), never past the returned data.
  const std::size_t length =
      std::min(retdata_.size(), static_cast<std::size_t>(std::max(0, commands_.state().returnedDataLength)));
  return hexLower(Bytes(retdata_.data(), length));
}

std::vector<std::uint8_t> vcom::SetNullToRetData() {
  std::lock_guard lock(mutex_);
  std::fill_n(retdata_.begin(), std::min<std::size_t>(retdata_.size(), 25), std::uint8_t{0});
  return retdata_;
}

void vcom::replyReceived(Receiver receiver, Bytes frame, icAqRecorder::AQRecorder::Recording recording) {
  HoldingReply holding(this, recording);
  setRetdata(frame);
  switch (receiver) {
    case Receiver::FourK: fourKReply(frame); break;
    case Receiver::Fsk: fskReply(frame); break;
    case Receiver::Thousand: thousandReply(frame); break;
  }
}

// Every checked reply stops the command's time-out before it is parsed (a chip read
// under way starts it again: replyHeard). A reply the parser rejects as malformed is
// reported as a reply of the wrong form: with its time-out stopped, nothing else would
// ever end the exchange.
void vcom::fourKReply(Bytes frame) {
  trace("recv f2f len=" + std::to_string(frame.size()) + " " + hexLower(frame));
  replyHeard(frame);
  auto res = std::make_unique<ResultRecord>();
  int result = parser_.parseResult(frame, *res);
  CSwiperStateChangedListener* listener = eventListener();
  if (!listener) return;
  switch (result) {
    case kParseDone: listener->dataArrive(res.get(), kArriveOk); break;
    case kParseMalformed: listener->dataArrive(res.get(), kArriveMalformed); break;
    case kParseWaitingForCard: listener->onWaitingForCardSwipe(); break;
    case kParseReaderTimeout: listener->onTimeout(); break;
    case kParseIcWaiting: listener->emvOperationWaitiing(); break;
    default:
      if (auto error = parseResultError(result)) listener->onError(error->code, error->message);
      break;
  }
}

void vcom::fskReply(Bytes frame) {
  replyHeard(frame);
  auto res = std::make_unique<ResultRecord>();
  int result = parser_.parseResult(frame, *res);
  CSwiperStateChangedListener* listener = eventListener();
  if (!listener) return;
  if (result == kParseDone) listener->dataArrive(res.get(), kArriveOk);
  if (result == kParseMalformed) listener->dataArrive(res.get(), kArriveMalformed);
}

void vcom::thousandReply(Bytes frame) {
  // The returned data's length is the last frame of this receiver's (GetKsnRetData).
  commands_.state().returnedDataLength = static_cast<int>(frame.size());
  replyHeard(frame);
  ByteCursor head(frame);
  head.skip(5);
  const std::uint8_t subCode = head.u8();
  const std::uint8_t status = head.u8();
  CSwiperStateChangedListener* listener = eventListener();
  if (head.ok() && status == kReplyTimeout) {
    if (listener) listener->onTimeout();
    return;
  }
  if (head.ok() && status == kReplyStatusOnly) {
    auto res = std::make_unique<ResultRecord>();
    res->status = kReplyStatusOnly;
    if (listener) listener->dataArrive(res.get(), kArriveOk);
    return;
  }
  auto res = std::make_unique<ResultRecord>();
  int result = parser_.parseResult(frame, *res);
  listener = eventListener();
  if (!listener) return;
  switch (result) {
    case kParseDone: listener->dataArrive(res.get(), kArriveOk); break;
    case kParseMalformed: listener->dataArrive(res.get(), kArriveMalformed); break;
    case kParseIcFailed:
    case kParseTrackUnreadable:
    case kParseUnknownSubCode:
      if (auto error = parseResultError(result)) listener->onError(error->code, error->message);
      break;
    case kParseCardDataDelivered: listener->secondReturnDataFromDoZadi(); break;
    case kParseWaitingForCard:
      // Sub codes 9x wait for a card swipe; the others for the reader's own read.
      if (subCode >> 4 == 0x9)
        listener->onWaitingForCardSwipe();
      else
        listener->onWaitingForCardSwipeForDoZadi();
      break;
    case kParseReaderTimeout: listener->onTimeout(); break;
    default: trace("SDK Timer Cancelded"); break;
  }
}

}  // namespace reader
