#pragma once
// A delivery address of the address list, from one row of a reply. The server's whole
// address is "province|city|area|detail".
#include "tarnwel/service/Fields.h"

#include <string>

namespace tarnwel {

struct TWLModelAddress {
  std::string contactName;
  std::string contactPhone;
  std::string status;
  std::string addressId;
  std::string postalCode;
  std::string address;
  std::string province;
  std::string city;
  std::string area;
  std::string detailAddress;

  // Pieces of the address beyond the fourth are ignored; missing ones stay empty.
  static TWLModelAddress addressWithDictonary(const Dictionary& row);
};

}  // namespace tarnwel
