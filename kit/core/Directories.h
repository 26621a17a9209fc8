#pragma once
// The application's folders, all under one root: temporary files, documents, the
// library (preferences and other private files) and caches. Each folder is created
// the first time it is asked for.
#include <filesystem>

namespace kit {

class Directories final {
public:
  explicit Directories(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path temporary() const { return ensure("tmp"); }
  std::filesystem::path documents() const { return ensure("Documents"); }
  std::filesystem::path library() const { return ensure("Library"); }
  std::filesystem::path caches() const { return ensure("Library/Caches"); }

private:
  // The folder under the root, created when missing (a failure is logged).
  std::filesystem::path ensure(const char* relative) const;

  std::filesystem::path root_;
};

}  // namespace kit
