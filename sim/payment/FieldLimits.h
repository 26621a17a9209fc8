#pragma once
// How long each request field may be. The service stores and echoes what it is sent, so
// a field longer than its column can hold is refused before any request handler reads
// it, whatever the request.
#include "sim/payment/Envelope.h"

#include <optional>
#include <string>

namespace sim::payment {

// The first field of the request that is longer than it may be, as "name (length)";
// nothing when every field fits.
std::optional<std::string> overlongField(const ReceivedRequest& request);

}  // namespace sim::payment
