#pragma once
// The lines a person types into the console, from a file descriptor (the terminal's
// standard input, a pipe). Lines are read on the main thread, only what is there already,
// so the console never blocks on the person: it turns the run loop meanwhile, and a small
// watcher wakes the loop when something comes to read, as a reply or a timer would.
//
// From a terminal the line is edited here rather than by the terminal, so that the console
// always knows what has been typed of it (and can draw it again under a screen printed
// meanwhile): the terminal neither echoes nor edits while it is read (it is put back as it
// was at the end), backspace takes the last character back, Ctrl-U the whole line, and
// Ctrl-D on an empty line ends the input.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

struct termios;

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
  // What has come of the line not finished yet.
  std::string pending() const;
  // Whether the console echoes what is typed (a terminal read here), and whether the
  // unfinished line changed since last asked.
  bool echoedHere() const { return editing_; }
  bool takeEdited() { return std::exchange(edited_, false); }

  // Calls wake, once, from the watcher's thread, as soon as something can be read (at
  // once when something already can). An empty wake takes the last one back: once this
  // returns, it is not called.
  void wakeWhenReadable(std::function<void()> wake);

private:
  explicit ConsoleInput(int descriptor);
  // Reads what the descriptor holds now; false when nothing was there.
  bool readAvailable();
  void watch();

  // Adds bytes read from a terminal, carrying out its editing keys.
  void addEdited(std::string_view bytes);

  const int descriptor_;
  std::string buffer_;
  bool ended_ = false;
  bool editing_ = false;
  bool edited_ = false;
  // The terminal's settings before it was read here, put back at the end.
  std::unique_ptr<struct termios> saved_;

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
