/*
 * Judges from an address list reply whether a kept write took effect. The signature of a row and
 * that of a kept add or change both come from twlAddressSignature, so they compare as plain
 * strings. twlAddressListAnswered turns the reply into rows and has twlAddressListShows judge the
 * kept writes against them.
 */
#include "tarnwel/account/TWLAddressWrites.h"

#include "tarnwel/models/TWLReplyRows.h"

#include <algorithm>

namespace tarnwel {

namespace {
// A row's value, without the "(null)" the service writes for what it does not have.
std::string addressEntry(const Dictionary& row, std::string_view key) {
  auto it = row.find(key);
  std::string value = it == row.end() ? std::string() : it->second;
  // The search resumes where the text was erased, so "(null)(null)" goes completely.
  for (size_t at = value.find("(null)"); at != std::string::npos; at = value.find("(null)", at)) value.erase(at, 6);
  return value;
}

std::string signatureOf(const Dictionary& row) {
  return twlAddressSignature(addressEntry(row, "contactName"), addressEntry(row, "contactPhone"),
                             addressEntry(row, "postalCode"), addressEntry(row, "address"));
}
}  // namespace

std::string twlAddressSignature(const std::string& name, const std::string& phone, const std::string& postalCode,
                                const std::string& address) {
  // The line breaks keep neighbouring fields apart: "ab" and "c" would otherwise read the same as
  // "a" and "bc".
  return name + '\n' + phone + '\n' + postalCode + '\n' + address;
}

bool twlAddressListShows(const std::vector<Dictionary>& rows, const TWLKeptWrite& kept) {
  const std::string_view item = kept.item;
  // Each prefix is four characters long. A shorter item gets an empty rest, as substr(4) would
  // throw on it.
  const std::string rest(item.size() > 4 ? item.substr(4) : std::string_view());
  if (item.starts_with("add:"))
    return std::any_of(rows.begin(), rows.end(), [&](const Dictionary& row) { return signatureOf(row) == rest; });
  if (item.starts_with("mod:"))
    return std::any_of(rows.begin(), rows.end(), [&](const Dictionary& row) {
      // The id alone proves nothing, since the row was there before the change too.
      return addressEntry(row, "id") == rest && signatureOf(row) == kept.detail;
    });
  if (item.starts_with("def:"))
    return std::any_of(rows.begin(), rows.end(), [&](const Dictionary& row) {
      return addressEntry(row, "id") == rest && addressEntry(row, "status") == "1";
    });
  // With no rows at all this is true, while the three tests above are false.
  if (item.starts_with("del:"))
    return std::none_of(rows.begin(), rows.end(), [&](const Dictionary& row) { return addressEntry(row, "id") == rest; });
  return false;
}

void twlAddressListAnswered(TWLListWrites& writes, const std::string& respCode, bool respOK,
                            const std::string& data) {
  // No value means the list could not be read, which differs from a list read as empty: the latter
  // settles a deletion as done.
  std::optional<std::vector<Dictionary>> rows;
  if (respCode == "8895") rows.emplace();
  if (respOK) rows = resultBeanRows(data);
  if (!rows) {
    writes.listFailed();
    return;
  }
  writes.listLoaded([&](const TWLKeptWrite& kept) { return twlAddressListShows(*rows, kept); });
}

}  // namespace tarnwel
