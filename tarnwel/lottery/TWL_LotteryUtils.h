#pragma once
// The double-colour ball ("F001"): 33 red balls and 16 blue ones. A bet group is 6 to
// 16 reds and 1 to 16 blues; it stands for every single bet of 6 of its reds and one of
// its blues, each costing 2 yuan per multiple. Inside the screens a ball is its index
// (number - 1) written as decimal text. A group has three text forms:
//   bet text     "03  08  15  21  27  33  |  07"   (picker, bet list)
//   bet code     "030815212733|07"                  (the service's `code`)
//   record text  "03  08  15  21  27  33  |  07  " (the bet records)
// Pure functions only: no state, no service.
#include "kit/ui/TextStyle.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarnwel {

inline constexpr const char* kTWLLotteryIdDoubleColorBall = "F001";
inline constexpr int kTWLLotteryRedBalls = 33;
inline constexpr int kTWLLotteryBlueBalls = 16;
inline constexpr int kTWLLotteryMinReds = 6;
inline constexpr int kTWLLotteryMaxReds = 16;
// One group may stand for at most this many single bets (20 000 yuan without the multiple).
inline constexpr int64_t kTWLLotteryMaxBetsPerGroup = 10000;
inline constexpr int kTWLLotteryMaxGroups = 10;
inline constexpr int kTWLLotteryMaxMultiple = 99;
inline constexpr int64_t kTWLLotteryBetPriceFen = 200;

class TWL_LotteryUtils final {
public:
  TWL_LotteryUtils() = delete;

  // Bet code to record text; "" unless the code splits at "|" into exactly two parts.
  static std::string getFormatBetString(const std::string& betCode);
  // The text red up to its first "|", blue from it (included) on; all red without one.
  static kit::AttributedText getFormatBetStringUltra(const std::string& text);
  // The height the text takes in the system font of the size, wrapped in width, at most
  // height; 0 for no text.
  static double getTextHeight(const std::string& text, double width, double height, double fontSize);
  // The decimal strings sorted by their integer values ("9" before "10").
  static std::vector<std::string> sortArray(std::vector<std::string> values);
  // The object as pretty-printed JSON; nothing for no object or one that cannot be written.
  static std::optional<std::string> getJSONWithObjects(const nlohmann::json* object);
};

// A text value of a reply's object (a number as its text); "" when it is missing or neither.
std::string twlLotteryValue(const nlohmann::json& object, const char* key);

// n! as a 64-bit integer (1 for 0 and below; exact up to 20!).
int64_t twlLotteryFactorial(int n);
// Single bets of r reds and b blues: 0 under 6 reds or without a blue, else C(r, 6) x b.
int64_t twlLotteryBetCount(int reds, int blues);
// "0" for a single bet (6 reds, 1 blue), "1" for a compound one.
std::string twlLotteryGroupType(int reds, int blues);
// A whole multiple of 1 to 99 from the field's text (digits only); nothing otherwise.
std::optional<int> twlLotteryMultiple(const std::string& text);
// The order's total in fen: the groups' counts (decimal text) x multiple x 200. Counts
// that are not numbers count 0.
int64_t twlLotteryTotalFen(const std::vector<std::string>& counts, int64_t multiple);

// The bet text of red and blue index strings, each part sorted by value.
std::string twlLotteryBetText(const std::vector<std::string>& redIndexes, const std::vector<std::string>& blueIndexes);
// The bet code of a bet text: every run of two blanks and every "," removed.
std::string twlLotteryBetCode(const std::string& betText);
// The index strings of a bet text's reds and blues; false when it is not one.
bool twlLotterySelectionOf(const std::string& betText, std::vector<std::string>& redIndexes,
                           std::vector<std::string>& blueIndexes);

// One single bet drawn at random: 6 distinct reds in draw order and one blue, as index
// strings. `next` gives 32-bit random values.
struct TWLLotteryPick {
  std::vector<std::string> reds;
  std::string blue;
};
TWLLotteryPick twlLotteryRandomPick(const std::function<uint32_t()>& next);
// The same from the application's random source.
TWLLotteryPick twlLotteryRandomPick();

}  // namespace tarnwel
