// The 4000 bit/s square-wave receiver fed raw recorded samples.
#include "SampleBuffers.h"
#include "reader/link/Zidiz4k.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto receiver = std::make_unique<reader::zidiz_4k>();
  fuzz::forEachSampleBuffer(data, size, reader::zidiz_4k::kInputCapacity, [&](std::span<const std::int16_t> buffer) {
    receiver->inputsample(buffer);
    receiver->getsamples();
    // One buffer can yield several states, so GetFskData is asked until it answers below zero.
    // CheckMAC sees f2f_res only after DECODEOK; other states that are not negative just continue
    // the loop.
    while (true) {
      const int state = receiver->GetFskData();
      if (state < 0) break;
      if (state == reader::zidiz_4k::DECODEOK) reader::zidiz_4k::CheckMAC(receiver->f2f_res());
    }
  });
  return 0;
}
