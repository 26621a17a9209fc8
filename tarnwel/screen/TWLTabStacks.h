#pragma once
// What the screens reach of the application delegate without knowing the shell: the
// one navigation stack, the screen array each bottom-menu tab keeps (the bottom menu
// saves the current stack into the array of its tab and installs the array of the
// tapped one), and the flag that the operator's notices were shown in this run. The
// application delegate implements it and is registered with the screen registry.
#include <memory>
#include <vector>

namespace kit {
class NavigationStack;
class Screen;
}  // namespace kit

namespace tarnwel {

// User-defaults keys the application delegate records each start-up under.
inline constexpr const char* kTWLEverLaunched = "everLaunched";
inline constexpr const char* kTWLFirstLaunch = "firstLaunch";

class TWLTabStacks {
public:
  using ScreenStack = std::vector<std::shared_ptr<kit::Screen>>;

  virtual ~TWLTabStacks() = default;

  // The one navigation stack; nothing before start-up.
  virtual const std::shared_ptr<kit::NavigationStack>& mainNavigationController() const = 0;
  // The screen array of the tab (kTWLBottomMenuMain to kTWLBottomMenuSetting); nullptr
  // for a tab that keeps none.
  virtual ScreenStack* tabStack(int tab) = 0;
  // Every tab's array anew, each holding only the home screen.
  virtual void resetBottomMenuNavigationControllers() = 0;

  // Whether a home screen has shown the operator's notices in this run.
  virtual bool msgShowed() const = 0;
  virtual void setMsgShowed(bool shown) = 0;
};

}  // namespace tarnwel
