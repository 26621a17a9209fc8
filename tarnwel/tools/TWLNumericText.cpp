/*
 * Compares digit texts without converting them to integers, so no length can overflow. Both public
 * functions check the shape of their inputs first and return nothing if either fails, then leave
 * the ordering to compareDigits. The helpers pass views into the caller's text and copy no
 * characters.
 */
#include "tarnwel/tools/TWLNumericText.h"

#include <algorithm>
#include <vector>

namespace tarnwel {
namespace {

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool allDigits(std::string_view text) {
  // Refusing an empty run is what makes versionParts reject "", "3." and "1..2".
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Digits without their leading zeros ("" for zero).
std::string_view significant(std::string_view digits) {
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

// Expects digits only. Once leading zeros are gone, the longer text is the larger number, and
// equal lengths order as text: "007" against "10" becomes "7" against "10", giving -1.
int compareDigits(std::string_view a, std::string_view b) {
  a = significant(a);
  b = significant(b);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

std::optional<std::vector<std::string_view>> versionParts(std::string_view text) {
  text = trimmed(text);
  std::vector<std::string_view> parts;
  while (true) {
    const size_t dot = text.find('.');
    // Without a dot, substr takes the whole rest, so the last part is checked before the loop
    // returns.
    std::string_view part = text.substr(0, dot);
    if (!allDigits(part)) return std::nullopt;
    parts.push_back(part);
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

}  // namespace

std::optional<int> compareDecimalTexts(std::string_view a, std::string_view b) {
  a = trimmed(a);
  b = trimmed(b);
  if (!allDigits(a) || !allDigits(b)) return std::nullopt;
  return compareDigits(a, b);
}

std::optional<int> compareVersionTexts(std::string_view a, std::string_view b) {
  auto left = versionParts(a), right = versionParts(b);
  if (!left || !right) return std::nullopt;
  const size_t count = std::max(left->size(), right->size());
  for (size_t i = 0; i < count; ++i) {
    std::string_view x = i < left->size() ? (*left)[i] : "0";
    std::string_view y = i < right->size() ? (*right)[i] : "0";
    // The first unequal pair decides: "2.10.0" against "2.9.9" ties on 2, then 10 beats 9 and
    // gives 1.
    if (int order = compareDigits(x, y)) return order;
  }
  return 0;
}

}  // namespace tarnwel
