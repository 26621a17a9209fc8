#include "kit/core/LogFile.h"

#include <cerrno>
#include <cstring>

namespace kit {

std::shared_ptr<LogFile> LogFile::open(const std::filesystem::path& file, std::string& error) {
  std::FILE* f = std::fopen(file.c_str(), "w");
  if (!f) {
    error = "cannot write the log " + file.string() + ": " + std::strerror(errno);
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
