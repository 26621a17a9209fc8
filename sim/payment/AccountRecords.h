#pragma once
// The payment store's records of application content (client releases, help pages,
// notices, pictures) and of the users' payment devices and delivery addresses.
#include <cstdint>
#include <string>
#include <vector>

namespace sim::payment {

// The newest client the service offers.
struct ClientRelease {
  std::string version;    // e.g. "2.9.9"
  std::string must;       // "y" forced update, "n" optional
  std::string updatePath; // where the client is fetched, on the service's own host
  std::vector<std::string> notes;  // one line per change
};

// One help page: its id as the client looks it up and the page itself.
struct HelpPage {
  std::string paramId;  // e.g. "aboutUs.info"
  std::string title;
  std::string body;  // plain text; a line break starts a new line of the page
};

struct NoticeRecord {
  int64_t code = 0;  // increasing with each new notice
  std::string title;
  std::string content;
  std::string effectTime;  // yyyyMMddHHmmss, from when the notice is shown
};

// A picture the service serves itself, drawn in one colour with a lighter band.
struct PictureRecord {
  std::string flag;  // "activePic" for the activity pictures, "1" for the home banner
  std::string name;  // letters, digits, "-" and "_"; also the file name the client caches it under
  uint32_t colour = 0;  // 0xRRGGBB
  int width = 0;
  int height = 0;
};

// A card-reader terminal bound to a customer's account.
struct DeviceRecord {
  std::string terminalId;
  std::string psamId;
  std::string accountNo;  // the bank card bound with the terminal, masked
  std::string boundAt;    // yyyyMMddHHmmss
};

struct AddressRecord {
  int64_t id = 0;  // made by the store
  std::string customerId;
  std::string contactName;
  std::string contactPhone;
  std::string address;  // province|city|district|street
  std::string postalCode;
  std::string status;  // "1" the default address, "0" another
};

}  // namespace sim::payment
