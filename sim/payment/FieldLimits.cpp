#include "sim/payment/FieldLimits.h"

#include "sim/payment/RequestFields.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace sim::payment {
namespace {

// A limit in characters for text a person typed or a screen composed (UTF-8, counted as
// characters, as the client's text fields count them); bytes for the rest.
struct FieldLimit {
  std::string_view name;
  size_t most;
  bool characters;
};

constexpr std::array<FieldLimit, 20> kFieldLimits{{
    // An order's description and remark hold what the screen composed for it: a card
    // number, a payee's number, a bill's eight fields, a farm order's nine fields with a
    // delivery address, a red envelope's count and greeting. 256 characters hold the
    // longest of them with room; the order table and every reply that echoes them keep
    // no more.
    {"orderDesc", 256, true},
    {"orderRemark", 256, true},
    // Names of people, shops, goods and merchants and the card-holder's name: the
    // longest the screens take is 50 characters.
    {"userName", 64, true},
    {"realName", 64, true},
    {"contactName", 64, true},
    {"shopName", 64, true},
    {"goodName", 64, true},
    {"merchantName", 64, true},
    {"simpName", 64, true},
    // Addresses and the collection reason: the screens take up to 100 characters.
    {"address", 128, true},
    {"merchantAddres", 128, true},
    {"reason", 128, true},
    // A search keyword of the bank-branch and goods searches.
    {"condition", 64, true},
    // A lottery bet: at most 10 groups of at most 16 red and blue numbers in JSON.
    {"betData", 4096, false},
    // Pictures travel whole in the body (hexadecimal PNG, Base64 JPEG): signatures, the
    // identity and credit-card photos, goods, and the three photos of a wealth card
    // change. The body limit of the server bounds them.
    {"signPicAscii", 0, false},
    {"img", 0, false},
    {"goodPic", 0, false},
    {"pic", 0, false},
    {"pidImg", 0, false},
    {"pidAntiImg", 0, false},
}};

// Every other field is a number, a date, a code chosen from a menu, a digest or an
// enciphered block; the longest of them, a card record with its enciphered tracks or
// an RSA-2048 block in hexadecimal, stays under 1024 bytes.
constexpr size_t kOtherFieldBytes = 1024;

}  // namespace

std::optional<std::string> overlongField(const ReceivedRequest& request) {
  for (const auto& [name, value] : request.fields) {
    size_t most = kOtherFieldBytes;
    bool characters = false;
    for (const FieldLimit& limit : kFieldLimits) {
      if (limit.name != name) continue;
      most = limit.most;
      characters = limit.characters;
    }
    if (most == 0) continue;
    // A text is never shorter in characters than a quarter of its bytes.
    size_t length = value.size();
    if (characters && value.size() <= most * 4) {
      std::optional<size_t> count = characterCount(value);
      length = count ? *count : value.size();
    }
    if (length > most) return name + " (" + std::to_string(length) + ")";
  }
  return std::nullopt;
}

}  // namespace sim::payment
