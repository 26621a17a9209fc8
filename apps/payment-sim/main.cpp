// The payment-service simulator in the foreground: serves HTTPS on 127.0.0.1 until
// Ctrl-C. Issued SMS codes and refusals are printed on the console.
//   payment-sim [--port N] [--db FILE] [--keys DIR] [--sign-key KEY] [--token-lifetime SECONDS] [--sms-code CODE]
//             [--drop-reply-after REQUESTCODE] [--outage-file FILE] [--clock-offset SECONDS] [--web]
#include "sim/ClockOffset.h"
#include "sim/partnerweb/PartnerWebSite.h"
#include "sim/payment/PaymentService.h"
#include "sim/payment/PaymentSimulator.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Runs a PaymentSimulator in the foreground and, with --web, a PartnerWebSite whose orders go into
// the simulator's own service. Options are read first, then the stop signals are blocked, the
// callbacks set and the servers started, the simulator before the site because the site needs its
// service. The console mutex is shared by the callbacks of both and by the start-up messages.
// Shutdown runs the other way, the site first.
void usage() {
  std::cerr << "usage: payment-sim [--port N] [--db FILE] [--keys DIR] [--sign-key KEY] "
               "[--token-lifetime SECONDS] [--sms-code CODE] [--drop-reply-after REQUESTCODE]\n"
               "                   [--outage-file FILE] [--clock-offset SECONDS] [--web]\n"
               "  defaults: --port 7023 --db build/paysim.sqlite --keys build/testkeys\n"
               "  --port 0 takes a free port; the line \"serving https://127.0.0.1:PORT/...\" tells which\n"
               "  --drop-reply-after KalvoCardPay: a fault for tests, the replies of that request are lost\n"
               "    once the service has carried it out\n"
               "  --outage-file FILE: while FILE exists the service is down, every request's connection\n"
               "    closed unanswered; when FILE.expire appears, every session ends before the next answer;\n"
               "    while FILE.lose names a request code, its successful replies are lost; while FILE.hold\n"
               "    names request codes (one a line), their requests are held up unanswered until FILE.release\n"
               "    appears, and then carried out before the next request, their replies dropped; FILE.clock\n"
               "    holds seconds (signed) the service's clock runs from its usual time, read at each request\n"
               "  --clock-offset SECONDS: the service's clock runs SECONDS (signed, at most a week) from the\n"
               "    host's, as the application's does with the same option\n"
               "  --web: also serves the partner web sites (movie tickets, farm mall), each on its own\n"
               "    loopback port, told by the lines \"partner-web: movie http://...\" and \"partner-web: mall ...\"\n";
}

// Accepts min to max inclusive and leaves value alone on failure. On overflow strtol returns the
// largest or smallest long, which the range test refuses as long as the caller's limits lie inside
// those extremes, as both calls here do.
bool parseNumber(const std::string& text, long min, long max, long& value) {
  char* end = nullptr;
  long parsed = std::strtol(text.c_str(), &end, 10);
  // The empty text needs its own test: strtol gives 0 for it with end at the terminator, which
  // --port would take as a request for a free port. "12x" is refused because end stops at the x.
  if (text.empty() || *end != '\0' || parsed < min || parsed > max) return false;
  value = parsed;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long port = 7023;
  sim::PaymentSimulatorOptions options;
  // Both default paths are relative, so they depend on the folder the program is started from.
  options.keyFolder = "build/testkeys";
  options.databasePath = "build/paysim.sqlite";
  bool web = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    }
    if (arg == "--web") {
      web = true;
      continue;
    }
    if (i + 1 >= argc) {
      usage();
      return 2;
    }
    const std::string value = argv[++i];
    long number = 0;
    if (arg == "--port" && parseNumber(value, 0, 65535, number)) {
      port = number;
    } else if (arg == "--db") {
      // The database path, the key folder and the signing key are taken as given, an empty text
      // included; no check is made here.
      options.databasePath = value;
    } else if (arg == "--keys") {
      options.keyFolder = value;
    } else if (arg == "--sign-key") {
      // The lifetime runs from one second to a week: 7 * 24 * 3600 is 604800, so 604801 is
      // reported as a bad option.
      options.signKey = value;
    } else if (arg == "--token-lifetime" && parseNumber(value, 1, 7 * 24 * 3600, number)) {
      options.tokenLifetime = std::chrono::seconds(number);
    } else if (arg == "--sms-code" && value.size() == 6 &&
               value.find_first_not_of("0123456789") == std::string::npos) {
      // Exactly six digits are required: "12345" and "12345a" both end in the bad option message.
      options.fixedSmsCode = value;
    } else if (arg == "--drop-reply-after" && !value.empty()) {
      options.dropReplyAfter = value;
    } else if (arg == "--outage-file" && !value.empty()) {
      options.outageFile = value;
    } else if (arg == "--clock-offset" && sim::parseClockOffset(value)) {
      options.clock = sim::shiftedClock(*sim::parseClockOffset(value));
    } else {
      std::cerr << "payment-sim: bad option " << arg << " " << value << "\n";
      usage();
      return 2;
    }
  }

  // Ctrl-C and termination are taken synchronously below, not by a handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Done before the simulator is constructed, since new threads copy this mask and sigwait needs
  // the signals blocked. A thread without it could let Ctrl-C end the process before the stop()
  // calls.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // inherited by the server threads

  // Outlives the simulator and the site, both declared later, whose callbacks refer to it.
  std::mutex console;
  sim::PaymentSimulator simulator(options);
  // Set before start(), like onLog, so that the first request already finds both callbacks. They
  // take the same lock, which keeps an SMS line and a log line from mixing.
  simulator.onSmsSent = [&](const std::string& mobileNo, const std::string& appType, const std::string& code) {
    std::lock_guard lock(console);
    std::cout << "SMS to " << mobileNo << " for " << appType << ": " << code << std::endl;
  };
  simulator.onLog = [&](const std::string& line) {
    std::lock_guard lock(console);
    // std::endl flushes each line, so a program reading the output through a pipe sees it at once.
    std::cout << line << std::endl;
  };
  if (!simulator.start(static_cast<int>(port))) {
    std::cerr << "payment-sim: " << simulator.lastError() << "\n";
    return 1;
  }
  {
    std::lock_guard lock(console);
    // Prints the port really bound, which differs from the requested one when that was 0.
    std::cout << "payment-sim: serving https://127.0.0.1:" << simulator.port() << "/unifiedAction.do (database "
              << options.databasePath << "); Ctrl-C stops" << std::endl;
  }
  // The partner web sites keep their orders in the service's store.
  std::unique_ptr<sim::PartnerWebSite> site;
  if (web) {
    // A plain pointer that both functions of the order book keep. It is good only while the
    // simulator lives, hence the site is declared after the simulator and destroyed before it.
    sim::payment::PaymentService* service = simulator.service();
    sim::PartnerOrderBook book{
        [service](char prefix, sim::payment::PartnerOrderRecord order) {
          // The order arrives by value, so it can be moved on to the service without another copy.
          return service->createPartnerOrder(prefix, std::move(order));
        },
        [service](const std::string& id) { return service->partnerOrder(id); }};
    site = std::make_unique<sim::PartnerWebSite>(book);
    // Copies the function, and with it the reference to the console mutex, so site and service
    // lines are serialized together. It has to precede start() for the first lines to be logged.
    site->onLog = simulator.onLog;
    // The payment simulator is already serving by now, so it is stopped before leaving with status
    // 1.
    if (!site->start()) {
      std::cerr << "payment-sim: the partner web sites cannot start\n";
      simulator.stop();
      return 1;
    }
    // Held to the end of this block only, so the callbacks can print again before the wait below.
    std::lock_guard lock(console);
    std::cout << "partner-web: movie " << site->movieUrl() << "\npartner-web: cards " << site->cardManagerUrl()
              << "\npartner-web: mall " << site->mallUrl() << std::endl;
  }
  int received = 0;
  sigwait(&stopSignals, &received);
  // The site goes first because its order functions call into the simulator's service.
  if (site) site->stop();
  simulator.stop();
  std::cout << "payment-sim: stopped" << std::endl;
  return 0;
}
