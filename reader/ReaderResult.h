#pragma once
// Result codes of the reader stack and the texts the user sees for them.
//  - Reply status: the status byte a reader puts in every reply.
//  - Parse result: what the reply parser returns to the receive path.
//  - Arrival status: the second argument of a listener's dataArrive.
//  - Result code messages: what the Bluetooth and audio mode-1 adapters show for a
//    non-zero result code.
#include <cstdint>
#include <optional>
#include <string>

namespace reader {

// Status bytes of a reply.
inline constexpr std::uint8_t kReplyOk = 0x00;
inline constexpr std::uint8_t kReplyTimeout = 0x01;
inline constexpr std::uint8_t kReplyWaitingForCard = 0x80;
inline constexpr std::uint8_t kReplyTrackUnreadable = 0x81;
inline constexpr std::uint8_t kReplyIcWaiting = 0x84;
inline constexpr std::uint8_t kReplyIcFailed = 0x86;
inline constexpr std::uint8_t kReplyAccepted = 0x87;
inline constexpr std::uint8_t kReplyUnknownSubCode = 0xF2;
inline constexpr std::uint8_t kReplyCommandFailed = 0xFC;

// What the reply parser returns.
inline constexpr int kParseDone = 0;                 // the record carries the reply
inline constexpr int kParsePrintMore = 1;            // a print packet went out, its answer to come
inline constexpr int kParseMalformed = -1;           // too short, or a length claims more than the reply holds
inline constexpr int kParseReaderTimeout = -3;       // status 01 (or 81 to a control operation)
inline constexpr int kParseWaitingForCard = -4;      // status 80
inline constexpr int kParseCardDataDelivered = -5;   // mode-2 card read reported by the parser
inline constexpr int kParseReported = -8;            // the parser reported the reply itself
inline constexpr int kParseIcFailed = -9;            // status 86 to a card read
inline constexpr int kParseTrackUnreadable = -10;    // status 81
inline constexpr int kParseUnknownSubCode = -11;     // status F2
inline constexpr int kParseCommandFailed = -12;      // the command failed (also a print job ended by a bad acknowledgement)
inline constexpr int kParseIcWaiting = -18;          // status 84 in mode 1
inline constexpr int kParseIdentified = -100;        // KSN and version delivered
inline constexpr int kParseIcStepHandled = -200;     // chip-card answer or parameter-load step handled

// Second argument of dataArrive.
inline constexpr int kArriveOk = 0;
inline constexpr int kArriveMalformed = -1;     // a reply of the wrong form
inline constexpr int kArriveNoReader = -2;      // no reader on the headset jack
inline constexpr int kArriveNoReply = -3;       // no reply within the command's time-out
inline constexpr int kArriveSlipRefused = -4;   // the print packer refused the slip

// The listener error that a parse result stands for, as the receive path reports it.
inline constexpr int kErrorIcFailed = 134;  // the chip card failed the operation (status 86)
struct ReaderError {
  int code = 0;
  std::string message;
};
std::optional<ReaderError> parseResultError(int parseResult);

// The two adapters that turn result codes into messages.
enum class ResultAdapter { blueTooth, audioModeOne };

// What an adapter does with a non-zero result code or a dataArrive status.
struct ResultMessage {
  enum class Action {
    showText,    // showMessage with the text
    showNoText,  // showMessage with no text: the payment screen closes without a toast
    silent,      // nothing at all
    error,       // onError with errorCode and the text
    nextStep,    // no message: the adapter goes on (0xF2 in the identification modes)
  };
  Action action = Action::silent;
  std::string text;
  int errorCode = 0;
};

// The adapter's answer to a non-zero result code; readMode decides only 0xF2.
ResultMessage resultCodeMessage(int code, ResultAdapter adapter, int readMode);
// The adapter's answer to a dataArrive status of -3, -2 or -1; silent for the others.
ResultMessage arrivalStatusMessage(int status, ResultAdapter adapter);

}  // namespace reader
