#pragma once
// Handing addresses to the system: web pages, the dialler ("tel:"), mail, messages and
// other applications. Which schemes the device can open is settable by the driver;
// every attempt is recorded in order, opened or not, so a test sees what left the
// application (a "tel:" address is a call placed). The other way round, another
// application (a chat app handing back how a share ended) opens this one with an
// address, which reaches the application's entry `onOpenUrl`.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct UrlOpening {
  std::string url{};
  bool opened = false;
  bool operator==(const UrlOpening&) const = default;
};

class UrlOpener final {
public:
  UrlOpener() = default;
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;

  // The application's side. An address is openable when it is printable ASCII without
  // blanks and its scheme (compared without regard to case) is one the device knows.
  bool canOpenUrl(std::string_view url) const;
  // True when the system took the address.
  bool openUrl(std::string url);

  // The application's entry for an address another application opens it with; it
  // answers whether it took the address.
  std::function<bool(std::string_view url)> onOpenUrl{};

  // The driver's side.
  // Another application opens this one with the address: recorded, then handed to
  // `onOpenUrl`. True when the application took it.
  bool openApplication(std::string url);
  const std::vector<UrlOpening>& received() const { return received_; }
  // The schemes known: "http", "https", "tel", "mailto", "sms" until set.
  void setSchemes(std::vector<std::string> schemes);
  void addScheme(std::string scheme);
  const std::vector<UrlOpening>& openings() const { return openings_; }
  // The numbers of the "tel:" addresses opened, in order.
  std::vector<std::string> dialled() const;

private:
  std::vector<std::string> schemes_{"http", "https", "tel", "mailto", "sms"};
  std::vector<UrlOpening> openings_;
  std::vector<UrlOpening> received_;
};

// The scheme of an address in lower case ("tel" of "TEL:95500"), or the empty text
// when it has none.
std::string urlScheme(std::string_view url);

}  // namespace kit
