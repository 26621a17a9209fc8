#pragma once
// The audio-jack card reader session. It owns the application's use of the audio
// session (category, activation, route changes), one player and one recorder, the
// transmitters of the link, the command set and the reply parser. It picks the link by
// communication mode, sends one command at a time under a one-shot time-out, hands
// every reply to the parser and reports to its one listener, the audio reader adapter.
//
// Use (on the main thread): setEventListener, setCommmunicatinMode, setVloumn, open;
// then for each exchange StopRec, a builder of commands() (or playCmd), StartRec; the
// exchange ends with a report: a reply, its time-out, or a route change.
//
// Where reports arrive: the parser's own reports on the main thread; the receive path's
// on the recorder's input queue; a time-out's dataArrive on the session's timer queue
// (its other time-out reports on the main thread, waited for); route changes on the
// audio session's queue; the refusals of playCmd and StartRec on the caller's thread.
// Every time-out runs on the kit's clock.
#include "kit/core/DispatchQueue.h"
#include "kit/core/Time.h"
#include "kit/core/Timer.h"
#include "kit/media/AudioSession.h"
#include "reader/ByteCursor.h"
#include "reader/audio/AQPlayer.h"
#include "reader/audio/AQRecorder.h"
#include "reader/commands/CommandSet.h"
#include "reader/replies/ReplyParser.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace reader {

class CSwiperStateChangedListener;
class fskencode;
class Modem1000;
class zidiz_4k;

class vcom final : public CommandSink, public std::enable_shared_from_this<vcom> {
public:
  // Takes the audio session for the reader: sets its category to play-and-record and
  // activates it (failures are logged; the session is made anyway). Needs a Runtime.
  static std::shared_ptr<vcom> create(std::shared_ptr<kit::AudioSession> audio);
  ~vcom() override;
  vcom(const vcom&) = delete;
  vcom& operator=(const vcom&) = delete;

  // The listener; not owned. Clear it before it goes.
  void setEventListener(CSwiperStateChangedListener* listener) { commands_.setEventListener(listener); }
  CSwiperStateChangedListener* eventListener() const { return commands_.eventListener(); }
  // Non-zero: diagnostic lines on the error console.
  void setDebug(int on) {
    zidizLog_ = on;
    commands_.setDebug(on != 0);
  }
  void setCustomer(int code) { modes_.customer = code; }
  std::string GetSDKVerson() const { return "doveve sdk ver 5.10 2015-02-09"; }

  // Starts listening for route changes and tells the listener whether a reader is
  // plugged in (onDevicePlugged / onDeviceUnPlugged).
  void open();
  // Stops recording and listening for route changes; deactivates the audio session.
  void close();
  // An adapter's hold on the session, taken and let go as one step each, so that an
  // adapter letting go from another thread never closes the session under the adapter
  // that has just taken it: openFor opens the session and makes the listener its own;
  // closeFor clears the listener and closes the session, only while it is still that
  // listener's (false, and nothing done, otherwise).
  void openFor(CSwiperStateChangedListener* listener);
  bool closeFor(CSwiperStateChangedListener* listener);
  // 1 when the audio route is a headset with microphone ("HeadsetInOut"), else 0.
  int hasHeadset() const;
  // Output volume in percent.
  void setVloumn(int volume);
  float getVloumn() const;

  // Modes 0 to 3 (see the table in the .cpp); another value is kept and changes nothing.
  void setCommmunicatinMode(int mode);
  int getCommunicationMode() const { return modes_.communicationMode; }
  void setMode(int sendMode, int recvMode);
  int getSendMode() const { return modes_.sendMode; }
  int getRecvMode() const { return recorder_->mode(); }
  // Both directions on the 4000 bit/s modem; switching it on sets both modes to 0.
  void setF2F4k(bool on);
  bool f2f4k() const { return modes_.fourK; }
  // Kept; nothing depends on it.
  void setMac(bool on) { mac_ = on; }

  // The command builders; they send through this session.
  CommandSet& commands() { return commands_; }

  // Sends one command record given as hexadecimal text: frames and plays it on the
  // link of the mode and starts its time-out (the record's fourth byte, in seconds).
  // Returns 0; -1 when no reader is plugged in (reported to the listener); kLinkTooLong
  // when the frame is too long for the link (nothing is sent).
  int playCmd(std::string_view recordHex);
  int send(const CommandRecord& record) override { return playCmd(record.hexText()); }

  // Starts recording when a reader is plugged in; otherwise reports -2.
  void StartRec();
  // Stops recording. Called while this thread hands a reply up (the parser, or the
  // listener's dataArrive on the input thread), it ends the recording the reply was
  // heard on and nothing later: the next command may already be recording its answer,
  // started from the main thread or a background queue while the reply was reported.
  // Called anywhere else, it ends the current recording.
  void StopRec();
  void stopRecord() { StopRec(); }
  void stopPlayQueue();
  void pausePlayQueue();
  // Plays a copy of the samples at the link's playback rate.
  void playVocBuf(std::span<const std::int16_t> samples);
  void MicIn();
  void MicOut();
  bool micIn() const;

  // The last reply frame the receive path handed over.
  std::vector<std::uint8_t> retdata() const;
  int retdatalen() const;
  // The bytes as lower-case hexadecimal text; HexPrint computes the same and drops it.
  static std::string HexValue(Bytes bytes);
  static void HexPrint(Bytes bytes);
  // From the last reply: the KSN (bytes 9 to 16) and the hardware serial number (bytes
  // 17 to 26). False, and nothing copied, when the reply is too short to hold them.
  bool GetExtKsnRetData(std::array<std::uint8_t, 8>& ksn, std::array<std::uint8_t, 10>& hardNo) const;
  // The last reply as hexadecimal text, as long as the 1000 bit/s receiver's last frame.
  std::string GetKsnRetData() const;
  // Clears the first 25 bytes of the last reply (as many as it has) and returns it.
  std::vector<std::uint8_t> SetNullToRetData();
  // An interruption of the audio session has begun since the session was made.
  bool interruptionBegan() const;
  int ParseResult(Bytes reply, ResultRecord& res) { return parser_.parseResult(reply, res); }

  // The recorder of the link, for inspection.
  const icAqRecorder::AQRecorder& recorder() const { return *recorder_; }

private:
  explicit vcom(std::shared_ptr<kit::AudioSession> audio);
  void init();
  void trace(const std::string& line) const;
  // Listens for route changes and activates the audio session; true when a reader is
  // plugged in (the mic-in flag is then set). Reports nothing.
  bool openRoutes();
  static void reportPlugState(bool plugged, CSwiperStateChangedListener* listener);
  // The audio session's interruption listener: records that an interruption began.
  void threadStateBeginInterruption();

  // Route changes, on the audio session's queue.
  void routeChanged(const kit::RouteChange& change);

  // The command's time-out: armed and dropped on the main thread, acted on on the
  // timer queue. A command is open from playCmd until a reply or its time-out closes it.
  void armCommandTimer(std::uint64_t command, kit::Duration timeout);
  void commandTimerFired(std::uint64_t command);
  void updateStatus1(std::uint64_t command);
  void stopCommandTimer();
  // A reply has come for the open command: it ends the command's time-out, unless the
  // reply says the chip card is being read, which starts the time-out again.
  void replyHeard(Bytes frame);
  void onMain(std::function<void()> task);
  void reportOnMain(std::function<void(CSwiperStateChangedListener&)> call);

  // The receive path, on the input queue's thread.
  void replyReceived(icAqRecorder::Receiver receiver, Bytes frame, icAqRecorder::AQRecorder::Recording recording);
  void fourKReply(Bytes frame);
  void fskReply(Bytes frame);
  void thousandReply(Bytes frame);
  void setRetdata(Bytes frame);

  const std::shared_ptr<kit::AudioSession> audio_;
  const std::shared_ptr<kit::DispatchQueue> playQueue_;
  const std::shared_ptr<kit::DispatchQueue> timerQueue_;
  const std::shared_ptr<icAQPlayer::AQPlayer> player_ = icAQPlayer::AQPlayer::create();
  const std::shared_ptr<icAqRecorder::AQRecorder> recorder_ = icAqRecorder::AQRecorder::create();

  LinkModes modes_;
  CommandSet commands_{*this};
  ReplyParser parser_{commands_, modes_};
  std::atomic<int> zidizLog_ = 0;
  std::atomic<bool> mac_ = true;

  // The transmitters, used by one command at a time.
  std::mutex transmitting_;
  std::unique_ptr<zidiz_4k> fourKTransmitter_;
  std::unique_ptr<fskencode> fskTransmitter_;
  std::unique_ptr<Modem1000> thousandTransmitter_;

  std::mutex holdMutex_;  // openFor and closeFor, one at a time
  mutable std::mutex mutex_;
  bool micIn_ = false;
  int routeChanges_ = 0;
  bool interruptionBegan_ = false;
  std::uint64_t command_ = 0;  // the last command sent
  bool commandOpen_ = false;   // it still waits for a reply or its time-out
  kit::Duration commandTimeout_{};  // its time-out
  std::vector<std::uint8_t> retdata_;

  // Opened and closed under holdMutex_ (an adapter may let go from a background queue).
  bool listening_ = false;  // this session's route-change listener is registered
  // Main thread only.
  std::shared_ptr<kit::Timer> itTimer_;
  std::uint64_t timerCommand_ = 0;
};

}  // namespace reader
