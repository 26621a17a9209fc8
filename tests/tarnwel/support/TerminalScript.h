#pragma once
// A script for the terminal front end run to its end on the virtual clock, against the
// payment and stock-partner simulators in this process, as scripts/run starts them
// (every SMS code 246810; the partner's market open all hours), the phone's clock
// starting at 09:30 China time of a trading day, inside the exchange's hours.
#include "tarnwel/shell/TerminalApp.h"

#include "TestApp.h"
#include "kit/core/Runtime.h"
#include "sim/OutageCommands.h"
#include "sim/partner/PartnerSimulator.h"
#include "sim/partnerweb/PartnerWebSite.h"
#include "sim/payment/PaymentService.h"
#include "sim/payment/PaymentSimulator.h"
#include "sim/reader/ReaderCommands.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <sstream>
#include <string>

namespace tarnwel::testing {

// Where a run keeps its files: by default the simulator's database is in memory, the
// application's home a fresh temporary folder, and the simulator's log goes nowhere.
struct TerminalScriptPlaces {
  std::filesystem::path home;
  std::string databasePath;
  std::function<void(const std::string&)> onSimulatorLog;
  // The folder the script's own file names (photo FILE) are read from.
  std::filesystem::path scriptFolder;
  // The application's log; none kept when empty.
  std::shared_ptr<kit::LogFile> log;
};

struct TerminalScriptRun {
  kit::ConsoleOutcome outcome;
  std::string output;  // the screens shown and the commands echoed
};

// The script's first line may name start options ("#!tarnwel --older-home"); source
// names it in the reason a run stopped. What the console shows goes to out as it comes.
inline kit::ConsoleOutcome runTerminalScript(std::istream& script, const std::string& source, std::ostream& out,
                                             const TerminalScriptPlaces& places = {}) {
  // The services' outage files, which the console's "service down|up" writes and removes.
  static std::atomic<int> runCount{0};
  const std::filesystem::path outage =
      std::filesystem::temp_directory_path() /
      ("tarnwel-outage-" + std::to_string(::getpid()) + "-" + std::to_string(++runCount));
  std::filesystem::create_directories(outage);
  struct RemoveOutage {
    std::filesystem::path folder;
    ~RemoveOutage() {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    }
  } removeOutage{outage};
  sim::PaymentSimulatorOptions simOptions = sim::PaymentSimulatorOptions::withFastPasswords();
  simOptions.keyFolder = testKeys();
  simOptions.outageFile = (outage / "payment").string();
  if (!places.databasePath.empty()) simOptions.databasePath = places.databasePath;
  simOptions.fixedSmsCode = "246810";
  // The phone's clock starts at 09:30 China time of a trading day, as scripts/run starts a
  // script's: the stock module trades in the exchange's hours by that clock.
  const kit::TimePoint phoneStart = tradingDayOpening(kit::RunLoop::defaultStart());
  // The service keeps the application's clock, so the dates in the envelopes agree.
  simOptions.clock = [phoneStart] {
    return std::chrono::system_clock::time_point(
        (kit::Runtime::exists() ? kit::Runtime::current().now() : phoneStart).time_since_epoch());
  };
  sim::PaymentSimulator simulator(simOptions);
  if (places.onSimulatorLog) simulator.onLog = places.onSimulatorLog;
  if (!simulator.start()) return {false, 0, "the payment simulator did not start: " + simulator.lastError()};
  // The stock partner, fresh, on the application's clock too, its market open all hours.
  sim::PartnerSimulatorOptions partnerOptions;
  partnerOptions.openAllHours = true;
  partnerOptions.smsCode = "246810";
  partnerOptions.outageFile = (outage / "partner").string();
  partnerOptions.clock = simOptions.clock;
  sim::PartnerSimulator partner(partnerOptions);
  if (places.onSimulatorLog) partner.onLog = places.onSimulatorLog;
  if (!partner.start()) {
    simulator.stop();
    return {false, 0, "the partner simulator did not start: " + partner.lastError()};
  }
  // The partner web sites, on the payment simulator's store.
  sim::payment::PaymentService* service = simulator.service();
  sim::PartnerWebSite site(sim::PartnerOrderBook{
      [service](char prefix, sim::payment::PartnerOrderRecord order) {
        return service->createPartnerOrder(prefix, std::move(order));
      },
      [service](const std::string& id) { return service->partnerOrder(id); }});
  if (places.onSimulatorLog) site.onLog = places.onSimulatorLog;
  if (!site.start()) {
    partner.stop();
    simulator.stop();
    return {false, 0, "the partner web sites did not start"};
  }
  // The application finds the partner and the web sites through its configuration file.
  static std::atomic<int> configCount{0};
  const std::filesystem::path configFile =
      std::filesystem::temp_directory_path() /
      ("tarnwel-script-" + std::to_string(::getpid()) + "-" + std::to_string(++configCount) + ".conf");
  {
    std::ofstream config(configFile);
    config << "partner.test.host = 127.0.0.1\npartner.test.port = " << partner.port()
           << "\npartnerweb.movieUrl = " << site.movieUrl() << "\npartnerweb.mallUrl = " << site.mallUrl()
           << "\npartnerweb.cardManagerUrl = " << site.cardManagerUrl() << "\n";
  }
  struct RemoveConfig {
    std::filesystem::path file;
    ~RemoveConfig() {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
  } removeConfig{configFile};
  TerminalAppOptions options;
  options.configFile = configFile;
  options.clock = kit::RunLoop::Mode::Virtual;
  options.clockStart = phoneStart;
  if (!places.home.empty()) options.home = places.home;
  options.resources = sourceResources();
  options.payment = testPayment();
  options.payment->port = simulator.port();
  options.console.script = true;
  options.console.source = source;
  if (!places.scriptFolder.empty()) options.console.baseFolder = places.scriptFolder;
  options.log = places.log;
  options.hostCommands = [paymentFile = simOptions.outageFile, partnerFile = partnerOptions.outageFile,
                          hand = std::make_shared<sim::ReaderAtHand>()] {
    return sim::demoConsoleCommands(paymentFile, partnerFile, hand);
  };
  std::string firstLine, error;
  std::getline(script, firstLine);
  if (!applyScriptStartLine(firstLine, options, error)) {
    site.stop();
    partner.stop();
    simulator.stop();
    return {false, 1, error};
  }
  // From the start again; a stream made as it is read goes on after its first line.
  script.clear();
  if (!script.seekg(0)) script.clear();
  auto outcome = runTerminalApp(options, script, out);
  site.stop();
  partner.stop();
  simulator.stop();
  return outcome;
}

inline TerminalScriptRun runTerminalScript(std::istream& script, const std::string& source,
                                           const TerminalScriptPlaces& places = {}) {
  TerminalScriptRun run;
  std::ostringstream out;
  run.outcome = runTerminalScript(script, source, out, places);
  run.output = out.str();
  return run;
}

inline TerminalScriptRun runTerminalScript(const std::string& text, const std::string& source = "script") {
  std::istringstream in(text);
  return runTerminalScript(in, source);
}

}  // namespace tarnwel::testing
