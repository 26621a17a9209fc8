// The 1000 bit/s square-wave receiver fed raw recorded samples.
#include "SampleBuffers.h"
#include "reader/link/CommandFrame.h"
#include "reader/link/Modem1000.h"

#include <memory>

// The receiver is polled after each buffer, and only a finished decode goes on to the frame
// search, whose result is ignored: the run looks for crashes, not wrong answers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto receiver = std::make_unique<reader::Modem1000>();
  fuzz::forEachSampleBuffer(data, size, reader::Modem1000::kInputCapacity, [&](std::span<const std::int16_t> buffer) {
    receiver->inputsample(buffer);
    if (receiver->getsamples() == reader::Modem1000::DECODEOK) reader::FindReplyFrame(receiver->f2f_res());
  });
  return 0;
}
