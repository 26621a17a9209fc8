// The application in a terminal: each screen printed with its controls numbered, and
// the person's commands read from the keyboard or from a script.
//   tarnwel [--script FILE] [--shots DIR] [--config FILE] [--payment HOST:PORT]
//           [--home DIR] [--resources DIR] [--older-home] [--red-envelopes] [--page TAG] [--shop-demo]
//           [--payment-outage FILE] [--partner-outage FILE] [--log FILE] [--clock-offset SECONDS]
//   tarnwel --trading-hours-offset | --trading-day-offset
#include "kit/core/Config.h"
#include "sim/ClockOffset.h"
#include "sim/OutageCommands.h"
#include "tarnwel/service/PaymentSettings.h"
#include "tarnwel/shell/TerminalApp.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#ifndef TARNWEL_SOURCE_DIR
#define TARNWEL_SOURCE_DIR "."
#endif

namespace {

void usage(std::ostream& out) {
  out << "usage: tarnwel [options]\n"
         "  --script FILE        carry out the commands in FILE (one a line, '#' starts a comment) and stop\n"
         "                       with status 1 at the first that cannot be carried out\n"
         "  --shots DIR          write a PNG of every screen shown: DIR/001.png, DIR/002.png...\n"
         "  --config FILE        the configuration file (key = value; TARNWEL_<KEY> variables override it)\n"
         "  --payment HOST:PORT  the payment service (default: payment.host and payment.port of the\n"
         "                       configuration, else 127.0.0.1:7023)\n"
         "  --home DIR           keep the application's files (user defaults...) in DIR between runs\n"
         "                       (default: a fresh folder each run)\n"
         "  --resources DIR      the bundle's resources (default: the source tree's resources/)\n"
         "  --older-home         start on the older home screen, whose grid has face-to-face collection\n"
         "                       and the balance payment to a mobile number (a script can ask for it on\n"
         "                       its first line: #!tarnwel --older-home)\n"
         "  --red-envelopes      offer the red-envelope service: the home's tile 1045 opens it (a script\n"
         "                       can ask for it on its first line: #!tarnwel --red-envelopes)\n"
         "  --page TAG           once started, the home screen opens the page of TAG as a tap on its tile\n"
         "                       would, asking for a login first where the page needs one; also the pages\n"
         "                       without a tile, such as the fee payments 1029 to 1032 (a script can ask\n"
         "                       for it on its first line: #!tarnwel --page 1029)\n"
         "  --shop-demo          once started, open the shop's demonstration grid of sample goods, which\n"
         "                       no screen opens (a script can ask for it on its first line:\n"
         "                       #!tarnwel --shop-demo)\n"
         "  --payment-outage FILE, --partner-outage FILE\n"
         "                       the simulators' outage files (their --outage-file), which the console's\n"
         "                       service command writes and removes\n"
         "  --clock-offset SECONDS\n"
         "                       the phone's clock runs SECONDS (signed, at most a week) from the host's;\n"
         "                       the simulators take the same option, so that all three keep one time\n"
         "  --trading-hours-offset\n"
         "                       print the seconds that move the host's China time to 09:30 of the day\n"
         "                       (of the Friday before at a weekend) when it is outside the exchange's\n"
         "                       hours, else 0, and stop\n"
         "  --trading-day-offset print the seconds that move the host's China time to 09:30 of the day\n"
         "                       (of the Friday before at a weekend) whatever the hour, and stop: where\n"
         "                       a script run's clocks start\n"
         "  --log FILE           write the application's log (the request layer's lines and those the\n"
         "                       screens write) to FILE, emptied first (default: standard error)\n"
         "  --help               this text\n\n"
      << kit::Console::help(kit::ConsoleOptions{.commands = sim::demoConsoleCommands("", "")});
}

// "host:port" with a port from 1 to 65535.
bool parseEndpoint(const std::string& text, std::string& host, int& port) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string digits = text.substr(colon + 1);
  char* end = nullptr;
  long value = std::strtol(digits.c_str(), &end, 10);
  if (digits.empty() || *end != '\0' || value < 1 || value > 65535) return false;
  host = text.substr(0, colon);
  port = static_cast<int>(value);
  return true;
}

// A stream's characters with its first line, already read from it, put back before
// them; the rest is taken from the stream as the reader asks for it, so that a script
// coming through a pipe is carried out line by line while its writer goes on.
class FirstLineBack final : public std::streambuf {
public:
  // No first line: the stream was empty.
  FirstLineBack(const std::optional<std::string>& firstLine, std::streambuf& rest)
      : first_(firstLine ? *firstLine + "\n" : std::string()), rest_(rest) {
    setg(first_.data(), first_.data(), first_.data() + first_.size());
  }

protected:
  int_type underflow() override {
    const int_type next = rest_.sbumpc();
    if (traits_type::eq_int_type(next, traits_type::eof())) return next;
    current_ = traits_type::to_char_type(next);
    setg(&current_, &current_, &current_ + 1);
    return next;
  }

private:
  std::string first_;
  std::streambuf& rest_;
  char current_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  tarnwel::TerminalAppOptions options;
  options.resources = std::filesystem::path(TARNWEL_SOURCE_DIR) / "resources";
  std::string script, payment, paymentOutage, partnerOutage, logFile;
  std::chrono::seconds clockOffset{0};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(std::cout);
      return 0;
    }
    if (arg == "--older-home") {
      options.olderHome = true;
      continue;
    }
    if (arg == "--red-envelopes") {
      options.redEnvelopes = true;
      continue;
    }
    if (arg == "--shop-demo") {
      options.shopDemo = true;
      continue;
    }
    if (arg == "--trading-hours-offset" || arg == "--trading-day-offset") {
      const auto host = std::chrono::time_point_cast<kit::Duration>(std::chrono::system_clock::now());
      const auto start =
          arg == "--trading-day-offset" ? tarnwel::tradingDayOpening(host) : tarnwel::tradingHoursStart(host);
      std::cout << (start ? std::chrono::duration_cast<std::chrono::seconds>(*start - host).count() : 0) << "\n";
      return 0;
    }
    if (i + 1 >= argc) {
      std::cerr << "tarnwel: " << arg << (arg.starts_with("--") ? " needs a value\n" : ": unknown option\n");
      usage(std::cerr);
      return 2;
    }
    const std::string value = argv[++i];
    if (arg == "--script") {
      script = value;
    } else if (arg == "--shots") {
      options.console.shots = value;
    } else if (arg == "--config") {
      options.configFile = value;
    } else if (arg == "--payment") {
      payment = value;
    } else if (arg == "--payment-outage") {
      paymentOutage = value;
    } else if (arg == "--partner-outage") {
      partnerOutage = value;
    } else if (arg == "--log") {
      logFile = value;
      // The run's own folder: a shot without a file name goes beside its log.
      options.console.runFolder = std::filesystem::absolute(logFile).parent_path();
    } else if (arg == "--clock-offset") {
      const auto offset = sim::parseClockOffset(value);
      if (!offset) {
        std::cerr << "tarnwel: --clock-offset takes whole seconds within a week, not " << value << "\n";
        return 2;
      }
      clockOffset = *offset;
    } else if (arg == "--home") {
      options.home = value;
    } else if (arg == "--resources") {
      options.resources = value;
    } else if (arg == "--page") {
      options.page = tarnwel::parseStartPage(value);
      if (!options.page) {
        std::cerr << "tarnwel: --page takes a page tag (a number), not " << value << "\n";
        return 2;
      }
    } else {
      std::cerr << "tarnwel: unknown option " << arg << "\n";
      usage(std::cerr);
      return 2;
    }
  }

  if (clockOffset != std::chrono::seconds::zero()) {
    options.clockStart = std::chrono::time_point_cast<kit::Duration>(std::chrono::system_clock::now() + clockOffset);
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(clockOffset).count();
    std::cerr << "tarnwel: the phone's clock runs " << (minutes < 0 ? -minutes : minutes) << " minutes "
              << (minutes < 0 ? "behind" : "ahead of") << " the host's\n";
  }

  // The person's hands at the card reader (a simulated reader and the test cards) and the
  // switch that stops and restarts the simulated services.
  // The reader in the hand stays plugged in when the application is opened again.
  options.hostCommands = [paymentOutage, partnerOutage, hand = std::make_shared<sim::ReaderAtHand>()] {
    return sim::demoConsoleCommands(paymentOutage, partnerOutage, hand);
  };

  if (!payment.empty()) {
    tarnwel::PaymentSettings settings = tarnwel::PaymentSettings::fromConfig(
        options.configFile.empty() ? kit::Config::parse({}) : kit::Config::load(options.configFile));
    if (!parseEndpoint(payment, settings.host, settings.port)) {
      std::cerr << "tarnwel: --payment takes HOST:PORT, not " << payment << "\n";
      return 2;
    }
    options.payment = settings;
  }
  if (!options.home.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.home, ec);
    if (ec) {
      std::cerr << "tarnwel: cannot make " << options.home.string() << ": " << ec.message() << "\n";
      return 2;
    }
  }

  if (logFile.empty()) {
    options.log = kit::LogFile::standardError();
  } else {
    std::string error;
    options.log = kit::LogFile::open(logFile, error);
    if (!options.log) {
      std::cerr << "tarnwel: " << error << "\n";
      return 2;
    }
  }

  if (script.empty()) {
    std::cout << "Tarnwel in the terminal. help lists the commands; quit (or Ctrl-D) leaves.\n";
    // The phone's time runs while the person reads: timers fire and replies come in
    // between the lines typed.
    auto input = kit::ConsoleInput::fromDescriptor(STDIN_FILENO);
    auto outcome = tarnwel::runTerminalApp(options, *input, std::cout);
    if (!outcome.ok && !outcome.reason.empty()) std::cerr << "tarnwel: " << outcome.reason << "\n";
    return outcome.ok ? 0 : 1;
  }
  std::ifstream file(script);
  if (!file) {
    std::cerr << "tarnwel: cannot read the script " << script << "\n";
    return 2;
  }
  std::string firstLine, error;
  std::getline(file, firstLine);
  if (!tarnwel::applyScriptStartLine(firstLine, options, error)) {
    std::cerr << "tarnwel: " << script << ": " << error << "\n";
    return 2;
  }
  // The script is not read again from its start (a pipe cannot be): its first line, read
  // already, is put back before the rest, which is read as it comes.
  const bool empty = firstLine.empty() && file.eof();
  file.clear();
  FirstLineBack lines(empty ? std::nullopt : std::optional<std::string>(firstLine), *file.rdbuf());
  std::istream scriptLines(&lines);
  options.console.script = true;
  options.console.baseFolder = std::filesystem::path(script).parent_path();
  options.console.source = script;
  auto outcome = tarnwel::runTerminalApp(options, scriptLines, std::cout);
  for (const std::string& name : outcome.undrawnPictures) std::cerr << "tarnwel: picture not drawn: " << name << "\n";
  if (!outcome.ok) {
    std::cerr << "tarnwel: " << outcome.reason << "\n";
    return 1;
  }
  return 0;
}
