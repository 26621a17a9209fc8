#pragma once
// What the credit-card authentication screens share: their module name, the nearest
// screen of a type below the top of a stack (the screens return by type, never by a
// fixed position, so a road of any length lands where it should), and fen written as
// yuan with two decimals.
#include "kit/ui/NavigationStack.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwel::auth {

inline constexpr const char* kVIPApplyModule = "VIPApply";

// The topmost screen of the type on the stack, the top screen itself excluded.
template <class T>
std::shared_ptr<T> nearestBelowTop(const kit::NavigationStack& stack) {
  const auto& screens = stack.screens();
  if (screens.size() < 2) return nullptr;
  for (size_t i = screens.size() - 1; i-- > 0;)
    if (auto found = std::dynamic_pointer_cast<T>(screens[i])) return found;
  return nullptr;
}

// Pops to the nearest screen of the type below the top; one screen back when there is
// none.
template <class T>
void popToNearestOrBack(kit::NavigationStack& stack, bool animated) {
  if (auto target = nearestBelowTop<T>(stack)) {
    stack.popTo(*target, animated);
    return;
  }
  if (stack.screens().size() > 1) stack.pop(animated);
}

// 10000 gives "100.00", 5 gives "0.05".
std::string creditCardFenText(int64_t fen);
// A reply's amount in fen: digits only (a JSON number or text); nothing otherwise.
std::optional<int64_t> creditCardFenOf(std::string_view text);

// Whether a card number as a list shows it ("625809******7893": digits kept, the rest
// starred) is the whole number's: of its length, each digit shown the number's own.
bool maskedCardNumberOf(std::string_view masked, std::string_view number);

}  // namespace tarnwel::auth
