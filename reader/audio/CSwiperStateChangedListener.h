#pragma once
// What the audio reader session reports to its one listener, the audio reader adapter.
// Operations the session declares for the adapters but never raises are kept, so an
// adapter written against the whole interface compiles unchanged.
#include "reader/replies/ResultRecord.h"

#include <string>
#include <vector>

namespace reader {

class CSwiperStateChangedListener {
public:
  virtual ~CSwiperStateChangedListener() = default;

  virtual void initComplete() = 0;
  virtual void desEncComplete(const std::string& hex) = 0;
  virtual void desDecComplete(const std::string& hex) = 0;
  virtual void tranPinComplete(const std::string& hex) = 0;
  virtual void onDevicePlugged() = 0;
  virtual void onDeviceUnPlugged() = 0;
  virtual void onWaitingForDevice() = 0;
  virtual void onNoDeviceDetected() = 0;
  virtual void onWaitingForCardSwipe() = 0;
  virtual void onWaitingForCardSwipeForDoZadi() = 0;
  virtual void secondReturnDataFromDoZadi() = 0;
  virtual void onCardSwipeDetected() = 0;
  virtual void onDecodingStart() = 0;
  virtual void onICcardInput() = 0;
  virtual void onError(int code, const std::string& errorMessage) = 0;
  virtual void onDeviceReady() = 0;
  virtual void onInterrupted() = 0;
  virtual void onTimeout() = 0;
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
  virtual void onDecodeDrror() = 0;
  // record is null when no reply came (status -3), no reader is plugged in (-2) or the
  // print packer refused a slip (-4).
  virtual void dataArrive(const ResultRecord* record, int status) = 0;
  virtual void onMicInOut() = 0;
  virtual void emvOperationWaitiing() = 0;
  virtual void onDeviceKind(int kind) = 0;
  virtual void onLoadParam(const std::string& hex) = 0;
  virtual void onICResponse(int result, const std::string& resScript, const std::string& data) = 0;
  // Optional: the built-in CA public keys are loaded.
  virtual void didfinishICUpdate() {}
};

}  // namespace reader
