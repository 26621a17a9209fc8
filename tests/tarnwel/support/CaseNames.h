#pragma once
// A parameterised case's name from the words that describe it: "Records → detail" becomes
// "RecordsDetail" (letters and digits only, each word begun in upper case), as GoogleTest
// wants its case names.
#include <cctype>
#include <string>
#include <string_view>

namespace tarnwel::testing {

inline std::string caseName(std::string_view words) {
  std::string name;
  bool upper = true;
  for (char c : words) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return name;
}

}  // namespace tarnwel::testing
