#pragma once
// The application in a terminal, the way a person uses the phone: a kit Runtime (real
// time and threads; a virtual clock for tests and benchmarks), the user interface and
// device services, the application context with its screens, the shell started, then
// the console showing each screen and taking the person's commands
// (kit/testing/Console.h). The console settles after each command until no request
// to the payment service is on its way and the launch picture has gone. The phone has
// a headphone jack and a Bluetooth radio, both empty until the host plugs something in.
#include "kit/core/LogFile.h"
#include "kit/core/RunLoop.h"
#include "kit/testing/Console.h"
#include "kit/testing/ConsoleInput.h"
#include "tarnwel/service/PaymentSettings.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwel {

struct TerminalAppOptions {
  kit::RunLoop::Mode clock = kit::RunLoop::Mode::Real;
  // Where the phone's clock starts (it runs on from there); empty: the host's time on
  // the real clock, the kit's usual start on the virtual one.
  std::optional<kit::TimePoint> clockStart{};
  // The application's own folders (documents, user defaults); empty: a fresh folder,
  // removed at the end.
  std::filesystem::path home{};
  // The bundle's resources.
  std::filesystem::path resources{};
  // The configuration file; empty: defaults and environment overrides only.
  std::filesystem::path configFile{};
  // Where the payment service is and its keys; empty: from the configuration.
  std::optional<PaymentSettings> payment{};
  // Script mode, shots... (the settling hooks are the application's own).
  kit::ConsoleOptions console{};
  // Start on the older home screen instead of the live one: its grid opens the
  // face-to-face collection and the balance payment to a mobile number, which the live
  // home screen's grid does not offer.
  bool olderHome = false;
  // The red-envelope service is offered (the home's tile opens it).
  bool redEnvelopes = false;
  // A page tag the home screen dispatches once the launch picture has gone, as a tap on
  // its tile would: a page that needs a signed-in user asks for the login first. Opens
  // the pages without a tile of their own (the fee payments 1029 to 1032).
  std::optional<int> page{};
  // Once started, the shop's demonstration grid of sample goods is pushed over the home
  // screen: no screen of the application opens it.
  bool shopDemo = false;
  // The application's log: the request layer's lines and those the screens write
  // (kit::LogFile); empty: none is kept.
  std::shared_ptr<kit::LogFile> log{};
  // Commands of the host beside the console's own (the simulated card reader of the
  // demo run), made once the phone exists and let go before it.
  std::function<std::vector<kit::ConsoleCommand>()> hostCommands{};
};

// A script may name the start options it needs on its first line, "#!tarnwel" and
// the options: "#!tarnwel --older-home --page 1029" (or --shop-demo). Applies them; false with the
// reason for an option that is not a start option or a page that is not a number. Any
// other first line changes nothing.
bool applyScriptStartLine(const std::string& firstLine, TerminalAppOptions& options, std::string& error);
// The page tag of --page: a whole number written in decimal digits; nothing otherwise.
std::optional<int> parseStartPage(const std::string& text);
// Where the phone's clock starts so that it is inside the exchange's hours (09:30 to
// 11:30 and 13:00 to 15:00 China time on a weekday): nothing when the host's time
// already is; otherwise 09:30 China time of that day, or of the Friday before on a
// weekend. The stock module fetches live prices only inside these hours by the phone's
// clock, so a run whose partner trades all hours starts there.
std::optional<kit::TimePoint> tradingHoursStart(kit::TimePoint hostNow);
// 09:30 China time of the host's China day, or of the Friday before on a weekend,
// whatever the hour: where a script's clock starts, so that a script runs the same at
// any hour of the host.
kit::TimePoint tradingDayOpening(kit::TimePoint hostNow);

// Runs the application until the console ends: quit, the end of the input, or the
// first command of a script that cannot be carried out. Settings that cannot start it
// (a release with a test key) end it at once, not ok, with the reason.
kit::ConsoleOutcome runTerminalApp(const TerminalAppOptions& options, std::istream& in, std::ostream& out);
// The same with a person typing the lines: the application runs on while none has come.
kit::ConsoleOutcome runTerminalApp(const TerminalAppOptions& options, kit::ConsoleInput& input, std::ostream& out);

}  // namespace tarnwel
