/*
 * Reads whole files into strings and replaces whole files through a temporary in the same folder.
 * The write goes in a fixed order: temporary, data, fsync, close, rename, then a flush of the
 * folder. The temporary's name is built by one helper, which the cleanup function also uses to
 * recognise leftovers.
 */
#include "kit/core/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace kit {

namespace fs = std::filesystem;

namespace {

// Temporaries are hidden files named after the target: ".name.tmp-XXXXXX".
std::string temporaryPrefix(const fs::path& file) { return "." + file.filename().string() + ".tmp-"; }

std::string describeErrno(const std::string& what, const fs::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

void setError(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

// write may take fewer bytes than offered, so the loop drops what was taken and offers the rest; a
// call interrupted by a signal is simply repeated.
bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> readFile(const fs::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    setError(error, describeErrno("cannot open", file));
    return std::nullopt;
  }
  std::ostringstream out;
  // Streaming an empty file sets failbit on out, which is not consulted, so an empty file gives an
  // empty string.
  out << in.rdbuf();
  if (in.bad()) {
    setError(error, "cannot read " + file.string());
    return std::nullopt;
  }
  return std::move(out).str();
}

bool writeFileAtomically(const fs::path& file, std::string_view data, std::string* error) {
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    setError(error, "cannot create " + folder.string() + ": " + ec.message());
    return false;
  }
  std::string pattern = (folder / (temporaryPrefix(file) + "XXXXXX")).string();
  // mkstemp replaces the X's in place, so it needs a writable, null-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    setError(error, describeErrno("cannot create a temporary file in", folder));
    return false;
  }
  fs::path temporary(name.data());
  bool ok = writeAll(fd, data);
  if (!ok) setError(error, describeErrno("cannot write", temporary));
  // Must come before the rename, or the new name could reach the disk ahead of its contents.
  if (ok && ::fsync(fd) != 0) {
    setError(error, describeErrno("cannot flush", temporary));
    ok = false;
  }
  // The descriptor is closed even after a failure, but an earlier error message is kept.
  if (::close(fd) != 0 && ok) {
    setError(error, describeErrno("cannot close", temporary));
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), file.c_str()) != 0) {
    setError(error, describeErrno("cannot replace", file));
    ok = false;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself is durable only once the folder is flushed.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// Must not run while the same file is being written: a temporary in use matches the prefix too.
void removeStrayTemporaries(const fs::path& file) {
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  std::string prefix = temporaryPrefix(file);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.starts_with(prefix)) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

}  // namespace kit
