/*
 * Builds a simulated reader for a kind number, puts it on the phone's radio or into its jack, and
 * hands it the card and PIN it reads next. The model made for the kind ties the calls together:
 * plug stores it last, present refuses to work without it, and unplug drops it along with the link
 * it was using.
 */
#include "sim/reader/ReaderPlug.h"

#include "kit/ble/VirtualRadio.h"
#include "kit/media/AudioSession.h"
#include "kit/media/VirtualAudioJack.h"

namespace sim {

bool ReaderPlug::plug(int kind, std::string& error) {
  auto model = ReaderKind::make(kind);
  if (!model) {
    error = "there is no reader kind " + std::to_string(kind) + " (the kinds go from 0 to 12)";
    return false;
  }
  if (model->isBluetooth()) {
    auto radio = kit::VirtualRadio::current();
    if (!radio) {
      error = "the phone has no Bluetooth radio";
      return false;
    }
    // The old reader goes only when nothing further can return false; moved above the checks, this
    // call would lose it on a failed plug.
    unplug();
    auto reader = std::make_shared<BleCardReader>();
    model->attach(*reader);
    hosted_ = radio->host(reader);
  } else {
    auto session = kit::AudioSession::current();
    if (!session) {
      error = "the phone has no audio jack";
      return false;
    }
    unplug();
    audio_ = std::make_shared<AudioCardReader>(*model->audioLink());
    model->attach(*audio_);
    session->jack().plug(kit::JackAccessory::HeadsetWithMicrophone, audio_);
    session_ = session;
  }
  model_ = std::move(model);
  return true;
}

void ReaderPlug::unplug() {
  if (hosted_) {
    if (auto radio = kit::VirtualRadio::current()) radio->remove(hosted_);
    hosted_.reset();
  }
  if (audio_) {
    // The session may be gone, or its jack may hold another device by now, so only this reader's
    // own device is pulled out.
    if (auto session = session_.lock(); session && session->jack().device() == audio_) session->jack().unplug();
    audio_.reset();
  }
  model_.reset();
}

bool ReaderPlug::present(const std::string& card, const std::string& pin, std::string& error) {
  if (!model_) {
    error = "no reader is plugged in (reader KIND plugs one)";
    return false;
  }
  const TestCard* chosen = card == "stripe" ? &magneticTestCard()
                           : card == "chip"   ? &chipTestCard()
                           : card == "credit" ? &creditTestCard()
                                              : testCardByPan(card);
  if (!chosen) {
    error = "\"" + card + "\" is not a test card (stripe, chip, credit or a number of sim/TestCards.h)";
    return false;
  }
  if (chosen->chip && !model_->readsChips()) {
    error = "a reader of kind " + std::to_string(model_->kind()) + " reads no chip cards";
    return false;
  }
  if (!pin.empty() && (pin.size() < 4 || pin.size() > 12 || pin.find_first_not_of("0123456789") != std::string::npos)) {
    error = "a PIN is 4 to 12 digits";
    return false;
  }
  model_->present(*chosen);
  // Set on each presentation, so a PIN typed for an earlier card does not carry over to this one.
  model_->setTypedPin(pin.empty() ? chosen->pin : pin);
  return true;
}

}  // namespace sim
