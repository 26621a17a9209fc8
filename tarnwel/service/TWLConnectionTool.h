#pragma once
// The payment service's document format: writing and signing the request envelope,
// the password and PIN cipher blocks, reading a reply into a dictionary of strings,
// and the trace counter and device identity sent with each request.
#include "tarnwel/service/Fields.h"
#include "tarnwel/service/XmlText.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarnwel {

inline constexpr const char* kTWLXmlRoot = "VxPay";
inline constexpr const char* kTWLClientVersion = "2.9.9";
inline constexpr const char* kTWLAppUser = "dorvatelkimu";
// A bundle identifier holding this marks one of our internal builds.
inline constexpr const char* kTWLInternalBuildIdentifier = "net.tarnwel.inhouse";

// User-defaults keys.
inline constexpr const char* kTWLIPAddressKey = "IP_ADDRESS";
inline constexpr const char* kTWLMacAddressKey = "MAC_ADDRESS";
inline constexpr const char* kTWLMacOrderIndexKey = "MAC_ORDERINDEX";
inline constexpr const char* kTWLTransLogNoKey = "transLogNo";
inline constexpr const char* kTWLCurrentLocationLongitude = "kTWLCurrentLocationLongitude";
inline constexpr const char* kTWLCurrentLocationLatitude = "kTWLCurrentLocationLatitude";

class TWLConnectionTool final {
public:
  TWLConnectionTool() = delete;

  struct Envelope {
    std::string text;     // the signed envelope
    std::string failure;  // why it could not be written; empty on success
    bool ok() const { return failure.empty(); }
  };

  // Writes and signs the envelope of the request with the user information (none
  // when signed out). The request is changed in place: the caller identity moves to
  // the root attributes, mobileNo, transDate, transTime and transLogNo are added and
  // password fields are replaced by their cipher blocks. A request without an
  // application code is written with the bare ".Req" and the service refuses it in its
  // own words. Fails, sending nothing, when a key is not an element name (it would
  // make a broken document).
  static Envelope parseRequestString(Fields& request, const Dictionary* userInfo);

  // The reply read into a dictionary: the root's attributes (".Rsp" removed from
  // `application`), then each child element's text. Nothing when the text is not a
  // well-formed UTF-8 XML document without a document type, or its root has no
  // `application` attribute.
  static std::optional<Dictionary> parseResponseStringToDic(std::string_view reply);
  // The same dictionary written as JSON text.
  static std::optional<std::string> parseResponseString(std::string_view reply);

  // Replaces password fields chosen by `encodetype` with their cipher blocks (see the
  // implementation for the plain blocks). A block that cannot be built (a character
  // outside ASCII, a plain block over 117 bytes, no usable key) leaves its field empty
  // and the request is sent: the service's reply says what is wrong.
  static void encodePassword(Fields& request, const std::string& phone);
  // The plain block enciphered under the login-password key or the card-PIN key, as
  // 256 lower-case hex digits; nothing when it cannot be done.
  static std::optional<std::string> enCodeRegistPassword(std::string_view plain);
  static std::optional<std::string> enCodeCardPassword(std::string_view plain);

  // One attribute node, name = value.
  static XmlAttribute XMLNodeWithName(std::string name, std::string value);
  // Adds one attribute to the element.
  static void XMLElement(XmlElement& element, std::string name, std::string value);

  // The text's GB 18030 bytes percent-encoded as the sign's encoding does its UTF-8
  // bytes (letters, digits and "-._~" stay); nothing for bytes that are not UTF-8.
  static std::optional<std::string> URLGBKEncodedString(std::string_view text);

  // The last IPv4 address on the interface "en0" or "en1", or "error".
  static std::string getIPAddress();
  // Stores the device identifier under MAC_ADDRESS the first time.
  static void setMACAdrress();
  // The next trace number, six digits or more: one after the last taken, 1000000 after
  // 999999 (it never starts again, so no number comes twice). The stored counter holds
  // the end of a block of numbers reserved ahead (TraceNumbers): a request writes the
  // user-defaults file only when it starts a new block.
  static std::string getTransLogNo();
  // 32 upper-case hex digits naming this installation.
  static std::string uniqueDeviceIdentifier();
  // 32 upper-case hex digits of the MD5 of the hardware address (macaddress); nothing
  // without one.
  static std::optional<std::string> uniqueGlobalDeviceIdentifier();
  // The hardware address of the interface "en0" as "%02X:%02X:%02X:%02X:%02X:%02X", or
  // nothing when there is no such interface.
  static std::optional<std::string> macaddress();
};

}  // namespace tarnwel
