#pragma once
// What the device says about itself for the env of every partner request: the
// operating system, its version, and the model name of the machine identifier.
#include <string>
#include <string_view>

namespace stock {

class JQDeviceExtension final {
private:
  JQDeviceExtension() = default;

public:
  // The one instance; it holds no state, so its operations are also reachable as class
  // functions.
  static JQDeviceExtension& sharedInstance() {
    static JQDeviceExtension instance;
    return instance;
  }

  // The machine identifier as the system reports it ("x86_64", "iPhone6,2").
  static std::string jq_platform();
  // The model name of this machine's identifier.
  static std::string jq_platformString();
  // The model name of an identifier, or the identifier itself when it is not known.
  static std::string platformString(std::string_view platform);
  // The operating system's name and version as the system reports them.
  static std::string systemName();
  static std::string systemVersion();
};

}  // namespace stock
