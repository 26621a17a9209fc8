#include "tarnwel/service/TWLConnectionTool.h"

#include "kit/core/Dates.h"
#include "kit/core/Defaults.h"
#include "kit/core/Encoding.h"
#include "kit/core/EncodingStream.h"
#include "kit/core/Json.h"
#include "kit/core/Random.h"
#include "kit/core/Runtime.h"
#include "kit/core/Text.h"
#include "kit/device/DeviceInfo.h"
#include "tarnwel/service/PaymentKeys.h"
#include "tarnwel/service/ReplyDocument.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/XmlText.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>

namespace tarnwel {

namespace {

TWLConnectionTool::Envelope failed(std::string why) { return {{}, std::move(why)}; }

// The caller identity for one attribute: the request's own value when it has the key
// (even empty), else the user information's; "0000" when that leaves nothing.
std::string identity(const Fields& request, const Dictionary* userInfo, const char* key, const char* userKey) {
  std::string value;
  if (const std::string* own = request.find(key)) {
    value = *own;
  } else if (userInfo) {
    auto it = userInfo->find(userKey);
    if (it != userInfo->end()) value = it->second;
  }
  return value.empty() ? "0000" : value;
}

// The upper-case MD5 of the text percent-encoded as the sign requires, a space
// becoming "+": the encoding goes straight into the digest, never into a copy.
std::string signDigest(std::string_view text) {
  static const kit::PercentEncoder encoder(kit::kUrlUnreserved, kit::PercentSpace::Plus);
  kit::Md5 md5;
  encoder.encodeTo(text, [&md5](std::string_view piece) { md5.update(piece); });
  return md5.hexUpperDigest();
}

std::string randomUuid() { return kit::uuidText(kit::Runtime::current().random()); }

// "yyyyMMddHHmmss" of the moment in the zone: the request's date and time in one text.
// The format is read once a thread and zone, not again for every request, and the text
// is made once a second: requests within the same second share it.
std::string transMoment(kit::TimePoint now, const kit::TimeZone& zone) {
  thread_local std::optional<kit::DateFormat> format;
  thread_local std::string text;
  thread_local kit::TimePoint textSecond;
  const kit::TimePoint second = std::chrono::floor<std::chrono::seconds>(now);
  if (!format || !(format->zone() == zone)) {
    format.emplace("yyyyMMddHHmmss", zone);
    text.clear();
  }
  if (text.empty() || second != textSecond) {
    text = format->format(now);
    textSecond = second;
  }
  return text;
}

// The plain-block length field: the password's length in characters, two digits at least.
std::string lengthField(const std::string& password) {
  return kit::zeroPadded(static_cast<long long>(kit::utf16Length(password)), 2);
}

// The account part of a card-PIN block: the last 16 characters of the card data, or
// the card data padded on the left with "0" to 16.
std::string accountText(const Fields& request) {
  std::string account = request.has("cardNo") ? request.value("cardInfo") : std::string();
  if (account.size() > 16) return account.substr(account.size() - 16);
  return std::string(16 - account.size(), '0') + account;
}

bool isEncodeType(const Fields& request, std::string_view type) {
  const std::string* value = request.find("encodetype");
  return value && *value == type;
}

}  // namespace

TWLConnectionTool::Envelope TWLConnectionTool::parseRequestString(Fields& request, const Dictionary* userInfo) {
  ServiceContext& context = ServiceContext::current();
  kit::Runtime& runtime = kit::Runtime::current();
  kit::Defaults& defaults = runtime.defaults();

  for (const auto& [key, value] : request)
    if (!isXmlName(key)) return failed("the request field \"" + key + "\" is not an element name");
  // A screen's dictionary without a code still goes (as a bare ".Req"), and the service
  // answers it.
  const std::string application = request.value("application");

  // Address and identity of the device.
  std::optional<DeviceFacts> asked;
  const DeviceFacts& device = context.givenDevice() ? *context.givenDevice() : asked.emplace(context.device());
  const std::string ipAddress = device.ipAddress ? device.ipAddress() : getIPAddress();
  // The address is stored and the identifier and position read again only when the
  // address or anything in the defaults changed since the last request.
  EnvelopeDefaults& stored = context.envelopeDefaults();
  if (stored.in != &defaults || stored.at != defaults.changes() || stored.ipAddress != ipAddress) {
    defaults.setString(kTWLIPAddressKey, ipAddress);
    // The device identifier is made once and kept; a request only reads it.
    if (defaults.string(kTWLMacAddressKey).empty()) setMACAdrress();
    // The count first: a change made while the values are read makes the next request
    // read them again.
    stored.in = &defaults;
    stored.at = defaults.changes();
    stored.ipAddress = ipAddress;
    stored.mac = defaults.string(kTWLMacAddressKey);
    stored.longitude = defaults.string(kTWLCurrentLocationLongitude, "0");
    stored.latitude = defaults.string(kTWLCurrentLocationLatitude, "0");
  }
  const std::string& mac = stored.mac;

  bool internalBuild = device.bundleIdentifier.find(kTWLInternalBuildIdentifier) != std::string::npos;
  bool iPad = device.model == "iPad";
  const char* clientType = internalBuild ? (iPad ? "05" : "04") : (iPad ? "06" : "01");

  // The caller: from the request where it names one, else the signed-in user.
  std::string token = identity(request, userInfo, "token", "token");
  std::string phone = identity(request, userInfo, "phone", "mobileNo");
  std::string customerId = identity(request, userInfo, "customerId", "customerId");

  std::string mobileNo = request.value("mobileNo");
  if (mobileNo.empty() && userInfo) {
    auto it = userInfo->find("mobileNo");
    if (it != userInfo->end()) mobileNo = it->second;
  }
  if (mobileNo.empty()) mobileNo = phone;
  // Room for the fields added below, so they do not move the others again.
  request.reserve(request.size() + 4);
  request.set("mobileNo", mobileNo);
  request.remove("token");
  request.remove("phone");
  request.remove("customerId");

  // One clock reading for both, so the two never straddle a second or midnight.
  const std::string moment = transMoment(runtime.now(), context.timeZone());
  request.set("transDate", moment.substr(0, 8));
  request.set("transTime", moment.substr(8));
  if (!request.has("transLogNo")) {
    const uint64_t before = defaults.changes();
    request.set("transLogNo", getTransLogNo());
    // The counter storing its next block changes none of the values read above: the next
    // request need not read them again for it (which would wait for the defaults while a
    // background queue writes that block to the file).
    if (stored.in == &defaults && stored.at == before && defaults.changes() == before + 1 &&
        context.traceNumbers().lastStore() == std::pair<uint64_t, uint64_t>{before, before + 1})
      stored.at = before + 1;
  }

  encodePassword(request, phone);

  XmlWriter xml;
  xml.reserve(1024);
  xml.open(kTWLXmlRoot)
      .attribute("application", application + ".Req")
      .attribute("version", kTWLClientVersion)
      .attribute("osType", "iOS" + device.systemVersion)
      .attribute("clientType", clientType)
      .attribute("appUser", kTWLAppUser)
      .attribute("userIP", ipAddress)
      .attribute("mobileSerialNum", mac)
      .attribute("phone", phone)
      .attribute("token", token)
      .attribute("customerId", customerId)
      .attribute("longitude", stored.longitude)
      .attribute("latitude", stored.latitude);
  for (const auto& [key, value] : request) xml.element(key, value);
  const std::string& signKey = context.payment().signKey;
  // The sign is the digest of the whole text with the key in its place; then the
  // digest takes the key's place.
  xml.element("sign", signKey).close();
  std::string text = xml.take();
  // The key is written escaped, so the last "<sign>" is where its element starts.
  const size_t signStart = text.rfind("<sign>");
  std::string digest = signDigest(text);
  if (digest.empty()) return failed("the sign could not be computed");
  text.resize(signStart);
  text += "<sign>";
  text += digest;
  text += "</sign></";
  text += kTWLXmlRoot;
  text += '>';
  return {std::move(text), {}};
}

void TWLConnectionTool::encodePassword(Fields& request, const std::string& phone) {
  const std::string date = request.value("transDate");
  const std::string time = request.value("transTime");

  if (isEncodeType(request, "userpassword")) {
    for (const char* field : {"password", "newPassword"}) {
      const std::string* password = request.find(field);
      if (!password) continue;
      std::string plain;
      plain.reserve(10 + password->size() + date.size() + time.size() + phone.size());
      plain.append("00000000").append(lengthField(*password)).append(*password).append(date).append(time).append(phone);
      // A block that cannot be made (a character outside ASCII, more than 117 bytes)
      // goes as the empty text: the service refuses it in its own words.
      request.set(field, enCodeRegistPassword(plain).value_or(""));
    }
    request.remove("encodetype");
  }

  if (const std::string* pin = request.find("cardPassword")) {
    std::string plain;
    if (isEncodeType(request, "cardpassword")) {
      plain = "FFFFFFFF" + accountText(request) + *pin + date + time;
    } else if (isEncodeType(request, "bankpassword")) {
      plain = "FFFFFFFF" + request.value("orderId") + *pin + date + time;
    }
    if (!plain.empty()) {
      request.set("cardPassword", enCodeCardPassword(plain).value_or(""));
      request.remove("encodetype");
    }
  }
}

std::optional<std::string> TWLConnectionTool::enCodeRegistPassword(std::string_view plain) {
  return ServiceContext::current().paymentKeys().encipher(PaymentKey::Login, plain);
}

std::optional<std::string> TWLConnectionTool::enCodeCardPassword(std::string_view plain) {
  return ServiceContext::current().paymentKeys().encipher(PaymentKey::Card, plain);
}

std::optional<Dictionary> TWLConnectionTool::parseResponseStringToDic(std::string_view reply) {
  return readReplyDocument(reply);
}

std::optional<std::string> TWLConnectionTool::parseResponseString(std::string_view reply) {
  std::optional<Dictionary> dictionary = parseResponseStringToDic(reply);
  if (!dictionary) return std::nullopt;
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : *dictionary) json[key] = value;
  return kit::dumpJson(json);
}

XmlAttribute TWLConnectionTool::XMLNodeWithName(std::string name, std::string value) {
  return {std::move(name), std::move(value)};
}

void TWLConnectionTool::XMLElement(XmlElement& element, std::string name, std::string value) {
  element.attributes.push_back(XMLNodeWithName(std::move(name), std::move(value)));
}

std::optional<std::string> TWLConnectionTool::URLGBKEncodedString(std::string_view text) {
  std::optional<std::string> bytes = kit::utf8ToGb18030(text);
  if (!bytes) return std::nullopt;
  return kit::percentEncode(*bytes, kit::kUrlUnreserved, kit::PercentSpace::Escaped);
}

std::string TWLConnectionTool::getIPAddress() {
  std::string address = "error";
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return address;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name) continue;
    if (std::strcmp(entry->ifa_name, "en0") != 0 && std::strcmp(entry->ifa_name, "en1") != 0) continue;
    char text[INET_ADDRSTRLEN];
    const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) address = text;
  }
  ::freeifaddrs(list);
  return address;
}

void TWLConnectionTool::setMACAdrress() {
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  if (defaults.has(kTWLMacAddressKey)) return;
  std::string identifier = uniqueDeviceIdentifier();
  std::string mac(40, '0');
  mac.replace(0, std::min<size_t>(identifier.size(), 40), identifier, 0, 40);
  defaults.setString(kTWLMacAddressKey, mac);
  defaults.setString(kTWLMacOrderIndexKey, "000000");
}

std::string TWLConnectionTool::getTransLogNo() {
  // Six digits or more: after 999999 comes 1000000, so no number is ever used twice.
  // The counter reserves numbers in blocks, so that a request does not write the
  // defaults file and an application ended without warning never counts from an older
  // number (the service refuses a trace number it has seen, "重复的交易请求").
  return kit::zeroPadded(ServiceContext::current().traceNumbers().take(kit::Runtime::current().defaults()), 6);
}

std::string TWLConnectionTool::uniqueDeviceIdentifier() {
  const DeviceFacts& device = ServiceContext::current().device();
  std::string identifier = device.vendorIdentifier ? *device.vendorIdentifier : randomUuid();
  return kit::md5HexUpper(identifier + device.bundleIdentifier);
}

std::optional<std::string> TWLConnectionTool::uniqueGlobalDeviceIdentifier() {
  std::optional<std::string> address = macaddress();
  if (!address) return std::nullopt;
  return kit::md5HexUpper(*address);
}

std::optional<std::string> TWLConnectionTool::macaddress() {
  const DeviceFacts device = ServiceContext::current().device();
  if (device.hardwareAddress) return device.hardwareAddress();
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> address;
  for (ifaddrs* entry = list; entry && !address; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || !entry->ifa_name) continue;
    if (std::strcmp(entry->ifa_name, "en0") != 0) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    if (link->sll_halen < 6) continue;
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", link->sll_addr[0], link->sll_addr[1],
                  link->sll_addr[2], link->sll_addr[3], link->sll_addr[4], link->sll_addr[5]);
    address = text;
  }
  ::freeifaddrs(list);
  return address;
}

}  // namespace tarnwel
