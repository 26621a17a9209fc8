#include "sim/reader/ReaderCommands.h"

#include "sim/reader/ReaderPlug.h"

#include <cstdlib>
#include <memory>

namespace sim {

namespace {

// A card as a transcript may show it: a test card's kind, or its number's first six and
// last four digits, never the PIN.
std::vector<std::string> maskedCard(std::vector<std::string> arguments) {
  if (!arguments.empty() && arguments[0] != "stripe" && arguments[0] != "chip" && arguments[0] != "credit") {
    std::string& number = arguments[0];
    number = number.size() > 10 ? number.substr(0, 6) + std::string(number.size() - 10, '*') + number.substr(number.size() - 4)
                                : std::string(number.size(), '*');
  }
  for (size_t i = 1; i < arguments.size(); ++i) arguments[i] = "******";
  return arguments;
}

}  // namespace

std::vector<kit::ConsoleCommand> readerConsoleCommands() {
  auto plug = std::make_shared<ReaderPlug>();
  kit::ConsoleCommand reader{
      "reader", "reader KIND|off", "plug a simulated card reader of kind 0 to 12 in, or take it away",
      [plug](const std::vector<std::string>& arguments) {
        if (arguments.size() != 1) return kit::ActionResult::failed("reader needs a kind from 0 to 12, or off");
        if (arguments[0] == "off") {
          plug->unplug();
          return kit::ActionResult::done("the reader is taken away");
        }
        const std::string& text = arguments[0];
        if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
          return kit::ActionResult::failed("\"" + text + "\" is not a reader kind (0 to 12, or off)");
        std::string error;
        if (!plug->plug(std::atoi(text.c_str()), error)) return kit::ActionResult::failed(error);
        return kit::ActionResult::done("reader " + text + " is plugged in");
      }};
  kit::ConsoleCommand card{
      "card", "card CARD [PIN]", "the test card the reader reads next: stripe, chip, credit or its number",
      [plug](const std::vector<std::string>& arguments) {
        if (arguments.empty() || arguments.size() > 2)
          return kit::ActionResult::failed("card needs stripe, chip, credit or a test card's number, and may take a PIN");
        std::string error;
        if (!plug->present(arguments[0], arguments.size() == 2 ? arguments[1] : std::string(), error))
          return kit::ActionResult::failed(error);
        const std::vector<std::string> shown = maskedCard(arguments);
        return kit::ActionResult::done("the reader reads card " + shown[0] + " next" +
                                       (shown.size() == 2 ? ", its PIN typed on its keypad" : ""));
      }};
  // A transcript shows a card number as its first six and last four digits, never the PIN.
  card.masked = maskedCard;
  return {std::move(reader), std::move(card)};
}

}  // namespace sim
