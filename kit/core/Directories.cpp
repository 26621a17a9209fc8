#include "kit/core/Directories.h"

#include "kit/core/Log.h"

namespace kit {

std::filesystem::path Directories::ensure(const char* relative) const {
  std::filesystem::path folder = root_ / relative;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) logError("directories", "cannot create " + folder.string() + ": " + ec.message());
  return folder;
}

}  // namespace kit
