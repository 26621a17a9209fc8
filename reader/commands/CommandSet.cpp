/*
 * Turns each request into a record through the layout functions and passes it to the sink by way
 * of send(). Some requests first note in state_ what is needed to read the answer: the expected
 * MAC, the chip-card mode and control bytes, or the print packets. Where such a note depends on
 * the record, it is made only once the record was built. The result is -1 when nothing could be
 * laid out, otherwise what the sink returns. Printing and key loading span several commands, and a
 * call here sends at most one of them.
 */
#include "reader/commands/CommandSet.h"

#include "reader/ReaderLog.h"

#include "kit/core/Log.h"
#include "kit/core/Runtime.h"
#include "reader/ReaderResult.h"
#include "reader/audio/CSwiperStateChangedListener.h"
#include "reader/commands/Gb18030.h"

#include <algorithm>

namespace reader {

namespace {

constexpr std::size_t kMaxPrintLineBytes = 200;
// A block is closed once it grows past this size, so it is a threshold and not the largest size of
// a packet.
constexpr std::size_t kPrintBlockBytes = 200;
constexpr std::size_t kMaxSlipTextBytes = 1500;
// A print packet carries its number and the packet count in four bits each.
constexpr std::size_t kMaxPrintPackets = 15;

}  // namespace

// The built-in CA public keys come from the application's resources, checked on loading.
CommandSet::CommandSet(CommandSink& sink) : sink_(sink) {
  // Without a Runtime there is no bundle to read from and no keys are loaded here;
  // publickeyRepair() then has no page to send.
  if (kit::Runtime::exists()) caKeys_ = builtInCaPublicKeys(kit::Runtime::current().bundle());
}

// Masked: the builders' lines carry whole records, with card data, PIN blocks and keys.
void CommandSet::trace(const std::string& line) const { readerLog(debug_, line); }

// The single way to the sink for the requests in this class. An empty record returns -1 before
// state_ is touched, so a refused command does not disturb the note about a KSN request still in
// flight.
int CommandSet::send(const layout::Record& record, bool ksnRequest) {
  if (!record) return -1;
  // A KSN request's time-out is told as the reader's silence; once another command is
  // in flight, its own time-out is told as its own.
  state_.pendingKsn = ksnRequest;
  if (debug_) {
    // The record's text with its head (codes, time-out and data length) and its data
    // masked: the data of a PIN, MAC, key or card command is a card secret.
    std::string text = record->hexText();
    // Twelve characters are the six header bytes, two digits each. Everything behind them is data
    // and is masked.
    for (std::size_t i = 12; i < text.size(); ++i) text[i] = '*';
    trace(text);
  }
  return sink_.send(*record);
}

// The state is started over before the send, because send() then sets pendingKsn for this request.
int CommandSet::Request_GetKsn() {
  state_.startOver();
  return send(layout::plain(0x02, 0x00, 3), true);
}

// Sends the same codes as Request_GetKsn, but with a time-out of 0 and without marking a KSN
// request, so its time-out is not told as the reader's silence.
int CommandSet::f2f_getksn() {
  state_.startOver();
  return send(layout::plain(0x02, 0x00, 0));
}

int CommandSet::Request_GetExtKsn() {
  state_.startOver();
  return send(layout::plain(0x02, 0x80, 4));
}
// The count travels as a single data byte, so only its low 8 bits reach the reader.
int CommandSet::Request_GetRandom(int count) { return send(layout::byteList(0x02, 0x02, 4, {count})); }
int CommandSet::Request_VT() { return send(layout::plain(0x02, 0x12, 4)); }
int CommandSet::Request_InitApp() { return send(layout::plain(0x02, 0x21, 8)); }
int CommandSet::Request_GetCardNo(int timeout) { return send(layout::plain(0x03, 0x00, timeout)); }
int CommandSet::request_cardNo() { return send(layout::plain(0x03, 0x00, 64)); }
int CommandSet::Request_GetTrackPlaintext(int timeout) { return send(layout::plain(0x03, 0x01, timeout)); }
int CommandSet::request_TrackExpress() { return send(layout::plain(0x03, 0x01, 4)); }
int CommandSet::Request_Exit() { return send(layout::plain(0x09, 0x07, 4)); }
int CommandSet::Request_BatLevel() { return send(layout::plain(0x09, 0x08, 4)); }
int CommandSet::Request_ReTrans() { return send(layout::plain(0x09, 0x09, 4)); }
int CommandSet::getTerminalType() { return send(layout::plain(0x09, 0x1B, 3)); }
int CommandSet::Request_GetDateTime() { return send(layout::plain(0x09, 0x32, 5)); }
int CommandSet::Request_GetDataFromDevice(int index) { return send(layout::byteList(0x09, 0x34, 16, {index})); }
// Puts one byte per index into a single command, in the order given; a list of one index gives the
// same record as Request_GetDataFromDevice.
int CommandSet::Request_GetDataFromDevice1(const std::vector<int>& indexes) {
  return send(layout::byteList(0x09, 0x34, 16, indexes));
}
int CommandSet::Request_FlowNumber() { return send(layout::plain(0x09, 0x35, 5)); }
int CommandSet::Request_PrtState() { return send(layout::plain(0x0B, 0x00, 4)); }

int CommandSet::display(std::string_view text, int seconds) { return send(layout::display(text, seconds)); }

int CommandSet::Request_GetDes(int mode, int keyIndex, Bytes random, int time) {
  return send(layout::getDes(mode, keyIndex, random, time));
}

int CommandSet::Request_GetPin(int mode, int keyIndex, Bytes cash, Bytes random, Bytes panData, int time) {
  return send(layout::getPin(mode, keyIndex, cash, random, panData, time));
}

int CommandSet::Request_GetMac(int mode, int keyIndex, Bytes random, Bytes data) {
  // Forgets the MAC of an earlier check, so that this command's answer is not compared with it.
  // This happens even if the record is then refused.
  state_.expectedMac = {};
  return send(layout::getMac(mode, keyIndex, random, data));
}

int CommandSet::Request_GetMac1(int mode, int keyIndex, Bytes random, Bytes otherData, Bytes data) {
  state_.expectedMac = {};
  return send(layout::getMac1(mode, keyIndex, random, otherData, data, 6));
}

int CommandSet::Request_GetMac2(bool raw, int mode, int keyIndex, Bytes random, Bytes otherData, Bytes data) {
  state_.expectedMac = {};
  return send(layout::getMac2(raw, mode, keyIndex, random, otherData, data));
}

// The expected MAC is gathered in a local first, since checkMac leaves it unset when data is 11
// bytes or shorter or the record is refused. In both cases the state ends up cleared.
int CommandSet::Request_CheckMac(int mode, int keyIndex, Bytes random, Bytes data) {
  layout::ExpectedMac expected;
  auto record = layout::checkMac(mode, keyIndex, random, data, expected);
  // The answer is checked against this command's MAC, or against none when its data
  // carries none: never against an earlier command's.
  state_.expectedMac = {};
  if (expected) std::copy(expected->begin(), expected->end(), state_.expectedMac.begin());
  return send(record);
}

int CommandSet::Request_CheckMac2(int mode, int keyIndex, Bytes random, Bytes data, Bytes mac) {
  // The MAC to check travels inside the command, so there is none to keep for the answer.
  state_.expectedMac = {};
  return send(layout::checkMac2(mode, keyIndex, random, data, mac));
}

int CommandSet::Request_CheckMacEx(int mode, int keyIndex, Bytes random, Bytes data, Bytes mac) {
  state_.expectedMac = {};
  return send(layout::checkMacEx(mode, keyIndex, random, data, mac));
}

int CommandSet::get_Userinput(int mode, int timeout, int min, int max, int keyindex, Bytes random, Bytes title) {
  return send(layout::userInput(mode, timeout, min, max, keyindex, random, title));
}

int CommandSet::Request_ExtCtrlConOper(int mode, int pinKeyIndex, int desKeyIndex, int macKeyIndex, int ctrlMode,
                                       Bytes random, Bytes cash, Bytes appendData, int time) {
  auto record = layout::extCtrlConOper(mode, pinKeyIndex, desKeyIndex, macKeyIndex, ctrlMode, random, cash,
                                       appendData, time);
  // Keeps the mode as it was sent, in its low 8 bits: 0x101 goes out as 01 and is kept as 1. A
  // refused record leaves the earlier mode in place.
  if (record) state_.extCtrlMode = mode & 0xFF;
  return send(record);
}

int CommandSet::Request_ConOper(int mode, Bytes random, Bytes cash, Bytes appendData, int time) {
  return send(layout::conOper(0x08, mode, random, cash, appendData, time));
}

// Same fields as Request_ConOper; only the sub code differs, 88 instead of 08.
int CommandSet::Request_ExtConOper(int mode, Bytes random, Bytes cash, Bytes appendData, int time) {
  return send(layout::conOper(0x88, mode, random, cash, appendData, time));
}

int CommandSet::startDetector(int mode, Bytes random, Bytes data, int time) {
  return swipe(layout::swipe(mode, random, data, time));
}

// Builds the same record as startDetector; only the parameter order differs, with the time-out
// second instead of last.
int CommandSet::f2f_getMiWenCiKa(int mode, int timeout, Bytes rand, Bytes fjData) {
  return swipe(layout::swipe(mode, rand, fjData, timeout));
}

int CommandSet::swipe(const layout::Record& record) {
  // The swipe command carries no control bytes: its answer is laid out without them,
  // whatever a chip-card read sent before it (to this reader or another) carried.
  if (record) state_.emvCtrlMode = {};
  return send(record);
}

// Starts a chip-card read. It first chooses the date and time to send, from info or from the local
// clock, then lays out the record and, if that worked, stores the mode, the control bytes and the
// random's length for the answer.
int CommandSet::stat_EmvSwiper(int mode, int pinKeyIndex, int desKeyIndex, int macKeyIndex, Bytes ctrlMode,
                               Bytes random, Bytes cash, Bytes appendData, int time, const Transactioninfo& info) {
  // The size test guards the index. Control bytes of another length count as 0 here and are
  // refused later by the layout.
  const int ctr4 = ctrlMode.size() == 4 ? ctrlMode[3] : 0;
  const int yihuo = ctr4 & 0x02;
  trace("transactioninfo.dateTimeString == " + info.dateTimeString() + ", ctr4 == " + std::to_string(ctr4));
  trace("yihuo == " + std::to_string(yihuo));
  // Bit 0x02 of the last control byte asks for the date in info: 06 has it, 05 does not. If info
  // has no date, the local time is used even with the bit set.
  bool fromInfo = ctrlMode.size() == 4 && yihuo != 0 && !info.dateTimeString().empty();
  std::string dateTime = fromInfo ? info.dateTimeString() : localDateTimeDigits();
  trace((fromInfo ? "myDataString1 = " : "myDataString2 = ") + dateTime);
  trace("myDataString3 = " + dateTime.substr(0, 14));
  auto record = layout::emvSwiper(mode, pinKeyIndex, desKeyIndex, macKeyIndex, ctrlMode, random, cash, appendData,
                                  time, info, dateTime);
  // A record exists only if ctrlMode had exactly four bytes, so the copy below has a known length.
  // The random's length is at most 255 for the same reason, as it passed through an LV field.
  if (record) {
    state_.emvMode = mode & 0xFF;
    std::copy(ctrlMode.begin(), ctrlMode.end(), state_.emvCtrlMode.begin());
    state_.emvRandomLength = static_cast<int>(random.size());
  }
  return send(record);
}

int CommandSet::transPinEnc(Bytes pin, Bytes random, int timeout) {
  return send(layout::transPinEnc(pin, random, timeout));
}

int CommandSet::Request_DataEnc(int keyIndex, int timeout, int mode, Bytes random, Bytes data) {
  return send(layout::dataEnc(keyIndex, timeout, mode, random, data));
}

// Lays out the same 02 04 record as Request_DataEnc: mode, key index, LV random, then the data.
// Only the parameter order differs.
int CommandSet::Request_DESEnc(int mode, int pinIndex, Bytes random, Bytes data, int timeout) {
  return send(layout::desCipher(0x04, mode, pinIndex, random, data, timeout));
}

int CommandSet::Request_DESDec(int mode, int pinIndex, Bytes random, Bytes data, int timeout) {
  return send(layout::desCipher(0x22, mode, pinIndex, random, data, timeout));
}

int CommandSet::Request_ReNewKey(int mode, Bytes pinKey, Bytes macKey, Bytes desKey) {
  return send(layout::reNewKey(mode, pinKey, macKey, desKey));
}

int CommandSet::Request_ReNewVT(Bytes vendor, Bytes terid) { return send(layout::reNewVT(vendor, terid)); }

int CommandSet::Request_ThroughOrders(int mode, int ordersIndex, Bytes ordersData, int timeout) {
  return send(layout::throughOrders(mode, ordersIndex, ordersData, timeout));
}

int CommandSet::updateTerminalParameters(int type, int pageNum, Bytes data, int time) {
  return send(layout::updateTerminalParameters(type, pageNum, data, time));
}

int CommandSet::secondIssuance(Bytes responseCode, Bytes issuerData, int time) {
  return send(layout::secondIssuance(responseCode, issuerData, time));
}

int CommandSet::Request_ReNewTMK(Bytes key, int time) { return send(layout::reNewTMK(key, time)); }

int CommandSet::Request_SetDateTime(Bytes dateTime, int timeout) {
  // The bytes go in unchanged and without a check of their length or form, so the caller must pass
  // them as the reader expects them.
  return send(layout::withData(0x09, 0x31, timeout, dateTime));
}

int CommandSet::Request_SaveDataToDevice(Bytes data, int timeout) {
  return send(layout::withData(0x09, 0x33, timeout, data));
}

int CommandSet::saveData(Bytes data, int timeout) { return send(layout::withData(0x09, 0x36, timeout, data)); }

int CommandSet::Request_PrtData(int packet, int totalPackage, int count, Bytes block) {
  return send(layout::prtData(packet, totalPackage, count, block));
}

// Packs the lines of a slip into packets and sends the first one. Each line becomes a code byte, a
// length byte and its text, and each packet starts with its line count. The packets of an earlier
// slip are dropped at the start, so after a refusal none are left to send.
int CommandSet::rmPrint2(const std::vector<std::string>& lines, int copies) {
  state_.printCopies = copies;
  state_.printPackets.clear();

  std::vector<std::vector<std::uint8_t>> packets;
  std::vector<std::uint8_t> block{0};  // the line count, then the lines
  std::size_t textBytes = 0;
  for (const std::string& line : lines) {
    // The line's first two encoded bytes make its code byte, the rest is its text. A
    // line too short to hold its code, or text that is not UTF-8 (it has no GB 18030
    // form), would make no line at all: the slip is refused.
    auto encoded = gb18030FromUtf8(line);
    // The upper limit also keeps the text at 198 bytes or less, which fits the one length byte.
    if (!encoded || encoded->size() < 2 || encoded->size() > kMaxPrintLineBytes) return -1;
    std::size_t textLength = encoded->size() - 2;
    // The low four bits of the two bytes are joined; the cast drops the high bits of the first. A
    // line "12Hello" starts with 31 32, which gives the code byte 12, followed by length 5 and
    // "Hello".
    block.push_back(static_cast<std::uint8_t>((*encoded)[0] << 4 | ((*encoded)[1] & 0x0F)));
    block.push_back(static_cast<std::uint8_t>(textLength));
    block.insert(block.end(), encoded->begin() + 2, encoded->end());
    ++block[0];
    textBytes += textLength;
    // Tested after the line was added, so lines are never split between packets. A block of 200
    // bytes can still take a line of up to 200 more and close at 400.
    if (block.size() > kPrintBlockBytes) {
      packets.push_back(std::move(block));
      // The old block was moved away, so it is set up again with a line count of 0.
      block.assign(1, 0);
    }
  }
  // The last block is added even if it holds no line, so there is at least one packet and front()
  // below is valid.
  packets.push_back(std::move(block));
  // The text limit counts the text alone, without code and length bytes. Unlike a bad line, which
  // only returns -1, a slip that is too large is also reported to the listener.
  if (textBytes > kMaxSlipTextBytes || packets.size() > kMaxPrintPackets) {
    if (auto* listener = eventListener()) listener->dataArrive(nullptr, kArriveSlipRefused);
    return -1;
  }
  state_.printPackets = std::move(packets);
  int total = static_cast<int>(state_.printPackets.size());
  // Only packet 1 goes out here; the whole list stays in state_. The check above keeps the total
  // within the 15 that prtData accepts.
  return Request_PrtData(1, total, copies, state_.printPackets.front());
}

// The packet length is ignored; rmPrint2 makes the division into packets.
int CommandSet::rmPrint3(const std::vector<std::string>& lines, int copies, int /*pakLen*/) {
  return rmPrint2(lines, copies);
}

// Sends one CA key page per call, so loading both takes two calls: caKeyPage 0 sends the first
// key, 1 the second, and from 2 on nothing is sent and the result is 0. icUpdate is set first, in
// each of these cases.
int CommandSet::publickeyRepair() {
  state_.icUpdate = true;
  if (state_.caKeyPage > 1) return 0;
  int page = state_.caKeyPage;
  // Covers an empty key list, which is what a missing or refused key file leaves behind.
  if (static_cast<std::size_t>(page) >= caKeys_.size()) return -1;
  auto record = caPublicKeyPage(caKeys_[page]);
  if (!record) return -1;
  trace("默认更新公钥第" + std::to_string(page) + "包数据");
  // Moves on only after the page was laid out, so a page that could not be built is tried again
  // next time. The local page keeps the number that this command carries.
  ++state_.caKeyPage;
  return updateTerminalParameters(0, page, *record, 10);
}

}  // namespace reader
