#include "kit/core/LogFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

std::shared_ptr<LogFile> LogFile::open(const std::filesystem::path& file, std::string& error) {
  // The log holds what a person did (numbers, names, times): only its owner reads it,
  // whatever the file's mode was before.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::FILE* f = fd >= 0 && ::fchmod(fd, 0600) == 0 ? ::fdopen(fd, "w") : nullptr;
  if (!f) {
    error = "cannot write the log " + file.string() + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  return std::shared_ptr<LogFile>(new LogFile(f, true));
}

std::shared_ptr<LogFile> LogFile::standardError() { return std::shared_ptr<LogFile>(new LogFile(stderr, false)); }

LogFile::~LogFile() {
  if (owned_) std::fclose(file_);
}

void LogFile::write(std::string_view line) {
  std::string whole(line);
  whole += '\n';
  std::lock_guard lock(mutex_);
  std::fwrite(whole.data(), 1, whole.size(), file_);
  std::fflush(file_);
}

}  // namespace kit
