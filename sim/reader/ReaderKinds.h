#pragma once
// Ready-made simulated readers of every reader kind 0 to 12. A kind model holds what
// a reader of that kind says and does: the identification answers that make the phone
// recognise the kind (KSN and version, extended KSN, terminal type), card reads of a
// magnetic-stripe or a chip test card (chip reads with EMV data built from the
// transaction the phone sent), the PIN typed on the reader's own keypad, the chip
// card's answer to the issuer's data, the parameter pages, and printing.
//
// Attach a model to a simulated reader (audio or Bluetooth): it scripts the reader's
// answers and follows each command to answer the ones whose answers depend on what
// was sent. It keeps what it saw (card reads with their transactions, issuer data,
// parameter pages, printed slips).
//
//  kind  link              identification the phone reads                       keypad chip printer
//   0    audio 4000 bit/s  KSN beginning with D                                   no    no    no
//   1    audio FSK         extended KSN, byte 19 of the reply 0x11                yes   no    no
//   2    audio FSK         extended KSN, byte 19 0x41                             yes   no    yes
//   3    Bluetooth LE      no terminal type; extended KSN, byte 19 'Y'            yes   no    no
//   4    Bluetooth LE      no terminal type; extended KSN, byte 19 ')'            yes   no    yes
//   5    audio mode 1      KSN beginning with a digit; extended KSN 'Y'; no terminal type   yes no no
//   6    audio mode 1      KSN beginning with a digit; extended KSN ')'; no terminal type   yes no no
//   7    audio 4000 bit/s  KSN beginning with AC                                  no    yes   no
//   8    Bluetooth LE      terminal type 00, then extended KSN                    yes   yes   no
//   9    Bluetooth LE      terminal type 03, then extended KSN                    yes   yes   yes
//  10    audio mode 1      as 5, then terminal type 00                            yes   yes   no
//  11    audio mode 1      as 6, then terminal type 03                            yes   yes   yes
//  12    Bluetooth LE      terminal type 06 with its hardware serial number       no    yes   no
//
// Byte 19 of a reply frame is the third byte of the hardware serial number in the
// extended-KSN answer ('m', length, 00, main, sub, status, data length, 8 bytes of
// PSAM number, 10 of serial number).
#include "sim/TestCards.h"
#include "sim/reader/AudioCardReader.h"
#include "sim/reader/BleCardReader.h"
#include "sim/reader/ReplyScript.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// A card read the reader took.
struct SimCardRead {
  uint8_t main = 0, sub = 0;
  int mode = 0;                    // the command's mode byte
  std::vector<uint8_t> random{};   // the phone's random field (the trace number on payment reads)
  std::string cash{};              // the amount field as text
  std::vector<uint8_t> appendData{};  // the order number field
  // From the transaction block of a chip read: date yyyyMMdd, time hhmmss (the phone
  // sends the hour on the 12-hour clock, 01 to 12), type.
  std::string date{}, time{}, type{};
  bool chipCard = false;           // the card read was the chip card
};

// The issuer's answer handed to the chip card.
struct SimIssuerData {
  std::vector<uint8_t> responseCode;  // the two response-code bytes
  std::vector<uint8_t> data;          // the issuer's data
  bool accepted = false;              // the card took it
};

// A parameter page loaded into the reader.
struct SimParameterPage {
  int type = 0;  // 0 keys, 1 applications
  int page = 0;
  std::vector<uint8_t> data{};
};

class ReaderKind final : public std::enable_shared_from_this<ReaderKind> {
public:
  // The model of a kind 0 to 12; nothing for another number.
  static std::shared_ptr<ReaderKind> make(int kind);

  int kind() const { return kind_; }
  bool isBluetooth() const;
  // The audio link a reader of the kind listens on (Bluetooth kinds: none).
  std::optional<ReaderLink> audioLink() const;
  bool hasKeypad() const;
  bool readsChips() const;
  bool hasPrinter() const;

  // What identification carries.
  std::vector<uint8_t> ksn() const;           // in the KSN answer (02 00)
  std::vector<uint8_t> psamNumber() const;    // in the extended-KSN answer (02 80)
  std::vector<uint8_t> hardwareSerial() const;
  // The terminal-type answer's device kind byte; none for readers that do not know it.
  std::optional<uint8_t> terminalType() const;

  // The card the next reads get (default: the chip card on chip kinds, else the stripe).
  void present(const TestCard& card) { card_ = card; }
  const TestCard& card() const { return card_; }
  // The PIN the cardholder types on the reader's keypad (keypad kinds).
  void setTypedPin(std::string pin) { pin_ = std::move(pin); }
  // The PIN block the reader sends for the PIN and the card presented: format 0,
  // enciphered under the reader's PIN key. Empty on kinds without a keypad.
  std::vector<uint8_t> encipheredPinBlock() const;
  // The chip card refuses the issuer's data from now on (answer status 86).
  void refuseIssuerData(bool refuse = true) { refuseIssuer_ = refuse; }
  // The next card read fails: answered with this status alone, or (none) not at all.
  void failNextRead(std::optional<uint8_t> status) { failNextRead_ = FailedRead{status}; }

  // Scripts the reader and follows its commands. The reader must be of the kind's link
  // (audio kinds) or a Bluetooth reader (Bluetooth kinds); false otherwise. The
  // reader's own onCommand, set before, still runs.
  bool attach(AudioCardReader& reader);
  bool attach(BleCardReader& reader);

  // What the reader saw.
  const std::vector<SimCardRead>& cardReads() const { return cardReads_; }
  const std::vector<SimIssuerData>& issuerData() const { return issuerData_; }
  const std::vector<SimParameterPage>& parameterPages() const { return parameterPages_; }
  // Slips printed, each as its lines (two-digit line code and UTF-8 text) of one copy.
  const std::vector<std::vector<std::string>>& slips() const { return slips_; }

private:
  explicit ReaderKind(int kind);

  struct Answer {
    uint8_t main, sub;
    std::vector<ReaderReply> replies;
  };
  // The fixed answers of the kind.
  std::vector<Answer> standingAnswers() const;
  // The answers that depend on the command; none for commands with fixed answers.
  std::optional<std::vector<ReaderReply>> answerTo(const CommandRecord& command);

  std::vector<ReaderReply> cardNumberAnswer() const;
  std::vector<ReaderReply> swipeAnswer(const CommandRecord& command);
  std::vector<ReaderReply> controlAnswer(const CommandRecord& command);
  std::vector<ReaderReply> emvAnswer(const CommandRecord& command);
  std::vector<ReaderReply> issuerAnswer(const CommandRecord& command);
  std::vector<ReaderReply> printAnswer(const CommandRecord& command);
  std::vector<ReaderReply> parameterAnswer(const CommandRecord& command);

  std::vector<uint8_t> encipheredTracks() const;
  std::vector<uint8_t> emvData(const SimCardRead& read);
  std::vector<uint8_t> mac(const std::vector<uint8_t>& data) const;
  template <class Reader>
  void follow(Reader& reader);

  const int kind_;
  TestCard card_;
  std::string pin_ = "123456";
  bool refuseIssuer_ = false;
  struct FailedRead {
    std::optional<uint8_t> status;
  };
  std::optional<FailedRead> failNextRead_;
  uint32_t transactionCounter_ = 0;

  std::vector<SimCardRead> cardReads_;
  std::vector<SimIssuerData> issuerData_;
  std::vector<SimParameterPage> parameterPages_;
  std::vector<std::vector<std::string>> slips_;
  std::vector<std::string> printing_;  // lines of the slip being received
};

}  // namespace sim
