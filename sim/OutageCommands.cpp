/*
 * Turns the words of the console's service command into small files beside a service's outage
 * file, which the functions of ServerFaults read back. The command first tests the whole shape of
 * its arguments, one flag for each form, then picks the outage file by the service's name, and
 * then takes the cases in turn, each ending in a return. Payment cases stand before the general
 * ones, so the later branches of hold, release and lose serve the partner alone. Besides the two
 * file names the command keeps no state in memory: what is down, lost or held is read from the
 * files. The demo's list is the card reader's commands with this one after them.
 */
#include "sim/OutageCommands.h"

#include "sim/ClockOffset.h"
#include "sim/ServerFaults.h"
#include "sim/reader/ReaderCommands.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

namespace sim {

namespace {

// The answer to arguments that fit no form. It names the same forms as service.usage below and
// adds sample offsets, so a form added to one belongs in the other and in the flags of run.
constexpr const char* kServiceUsage =
    "usage: service down|up payment|partner, service lose partner PATH, service lose payment CODE, "
    "service hold partner PATH, service hold payment CODE, service release partner|payment, "
    "service expire payment|partner, service clock payment OFFSET (+3s, -2m, +1h, 0)";

// A request code of the payment service: letters and digits.
bool isRequestCode(const std::string& text) {
  // The ranges are spelled out so that the locale plays no part. A code cannot hold a line break
  // either, which keeps the files of one code a line readable.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// "+3s", "-2m", "+1h", "90" (seconds) as seconds, within a week either way.
std::optional<std::chrono::seconds> parseShift(std::string text) {
  // A bare number counts as seconds. Only one unit letter is taken off, so "1hm" leaves "1h",
  // which parseClockOffset refuses, as it does the empty text left of a lone "s".
  int64_t unit = 1;
  if (!text.empty() && (text.back() == 's' || text.back() == 'm' || text.back() == 'h')) {
    unit = text.back() == 'h' ? 3600 : text.back() == 'm' ? 60 : 1;
    text.pop_back();
  }
  // The text is parsed twice on purpose. The first pass bounds the count to a week's seconds,
  // 604800, so the product with at most 3600 fits easily in 64 bits; the second bounds the
  // product. "-2m" gives -2, then -120; "168h" gives 604800 and passes; "169h" gives 608400 and is
  // refused.
  std::optional<std::chrono::seconds> count = parseClockOffset(text);
  if (!count) return std::nullopt;
  return parseClockOffset(std::to_string(count->count() * unit));
}

// "3 seconds ahead of", "2 minutes behind": how the service's clock now stands.
std::string shiftWords(std::chrono::seconds shift) {
  // The sign is dropped here and comes back as the closing words. Callers pass a shift within a
  // week, so the negation cannot overflow.
  const int64_t total = shift.count() < 0 ? -shift.count() : shift.count();
  std::string amount = std::to_string(total) + (total == 1 ? " second" : " seconds");
  // The largest unit that divides the total exactly is used, so nothing is rounded: 7200 reads "2
  // hours", 5400 reads "90 minutes" and 3601 reads "3601 seconds".
  if (total % 3600 == 0) amount = std::to_string(total / 3600) + (total == 3600 ? " hour" : " hours");
  else if (total % 60 == 0) amount = std::to_string(total / 60) + (total == 60 ? " minute" : " minutes");
  return amount + (shift.count() < 0 ? " behind" : " ahead of");
}

// Replaces what the file held with the one text given and a line break. The result is failed when
// no such file exists afterwards; a done result carries no words, since the callers answer with
// their own.
kit::ActionResult written(const std::string& file, const std::string& line) {
  // The stream is a temporary, closed at the end of this statement, so the text has left its
  // buffer before the file is looked for.
  std::ofstream(file) << line << "\n";
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return kit::ActionResult::failed("cannot write " + file);
  return kit::ActionResult::done("");
}

// Adds the code to those the file names, one a line, and writes them back; the codes
// named, "A and B", in what.
kit::ActionResult codeAdded(const std::string& file, std::vector<std::string> codes, const std::string& code,
                            std::string& what) {
  // A code already named is not added again, so repeating a command leaves the same list. The
  // caller passes the codes read from the file just before; they are a copy, free to grow.
  if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  std::string lines;
  for (const std::string& named : codes) {
    // The separator goes before each code but the first, as written adds the last line break
    // itself. With A in the file and B given, lines becomes "A", a break and "B", and what becomes
    // "A and B". The caller hands what over empty, or its old text would lead the list.
    lines += (lines.empty() ? "" : "\n") + named;
    what += (what.empty() ? "" : " and ") + named;
  }
  return written(file, lines);
}

}  // namespace

std::vector<kit::ConsoleCommand> outageConsoleCommands(std::string paymentOutageFile, std::string partnerOutageFile) {
  kit::ConsoleCommand service;
  service.name = "service";
  service.usage =
      "service down|up payment|partner, service lose partner PATH, service lose payment CODE, service hold partner "
      "PATH, service hold payment CODE, service release partner|payment, service expire payment|partner, service clock "
      "payment OFFSET";
  service.description =
      "stop or restart a service: while it is down every request to it goes unanswered; lose: the service "
      "carries out the requests of PATH (the partner's) or CODE (the payment service's; each code named is "
      "added to those lost) but their answers are lost, until it is up again; hold: the partner's next request "
      "of PATH is held up on its way (the application gets no answer) until release, when it reaches the partner "
      "late, before the partner's next request (one held longer than five minutes is dropped, never carried out; "
      "a page of the partner's site stays loading instead, and comes at the release); "
      "hold payment: every request of CODE to the payment service (each "
      "code named is added to those held) is held up on its way, the application gets no answer and other requests "
      "are answered, until release, when the held ones reach the service late, before its next request, in the "
      "order they came and with their own dates (the service carries out those dated up to ten minutes from its "
      "clock and refuses older ones), and their answers are dropped; expire: the payment service ends every "
      "session, and the next request of a signed-in user is refused as timed out (the partner: every member's token ends, "
      "and the next request with one is refused TOKEN_INVALID); clock: the payment service's "
      "clock runs OFFSET (+3s, -2m, +1h; 0 puts it back) from the phone's";
  // The closure owns both file names, so the command goes on working after this function has
  // returned.
  service.run = [payment = std::move(paymentOutageFile),
                 partner = std::move(partnerOutageFile)](const std::vector<std::string>& arguments) {
    const size_t n = arguments.size();
    // Words left out read as empty text, which matches no verb and no service, so a bare "service"
    // falls through to the usage answer.
    const std::string verb = n > 0 ? arguments[0] : "";
    const std::string which = n > 1 ? arguments[1] : "";
    // Each form asks for its exact number of words, so a surplus word is refused rather than
    // ignored. The partner's requests are named by path, hence the leading slash; the payment
    // service's by code.
    const bool lose = n == 3 && verb == "lose" &&
                      ((which == "partner" && arguments[2].starts_with("/")) ||
                       (which == "payment" && isRequestCode(arguments[2])));
    const bool hold = n == 3 && verb == "hold" &&
                      ((which == "partner" && arguments[2].starts_with("/")) ||
                       (which == "payment" && isRequestCode(arguments[2])));
    const bool release = n == 2 && verb == "release" && (which == "partner" || which == "payment");
    const bool expire = n == 2 && verb == "expire" && (which == "payment" || which == "partner");
    const bool clock = n == 3 && verb == "clock" && which == "payment";
    const bool switched = n == 2 && (verb == "down" || verb == "up") && (which == "payment" || which == "partner");
    if (!lose && !hold && !release && !expire && !clock && !switched) return kit::ActionResult::failed(kServiceUsage);
    // The flags let only "payment" and "partner" through, so whatever is not payment is the
    // partner here.
    const std::string& file = which == "payment" ? payment : partner;
    if (file.empty()) return kit::ActionResult::failed("the " + which + " service cannot be switched in this run");
    std::error_code error;
    if (expire) {
      const std::string expiry = sim::sessionExpiryFile(file);
      if (auto result = written(expiry, "expire"); !result.ok) return result;
      return kit::ActionResult::done("the " + which + " service ends every session before its next answer");
    }
    // The payment service can hold several codes at once, so the new one joins those in the file.
    // The partner's hold, further down, replaces the path instead.
    if (hold && which == "payment") {
      std::string named;
      if (auto result = codeAdded(sim::heldRequestFile(file), sim::heldRequestCodes(file), arguments[2], named);
          !result.ok)
        return result;
      return kit::ActionResult::done("the payment service's requests of " + named +
                                     " are held up on their way, until service release payment");
    }
    if (release && which == "payment") {
      // Nothing more is held; those held reach the service before its next request.
      if (!std::filesystem::remove(sim::heldRequestFile(file), error) && error)
        return kit::ActionResult::failed("cannot remove " + sim::heldRequestFile(file) + ": " + error.message());
      // Written only once the list of held codes is gone. The other way round, a request could use
      // up the release while its code was still listed, and be held with no release left to come.
      if (auto result = written(sim::releaseFile(file), "release"); !result.ok) return result;
      return kit::ActionResult::done("the held requests reach the payment service before its next request, each "
                                     "with its own date; their answers are dropped");
    }
    // Only the partner is left here. A hold overwrites the path named before, so one path waits at
    // a time, and takeHeldRequest removes the file when a request matches it.
    if (hold || release) {
      const std::string target = hold ? sim::heldRequestFile(file) : sim::releaseFile(file);
      if (auto result = written(target, hold ? arguments[2] : std::string("release")); !result.ok) return result;
      return kit::ActionResult::done(hold ? "the partner service's next request of " + arguments[2] +
                                                " is held up on its way, until service release partner"
                                          : "the held requests reach the partner service before its next request");
    }
    if (clock) {
      std::optional<std::chrono::seconds> shift = parseShift(arguments[2]);
      if (!shift) return kit::ActionResult::failed("service clock payment takes an offset within a week: +3s, -2m, +1h, 0");
      // The file holds plain seconds, since clockShift reads it with parseClockOffset, which knows
      // no units: "+1h" is stored as 3600.
      if (auto result = written(sim::clockShiftFile(file), std::to_string(shift->count())); !result.ok) return result;
      // Answered apart, because shiftWords would put a zero shift as "0 hours ahead of".
      if (shift->count() == 0) return kit::ActionResult::done("the payment service's clock keeps the phone's again");
      return kit::ActionResult::done("the payment service's clock runs " + shiftWords(*shift) + " the phone's");
    }
    if (lose && which == "payment") {
      // Each code named is added to those already lost: a payment's answer and its
      // look-up's may be lost together.
      std::string named;
      if (auto result = codeAdded(sim::lostReplyFile(file), sim::lostReplyCodes(file), arguments[2], named);
          !result.ok)
        return result;
      return kit::ActionResult::done("the payment service carries out the requests of " + named +
                                     " but loses their answers, until service up payment");
    }
    if (lose) {
      // The partner's file names one path, as lostReplyPath reads only the first line, so a new
      // path replaces the old.
      if (auto result = written(sim::lostReplyFile(file), arguments[2]); !result.ok) return result;
      return kit::ActionResult::done("the " + which + " service carries out the requests of " + arguments[2] +
                                     " but loses their answers, until service up " + which);
    }
    if (verb == "down") {
      // The file's presence is what serviceDown tests; the word in it is not read.
      if (auto result = written(file, "down"); !result.ok) return result;
      return kit::ActionResult::done("the " + which + " service is down: its requests go unanswered");
    }
    // Up again: answering every request, none lost, none held up (those held already
    // wait for their release).
    for (const std::string& cleared : {file, sim::lostReplyFile(file), sim::heldRequestFile(file)}) {
      // remove gives false without an error when the file was not there, so bringing up a service
      // that is already up succeeds. The outage file goes first: should a later removal fail, the
      // service is already no longer down. A clock shift is not among the files cleared and
      // outlasts this.
      if (!std::filesystem::remove(cleared, error) && error)
        return kit::ActionResult::failed("cannot remove " + cleared + ": " + error.message());
    }
    return kit::ActionResult::done("the " + which + " service is up again");
  };
  return {service};
}

std::vector<kit::ConsoleCommand> demoConsoleCommands(const std::string& paymentOutageFile,
                                                     const std::string& partnerOutageFile,
                                                     std::shared_ptr<ReaderAtHand> hand) {
  std::vector<kit::ConsoleCommand> commands = readerConsoleCommands(std::move(hand));
  // The temporary vector lives until the loop ends, so its commands can be moved out.
  for (auto& command : outageConsoleCommands(paymentOutageFile, partnerOutageFile)) commands.push_back(std::move(command));
  return commands;
}

}  // namespace sim
