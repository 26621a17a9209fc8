#pragma once
// The movie-ticket partner web shop.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceBuyMovieTicketsViewController final : public TWLStandInScreen<> {
public:
  TWLServiceBuyMovieTicketsViewController() : TWLStandInScreen<>("Service", "电影票") {}
};

}  // namespace tarnwel
