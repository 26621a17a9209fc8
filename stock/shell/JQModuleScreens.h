#pragma once
// The one place that knows every area's screens: it fills the interface catalogue (the
// classes the resources name) and the screen roles (the screens an area opens in
// another) when the module starts. The module's front calls it; so does a test that
// drives the module's screens without it.

namespace stock {

void installModuleScreens();

}  // namespace stock
