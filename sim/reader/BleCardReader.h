#pragma once
// A card reader on the virtual radio: its Bluetooth module offers the transparent
// UART service (the phone writes command frames to the transmit characteristic in
// pieces of at most 45 bytes; replies come back as notifications of the receive
// characteristic) beside a connection-parameter and an air-patch characteristic,
// and the Device Information service. It advertises a configurable name (with or
// without the product prefixes the phone looks for).
//
// It rebuilds each command frame from the pieces written, answers from a reply
// script shared with the audio reader, and cuts every reply frame into
// notifications of configurable sizes. It misbehaves on request: spoilt or overlong
// frames, a link dropped halfway through a reply, power off, a slow connection, and
// no knowledge of the terminal-type query.
//
// Host it with VirtualRadio::host(std::make_shared<BleCardReader>(...)); like every
// simulated device it is used on the main thread.
#include "kit/ble/SimulatedPeripheral.h"
#include "kit/ble/VirtualRadio.h"
#include "kit/core/Time.h"
#include "kit/core/Timer.h"
#include "sim/reader/ReaderFrame.h"
#include "sim/reader/ReplyScript.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// What the Device Information service reads.
struct BleReaderInformation {
  std::string manufacturerName = "Tarnwel Simulated Readers";
  std::string modelNumber = "SIM-BLE-1";
  std::string serialNumber = "0000000001";
  std::string hardwareRevision = "SIM HW 1.0";
  std::string firmwareRevision = "SIM FW 1.0";
  std::string softwareRevision = "SIM SW 1.0";
  std::vector<uint8_t> systemId{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  std::vector<uint8_t> certificationData{};
};

struct BleReaderOptions {
  // The advertised name; none: the advertisement carries no name.
  std::optional<std::string> name = "VEDO-SIM-0001";
  // How the transmit characteristic may be written.
  kit::CharacteristicProperties transmitProperties =
      kit::CharacteristicProperty::Write | kit::CharacteristicProperty::WriteWithoutResponse;
  // Reply notifications: sizes in order, the last one repeating ({1, 20}: one byte,
  // then pieces of 20). Sizes above the link's packet size are not sent.
  std::vector<size_t> notificationSizes{20};
  // From a complete command to its first reply.
  kit::Duration turnaround{20'000};
  // Between the notifications of one reply.
  kit::Duration pieceInterval{0};
  // A command frame left incomplete this long is dropped when the next piece comes.
  kit::Duration frameGap{500'000};
  BleReaderInformation information{};
};

// A notification the reader sent, or tried to (no subscriber, too long for the link).
struct BleNotification {
  kit::TimePoint at;
  std::vector<uint8_t> bytes;
  bool sent = false;
};

class BleCardReader final : public kit::SimulatedPeripheral, public std::enable_shared_from_this<BleCardReader> {
public:
  static inline const kit::BleUuid kTransparentService{"49535343-FE7D-4AE5-8FA9-9FAFD205E455"};
  static inline const kit::BleUuid kTransmit{"49535343-8841-43F4-A8D4-ECBE34729BB3"};  // the phone writes here
  static inline const kit::BleUuid kReceive{"49535343-1E4D-4BD9-BA61-23C647249616"};   // replies, as notifications
  static inline const kit::BleUuid kConnectionParameter{"49535343-6DAA-4D02-ABF6-19569ACA69FE"};
  static inline const kit::BleUuid kAirPatch{"49535343-ACA3-481C-91EC-D85E28A60318"};
  static inline const kit::BleUuid kDeviceInformation{"180A"};
  static inline const kit::BleUuid kManufacturerName{"2A29"};
  static inline const kit::BleUuid kModelNumber{"2A24"};
  static inline const kit::BleUuid kSerialNumber{"2A25"};
  static inline const kit::BleUuid kHardwareRevision{"2A27"};
  static inline const kit::BleUuid kFirmwareRevision{"2A26"};
  static inline const kit::BleUuid kSoftwareRevision{"2A28"};
  static inline const kit::BleUuid kSystemId{"2A23"};
  static inline const kit::BleUuid kCertificationData{"2A2A"};
  // The longest piece of a command frame the module takes in one write.
  static constexpr size_t kMaxPiece = 45;

  explicit BleCardReader(BleReaderOptions options = {}) : options_(std::move(options)) {}
  ~BleCardReader() override { silence(); }
  BleCardReader(const BleCardReader&) = delete;
  BleCardReader& operator=(const BleCardReader&) = delete;

  // The script (see ReplyScript).
  void answer(uint8_t main, uint8_t sub, std::vector<ReaderReply> replies) {
    script_.answer(main, sub, std::move(replies));
  }
  void answerOnce(uint8_t main, uint8_t sub, std::vector<ReaderReply> replies) {
    script_.answerOnce(main, sub, std::move(replies));
  }
  void setUnscriptedReply(ReaderReply reply) { script_.setUnscriptedReply(std::move(reply)); }
  // An older reader: the terminal-type query (09 1B) gets status F2 and no data.
  void answerTerminalTypeAsUnknown() { answer(0x09, 0x1B, {{.status = 0xF2}}); }

  // The advertised name from now on (scanning phones hear the change).
  void setName(std::optional<std::string> name);
  void setNotificationSizes(std::vector<size_t> sizes) { options_.notificationSizes = std::move(sizes); }
  void setTurnaround(kit::Duration d) { options_.turnaround = d; }
  void setPieceInterval(kit::Duration d) { options_.pieceInterval = d; }

  // Spoils every reply from now on (None behaves again); a reply's own fault wins.
  // Noise goes out as a notification of its own before the frame.
  void misbehave(ReplyFault fault) { fault_ = fault; }
  void setNoise(std::vector<uint8_t> bytes) { noise_ = std::move(bytes); }
  // The next reply carries these bytes after its check byte, in the same notification.
  void overrunNextReply(std::vector<uint8_t> extra = {0x00}) { overrun_ = std::move(extra); }
  // The next reply stops after this many notifications (at most all but the last)
  // and the reader ends the link: the phone hears PeripheralDisconnected.
  void disconnectDuringNextReply(size_t notifications = 1) { disconnectAfter_ = notifications; }
  // Switched off the reader stops advertising and loses its link (the phone hears a
  // lost link after the supervision time); what it was saying is lost.
  void powerOff();
  void powerOn();
  bool isPoweredOn() const { return powered_; }
  // A connection takes this long to complete.
  void setConnectionDelay(kit::Duration d);

  std::shared_ptr<kit::HostedPeripheral> host() const { return host_.lock(); }
  const std::vector<ReaderCommand>& commands() const { return commands_; }
  // Why each piece or frame written was not taken as (part of) a command.
  const std::vector<std::string>& rejections() const { return rejections_; }
  const std::vector<ReaderSent>& sent() const { return sent_; }
  const std::vector<BleNotification>& notifications() const { return notifications_; }
  // Commands written to the air-patch characteristic, and the module memory they write.
  const std::vector<std::vector<uint8_t>>& airPatchCommands() const { return airPatchCommands_; }
  std::optional<uint8_t> memoryByte(uint16_t address) const;
  // A command was taken (before its replies are scheduled).
  std::function<void(const ReaderCommand&)> onCommand;

  // The module.
  void hosted(const std::shared_ptr<kit::HostedPeripheral>& host) override;
  kit::AdvertisementData advertisement() const override;
  std::vector<kit::SimulatedService> services() const override;
  kit::ReadAnswer read(const kit::BleUuid& service, const kit::BleUuid& characteristic) override;
  std::optional<kit::BleErrorCode> write(const kit::BleUuid& service, const kit::BleUuid& characteristic,
                                         const kit::BleBytes& value, kit::WriteType type) override;
  void linkStarted() override;
  void linkEnded() override;

private:
  // The 9-byte connection-parameter record, as the module keeps it.
  static constexpr uint8_t kDefaultConnectionParameters[9] = {0x00, 0x18, 0x00, 0x28, 0x00, 0x00, 0x00, 0xF4, 0x01};
  // Bytes that start no frame.
  static constexpr uint8_t kDefaultNoise[3] = {0x00, 0x4E, 0xA5};

  void takePiece(const kit::BleBytes& piece);
  void take(const CommandRecord& record);
  std::vector<std::vector<uint8_t>> cut(const std::vector<uint8_t>& frame) const;
  void sendPiece(std::vector<uint8_t> piece, bool thenDisconnect);
  void airPatch(const kit::BleBytes& command);
  void silence();

  BleReaderOptions options_;
  ReplyScript script_;
  ReplyFault fault_ = ReplyFault::None;
  std::vector<uint8_t> noise_{std::begin(kDefaultNoise), std::end(kDefaultNoise)};
  std::optional<std::vector<uint8_t>> overrun_;
  std::optional<size_t> disconnectAfter_;
  std::optional<kit::Duration> connectionDelay_;
  bool powered_ = true;

  std::weak_ptr<kit::HostedPeripheral> host_;
  std::vector<uint8_t> partial_;  // the command frame being written
  kit::TimePoint lastPiece_{};
  std::vector<std::shared_ptr<kit::Timer>> speaking_;  // pieces still to send
  std::vector<uint8_t> connectionParameters_{std::begin(kDefaultConnectionParameters),
                                             std::end(kDefaultConnectionParameters)};
  std::map<uint16_t, uint8_t> memory_;
  std::map<uint16_t, uint8_t> eeprom_;

  std::vector<ReaderCommand> commands_;
  std::vector<std::string> rejections_;
  std::vector<ReaderSent> sent_;
  std::vector<BleNotification> notifications_;
  std::vector<std::vector<uint8_t>> airPatchCommands_;
};

}  // namespace sim
