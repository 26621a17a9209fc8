#pragma once
// A buyer row of a wealth product's detail, from one row of a reply.
#include "tarnwel/service/Fields.h"

#include <string>

namespace tarnwel {

struct TWLModeDetail {
  std::string name;   // buyer's user name
  std::string price;  // amount bought
  std::string timeStr;
  std::string customerType;
  std::string customerName;

  static TWLModeDetail financialList(const Dictionary& row) {
    auto entry = [&row](std::string_view key) {
      auto it = row.find(key);
      return it == row.end() ? std::string() : it->second;
    };
    return {entry("userName"), entry("fanchMoney"), entry("tradeDate"), entry("customerType"), entry("customerName")};
  }
};

}  // namespace tarnwel
