#pragma once
// The application's log, a file (readable by its owner only) or standard error that a
// person reads during or after a run: whole lines, each written at once (a person may
// follow the file as it grows), from any thread.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace kit {

class LogFile final {
public:
  // Empties the file, or makes it; nothing when it cannot be written (error says why).
  static std::shared_ptr<LogFile> open(const std::filesystem::path& file, std::string& error);
  static std::shared_ptr<LogFile> standardError();
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  void write(std::string_view line);

private:
  LogFile(std::FILE* file, bool owned) : file_(file), owned_(owned) {}

  std::mutex mutex_;
  std::FILE* file_;
  bool owned_;
};

}  // namespace kit
