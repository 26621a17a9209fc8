/*
 * Reader code under test is driven through two interfaces, and the test then inspects public
 * vectors. Outgoing commands land in RecordingSink, whose latest record can be read as hex;
 * incoming reports land in RecordingListener as one text line per call, in arrival order. Payloads
 * too wide for a line go to decoded and records beside it. Nothing here empties these vectors, so
 * a fake reused over several steps keeps adding to them unless the test clears it.
 */
#pragma once
// Fakes for the reader's command and reply tests: a sink that keeps every record sent
// and a listener that writes down every call it receives.
#include "reader/HexText.h"
#include "reader/audio/CSwiperStateChangedListener.h"
#include "reader/commands/CommandSink.h"

#include <ostream>
#include <string>
#include <vector>

namespace reader::testing {

// Lets tests write spaced hex: "6d 00 0e" becomes "6d000e" before conversion. Only the space
// character is dropped; a tab or line break would still reach bytesFromHex.
inline std::vector<std::uint8_t> hexBytes(std::string_view hex) {
  std::string digits;
  for (char c : hex)
    if (c != ' ') digits.push_back(c);
  return bytesFromHex(digits).value();
}

class RecordingSink final : public CommandSink {
public:
  int send(const CommandRecord& record) override {
    // Stored before result is returned, so a test that makes send report a failure still finds the
    // record here.
    records.push_back(record);
    return result;
  }
  // The empty check comes first because back() on an empty vector is undefined.
  std::string lastHex() const { return records.empty() ? std::string() : records.back().hexText(); }

  std::vector<CommandRecord> records;
  // Set this before the call under test to choose what send returns; it stays in force until
  // changed.
  int result = 0;
};

// Filled by position in onDecodeCompleted, so the field order must follow that argument list. Most
// neighbours are strings, and swapping two of them would still compile.
struct DecodeCall {
  std::string formatId, ksn, encTracks;
  int track1Length = 0, track2Length = 0, track3Length = 0;
  std::string randomNumber, cardNumber, pan, expiryDate, cardHolderName, mac, readBuf;
  int cardType = 0;
  std::string cardserial, emvDataInfo, cvmData;

  // Compares every field, so a new one joins the comparison by itself but has to be added to
  // PrintTo by hand.
  bool operator==(const DecodeCall&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in DecodeCall's namespace;
// otherwise a failed comparison would no longer print these labelled fields.
inline void PrintTo(const DecodeCall& d, std::ostream* os) {
  *os << "{" << d.formatId << " ksn=" << d.ksn << " enc=" << d.encTracks << " tracks=" << d.track1Length << ","
      << d.track2Length << "," << d.track3Length << " rand=" << d.randomNumber << " card=" << d.cardNumber
      << " pan=" << d.pan << " exp=" << d.expiryDate << " name=" << d.cardHolderName << " mac=" << d.mac
      << " buf=" << d.readBuf << " type=" << d.cardType << " serial=" << d.cardserial << " emv=" << d.emvDataInfo
      << " cvm=" << d.cvmData << "}";
}

// Arguments are joined by single spaces and tests match the whole text, so an empty argument still
// leaves its space: onLoadParam("") is kept as "onLoadParam ".
class RecordingListener final : public CSwiperStateChangedListener {
public:
  void initComplete() override { calls.push_back("initComplete"); }
  void desEncComplete(const std::string& hex) override { calls.push_back("desEncComplete " + hex); }
  void desDecComplete(const std::string& hex) override { calls.push_back("desDecComplete " + hex); }
  void tranPinComplete(const std::string& hex) override { calls.push_back("tranPinComplete " + hex); }
  void onDevicePlugged() override { calls.push_back("onDevicePlugged"); }
  void onDeviceUnPlugged() override { calls.push_back("onDeviceUnPlugged"); }
  void onWaitingForDevice() override { calls.push_back("onWaitingForDevice"); }
  void onNoDeviceDetected() override { calls.push_back("onNoDeviceDetected"); }
  void onWaitingForCardSwipe() override { calls.push_back("onWaitingForCardSwipe"); }
  void onWaitingForCardSwipeForDoZadi() override { calls.push_back("onWaitingForCardSwipeForDoZadi"); }
  void secondReturnDataFromDoZadi() override { calls.push_back("secondReturnDataFromDoZadi"); }
  void onCardSwipeDetected() override { calls.push_back("onCardSwipeDetected"); }
  void onDecodingStart() override { calls.push_back("onDecodingStart"); }
  void onICcardInput() override { calls.push_back("onICcardInput"); }
  void onError(int code, const std::string& message) override {
    calls.push_back("onError " + std::to_string(code) + " " + message);
  }
  void onDeviceReady() override { calls.push_back("onDeviceReady"); }
  void onInterrupted() override { calls.push_back("onInterrupted"); }
  void onTimeout() override { calls.push_back("onTimeout"); }
  void onGetKsnCompleted(const std::string& ksn) override { calls.push_back("onGetKsnCompleted " + ksn); }
  // A list of "A" and "B" becomes "onGetKsnAndVersionCompleted A B"; an empty list leaves the bare
  // name.
  void onGetKsnAndVersionCompleted(const std::vector<std::string>& list) override {
    std::string call = "onGetKsnAndVersionCompleted";
    for (const auto& item : list) call += " " + item;
    calls.push_back(call);
  }
  void onDecodeCompleted(const std::string& formatId, const std::string& ksn, const std::string& encTracks,
                         int track1Length, int track2Length, int track3Length, const std::string& randomNumber,
                         const std::string& cardNumber, const std::string& pan, const std::string& expiryDate,
                         const std::string& cardHolderName, const std::string& mac, const std::string& readBuf,
                         int cardType, const std::string& cardserial, const std::string& emvDataInfo,
                         const std::string& cvmData) override {
    // Only the name goes into calls; the arguments go to decoded, where the nth entry belongs to
    // the nth "onDecodeCompleted".
    calls.push_back("onDecodeCompleted");
    decoded.push_back({formatId, ksn, encTracks, track1Length, track2Length, track3Length, randomNumber, cardNumber,
                       pan, expiryDate, cardHolderName, mac, readBuf, cardType, cardserial, emvDataInfo, cvmData});
  }
  void onDecodeDrror() override { calls.push_back("onDecodeDrror"); }
  void dataArrive(const ResultRecord* record, int status) override {
    // A null record with status 2 reads "dataArrive none 2" and adds nothing to records, so
    // records can be shorter than the number of dataArrive lines.
    calls.push_back(std::string("dataArrive ") + (record ? "record " : "none ") + std::to_string(status));
    if (record) records.push_back(*record);
  }
  void onMicInOut() override { calls.push_back("onMicInOut"); }
  void emvOperationWaitiing() override { calls.push_back("EmvOperationWaitiing"); }
  void onDeviceKind(int kind) override { calls.push_back("onDeviceKind " + std::to_string(kind)); }
  void onLoadParam(const std::string& hex) override { calls.push_back("onLoadParam " + hex); }
  void onICResponse(int result, const std::string& script, const std::string& data) override {
    calls.push_back("onICResponse " + std::to_string(result) + " " + script + " " + data);
  }
  void didfinishICUpdate() override { calls.push_back("didfinishICUpdate"); }

  std::vector<std::string> calls;
  std::vector<DecodeCall> decoded;
  std::vector<ResultRecord> records;  // copies of the records dataArrive was given
};

}  // namespace reader::testing
