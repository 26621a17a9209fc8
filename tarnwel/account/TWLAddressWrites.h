#pragma once
// The writes of the delivery address list (save, change, delete) as they are kept while
// their outcome is not known (TWLKeptWrites), and what the list's rows say of each.
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/service/Fields.h"

#include <string>
#include <vector>

namespace tarnwel {

inline constexpr const char* kTWLAddressList = "address";

// An address as its fields read: contact name, phone, postal code and address text.
std::string twlAddressSignature(const std::string& name, const std::string& phone, const std::string& postalCode,
                                const std::string& address);
// The kept items: a new address by what it says, a change or a deletion by its id.
inline std::string twlAddressAddItem(const std::string& signature) { return "add:" + signature; }
inline std::string twlAddressChangeItem(const std::string& id) { return "mod:" + id; }
inline std::string twlAddressDeleteItem(const std::string& id) { return "del:" + id; }
// Making an address the default ("UpdateReceivAddress" with status "1"), by its id.
inline std::string twlAddressDefaultItem(const std::string& id) { return "def:" + id; }

// Whether the list's rows show the kept write done: a new address when a row says what
// it said; a change when the row of its id says what the change (its detail) said; a
// deletion when no row has its id; a default when the row of its id is the default
// (status "1").
bool twlAddressListShows(const std::vector<Dictionary>& rows, const TWLKeptWrite& kept);

// The address list's answer ("GetReceivAddress") handed to a screen's hold on the list:
// "8895" (the service holds no address) is an empty list, an accepted answer its rows,
// anything else a list that could not be read.
void twlAddressListAnswered(TWLListWrites& writes, const std::string& respCode, bool respOK,
                            const std::string& data);

}  // namespace tarnwel
