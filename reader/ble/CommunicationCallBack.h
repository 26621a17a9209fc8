#pragma once
// What the Bluetooth LE reader session reports to its client, the Bluetooth reader
// adapter: replies and their failures (CommunicationCallBack) and the readers a search
// finds (DeviceSearchListener). The session holds its client weakly.
#include "reader/replies/ResultRecord.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class RemotePeripheral;
}

namespace reader {

class CommunicationCallBack {
public:
  virtual ~CommunicationCallBack() = default;

  virtual void onWaitingForCardSwipe() = 0;
  virtual void emvOperationWaitiing() = 0;
  virtual void onWaitingForCardPin() = 0;
  virtual void onICResponse(int result, const std::string& resScript, const std::string& data) = 0;
  virtual void onLoadParam(const std::string& hex) = 0;
  virtual void onDeviceKind(int kind) = 0;
  // record is null when no reply came (status -3) or the print packer refused a slip (-4).
  virtual void dataArrive(const ResultRecord* record, int status) = 0;
  virtual void onTimeout() = 0;
  virtual void onError(int code, const std::string& message) = 0;
  virtual void closeOk() = 0;
  virtual void onGetKsnCompleted(const std::string& ksn) = 0;
  // The KSN text and the version text.
  virtual void onGetKsnAndVersionCompleted(const std::vector<std::string>& ksnAndVersion) = 0;
  virtual void onDecodeCompleted(const std::string& formatId, const std::string& ksn, const std::string& encTracks,
                                 int track1Length, int track2Length, int track3Length,
                                 const std::string& randomNumber, const std::string& cardNumber,
                                 const std::string& pan, const std::string& expiryDate,
                                 const std::string& cardHolderName, const std::string& mac,
                                 const std::string& vexlaReadBuf, int cardType, const std::string& cardserial,
                                 const std::string& emvDataInfo, const std::string& cvmData) = 0;
  // Optional: the built-in CA public keys are loaded.
  virtual void didfinishICUpdate() {}
};

class DeviceSearchListener {
public:
  virtual ~DeviceSearchListener() = default;
  virtual void discoverOneDevice(const std::shared_ptr<kit::RemotePeripheral>& peripheral) = 0;
  virtual void discoverComplete() = 0;
  // Optional: the reader's identifier -> its advertised name, and "mainKey" -> the identifier.
  virtual void discoverBLeDevice(const std::map<std::string, std::string>& device) { (void)device; }
};

}  // namespace reader
