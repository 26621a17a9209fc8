/*
 * Plays a card reader on a Bluetooth LE link. Writes to the transmit characteristic are joined in
 * partial_ until a whole command frame is there; take() then looks up the scripted replies, cuts
 * each into notifications and puts them on timers held in speaking_. silence() cancels those
 * timers on a new command, a lost link or power-off. Apart from this, reads serve device
 * information, and air-patch writes work on two sparse byte stores and are answered at once by
 * notification.
 */
#include "sim/reader/BleCardReader.h"

#include "kit/core/Runtime.h"

#include <algorithm>

namespace sim {

namespace {
using Property = kit::CharacteristicProperty;

kit::BleBytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Air-patch command opcodes and the status of an answer.
constexpr uint8_t kVendorEnable = 0x03, kReadMemory = 0x08, kWriteMemory = 0x09, kReadEeprom = 0x0A,
                  kWriteEeprom = 0x0B;
constexpr uint8_t kAirPatchOk = 0x00, kAirPatchRefused = 0x01;
// Caps the data of one read or write; a larger count in the command is cut to this.
constexpr size_t kMaxAirPatchData = 16;
}  // namespace

void BleCardReader::setName(std::optional<std::string> name) {
  options_.name = std::move(name);
  if (auto h = host()) h->advertisementChanged();
}

// Pending replies are cancelled before the host goes down, and powered_ is remembered so that
// hosted() can pass it on to a later host.
void BleCardReader::powerOff() {
  powered_ = false;
  silence();
  if (auto h = host()) h->setPowered(false);
}

void BleCardReader::powerOn() {
  powered_ = true;
  if (auto h = host()) h->setPowered(true);
}

void BleCardReader::setConnectionDelay(kit::Duration d) {
  connectionDelay_ = d;
  if (auto h = host()) {
    // Reads the current timing first so that only the connection delay changes and the other
    // settings stay.
    auto timing = h->timing();
    timing.connection = d;
    h->setTiming(timing);
  }
}

// Nothing means the address was never written, whereas an air-patch read reports such a byte as 0.
std::optional<uint8_t> BleCardReader::memoryByte(uint16_t address) const {
  auto it = memory_.find(address);
  if (it == memory_.end()) return std::nullopt;
  return it->second;
}

// Power state and connection delay may be set before there is a host; they are handed over here.
void BleCardReader::hosted(const std::shared_ptr<kit::HostedPeripheral>& host) {
  host_ = host;
  host->setPowered(powered_);
  if (connectionDelay_) setConnectionDelay(*connectionDelay_);
}

kit::AdvertisementData BleCardReader::advertisement() const { return {options_.name, {kTransparentService}, {}}; }

std::vector<kit::SimulatedService> BleCardReader::services() const {
  return {
      {kDeviceInformation,
       {{kManufacturerName, Property::Read},
        {kModelNumber, Property::Read},
        {kSerialNumber, Property::Read},
        {kHardwareRevision, Property::Read},
        {kFirmwareRevision, Property::Read},
        {kSoftwareRevision, Property::Read},
        {kSystemId, Property::Read},
        {kCertificationData, Property::Read}}},
      {kTransparentService,
       {{kTransmit, options_.transmitProperties},
        {kReceive, Property::Notify},
        {kConnectionParameter, Property::Read | Property::Write},
        {kAirPatch, Property::Write | Property::Notify}}},
  };
}

// Values go out as bare bytes without a terminator. Anything but the connection parameters and the
// listed device information is refused as not readable.
kit::ReadAnswer BleCardReader::read(const kit::BleUuid& service, const kit::BleUuid& characteristic) {
  const auto& info = options_.information;
  if (service == kTransparentService && characteristic == kConnectionParameter) return {connectionParameters_, {}};
  if (service != kDeviceInformation) return {{}, kit::BleErrorCode::ReadNotPermitted};
  if (characteristic == kManufacturerName) return {bytesOf(info.manufacturerName), {}};
  if (characteristic == kModelNumber) return {bytesOf(info.modelNumber), {}};
  if (characteristic == kSerialNumber) return {bytesOf(info.serialNumber), {}};
  if (characteristic == kHardwareRevision) return {bytesOf(info.hardwareRevision), {}};
  if (characteristic == kFirmwareRevision) return {bytesOf(info.firmwareRevision), {}};
  if (characteristic == kSoftwareRevision) return {bytesOf(info.softwareRevision), {}};
  if (characteristic == kSystemId) return {info.systemId, {}};
  if (characteristic == kCertificationData) return {info.certificationData, {}};
  return {{}, kit::BleErrorCode::ReadNotPermitted};
}

// An empty result means the write was accepted. For commands this says nothing about the frame
// itself: parse errors go to rejections_, not back to the writer.
std::optional<kit::BleErrorCode> BleCardReader::write(const kit::BleUuid& service, const kit::BleUuid& characteristic,
                                                      const kit::BleBytes& value, kit::WriteType) {
  if (service != kTransparentService) return kit::BleErrorCode::WriteNotPermitted;
  if (characteristic == kTransmit) {
    // An oversized piece is refused whole and leaves partial_ untouched, so bytes collected
    // earlier still wait for the rest.
    if (value.size() > kMaxPiece) {
      rejections_.push_back("piece of " + std::to_string(value.size()) + " bytes, longer than 45");
      return kit::BleErrorCode::InvalidAttributeLength;
    }
    takePiece(value);
    return std::nullopt;
  }
  if (characteristic == kConnectionParameter) {
    // The record keeps its size, so only a request of exactly that length can replace it.
    if (value.size() != connectionParameters_.size()) return kit::BleErrorCode::InvalidAttributeLength;
    // A request (status FF) is granted as asked; the record then reads back with status 0.
    connectionParameters_ = value;
    connectionParameters_[0] = 0x00;
    return std::nullopt;
  }
  if (characteristic == kAirPatch) {
    airPatch(value);
    return std::nullopt;
  }
  return kit::BleErrorCode::WriteNotPermitted;
}

// Half a frame from an earlier link must not be joined to the first piece of a new one.
void BleCardReader::linkStarted() { partial_.clear(); }

void BleCardReader::linkEnded() {
  partial_.clear();
  silence();
}

void BleCardReader::silence() {
  for (auto& t : speaking_) t->invalidate();
  speaking_.clear();
}

void BleCardReader::takePiece(const kit::BleBytes& piece) {
  auto now = kit::Runtime::current().now();
  // The pause is measured between pieces, not from the start of the frame, so a long frame may
  // take longer than frameGap in total.
  if (!partial_.empty() && now - lastPiece_ > options_.frameGap) {
    rejections_.push_back("incomplete frame dropped after a pause");
    partial_.clear();
  }
  lastPiece_ = now;
  partial_.insert(partial_.end(), piece.begin(), piece.end());
  // One piece may finish a frame and hold the start of the next, or several whole frames, so
  // parsing goes on until the bytes run out or a frame is incomplete.
  while (!partial_.empty()) {
    // Without the marker there is no length to skip by, so everything collected is dropped,
    // including any good frame further on.
    if (partial_[0] != 'M') {
      rejections_.push_back("no command frame marker");
      partial_.clear();
      return;
    }
    if (partial_.size() < 3) return;
    // The two length bytes are high byte first, and 4 covers the marker, the length itself and one
    // closing byte: 4D 00 05 means 9 bytes in total.
    size_t total = (size_t(partial_[1]) << 8 | partial_[2]) + 4;
    if (partial_.size() < total) return;
    std::string why;
    auto record = parseCommandFrame(std::span(partial_).first(total), nullptr, &why);
    // The frame is removed whether or not it parsed, so a bad one costs only its own bytes and the
    // loop moves on.
    partial_.erase(partial_.begin(), partial_.begin() + long(total));
    if (record)
      take(*record);
    else
      rejections_.push_back(why);
  }
}

// The k-th notification takes the k-th size and the last size repeats: sizes 5 and 20 cut a
// 48-byte frame into 5, 20, 20 and 3. With no sizes given, pieces are 20 bytes.
std::vector<std::vector<uint8_t>> BleCardReader::cut(const std::vector<uint8_t>& frame) const {
  std::vector<std::vector<uint8_t>> pieces;
  size_t at = 0, k = 0;
  const auto& sizes = options_.notificationSizes;
  while (at < frame.size()) {
    size_t size = sizes.empty() ? 20 : sizes[std::min(k, sizes.size() - 1)];
    // The lower bound of 1 keeps a configured size of 0 from looping forever; the upper bound
    // stops at the end of the frame.
    size = std::clamp<size_t>(size, 1, frame.size() - at);
    pieces.emplace_back(frame.begin() + long(at), frame.begin() + long(at + size));
    at += size;
    ++k;
  }
  return pieces;
}

void BleCardReader::take(const CommandRecord& record) {
  auto now = kit::Runtime::current().now();
  ReaderCommand command{now, record};
  commands_.push_back(command);
  if (onCommand) onCommand(command);
  // A new command ends what the reader still had to say.
  silence();

  kit::Duration offset{0};
  for (const auto& reply : script_.repliesFor(record.main, record.sub)) {
    ReplyFault fault = reply.fault != ReplyFault::None ? reply.fault : fault_;
    // offset runs on across replies, so each turnaround counts from the last piece of the reply
    // before. A reply that is never sent still uses up its turnaround and delay.
    offset += options_.turnaround + reply.delay;
    auto frame = replyFrame(record.main, record.sub, reply.status, reply.data);
    switch (fault) {
      case ReplyFault::BadCheckByte: frame.back() ^= 0x5A; break;
      case ReplyFault::ShortFrame:
        frame.pop_back();
        frame.pop_back();
        frame.push_back(xorOf(frame));
        break;
      case ReplyFault::None:
      case ReplyFault::NoAnswer:
      case ReplyFault::NoiseBeforeFrame: break;
    }
    // Logged with the time of its first notification and as the complete frame, even when the link
    // is then cut before all of it is sent.
    sent_.push_back({now + offset, frame, fault});
    if (fault == ReplyFault::NoAnswer) continue;

    auto pieces = cut(frame);
    // The extra bytes are used once, on the first reply that is really sent, and may make its last
    // piece longer than the configured size.
    if (overrun_) {
      pieces.back().insert(pieces.back().end(), overrun_->begin(), overrun_->end());
      overrun_.reset();
    }
    // Noise travels as a notification of its own and counts as a piece for disconnectAfter_.
    if (fault == ReplyFault::NoiseBeforeFrame && !noise_.empty()) pieces.insert(pieces.begin(), noise_);
    size_t count = pieces.size();
    bool cutShort = false;
    if (disconnectAfter_) {
      // At least the last piece is held back, so the frame never arrives whole: with 3 pieces and
      // a setting of 5, 2 are sent. A single-piece reply sends none and just disconnects at its
      // time.
      count = std::min(*disconnectAfter_, pieces.size() - 1);
      disconnectAfter_.reset();
      cutShort = true;
    }
    if (cutShort && count == 0) {
      speaking_.push_back(kit::Timer::singleShot<BleCardReader>(offset, weak_from_this(), [](BleCardReader& r) {
        if (auto h = r.host()) h->disconnect();
      }));
      return;
    }
    for (size_t k = 0; k < count; ++k) {
      bool last = k + 1 == count;
      speaking_.push_back(kit::Timer::singleShot<BleCardReader>(
          offset, weak_from_this(),
          [piece = std::move(pieces[k]), hangUp = cutShort && last](BleCardReader& r) { r.sendPiece(piece, hangUp); }));
      if (!last) offset += options_.pieceInterval;
    }
    // The link is going down, so the remaining replies are not scheduled.
    if (cutShort) return;
  }
}

void BleCardReader::sendPiece(std::vector<uint8_t> piece, bool thenDisconnect) {
  auto h = host();
  // The result is taken before the piece is moved into the log, which also records notifications
  // that did not go out.
  bool sent = h && h->notify(kTransparentService, kReceive, piece);
  notifications_.push_back({kit::Runtime::current().now(), std::move(piece), sent});
  if (thenDisconnect && h) {
    silence();
    h->disconnect();
  }
}

// The answer is a status byte and the opcode. After 09 10 00 02 AA BB, a read 08 10 00 02 returns
// 00 08 10 00 02 AA BB. An empty command is logged but gets no answer.
void BleCardReader::airPatch(const kit::BleBytes& command) {
  airPatchCommands_.push_back(command);
  if (command.empty()) return;
  uint8_t opcode = command[0];
  std::vector<uint8_t> event{kAirPatchOk, opcode};
  auto addressed = [&](std::map<uint16_t, uint8_t>& store, bool writing) {
    if (command.size() < 4) {
      event[0] = kAirPatchRefused;
      return;
    }
    uint16_t address = uint16_t(command[1] << 8 | command[2]);
    size_t count = std::min<size_t>(command[3], kMaxAirPatchData);
    if (writing) {
      // Checked before the first byte is stored, so a write with too little data changes nothing.
      if (command.size() < 4 + count) {
        event[0] = kAirPatchRefused;
        return;
      }
      // The cast wraps the address, so a write that runs past FFFF continues at 0000.
      for (size_t i = 0; i < count; ++i) store[uint16_t(address + i)] = command[4 + i];
      return;
    }
    event.insert(event.end(), {command[1], command[2], uint8_t(count)});
    for (size_t i = 0; i < count; ++i) {
      auto it = store.find(uint16_t(address + i));
      event.push_back(it == store.end() ? 0x00 : it->second);
    }
  };
  switch (opcode) {
    // Acknowledged with the OK status and nothing else; it does not have to come before the other
    // opcodes.
    case kVendorEnable: break;
    case kReadMemory: addressed(memory_, false); break;
    case kWriteMemory: addressed(memory_, true); break;
    case kReadEeprom: addressed(eeprom_, false); break;
    case kWriteEeprom: addressed(eeprom_, true); break;
    // Reliable burst and anything else: this module does not take it.
    default: event[0] = kAirPatchRefused; break;
  }
  if (auto h = host()) h->notify(kTransparentService, kAirPatch, event);
}

}  // namespace sim
