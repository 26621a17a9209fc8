// The reader link's frame unpacker: finding and checking a reply frame among received
// bytes, then reading its header and, for a terminal-type reply, its fields.
#include "reader/link/CommandFrame.h"
#include "reader/replies/ReplyFrame.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto record = std::make_unique<reader::ResultRecord>();
  const reader::Bytes bytes(data, size);
  if (!bytes.empty() && bytes[0] == reader::kReplyMark) reader::CheckReplyFrame(bytes);
  auto frame = reader::FindReplyFrame(bytes);
  // A frame read whole as well as the raw bytes: the header reader must refuse what lies.
  for (reader::Bytes reply : {frame, bytes}) {
    if (auto read = reader::readReplyFrame(reply, *record)) {
      reader::knownReplyStatus(read->status);
      if (reader::readTerminalType(read->data, *record)) reader::terminalKind(*record);
    } else {
      reader::keepOnlyHeader(*record);
    }
  }
  return 0;
}
