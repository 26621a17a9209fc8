#pragma once
// The log line of a reply's code and description, as the screens write it.
#include <string>

namespace tarnwel {

// Writes "respCode :C,respDesc:D" to the request layer's log.
void twlLogReply(const std::string& respCode, const std::string& respDesc);

}  // namespace tarnwel
