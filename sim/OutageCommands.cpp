#include "sim/OutageCommands.h"

#include "sim/ServerFaults.h"
#include "sim/reader/ReaderCommands.h"

#include <filesystem>
#include <fstream>

namespace sim {

std::vector<kit::ConsoleCommand> outageConsoleCommands(std::string paymentOutageFile, std::string partnerOutageFile) {
  kit::ConsoleCommand service;
  service.name = "service";
  service.usage = "service down|up payment|partner, service lose|hold partner PATH, service release partner, service expire payment";
  service.description =
      "stop or restart a service: while it is down every request to it goes unanswered; lose: the partner "
      "carries out the requests of PATH but their answers are lost, until it is up again; hold: the partner's "
      "next request of PATH is held up on its way (the application gets no answer) until release, when it reaches "
      "the partner late, before the partner's next request; expire: the payment service ends every session, and "
      "the next request of a signed-in user is refused as timed out";
  service.run = [payment = std::move(paymentOutageFile),
                 partner = std::move(partnerOutageFile)](const std::vector<std::string>& arguments) {
    const bool lose = arguments.size() == 3 && arguments[0] == "lose" && arguments[1] == "partner" &&
                      arguments[2].starts_with("/");
    const bool hold = arguments.size() == 3 && arguments[0] == "hold" && arguments[1] == "partner" &&
                      arguments[2].starts_with("/");
    const bool release = arguments.size() == 2 && arguments[0] == "release" && arguments[1] == "partner";
    const bool expire = arguments.size() == 2 && arguments[0] == "expire" && arguments[1] == "payment";
    if (!lose && !hold && !release && !expire &&
        (arguments.size() != 2 || (arguments[0] != "down" && arguments[0] != "up") ||
         (arguments[1] != "payment" && arguments[1] != "partner"))) {
      return kit::ActionResult::failed(
          "usage: service down|up payment|partner, service lose|hold partner PATH, service release partner, "
          "service expire payment");
    }
    const std::string& file = arguments[1] == "payment" ? payment : partner;
    if (file.empty()) return kit::ActionResult::failed("the " + arguments[1] + " service cannot be switched in this run");
    std::error_code error;
    if (expire) {
      const std::string expiry = sim::sessionExpiryFile(file);
      std::ofstream(expiry) << "expire\n";
      if (!std::filesystem::exists(expiry, error)) return kit::ActionResult::failed("cannot write " + expiry);
      return kit::ActionResult::done("the payment service ends every session before its next answer");
    }
    if (hold || release) {
      const std::string switched = hold ? sim::heldRequestFile(file) : sim::releaseFile(file);
      std::ofstream(switched) << (hold ? arguments[2] : std::string("release")) << "\n";
      if (!std::filesystem::exists(switched, error)) return kit::ActionResult::failed("cannot write " + switched);
      return kit::ActionResult::done(hold ? "the partner service's next request of " + arguments[2] +
                                                " is held up on its way, until service release partner"
                                          : "the held requests reach the partner service before its next request");
    }
    if (lose) {
      const std::string lost = sim::lostReplyFile(file);
      std::ofstream(lost) << arguments[2] << "\n";
      if (!std::filesystem::exists(lost, error)) return kit::ActionResult::failed("cannot write " + lost);
    } else if (arguments[0] == "down") {
      std::ofstream(file) << "down\n";
      if (!std::filesystem::exists(file, error)) return kit::ActionResult::failed("cannot write " + file);
    } else {
      // Up again: answering every request, none lost, none held up (those held already
      // wait for their release).
      for (const std::string& switched : {file, sim::lostReplyFile(file), sim::heldRequestFile(file)}) {
        if (!std::filesystem::remove(switched, error) && error)
          return kit::ActionResult::failed("cannot remove " + switched + ": " + error.message());
      }
    }
    if (lose)
      return kit::ActionResult::done("the partner service carries out the requests of " + arguments[2] +
                                     " but loses their answers, until service up partner");
    return kit::ActionResult::done(arguments[0] == "down"
                                       ? "the " + arguments[1] + " service is down: its requests go unanswered"
                                       : "the " + arguments[1] + " service is up again");
  };
  return {service};
}

std::vector<kit::ConsoleCommand> demoConsoleCommands(const std::string& paymentOutageFile,
                                                     const std::string& partnerOutageFile) {
  std::vector<kit::ConsoleCommand> commands = readerConsoleCommands();
  for (auto& command : outageConsoleCommands(paymentOutageFile, partnerOutageFile)) commands.push_back(std::move(command));
  return commands;
}

}  // namespace sim
