// The reply parser on a chip-card read in communication mode 2: the whole reply is
// parsed into the result record and the 16 card-data texts are handed to the listener.
#include "reader/HexText.h"
#include "reader/ReaderResult.h"
#include "reader/audio/CSwiperStateChangedListener.h"
#include "reader/replies/ReplyParser.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace reader;

// Builds one chip-card reply frame in memory and times how fast the parser turns it into a result
// record and reports it to a listener. The sink and the listener stand at the two ends: commands
// go nowhere, and the listener only adds up text lengths. The frame, parser and record are set up
// once, and one checked parse runs before the timed loop, which then repeats the same call.
class NullSink final : public CommandSink {
public:
  int send(const CommandRecord&) override { return 0; }
};

// Keeps only what it is told about the card so the work cannot be optimised away.
class CardListener final : public CSwiperStateChangedListener {
public:
  void initComplete() override {}
  void desEncComplete(const std::string&) override {}
  void desDecComplete(const std::string&) override {}
  void tranPinComplete(const std::string&) override {}
  void onDevicePlugged() override {}
  void onDeviceUnPlugged() override {}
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
  void onGetKsnAndVersionCompleted(const std::vector<std::string>&) override {}
  void onDecodeCompleted(const std::string&, const std::string&, const std::string& encTracks, int, int, int,
                         const std::string&, const std::string& cardNumber, const std::string&, const std::string&,
                         const std::string&, const std::string&, const std::string&, int, const std::string&,
                         const std::string& emvDataInfo, const std::string&) override {
    // Taking the sizes reads three of the delivered texts without copying them, so the listener
    // adds little to the measured time.
    seen += encTracks.size() + cardNumber.size() + emvDataInfo.size();
  }
  void onDecodeDrror() override {}
  void dataArrive(const ResultRecord*, int) override {}
  void onMicInOut() override {}
  void emvOperationWaitiing() override {}
  void onDeviceKind(int) override {}
  void onLoadParam(const std::string&) override {}
  void onICResponse(int, const std::string&, const std::string&) override {}

  std::size_t seen = 0;
};

std::vector<std::uint8_t> chipCardRead() {
  // Each length byte must match the hex that follows it: 0x40 is 64 bytes, hence 128 characters
  // below. The pieces total 232 bytes.
  std::string data = "a2000002" "01" "40";            // flags, chip card, a 64-byte card block
  data += std::string(128, 'c');                       // enciphered card data
  data += "08" "1122334455667788";                     // random number
  data += "25" "26" "00";                              // track lengths
  data += "32363132";                                  // expiry date
  data += "13" "36323235383830303031323334353637383930";  // card number, 19 digits
  data += "00" "01" "420300" "0064" + std::string(200, '9');  // sequence number, CVM, 100 bytes of EMV data
  data += "0a" "ffff9876543210e00001";                 // KSN
  data += "0102030405060708";                          // MAC
  auto bytes = bytesFromHex(data).value();
  // The 6 counts the four bytes 00 02 A0 00 and the two-byte data length, so 232 data bytes give
  // 238, sent as 00 EE. The mark, this length field and the check byte are not counted.
  std::size_t content = 6 + bytes.size();
  std::vector<std::uint8_t> frame{'m', static_cast<std::uint8_t>(content >> 8), static_cast<std::uint8_t>(content),
                                  0x00, 0x02, 0xA0, 0x00, static_cast<std::uint8_t>(bytes.size() >> 8),
                                  static_cast<std::uint8_t>(bytes.size())};
  for (auto b : bytes) frame.push_back(b);
  // The check byte is the XOR of all bytes before it, the mark included, so it must be computed
  // last. The finished frame is 242 bytes.
  std::uint8_t check = 0;
  for (auto b : frame) check ^= b;
  frame.push_back(check);
  return frame;
}

void BM_ParseChipCardRead(benchmark::State& state) {
  NullSink sink;
  CardListener listener;
  CommandSet commands(sink);
  // The parser is given only the command set and the modes, so the listener has to be registered
  // here for the card texts to reach it.
  commands.setEventListener(&listener);
  LinkModes modes;
  modes.communicationMode = 2;
  ReplyParser parser(commands, modes);
  auto record = std::make_unique<ResultRecord>();
  const auto reply = chipCardRead();
  // Stops the run unless the reply parses through to delivery; otherwise the loop, which does not
  // check its result, could time an early rejection.
  if (parser.parseResult(reply, *record) != kParseCardDataDelivered) std::abort();
  for (auto _ : state) {
    int result = parser.parseResult(reply, *record);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(record->data55Len);
  }
  benchmark::DoNotOptimize(listener.seen);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_ParseChipCardRead);

}  // namespace
