// The stock partner's API simulator in the foreground: serves plain HTTP on 127.0.0.1
// until Ctrl-C, one console line per request.
//   partner-sim [--port N] [--salt TEXT] [--seed N] [--stocks N] [--product]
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

void usage() {
  std::cerr << "usage: partner-sim [--port N] [--salt TEXT] [--seed N] [--stocks N] [--product]\n"
               "  defaults: --port 7030 --salt (the client's default) --seed 20240607 --stocks 3000\n"
               "  --product plays the partner's production environment instead of the test one\n";
}

bool parseNumber(const std::string& text, unsigned long long max, unsigned long long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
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
    if (i + 1 >= argc) {
      usage();
      return 2;
    }
    const std::string value = argv[++i];
    unsigned long long number = 0;
    if (arg == "--port" && parseNumber(value, 65535, number) && number > 0) {
      port = number;
    } else if (arg == "--salt" && !value.empty()) {
      options.salt = value;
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

  // Ctrl-C and termination are taken synchronously below, not by a handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // inherited by the server threads

  std::mutex console;
  sim::PartnerSimulator simulator(options);
  simulator.onLog = [&](const std::string& line) {
    std::lock_guard lock(console);
    std::cout << line << std::endl;
  };
  if (!simulator.start(static_cast<int>(port))) {
    std::cerr << "partner-sim: " << simulator.lastError() << "\n";
    return 1;
  }
  {
    std::lock_guard lock(console);
    std::cout << "partner-sim: serving http://127.0.0.1:" << simulator.port() << " ("
              << (options.product ? "production" : "test") << " environment, seed " << options.seed << ", "
              << options.stockCount << " stocks); Ctrl-C stops" << std::endl;
  }
  int received = 0;
  sigwait(&stopSignals, &received);
  simulator.stop();
  std::cout << "partner-sim: stopped" << std::endl;
  return 0;
}
