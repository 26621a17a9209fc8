// The stock module's stored session values: hexadecimal text read back as bytes, and the
// DES-enciphered token and profile deciphered under the session key and read as
// JSON. The first input byte chooses the key's length.
#include "kit/core/Json.h"
#include "stock/foundation/JQStringUtils.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view key = std::string_view("90817263a1b2c3d4e5").substr(0, data[0] % 19);
  const std::string_view hex(reinterpret_cast<const char*>(data + 1), size - 1);
  stock::JQStringUtils::fromHexString(hex);
  auto plain = stock::JQStringUtils::jq_decrypt(hex, key);
  if (!plain) return 0;
  kit::parseJson(*plain);
  // What deciphers enciphers back to the same text.
  auto again = stock::JQStringUtils::jq_encrypt(*plain, key);
  if (!again || stock::JQStringUtils::jq_decrypt(*again, key) != plain) __builtin_trap();
  return 0;
}
