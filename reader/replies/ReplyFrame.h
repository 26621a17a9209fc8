#pragma once
// What both reply parsers (the audio link's and the Bluetooth session's) read alike:
// the header every reply begins with, and the terminal-type reply (09 1B).
// A reply is the whole frame: 'm', the frame length, 00, main code, sub code, status,
// the 16-bit data length and the data.
#include "reader/ByteCursor.h"
#include "reader/replies/ResultRecord.h"

#include <cstdint>
#include <optional>

namespace reader {

struct ReplyFrame {
  Bytes all;
  std::uint8_t mainCode = 0;
  std::uint8_t subCode = 0;
  std::uint8_t status = 0;
  Bytes data;
};

// Clears the record, keeps a copy of the reply in it and reads the header: the codes
// and the status go into the record as soon as they are read. Nothing when the reply
// is too short for its header, longer than the record's copy, or its data length
// claims more than it holds.
std::optional<ReplyFrame> readReplyFrame(Bytes reply, ResultRecord& res);

// A status byte a reader sends (the others are passed over as they are).
bool knownReplyStatus(std::uint8_t status);

// A reply saying the chip card is being read: a card read (02 A0) answered with status
// 84. The reader is still at work on the command; its answer is to come, so the
// command's time-out starts again rather than ending (a reader silent after it ends as
// a read that got no answer).
bool chipReadUnderWay(Bytes reply);

// Keeps what a rejected reply still tells: its bytes, its codes and its status.
void keepOnlyHeader(ResultRecord& res);

// Reads the data of a terminal-type reply into the record: the kind, the flagged
// fields (serial number, which is also the KSN; versions; the Bluetooth name, version
// and address; the version date; the PSAM number, kept only after status word 90 00)
// and the feature bits. False when the data is short or a field is too wide for its
// array; the fields read until then stay and the feature bits are left unset.
bool readTerminalType(Bytes data, ResultRecord& res);

// The reader's device kind from a terminal-type reply: its kind byte's hexadecimal text
// read as a decimal number (0x06 is 6, 0x10 is 10; 0x0A reads 0, 0x1A reads 1).
int terminalKind(const ResultRecord& res);

}  // namespace reader
