#include "kit/core/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace kit {

void logError(std::string_view component, std::string_view message) {
  static std::mutex mutex;
  std::string line = "kit ";
  line += component;
  line += ": ";
  line += message;
  line += '\n';
  std::lock_guard lock(mutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace kit
