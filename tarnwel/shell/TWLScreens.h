#pragma once
// Wires the application's screens into the application context: the home screen the
// shell starts on and the screens that other layers open by role rather than by type
// (the login screen the request front brings up after a session expiry). Called once
// after the AppContext is made, by the application and by screen tests.
namespace tarnwel {

class AppContext;

void installScreens(AppContext& context);

}  // namespace tarnwel
