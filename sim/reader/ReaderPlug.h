#pragma once
// A simulated card reader of a chosen kind, plugged into the phone the way a person
// would: an audio kind into the current audio session's jack (as a headset), a
// Bluetooth kind onto the current virtual radio (switched on, within reach). One
// reader at a time; plugging another takes the first one away. The reader reads the
// card presented last (by default the kind's own: the chip card on chip kinds, else
// the stripe card) and, on keypad kinds, the PIN typed on its keypad.
//
// The terminal run uses it for its "reader" and "card" commands; tests use it to pay
// with a reader of every kind. Main thread only; needs a Runtime and, for the kinds it
// plugs, an audio session or a virtual radio.
#include "sim/TestCards.h"
#include "sim/reader/AudioCardReader.h"
#include "sim/reader/BleCardReader.h"
#include "sim/reader/ReaderKinds.h"

#include <memory>
#include <string>

namespace kit {
class HostedPeripheral;
class AudioSession;
}  // namespace kit

namespace sim {

class ReaderPlug final {
public:
  ReaderPlug() = default;
  ~ReaderPlug() { unplug(); }
  ReaderPlug(const ReaderPlug&) = delete;
  ReaderPlug& operator=(const ReaderPlug&) = delete;

  // Plugs a reader of the kind (0 to 12). False, with the reason in `error`, for an
  // unknown kind or when there is no jack or radio for it; what was plugged stays.
  bool plug(int kind, std::string& error);
  void unplug();

  // The card the reader reads next: "stripe", "chip" or a test card's number. An
  // empty PIN keeps the card's own for the reader's keypad. False with the reason for
  // a card that is not a test card, or with no reader plugged.
  bool present(const std::string& card, const std::string& pin, std::string& error);

  // The kind plugged; none when nothing is.
  std::shared_ptr<ReaderKind> model() const { return model_; }

private:
  std::shared_ptr<ReaderKind> model_;
  std::shared_ptr<AudioCardReader> audio_;
  std::weak_ptr<kit::AudioSession> session_;
  std::shared_ptr<kit::HostedPeripheral> hosted_;
};

}  // namespace sim
