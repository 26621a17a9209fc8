// The audio link's reply parser over every link setting: the first input byte chooses
// the settings, the rest is the reply frame.
#include "reader/commands/CommandSet.h"
#include "reader/replies/ReplyParser.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class DiscardingSink final : public reader::CommandSink {
public:
  int send(const reader::CommandRecord&) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static DiscardingSink sink;
  static auto record = std::make_unique<reader::ResultRecord>();
  reader::CommandSet commands(sink);
  reader::LinkModes modes;
  modes.sendMode = data[0] & 1;
  modes.communicationMode = (data[0] >> 1) & 3;
  modes.fourK = (data[0] >> 3) & 1;
  modes.customer = data[0] >> 4;
  reader::ReplyParser parser(commands, modes);
  parser.parseResult(reader::Bytes(data + 1, size - 1), *record);
  return 0;
}
