#pragma once
// The service screens that every home screen opens alike for a page tag (records,
// balance enquiry, repayment, transfer, the top-ups and recharges, bills, wealth
// products, movie tickets). Each home screen dispatches its own tags first and then
// looks here.
#include <memory>

namespace kit {
class NavigationStack;
}

namespace tarnwel {

// Pushes the service screen of the tag, animated as that screen is opened from a home
// screen; false (nothing pushed) for a tag that is not one of them.
bool openSharedServicePage(kit::NavigationStack& stack, int tag);

}  // namespace tarnwel
