#pragma once
// The adapter of the audio-jack readers on the 4000 bit/s link (link mode 2): the
// magnetic-stripe reader (kind 0) and the chip reader (kind 7). It identifies the
// reader by its KSN (handing readers of the mode-1 family over to their adapter),
// builds the card-data strings from the session's decode report, gives the issuer's
// answer to a chip card and loads chip-card keys and applications.
#include "reader/adapters/AudioSwiper.h"

namespace reader {

class CZidizSwiper final : public AudioSwiper {
public:
  explicit CZidizSwiper(vcom& session);

  void getKSN() override;
  void getCardNo() override;
  void getICCardNo();
  void waitForSwipe(const std::string& orderNo, const std::string& transLogNo, const std::string& cash) override;
  void waitForICSwipe(const std::string& orderNo, const std::string& transLogNo, const std::string& cash);
  void secondIssuance(const std::string& issuerData, const std::string& responseCode) override;
  void startUpdateTerminalParameters() override;
  // Lets go of the session on a background queue: the adapter stops listening to it
  // and closes it (unless another adapter has taken it meanwhile).
  void closeDevice() override;
  // These readers have no printer.
  void print(const std::vector<std::string>&) override {}
  void getDeviceKind();
  const std::string& ksn() const { return ksn_; }

  // The session's reports.
  void onGetKsnCompleted(const std::string& ksn) override;
  void onDecodeCompleted(const std::string& formatId, const std::string& ksn, const std::string& encTracks,
                         int track1Length, int track2Length, int track3Length, const std::string& randomNumber,
                         const std::string& cardNumber, const std::string& pan, const std::string& expiryDate,
                         const std::string& cardHolderName, const std::string& mac, const std::string& vexlaReadBuf,
                         int cardType, const std::string& cardserial, const std::string& emvDataInfo,
                         const std::string& cvmData) override;
  void dataArrive(const ResultRecord* record, int status) override;
  void onLoadParam(const std::string& hex) override;
  void onError(int code, const std::string& message) override;
  void onTimeout() override;
  void emvOperationWaitiing() override;
  void onICResponse(int result, const std::string& resScript, const std::string& data) override;
  void onDeviceKind(int kind) override;

private:
  void showMessage(const std::string& text);

  std::string ksn_;
};

}  // namespace reader
