// The user-defaults file as it may be found on start: read, each of its keys read with
// every reader, a value changed and the file written back.
#include "kit/core/Defaults.h"
#include "kit/core/Json.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

std::filesystem::path defaultsFolder() {
  // In memory where the system has it: the file is written and read on every input.
  std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  auto folder = base / ("tarnwel-fuzz-defaults-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder = defaultsFolder();
  const auto file = folder / "defaults.json";
  std::error_code ignored;
  std::filesystem::remove(folder / "defaults.json.corrupt", ignored);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  kit::Defaults defaults(file);
  if (auto parsed = kit::parseJson(text); parsed && parsed->is_object()) {
    for (const auto& [key, value] : parsed->items()) {
      defaults.string(key);
      defaults.integer(key);
      defaults.boolean(key);
      defaults.doubleValue(key);
      defaults.array(key);
      defaults.dictionary(key);
      defaults.object(key);
    }
  }
  defaults.setString("transLogNo", "000001");
  defaults.synchronize();
  return 0;
}
