#include "tarnwel/shell/TerminalApp.h"

#include "kit/ble/VirtualRadio.h"
#include "kit/core/Defaults.h"
#include "kit/core/Log.h"
#include "kit/core/Runtime.h"
#include "kit/media/AudioSession.h"
#include "kit/device/DeviceServices.h"
#include "kit/device/Location.h"
#include "kit/net/Reachability.h"
#include "kit/ui/NavigationStack.h"
#include "kit/testing/PageHost.h"
#include "kit/ui/UiContext.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQTransport.h"
#include "tarnwel/lottery/TWL_Scene_LotteryHome.h"
#include "tarnwel/main/TWLMainViewController.h"
#include "tarnwel/screen/TWLInterfaceViewController.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/HttpPaymentTransport.h"
#include "tarnwel/service/LogLine.h"
#include "tarnwel/shell/AppContext.h"
#include "tarnwel/shell/TWLAppDelegate.h"
#include "tarnwel/shell/TWLScreens.h"
#include "tarnwel/shop/TWLSellViewController.h"
#include "tarnwel/service/TWLPageReader.h"
#include "tarnwel/tools/ToolState.h"

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

namespace tarnwel {

namespace {

// The transport to the payment service, counting the requests whose reply has not
// come yet: the console waits for them before it shows the screen.
class CountingTransport final : public PaymentTransport {
public:
  explicit CountingTransport(std::shared_ptr<PaymentTransport> inner) : inner_(std::move(inner)) {}

  void post(std::string requestXml, Completion completion) override {
    ++*pending_;
    inner_->post(std::move(requestXml),
                 [pending = pending_, completion = std::move(completion)](TransportReply reply) {
                   --*pending;
                   if (completion) completion(std::move(reply));
                 });
  }
  void get(std::string url, Completion completion) override {
    ++*pending_;
    inner_->get(std::move(url), [pending = pending_, completion = std::move(completion)](TransportReply reply) {
      --*pending;
      if (completion) completion(std::move(reply));
    });
  }
  void cancelAll() override { inner_->cancelAll(); }
  void cancel(std::string_view path) override { inner_->cancel(path); }
  int pending() const { return *pending_; }

private:
  std::shared_ptr<PaymentTransport> inner_;
  std::shared_ptr<int> pending_ = std::make_shared<int>(0);
};

// The stock module's requests to the partner, counted the same way.
class CountingStockTransport final : public stock::JQTransport {
public:
  explicit CountingStockTransport(std::shared_ptr<stock::JQTransport> inner) : inner_(std::move(inner)) {}

  void send(kit::HttpRequest request, Completion completion) override {
    ++*pending_;
    inner_->send(std::move(request), [pending = pending_, completion = std::move(completion)](kit::HttpResponse reply) {
      --*pending;
      if (completion) completion(std::move(reply));
    });
  }
  int pending() const { return *pending_; }

private:
  std::shared_ptr<stock::JQTransport> inner_;
  std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
};

// The console's lottery and motion commands: "open lottery" pushes the lottery home,
// which no menu of the application opens; "shake" shakes the phone.
std::vector<kit::ConsoleCommand> lotteryConsoleCommands(AppContext& context, kit::UiContext& ui) {
  kit::ConsoleCommand open{
      .name = "open",
      .usage = "open lottery",
      .description = "push the lottery home on the shown stack",
      .run = [&context](const std::vector<std::string>& arguments) {
        if (arguments.size() != 1 || arguments[0] != "lottery")
          return kit::ActionResult::failed("open takes what to open: open lottery");
        auto stack = context.appDelegate().mainNavigationController();
        if (!stack) return kit::ActionResult::failed("no navigation stack to open it on");
        stack->push(std::make_shared<TWL_Scene_LotteryHome>(), true);
        return kit::ActionResult::done();
      }};
  kit::ConsoleCommand shake{.name = "shake",
                            .usage = "shake",
                            .description = "shake the phone",
                            .run = [&ui](const std::vector<std::string>& arguments) {
                              if (!arguments.empty()) return kit::ActionResult::failed("shake takes nothing");
                              ui.shake();
                              return kit::ActionResult::done();
                            }};
  return {std::move(open), std::move(shake)};
}

}  // namespace

bool applyScriptStartLine(const std::string& firstLine, TerminalAppOptions& options, std::string& error) {
  static const std::string kMark = "#!tarnwel";
  if (!firstLine.starts_with(kMark)) return true;
  std::istringstream words(firstLine.substr(kMark.size()));
  for (std::string word; words >> word;) {
    if (word == "--older-home") {
      options.olderHome = true;
    } else if (word == "--red-envelopes") {
      options.redEnvelopes = true;
    } else if (word == "--shop-demo") {
      options.shopDemo = true;
    } else if (word == "--page") {
      std::string tag;
      words >> tag;
      options.page = parseStartPage(tag);
      if (!options.page) {
        error = "the script's first line gives --page " + (tag.empty() ? std::string("no tag") : tag) +
                ", not a page tag";
        return false;
      }
    } else {
      error = "the script's first line names " + word + ", which is not a start option (--older-home, --red-envelopes, --page TAG, --shop-demo)";
      return false;
    }
  }
  return true;
}

std::optional<int> parseStartPage(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int tag = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    tag = tag * 10 + (c - '0');
  }
  return tag;
}

std::optional<kit::TimePoint> tradingHoursStart(kit::TimePoint hostNow) {
  using namespace std::chrono;
  constexpr hours kChinaAhead{8};
  const sys_days chinaDay = floor<days>(sys_time<microseconds>(hostNow.time_since_epoch() + kChinaAhead));
  const auto sinceMidnight = hostNow.time_since_epoch() + kChinaAhead - chinaDay.time_since_epoch();
  const int hhmm = static_cast<int>(duration_cast<hours>(sinceMidnight).count() * 100 +
                                    duration_cast<minutes>(sinceMidnight).count() % 60);
  const unsigned weekday = std::chrono::weekday(chinaDay).c_encoding();  // 0 Sunday
  const bool weekend = weekday == 0 || weekday == 6;
  if (!weekend && ((hhmm >= 930 && hhmm < 1130) || (hhmm >= 1300 && hhmm < 1500))) return std::nullopt;
  return tradingDayOpening(hostNow);
}

kit::TimePoint tradingDayOpening(kit::TimePoint hostNow) {
  using namespace std::chrono;
  constexpr hours kChinaAhead{8};
  const sys_days chinaDay = floor<days>(sys_time<microseconds>(hostNow.time_since_epoch() + kChinaAhead));
  const unsigned weekday = std::chrono::weekday(chinaDay).c_encoding();  // 0 Sunday
  // A weekend goes back to its Friday.
  const sys_days day = chinaDay - days(weekday == 6 ? 1 : weekday == 0 ? 2 : 0);
  return kit::TimePoint(duration_cast<kit::Duration>(day.time_since_epoch() + hours(9) + minutes(30) - kChinaAhead));
}

namespace {

// What one opening of the application leaves for the next, when the person closed it
// with `restart`: where the phone's clock stood and the console's counts.
struct Reopening {
  bool asked = false;
  kit::TimePoint clock{};
  kit::ConsoleCounts counts{};
  // The person's answers to the phone's permission questions: the phone keeps them.
  kit::RecordPermission microphone = kit::RecordPermission::Undetermined;
  kit::LocationAuthorisation location = kit::LocationAuthorisation::NotDetermined;
  std::vector<std::string> undrawnPictures{};
};

kit::ConsoleOutcome runApp(const TerminalAppOptions& options, std::ostream& out,
                           const std::function<kit::ConsoleOutcome(kit::Console&)>& runConsole, Reopening& reopening,
                           int openings) {
  // Every line the process logs (the request layer's, the stock module's, the readers')
  // goes to the run's log, which people read: no card number or credential stands in it
  // in clear.
  std::optional<kit::LogSinkScope> logSink;
  if (options.log) logSink.emplace([log = options.log](std::string_view line) { log->write(maskedLogLine(line)); });
  kit::RuntimeOptions runtimeOptions;
  runtimeOptions.mode = options.clock;
  if (options.clockStart) {
    if (options.clock == kit::RunLoop::Mode::Real) runtimeOptions.realStart = options.clockStart;
    else runtimeOptions.start = *options.clockStart;
  }
  runtimeOptions.root = options.home;
  runtimeOptions.resources = options.resources;
  // An application opened again draws other random numbers than the first time (its
  // requests' nonces among them), as a process started anew does.
  if (openings > 0) runtimeOptions.seed = static_cast<uint64_t>(openings);
  runtimeOptions.configFile = options.configFile;
  kit::Runtime runtime(runtimeOptions);
  kit::UiContext ui;
  kit::DeviceServices device;
  // The phone stands in Beijing, by the demo user's card branch: maps and the position
  // sent with requests show it once location is allowed.
  device.location().standAt(kit::LocationFix{39.908722, 116.397499, 10});
  // Opened again, the application finds the permissions the person gave it before.
  if (openings > 0) {
    device.microphone().setPermission(reopening.microphone);
    device.location().setAuthorisation(reopening.location);
  }
  // The card readers' ways in: the headphone jack and the radio.
  auto radio = kit::VirtualRadio::create();
  auto audio = kit::AudioSession::create();

  AppContextOptions appOptions;
  appOptions.audioSession = audio;
  // The phone's zone (China time whatever the host's) is the service context's default.
  appOptions.payment = options.payment ? *options.payment : PaymentSettings::fromConfig(runtime.config());
  // A release with a test key, the test CA or the simulator's sign key does not start.
  if (std::string problem = appOptions.payment->releaseProblem(); !problem.empty()) {
    return kit::ConsoleOutcome{.ok = false, .line = 0, .reason = "cannot start: " + problem};
  }
  auto transport = std::make_shared<CountingTransport>(
      std::make_shared<HttpPaymentTransport>(appOptions.payment->endpoint(), appOptions.payment->caBundle));
  // The help and agreement pages are the payment service's own, on its https host: the
  // page host trusts what the request layer trusts.
  kit::HttpClientOptions pageClient;
  pageClient.caBundle = appOptions.payment->caBundle;
  appOptions.transport = transport;
  // The partner's stock module, which "沛立炒股" presents; it outlives the application's
  // screens, which may hold its screens.
  auto stockTransport = std::make_shared<CountingStockTransport>(std::make_shared<stock::JQHttpTransport>());
  stock::JQContext stockContext(stock::JQContextOptions{stockTransport, {}});
  stock::JQSdkFacade stockFacade;
  AppContext context(std::move(appOptions));
  if (options.log) context.service().onLog = [](std::string_view line) { kit::logLine(line); };
  installScreens(context.screens());
  if (options.olderHome) context.screens().add<TWLMainViewController>(kTWLScreenHome);
  if (options.redEnvelopes) context.toolState().redPacketsFlag = true;
  context.appDelegate().didFinishLaunchingWithOptions();

  kit::ConsoleOptions consoleOptions = options.console;
  // The partner web sites' pages are fetched and shown in their web views.
  kit::PageHost pages({}, pageClient);
  consoleOptions.awaitingReplies = [transport, stockTransport, &pages] {
    return transport->pending() > 0 || stockTransport->pending() > 0 || pages.busy() || twlPageReadsPending() > 0;
  };
  consoleOptions.servePages = [&pages] { return pages.pump(); };
  consoleOptions.holding = [&context] { return context.appDelegate().isHoldingLaunch(); };
  for (auto& command : lotteryConsoleCommands(context, ui)) consoleOptions.commands.push_back(std::move(command));
  if (options.hostCommands) {
    auto commands = options.hostCommands();
    consoleOptions.commands.insert(consoleOptions.commands.end(), commands.begin(), commands.end());
  }
  // `restart`: the person closes the application and opens it again, as a phone ends
  // an application (without warning) and starts it anew: everything of this opening
  // goes (screens, the stock module, what is kept in memory, user defaults not yet
  // written), the home folder and the services stay, and the phone's clock goes on.
  consoleOptions.commands.push_back(kit::ConsoleCommand{
      .name = "restart",
      .usage = "restart",
      .description = "close the application and open it again (its files and the services stay)",
      .run = [&reopening](const std::vector<std::string>& arguments) {
        if (!arguments.empty()) return kit::ActionResult::failed("restart takes no arguments");
        reopening.asked = true;
        reopening.clock = kit::Runtime::current().now();
        reopening.microphone = kit::DeviceServices::current().microphone().permission();
        reopening.location = kit::DeviceServices::current().location().authorisation();
        // Closed as a phone closes an application, without warning: what it did not
        // write to its files by now is lost, as the next opening shows.
        kit::Runtime::current().defaults().abandonPending();
        return kit::ActionResult::done();
      },
      .endsRun = true});
  kit::Console console(out, std::move(consoleOptions));
  if (options.page) {
    // The launch picture goes and the home screen's first requests are answered; then
    // the home screen opens the page as its tile would.
    if (kit::ActionResult settled = console.settle(); !settled)
      return kit::ConsoleOutcome{.ok = false, .line = 0, .reason = "--page: " + settled.reason};
    auto stack = context.appDelegate().mainNavigationController();
    auto* home = stack ? dynamic_cast<TWLPageNavigation*>(stack->rootScreen().get()) : nullptr;
    if (!home) return kit::ConsoleOutcome{.ok = false, .line = 0, .reason = "--page: no home screen to open it"};
    home->navigateToPage(*options.page);
  }
  if (options.shopDemo) {
    if (kit::ActionResult settled = console.settle(); !settled)
      return kit::ConsoleOutcome{.ok = false, .line = 0, .reason = "--shop-demo: " + settled.reason};
    auto stack = context.appDelegate().mainNavigationController();
    if (!stack) return kit::ConsoleOutcome{.ok = false, .line = 0, .reason = "--shop-demo: no screen to open it over"};
    stack->push(std::make_shared<TWLSellViewController>(), false);
  }
  kit::ConsoleOutcome outcome = runConsole(console);
  reopening.counts = console.counts();
  return outcome;
}

// Runs the application until the console ends, opening it again each time the person
// closes it with `restart`: on the same home folder (a fresh one kept for the whole run
// when none is given), with the clock going on and the console numbering on.
kit::ConsoleOutcome runOpenings(TerminalAppOptions options, std::ostream& out,
                                const std::function<kit::ConsoleOutcome(kit::Console&)>& runConsole) {
  struct TemporaryHome {
    std::filesystem::path folder;
    ~TemporaryHome() {
      std::error_code ec;
      if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
  } temporaryHome;
  if (options.home.empty()) {
    // A fresh folder for the whole run, each opening's the same, removed at its end.
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "tarnwel-home-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {false, 0, "cannot make a home folder under " + base.string()};
    options.home = temporaryHome.folder = pattern;
  }
  Reopening reopening;
  std::vector<std::string> undrawn;
  for (int openings = 0;; ++openings) {
    reopening.asked = false;
    kit::ConsoleOutcome outcome = runApp(options, out, runConsole, reopening, openings);
    for (std::string& name : outcome.undrawnPictures)
      if (std::find(undrawn.begin(), undrawn.end(), name) == undrawn.end()) undrawn.push_back(std::move(name));
    if (!outcome.ok || !reopening.asked) {
      outcome.undrawnPictures = undrawn;
      return outcome;
    }
    options.clockStart = reopening.clock;
    options.console.carried = reopening.counts;
    // A page or the shop's demonstration opened once, at the first start.
    options.page.reset();
    options.shopDemo = false;
  }
}

}  // namespace

kit::ConsoleOutcome runTerminalApp(const TerminalAppOptions& options, std::istream& in, std::ostream& out) {
  return runOpenings(options, out, [&in](kit::Console& console) { return console.run(in); });
}

kit::ConsoleOutcome runTerminalApp(const TerminalAppOptions& options, kit::ConsoleInput& input, std::ostream& out) {
  return runOpenings(options, out, [&input](kit::Console& console) { return console.run(input); });
}

}  // namespace tarnwel
