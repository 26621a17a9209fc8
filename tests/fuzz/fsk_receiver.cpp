// The 1200-baud FSK receiver fed raw recorded samples.
#include "SampleBuffers.h"
#include "reader/link/FskDecode.h"

#include <memory>

// One receiver takes all buffers of an input, so a frame may span several; each input starts with
// a new one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto receiver = std::make_unique<reader::fskdecode>();
  fuzz::forEachSampleBuffer(data, size, reader::fskdecode::kInputCapacity, [&](std::span<const std::int16_t> buffer) {
    receiver->inputsample(buffer);
    if (receiver->getsamples() == reader::fskdecode::kFrameReady) {
      auto frame = receiver->GetFskData();
      // An empty frame is accepted, but any other must match the reported length.
      if (!frame.empty() && frame.size() != static_cast<std::size_t>(receiver->GetFskDataLen())) __builtin_trap();
    }
  });
  return 0;
}
