// The Bluetooth session's reply parser, for each reader kind: the first input byte
// chooses the kind and the customer code, the rest is the reply frame.
#include "kit/ble/VirtualRadio.h"
#include "kit/core/Runtime.h"
#include "reader/ble/ZidizCommunicationManagerBase.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static kit::Runtime runtime;
  static auto radio = kit::VirtualRadio::create();
  static auto record = std::make_unique<reader::ResultRecord>();
  auto session = reader::ZidizCommunicationManagerBase::create();
  session->setDeviceKind(data[0] % 16);
  session->setCustomer(data[0] >> 4);
  session->ParseResult(reader::Bytes(data + 1, size - 1), *record);
  // What the reply set going on the main thread runs too, then the session goes.
  runtime.drain();
  session.reset();
  runtime.drain();
  return 0;
}
