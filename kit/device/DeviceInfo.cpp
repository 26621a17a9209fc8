/*
 * Makes and checks UUID text, and answers questions about the device from values the driver sets.
 * The vendor identifier takes a longer path: the user defaults are read first, and a new UUID is
 * made and stored only when they hold no well-formed one. That path and the bundle identifier's
 * fallback need a Runtime.
 */
#include "kit/device/DeviceInfo.h"

#include "kit/core/Bundle.h"
#include "kit/core/Defaults.h"
#include "kit/core/Encoding.h"
#include "kit/core/Log.h"
#include "kit/core/Runtime.h"

#include <arpa/inet.h>

namespace kit {

std::string uuidText(Random& random) {
  auto bytes = random.bytes(16);
  // Keeps the low four bits and sets the high four: 0xff becomes 0x4f.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // the standard variant
  return uuidHex(std::span<const uint8_t, 16>(bytes.data(), 16));
}

bool isUuidText(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (hexDigitValue(c) < 0) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> DeviceInfo::vendorIdentifier() {
  // Withholding the identifier leaves the stored one alone, so offering it again yields the same
  // text.
  if (!vendorIdentifierOffered_) return std::nullopt;
  Runtime& runtime = Runtime::current();
  Defaults& defaults = runtime.defaults();
  std::string kept = defaults.string(kVendorIdentifierKey);
  if (isUuidText(kept)) return kept;
  if (defaults.has(kVendorIdentifierKey)) logError("device", "the kept vendor identifier is malformed; making a new one");
  kept = uuidText(runtime.random());
  defaults.setString(kVendorIdentifierKey, kept);
  defaults.synchronize();
  return kept;
}

std::string DeviceInfo::bundleIdentifier() const {
  return bundleIdentifier_ ? *bundleIdentifier_ : Runtime::current().bundle().identifier();
}

bool DeviceInfo::setInterfaceAddresses(std::vector<InterfaceAddress> addresses) {
  for (auto& a : addresses) {
    in_addr parsed{};
    // inet_pton stops at the first NUL, so text hidden behind one would pass unless looked for
    // here.
    if (a.interface.empty() || a.ipv4.find('\0') != std::string::npos ||
        ::inet_pton(AF_INET, a.ipv4.c_str(), &parsed) != 1) {
      logError("device", "refused interface \"" + a.interface + "\" with address \"" + a.ipv4 +
                             "\": a name and a dotted-decimal IPv4 address are needed");
      return false;
    }
  }
  interfaces_ = std::move(addresses);
  return true;
}

}  // namespace kit
