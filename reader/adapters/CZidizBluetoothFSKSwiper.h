#pragma once
// The adapter of the audio-jack readers driven in link mode 1 (4000 bit/s both ways):
// kinds 5 and 6 (magnetic stripe; 6 is also the interim kind of a reader being
// identified) and the chip readers 10 and 11 (with printer). Identification asks the
// extended KSN, then the terminal type; card reads run the control operation (stripe)
// or the EMV flow (chip); chip readers take the issuer's answer and the parameter
// load; kind 11 prints. Result codes are handled as the reader-result table says.
#include "reader/adapters/CZidizFSKSwiper.h"

#include <atomic>

namespace reader {

class CZidizBluetoothFSKSwiper final : public CZidizFSKSwiper {
public:
  explicit CZidizBluetoothFSKSwiper(vcom& session) : CZidizFSKSwiper(session, 1, 95) {}

  void getKSN() override;
  void getCardNo() override;
  void waitForSwipe(const std::string& orderNo, const std::string& transLogNo, const std::string& cash) override;
  void waitForICSwipe(const std::string& orderNo, const std::string& transLogNo, const std::string& cash);
  void secondIssuance(const std::string& issuerData, const std::string& responseCode) override;
  void startUpdateTerminalParameters() override { startParameterLoad(); }

  // The session's reports.
  void dataArrive(const ResultRecord* record, int status) override;
  void onDeviceKind(int kind) override;
  void onICResponse(int result, const std::string& resScript, const std::string& data) override;
  void onLoadParam(const std::string& hex) override;
  void emvOperationWaitiing() override;
  void onError(int code, const std::string& message) override;

private:
  void extendedKsnAnswered(const ResultRecord& record);
  void terminalTypeAnswered();
  void cardData(const ResultRecord& record);

  // The terminal-type answer comes as onDeviceKind and as a reply record: the first
  // ends the identification, the second is not reported again.
  std::atomic<bool> identified_ = false;
};

}  // namespace reader
