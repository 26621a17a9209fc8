// The stock partner's API simulator in the foreground: serves plain HTTP on 127.0.0.1
// until Ctrl-C, one console line per request.
//   partner-sim [--port N] [--salt TEXT] [--seed N] [--stocks N] [--product] [--open-all-hours]
//               [--state FILE] [--sms-code CODE] [--drop-reply-after PATH] [--close-before-reply PATH]
//               [--outage-file FILE] [--clock-offset SECONDS]
#include "sim/ClockOffset.h"
#include "sim/partner/PartnerSimulator.h"

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

namespace {

// Turns a command line into PartnerSimulatorOptions, runs one PartnerSimulator and sleeps in
// sigwait until SIGINT or SIGTERM asks for an orderly stop. The two signals are blocked before the
// simulator is constructed, and the log callback is set before start(). The main thread and the
// callback share std::cout under one mutex. The exit status is 2 for a bad command line, 1 when
// the state or the start fails, and 0 after --help or a normal stop.
void usage() {
  // The text is streamed, not passed to printf, so the %ld in it is printed as it stands. The
  // defaults are written out by hand and must be changed together with the constants and option
  // defaults they repeat.
  std::cerr << "usage: partner-sim [--port N] [--salt TEXT] [--seed N] [--stocks N] [--product] [--open-all-hours]\n"
               "                   [--state FILE] [--sms-code CODE] [--drop-reply-after PATH]\n"
               "                   [--close-before-reply PATH] [--outage-file FILE] [--clock-offset SECONDS]\n"
               "  defaults: --port 7030 --salt (the client's default) --seed 20240607 --stocks 3000\n"
               "  --product plays the partner's production environment (its salt) instead of the test one\n"
               "  --open-all-hours makes every day a trading day with prices moving at any hour\n"
               "  --state FILE keeps the members' data in the SQLite file FILE between runs\n"
               "  --sms-code CODE is the code of every SMS (card binding, charges); without it each SMS\n"
               "    gets random digits, shown in the log\n"
               "  --drop-reply-after /withdraw: a fault for tests, the successful answers of that path are\n"
               "    lost after their headers (\"%ld\" stands for an id: /mainOrder/%ld/sell)\n"
               "  --close-before-reply PATH: the same, the connection closed before any byte of the answer\n"
               "  --outage-file FILE: while FILE exists the service is down, every connection closed unanswered;\n"
               "    FILE.lose names a path whose answers are lost, FILE.hold a path whose next request is held\n"
               "    up (its connection closed unanswered; a page of the site stays open, and is sent at the\n"
               "    release) until FILE.release appears; when FILE.expire appears,\n"
               "    every member's token ends before the next answer (TOKEN_INVALID)\n"
               "  --clock-offset SECONDS: the service's clock runs SECONDS (signed, at most a week) from the\n"
               "    host's, as the application's does with the same option\n"
               "  (port 0 takes any free port)\n";
}

// Leaves value untouched on failure, so a caller's default survives. For a maximum of 65535,
// "65535" is accepted, while "65536", "-1", "+1" and an empty text are refused.
bool parseNumber(const std::string& text, unsigned long long max, unsigned long long& value) {
  // The digits-only test is needed because strtoull accepts a minus sign and wraps the result:
  // "-1" would come back as the largest value with no error.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // strtoull sets errno on overflow but never clears it. With UINT64_MAX as the limit, as for
  // --seed, the range test cannot tell an overflow from the real maximum, so errno has to.
  errno = 0;
  char* end = nullptr;
  unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed > max) return false;
  value = parsed;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long port = sim::kDefaultPartnerPort;
  sim::PartnerSimulatorOptions options;
  bool saltGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    }
    if (arg == "--product") {
      options.product = true;
      continue;
    }
    if (arg == "--open-all-hours") {
      options.openAllHours = true;
      continue;
    }
    // Only the options that take a value get this far, so one standing last on the line is an
    // error.
    if (i + 1 >= argc) {
      usage();
      return 2;
    }
    // The next argument is consumed whatever it looks like: "--salt --product" sets the salt to
    // "--product" and leaves the environment unchanged.
    const std::string value = argv[++i];
    unsigned long long number = 0;
    // Each branch tests the name and the value together, so a known option with a bad value falls
    // through to the last branch and is reported there with its value.
    if (arg == "--port" && parseNumber(value, 65535, number)) {
      port = number;
    } else if (arg == "--sms-code" && value.size() >= 4 && value.size() <= 8 &&
               value.find_first_not_of("0123456789") == std::string::npos) {
      options.smsCode = value;
    } else if (arg == "--drop-reply-after" && value.starts_with("/")) {
      options.dropReplyAfter = value;
    } else if (arg == "--close-before-reply" && value.starts_with("/")) {
      options.closeBeforeReply = value;
    } else if (arg == "--outage-file" && !value.empty()) {
      options.outageFile = value;
    } else if (arg == "--clock-offset" && sim::parseClockOffset(value)) {
      // The branch condition has already parsed the same text successfully, so the result can be
      // dereferenced here.
      options.clock = sim::shiftedClock(*sim::parseClockOffset(value));
    } else if (arg == "--state" && !value.empty()) {
      options.statePath = value;
    } else if (arg == "--salt" && !value.empty()) {
      options.salt = value;
      // Remembered so that the salt can be settled after the loop: an explicit --salt wins whether
      // it stands before or after --product.
      saltGiven = true;
    } else if (arg == "--seed" && parseNumber(value, UINT64_MAX, number)) {
      options.seed = number;
    } else if (arg == "--stocks" && parseNumber(value, 100000, number) && number > 0) {
      options.stockCount = static_cast<int>(number);
    } else {
      std::cerr << "partner-sim: bad option " << arg << " " << value << "\n";
      usage();
      return 2;
    }
  }

  // The production environment signs with its own salt.
  if (options.product && !saltGiven) options.salt = sim::kDefaultPartnerProductionSalt;

  // Ctrl-C and termination are taken synchronously below, not by a handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // A thread starts with its creator's signal mask, so this must come before any server thread
  // exists. In a thread that left them unblocked, a signal's default action would end the process
  // without stop().
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // inherited by the server threads

  // Declared before the simulator, and so destroyed after it, because the log callback holds a
  // reference to this mutex.
  std::mutex console;
  sim::PartnerSimulator simulator(options);
  simulator.onLog = [&](const std::string& line) {
    std::lock_guard lock(console);
    std::cout << line << std::endl;
  };
  // Checked before start(), so a state file that cannot be used ends the run with nothing served.
  if (!simulator.stateError().empty()) {
    std::cerr << "partner-sim: " << simulator.stateError() << " (left untouched)\n";
    return 1;
  }
  if (!simulator.start(static_cast<int>(port))) {
    std::cerr << "partner-sim: " << simulator.lastError() << "\n";
    return 1;
  }
  {
    // The lock lives in its own block and is released before sigwait; held any longer, it would
    // block every log line for the whole run.
    std::lock_guard lock(console);
    // The port is asked of the simulator because with --port 0 the requested number is not the one
    // in use.
    std::cout << "partner-sim: serving http://127.0.0.1:" << simulator.port() << " ("
              << (options.product ? "production" : "test") << " environment, seed " << options.seed << ", "
              << options.stockCount << " stocks" << (options.openAllHours ? ", open all hours" : "") << "); Ctrl-C stops"
              << std::endl;
  }
  int received = 0;
  // A signal that came during start-up has stayed pending, and is taken here at once.
  sigwait(&stopSignals, &received);
  simulator.stop();
  std::cout << "partner-sim: stopped" << std::endl;
  return 0;
}
