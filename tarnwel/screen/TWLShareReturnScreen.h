#pragma once
// The chat app's hand-back after a share: the user-defaults key that names the screen
// which started the last share, and the places a hand-back after a wealth red-envelope
// share returns to, which the screens that are such places name.
namespace tarnwel {

// The screen that started the last chat-app share: "Setting", "RedEnvelope" or
// "FinancialRedEnvelope".
inline constexpr const char* kTWLShareKey = "Share";

class TWLShareReturnScreen {
public:
  enum class Place { FinancialList, InvestmentSuccess };
  virtual ~TWLShareReturnScreen() = default;
  virtual Place shareReturnPlace() const = 0;
};

}  // namespace tarnwel
