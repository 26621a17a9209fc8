#include "sim/reader/ReaderCommands.h"

#include "sim/reader/ReaderPlug.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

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

// "reader fail STATUS|silent": the plugged reader answers its next card read with the
// status (two hexadecimal digits) and nothing else, or does not answer it.
kit::ActionResult failNextRead(ReaderPlug& plug, const std::string& how) {
  auto model = plug.model();
  if (!model) return kit::ActionResult::failed("no reader is plugged in (reader KIND plugs one)");
  if (how == "silent") {
    model->failNextRead(std::nullopt);
    return kit::ActionResult::done("the reader does not answer its next card read");
  }
  if (how.size() != 2 || how.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos || how == "00")
    return kit::ActionResult::failed("\"" + how + "\" is not a failure status (two hexadecimal digits, not 00, or silent)");
  model->failNextRead(static_cast<uint8_t>(std::strtoul(how.c_str(), nullptr, 16)));
  return kit::ActionResult::done("the reader answers its next card read with status " + how);
}

}  // namespace

std::vector<kit::ConsoleCommand> readerConsoleCommands(std::shared_ptr<ReaderAtHand> hand) {
  if (!hand) hand = std::make_shared<ReaderAtHand>();
  auto plug = std::make_shared<ReaderPlug>();
  // The phone's own devices outlast the application: the reader in the jack or within
  // reach before it closed is there for the new opening, with the card it was to read.
  if (hand->kind) {
    std::string error;
    if (!plug->plug(*hand->kind, error)) *hand = {};
    else if (!hand->card.empty() && !plug->present(hand->card, hand->pin, error)) hand->card.clear(), hand->pin.clear();
  }
  kit::ConsoleCommand reader{
      "reader", "reader KIND|off|fail STATUS|fail silent",
      "plug a simulated card reader of kind 0 to 12 in, take it away, or make its next card read fail",
      [plug, hand](const std::vector<std::string>& arguments) {
        if (arguments.size() == 2 && arguments[0] == "fail") return failNextRead(*plug, arguments[1]);
        if (arguments.size() != 1) return kit::ActionResult::failed("reader needs a kind from 0 to 12, or off");
        if (arguments[0] == "off") {
          plug->unplug();
          *hand = {};
          return kit::ActionResult::done("the reader is taken away");
        }
        const std::string& text = arguments[0];
        if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
          return kit::ActionResult::failed("\"" + text + "\" is not a reader kind (0 to 12, or off)");
        std::string error;
        if (!plug->plug(std::atoi(text.c_str()), error)) return kit::ActionResult::failed(error);
        *hand = {std::atoi(text.c_str()), {}, {}};
        return kit::ActionResult::done("reader " + text + " is plugged in");
      }};
  kit::ConsoleCommand card{
      "card", "card CARD [PIN]", "the test card the reader reads next: stripe, chip, credit or its number",
      [plug, hand](const std::vector<std::string>& arguments) {
        if (arguments.empty() || arguments.size() > 2)
          return kit::ActionResult::failed("card needs stripe, chip, credit or a test card's number, and may take a PIN");
        std::string error;
        if (!plug->present(arguments[0], arguments.size() == 2 ? arguments[1] : std::string(), error))
          return kit::ActionResult::failed(error);
        hand->card = arguments[0];
        hand->pin = arguments.size() == 2 ? arguments[1] : std::string();
        const std::vector<std::string> shown = maskedCard(arguments);
        return kit::ActionResult::done("the reader reads card " + shown[0] + " next" +
                                       (shown.size() == 2 ? ", its PIN typed on its keypad" : ""));
      }};
  // A transcript shows a card number as its first six and last four digits, never the PIN.
  card.masked = maskedCard;
  return {std::move(reader), std::move(card)};
}

}  // namespace sim
