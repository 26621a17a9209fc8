// Property-list files (the bundle's lists, the menus and the files the application
// keeps): the XML read into values; what reads and can be written back reads again.
#include "kit/core/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto value = kit::parsePropertyList(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!value) return 0;
  auto written = kit::writePropertyList(*value, &error);
  if (written && !kit::parsePropertyList(*written, &error)) __builtin_trap();
  return 0;
}
