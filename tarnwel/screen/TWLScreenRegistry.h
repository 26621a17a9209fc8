#pragma once
// Screens found by role. An area opens a screen of another area by the role the
// screen plays (TWLScreenRoles.h), not by its type, so no area includes another
// area's screen header; the screen bases open the home, the login and the tab roots
// the same way. The registry knows, per role, what makes a screen of it and the type
// that screen has, so a screen of a role can also be found on a navigation stack. It
// also keeps the service pages every home screen opens alike by page tag, and the
// application delegate's tab stacks.
//
// The application fills it in one place, installScreens in the shell's TWLScreens.cpp.
// A new area registers its screens there: for each screen another area opens, it adds
// an id and a role constant (with the arguments the opener hands over) to
// TWLScreenRoles.h, then one line in installScreens that registers the screen for the
// role. The application context owns the registry; exactly one exists at a time and
// TWLScreenRegistry::current() reaches it.
#include "tarnwel/screen/TWLScreenRoles.h"

#include <any>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace kit {
class NavigationStack;
class Screen;
}  // namespace kit

namespace tarnwel {

class TWLTabStacks;

class TWLScreenRegistry final {
public:
  TWLScreenRegistry();
  ~TWLScreenRegistry();
  TWLScreenRegistry(const TWLScreenRegistry&) = delete;
  TWLScreenRegistry& operator=(const TWLScreenRegistry&) = delete;

  static TWLScreenRegistry& current();
  static bool exists();

  // Registers what makes a screen of the role, in place of an earlier registration.
  // `make` takes the role's arguments and returns a std::shared_ptr of the screen's own
  // type, which is the type the role's screens are recognised by.
  template <class... Args, class Make>
  void add(TWLScreenRole<Args...> role, Make make) {
    using Made = typename std::invoke_result_t<Make&, Args...>::element_type;
    Entry& entry = entries_[index(role.id)];
    entry.make = Factory<Args...>([make = std::move(make)](Args... args) -> std::shared_ptr<kit::Screen> {
      return make(std::move(args)...);
    });
    // A factory that makes screens of several types gives a role no screen plays.
    if constexpr (std::is_same_v<Made, kit::Screen>)
      entry.plays = nullptr;
    else
      entry.plays = [](const kit::Screen& screen) { return dynamic_cast<const Made*>(&screen) != nullptr; };
  }
  // A role without arguments played by a new T.
  template <class T>
  void add(TWLScreenRole<> role) {
    add(role, [] { return std::make_shared<T>(); });
  }
  void remove(TWLScreenId id) { entries_[index(id)] = {}; }
  bool has(TWLScreenId id) const { return entries_[index(id)].make.has_value(); }

  // A new screen of the role; nullptr when none is registered.
  template <class... Args>
  std::shared_ptr<kit::Screen> make(TWLScreenRole<Args...> role, std::type_identity_t<Args>... args) const {
    const Entry& entry = entries_[index(role.id)];
    if (!entry.make.has_value()) return nullptr;
    return std::any_cast<const Factory<Args...>&>(entry.make)(std::move(args)...);
  }
  // Pushes a new screen of the role; false (nothing pushed) when none is registered.
  template <class... Args>
  bool open(kit::NavigationStack& stack, bool animated, TWLScreenRole<Args...> role,
            std::type_identity_t<Args>... args) const {
    return pushScreen(stack, make(role, std::move(args)...), animated);
  }

  // Whether the screen plays the role (nothing plays an unregistered role).
  bool plays(const kit::Screen* screen, TWLScreenId id) const;
  template <class... Args>
  bool plays(const kit::Screen* screen, TWLScreenRole<Args...> role) const {
    return plays(screen, role.id);
  }
  // The lowest screen of the stack that plays the role; nullptr when none does.
  template <class... Args>
  std::shared_ptr<kit::Screen> firstOnStack(const kit::NavigationStack& stack, TWLScreenRole<Args...> role) const {
    return firstOnStack(stack, role.id);
  }
  // Pops, without animation, to the lowest screen of the stack that plays the role;
  // nothing when none does.
  template <class... Args>
  void popToFirst(kit::NavigationStack& stack, TWLScreenRole<Args...> role) const {
    popToFirst(stack, role.id);
  }

  // A service page: the page tag a home screen dispatches opens a screen of the role,
  // animated or not.
  void addServicePage(int tag, TWLScreenRole<> role, bool animated = false);
  // Pushes the service page of the tag; false (nothing pushed) for a tag that is none
  // or whose role has no screen registered.
  bool openServicePage(kit::NavigationStack& stack, int tag) const;

  // The application delegate's tab stacks; nullptr until it is registered.
  TWLTabStacks* tabStacks() const { return tabStacks_; }
  void setTabStacks(TWLTabStacks* stacks) { tabStacks_ = stacks; }

  // The launch picture covers everything for its hold: what must be seen to mean
  // anything (a picture shown for a moment) waits for it. Runs `shown` at once when no
  // hold is on, else once it ends.
  void whenLaunchShown(std::function<void()> shown) {
    if (launchHeld_) launchWaiting_.push_back(std::move(shown));
    else shown();
  }
  void setLaunchHeld(bool held) {
    launchHeld_ = held;
    if (held) return;
    for (auto& shown : std::exchange(launchWaiting_, {})) shown();
  }

private:
  bool launchHeld_ = false;
  std::vector<std::function<void()>> launchWaiting_;
  template <class... Args>
  using Factory = std::function<std::shared_ptr<kit::Screen>(Args...)>;
  struct Entry {
    std::any make;  // a Factory of the role's arguments
    std::function<bool(const kit::Screen&)> plays;
  };
  struct ServicePage {
    TWLScreenRole<> role;
    bool animated;
  };

  static constexpr size_t index(TWLScreenId id) { return static_cast<size_t>(id); }
  std::shared_ptr<kit::Screen> firstOnStack(const kit::NavigationStack& stack, TWLScreenId id) const;
  void popToFirst(kit::NavigationStack& stack, TWLScreenId id) const;
  static bool pushScreen(kit::NavigationStack& stack, std::shared_ptr<kit::Screen> screen, bool animated);

  std::array<Entry, static_cast<size_t>(TWLScreenId::Count)> entries_;
  std::map<int, ServicePage> servicePages_;
  TWLTabStacks* tabStacks_ = nullptr;
};

}  // namespace tarnwel
