/*
 * Turns one reply row into an address record: the named texts are copied first, then the whole
 * address is cut at "|" into its parts.
 */
#include "tarnwel/models/TWLModelAddress.h"

namespace tarnwel {

namespace {
std::string entry(const Dictionary& row, std::string_view key) {
  auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}
}  // namespace

TWLModelAddress TWLModelAddress::addressWithDictonary(const Dictionary& row) {
  TWLModelAddress address;
  address.contactName = entry(row, "contactName");
  address.contactPhone = entry(row, "contactPhone");
  address.status = entry(row, "status");
  address.addressId = entry(row, "id");
  address.postalCode = entry(row, "postalCode");
  address.address = entry(row, "address");
  std::string* parts[] = {&address.province, &address.city, &address.area, &address.detailAddress};
  if (row.find("address") == row.end()) return address;
  std::string_view whole = address.address;
  size_t start = 0;
  // "A|B" sets the province to "A" and the city to "B", then the missing "|" ends the loop. With a
  // fifth piece, the detail still stops at the fourth "|".
  for (std::string* part : parts) {
    size_t at = whole.find('|', start);
    *part = std::string(whole.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return address;
}

}  // namespace tarnwel
