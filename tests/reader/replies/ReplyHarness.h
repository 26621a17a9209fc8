#pragma once
// A parser wired to a recording sink and listener, and a builder of reply frames.
#include "../ReaderFakes.h"
#include "reader/replies/ReplyParser.h"

#include <functional>
#include <memory>

namespace reader::testing {

// A reply frame: 'm', the content length, 00, the codes, the status, the data length,
// the data and the XOR check byte.
inline std::vector<std::uint8_t> reply(int mainCode, int subCode, int status, std::string_view dataHex) {
  auto data = hexBytes(dataHex);
  std::size_t content = 6 + data.size();
  std::vector<std::uint8_t> frame;
  frame.reserve(content + 4);
  for (std::size_t v : {std::size_t{'m'}, content >> 8, content & 0xFF, std::size_t{0},
                        static_cast<std::size_t>(mainCode), static_cast<std::size_t>(subCode),
                        static_cast<std::size_t>(status), data.size() >> 8, data.size() & 0xFF})
    frame.push_back(static_cast<std::uint8_t>(v));
  for (auto b : data) frame.push_back(b);
  std::uint8_t check = 0;
  for (auto b : frame) check ^= b;
  frame.push_back(check);
  return frame;
}

// The same frame with a data length field that claims `claimed` bytes.
inline std::vector<std::uint8_t> lyingReply(int mainCode, int subCode, int status, std::string_view dataHex,
                                            std::size_t claimed) {
  auto frame = reply(mainCode, subCode, status, dataHex);
  frame[7] = static_cast<std::uint8_t>(claimed >> 8);
  frame[8] = static_cast<std::uint8_t>(claimed);
  frame.pop_back();  // no check byte either: the frame ends with the data
  return frame;
}

struct ParserHarness {
  ParserHarness() {
    commands.setEventListener(&listener);
    parser.onStopRecording = [this] { ++stops; };
  }

  int parse(const std::vector<std::uint8_t>& bytes) { return parser.parseResult(bytes, *res); }

  RecordingSink sink;
  RecordingListener listener;
  CommandSet commands{sink};
  LinkModes modes;
  ReplyParser parser{commands, modes};
  std::unique_ptr<ResultRecord> res = std::make_unique<ResultRecord>();
  int stops = 0;
};

// One row of a reply table: what is set before, the reply, and what must follow.
struct ReplyCase {
  const char* name;
  std::function<void(ParserHarness&)> setup;
  std::vector<std::uint8_t> reply;
  int result;
  std::function<void(const ResultRecord&)> check;
  std::vector<std::string> calls;
  int stops;
};

// The valid bytes of a field as lower-case hexadecimal text.
template <std::size_t N, class Length>
std::string field(const std::array<std::uint8_t, N>& bytes, Length length) {
  return hexLower(Bytes(bytes).first(static_cast<std::size_t>(length)));
}

}  // namespace reader::testing
