#pragma once
// Screens without a screen layer: each takes replies through TWLReplyHandling and
// records what reached it; a small stack stands in for the navigation stack, so the
// session-expiry steps (push the login screen, pop it, replay) run for real.
#include "tarnwel/service/TWLReplyHandling.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnwel::testing {

class FakeStack;

class FakeScreen final : public TWLReplyHandling {
public:
  FakeScreen(FakeStack& stack, std::string name, bool isLogin = false)
      : stack_(stack), name_(std::move(name)), isLogin_(isLogin) {}

  const std::string& name() const { return name_; }
  bool isLogin() const { return isLogin_; }
  // For a login screen: the screen that pushed it.
  FakeScreen* pusher() const { return pusher_.get(); }

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override {
    replies.push_back(reply);
    events.push_back("reply " + purpose + (reply.status ? " ok " + reply.value("respCode") : " failed"));
  }
  void willReceivedData(const std::optional<std::string>& code, const std::optional<std::string>& desc,
                        const std::string& purpose) override {
    events.push_back("will " + purpose + " " + code.value_or("-"));
    TWLReplyHandling::willReceivedData(code, desc, purpose);
  }
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override {
    events.push_back("not sent " + purpose);
    notSentWhy = why;
    return takesNotSent;
  }
  // Why the last request told as not sent was not sent.
  std::string notSentWhy;
  // Whether it takes a request that will not be sent; else it gets a refusal.
  bool takesNotSent = true;
  // What the request front told it once it had closed, where nobody hears it.
  void tellUnheard(const std::function<void()>& tell) override {
    ++toldUnheard;
    tell();
  }
  int toldUnheard = 0;
  void hideWaitView() override { ++waitViewHidden; }

  std::vector<std::string> events;
  std::vector<XRURLResponse> replies;
  int waitViewHidden = 0;

protected:
  TWLBaseInterface* topLoginInterface() override;
  TWLBaseInterface* pushLoginScreen() override;
  void popTopScreen() override;
  void closeEarlierUserScreens() override;
  TWLBaseInterface* delegateInterface() override {
    FakeScreen* p = pusher_.get();
    return p ? &p->interface() : nullptr;
  }

private:
  FakeStack& stack_;
  std::string name_;
  bool isLogin_ = false;
  kit::WeakRef<FakeScreen> pusher_;
};

class FakeStack final {
public:
  FakeScreen& push(std::string name, bool isLogin = false) {
    screens.push_back(std::make_unique<FakeScreen>(*this, std::move(name), isLogin));
    return *screens.back();
  }
  FakeScreen* top() const { return screens.empty() ? nullptr : screens.back().get(); }
  FakeScreen* find(const std::string& name) const {
    for (const auto& s : screens)
      if (s->name() == name) return s.get();
    return nullptr;
  }
  // Removes a screen wherever it stands (the user went back past it).
  void remove(FakeScreen& screen) {
    std::erase_if(screens, [&](const auto& s) { return s.get() == &screen; });
  }

  std::vector<std::unique_ptr<FakeScreen>> screens;
  // Keeps popped screens here instead of ending them, so a test can read them.
  bool keepPopped = false;
  std::vector<std::unique_ptr<FakeScreen>> popped;
  int loginScreensPushed = 0;
  // How often a login closed the screens under it for another user.
  int closedForAnotherUser = 0;
};

inline TWLBaseInterface* FakeScreen::topLoginInterface() {
  FakeScreen* top = stack_.top();
  return top && top->isLogin() ? &top->interface() : nullptr;
}

inline TWLBaseInterface* FakeScreen::pushLoginScreen() {
  FakeScreen& login = stack_.push("login", true);
  login.pusher_ = kit::WeakRef<FakeScreen>(this);
  ++stack_.loginScreensPushed;
  return &login.interface();
}

inline void FakeScreen::popTopScreen() {
  if (stack_.screens.empty()) return;
  std::unique_ptr<FakeScreen> top = std::move(stack_.screens.back());
  stack_.screens.pop_back();
  if (stack_.keepPopped) stack_.popped.push_back(std::move(top));
  // Otherwise the screen ends here, while its own reply handler is still running.
}

// Back to the root: every screen above it goes, the login whose handler is running too.
inline void FakeScreen::closeEarlierUserScreens() {
  ++stack_.closedForAnotherUser;
  while (stack_.screens.size() > 1) {
    std::unique_ptr<FakeScreen> top = std::move(stack_.screens.back());
    stack_.screens.pop_back();
    if (stack_.keepPopped) stack_.popped.push_back(std::move(top));
  }
}

}  // namespace tarnwel::testing
