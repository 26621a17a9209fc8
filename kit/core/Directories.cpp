#include "kit/core/Directories.h"

#include "kit/core/Log.h"

namespace kit {

std::filesystem::path Directories::ensure(const char* relative) const {
  std::filesystem::path folder = root_ / relative;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    logError("directories", "cannot create " + folder.string() + ": " + ec.message());
    return folder;
  }
  // A folder left by an earlier build may be open to others: it is the owner's only.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  return folder;
}

}  // namespace kit
