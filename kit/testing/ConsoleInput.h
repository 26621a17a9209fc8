#pragma once
// The lines a person types into the console, from a file descriptor (the terminal's
// standard input, a pipe). Lines are read on the main thread, only what is there already,
// so the console never blocks on the person: it turns the run loop meanwhile, and a small
// watcher wakes the loop when something comes to read, as a reply or a timer would.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kit {

class ConsoleInput final {
public:
  // Reads the descriptor, which stays open and the caller's.
  static std::unique_ptr<ConsoleInput> fromDescriptor(int descriptor);
  ~ConsoleInput();
  ConsoleInput(const ConsoleInput&) = delete;
  ConsoleInput& operator=(const ConsoleInput&) = delete;

  // The next whole line that has come, without its end, after reading what is there
  // now; at the end of the input, what is left of an unfinished line. Nothing while no
  // line has come.
  std::optional<std::string> take();
  // The input has ended and every line of it has been taken.
  bool ended() const { return ended_ && buffer_.empty(); }

  // Calls wake, once, from the watcher's thread, as soon as something can be read (at
  // once when something already can). An empty wake takes the last one back: once this
  // returns, it is not called.
  void wakeWhenReadable(std::function<void()> wake);

private:
  explicit ConsoleInput(int descriptor);
  // Reads what the descriptor holds now; false when nothing was there.
  bool readAvailable();
  void watch();

  const int descriptor_;
  std::string buffer_;
  bool ended_ = false;

  // The watcher: sleeps until asked, then until the descriptor can be read or it is
  // stopped (a byte on stopPipe_).
  std::mutex mutex_;
  std::condition_variable asked_;
  std::function<void()> wake_;
  bool stopping_ = false;
  int stopPipe_[2] = {-1, -1};
  std::thread watcher_;
};

}  // namespace kit
