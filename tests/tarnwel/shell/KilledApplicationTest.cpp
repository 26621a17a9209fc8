// The application's process killed (SIGKILL: nothing orderly runs) while a request's
// outcome is not known, then started again on the same home folder against the same
// simulators. An example that closes and opens the application with `restart` is split
// at that line: its first part is fed to the real program through a pipe, followed by a
// shot whose file tells that the part has been carried out, and the process is killed
// there, still reading. The second part runs in a new process, whose script's expects
// say the earlier request is looked up first; the service's books then show the money
// moved once.
#include "../support/TestApp.h"
#include "sim/TestCards.h"
#include "sim/partner/PartnerSimulator.h"
#include "sim/partnerweb/PartnerWebSite.h"
#include "sim/payment/PaymentService.h"
#include "sim/payment/PaymentSimulator.h"
#include "sim/payment/PaymentStore.h"
#include "tarnwel/shell/TerminalApp.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tarnwel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How long one part of a script may take before the test gives up on it: far more than a
// part takes, even under the sanitizers; only a program that hangs reaches it.
constexpr auto kPartLimit = 240s;

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The end of a transcript or log, for a failure's message.
std::string tail(const fs::path& file, size_t most = 6000) {
  const std::string text = readText(file);
  return text.size() <= most ? text : "..." + text.substr(text.size() - most);
}

std::string trimmed(const std::string& line) {
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The example's two openings. The second part keeps the example's line numbers (the
// lines of the first opening left blank), so that a stop names the example's own line,
// and its start line (#!tarnwel ...), which a new process reads again. A phone keeps
// the person's answers to its permission questions when an application is killed; the
// phone in the terminal does not, and asks again when the new process starts: the second
// part gives the answers of the first again, on the first opening's blank lines.
struct ScriptParts {
  std::string first, second;
};

std::optional<ScriptParts> splitAtRestart(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  size_t restart = 0;
  while (restart < lines.size() && trimmed(lines[restart]) != "restart") ++restart;
  if (restart == lines.size()) return std::nullopt;
  ScriptParts parts;
  std::vector<std::string> answers;
  for (size_t i = 0; i < restart; ++i) {
    parts.first += lines[i] + "\n";
    const std::string command = trimmed(lines[i]);
    if (command.starts_with("allow ") || command.starts_with("deny ")) answers.push_back(command);
  }
  parts.second = lines[0].starts_with("#!") ? lines[0] + "\n" : "\n";
  for (size_t i = 1; i <= restart; ++i) parts.second += (i <= answers.size() ? answers[i - 1] : "") + "\n";
  for (size_t i = restart + 1; i < lines.size(); ++i) parts.second += lines[i] + "\n";
  return parts;
}

// The payment service, the stock partner and the partner web sites on loopback, as
// scripts/run starts them for a script: every SMS code 246810, the market open all
// hours, the clocks of the services and of the phone at 09:30 China time of the host's
// trading day. The payment service keeps its books in a file, read at the end.
class Simulators {
public:
  explicit Simulators(const fs::path& folder)
      : folder_(folder),
        offset_(std::chrono::duration_cast<std::chrono::seconds>(
            tradingDayOpening(std::chrono::time_point_cast<kit::Duration>(std::chrono::system_clock::now())) -
            std::chrono::time_point_cast<kit::Duration>(std::chrono::system_clock::now()))) {}

  ~Simulators() { stop(); }

  // Empty when all started, else why not.
  std::string start() {
    const auto offset = offset_;
    auto clock = [offset] { return std::chrono::system_clock::now() + offset; };
    sim::PaymentSimulatorOptions paymentOptions = sim::PaymentSimulatorOptions::withFastPasswords();
    paymentOptions.keyFolder = testing::testKeys();
    paymentOptions.outageFile = paymentOutage().string();
    paymentOptions.databasePath = books().string();
    paymentOptions.fixedSmsCode = "246810";
    paymentOptions.clock = clock;
    payment_.emplace(paymentOptions);
    if (!payment_->start()) return "the payment simulator did not start: " + payment_->lastError();
    sim::PartnerSimulatorOptions partnerOptions;
    partnerOptions.openAllHours = true;
    partnerOptions.smsCode = "246810";
    partnerOptions.outageFile = partnerOutage().string();
    partnerOptions.clock = clock;
    partner_.emplace(partnerOptions);
    if (!partner_->start()) return "the partner simulator did not start: " + partner_->lastError();
    sim::payment::PaymentService* service = payment_->service();
    site_.emplace(sim::PartnerOrderBook{
        [service](char prefix, sim::payment::PartnerOrderRecord order) {
          return service->createPartnerOrder(prefix, std::move(order));
        },
        [service](const std::string& id) { return service->partnerOrder(id); }});
    if (!site_->start()) return "the partner web sites did not start";
    std::ofstream config(configFile());
    config << "payment.ca = " << (testing::testKeys() / "ca.pem").string()
           << "\npayment.loginKey = " << (testing::testKeys() / "login-public.pem").string()
           << "\npayment.cardKey = " << (testing::testKeys() / "card-public.pem").string()
           << "\npartner.test.host = 127.0.0.1\npartner.test.port = " << partner_->port()
           << "\npartnerweb.movieUrl = " << site_->movieUrl()
           << "\npartnerweb.mallUrl = " << site_->mallUrl() << "\npartnerweb.cardManagerUrl = " << site_->cardManagerUrl()
           << "\n";
    return config ? "" : "cannot write " + configFile().string();
  }

  void stop() {
    if (site_) site_->stop();
    if (partner_) partner_->stop();
    if (payment_) payment_->stop();
  }

  // The program's options for these services, its home and its log.
  std::vector<std::string> applicationArguments(const fs::path& home, const fs::path& log) const {
    return {"--home",
            home.string(),
            "--config",
            configFile().string(),
            "--payment",
            "127.0.0.1:" + std::to_string(payment_->port()),
            "--payment-outage",
            paymentOutage().string(),
            "--partner-outage",
            partnerOutage().string(),
            "--clock-offset",
            std::to_string(offset_.count()),
            "--log",
            log.string()};
  }

  fs::path books() const { return folder_ / "payment.sqlite"; }
  sim::PartnerSimulator& partner() { return *partner_; }

private:
  fs::path configFile() const { return folder_ / "tarnwel.conf"; }
  fs::path paymentOutage() const { return folder_ / "payment.outage"; }
  fs::path partnerOutage() const { return folder_ / "partner.outage"; }

  fs::path folder_;
  std::chrono::seconds offset_;
  std::optional<sim::PaymentSimulator> payment_;
  std::optional<sim::PartnerSimulator> partner_;
  std::optional<sim::PartnerWebSite> site_;
};

// The program started with the arguments, reading the descriptor as its standard input,
// its standard output and error in files. Its environment is the test's without the
// TARNWEL_ variables, which would override the configuration file.
pid_t startApplication(const std::vector<std::string>& arguments, int input, const fs::path& output,
                       const fs::path& errors) {
  const std::string program = (fs::path(TARNWEL_BUILD_DIR) / "apps" / "tarnwel" / "tarnwel").string();
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** variable = environ; *variable; ++variable)
    if (!std::string_view(*variable).starts_with("TARNWEL_")) envp.push_back(*variable);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
  // Nothing of the test's own: the simulators' connections stay theirs, so that one they
  // close unanswered is closed for the program too.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

// The process's wait status once it has ended, or nothing when it has not within the
// limit (it is then killed) or until `stopWaiting` says so.
std::optional<int> awaitEnd(pid_t pid, const std::function<bool()>& stopWaiting = {}) {
  const auto giveUp = std::chrono::steady_clock::now() + kPartLimit;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if ((stopWaiting && stopWaiting()) || std::chrono::steady_clock::now() > giveUp) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
}

// A process's end, killed when it has not ended: a test that fails leaves none behind.
struct Process {
  pid_t pid = -1;
  ~Process() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

struct Descriptor {
  int fd = -1;
  ~Descriptor() { close(); }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// What the services' books say once both openings ran: the money moved once.
struct KilledCase {
  std::string name;     // the test's name
  std::string example;  // under examples/
  std::function<void(sim::payment::PaymentStore&, sim::PartnerSimulator&)> checkBooks;
};

// A case is named by its example in a failure's message.
void PrintTo(const KilledCase& killed, std::ostream* out) { *out << killed.example; }

const KilledCase kCases[] = {
    // The card payment of a repayment of 600.00 (602.00 with its fee), its answer and its
    // look-up's lost: the stripe card's bank account is charged once.
    {"Repayment", "repayment-restart.tw",
     [](sim::payment::PaymentStore& books, sim::PartnerSimulator&) {
       EXPECT_EQ(books.cardBalance(sim::magneticTestCard().pan), std::optional<int64_t>(500000 - 60200));
     }},
    // A withdrawal of 100.00 (of 800.00 withdrawable, 1000.00 in all), its answer and its
    // look-up's lost: the balance is taken once.
    {"Withdrawal", "withdrawal-restart.tw",
     [](sim::payment::PaymentStore& books, sim::PartnerSimulator&) {
       const auto user = books.userByMobile("13800138000");
       ASSERT_TRUE(user);
       const auto balance = books.balance(user->customerId);
       ASSERT_TRUE(balance);
       EXPECT_EQ(balance->availableFen, 100000 - 10000);
       EXPECT_EQ(balance->cashAvailableFen, 80000 - 10000);
     }},
    // A buy held on its way to the partner, still held when the application is killed and
    // let through after it started again: the deposit and fee are taken once.
    {"StockBuy", "stock-buy-restart.tw",
     [](sim::payment::PaymentStore&, sim::PartnerSimulator& partner) {
       // The partner's first member, the demo user's: 10000.00 less the deposit of 3000.00
       // and the fee of 15.50, the deposit held.
       EXPECT_EQ(partner.balancesOf(1001), (std::pair<int64_t, int64_t>{698450, 300000}));
     }},
};

class KilledApplicationTest : public ::testing::TestWithParam<KilledCase> {
protected:
  void SetUp() override {
    static std::atomic<int> runs{0};
    folder = fs::temp_directory_path() /
             ("tarnwel-killed-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    fs::remove_all(folder);
    fs::create_directories(folder / "home");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  fs::path folder;
};

TEST_P(KilledApplicationTest, LooksTheEarlierRequestUpWhenStartedAgain) {
  const KilledCase& killed = GetParam();
  const fs::path program = fs::path(TARNWEL_BUILD_DIR) / "apps" / "tarnwel" / "tarnwel";
  ASSERT_TRUE(fs::exists(program)) << program << " is not built (the tarnwel-app target)";
  const auto parts = splitAtRestart(readText(fs::path(TARNWEL_SOURCE_DIR) / "examples" / killed.example));
  ASSERT_TRUE(parts) << killed.example << " has no restart line";

  // A client writing to a program that is gone gets a broken pipe: a failure to report,
  // not the end of the test process.
  struct IgnoreBrokenPipe {
    void (*previous)(int) = ::signal(SIGPIPE, SIG_IGN);
    ~IgnoreBrokenPipe() { ::signal(SIGPIPE, previous); }
  } ignoreBrokenPipe;

  Simulators services(folder);
  const std::string problem = services.start();
  ASSERT_EQ(problem, "");

  // The first opening reads its lines from a pipe the test keeps open: once the shot is
  // written, the program waits for its next line, and is killed there.
  const fs::path marker = folder / "first-opening-done.png";
  const fs::path firstOutput = folder / "first.out", firstErrors = folder / "first.err";
  {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    Descriptor reading{ends[0]}, writing{ends[1]};
    fcntl(writing.fd, F_SETFD, FD_CLOEXEC);
    Process first;
    first.pid = startApplication(
        [&] {
          auto arguments = services.applicationArguments(folder / "home", folder / "first.log");
          arguments.insert(arguments.begin(), {"--script", "/dev/stdin"});
          return arguments;
        }(),
        reading.fd, firstOutput, firstErrors);
    ASSERT_GT(first.pid, 0) << "cannot start " << program;
    reading.close();
    const std::string lines = parts->first + "shot " + marker.string() + "\n";
    ASSERT_EQ(write(writing.fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));

    const auto ended = awaitEnd(first.pid, [&] { return fs::exists(marker); });
    ASSERT_FALSE(ended) << "the first opening ended before its last line, status " << *ended << "\n"
                        << tail(firstErrors) << "\n"
                        << tail(firstOutput);
    ASSERT_TRUE(fs::exists(marker)) << "the first opening did not get to its end\n" << tail(firstOutput);
    ASSERT_EQ(::kill(first.pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(first.pid, &status, 0), first.pid);
    first.pid = -1;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  }

  // The second opening: a new process on the same home folder, against the same services.
  const fs::path secondScript = folder / ("second-" + killed.example);
  {
    std::ofstream out(secondScript);
    out << parts->second;
  }
  const fs::path secondOutput = folder / "second.out", secondErrors = folder / "second.err";
  Descriptor nothing{::open("/dev/null", O_RDONLY | O_CLOEXEC)};
  Process second;
  second.pid = startApplication(
      [&] {
        auto arguments = services.applicationArguments(folder / "home", folder / "second.log");
        arguments.insert(arguments.begin(), {"--script", secondScript.string()});
        return arguments;
      }(),
      nothing.fd, secondOutput, secondErrors);
  ASSERT_GT(second.pid, 0);
  const auto ended = awaitEnd(second.pid);
  ASSERT_TRUE(ended) << "the second opening did not end\n" << tail(secondOutput);
  second.pid = -1;
  ASSERT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0)
      << "the second opening of " << killed.example << " stopped (status " << *ended << "):\n"
      << tail(secondErrors) << "\n"
      << tail(secondOutput);

  // The books, as the payment service keeps them.
  services.stop();
  std::string error;
  auto books = sim::payment::PaymentStore::open(services.books().string(), "20240101093000", error);
  ASSERT_TRUE(books) << error;
  killed.checkBooks(*books, services.partner());
}

// A suite a case, so that the cases, each mostly waiting on the real clock, run side by side.
std::string caseName(const ::testing::TestParamInfo<KilledCase>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(KilledRepayment, KilledApplicationTest, ::testing::Values(kCases[0]), caseName);
INSTANTIATE_TEST_SUITE_P(KilledWithdrawal, KilledApplicationTest, ::testing::Values(kCases[1]), caseName);
INSTANTIATE_TEST_SUITE_P(KilledStockBuy, KilledApplicationTest, ::testing::Values(kCases[2]), caseName);

}  // namespace
}  // namespace tarnwel
