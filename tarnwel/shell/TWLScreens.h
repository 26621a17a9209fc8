#pragma once
// Fills the screen registry with the application's screens: the home screen the shell
// starts on, the login, the tab roots, every screen an area opens in another area by
// role, and the service pages the home screens open by page tag. Called once after the
// AppContext is made, by the application and by screen tests; the one place where the
// roles meet the screens' types.
namespace tarnwel {

class TWLScreenRegistry;

void installScreens(TWLScreenRegistry& screens);

}  // namespace tarnwel
