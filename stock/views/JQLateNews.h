#pragma once
// What a money request of the member's came to after the person left the screen that
// sent it (a charge credited or refused, a withdrawal made or refused): the screen has
// gone, so it cannot say so. The outcome is kept, under its kind and the member, in the
// module's database, and told where the person next meets that thing: the screen of the
// same kind, or the account. A screen that tells a kind holds a JQLateNewsTeller: shown,
// it tells what is kept at once, also what is kept while it is shown, and drops it once
// told. Kept news outlives the application, and another member signing in neither sees
// nor clears it.
#include "kit/ui/Alert.h"
#include "kit/ui/Screen.h"

#include <memory>
#include <string>
#include <vector>

namespace stock {

// The kinds of the funds screens.
inline constexpr const char* kJQLateCharge = "charge";
inline constexpr const char* kJQLateWithdrawal = "withdrawal";

// The screen is no longer where the person can see it: off its navigation stack, or its
// stack off the window (dismissed).
bool jqScreenLeft(const kit::Screen& screen);

class JQLateNews final {
public:
  // Keeps the outcome for the signed-in member (nothing without one) and has a teller
  // that is shown tell it. Main thread only.
  static void keep(const std::string& kind, const std::string& title, const std::string& message);
  // Whether something of the kind is kept for the signed-in member.
  static bool isKept(const std::string& kind);
};

class JQLateNewsTeller final {
public:
  JQLateNewsTeller(std::weak_ptr<kit::Screen> screen, std::vector<std::string> kinds);
  ~JQLateNewsTeller();
  JQLateNewsTeller(const JQLateNewsTeller&) = delete;
  JQLateNewsTeller& operator=(const JQLateNewsTeller&) = delete;

  // The screen has appeared: what is kept of its kinds is told (one alert) and dropped.
  void screenAppeared();
  // The alert of the last telling.
  const std::shared_ptr<kit::Alert>& alert() const { return alert_; }

  static constexpr const char* kDismiss = "知道了";

private:
  bool canTell() const;
  void tell();

  std::weak_ptr<kit::Screen> screen_;
  std::vector<std::string> kinds_;
  uint64_t observer_ = 0;
  std::shared_ptr<kit::Alert> alert_;
};

}  // namespace stock
