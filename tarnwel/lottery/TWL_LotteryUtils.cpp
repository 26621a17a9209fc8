/*
 * Converts lottery bets between ball indexes, display text and service code, and does the
 * arithmetic on them: bet counts, multiples and totals. Selections go out through
 * twlLotteryBetText and come back through twlLotterySelectionOf, so the two must agree on the
 * separators and on the shift by one between index and number. Decimal text is read through
 * luNumber, and each caller decides what unreadable text counts as. The random pick takes its
 * number source as a parameter, so a fixed sequence gives a fixed pick.
 */
#include "tarnwel/lottery/TWL_LotteryUtils.h"

#include "kit/core/JsonValue.h"
#include "kit/core/Random.h"
#include "kit/core/Runtime.h"
#include "kit/gfx/Font.h"
#include "kit/gfx/TextMetrics.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace tarnwel {

namespace {

constexpr kit::Color kLuRed = kit::Color::rgb(255, 0, 0);
constexpr kit::Color kLuBlue = kit::Color::rgb(0, 0, 255);

// The value of a decimal text of digits only (at most 9); nothing otherwise.
std::optional<int64_t> luNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so the end check refuses "12a". It
  // does accept a leading minus, hence the test for "-5".
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

void luAppendPairs(std::string& out, const std::string& part) {
  // Each pair is followed by two blanks, the last one too; an odd character at the end is dropped.
  // "03081" gives "03  08  ".
  for (size_t i = 0; i + 1 < part.size(); i += 2) out += part.substr(i, 2) + "  ";
}

void luAppendNumbers(std::string& out, const std::vector<std::string>& indexes) {
  bool first = true;
  for (const std::string& index : TWL_LotteryUtils::sortArray(indexes)) {
    // Index "7" becomes 8 and is written "08". An index that is not a number counts as -1 and so
    // comes out as "00".
    const int64_t number = luNumber(index).value_or(-1) + 1;
    if (!first) out += "  ";
    first = false;
    if (number <= 9) out += "0";
    out += std::to_string(number);
  }
}

// The numbers of one part of a bet text ("03  08") as index strings; false for a part
// that holds anything else.
bool luIndexesOf(const std::string& part, int balls, std::vector<std::string>& indexes) {
  size_t at = 0;
  while (at < part.size()) {
    size_t end = part.find("  ", at);
    if (end == std::string::npos) end = part.size();
    std::optional<int64_t> number = luNumber(part.substr(at, end - at));
    if (!number || *number < 1 || *number > balls) return false;
    indexes.push_back(std::to_string(*number - 1));
    // Steps over the two blanks. For "03  08" the first number ends at 2 and the next starts at 4,
    // giving "2" and "7". After the last number this passes the end of the text and stops the
    // loop.
    at = end + 2;
  }
  return !indexes.empty();
}

}  // namespace

std::string TWL_LotteryUtils::getFormatBetString(const std::string& betCode) {
  const size_t bar = betCode.find('|');
  if (bar == std::string::npos || betCode.find('|', bar + 1) != std::string::npos) return "";
  std::string out;
  luAppendPairs(out, betCode.substr(0, bar));
  out += "|  ";
  luAppendPairs(out, betCode.substr(bar + 1));
  return out;
}

kit::AttributedText TWL_LotteryUtils::getFormatBetStringUltra(const std::string& text) {
  kit::AttributedText out;
  const size_t bar = text.find('|');
  if (bar == std::string::npos) return out.append(text, kLuRed);
  // A text that starts with "|" has no red part, so no empty run is added.
  if (bar > 0) out.append(text.substr(0, bar), kLuRed);
  return out.append(text.substr(bar), kLuBlue);
}

double TWL_LotteryUtils::getTextHeight(const std::string& text, double width, double height, double fontSize) {
  if (text.empty()) return 0;
  return std::min(height, kit::TextMetrics::height(text, kit::Font::system(fontSize), width));
}

std::vector<std::string> TWL_LotteryUtils::sortArray(std::vector<std::string> values) {
  std::stable_sort(values.begin(), values.end(), [](const std::string& a, const std::string& b) {
    // Text that is not a number sorts as -1, ahead of the indexes; the stable sort keeps equal
    // values in their given order.
    return luNumber(a).value_or(-1) < luNumber(b).value_or(-1);
  });
  return values;
}

std::optional<std::string> TWL_LotteryUtils::getJSONWithObjects(const nlohmann::json* object) {
  if (!object || !object->is_object()) return std::nullopt;
  try {
    return nlohmann::json(*object).dump(2);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // text that is not UTF-8
  }
}

std::string twlLotteryValue(const nlohmann::json& object, const char* key) { return kit::jsonvalue::string(object, key); }

// 21! no longer fits 64 bits (an overflow); no pick reaches it (16 reds at most), and
// the count of more than 20 reds is 0 rather than an overflowed number.
int64_t twlLotteryFactorial(int n) {
  int64_t value = 1;
  for (int i = 2; i <= n && i <= 20; ++i) value *= i;
  return value;
}

int64_t twlLotteryBetCount(int reds, int blues) {
  if (reds < kTWLLotteryMinReds || blues < 1 || reds > 20) return 0;
  if (reds == kTWLLotteryMinReds) return blues;
  // C(reds, 6) divides without remainder, so integer arithmetic is exact. For 8 reds and 2 blues:
  // 40320 / (2 x 720) = 28, times 2 is 56.
  return twlLotteryFactorial(reds) / (twlLotteryFactorial(reds - 6) * twlLotteryFactorial(6)) * blues;
}

std::string twlLotteryGroupType(int reds, int blues) { return reds >= 7 || blues >= 2 ? "1" : "0"; }

std::optional<int> twlLotteryMultiple(const std::string& text) {
  // Two characters are enough for 99. A leading zero is accepted, so "07" gives 7, while "0" and
  // "00" fail the lower bound.
  if (text.empty() || text.size() > 2) return std::nullopt;
  std::optional<int64_t> value = luNumber(text);
  if (!value || *value < 1 || *value > kTWLLotteryMaxMultiple) return std::nullopt;
  return static_cast<int>(*value);
}

int64_t twlLotteryTotalFen(const std::vector<std::string>& counts, int64_t multiple) {
  int64_t bets = 0;
  for (const std::string& count : counts) bets += luNumber(count).value_or(0);
  // Counts "7" and "28" with multiple 2 give 35 x 2 x 200 = 14000 fen.
  return bets * multiple * kTWLLotteryBetPriceFen;
}

std::string twlLotteryBetText(const std::vector<std::string>& redIndexes, const std::vector<std::string>& blueIndexes) {
  std::string out;
  luAppendNumbers(out, redIndexes);
  // twlLotterySelectionOf searches for exactly these five characters. luAppendNumbers leaves no
  // blanks at the end of the reds, so none are doubled here.
  out += "  |  ";
  luAppendNumbers(out, blueIndexes);
  return out;
}

std::string twlLotteryBetCode(const std::string& betText) {
  std::string out;
  for (size_t i = 0; i < betText.size(); ++i) {
    if (betText[i] == ',') continue;
    // Blanks go in pairs and a single one stays: "03  08  |  07" becomes "0308|07".
    if (betText[i] == ' ' && i + 1 < betText.size() && betText[i + 1] == ' ') {
      ++i;
      continue;
    }
    out += betText[i];
  }
  return out;
}

bool twlLotterySelectionOf(const std::string& betText, std::vector<std::string>& redIndexes,
                           std::vector<std::string>& blueIndexes) {
  redIndexes.clear();
  blueIndexes.clear();
  const size_t bar = betText.find("  |  ");
  if (bar == std::string::npos) return false;
  // Filled apart from the results, so that a readable red part with an unreadable blue one still
  // leaves both results empty.
  std::vector<std::string> reds, blues;
  if (!luIndexesOf(betText.substr(0, bar), kTWLLotteryRedBalls, reds) ||
      !luIndexesOf(betText.substr(bar + 5), kTWLLotteryBlueBalls, blues))
    return false;
  redIndexes = std::move(reds);
  blueIndexes = std::move(blues);
  return true;
}

TWLLotteryPick twlLotteryRandomPick(const std::function<uint32_t()>& next) {
  std::vector<int> pool;
  for (int i = 0; i < kTWLLotteryRedBalls; ++i) pool.push_back(i);
  TWLLotteryPick pick;
  uint32_t value = next();
  // n equals the size of the pool at each of the six rounds, from 33 down to 28, so the remainder
  // is a valid position. Erasing the ball picked keeps the reds distinct.
  for (uint32_t n = 33; n >= 28; --n) {
    const size_t at = value % n;
    pick.reds.push_back(std::to_string(pool[at]));
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
    // Drawn after each red, so the value left over after the sixth decides the blue: seven values
    // are used in all.
    value = next();
  }
  // The low four bits give 0 to 15, one value for each of the 16 blue indexes.
  pick.blue = std::to_string(value & 15u);
  return pick;
}

TWLLotteryPick twlLotteryRandomPick() {
  // Whole 32-bit draws, as the platform's arc4random gives them (and as a script queues them).
  kit::Random& random = kit::Runtime::current().random();
  return twlLotteryRandomPick([&random] { return random.draw32(); });
}

}  // namespace tarnwel
