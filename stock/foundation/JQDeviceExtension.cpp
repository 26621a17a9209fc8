/*
 * Answers questions about the machine from one uname() call, made at first use and kept for the
 * process. The machine identifier is looked up in a fixed table to get a model name, and an
 * identifier that the table lacks is passed through unchanged. The results are returned as strings
 * of the caller's own.
 */
#include "stock/foundation/JQDeviceExtension.h"

#include <sys/utsname.h>

#include <utility>

namespace stock {
namespace {

// What the system says about itself does not change while the process runs.
const utsname& systemFacts() {
  // A static local is initialised once, even when several threads arrive together. When uname()
  // fails the structure is zeroed again, so the machine, the system name and the release all read
  // as empty text.
  static const utsname facts = [] {
    utsname f{};
    if (::uname(&f) != 0) f = utsname{};
    return f;
  }();
  return facts;
}

// Each identifier has to be unique, since the lookup stops at its first match; names may repeat,
// as "Simulator" does.
constexpr std::pair<std::string_view, std::string_view> kModels[] = {
    {"iPhone1,1", "iPhone 1G"},
    {"iPhone1,2", "iPhone 3G"},
    {"iPhone2,1", "iPhone 3GS"},
    {"iPhone3,1", "iPhone 4"},
    {"iPhone3,3", "Verizon iPhone 4"},
    {"iPhone4,1", "iPhone 4S"},
    {"iPhone5,1", "iPhone 5 (GSM)"},
    {"iPhone5,2", "iPhone 5 (GSM+CDMA)"},
    {"iPhone5,3", "iPhone 5c (GSM)"},
    {"iPhone5,4", "iPhone 5c (GSM+CDMA)"},
    {"iPhone6,1", "iPhone 5s (GSM)"},
    {"iPhone6,2", "iPhone 5s (GSM+CDMA)"},
    {"iPhone7,1", "iPhone 6 Plus"},
    {"iPhone7,2", "iPhone 6"},
    {"iPod1,1", "iPod Touch 1G"},
    {"iPod2,1", "iPod Touch 2G"},
    {"iPod3,1", "iPod Touch 3G"},
    {"iPod4,1", "iPod Touch 4G"},
    {"iPod5,1", "iPod Touch 5G"},
    {"iPad1,1", "iPad"},
    {"iPad2,1", "iPad 2 (WiFi)"},
    {"iPad2,2", "iPad 2 (GSM)"},
    {"iPad2,3", "iPad 2 (CDMA)"},
    {"iPad2,4", "iPad 2 (WiFi)"},
    {"iPad2,5", "iPad Mini (WiFi)"},
    {"iPad2,6", "iPad Mini (GSM)"},
    {"iPad2,7", "iPad Mini (GSM+CDMA)"},
    {"iPad3,1", "iPad 3 (WiFi)"},
    {"iPad3,2", "iPad 3 (GSM+CDMA)"},
    {"iPad3,3", "iPad 3 (GSM)"},
    {"iPad3,4", "iPad 4 (WiFi)"},
    {"iPad3,5", "iPad 4 (GSM)"},
    {"iPad3,6", "iPad 4 (GSM+CDMA)"},
    {"iPad4,1", "iPad Air (WiFi)"},
    {"iPad4,2", "iPad Air (Cellular)"},
    {"iPad4,4", "iPad mini 2G (WiFi)"},
    {"iPad4,5", "iPad mini 2G (Cellular)"},
    {"iPad4,7", "iPad mini 3 (WiFi)"},
    {"iPad4,8", "iPad mini 3 (Cellular)"},
    {"iPad4,9", "iPad mini 3 (China Model)"},
    {"iPad5,3", "iPad Air 2 (WiFi)"},
    {"iPad5,4", "iPad Air 2 (Cellular)"},
    {"i386", "Simulator"},
    {"x86_64", "Simulator"},
};

}  // namespace

std::string JQDeviceExtension::jq_platform() { return systemFacts().machine; }

std::string JQDeviceExtension::jq_platformString() {
  static const std::string name = platformString(jq_platform());
  return name;
}

std::string JQDeviceExtension::platformString(std::string_view platform) {
  // The whole identifier must match: "iPhone6,2" gives "iPhone 5s (GSM+CDMA)", while "iPhone6" is
  // in no row and comes back as "iPhone6".
  for (const auto& [identifier, name] : kModels)
    if (identifier == platform) return std::string(name);
  return std::string(platform);
}

std::string JQDeviceExtension::systemName() { return systemFacts().sysname; }

// This is the release field of uname(), which is the kernel's release and not its version field.
std::string JQDeviceExtension::systemVersion() { return systemFacts().release; }

}  // namespace stock
