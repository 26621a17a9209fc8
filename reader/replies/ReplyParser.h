#pragma once
// Parses every reply of the audio-jack card reader into the fixed result record and
// returns a parse result (reader/ReaderResult.h). Some replies it reports to the
// session's listener itself, on the main thread; it also moves a multi-packet print job
// on and continues the built-in CA key load.
// A reply is the whole frame: 'm', the frame length, 00, main code, sub code, status,
// the 16-bit data length and the data. A reply too short for its header, longer than the
// record's copy, or whose lengths claim more than it holds is rejected with
// kParseMalformed: the record then keeps only the raw reply, the codes and the status,
// and nothing is reported.
#include "reader/ByteCursor.h"
#include "reader/commands/CommandSet.h"
#include "reader/replies/ReplyFrame.h"
#include "reader/replies/ResultRecord.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace reader {

class CSwiperStateChangedListener;

// The session's link settings that decide how a reply is read.
struct LinkModes {
  int sendMode = 0;           // 0: the 1000 bit/s transmitter, 1: the FSK transmitter
  int communicationMode = 0;  // 0 to 3
  bool fourK = false;         // both directions on the 4000 bit/s modem
  int customer = 0;           // the customer code
};

// The 16 card-data texts of a card read, in the order the session reports them.
using CardDataList = std::array<std::string, 16>;

class ReplyParser final {
public:
  // Both are the session's and outlive the parser.
  ReplyParser(CommandSet& commands, const LinkModes& modes);

  int parseResult(Bytes reply, ResultRecord& res);

  // The reply ends its exchange: the session stops recording.
  std::function<void()> onStopRecording;
  // The command the parser has just sent gets no answer (the last print packet): the
  // session stops its time-out.
  std::function<void()> onNoAnswerExpected;

private:
  using Reply = ReplyFrame;

  // Diagnostic lines, written only while the session's debug switch is on, card secrets
  // masked (ReaderLog.h).
  void log(const std::string& line) const;
  void logField(std::string_view label, Bytes value) const;
  std::string logValue(std::string_view label, Bytes value) const;

  int dispatch(const Reply& reply, ResultRecord& res);
  int identification(const Reply& reply, ResultRecord& res);
  int trackPlaintext(const Reply& reply, ResultRecord& res);
  int printAcknowledgement(const Reply& reply);
  int macAnswer(const Reply& reply, ResultRecord& res);
  int controlOperation(const Reply& reply, ResultRecord& res);
  int terminalIdentification(const Reply& reply, ResultRecord& res);
  int parameterLoad(const Reply& reply, ResultRecord& res);
  int issuerData(const Reply& reply, ResultRecord& res);
  // Card reads (CardReadReplies.cpp).
  int swipeCardRead(const Reply& reply, ResultRecord& res);
  int cardReadModeTwo(const Reply& reply, ResultRecord& res);
  int cardReadModeOne(const Reply& reply, ResultRecord& res);

  // Writes the MAC answer under "mac_Value" into "mac.plist" in the documents folder
  // (only while the session's debug switch is on).
  void keepMacAnswer(const std::string& macHex);
  void stopRecording();
  // Runs a listener call on the main thread, waiting for it or not.
  void report(bool wait, std::function<void(CSwiperStateChangedListener&)> call);

  // The session's reporting operations.
  void calldeInitComplete();
  void calledEncComplete(const std::string& hex);
  void calledDecComplete(const std::string& hex);
  void calledTranPinComplete(const std::string& hex);
  void calldelegateksn(const std::string& ksn);
  void calldelegateksnAndVersion(const std::vector<std::string>& list);
  void calldelegateKind(int kind);
  void calldelegateParam(const std::string& hex);
  void calldelegateIcReturnData(const std::array<std::string, 3>& list, bool wait);
  void calldelegateUser();
  void calldelegateICCompleted(const CardDataList& list);

  CommandSet& commands_;
  const LinkModes& modes_;
};

}  // namespace reader
