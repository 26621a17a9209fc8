#pragma once
// The one place that knows every area's screens: it fills the interface catalogue (the
// classes the resources name) and the screen roles (the screens an area opens in
// another) when the module starts. The module's front calls it; so does a test that
// drives the module's screens without it.

namespace stock {

void installModuleScreens();

// What the module keeps on the device of a member whose login went (another member logs
// in): the settlement and message counters and the member's marks in the stock index
// (favourites, searches, views), and the search screen kept with his keyword and
// results, so that the next member's badges count his own records and his lists show
// (and his favourites upload) only his own. The module's front calls
// it when the session posts JQNoti_User_Logout.
void forgetMemberTraces();

}  // namespace stock
