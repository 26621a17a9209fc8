#pragma once
// Facts about the device: its model and machine names, the system's name and version,
// the identifier it gives this application's vendor, the application's bundle
// identifier and the addresses of its network interfaces. The driver sets them; the
// defaults describe a phone on a wireless network.
//
// The vendor identifier is made once per installation (a random UUID from the
// Runtime's random source) and kept in the user defaults, so it stays the same from one
// launch to the next until the application's data is removed.
#include "kit/core/Random.h"

#include <optional>
#include <string>
#include <vector>

namespace kit {

struct InterfaceAddress {
  std::string interface{};  // "en0", "pdp_ip0", "lo0", ...
  std::string ipv4{};       // dotted decimal
  bool operator==(const InterfaceAddress&) const = default;
};

class DeviceInfo final {
public:
  // The user-defaults key the vendor identifier is kept under.
  static constexpr const char* kVendorIdentifierKey = "kit.device.vendorIdentifier";

  DeviceInfo() = default;
  DeviceInfo(const DeviceInfo&) = delete;
  DeviceInfo& operator=(const DeviceInfo&) = delete;

  const std::string& model() const { return model_; }                  // "iPhone"
  const std::string& machine() const { return machine_; }              // "iPhone6,2"
  const std::string& systemName() const { return systemName_; }        // "iOS"
  const std::string& systemVersion() const { return systemVersion_; }  // "8.1"
  // Nothing when the device offers none (settable by the driver).
  std::optional<std::string> vendorIdentifier();
  // The bundle's identifier unless the driver overrides it.
  std::string bundleIdentifier() const;
  // In the system's order.
  const std::vector<InterfaceAddress>& interfaceAddresses() const { return interfaces_; }

  // The driver's side.
  void setModel(std::string model) { model_ = std::move(model); }
  void setMachine(std::string machine) { machine_ = std::move(machine); }
  void setSystemName(std::string name) { systemName_ = std::move(name); }
  void setSystemVersion(std::string version) { systemVersion_ = std::move(version); }
  void setVendorIdentifierOffered(bool offered) { vendorIdentifierOffered_ = offered; }
  void setBundleIdentifier(std::optional<std::string> identifier) { bundleIdentifier_ = std::move(identifier); }
  // Refused (false, the list unchanged, an error logged) when a name is empty or an
  // address is not dotted-decimal IPv4.
  bool setInterfaceAddresses(std::vector<InterfaceAddress> addresses);

private:
  std::string model_ = "iPhone";
  std::string machine_ = "iPhone6,2";
  std::string systemName_ = "iOS";
  std::string systemVersion_ = "8.1";
  bool vendorIdentifierOffered_ = true;
  std::optional<std::string> bundleIdentifier_;
  std::vector<InterfaceAddress> interfaces_{{"lo0", "127.0.0.1"}, {"en0", "192.168.1.8"}};
};

// A random (version 4) UUID as 36 upper-case characters, "8-4-4-4-12" hexadecimal digits.
std::string uuidText(Random& random);
// Whether the text has that form (either case).
bool isUuidText(const std::string& text);

}  // namespace kit
