#pragma once
// The texts the red envelopes share, as pure builders: the normal envelope's, the lucky
// envelope's with its passwords, the wealth envelope's, and an opened envelope's. A
// "\r" separates the lines as the chat app shows them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwel {

// The greeting, the envelope of the amount (fen) sent through the application, and the
// download address.
std::string twlRedEnvelopeNormalShareText(const std::string& greeting, const std::string& appName, int64_t amountFen,
                                          const std::string& website);

// What the password reply of a lucky envelope gives to share.
struct TWLRedEnvelopeLuckyShare {
  std::optional<std::string> greeting;
  std::optional<std::vector<std::string>> passwords;
  // Of the paid order; else the total (yuan) and the shares not yet opened of an
  // envelope sent earlier.
  std::optional<int64_t> amountFen;
  std::optional<std::string> amountText;
  std::optional<std::string> remainingCount;
};
std::string twlRedEnvelopeLuckyShareText(const TWLRedEnvelopeLuckyShare& share, const std::string& appName,
                                         const std::string& website);

// The wealth envelope: greeting, amount (yuan text), and its passwords joined by ",".
std::string twlRedEnvelopeWealthShareText(const std::string& greeting, const std::string& moneyText,
                                          const std::string& appName, const std::string& website,
                                          const std::string& passwords);

// An opened share of the amount (yuan text).
std::string twlRedEnvelopeOpenedShareText(const std::string& appName, const std::string& amountText,
                                          const std::string& website);

}  // namespace tarnwel
