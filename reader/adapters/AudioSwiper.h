#pragma once
// What the three audio-jack reader adapters share: the hold on the audio reader
// session (opened, listened to, set to the adapter's link mode and volume when the
// adapter is made; let go in closeDevice), quiet defaults for the session's reports
// an adapter does not use, the plug reports, the chip-card parameter load and the
// print failure report.
#include "reader/adapters/CSwiper.h"
#include "reader/audio/CSwiperStateChangedListener.h"
#include "reader/audio/Vcom.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace reader {

class AudioSwiper : public CSwiper, public CSwiperStateChangedListener, public std::enable_shared_from_this<AudioSwiper> {
public:
  ~AudioSwiper() override;

  // Stops recording, stops listening to the session and closes it (unless another
  // adapter has taken the session meanwhile); the adapter then sends no more commands.
  void closeDevice() override;

  // The session's reports. The plug reports go to CSwiper; the rest do nothing unless
  // an adapter overrides them.
  void initComplete() override {}
  void desEncComplete(const std::string&) override {}
  void desDecComplete(const std::string&) override {}
  void tranPinComplete(const std::string&) override {}
  void onDevicePlugged() override { devicePlugged(); }
  void onDeviceUnPlugged() override { deviceUnPlugged(); }
  void onWaitingForDevice() override {}
  void onNoDeviceDetected() override {}
  void onWaitingForCardSwipe() override {}
  void onWaitingForCardSwipeForDoZadi() override {}
  void secondReturnDataFromDoZadi() override {}
  void onCardSwipeDetected() override {}
  void onDecodingStart() override {}
  void onICcardInput() override {}
  void onError(int, const std::string&) override {}
  void onDeviceReady() override {}
  void onInterrupted() override {}
  void onTimeout() override {}
  void onGetKsnCompleted(const std::string&) override {}
  void onGetKsnAndVersionCompleted(const std::vector<std::string>& ksnAndVersion) override;
  void onDecodeCompleted(const std::string&, const std::string&, const std::string&, int, int, int,
                         const std::string&, const std::string&, const std::string&, const std::string&,
                         const std::string&, const std::string&, const std::string&, int, const std::string&,
                         const std::string&, const std::string&) override {}
  void onDecodeDrror() override {}
  void dataArrive(const ResultRecord*, int) override {}
  void onMicInOut() override {}
  void emvOperationWaitiing() override {}
  void onDeviceKind(int) override {}
  void onLoadParam(const std::string&) override {}
  void onICResponse(int, const std::string&, const std::string&) override {}

protected:
  // Takes the session: opens it, listens to it, sets the link mode and the volume.
  AudioSwiper(vcom& session, int communicationMode, int volume);

  // The session while the adapter holds it; null after closeDevice.
  std::shared_ptr<vcom> session() const;
  // The session, which the adapter no longer holds (null when it held none).
  std::shared_ptr<vcom> letGoOfSession();
  // One exchange: StopRec, the command, StartRec. Returns the command's result; -1
  // when the session has been let go. A command that could not be sent although a
  // reader is plugged in (its builder refused the arguments, or its frame is too long
  // for the link) raises onError kErrorCommandNotSent: nothing went out, so no answer
  // and no time-out would ever end what was asked. Without a reader the session has
  // reported that itself.
  int exchange(const std::function<int(CommandSet&)>& command);

  // The chip-card parameter load: the key list (type 0), then the application list
  // (type 1), one entry per command with a time-out of 6 seconds, each next entry sent
  // from a background queue once the reader has answered the one before.
  void startParameterLoad();
  // An entry was answered: report the progress and send the next one.
  void parameterLoaded();
  // The command's time-out came: a parameter load under way is over (its page went
  // unanswered); the caller reports the time-out as its reader does.
  void parameterTimedOut();
  // A parameter load is under way.
  bool parameterLoading();

  // The chip card's answer to the issuer's data: a negative result is a refusal.
  void chipCardAnswered(int result);
  // The issuer's data and reply code to the chip card (read mode 4); at once
  // onICResponse when the last card was not a chip card.
  void sendIssuerData(const std::string& issuerData, const std::string& responseCode);
  // Sends the slip (two copies); a slip the session refused raises a print failure.
  bool printSlip(const std::vector<std::string>& lines);

  // Raises onError with a code and text for the user (the front end shows it).
  void fail(int code, const std::string& text);

private:
  void parameterStep();
  // Ends the parameter load; loadMutex_ is held.
  void endParameterLoad();
  void onBackground(std::function<void(AudioSwiper&)> step);

  mutable std::mutex sessionMutex_;
  std::shared_ptr<vcom> mvcom_;

  // The parameter load.
  std::mutex loadMutex_;
  std::vector<std::string> keyList_;
  std::vector<std::string> aidList_;
  int uploadParametersType_ = 0;
  int uploadTotalCount_ = 0;
  int currentCount_ = 0;
  bool loading_ = false;
};

}  // namespace reader
