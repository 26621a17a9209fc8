#pragma once
// The adapter of the audio-jack readers with a keypad on the 1200-baud FSK link
// (link mode 0; replies at 1000 bit/s): kind 1, and kind 2 with a printer. The reader
// takes the card and the PIN itself; the adapter hands its enciphered reply up as the
// card record, shows the reader's status texts, and prints slips on kind 2.
// CZidizBluetoothFSKSwiper derives from it.
#include "reader/adapters/AudioSwiper.h"

namespace reader {

class CZidizFSKSwiper : public AudioSwiper {
public:
  explicit CZidizFSKSwiper(vcom& session) : CZidizFSKSwiper(session, 0, 75) {}

  void getKSN() override;
  void getCardNo() override;
  void waitForSwipe(const std::string& orderNo, const std::string& transLogNo, const std::string& cash) override;
  void print(const std::vector<std::string>& lines) override { (void)printSlip(lines); }
  void getKSNInBackground();

  // The text this adapter shows for a reader's non-zero status byte (empty: no text).
  static std::string statusText(int status);

  // The session's reports.
  void dataArrive(const ResultRecord* record, int status) override;
  void onError(int code, const std::string& message) override;
  void onTimeout() override;

protected:
  CZidizFSKSwiper(vcom& session, int communicationMode, int volume)
      : AudioSwiper(session, communicationMode, volume) {}

  void showMessage(const std::string& text);
};

}  // namespace reader
