#pragma once
// Error lines for problems the kit handles itself (a corrupt stored file, a malformed
// resource): written to stderr, one line each, prefixed with the part that saw them.
#include <string_view>

namespace kit {

void logError(std::string_view component, std::string_view message);

}  // namespace kit
