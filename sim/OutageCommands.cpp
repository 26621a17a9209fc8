#include "sim/OutageCommands.h"

#include "sim/ServerFaults.h"
#include "sim/reader/ReaderCommands.h"

#include <filesystem>
#include <fstream>

namespace sim {

std::vector<kit::ConsoleCommand> outageConsoleCommands(std::string paymentOutageFile, std::string partnerOutageFile) {
  kit::ConsoleCommand service;
  service.name = "service";
  service.usage = "service down|up payment|partner, service lose partner PATH, service expire payment";
  service.description =
      "stop or restart a service: while it is down every request to it goes unanswered; lose: the partner "
      "carries out the requests of PATH but their answers are lost, until it is up again; expire: the payment "
      "service ends every session, and the next request of a signed-in user is refused as timed out";
  service.run = [payment = std::move(paymentOutageFile),
                 partner = std::move(partnerOutageFile)](const std::vector<std::string>& arguments) {
    const bool lose = arguments.size() == 3 && arguments[0] == "lose" && arguments[1] == "partner" &&
                      arguments[2].starts_with("/");
    const bool expire = arguments.size() == 2 && arguments[0] == "expire" && arguments[1] == "payment";
    if (!lose && !expire &&
        (arguments.size() != 2 || (arguments[0] != "down" && arguments[0] != "up") ||
         (arguments[1] != "payment" && arguments[1] != "partner"))) {
      return kit::ActionResult::failed(
          "usage: service down|up payment|partner, service lose partner PATH, service expire payment");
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
    if (lose) {
      const std::string lost = sim::lostReplyFile(file);
      std::ofstream(lost) << arguments[2] << "\n";
      if (!std::filesystem::exists(lost, error)) return kit::ActionResult::failed("cannot write " + lost);
    } else if (arguments[0] == "down") {
      std::ofstream(file) << "down\n";
      if (!std::filesystem::exists(file, error)) return kit::ActionResult::failed("cannot write " + file);
    } else {
      // Up again: answering every request, none lost.
      for (const std::string& switched : {file, sim::lostReplyFile(file)}) {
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
